// The engine's XML writer: every call writes its UTF-16 little-endian bytes at
// once; indentation follows the count of open elements.
#include "orvane/io/CXMLWriter.h"

#include <cwchar>
#include <string>

namespace orvane::io {

namespace {

// Appends one character as UTF-16LE. wchar_t holds 32 bits here: a character
// beyond the 16-bit range goes out as its surrogate pair (what a 16-bit wide
// string would have held), one that is no character at all as U+FFFD.
inline void appendUtf16(std::string& out, wchar_t c) {
  auto unit = [&out](uint32_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>((u >> 8) & 0xFF));
  };
  const auto code = static_cast<uint32_t>(c);
  if (code <= 0xFFFF) {
    unit(code);
  } else if (code <= 0x10FFFF) {
    unit(0xD800 + ((code - 0x10000) >> 10));
    unit(0xDC00 + ((code - 0x10000) & 0x3FF));
  } else {
    unit(0xFFFD);
  }
}

inline bool isEmpty(const wchar_t* text) { return text == nullptr || *text == L'\0'; }

}  // namespace

CXMLWriter::CXMLWriter(const IWriteFilePtr& file, bool initialReference) : mFile(file) {
  if (initialReference) grab();
}

void CXMLWriter::writeRaw(const wchar_t* text, size_t length) {
  std::string bytes;
  bytes.reserve(length * 2);
  for (size_t i = 0; i < length; ++i) appendUtf16(bytes, text[i]);
  // A file that cannot take the bytes loses them; the format has no way to
  // report it.
  mFile->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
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
  writeRaw(L"<!--");
  writeText(comment);
  writeRaw(L"-->");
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
  writeRaw(escaped.c_str(), escaped.size());
  mTextWritten = true;
}

void CXMLWriter::writeLineBreak() {
  if (!mFile) return;
  writeRaw(L"\r\n");
}

}  // namespace orvane::io
