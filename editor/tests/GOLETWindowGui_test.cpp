// The template editor dialog on a display: its working copy, the components
// list with its check boxes, the component and file controls, and the
// commit or discard at its end, with questions and boxes answered from a
// script.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "GOLWindow/GOLETWindow/GOLETTree.h"
#include "GOLWindow/GOLETWindow/GOLETWindow.h"
#include "GOLWindow/GOLTree.h"
#include "GOLWindow/GOLWindow.h"
#include "GameObjects/ComponentTemplate.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MultiWindow.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "Solution/Solution.h"
#include "mainWindowFixture.h"
#include "wxGuiTest.h"

namespace goletwindow_gui_test {

using Labels = std::vector<std::string>;
using platform::dialogs::Answer;

// Each test calls MakeLibrary first and gives up when it returns false. It then builds a
// CGOLETWindow on the stack from a library template and the library editor's tree, works on the
// dialog's copy or its controls, and ends the dialog through Press or Close. Whether the library
// template was touched is judged by comparing its serialized bytes before and after, or by looking
// it up again by name, since a commit puts the copy in its place.
class GOLETWindowGui : public lanthorn::test::MainWindowFixture {
 protected:
  // A solution listing four library files; the components "Base", "Cargo",
  // "Sound" and "alpha"; the templates "Crate" (no components, saved in the
  // third file), "Full" (every component), "Barrel" (refers to "Crate") and
  // "Door"; the main tree: "Props" { "Crate", "Barrel", "Full" } / "Door".
  bool MakeLibrary() {
    // No failure is added here: the callers just return on false, so a run without a usable window
    // ends quietly.
    if (!MakeWindow()) return false;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Open reads it.
    std::ofstream(mDir.path() / "game.lvs") << "<solution></solution>";
    if (!mSolution.Open(wxString::FromUTF8((mDir.path() / "game.lvs").string()))) {
      ADD_FAILURE() << Entries();
      return false;
    }
    // The order fixes the library indices the tests count on: Props 0, WEAPONS 1, weapons_extra 2,
    // doors 3. Two names differ in the case of "weapons" so that the filter test can tell whether
    // case is ignored.
    for (const char* file : {"objects/Props.xml", "objects/WEAPONS.xml", "objects/weapons_extra.xml", "objects/doors.xml"})
      mSolution.GetSolutionFile()->AddGameObjectsLibrary(file, "", "");
    pugi::xml_document components;
    // The name "alpha" is in lower case on purpose: it shows whether the list sorts capitals
    // before small letters.
    EXPECT_TRUE(components.load_string(R"(<components>
        <component name="Base"><property type="int" name="Health" value="10"/></component>
        <component name="Cargo"><property type="int" name="Count" value="3"/></component>
        <component name="Sound"><property type="float" name="Volume" value="1"/></component>
        <component name="alpha"><property type="int" name="Alpha" value="2"/></component></components>)"));
    mObjects.LoadComponentsLibrary(components);
    mMainTree = mObjects.GetGameObjTree();
    int id = 100;
    // The ids run from 100 in list order: Crate 100, Full 101, Barrel 102, Door 103.
    for (const char* name : {"Crate", "Full", "Barrel", "Door"})
      AddTemplate(name, "", lanthorn::test::PARTS_ID | lanthorn::test::PARTS_GROUP)->SetId(id++);
    mObjects.FindTemplate("Crate")->SetLibraryIndex(2);
    CGameObjectTemplate* full = mObjects.FindTemplate("Full");
    // The loop also picks up the editor's built-in components, so "Full" has more than the four
    // loaded above and its boxes are all expected to be ticked.
    for (const auto& [name, component] : mObjects.GetComponents()) full->AddComponent(component);
    full->SortComponentsAndProperties();
    // The reference is held by name, so a rename of "Crate" has to reach it; the commit test reads
    // it back at its end.
    mObjects.FindTemplate("Barrel")->AddChildName("Crate");
    // "Props" is a group and not a template, which lets the commit test try a name taken by a
    // group.
    const wxTreeItemId props = mMainTree->AddFolderItem(mMainTree->GetRootItem(), "Props");
    for (const char* name : {"Crate", "Barrel", "Full"}) mMainTree->AddTemplateItem(props, name);
    mMainTree->AddTemplateItem(mMainTree->GetRootItem(), "Door");
    mWindow->OpenLibraryEditor();
    CMultiWindow* frame = mWindow->GetMultiWindow();
    CGOLWindow* gol = frame ? frame->GetGolPage() : nullptr;
    // One check covers both a missing frame and a frame without the library page.
    if (gol == nullptr) {
      ADD_FAILURE() << "no library editor";
      return false;
    }
    mTree = gol->GetTree();
    return true;
  }

  // Turns a template into bytes so that two templates, or one at two moments, can be compared with
  // a single equality. It covers what Serialize writes and nothing else, which is why the library
  // index is checked apart from it.
  static std::vector<unsigned char> Record(const CGameObjectTemplate& tmpl) {
    CMemoryStream stream(1024);
    tmpl.Serialize(stream);
    // The bytes are copied out because the stream and its buffer end with this function.
    return std::vector<unsigned char>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
  }
  static Labels ListedFiles(const CGOLETWindow& dialog) {
    Labels files;
    for (unsigned i = 0; i < dialog.GetFileList()->GetCount(); ++i)
      files.push_back(dialog.GetFileList()->GetString(i).utf8_string());
    return files;
  }
  static wxTreeItemId Component(const CGOLETWindow& dialog, const char* name) {
    GOLETTree* tree = dialog.GetComponentsTree();
    return tree->FindItem(tree->GetRootItem(), name);
  }
  // Sends the button event straight to the dialog, without a mouse. ProcessEvent returns after the
  // handlers have run, so the return code and the library can be read on the next line.
  static void Press(CGOLETWindow& dialog, int id) {
    wxCommandEvent button(wxEVT_BUTTON, id);
    button.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(button);
  }

  // Answers questions with its "answer" and records the boxes shown in "boxes". Loops that count
  // or index the boxes clear the list at the start of each round.
  lanthorn::test::ScriptedDialogs mDialogs;
  // Both trees belong to the windows and are null until MakeLibrary has filled them in: this one
  // is the main window's, mTree the library editor's.
  GameObjectsTree* mMainTree = nullptr;
  GOLTree* mTree = nullptr;
};

TEST_F(GOLETWindowGui, TheCopyEqualsTheTemplateAndTheWindowShowsItsFileAndComponents) {
  if (!MakeLibrary()) return;
  CGameObjectTemplate* crate = mObjects.FindTemplate("Crate");
  crate->AddComponent(mObjects.FindComponent("Base"));
  crate->AddComponent(mObjects.FindComponent("Sound"));
  crate->SortComponentsAndProperties();
  // Set before the record is taken and before the dialog exists, so the copy has to carry the flag
  // over to pass both the byte comparison and the "Global" check further down.
  crate->MarkComponentGlobal(mObjects.FindComponent("Sound")->GetId(), true);
  const std::vector<unsigned char> before = Record(*crate);
  CGOLETWindow dialog(crate, mTree);
  CGameObjectTemplate* copy = dialog.GetWorkingCopy();
  ASSERT_NE(copy, nullptr);
  // Another object with the same bytes: edits to the copy can't show in the library template by
  // way of a shared pointer to it.
  EXPECT_NE(copy, crate);
  EXPECT_EQ(Record(*copy), before);
  EXPECT_EQ(copy->GetLibraryIndex(), 2);

  EXPECT_EQ(dialog.GetTitle(), "Edit Template");
  EXPECT_EQ(dialog.GetSize(), wxSize(800, 600));
  EXPECT_EQ(dialog.GetParent(), nullptr);
  EXPECT_EQ(dialog.GetNameField()->GetValue(), "Crate");
  EXPECT_EQ(ListedFiles(dialog),
            (Labels{"objects/Props.xml", "objects/WEAPONS.xml", "objects/weapons_extra.xml", "objects/doors.xml"}));
  // Row 2 is "objects/weapons_extra.xml", the index MakeLibrary gave to "Crate". With no filter
  // set, rows and library indices are the same.
  EXPECT_EQ(dialog.GetFileList()->GetSelection(), 2);
  // No component is selected yet, so the component boxes have nothing to act on and start
  // disabled, as do the template's own two.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(dialog.GetTemplateFlagBox(i)->IsEnabled());
    EXPECT_FALSE(dialog.GetComponentFlagBox(i)->IsEnabled());
  }
  EXPECT_EQ(dialog.GetTemplateFlagBox(0)->GetId(), 6309);
  EXPECT_EQ(dialog.GetTemplateFlagBox(1)->GetLabel(), "Unused 2");
  EXPECT_EQ(dialog.GetComponentFlagBox(0)->GetLabel(), "Global");
  EXPECT_EQ(dialog.GetComponentFlagBox(1)->GetId(), 6321);
  // A placeholder that stands until a component is selected; the field is for display, so it can't
  // be edited.
  EXPECT_EQ(dialog.GetComponentNameField()->GetValue(), "Component Name");
  EXPECT_FALSE(dialog.GetComponentNameField()->IsEditable());
  EXPECT_FALSE(dialog.GetComponentNameField()->IsEnabled());
  GOLETTree* components = dialog.GetComponentsTree();
  EXPECT_EQ(components->GetId(), 6302);
  // "Base" was added to the template above and "Cargo" was not, so the two boxes must differ.
  EXPECT_EQ(components->GetItemState(Component(dialog, "Base")), GOLETTree::kChecked);
  EXPECT_EQ(components->GetItemState(Component(dialog, "Cargo")), GOLETTree::kUnchecked);

  // "Global" shows the copy's flag of the selected component.
  components->SelectItem(Component(dialog, "Sound"));
  EXPECT_EQ(dialog.GetComponentNameField()->GetValue(), "Sound");
  EXPECT_TRUE(dialog.GetComponentFlagBox(0)->IsEnabled());
  EXPECT_TRUE(dialog.GetComponentFlagBox(0)->GetValue());
  components->ExpandAll();
  SaveScreenshot(&dialog, "GOLETWindowGui_Dialog.png");
  Press(dialog, wxID_CANCEL);
  // Opening, selecting and cancelling leave the library template byte for byte as it was.
  EXPECT_EQ(Record(*crate), before);
}

TEST_F(GOLETWindowGui, TheComponentsListTicksWhatTheTemplateHasInNameOrderUnderAHiddenRoot) {
  if (!MakeLibrary()) return;
  // The two extremes: with no components every box is clear, with all of them every box is ticked,
  // so one expected state per template is enough.
  const struct {
    const char* tmpl;
    int state;
  } cases[] = {{"Crate", GOLETTree::kUnchecked}, {"Full", GOLETTree::kChecked}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.tmpl);
    // Declared inside the loop, so the first dialog is gone before the second is built.
    CGOLETWindow dialog(mObjects.FindTemplate(each.tmpl), mTree);
    GOLETTree* components = dialog.GetComponentsTree();
    EXPECT_TRUE(components->HasFlag(wxTR_HIDE_ROOT));
    EXPECT_EQ(components->GetItemText(components->GetRootItem()), "Components");
    // Collected in display order, so the one comparison below checks the sorting and also that no
    // component is missing or listed twice: 13 labels, nine of them built in.
    Labels labels;
    wxTreeItemIdValue cookie;
    const wxTreeItemId root = components->GetRootItem();
    for (wxTreeItemId item = components->GetFirstChild(root, cookie); item.IsOk();
         item = components->GetNextChild(root, cookie)) {
      labels.push_back(components->GetItemText(item).utf8_string());
      EXPECT_EQ(components->GetItemState(item), each.state) << labels.back();
      EXPECT_EQ(components->GetItemImage(item), 0);
      EXPECT_EQ(components->GetItemImage(item, wxTreeItemIcon_Selected), 1);
      // The list is flat: the component's properties don't appear as child items.
      EXPECT_EQ(components->GetChildrenCount(item), 0u);
    }
    // Capitals first; the editor's built-in components are in the library too.
    EXPECT_EQ(labels, (Labels{"Base", "BuiltinBox", "BuiltinCollisionBox", "BuiltinCollisionPlane", "BuiltinCover",
                              "BuiltinCylinder", "BuiltinGroup", "BuiltinIrradianceVolume", "BuiltinTerrain",
                              "BuiltinWaypointBox", "Cargo", "Sound", "alpha"}));
    Press(dialog, wxID_CANCEL);
  }
}

TEST_F(GOLETWindowGui, AClickOnABoxTogglesTheCopysComponentAClickOnANameOnlySelects) {
  if (!MakeLibrary()) return;
  CGameObjectTemplate* crate = mObjects.FindTemplate("Crate");
  const std::vector<unsigned char> before = Record(*crate);
  CGOLETWindow dialog(crate, mTree);
  dialog.Show();
  // The clicks below aim at points inside the tree and the check box, so the dialog has to be on
  // screen first.
  ASSERT_TRUE(PumpUntil([&] { return dialog.IsShownOnScreen(); }));
  GOLETTree* components = dialog.GetComponentsTree();
  CGameObjectTemplate* copy = dialog.GetWorkingCopy();

  ClickTreeCheck(components, Component(dialog, "Cargo"));
  EXPECT_EQ(components->GetItemState(Component(dialog, "Cargo")), GOLETTree::kChecked);
  ASSERT_NE(copy->FindComponent("Cargo"), nullptr);
  // Ticking brings the component's properties along too: "Count" comes from "Cargo" in the
  // components library.
  EXPECT_NE(copy->FindProperty("Count", "Cargo"), nullptr);
  EXPECT_EQ(crate->FindComponent("Cargo"), nullptr);

  // On the name: selected, the box as it was; the copy lacks "Sound".
  ClickWindowAt(components, TreeLabelPoint(components, Component(dialog, "Sound")));
  EXPECT_EQ(components->GetSelection(), Component(dialog, "Sound"));
  EXPECT_EQ(components->GetItemState(Component(dialog, "Sound")), GOLETTree::kUnchecked);
  EXPECT_EQ(copy->FindComponent("Sound"), nullptr);
  EXPECT_EQ(dialog.GetComponentNameField()->GetValue(), "Sound");
  // The flags belong to a component of the copy. "Sound" is selected but not in the copy, so there
  // is nothing for the boxes to change.
  EXPECT_FALSE(dialog.GetComponentFlagBox(0)->IsEnabled());
  EXPECT_FALSE(dialog.GetComponentFlagBox(1)->IsEnabled());

  // A component the copy has: both boxes enabled; "Global" reaches the copy only.
  ClickWindowAt(components, TreeLabelPoint(components, Component(dialog, "Cargo")));
  EXPECT_TRUE(dialog.GetComponentFlagBox(0)->IsEnabled());
  EXPECT_TRUE(dialog.GetComponentFlagBox(1)->IsEnabled());
  EXPECT_FALSE(dialog.GetComponentFlagBox(0)->GetValue());
  wxCheckBox* global = dialog.GetComponentFlagBox(0);
  // Eight pixels from the left edge and halfway down, to hit the box itself whatever the length of
  // its label.
  ClickWindowAt(global, wxPoint(8, global->GetSize().y / 2));
  EXPECT_TRUE(global->GetValue());
  EXPECT_TRUE(copy->IsComponentGlobal(mObjects.FindComponent("Cargo")));
  EXPECT_FALSE(crate->IsComponentGlobal(mObjects.FindComponent("Cargo")));

  // Unticked again: gone from the copy, the boxes disabled.
  ClickTreeCheck(components, Component(dialog, "Cargo"));
  EXPECT_EQ(copy->FindComponent("Cargo"), nullptr);
  EXPECT_FALSE(dialog.GetComponentFlagBox(0)->IsEnabled());
  // A box out of step with the copy never adds a component twice.
  ClickTreeCheck(components, Component(dialog, "Base"));
  // Clears the box while the copy still has "Base". The next click ticks it again and so asks for
  // a second add; the copy must stay at one component, as "Cargo" has been removed and "Sound" was
  // never added.
  components->SetItemState(Component(dialog, "Base"), GOLETTree::kUnchecked);
  ClickTreeCheck(components, Component(dialog, "Base"));
  EXPECT_EQ(copy->GetComponents().size(), 1u);

  Press(dialog, wxID_CANCEL);
  EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
  // The dialog has let go of its working copy, so the local pointer "copy" must not be used from
  // here on.
  EXPECT_EQ(dialog.GetWorkingCopy(), nullptr);
  // After a cancel the library still holds the very same object, not an equal one.
  EXPECT_EQ(mObjects.FindTemplate("Crate"), crate);
  EXPECT_EQ(Record(*crate), before);
}

TEST_F(GOLETWindowGui, OKCommitsTheCopyOrRefusesAnEmptyOrTakenName) {
  if (!MakeLibrary()) return;
  const char* const kTaken = "' already exists in the tree as a group or template!";
  // The order matters, because each round looks up "Crate" again. The entry that renames it to
  // "Box" has to come last; the first commits under the unchanged name, which must not count as
  // taken by itself.
  const struct {
    const char* name;
    const char* box;  // the refusal, null when the commit goes through
  } commits[] = {
      {"Crate", nullptr},
      {"Door", "The name 'Door"},
      {"Props", "The name 'Props"},
      {"", "The name of a template can not be empty!"},
      {"Box", nullptr},
  };
  for (const auto& commit : commits) {
    SCOPED_TRACE(commit.name);
    mDialogs.boxes.clear();
    // Looked up anew in each round: the first commit has replaced the object that was "Crate"
    // before it.
    CGameObjectTemplate* original = mObjects.FindTemplate("Crate");
    ASSERT_NE(original, nullptr);
    const std::vector<unsigned char> before = Record(*original);
    CGOLETWindow dialog(original, mTree);
    dialog.Show();
    CGameObjectTemplate* copy = dialog.GetWorkingCopy();
    // The first commit leaves "Cargo" in the library template, so later copies already have it and
    // a second add is skipped.
    if (copy->FindComponent("Cargo") == nullptr) copy->AddComponent(mObjects.FindComponent("Cargo"));
    dialog.GetNameField()->SetValue(commit.name);
    Press(dialog, wxID_OK);
    if (commit.box != nullptr) {
      // Fatal on purpose, since the lines below read boxes[0].
      ASSERT_EQ(mDialogs.boxes.size(), 1u);
      EXPECT_EQ(mDialogs.boxes[0].caption, "Rename Failed");
      // The table holds only the start of a refusal. A text with an apostrophe gets the common
      // ending, so "The name 'Door" becomes "The name 'Door' already exists in the tree as a group
      // or template!"; the text for an empty name has none and is already whole.
      const std::string expected =
          std::string(commit.box) + (std::string(commit.box).find('\'') != std::string::npos ? kTaken : "");
      EXPECT_EQ(mDialogs.boxes[0].text, expected);
      EXPECT_EQ(mDialogs.boxes[0].icon, platform::dialogs::Icon::Error);
      // Nothing changed and the dialog goes on.
      EXPECT_EQ(dialog.GetWorkingCopy(), copy);
      EXPECT_TRUE(dialog.IsShown());
      EXPECT_EQ(mObjects.FindTemplate("Crate"), original);
      EXPECT_EQ(Record(*original), before);
      // The refused dialog is still open, so it is ended here before the next round.
      Press(dialog, wxID_CANCEL);
      continue;
    }
    // At most the level update's note that a component was added.
    for (const auto& box : mDialogs.boxes) EXPECT_EQ(box.caption, "Warning") << box.text;
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    // The library takes over the copy itself: the pointer the dialog worked on is now the template
    // found by name.
    EXPECT_EQ(mObjects.FindTemplate(commit.name), copy);
    EXPECT_NE(copy->FindComponent("Cargo"), nullptr);
    // The edited template lives on outside the library.
    const auto& retired = mObjects.GetRetiredTemplates();
    EXPECT_NE(std::find(retired.begin(), retired.end(), original), retired.end());
    // The retired template takes the new name as well: in the last round the old "Crate" object
    // answers to "Box".
    EXPECT_EQ(original->GetName(), commit.name);
  }
  // Renamed as a tree rename does: both trees' items, the references.
  EXPECT_EQ(mObjects.FindTemplate("Crate"), nullptr);
  EXPECT_TRUE(mTree->FindItem(mTree->GetRootItem(), "Box").IsOk());
  EXPECT_FALSE(mTree->FindItem(mTree->GetRootItem(), "Crate").IsOk());
  EXPECT_TRUE(mMainTree->FindTemplateItem("Box").IsOk());
  // "Barrel" was set up with "Crate" as its child name, and that entry now follows the rename.
  EXPECT_EQ(mObjects.FindTemplate("Barrel")->GetChildNames()[0], "Box");

  // A template no item shows: renamed, nothing relabelled.
  CGameObjectTemplate* hidden = AddTemplate("Hidden", "", lanthorn::test::PARTS_NONE);
  CGOLETWindow dialog(hidden, mTree);
  dialog.GetNameField()->SetValue("Hidden2");
  Press(dialog, wxID_OK);
  EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
  EXPECT_NE(mObjects.FindTemplate("Hidden2"), nullptr);
  EXPECT_EQ(mObjects.FindTemplate("Hidden"), nullptr);
}

TEST_F(GOLETWindowGui, TheFileFilterIgnoresCaseKeepsLibraryOrderAndStoresTheLibraryIndex) {
  if (!MakeLibrary()) return;
  CGOLETWindow dialog(mObjects.FindTemplate("Crate"), mTree);
  // SetValue, unlike ChangeValue, sends a text event, so the list is already narrowed when the
  // next line reads it.
  dialog.GetFileFilterField()->SetValue("weapons");
  EXPECT_EQ(ListedFiles(dialog), (Labels{"objects/WEAPONS.xml", "objects/weapons_extra.xml"}));
  // Maps list rows to library indices. Row 1 of the filtered list stands for file 2, the file of
  // "Crate", which is why row 1 is the selected one.
  EXPECT_EQ(dialog.GetListedFileIndices(), (std::vector<int>{1, 2}));
  EXPECT_EQ(dialog.GetFileList()->GetSelection(), 1);
  // A filter that leaves the template's file out selects nothing.
  dialog.GetFileFilterField()->SetValue("DOOR");
  EXPECT_EQ(ListedFiles(dialog), (Labels{"objects/doors.xml"}));
  EXPECT_EQ(dialog.GetFileList()->GetSelection(), wxNOT_FOUND);
  // SetSelection sends no event, so the choice is reported by hand with the same row number.
  dialog.GetFileList()->SetSelection(0);
  wxCommandEvent chosen(wxEVT_LISTBOX, dialog.GetFileList()->GetId());
  chosen.SetEventObject(dialog.GetFileList());
  chosen.SetInt(0);
  dialog.GetFileList()->GetEventHandler()->ProcessEvent(chosen);
  // Row 0 of the filtered list is library file 3. Storing the row itself would give 0 and move the
  // template to "objects/Props.xml".
  EXPECT_EQ(dialog.GetWorkingCopy()->GetLibraryIndex(), 3);
  // The cancel button: every file again, the chosen one selected.
  wxCommandEvent cancel(wxEVT_SEARCH_CANCEL, dialog.GetFileFilterField()->GetId());
  cancel.SetEventObject(dialog.GetFileFilterField());
  dialog.GetFileFilterField()->GetEventHandler()->ProcessEvent(cancel);
  // The handler empties the field as well as the list's filter, so the text and the list can't
  // disagree.
  EXPECT_TRUE(dialog.GetFileFilterField()->GetValue().empty());
  EXPECT_EQ(ListedFiles(dialog).size(), 4u);
  EXPECT_EQ(dialog.GetFileList()->GetSelection(), 3);
  // Only OK hands the index to the library.
  EXPECT_EQ(mObjects.FindTemplate("Crate")->GetLibraryIndex(), 2);
  // The commit swaps the copy in, so the template is looked up by name again instead of through an
  // older pointer.
  Press(dialog, wxID_OK);
  EXPECT_EQ(mObjects.FindTemplate("Crate")->GetLibraryIndex(), 3);
}

TEST_F(GOLETWindowGui, ClosingAsksAndNoDiscardsYesCommits) {
  if (!MakeLibrary()) return;
  const struct {
    Answer answer;
    int code;
    bool committed;
  } closes[] = {{Answer::No, wxID_CANCEL, false}, {Answer::Yes, wxID_OK, true}};
  for (const auto& close : closes) {
    mDialogs.boxes.clear();
    // Has to be set before Close, which asks its question during the call.
    mDialogs.answer = close.answer;
    CGameObjectTemplate* crate = mObjects.FindTemplate("Crate");
    CGOLETWindow dialog(crate, mTree);
    dialog.Show();
    dialog.GetWorkingCopy()->AddComponent(mObjects.FindComponent("Sound"));
    dialog.Close();
    // At least one, not exactly one: a commit that adds a component may be followed by the level
    // update's warning. The question is asked first, so it is boxes[0].
    ASSERT_GE(mDialogs.boxes.size(), 1u);
    EXPECT_EQ(mDialogs.boxes[0].caption, "Important");
    EXPECT_EQ(mDialogs.boxes[0].text, "Apply Changes to this template?");
    EXPECT_EQ(mDialogs.boxes[0].defaultAnswer, Answer::No);
    EXPECT_EQ(dialog.GetReturnCode(), close.code);
    EXPECT_EQ(mObjects.FindTemplate("Crate")->FindComponent("Sound") != nullptr, close.committed);
    // Compares identity: after "No" the lookup gives the same object, after "Yes" the copy in its
    // place. The old pointer is compared here and not read.
    EXPECT_EQ(mObjects.FindTemplate("Crate") == crate, !close.committed);
  }
  // Without a template: the bare window, which commits nothing.
  CGOLETWindow bare(nullptr, mTree);
  EXPECT_EQ(bare.GetWorkingCopy(), nullptr);
  // With a null template no controls are made, so the getters for fields and lists must not be
  // used on this window.
  EXPECT_TRUE(bare.GetChildren().empty());
  // Even OK ends as a cancel here, because there is no copy to commit.
  Press(bare, wxID_OK);
  EXPECT_EQ(bare.GetReturnCode(), wxID_CANCEL);
}

}  // namespace goletwindow_gui_test
