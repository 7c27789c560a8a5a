// The engine's XML writer: every call writes its UTF-16 little-endian bytes at
// once; indentation follows the count of open elements.
#include "orvane/io/CXMLWriter.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

namespace orvane::io {

namespace {

inline bool isHighSurrogate(uint32_t code) { return code >= 0xD800 && code <= 0xDBFF; }
inline bool isLowSurrogate(uint32_t code) { return code >= 0xDC00 && code <= 0xDFFF; }

// Characters an XML 1.0 document cannot hold at all, not even escaped: the
// control characters but tab, line feed and carriage return, and U+FFFE and
// U+FFFF. Surrogates are judged with their neighbours (see put).
inline bool isForbiddenInXml(uint32_t code) {
  return (code >= 0x01 && code <= 0x08) || code == 0x0B || code == 0x0C || (code >= 0x0E && code <= 0x1F) ||
         code == 0xFFFE || code == 0xFFFF || code > 0x10FFFF;
}

// Writes one UTF-16 unit, low byte first, and returns the next place.
inline char* putUnit(char* out, uint32_t unit) {
  out[0] = static_cast<char>(unit & 0xFF);
  out[1] = static_cast<char>((unit >> 8) & 0xFF);
  return out + 2;
}

// Writes the characters of an ASCII literal as units.
inline char* putAscii(char* out, const char* text) {
  for (; *text; ++text) out = putUnit(out, static_cast<unsigned char>(*text));
  return out;
}

inline bool isEmpty(const wchar_t* text) { return text == nullptr || *text == L'\0'; }

// What the writer's escape table puts for the character; null for a
// character written as itself.
inline const char* escapeOf(wchar_t c) {
  switch (c) {
    case L'&':
      return "&amp;";
    case L'<':
      return "&lt;";
    case L'>':
      return "&gt;";
    case L'"':
      return "&quot;";
    case L'\n':
      return "&#10;";
    case L'\r':
      return "&#13;";
    default:
      return nullptr;
  }
}

// The text escaped by the writer's table; every other character unchanged.
std::wstring escape(const wchar_t* text) {
  std::wstring escaped;
  for (const wchar_t* p = text; *p; ++p) {
    if (const char* entity = escapeOf(*p))
      escaped.append(entity, entity + std::strlen(entity));
    else
      escaped += *p;
  }
  return escaped;
}

}  // namespace

CXMLWriter::CXMLWriter(const IWriteFilePtr& file, bool initialReference) : mFile(file) {
  if (initialReference) grab();
}

char* CXMLWriter::grow(size_t bytes) {
  const size_t capacity = std::max(mUsed + bytes, mCapacity * 2);
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (mUsed > 0) std::memcpy(grown.get(), mBytes.get(), mUsed);
  mBytes = std::move(grown);
  mCapacity = capacity;
  return mBytes.get() + mUsed;
}

void CXMLWriter::put(const wchar_t* text, size_t length, bool escaped) {
  // At most two units of two bytes a character written as itself; an escaped
  // character takes its entity's units.
  size_t bound = length * 4;
  if (escaped)
    for (size_t i = 0; i < length; ++i)
      if (const char* entity = escapeOf(text[i])) bound += std::strlen(entity) * 2;
  char* const start = room(bound);
  char* out = start;
  for (size_t i = 0; i < length; ++i) {
    const auto code = static_cast<uint32_t>(text[i]);
    // Printable ASCII but the escaped characters, the most of any text: as it is.
    if (code >= 0x20 && code < 0x7F && !(escaped && escapeOf(text[i]))) {
      out = putUnit(out, code);
      continue;
    }
    const char* entity = escaped ? escapeOf(text[i]) : nullptr;
    if (entity != nullptr) {
      out = putAscii(out, entity);
    } else if (isHighSurrogate(code) && i + 1 < length && isLowSurrogate(static_cast<uint32_t>(text[i + 1]))) {
      // A pair already split into 16-bit units stays the pair it is.
      out = putUnit(out, code);
      out = putUnit(out, static_cast<uint32_t>(text[++i]));
    } else if (isHighSurrogate(code) || isLowSurrogate(code) || isForbiddenInXml(code)) {
      // No reader would take the document with it: the replacement character
      // keeps the place of what could not be carried.
      out = putUnit(out, 0xFFFD);
    } else if (code > 0xFFFF) {
      // wchar_t holds 32 bits here: a character beyond the 16-bit range goes
      // out as its surrogate pair, what a 16-bit wide string would have held.
      out = putUnit(out, 0xD800 + ((code - 0x10000) >> 10));
      out = putUnit(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out = putUnit(out, code);
    }
  }
  mUsed += static_cast<size_t>(out - start);
}

void CXMLWriter::put(const wchar_t* text) { put(text, std::wcslen(text), false); }

void CXMLWriter::putIndent() {
  if (mDepth <= 0) return;
  char* out = room(static_cast<size_t>(mDepth) * 2);
  for (int32_t i = 0; i < mDepth; ++i) out = putUnit(out, L'\t');
  mUsed += static_cast<size_t>(mDepth) * 2;
}

void CXMLWriter::putLineBreak() { put(L"\r\n", 2, false); }

void CXMLWriter::flushBytes() {
  // A file that cannot take the bytes loses them; the format has no way to
  // report it.
  if (mUsed > 0) mFile->write(mBytes.get(), static_cast<uint32_t>(mUsed));
  mUsed = 0;
}

void CXMLWriter::writeXMLHeader() {
  if (!mFile) return;
  static const char kMark[2] = {static_cast<char>(0xFF), static_cast<char>(0xFE)};
  std::memcpy(room(2), kMark, 2);
  mUsed += 2;
  put(L"<?xml version=\"1.0\"?>");
  putLineBreak();
  flushBytes();
  mTextWritten = false;
}

void CXMLWriter::putAttribute(const wchar_t* name, const wchar_t* value) {
  put(L" ", 1, false);
  put(name);
  put(L"=\"", 2, false);
  put(value, std::wcslen(value), true);
  put(L"\"", 1, false);
}

void CXMLWriter::putElementEnd(bool empty) {
  if (empty) {
    put(L" />", 3, false);
  } else {
    put(L">", 1, false);
    ++mDepth;
  }
  flushBytes();
  mTextWritten = false;
}

void CXMLWriter::writeElement(const wchar_t* name, bool empty, const std::vector<std::wstring>& names,
                              const std::vector<std::wstring>& values) {
  if (!mFile || isEmpty(name)) return;
  if (mDepth > 0) putIndent();
  put(L"<", 1, false);
  put(name);
  for (size_t i = 0; i < names.size() && i < values.size(); ++i) putAttribute(names[i].c_str(), values[i].c_str());
  putElementEnd(empty);
}

void CXMLWriter::writeElement(const wchar_t* name, bool empty, const wchar_t* attr1Name,
                              const wchar_t* attr1Value, const wchar_t* attr2Name, const wchar_t* attr2Value,
                              const wchar_t* attr3Name, const wchar_t* attr3Value, const wchar_t* attr4Name,
                              const wchar_t* attr4Value, const wchar_t* attr5Name,
                              const wchar_t* attr5Value) {
  if (!mFile || isEmpty(name)) return;
  if (mDepth > 0) putIndent();
  put(L"<", 1, false);
  put(name);
  const wchar_t* const pairs[5][2] = {{attr1Name, attr1Value},
                                      {attr2Name, attr2Value},
                                      {attr3Name, attr3Value},
                                      {attr4Name, attr4Value},
                                      {attr5Name, attr5Value}};
  for (const auto& pair : pairs) {
    if (pair[0] && pair[1]) putAttribute(pair[0], pair[1]);
  }
  putElementEnd(empty);
}

void CXMLWriter::writeComment(const wchar_t* comment) {
  if (!mFile || isEmpty(comment)) return;
  // A comment may hold neither "--" nor a "-" just before its end: a blank
  // goes between such hyphens and after a final one.
  std::wstring text;
  for (const wchar_t c : escape(comment)) {
    if (c == L'-' && !text.empty() && text.back() == L'-') text += L' ';
    text += c;
  }
  if (text.back() == L'-') text += L' ';
  put(L"<!--", 4, false);
  put(text.c_str(), text.size(), false);
  put(L"-->", 3, false);
  flushBytes();
  mTextWritten = true;
}

void CXMLWriter::writeClosingTag(const wchar_t* name) {
  if (!mFile || isEmpty(name)) return;
  --mDepth;
  // A closing tag after text stays on the text's line.
  if (mDepth > 0 && !mTextWritten) putIndent();
  put(L"</", 2, false);
  put(name);
  put(L">", 1, false);
  flushBytes();
  mFile->flush();
  mTextWritten = false;
}

void CXMLWriter::writeText(const wchar_t* text) {
  if (!mFile || isEmpty(text)) return;
  put(text, std::wcslen(text), true);
  flushBytes();
  mTextWritten = true;
}

void CXMLWriter::writeLineBreak() {
  if (!mFile) return;
  putLineBreak();
  flushBytes();
}

}  // namespace orvane::io
