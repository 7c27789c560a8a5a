// The game and simulator entries of the Tools menu on a display: the menu
// rebuilt from the solution's lists with the last used game on F5, the
// "Error" box while the solution is not ready, and a real program started
// with the level's path and the selection in its own arguments and folder,
// without the editor waiting for it.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "Solution/Solution.h"
#include "mainWindowFixture.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"

namespace launchmenu_gui_test {

namespace fs = std::filesystem;

// The field order matters, because the tests fill entries by position, as in {"Beta", "b", ""}:
// name, file, params.
struct SEntry {
  std::string name;
  std::string file;
  std::string params;
};

// A log pane that runs a step once, from inside the work that writes a line
// holding the marker.
class CLaunchLogPaneHook : public wxTextCtrl {
 public:
  // The parent window owns the pane, as wxWidgets deletes children with their parent, so a test
  // creates it with new and never deletes it.
  explicit CLaunchLogPaneHook(wxWindow* parent)
      : wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE) {}
  // The step runs inside the caller's own log call, so whatever wrote the line is still in
  // progress. The text is appended first, so the pane already shows the line when the step starts.
  void AppendText(const wxString& text) override {
    wxTextCtrl::AppendText(text);
    if (!mStep || !text.Contains(mMarker)) return;
    // The step is moved out and the member cleared before the call, since the step may itself
    // write to the log and come back in here. With mStep still set, a nested line holding the
    // marker would run it again. A moved-from std::function has no guaranteed state, hence the
    // explicit nullptr.
    const std::function<void()> step = std::move(mStep);
    mStep = nullptr;
    step();
  }
  wxString mMarker;
  std::function<void()> mStep;
};

// This wrapper gives the base its folder name through a default constructor. As the first base of
// LaunchMenuGui it is built before the main window fixture and destroyed after it.
struct SLaunchEngineDevice : lanthorn::test::SStagedEngineDevice {
  SLaunchEngineDevice() : SStagedEngineDevice("lanthorn-launch-menu") {}
};

class LaunchMenuGui : private SLaunchEngineDevice, public lanthorn::test::MainWindowFixture {
 protected:
  // The solution with the lists, the level "my level.lv" (a blank in its
  // path) named beside it.
  bool Start(const std::vector<SEntry>& emulators, const std::vector<SEntry>& simulators, bool named = true) {
    // False tells the test to return at once: either the window could not be shown or some
    // expectation has already failed. Settings such as the last used game are set by the tests
    // before this call.
    if (!ShowWindowWithViewports()) return false;
    pugi::xml_document document;
    pugi::xml_node solution = document.append_child("solution");
    // Each list becomes one node with an item per entry, in vector order, which decides the menu
    // ids: the second emulator, index 1, is 6031 + 1 = 6032. An empty vector still writes an empty
    // list node.
    const auto list = [&solution](const char* listName, const char* itemName, const std::vector<SEntry>& entries) {
      pugi::xml_node node = solution.append_child(listName);
      for (const SEntry& entry : entries) {
        pugi::xml_node item = node.append_child(itemName);
        item.append_attribute("name") = entry.name.c_str();
        item.append_attribute("file") = entry.file.c_str();
        item.append_attribute("params") = entry.params.c_str();
      }
    };
    list("emulators", "emulator", emulators);
    list("simulators", "simulator", simulators);
    const fs::path file = mDir.path() / "game.lvs";
    document.save_file(file.c_str());
    if (named) mLevel.SetLevelPath(wxString::FromUTF8((mDir.path() / "my level.lv").string()));
    EXPECT_TRUE(mSolution.Open(wxString::FromUTF8(file.string()))) << Entries();
    return !HasFailure();
  }

  // The Tools menu's labels down to "&Send Level to Device".
  std::vector<std::string> TopOfTools() {
    wxMenuBar* bar = mWindow->GetMenuBar();
    // Needs a menu titled "Tools" in the bar.
    wxMenu* tools = bar->GetMenu(static_cast<size_t>(bar->FindMenu("Tools")));
    std::vector<std::string> labels;
    for (size_t i = 0; i < tools->GetMenuItemCount(); ++i) {
      const wxMenuItem* item = tools->FindItemByPosition(i);
      // Id 6045 follows directly on the last simulator id, 6044, so everything before it belongs
      // to the launch entries and their separators. The labels keep their "&" and tab parts, which
      // is how the tests see the marked game and the shortcut keys.
      if (item->GetId() == 6045) break;
      labels.push_back(item->IsSeparator() ? "-" : std::to_string(item->GetId()) + " " + item->GetItemLabel().utf8_string());
    }
    return labels;
  }

  // ProcessEvent runs the handler before it returns, so boxes, settings and log lines can be
  // checked right after the call. The event carries only the id; it doesn't go through the menu
  // item.
  void Choose(int id) {
    wxCommandEvent choose(wxEVT_MENU, id);
    choose.SetEventObject(mWindow);
    mWindow->GetEventHandler()->ProcessEvent(choose);
  }

  // A program that writes its folder and arguments, one a line, to
  // "record", then waits for "release" (at most 30 s) before it writes
  // "done".
  std::string WriteRecorder() {
    const fs::path tools = mDir.path() / "tools";
    fs::create_directories(tools);
    const fs::path script = tools / "recorder";
    std::ofstream out(script);
    // The record is built under a temporary name and then renamed, so a test that sees "record"
    // never reads it half written. Quoting "$@" keeps an argument with blanks on one line. The
    // wait is at most 600 rounds of 0.05 s, which is 30 s.
    out << "#!/bin/sh\n"
        << "pwd > '" << (mDir.path() / "record.tmp").string() << "'\n"
        << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << (mDir.path() / "record.tmp").string() << "'; done\n"
        << "mv '" << (mDir.path() / "record.tmp").string() << "' '" << Record().string() << "'\n"
        << "i=0; while [ ! -e '" << Release().string() << "' ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
        << "touch '" << Done().string() << "'\n";
    // Closing flushes the script to disk before anything can start it.
    out.close();
    // Without the execute bit the script could not be started as a program.
    fs::permissions(script, fs::perms::owner_all);
    // The path is relative and uses a backslash, so the tests using it pass only if the launch
    // turns it into tools/recorder below the solution's folder.
    return "tools\\recorder";
  }
  fs::path Record() const { return mDir.path() / "record"; }
  // Written by the test to let the waiting program finish.
  fs::path Release() const { return mDir.path() / "release"; }
  fs::path Done() const { return mDir.path() / "done"; }
  std::vector<std::string> Recorded() const {
    std::vector<std::string> lines;
    std::ifstream in(Record());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

// The files named here are not created by the fixture, so choosing one of these games cannot start
// a program.
const std::vector<SEntry> kThreeGames = {{"Alpha", "a", ""}, {"Beta", "b", ""}, {"Gamma", "c", ""}};
const std::vector<SEntry> kTwoSimulators = {{"Sun", "s", ""}, {"Moon", "m", ""}};

TEST_F(LaunchMenuGui, TheLastUsedGameCarriesF5AndTheSimulatorsCtrlKeys) {
  // The stored index counts from zero, so 1 means Beta with id 6032.
  mSettings.SetLastUsedEmulator(1);
  if (!Start(kThreeGames, kTwoSimulators)) return;
  mWindow->RebuildLaunchMenu();
  EXPECT_EQ(TopOfTools(), (std::vector<std::string>{"6031 Start Game - Alpha", "6032 Start &Game - Beta\tF5",
                                                    "6033 Start Game - Gamma", "-",
                                                    "6041 Start Simulator - Sun\tCtrl+F5",
                                                    "6042 Start Simulator - Moon\tCtrl+F6", "-"}));
  // Rebuilding again gives the same top.
  mWindow->RebuildLaunchMenu();
  // Three games, a separator, two simulators and a separator make 7; a rebuild that left the old
  // entries in place would give more.
  EXPECT_EQ(TopOfTools().size(), 7u);
}

TEST_F(LaunchMenuGui, AStoredIndexPastTheListMarksTheFirstGame) {
  // Index 7 is outside a list of two, so the mark falls back to index 0. With no simulators there
  // is also only one separator.
  mSettings.SetLastUsedEmulator(7);
  if (!Start({{"Alpha", "a", ""}, {"Beta", "b", ""}}, {})) return;
  mWindow->RebuildLaunchMenu();
  EXPECT_EQ(TopOfTools(), (std::vector<std::string>{"6031 Start &Game - Alpha\tF5", "6032 Start Game - Beta", "-"}));
}

TEST_F(LaunchMenuGui, AnUnnamedLevelKeepsTheBuiltInItemAndStartsNothing) {
  lanthorn::test::ScriptedDialogs dialogs;
  if (!Start(kThreeGames, kTwoSimulators, false)) return;
  mWindow->RebuildLaunchMenu();
  const std::vector<std::string> top = TopOfTools();
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].substr(0, 5), "6031 ");
  // A label without " - " carries no game name, so the solution's games were not put in.
  EXPECT_EQ(top[0].find(" - "), std::string::npos) << top[0];
  EXPECT_EQ(top[1], "-");
  Choose(6031);
  // An unnamed level ends the launch silently, unlike a solution that is not ready, which brings
  // up the box.
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(LaunchMenuGui, EntriesPastTheReservedIdsAreLeftOutWithALogLine) {
  std::vector<SEntry> games, simulators;
  // One entry more than fits in each list: ids 6031 to 6040 hold ten games and 6041 to 6044 four
  // simulators.
  for (int i = 0; i < 11; ++i) games.push_back({"G" + std::to_string(i), "g", ""});
  for (int i = 0; i < 5; ++i) simulators.push_back({"S" + std::to_string(i), "s", ""});
  if (!Start(games, simulators)) return;
  mWindow->RebuildLaunchMenu();
  const std::vector<std::string> top = TopOfTools();
  ASSERT_EQ(top.size(), 10u + 1u + 4u + 1u);
  EXPECT_EQ(top[9], "6040 Start Game - G9");
  // Index 14 is ten games, one separator and three simulators further on: S3 has id 6041 + 3 =
  // 6044 and key F5 + 3 = F8.
  EXPECT_EQ(top[14], "6044 Start Simulator - S3\tCtrl+F8");
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, "The solution lists 11 emulators; the Tools menu shows the first 10."))
      << Entries();
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, "The solution lists 5 simulators; the Tools menu shows the first 4."))
      << Entries();
}

TEST_F(LaunchMenuGui, ASolutionThatIsNotReadyShowsTheErrorBox) {
  lanthorn::test::ScriptedDialogs dialogs;
  if (!Start(kThreeGames, {})) return;
  // Closing comes after a successful start, so the level is still named and only the solution's
  // state blocks the launch.
  mSolution.Close();
  Choose(6031);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, "Error");
  EXPECT_EQ(dialogs.boxes[0].text,
            "The emulator cannot run durring a GOL export or level (auto)save.\n Please try again later !");
}

TEST_F(LaunchMenuGui, WhileTheLevelIsSavedOrTheLibraryExportedTheGameShowsTheErrorBox) {
  lanthorn::test::ScriptedDialogs dialogs;
  if (!Start(kThreeGames, {})) return;
  auto* pane = new CLaunchLogPaneHook(mWindow);
  // Kept so that the log can be given back its own pane at the end.
  wxTextCtrl* const previous = mLog.GetLogWindow();
  mLog.SetLogWindow(pane);
  struct Case {
    const char* name;
    const char* marker;  // a line written while the work is under way
    std::function<void()> work;
  };
  // Each marker is a line that its own work writes before it returns. The export case relies on
  // the solution file from Start, which has no locations entry.
  const Case cases[] = {
      {"saving", "SAVE : Saved \"my level.lv\"", [this] { mLevel.Save(false, false); }},
      {"autosaving", "SAVE : Saved \"my level.autosave\"", [this] { mLevel.Save(true, false); }},
      {"library export", "Export: the solution names no locations file", [this] { mSolution.ExportGameObjectsLibrary(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.boxes.clear();
    bool chosen = false;
    pane->mMarker = c.marker;
    // The step refers to a local of this round, which works because it runs inside c.work() below.
    pane->mStep = [this, &chosen] {
      chosen = true;
      Choose(6031);
    };
    c.work();
    // Shows that the marker line really came; otherwise the checks below would say nothing about a
    // launch during the work.
    ASSERT_TRUE(chosen) << Entries();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Error");
    EXPECT_EQ(dialogs.boxes[0].text,
              "The emulator cannot run durring a GOL export or level (auto)save.\n Please try again later !");
  }
  mLog.SetLogWindow(previous);
  // Nothing was started.
  for (const SLogEntry* entry : mLog.GetEntries()) EXPECT_FALSE(entry->m_text.Contains("Cannot start")) << entry->m_text;
}

TEST_F(LaunchMenuGui, TheGameGetsEveryArgumentLiterallyInItsOwnFolderAndRunsOn) {
  // The string tests that no shell reads it: double quotes group words and vanish, while single
  // quotes, ";" and "$(x)" arrive as plain text. The level's path has a blank yet must stay one
  // argument, also where both placeholders touch and give the path followed directly by the id.
  const std::string params = "--level %LEVEL% --sel %SELECTION% \"two words\" ; $(x) 'q' %LEVEL%%SELECTION%";
  const std::string program = WriteRecorder();
  if (!Start({{"Other", "missing", ""}, {"Recorder", program, params}}, {})) return;
  CLevelObject* object = mLevel.CreateObject(mLevel.CreateRoot());
  mSelection.Select(object);
  mWindow->RebuildLaunchMenu();

  Choose(6032);
  // The editor came back while the program still runs.
  ASSERT_TRUE(PumpUntil([this] { return fs::exists(Record()); }));
  // The program cannot write "done" before "release" exists, so its absence here shows that Choose
  // returned without waiting for the program to end.
  EXPECT_FALSE(fs::exists(Done()));
  const std::string level = (mDir.path() / "my level.lv").string();
  const std::string id = std::to_string(object->GetId());
  EXPECT_EQ(Recorded(), (std::vector<std::string>{(mDir.path() / "tools").string(), "--level", level, "--sel", id,
                                                  "two words", ";", "$(x)", "'q'", level + id}));
  EXPECT_EQ(mSettings.GetLastUsedEmulator(), 1);
  // The mark has moved to the chosen game without the test calling for another rebuild.
  EXPECT_EQ(TopOfTools()[1], "6032 Start &Game - Recorder\tF5");
  lanthorn::test::WriteAll(Release(), "");
  EXPECT_TRUE(PumpUntil([this] { return fs::exists(Done()); }));

  // Nothing selected: the placeholder stays as it is written.
  fs::remove(Record());
  // A leftover "release" would let the next run end at once, and a leftover "record" would end the
  // wait below before the new run has written anything.
  fs::remove(Release());
  fs::remove(Done());
  mSelection.ClearSelection();
  Choose(6032);
  ASSERT_TRUE(PumpUntil([this] { return fs::exists(Record()); }));
  // Index 4 follows the folder, "--level", the path and "--sel".
  EXPECT_EQ(Recorded().at(4), "%SELECTION%");
  lanthorn::test::WriteAll(Release(), "");
  EXPECT_TRUE(PumpUntil([this] { return fs::exists(Done()); }));
}

TEST_F(LaunchMenuGui, F5StartsTheLastUsedGameAndCtrlF6TheSecondSimulator) {
  const std::string program = WriteRecorder();
  mSettings.SetLastUsedEmulator(1);
  // The first entry of each list names a missing program, so a key that picked the wrong one would
  // leave no record.
  if (!Start({{"Other", "missing", ""}, {"Recorder", program, "game"}}, {{"Sun", "missing", ""}, {"Moon", program, "moon"}}))
    return;
  mWindow->RebuildLaunchMenu();
  CLevelCanvas* canvas = mWindow->GetLevelWindow(0)->GetCanvas();
  canvas->SetFocus();
  // Focus arrives through the event loop, and simulated keys go to the focused window, so the test
  // waits for it before pressing any.
  ASSERT_TRUE(PumpUntil([canvas] { return wxWindow::FindFocus() == canvas; }));
  const struct {
    int key;
    int modifiers;
    const char* argument;
  } cases[] = {{WXK_F5, wxMOD_NONE, "game"}, {WXK_F6, wxMOD_CONTROL, "moon"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    // On the first round there is nothing to remove, which fs::remove accepts.
    for (const fs::path& file : {Record(), Release(), Done()}) fs::remove(file);
    wxUIActionSimulator().Char(c.key, c.modifiers);
    ASSERT_TRUE(PumpUntil([this] { return fs::exists(Record()); }));
    EXPECT_EQ(Recorded(), (std::vector<std::string>{(mDir.path() / "tools").string(), c.argument}));
    lanthorn::test::WriteAll(Release(), "");
    EXPECT_TRUE(PumpUntil([this] { return fs::exists(Done()); }));
  }
}

TEST_F(LaunchMenuGui, AProgramThatCannotStartIsLoggedAndChangesNothing) {
  mSettings.SetLastUsedEmulator(1);
  if (!Start(kThreeGames, {})) return;
  mWindow->RebuildLaunchMenu();
  Choose(6031);
  // Game 0 was chosen but did not start, so the stored index stays 1 and F5 stays on Beta.
  EXPECT_EQ(mSettings.GetLastUsedEmulator(), 1);
  EXPECT_EQ(TopOfTools()[1], "6032 Start &Game - Beta\tF5");
  bool logged = false;
  // One error entry has to hold all the parts, including the full path: the file "a" is looked up
  // in the solution's folder.
  for (const SLogEntry* entry : mLog.GetEntries())
    logged = logged || (entry->m_kind == SLogEntry::KIND_ERROR && entry->m_text.Contains("Cannot start") &&
                        entry->m_text.Contains((mDir.path() / "a").string()) && entry->m_text.Contains("not installed"));
  EXPECT_TRUE(logged) << Entries();
}

TEST_F(LaunchMenuGui, AFailedExportStopsTheLaunch) {
  if (!Start(kThreeGames, {})) return;
  // A folder where the exported level file should go.
  fs::create_directory(fs::current_path() / "my level.lvc");
  // The export cannot write its file over a folder of the same name, so it fails before the game's
  // turn comes.
  Choose(6031);
  bool exportLogged = false, startLogged = false;
  for (const SLogEntry* entry : mLog.GetEntries()) {
    exportLogged = exportLogged || entry->m_text.Contains("could not be exported");
    startLogged = startLogged || entry->m_text.Contains("Cannot start");
  }
  EXPECT_TRUE(exportLogged) << Entries();
  // Game "a" doesn't exist, so an attempt to start it would have logged "Cannot start"; the
  // missing line shows that the launch ended at the export.
  EXPECT_FALSE(startLogged) << Entries();
}

}  // namespace launchmenu_gui_test
