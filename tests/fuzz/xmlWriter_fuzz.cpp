// libFuzzer target for the engine XML writer: any texts written as comments,
// text and attribute values must give a document every XML reader takes (no
// character XML cannot hold, surrogates only in pairs, no "--" inside a
// comment), and every attribute value must read back through the engine's
// wide reader as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/CXMLWriter.h"
#include "orvane/io/IWriteFile.h"
#include "orvane/io/IXMLReader.h"

namespace {

// The bytes written into the engine's memory write file.
std::string xmlWriterFuzzBytes(const orvane::io::CMemoryWriteFile& file) {
  const auto* data = reinterpret_cast<const char*>(file.getData());
  return data == nullptr ? std::string() : std::string(data, file.getSize());
}

bool isForbidden(uint32_t c) {
  return (c >= 0x01 && c <= 0x08) || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || c == 0xFFFE ||
         c == 0xFFFF;
}
bool isHigh(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The 16-bit units a value reads back as: what the writer keeps, after the
// reader has undone the writer's escapes.
std::u16string expectedUnits(const std::wstring& text) {
  std::u16string units;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint32_t>(text[i]);
    if (isHigh(c) && i + 1 < text.size() && isLow(static_cast<uint32_t>(text[i + 1]))) {
      units.push_back(static_cast<char16_t>(c));
      units.push_back(static_cast<char16_t>(text[++i]));
    } else if (isHigh(c) || isLow(c) || isForbidden(c) || c > 0x10FFFF) {
      units.push_back(u'\uFFFD');
    } else if (c > 0xFFFF) {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
  }
  return units;
}

// Texts cut from the input: a length byte, then that many characters of
// three bytes each (so every code point up to 0xFFFFFF turns up); zeros,
// which would end a C string, are left out.
std::vector<std::wstring> textsOf(const uint8_t* data, size_t size) {
  std::vector<std::wstring> texts;
  size_t at = 0;
  while (at < size) {
    const size_t length = data[at++];
    std::wstring text;
    for (size_t i = 0; i < length && at + 3 <= size; ++i, at += 3) {
      const uint32_t c = data[at] | (uint32_t(data[at + 1]) << 8) | (uint32_t(data[at + 2]) << 16);
      if (c != 0) text.push_back(static_cast<wchar_t>(c));
    }
    texts.push_back(text);
  }
  return texts;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::vector<std::wstring> texts = textsOf(data, size);

  boost::intrusive_ptr<orvane::io::CMemoryWriteFile> file(new orvane::io::CMemoryWriteFile);
  {
    boost::intrusive_ptr<orvane::io::CXMLWriter> writer(new orvane::io::CXMLWriter(file, false));
    writer->writeXMLHeader();
    writer->writeElement(L"root", false);
    for (size_t i = 0; i < texts.size(); ++i) {
      switch (i % 3) {
        case 0:
          writer->writeComment(texts[i].c_str());
          break;
        case 1:
          writer->writeText(texts[i].c_str());
          break;
        default:
          writer->writeElement(L"e", true, L"v", texts[i].c_str());
          break;
      }
    }
    writer->writeClosingTag(L"root");
  }

  // Every unit is a character XML can hold; surrogates come in pairs.
  const std::string bytes = xmlWriterFuzzBytes(*file);
  check(bytes.size() % 2 == 0);
  std::u16string units;
  for (size_t i = 0; i < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  for (size_t i = 1; i < units.size(); ++i) {
    const char16_t c = units[i];
    check(c != 0 && !isForbidden(c));
    if (isHigh(c)) check(i + 1 < units.size() && isLow(units[++i]));
    else check(!isLow(c));
  }
  // No comment holds "--" or ends in "-". Names and markup are the writer's
  // own here, and "<" never appears unescaped in text, so every "<!--" opens
  // a comment.
  for (size_t open = units.find(u"<!--"); open != std::u16string::npos; open = units.find(u"<!--", open + 4)) {
    const size_t close = units.find(u"-->", open + 4);
    check(close != std::u16string::npos);
    const std::u16string body = units.substr(open + 4, close - open - 4);
    check(body.find(u"--") == std::u16string::npos && (body.empty() || body.back() != u'-'));
  }

  // Attribute values read back as written.
  auto* copy = new orvane::u8[bytes.size()];
  std::memcpy(copy, bytes.data(), bytes.size());
  auto reader = orvane::io::createWideXMLReader(
      orvane::io::createMemoryReadFile(copy, static_cast<orvane::u32>(bytes.size()), "fuzz.xml", true));
  check(reader != nullptr);
  size_t next = 2;
  while (reader->read()) {
    if (reader->getNodeType() != orvane::io::EXN_ELEMENT || reader->getAttributeCount() != 1) continue;
    check(next < texts.size());
    const wchar_t* value = reader->getAttributeValue(L"v");
    check(value != nullptr);
    std::u16string read;
    for (; *value; ++value) read.push_back(static_cast<char16_t>(*value));
    check(read == expectedUnits(texts[next]));
    next += 3;
  }
  check(next >= texts.size());
  return 0;
}
