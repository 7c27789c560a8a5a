// Folder listing, entry information and removal of folders and their contents.
#include "platform/directory.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace pf = platform::files;
namespace stdfs = std::filesystem;

namespace {

// Gives each test a new temporary folder to build its tree in. Nothing is shared between tests, so
// they can use the same names.
class DirectoryTest : public testing::Test {
 protected:
  // Makes missing parent folders first, so a test can lay out a nested tree by writing its files
  // alone.
  void WriteFile(const stdfs::path& path, const std::string& bytes) {
    stdfs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes have
    // reached the file before the caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  lanthorn::test::ScopedTempDir mDir{"lanthorn-directory"};
  // Initialised from mDir, so it has to stay declared after it.
  const stdfs::path mRoot = mDir.path();
};

// Reads a whole listing into a map by name. A name listed twice would be merged, so sizes checked
// by callers count distinct names. If the folder does not open, the check fails but the function
// still returns, with an empty map.
std::map<std::string, pf::EntryInfo> ListAll(const std::string& folder) {
  std::map<std::string, pf::EntryInfo> entries;
  pf::DirectoryListing listing;
  EXPECT_TRUE(listing.Open(folder));
  pf::EntryInfo info;
  while (listing.Next(info)) entries[info.name] = info;
  return entries;
}

}  // namespace

TEST_F(DirectoryTest, ListingDescribesFilesFoldersAndHiddenEntries) {
  WriteFile(mRoot / "a.bin", "12345");
  WriteFile(mRoot / ".hidden", "x");
  stdfs::create_directory(mRoot / "sub");

  const auto entries = ListAll(mRoot.string());
  ASSERT_EQ(entries.size(), 5u);  // ".", "..", a.bin, .hidden, sub
  EXPECT_TRUE(entries.at(".").isDirectory);
  // The two dot entries begin with a dot as hidden files do, yet they must not be reported as
  // hidden.
  EXPECT_FALSE(entries.at(".").isHidden);
  EXPECT_FALSE(entries.at("..").isHidden);
  EXPECT_FALSE(entries.at("a.bin").isDirectory);
  EXPECT_EQ(entries.at("a.bin").size, 5u);
  EXPECT_GT(entries.at("a.bin").lastWriteTime, 0);
  EXPECT_GT(entries.at("a.bin").creationTime, 0);
  EXPECT_TRUE(entries.at(".hidden").isHidden);
  EXPECT_TRUE(entries.at("sub").isDirectory);
}

// Following a link that leads nowhere fails, and the listing must still include it, described as a
// plain entry and not as a folder.
TEST_F(DirectoryTest, ListingALinkDescribesItsTargetAndADanglingLinkItself) {
  stdfs::create_directory(mRoot / "target");
  stdfs::create_directory_symlink(mRoot / "target", mRoot / "link");
  stdfs::create_symlink(mRoot / "nowhere", mRoot / "dangling");

  const auto entries = ListAll(mRoot.string());
  EXPECT_TRUE(entries.at("link").isDirectory);
  // at() throws for a missing name, so this line also checks that the dangling link was listed at
  // all.
  EXPECT_FALSE(entries.at("dangling").isDirectory);
}

// Names and kinds alone: what a walk of a large tree needs.
TEST_F(DirectoryTest, NamesListingGivesKindsAndLeavesOutDotEntries) {
  WriteFile(mRoot / "file.txt", "x");
  WriteFile(mRoot / ".hidden", "x");
  stdfs::create_directories(mRoot / "sub");
  stdfs::create_directory_symlink(mRoot / "sub", mRoot / "toSub");
  stdfs::create_symlink(mRoot / "file.txt", mRoot / "toFile");
  stdfs::create_symlink(mRoot / "missing", mRoot / "dangling");
  struct Case {
    bool followLinks;
    std::map<std::string, bool> expected;  // name -> is a folder
  } cases[] = {
      {true, {{"file.txt", false}, {".hidden", false}, {"sub", true}, {"toSub", true}, {"toFile", false},
              {"dangling", false}}},
      {false, {{"file.txt", false}, {".hidden", false}, {"sub", true}, {"toSub", false}, {"toFile", false},
               {"dangling", false}}},
  };
  // Between the two rows only "toSub" changes: a folder when links are followed, not a folder when
  // they are not. The dangling link is listed in both.
  for (const Case& c : cases) {
    pf::DirectoryListing listing;
    ASSERT_TRUE(listing.Open(mRoot.string(), c.followLinks));
    std::map<std::string, bool> listed;
    std::string name;
    // Starts as true, so a call that left the value untouched for a plain file would show up as a
    // folder.
    bool isDirectory = true;
    while (listing.NextName(name, isDirectory)) listed[name] = isDirectory;
    EXPECT_EQ(listed, c.expected) << "followLinks " << c.followLinks;
    // Asking again after the end gives false once more; the listing does not start over.
    EXPECT_FALSE(listing.NextName(name, isDirectory));
  }
}

TEST_F(DirectoryTest, ListingRefusesWhatIsNotAFolder) {
  WriteFile(mRoot / "file", "x");
  pf::DirectoryListing listing;
  pf::EntryInfo info;
  EXPECT_FALSE(listing.Open((mRoot / "missing").string()));
  EXPECT_FALSE(listing.Open((mRoot / "file").string()));
  EXPECT_FALSE(listing.Open(""));
  // None of the three refused paths may leave the listing open, and asking a listing that is not
  // open for an entry gives false.
  EXPECT_FALSE(listing.IsOpen());
  EXPECT_FALSE(listing.Next(info));
}

TEST_F(DirectoryTest, ListingStaysAtItsEndUntilClosed) {
  pf::DirectoryListing listing;
  ASSERT_TRUE(listing.Open(mRoot.string()));
  pf::EntryInfo info;
  while (listing.Next(info)) {
  }
  // Reaching the end does not close the listing. Callers tell the end from a closed listing by
  // IsOpen(), and Close() is a step of its own.
  EXPECT_TRUE(listing.IsOpen());
  EXPECT_FALSE(listing.Next(info));
  listing.Close();
  EXPECT_FALSE(listing.IsOpen());
}

TEST_F(DirectoryTest, EntryInfoOfFileFolderAndMissingPath) {
  WriteFile(mRoot / "data" / "f.txt", "abc");
  pf::EntryInfo info;
  ASSERT_TRUE(pf::GetEntryInfo((mRoot / "data" / "f.txt").string(), info));
  EXPECT_EQ(info.name, "f.txt");
  EXPECT_EQ(info.size, 3u);
  EXPECT_FALSE(info.isDirectory);

  // With a slash at the end, the name is still the last folder, "data", and not the empty text
  // after the slash.
  ASSERT_TRUE(pf::GetEntryInfo((mRoot / "data").string() + "/", info));
  EXPECT_EQ(info.name, "data");
  EXPECT_TRUE(info.isDirectory);

  EXPECT_FALSE(pf::GetEntryInfo((mRoot / "none").string(), info));
  EXPECT_FALSE(pf::GetEntryInfo("", info));
}

// Covers a hidden file and a file two folders down: both have to go, while the folder named in the
// call stays.
TEST_F(DirectoryTest, RemovingContentsEmptiesNestedFoldersAndKeepsTheFolder) {
  WriteFile(mRoot / "tree" / "a.txt", "a");
  WriteFile(mRoot / "tree" / ".b", "b");
  WriteFile(mRoot / "tree" / "sub" / "deep" / "c.txt", "c");

  EXPECT_TRUE(pf::RemoveDirectoryContents((mRoot / "tree").string()));
  EXPECT_TRUE(stdfs::is_directory(mRoot / "tree"));
  EXPECT_TRUE(stdfs::is_empty(mRoot / "tree"));
}

// Both links lead out of the tree. Removing through the folder link would delete keep.txt, so its
// survival is the real check here.
TEST_F(DirectoryTest, RemovingContentsRemovesLinksWithoutFollowingThem) {
  WriteFile(mRoot / "outside" / "keep.txt", "keep");
  WriteFile(mRoot / "tree" / "x.txt", "x");
  stdfs::create_directory_symlink(mRoot / "outside", mRoot / "tree" / "folderLink");
  stdfs::create_symlink(mRoot / "outside" / "keep.txt", mRoot / "tree" / "fileLink");

  EXPECT_TRUE(pf::RemoveDirectoryContents((mRoot / "tree").string()));
  EXPECT_TRUE(stdfs::is_empty(mRoot / "tree"));
  EXPECT_TRUE(stdfs::exists(mRoot / "outside" / "keep.txt"));
}

TEST_F(DirectoryTest, RemovingContentsOfWhatIsNotAFolderFails) {
  WriteFile(mRoot / "file", "x");
  EXPECT_FALSE(pf::RemoveDirectoryContents((mRoot / "missing").string()));
  // The path of a file must be refused without deleting the file, which the last line confirms.
  EXPECT_FALSE(pf::RemoveDirectoryContents((mRoot / "file").string()));
  EXPECT_FALSE(pf::RemoveDirectoryContents(""));
  EXPECT_TRUE(stdfs::exists(mRoot / "file"));
}

// A folder that still holds a file is refused, so callers have to empty it first, for example with
// RemoveDirectoryContents. A file is refused as well.
TEST_F(DirectoryTest, RemoveDirectoryTakesOnlyEmptyFolders) {
  WriteFile(mRoot / "full" / "f", "x");
  stdfs::create_directory(mRoot / "empty");
  EXPECT_FALSE(pf::RemoveDirectory((mRoot / "full").string()));
  EXPECT_TRUE(pf::RemoveDirectory((mRoot / "empty").string()));
  EXPECT_FALSE(stdfs::exists(mRoot / "empty"));
  EXPECT_FALSE(pf::RemoveDirectory((mRoot / "full" / "f").string()));
}
