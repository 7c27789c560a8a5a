// The solution-wide exports: the game-objects data with its guard against a
// second run, libraries sharing an export file, the header copy that leaves
// unchanged headers alone, the level-by-level drivers, and the batch switches
// of the built editor on the sample solution.
#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "Solution/HeadersFolderSink.h"
#include "Solution/Solution.h"
#include "childProcess.h"
#include "levelObjectFixture.h"
#include "messageBoxes.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace fs = std::filesystem;
using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;

namespace {

const fs::path kExportData = fs::path(LANTHORN_TEST_DATA_DIR);
// The two parent_path() calls drop the last two parts of the data folder: for /r/a/b the samples
// are looked for in /r/samples. The build's path must not end in a slash, since one call would
// then remove just that slash.
const fs::path kExportSamples = kExportData.parent_path().parent_path() / "samples";

class SolutionExportTest : public lanthorn::test::LevelObjectFixture {
 protected:
  // The current directory is read before a test has loaded anything, so the folder put back at the
  // end is the one the test program was in when the fixture was built.
  SolutionExportTest() : mWorkingDirectory(fs::current_path()) {
    SLibraryFiles files;
    files.builtinFolder = wxString::FromUTF8(kExportSamples.string());
    mObjects.SetLibraryFiles(files);
  }
  // Members go in reverse order of declaration, so mDir would be gone before mSolution's own
  // destructor ran. Closing here ends the solution while its folder and the base fixture's
  // managers still exist.
  ~SolutionExportTest() override { mSolution.Close(); }

  // Opens a copy of the sample solution, which the exports may write into.
  fs::path OpenSample() {
    // Meant to be called once per test: copying onto a "harbour" folder that already holds the
    // files throws, because no overwrite option is given.
    const fs::path copy = mDir.path() / "harbour";
    fs::copy(kExportSamples, copy, fs::copy_options::recursive);
    // An ASSERT cannot be used in a function that returns a value, so a failed open is recorded
    // together with the log and the test runs on with the returned path.
    EXPECT_TRUE(mSolution.Open(wxString::FromUTF8((copy / "harbour.lvs").string()))) << Entries();
    return copy;
  }

  // Loading levels moves the working directory; it comes back afterwards.
  lanthorn::test::ScopedWorkingDirectory mWorkingDirectory;
  // Its place matters: mSolution comes after mWorkingDirectory and before mDir, so the working
  // directory is put back last, once the temporary folder and the solution are gone.
  CSolution mSolution;
  lanthorn::test::ScopedTempDir mDir{"lanthorn-solution-export"};
};

// One call has to write two files, the templates and the locations, and both are compared byte for
// byte. The last check makes sure the running flag is cleared afterwards; left set, it would turn
// away the next export.
TEST_F(SolutionExportTest, GameObjectsLibraryOfTheSampleIsTheGoldenFile) {
  const fs::path sample = OpenSample();
  EXPECT_TRUE(mSolution.ExportGameObjectsLibrary()) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "*** Export Game Objects Library ..."), 1);
  EXPECT_EQ(ReadAll(sample / "export" / "harbour.gol"), ReadAll(kExportData / "exports" / "harbour.gol"));
  EXPECT_EQ(ReadAll(sample / "export" / "locations.bin"), ReadAll(kExportData / "exports" / "locations.bin"));
  EXPECT_FALSE(mSolution.IsExporting());
}

// A second export started while one runs (from a message box the first one
// shows) returns at once.
struct SNestedExport {
  // Runs inside the outer export, which waits for the answer. It is static because the presenter
  // is a plain function pointer, and the test's record comes back through user. If several boxes
  // appear, the fields keep what the last one saw, while calls counts them.
  static platform::dialogs::Answer Present(const platform::dialogs::MessageBoxRequest&, void* user) {
    SNestedExport* nested = static_cast<SNestedExport*>(user);
    nested->exporting = nested->solution->IsExporting();
    nested->answered = nested->solution->ExportGameObjectsData(false);
    nested->fileExisted = fs::exists(nested->file);
    ++nested->calls;
    return platform::dialogs::Answer::Ok;
  }
  CSolution* solution = nullptr;
  fs::path file;
  // The three flags start as the opposite of what the test expects (true, false, false), so a
  // presenter that never ran cannot pass for a guard that worked.
  bool exporting = false;
  bool answered = true;
  bool fileExisted = true;
  int calls = 0;
};

TEST_F(SolutionExportTest, SecondExportDuringOneReturnsAtOnce) {
  const fs::path sample = OpenSample();
  // Without loaded templates the save shows a box, during which the second
  // export is asked for.
  mObjects.Clear();
  // Lives outside the inner block because the presenter holds its address and the checks read it
  // after the export has returned.
  SNestedExport nested;
  nested.solution = &mSolution;
  nested.file = sample / "export" / "harbour.gol";
  {
    lanthorn::test::ScopedEnv display("DISPLAY", ":nested-export");
    platform::dialogs::SetPresenter(&SNestedExport::Present, &nested);
    platform::dialogs::SetInteractive(true);
    mSolution.ExportGameObjectsData(true);
    // Undone in reverse order before nested leaves scope; a presenter left registered would point
    // at a dead local in the tests that follow.
    platform::dialogs::SetInteractive(false);
    platform::dialogs::SetPresenter(nullptr, nullptr);
  }
  // Asserted first, since the recorded values mean something only if a box was shown.
  ASSERT_GE(nested.calls, 1);
  EXPECT_TRUE(nested.exporting);
  EXPECT_FALSE(nested.answered);
  // At the time of the last box neither export had written the file. That it exists in the next
  // check is therefore the work of the outer export, which goes on after the refused one.
  EXPECT_FALSE(nested.fileExisted);
  EXPECT_TRUE(fs::exists(nested.file));
  EXPECT_FALSE(mSolution.IsExporting());
}

// Both entries name all.gol and a.h, so the libraries have to be merged: writing one file per
// entry would leave just the second library's object in all.gol and log two writes.
TEST_F(SolutionExportTest, TwoLibrariesOnOneExportNameGiveOneFile) {
  const fs::path folder = mDir.path() / "two";
  fs::create_directories(folder / "lib");
  WriteAll(folder / "lib" / "components.xml",
           "<components><component name=\"Base\"><property type=\"int\" name=\"Hp\" value=\"1\"/></component>"
           "</components>");
  WriteAll(folder / "lib" / "first.xml",
           "<objects version=\"2\"><object name=\"A\" id=\"1000\"><component name=\"Base\"/></object></objects>");
  WriteAll(folder / "lib" / "second.xml",
           "<objects version=\"2\"><object name=\"B\" id=\"1001\"><component name=\"Base\"/></object></objects>");
  // A raw string keeps the backslashes of the library names as they stand in real solution files.
  // The libraries were written to lib/ with the platform's separator, so opening has to translate
  // the names.
  WriteAll(folder / "two.lvs", R"(<solution>
    <levels export="places.bin"/>
    <components_lib><components_library name="lib\components.xml"/></components_lib>
    <game_objects_lib headersPath="h">
      <game_objects_library name="lib\first.xml" export="all.gol" header="a.h"/>
      <game_objects_library name="lib\second.xml" export="all.gol" header="a.h"/>
    </game_objects_lib></solution>)");
  ASSERT_TRUE(mSolution.Open(wxString::FromUTF8((folder / "two.lvs").string()))) << Entries();
  EXPECT_TRUE(mSolution.ExportGameObjectsLibrary()) << Entries();
  const std::string bytes = ReadAll(folder / "all.gol");
  // Stops the test on a short file, before the byte at index 13 is read.
  ASSERT_GE(bytes.size(), 17u);
  EXPECT_EQ(bytes[13], 2);  // the templates of both libraries
  int written = 0;
  // Compared by prefix because the message goes on with the name of the file. One hit means
  // all.gol was written once and not once per library.
  for (const SLogEntry* entry : mLog.GetEntries())
    written += entry->m_text.StartsWith("Exported Game Objects Library to file") ? 1 : 0;
  EXPECT_EQ(written, 1);
  EXPECT_TRUE(fs::exists(folder / "places.bin"));
}

TEST_F(SolutionExportTest, HeadersAreCopiedOnlyWhenTheirBytesChanged) {
  const fs::path sample = OpenSample();
  const fs::path headers = sample / "export" / "headers";
  // A header generated in a sub-folder lands at the top.
  fs::create_directories(sample / "export" / "headers_tmp" / "sub");
  // Put into the temporary headers folder before the export runs, so it also shows that files
  // already lying there are copied along with the generated ones.
  WriteAll(sample / "export" / "headers_tmp" / "sub" / "extra.h", "// extra\n");

  ASSERT_TRUE(mSolution.ExportTemplateHeaders()) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "*** Export Game Objects Template Headers ..."), 1);
  // Goes through the golden folder, not the exported one: a missing or different header fails,
  // while an additional one such as extra.h does not.
  for (const fs::directory_entry& golden : fs::directory_iterator(kExportData / "headers")) {
    const fs::path copied = headers / golden.path().filename();
    EXPECT_EQ(ReadAll(copied), ReadAll(golden.path())) << copied;
  }
  EXPECT_EQ(ReadAll(headers / "extra.h"), "// extra\n");

  // A whole day back, so that a rewrite shows in the time stamp however coarse the file system's
  // clock is.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  const fs::path same = headers / "ComponentBase.h";
  const fs::path longer = headers / "ComponentMesh.h";
  const fs::path changed = headers / "ComponentCargo.h";
  for (const fs::path& file : {same, longer, changed}) fs::last_write_time(file, old);
  // Differs from the generated header in length, by one byte at the end.
  WriteAll(longer, ReadAll(longer) + "\n");
  std::string content = ReadAll(changed);
  // Keeps the length and changes one byte in the middle, so a comparison of sizes would miss it.
  // This needs a golden header that does not already have '#' at that place.
  content[content.size() / 2] = '#';
  WriteAll(changed, content);
  // Writing the two files has just renewed their times; without setting them back, the checks
  // below would pass even if the export had touched neither.
  fs::last_write_time(longer, old);
  fs::last_write_time(changed, old);

  ASSERT_TRUE(mSolution.ExportTemplateHeaders()) << Entries();
  EXPECT_EQ(fs::last_write_time(same), old);
  EXPECT_NE(fs::last_write_time(longer), old);
  EXPECT_NE(fs::last_write_time(changed), old);
  EXPECT_EQ(ReadAll(longer), ReadAll(kExportData / "headers" / "ComponentMesh.h"));
  EXPECT_EQ(ReadAll(changed), ReadAll(kExportData / "headers" / "ComponentCargo.h"));
}

// The solution itself is valid and opens; it is the empty headersPath that makes the export fail.
// The refusal has to come before any work on disk, which is why the tmp folder must not exist
// afterwards.
TEST_F(SolutionExportTest, EmptyHeaderFoldersAreRefused) {
  const fs::path folder = mDir.path() / "empty";
  fs::create_directories(folder);
  WriteAll(folder / "e.lvs", R"(<solution><game_objects_lib headersPath="">
    <game_objects_library name="x.xml" export="x.gol" header="x.h"/></game_objects_lib>
    <headers_tmp_directory name="tmp"/></solution>)");
  WriteAll(folder / "x.xml", "<objects version=\"1\"/>");
  ASSERT_TRUE(mSolution.Open(wxString::FromUTF8((folder / "e.lvs").string()))) << Entries();
  EXPECT_FALSE(mSolution.ExportTemplateHeaders());
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR,
                  "Export: the headers folder \"\" is empty or does not lie inside the solution folder; no header "
                  "is exported."),
            1);
  EXPECT_FALSE(fs::exists(folder / "tmp"));
}

TEST(HeadersFolderSinkCopy, ComparesWholeBytesAndGrowsToTheLongestFile) {
  lanthorn::test::ScopedTempDir dir("lanthorn-headers-sink");
  fs::create_directories(dir.path() / "from");
  fs::create_directories(dir.path() / "to");
  // The length is given because the text holds a zero byte; without it the string would end after
  // "ab".
  const std::string source("ab\0cd", 5);
  WriteAll(dir.path() / "from" / "zero.h", source);
  // Same length and equal up to and including the zero byte. A comparison that stops at the zero
  // would call the files equal and leave the old "xy" in place.
  WriteAll(dir.path() / "to" / "zero.h", std::string("ab\0xy", 5));
  // Larger than the 10240 bytes the sink starts with, so its buffer has to grow, and it grows to
  // exactly 20000.
  const std::string large(20000, 'x');
  WriteAll(dir.path() / "from" / "large.h", large);

  HeadersFolderSink sink(wxString::FromUTF8((dir.path() / "to").string()));
  EXPECT_EQ(sink.GetCapacity(), 10240u);
  sink.OnFile(wxString::FromUTF8((dir.path() / "from" / "zero.h").string()));
  sink.OnFile(wxString::FromUTF8((dir.path() / "from" / "large.h").string()));
  // Given last: the failure is remembered, but the two earlier copies stay and the capacity does
  // not change.
  sink.OnFile(wxString::FromUTF8((dir.path() / "from" / "missing.h").string()));
  EXPECT_EQ(ReadAll(dir.path() / "to" / "zero.h"), source);
  EXPECT_EQ(ReadAll(dir.path() / "to" / "large.h"), large);
  EXPECT_EQ(sink.GetCapacity(), 20000u);
  EXPECT_TRUE(sink.HasFailed());  // the missing file
}

struct SLevelDriver {
  const char* name;
  // A pointer to a member function, which lets one test body run all five exports; they share the
  // signature bool().
  bool (CSolution::*run)();
  const char* message;
};

// Lets the test library print the driver's name in a failure instead of the raw bytes of the
// structure. It has to be in the structure's own namespace to be found.
std::ostream& operator<<(std::ostream& out, const SLevelDriver& c) { return out << c.name; }

class LevelDriverTest : public SolutionExportTest, public testing::WithParamInterface<SLevelDriver> {};

TEST_P(LevelDriverTest, EveryLevelIsAnnouncedAndALevelThatDoesNotLoadIsNotExported) {
  const fs::path sample = OpenSample();
  // Removed after the open, so the solution still lists both levels and each driver meets files
  // that are gone.
  for (const char* level : {"harbour_day.lv", "harbour_night.lv"}) fs::remove(sample / "levels" / level);
  const SLevelDriver& driver = GetParam();
  // The inner parentheses are required, because a call binds tighter than the .* operator.
  EXPECT_FALSE((mSolution.*driver.run)());
  // Checking both levels shows that a driver carries on after the first failure. The log names
  // them with backslashes, unlike the paths used to delete them.
  for (const char* level : {"levels\\harbour_day.lv", "levels\\harbour_night.lv"}) {
    EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, wxString::Format(driver.message, level)), 1) << Entries();
    EXPECT_EQ(Count(SLogEntry::KIND_ERROR,
                    wxString("Export: the level ") + level + " could not be loaded; it is not exported."),
              1);
  }
}

// The last argument turns the name field into part of the test name, as in
// Drivers/LevelDriverTest.<test>/Levels, so the names must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Drivers, LevelDriverTest,
    testing::Values(SLevelDriver{"Levels", &CSolution::ExportLevels, "*** Export Level %s ..."},
                    SLevelDriver{"Collisions", &CSolution::ExportCollisions,
                                 "*** Export CollisionStatic for Level %s ..."},
                    SLevelDriver{"NavMeshes", &CSolution::ExportNavMeshes, "*** Export NavMesh for Level %s ..."},
                    SLevelDriver{"DynamicOcclusion", &CSolution::ExportDynamicOcclusion,
                                 "*** Export Dynamic Occlusion for Level %s ..."},
                    SLevelDriver{"Batches", &CSolution::ExportBatches, "*** Export Batch for Level %s ..."}),
    [](const testing::TestParamInfo<SLevelDriver>& info) { return std::string(info.param.name); });

TEST_F(SolutionExportTest, SolutionWithoutLevelsExportsNoLevel) {
  const fs::path folder = mDir.path() / "nolevels";
  fs::create_directories(folder);
  WriteAll(folder / "n.lvs", "<solution/>");
  ASSERT_TRUE(mSolution.Open(wxString::FromUTF8((folder / "n.lvs").string()))) << Entries();
  // Drops whatever opening logged, so the empty log below speaks for the export alone.
  mLog.Clear();
  EXPECT_TRUE(mSolution.ExportLevels());
  EXPECT_TRUE(mLog.GetEntries().empty()) << Entries();
}

// No solution is opened here, so the calls work on a fresh CSolution and have to return false
// instead of using a missing solution file.
TEST_F(SolutionExportTest, WithoutASolutionNothingIsExported) {
  EXPECT_FALSE(mSolution.ExportGameObjectsLibrary());
  EXPECT_FALSE(mSolution.ExportTemplateHeaders());
  EXPECT_FALSE(mSolution.ExportLevels());
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "Cannot export the levels: no solution is open."), 1);
}

TEST_F(SolutionExportTest, SolutionExportSavesTheLibrariesFirst) {
  const fs::path sample = OpenSample();
  const fs::path library = sample / "libraries" / "harbour_objects.xml";
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  // Without its levels the export returns false at that step, which makes the results of the
  // earlier steps, the saved library and the .gol file, visible by themselves.
  for (const char* level : {"harbour_day.lv", "harbour_night.lv"}) fs::remove(sample / "levels" / level);
  CGameObjectTemplate* crate = mObjects.FindTemplate("Crate");
  ASSERT_NE(crate, nullptr);
  // Works on a copy of the style, so nothing changes until SetDisplayStyle hands it back; that
  // change is what makes the library need saving.
  STemplateItemStyle style = crate->GetDisplayStyle();
  style.goBold = true;
  crate->SetDisplayStyle(style);
  fs::last_write_time(library, old);
  EXPECT_FALSE(mSolution.ExportSolution());  // the levels do not load
  EXPECT_NE(fs::last_write_time(library), old);
  EXPECT_NE(ReadAll(library).find("<object name=\"Crate\" flags=\"ALLOW_CANVAS_SELECT\" id=\"1002\" go_item_is_bold=\"true\""),
            std::string::npos);
  EXPECT_TRUE(mSolution.IsGameObjectsLibraryLocked(0));
  // The bold flag belongs to the editor's display: it is saved in the library's XML but leaves the
  // exported file equal to the golden one.
  EXPECT_EQ(ReadAll(sample / "export" / "harbour.gol"), ReadAll(kExportData / "exports" / "harbour.gol"));

  // Saved, the library is what the editor holds: the next export leaves it.
  fs::last_write_time(library, old);
  EXPECT_FALSE(mSolution.ExportSolution());
  EXPECT_EQ(fs::last_write_time(library), old);
}

// A library nothing changed since it was read keeps the form it was written
// in; the exported files are written all the same.
TEST_F(SolutionExportTest, SolutionExportLeavesAnUnchangedLibraryAsItWas) {
  const fs::path sample = OpenSample();
  const fs::path library = sample / "libraries" / "harbour_objects.xml";
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(library, old);
  for (const char* level : {"harbour_day.lv", "harbour_night.lv"}) fs::remove(sample / "levels" / level);
  EXPECT_FALSE(mSolution.ExportSolution());  // the levels do not load
  // The time catches a rewrite even if it produced the same bytes; the comparison after it catches
  // a changed text.
  EXPECT_EQ(fs::last_write_time(library), old);
  EXPECT_EQ(ReadAll(library), ReadAll(kExportSamples / "libraries" / "harbour_objects.xml"));
  EXPECT_TRUE(mSolution.IsGameObjectsLibraryLocked(0));
  EXPECT_EQ(ReadAll(sample / "export" / "harbour.gol"), ReadAll(kExportData / "exports" / "harbour.gol"));
}

// ---------------------------------------------------------------------------
// The built editor

TEST(SolutionExportProgram, LibraryAndHeaderSwitchesWriteTheGoldenFiles) {
  lanthorn::test::ScopedTempDir folder("lanthorn-export-batch");
  const fs::path copy = folder.path() / "harbour";
  fs::copy(kExportSamples, copy, fs::copy_options::recursive);
  const std::string solution = (copy / "harbour.lvs").string();
  // Both switches run on the same copy, each in a process of its own, so the .gol file checked
  // below must also have survived the header run.
  for (const char* flag : {"-egol", "-ehed"}) {
    std::string out, err;
    // The status is optional: comparing an empty one with 0 fails, so a run that gives no exit
    // code does not pass. The configuration folder is moved into the temporary one to keep the
    // user's settings out of the run.
    const std::optional<int> status =
        lanthorn::test::RunEditor({flag, solution}, folder.path(),
                                  {{"DISPLAY", std::nullopt},
                                   {"WAYLAND_DISPLAY", std::nullopt},
                                   {"XDG_CONFIG_HOME", folder.path().string()}},
                                  &out, &err);
    EXPECT_EQ(status, 0) << flag << "\n" << out << err;
  }
  EXPECT_EQ(ReadAll(copy / "export" / "harbour.gol"), ReadAll(kExportData / "exports" / "harbour.gol"));
  EXPECT_EQ(ReadAll(copy / "export" / "locations.bin"), ReadAll(kExportData / "exports" / "locations.bin"));
  for (const fs::directory_entry& golden : fs::directory_iterator(kExportData / "headers"))
    EXPECT_EQ(ReadAll(copy / "export" / "headers" / golden.path().filename()), ReadAll(golden.path()))
        << golden.path().filename();
}

// The sample's libraries are written by hand: exporting the whole solution
// from the command line, as the sample's own folder invites, leaves them
// byte for byte as they were.
TEST(SolutionExportProgram, SolutionSwitchesLeaveTheSampleLibrariesAsTheyWere) {
  for (const char* flag : {"-es", "-eshed"}) {
    SCOPED_TRACE(flag);
    // Made anew for each switch, so the second run cannot profit from files the first one left.
    lanthorn::test::ScopedTempDir folder("lanthorn-export-solution-batch");
    const fs::path copy = folder.path() / "harbour";
    fs::copy(kExportSamples, copy, fs::copy_options::recursive);
    std::string out, err;
    const std::optional<int> status =
        lanthorn::test::RunEditor({flag, (copy / "harbour.lvs").string()}, folder.path(),
                                  {{"DISPLAY", std::nullopt},
                                   {"WAYLAND_DISPLAY", std::nullopt},
                                   {"XDG_CONFIG_HOME", folder.path().string()}},
                                  &out, &err);
    EXPECT_EQ(status, 0) << out << err;
    for (const char* library : {"harbour_objects.xml", "harbour_components.xml", "harbour_scripting.xml"})
      EXPECT_EQ(ReadAll(copy / "libraries" / library), ReadAll(kExportSamples / "libraries" / library)) << library;
    // Shows that an export really took place; otherwise a run that did nothing would leave the
    // libraries unchanged too.
    EXPECT_EQ(ReadAll(copy / "export" / "harbour.gol"), ReadAll(kExportData / "exports" / "harbour.gol")) << out;
  }
}

}  // namespace
