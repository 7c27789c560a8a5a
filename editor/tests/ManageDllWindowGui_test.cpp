// The plug-in manager opened from the solution browser's level menu: the
// plug-in files of the "plugins" folder beside the program on the left, the
// selected level's plug-in list on the right, ">>" and "<<" between them,
// and "Apply" writing the right-hand list into the file of the level the
// dialog was opened for.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <wx/button.h>
#include <wx/listbox.h>

#include "MainWindow/MainWindow.h"
#include "MainWindow/ManageDllWindow.h"
#include "Solution/Solution.h"
#include "solutionBrowserFixture.h"
#include "buildPaths.h"

namespace fs = std::filesystem;

namespace manage_dll_window_gui {

using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;

using Names = std::vector<std::string>;

// The dialog's controls as a user finds them.
struct SDllDialogView {
  explicit SDllDialogView(wxDialog& shown) : dialog(shown) {
    for (wxWindow* child : dialog.GetChildren()) {
      if (auto* list = dynamic_cast<wxListBox*>(child)) (available == nullptr ? available : level) = list;
      if (auto* button = dynamic_cast<wxButton*>(child)) buttons.push_back(button);
    }
  }
  static Names Rows(const wxListBox* list) {
    Names rows;
    for (unsigned i = 0; i < list->GetCount(); ++i) rows.push_back(list->GetString(i).utf8_string());
    return rows;
  }
  Names Available() const { return Rows(available); }
  Names Level() const { return Rows(level); }
  void Click(const char* label) {
    for (wxButton* button : buttons)
      if (button->GetLabel() == label) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
        return;
      }
    ADD_FAILURE() << "no button " << label;
  }
  // Selects the row of the name in the list and clicks the button.
  void Move(wxListBox* from, const char* name, const char* button) {
    const int row = from->FindString(name, true);
    ASSERT_NE(row, wxNOT_FOUND) << name;
    from->SetSelection(row);
    Click(button);
  }

  wxDialog& dialog;
  wxListBox* available = nullptr;
  wxListBox* level = nullptr;
  std::vector<wxButton*> buttons;
};

class ManageDllWindowGui : public lanthorn::test::SolutionBrowserFixture {
 protected:
  fs::path PluginsFolder() const { return mDir.path() / "program" / "plugins"; }
  fs::path LevelPath(const char* name) const { return SampleFolder() / "levels" / (std::string(name) + ".lv"); }

  // The program folder is the test's own; the sample solution is open.
  bool OpenSample() {
    if (!MakeWindow()) return false;
    mSettings.GetApplicationDirectory() = wxString::FromUTF8((mDir.path() / "program").string());
    mWindow->Show();
    EXPECT_TRUE(mSolution.Open(SamplePath())) << Entries();
    return !HasFatalFailure();
  }

  // The level file names these plug-ins.
  void WriteLevelPlugins(const char* level, const Names& names) {
    std::string list = "<plugins>";
    for (const std::string& name : names) list += "<plugin name=\"" + name + "\" />";
    list += "</plugins>";
    std::string text = ReadAll(LevelPath(level));
    const size_t at = text.find("<plugins />");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 11, list);
    WriteAll(LevelPath(level), text);
  }
  // The plug-in names of the level file, or "no plugins element" / "plugins
  // after objects" when the element is missing or misplaced.
  Names PluginsInFile(const char* level) const {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file(LevelPath(level).c_str()));
    const pugi::xml_node plugins = document.child("level").child("plugins");
    if (!plugins) return {"no plugins element"};
    if (plugins.next_sibling("objects").empty()) return {"plugins after objects"};
    Names names;
    for (pugi::xml_node plugin : plugins.children("plugin")) names.push_back(plugin.attribute("name").value());
    return names;
  }

  // Opens the level from the browser, as a double click does.
  void OpenLevel(const char* level) {
    lanthorn::test::ScriptedDialogs dialogs;
    dialogs.answer = platform::dialogs::Answer::No;
    Activate(wxString("levels\\") + level + ".lv");
    EXPECT_EQ(fs::path(mLevel.GetLevelFullPath().utf8_string()), LevelPath(level));
  }
  void SelectInBrowser(const wxString& label) { Tree()->SelectItem(Item(label)); }

  // Opens the plug-in manager through the browser's "&Manage Export Dll" and
  // works in it while it shows.
  void InManager(const std::function<void(SDllDialogView&)>& work) {
    EXPECT_TRUE(WithModalDialog([&] { ChooseOnTree(SolutionExplorerTree::kMenuManageDll); },
                                [&](wxDialog& dialog) {
                                  SDllDialogView view(dialog);
                                  ASSERT_NE(view.level, nullptr);
                                  work(view);
                                }));
  }

  static Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
  }
  static void Touch(const fs::path& file) { WriteAll(file, "not a library"); }
};

TEST_F(ManageDllWindowGui, OpensForTheSelectedLevelWithBothListsFilled) {
  if (!OpenSample()) return;
  fs::create_directories(PluginsFolder());
  for (const char* file : {"alpha.dle", "libbeta.so", "gamma.so"}) Touch(PluginsFolder() / file);
  WriteLevelPlugins("harbour_day", {"alpha.dle", "delta.dle"});
  OpenLevel("harbour_day");
  SelectInBrowser("levels\\harbour_day.lv");
  InManager([&](SDllDialogView& view) {
    EXPECT_EQ(view.dialog.GetId(), 6111);
    EXPECT_EQ(view.dialog.GetTitle(), "Dll Management");
    EXPECT_EQ(view.dialog.GetSize(), wxSize(613, 486));
    EXPECT_EQ(Sorted(view.Available()), (Names{"alpha.dle", "beta.dle", "gamma.dle"}));
    EXPECT_EQ(view.Level(), (Names{"alpha.dle", "delta.dle"}));
    SaveScreenshot(&view.dialog, "ManageDllWindowGui_Lists.png", false);
  });
  // Opening again shows each name once.
  InManager([&](SDllDialogView& view) { EXPECT_EQ(view.Level(), (Names{"alpha.dle", "delta.dle"})); });
  EXPECT_EQ(mLevel.GetPluginNames(), (std::vector<wxString>{"alpha.dle", "delta.dle"}));
}

// The left list names each plug-in file as a level names it; folders, links
// that lead nowhere or in a loop, and names that are unsafe or garbled in a
// row are not listed, and nothing hangs.
TEST_F(ManageDllWindowGui, TheAvailableListNamesEachPluginFileAsALevelNamesIt) {
  if (!OpenSample()) return;
  WriteLevelPlugins("harbour_day", {"delta.dle"});
  OpenLevel("harbour_day");
  SelectInBrowser("levels\\harbour_day.lv");
  // No plugins folder: nothing on the left, the level's names on the right.
  InManager([&](SDllDialogView& view) {
    EXPECT_TRUE(view.Available().empty());
    EXPECT_EQ(view.Level(), Names{"delta.dle"});
  });

  const fs::path folder = PluginsFolder();
  fs::create_directories(folder);
  for (const char* file : {"X.DLE", "libx.so", "x.so", "y.dle", "notes.txt", "two\nlines.dle", "a..b.dle", "..dle",
                           ".dle", "tab\there.dle", "locked.dle"})
    Touch(folder / file);
  fs::permissions(folder / "locked.dle", fs::perms::none);
  fs::create_directory(folder / "folder.dle");
  fs::create_directory(folder / "closed.dle");
  fs::permissions(folder / "closed.dle", fs::perms::none);
  fs::create_symlink("loop2.dle", folder / "loop.dle");
  fs::create_symlink("loop.dle", folder / "loop2.dle");
  fs::create_symlink("nowhere.dle", folder / "gone.dle");
  fs::create_directory_symlink(".", folder / "sub.dle");
  fs::create_symlink("y.dle", folder / "linked.dle");
  InManager([&](SDllDialogView& view) {
    EXPECT_EQ(Sorted(view.Available()), (Names{"X.dle", "linked.dle", "locked.dle", "x.dle", "y.dle"}));
  });
  fs::permissions(folder / "closed.dle", fs::perms::owner_all);
}

// ">>" and "<<" move the selected name to the other list, never twice into
// one; "Apply" writes the right-hand list, top to bottom, into the level's
// "plugins" element before its objects, and the dialog stays open.
TEST_F(ManageDllWindowGui, ApplyWritesTheRightHandListIntoTheLevelFile) {
  if (!OpenSample()) return;
  fs::create_directories(PluginsFolder());
  for (const char* file : {"alpha.dle", "beta.dle"}) Touch(PluginsFolder() / file);
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> moves;  // name, button
    Names left;
    Names right;
  } cases[] = {
      {"right then left", {{"beta.dle", ">>"}, {"alpha.dle", "<<"}}, {"alpha.dle"}, {"delta.dle", "beta.dle"}},
      // alpha.dle is on both sides: moving it right adds nothing there.
      {"onto a name already there", {{"alpha.dle", ">>"}}, {"beta.dle"}, {"alpha.dle", "delta.dle"}},
      {"everything left", {{"alpha.dle", "<<"}, {"delta.dle", "<<"}}, {"alpha.dle", "beta.dle", "delta.dle"}, {}},
  };
  const fs::path original = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples" / "levels" /
                            "harbour_day.lv";
  OpenLevel("harbour_day");
  SelectInBrowser("levels\\harbour_day.lv");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::copy_file(original, LevelPath("harbour_day"), fs::copy_options::overwrite_existing);
    WriteLevelPlugins("harbour_day", {"alpha.dle", "delta.dle"});
    InManager([&](SDllDialogView& view) {
      for (const auto& [name, button] : c.moves)
        view.Move(std::string(button) == ">>" ? view.available : view.level, name, button);
      EXPECT_EQ(Sorted(view.Available()), Sorted(c.left));
      EXPECT_EQ(view.Level(), c.right);
      view.Click("Apply");
      EXPECT_TRUE(view.dialog.IsShown());
    });
    EXPECT_EQ(PluginsInFile("harbour_day"), c.right);
    std::vector<wxString> inManager;
    for (const std::string& name : c.right) inManager.push_back(wxString::FromUTF8(name));
    EXPECT_EQ(mLevel.GetPluginNames(), inManager);
  }
}

// With nothing selected in the browser only the left list fills, and
// "Apply" writes nothing.
TEST_F(ManageDllWindowGui, NothingSelectedFillsOnlyTheLeftList) {
  if (!OpenSample()) return;
  fs::create_directories(PluginsFolder());
  Touch(PluginsFolder() / "alpha.dle");
  WriteLevelPlugins("harbour_day", {"delta.dle"});
  OpenLevel("harbour_day");
  Tree()->UnselectAll();
  ASSERT_TRUE(Tree()->GetSelectedItems().empty());
  const std::string before = ReadAll(LevelPath("harbour_day"));
  InManager([&](SDllDialogView& view) {
    EXPECT_EQ(view.Available(), Names{"alpha.dle"});
    EXPECT_TRUE(view.Level().empty());
    view.Move(view.available, "alpha.dle", ">>");
    view.Click("Apply");
  });
  EXPECT_EQ(ReadAll(LevelPath("harbour_day")), before);
  EXPECT_EQ(mLevel.GetPluginNames(), std::vector<wxString>{"delta.dle"});
}

// A level that is not the open one is read from and written to its own
// file; the open level's list and file stay as they were.
TEST_F(ManageDllWindowGui, ALevelThatIsNotOpenUsesItsOwnFile) {
  if (!OpenSample()) return;
  fs::create_directories(PluginsFolder());
  Touch(PluginsFolder() / "fog.dle");
  WriteLevelPlugins("harbour_day", {"alpha.dle", "delta.dle"});
  WriteLevelPlugins("harbour_night", {"night.dle"});
  OpenLevel("harbour_day");
  const std::string dayBefore = ReadAll(LevelPath("harbour_day"));
  SelectInBrowser("levels\\harbour_night.lv");
  InManager([&](SDllDialogView& view) {
    EXPECT_EQ(view.Level(), Names{"night.dle"});
    view.Move(view.available, "fog.dle", ">>");
    view.Click("Apply");
  });
  EXPECT_EQ(PluginsInFile("harbour_night"), (Names{"night.dle", "fog.dle"}));
  EXPECT_EQ(ReadAll(LevelPath("harbour_day")), dayBefore);
  EXPECT_EQ(mLevel.GetPluginNames(), (std::vector<wxString>{"alpha.dle", "delta.dle"}));
  EXPECT_EQ(fs::path(mLevel.GetLevelFullPath().utf8_string()), LevelPath("harbour_day"));
}

}  // namespace manage_dll_window_gui
