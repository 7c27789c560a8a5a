// Working directory, program location, temp and data folders, and the small
// file operations.
#include "platform/files.h"
#include "platform/directory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace pf = platform::files;
namespace sfs = std::filesystem;
using lanthorn::test::ScopedEnv;

namespace {

using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;

// The names in a folder, to see that no temporary file was left behind.
std::set<std::string> Names(const std::string& folder) {
  // Collects bare names into a set, so a test can compare the whole folder at once, whatever order
  // the system lists it in.
  std::set<std::string> names;
  for (const auto& entry : sfs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A fresh folder under the temp folder, removed with what the test left in it.
class FilesTest : public testing::Test {
 protected:
  // Declared before mRoot, which is initialised from it.
  lanthorn::test::ScopedTempDir mDir{"lanthorn-files"};
  const std::string mRoot = mDir.path().string();
};

}  // namespace

TEST_F(FilesTest, CurrentDirectoryCanBeChangedAndRestored) {
  // The working directory belongs to the whole process, so it is noted first and put back before
  // the test ends.
  const std::string before = pf::GetCurrentDirectory();
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(pf::SetCurrentDirectory(mRoot));
  char resolved[4096];
  // The temporary folder may be reached through a link, while the system reports the working
  // directory with links resolved. The expected path is resolved in the same way.
  ASSERT_NE(realpath(mRoot.c_str(), resolved), nullptr);
  EXPECT_EQ(pf::GetCurrentDirectory(), resolved);
  EXPECT_TRUE(pf::SetCurrentDirectory(before));
  EXPECT_EQ(pf::GetCurrentDirectory(), before);
  EXPECT_FALSE(pf::SetCurrentDirectory(mRoot + "/missing"));
  // A refused change leaves the process where it was.
  EXPECT_EQ(pf::GetCurrentDirectory(), before);
}

TEST(Files, ExecutablePathAndFolderNameThisProgram) {
  const std::string path = pf::GetExecutablePath();
  const std::string folder = pf::GetExecutableFolder();
  // The folder comes without a slash at the end, so joining it with the program's name gives the
  // path exactly.
  EXPECT_EQ(path, folder + "/platform_tests");
  EXPECT_TRUE(pf::IsDirectory(folder));
  EXPECT_TRUE(pf::Exists(path));
}

TEST(Files, TempFolderFollowsTmpdir) {
  {
    ScopedEnv tmpdir("TMPDIR", "/var/tmp/");
    // The slash at the end of the variable is dropped, so callers can add "/" and a name
    // themselves.
    EXPECT_EQ(pf::GetTempFolder(), "/var/tmp");
  }
  ScopedEnv tmpdir("TMPDIR", nullptr);
  EXPECT_EQ(pf::GetTempFolder(), "/tmp");
}

// A relative XDG_DATA_HOME is treated as if it were not set, and the folder then comes from HOME.
TEST(Files, AppDataFolderFollowsXdgDataHomeElseHome) {
  ScopedEnv home("HOME", "/home/someone");
  {
    ScopedEnv data("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(pf::GetAppDataFolder(), "/srv/data");
  }
  {
    ScopedEnv data("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(pf::GetAppDataFolder(), "/home/someone/.local/share");
  }
  ScopedEnv data("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(pf::GetAppDataFolder(), "/home/someone/.local/share");
}

// Follows one folder and one file from creation to removal. MakeDirectory makes a single level and
// gives false when the folder exists, unlike MakeDirectories in the next test.
TEST_F(FilesTest, MakeTestAndRemove) {
  const std::string folder = mRoot + "/logs";
  EXPECT_FALSE(pf::Exists(folder));
  EXPECT_TRUE(pf::MakeDirectory(folder));
  EXPECT_FALSE(pf::MakeDirectory(folder));  // already there
  EXPECT_TRUE(pf::IsDirectory(folder));
  EXPECT_FALSE(pf::MakeDirectory(mRoot + "/a/b"));  // parent missing

  const std::string file = folder + "/log.txt";
  FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(pf::Exists(file));
  EXPECT_FALSE(pf::IsDirectory(file));
  EXPECT_FALSE(pf::RemoveFile(folder));  // not a file
  EXPECT_TRUE(pf::RemoveFile(file));
  EXPECT_FALSE(pf::Exists(file));
  // Removing the same file a second time gives false, so the result tells whether there was
  // something to remove.
  EXPECT_FALSE(pf::RemoveFile(file));
}

TEST_F(FilesTest, MakeDirectoriesMakesMissingParents) {
  const std::string deep = mRoot + "/hollenby/lanthorn/cache";
  EXPECT_TRUE(pf::MakeDirectories(deep));
  EXPECT_TRUE(pf::IsDirectory(deep));
  EXPECT_TRUE(pf::MakeDirectories(deep + "/"));  // existing, trailing slash

  FILE* f = std::fopen((mRoot + "/plain").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // A plain file stands where a parent folder is needed, so nothing can be made below it.
  EXPECT_FALSE(pf::MakeDirectories(mRoot + "/plain/below"));
}

TEST_F(FilesTest, OpenFilesAreReadAndWrittenAtOffsets) {
  const std::string path = mRoot + "/data.bin";
  pf::FileHandle file = pf::OpenFile(path, pf::kOpenRead | pf::kOpenWrite | pf::kOpenCreate);
  ASSERT_NE(file, pf::kInvalidFile);
  // The second half is written first, at offset 6. The next write fills the gap from 0 to 5, which
  // makes 6 + 5 = 11 bytes, so neither write depends on a file position.
  EXPECT_EQ(pf::WriteFileAt(file, "world", 5, 6), 5);
  EXPECT_EQ(pf::WriteFileAt(file, "hello ", 6, 0), 6);
  EXPECT_EQ(pf::GetFileSize(file), 11);
  char bytes[16] = {};
  EXPECT_EQ(pf::ReadFileAt(file, bytes, 5, 6), 5);
  EXPECT_EQ(std::string(bytes, 5), "world");
  EXPECT_EQ(pf::ReadFileAt(file, bytes, 16, 0), 11);  // fewer at the end
  // Reading exactly at the end gives 0. The value -1 is kept for failures, as the handles opened
  // for one direction show further down.
  EXPECT_EQ(pf::ReadFileAt(file, bytes, 4, 11), 0);
  EXPECT_TRUE(pf::TruncateFile(file, 5));
  EXPECT_EQ(pf::GetFileSize(file), 5);
  EXPECT_TRUE(pf::FlushFile(file));
  EXPECT_TRUE(pf::CloseFile(file));
  EXPECT_EQ(ReadAll(path), "hello");

  // Truncation empties an existing file; read-only access never truncates.
  file = pf::OpenFile(path, pf::kOpenRead | pf::kOpenTruncate);
  // The truncate flag is given without the write flag here, and the five bytes must survive.
  ASSERT_NE(file, pf::kInvalidFile);
  EXPECT_EQ(pf::GetFileSize(file), 5);
  EXPECT_EQ(pf::WriteFileAt(file, "x", 1, 0), -1);  // not open for writing
  pf::CloseFile(file);
  file = pf::OpenFile(path, pf::kOpenWrite | pf::kOpenTruncate);
  ASSERT_NE(file, pf::kInvalidFile);
  EXPECT_EQ(pf::GetFileSize(file), 0);
  EXPECT_EQ(pf::ReadFileAt(file, bytes, 1, 0), -1);  // not open for reading
  pf::CloseFile(file);
}

TEST_F(FilesTest, OpenReportsTheSizeTheFileWasOpenedWith) {
  const std::string path = mRoot + "/sized.bin";
  WriteAll(path, "0123456789");
  int64_t size = -1;
  pf::FileHandle file = pf::OpenFile(path, pf::kOpenRead, size);
  ASSERT_NE(file, pf::kInvalidFile);
  EXPECT_EQ(size, 10);
  pf::CloseFile(file);
  // Truncation happens as the file opens: the size reported is what is left.
  file = pf::OpenFile(path, pf::kOpenWrite | pf::kOpenTruncate, size);
  ASSERT_NE(file, pf::kInvalidFile);
  EXPECT_EQ(size, 0);
  pf::CloseFile(file);
  size = 7;
  // The folder is refused and the 7 set above has to survive, so callers may look at the size only
  // after a successful open.
  EXPECT_EQ(pf::OpenFile(mRoot, pf::kOpenRead, size), pf::kInvalidFile);
  EXPECT_EQ(size, 7);  // a refused folder leaves the size alone
}

TEST_F(FilesTest, TerminatedPathsOpenAsTheirStringsDo) {
  const std::string path = mRoot + "/terminated.bin";
  WriteAll(path, "abcdef");
  struct Case {
    const char* name;
    const char* path;
    uint32_t mode;
    int64_t size;  // -1: refused, and the size is left alone
  } cases[] = {
      {"existing file", path.c_str(), pf::kOpenRead, 6},
      {"folder", mRoot.c_str(), pf::kOpenRead, -1},
      {"missing", "/nonexistent-lanthorn-folder/x", pf::kOpenRead, -1},
      {"empty path", "", pf::kOpenRead, -1},
      {"no path", nullptr, pf::kOpenRead, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A value that no row expects as its size, so a refused open that wrote to it would show.
    int64_t size = 99;
    const pf::FileHandle file = pf::OpenFile(c.path, c.mode, size);
    if (c.size < 0) {
      EXPECT_EQ(file, pf::kInvalidFile);
      EXPECT_EQ(size, 99);
      continue;
    }
    ASSERT_NE(file, pf::kInvalidFile);
    EXPECT_EQ(size, c.size);
    // Eight zeroed bytes with six read into them leave a terminator behind the text, which the
    // string comparison needs.
    char bytes[8] = {};
    EXPECT_EQ(pf::ReadFileAt(file, bytes, 6, 0), 6);
    EXPECT_STREQ(bytes, "abcdef");
    pf::CloseFile(file);
  }
}

// The start of the file comes with the open: a read that comes back short
// gives the size, a full one leaves it to the system.
TEST_F(FilesTest, OpenReadingTheStartGivesTheFirstBytesAndTheSize) {
  // The rows hold 3, 8, 20 and 0 bytes, which puts them below, at and above this capacity and at
  // the empty edge.
  constexpr size_t kCapacity = 8;
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"shorter than the buffer", "abc"},
      {"as long as the buffer", "abcdefgh"},
      {"longer than the buffer", "abcdefghijklmnopqrst"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = mRoot + "/start.bin";
    WriteAll(path, c.bytes);
    // One byte more than the capacity passed on.
    char buffer[kCapacity + 1] = {};
    size_t count = 99;
    int64_t size = -1;
    const pf::FileHandle file = pf::OpenFileReadingStart(path.c_str(), buffer, kCapacity, count, size);
    ASSERT_NE(file, pf::kInvalidFile);
    // For the row of 20 bytes this is min(20, 8) = 8, while the size checked below is still the
    // full 20.
    EXPECT_EQ(count, std::min(c.bytes.size(), kCapacity));
    EXPECT_EQ(std::string(buffer, count), c.bytes.substr(0, count));
    EXPECT_EQ(size, static_cast<int64_t>(c.bytes.size()));
    // The handle reads the rest at its offsets.
    char last = 0;
    // An empty file has no last byte, and its size minus one would wrap round to a huge offset.
    if (!c.bytes.empty()) {
      EXPECT_EQ(pf::ReadFileAt(file, &last, 1, c.bytes.size() - 1), 1);
      EXPECT_EQ(last, c.bytes.back());
    }
    pf::CloseFile(file);
  }
}

// The refusals match those of OpenFile, and neither the count nor the size is written. Rows with
// error 0 leave the error code unchecked.
TEST_F(FilesTest, OpenReadingTheStartRefusesWhatOpenRefuses) {
  struct Case {
    const char* name;
    const char* path;
    int error;
  } cases[] = {
      {"folder", mRoot.c_str(), EISDIR},
      {"missing", "/nonexistent-lanthorn-folder/x", ENOENT},
      {"empty path", "", 0},
      {"no path", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[4];
    size_t count = 99;
    int64_t size = 7;
    // Cleared for each row, so a code left by the row before cannot pass for this one's.
    errno = 0;
    EXPECT_EQ(pf::OpenFileReadingStart(c.path, buffer, sizeof(buffer), count, size), pf::kInvalidFile);
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(count, 99u);
    EXPECT_EQ(size, 7);
  }
}

TEST_F(FilesTest, OpenRefusesWhatIsNotAnOpenableFile) {
  WriteAll(mRoot + "/exists", "x");
  struct Case {
    const char* name;
    std::string path;
    uint32_t mode;
  } cases[] = {
      {"missing without create", mRoot + "/missing", pf::kOpenRead},
      {"missing folder", mRoot + "/no/file", pf::kOpenWrite | pf::kOpenCreate},
      {"folder for reading", mRoot, pf::kOpenRead},
      {"folder for writing", mRoot, pf::kOpenWrite | pf::kOpenCreate | pf::kOpenTruncate},
      {"exclusive on an existing file", mRoot + "/exists",
       pf::kOpenWrite | pf::kOpenCreate | pf::kOpenExclusive},
      {"empty path", "", pf::kOpenRead},
  };
  for (const Case& c : cases) EXPECT_EQ(pf::OpenFile(c.path, c.mode), pf::kInvalidFile) << c.name;
  // The refused opens must have no side effect: the missing file was not created, and the existing
  // one keeps its byte.
  EXPECT_FALSE(pf::Exists(mRoot + "/missing"));
  EXPECT_EQ(ReadAll(mRoot + "/exists"), "x");
}

// The target is taken in the first call, so both files stay as they are. With a free name the file
// moves, and a missing source gives false.
TEST_F(FilesTest, RenameNoReplaceNeverOverwrites) {
  WriteAll(mRoot + "/a", "A");
  WriteAll(mRoot + "/b", "B");
  EXPECT_FALSE(pf::RenameNoReplace(mRoot + "/a", mRoot + "/b"));
  EXPECT_EQ(ReadAll(mRoot + "/b"), "B");
  EXPECT_TRUE(pf::RenameNoReplace(mRoot + "/a", mRoot + "/c"));
  EXPECT_FALSE(pf::Exists(mRoot + "/a"));
  EXPECT_EQ(ReadAll(mRoot + "/c"), "A");
  EXPECT_FALSE(pf::RenameNoReplace(mRoot + "/missing", mRoot + "/d"));
}

TEST_F(FilesTest, CopyFileCopiesBytesAndPermissionsWholeOrNotAtAll) {
  std::string bytes(200000, '\0');
  // 31 is odd, so the pattern runs through all 256 byte values, zero included. A copy that treated
  // the bytes as text would be noticed.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
  WriteAll(mRoot + "/source", bytes);
  sfs::permissions(mRoot + "/source",
                   sfs::perms::owner_read | sfs::perms::owner_write | sfs::perms::group_read);
  WriteAll(mRoot + "/taken", "old");

  EXPECT_TRUE(pf::CopyFile(mRoot + "/source", mRoot + "/copy", false));
  EXPECT_EQ(ReadAll(mRoot + "/copy"), bytes);
  EXPECT_EQ(sfs::status(mRoot + "/copy").permissions(), sfs::status(mRoot + "/source").permissions());
  // Without permission to overwrite, the existing target is left with its old text. The same call
  // with true replaces it in full.
  EXPECT_FALSE(pf::CopyFile(mRoot + "/source", mRoot + "/taken", false));
  EXPECT_EQ(ReadAll(mRoot + "/taken"), "old");
  EXPECT_TRUE(pf::CopyFile(mRoot + "/source", mRoot + "/taken", true));
  EXPECT_EQ(ReadAll(mRoot + "/taken"), bytes);
  EXPECT_FALSE(pf::CopyFile(mRoot + "/missing", mRoot + "/other", true));
  EXPECT_FALSE(pf::CopyFile(mRoot + "/source", mRoot + "/no/folder/copy", true));
  // The two failed copies must leave neither a target nor a temporary file in the folder.
  EXPECT_EQ(Names(mRoot), (std::set<std::string>{"source", "copy", "taken"}));
}

TEST_F(FilesTest, TempFilesAreNewPrivateAndDistinct) {
  std::string first;
  std::string second;
  // One folder is given with a slash at its end and one without. Both have to lead to names
  // directly under the folder.
  const pf::FileHandle a = pf::CreateTempFile(mRoot + "/", "work-", first);
  const pf::FileHandle b = pf::CreateTempFile(mRoot, "work-", second);
  ASSERT_NE(a, pf::kInvalidFile);
  ASSERT_NE(b, pf::kInvalidFile);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind(mRoot + "/work-", 0), 0u) << first;
  // The parts are the folder, one slash, the five characters of "work-" and a generated ending of
  // six characters.
  EXPECT_EQ(first.size(), mRoot.size() + 1 + 5 + 6);
  EXPECT_EQ(pf::GetFileSize(a), 0);
  // Reading and writing for the owner alone, so other users cannot open the file while it is being
  // filled.
  EXPECT_EQ(sfs::status(first).permissions(), sfs::perms::owner_read | sfs::perms::owner_write);
  EXPECT_EQ(pf::WriteFileAt(a, "abc", 3, 0), 3);
  pf::CloseFile(a);
  pf::CloseFile(b);
  std::string unused;
  EXPECT_EQ(pf::CreateTempFile(mRoot + "/missing", "x", unused), pf::kInvalidFile);
}

TEST_F(FilesTest, ReplaceFileSwapsTheWholeFileAndKeepsPermissions) {
  const std::string path = mRoot + "/level.lvl";
  EXPECT_TRUE(pf::ReplaceFile(path, "first", 5));  // a new file
  EXPECT_EQ(ReadAll(path), "first");
  // Adds group reading, which a newly made private file would not have. The check after the next
  // save shows that the permissions were carried over.
  sfs::permissions(path, sfs::perms::owner_read | sfs::perms::owner_write | sfs::perms::group_read);
  EXPECT_TRUE(pf::ReplaceFile(path, "second version", 14));
  EXPECT_EQ(ReadAll(path), "second version");
  EXPECT_EQ(sfs::status(path).permissions(),
            sfs::perms::owner_read | sfs::perms::owner_write | sfs::perms::group_read);
  // Null is accepted when the length is zero, and the file becomes empty. Null with a length of 3
  // is refused further down and changes nothing.
  EXPECT_TRUE(pf::ReplaceFile(path, nullptr, 0));
  EXPECT_EQ(ReadAll(path), "");

  // A link stays a link: the file it points to gets the bytes.
  sfs::create_symlink(path, mRoot + "/link.lvl");
  EXPECT_TRUE(pf::ReplaceFile(mRoot + "/link.lvl", "through the link", 16));
  EXPECT_TRUE(sfs::is_symlink(mRoot + "/link.lvl"));
  EXPECT_EQ(ReadAll(path), "through the link");

  // Failures leave everything as it was.
  sfs::create_directory(mRoot + "/folder");
  // The target of a save has to be a file; the folder is refused and must still be there
  // afterwards.
  EXPECT_FALSE(pf::ReplaceFile(mRoot + "/folder", "x", 1));
  EXPECT_TRUE(pf::IsDirectory(mRoot + "/folder"));
  EXPECT_FALSE(pf::ReplaceFile(mRoot + "/no/such/file", "x", 1));
  EXPECT_FALSE(pf::ReplaceFile(path, nullptr, 3));
  EXPECT_EQ(ReadAll(path), "through the link");
  // Neither the successful saves nor the refused ones may leave a temporary file in the folder.
  EXPECT_EQ(Names(mRoot), (std::set<std::string>{"level.lvl", "link.lvl", "folder"}));
}

// A save clears away leftovers named as a dot, the file's own name, another dot and six letters or
// digits. Anything that differs in one of these points has to stay.
TEST_F(FilesTest, ReplaceFileRemovesWhatKilledSavesOfThatFileLeftBehind) {
  const std::string path = mRoot + "/config.xml";
  WriteAll(path, "old");
  // New files of saves killed before their rename, and look-alikes that are
  // someone else's.
  for (const char* name : {".config.xml.Ab12cZ", ".config.xml.000000", ".config.xml.Ab12c", ".config.xml.Ab12cZ9",
                           ".config.xml.Ab-2cZ", ".other.xml.Ab12cZ", "config.xml.Ab12cZ"})
    WriteAll(mRoot + "/" + name, "partial");
  // "folder" has six letters, so the name fits the pattern exactly. It stays because it is not a
  // file.
  sfs::create_directory(mRoot + "/.config.xml.folder");
  ASSERT_TRUE(pf::ReplaceFile(path, "new", 3));
  EXPECT_EQ(ReadAll(path), "new");
  // Of the names written above, the ones ending in ".Ab12cZ" and ".000000" with the full hidden
  // prefix are gone, and the rest remain.
  EXPECT_EQ(Names(mRoot), (std::set<std::string>{"config.xml", ".config.xml.Ab12c", ".config.xml.Ab12cZ9",
                                                 ".config.xml.Ab-2cZ", ".other.xml.Ab12cZ", "config.xml.Ab12cZ",
                                                 ".config.xml.folder"}));
}

TEST_F(FilesTest, RemoveInterruptedReplacementsTakesOnlyThatFilesNewFiles) {
  const std::string path = mRoot + "/city.lv";
  WriteAll(path, "level");
  // New files of saves of city.lv killed before their rename, and
  // look-alikes that belong to others: wrong length, a character outside the
  // six letters and digits, another file's, not hidden, a folder.
  for (const char* name : {".city.lv.Ab12cZ", ".city.lv.000000", ".city.lv.Ab12c", ".city.lv.Ab12cZ9", ".city.lv.Ab-2cZ",
                           ".other.lv.Ab12cZ", "city.lv.Ab12cZ", ".city.lv.autosave"})
    WriteAll(mRoot + "/" + name, "partial");
  // Again a six-letter ending on a folder, so its kind and not its name is what keeps it.
  sfs::create_directory(mRoot + "/.city.lv.Folder");
  const std::set<std::string> kept{"city.lv",          ".city.lv.Ab12c",  ".city.lv.Ab12cZ9", ".city.lv.Ab-2cZ",
                                   ".other.lv.Ab12cZ", "city.lv.Ab12cZ",  ".city.lv.autosave", ".city.lv.Folder"};
  // Does the clearing without saving anything, so the level itself must come out unchanged.
  EXPECT_TRUE(pf::RemoveInterruptedReplacements(path));
  EXPECT_EQ(Names(mRoot), kept);
  EXPECT_EQ(ReadAll(path), "level");

  // Through a link, the new files of the file it points to; also when the
  // file itself is gone.
  sfs::create_symlink(path, mRoot + "/link.lv");
  WriteAll(mRoot + "/.city.lv.Qw34eR", "partial");
  // The leftover is named after city.lv and not after link.lv, so the link has to be resolved
  // before names are compared.
  EXPECT_TRUE(pf::RemoveInterruptedReplacements(mRoot + "/link.lv"));
  EXPECT_EQ(Names(mRoot).count(".city.lv.Qw34eR"), 0u);
  WriteAll(mRoot + "/.gone.lv.Qw34eR", "partial");
  // No gone.lv exists here. The leftover is found from the name in the path, so a save killed
  // before the first version was finished can be cleaned up too.
  EXPECT_TRUE(pf::RemoveInterruptedReplacements(mRoot + "/gone.lv"));
  EXPECT_EQ(Names(mRoot).count(".gone.lv.Qw34eR"), 0u);

  // Nothing to list: false, and nothing else happens.
  EXPECT_FALSE(pf::RemoveInterruptedReplacements(mRoot + "/no/such/city.lv"));
  EXPECT_FALSE(pf::RemoveInterruptedReplacements(""));
  // The path ends in a slash and so names no file whose leftovers could be looked for.
  EXPECT_FALSE(pf::RemoveInterruptedReplacements(mRoot + "/"));
}

// Saves of one file in quick succession, with saves killed in between.
TEST_F(FilesTest, ReplaceFileRemovesWhatAKilledSaveLeftSinceTheLastSave) {
  const std::string path = mRoot + "/config.xml";
  ASSERT_TRUE(pf::ReplaceFile(path, "one", 3));
  ASSERT_TRUE(pf::ReplaceFile(path, "two", 3));
  EXPECT_EQ(Names(mRoot), (std::set<std::string>{"config.xml"}));

  // This leftover appears after two saves of the same file have already succeeded. Having cleaned
  // up once must not stop a later save from looking again.
  WriteAll(mRoot + "/.config.xml.Qw34eR", "partial");
  ASSERT_TRUE(pf::ReplaceFile(path, "three", 5));
  EXPECT_EQ(ReadAll(path), "three");
  EXPECT_EQ(Names(mRoot), (std::set<std::string>{"config.xml"}));

  // Another file of the folder saved in between.
  ASSERT_TRUE(pf::ReplaceFile(mRoot + "/other.xml", "x", 1));
  WriteAll(mRoot + "/.config.xml.Zx98cV", "partial");
  ASSERT_TRUE(pf::ReplaceFile(path, "four", 4));
  EXPECT_EQ(ReadAll(path), "four");
  EXPECT_EQ(Names(mRoot), (std::set<std::string>{"config.xml", "other.xml"}));
}

TEST_F(FilesTest, ReplaceFileLeavesAReadOnlyFileAlone) {
  const std::string path = mRoot + "/config.xml";
  WriteAll(path, "kept");
  EXPECT_TRUE(pf::IsWritable(path));
  sfs::permissions(path, sfs::perms::owner_read | sfs::perms::group_read | sfs::perms::others_read);
  // Also when the process could write it anyway (as root does).
  EXPECT_FALSE(pf::IsWritable(path));
  // Putting a new file in place by renaming needs write permission on the folder and not on the
  // old file. The read-only state therefore has to be checked separately, or the file would be
  // replaced.
  EXPECT_FALSE(pf::ReplaceFile(path, "lost", 4));
  EXPECT_EQ(ReadAll(path), "kept");
  EXPECT_EQ(Names(mRoot), std::set<std::string>{"config.xml"});
  // A missing file does not count as writable, although ReplaceFile could create it.
  EXPECT_FALSE(pf::IsWritable(mRoot + "/missing"));
}

TEST_F(FilesTest, ReplaceFileTellsWhyItFailed) {
  WriteAll(mRoot + "/locked.lv", "kept");
  sfs::permissions(mRoot + "/locked.lv", sfs::perms::owner_read | sfs::perms::group_read);
  sfs::create_directory(mRoot + "/folder");
  const struct {
    const char* what;
    std::string path;
    int error;
  } cases[] = {
      {"a read-only file", mRoot + "/locked.lv", EACCES},
      {"a missing folder", mRoot + "/no/such/level.lv", ENOENT},
      {"a folder", mRoot + "/folder", EISDIR},
  };
  for (const auto& c : cases) {
    // Reset for each row, so a code left by an earlier failure cannot satisfy the check.
    pf::SetLastErrorCode(0);
    EXPECT_FALSE(pf::ReplaceFile(c.path, "lost", 4)) << c.what;
    EXPECT_EQ(pf::GetLastErrorCode(), c.error) << c.what << ": " << pf::GetErrorText(pf::GetLastErrorCode());
  }
  EXPECT_EQ(ReadAll(mRoot + "/locked.lv"), "kept");
  EXPECT_EQ(pf::GetErrorText(ENOSPC), "No space left on device");
}

// A write the system stops half-way (here: past the process's file size
// limit, as a full disk would) reports the write's own reason, not that of
// removing the new file afterwards.
TEST_F(FilesTest, ReplaceFileReportsTheReasonOfAWriteStoppedHalfWay) {
  const std::string path = mRoot + "/level.lv";
  WriteAll(path, "old");
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // By default this signal ends the process. When it is ignored, the write past the limit fails
  // with EFBIG instead, which is the error under test.
  const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // Lowers the soft limit alone. The hard limit stays, so the old value can be restored without
  // special rights.
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // 64 bytes against a limit of 16: the first 16 fit, and the write is then stopped with part of
  // the new file on disk.
  const std::string bytes(64, 'x');
  const bool replaced = pf::ReplaceFile(path, bytes.data(), bytes.size());
  // Read at once, before the calls that restore the limit and the signal can change the error
  // code.
  const int error = pf::GetLastErrorCode();
  // Restored before any check runs, since a failure message written to a file could run into the
  // limit as well.
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(error, EFBIG) << pf::GetErrorText(error);
  EXPECT_EQ(ReadAll(path), "old");
  // The partly written file has to be removed, with the old level still in place under its name.
  EXPECT_EQ(Names(mRoot), std::set<std::string>{"level.lv"});
}

TEST(AddressSpace, CommittedPagesHoldDataAndDecommittedOnesReadAsZeroWhenCommittedAgain) {
  const size_t page = pf::GetPageSize();
  const size_t size = size_t{1} << 30;  // far more than the test ever touches
  char* base = static_cast<char*>(pf::ReserveAddressSpace(size));
  ASSERT_NE(base, nullptr);
  // The reservation starts on a page boundary, so offsets in whole pages from it are valid
  // addresses for committing.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % page, 0u);

  char* middle = base + size / 2;
  // Commits two pages in the middle of the range, which shows that pages can be used without
  // committing those before them.
  ASSERT_TRUE(pf::CommitAddressSpace(middle, 2 * page));
  EXPECT_EQ(middle[0], 0);
  std::memset(middle, 0x5A, 2 * page);
  EXPECT_EQ(middle[2 * page - 1], 0x5A);

  // Gives back the first of the two pages only, so the second can show that its neighbour's loss
  // did not touch it.
  ASSERT_TRUE(pf::DecommitAddressSpace(middle, page));
  EXPECT_EQ(middle[page], 0x5A);  // the second page keeps its data
  ASSERT_TRUE(pf::CommitAddressSpace(middle, page));
  // The page held 0x5A before. Reading zero at both its ends shows that committing again gives
  // fresh memory and not the old contents.
  EXPECT_EQ(middle[0], 0);
  EXPECT_EQ(middle[page - 1], 0);
  pf::ReleaseAddressSpace(base, size);
}

TEST(AddressSpace, PagesNeverCommittedCannotBeTouched) {
  // In this style the child process runs the test binary again from the start instead of
  // continuing from a fork, which is the more reliable way when other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const size_t page = pf::GetPageSize();
  // Volatile keeps the compiler from dropping the writes below, whose values are not read again.
  // Without them nothing would touch the pages.
  volatile char* base = static_cast<char*>(pf::ReserveAddressSpace(16 * page));
  ASSERT_NE(base, nullptr);
  ASSERT_TRUE(pf::CommitAddressSpace(const_cast<char*>(base), page));
  base[0] = 1;
  // The write happens in a child process, so the test itself goes on. The empty pattern accepts
  // any message, as only the death matters.
  EXPECT_DEATH(base[page] = 1, "");
  ASSERT_TRUE(pf::DecommitAddressSpace(const_cast<char*>(base), page));
  // This page was writable a moment ago. Decommitting has to take away access as well as the
  // contents.
  EXPECT_DEATH(base[0] = 1, "");
  pf::ReleaseAddressSpace(const_cast<char*>(base), 16 * page);
}

TEST(AddressSpace, DiscardedPagesStayUsable) {
  const size_t page = pf::GetPageSize();
  char* base = static_cast<char*>(pf::ReserveAddressSpace(8 * page));
  ASSERT_NE(base, nullptr);
  ASSERT_TRUE(pf::CommitAddressSpace(base, 4 * page));
  std::memset(base, 0x33, 4 * page);
  // Unlike decommitting, discarding leaves the pages accessible, so the reads and writes that
  // follow need no new commit.
  EXPECT_TRUE(pf::DiscardPages(base, 4 * page));
  // The contents are gone or not, whatever the system chose; the pages take
  // new data either way.
  EXPECT_TRUE(base[0] == 0x33 || base[0] == 0);
  base[page] = 0x44;
  EXPECT_EQ(base[page], 0x44);
  pf::ReleaseAddressSpace(base, 8 * page);
}

TEST(AddressSpace, LargePagesAreAdvisedOnlyWhereABlockHoldsAWholeOne) {
  // A null block is refused even though the size given would hold several large pages.
  EXPECT_FALSE(pf::AdviseLargePages(nullptr, 4 * pf::kLargePageSize));
  // Three large pages of address space hold two whole ones wherever they
  // start; a block short of a large page holds none.
  const size_t size = 3 * pf::kLargePageSize;
  std::vector<char> block(size, 0x21);
  // One byte short of a large page, so no whole one can fit wherever the block starts.
  EXPECT_FALSE(pf::AdviseLargePages(block.data(), pf::kLargePageSize - 1));
  const bool advised = pf::AdviseLargePages(block.data(), size);
  // A system without large pages refuses the hint; the memory is the same.
  if (std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled")) EXPECT_TRUE(advised);
  // Advice must not change the contents, so both ends are checked for the fill value, and a later
  // write has to hold too.
  EXPECT_EQ(block[0], 0x21);
  EXPECT_EQ(block[size - 1], 0x21);
  block[pf::kLargePageSize + 5] = 0x42;
  EXPECT_EQ(block[pf::kLargePageSize + 5], 0x42);
}

TEST(AddressSpace, SizesThatAreNotWholePagesAreRefused) {
  // Zero is a multiple of the page size but still reserves nothing, so it is refused like a size
  // of one page and one byte.
  EXPECT_EQ(pf::ReserveAddressSpace(0), nullptr);
  EXPECT_EQ(pf::ReserveAddressSpace(pf::GetPageSize() + 1), nullptr);
}

TEST_F(FilesTest, ReadOnlySwitchingTakesAndGivesBackWritePermission) {
  const std::string path = mRoot + "/entry.bin";
  WriteAll(path, "x");
  ASSERT_TRUE(pf::SetReadOnly(path, true));
  // The mask keeps the write bits of owner, group and others. All three have to be gone, not just
  // the owner's.
  EXPECT_EQ(sfs::status(path).permissions() & sfs::perms::all & (sfs::perms::owner_write | sfs::perms::group_write |
                                                                 sfs::perms::others_write),
            sfs::perms::none);
  EXPECT_FALSE(pf::IsWritable(path));
  ASSERT_TRUE(pf::SetReadOnly(path, false));
  // At least the owner must get write permission back. Whether group and others do is not checked
  // here.
  EXPECT_TRUE(pf::IsWritable(path));
  EXPECT_FALSE(pf::SetReadOnly(mRoot + "/missing", true));
}

TEST_F(FilesTest, ModificationTimeHasNanosecondsSince1970) {
  const std::string path = mRoot + "/stamp.bin";
  WriteAll(path, "x");
  sfs::last_write_time(path, sfs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(
                                 1700000000))) + std::chrono::nanoseconds(123456700));
  int64_t time = 0;
  ASSERT_TRUE(pf::GetModificationTime(path, time));
  // 1700000000 seconds make 1700000000000000000 nanoseconds, and the added 123456700 appear
  // unchanged in the last digits. A result cut to whole seconds or microseconds would fail.
  EXPECT_EQ(time, 1700000000123456700LL);
  EXPECT_FALSE(pf::GetModificationTime(mRoot + "/missing", time));
}

// None of these paths needs to exist, as the result is worked out from the text. In "/a/./b/../c"
// the single dot is dropped and the double dot takes "b" away, leaving "/a/c"; above the root
// there is nothing to take away.
TEST_F(FilesTest, AbsolutePathsResolveDotsByName) {
  // Relative input is joined to the working directory, so the expected value is built from the
  // directory at run time.
  const std::string current = pf::GetCurrentDirectory();
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"/a/./b/../c", "/a/c"},
      {"/a//b/", "/a/b"},
      {"/..", "/"},
      {"cache/tex", current + "/cache/tex"},
  };
  for (const Case& c : cases) EXPECT_EQ(pf::MakeAbsolutePath(c.in), c.out) << c.in;
}

// ---------------------------------------------------------------------------
// Advisory locks and private folders

TEST_F(FilesTest, SharedLocksLiveTogetherAndAnExclusiveOneWaitsForNone) {
  const std::string path = mRoot + "/level.lv";
  WriteAll(path, "x");
  // The file is opened twice because the lock belongs to the open handle. Two handles of one
  // process can therefore stand in each other's way, and no second process is needed.
  const pf::FileHandle first = pf::OpenFile(path, pf::kOpenRead);
  const pf::FileHandle second = pf::OpenFile(path, pf::kOpenRead);
  ASSERT_NE(first, pf::kInvalidFile);
  ASSERT_NE(second, pf::kInvalidFile);
  EXPECT_TRUE(pf::LockFile(first, false));
  EXPECT_TRUE(pf::LockFile(second, false));
  EXPECT_TRUE(pf::UnlockFile(second));
  // LockFile gives false at once instead of waiting, so the caller has to decide whether to try
  // again.
  EXPECT_FALSE(pf::LockFile(second, true));  // the first still holds its shared lock
  EXPECT_TRUE(pf::UnlockFile(first));
  // With the last shared lock gone the exclusive one is granted, and it in turn keeps out the
  // shared lock tried next.
  EXPECT_TRUE(pf::LockFile(second, true));
  EXPECT_FALSE(pf::LockFile(first, false));
  EXPECT_FALSE(pf::LockFile(pf::kInvalidFile, false));
  pf::CloseFile(first);
  pf::CloseFile(second);
}

TEST_F(FilesTest, PrivateDirectoryIsMadeForThisUserAloneAndRefusedOtherwise) {
  const std::string folder = mRoot + "/a/b/backups";
  // The parents "a" and "a/b" are missing too and are made on the way.
  ASSERT_TRUE(pf::MakePrivateDirectory(folder));
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type. What remains must be full access
  // for the owner and none for anyone else.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(pf::MakePrivateDirectory(folder));  // already there: fine

  // Ours, but open to group and others: refused and left as it is.
  const std::string open = mRoot + "/open";
  sfs::create_directory(open);
  // Set with chmod because the mode of a newly made folder is cut down by the process's umask, so
  // the open permissions could not be relied on.
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  EXPECT_FALSE(pf::MakePrivateDirectory(open));
  ASSERT_EQ(stat(open.c_str(), &info), 0);
  // The folder is not tightened quietly: a refusal changes nothing, and the caller learns that it
  // was open.
  EXPECT_EQ(info.st_mode & 0777, 0777u);

  WriteAll(mRoot + "/file", "x");
  EXPECT_FALSE(pf::MakePrivateDirectory(mRoot + "/file"));
  sfs::create_directory_symlink(folder, mRoot + "/link");
  // The link leads to a folder that was accepted above, so it is refused for being a link and not
  // for where it leads.
  EXPECT_FALSE(pf::MakePrivateDirectory(mRoot + "/link"));
  // Giving a folder to another owner needs root, so the check for foreign folders runs only then.
  if (geteuid() == 0) {
    const std::string foreign = mRoot + "/foreign";
    sfs::create_directory(foreign);
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(pf::MakePrivateDirectory(foreign));
  }
}
