// The engine's XML writer: every call writes its UTF-16 little-endian bytes at
// once; indentation follows the count of open elements.
#include "orvane/io/CXMLWriter.h"

#include <cwchar>
#include <string>

namespace orvane::io {

namespace {

inline bool isHighSurrogate(uint32_t code) { return code >= 0xD800 && code <= 0xDBFF; }
inline bool isLowSurrogate(uint32_t code) { return code >= 0xDC00 && code <= 0xDFFF; }

// Characters an XML 1.0 document cannot hold at all, not even escaped: the
// control characters but tab, line feed and carriage return, and U+FFFE and
// U+FFFF. Surrogates are judged with their neighbours (see writeRaw).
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

inline bool isEmpty(const wchar_t* text) { return text == nullptr || *text == L'\0'; }

// The text escaped by the writer's table; every other character unchanged.
std::wstring escape(const wchar_t* text) {
  std::wstring escaped;
  for (const wchar_t* p = text; *p; ++p) {
    switch (*p) {
      case L'&':
        escaped += L"&amp;";
        break;
      case L'<':
        escaped += L"&lt;";
        break;
      case L'>':
        escaped += L"&gt;";
        break;
      case L'"':
        escaped += L"&quot;";
        break;
      case L'\n':
        escaped += L"&#10;";
        break;
      case L'\r':
        escaped += L"&#13;";
        break;
      default:
        escaped += *p;
        break;
    }
  }
  return escaped;
}

}  // namespace

CXMLWriter::CXMLWriter(const IWriteFilePtr& file, bool initialReference) : mFile(file) {
  if (initialReference) grab();
}

void CXMLWriter::writeRaw(const wchar_t* text, size_t length) {
  // At most two units of two bytes a character. Names, values and indents
  // are short: those are encoded on the stack.
  char small[512];
  std::string large;
  char* const bytes = length * 4 <= sizeof small ? small : (large.resize(length * 4), large.data());
  char* out = bytes;
  for (size_t i = 0; i < length; ++i) {
    const auto code = static_cast<uint32_t>(text[i]);
    if (isHighSurrogate(code) && i + 1 < length && isLowSurrogate(static_cast<uint32_t>(text[i + 1]))) {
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
  // A file that cannot take the bytes loses them; the format has no way to
  // report it.
  mFile->write(bytes, static_cast<uint32_t>(out - bytes));
}


void CXMLWriter::writeRaw(const wchar_t* text) { writeRaw(text, std::wcslen(text)); }

void CXMLWriter::writeIndent() {
  if (mDepth <= 0) return;
  writeRaw(std::wstring(static_cast<size_t>(mDepth), L'\t').c_str());
}

void CXMLWriter::writeXMLHeader() {
  if (!mFile) return;
  static const char kMark[2] = {static_cast<char>(0xFF), static_cast<char>(0xFE)};
  mFile->write(kMark, 2);
  writeRaw(L"<?xml version=\"1.0\"?>");
  writeLineBreak();
  mTextWritten = false;
}

void CXMLWriter::writeAttribute(const wchar_t* name, const wchar_t* value) {
  writeRaw(L" ");
  writeRaw(name);
  writeRaw(L"=\"");
  writeText(value);
  writeRaw(L"\"");
}

void CXMLWriter::writeElement(const wchar_t* name, bool empty, const std::vector<std::wstring>& names,
                              const std::vector<std::wstring>& values) {
  if (!mFile || isEmpty(name)) return;
  writeIndent();
  writeRaw(L"<");
  writeRaw(name);
  for (size_t i = 0; i < names.size() && i < values.size(); ++i)
    writeAttribute(names[i].c_str(), values[i].c_str());
  if (empty) {
    writeRaw(L" />");
  } else {
    writeRaw(L">");
    ++mDepth;
  }
  mTextWritten = false;
}

void CXMLWriter::writeElement(const wchar_t* name, bool empty, const wchar_t* attr1Name,
                              const wchar_t* attr1Value, const wchar_t* attr2Name, const wchar_t* attr2Value,
                              const wchar_t* attr3Name, const wchar_t* attr3Value, const wchar_t* attr4Name,
                              const wchar_t* attr4Value, const wchar_t* attr5Name,
                              const wchar_t* attr5Value) {
  if (!mFile || isEmpty(name)) return;
  writeIndent();
  writeRaw(L"<");
  writeRaw(name);
  const wchar_t* const pairs[5][2] = {{attr1Name, attr1Value},
                                      {attr2Name, attr2Value},
                                      {attr3Name, attr3Value},
                                      {attr4Name, attr4Value},
                                      {attr5Name, attr5Value}};
  for (const auto& pair : pairs) {
    if (pair[0] && pair[1]) writeAttribute(pair[0], pair[1]);
  }
  if (empty) {
    writeRaw(L" />");
  } else {
    writeRaw(L">");
    ++mDepth;
  }
  mTextWritten = false;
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
  writeRaw(L"<!--");
  writeRaw(text.c_str(), text.size());
  writeRaw(L"-->");
  mTextWritten = true;
}

void CXMLWriter::writeClosingTag(const wchar_t* name) {
  if (!mFile || isEmpty(name)) return;
  --mDepth;
  // A closing tag after text stays on the text's line.
  if (mDepth > 0 && !mTextWritten) writeIndent();
  writeRaw(L"</");
  writeRaw(name);
  writeRaw(L">");
  mFile->flush();
  mTextWritten = false;
}

void CXMLWriter::writeText(const wchar_t* text) {
  if (!mFile || isEmpty(text)) return;
  const std::wstring escaped = escape(text);
  writeRaw(escaped.c_str(), escaped.size());
  mTextWritten = true;
}

void CXMLWriter::writeLineBreak() {
  if (!mFile) return;
  writeRaw(L"\r\n");
}

}  // namespace orvane::io
