// Directory indexes: building from a tree and from search paths, the look-up
// modes, status from the index, the dump, and the "FsCd" file.
#include "tbx/fs2/indexData.h"

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "fileSystemTesting.h"
#include "indexTesting.h"
#include "quietAsserts.h"
#include "tbx/fs2/fileSystemPosix.h"
#include "testSupport.h"

namespace stdfs = std::filesystem;
using lanthorn::test::ScopedTempDir;
using tbx::intrusive_ptr;
using tbx::fs2::FileSystem;
using tbx::fs2::IndexData;
using tbx::fs2::Path;
using tbx_test::AppendLe;
using tbx_test::SmallIndex;

namespace {

// The arrays that these tests' indexes carry. The look-up cases OR their own mode onto it, and the
// golden file stores this exact value as its flag word, so a change here changes the expected
// bytes too.
constexpr uint32_t kTree = IndexData::kNames | IndexData::kParents | IndexData::kSizes | IndexData::kSources;

// One row of the look-up table. The flags are added to kTree, and name becomes the suffix of the
// generated test, so it must be unique and hold just letters, digits or underscores.
struct FindCase {
  const char* name;
  uint32_t flags;
  const char* path;
  const char* expected;  // full path of the entry found, or "-" for none
};

class IndexFind : public testing::TestWithParam<FindCase> {};

TEST_P(IndexFind, FindsTheEntry) {
  const FindCase& c = GetParam();
  intrusive_ptr<IndexData> index = SmallIndex(kTree | c.flags);
  const int32_t entry = index->Find(Path(c.path));
  if (std::string(c.expected) == "-") {
    EXPECT_EQ(entry, -1);
  } else {
    // Stops the test before the cast below: a result of -1 would become entry 4294967295 and be
    // handed to GetFullpath.
    ASSERT_GE(entry, 0);
    EXPECT_EQ(index->GetFullpath(static_cast<uint32_t>(entry)).GetString(), c.expected);
  }
}

// With no extra flag the path is walked folder by folder, ignoring case, and ".." steps back up,
// so "a/../a/b/c.txt" ends on a/b/c.txt. A file cannot stand in the middle of a walk. kFindByName
// compares the last element alone, which is why "x/y/c.txt" finds a/b/c.txt. The plain path hash
// respects case, while the lower-case one finds "A/B/C.TXT".
INSTANTIATE_TEST_SUITE_P(
    Modes, IndexFind,
    testing::Values(FindCase{"WalkFile", 0, "a/b/c.txt", "a/b/c.txt"},
                    FindCase{"WalkDotDot", 0, "a/../a/b/c.txt", "a/b/c.txt"},
                    FindCase{"WalkFolder", 0, "a/b", "a/b"},
                    FindCase{"WalkMiddleFile", 0, "x.txt/c.txt", "-"},
                    FindCase{"WalkIgnoresCase", 0, "A/B/C.TXT", "a/b/c.txt"},
                    FindCase{"WalkCaseSensitive", IndexData::kCaseSensitive, "A/b/c.txt", "-"},
                    FindCase{"FileNameOnly", IndexData::kFindByName, "x/y/c.txt", "a/b/c.txt"},
                    FindCase{"NameHashes", IndexData::kNameHashes, "a/b/d.txt", "a/b/d.txt"},
                    FindCase{"NameHashesMiss", IndexData::kNameHashes, "a/b/e.txt", "-"},
                    FindCase{"NameHashesEmpty", IndexData::kNameHashes, "", "-"},
                    FindCase{"LowerNameHashes", IndexData::kLowerNameHashes, "A/B/D.txt", "a/b/d.txt"},
                    FindCase{"PathHashes", IndexData::kPathHashes, "a/b/c.txt", "a/b/c.txt"},
                    FindCase{"PathHashesCase", IndexData::kPathHashes, "A/B/C.TXT", "-"},
                    FindCase{"LowerPathHashes", IndexData::kLowerPathHashes, "A/B/C.TXT", "a/b/c.txt"}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST(IndexData, SortedIndexesStillFindOtherCase) {
  intrusive_ptr<IndexData> sorted = SmallIndex(kTree, true);
  EXPECT_TRUE(sorted->GetFlags() & IndexData::kSorted);
  EXPECT_TRUE(sorted->GetFlags() & IndexData::kSortedNoCase);
  // Folder names are looked up with case once the index is sorted by case.
  EXPECT_EQ(sorted->Find(Path("A/b/c.txt")), -1);
  intrusive_ptr<IndexData> index = SmallIndex(kTree | IndexData::kSortedNoCase);
  // The option is set through a free function and not on the index, so it outlives this test
  // unless it is set back below.
  tbx::fs2::SetOptions(1);
  lanthorn::test::QuietAsserts quiet;
  EXPECT_GE(index->Find(Path("a/b/C.txt")), 0);
  // The look-up above uses EXPECT and not ASSERT, so this reset runs even when the look-up fails.
  tbx::fs2::SetOptions(0);
}

// A folder reports type 3 and size 0, a file type 2 and its stored size. A path that is not in the
// index gives a status whose Exists() is false; the caller gets no other error.
TEST(IndexData, StatusComesFromTheIndex) {
  intrusive_ptr<IndexData> index = SmallIndex(kTree | IndexData::kTimes);
  const tbx::fs2::FileStatus folder = index->GetStatusV(Path("a"));
  EXPECT_EQ(folder.type, 3);
  EXPECT_EQ(folder.size, 0);
  const tbx::fs2::FileStatus file = index->GetStatusV(Path("a/b/c.txt"));
  EXPECT_EQ(file.type, 2);
  EXPECT_EQ(file.size, 600);
  EXPECT_EQ(file.lastWriteTime, 0);
  EXPECT_FALSE(index->GetStatusV(Path("nope")).Exists());
}

// A walk over no elements takes no step and stays on the root, which reads as a folder. A hashed
// look-up has no such starting point, so the same empty path finds nothing.
TEST(IndexData, AnEmptyPathIsTheRootWhenWalkedAndNothingWhenHashed) {
  const tbx::fs2::FileStatus walked = SmallIndex(kTree)->GetStatusV(Path());
  EXPECT_EQ(walked.type, 3);
  EXPECT_EQ(walked.size, 0);
  EXPECT_FALSE(SmallIndex(kTree | IndexData::kNameHashes)->GetStatusV(Path()).Exists());
}

// Sizes are stored in 32 bits, with 0xFFFFFFFF for "no size". 1 << 33 is 8589934592 and does not
// fit, so it reads back as -1 instead of being cut to 0. 0xF0000000 is 4026531840, which fits
// unsigned and must not come back negative.
TEST(IndexData, SizesPastThirtyTwoBitsAreNoSize) {
  intrusive_ptr<IndexData> index(new IndexData(Path(), kTree));
  index->AddFile(kTree, 0, "huge", nullptr, Path(), int64_t{1} << 33);
  index->AddFile(kTree, 0, "big", nullptr, Path(), 0xF0000000LL);
  // The root is entry 0, so the two added files are entries 1 and 2, in the order they were added.
  EXPECT_EQ(index->GetEntrySize(1), -1);
  EXPECT_EQ(index->GetEntrySize(2), 0xF0000000LL);
}

// A name must be exactly one path element: "a/b" has two, and ".." would lead out of its folder.
// The adding call returns -1, and the index remembers the failure, so a caller may add many
// entries and ask HasFailed() once at the end.
TEST(IndexData, RefusesNamesThatAreNotOneElement) {
  intrusive_ptr<IndexData> index(new IndexData(Path(), kTree));
  EXPECT_EQ(index->AddFile(kTree, 0, "a/b", nullptr, Path()), -1);
  EXPECT_EQ(index->AddDir(kTree, 0, "..", nullptr, Path()), -1);
  EXPECT_TRUE(index->HasFailed());
}

TEST(IndexData, DumpsTheTree) {
  intrusive_ptr<IndexData> index(new IndexData(Path(), kTree));
  index->AddDir(kTree, 0, "a", nullptr, Path());
  // The second argument is the entry number of the parent folder: 0 put "a" under the root, and
  // "a" itself became entry 1, which now takes the file.
  index->AddFile(kTree, 1, "f", nullptr, Path());
  testing::internal::CaptureStdout();
  index->Dump(0, 0);
  // Folders are marked "+" and files "-", with four more spaces of indent for the file than for
  // its folder. The root has an empty name, so its line ends right after the "+".
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " +\n    +a\n        -f\n");
}

// The file of an index with the root, folder "a" and file "f" in it, written
// field by field from the format's table.
std::string GoldenFile(uint32_t flags) {
  std::string b;
  // The helpers write the lowest byte first whatever the host's byte order: u32(3) gives 03 00 00
  // 00. The expected bytes thus do not depend on the code under test or on the machine.
  auto u8 = [&b](uint32_t v) { b += static_cast<char>(v & 0xFF); };
  auto u16 = [&](uint32_t v) { u8(v); u8(v >> 8); };
  auto u32 = [&](uint32_t v) { u16(v); u16(v >> 16); };
  b += "FsCd";
  u32(0);           // version
  u32(0);           // prefix ""
  u32(flags);
  u32(3);           // entries
  u32(1);           // sources: source 0 only
  u32(1);           // source paths
  u32(0);           // source path 0: ""
  u32(5);           // name pool "\0a\0f\0"
  // The length is passed because the text starts with a zero byte; taken as a C string it would
  // add nothing. The five bytes are three terminated names: "", "a" and "f".
  b += std::string("\0a\0f\0", 5);
  u32(3); u8(0); u8(0); u8(0);  // source index
  u32(3); u8(0); u8(0); u8(0);  // source path index
  // Where each entry's name starts in the pool: "" at 0, "a" at 1 and, after the "a" and its
  // terminator, "f" at 3.
  u32(3); u32(0); u32(1); u32(3);  // name offsets
  u32(2);                           // folders
  // A folder record is 12 bytes: subfolder count, first subfolder, file count, first file. The
  // root has one subfolder, entry 1, and no files, so its first file is all ones. The next record
  // is "a", with no subfolder and one file, entry 2.
  u16(1); u16(1); u32(0); u32(0xFFFFFFFF);
  u16(0); u16(0xFFFF); u32(1); u32(2);
  u32(3); u16(0xFFFF); u16(0); u16(1);  // parents
  u32(3); u32(0xFFFFFFFF); u32(0xFFFFFFFF); u32(9);  // sizes
  for (int i = 0; i < 7; ++i) u32(0);  // types, times, permissions, four hash arrays
  return b;
}

TEST(IndexData, SavesTheGoldenFileAndLoadsEveryArrayBack) {
  intrusive_ptr<IndexData> index(new IndexData(Path(), kTree));
  index->AddDir(kTree, 0, "a", nullptr, Path());
  index->AddFile(kTree, 1, "f", nullptr, Path(), 9);
  index->Finalize();
  // The golden file holds exactly kTree in its flag word, so the flags are set to that value after
  // Finalize and before saving.
  index->SetFlags(kTree);
  std::ostringstream out;
  ASSERT_TRUE(index->SaveToStream(out));
  EXPECT_EQ(out.str(), GoldenFile(kTree));

  // Starts with flags 0, so the flags, names and folders checked below can have come from nowhere
  // but the loaded bytes.
  intrusive_ptr<IndexData> loaded(new IndexData(Path(), 0));
  // Each out.str() is a temporary that lives until the end of this statement, so the pointer is
  // valid during the call but not after it.
  ASSERT_TRUE(loaded->LoadFromMemory(out.str().data(), out.str().size()));
  EXPECT_EQ(loaded->GetFlags(), kTree);
  EXPECT_EQ(loaded->GetEntryCount(), 3u);
  const IndexData::Arrays& a = index->GetArrays();
  const IndexData::Arrays& b = loaded->GetArrays();
  EXPECT_EQ(a.names, b.names);
  EXPECT_EQ(a.nameOffsets, b.nameOffsets);
  EXPECT_EQ(a.parents, b.parents);
  EXPECT_EQ(a.sizes, b.sizes);
  EXPECT_EQ(a.sourceIndex, b.sourceIndex);
  EXPECT_EQ(a.sourcePathIndex, b.sourcePathIndex);
  // Must stop the test on a difference, because the loop indexes b.folders up to the size of
  // a.folders.
  ASSERT_EQ(a.folders.size(), b.folders.size());
  for (size_t i = 0; i < a.folders.size(); ++i) {
    EXPECT_EQ(a.folders[i].numFolders, b.folders[i].numFolders);
    EXPECT_EQ(a.folders[i].offsetToFolders, b.folders[i].offsetToFolders);
    EXPECT_EQ(a.folders[i].numFiles, b.folders[i].numFiles);
    EXPECT_EQ(a.folders[i].offsetToFiles, b.folders[i].offsetToFiles);
  }
  EXPECT_EQ(loaded->Find(Path("a/f")), 2);
}

TEST(IndexData, LoadsReversedMagicAndRefusesBrokenFilesWhole) {
  std::string bytes = GoldenFile(kTree);
  std::string reversed = bytes;
  // Just the four magic bytes are turned round. The numbers behind them keep their low-byte-first
  // order, and the load must still succeed.
  reversed.replace(0, 4, "dCsF");
  intrusive_ptr<IndexData> index(new IndexData(Path(), 0));
  EXPECT_TRUE(index->LoadFromMemory(reversed.data(), reversed.size()));

  intrusive_ptr<IndexData> untouched = SmallIndex(kTree);
  const uint32_t entries = untouched->GetEntryCount();
  std::string badMagic = bytes;
  badMagic[0] = 'X';
  std::string parentAbove = bytes;
  // Counted back from the end: 28 bytes of seven empty arrays, 16 of the sizes, then two 16-bit
  // parents. That is the low byte of the parent of entry 1, which changes from 0 to 2, an entry
  // after it.
  parentAbove[parentAbove.size() - 7 * 4 - 16 - 4] = 2;  // the file's parent made itself
  // One index takes the three failed loads in turn. Its entry count and a look-up are checked
  // after each one, so a load that replaced part of its arrays before refusing would show. The
  // last case cuts one byte from the final array count.
  for (const std::string& broken : {badMagic, parentAbove, bytes.substr(0, bytes.size() - 1)}) {
    EXPECT_FALSE(untouched->LoadFromMemory(broken.data(), broken.size()));
    EXPECT_EQ(untouched->GetEntryCount(), entries);
    EXPECT_GE(untouched->Find(Path("a/b/c.txt")), 0);
  }
}

// Counts and ranges in a file that the file's own bytes do not back, or that
// would make the look-ups and the dump visit entries more than once: the
// load refuses them before any work that depends on them.
TEST(IndexData, RefusesCountsAndRangesTheFileDoesNotHold) {
  const std::string unbacked = tbx_test::UnbackedIndexFile();

  // A small tree saved whole, then its folder records changed: the root
  // also claims folder b (a's subfolder), or b also claims the root's file.
  intrusive_ptr<IndexData> tree = SmallIndex(kTree);
  std::ostringstream out;
  ASSERT_TRUE(tree->SaveToStream(out));
  const std::string saved = out.str();
  // Rebuilds the folder records in their 12-byte file layout, so that they can be searched for in
  // the saved bytes. The test then needs no fixed offset, which would shift with the names stored
  // before them.
  std::string records;
  for (const IndexData::Folder& f : tree->GetArrays().folders) {
    AppendLe(records, f.numFolders, 2);
    AppendLe(records, f.offsetToFolders, 2);
    AppendLe(records, f.numFiles, 4);
    AppendLe(records, static_cast<uint32_t>(f.offsetToFiles), 4);
  }
  const size_t at = saved.find(records);
  ASSERT_NE(at, std::string::npos);
  std::string sharedFolder = saved;
  sharedFolder[at] = 2;  // the root: subfolders 1 and 2
  std::string sharedFile = saved;
  // Guards the patch in the next line, which relies on b's files starting at entry 4. Two records
  // of 12 bytes lead to b's record, and 8 more bytes to its first-file field. Lowering that from 4
  // to 3 leaves the count as it was, so the range slides over the root's file.
  ASSERT_EQ(tree->GetArrays().folders[2].offsetToFiles, 4);
  sharedFile[at + 2 * 12 + 8] = 3;  // b: files 3 and 4 (3 is the root's)

  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"entries held by no array", unbacked},
      {"a folder in two folders", sharedFolder},
      {"a file in two folders", sharedFile},
  };
  for (const auto& c : cases) {
    intrusive_ptr<IndexData> untouched = SmallIndex(kTree);
    EXPECT_FALSE(untouched->LoadFromMemory(c.bytes.data(), c.bytes.size())) << c.name;
    EXPECT_EQ(untouched->GetEntryCount(), 6u) << c.name;
    EXPECT_GE(untouched->Find(Path("a/b/c.txt")), 0) << c.name;
  }
  // The tree as saved still loads.
  intrusive_ptr<IndexData> loaded(new IndexData(Path(), 0));
  EXPECT_TRUE(loaded->LoadFromMemory(saved.data(), saved.size()));
}

// Gives each test its own folder on disk. Members are destroyed in reverse order, so mMade goes
// before mDir, and the file systems it made are dropped while the folder still exists.
class IndexBuild : public testing::Test {
 protected:
  void Put(const char* relative, const std::string& bytes) {
    stdfs::create_directories((mDir.path() / relative).parent_path());
    lanthorn::test::WriteAll(mDir.path() / relative, bytes);
  }
  Path In(const char* relative) const { return Path((mDir.path() / relative).string()); }

  ScopedTempDir mDir;
  tbx_test::MadeFileSystems mMade;
};

TEST_F(IndexBuild, CreateIndexWithAndWithoutPrefix) {
  Put("data/t/a.png", "a");
  Put("data/b.txt", "bb");
  intrusive_ptr<FileSystem> fs = tbx::fs2::CreateFileSystemPosix(Path(mDir.path().string()));
  // Whatever the two builds print is captured and dropped. The capture is ended before the first
  // ASSERT, so a failing assertion cannot leave it open for later tests.
  testing::internal::CaptureStdout();
  intrusive_ptr<IndexData> plain = fs->CreateIndex(Path("data"), kTree);
  intrusive_ptr<IndexData> prefixed = fs->CreateIndex(Path("data"), kTree | IndexData::kPrefixed);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(plain);
  ASSERT_TRUE(prefixed);
  // Without a prefix the indexed folder is itself an entry, and look-ups must start with "data".
  // With kPrefixed that part moves into the prefix, and look-ups start below it.
  EXPECT_STREQ(plain->GetEntryName(1), "data");
  EXPECT_GE(plain->Find(Path("data/t/a.png")), 0);
  EXPECT_EQ(prefixed->GetPrefix().GetString(), "data");
  EXPECT_GE(prefixed->Find(Path("t/a.png")), 0);
  // A further call with an empty path and the same flags returns the first index itself, not an
  // equal copy; hence the comparison of pointers.
  EXPECT_EQ(fs->CreateIndex(Path(), kTree).get(), plain.get());
  // The file system answers from its first index and opens through it.
  EXPECT_EQ(fs->GetFileSize(Path("data/b.txt")), 2);
  intrusive_ptr<tbx::io2::File> file = fs->Open(Path("data/b.txt"), 1);
  ASSERT_TRUE(file);
  char two[2];
  EXPECT_EQ(file->Read(two, 2), 2);
}

TEST_F(IndexBuild, BuildIndexMergesSearchPathsFirstWins) {
  Put("one/textures/a.png", "one");
  Put("two/textures/a.png", "two!");
  Put("two/Data/x", "x2");
  Put("one/data/x", "x1");
  intrusive_ptr<FileSystem> fs = mMade.Posix(mDir.path());
  // The thread's own search path gets "one" and the shared list gets "two". Both hold
  // textures/a.png, and the thread's list comes first.
  fs->GetThreadSearchPaths()->PushBack(tbx::fs2::MountPoint(Path("one"), fs.get()));
  fs->GetSharedSearchPaths()->PushBack(tbx::fs2::MountPoint(Path("two"), fs.get()));
  intrusive_ptr<IndexData> index = fs->BuildIndex(kTree | IndexData::kTypes);
  ASSERT_TRUE(index);
  // Building takes the shared search paths over into the index and empties that list, but leaves
  // the thread's list as it was.
  EXPECT_EQ(fs->GetSharedSearchPaths()->Size(), 0u);
  EXPECT_EQ(fs->GetThreadSearchPaths()->Size(), 1u);
  const int32_t a = index->Find(Path("textures/a.png"));
  ASSERT_GE(a, 0);
  // The two candidates differ in length, "one" with 3 bytes and "two!" with 4, so the size alone
  // shows which file won.
  EXPECT_EQ(index->GetEntrySize(static_cast<uint32_t>(a)), 3);
  EXPECT_EQ(index->GetSourcePath(static_cast<uint32_t>(a)).GetString(), "one");
  const int32_t x = index->Find(Path("data/x"));
  ASSERT_GE(x, 0);
  EXPECT_EQ(index->GetEntrySize(static_cast<uint32_t>(x)), 2);
}

TEST_F(IndexBuild, SavesAndLoadsThroughAFileSystem) {
  intrusive_ptr<FileSystem> fs = tbx::fs2::CreateFileSystemPosix(Path(mDir.path().string()));
  intrusive_ptr<IndexData> index = SmallIndex(kTree);
  ASSERT_TRUE(index->Save(In("index.bin"), fs.get()));
  intrusive_ptr<IndexData> loaded = IndexData::LoadFromFile(In("index.bin"), fs.get());
  ASSERT_TRUE(loaded);
  EXPECT_GE(loaded->Find(Path("a/b/d.txt")), 0);
  intrusive_ptr<IndexData> kept = SmallIndex(kTree);
  // A failed Load returns false and leaves the index with the six entries it had, so a caller can
  // keep using the old one.
  EXPECT_FALSE(kept->Load(In("missing.bin"), fs.get()));
  EXPECT_EQ(kept->GetEntryCount(), 6u);
}

TEST_F(IndexBuild, AddsAnIndexFromItsFileAndAnswersFromIt) {
  intrusive_ptr<FileSystem> fs = tbx::fs2::CreateFileSystemPosix(Path(mDir.path().string()));
  ASSERT_TRUE(SmallIndex(kTree)->Save(In("index.bin"), fs.get()));
  // A missing file must not leave an empty index in the list, since the file system would then
  // consult it for its answers.
  EXPECT_FALSE(fs->AddIndexFromFile(In("missing.bin"), fs.get()));
  EXPECT_TRUE(fs->GetIndexes().empty());
  ASSERT_TRUE(fs->AddIndexFromFile(In("index.bin"), fs.get()));
  ASSERT_EQ(fs->GetIndexes().size(), 1u);
  // Answered by the index: nothing of it is on disk.
  EXPECT_EQ(fs->GetFileSize(Path("a/b/c.txt")), 600);
  EXPECT_TRUE(fs->IsDirectory(Path("a/b")));
  EXPECT_FALSE(fs->Exists(Path("a/b/e.txt")));
}

}  // namespace
