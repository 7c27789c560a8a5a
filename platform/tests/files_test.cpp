// Working directory, program location, temp and data folders, and the small
// file operations.
#include "platform/files.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace pf = platform::files;
using lanthorn::test::ScopedEnv;

namespace {

// A fresh folder under the temp folder, removed with what the test left in it.
class FilesTest : public testing::Test {
 protected:
  lanthorn::test::ScopedTempDir mDir{"lanthorn-files"};
  const std::string mRoot = mDir.path().string();
};

}  // namespace

TEST_F(FilesTest, CurrentDirectoryCanBeChangedAndRestored) {
  const std::string before = pf::GetCurrentDirectory();
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(pf::SetCurrentDirectory(mRoot));
  char resolved[4096];
  ASSERT_NE(realpath(mRoot.c_str(), resolved), nullptr);
  EXPECT_EQ(pf::GetCurrentDirectory(), resolved);
  EXPECT_TRUE(pf::SetCurrentDirectory(before));
  EXPECT_EQ(pf::GetCurrentDirectory(), before);
  EXPECT_FALSE(pf::SetCurrentDirectory(mRoot + "/missing"));
  EXPECT_EQ(pf::GetCurrentDirectory(), before);
}

TEST(Files, ExecutablePathAndFolderNameThisProgram) {
  const std::string path = pf::GetExecutablePath();
  const std::string folder = pf::GetExecutableFolder();
  EXPECT_EQ(path, folder + "/platform_tests");
  EXPECT_TRUE(pf::IsDirectory(folder));
  EXPECT_TRUE(pf::Exists(path));
}

TEST(Files, TempFolderFollowsTmpdir) {
  {
    ScopedEnv tmpdir("TMPDIR", "/var/tmp/");
    EXPECT_EQ(pf::GetTempFolder(), "/var/tmp");
  }
  ScopedEnv tmpdir("TMPDIR", nullptr);
  EXPECT_EQ(pf::GetTempFolder(), "/tmp");
}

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
  EXPECT_FALSE(pf::MakeDirectories(mRoot + "/plain/below"));
}
