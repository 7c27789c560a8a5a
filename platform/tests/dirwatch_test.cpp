// Directory-change notification: what a watch reports for file writes,
// creations, deletions and renames, in flat and recursive watches.
#include "platform/dirwatch.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace dw = platform::dirwatch;
namespace stdfs = std::filesystem;
using lanthorn::test::WriteAll;

namespace {

// Leaves out kDirectoryName, so tests with this filter see files and not the creation of folders.
constexpr uint32_t kTextureFilter = dw::kFileName | dw::kSize | dw::kCreation;

// Holds one watch per test on a new temporary folder. The watch is opened by the test itself, so
// that files can be put in place beforehand without being reported.
class DirWatchTest : public testing::Test {
 protected:
  // The body runs before the members are destroyed, so the watch is closed while its folder still
  // exists. A test that never opened one passes null here.
  ~DirWatchTest() override { dw::Close(mWatch); }

  // A failed assertion leaves this helper but not the test that called it.
  void Open(bool recursive, uint32_t filter = kTextureFilter) {
    mWatch = dw::Open(mRoot.string(), recursive, filter);
    ASSERT_NE(mWatch, nullptr);
  }

  // Fills a new vector on each call, so a test sees what this poll delivered and nothing kept from
  // an earlier one.
  std::vector<dw::Change> Poll() {
    std::vector<dw::Change> changes;
    EXPECT_TRUE(dw::Poll(mWatch, changes));
    return changes;
  }

  // Looks for one pair of name and action. Other changes in the list do not matter, so tests that
  // need an exact list also check its size.
  static bool Has(const std::vector<dw::Change>& changes, const std::string& name, uint32_t action) {
    for (const auto& change : changes)
      if (change.name == name && change.action == action) return true;
    return false;
  }

  lanthorn::test::ScopedTempDir mDir{"lanthorn-dirwatch"};
  const stdfs::path mRoot = mDir.path();
  dw::Watch* mWatch = nullptr;
};

TEST_F(DirWatchTest, ReportsNothingWithoutChanges) {
  // Written before the watch opens: files that are already there are not reported as added.
  WriteAll(mRoot / "before.png", "x");
  Open(false);
  EXPECT_TRUE(Poll().empty());
}

TEST_F(DirWatchTest, ReportsCreationWriteDeletionAndRenames) {
  WriteAll(mRoot / "old.png", "x");
  Open(false);

  WriteAll(mRoot / "new.png", "abc");
  auto changes = Poll();
  EXPECT_TRUE(Has(changes, "new.png", dw::kAdded));
  EXPECT_TRUE(Has(changes, "new.png", dw::kModified));

  WriteAll(mRoot / "old.png", "changed");
  changes = Poll();
  // The loop below would pass on an empty list, so this makes sure that it has something to check.
  // The number of changes is left open, as one write may be reported more than once.
  ASSERT_FALSE(changes.empty());
  for (const auto& change : changes) {
    EXPECT_EQ(change.name, "old.png");
    EXPECT_EQ(change.action, static_cast<uint32_t>(dw::kModified));
  }

  stdfs::rename(mRoot / "new.png", mRoot / "moved.png");
  changes = Poll();
  // A rename within the folder gives exactly two changes, one for each name, with no separate
  // removal or addition.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_TRUE(Has(changes, "new.png", dw::kRenamedOldName));
  EXPECT_TRUE(Has(changes, "moved.png", dw::kRenamedNewName));

  stdfs::remove(mRoot / "moved.png");
  changes = Poll();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(Has(changes, "moved.png", dw::kRemoved));
}

// With kSize alone, writing b.png shows up as a modification and not as an addition. The removed
// file and the new folder must not appear at all.
TEST_F(DirWatchTest, FilterLimitsWhatIsReported) {
  WriteAll(mRoot / "a.png", "x");
  Open(false, dw::kSize);
  WriteAll(mRoot / "b.png", "x");
  stdfs::remove(mRoot / "a.png");
  stdfs::create_directory(mRoot / "folder");
  const auto changes = Poll();
  ASSERT_FALSE(changes.empty());
  for (const auto& change : changes) {
    EXPECT_EQ(change.name, "b.png");
    EXPECT_EQ(change.action, static_cast<uint32_t>(dw::kModified));
  }
}

TEST_F(DirWatchTest, FlatWatchIgnoresSubFolders) {
  stdfs::create_directory(mRoot / "sub");
  Open(false);
  WriteAll(mRoot / "sub" / "inner.png", "x");
  EXPECT_TRUE(Poll().empty());
}

TEST_F(DirWatchTest, RecursiveWatchSeesExistingAndNewSubFolders) {
  stdfs::create_directories(mRoot / "a" / "b");
  Open(true);

  WriteAll(mRoot / "a" / "b" / "deep.png", "x");
  // Names are relative to the watched folder and joined with slashes, however deep the file lies.
  EXPECT_TRUE(Has(Poll(), "a/b/deep.png", dw::kAdded));

  stdfs::create_directory(mRoot / "fresh");
  EXPECT_TRUE(Poll().empty()) << "folder names are not in the filter";
  WriteAll(mRoot / "fresh" / "late.png", "x");
  // The folder was made after the watch opened, so seeing this file shows that new folders join a
  // recursive watch.
  EXPECT_TRUE(Has(Poll(), "fresh/late.png", dw::kModified));
}

TEST_F(DirWatchTest, RecursiveWatchReportsFilesOfAFolderMovedIn) {
  lanthorn::test::ScopedTempDir outside{"lanthorn-dirwatch-out"};
  stdfs::create_directories(outside.path() / "pack" / "inner");
  WriteAll(outside.path() / "pack" / "inner" / "t.png", "x");
  Open(true);

  // The rename brings in the folder as one step. The file inside had no change of its own, yet it
  // must be reported as added.
  stdfs::rename(outside.path() / "pack", mRoot / "pack");
  EXPECT_TRUE(Has(Poll(), "pack/inner/t.png", dw::kAdded));
  WriteAll(mRoot / "pack" / "inner" / "t.png", "changed");
  // The moved folder is then watched like the rest, down to its inner folder.
  EXPECT_TRUE(Has(Poll(), "pack/inner/t.png", dw::kModified));
}

TEST_F(DirWatchTest, FolderMovedOutOfTheTreeIsNoLongerWatched) {
  lanthorn::test::ScopedTempDir outside{"lanthorn-dirwatch-out"};
  stdfs::create_directory(mRoot / "leaving");
  Open(true);
  stdfs::rename(mRoot / "leaving", outside.path() / "left");
  // Takes up the move itself, so that the next poll can be expected to be empty. What it delivers
  // is not checked.
  Poll();
  WriteAll(outside.path() / "left" / "t.png", "x");
  // A watch can stay with a folder that is moved elsewhere, so the write outside the tree must be
  // seen to report nothing.
  EXPECT_TRUE(Poll().empty());
}

TEST_F(DirWatchTest, ReportsTheWatchedFolderGone) {
  const stdfs::path folder = mRoot / "watched";
  stdfs::create_directory(folder);
  // Opened directly because the watch has to be on a subfolder, which can be removed without
  // removing the test's own root.
  mWatch = dw::Open(folder.string(), false, kTextureFilter);
  ASSERT_NE(mWatch, nullptr);
  stdfs::remove(folder);
  std::vector<dw::Change> changes;
  // False means that the folder itself is gone. A quiet folder gives true and an empty list.
  EXPECT_FALSE(dw::Poll(mWatch, changes));
}

TEST(DirWatch, OpenFailsForMissingFolderOrFile) {
  lanthorn::test::ScopedTempDir dir{"lanthorn-dirwatch"};
  WriteAll(dir.path() / "file.png", "x");
  EXPECT_EQ(dw::Open((dir.path() / "missing").string(), false, kTextureFilter), nullptr);
  EXPECT_EQ(dw::Open((dir.path() / "file.png").string(), false, kTextureFilter), nullptr);
  EXPECT_EQ(dw::Open("", true, kTextureFilter), nullptr);
  // Closing null is allowed, which the fixture's destructor also relies on.
  dw::Close(nullptr);
}

}  // namespace

namespace {

TEST(DirWatchMany, MoreWatchesThanTheSystemGivesInotifyInstancesAllReport) {
  // The system's default limit is 128 inotify instances per user.
  lanthorn::test::ScopedTempDir dir{"lanthorn-dirwatch-many"};
  // Well above the default limit, so one inotify instance for each watch would fail during the
  // loop.
  constexpr int kWatches = 300;
  std::vector<dw::Watch*> watches;
  for (int i = 0; i < kWatches; ++i) {
    const stdfs::path folder = dir.path() / std::to_string(i);
    stdfs::create_directory(folder);
    watches.push_back(dw::Open(folder.string(), false, kTextureFilter));
    ASSERT_NE(watches.back(), nullptr) << i;
  }
  // Writes to the first and the last folder, 0 and 299. The watch of folder 150 then shows that
  // changes do not reach watches of other folders.
  WriteAll(dir.path() / "0" / "a.png", "x");
  WriteAll(dir.path() / std::to_string(kWatches - 1) / "b.png", "x");
  std::vector<dw::Change> first, last, middle;
  EXPECT_TRUE(dw::Poll(watches.front(), first));
  EXPECT_TRUE(dw::Poll(watches.back(), last));
  EXPECT_TRUE(dw::Poll(watches[kWatches / 2], middle));
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front().name, "a.png");
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last.front().name, "b.png");
  EXPECT_TRUE(middle.empty());
  for (dw::Watch* watch : watches) dw::Close(watch);
}

TEST(DirWatchShared, TwoWatchesOfOneFolderEachSeeItsChangesAndCloseApart) {
  lanthorn::test::ScopedTempDir dir{"lanthorn-dirwatch-shared"};
  // The two watches differ in filter and in depth but share one folder, so a change has to be
  // delivered to each of them separately.
  dw::Watch* files = dw::Open(dir.path().string(), false, kTextureFilter);
  dw::Watch* tree = dw::Open(dir.path().string(), true, dw::kFileName | dw::kDirectoryName);
  ASSERT_NE(files, nullptr);
  ASSERT_NE(tree, nullptr);

  WriteAll(dir.path() / "a.png", "x");
  std::vector<dw::Change> fileChanges, treeChanges;
  EXPECT_TRUE(dw::Poll(files, fileChanges));
  EXPECT_TRUE(dw::Poll(tree, treeChanges));
  EXPECT_FALSE(fileChanges.empty());
  EXPECT_FALSE(treeChanges.empty());

  // Closing one leaves the other's folder watched.
  dw::Close(tree);
  // Emptied so that the first entry checked below comes from the poll after the close.
  fileChanges.clear();
  WriteAll(dir.path() / "b.png", "x");
  EXPECT_TRUE(dw::Poll(files, fileChanges));
  ASSERT_FALSE(fileChanges.empty());
  EXPECT_EQ(fileChanges.front().name, "b.png");
  dw::Close(files);
}

}  // namespace
