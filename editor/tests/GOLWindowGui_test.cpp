// The game-objects library editor on a display, opened from the main window
// as a user does: its four panes and stored layout, the template shown for
// each selection and written back into the library, the template tree's
// items, menus, lookups and open groups, and the tree pane's filling and
// search boxes.
#include <string>

#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/menu.h>
#include <wx/srchctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "GOLWindow/GOLTree.h"
#include "GOLWindow/GOLTreeWindow.h"
#include "GOLWindow/GOLWindow.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MultiWindow.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "mainWindowFixture.h"
#include "wxGuiTest.h"

namespace golwindow_gui_test {

class GOLWindowGui : public lanthorn::test::MainWindowFixture {
 protected:
  // The main tree: root / "Props" { "Crate", "Barrel", "Inner" { "Lamp" } } / "Door".
  bool MakeLibrary() {
    if (!MakeWindow()) return false;
    mMainTree = mObjects.GetGameObjTree();
    if (mMainTree == nullptr) {
      ADD_FAILURE() << "the main window registered no game-objects tree";
      return false;
    }
    int id = 100;
    for (const char* name : {"Crate", "Barrel", "Lamp", "Door"})
      AddTemplate(name, "", lanthorn::test::PARTS_ID | lanthorn::test::PARTS_GROUP)->SetId(id++);
    const wxTreeItemId root = mMainTree->GetRootItem();
    const wxTreeItemId props = mMainTree->AddFolderItem(root, "Props");
    mMainTree->AddTemplateItem(props, "Crate");
    mMainTree->AddTemplateItem(props, "Barrel");
    mMainTree->AddTemplateItem(mMainTree->AddFolderItem(props, "Inner"), "Lamp");
    mMainTree->AddTemplateItem(root, "Door");
    return true;
  }
  CGOLWindow* Open() {
    mWindow->OpenLibraryEditor();
    CMultiWindow* frame = mWindow->GetMultiWindow();
    return frame ? frame->GetGolPage() : nullptr;
  }
  // Closes the frame and waits until it is gone (its pages with it).
  void Close() {
    CMultiWindow* frame = mWindow->GetMultiWindow();
    frame->Close(true);
    ASSERT_TRUE(PumpUntil([&] { return wxTopLevelWindows.Find(frame) == nullptr; }));
  }
  static wxTreeItemId Find(GOLTree* tree, const char* label) { return tree->FindItem(tree->GetRootItem(), label); }
  static void Send(wxWindow* target, wxEvent& event) {
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
  }
  // The text in the box and Enter pressed there, as the user does.
  void EnterName(CGOLTreeWindow* pane, const char* text) {
    wxSearchCtrl* box = pane->GetNameBox();
    box->ChangeValue(text);
    FocusOn(box);
    wxUIActionSimulator().Char(WXK_RETURN);
    // The tree takes the box's text as its filter.
    EXPECT_TRUE(PumpUntil([&] { return pane->GetTree()->GetFilterText() == text; })) << text;
  }
  // The menu's entries as texts, separators as "-".
  static std::vector<std::string> MenuOf(GOLTree* tree, const wxTreeItemId& item) {
    tree->SelectItem(item);
    std::unique_ptr<wxMenu> menu(tree->BuildMenu(item));
    std::vector<std::string> entries;
    for (const wxMenuItem* entry : menu->GetMenuItems())
      entries.push_back(entry->IsSeparator() ? "-" : entry->GetItemLabelText().utf8_string());
    return entries;
  }

  GameObjectsTree* mMainTree = nullptr;
};

TEST_F(GOLWindowGui, FourPinnedPanesAroundTheCanvasAndTheStoredLayout) {
  if (!MakeLibrary()) return;
  mSettings.SetGOLCameraPos({1.0f, 2.0f, 3.0f});
  CGOLWindow* gol = Open();
  ASSERT_NE(gol, nullptr);
  const struct {
    const char* name;
    int direction;
    wxSize best;
  } panes[] = {{"Canvas", wxAUI_DOCK_CENTER, {160, 600}},
               {"Objects", wxAUI_DOCK_LEFT, {160, 600}},
               {"Object Properties", wxAUI_DOCK_RIGHT, {160, 300}},
               {"Animation Controller", wxAUI_DOCK_BOTTOM, {600, 300}}};
  for (const auto& expected : panes) {
    SCOPED_TRACE(expected.name);
    const wxAuiPaneInfo& pane = gol->GetLayoutManager().GetPane(expected.name);
    ASSERT_TRUE(pane.IsOk());
    EXPECT_EQ(pane.caption, expected.name);
    EXPECT_EQ(pane.dock_direction, expected.direction);
    EXPECT_EQ(pane.best_size, expected.best);
    if (expected.direction != wxAUI_DOCK_CENTER) {
      EXPECT_TRUE(pane.HasPinButton());
      EXPECT_FALSE(pane.HasCloseButton());
      EXPECT_FALSE(pane.IsDestroyOnClose());
    }
  }
  EXPECT_TRUE(gol->GetLayoutManager().GetFlags() & wxAUI_MGR_ALLOW_ACTIVE_PANE);
  for (int id : {6301, 6302, 6303, 6304, 6305}) EXPECT_NE(gol->FindWindow(id), nullptr) << id;
  EXPECT_EQ(gol->GetTreePane()->GetId(), 6301);
  EXPECT_EQ(gol->GetTree()->GetId(), 6302);
  EXPECT_EQ(gol->GetPropertyPane()->GetId(), 6305);
  gol->GetTree()->ExpandAll();
  mWindow->GetMultiWindow()->Show();
  SaveScreenshot(mWindow->GetMultiWindow(), "GOLWindowGui_Panes.png");

  // The layout the user leaves is the one the next editor starts with; the
  // camera position comes back unchanged.
  gol->GetLayoutManager().GetPane("Animation Controller").Hide();
  gol->GetLayoutManager().Update();
  const wxSize size = gol->GetSize();
  Close();
  EXPECT_EQ(mSettings.GetGOLWindowSize(), size);
  EXPECT_FALSE(mSettings.GetGOLWindowPerspective().empty());
  EXPECT_EQ(mSettings.GetGOLCameraPos(), orvane::core::vector3df(1.0f, 2.0f, 3.0f));
  gol = Open();
  ASSERT_NE(gol, nullptr);
  EXPECT_FALSE(gol->GetLayoutManager().GetPane("Animation Controller").IsShown());
  EXPECT_TRUE(gol->GetLayoutManager().GetPane("Objects").IsShown());
}

TEST_F(GOLWindowGui, EachSelectionShowsItsTemplateAndWritesThePreviousOneBack) {
  if (!MakeLibrary()) return;
  mObjects.GetGameObjTree()->AddTemplateItem(mMainTree->GetRootItem(), "Ghost");  // no template
  CGOLWindow* gol = Open();
  ASSERT_NE(gol, nullptr);
  GOLTree* tree = gol->GetTree();

  tree->SelectItem(Find(tree, "Crate"));
  CLevelObject* crate = gol->GetPreviewObject();
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(crate->GetTemplate(), nullptr);
  EXPECT_EQ(crate->GetTemplate()->GetName(), "Crate");
  crate->GetTemplate()->FindProperty("Group", "")->SetValueString("7");

  // The root and a group keep the preview.
  tree->SelectItem(tree->GetRootItem());
  EXPECT_EQ(gol->GetPreviewObject(), crate);
  tree->SelectItem(Find(tree, "Props"));
  EXPECT_EQ(gol->GetPreviewObject(), crate);
  // Each of those selections wrote the edit back already.
  wxString value;
  mObjects.FindTemplate("Crate")->FindProperty("Group", "")->GetValueString(value);
  EXPECT_EQ(value, "7");

  // Crate then Barrel: Crate's copy reaches the library before Barrel shows.
  crate->GetTemplate()->FindProperty("Group", "")->SetValueString("9");
  tree->SelectItem(Find(tree, "Barrel"));
  mObjects.FindTemplate("Crate")->FindProperty("Group", "")->GetValueString(value);
  EXPECT_EQ(value, "9");
  ASSERT_NE(gol->GetPreviewObject(), nullptr);
  EXPECT_EQ(gol->GetPreviewObject()->GetTemplate()->GetName(), "Barrel");

  // Skipped once: exactly one write-back does nothing.
  CLevelObject* barrel = gol->GetPreviewObject();
  barrel->GetTemplate()->FindProperty("Group", "")->SetValueString("3");
  gol->SkipNextApply();
  gol->ApplyPreviewToTemplate(false);
  mObjects.FindTemplate("Barrel")->FindProperty("Group", "")->GetValueString(value);
  EXPECT_EQ(value, "-1");
  gol->ApplyPreviewToTemplate(false);
  mObjects.FindTemplate("Barrel")->FindProperty("Group", "")->GetValueString(value);
  EXPECT_EQ(value, "3");

  // A label without a template: an object without one.
  tree->SelectItem(Find(tree, "Ghost"));
  ASSERT_NE(gol->GetPreviewObject(), nullptr);
  EXPECT_NE(gol->GetPreviewObject(), barrel);
  EXPECT_TRUE(gol->GetPreviewObject()->IsGroup());
}

TEST_F(GOLWindowGui, RenamingReachesTheLibraryTheMainTreeAndThePreviewsCopy) {
  if (!MakeLibrary()) return;
  mObjects.FindTemplate("Barrel")->AddChildName("Crate");
  CGOLWindow* gol = Open();
  ASSERT_NE(gol, nullptr);
  GOLTree* tree = gol->GetTree();
  tree->SelectItem(Find(tree, "Barrel"));
  ASSERT_NE(gol->GetPreviewObject(), nullptr);
  CGameObjectTemplate* copy = gol->GetPreviewObject()->GetTemplate();
  ASSERT_EQ(copy->GetChildNames().size(), 1u);

  // Another template renamed: the copy's reference follows, its name stays.
  gol->RenameTemplate("Crate", "Box");
  EXPECT_EQ(mObjects.FindTemplate("Crate"), nullptr);
  ASSERT_NE(mObjects.FindTemplate("Box"), nullptr);
  EXPECT_EQ(mObjects.FindTemplate("Barrel")->GetChildNames()[0], "Box");
  EXPECT_TRUE(mMainTree->FindTemplateItem("Box").IsOk());
  EXPECT_EQ(copy->GetChildNames()[0], "Box");
  EXPECT_EQ(copy->GetName(), "Barrel");

  // The preview's own template renamed: the copy takes the name, and the
  // next write-back reaches the renamed library template.
  gol->RenameTemplate("Barrel", "Keg");
  EXPECT_EQ(copy->GetName(), "Keg");
  copy->FindProperty("Group", "")->SetValueString("4");
  gol->ApplyPreviewToTemplate(false);
  wxString value;
  mObjects.FindTemplate("Keg")->FindProperty("Group", "")->GetValueString(value);
  EXPECT_EQ(value, "4");

  // A name that is taken: nothing changes.
  gol->RenameTemplate("Keg", "Door");
  EXPECT_EQ(copy->GetName(), "Keg");
  EXPECT_NE(mObjects.FindTemplate("Keg"), nullptr);
}

TEST_F(GOLWindowGui, TreeItemsImagesAndTheContextMenuTable) {
  if (!MakeLibrary()) return;
  CGOLWindow* gol = Open();
  ASSERT_NE(gol, nullptr);
  GOLTree* tree = gol->GetTree();
  const wxTreeItemId root = tree->GetRootItem();
  EXPECT_EQ(tree->GetItemText(root), "Objects");
  const struct {
    const char* label;
    int normal;
    int selected;
    bool bold;
  } kinds[] = {{nullptr, 2, 3, false}, {"Props", 4, 2, true}, {"Crate", 0, 1, false}};
  for (const auto& kind : kinds) {
    const wxTreeItemId item = kind.label ? Find(tree, kind.label) : root;
    ASSERT_TRUE(item.IsOk());
    EXPECT_EQ(tree->GetItemImage(item, wxTreeItemIcon_Normal), kind.normal);
    EXPECT_EQ(tree->GetItemImage(item, wxTreeItemIcon_Selected), kind.selected);
    EXPECT_EQ(tree->IsBold(item), kind.bold);
  }
  EXPECT_TRUE(tree->IsGroup(root));
  EXPECT_TRUE(tree->IsGroup(Find(tree, "Props")));
  EXPECT_FALSE(tree->IsGroup(Find(tree, "Crate")));

  using Entries = std::vector<std::string>;
  const struct {
    const char* label;
    bool filtered;
    Entries entries;
  } menus[] = {
      {nullptr, false, {"New Group", "New Template"}},
      {"Props", false, {"New Group", "New Template", "-", "Clone", "-", "Delete"}},
      {"Crate", false, {"New Group", "New Template", "Edit Template", "-", "Clone", "-", "Delete"}},
      {nullptr, true, {}},
      {"Props", true, {"Clone", "-", "Delete"}},
      {"Crate", true, {"Edit Template", "-", "Clone", "-", "Delete"}},
  };
  for (const auto& menu : menus) {
    SCOPED_TRACE(std::string(menu.label ? menu.label : "root") + (menu.filtered ? " filtered" : ""));
    tree->SetFilter(menu.filtered ? "r" : "");
    const wxTreeItemId item = menu.label ? Find(tree, menu.label) : tree->GetRootItem();
    ASSERT_TRUE(item.IsOk());
    EXPECT_EQ(MenuOf(tree, item), menu.entries);
    if (menu.filtered && menu.label == nullptr) {
      // The filtered root: no folder image, the ticked state.
      EXPECT_EQ(tree->GetItemState(item), 1);
      EXPECT_EQ(tree->GetItemImage(item), -1);
    }
  }
}

// A right click on a template selects it and pops its menu up for real.
TEST_F(GOLWindowGui, ARightClickSelectsTheTemplateAndShowsItsMenu) {
  if (!MakeLibrary()) return;
  CGOLWindow* gol = Open();
  ASSERT_NE(gol, nullptr);
  CMultiWindow* frame = mWindow->GetMultiWindow();
  frame->Show();
  GOLTree* tree = gol->GetTree();
  tree->ExpandAll();
  tree->SelectItem(tree->GetRootItem());
  std::vector<std::string> shown;
  wxTimer close;
  close.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    SaveScreenshot(frame, "GOLWindowGui_TemplateMenu.png", false);
    wxUIActionSimulator().Char(WXK_ESCAPE);
  });
  tree->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
    if (event.GetMenu() == nullptr) return;
    for (const wxMenuItem* entry : event.GetMenu()->GetMenuItems())
      shown.push_back(entry->IsSeparator() ? "-" : entry->GetItemLabelText().utf8_string());
    close.StartOnce(300);
  });
  wxTheApp->Yield(true);
  const wxTreeItemId crate = Find(tree, "Crate");
  wxRect rect;
  tree->GetBoundingRect(crate, rect, true);
  wxTreeEvent rightClick(wxEVT_TREE_ITEM_RIGHT_CLICK, tree, crate);
  Send(tree, rightClick);
  EXPECT_EQ(tree->GetSelection(), crate);
  wxTreeEvent menu(wxEVT_TREE_ITEM_MENU, tree, crate);
  menu.SetPoint(rect.GetBottomLeft());
  Send(tree, menu);
  const std::vector<std::string> expected{"New Group", "New Template", "Edit Template", "-", "Clone", "-", "Delete"};
  EXPECT_EQ(shown, expected);
  // A right click outside the items: handled, nothing shown.
  wxContextMenuEvent outside(wxEVT_CONTEXT_MENU, tree->GetId());
  Send(tree, outside);
  EXPECT_FALSE(outside.GetSkipped());
}

TEST_F(GOLWindowGui, DoubleClicksRootEditsLookupsAndOpenGroups) {
  if (!MakeLibrary()) return;
  mMainTree->AddTemplateItem(mMainTree->GetRootItem(), "Lamp");  // a second "Lamp", after the first in pre-order
  mMainTree->AddTemplateItem(mMainTree->GetRootItem(), "apple");
  CGOLWindow* gol = Open();
  ASSERT_NE(gol, nullptr);
  GOLTree* tree = gol->GetTree();
  const wxTreeItemId props = Find(tree, "Props");

  // Activation is handled: the group stays as it is.
  tree->Collapse(props);
  wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, tree, props);
  Send(tree, activated);
  EXPECT_FALSE(activated.GetSkipped());
  EXPECT_FALSE(tree->IsExpanded(props));

  wxTreeEvent editRoot(wxEVT_TREE_BEGIN_LABEL_EDIT, tree, tree->GetRootItem());
  Send(tree, editRoot);
  EXPECT_FALSE(editRoot.IsAllowed());
  wxTreeEvent editCrate(wxEVT_TREE_BEGIN_LABEL_EDIT, tree, Find(tree, "Crate"));
  Send(tree, editCrate);
  EXPECT_TRUE(editCrate.IsAllowed());

  // The first "Lamp" in pre-order is the one inside "Inner".
  const wxTreeItemId lamp = Find(tree, "Lamp");
  ASSERT_TRUE(lamp.IsOk());
  EXPECT_EQ(tree->GetItemText(tree->GetItemParent(lamp)), "Inner");
  EXPECT_FALSE(Find(tree, "lamp").IsOk());
  const int barrelId = mObjects.FindTemplate("Barrel")->GetId();
  EXPECT_EQ(tree->FindItemByTemplateId(tree->GetRootItem(), barrelId), Find(tree, "Barrel"));
  EXPECT_FALSE(tree->FindItemByTemplateId(tree->GetRootItem(), 987654).IsOk());

  // Props open and Inner closed when the filter comes; the changes made
  // while filtered do not last.
  tree->Expand(props);
  tree->Collapse(Find(tree, "Inner"));
  tree->SetFilter("a");
  tree->ExpandAll();
  tree->SetFilter("");
  tree->RestoreExpandedState(tree->GetRootItem());
  EXPECT_TRUE(tree->IsExpanded(Find(tree, "Props")));
  EXPECT_FALSE(tree->IsExpanded(Find(tree, "Inner")));

  // Clearing the filter sorted the labels, case-sensitively: capitals first.
  std::vector<std::string> order;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(tree->GetRootItem(), cookie); child.IsOk();
       child = tree->GetNextChild(tree->GetRootItem(), cookie))
    order.push_back(tree->GetItemText(child).utf8_string());
  EXPECT_EQ(order, (std::vector<std::string>{"Door", "Lamp", "Props", "apple"}));
}

TEST_F(GOLWindowGui, ThePaneCopiesTheMainTreeAndSearchesByNameAndId) {
  if (!MakeLibrary()) return;
  mMainTree->SetFilter("Door");
  CGOLWindow* gol = Open();
  ASSERT_NE(gol, nullptr);
  EXPECT_TRUE(mMainTree->IsFiltering());
  EXPECT_EQ(mMainTree->GetFilterText(), "Door");
  GOLTree* tree = gol->GetTree();
  // Every item: root, Props, Crate, Barrel, Inner, Lamp, Door.
  EXPECT_EQ(tree->GetCount(), 7u);
  CGOLTreeWindow* pane = gol->GetTreePane();
  mWindow->GetMultiWindow()->Show();

  // Enter filters; the cancel button empties the box and keeps the filter
  // and the selection.
  tree->Expand(Find(tree, "Props"));
  EnterName(pane, "Crate");
  EXPECT_TRUE(tree->IsFiltering());
  tree->SelectItem(Find(tree, "Crate"));
  wxCommandEvent cancel(wxEVT_SEARCH_CANCEL, CGOLTreeWindow::kNameBoxId);
  Send(pane->GetNameBox(), cancel);
  EXPECT_TRUE(pane->GetNameBox()->GetValue().empty());
  EXPECT_TRUE(tree->IsFiltering());
  ASSERT_TRUE(tree->GetSelection().IsOk());
  EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "Crate");
  // Enter in the empty box: the whole tree, Props open again.
  EnterName(pane, "");
  EXPECT_FALSE(tree->IsFiltering()) << "[" << pane->GetNameBox()->GetValue() << "] " << tree->GetFilterText();
  EXPECT_TRUE(tree->IsExpanded(Find(tree, "Props")));

  // Texts that find nothing leave "Door" selected.
  const struct {
    std::string text;
    const char* selected;
  } ids[] = {{"12abc", "Door"},
             {"", "Door"},
             {"987654", "Door"},
             {std::to_string(mObjects.FindTemplate("Lamp")->GetId()), "Lamp"}};
  for (const auto& id : ids) {
    SCOPED_TRACE(id.text);
    tree->SelectItem(Find(tree, "Door"));
    pane->GetIdBox()->ChangeValue(id.text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, CGOLTreeWindow::kIdBoxId);
    Send(pane->GetIdBox(), enter);
    const wxTreeItemId selected = tree->GetSelection();
    ASSERT_TRUE(selected.IsOk());
    EXPECT_EQ(tree->GetItemText(selected), id.selected);
  }

  // A group left selected is stored and selected again, without a preview.
  tree->SelectItem(Find(tree, "Inner"));
  Close();
  EXPECT_EQ(mSettings.GetGOLSelected(), "Inner");
  gol = Open();
  ASSERT_NE(gol, nullptr);
  ASSERT_TRUE(gol->GetTree()->GetSelection().IsOk());
  EXPECT_EQ(gol->GetTree()->GetItemText(gol->GetTree()->GetSelection()), "Inner");
  EXPECT_EQ(gol->GetPreviewObject(), nullptr);
}

TEST_F(GOLWindowGui, ALargeLibraryWithDuplicateAndOrphanLabels) {
  if (!MakeWindow()) return;
  GameObjectsTree* mainTree = mObjects.GetGameObjTree();
  ASSERT_NE(mainTree, nullptr);
  AddTemplate("Real", "", lanthorn::test::PARTS_ID);
  mainTree->Freeze();
  for (int group = 0; group < 100; ++group) {
    const wxTreeItemId folder = mainTree->AddFolderItem(mainTree->GetRootItem(), "Group");
    for (int i = 0; i < 99; ++i) mainTree->AddTemplateItem(folder, i == 0 ? "Real" : wxString::Format("T%d", i));
  }
  mainTree->Thaw();
  mSettings.SetGOLSelected("T5");
  CGOLWindow* gol = Open();
  ASSERT_NE(gol, nullptr);
  EXPECT_EQ(gol->GetTree()->GetCount(), 10001u);
  // "T5" names no template: an object without one.
  ASSERT_NE(gol->GetPreviewObject(), nullptr);
  EXPECT_TRUE(gol->GetPreviewObject()->IsGroup());
  gol->GetTree()->SelectItem(gol->GetTree()->FindItem(gol->GetTree()->GetRootItem(), "Real"));
  ASSERT_NE(gol->GetPreviewObject(), nullptr);
  EXPECT_EQ(gol->GetPreviewObject()->GetTemplate()->GetName(), "Real");
}

}  // namespace golwindow_gui_test
