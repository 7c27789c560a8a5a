// The engine's XML pull parser: reads a file once, finds its encoding from the
// byte-order mark, converts it to the reader's width and hands out one node
// per read. It is lenient: malformed input only ends or shortens the nodes.
#include "orvane/io/CXMLReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "tbx/core/numberFormat.h"

namespace orvane::io {

bool CXMLReadFileCallback::read(void* buffer, int32_t size) {
  if (!mFile || size < 0) return false;
  return mFile->read(buffer, static_cast<uint32_t>(size)) == size;
}

int32_t CXMLReadFileCallback::getSize() const { return mFile ? mFile->getSize() : -1; }

namespace {

template <typename CharT>
inline bool isWhiteSpace(CharT c) {
  return c == CharT(' ') || c == CharT('\t') || c == CharT('\n') || c == CharT('\r');
}

template <typename CharT>
inline const CharT* findChar(const CharT* p, const CharT* end, CharT c) {
  const CharT* found = std::char_traits<CharT>::find(p, static_cast<size_t>(end - p), c);
  return found ? found : end;
}

inline uint32_t readUnit16(const uint8_t* p, bool bigEndian) {
  return bigEndian ? (uint32_t(p[0]) << 8) | p[1] : (uint32_t(p[1]) << 8) | p[0];
}

inline uint32_t readUnit32(const uint8_t* p, bool bigEndian) {
  return bigEndian ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                   : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// One source unit as a character of the reader's width: the wide reader keeps
// 16 bits (an 8-bit byte widens as an unsigned value, so 0xC3 is U+00C3), the
// narrow reader the low byte. UTF-8 sequences are not decoded.
template <typename CharT>
inline CharT fromByte(uint8_t b);
template <>
inline wchar_t fromByte<wchar_t>(uint8_t b) {
  return static_cast<wchar_t>(b);
}

// A character whose kept bits are all zero (U+0100 for the narrow reader,
// U+10000 for the wide one) is no end of the text: it becomes '?', so what
// follows it is still read.
template <typename CharT>
inline CharT fromUnit(uint32_t unit);
template <>
inline wchar_t fromUnit<wchar_t>(uint32_t unit) {
  const uint32_t kept = unit & 0xFFFFu;
  return kept == 0 && unit != 0 ? L'?' : static_cast<wchar_t>(kept);
}
template <>
inline char fromUnit<char>(uint32_t unit) {
  const uint32_t kept = unit & 0xFFu;
  return kept == 0 && unit != 0 ? '?' : static_cast<char>(kept);
}

// The value read like C strtod, in the C locale whatever LC_NUMERIC says; a
// value beyond the float range becomes an infinity (a plain conversion would
// be undefined).
float parseFloat(const char* text) {
  const double value = tbx::ParseDouble(text);
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// Truncation toward zero, held inside the 32-bit range (NaN gives 0): an
// out-of-range conversion would be undefined.
int32_t truncateToInt(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

template <typename CharT>
std::string lowBytes(const CharT* text) {
  std::string out;
  for (; *text; ++text) out.push_back(static_cast<char>(static_cast<unsigned char>(*text & 0xFF)));
  return out;
}

template <typename CharT>
bool equals(const std::basic_string<CharT>& a, const CharT* b) {
  const CharT* p = a.c_str();
  while (*p && *p == *b) {
    ++p;
    ++b;
  }
  return *p == *b;
}

}  // namespace

template <typename CharT>
CXMLReader<CharT>::CXMLReader(std::unique_ptr<CXMLReadFileCallback> callback)
    : mParserFormat(sizeof(CharT) == 1 ? ETF_UTF8 : ETF_UTF16_LE) {
  if (callback) readFile(*callback);
  callback.reset();

  // Each entry is the replacement character followed by the entity's text
  // after "&"; the order is the order of the search.
  static const char* const kEntities[] = {"&amp;", "<lt;", ">gt;", "\"quot;", "'apos;", "\n#10;", "\r#13;"};
  for (const char* entity : kEntities) mSpecialCharacters.emplace_back(entity, entity + std::strlen(entity));

  if (!mTextData) {
    mTextData = std::make_unique<CharT[]>(1);
    mTextBegin = mTextEnd = mTextData.get();
  }
  mCursor = mTextBegin;
}

template <typename CharT>
void CXMLReader<CharT>::readFile(CXMLReadFileCallback& callback) {
  const int32_t size = callback.getSize();
  if (size < 0) return;

  // Eight zero bytes after the data: whatever the unit width and however the
  // size rounds, a whole zero unit follows the last (possibly partial) one.
  const size_t byteCount = static_cast<size_t>(size);
  const std::unique_ptr<uint8_t[]> bytes = std::make_unique_for_overwrite<uint8_t[]>(byteCount + 8);
  std::memset(bytes.get() + byteCount, 0, 8);
  if (byteCount > 0 && !callback.read(bytes.get(), size)) return;

  const uint8_t* data = bytes.get();
  size_t skip = 0;
  int unitSize = 1;
  if (byteCount >= 4 && readUnit32(data, false) == 0xFFFE0000u) {
    mSourceFormat = ETF_UTF32_BE;
    skip = 4;
    unitSize = 4;
  } else if (byteCount >= 4 && readUnit32(data, false) == 0x0000FEFFu) {
    mSourceFormat = ETF_UTF32_LE;
    skip = 4;
    unitSize = 4;
  } else if (byteCount >= 2 && readUnit16(data, false) == 0xFFFEu) {
    mSourceFormat = ETF_UTF16_BE;
    skip = 2;
    unitSize = 2;
  } else if (byteCount >= 2 && readUnit16(data, false) == 0xFEFFu) {
    mSourceFormat = ETF_UTF16_LE;
    skip = 2;
    unitSize = 2;
  } else if (byteCount >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    mSourceFormat = ETF_UTF8;
    skip = 3;
  } else {
    mSourceFormat = ETF_ASCII;
  }

  // Units after the mark, the partial last one included; the converted text
  // stops at its first zero character, where every scan of the parser would.
  const size_t unitCount = (byteCount - skip + unitSize - 1) / unitSize;
  const bool bigEndian = mSourceFormat == ETF_UTF16_BE || mSourceFormat == ETF_UTF32_BE;
  std::unique_ptr<CharT[]> text = std::make_unique_for_overwrite<CharT[]>(unitCount + 1);
  CharT* out = text.get();
  size_t length = 0;
  const uint8_t* p = data + skip;
  if (unitSize == 1) {
    const size_t n = strnlen(reinterpret_cast<const char*>(p), unitCount);
    if constexpr (sizeof(CharT) == 1) {
      std::memcpy(out, p, n);
    } else {
      for (size_t i = 0; i < n; ++i) out[i] = fromByte<CharT>(p[i]);
    }
    length = n;
  } else {
    // Only a zero unit ends the text.
    for (; length < unitCount; ++length, p += unitSize) {
      const uint32_t unit = unitSize == 2 ? readUnit16(p, bigEndian) : readUnit32(p, bigEndian);
      const CharT c = fromUnit<CharT>(unit);
      if (c == CharT(0)) break;
      out[length] = c;
    }
  }
  out[length] = CharT(0);
  mTextData = std::move(text);
  mTextBegin = mTextData.get();
  mTextEnd = mTextBegin + length;
}

template <typename CharT>
bool CXMLReader<CharT>::read() {
  if (mCurrentNodeType == EXN_ELEMENT && mIsEmptyElement) {
    mCurrentNodeType = EXN_ELEMENT_END;
    mIsEmptyElement = false;
    clearAttributes();
    return true;
  }
  if (mCursor >= mTextEnd) return false;
  return parseCurrentNode();
}

template <typename CharT>
bool CXMLReader<CharT>::readToNextElement() {
  while (read()) {
    if (mCurrentNodeType == EXN_ELEMENT) return true;
  }
  return false;
}

template <typename CharT>
bool CXMLReader<CharT>::parseCurrentNode() {
  const CharT* start = mCursor;
  mCursor = findChar(mCursor, mTextEnd, CharT('<'));
  if (mCursor >= mTextEnd) return false;
  if (mCursor != start && setText(start, mCursor)) return true;

  ++mCursor;
  switch (*mCursor) {
    case CharT('/'):
      parseClosingTag();
      break;
    case CharT('?'):
      parseProcessingInstruction();
      break;
    case CharT('!'):
      if (mCursor[1] == CharT('['))
        parseCDATA();
      else
        parseComment();
      break;
    default:
      parseOpeningTag();
      break;
  }
  return true;
}

// Text between tags; runs shorter than 3 characters of white space are
// formatting, not data.
template <typename CharT>
bool CXMLReader<CharT>::setText(const CharT* start, const CharT* end) {
  if (end - start < 3) {
    bool allWhite = true;
    for (const CharT* p = start; p != end; ++p) {
      if (!isWhiteSpace(*p)) {
        allWhite = false;
        break;
      }
    }
    if (allWhite) return false;
  }
  replaceEntities(start, end, mNodeName);
  mCurrentNodeType = EXN_TEXT;
  return true;
}

template <typename CharT>
void CXMLReader<CharT>::parseClosingTag() {
  mCurrentNodeType = EXN_ELEMENT_END;
  mIsEmptyElement = false;
  clearAttributes();
  ++mCursor;
  const CharT* nameBegin = mCursor;
  mCursor = findChar(mCursor, mTextEnd, CharT('>'));
  mNodeName.assign(nameBegin, mCursor);
  if (mCursor < mTextEnd) ++mCursor;
}

template <typename CharT>
void CXMLReader<CharT>::parseProcessingInstruction() {
  mCurrentNodeType = EXN_UNKNOWN;
  mCursor = findChar(mCursor, mTextEnd, CharT('>'));
  if (mCursor < mTextEnd) ++mCursor;
}

// "<!-- ... -->" and any other "<!" construct: "<" and ">" pairs may nest.
template <typename CharT>
void CXMLReader<CharT>::parseComment() {
  mCurrentNodeType = EXN_COMMENT;
  const CharT* bang = mCursor;
  ++mCursor;
  int count = 1;
  while (mCursor < mTextEnd && count > 0) {
    if (*mCursor == CharT('>'))
      --count;
    else if (*mCursor == CharT('<'))
      ++count;
    ++mCursor;
  }
  // The text lies between "!--" and "-->"; a construct too short for both
  // delimiters (or cut by the end of the text) has an empty or shorter text.
  const ptrdiff_t scanned = mCursor - bang;
  if (scanned >= 6)
    mNodeName.assign(bang + 3, mCursor - 3);
  else
    mNodeName.clear();
}

template <typename CharT>
void CXMLReader<CharT>::parseCDATA() {
  mCurrentNodeType = EXN_CDATA;
  // "![CDATA[": the cursor stands on "!".
  for (int i = 0; i < 8; ++i) {
    if (mCursor >= mTextEnd) return;
    ++mCursor;
  }
  if (mCursor >= mTextEnd) return;
  const CharT* dataBegin = mCursor;
  for (const CharT* p = findChar(mCursor, mTextEnd, CharT(']')); p < mTextEnd;
       p = findChar(p + 1, mTextEnd, CharT(']'))) {
    if (p[1] == CharT(']') && p[2] == CharT('>')) {
      mNodeName.assign(dataBegin, p);
      mCursor = p + 3;
      return;
    }
  }
  mNodeName.clear();
  mCursor = mTextEnd;
}

template <typename CharT>
void CXMLReader<CharT>::parseOpeningTag() {
  mCurrentNodeType = EXN_ELEMENT;
  mIsEmptyElement = false;
  clearAttributes();

  const CharT* nameBegin = mCursor;
  while (mCursor < mTextEnd && *mCursor != CharT('>') && !isWhiteSpace(*mCursor)) ++mCursor;
  const CharT* nameEnd = mCursor;

  while (*mCursor != CharT('>')) {
    while (isWhiteSpace(*mCursor)) ++mCursor;
    // A tag cut by the end of the text: keep the attributes read so far and
    // the previous node name.
    if (mCursor >= mTextEnd) return;
    if (*mCursor == CharT('/')) {
      mIsEmptyElement = true;
      ++mCursor;
      break;
    }
    if (*mCursor == CharT('>')) break;

    const CharT* attributeNameBegin = mCursor;
    while (mCursor < mTextEnd && *mCursor != CharT('=') && !isWhiteSpace(*mCursor)) ++mCursor;
    const CharT* attributeNameEnd = mCursor;
    if (mCursor >= mTextEnd) return;
    ++mCursor;

    while (mCursor < mTextEnd && *mCursor != CharT('"') && *mCursor != CharT('\'')) ++mCursor;
    if (mCursor >= mTextEnd) return;
    const CharT quote = *mCursor;
    ++mCursor;
    const CharT* valueBegin = mCursor;
    mCursor = findChar(mCursor, mTextEnd, quote);
    if (mCursor >= mTextEnd) return;
    const CharT* valueEnd = mCursor;
    ++mCursor;

    SAttribute& attribute = appendAttribute();
    attribute.name.assign(attributeNameBegin, attributeNameEnd);
    replaceEntities(valueBegin, valueEnd, attribute.value);
  }

  if (nameEnd > nameBegin && nameEnd[-1] == CharT('/')) {
    mIsEmptyElement = true;
    --nameEnd;
  }
  mNodeName.assign(nameBegin, nameEnd);

  mCursor = findChar(mCursor, mTextEnd, CharT('>'));
  if (mCursor < mTextEnd) ++mCursor;
}

template <typename CharT>
typename CXMLReader<CharT>::SAttribute& CXMLReader<CharT>::appendAttribute() {
  if (mAttributeCount == mAttributes.size()) mAttributes.emplace_back();
  return mAttributes[mAttributeCount++];
}

template <typename CharT>
void CXMLReader<CharT>::replaceEntities(const CharT* begin, const CharT* end, string_type& out) const {
  const CharT* amp = findChar(begin, end, CharT('&'));
  if (amp == end) {
    out.assign(begin, end);
    return;
  }
  out.clear();
  const CharT* copied = begin;
  // An entity needs at least two characters after "&" to be looked at.
  while (amp < end && end - amp > 2) {
    const CharT* next = amp + 1;
    for (const string_type& entity : mSpecialCharacters) {
      const size_t nameLength = entity.size() - 1;
      if (static_cast<size_t>(end - (amp + 1)) >= nameLength &&
          std::char_traits<CharT>::compare(amp + 1, entity.data() + 1, nameLength) == 0) {
        out.append(copied, amp);
        out.push_back(entity[0]);
        copied = next = amp + 1 + nameLength;
        break;
      }
    }
    amp = findChar(next, end, CharT('&'));
  }
  out.append(copied, end);
}

template <typename CharT>
const typename CXMLReader<CharT>::SAttribute* CXMLReader<CharT>::findAttribute(const CharT* name) const {
  if (!name) return nullptr;
  for (size_t i = 0; i < mAttributeCount; ++i) {
    if (equals(mAttributes[i].name, name)) return &mAttributes[i];
  }
  return nullptr;
}

template <typename CharT>
const CharT* CXMLReader<CharT>::getAttributeName(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= mAttributeCount) return nullptr;
  return mAttributes[index].name.c_str();
}

template <typename CharT>
const CharT* CXMLReader<CharT>::getAttributeValue(const CharT* name) const {
  const SAttribute* attribute = findAttribute(name);
  return attribute ? attribute->value.c_str() : nullptr;
}

template <typename CharT>
const CharT* CXMLReader<CharT>::getAttributeValue(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= mAttributeCount) return nullptr;
  return mAttributes[index].value.c_str();
}

template <typename CharT>
const CharT* CXMLReader<CharT>::getAttributeValueSafe(const CharT* name) const {
  const SAttribute* attribute = findAttribute(name);
  return attribute ? attribute->value.c_str() : mEmptyString.c_str();
}

template <typename CharT>
int32_t CXMLReader<CharT>::getAttributeValueAsInt(int32_t index) const {
  return truncateToInt(getAttributeValueAsFloat(index));
}

template <typename CharT>
int32_t CXMLReader<CharT>::getAttributeValueAsInt(const CharT* name) const {
  return truncateToInt(getAttributeValueAsFloat(name));
}

template <typename CharT>
float CXMLReader<CharT>::getAttributeValueAsFloat(int32_t index) const {
  const CharT* value = getAttributeValue(index);
  return value ? parseFloat(lowBytes(value).c_str()) : 0.0f;
}

template <typename CharT>
float CXMLReader<CharT>::getAttributeValueAsFloat(const CharT* name) const {
  const CharT* value = getAttributeValue(name);
  return value ? parseFloat(lowBytes(value).c_str()) : 0.0f;
}

template class CXMLReader<wchar_t>;
template class CXMLReader<char>;

boost::intrusive_ptr<IXMLReader> createWideXMLReader(const IReadFilePtr& file) {
  if (!file) return nullptr;
  return new CXMLReader<wchar_t>(std::make_unique<CXMLReadFileCallback>(file));
}

boost::intrusive_ptr<IXMLReaderUTF8> createNarrowXMLReader(const IReadFilePtr& file) {
  if (!file) return nullptr;
  return new CXMLReader<char>(std::make_unique<CXMLReadFileCallback>(file));
}

}  // namespace orvane::io
