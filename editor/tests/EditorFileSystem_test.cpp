// The editor file system: custom folders indexed by name and searched before
// the engine, texture names redirected to ".pvx" or ".tga", removal by exact
// path, the working directory, and folder trees that must not hang a scan.
#include "Orvane/EditorFileSystem.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LogManager/LogManager.h"
#include "testSupport.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temp folder, log and file system. The process works inside the temp
// folder, so a relative request such as "Textures/Rock.PNG" reaches the file that Write put below
// it.
class EditorFileSystemTest : public ::testing::Test {
 protected:
  void Write(const std::string& relative, const std::string& content) {
    // Paths are taken from the temp folder, and the missing folders above the file are made first,
    // because an output stream creates a file but no folders.
    const fs::path path = mDir.path() / relative;
    fs::create_directories(path.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the
    // content is on disk before the next scan or open.
    std::ofstream(path, std::ios::binary) << content;
  }
  // Without an argument the result ends in a separator, as appending an empty path gives
  // ".../custom/". Tests that compare the folder's exact text therefore build their path
  // themselves.
  std::string Custom(const std::string& relative = "") const { return (mDir.path() / "custom" / relative).string(); }
  // The content of the file the request opens, "<null>" when none.
  static std::string Content(const orvane::io::IReadFilePtr& file) {
    // A marker text keeps "no file" apart from an empty file, which gives "".
    if (!file) return "<null>";
    std::string text(static_cast<size_t>(file->getSize()), '\0');
    file->read(text.data(), static_cast<orvane::u32>(text.size()));
    return text;
  }
  bool Logged(const wxString& text) const {
    // The whole text has to match, spaces at both ends included, and entries of other kinds do not
    // count.
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == SLogEntry::KIND_WARNING && entry->m_text == text) return true;
    return false;
  }

  // Members are built in this order and destroyed in reverse: the folder must exist before the
  // process enters it, and the file system goes before the log and the folder.
  lanthorn::test::ScopedTempDir mDir{"lanthorn-editor-fs"};
  lanthorn::test::ScopedWorkingDirectory mCwd{mDir.path()};
  CLogManager mLog;
  boost::intrusive_ptr<CEditorFileSystem> mFs{new CEditorFileSystem};
};

// One row: the files to create, the texture mode, the name asked for, and the content expected
// back, "<null>" when nothing may open. The content tells which file answered.
struct OpenCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> files;  // below the temp folder: content
  bool tga;
  const char* request;
  const char* opened;  // the content of the file opened
};

TEST_F(EditorFileSystemTest, RequestsOpenTheFileOfTheSearchOrder) {
  // The first rows walk down the search order, each leaving out the file that won the row before,
  // so that the next place has to answer. "Rock.pvx" lies directly in the working directory
  // because the redirected name loses its folder, while the name itself is looked up as
  // "Textures/Rock.PNG".
  const OpenCase cases[] = {
      {"pvx in any sub-folder and case of a custom folder",
       {{"custom/sub/deeper/ROCK.pvx", "custom pvx"}, {"Rock.pvx", "engine pvx"}, {"custom/rock.png", "custom png"}},
       false, "Textures/Rock.PNG", "custom pvx"},
      {"else the pvx through the engine",
       {{"Rock.pvx", "engine pvx"}, {"custom/rock.png", "custom png"}}, false, "Textures/Rock.PNG", "engine pvx"},
      {"else the name itself in the custom folders",
       {{"custom/rock.png", "custom png"}, {"Textures/Rock.PNG", "engine png"}}, false, "Textures/Rock.PNG",
       "custom png"},
      {"else the name itself through the engine", {{"Textures/Rock.PNG", "engine png"}}, false, "Textures/Rock.PNG",
       "engine png"},
      {"tga mode looks for the tga first",
       {{"custom/rock.pvx", "custom pvx"}, {"custom/a/Rock.tga", "custom tga"}}, true, "Textures/Rock.PNG",
       "custom tga"},
      {"a texture extension in a folder's name is not the file's",
       {{"custom/x.pvx", "x pvx"}, {"custom/x.bdae", "x bdae"}}, false, "my.tga.backup/x.bdae", "x bdae"},
      {"dds is not redirected", {{"custom/stone.pvx", "pvx"}, {"custom/stone.dds", "dds"}}, false, "stone.dds",
       "dds"},
      {"native textures folder is searched", {{"custom/.native_textures/n.bin", "native"}}, false, "n.bin",
       "native"},
      {"other dot folders are not", {{"custom/.svn/h.bin", "hidden"}}, false, "h.bin", "<null>"},
      {"equal names resolve to the one met first",
       {{"custom/b/c/same.bin", "deeper"}, {"custom/same.bin", "top"}, {"custom/a/same.bin", "second"}}, false,
       "same.bin", "top"},
      {"nothing anywhere", {}, false, "missing.bin", "<null>"},
  };
  // All rows share one temp folder and one file system, so whatever the row before left in either
  // is taken away first. Removing a path that is not there is no error.
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(mDir.path() / "custom");
    fs::remove_all(mDir.path() / "Textures");
    for (const char* stale : {"Rock.pvx", "Rock.tga"}) fs::remove(mDir.path() / stale);
    // Made even for the row without files, so that the scan meets an existing, empty folder.
    fs::create_directories(Custom());
    for (const auto& [path, content] : c.files) Write(path, content);
    // The folders of the row before are dropped, and the new one is added after its files are
    // written, because adding a folder indexes what is there at that moment.
    mFs->removeAllFileArchives();
    ASSERT_TRUE(mFs->AddCustomFolder(Custom().c_str(), false));
    // The mode is set in both directions, as the file system object keeps the one chosen for the
    // row before.
    if (c.tga)
      mFs->UseTgaTextures();
    else
      mFs->UsePvxTextures();
    EXPECT_EQ(Content(mFs->createAndOpenFile(c.request)), c.opened);
  }
}

TEST(EditorFileSystemTextureName, OnlyTheFileExtensionCounts) {
  // Both "/" and "\" end the folder part: "art.pvx\x.bin" is judged by "x.bin". The extension must
  // be whole and last, so "rock.pngs" and "rock.tga.bak" fail, as does "png", which has no dot.
  const std::pair<const char*, bool> cases[] = {
      {"Textures/Rock.PNG", true},
      {"rock.tga", true},
      {"C:\\art\\rock.Pvx", true},
      {"my.tga.backup/x.bdae", false},
      {"a.png.dir/x.bin", false},
      {"art.pvx\\x.bin", false},
      {"rock.tga.bak", false},
      {"rock.pngs", false},
      {"stone.dds", false},
      {"png", false},
      {"", false},
  };
  for (const auto& [name, texture] : cases) EXPECT_EQ(CEditorFileSystem::IsTextureName(name), texture) << name;
  EXPECT_FALSE(CEditorFileSystem::IsTextureName(nullptr));
}

TEST_F(EditorFileSystemTest, FolderOrderRescanAndExistence) {
  Write("first/a.bin", "first");
  Write("second/a.bin", "second");
  Write("second/b.bin", "b");
  ASSERT_TRUE(mFs->AddCustomFolder((mDir.path() / "second").c_str(), false));
  // The last argument puts the folder in front: "first" is added second, yet its a.bin is the one
  // that opens.
  ASSERT_TRUE(mFs->AddCustomFolder((mDir.path() / "first").c_str(), true));
  EXPECT_EQ(Content(mFs->createAndOpenFile("a.bin")), "first");
  EXPECT_TRUE(mFs->existFile("B.BIN"));
  EXPECT_EQ(mFs->getAbsolutePath("b.bin"), (mDir.path() / "second" / "b.bin").string());

  // Files added later are found after a rescan; a deleted indexed file fails
  // to open and the search goes on with the next folder.
  Write("first/late.bin", "late");
  // The index dates from the moment the folder was added, so a newer file stays unknown until the
  // rescan.
  EXPECT_FALSE(mFs->existFile("late.bin"));
  fs::remove(mDir.path() / "first" / "a.bin");
  EXPECT_EQ(Content(mFs->createAndOpenFile("a.bin")), "second");
  mFs->RescanCustomFolders();
  EXPECT_EQ(Content(mFs->createAndOpenFile("late.bin")), "late");

  // A folder that does not exist is kept and finds nothing.
  EXPECT_TRUE(mFs->AddCustomFolder((mDir.path() / "nowhere").c_str(), false));
  EXPECT_EQ(mFs->GetCustomFolders().size(), 3u);
}

TEST_F(EditorFileSystemTest, CustomFolderIsRemovedByItsExactPathOnly) {
  Write("content/a.bin", "a");
  const std::string folder = (mDir.path() / "content").string();
  ASSERT_TRUE(mFs->AddCustomFolder(folder.c_str(), false));
  // The path is compared as text: the same folder with a slash at its end is another path, and the
  // folder stays searchable.
  EXPECT_FALSE(mFs->removeFileArchive((folder + "/").c_str()));
  EXPECT_TRUE(mFs->existFile("a.bin"));
  EXPECT_TRUE(mFs->removeFileArchive(folder.c_str()));
  EXPECT_TRUE(mFs->GetCustomFolders().empty());
  EXPECT_FALSE(mFs->existFile("a.bin"));
}

TEST_F(EditorFileSystemTest, MissingWorkingDirectoryIsReportedAndNotRecorded) {
  fs::create_directories(mDir.path() / "here");
  const std::string here = (mDir.path() / "here").string();
  // A successful change moves both the recorded directory and that of the process; the next two
  // checks look at each.
  ASSERT_TRUE(mFs->changeWorkingDirectoryTo(here.c_str()));
  EXPECT_EQ(std::string(mFs->getWorkingDirectory()), here);
  EXPECT_EQ(fs::current_path(), fs::path(here));

  const std::string missing = (mDir.path() / "not there").string();
  EXPECT_FALSE(mFs->changeWorkingDirectoryTo(missing.c_str()));
  EXPECT_TRUE(Logged(" Path: " + wxString::FromUTF8(missing) + " cannot be found. "));
  EXPECT_EQ(std::string(mFs->getWorkingDirectory()), here);
}

TEST_F(EditorFileSystemTest, LongNamesAndPathsAreFoundWhole) {
  // A name over 63 characters and a path over 1,023 characters.
  const std::string longName = std::string(100, 'n') + ".bin";
  // Each round adds 61 characters: 6 + 18 x 61 = 1104 ends the loop. Every single folder name
  // stays at 60 characters, so only the whole path is long.
  std::string deep = "custom";
  while (deep.size() < 1100) deep += "/" + std::string(60, 'd');
  Write("custom/" + longName, "long name");
  // The decoy's stem is the first 63 characters of the long one. A lookup that cut the stem there
  // would read "cut name".
  Write("custom/" + std::string(63, 'n') + ".bin", "cut name");
  Write(deep + "/deep.bin", "deep");
  ASSERT_TRUE(mFs->AddCustomFolder(Custom().c_str(), false));
  EXPECT_EQ(Content(mFs->createAndOpenFile(longName.c_str())), "long name");
  EXPECT_EQ(Content(mFs->createAndOpenFile("deep.bin")), "deep");
}

// The index of one tree: every file is found by its name in any case and
// with any folders before it, the entry naming its lower-cased name and full
// path; names order as unsigned bytes, so that names beyond ASCII are found
// beside ASCII ones; of equal names the shallower file is the entry.
TEST_F(EditorFileSystemTest, IndexFindsEveryNameOfATree) {
  struct FindCase {
    const char* request;
    const char* name;  // the entry's name
    const char* path;  // below the temp folder
  };
  const FindCase cases[] = {
      {"Alpha.BIN", "alpha.bin", "custom/Alpha.bin"},
      {"textures/ZETA.bin", "zeta.bin", "custom/deep/er/Zeta.bin"},
      {"\\share\\\xc3\x89t\xc3\xa9.bin", "\xc3\x89t\xc3\xa9.bin", "custom/deep/\xc3\x89t\xc3\xa9.bin"},
      {"\x7f.bin", "\x7f.bin", "custom/\x7f.bin"},
      {"same.bin", "same.bin", "custom/deep/same.bin"},
      {"s.bin", "s.bin", "custom/deep/er/s.bin"},
  };
  // Each file holds its own request as content, so that opening an entry proves it is the right
  // one.
  for (const FindCase& c : cases) Write(c.path, c.request);
  Write("custom/deep/er/same.bin", "deeper");
  Write("custom/deep/er/x/same.bin", "deepest");
  CCustomFileReader reader(mFs.get(), Custom().c_str());
  // Six rows plus the two deeper files named same.bin make 8: files with equal names all stay in
  // the index, though a search answers with the shallowest.
  EXPECT_EQ(reader.GetEntryCount(), static_cast<int>(std::size(cases)) + 2);
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.request);
    const int index = reader.FindFile(c.request);
    // Stops the test at -1, which must not be used as an entry index.
    ASSERT_GE(index, 0);
    EXPECT_EQ(reader.GetEntry(index).name, c.name);
    EXPECT_EQ(reader.GetEntry(index).path, (mDir.path() / c.path).string());
    EXPECT_EQ(Content(reader.OpenEntry(index)), c.request);
  }
  // Near misses: a part of a name, a name with one character more, a folder, and the accented name
  // with its first letter in lower case. Only ASCII letters are folded, so those bytes differ from
  // the stored ones.
  for (const char* absent : {"", "alpha", "alpha.bin.", "zeta", "\xc3\xa9t\xc3\xa9.bin", "deep"})
    EXPECT_EQ(reader.FindFile(absent), -1) << absent;
}

TEST_F(EditorFileSystemTest, SymlinkLoopIsScannedOnce) {
  Write("custom/a/file.bin", "a");
  // The links make a cycle and a second way in: custom/a/up leads back to custom, and custom/again
  // to custom/a. The one file can be reached by endless paths, but has to be counted once.
  fs::create_directory_symlink(mDir.path() / "custom", mDir.path() / "custom" / "a" / "up");
  fs::create_directory_symlink(mDir.path() / "custom" / "a", mDir.path() / "custom" / "again");
  ASSERT_TRUE(mFs->AddCustomFolder(Custom().c_str(), false));
  CCustomFileReader reader(mFs.get(), Custom().c_str());
  EXPECT_EQ(reader.GetEntryCount(), 1);
  EXPECT_EQ(Content(mFs->createAndOpenFile("file.bin")), "a");
}

TEST_F(EditorFileSystemTest, UnreadableFolderIsSkipped) {
  Write("custom/open/seen.bin", "seen");
  Write("custom/closed/unseen.bin", "unseen");
  fs::permissions(mDir.path() / "custom" / "closed", fs::perms::none);
  // A superuser can read the folder whatever its permissions say, so the test asks what holds for
  // the current user.
  const bool readable = access((mDir.path() / "custom" / "closed").c_str(), R_OK) == 0;
  ASSERT_TRUE(mFs->AddCustomFolder(Custom().c_str(), false));
  EXPECT_EQ(Content(mFs->createAndOpenFile("seen.bin")), "seen");
  if (!readable) {
    EXPECT_FALSE(mFs->existFile("unseen.bin"));
  }
  // The permissions come back before the test ends, so that the temp folder can be emptied. This
  // has to precede the skip, which returns from the test.
  fs::permissions(mDir.path() / "custom" / "closed", fs::perms::owner_all);
  if (readable) GTEST_SKIP() << "permissions do not restrict this user";
}

}  // namespace
