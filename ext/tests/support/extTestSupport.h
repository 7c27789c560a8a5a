// Helpers of the extension library's tests: a null driver with a texture
// manager, files in memory for the XML reader and writer, and texts as the
// UTF-16LE bytes the engine's XML files hold.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/IWriteFile.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"

namespace ext_test {

using orvane::s32;
using orvane::u32;

class CTestDriver : public orvane::video::CNullDriver {
 public:
  CTestDriver() : CNullDriver(nullptr) {}
  ~CTestDriver() override { getTextureManager()->removeAll(); }

  // A 2x2 texture registered under the name.
  orvane::video::ITexturePtr makeTexture(const char* name) {
    return getTextureManager()->addTexture(2, 2, name, 13, true);
  }
};

// The engine's memory write file, its bytes read back as a string.
class CMemoryWriteFile : public orvane::io::CMemoryWriteFile {
 public:
  std::string bytes() const {
    const orvane::u8* data = getData();
    return data == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(data), getSize());
  }
};

// A read file over a copy of the bytes.
inline orvane::io::IReadFilePtr readFileOf(const std::string& bytes, const char* name = "set.xml") {
  u32 size = static_cast<u32>(bytes.size());
  auto* memory = new orvane::u8[size ? size : 1];
  if (size) std::memcpy(memory, bytes.data(), size);
  return orvane::io::createMemoryReadFile(memory, size, name, true);
}

// A UTF-8 text as the UTF-16LE bytes of an engine XML file: the byte-order
// mark first, when asked for.
inline std::string utf16le(const std::string& utf8, bool mark = false) {
  std::u16string units;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t code = c;
    size_t length = 1;
    if (c >= 0xF0) {
      code = c & 0x07;
      length = 4;
    } else if (c >= 0xE0) {
      code = c & 0x0F;
      length = 3;
    } else if (c >= 0xC0) {
      code = c & 0x1F;
      length = 2;
    }
    for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    if (code >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(code));
    }
  }
  std::string bytes = mark ? std::string("\xFF\xFE", 2) : std::string();
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// The bytes of a parameter-set file holding the document's elements.
inline std::string paramSetFileOf(const std::string& body) {
  return utf16le("<?xml version=\"1.0\"?>\r\n<attributes>\r\n" + body + "</attributes>\r\n", true);
}

}  // namespace ext_test
