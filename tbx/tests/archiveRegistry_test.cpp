// The memory stream, the zip entry index (local-header walk and index files)
// and the archive registry's look-ups, also through Fs::Exists.
#include "tbx/io/archiveRegistry.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "recordingLogOutput.h"
#include "tbx/io/fileStream.h"
#include "tbx/io/fs.h"
#include "tbx/io/memoryStream.h"
#include "testSupport.h"
#include "zipTesting.h"

namespace stdfs = std::filesystem;
using lanthorn::test::ScopedTempDir;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

// The parent folder is made first because an ofstream creates no directories. The stream is a
// temporary, so it is flushed and closed when the statement ends and the file is complete before
// the caller opens it.
void WriteArchiveFile(const stdfs::path& path, const std::string& bytes) {
  stdfs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Operations on a stream over a 10-byte buffer, and what each returns.
struct MemoryCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and hold
  // letters, digits or underscores.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture; what they need comes in
  // through the stream and the result list.
  void (*steps)(tbx::MemoryStream& stream, std::vector<int64_t>& results);
  std::vector<int64_t> expected;
};

// Gives just the count that Read returned and throws the bytes away. Keep n at 32 or below, the
// size of the local buffer.
int64_t ReadN(tbx::MemoryStream& stream, uint32_t n) {
  char buffer[32];
  return stream.Read(buffer, n);
}

const MemoryCase kMemoryCases[] = {
    {"ReadsUpToTheEnd",
     [](tbx::MemoryStream& s, std::vector<int64_t>& r) {
       // The elements of a braced list are evaluated from left to right, so this runs as a
       // sequence: 4 bytes read, position 4, then 10 asked for with 6 left, then nothing at the
       // end.
       r = {ReadN(s, 4), s.Tell(), ReadN(s, 10), ReadN(s, 10)};
     },
     {4, 4, 6, 0}},
    {"SeekToTheEndReadsNothing",
     [](tbx::MemoryStream& s, std::vector<int64_t>& r) {
       // An origin of 2 counts from the end and 0 from the start, so this lands on position 10,
       // where a read gives 0.
       s.Seek(0, 2);
       r.push_back(ReadN(s, 1));
       // Three before the end of 10 is position 7, which leaves 3 bytes for a request of 10.
       s.Seek(-3, 2);
       r.push_back(ReadN(s, 10));
     },
     {0, 3}},
    {"SeekPastTheEndIsAcceptedAndTransfersNothing",
     [](tbx::MemoryStream& s, std::vector<int64_t>& r) {
       // The seek reports success and the position really becomes 10 + 5 = 15. It is not clamped
       // to the size, so reads and writes have to cope with a position beyond the data, and both
       // return 0 here.
       r.push_back(s.Seek(5, 2));
       r.push_back(s.Tell());
       r.push_back(ReadN(s, 4));
       r.push_back(s.Write("abcd", 4));
     },
     {1, 15, 0, 0}},
    {"WriteNeverGrowsTheBuffer",
     [](tbx::MemoryStream& s, std::vector<int64_t>& r) {
       s.Seek(6, 0);
       // From position 6 there is room for 10 - 6 = 4 of the 8 bytes. The count returned is the
       // part that fitted, the size stays 10 and the position stops at the end.
       r.push_back(s.Write("ABCDEFGH", 8));
       r.push_back(s.GetSize());
       r.push_back(s.Tell());
     },
     {4, 10, 10}},
    {"CapabilitiesReadAndSeekButNotWrite",
     [](tbx::MemoryStream& s, std::vector<int64_t>& r) {
       // CanWrite gives 0 although Write does store bytes in a buffer like this one, so the flag
       // does not predict what a direct call to Write will do.
       r = {s.CanRead(), s.CanWrite(), s.CanSeek(), s.IsOpened()};
     },
     {1, 0, 1, 1}},
};

// Needs no members: each case gets its own buffer and stream in the test body.
class MemoryStreamCases : public testing::TestWithParam<MemoryCase> {};

}  // namespace

TEST_P(MemoryStreamCases, Behaves) {
  // Filled afresh for every case, so one that writes into the buffer cannot change what another
  // reads.
  char bytes[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  tbx::MemoryStream stream(reinterpret_cast<uint8_t*>(bytes), 10, false);
  std::vector<int64_t> results;
  GetParam().steps(stream, results);
  EXPECT_EQ(results, GetParam().expected);
}

// The generator replaces the default numeric suffix with the case's own name, so a failure or a
// filter names the behaviour instead of an index.
INSTANTIATE_TEST_SUITE_P(MemoryStream, MemoryStreamCases, testing::ValuesIn(kMemoryCases),
                         [](const testing::TestParamInfo<MemoryCase>& info) { return info.param.name; });

// Looks at the bytes themselves, where the table checks counts. "ABCD" lands on positions 6 to 9
// and "EFGH" is dropped.
TEST(MemoryStream, WriteOverwritesInsideTheBuffer) {
  char bytes[10] = {};
  tbx::MemoryStream stream(reinterpret_cast<uint8_t*>(bytes), 10, false);
  stream.Seek(6, 0);
  EXPECT_EQ(stream.Write("ABCDEFGH", 8), 4);
  EXPECT_EQ(std::string(bytes + 6, 4), "ABCD");
}

// Open returns false for a null buffer and yet leaves the stream open. The 10 passed as size must
// not be believed, or the read below would go through the null pointer; instead both transfers
// return 0.
TEST(MemoryStream, NullBufferOpensAsAnEmptyStream) {
  tbx::MemoryStream stream;
  EXPECT_FALSE(stream.Open(nullptr, 10, false));
  EXPECT_TRUE(stream.IsOpened());
  EXPECT_EQ(ReadN(stream, 4), 0);
  EXPECT_EQ(stream.Write("ab", 2), 0);
}

// The last constructor argument, false, marks the buffer as borrowed. This one lives on the stack,
// so the stream must never free it.
TEST(MemoryStream, ClosingLeavesABorrowedBufferAlone) {
  char bytes[4] = {'a', 'b', 'c', 'd'};
  {
    // The inner block makes the destructor run after Close as well, before the bytes are compared.
    tbx::MemoryStream stream(reinterpret_cast<uint8_t*>(bytes), 4, false);
    stream.Close();
    EXPECT_FALSE(stream.IsOpened());
    EXPECT_EQ(stream.GetSize(), 0u);
  }
  EXPECT_EQ(std::string(bytes, 4), "abcd");
}

TEST(MemoryStream, ReadIntoNullAsserts) {
  char bytes[4] = {};
  tbx::MemoryStream stream(reinterpret_cast<uint8_t*>(bytes), 4, false);
  // Has to exist before the read, so that it is listening when the assertion is logged.
  tbx_test::LogCapture capture;
  EXPECT_EQ(stream.Read(nullptr, 2), 0);
  EXPECT_TRUE(capture.AssertLogged("buffer"));
}

TEST(MemoryStream, OpenFromCopiesFromTheSourcePosition) {
  ScopedTempDir dir("lanthorn-memstream");
  WriteArchiveFile(dir.path() / "f.bin", "0123456789");
  WriteArchiveFile(dir.path() / "empty.bin", "");
  tbx::FileStream file((dir.path() / "f.bin").string().c_str(), tbx::Read);
  ASSERT_TRUE(file.IsOpened());
  // Moves the source to position 4, which leaves "456789", 6 of its 10 bytes, for the copy.
  file.Seek(4, 0);
  tbx::MemoryStream memory(file);
  // The size asked for is the source's whole size; only what one read gave is kept.
  ASSERT_TRUE(memory.IsOpened());
  EXPECT_EQ(memory.GetSize(), 6u);
  char out[10] = {};
  EXPECT_EQ(memory.Read(out, 10), 6);
  EXPECT_EQ(std::string(out, 6), "456789");

  tbx::FileStream empty((dir.path() / "empty.bin").string().c_str(), tbx::Read);
  ASSERT_TRUE(empty.IsOpened());
  // An open source that yields no bytes leaves the memory stream closed, unlike a null buffer
  // given to Open.
  tbx::MemoryStream fromEmpty(empty);
  EXPECT_FALSE(fromEmpty.IsOpened());

  // Default-constructed and never opened, so there is nothing to read from; the result is the same
  // as for the empty file.
  tbx::FileStream closed;
  tbx::MemoryStream fromClosed(closed);
  EXPECT_FALSE(fromClosed.IsOpened());
}

// ---------------------------------------------------------------------------
// Zip index

namespace {

class ZipIndexTest : public testing::Test {
 protected:
  // An index over the bytes; the memory stream outlives it.
  tbx::ZipIndex& Scan(const std::string& bytes) {
    // Kept in a member because the stream borrows this memory rather than copying it. Changing
    // mBytes afterwards may move the bytes away from under the stream.
    mBytes = bytes;
    mStream.Open(reinterpret_cast<uint8_t*>(mBytes.data()), static_cast<uint32_t>(mBytes.size()), false);
    // With the last argument true, the entries are ready once the constructor returns. Tests that
    // load an index file pass false and a null stream. The two switches before it are off here;
    // the flat, lower-case test turns both on.
    mIndex = std::make_unique<tbx::ZipIndex>(&mStream, "test.zip", false, false, true);
    return *mIndex;
  }

  // The order of these three matters: members are destroyed in reverse, so the index goes first,
  // then the stream it points to, then the bytes under the stream.
  std::string mBytes;
  tbx::MemoryStream mStream;
  std::unique_ptr<tbx::ZipIndex> mIndex;
};

}  // namespace

TEST_F(ZipIndexTest, FindsStoredEntriesWithOffsetAndSizeButNotDeflatedOnes) {
  tbx_test::ZipBuilder zip;
  zip.Add("a.txt", "hello").Add("dir/b.bin", "0123456789").Add("packed.dat", "zz", 8).End();
  tbx::ZipIndex& index = Scan(zip.bytes);
  // The deflated entry is counted too; it is Find that turns it down, further below.
  EXPECT_EQ(index.GetCount(), 3u);
  uint32_t offset = 0, size = 0;
  ASSERT_TRUE(index.Find("a.txt", &offset, &size));
  // The data follows the 30 fixed bytes of the local header and the 5 letters of "a.txt", so it
  // begins at 35, counted from the start of the archive.
  EXPECT_EQ(offset, 30u + 5u);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(mBytes.substr(offset, size), "hello");
  ASSERT_TRUE(index.Find("dir/b.bin", &offset, &size));
  EXPECT_EQ(mBytes.substr(offset, size), "0123456789");
  // Method 8 is deflate. An offset and size into the archive are of use just for data stored as it
  // is, so the look-up fails even though the name is in the index.
  EXPECT_FALSE(index.Find("packed.dat", &offset, &size));
  EXPECT_FALSE(index.Find("b.bin", &offset, &size));  // not a flat index
}

// Finding "q.txt" also shows that the walk steps correctly over an entry with extra bytes and a
// descriptor, as the next header is reached from the end of the one before.
TEST_F(ZipIndexTest, DataDescriptorGivesTheSizesAndTheAlternateSignatureIsAccepted) {
  tbx_test::ZipBuilder zip;
  zip.Add("d.txt", "described", 0, true, 3).Add("q.txt", "ql", 0, false, 0, 0x05044C51).End();
  tbx::ZipIndex& index = Scan(zip.bytes);
  uint32_t offset = 0, size = 0;
  ASSERT_TRUE(index.Find("d.txt", &offset, &size));
  EXPECT_EQ(size, 9u);
  // 30 bytes of header, 5 of name, 3 of extra field and 12 of descriptor put the data at 50: the
  // descriptor is expected in front of the data, and skipping it is part of the offset.
  EXPECT_EQ(offset, 30u + 5u + 3u + 12u);
  EXPECT_EQ(mBytes.substr(offset, size), "described");
  ASSERT_TRUE(index.Find("q.txt", &offset, &size));
  EXPECT_EQ(mBytes.substr(offset, size), "ql");
}

TEST_F(ZipIndexTest, EntryWhoseDataRunsPastTheArchiveIsNotIndexed) {
  tbx_test::ZipBuilder zip;
  // Without End the archive finishes with the data of "cut.txt", so dropping 4 bytes leaves 6 of
  // its 10.
  zip.Add("ok.txt", "ok").Add("cut.txt", "0123456789");
  zip.bytes.resize(zip.bytes.size() - 4);
  tbx::ZipIndex& index = Scan(zip.bytes);
  // Both out pointers may be null when just the presence of a name matters.
  EXPECT_TRUE(index.Find("ok.txt", nullptr, nullptr));
  EXPECT_FALSE(index.Find("cut.txt", nullptr, nullptr));
  EXPECT_EQ(index.GetCount(), 1u);
}

TEST_F(ZipIndexTest, StoredEntryClaimingMoreBytesThanTheArchiveHoldsIsNotIndexed) {
  tbx_test::ZipBuilder zip;
  zip.Add("big.bin", "abc");
  // The size is little-endian at byte 22 of the header, so 0x00 then 0x27 reads as 0x2700, or
  // 9984, in an archive of a few dozen bytes. The compressed size of 3 would fit, so checking that
  // one alone would let the entry in.
  zip.bytes[22] = 0x00;  // uncompressed size 0x2700, compressed size still 3
  zip.bytes[23] = 0x27;
  tbx::ZipIndex& index = Scan(zip.bytes);
  EXPECT_FALSE(index.Find("big.bin", nullptr, nullptr));
  EXPECT_EQ(index.GetCount(), 0u);
}

TEST_F(ZipIndexTest, FlatLowerCaseIndexFindsByBareName) {
  tbx_test::ZipBuilder zip;
  zip.Add("Tex/Stone.PNG", "png").End();
  // Set up by hand because Scan leaves both name switches off.
  mBytes = zip.bytes;
  mStream.Open(reinterpret_cast<uint8_t*>(mBytes.data()), static_cast<uint32_t>(mBytes.size()), false);
  tbx::ZipIndex index(&mStream, "flat.zip", true, true, true);
  // The query is cut after its last slash of either kind and lowered, giving "stone.png". The
  // directories asked for play no part in a flat index.
  EXPECT_TRUE(index.Find("other\\dir/STONE.png", nullptr, nullptr));
  // The entry still keeps its whole path, lowered, and its directory with the closing slash,
  // though it is found by its bare name.
  EXPECT_EQ(index.GetEntries().begin()->second.fullName, "tex/stone.png");
  EXPECT_EQ(index.GetEntries().begin()->second.directory, "tex/");
}

// The archive mixes a plain entry, a directory and an entry with a descriptor, so that each kind
// goes through the saved form.
TEST_F(ZipIndexTest, SavedIndexLoadsToTheSameEntries) {
  tbx_test::ZipBuilder zip;
  zip.Add("a.txt", "hello").Add("dir/", "").Add("dir/b.bin", "0123456789", 0, true).End();
  tbx::ZipIndex& scanned = Scan(zip.bytes);

  // A memory stream never grows, so the buffer must be large enough for the whole index from the
  // start.
  std::vector<uint8_t> file(4096);
  tbx::MemoryStream out(file.data(), static_cast<uint32_t>(file.size()), false);
  scanned.SaveIndex(out);
  // Tell is the number of bytes the index took; the reader sees those and not the unused rest of
  // the 4096.
  tbx::MemoryStream in(file.data(), out.Tell(), false);
  // Loading needs no archive, hence the null stream.
  tbx::ZipIndex loaded(nullptr, "loaded", false, false, false);
  loaded.LoadIndex(in);

  ASSERT_EQ(loaded.GetCount(), scanned.GetCount());
  // Both sets of entries are walked in step. The counts are asserted equal first, so this iterator
  // cannot run past its end.
  auto a = scanned.GetEntries().begin();
  for (const auto& [key, entry] : loaded.GetEntries()) {
    EXPECT_EQ(key, a->first);
    EXPECT_EQ(entry.fullName, a->second.fullName);
    EXPECT_EQ(entry.directory, a->second.directory);
    EXPECT_EQ(entry.dataOffset, a->second.dataOffset);
    EXPECT_EQ(entry.header.uncompressedSize, a->second.header.uncompressedSize);
    EXPECT_EQ(entry.header.crc32, a->second.header.crc32);
    ++a;
  }
}

// Three entries are announced but one is complete. The second opens with a name length of 1024,
// where loading stops; the entry read before it is kept.
TEST(ZipIndex, LoadIndexStopsAtANameOfTenTwentyFourBytesAndAtAShortRead) {
  tbx_test::ZipBuilder file;
  file.Put32(3);
  file.Put32(5);
  file.bytes += "a.txt";
  file.Put32(40);
  tbx_test::ZipBuilder header;
  header.Add("a.txt", "");
  // The first 30 bytes of a built entry are its fixed header; the name that follows them there is
  // left out, as the index holds it separately.
  file.bytes += header.bytes.substr(0, 30);
  file.Put32(1024);
  file.bytes += std::string(1024, 'n');
  std::string bytes = file.bytes;
  tbx::MemoryStream stream(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), false);
  tbx::ZipIndex index(nullptr, "i", false, false, false);
  index.LoadIndex(stream);
  EXPECT_EQ(index.GetCount(), 1u);

  // A count far beyond the data reads what is there and allocates nothing for the rest.
  tbx_test::ZipBuilder huge;
  // After the count comes one name, "ab", and then the data ends, so that entry is never completed
  // and never added.
  huge.Put32(0xFFFFFFFF);
  huge.Put32(2);
  huge.bytes += "ab";
  std::string hugeBytes = huge.bytes;
  tbx::MemoryStream short_(reinterpret_cast<uint8_t*>(hugeBytes.data()), static_cast<uint32_t>(hugeBytes.size()),
                           false);
  tbx::ZipIndex none(nullptr, "j", false, false, false);
  none.LoadIndex(short_);
  EXPECT_EQ(none.GetCount(), 0u);
}

// List matches by prefix and returns names relative to it, so files in deeper folders come back as
// "sub/b.png". The entry for "textures/" itself would become an empty name, and is left out of
// both the list and the count.
TEST_F(ZipIndexTest, ListSkipsTheDirectoryEntry) {
  tbx_test::ZipBuilder zip;
  zip.Add("textures/", "").Add("textures/a.png", "a").Add("textures/sub/b.png", "b").Add("other.txt", "o").End();
  tbx::ZipIndex& index = Scan(zip.bytes);
  std::vector<std::string> names;
  EXPECT_EQ(index.List("textures/", names), 2u);
  EXPECT_THAT(names, ElementsAre("a.png", "sub/b.png"));
}

// ---------------------------------------------------------------------------
// Registry

namespace {

class ArchiveRegistryTest : public testing::Test {
 protected:
  // The registry is shared by the whole process, so archives left by one test would answer
  // look-ups in the next. It is cleared again afterwards, while the temporary folder still exists.
  void SetUp() override { tbx::GetArchiveRegistry().Clear(); }
  void TearDown() override { tbx::GetArchiveRegistry().Clear(); }

  // Returns the path in the form given to AddArchive, so tests can compare it with the archive
  // that Find reports.
  std::string MakeArchive(const char* name, const tbx_test::ZipBuilder& zip) {
    const stdfs::path path = mDir.path() / name;
    WriteArchiveFile(path, zip.bytes);
    return path.string();
  }

  ScopedTempDir mDir{"lanthorn-archives"};
};

}  // namespace

TEST_F(ArchiveRegistryTest, NormalisesPathsBeforeLookingThemUp) {
  EXPECT_EQ(tbx::ArchiveRegistry::NormalizePath("./data\\x.bin"), "data/x.bin");
  // Spaces, dots and slashes of both kinds are stripped from the front until "a\b/c" is left, then
  // the backslash is turned round.
  EXPECT_EQ(tbx::ArchiveRegistry::NormalizePath(" /\\.a\\b/c"), "a/b/c");
  // A path of 1024 characters is refused as a whole and not shortened; 1023 is the longest that
  // passes.
  EXPECT_EQ(tbx::ArchiveRegistry::NormalizePath(std::string(1024, 'a').c_str()), "");
  EXPECT_EQ(tbx::ArchiveRegistry::NormalizePath(std::string(1023, 'a').c_str()).size(), 1023u);

  tbx_test::ZipBuilder zip;
  zip.Add("data/x.bin", "xyz").End();
  const std::string path = MakeArchive("a.zip", zip);
  tbx::ArchiveRegistry& registry = tbx::GetArchiveRegistry();
  EXPECT_FALSE(registry.Exists("data/x.bin"));
  ASSERT_TRUE(registry.AddArchive(path.c_str(), nullptr, 0));
  uint32_t offset = 0, size = 0;
  std::string archive;
  ASSERT_TRUE(registry.Find("./data\\x.bin", &offset, &size, &archive));
  EXPECT_EQ(archive, path);
  EXPECT_EQ(size, 3u);
  // "data/x.bin" has 10 letters, so its data starts at 40.
  EXPECT_EQ(offset, 30u + 10u);
}

TEST_F(ArchiveRegistryTest, LooksUpInRegistrationOrderAndMergesLists) {
  tbx_test::ZipBuilder first, second;
  // "first" has 5 bytes and "second!" 7, so the size alone tells which archive answered for the
  // shared name.
  first.Add("t/a.png", "1").Add("t/same.png", "first").End();
  second.Add("t/same.png", "second!").Add("t/b.png", "2").End();
  const std::string one = MakeArchive("1.zip", first), two = MakeArchive("2.zip", second);
  tbx::ArchiveRegistry& registry = tbx::GetArchiveRegistry();
  ASSERT_TRUE(registry.AddArchive(one.c_str(), nullptr, 0));
  ASSERT_TRUE(registry.AddArchive(two.c_str(), nullptr, 0));
  // A file that does not exist is refused and takes no place in the registry, so the count stays
  // at 2.
  EXPECT_FALSE(registry.AddArchive((mDir.path() / "missing.zip").string().c_str(), nullptr, 0));
  EXPECT_EQ(registry.GetArchiveCount(), 2u);

  uint32_t size = 0;
  std::string archive;
  ASSERT_TRUE(registry.Find("t/same.png", nullptr, &size, &archive));
  EXPECT_EQ(archive, one);
  EXPECT_EQ(size, 5u);
  std::vector<std::string> names;
  // The leading slash is normalised away. Four entries match across both archives, but "same.png"
  // is listed once, giving 3.
  EXPECT_EQ(registry.List("/t/", names), 3u);
  EXPECT_THAT(names, UnorderedElementsAre("a.png", "same.png", "b.png"));

  // Removing the first archive uncovers the second one's "t/same.png", while "t/a.png", held by
  // the first alone, disappears.
  registry.RemoveArchive(one.c_str());
  ASSERT_TRUE(registry.Find("t/same.png", nullptr, &size, &archive));
  EXPECT_EQ(archive, two);
  EXPECT_FALSE(registry.Exists("t/a.png"));
}

TEST_F(ArchiveRegistryTest, ReadsAPreparedIndexFromLocationThree) {
  tbx_test::ZipBuilder zip;
  zip.Add("x.bin", "xx").End();
  const std::string path = MakeArchive("i.zip", zip);
  // The index is built here from the archive itself, then saved where Location3 points.
  std::string bytes = zip.bytes;
  tbx::MemoryStream source(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), false);
  tbx::ZipIndex scanned(&source, "i.zip", false, false, true);
  std::vector<uint8_t> file(256);
  tbx::MemoryStream out(file.data(), static_cast<uint32_t>(file.size()), false);
  scanned.SaveIndex(out);
  // Just the bytes written go to the file; the zeros after them in the buffer are no part of the
  // index.
  WriteArchiveFile(mDir.path() / "idx" / "i.idx", std::string(file.begin(), file.begin() + out.Tell()));

  tbx::Fs fs;
  // Must come before AddArchive, which receives a bare index name and looks for it under this root
  // during the call.
  fs.SetRoot(tbx::Location3, (mDir.path() / "idx").string().c_str());
  tbx::ArchiveRegistry& registry = tbx::GetArchiveRegistry();
  ASSERT_TRUE(registry.AddArchive(path.c_str(), "i.idx", 0));
  EXPECT_TRUE(registry.Exists("x.bin"));
  // An index that cannot be opened leaves the archive registered and empty.
  ASSERT_TRUE(registry.AddArchive(path.c_str(), "missing.idx", 0));
  // The same path was added twice and counts twice: registering does not merge duplicates.
  EXPECT_EQ(registry.GetArchiveCount(), 2u);
}

TEST_F(ArchiveRegistryTest, FsExistsAsksTheRegistryForFlatNames) {
  tbx_test::ZipBuilder zip;
  zip.Add("packed.bin", "p").End();
  const std::string path = MakeArchive("fs.zip", zip);
  tbx::Fs fs;
  // The file is not expected in this folder on disk, so a positive answer below comes from the
  // archive.
  fs.SetDataRoot(".");
  ASSERT_TRUE(tbx::GetArchiveRegistry().AddArchive(path.c_str(), nullptr, 0));
  EXPECT_TRUE(fs.Exists("packed.bin", tbx::LocationData | tbx::FlatName));
  EXPECT_FALSE(fs.Exists("packed.bin", tbx::LocationData));
  // Makes the registry answer for requests without the FlatName flag as well, so the look-up that
  // failed just above now succeeds.
  tbx::GetArchiveRegistry().SetFlatNames(true);
  EXPECT_TRUE(fs.Exists("packed.bin", tbx::LocationData));
  // The setting is global, so it is put back by hand for the tests that follow.
  tbx::GetArchiveRegistry().SetFlatNames(false);
}
