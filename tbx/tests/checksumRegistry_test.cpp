// Checksum functions and the process-wide table of expected file checksums.
// The table is shared by the whole test program, so every test uses names of
// its own.
#include "tbx/io/checksumRegistry.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace stdfs = std::filesystem;
using tbx::ChecksumRegistry;

namespace {

constexpr uint32_t kCrcOf123456789 = 0xCBF43926;  // at or above 0x80000000

uint32_t CrcOf(const std::string& bytes) { return tbx::Crc32(0, bytes.data(), bytes.size()); }

class ChecksumFileTest : public testing::Test {
 protected:
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const stdfs::path path = mDir.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  lanthorn::test::ScopedTempDir mDir{"lanthorn-crc"};
};

}  // namespace

TEST(Crc32, MatchesZlibAndContinuesFromASeed) {
  EXPECT_EQ(tbx::Crc32(0, "123456789", 9), kCrcOf123456789);
  EXPECT_EQ(tbx::Crc32("123456789", 9, 0), kCrcOf123456789);
  EXPECT_EQ(tbx::Crc32(tbx::Crc32(0, "1234", 4), "56789", 5), kCrcOf123456789);
  EXPECT_EQ(tbx::Crc32(0, "", 0), 0u);
  EXPECT_EQ(tbx::Crc32(7, nullptr, 3), 0u);
}

TEST(Crc32, NoCaseEqualsCrcOfLowerCasedTextForAnySeedLengthAndAlignment) {
  // 40 characters with a capital at every position once lower-cased copies differ.
  const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.Q-";
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  alignas(16) char storage[64];
  for (uint32_t seed : {0u, 1u, 0xDEADBEEFu}) {
    for (size_t offset = 0; offset < 8; ++offset) {
      std::memcpy(storage + offset, name.data(), name.size());
      for (size_t length = 0; length <= name.size(); ++length)
        ASSERT_EQ(tbx::Crc32NoCase(seed, storage + offset, length), tbx::Crc32(seed, lower.data(), length))
            << "seed " << seed << " offset " << offset << " length " << length;
    }
  }
  const std::string longText(1000, 'M');
  EXPECT_EQ(tbx::Crc32NoCase(1, longText.data(), longText.size()),
            tbx::Crc32(1, std::string(1000, 'm').data(), 1000));
  EXPECT_EQ(tbx::Crc32NoCase(5, nullptr, 4), 0u);
}

TEST(Adler32, MatchesRfc1950) {
  EXPECT_EQ(tbx::Adler32("Wikipedia"), 0x11E60398u);
  EXPECT_EQ(tbx::Adler32("Wikipedia", 9, 1), 0x11E60398u);
  EXPECT_EQ(tbx::Adler32(""), 1u);
}

TEST(ChecksumRegistry, ParsesHostileSideFileContentsToAClearResult) {
  using Entries = std::vector<std::pair<std::string, uint32_t>>;
  struct Case {
    const char* name;
    std::string text;
    bool valuesForm;
    ChecksumRegistry::LoadResult result;
    Entries entries;
  };
  const Case cases[] = {
      {"list", "a.bin b.bin", false, ChecksumRegistry::LoadComplete, {{"a.bin", 0}, {"b.bin", 0}}},
      {"empty", "", true, ChecksumRegistry::LoadComplete, {}},
      {"only blanks", " \r\n\t\v\f ", true, ChecksumRegistry::LoadComplete, {}},
      {"minus one", "x -1", true, ChecksumRegistry::LoadComplete, {{"x", 0xFFFFFFFF}}},
      {"lowest signed", "x -2147483648", true, ChecksumRegistry::LoadComplete, {{"x", 0x80000000}}},
      {"saved unsigned", "x 2147483648", true, ChecksumRegistry::LoadComplete, {{"x", 0x80000000}}},
      {"highest unsigned", "x 4294967295", true, ChecksumRegistry::LoadComplete, {{"x", 0xFFFFFFFF}}},
      {"plus sign", "x +7", true, ChecksumRegistry::LoadComplete, {{"x", 7}}},
      {"crlf lines", "a 1\r\nb 2\r\n", true, ChecksumRegistry::LoadComplete, {{"a", 1}, {"b", 2}}},
      {"backslashes", "dir\\f.bin 5", true, ChecksumRegistry::LoadComplete, {{"dir/f.bin", 5}}},
      {"too big", "a 1 x 4294967296", true, ChecksumRegistry::LoadStoppedEarly, {{"a", 1}}},
      {"too small", "x -2147483649", true, ChecksumRegistry::LoadStoppedEarly, {}},
      {"digits then letters", "a 1\nb 12abc\nc 3", true, ChecksumRegistry::LoadStoppedEarly, {{"a", 1}}},
      {"hexadecimal", "a 0x10", true, ChecksumRegistry::LoadStoppedEarly, {}},
      {"sign alone", "a -", true, ChecksumRegistry::LoadStoppedEarly, {}},
      {"two signs", "a --1", true, ChecksumRegistry::LoadStoppedEarly, {}},
      {"path without checksum", "a 1 b", true, ChecksumRegistry::LoadStoppedEarly, {{"a", 1}}},
      {"zero byte in list", std::string("a\0b c", 5), false, ChecksumRegistry::LoadStoppedEarly, {{"a", 0}}},
      {"zero byte after number",
       std::string("a 1\0 2", 6),
       true,
       ChecksumRegistry::LoadStoppedEarly,
       {{"a", 1}}},
      {"binary bytes",
       "\xff\xfe\x01 \x80",
       false,
       ChecksumRegistry::LoadComplete,
       {{"\xff\xfe\x01", 0}, {"\x80", 0}}},
      {"huge token",
       std::string(100000, 'p') + " 1",
       true,
       ChecksumRegistry::LoadComplete,
       {{std::string(100000, 'p'), 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entries entries;
    EXPECT_EQ(ChecksumRegistry::Parse(c.text.data(), c.text.size(), c.valuesForm, entries), c.result);
    EXPECT_EQ(entries, c.entries);
  }
}

TEST_F(ChecksumFileTest, ListedFilesFailUntilTheirChecksumIsSet) {
  const std::string side = WriteFile("list.crc", "list/a.bin list/b.bin");
  EXPECT_EQ(ChecksumRegistry::Load(side.c_str(), false), ChecksumRegistry::LoadComplete);
  EXPECT_TRUE(ChecksumRegistry::Contains("list/a.bin"));
  EXPECT_TRUE(ChecksumRegistry::Contains("list\\b.bin"));
  EXPECT_FALSE(ChecksumRegistry::Verify("list/a.bin", "data", 4));
  EXPECT_TRUE(ChecksumRegistry::Verify("list/a.bin", "", 0));  // the CRC of nothing is 0

  EXPECT_TRUE(ChecksumRegistry::SetEntry("list/a.bin", CrcOf("data"), false));
  EXPECT_TRUE(ChecksumRegistry::Verify("list/a.bin", "data", 4));
  EXPECT_FALSE(ChecksumRegistry::Verify("list/a.bin", "dat4", 4));
}

TEST_F(ChecksumFileTest, UnlistedPathsPassAndCannotBeSet) {
  EXPECT_FALSE(ChecksumRegistry::Contains("unlisted/x"));
  EXPECT_TRUE(ChecksumRegistry::Verify("unlisted/x", "anything", 8));
  EXPECT_FALSE(ChecksumRegistry::SetEntry("unlisted/x", 1, false));
  EXPECT_FALSE(ChecksumRegistry::Contains("unlisted/x"));
}

TEST_F(ChecksumFileTest, FirstLoadedEntryWins) {
  const std::string first = WriteFile("first.dyn.crc", "wins/x " + std::to_string(CrcOf("one")));
  const std::string second = WriteFile("second.dyn.crc", "wins/x " + std::to_string(CrcOf("two")));
  ChecksumRegistry::Load(first.c_str(), true);
  ChecksumRegistry::Load(second.c_str(), true);
  EXPECT_TRUE(ChecksumRegistry::Verify("wins/x", "one", 3));
  EXPECT_FALSE(ChecksumRegistry::Verify("wins/x", "two", 3));
}

TEST_F(ChecksumFileTest, SavedChecksumsAtOrAboveTopBitLoadBack) {
  const std::string side = WriteFile("big.dyn.crc", "big/x " + std::to_string(kCrcOf123456789) + "\n");
  EXPECT_EQ(ChecksumRegistry::Load(side.c_str(), true), ChecksumRegistry::LoadComplete);
  EXPECT_TRUE(ChecksumRegistry::Verify("big/x", "123456789", 9));
}

TEST_F(ChecksumFileTest, MissingFilesAndFoldersAddNothing) {
  stdfs::create_directory(mDir.path() / "folder.crc");
  EXPECT_EQ(ChecksumRegistry::Load((mDir.path() / "none.crc").string().c_str(), false),
            ChecksumRegistry::LoadMissing);
  EXPECT_EQ(ChecksumRegistry::Load((mDir.path() / "folder.crc").string().c_str(), false),
            ChecksumRegistry::LoadMissing);
  EXPECT_EQ(ChecksumRegistry::Load(nullptr, false), ChecksumRegistry::LoadMissing);
}

TEST_F(ChecksumFileTest, GarbageStopsTheLoadAndKeepsWhatCameBefore) {
  const std::string side = WriteFile("garbage.dyn.crc", "garbage/a 1\ngarbage/b ??\ngarbage/c 3\n");
  EXPECT_EQ(ChecksumRegistry::Load(side.c_str(), true), ChecksumRegistry::LoadStoppedEarly);
  EXPECT_TRUE(ChecksumRegistry::Contains("garbage/a"));
  EXPECT_FALSE(ChecksumRegistry::Contains("garbage/b"));
  EXPECT_FALSE(ChecksumRegistry::Contains("garbage/c"));
}

TEST_F(ChecksumFileTest, DynamicEntriesAccumulateAndOnlyTheyAreSaved) {
  const std::string saveFile = (mDir.path() / "saved.dyn.crc").string();
  ChecksumRegistry::AddIfAbsent("save/static", 5, false);
  ChecksumRegistry::AddIfAbsent("save/dynamic", 0, true);
  ChecksumRegistry::SetSaveFile(saveFile.c_str());

  ChecksumRegistry::Accumulate("save/static", "abc", 3);
  ChecksumRegistry::Accumulate("save/dynamic", "1234", 4);
  ChecksumRegistry::Accumulate("save/dynamic", "56789", 5);
  ChecksumRegistry::SetSaveFile(nullptr);

  EXPECT_FALSE(ChecksumRegistry::Verify("save/static", "abc", 3));  // still 5
  EXPECT_TRUE(ChecksumRegistry::Verify("save/dynamic", "123456789", 9));

  // Every dynamic entry of the process is saved, in path order; ours among them.
  const std::string saved = ReadFile(saveFile);
  EXPECT_NE(saved.find("save/dynamic 3421780262\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("save/static"), std::string::npos);
  std::vector<std::pair<std::string, uint32_t>> entries;
  EXPECT_EQ(ChecksumRegistry::Parse(saved.data(), saved.size(), true, entries),
            ChecksumRegistry::LoadComplete);
  EXPECT_NE(
      std::find(entries.begin(), entries.end(), std::make_pair(std::string("save/dynamic"), kCrcOf123456789)),
      entries.end());
}

TEST_F(ChecksumFileTest, SaveWithoutOrWithAnUnwritableFileDoesNothing) {
  ChecksumRegistry::AddIfAbsent("unsaved/dynamic", 0, true);
  ChecksumRegistry::SetSaveFile((mDir.path() / "missing" / "x.crc").string().c_str());
  ChecksumRegistry::Save();
  ChecksumRegistry::SetSaveFile(nullptr);
  ChecksumRegistry::Save();
  EXPECT_FALSE(stdfs::exists(mDir.path() / "missing"));
}

TEST(ChecksumRegistry, ReadersVerifyWhileAWriterAccumulates) {
  ChecksumRegistry::AddIfAbsent("threads/static", CrcOf("abc"), false);
  ChecksumRegistry::AddIfAbsent("threads/dynamic", 0, true);
  std::atomic<bool> failed{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&failed] {
      for (int i = 0; i < 2000; ++i) {
        if (!ChecksumRegistry::Verify("threads/static", "abc", 3)) failed = true;
        ChecksumRegistry::Contains("threads/dynamic");
      }
    });
  }
  std::string written;
  for (int i = 0; i < 500; ++i) {
    ChecksumRegistry::Accumulate("threads/dynamic", "x", 1);
    written += 'x';
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_FALSE(failed);
  EXPECT_TRUE(ChecksumRegistry::Verify("threads/dynamic", written.data(), written.size()));
}
