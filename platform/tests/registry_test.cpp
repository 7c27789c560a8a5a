// The current user's registry kept in an XML file under $XDG_CONFIG_HOME.
#include "platform/registry.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace reg = platform::registry;
using lanthorn::test::ReadAll;
using lanthorn::test::ScopedEnv;
using lanthorn::test::WriteAll;
using reg::Status;

namespace {

// Checks the registry store both through its calls and through the raw bytes of its XML file. In
// the fixture tests XDG_CONFIG_HOME points into a fresh folder, so what SetString stores lands in
// mStore, where GetString or ReadAll can read it back; WriteStore plants bytes there first when a
// test needs a given file. This works because the store's path follows the environment at the time
// of the call, so a test can move the registry by changing a variable. The two plain tests leave
// the environment alone and look at the one their process was given.
constexpr const char* kKey = "Software\\Hollenby\\Lanthorn";

// A registry of its own for each test: $XDG_CONFIG_HOME points into a fresh
// temporary folder.
class RegistryTest : public testing::Test {
 protected:
  // The order of these members matters: mConfigHome and mStore are both built from the path of
  // mDir, so mDir has to come first. Destruction runs the other way, so mConfigHome ends while the
  // folder object still exists.
  lanthorn::test::ScopedTempDir mDir{"lanthorn-registry"};
  ScopedEnv mConfigHome{"XDG_CONFIG_HOME", mDir.path().c_str()};
  const std::string mStore = (mDir.path() / "hollenby" / "registry.xml").string();

  // Puts bytes in the store's place without going through the registry. A fresh folder has no
  // "hollenby" in it, so that is created first; create_directories accepts one that exists, so a
  // test may call this repeatedly.
  void WriteStore(const std::string& bytes) {
    std::filesystem::create_directories(mDir.path() / "hollenby");
    WriteAll(mStore, bytes);
  }
};

}  // namespace

// A test that stores a value without a registry of its own writes into its
// run's folder, never into the registry of the user who runs the tests.
TEST(TestRunRegistry, LiesInTheRunsOwnFolder) {
  const char* home = std::getenv("LANTHORN_TEST_HOME");
  ASSERT_NE(home, nullptr);
  // The std::string on the right makes this compare characters; two plain pointers would be
  // compared by address.
  EXPECT_EQ(std::getenv("HOME"), std::string(home));
  EXPECT_EQ(reg::GetStorePath(), (std::filesystem::path(home) / ".config" / "hollenby" / "registry.xml").string());
}

// Every test process has a home, caches, a temporary folder and a working
// folder of its run's own (tests/support/test_main.cpp), all in one folder.
TEST(TestRunHome, HomeCachesTemporaryAndWorkingFolderAreTheRunsOwn) {
  const char* home = std::getenv("LANTHORN_TEST_HOME");
  ASSERT_NE(home, nullptr);
  // The run's folder is the parent of its home: a home of /tmp/run/home gives the root /tmp/run
  // and an expected TMPDIR of /tmp/run/tmp.
  const std::filesystem::path root = std::filesystem::path(home).parent_path();
  const std::pair<const char*, std::filesystem::path> expected[] = {
      {"HOME", root / "home"},
      {"XDG_CONFIG_HOME", root / "home" / ".config"},
      {"XDG_CACHE_HOME", root / "home" / ".cache"},
      {"XDG_DATA_HOME", root / "home" / ".local" / "share"},
      {"TMPDIR", root / "tmp"},
  };
  for (const auto& [name, path] : expected) {
    const char* value = std::getenv(name);
    // Must stop the test on null, because the next line builds a path from the pointer.
    ASSERT_NE(value, nullptr) << name;
    EXPECT_EQ(std::filesystem::path(value), path) << name;
    EXPECT_TRUE(std::filesystem::is_directory(path)) << name;
  }
  // The working folder is reported with symbolic links resolved, so the expected path is resolved
  // too. canonical throws if the folder does not exist.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(root / "work"));
}

TEST_F(RegistryTest, StorePathFollowsXdgConfigHomeOrHome) {
  EXPECT_EQ(reg::GetStorePath(), mStore);
  {
    // The paths are compared as text, so a trailing slash must not leave a double slash in the
    // result.
    ScopedEnv trailing("XDG_CONFIG_HOME", (mDir.path().string() + "/").c_str());
    EXPECT_EQ(reg::GetStorePath(), mStore);
  }
  ScopedEnv home("HOME", "/home/someone");
  // Unset, empty and relative settings all fall back to .config under HOME. The cast gives the
  // list a single element type; a bare nullptr beside string literals would not compile here.
  for (const char* config : {static_cast<const char*>(nullptr), "", "relative/config"}) {
    ScopedEnv unset("XDG_CONFIG_HOME", config);
    EXPECT_EQ(reg::GetStorePath(), "/home/someone/.config/hollenby/registry.xml")
        << (config ? config : "(unset)");
  }
}

TEST_F(RegistryTest, StoredStringsReadBackExactly) {
  // Values that XML handling easily alters: blanks at the ends, line ends and tabs, which a parser
  // turns into spaces in an attribute unless they are escaped, markup characters and multi-byte
  // UTF-8.
  const std::string values[] = {"/opt/orvane",
                                "",
                                " spaced ",
                                " ",
                                "two\r\nlines\tand tab",
                                "<&>\"'",
                                "\xC3\x9C"
                                "nicode \xE2\x98\x83"};
  for (const std::string& stored : values) {
    std::string error;
    ASSERT_EQ(reg::SetString(kKey, "Path", stored, &error), Status::kOk) << error;
    // Starts with other text so that the empty value has to be really written; a string left
    // untouched would otherwise pass for it.
    std::string read = "unchanged";
    ASSERT_EQ(reg::GetString(kKey, "Path", read, &error), Status::kOk) << error;
    EXPECT_EQ(read, stored);
  }
}

TEST_F(RegistryTest, WritesOneUtf8XmlFileWithNestedKeys) {
  // Neither the folder nor the file is there yet, so the first SetString has to create both.
  ASSERT_FALSE(std::filesystem::exists(mDir.path() / "hollenby"));
  ASSERT_EQ(reg::SetString(kKey, "Path", "/opt/orvane"), Status::kOk);
  ASSERT_EQ(reg::SetString(kKey, "OrvaneConfigPath", "/opt/orvane/config"), Status::kOk);
  // Comparing the whole file pins the layout as well: the three parts of kKey become three nested
  // key elements, and the second store joins the same innermost key, after the first value.
  EXPECT_EQ(ReadAll(mStore),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<registry>\n"
            "\t<key name=\"Software\">\n"
            "\t\t<key name=\"Hollenby\">\n"
            "\t\t\t<key name=\"Lanthorn\">\n"
            "\t\t\t\t<value name=\"Path\" data=\"/opt/orvane\" />\n"
            "\t\t\t\t<value name=\"OrvaneConfigPath\" data=\"/opt/orvane/config\" />\n"
            "\t\t\t</key>\n"
            "\t\t</key>\n"
            "\t</key>\n"
            "</registry>\n");
}

TEST_F(RegistryTest, KeysAndNamesIgnoreCaseAndEmptyPathParts) {
  ASSERT_EQ(reg::SetString(kKey, "Path", "/first"), Status::kOk);
  ASSERT_EQ(reg::SetString("software\\HOLLENBY\\lanthorn\\", "PATH", "/second"), Status::kOk);
  std::string value;
  // The leading and the doubled backslash yield empty parts. Skipping them leaves the same three
  // names as in kKey.
  ASSERT_EQ(reg::GetString("\\Software\\\\Hollenby\\Lanthorn", "path", value), Status::kOk);
  EXPECT_EQ(value, "/second");
  // One key and one value, spelled as first written.
  const std::string bytes = ReadAll(mStore);
  EXPECT_NE(bytes.find("<value name=\"Path\" data=\"/second\""), std::string::npos) << bytes;
  // This search does respect case, so it would find a second value or a renamed one.
  EXPECT_EQ(bytes.find("PATH"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("HOLLENBY"), std::string::npos) << bytes;
}

TEST_F(RegistryTest, WritingOneValueKeepsEverythingElseInTheFile) {
  // kKey shares its first part with the planted Software\Other, so the new value goes in next to
  // data that must survive.
  WriteStore(
      "<?xml version=\"1.0\"?>\n"
      "<!-- written by hand -->\n"
      "<registry note=\"mine\">\n"
      "\t<key name=\"Software\"><key name=\"Other\"><value name=\"Size\" data=\"12\"/></key></key>\n"
      "\t<comment>kept</comment>\n"
      "</registry>\n");
  ASSERT_EQ(reg::SetString(kKey, "Path", "/opt/orvane"), Status::kOk);
  std::string value;
  ASSERT_EQ(reg::GetString("Software\\Other", "Size", value), Status::kOk);
  EXPECT_EQ(value, "12");
  ASSERT_EQ(reg::GetString(kKey, "Path", value), Status::kOk);
  EXPECT_EQ(value, "/opt/orvane");
  const std::string bytes = ReadAll(mStore);
  // Looks for fragments only, since what has to survive is the content and not its exact layout.
  EXPECT_NE(bytes.find("note=\"mine\""), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("<comment>kept</comment>"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("<!-- written by hand -->"), std::string::npos) << bytes;
}

TEST_F(RegistryTest, MissingFileKeyOrValueAreToldApart) {
  std::string value = "unchanged";
  std::string error;
  // A file that does not exist counts as a missing key; an existing but empty one is kUnreadable,
  // as a later test shows.
  EXPECT_EQ(reg::GetString(kKey, "Path", value, &error), Status::kNoKey);
  EXPECT_NE(error.find(kKey), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(mStore)) << "reading must not create the file";

  ASSERT_EQ(reg::SetString(kKey, "Path", "/opt/orvane"), Status::kOk);
  EXPECT_EQ(reg::GetString("Software\\Hollenby\\Other", "Path", value, &error), Status::kNoKey);
  EXPECT_EQ(reg::GetString(kKey, "OrvaneConfigPath", value, &error), Status::kNoValue);
  EXPECT_NE(error.find("OrvaneConfigPath"), std::string::npos) << error;
  // Holds for all three failed reads above, since the same string went through each of them.
  EXPECT_EQ(value, "unchanged");
}

TEST_F(RegistryTest, UnreadableFileGivesClearErrorAndIsNeverOverwritten) {
  const char* contents[] = {
      "",                                                    // empty
      "<registry><key name=\"Software\">",                   // cut short
      "not xml at all",                                      //
      "<?xml version=\"1.0\"?><settings><a/></settings>\n",  // someone else's file
  };
  for (const char* bytes : contents) {
    SCOPED_TRACE(bytes);
    WriteStore(bytes);
    std::string value;
    std::string error;
    EXPECT_EQ(reg::GetString(kKey, "Path", value, &error), Status::kUnreadable);
    EXPECT_NE(error.find(mStore), std::string::npos) << error;
    // Without this, a message left by GetString could pass for the one SetString has to give.
    error.clear();
    EXPECT_EQ(reg::SetString(kKey, "Path", "/opt/orvane", &error), Status::kUnreadable);
    EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
    EXPECT_EQ(ReadAll(mStore), bytes);
  }
}

TEST_F(RegistryTest, FailedWriteReportsIt) {
  // A file where the registry's folder should be.
  WriteAll(mDir.path() / "hollenby", "in the way");
  std::string error;
  // A plain file in the folder's place leaves nowhere to create the store. That counts as a failed
  // write, not as an unreadable store.
  EXPECT_EQ(reg::SetString(kKey, "Path", "/opt/orvane", &error), Status::kWriteFailed);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadAll(mDir.path() / "hollenby"), "in the way");
}

// A reader that keeps a value compares revisions to learn whether the store
// may have changed: every store of this process, a store somewhere else and
// a file written by another program each give a new one; reading does not.
TEST_F(RegistryTest, RevisionChangesWithEveryStoreTheStoresPlaceAndItsFile) {
  const reg::Revision empty = reg::GetRevision();
  EXPECT_EQ(empty.path, mStore);
  // -1 stands for a store file that does not exist yet.
  EXPECT_EQ(empty.modified, -1);

  ASSERT_EQ(reg::SetString(kKey, "Path", "/one"), Status::kOk);
  const reg::Revision first = reg::GetRevision();
  EXPECT_NE(first, empty);
  // Faster than the file system's clock may tick.
  ASSERT_EQ(reg::SetString(kKey, "Path", "/two"), Status::kOk);
  const reg::Revision second = reg::GetRevision();
  // Both values have four characters, so the file's size cannot tell the two stores apart, and its
  // time may not either.
  EXPECT_NE(second, first);
  std::string value;
  ASSERT_EQ(reg::GetString(kKey, "Path", value), Status::kOk);
  EXPECT_EQ(reg::GetRevision(), second);

  // Another program rewrites the file.
  const auto written = std::filesystem::last_write_time(mStore);
  WriteStore(ReadAll(mStore));
  // Set explicitly to one second later, so the time differs even where the file system's clock is
  // coarse.
  std::filesystem::last_write_time(mStore, written + std::chrono::seconds(1));
  const reg::Revision outside = reg::GetRevision();
  EXPECT_NE(outside, second);
  // WriteStore bypasses SetString, so the count of writes stays and only the file itself can
  // reveal the change.
  EXPECT_EQ(outside.writes, second.writes);

  lanthorn::test::ScopedTempDir elsewhere("lanthorn-registry-elsewhere");
  ScopedEnv moved("XDG_CONFIG_HOME", elsewhere.path().c_str());
  // The new folder holds no store yet; the revision still has to follow the move.
  EXPECT_NE(reg::GetRevision(), outside);
  EXPECT_EQ(reg::GetRevision().path, (elsewhere.path() / "hollenby" / "registry.xml").string());
}
