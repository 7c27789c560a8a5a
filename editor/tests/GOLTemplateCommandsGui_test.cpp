// The library editor's template tree commands on a display, as a user runs
// them from the tree's menu: New Group, New Template, Clone, Delete, Edit
// Template, the rename that ends a label edit and drag and drop, each kept in
// step across the library, the editor's tree and the main "Game Objects"
// tree; questions and boxes answered from a script.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <wx/uiaction.h>

#include "GOLWindow/GOLETWindow/GOLETTree.h"
#include "GOLWindow/GOLETWindow/GOLETWindow.h"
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

namespace golcommands_gui_test {

using Labels = std::vector<std::string>;
using platform::dialogs::Answer;

const char* const kDeleteText =
    "Deleting templates used in levels will cause the game to stop functioning.\nDo you really want to delete this "
    "template?";
const char* const kRenameText =
    "Renaming templates used in levels will cause the game to stop functioning.\nDo you really want to rename this "
    "template?";

class GOLTemplateCommandsGui : public lanthorn::test::MainWindowFixture {
 protected:
  // The main tree: root / "Props" { "Crate", "Barrel", "Inner" { "Lamp" } }
  // / "Gear" { "Axe", "Bow" } / "Door"; the library has the components
  // "Base" and "Cargo".
  bool MakeLibrary() {
    if (!MakeWindow()) return false;
    mMainTree = mObjects.GetGameObjTree();
    if (mMainTree == nullptr) {
      ADD_FAILURE() << "the main window registered no game-objects tree";
      return false;
    }
    pugi::xml_document components;
    EXPECT_TRUE(components.load_string(R"(<components>
        <component name="Base"><property type="int" name="Health" value="10"/></component>
        <component name="Cargo"><property type="int" name="Count" value="3"/></component></components>)"));
    mObjects.LoadComponentsLibrary(components);
    int id = 100;
    for (const char* name : {"Crate", "Barrel", "Lamp", "Axe", "Bow", "Door"})
      AddTemplate(name, "", lanthorn::test::PARTS_ID | lanthorn::test::PARTS_GROUP)->SetId(id++);
    const wxTreeItemId root = mMainTree->GetRootItem();
    const wxTreeItemId props = mMainTree->AddFolderItem(root, "Props");
    mMainTree->AddTemplateItem(props, "Crate");
    mMainTree->AddTemplateItem(props, "Barrel");
    mMainTree->AddTemplateItem(mMainTree->AddFolderItem(props, "Inner"), "Lamp");
    const wxTreeItemId gear = mMainTree->AddFolderItem(root, "Gear");
    mMainTree->AddTemplateItem(gear, "Axe");
    mMainTree->AddTemplateItem(gear, "Bow");
    mMainTree->AddTemplateItem(root, "Door");
    mWindow->OpenLibraryEditor();
    CMultiWindow* frame = mWindow->GetMultiWindow();
    mGol = frame ? frame->GetGolPage() : nullptr;
    if (mGol == nullptr) {
      ADD_FAILURE() << "no library editor";
      return false;
    }
    mTree = mGol->GetTree();
    return true;
  }

  wxTreeItemId Find(const char* label) const { return mTree->FindItem(mTree->GetRootItem(), label); }
  wxTreeItemId FindMain(const char* label) const { return mMainTree->FindItem(mMainTree->GetRootItem(), label); }
  static Labels ChildLabels(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    Labels labels;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
      labels.push_back(tree.GetItemText(child).utf8_string());
    return labels;
  }
  // The children of the item of that label (the root for null) in both trees.
  Labels Children(const char* label) const {
    return ChildLabels(*mTree, label ? Find(label) : mTree->GetRootItem());
  }
  Labels MainChildren(const char* label) const {
    return ChildLabels(*mMainTree, label ? FindMain(label) : mMainTree->GetRootItem());
  }
  // The menu command on the item, as choosing it in the item's menu does.
  void Command(const wxTreeItemId& item, int id) {
    ASSERT_TRUE(item.IsOk());
    mTree->SelectItem(item);
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(mTree);
    mTree->GetEventHandler()->ProcessEvent(command);
  }
  // Ends the label edit a new item starts, without a new label.
  void CancelEdit() {
    if (mTree->GetEditControl() != nullptr) mTree->EndEditLabel(mTree->GetSelection(), true);
    wxTheApp->Yield(true);
  }
  // The user typed the label over the item's and pressed Enter.
  void EndEdit(const wxTreeItemId& item, const wxString& label) {
    wxTreeEvent end(wxEVT_TREE_END_LABEL_EDIT, mTree, item);
    end.SetLabel(label);
    mTree->GetEventHandler()->ProcessEvent(end);
    wxTheApp->Yield(true);
  }
  void Drag(const wxTreeItemId& source, const wxTreeItemId& target) {
    // The tree control starts a drag only when a handler allows it.
    wxTreeEvent begin(wxEVT_TREE_BEGIN_DRAG, mTree, source);
    begin.Veto();
    mTree->GetEventHandler()->ProcessEvent(begin);
    if (!begin.IsAllowed()) return;
    wxTreeEvent end(wxEVT_TREE_END_DRAG, mTree, target);
    mTree->GetEventHandler()->ProcessEvent(end);
  }
  // Clearing a filter sorts the tree: orders compared after one are sorted.
  static Labels Sorted(Labels labels) {
    std::sort(labels.begin(), labels.end());
    return labels;
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : mDialogs.boxes) texts.push_back(box.caption + ": " + box.text);
    return texts;
  }

  lanthorn::test::ScriptedDialogs mDialogs;
  GameObjectsTree* mMainTree = nullptr;
  CGOLWindow* mGol = nullptr;
  GOLTree* mTree = nullptr;
};

TEST_F(GOLTemplateCommandsGui, NewGroupNamesSkipTakenLabelsAndLibraryNamesInBothTrees) {
  if (!MakeLibrary()) return;
  // Three times under the same group.
  for (const char* expected : {"New Group", "New Group (2)", "New Group (3)"}) {
    Command(Find("Props"), GOLTree::kNewGroupId);
    const wxTreeItemId made = mTree->GetSelection();
    ASSERT_TRUE(made.IsOk());
    EXPECT_EQ(mTree->GetItemText(made), expected);
    EXPECT_TRUE(mTree->IsGroup(made));
    EXPECT_EQ(mTree->GetItemText(mTree->GetItemParent(made)), "Props");
    // The user names the group at once.
    EXPECT_NE(mTree->GetEditControl(), nullptr) << expected;
    CancelEdit();
  }
  EXPECT_EQ(Children("Props"), (Labels{"Crate", "Barrel", "Inner", "New Group", "New Group (2)", "New Group (3)"}));
  EXPECT_EQ(MainChildren("Props"), Children("Props"));
  EXPECT_TRUE(mMainTree->IsFolder(FindMain("New Group (2)")));
  EXPECT_TRUE(mObjects.GetTemplates().count("New Group") == 0);

  // Taken elsewhere in the tree ("(4)") and by a library template no item
  // shows ("(5)"); selected on a template, the group goes beside it.
  mTree->AppendGroupItem(Find("Gear"), "New Group (4)");
  AddTemplate("New Group (5)", "", lanthorn::test::PARTS_NONE);
  Command(Find("Lamp"), GOLTree::kNewGroupId);
  CancelEdit();
  EXPECT_EQ(Children("Inner"), (Labels{"Lamp", "New Group (6)"}));
  EXPECT_EQ(MainChildren("Inner"), (Labels{"Lamp", "New Group (6)"}));

  // The main tree's filter hides the counterpart: the folder still lands
  // beside it, and the filter is back afterwards.
  mMainTree->SetFilter("Door");
  Command(Find("Axe"), GOLTree::kNewGroupId);
  CancelEdit();
  EXPECT_TRUE(mMainTree->IsFiltering());
  EXPECT_EQ(mMainTree->GetFilterText(), "Door");
  mMainTree->SetFilter("");
  EXPECT_EQ(MainChildren("Gear"), (Labels{"Axe", "Bow", "New Group (7)"}));
  EXPECT_TRUE(mDialogs.boxes.empty()) << BoxTexts()[0];
}

TEST_F(GOLTemplateCommandsGui, NewTemplateHoldsBaseTakesANewIdAndUnfiltersTheMainTree) {
  if (!MakeLibrary()) return;
  mMainTree->SetFilter("Door");
  Command(Find("Crate"), GOLTree::kNewTemplateId);
  CancelEdit();
  CGameObjectTemplate* made = mObjects.FindTemplate("New Template");
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->GetComponents().size(), 1u);
  EXPECT_EQ(made->GetComponents()[0]->GetName(), "Base");
  EXPECT_NE(made->FindProperty("Health", "Base"), nullptr);
  for (const auto& [name, other] : mObjects.GetTemplates())
    if (other != made) {
      EXPECT_NE(other->GetId(), made->GetId()) << name;
    }
  EXPECT_GE(made->GetId(), 1000);
  // Beside the selected template in both trees; the main tree shows all.
  EXPECT_FALSE(mMainTree->IsFiltering());
  EXPECT_EQ(Children("Props"), (Labels{"Crate", "Barrel", "Inner", "New Template"}));
  EXPECT_EQ(Sorted(MainChildren("Props")), Sorted(Children("Props")));
  EXPECT_FALSE(mMainTree->IsFolder(FindMain("New Template")));

  // An exhausted id range: the overflow is logged and the id still used.
  CGameObjectTemplate::SetIdCounter(1999);
  Command(mTree->GetRootItem(), GOLTree::kNewTemplateId);
  CancelEdit();
  CGameObjectTemplate* second = mObjects.FindTemplate("New Template (2)");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetId(), 1999);
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "Object Templates: Object \"New Template (2)\" - Ids range overflow"), 1)
      << Entries();
  EXPECT_EQ(Children(nullptr).back(), "New Template (2)");
  EXPECT_EQ(MainChildren(nullptr).back(), "New Template (2)");
}

TEST_F(GOLTemplateCommandsGui, CloneNamesCopiesAndCopiesGroupsIntoBothTreesAndTheLibrary) {
  if (!MakeLibrary()) return;
  const CGameObjectTemplate* crate = mObjects.FindTemplate("Crate");
  crate->FindProperty("Group", "")->SetValueString("5");
  Command(Find("Crate"), GOLTree::kCloneId);
  ASSERT_TRUE(mTree->GetSelection().IsOk());
  EXPECT_EQ(mTree->GetItemText(mTree->GetSelection()), "Copy of Crate");
  Command(Find("Crate"), GOLTree::kCloneId);
  Command(Find("Copy of Crate"), GOLTree::kCloneId);
  EXPECT_EQ(Children("Props"),
            (Labels{"Crate", "Barrel", "Inner", "Copy of Crate", "Copy (2) of Crate", "Copy of Copy of Crate"}));
  EXPECT_EQ(MainChildren("Props"), Children("Props"));
  const CGameObjectTemplate* copy = mObjects.FindTemplate("Copy of Crate");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, crate);
  EXPECT_NE(copy->GetId(), crate->GetId());
  wxString value;
  copy->FindProperty("Group", "")->GetValueString(value);
  EXPECT_EQ(value, "5");

  // A group: its copy holds copies of its templates, new library templates
  // with new ids, in both trees; an open group's copy opens.
  mTree->Expand(Find("Gear"));
  const size_t before = mObjects.GetTemplates().size();
  Command(Find("Gear"), GOLTree::kCloneId);
  EXPECT_EQ(Children("Copy of Gear"), (Labels{"Copy of Axe", "Copy of Bow"}));
  EXPECT_EQ(MainChildren("Copy of Gear"), (Labels{"Copy of Axe", "Copy of Bow"}));
  EXPECT_TRUE(mMainTree->IsFolder(FindMain("Copy of Gear")));
  EXPECT_TRUE(mTree->IsExpanded(Find("Copy of Gear")));
  EXPECT_EQ(mObjects.GetTemplates().size(), before + 2);
  const CGameObjectTemplate* axe = mObjects.FindTemplate("Copy of Axe");
  const CGameObjectTemplate* bow = mObjects.FindTemplate("Copy of Bow");
  ASSERT_NE(axe, nullptr);
  ASSERT_NE(bow, nullptr);
  EXPECT_NE(axe->GetId(), bow->GetId());
  EXPECT_NE(axe->GetId(), mObjects.FindTemplate("Axe")->GetId());
  EXPECT_EQ(Children(nullptr), (Labels{"Props", "Gear", "Door", "Copy of Gear"}));

  // A library template that no item shows holds "Copy of Door": the copy
  // takes the next name and the other template stays as it was.
  CGameObjectTemplate* hidden = AddTemplate("Copy of Door", "", lanthorn::test::PARTS_NONE);
  Command(Find("Door"), GOLTree::kCloneId);
  EXPECT_EQ(mObjects.FindTemplate("Copy of Door"), hidden);
  EXPECT_NE(mObjects.FindTemplate("Copy (2) of Door"), nullptr);
  EXPECT_TRUE(mDialogs.boxes.empty());

  // A label without a library template copies nothing.
  mMainTree->AddTemplateItem(mMainTree->GetRootItem(), "Ghost");
  mTree->AppendTemplateItem(mTree->GetRootItem(), "Ghost");
  const size_t items = mTree->GetCount();
  Command(Find("Ghost"), GOLTree::kCloneId);
  EXPECT_EQ(mTree->GetCount(), items);
}

TEST_F(GOLTemplateCommandsGui, RenameAsksRefusesTakenNamesAndKeepsTheFilter) {
  if (!MakeLibrary()) return;
  mObjects.FindTemplate("Barrel")->AddChildName("Crate");
  AddTemplate("Hidden", "", lanthorn::test::PARTS_NONE);  // no item shows it
  const struct {
    const char* item;
    const char* label;
    Answer answer;
    const char* result;  // the item's label afterwards
    const char* box;     // the box shown, "" for none
  } renames[] = {
      {"Crate", "Box", Answer::No, "Crate", kRenameText},
      {"Crate", "", Answer::Yes, "Crate", ""},
      {"Crate", "Crate", Answer::Yes, "Crate", ""},
      {"Crate", "Door", Answer::Yes, "Crate",
       "The name 'Door' already exists in the tree as a group or template!"},
      {"Crate", "Gear", Answer::Yes, "Crate",
       "The name 'Gear' already exists in the tree as a group or template!"},
      {"Crate", "Hidden", Answer::Yes, "Crate",
       "The name 'Hidden' already exists in the tree as a group or template!"},
      {"Crate", "Box", Answer::Yes, "Box", kRenameText},
      {"Box", "box", Answer::Yes, "box", kRenameText},
      {"Inner", "Deep", Answer::Yes, "Deep", kRenameText},
  };
  for (const auto& rename : renames) {
    SCOPED_TRACE(std::string(rename.item) + " -> " + rename.label);
    mDialogs.boxes.clear();
    mDialogs.answer = rename.answer;
    const bool group = mTree->IsGroup(Find(rename.item));
    EndEdit(Find(rename.item), rename.label);
    ASSERT_TRUE(PumpUntil([&] { return Find(rename.result).IsOk(); }));
    EXPECT_TRUE(FindMain(rename.result).IsOk());
    if (std::string(rename.result) != rename.item) {
      EXPECT_FALSE(Find(rename.item).IsOk());
      EXPECT_FALSE(FindMain(rename.item).IsOk());
      EXPECT_EQ(mObjects.FindTemplate(rename.result) != nullptr, !group);
      EXPECT_EQ(mObjects.FindTemplate(rename.item), nullptr);
      EXPECT_EQ(mTree->GetItemText(mTree->GetSelection()), rename.result);
    }
    if (*rename.box == '\0') {
      EXPECT_TRUE(mDialogs.boxes.empty());
      continue;
    }
    ASSERT_EQ(mDialogs.boxes.size(), 1u);
    EXPECT_EQ(mDialogs.boxes[0].caption, "Rename");
    EXPECT_EQ(mDialogs.boxes[0].text, rename.box);
    const bool question = std::string(rename.box) == kRenameText;
    EXPECT_EQ(mDialogs.boxes[0].icon,
              question ? platform::dialogs::Icon::Warning : platform::dialogs::Icon::Error);
    if (question) {
      EXPECT_EQ(mDialogs.boxes[0].defaultAnswer, Answer::No);
    }
  }
  // The other template's reference followed the template's names.
  EXPECT_EQ(mObjects.FindTemplate("Barrel")->GetChildNames()[0], "box");

  // Filtered: a label the filter hides is taken too (an empty group no
  // template names); a rename keeps the filter and shows the item under its
  // new label.
  mTree->AppendGroupItem(mTree->GetRootItem(), "Empty");
  mMainTree->AddFolderItem(mMainTree->GetRootItem(), "Empty");
  mTree->SetFilter("a");
  ASSERT_FALSE(Find("Empty").IsOk());
  mDialogs.boxes.clear();
  EndEdit(Find("Barrel"), "Empty");
  ASSERT_EQ(mDialogs.boxes.size(), 1u);
  EXPECT_EQ(mDialogs.boxes[0].text, "The name 'Empty' already exists in the tree as a group or template!");
  EndEdit(Find("Barrel"), "Cask");
  ASSERT_TRUE(PumpUntil([&] { return Find("Cask").IsOk(); }));
  EXPECT_TRUE(mTree->IsFiltering());
  EXPECT_EQ(mTree->GetFilterText(), "a");
  EXPECT_FALSE(Find("Barrel").IsOk());
  mTree->SetFilter("");
  EXPECT_EQ(Children("Props"), (Labels{"Cask", "Deep", "box"}));
  EXPECT_NE(mObjects.FindTemplate("Cask"), nullptr);
}

TEST_F(GOLTemplateCommandsGui, DeleteRemovesAGroupWithEverythingBelowAfterThePreviewIsWrittenBack) {
  if (!MakeLibrary()) return;
  // The preview's change reaches its template before the template goes.
  mTree->SelectItem(Find("Lamp"));
  ASSERT_NE(mGol->GetPreviewObject(), nullptr);
  mGol->GetPreviewObject()->GetTemplate()->FindProperty("Group", "")->SetValueString("7");
  CGameObjectTemplate* lamp = mObjects.FindTemplate("Lamp");
  CGameObjectTemplate* crate = mObjects.FindTemplate("Crate");

  mDialogs.answer = Answer::No;
  Command(Find("Props"), GOLTree::kDeleteId);
  ASSERT_EQ(mDialogs.boxes.size(), 1u);
  EXPECT_EQ(mDialogs.boxes[0].caption, "Delete");
  EXPECT_EQ(mDialogs.boxes[0].text, kDeleteText);
  EXPECT_EQ(mDialogs.boxes[0].defaultAnswer, Answer::No);
  EXPECT_TRUE(Find("Props").IsOk());
  EXPECT_EQ(mObjects.FindTemplate("Crate"), crate);

  mDialogs.answer = Answer::Yes;
  Command(Find("Props"), GOLTree::kDeleteId);
  EXPECT_EQ(Children(nullptr), (Labels{"Gear", "Door"}));
  EXPECT_EQ(MainChildren(nullptr), (Labels{"Gear", "Door"}));
  for (const char* name : {"Crate", "Barrel", "Lamp"}) EXPECT_EQ(mObjects.FindTemplate(name), nullptr) << name;
  EXPECT_NE(mObjects.FindTemplate("Door"), nullptr);
  // Gone from the library, alive for what still points at them.
  const auto& retired = mObjects.GetRetiredTemplates();
  EXPECT_EQ(retired.size(), 3u);
  EXPECT_NE(std::find(retired.begin(), retired.end(), lamp), retired.end());
  wxString value;
  lamp->FindProperty("Group", "")->GetValueString(value);
  EXPECT_EQ(value, "7");
  const CGOLPropertiesGrid* page = mGol->GetPropertyPane()->GetManager()->GetCurrentPage();
  EXPECT_TRUE(page == nullptr || page->GetObject() == nullptr);

  // A template asks too, in the same words; a template the main tree lacks
  // stays (nothing removed at that level).
  mDialogs.boxes.clear();
  mMainTree->Delete(FindMain("Door"));
  Command(Find("Door"), GOLTree::kDeleteId);
  ASSERT_EQ(mDialogs.boxes.size(), 1u);
  EXPECT_EQ(mDialogs.boxes[0].text, kDeleteText);
  EXPECT_TRUE(Find("Door").IsOk());
  EXPECT_NE(mObjects.FindTemplate("Door"), nullptr);
}

TEST_F(GOLTemplateCommandsGui, DeletingAGroupWithAChildItCannotRemoveKeepsTheChildAndTheGroup) {
  if (!MakeLibrary()) return;
  // "Ghost" has no library template.
  mMainTree->AddTemplateItem(FindMain("Gear"), "Ghost");
  mTree->AppendTemplateItem(Find("Gear"), "Ghost");
  mDialogs.answer = Answer::Yes;
  Command(Find("Gear"), GOLTree::kDeleteId);
  EXPECT_EQ(Children("Gear"), (Labels{"Ghost"}));
  EXPECT_EQ(MainChildren("Gear"), (Labels{"Ghost"}));
  EXPECT_EQ(mObjects.FindTemplate("Axe"), nullptr);
  EXPECT_EQ(mObjects.FindTemplate("Bow"), nullptr);
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING,
                  "Template library: \"Ghost\" has no library template or no item in the game objects tree; it and "
                  "its group \"Gear\" are kept"),
            1)
      << Entries();
}

TEST_F(GOLTemplateCommandsGui, EditTemplateKeepsTheDialogsResultAndRebuildsThePreviewFromIt) {
  if (!MakeLibrary()) return;
  mTree->SelectItem(Find("Crate"));
  CLevelObject* before = mGol->GetPreviewObject();
  ASSERT_NE(before, nullptr);
  // The preview's change is written back before the dialog copies.
  before->GetTemplate()->FindProperty("Group", "")->SetValueString("4");
  bool shown = false;
  // Inside the dialog's modal run: rename, tick "Cargo", OK.
  wxTheApp->CallAfter([&] {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<CGOLETWindow*>(window);
      if (dialog == nullptr) continue;
      shown = dialog->IsModal();
      dialog->GetNameField()->SetValue("Chest");
      GOLETTree* components = dialog->GetComponentsTree();
      wxTreeEvent tick(wxEVT_TREE_STATE_IMAGE_CLICK, components,
                       components->FindItem(components->GetRootItem(), "Cargo"));
      components->GetEventHandler()->ProcessEvent(tick);
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      dialog->GetEventHandler()->ProcessEvent(ok);
    }
  });
  Command(Find("Crate"), GOLTree::kEditTemplateId);
  EXPECT_TRUE(shown);
  CGameObjectTemplate* edited = mObjects.FindTemplate("Chest");
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(mObjects.FindTemplate("Crate"), nullptr);
  EXPECT_NE(edited->FindComponent("Cargo"), nullptr);
  wxString value;
  edited->FindProperty("Group", "")->GetValueString(value);
  EXPECT_EQ(value, "4");
  EXPECT_TRUE(Find("Chest").IsOk());
  EXPECT_TRUE(FindMain("Chest").IsOk());
  // The preview shows the edited template, and writing it back keeps the
  // dialog's result.
  // (The old preview object is gone; a new one may take its address, so the
  // pointers are not compared: the template it shows is.)
  CLevelObject* after = mGol->GetPreviewObject();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->GetTemplate()->GetName(), "Chest");
  EXPECT_NE(after->GetTemplate()->FindComponent("Cargo"), nullptr);
  mTree->SelectItem(Find("Door"));
  EXPECT_NE(mObjects.FindTemplate("Chest")->FindComponent("Cargo"), nullptr);
}

TEST_F(GOLTemplateCommandsGui, DragAndDropMovesInBothTreesOrRefusesWithTheTexts) {
  if (!MakeLibrary()) return;
  const char* const kChild = "Can not move item! The destination is child of selection! ";
  const struct {
    const char* source;
    const char* target;  // null: outside the items
    const char* parent;  // the source's parent afterwards, null for the root
    const char* box;     // the error shown, null for none
  } drops[] = {
      {"Door", "Inner", "Inner", nullptr},   // a template onto another group
      {"Crate", "Lamp", "Inner", nullptr},   // onto a template of another group
      {"Barrel", "Props", "Props", nullptr},  // onto its own group
      {"Barrel", nullptr, nullptr, nullptr},  // outside the items
      {"Props", "Lamp", nullptr, kChild},    // a group onto its descendant
      {"Props", "Props", nullptr, nullptr},   // onto itself
      {"Axe", "Bow", "Gear", nullptr},        // onto a sibling template
  };
  for (const auto& drop : drops) {
    SCOPED_TRACE(std::string(drop.source) + " onto " + (drop.target ? drop.target : "nothing"));
    mDialogs.boxes.clear();
    const size_t items = mTree->GetCount();
    const size_t library = mObjects.GetTemplates().size();
    Drag(Find(drop.source), drop.target ? Find(drop.target) : wxTreeItemId());
    const wxTreeItemId moved = Find(drop.source);
    ASSERT_TRUE(moved.IsOk());
    EXPECT_EQ(mTree->GetSelection(), moved);
    const wxTreeItemId parent = mTree->GetItemParent(moved);
    EXPECT_EQ(mTree->GetItemText(parent), drop.parent ? drop.parent : "Objects");
    const wxTreeItemId mainParent = mMainTree->GetItemParent(FindMain(drop.source));
    EXPECT_EQ(mMainTree->GetItemText(mainParent), drop.parent ? drop.parent : "Objects");
    if (drop.box == nullptr && drop.parent != nullptr && std::string(drop.source) != "Axe") {
      EXPECT_EQ(Children(drop.parent).back(), drop.source);
      EXPECT_EQ(MainChildren(drop.parent).back(), drop.source);
    }
    EXPECT_EQ(mTree->GetCount(), items);
    EXPECT_EQ(mObjects.GetTemplates().size(), library);
    if (drop.box == nullptr) {
      EXPECT_TRUE(mDialogs.boxes.empty());
    } else {
      ASSERT_EQ(mDialogs.boxes.size(), 1u);
      EXPECT_EQ(mDialogs.boxes[0].caption, "Drag Error");
      EXPECT_EQ(mDialogs.boxes[0].text, drop.box);
      EXPECT_EQ(mDialogs.boxes[0].icon, platform::dialogs::Icon::Error);
    }
  }
  EXPECT_EQ(Children(nullptr), (Labels{"Props", "Gear", "Barrel"}));
  EXPECT_EQ(Children("Inner"), (Labels{"Lamp", "Door", "Crate"}));
  EXPECT_EQ(MainChildren("Inner"), Children("Inner"));

  // An open group and its open subgroup come out closed; the main tree's
  // filter stays while the move reaches its hidden items.
  mTree->Expand(Find("Props"));
  mTree->Expand(Find("Inner"));
  mMainTree->SetFilter("Gear");
  Drag(Find("Props"), Find("Gear"));
  EXPECT_FALSE(mTree->IsExpanded(Find("Props")));
  EXPECT_FALSE(mTree->IsExpanded(Find("Inner")));
  EXPECT_EQ(mMainTree->GetFilterText(), "Gear");
  mMainTree->SetFilter("");
  EXPECT_EQ(MainChildren("Gear"), (Labels{"Axe", "Bow", "Props"}));
  EXPECT_EQ(MainChildren("Inner"), (Labels{"Crate", "Door", "Lamp"}));

  // Refused at the start: the root, and anything while filtered.
  const struct {
    const char* filter;
    const char* source;
    const char* text;
  } refusals[] = {{"", nullptr, "Can not move the root item! "},
                  {"a", "Crate", "Can not move items from when a filter is active! "}};
  for (const auto& refusal : refusals) {
    mDialogs.boxes.clear();
    mTree->SetFilter(refusal.filter);
    const wxTreeItemId source = refusal.source ? Find(refusal.source) : mTree->GetRootItem();
    wxTreeEvent begin(wxEVT_TREE_BEGIN_DRAG, mTree, source);
    begin.Veto();
    mTree->GetEventHandler()->ProcessEvent(begin);
    EXPECT_FALSE(begin.IsAllowed()) << refusal.text;
    ASSERT_EQ(mDialogs.boxes.size(), 1u);
    EXPECT_EQ(mDialogs.boxes[0].caption, "Drag Error");
    EXPECT_EQ(mDialogs.boxes[0].text, refusal.text);
  }
  mTree->SetFilter("");
}

// The user drags "Door" onto "Gear" with the mouse.
TEST_F(GOLTemplateCommandsGui, AMouseDragMovesTheTemplateIntoTheGroup) {
  if (!MakeLibrary()) return;
  CMultiWindow* frame = mWindow->GetMultiWindow();
  frame->Show();
  mTree->ExpandAll();
  ASSERT_TRUE(PumpUntil([&] { return mTree->IsShownOnScreen(); }));
  const wxPoint from = mTree->ClientToScreen(TreeLabelPoint(mTree, Find("Door")));
  const wxPoint to = mTree->ClientToScreen(TreeLabelPoint(mTree, Find("Gear")));
  wxUIActionSimulator mouse;
  mouse.MouseMove(from);
  ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == from; }));
  mouse.MouseDown();
  wxTheApp->Yield(true);
  // Through a few points, as a hand moves.
  for (int step = 1; step <= 8; ++step) {
    const wxPoint at = from + (to - from) * step / 8;
    mouse.MouseMove(at);
    ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == at; }));
  }
  mouse.MouseUp();
  ASSERT_TRUE(PumpUntil([&] { return Children("Gear").size() == 3; }));
  EXPECT_EQ(Children("Gear"), (Labels{"Axe", "Bow", "Door"}));
  EXPECT_EQ(MainChildren("Gear"), (Labels{"Axe", "Bow", "Door"}));
  mTree->ExpandAll();
  SaveScreenshot(frame, "GOLTemplateCommandsGui_AfterDrag.png");
}

TEST_F(GOLTemplateCommandsGui, ALargeLibraryClonesDeletesAndMovesWithoutLosingTemplates) {
  if (!MakeLibrary()) return;
  mMainTree->Freeze();
  for (int group = 0; group < 100; ++group) {
    const wxTreeItemId folder = mMainTree->AddFolderItem(mMainTree->GetRootItem(), wxString::Format("Big%d", group));
    for (int i = 0; i < 100; ++i) {
      const wxString name = wxString::Format("B%d_%d", group, i);
      AddTemplate(name.utf8_str(), "", lanthorn::test::PARTS_NONE);
      mMainTree->AddTemplateItem(folder, name);
    }
  }
  mMainTree->Thaw();
  mTree->DeleteChildren(mTree->GetRootItem());
  mGol->LoadLibraryTree();
  const size_t templates = mObjects.GetTemplates().size();
  ASSERT_EQ(templates, 10006u);
  Command(Find("Big7"), GOLTree::kCloneId);
  EXPECT_EQ(mObjects.GetTemplates().size(), templates + 100);
  EXPECT_EQ(Children("Copy of Big7").size(), 100u);
  EXPECT_EQ(MainChildren("Copy of Big7").size(), 100u);
  mDialogs.answer = Answer::Yes;
  Command(Find("Big8"), GOLTree::kDeleteId);
  EXPECT_EQ(mObjects.GetTemplates().size(), templates);
  Drag(Find("Big9"), Find("Big10"));
  EXPECT_EQ(Children("Big10").back(), "Big9");
  EXPECT_EQ(Children("Big9").size(), 100u);
  EXPECT_EQ(MainChildren("Big9").size(), 100u);
  // Every library template has its item in each tree, and no item more.
  EXPECT_EQ(mTree->GetCount(), mMainTree->GetCount());
  size_t templateItems = 0;
  std::vector<wxTreeItemId> pending{mMainTree->GetRootItem()};
  while (!pending.empty()) {
    const wxTreeItemId item = pending.back();
    pending.pop_back();
    if (!mMainTree->IsFolder(item)) {
      ++templateItems;
      EXPECT_NE(mObjects.FindTemplate(mMainTree->GetItemText(item)), nullptr) << mMainTree->GetItemText(item);
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = mMainTree->GetFirstChild(item, cookie); child.IsOk();
         child = mMainTree->GetNextChild(item, cookie))
      pending.push_back(child);
  }
  EXPECT_EQ(templateItems, mObjects.GetTemplates().size());
}

}  // namespace golcommands_gui_test
