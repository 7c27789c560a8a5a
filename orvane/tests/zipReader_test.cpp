// Zip archives: the directory table, stored and deflated entries, the
// scrambled variant, lookups with ignored case and paths, and archives that
// are cut short or corrupt.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CTbxReadFile.h"
#include "orvane/io/CZipReader.h"
#include "tbx/core/assert.h"
#include "tbx/io/fs.h"
#include "testSupport.h"
#include "zipTestSupport.h"

namespace {

using namespace orvane;
using namespace orvane::io;
using test::BuildZip;
using test::ZipLayout;
using test::ZipTestEntry;

// Compressible but not trivial: words from a small generator.
std::string SampleText(size_t size, uint32_t seed = 1) {
  // The same size and seed give the same text, which lets tests call this again for the expected
  // bytes instead of keeping them. Seed 1 steps to 2745024; shifted right by 16 that is 41, and 41
  // % 7 = 6 picks "river ". Unsigned arithmetic wraps by definition, so the sequence does not
  // depend on the platform.
  static const char* const words[] = {"rock ", "tree ", "water ", "stone ", "lantern ", "moss ", "river "};
  std::string text;
  while (text.size() < size) {
    seed = seed * 214013u + 2531011u;
    text += words[(seed >> 16) % 7];
    if ((seed >> 8) % 5 == 0) text += std::to_string(seed % 1000);
  }
  // The last word usually runs over the size, so the text is cut to it exactly.
  text.resize(size);
  return text;
}

// The archive as a memory file: the table tests need no disk.
IReadFilePtr MemoryFile(const std::string& bytes, const char* name = "archive.zip") {
  // The extra byte keeps the block from having zero length when the archive is empty; it is not
  // part of the size passed on. The block is not freed here: it goes to the memory file together
  // with the final true.
  u8* block = new u8[bytes.size() + 1];
  std::copy(bytes.begin(), bytes.end(), block);
  return createMemoryReadFile(block, static_cast<u32>(bytes.size()), name, true);
}

// The bytes are copied by MemoryFile, so a temporary archive string may be passed. The returned
// intrusive_ptr takes the reader's first reference.
boost::intrusive_ptr<CZipReader> Reader(const std::string& bytes, bool ignoreCase = false,
                                        bool ignorePaths = false, bool skipDirectories = false) {
  return new CZipReader(MemoryFile(bytes), ignoreCase, ignorePaths, skipDirectories);
}

// Expects a file that is not null and stands at its beginning. A short read is reported as a
// failure; an empty file is not read at all.
std::string ReadWhole(const IReadFilePtr& file) {
  std::string bytes(static_cast<size_t>(file->getSize()), '\0');
  if (!bytes.empty()) {
    EXPECT_EQ(file->read(bytes.data(), static_cast<u32>(bytes.size())), file->getSize());
  }
  return bytes;
}

// Names in table order, which is the sorted order and not the order in the archive.
std::vector<std::string> LookupNames(const CZipReader& reader) {
  std::vector<std::string> names;
  for (u32 i = 0; i < reader.getFileCount(); ++i) names.push_back(reader.getEntry(i).lookupName);
  return names;
}

// Assertion reports of the corrupt archives are expected: keep them quiet.
class ZipReaderTest : public testing::Test {
 protected:
  // The switch is global, so TearDown must turn asserts on again for the tests that run
  // afterwards.
  void SetUp() override { tbx::SetAssertsEnabled(false); }
  void TearDown() override { tbx::SetAssertsEnabled(true); }
};

// Tests refer to these entries by position: localHeaders[0] belongs to readme.txt, and index 1 is
// data/level.bin. The number is the zip method, 0 for stored and 8 for deflated.
const std::vector<ZipTestEntry>& SampleEntries() {
  static const std::vector<ZipTestEntry> entries = {
      {"readme.txt", "stored bytes", 0},
      {"data/level.bin", SampleText(20000), 8},
      {"empty.txt", "", 8},
      {"Textures/Rock.TGA", SampleText(3000, 7), 8},
  };
  return entries;
}

TEST_F(ZipReaderTest, StoredAndDeflatedEntriesReadBack) {
  auto reader = Reader(BuildZip(SampleEntries()));
  ASSERT_TRUE(reader->isValid());
  ASSERT_EQ(reader->getFileCount(), 4u);
  // Sorted by byte value, so the capital T comes before the small letters although that entry is
  // last in the archive.
  EXPECT_EQ(LookupNames(*reader),
            (std::vector<std::string>{"Textures/Rock.TGA", "data/level.bin", "empty.txt", "readme.txt"}));
  for (const ZipTestEntry& testEntry : SampleEntries()) {
    IReadFilePtr file = reader->openFile(testEntry.name.c_str());
    ASSERT_NE(file, nullptr) << testEntry.name;
    EXPECT_EQ(file->getSize(), static_cast<s32>(testEntry.data.size())) << testEntry.name;
    EXPECT_EQ(ReadWhole(file), testEntry.data) << testEntry.name;
    EXPECT_STREQ(file->getFileName(), testEntry.name.c_str());
  }
  EXPECT_EQ(reader->openFile("missing.txt"), nullptr);
  EXPECT_EQ(reader->releaseCache(), 0u);
}

TEST_F(ZipReaderTest, StoredEntryReadsThroughAWindowOntoTheArchive) {
  ZipLayout layout;
  auto reader = Reader(BuildZip(SampleEntries(), &layout));
  u32 offset = 0;
  IReadFilePtr file = reader->openFile("readme.txt", &offset);
  ASSERT_NE(file, nullptr);
  // The data follows the local header: 30 fixed bytes, then the 10 characters of "readme.txt".
  EXPECT_EQ(offset, layout.localHeaders[0] + 30 + 10);
  // A stored entry is not unpacked into memory; its file reads from the archive itself.
  EXPECT_FALSE(file->isMemoryFile());
  EXPECT_STREQ(file->getFullPath(), "archive.zip/readme.txt");
}

TEST_F(ZipReaderTest, StoredEntryOpenedTwiceGivesIndependentFiles) {
  auto reader = Reader(BuildZip(SampleEntries()));
  IReadFilePtr first = reader->openFile("readme.txt");
  IReadFilePtr second = reader->openFile("readme.txt");
  char buffer[6] = {};
  ASSERT_EQ(first->read(buffer, 6), 6);
  EXPECT_EQ(std::string(buffer, 6), "stored");
  // Both files read from one archive file, so each must keep its own position: reading six bytes
  // through the first leaves the second at 0, and reading three through the second leaves the
  // first at 6.
  EXPECT_EQ(second->getPos(), 0);
  ASSERT_EQ(second->read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "sto");
  EXPECT_EQ(first->getPos(), 6);
}

TEST_F(ZipReaderTest, ScrambledArchiveYieldsTheSameTable) {
  const std::string plain = BuildZip(SampleEntries());
  const std::string scrambled = test::ScrambleZip(plain);
  // If scrambling changed nothing, the comparisons below would pass without testing anything.
  ASSERT_NE(plain, scrambled);
  auto a = Reader(plain, true, false);
  auto b = Reader(scrambled, true, false);
  ASSERT_EQ(a->getFileCount(), b->getFileCount());
  for (u32 i = 0; i < a->getFileCount(); ++i) {
    const SZipFileEntry& x = a->getEntry(i);
    const SZipFileEntry& y = b->getEntry(i);
    EXPECT_EQ(x.fullName, y.fullName);
    EXPECT_EQ(x.lookupName, y.lookupName);
    EXPECT_EQ(x.folder, y.folder);
    EXPECT_EQ(x.dataOffset, y.dataOffset);
    EXPECT_EQ(x.header.CompressionMethod, y.header.CompressionMethod);
    EXPECT_EQ(x.header.Crc32, y.header.Crc32);
    EXPECT_EQ(x.header.CompressedSize, y.header.CompressedSize);
    EXPECT_EQ(x.header.UncompressedSize, y.header.UncompressedSize);
    // Opening by index also proves that the unscrambled offsets and sizes lead to the right data,
    // which ScrambleZip leaves as it is.
    EXPECT_EQ(ReadWhole(a->openFile(static_cast<s32>(i))), ReadWhole(b->openFile(static_cast<s32>(i))));
  }
}

TEST_F(ZipReaderTest, LookupFollowsIgnoreCaseAndIgnorePaths) {
  const std::string zip = BuildZip({{"Textures/Rock.TGA", "rock", 0}, {"a/b/c.png", "c", 0}});
  struct Case {
    bool ignoreCase;
    bool ignorePaths;
    const char* name;
    bool found;
  };
  // With ignorePaths the folder is dropped from the name asked for as well, and a backslash counts
  // as a separator: "x\y\c.png" is looked up as "c.png" and finds "a/b/c.png".
  const Case cases[] = {
      {true, false, "textures/rock.tga", true},
      {true, false, "TEXTURES/ROCK.TGA", true},
      {false, false, "Textures/Rock.TGA", true},
      {false, false, "textures/rock.tga", false},
      {true, true, "rock.tga", true},
      {true, true, "Textures/Rock.TGA", true},
      {false, true, "c.png", true},
      {false, true, "x\\y\\c.png", true},
      {false, true, "x/y/c.png", true},
      {false, false, "c.png", false},
      {false, false, "a/b/c.png", true},
      {false, true, "C.png", false},
      {true, true, "/rock.tga", false},  // a separator that begins the name is kept
  };
  for (const Case& c : cases) {
    // The flags shape the names when the table is built, so each combination needs a new reader.
    auto reader = Reader(zip, c.ignoreCase, c.ignorePaths);
    EXPECT_EQ(reader->findFile(c.name) >= 0, c.found)
        << c.name << " case " << c.ignoreCase << " paths " << c.ignorePaths;
  }
  auto reader = Reader(zip, true, true);
  const SZipFileEntry& rock = reader->getEntry(static_cast<u32>(reader->findFile("rock.tga")));
  // ignoreCase lowers the full name and the folder too, while ignorePaths shortens only the lookup
  // name. The folder keeps its final slash.
  EXPECT_EQ(rock.fullName, "textures/rock.tga");
  EXPECT_EQ(rock.folder, "textures/");
}

TEST_F(ZipReaderTest, DirectoryEntriesAreKeptUnlessSkipped) {
  const std::string zip = BuildZip({{"dir/", "", 0}, {"dir/file.txt", "x", 0}});
  EXPECT_EQ(LookupNames(*Reader(zip)), (std::vector<std::string>{"dir/", "dir/file.txt"}));
  // Without its path a directory entry has nothing left, so its lookup name is empty and sorts
  // first.
  EXPECT_EQ(LookupNames(*Reader(zip, false, true)), (std::vector<std::string>{"", "file.txt"}));
  EXPECT_EQ(LookupNames(*Reader(zip, false, false, true)), (std::vector<std::string>{"dir/file.txt"}));
}

TEST_F(ZipReaderTest, UnsupportedMethodLogsAndOpensAsNull) {
  test::LogCapture log;
  auto reader = Reader(BuildZip({{"packed.bin", "data", 12}}));
  // The method is not checked while the table is read: the entry is listed, and only opening it
  // fails.
  ASSERT_EQ(reader->getFileCount(), 1u);
  EXPECT_EQ(reader->openFile("packed.bin"), nullptr);
  // Must be an ASSERT, since back() below needs at least one line.
  ASSERT_EQ(log.count("file has unsupported compression method."), 1);
  EXPECT_EQ(log.lines().back().hint, "packed.bin");
  EXPECT_EQ(log.lines().back().level, ELL_ERROR);
}

TEST_F(ZipReaderTest, ArchiveWithoutEntriesFindsNothing) {
  auto reader = Reader(BuildZip({}));
  EXPECT_TRUE(reader->isValid());
  EXPECT_EQ(reader->getFileCount(), 0u);
  EXPECT_EQ(reader->findFile(""), -1);
  EXPECT_EQ(reader->findFile("a"), -1);
  // Index 0 is already past the end of an empty table and gives null.
  EXPECT_EQ(reader->openFile(0), nullptr);
}

TEST_F(ZipReaderTest, DataDescriptorEntriesTakeTheirSizesFromTheDirectory) {
  const std::string text = SampleText(5000);
  // The fourth field asks for a data descriptor. In that form the sizes come after the data, so
  // the local header cannot supply them and the reader has to use the central directory.
  auto reader = Reader(BuildZip({{"late.txt", text, 8, true}, {"stored.txt", "abc", 0, true}}));
  ASSERT_EQ(reader->getFileCount(), 2u);
  EXPECT_EQ(ReadWhole(reader->openFile("late.txt")), text);
  EXPECT_EQ(ReadWhole(reader->openFile("stored.txt")), "abc");
}

TEST_F(ZipReaderTest, CorruptDeflateStreamIsAnError) {
  const std::string text = SampleText(20000);
  ZipLayout layout;
  const std::string good = BuildZip({{"a.bin", text, 8}}, &layout);
  // Start of the deflate stream: 30 fixed header bytes and the 5 characters of "a.bin".
  const size_t data = layout.localHeaders[0] + 30 + 5;

  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"invalid block type", [&](std::string& z) { z[data] = static_cast<char>(0xFF); }},
      {"stream cut short",
       [&](std::string& z) {
         // The stream ends early: its last bytes become zero.
         const u32 size = test::Get32(z, layout.localHeaders[0] + 18);
         for (u32 i = size / 2; i < size; ++i) z[data + i] = 0;
       }},
      {"claims more bytes than it holds",
       [&](std::string& z) {
         // The uncompressed size stands at 22 in the local header and at 24 in the central record.
         // Both change together, so the headers agree and only inflating can reveal that 20001
         // bytes are claimed and 20000 come out.
         test::Set32(z, layout.localHeaders[0] + 22, static_cast<uint32_t>(text.size() + 1));
         test::Set32(z, layout.centralRecords[0] + 24, static_cast<uint32_t>(text.size() + 1));
       }},
      {"claims fewer bytes than it holds",
       [&](std::string& z) {
         test::Set32(z, layout.localHeaders[0] + 22, static_cast<uint32_t>(text.size() - 1));
         test::Set32(z, layout.centralRecords[0] + 24, static_cast<uint32_t>(text.size() - 1));
       }},
  };
  for (const Case& c : cases) {
    std::string zip = good;
    c.damage(zip);
    test::LogCapture log;
    auto reader = Reader(zip);
    // The entry stays in the table, since the damage shows only when the stream is unpacked.
    ASSERT_EQ(reader->getFileCount(), 1u) << c.what;
    EXPECT_EQ(reader->openFile("a.bin"), nullptr) << c.what;
    EXPECT_EQ(log.count("Error decompressing"), 1) << c.what;
  }
}

// Every table entry: the damage, then how many entries stay in the table.
TEST_F(ZipReaderTest, HostileDirectoriesNeverReachOutsideTheFile) {
  ZipLayout layout;
  const std::vector<ZipTestEntry> testEntries = {{"one.txt", "first entry", 0},
                                                 {"two.bin", SampleText(4000), 8}};
  const std::string good = BuildZip(testEntries, &layout);
  // The cases below patch fields at fixed offsets from these. Local header: 18 compressed size, 22
  // uncompressed size, 26 name length, 28 extra length. Central record: 28 name length, 42 local
  // header offset. End record: 10 entry count, 16 directory offset.
  const size_t local0 = layout.localHeaders[0];
  const size_t local1 = layout.localHeaders[1];
  const size_t central0 = layout.centralRecords[0];
  const size_t end = layout.endRecord;

  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    u32 entries;
    // False only where no end record is found at the end of the file; a broken directory behind a
    // good end record still counts as valid.
    bool valid = true;
  };
  // A bad local header costs just its own entry, while a bad signature in the first central record
  // ends the walk, so nothing is left. The wrapping values test the range checks: 0xFFFFFFF0 plus
  // the 46 bytes of a central record is 30 in 32-bit arithmetic, which would look like a place
  // inside the file.
  const Case cases[] = {
      {"untouched", [](std::string&) {}, 2},
      {"end record signature", [&](std::string& z) { z[end] = 'X'; }, 0, false},
      {"archive comment", [&](std::string& z) { z += "comment"; }, 0, false},
      {"directory offset past the end", [&](std::string& z) { test::Set32(z, end + 16, 0x7FFFFFF0); }, 0},
      {"directory offset wraps", [&](std::string& z) { test::Set32(z, end + 16, 0xFFFFFFF0); }, 0},
      {"more entries than records", [&](std::string& z) { test::Set16(z, end + 10, 40); }, 2},
      {"central signature", [&](std::string& z) { z[central0] = 'X'; }, 0},
      {"local signature", [&](std::string& z) { z[local0] = 'X'; }, 1},
      {"local header offset past the end", [&](std::string& z) { test::Set32(z, central0 + 42, 0xFFFFFF00); },
       1},
      {"local header offset at the end", [&](std::string& z) { test::Set32(z, central0 + 42, end + 10); }, 1},
      {"name length past the end", [&](std::string& z) { test::Set16(z, local1 + 26, 999); }, 1},
      {"name length 1000", [&](std::string& z) { test::Set16(z, local0 + 26, 1000); }, 1},
      {"name length 65535", [&](std::string& z) { test::Set16(z, local0 + 26, 0xFFFF); }, 1},
      {"name with a zero byte", [&](std::string& z) { z[local0 + 30 + 3] = '\0'; }, 1},
      {"extra field past the end", [&](std::string& z) { test::Set16(z, local1 + 28, 0xFFFF); }, 1},
      {"stored size past the end", [&](std::string& z) { test::Set32(z, local0 + 22, 0x7FFFFFFF); }, 1},
      {"stored size wraps", [&](std::string& z) { test::Set32(z, local0 + 22, 0xFFFFFFFF); }, 1},
      {"compressed size past the end", [&](std::string& z) { test::Set32(z, local1 + 18, 0x00FFFFFF); }, 1},
      {"inflated size beyond any deflate stream",
       [&](std::string& z) { test::Set32(z, local1 + 22, 0xFFFFFFF0); }, 1},
      {"central name length past the end", [&](std::string& z) { test::Set16(z, central0 + 28, 0xFFFF); }, 1},
  };
  for (const Case& c : cases) {
    std::string zip = good;
    c.damage(zip);
    auto reader = Reader(zip);
    EXPECT_EQ(reader->isValid(), c.valid) << c.what;
    EXPECT_EQ(reader->getFileCount(), c.entries) << c.what;
    // What stays in the table opens as the right bytes.
    for (const ZipTestEntry& testEntry : testEntries) {
      // Searched by name, because indices shift when an entry is dropped. A missing one is fine
      // here, as the count was checked above.
      const s32 index = reader->findFile(testEntry.name.c_str());
      if (index < 0) continue;
      IReadFilePtr file = reader->openFile(index);
      ASSERT_NE(file, nullptr) << c.what << ": " << testEntry.name;
      EXPECT_EQ(ReadWhole(file), testEntry.data) << c.what << ": " << testEntry.name;
    }
  }
}

TEST_F(ZipReaderTest, TruncatedArchivesNeverCrashOrReadPastTheirEnd) {
  const std::vector<ZipTestEntry> testEntries = {{"a.txt", "alpha", 0}, {"b.bin", SampleText(600), 8}};
  const std::string good = BuildZip(testEntries);
  // Tries every cut from the empty file to one byte short of the whole.
  for (size_t length = 0; length < good.size(); ++length) {
    // Cut the archive, then keep a valid end record so the directory is read.
    std::string cut = good.substr(0, length);
    auto reader = Reader(cut);
    EXPECT_EQ(reader->getFileCount(), 0u) << length;

    // The last 22 bytes are the end record, here without a comment. Its directory offset still
    // refers to the full archive, so it may now point past the end or into the appended record. At
    // a cut of exactly size - 22 the result is the intact archive.
    std::string patched = cut + good.substr(good.size() - 22);
    auto readerWithEnd = Reader(patched);
    for (u32 i = 0; i < readerWithEnd->getFileCount(); ++i) {
      IReadFilePtr file = readerWithEnd->openFile(static_cast<s32>(i));
      // An entry may be listed and still fail to open; what does open must have the right bytes.
      if (!file) continue;
      const std::string bytes = ReadWhole(file);
      const std::string& name = readerWithEnd->getEntry(i).lookupName;
      EXPECT_EQ(bytes, name == "a.txt" ? testEntries[0].data : testEntries[1].data) << length;
    }
  }
}

TEST_F(ZipReaderTest, NamesOfAThousandBytesAreRefused) {
  // 999 bytes is the longest name accepted and 1000 the shortest refused.
  const std::string longest(999, 'n');
  const std::string tooLong(1000, 'n');
  auto reader = Reader(BuildZip({{longest, "ok", 0}, {tooLong, "no", 0}}));
  ASSERT_EQ(reader->getFileCount(), 1u);
  EXPECT_EQ(reader->getEntry(0).fullName, longest);
}

TEST_F(ZipReaderTest, ReadsArchivesOfMoreThan32767Entries) {
  std::vector<ZipTestEntry> testEntries;
  // 33000 does not fit a signed 16-bit number: it would read as -32536. The entries are empty,
  // which keeps the archive small.
  for (int i = 0; i < 33000; ++i) testEntries.push_back({"f" + std::to_string(i), "", 0});
  auto reader = Reader(BuildZip(testEntries));
  EXPECT_EQ(reader->getFileCount(), 33000u);
  EXPECT_GE(reader->findFile("f32999"), 0);
}

TEST_F(ZipReaderTest, DeflatedEntryOpensOnAnotherThread) {
  // Declared first and therefore destroyed last, after the reader and its file.
  tbx::Fs fs;
  lanthorn::test::ScopedTempDir dir;
  const std::string path = (dir.path() / "archive.zip").string();
  lanthorn::test::WriteAll(path, BuildZip(SampleEntries()));
  boost::intrusive_ptr<CZipReader> reader(new CZipReader(createReadFile(path.c_str()), false, false));
  std::string fromThread;
  std::thread worker([&] {
    // If opening fails, fromThread stays empty and the comparison after the join reports it.
    if (IReadFilePtr file = reader->openFile("data/level.bin")) fromThread = ReadWhole(file);
  });
  // The string is read only after the join, so the two threads never touch it at once.
  worker.join();
  EXPECT_EQ(fromThread, SampleEntries()[1].data);
  // The same entry must open again on this thread after the other one has used the reader.
  EXPECT_EQ(ReadWhole(reader->openFile("data/level.bin")), SampleEntries()[1].data);
}

}  // namespace
