// The main window's File commands: the save question and what each answer
// does to the level, its file name and its state; the commands' dialogs; the
// solution items; and the close request.
#include <algorithm>
#include <functional>
#include <utility>
#include <filesystem>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "EditComponentsWindow/CEditComponentsWindow.h"
#include "GameObjects/ComponentTemplate.h"

#include "mainWindowFixture.h"
#include "modalScript.h"

namespace fs = std::filesystem;
using lanthorn::test::ReadAll;
using lanthorn::test::ScriptedDialogs;
using platform::dialogs::Answer;

namespace {

class MainWindowFileGui : public lanthorn::test::MainWindowFixture {
 protected:
  // A level "city.lv" with one object, named but not yet written, in an open
  // solution; its information file says "opened".
  void OpenCity() {
    OpenEmptySolution();
    mCrate = AddTemplate("Crate", "", lanthorn::test::PARTS_ID);
    mCity = mDir.path() / "city.lv";
    mLevel.SetLevelPath(wxString::FromUTF8(mCity.string()));
    mLevel.CreateObject(mLevel.CreateRoot(), mCrate);
    WriteLevelState(mCity, "opened");
  }
  size_t ObjectCount() const { return mLevel.GetObjects().size(); }

  // A menu bar with the items that follow the solution, all enabled or all
  // disabled.
  void AddSolutionItems(bool enabled) {
    auto* file = new wxMenu;
    for (int id : {6006, 6013, 6014, 6015}) file->Append(id, wxString::Format("Item %d", id));
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    mWindow->SetMenuBar(bar);
    mWindow->EnableSolutionItems(enabled);
  }
  std::vector<bool> SolutionItems() const {
    std::vector<bool> states;
    for (int id : {6006, 6013, 6014, 6015}) states.push_back(mWindow->GetMenuBar()->IsEnabled(id));
    return states;
  }

  fs::path mCity;
  CGameObjectTemplate* mCrate = nullptr;
  wxCommandEvent mEvent;
};

}  // namespace

// The question names the file, with caption "V.R.E.L" and the buttons Yes,
// No and Cancel; each answer decides whether the file is written and the
// level let go ("closed").
TEST_F(MainWindowFileGui, SaveQuestionAnswersDecideSaveAndState) {
  if (!MakeWindow()) return;
  const struct {
    const char* name;
    Answer answer;
    int expected;
    bool written;
    const char* state;
  } cases[] = {
      {"yes", Answer::Yes, wxYES, true, "closed"},
      {"no", Answer::No, wxNO, false, "closed"},
      {"cancel", Answer::Cancel, wxCANCEL, false, "opened"},
  };
  OpenCity();
  for (const auto& c : cases) {
    fs::remove(mCity);
    WriteLevelState(mCity, "opened");
    // An edit since the last save: there is something to ask about.
    mLevel.CreateObject(mLevel.GetRoot(), mCrate);
    ScriptedDialogs dialogs;
    dialogs.answer = c.answer;
    EXPECT_EQ(mWindow->PromptSave(), c.expected) << c.name;
    ASSERT_EQ(dialogs.boxes.size(), 1u) << c.name;
    EXPECT_EQ(dialogs.boxes[0].caption, "V.R.E.L") << c.name;
    EXPECT_EQ(dialogs.boxes[0].text, "Save File city.lv?") << c.name;
    EXPECT_EQ(dialogs.boxes[0].buttons, platform::dialogs::Buttons::YesNoCancel) << c.name;
    EXPECT_EQ(fs::exists(mCity), c.written) << c.name;
    EXPECT_EQ(LevelState(mCity), c.state) << c.name;
  }
  // The message goes before the question.
  ScriptedDialogs dialogs;
  mWindow->PromptSave("Level must be unloaded before changing component templates\n");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "Level must be unloaded before changing component templates\nSave File city.lv?");
}

// A level as its file holds it (just saved, or edited and the edit taken
// back) is let go without a question: "closed", nothing written.
TEST_F(MainWindowFileGui, NothingToAskAboutALevelWithoutEditsSinceItsSave) {
  if (!MakeWindow()) return;
  OpenCity();
  ASSERT_TRUE(mWindow->SaveCurrentLevel()) << Entries();
  const std::string saved = ReadAll(mCity);
  CLevelObject* added = mLevel.CreateObject(mLevel.GetRoot(), mCrate);
  mLevel.DeleteObject(added);
  ScriptedDialogs dialogs;
  dialogs.answer = Answer::Yes;
  EXPECT_EQ(mWindow->PromptSave(), wxYES_NO);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(LevelState(mCity), "closed");
  EXPECT_EQ(ReadAll(mCity), saved);
}

// Without a solution or without a file name there is nothing to ask.
TEST_F(MainWindowFileGui, NothingToAskWithoutSolutionOrFileName) {
  if (!MakeWindow()) return;
  ScriptedDialogs dialogs;
  mLevel.SetLevelPath(wxString::FromUTF8((mDir.path() / "city.lv").string()));
  EXPECT_EQ(mWindow->PromptSave(), wxYES_NO);
  OpenEmptySolution();
  mLevel.ClearLevelPath();
  EXPECT_EQ(mWindow->PromptSave(), wxYES_NO);
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(MainWindowFileGui, NewWithoutFileAsksNothingAndClearsTheLevel) {
  if (!MakeWindow()) return;
  OpenEmptySolution();
  mLevel.CreateObject(mLevel.CreateRoot(), AddTemplate("Crate", "", lanthorn::test::PARTS_ID));
  ScriptedDialogs dialogs;
  mWindow->OnNewLevel(mEvent);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(ObjectCount(), 1u);  // the root alone
}

// Cancel keeps the level, its objects and its file name; a Yes whose save
// fails counts as Cancel (the level would otherwise be dropped unsaved) and
// says so.
TEST_F(MainWindowFileGui, NewKeepsTheLevelOnCancelAndOnAFailedSave) {
  if (!MakeWindow()) return;
  OpenCity();
  {
    ScriptedDialogs dialogs;
    dialogs.answer = Answer::Cancel;
    mWindow->OnNewLevel(mEvent);
    EXPECT_EQ(ObjectCount(), 2u);
    EXPECT_EQ(mLevel.GetLevelFileName(), "city.lv");
  }
  // A folder that does not exist: the save cannot write the file.
  mLevel.SetLevelPath(wxString::FromUTF8((mDir.path() / "gone" / "city.lv").string()));
  ScriptedDialogs dialogs;
  dialogs.answer = Answer::Yes;
  EXPECT_EQ(mWindow->PromptSave(), wxCANCEL);
  mWindow->OnNewLevel(mEvent);
  EXPECT_EQ(ObjectCount(), 2u);
  EXPECT_EQ(mLevel.GetLevelFileName(), "city.lv");
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "The level city.lv was not saved; it stays open.")) << Entries();
  // No answers Yes and the level goes.
  dialogs.answer = Answer::No;
  mWindow->OnNewLevel(mEvent);
  EXPECT_EQ(ObjectCount(), 1u);
  EXPECT_EQ(mLevel.GetLevelName(), "");
}

TEST_F(MainWindowFileGui, SaveWithoutSolutionWritesNothing) {
  if (!MakeWindow()) return;
  mCity = mDir.path() / "city.lv";
  mLevel.SetLevelPath(wxString::FromUTF8(mCity.string()));
  ScriptedDialogs dialogs;
  dialogs.paths = {(mDir.path() / "other.lv").string()};
  mWindow->OnSaveLevel(mEvent);
  mWindow->OnSaveLevelAs(mEvent);
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "Please open a solution first."), 2) << Entries();
  EXPECT_TRUE(dialogs.files.empty());
  EXPECT_FALSE(fs::exists(mCity));
  EXPECT_FALSE(fs::exists(mDir.path() / "other.lv"));
}

// A level that fails to load leaves no level, and no solution when it was
// to open the one it names: Save and Save As say that no level is loaded,
// ask nothing and leave the file alone.
TEST_F(MainWindowFileGui, SaveAfterAFailedLoadSaysNoLevelIsLoaded) {
  if (!MakeWindow()) return;
  lanthorn::test::WriteAll(mDir.path() / "game.lvs", "<solution/>");
  const fs::path cut = mDir.path() / "cut.lv";
  const std::string truncated =
      "<?xml version=\"1.0\"?>\n<level>\n\t<version value=\"1.0\" />\n\t<solution name=\"game.lvs\" />\n"
      "\t<objects>\n\t\t<object name=\"Cr";
  lanthorn::test::WriteAll(cut, truncated);
  ScriptedDialogs dialogs;
  dialogs.paths = {cut.string()};
  mWindow->OnOpenLevel(mEvent);
  ASSERT_EQ(mLevel.GetLevelName(), "") << Entries();
  mLog.Clear();
  for (int id : {MainWindow::ID_SAVE_LEVEL, MainWindow::ID_SAVE_LEVEL_AS}) {
    wxCommandEvent save(wxEVT_MENU, id);
    mWindow->GetEventHandler()->ProcessEvent(save);
  }
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "No level is loaded: there is nothing to save."), 2) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "Please open a solution first."), 0) << Entries();
  EXPECT_EQ(dialogs.files.size(), 1u);
  EXPECT_EQ(lanthorn::test::ReadAll(cut), truncated);
}

// Save As lets go of the old file ("closed") before the level takes the new
// name, and saves under the new one.
TEST_F(MainWindowFileGui, SaveAsClosesTheOldFileAndSavesUnderTheNewName) {
  if (!MakeWindow()) return;
  OpenCity();
  const fs::path harbour = mDir.path() / "harbour.lv";
  ScriptedDialogs dialogs;
  dialogs.paths = {harbour.string()};
  mWindow->OnSaveLevelAs(mEvent);
  ASSERT_EQ(dialogs.files.size(), 1u);
  EXPECT_EQ(dialogs.files[0].title, "Save Level As...");
  EXPECT_EQ(dialogs.files[0].filter, "Level files (*.lv)|*.lv");
  EXPECT_TRUE(dialogs.files[0].save);
  EXPECT_EQ(LevelState(mCity), "closed");
  EXPECT_FALSE(fs::exists(mCity));
  EXPECT_TRUE(fs::exists(harbour));
  EXPECT_EQ(mLevel.GetLevelFileName(), "harbour.lv");
  EXPECT_EQ(mSettings.GetWorkingDirectory(), wxString::FromUTF8(mDir.path().string()));
}

// The choosers of the File commands: titles, filters, style; each starts in
// the working directory.
TEST_F(MainWindowFileGui, CommandsAskWithTheirFileChoosers) {
  if (!MakeWindow()) return;
  OpenEmptySolution();
  mSettings.SetWorkingDirectory("/levels");
  // The commands come as the menu sends them.
  const struct {
    int command;
    const char* title;
    const char* filter;
    bool save;
  } cases[] = {
      {MainWindow::ID_OPEN_LEVEL, "Open Level", "Level files (*.lv)|*.lv", false},
      {MainWindow::ID_OPEN_SOLUTION, "Open Solution", "Vrel Solution files (*.lvs)|*.lvs", false},
      {MainWindow::ID_SAVE_LEVEL, "Save Level", "Level files (*.lv)|*.lv", true},
  };
  for (const auto& c : cases) {
    ScriptedDialogs dialogs;  // every chooser cancelled
    wxCommandEvent command(wxEVT_MENU, c.command);
    mWindow->GetEventHandler()->ProcessEvent(command);
    ASSERT_EQ(dialogs.files.size(), 1u) << c.title;
    EXPECT_EQ(dialogs.files[0].title, c.title);
    EXPECT_EQ(dialogs.files[0].filter, c.filter) << c.title;
    EXPECT_EQ(dialogs.files[0].save, c.save) << c.title;
    EXPECT_EQ(dialogs.files[0].folder, "/levels") << c.title;
    EXPECT_EQ(dialogs.files[0].owner, mWindow) << c.title;
  }
}

// The four items are enabled while a solution is open: one that opens
// enables them; one that fails to read, after the open one was closed for
// it, disables them, as closing does.
TEST_F(MainWindowFileGui, SolutionItemsFollowTheSolution) {
  if (!MakeWindow()) return;
  const fs::path broken = mDir.path() / "broken.lvs";
  lanthorn::test::WriteAll(broken, "<solution><levels></solution>");
  const fs::path good = mDir.path() / "good.lvs";
  lanthorn::test::WriteAll(good, "<solution/>");
  AddSolutionItems(false);
  const struct {
    const char* step;
    const fs::path* file;
    bool loaded;
  } steps[] = {{"broken first", &broken, false},
               {"good", &good, true},
               {"broken after good", &broken, false},
               {"good again", &good, true}};
  for (const auto& step : steps) {
    ScriptedDialogs dialogs;
    dialogs.paths = {step.file->string()};
    mWindow->OnOpenSolution(mEvent);
    EXPECT_EQ(MainWindow::IsSolutionLoaded(), step.loaded) << step.step;
    EXPECT_EQ(SolutionItems(), std::vector<bool>(4, step.loaded)) << step.step << "\n" << Entries();
  }
  mWindow->OnCloseSolution(mEvent);
  EXPECT_EQ(SolutionItems(), std::vector<bool>(4, false));
  EXPECT_EQ(mSolution.GetSolutionFile(), nullptr);
}

// File > Open Solution lets the open level go first, as closing the solution
// does: the new solution's libraries replace the templates its objects are
// made of. A changed level is offered for saving; Cancel keeps the level and
// the solution as they were.
TEST_F(MainWindowFileGui, OpeningASolutionLetsTheOpenLevelGoFirst) {
  if (!MakeWindow()) return;
  OpenCity();
  mLevel.CreateObject(mLevel.GetRoot(), mCrate);
  const size_t objects = ObjectCount();
  const fs::path other = mDir.path() / "other.lvs";
  lanthorn::test::WriteAll(other, "<solution/>");
  const wxString first = mSolution.GetSolutionFile()->GetFullPath();
  {
    ScriptedDialogs dialogs;  // the save question cancelled
    dialogs.paths = {other.string()};
    mWindow->OnOpenSolution(mEvent);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Save File city.lv?");
    EXPECT_EQ(ObjectCount(), objects);
    EXPECT_EQ(mLevel.GetLevelFileName(), "city.lv");
    EXPECT_EQ(mSolution.GetSolutionFile()->GetFullPath(), first);
  }
  {
    ScriptedDialogs dialogs;
    dialogs.answer = Answer::No;
    dialogs.paths = {other.string()};
    mWindow->OnOpenSolution(mEvent);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(mLevel.GetLevelFileName(), "");
    EXPECT_EQ(mSolution.GetSolutionFile()->GetFullPath(), wxString::FromUTF8(other.string()));
    EXPECT_FALSE(fs::exists(mCity)) << "not saved";
  }
  // Nothing of the level refers to the first solution's templates: the next
  // command's save question finds nothing to ask about.
  ScriptedDialogs dialogs;
  EXPECT_EQ(mWindow->PromptSave(), wxYES_NO);
  EXPECT_TRUE(dialogs.boxes.empty());
}

// File > Save that cannot write the level file says why, in the system's
// words, after the message tools look for; the old file stays as it was.
TEST_F(MainWindowFileGui, FailedSaveNamesTheSystemsReason) {
  if (!MakeWindow()) return;
  OpenCity();
  const fs::path locked = mDir.path() / "locked.lv";
  lanthorn::test::WriteAll(locked, "kept");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
  const fs::path missing = mDir.path() / "gone" / "city.lv";
  const struct {
    fs::path level;
    const char* reason;
  } cases[] = {
      {locked, "Permission denied"},
      {missing, "No such file or directory"},
  };
  for (const auto& c : cases) {
    mLevel.SetLevelPath(wxString::FromUTF8(c.level.string()));
    mLog.Clear();
    ScriptedDialogs dialogs;
    wxCommandEvent save(wxEVT_MENU, MainWindow::ID_SAVE_LEVEL);
    mWindow->GetEventHandler()->ProcessEvent(save);
    EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "SAVE : CANNOT CREATE FILE!!! (" + wxString::FromUTF8(c.level.string()) +
                                               ": " + c.reason + ")"),
              1)
        << Entries();
  }
  EXPECT_EQ(lanthorn::test::ReadAll(locked), "kept");
  EXPECT_FALSE(fs::exists(missing));
}

// With "BackupOnSave" every save adds a time-stamped copy under the temporary
// folder, named after the level and its file ("city_", eight hex digits of
// the file's path, "_", the stamp, ".lv"); only the ten newest of the level
// file are kept. The backups of a level of the same name in another folder
// (another project: the temporary folder is shared) and other files stay.
TEST_F(MainWindowFileGui, BackupSavesKeepTheTenNewestCopiesOfTheLevel) {
  if (!MakeWindow()) return;
  OpenCity();
  const fs::path temp = mDir.path() / "temp";
  const fs::path folder = temp / "FieldwrightBackupSaves";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  lanthorn::test::ScopedEnv tmpdir("TMPDIR", temp.string().c_str());
  mSettings.SetBackupOnSave(true);
  const auto files = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  // Saves the level at the path; answers the prefix of its new backup.
  const auto save = [&](const fs::path& level) {
    const std::vector<std::string> before = files();
    mLevel.SetLevelPath(wxString::FromUTF8(level.string()));
    mLog.Clear();
    ScriptedDialogs dialogs;
    wxCommandEvent command(wxEVT_MENU, MainWindow::ID_SAVE_LEVEL);
    mWindow->GetEventHandler()->ProcessEvent(command);
    EXPECT_TRUE(Logged(SLogEntry::KIND_MESSAGE, "SAVE : Saved backup and file \"city.lv\".")) << Entries();
    std::vector<std::string> added;
    for (const std::string& name : files())
      if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
    if (added.size() != 1u) return std::string();
    EXPECT_TRUE(std::regex_match(added[0], std::regex("city_[0-9a-f]{8}_\\d{4}(_\\d\\d){5}\\.lv")))
        << added[0];
    return added[0].substr(0, 14);
  };
  const auto writeOld = [&](const std::string& prefix) {
    std::vector<std::string> old;
    for (int day = 1; day <= 12; ++day) {
      old.push_back(prefix + wxString::Format("2020_01_%02d_08_30_00.lv", day).utf8_string());
      lanthorn::test::WriteAll(folder / old.back(), "old");
    }
    return old;
  };

  // The other project's "city", with more than ten backups of its own.
  const fs::path elsewhere = mDir.path() / "elsewhere" / "city.lv";
  fs::create_directories(elsewhere.parent_path());
  const std::string elsewherePrefix = save(elsewhere);
  ASSERT_FALSE(elsewherePrefix.empty()) << testing::PrintToString(files());
  writeOld(elsewherePrefix);
  const std::vector<std::string> elsewhereBackups = files();
  ASSERT_EQ(elsewhereBackups.size(), 13u);

  // This level's prefix, from a first save whose copy is let go.
  const std::string prefix = save(mCity);
  ASSERT_FALSE(prefix.empty()) << testing::PrintToString(files());
  EXPECT_NE(prefix, elsewherePrefix);
  for (const std::string& name : files())
    if (name.compare(0, prefix.size(), prefix) == 0) fs::remove(folder / name);
  const std::vector<std::string> old = writeOld(prefix);
  const char* others[] = {"town_2020_01_01_08_30_00.lv", "city_town_2020_01_01_08_30_00.lv",
                          "city_2020_01_01_08_30_00.lv", "city_2020_01_01_08_30_00.lv.txt", "city_notes.lv"};
  for (const char* other : others) lanthorn::test::WriteAll(folder / other, "other");
  save(mCity);

  std::vector<std::string> backups;
  for (const std::string& name : files())
    if (name.compare(0, prefix.size(), prefix) == 0) backups.push_back(name);
  ASSERT_EQ(backups.size(), 10u);
  // The nine newest old copies, then the new one with today's stamp.
  EXPECT_EQ(std::vector<std::string>(backups.begin(), backups.begin() + 9),
            std::vector<std::string>(old.begin() + 3, old.end()));
  EXPECT_EQ(lanthorn::test::ReadAll(folder / backups.back()), lanthorn::test::ReadAll(mCity));
  for (const std::string& name : elsewhereBackups) EXPECT_TRUE(fs::exists(folder / name)) << name;
  for (const char* other : others) EXPECT_TRUE(fs::exists(folder / other)) << other;
}

// However a solution comes to be open (named on the command line, as
// "./run.sh" names the sample solution, or named by the level given there),
// Close Solution and the library items of the real menus are enabled with
// it; Close Solution disables them.
TEST_F(MainWindowFileGui, SolutionItemsFollowASolutionOpenedFromTheCommandLine) {
  if (!MakeWindow()) return;
  const fs::path solution = mDir.path() / "game.lvs";
  lanthorn::test::WriteAll(solution, "<solution/>");
  const fs::path level = mDir.path() / "city.lv";
  lanthorn::test::WriteAll(level,
                           "<?xml version=\"1.0\"?>\n<level>\n\t<version value=\"1.0\" />\n\t<solution "
                           "name=\"game.lvs\" />\n\t<plugins />\n\t<objects />\n</level>\n");
  const struct {
    const char* switchName;
    fs::path file;
    void (CMainApp::*open)();
  } cases[] = {
      {"-ls", solution, &CMainApp::OpenSolutionFromCommandLine},
      {"-l", level, &CMainApp::OpenLevelFromCommandLine},
  };
  for (const auto& c : cases) {
    mWindow->OnCloseSolution(mEvent);
    ASSERT_EQ(SolutionItems(), std::vector<bool>(4, false)) << c.switchName;
    ParseCommandLine((std::string(c.switchName) + " " + c.file.string()).c_str());
    (App().*c.open)();
    EXPECT_TRUE(MainWindow::IsSolutionLoaded()) << c.switchName << "\n" << Entries();
    EXPECT_EQ(SolutionItems(), std::vector<bool>(4, true)) << c.switchName;
  }
}

// Closing the frame asks about a named level, except in batch mode; Cancel
// refuses the close.
TEST_F(MainWindowFileGui, CloseAsksUnlessBatchMode) {
  if (!MakeWindow()) return;
  OpenCity();
  {
    ScriptedDialogs dialogs;
    dialogs.answer = Answer::Cancel;
    EXPECT_FALSE(mWindow->Close(false));
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(mWindow));
  }
  ParseCommandLine("-elvs");
  ASSERT_TRUE(App().IsBatchMode());
  ScriptedDialogs dialogs;
  EXPECT_TRUE(mWindow->Close(false));
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(mWindow));
  EXPECT_FALSE(fs::exists(mCity));
}

// The components library goes to a file named in a save dialog (an open
// dialog cannot name a new file), starting at the solution's library.
TEST_F(MainWindowFileGui, ComponentsLibrarySaveAsksWithASaveDialog) {
  if (!MakeWindow()) return;
  OpenEmptySolution();
  const fs::path target = mDir.path() / "new_components.xml";
  ScriptedDialogs dialogs;
  dialogs.paths = {target.string()};
  EXPECT_TRUE(mWindow->SaveComponentsLibraryAs()) << Entries();
  ASSERT_EQ(dialogs.files.size(), 1u);
  EXPECT_EQ(dialogs.files[0].title, "Save component templates file");
  EXPECT_EQ(dialogs.files[0].filter, "Component templates files (*.xml)|*.xml");
  EXPECT_TRUE(dialogs.files[0].save);
  EXPECT_TRUE(fs::exists(target));
}

// The components editor's command, one row per way through it: the level
// question, the editor's answer and what follows for the library and the
// solution.
TEST_F(MainWindowFileGui, EditComponentsAsksForTheLevelRunsTheEditorAndSavesOrReloads) {
  if (!MakeWindow()) return;
  const struct {
    const char* name;
    Answer levelAnswer;
    bool change;  // the editor adds the component "Added"
    int ending;   // how the editor ends; 0: it is never shown
    bool saved;
    bool warned;
    bool keepsMarker;  // the library was not read again
  } cases[] = {
      {"cancel at the question", Answer::Cancel, false, 0, false, false, true},
      {"ok", Answer::No, true, wxID_OK, true, false, false},
      {"cancel after a change", Answer::No, true, wxID_CANCEL, false, true, false},
      {"cancel without a change", Answer::No, false, wxID_CANCEL, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenCity();
    // A component only memory knows: gone once the solution is read again.
    ASSERT_TRUE(mObjects.AddComponent(new CComponentTemplate("Marker", false)));
    const fs::path target = mDir.path() / "edited_components.xml";
    fs::remove(target);
    ScriptedDialogs dialogs;
    dialogs.answer = c.levelAnswer;
    dialogs.paths = {target.string()};
    std::vector<wxString> shown;
    lanthorn::test::CModalScript modal;
    modal.actions.push_back([&](wxDialog* dialog) {
      shown.push_back(dialog->GetTitle());
      auto* editor = dynamic_cast<CEditComponentsWindow*>(dialog);
      ASSERT_NE(editor, nullptr);
      if (c.change) {
        EXPECT_TRUE(editor->AddComponent("Added"));
      }
      dialog->EndModal(c.ending);
    });
    mWindow->OnEditComponents(mEvent);
    EXPECT_EQ(shown.size(), c.ending == 0 ? 0u : 1u);
    if (!shown.empty()) {
      EXPECT_EQ(shown[0], "Components Editor");
    }
    // The question about the level comes first, with its message.
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes[0].text, "Level must be unloaded before changing component templates\nSave File city.lv?");
    EXPECT_EQ(ObjectCount(), c.ending == 0 ? 2u : 1u);
    EXPECT_EQ(dialogs.files.size(), c.saved ? 1u : 0u);
    if (c.saved) {
      EXPECT_EQ(dialogs.files[0].title, "Save component templates file");
      EXPECT_TRUE(fs::exists(target));
      EXPECT_NE(ReadAll(target).find("Added"), std::string::npos);
    }
    EXPECT_EQ(dialogs.boxes.size(), c.warned ? 2u : 1u);
    if (c.warned && dialogs.boxes.size() == 2) {
      EXPECT_EQ(dialogs.boxes[1].text, "Canceling changes made in component template requires unloading the solution");
      EXPECT_EQ(dialogs.boxes[1].caption, "Cancel changes");
    }
    EXPECT_EQ(mObjects.FindComponent("Marker") != nullptr, c.keepsMarker);
    EXPECT_TRUE(MainWindow::IsSolutionLoaded());
    mObjects.Clear();
  }
}

// A terminate request asks nothing: a named level goes to its autosave copy
// (the level file stays as it was), an unnamed one is not written at all.
TEST_F(MainWindowFileGui, TerminateKeepsANamedLevelInItsAutosaveCopy) {
  if (!MakeWindow()) return;
  OpenCity();
  ScriptedDialogs dialogs;
  mWindow->Terminate();
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(fs::exists(mDir.path() / "city.autosave")) << Entries();
  EXPECT_FALSE(fs::exists(mCity));
  EXPECT_TRUE(Logged(SLogEntry::KIND_MESSAGE,
                     "Closing on a terminate request: the level city.lv is written to its autosave copy."))
      << Entries();
  EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(mWindow));
}

// The autosave copy is offered back only through the information file's
// "opened" state: a terminate request writes both, also for a level that
// had no information file; a level without edits gets neither and is let
// go ("closed").
TEST_F(MainWindowFileGui, TerminateWritesTheAutosaveCopyAndTheInformationFileTogether) {
  if (!MakeWindow()) return;
  OpenCity();
  fs::path info = mCity;
  info.replace_extension(".lvi");
  fs::remove(info);
  mWindow->Terminate();
  EXPECT_TRUE(fs::exists(mDir.path() / "city.autosave")) << Entries();
  ASSERT_TRUE(fs::exists(info));
  EXPECT_EQ(LevelState(mCity), "opened");
}

TEST_F(MainWindowFileGui, TerminateLeavesALevelWithoutEditsClosedAndWritesNoCopy) {
  if (!MakeWindow()) return;
  OpenCity();
  ASSERT_TRUE(mWindow->SaveCurrentLevel()) << Entries();
  fs::remove(mDir.path() / "city.autosave");
  mWindow->Terminate();
  EXPECT_FALSE(fs::exists(mDir.path() / "city.autosave"));
  EXPECT_EQ(LevelState(mCity), "closed");
  EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(mWindow));
}

TEST_F(MainWindowFileGui, TerminateWritesNothingForAnUnnamedLevel) {
  if (!MakeWindow()) return;
  OpenEmptySolution();
  ScriptedDialogs dialogs;
  mWindow->Terminate();
  EXPECT_TRUE(dialogs.boxes.empty());
  for (const auto& entry : fs::recursive_directory_iterator(mDir.path()))
    EXPECT_NE(entry.path().extension(), ".autosave") << entry.path();
  EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(mWindow));
}
