// The plug-in list of a level file that need not be the open one: read from
// and written to that file only, the open level's list and file untouched,
// and a file that cannot be read or replaced reported and left as it was.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Solution/Solution.h"
#include "levelObjectFixture.h"
#include "testSupport.h"

namespace fs = std::filesystem;

namespace level_plugin_files_test {

using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;

const std::string kLevelWithPlugins =
    "<?xml version=\"1.0\"?>\n<level>\n\t<version value=\"1.0\" />\n\t<solution name=\"x\" />\n\t<plugins>\n"
    "\t\t<plugin name=\"old.dle\" />\n\t</plugins>\n\t<objects />\n</level>\n";

class LevelPluginFiles : public lanthorn::test::LevelObjectFixture {
 protected:
  LevelPluginFiles() {
    WriteAll(mOpen, kLevelWithPlugins);
    mLevel.SetLevelPath(wxString::FromUTF8(mOpen.string()));
    mLevel.SetPluginNames({"open.dle"});
  }
  static wxString Path(const fs::path& path) { return wxString::FromUTF8(path.string()); }

  // Naming a level path moves the working directory into the temporary folder.
  lanthorn::test::ScopedWorkingDirectory mCwd{fs::current_path()};
  lanthorn::test::ScopedTempDir mDir{"lanthorn-level-plugins"};
  CSolution mSolution;
  fs::path mOpen = mDir.path() / "open.lv";
  fs::path mOther = mDir.path() / "other" / "open.lv";
};

TEST_F(LevelPluginFiles, AnotherLevelsListIsReadAndWrittenInItsOwnFile) {
  fs::create_directories(mOther.parent_path());
  WriteAll(mOther, kLevelWithPlugins);
  std::vector<wxString> names{"stale.dle"};
  ASSERT_TRUE(mLevel.LoadPlugins(Path(mOther), names)) << Entries();
  EXPECT_EQ(names, std::vector<wxString>{"old.dle"});

  ASSERT_TRUE(mLevel.SavePlugins(Path(mOther), {"a.dle", "b.dle"})) << Entries();
  std::string expected = kLevelWithPlugins;
  expected.replace(expected.find("\t\t<plugin name=\"old.dle\" />\n"), 28,
                   "\t\t<plugin name=\"a.dle\" />\n\t\t<plugin name=\"b.dle\" />\n");
  EXPECT_EQ(ReadAll(mOther), expected);
  EXPECT_EQ(ReadAll(mOpen), kLevelWithPlugins);
  EXPECT_EQ(mLevel.GetPluginNames(), std::vector<wxString>{"open.dle"});
  EXPECT_EQ(mLevel.GetLevelFullPath(), Path(mOpen));
  EXPECT_EQ(mSolution.GetLevelFileLock(), platform::files::kInvalidFile);
}

TEST_F(LevelPluginFiles, AFileThatCannotBeReadOrReplacedIsReportedAndKept) {
  const struct {
    const char* name;
    std::string content;  // empty: no file
    bool readOnly;
    bool loads;
    wxString error;
  } cases[] = {
      // The parser's description follows the file name.
      {"missing", "", false, false, "LOAD : CANNOT OPEN FILE open.lv !!! "},
      {"not XML", "<level>", false, false, "LOAD : CANNOT OPEN FILE open.lv !!! "},
      // The failure names the file and the system's reason.
      {"read-only", kLevelWithPlugins, true, true,
       "SAVE PLUGINS: CANNOT CREATE FILE!!! (" + Path(mOther) + ": Permission denied)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(mOther.parent_path());
    fs::create_directories(mOther.parent_path());
    if (!c.content.empty()) WriteAll(mOther, c.content);
    if (c.readOnly) fs::permissions(mOther, fs::perms::owner_read);
    mLog.Clear();
    std::vector<wxString> names{"kept.dle"};
    EXPECT_EQ(mLevel.LoadPlugins(Path(mOther), names), c.loads);
    EXPECT_EQ(names, c.loads ? std::vector<wxString>{"old.dle"} : std::vector<wxString>{"kept.dle"});
    EXPECT_FALSE(mLevel.SavePlugins(Path(mOther), {"new.dle"}));
    bool reported = false;
    for (const SLogEntry* entry : mLog.GetEntries())
      reported = reported || (entry->m_kind == SLogEntry::KIND_ERROR && entry->m_text.StartsWith(c.error));
    EXPECT_TRUE(reported) << Entries();
    EXPECT_EQ(fs::exists(mOther) ? ReadAll(mOther) : std::string(), c.content);
    EXPECT_EQ(ReadAll(mOpen), kLevelWithPlugins);
  }
}

}  // namespace level_plugin_files_test
