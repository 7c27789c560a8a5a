// Test doubles of the attribute tests: a texture, a texture lookup that
// records what it is asked, and a write file that keeps its bytes in memory.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/io/CAttributes.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/CXMLAttributesWriter.h"
#include "orvane/io/CXMLWriter.h"
#include "orvane/io/IWriteFile.h"
#include "orvane/video/CNullTexture.h"
#include "orvane/video/ITextureLookup.h"

namespace orvane::io::test {

class FakeTexture : public video::CNullTexture {
 public:
  explicit FakeTexture(const char* name) : CNullTexture(name) {}
};

class FakeTextureLookup : public video::ITextureLookup {
 public:
  // Registers a texture under its name with the given source path and id.
  video::ITexturePtr add(const char* name, const char* path, uint16_t id) {
    video::ITexturePtr texture = new FakeTexture(name);
    texture->setID(id);
    mByName[name] = texture;
    mPaths[id] = path;
    return texture;
  }
  video::ITexturePtr find(const char* name) const {
    const auto it = mByName.find(name);
    return it == mByName.end() ? nullptr : it->second;
  }

  std::string getTextureFileName(uint16_t id) const override {
    const auto it = mPaths.find(id);
    return it == mPaths.end() ? std::string() : it->second;
  }
  video::ITexturePtr getTexture(const char* path, const char* name) override {
    requests.emplace_back(path ? path : "", name ? name : "");
    return find(name && *name ? name : path);
  }

  std::vector<std::pair<std::string, std::string>> requests;

 private:
  std::map<std::string, video::ITexturePtr> mByName;
  std::map<uint16_t, std::string> mPaths;
};

// The engine's memory write file, its bytes read back as a string.
class MemoryWriteFile : public CMemoryWriteFile {
 public:
  std::string bytes() const {
    const u8* data = getData();
    return data == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(data), getSize());
  }
};

inline std::string narrowAscii(const std::wstring& text) { return std::string(text.begin(), text.end()); }
inline std::wstring widenAscii(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Walks both sets from their current groups, as the writer does.
inline void expectSameSet(CAttributes& expected, CAttributes& actual) {
  SCOPED_TRACE(std::string("group \"") + expected.getGroupName() + "\"");
  EXPECT_STREQ(actual.getGroupName(), expected.getGroupName());
  ASSERT_EQ(actual.getAttributeCount(), expected.getAttributeCount());
  for (s32 i = 0; i < static_cast<s32>(expected.getAttributeCount()); ++i) {
    SCOPED_TRACE(expected.getAttributeName(i));
    EXPECT_STREQ(actual.getAttributeName(i), expected.getAttributeName(i));
    EXPECT_STREQ(actual.getAttributeTypeString(i), expected.getAttributeTypeString(i));
    EXPECT_EQ(actual.getAttributeAsStringW(i), expected.getAttributeAsStringW(i));
    EXPECT_EQ(actual.getAttributeAsArray(i), expected.getAttributeAsArray(i));
  }
  ASSERT_EQ(actual.getGroupCount(), expected.getGroupCount());
  for (s32 i = 0; i < static_cast<s32>(expected.getGroupCount()); ++i) {
    expected.enterGroup(i);
    actual.enterGroup(i);
    expectSameSet(expected, actual);
    expected.endGroup();
    actual.endGroup();
  }
}

// The attributes as the XML attribute writer writes them (UTF-16LE, read
// back as wide text), without the writer's own root element name.
inline std::wstring xmlTextOf(CAttributes& attributes) {
  const boost::intrusive_ptr<MemoryWriteFile> file = new MemoryWriteFile();
  CXMLAttributesWriter writer(new CXMLWriter(file, false), false);
  EXPECT_TRUE(writer.write(&attributes));
  const std::string bytes = file->bytes();
  std::wstring text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                        (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return text;
}

}  // namespace orvane::io::test
