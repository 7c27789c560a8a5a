// The main window's "Solution Browser" pane on a display: its tree follows
// the solution through opening and closing, shows its six sections, offers
// each item's context menu, opens the levels it lists, keeps the selected
// item for the plug-in manager, and handles, passes on or consumes the tree's
// events.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MultiWindow.h"
#include "Solution/Solution.h"
#include "Solution/SolutionWindow.h"
#include "solutionBrowserFixture.h"

namespace fs = std::filesystem;

namespace solution_browser_gui {

using lanthorn::test::ReadAll;
using lanthorn::test::ScriptedDialogs;
using lanthorn::test::WriteAll;
using platform::dialogs::Answer;

class SolutionBrowserGui : public lanthorn::test::SolutionBrowserFixture {
 protected:
  // What the tree shows of the sample solution.
  static std::vector<std::string> SampleLines() {
    return {"harbour",
            "  ComponentsLibrary",
            "    libraries\\harbour_components.xml",
            "    export\\components.bin",
            "  GameObjectsLibrary",
            "    libraries\\harbour_objects.xml",
            "    export\\harbour.gol",
            "  ScriptingLibrary",
            "    libraries\\harbour_scripting.xml",
            "  EffectsLibrary",
            "    ",
            "  Levels",
            "    levels\\harbour_day.lv",
            "    levels\\harbour_night.lv",
            "  Content",
            "    content\\common",
            "    content\\levels"};
  }

  // The menu's entries: "-" for a separator, else the id and the text, and
  // " (disabled)" for an entry that cannot be chosen.
  static std::vector<std::string> MenuEntries(const wxMenu* menu) {
    std::vector<std::string> entries;
    if (menu == nullptr) return entries;
    for (const wxMenuItem* item : menu->GetMenuItems()) {
      if (item->IsSeparator()) {
        entries.push_back("-");
        continue;
      }
      EXPECT_TRUE(item->GetHelp().empty()) << item->GetItemLabel();
      entries.push_back(std::to_string(item->GetId()) + " " + item->GetItemLabel().utf8_string() +
                        (item->IsEnabled() ? "" : " (disabled)"));
    }
    return entries;
  }

  fs::path LevelFile() const { return fs::path(mLevel.GetLevelFullPath().utf8_string()); }
};

TEST_F(SolutionBrowserGui, TreeFollowsOpeningAndClosingTheSolution) {
  if (!MakeWindow()) return;
  SolutionExplorerTree* tree = Tree();
  ASSERT_NE(tree, nullptr);
  wxWindow* panel = tree->GetParent();
  EXPECT_EQ(panel->GetName(), "Solution Browser");
  EXPECT_EQ(mSolution.GetSolutionWindow(), panel);
  EXPECT_EQ(Lines(*tree), std::vector<std::string>{"<NONE>"});

  ASSERT_TRUE(mSolution.Open(SamplePath())) << Entries();
  EXPECT_EQ(Lines(*tree), SampleLines());
  ShowBrowserLarge();
  SaveScreenshot(mWindow, "SolutionBrowserGui_Sample.png");

  mSolution.Close();
  EXPECT_EQ(Lines(*tree), std::vector<std::string>{"<NONE>"});
}

TEST_F(SolutionBrowserGui, SolutionOpenedBeforeThePaneShowsAtOnce) {
  ASSERT_TRUE(mSolution.Open(SamplePath())) << Entries();
  if (!MakeWindow()) return;
  ASSERT_NE(Tree(), nullptr);
  EXPECT_EQ(Lines(*Tree()), SampleLines());
}

TEST_F(SolutionBrowserGui, APaneThatGoesAwayWithdrawsFromTheSolution) {
  if (!MakeWindow()) return;
  auto* extra = new CSolutionWindow(mWindow, wxID_ANY);
  EXPECT_EQ(mSolution.GetSolutionWindow(), extra);
  EXPECT_EQ(extra->GetSize().x, 160);
  delete extra;
  EXPECT_EQ(mSolution.GetSolutionWindow(), nullptr);
  // Opening and closing tell no pane that is gone.
  ASSERT_TRUE(mSolution.Open(SamplePath())) << Entries();
  mSolution.Close();
}

// A solution naming nothing still shows all six sections, in order, with the
// effects library's empty leaf; folders show folder images, leaves document
// images, and everything is expanded. A solution file that could not be
// read is no solution.
TEST_F(SolutionBrowserGui, EverySectionShowsEvenWhenTheSolutionNamesNothing) {
  if (!MakeWindow()) return;
  OpenEmptySolution();
  SolutionExplorerTree* tree = Tree();
  const std::vector<std::string> expected = {"game",           "  ComponentsLibrary", "  GameObjectsLibrary",
                                             "  ScriptingLibrary", "  EffectsLibrary",    "    ",
                                             "  Levels",         "  Content"};
  EXPECT_EQ(Lines(*tree), expected);
  const wxTreeItemId root = tree->GetRootItem();
  EXPECT_EQ(tree->GetItemImage(root, wxTreeItemIcon_Normal), 2);
  EXPECT_EQ(tree->GetItemImage(root, wxTreeItemIcon_Selected), 3);
  const wxTreeItemId effects = Item("EffectsLibrary");
  EXPECT_EQ(tree->GetItemImage(effects, wxTreeItemIcon_Normal), 2);
  EXPECT_EQ(tree->GetItemImage(effects, wxTreeItemIcon_Selected), 3);
  EXPECT_TRUE(tree->IsExpanded(effects));
  wxTreeItemIdValue cookie;
  const wxTreeItemId leaf = tree->GetFirstChild(effects, cookie);
  EXPECT_EQ(tree->GetItemImage(leaf, wxTreeItemIcon_Normal), 0);
  EXPECT_EQ(tree->GetItemImage(leaf, wxTreeItemIcon_Selected), 1);
  EXPECT_EQ(tree->GetLevelsItem(), Item("Levels"));

  const fs::path broken = mDir.path() / "broken.lvs";
  WriteAll(broken, "<solution>");
  mSolution.Open(wxString::FromUTF8(broken.string()));
  EXPECT_EQ(Lines(*tree), std::vector<std::string>{"<NONE>"});
}

// Each item's context menu, as the tree builds it.
TEST_F(SolutionBrowserGui, ContextMenusFollowTheItem) {
  if (!MakeWindow()) return;
  ASSERT_TRUE(mSolution.Open(SamplePath())) << Entries();
  const std::vector<std::string> export_ = {"6263 &Export Game Objects Library and header", "-"};
  const std::string components = "6265 &Edit Components Library (disabled)";
  const std::string library = "6264 &Edit Game Objects Library";
  const std::vector<std::string> manage = {"6266 &Manage Export Dll"};
  const struct {
    const char* item;
    std::vector<std::string> entries;
  } cases[] = {
      {"harbour", {export_[0], export_[1], components, library}},
      {"ComponentsLibrary", {export_[0], export_[1], components}},
      {"GameObjectsLibrary", {export_[0], export_[1], library}},
      {"Levels", manage},
      {"levels\\harbour_night.lv", manage},
      {"ScriptingLibrary", {}},
      {"EffectsLibrary", {}},
      {"Content", {}},
      {"content\\common", {}},
      {"libraries\\harbour_components.xml", {}},
      {"export\\harbour.gol", {}},
      {"libraries\\harbour_scripting.xml", {}},
  };
  for (const auto& c : cases) {
    const wxTreeItemId item = Item(c.item);
    ASSERT_TRUE(item.IsOk()) << c.item;
    const std::unique_ptr<wxMenu> menu = Tree()->BuildItemMenu(item);
    EXPECT_EQ(menu == nullptr, c.entries.empty()) << c.item;
    EXPECT_EQ(MenuEntries(menu.get()), c.entries) << c.item;
  }
}

// A right click pops the menu up for real over the pane; with no solution
// nothing pops up and the event goes no further.
TEST_F(SolutionBrowserGui, TheItemMenuPopsUpOnlyWithASolution) {
  if (!MakeWindow()) return;
  ShowBrowserLarge();
  std::vector<std::vector<std::string>> shown;
  std::string shot;
  wxTimer close;
  close.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!shot.empty()) SaveScreenshot(mWindow, shot, false);
    wxUIActionSimulator().Char(WXK_ESCAPE);
  });
  Tree()->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
    shown.push_back(MenuEntries(event.GetMenu()));
    close.StartOnce(300);
  });
  int passedOn = 0;
  Tree()->GetParent()->Bind(wxEVT_TREE_ITEM_MENU, [&](wxTreeEvent& event) {
    ++passedOn;
    event.Skip();
  });

  RaiseTreeEvent(wxEVT_TREE_ITEM_MENU, Tree()->GetRootItem());
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(passedOn, 0);

  ASSERT_TRUE(mSolution.Open(SamplePath())) << Entries();
  shot = "SolutionBrowserGui_LevelsMenu.png";
  // The control places its items when it is idle.
  wxTheApp->Yield(true);
  const wxRect levels = [&] {
    wxRect rect;
    Tree()->GetBoundingRect(Item("Levels"), rect, true);
    return rect;
  }();
  wxTreeEvent event(wxEVT_TREE_ITEM_MENU, Tree(), Item("Levels"));
  event.SetPoint(levels.GetBottomLeft());
  Tree()->GetEventHandler()->ProcessEvent(event);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::vector<std::string>{"6266 &Manage Export Dll"});
  EXPECT_EQ(passedOn, 1);
}

// Which tree events the tree handles and passes on, passes on untouched, or
// consumes: what reaches the pane around it.
TEST_F(SolutionBrowserGui, TreeEventsAreHandledPassedOnOrConsumed) {
  if (!MakeWindow()) return;
  ASSERT_TRUE(mSolution.Open(SamplePath())) << Entries();
  std::vector<wxEventType> reached;
  const struct {
    const char* name;
    wxEventTypeTag<wxTreeEvent> type;
    bool passedOn;
  } cases[] = {
      {"begin drag", wxEVT_TREE_BEGIN_DRAG, true},
      {"begin right drag", wxEVT_TREE_BEGIN_RDRAG, true},
      {"end drag", wxEVT_TREE_END_DRAG, true},
      {"delete item", wxEVT_TREE_DELETE_ITEM, true},
      {"set info", wxEVT_TREE_SET_INFO, true},
      {"item expanding", wxEVT_TREE_ITEM_EXPANDING, true},
      {"selection changing", wxEVT_TREE_SEL_CHANGING, true},
      {"key down", wxEVT_TREE_KEY_DOWN, true},
      {"item right click", wxEVT_TREE_ITEM_RIGHT_CLICK, true},
      {"selection changed", wxEVT_TREE_SEL_CHANGED, true},
      // A content folder has no menu: nothing pops up, the event goes on.
      {"item menu", wxEVT_TREE_ITEM_MENU, true},
      {"item expanded", wxEVT_TREE_ITEM_EXPANDED, false},
      {"item collapsed", wxEVT_TREE_ITEM_COLLAPSED, false},
      {"item collapsing", wxEVT_TREE_ITEM_COLLAPSING, false},
      {"item activated", wxEVT_TREE_ITEM_ACTIVATED, false},
  };
  for (const auto& c : cases)
    Tree()->GetParent()->Bind(c.type, [&reached](wxTreeEvent& event) {
      reached.push_back(event.GetEventType());
      event.Skip();
    });
  for (const auto& c : cases) {
    reached.clear();
    RaiseTreeEvent(c.type, Item("content\\common"));
    EXPECT_EQ(reached.size(), c.passedOn ? 1u : 0u) << c.name;
  }
  bool menuReached = false;
  Tree()->GetParent()->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent& event) {
    menuReached = true;
    event.Skip();
  });
  wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, Tree()->GetId(), wxPoint(5, 5));
  menu.SetEventObject(Tree());
  Tree()->GetEventHandler()->ProcessEvent(menu);
  EXPECT_FALSE(menuReached);
}

// Activating a level opens it after the save question, unless it is the
// open one; a level with the open one's file name in another folder is
// another level and opens. Cancel keeps everything; other items open
// nothing.
TEST_F(SolutionBrowserGui, ActivatingALevelOpensItUnlessItIsTheOpenOne) {
  if (!MakeWindow()) return;
  const fs::path folder = SampleFolder();
  fs::create_directories(folder / "levels2");
  fs::copy_file(folder / "levels" / "harbour_night.lv", folder / "levels2" / "harbour_day.lv");
  std::string solution = ReadAll(folder / "harbour.lvs");
  const std::string night = "<level name=\"harbour_night\" location=\"levels\" base_id=\"100000\" />";
  solution.replace(solution.find(night), night.size(),
                   night + "\n\t\t<level name=\"harbour_day\" location=\"levels2\" base_id=\"200000\" />");
  WriteAll(folder / "harbour.lvs", solution);
  ASSERT_TRUE(mSolution.Open(SamplePath())) << Entries();
  ASSERT_TRUE(Item("levels2\\harbour_day.lv").IsOk());

  const struct {
    const char* item;
    Answer answer;
    size_t questions;
    fs::path openAfter;
    bool editFirst;  // the open level is edited before: leaving it asks
  } cases[] = {
      // Nothing open yet: nothing to ask.
      {"levels\\harbour_day.lv", Answer::No, 0, folder / "levels" / "harbour_day.lv", false},
      {"levels\\harbour_day.lv", Answer::No, 0, folder / "levels" / "harbour_day.lv", false},
      // An edit kept by Cancel is still there when the last case leaves.
      {"levels\\harbour_night.lv", Answer::Cancel, 1, folder / "levels" / "harbour_day.lv", true},
      {"content\\common", Answer::No, 0, folder / "levels" / "harbour_day.lv", false},
      {"Levels", Answer::No, 0, folder / "levels" / "harbour_day.lv", false},
      {"levels2\\harbour_day.lv", Answer::No, 1, folder / "levels2" / "harbour_day.lv", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    ScriptedDialogs dialogs;
    dialogs.answer = c.answer;
    const size_t objectsBefore = mLevel.GetObjects().size();
    const fs::path openBefore = LevelFile();
    if (c.editFirst) {
      // The sample's quay gets another label.
      CLevelObject* quay = mLevel.GetObjectById(1001);
      ASSERT_NE(quay, nullptr);
      CBaseProperty* label = quay->GetTemplate() != nullptr ? quay->GetTemplate()->FindProperty("Label", "Base") : nullptr;
      ASSERT_NE(label, nullptr);
      label->SetValueString("edited before leaving");
    }
    Activate(c.item);
    EXPECT_EQ(dialogs.boxes.size(), c.questions);
    EXPECT_EQ(LevelFile(), c.openAfter);
    if (c.openAfter == openBefore) {
      EXPECT_EQ(mLevel.GetObjects().size(), objectsBefore);
    } else {
      EXPECT_GT(mLevel.GetObjects().size(), 1u) << Entries();
      EXPECT_EQ(mSettings.GetWorkingDirectory(), wxString::FromUTF8(c.openAfter.parent_path().string()));
    }
  }
}

// A real double click on a level's item opens it.
TEST_F(SolutionBrowserGui, ADoubleClickOnALevelOpensIt) {
  if (!MakeWindow()) return;
  ShowBrowserLarge();
  ASSERT_TRUE(mSolution.Open(SamplePath())) << Entries();
  wxTheApp->Yield(true);
  wxRect rect;
  ASSERT_TRUE(Tree()->GetBoundingRect(Item("levels\\harbour_night.lv"), rect, true));
  wxUIActionSimulator mouse;
  mouse.MouseMove(Tree()->ClientToScreen(rect.GetPosition() + wxPoint(5, rect.height / 2)));
  mouse.MouseDblClick();
  const fs::path night = SampleFolder() / "levels" / "harbour_night.lv";
  EXPECT_TRUE(PumpUntil([&] { return LevelFile() == night; })) << Entries();
  EXPECT_GT(mLevel.GetObjects().size(), 1u);
}

// The list of selected items holds the one selected item, never the root.
TEST_F(SolutionBrowserGui, TheSelectionListHoldsTheSelectedItemOtherThanTheRoot) {
  if (!MakeWindow()) return;
  ASSERT_TRUE(mSolution.Open(SamplePath())) << Entries();
  SolutionExplorerTree* tree = Tree();
  EXPECT_TRUE(tree->GetSelectedItems().empty());
  const struct {
    const char* select;
    const char* listed;
  } steps[] = {
      {"harbour", nullptr},
      {"levels\\harbour_day.lv", "levels\\harbour_day.lv"},
      {"levels\\harbour_night.lv", "levels\\harbour_night.lv"},
      {"Content", "Content"},
      {"harbour", nullptr},
  };
  for (const auto& step : steps) {
    tree->SelectItem(Item(step.select));
    const wxArrayTreeItemIds listed = tree->GetSelectedItems();
    if (step.listed == nullptr) {
      EXPECT_TRUE(listed.empty()) << step.select;
    } else {
      ASSERT_EQ(listed.size(), 1u) << step.select;
      EXPECT_EQ(tree->GetItemText(listed[0]), step.listed);
    }
  }
}

// The menu commands reach the solution and the main window: the library
// export with its headers, the library editor and the plug-in manager.
TEST_F(SolutionBrowserGui, MenuCommandsExportEditAndManagePlugins) {
  if (!MakeWindow()) return;
  mWindow->Show();
  ASSERT_TRUE(mSolution.Open(SamplePath())) << Entries();
  const fs::path folder = SampleFolder();

  ChooseOnTree(SolutionExplorerTree::kMenuExportLibrary);
  EXPECT_TRUE(fs::exists(folder / "export" / "harbour.gol")) << Entries();
  EXPECT_TRUE(fs::exists(folder / "export" / "headers" / "harbour_objects.h")) << Entries();

  ChooseOnTree(SolutionExplorerTree::kMenuEditLibrary);
  ASSERT_NE(mWindow->GetMultiWindow(), nullptr);
  EXPECT_TRUE(mWindow->GetMultiWindow()->IsShown());
  mWindow->GetMultiWindow()->Close(true);

  int id = 0;
  wxString title;
  EXPECT_TRUE(WithModalDialog([&] { ChooseOnTree(SolutionExplorerTree::kMenuManageDll); },
                              [&](wxDialog& dialog) {
                                id = dialog.GetId();
                                title = dialog.GetTitle();
                              }));
  EXPECT_EQ(id, 6111);
  EXPECT_EQ(title, "Dll Management");
}

}  // namespace solution_browser_gui
