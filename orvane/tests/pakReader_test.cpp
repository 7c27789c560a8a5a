// PAK directories read from memory: names of the full 56 bytes, entries that
// point past the end of the file, headers that are no PAK header, directories
// that are not a whole number of entries, and the name look-up rules.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CPakReader.h"
#include "zipWriter.h"

namespace orvane::io {
namespace {

using lanthorn::test::Put32;
using lanthorn::test::Set32;

struct SEntrySpec {
  std::string name;  // at most 56 bytes
  u32 offset, size;
};

// "PA" header, a data block, then the directory; extra bytes grow the
// stated directory size without adding an entry.
std::string makePak(const std::string& data, const std::vector<SEntrySpec>& entries, u32 extraDirectoryBytes = 0,
                    const char* magic = "PAK!") {
  std::string pak(magic, 4);
  Put32(pak, 0);
  Put32(pak, static_cast<uint32_t>(entries.size() * 64 + extraDirectoryBytes));
  pak += data;
  Set32(pak, 4, static_cast<uint32_t>(pak.size()));
  for (const SEntrySpec& entry : entries) {
    std::string record = entry.name;
    record.resize(56, '\0');
    Put32(record, entry.offset);
    Put32(record, entry.size);
    pak += record;
  }
  pak.append(extraDirectoryBytes, '\0');
  return pak;
}

boost::intrusive_ptr<CPakReader> readPak(const std::string& bytes, bool ignoreCase = true, bool ignorePaths = true) {
  char* copy = new char[bytes.size()];
  std::memcpy(copy, bytes.data(), bytes.size());
  return new CPakReader(createMemoryReadFile(copy, static_cast<u32>(bytes.size()), "test.pak", true), ignoreCase,
                        ignorePaths);
}

TEST(PakReader, DirectoryOfTwoEntriesIsSortedAndFoundWithoutPaths) {
  const auto pak = readPak(makePak("0123456789", {{"maps/Level2.bin", 12, 4}, {"maps/level1.bin", 16, 6}}));
  ASSERT_TRUE(pak->isValid());
  ASSERT_EQ(pak->getFileCount(), 2u);
  EXPECT_EQ(pak->getEntry(0).lookupName, "level1.bin");
  EXPECT_EQ(pak->getEntry(0).folder, "maps/");
  EXPECT_EQ(pak->getEntry(1).name, "maps/level2.bin") << "lower-cased";
  for (const char* name : {"level1.bin", "data\\level1.bin", "other/LEVEL1.BIN"})
    EXPECT_EQ(pak->findFile(name), 0) << name;
  EXPECT_EQ(pak->findFile("level3.bin"), -1);
  IReadFilePtr file = pak->openFile("level1.bin");
  ASSERT_NE(file, nullptr);
  char text[7] = {};
  EXPECT_EQ(file->read(text, 6), 6);
  EXPECT_STREQ(text, "456789");
}

TEST(PakReader, PathsAndCaseCountWhenNotIgnored) {
  const auto pak = readPak(makePak("abcd", {{"Maps/Level1.bin", 12, 4}}), false, false);
  EXPECT_EQ(pak->findFile("Maps/Level1.bin"), 0);
  EXPECT_EQ(pak->findFile("maps/level1.bin"), -1);
  EXPECT_EQ(pak->findFile("Level1.bin"), -1);
}

TEST(PakReader, DirectoryEdgeCases) {
  const std::string name56(56, 'n');
  struct Case {
    const char* what;
    std::string bytes;
    bool valid;
    u32 count;
  };
  const Case cases[] = {
      {"a name of 56 bytes has no terminator", makePak("abcd", {{name56, 12, 4}}), true, 1},
      {"a partial entry at the end is not read", makePak("abcd", {{"a", 12, 4}}, 63), true, 1},
      // 144 bytes: header, data and two entries; b's last 2 bytes lie beyond.
      {"data past the end of the file is left out", makePak("abcd", {{"a", 12, 4}, {"b", 142, 4}}), true, 1},
      {"an offset far past the end is left out", makePak("abcd", {{"a", 0xFFFFFFF0u, 0x20}}), true, 0},
      {"another header is refused", makePak("abcd", {{"a", 12, 4}}, 0, "ZIP!"), false, 0},
      {"a short file is refused", std::string("PA", 2), false, 0},
      {"an empty directory", makePak("", {}), true, 0},
  };
  for (const Case& c : cases) {
    const auto pak = readPak(c.bytes);
    EXPECT_EQ(pak->isValid(), c.valid) << c.what;
    EXPECT_EQ(pak->getFileCount(), c.count) << c.what;
  }
  EXPECT_EQ(readPak(cases[0].bytes)->getEntry(0).name, name56);
}

}  // namespace
}  // namespace orvane::io
