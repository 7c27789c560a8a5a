// The components editor on a display: its grid of the library, the flag and
// type choices, the component and property commands with their questions,
// the flags of the selected item, the enum and comment lists, with questions
// answered from a script and modal dialogs driven as a user does.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "EditComponentsWindow/CEditComponentsPropertiesGrid.h"
#include "EditComponentsWindow/CEditComponentsPropertiesGridManager.h"
#include "EditComponentsWindow/CEditComponentsWindow.h"
#include "EditComponentsWindow/CEditStringArrayDialog.h"
#include "EditComponentsWindow/CNewComponentDialog.h"
#include "EditComponentsWindow/CNewPropertyDialog.h"
#include "GameObjects/ComponentTemplate.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "WxEx/wxArrayEditorDialog.h"
#include "MainWindow/MainWindow.h"
#include "mainWindowFixture.h"
#include "modalScript.h"
#include "wxGuiTest.h"
#include "buildPaths.h"

namespace editcomponents_gui_test {

using platform::dialogs::Answer;
using Names = std::vector<std::string>;

using lanthorn::test::CModalScript;
using SAnswers = lanthorn::test::SQueuedAnswers;

// ProcessEvent runs the handler before it returns, so the lines after a Click can check its
// effects at once. The id and the event object are those of the button, since a handler may be
// bound by either.
void Click(wxWindow* button) {
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

// The items come back in the order shown, as UTF-8, so a comparison with a Names list checks the
// order as well as the content.
Names ChoiceItems(const wxChoice* choice) {
  Names items;
  for (unsigned i = 0; i < choice->GetCount(); ++i) items.push_back(choice->GetString(i).utf8_string());
  return items;
}

// A test either calls MakeEditor with XML, or calls MakeWindow, fills the library itself and then
// calls Open. After that it selects rows, runs the editor's handlers directly and compares both
// the library objects and the rebuilt rows.
class EditComponentsWindowGui : public lanthorn::test::MainWindowFixture {
 protected:
  // This body runs before the base fixture is torn down, so the editor goes while its parent
  // window's fixture is still whole. When the window could not be made, mEditor is still null and
  // the delete does nothing.
  ~EditComponentsWindowGui() override { delete mEditor; }

  // The library read from the XML of a components file, then the editor.
  bool MakeEditor(const char* xml) {
    // False means there is no window and mEditor is still null, so callers must return before they
    // use any of the helpers below.
    if (!MakeWindow()) return false;
    pugi::xml_document document;
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns bool.
    EXPECT_TRUE(document.load_string(xml));
    // The library is filled before Open, so the first page already shows its components.
    mObjects.LoadComponentsLibrary(document);
    return Open();
  }
  // Kept apart from MakeEditor for tests that change the library between loading it and showing
  // the editor. It needs the window that MakeWindow makes.
  bool Open() {
    mEditor = new CEditComponentsWindow(mWindow, wxID_ANY);
    mEditor->Init();
    return true;
  }
  // Asked for anew at each use, because a rebuild deletes the page. A pointer kept across Rebuild
  // or a command that rebuilds would dangle.
  CEditComponentsPropertiesGrid* Page() const { return mEditor->GetComponentsPage(); }
  // Takes the full dotted name, such as "Base.Slots.Item", and gives null when there is no such
  // row. Many checks rely on that null to show that a row is gone.
  wxPGProperty* Row(const wxString& name) const { return mEditor->GetComponentsGrid()->GetPropertyByName(name); }
  void Select(const wxString& name) {
    wxPGProperty* row = Row(name);
    // A failed ASSERT leaves this helper only. The calling test goes on with the old selection, so
    // its later failures may stem from here.
    ASSERT_NE(row, nullptr) << name;
    mEditor->ShowRow(row);
  }
  // The page's rows below the top level, in order, each name with its kind.
  std::vector<std::pair<std::string, int>> TopRows() const {
    // Two levels are read: the components and their direct properties. Deeper rows such as
    // Base.Slots.Item or the parts of a vector are left out, and tests look them up by name.
    std::vector<std::pair<std::string, int>> rows;
    wxPGProperty* root = Page()->GetRoot();
    for (unsigned i = 0; i < root->GetChildCount(); ++i) {
      wxPGProperty* component = root->Item(i);
      rows.emplace_back(component->GetName().utf8_string(), CEditComponentsWindow::GetRowKind(component));
      for (unsigned j = 0; j < component->GetChildCount(); ++j)
        rows.emplace_back(component->Item(j)->GetName().utf8_string(),
                          CEditComponentsWindow::GetRowKind(component->Item(j)));
    }
    return rows;
  }
  Names FlagRows() const {
    Names rows;
    wxPropertyGrid* grid = mEditor->GetFlagsGrid();
    for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_DEFAULT); !it.AtEnd(); ++it)
      rows.push_back((*it)->GetName().utf8_string());
    return rows;
  }
  void ChooseFlag(wxChoice* choice, const char* name) {
    // The search respects case. It comes first because selecting an absent name would leave the
    // earlier choice in place, and the next command would then work on the wrong flag.
    ASSERT_NE(choice->FindString(name, true), wxNOT_FOUND) << name;
    choice->SetStringSelection(name);
  }
  // Changes a row of the flags grid as the user's edit does.
  void ChangeFlagsRow(const wxString& name, const wxVariant& value) {
    wxPropertyGrid* grid = mEditor->GetFlagsGrid();
    wxPGProperty* row = grid->GetPropertyByName(name);
    ASSERT_NE(row, nullptr) << name;
    // SetPropertyValue sends no change event, so one is built by hand. The value is set first, so
    // the handler finds the new value in the row.
    grid->SetPropertyValue(row, value);
    wxPropertyGridEvent changed(wxEVT_PG_CHANGED, grid->GetId());
    changed.SetPropertyGrid(grid);
    changed.SetProperty(row);
    changed.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(changed);
  }

  // Searches the component's own properties only. The element of an array, such as Item, has to be
  // reached through GetElementTemplate of the array. The result is null when the component or the
  // property is missing.
  CBaseProperty* Property(const char* component, const char* name) {
    CComponentTemplate* owner = mObjects.FindComponent(component);
    if (owner == nullptr) return nullptr;
    for (CBaseProperty* property : owner->GetProperties())
      if (property->GetName() == name) return property;
    return nullptr;
  }

  CEditComponentsWindow* mEditor = nullptr;
  // An empty event to pass to handlers that are called directly as functions.
  wxCommandEvent mEvent;
};

// Many expected lists below follow from this text. The components stand out of name order and Zed
// has Z2 before Z1, so sorting and kept order can be told apart. There is a single enum, so a list
// of enums has exactly one entry. Slots has a label for its elements and Empty has neither label
// nor element.
constexpr char kLibrary[] = R"X(<components>
  <component name="alpha"><property type="int" name="A" value="1"/></component>
  <component name="Zed"><property type="int" name="Z2" value="1"/><property type="int" name="Z1" value="1"/></component>
  <component name="Base">
    <property type="int" name="Id" value="-1" flags="READONLY, SYNC_ID"/>
    <property type="vector3d" name="Position" value="0, 0, 0" flags="SYNC_POSITION"/>
    <property type="float" name="World" value="1" />
    <property type="int" name="Secret" value="1" visible="0"/>
    <property type="array" name="Slots" value="0" flags="ARRAY_LABELS(Slot)">
      <property type="string" name="Item" value=""/>
    </property>
    <property type="array" name="Empty" value="0"/>
  </component>
</components>
<enums>
  <enum name="LightKind"><enumvalue value="Point"/><enumvalue value="Spot"/></enum>
</enums>)X";

// ---- grid ----

TEST_F(EditComponentsWindowGui, EmptyOrBuiltinOnlyLibrariesGiveAnEmptyPage) {
  // Without a window the test ends here with no check made.
  if (!MakeEditor("<components/>")) return;
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Page()->GetRoot()->GetChildCount(), 0u);
  auto* box = new CComponentTemplate("BuiltinBox", true);
  box->AddProperty(CreateProperty("Size", "vector3d", "1, 1, 1", "", "", "", "true"));
  ASSERT_TRUE(mObjects.AddComponent(box));
  // The page is made again after the component was added, so the count of 0 means that the
  // component was left out, and not that the page is an old one.
  mEditor->GetComponentsGrid()->Rebuild();
  EXPECT_EQ(Page()->GetRoot()->GetChildCount(), 0u);
}

// Components by name, capitals first; properties in the component's order;
// kind 1 for components, 2 for arrays, 3 for the rest, 0 for other rows.
TEST_F(EditComponentsWindowGui, ComponentsInNameOrderWithTheirPropertiesAndKinds) {
  if (!MakeEditor(kLibrary)) return;
  // The order follows the character codes: B is 66, Z is 90 and a is 97, so "alpha" comes last. Z2
  // stays before Z1 as in the XML, because properties are not sorted.
  const std::vector<std::pair<std::string, int>> expected = {
      {"Base", 1},       {"Base.Id", 3},    {"Base.Position", 3}, {"Base.World", 3}, {"Base.Secret", 3},
      {"Base.Slots", 2}, {"Base.Empty", 2}, {"Zed", 1},           {"Zed.Z2", 3},     {"Zed.Z1", 3},
      {"alpha", 1},      {"alpha.A", 3}};
  EXPECT_EQ(TopRows(), expected);
  // Element properties hang below their array, with full names.
  EXPECT_EQ(CEditComponentsWindow::GetRowKind(Row("Base.Slots.Item")), 3);
  CBaseProperty* item = Page()->GetPropertyByRowName("Base.Slots.Item");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetName(), "Item");
  // The container is named after the label in ARRAY_LABELS, "Slot", while the row name uses the
  // array's own name, "Slots". The next check compares pointers: the page hands out the library's
  // own property and not a copy.
  EXPECT_EQ(Property("Base", "Slots")->GetElementTemplate()->GetName(), "Slot");
  EXPECT_EQ(item, Property("Base", "Slots")->GetElementTemplate()->GetProperties()[0]);
  // The x row is a part of the vector and stands for no property of its own, hence kind 0. A null
  // row gives 0 as well, so callers need not test for null first.
  EXPECT_EQ(CEditComponentsWindow::GetRowKind(Row("Base.Position.x")), 0);
  EXPECT_EQ(CEditComponentsWindow::GetRowKind(nullptr), 0);
  // Read-only rows are disabled, IS_GLOBAL rows red.
  EXPECT_FALSE(Row("Base.Id")->IsEnabled());
  EXPECT_TRUE(Row("Base.World")->IsEnabled());
  // The flag is set on the property directly, which the page does not notice, so the colour can be
  // checked only after the Rebuild. Cell 0 is the label column.
  Property("Base", "World")->SetPropertyFlags(PROPERTY_IS_GLOBAL);
  mEditor->GetComponentsGrid()->Rebuild();
  EXPECT_EQ(Row("Base.World")->GetCell(0).GetFgCol(), wxColour(255, 0, 0));
  EXPECT_NE(Row("Base.Id")->GetCell(0).GetFgCol(), wxColour(255, 0, 0));
}

TEST_F(EditComponentsWindowGui, HiddenPropertyShowsAfterTheOptionAndARebuild) {
  if (!MakeEditor(kLibrary)) return;
  // Set explicitly, so the test does not depend on the option's starting value.
  mSettings.SetViewHiddenProperties(false);
  mEditor->GetComponentsGrid()->Rebuild();
  // A hidden property still has a row, which merely carries the hidden flag, so Row finds it in
  // both states.
  EXPECT_TRUE(Row("Base.Secret")->HasFlag(wxPG_PROP_HIDDEN));
  EXPECT_FALSE(Row("Base.World")->HasFlag(wxPG_PROP_HIDDEN));
  mSettings.SetViewHiddenProperties(true);
  // Changing the option leaves the rows that exist as they are. The flag is decided when the page
  // is built, so a change of the option needs a Rebuild to show.
  EXPECT_TRUE(Row("Base.Secret")->HasFlag(wxPG_PROP_HIDDEN));
  mEditor->GetComponentsGrid()->Rebuild();
  EXPECT_FALSE(Row("Base.Secret")->HasFlag(wxPG_PROP_HIDDEN));
}

TEST_F(EditComponentsWindowGui, RowNamesOfPropertiesWithAndWithoutRows) {
  if (!MakeEditor(kLibrary)) return;
  EXPECT_EQ(Page()->GetRowName(Property("Base", "World")), "Base.World");
  // This property belongs to no component and has no row, which gives "" as its row name and null
  // for the lookup. Nothing else owns it, so the test deletes it.
  CBaseProperty* loose = CreateProperty("Loose", "int", "", "", "", "", "true");
  EXPECT_EQ(Page()->GetRowName(loose), "");
  EXPECT_EQ(Page()->GetPropertyByRowName("Base.Loose"), nullptr);
  delete loose;
}

// A template row offers "[none]" and every template its labels name ("*"
// any), so "*" and "Crate" offer Crate twice; two components' template and
// script rows of one name stay apart.
TEST_F(EditComponentsWindowGui, TemplateRowsOfferTemplatesByLabelAndRowsKeepFullNames) {
  if (!MakeEditor(R"X(<components>
      <component name="A"><property type="template" name="Drop" value="-1"/><property type="script" name="Run" value=""/></component>
      <component name="B"><property type="template" name="Drop" value="-1"/><property type="script" name="Run" value=""/></component>
    </components>)X"))
    return;
  AddTemplate("Crate", "", lanthorn::test::PARTS_ID);
  AddTemplate("Door", "", lanthorn::test::PARTS_ID);
  CBaseProperty* drop = Property("A", "Drop");
  // Labels the property may already have would add matches of their own, so they are dropped
  // before the two under test are added.
  drop->ClearLabels();
  drop->AddLabel("*");
  drop->AddLabel("Crate");
  mEditor->GetComponentsGrid()->Rebuild();
  wxPGProperty* row = Row("A.Drop");
  ASSERT_NE(row, nullptr);
  const wxPGChoices& choices = row->GetChoices();
  // One "[none]", Crate for "*" and again for "Crate", and Door for "*" make 1 + 2 + 1 = 4. This
  // has to be an ASSERT: the loop runs to the number of choices and indexes a list of four.
  ASSERT_EQ(choices.GetCount(), 4u);
  // Templates in map order, each once for every label that offers it.
  const std::vector<std::pair<std::string, int>> expected = {{"[none]", -1}, {"Crate", 0}, {"Crate", 0}, {"Door", 1}};
  for (unsigned i = 0; i < choices.GetCount(); ++i) {
    EXPECT_EQ(choices.GetLabel(i).utf8_string(), expected[i].first) << i;
    EXPECT_EQ(choices.GetValue(i), expected[i].second) << i;
  }
  // Without labels only "[none]".
  EXPECT_EQ(Row("B.Drop")->GetChoices().GetCount(), 1u);
  // The short names Drop and Run occur in both components, so each lookup must give the property
  // of the component named before the dot.
  EXPECT_EQ(Page()->GetPropertyByRowName("A.Drop"), drop);
  EXPECT_EQ(Page()->GetPropertyByRowName("B.Drop"), Property("B", "Drop"));
  EXPECT_EQ(Page()->GetPropertyByRowName("A.Run"), Property("A", "Run"));
  EXPECT_EQ(Page()->GetPropertyByRowName("B.Run"), Property("B", "Run"));
}

// ---- choices and fields ----

TEST_F(EditComponentsWindowGui, ChoicesListTheTablesInNameOrderAndTheTypes) {
  if (!MakeEditor(kLibrary)) return;
  // Written in sorted order already, so a new flag must go in at its place. The order is by
  // character code: OBJECT_PROP stands before OBJ_TYPE because E (69) is less than the underscore
  // (95).
  const Names flags = {"ARRAY_LABELS", "COLLISION_NODE", "DONT_EXPORT", "DONT_PLAY_ANIMATION", "EXPORT_LIST",
                       "FILE",         "FUNCTIONS",      "GLOBAL_SCRIPT", "IS_GLOBAL",        "LABELS",
                       "LINK_SELECTION", "LIST",         "OBJECT_LIST", "OBJECT_PROP",       "OBJ_TYPE",
                       "READONLY",     "SINGULARITY",    "SOUND",       "USE_ENUM"};
  EXPECT_EQ(ChoiceItems(mEditor->GetFlagChoice()), flags);
  Names sync = {"SYNC_ID", "SYNC_POSITION", "SYNC_ROTATION", "SYNC_SCALE", "SYNC_MESHFILE", "SYNC_ANIMFILE",
                "SYNC_BUILTIN", "SYNC_ANIMATION", "SYNC_COLLISION", "SYNC_COLLISION_TRIANGLES", "SYNC_NODE",
                "SYNC_WIREFRAME", "SYNC_EFFECT", "SYNC_GROUP", "SYNC_ARRAY_LABEL", "SYNC_COLLISION_TYPE",
                "SYNC_CAPSULE", "SYNC_NODE_COLLISION", "SYNC_ANIMATION_LENGTH", "SYNC_FILE", "SYNC_RADIUS",
                "SYNC_LIGHT_DIFFUSE", "SYNC_LIGHT_AMBIENT", "SYNC_LIGHT_SPECULAR", "SYNC_LIGHT_ATTENUATION",
                "SYNC_LIGHT_RADIUS", "SYNC_LIGHT_MOD_RADIUS", "SYNC_LIGHT_MULTIPLIER", "SYNC_MATERIAL_GLOBAL",
                "SYNC_MATERIAL_LOCAL", "SYNC_STRINGS", "SYNC_PARENT", "SYNC_FOG", "SYNC_COLLISION_COLOR_TYPE",
                "SYNC_BOUNDINGBOX", "SYNC_FRAMES", "SYNC_ANIMS"};
  // The names above are not in order, so they are sorted here as the choice is expected to show
  // them. A name that begins another comes first: SYNC_COLLISION before SYNC_COLLISION_TYPE.
  std::sort(sync.begin(), sync.end());
  EXPECT_EQ(ChoiceItems(mEditor->GetSyncFlagChoice()), sync);
  // Unlike the flags, the types are not sorted. Their positions matter: Base.Id is an int and
  // selects entry 0 below.
  EXPECT_EQ(ChoiceItems(mEditor->GetTypeChoice()),
            (Names{"int", "float", "bool", "enum", "flags", "vector2d", "vector2di", "vector3d", "vector4d",
                   "quaternion", "string", "color", "script", "object", "array", "template", "curve"}));
  // The choice is disabled with nothing selected and stays so for a selected property. It shows
  // the type there but does not let the user change it.
  EXPECT_FALSE(mEditor->GetTypeChoice()->IsEnabled());
  Select("Base.Id");
  EXPECT_FALSE(mEditor->GetTypeChoice()->IsEnabled());
  EXPECT_EQ(mEditor->GetTypeChoice()->GetSelection(), 0);
  EXPECT_EQ(mEditor->GetTypeField()->GetValue(), "int");
  // The property's flags and sync flags below its labels.
  EXPECT_EQ(FlagRows(), (Names{"LABELS VALUES", "READONLY", "SYNC_ID"}));
  Select("Zed");
  EXPECT_EQ(mEditor->GetNameField()->GetValue(), "Zed");
  // A component has no unit, so the field is disabled while one is selected.
  EXPECT_FALSE(mEditor->GetUnitField()->IsEnabled());
}

// ---- components ----

// A name differing in case is a new component; the same name is refused
// and the dialog stays open until cancelled.
TEST_F(EditComponentsWindowGui, NewComponentDialogAddsOrRefusesADuplicate) {
  if (!MakeEditor(kLibrary)) return;
  SAnswers answers;
  CModalScript script;
  bool stayedOpen = false;
  // Queued before the command, because OnAddComponent does not return until its dialog has closed.
  // The script runs the action while the dialog is up.
  script.actions.push_back([](wxDialog* dialog) {
    auto* form = static_cast<CNewComponentDialog*>(dialog);
    form->GetNameField()->SetValue("zed");
    // OK is pressed through its button, so the dialog's own check of the name runs. Calling
    // EndModal here would pass it by.
    Click(form->FindWindow(wxID_OK));
  });
  mEditor->OnAddComponent(mEvent);
  ASSERT_NE(mObjects.FindComponent("zed"), nullptr);
  EXPECT_NE(mObjects.FindComponent("Zed"), nullptr);
  EXPECT_TRUE(mEditor->IsModified());
  EXPECT_EQ(mEditor->GetComponentsGrid()->GetSelection(), Row("zed"));
  EXPECT_TRUE(answers.boxes.empty());
  script.actions.push_back([&](wxDialog* dialog) {
    auto* form = static_cast<CNewComponentDialog*>(dialog);
    form->GetNameField()->SetValue("Zed");
    Click(form->FindWindow(wxID_OK));
    // Read right after the click. The refusal leaves the dialog modal, and the action must then
    // end it itself, or OnAddComponent would not come back.
    stayedOpen = dialog->IsModal();
    dialog->EndModal(wxID_CANCEL);
  });
  mEditor->OnAddComponent(mEvent);
  EXPECT_TRUE(stayedOpen);
  // The first addition raised no box, as checked above, so this single box belongs to the refused
  // name.
  ASSERT_EQ(answers.boxes.size(), 1u);
  EXPECT_EQ(answers.boxes[0].text, "Duplicate name!");
  EXPECT_EQ(answers.boxes[0].caption, "Error");
  EXPECT_EQ(script.titles, (std::vector<wxString>{"Create New Component", "Create New Component"}));
}

// Apply renames the component in the library and its templates; the same
// name still rebuilds and sets modified; another component's name is
// refused and both components are kept.
TEST_F(EditComponentsWindowGui, ApplyOnComponents) {
  if (!MakeEditor(kLibrary)) return;
  SAnswers answers;
  // Kept to show that a rename works on the same object: the pointer is still the one found under
  // the new name at the end.
  CComponentTemplate* zed = mObjects.FindComponent("Zed");
  Select("Zed");
  // The page before, watched: a rebuild deletes it (a new page may take
  // its address, so the pointers are not compared).
  const wxWeakRef<CEditComponentsPropertiesGrid> before(Page());
  // The name field still holds "Zed". A component's own name does not count as a duplicate, so no
  // box comes up.
  mEditor->OnApply(mEvent);
  EXPECT_TRUE(mEditor->IsModified());
  EXPECT_FALSE(before) << "the page was rebuilt";
  EXPECT_NE(Page(), nullptr);
  EXPECT_TRUE(answers.boxes.empty());

  // Selecting again fills the fields from the component and gives a row of the new page, since the
  // old rows went with the old page.
  Select("Zed");
  mEditor->GetNameField()->SetValue("Base");
  mEditor->OnApply(mEvent);
  // Texts lists every box so far. The first apply raised none, so one entry is expected.
  EXPECT_EQ(answers.Texts(), Names{"Duplicate name!"});
  EXPECT_EQ(mObjects.FindComponent("Zed"), zed);
  // Had the refused name been taken, "Base" would now lead to zed. Both checks together show that
  // the other component is still there and was not replaced.
  EXPECT_NE(mObjects.FindComponent("Base"), zed);
  EXPECT_NE(mObjects.FindComponent("Base"), nullptr);

  Select("Zed");
  mEditor->GetNameField()->SetValue("Zulu");
  mEditor->OnApply(mEvent);
  EXPECT_EQ(mObjects.FindComponent("Zulu"), zed);
  EXPECT_EQ(mObjects.FindComponent("Zed"), nullptr);
  EXPECT_NE(Row("Zulu"), nullptr);
}

TEST_F(EditComponentsWindowGui, ApplyWritesThePropertyFieldsAndRefusesATakenName) {
  if (!MakeEditor(kLibrary)) return;
  SAnswers answers;
  Select("Zed.Z1");
  mEditor->GetUnitField()->SetValue("m");
  mEditor->GetDescriptionField()->SetValue("depth");
  mEditor->OnApply(mEvent);
  CBaseProperty* z1 = Property("Zed", "Z1");
  EXPECT_EQ(z1->GetUnit(), "m");
  EXPECT_EQ(z1->GetDescription(), "depth");
  EXPECT_TRUE(mEditor->IsModified());
  // Selecting the row again loads its fields from the property, so each part of the test changes
  // just the one field it sets.
  Select("Zed.Z1");
  // Z2 is the other property of the same component. Names need to differ only within one
  // component, as A.Drop and B.Drop show above.
  mEditor->GetNameField()->SetValue("Z2");
  mEditor->OnApply(mEvent);
  EXPECT_EQ(answers.Texts(), Names{"Duplicate name!"});
  EXPECT_EQ(z1->GetName(), "Z1");
  Select("Zed.Z1");
  mEditor->GetNameField()->SetValue("Z3");
  mEditor->OnApply(mEvent);
  EXPECT_EQ(z1->GetName(), "Z3");
  EXPECT_EQ(Page()->GetPropertyByRowName("Zed.Z3"), z1);
}

// ---- properties ----

TEST_F(EditComponentsWindowGui, AddPropertyAsksAndAddsToTheSelectedComponent) {
  if (!MakeEditor(kLibrary)) return;
  SAnswers answers;
  // The answers are used up in order: the first call gets No and the second gets Yes.
  answers.answers = {Answer::No, Answer::Yes};
  // A property is selected here, not the component. The new property goes to the component that
  // owns the selected one.
  Select("Zed.Z1");
  EXPECT_FALSE(mEditor->AddProperty("Speed", 1));
  EXPECT_EQ(Property("Zed", "Speed"), nullptr);
  EXPECT_FALSE(mEditor->IsModified());
  // Nothing is selected again in between, so this also shows that the No left the selection as it
  // was.
  EXPECT_TRUE(mEditor->AddProperty("Speed", 1));
  CBaseProperty* speed = Property("Zed", "Speed");
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->GetType(), 1);
  // New properties go at the end of the component's list, which is also the order of the rows.
  EXPECT_EQ(mObjects.FindComponent("Zed")->GetProperties().back(), speed);
  EXPECT_EQ(answers.Texts(), (Names{"Are you sure you want to add the following property: Zed.Speed ?",
                                    "Are you sure you want to add the following property: Zed.Speed ?"}));
  EXPECT_EQ(answers.boxes[0].caption, "New property");
  // The new row exists and is the selection.
  EXPECT_EQ(mEditor->GetComponentsGrid()->GetSelection(), Row("Zed.Speed"));
  EXPECT_TRUE(mEditor->IsModified());
  // A taken name is refused before the question.
  answers.boxes.clear();
  // The new row Zed.Speed is selected now, so this call aims at Zed again, where Z2 exists. The
  // size of 3 below counts Z2, Z1 and Speed.
  EXPECT_FALSE(mEditor->AddProperty("Z2", 0));
  EXPECT_EQ(answers.Texts(), Names{"Duplicate name!"});
  EXPECT_EQ(mObjects.FindComponent("Zed")->GetProperties().size(), 3u);
}

TEST_F(EditComponentsWindowGui, AddPropertyWithAnElementSelectedGoesToTheArraysContainer) {
  if (!MakeEditor(kLibrary)) return;
  SAnswers answers;
  answers.answers = {Answer::Yes};
  Select("Base.Slots.Item");
  // Counted before the addition, to show that the array's owner gains nothing when the property
  // goes into the container.
  const size_t baseCount = mObjects.FindComponent("Base")->GetProperties().size();
  EXPECT_TRUE(mEditor->AddProperty("Count", 0));
  CPropertiesContainer* container = Property("Base", "Slots")->GetElementTemplate();
  ASSERT_EQ(container->GetProperties().size(), 2u);
  EXPECT_EQ(container->GetProperties()[1]->GetName(), "Count");
  EXPECT_EQ(mObjects.FindComponent("Base")->GetProperties().size(), baseCount);
  // The question names the property by its row, with the array's name "Slots" and not the
  // container's name "Slot".
  EXPECT_EQ(answers.Texts(), Names{"Are you sure you want to add the following property to the array: Base.Slots.Count ?"});
  EXPECT_EQ(mEditor->GetComponentsGrid()->GetSelection(), Row("Base.Slots.Count"));
}

// A new container takes the array's first label, with "_" appended while the
// name is taken; arrays without labels get "", "_", "__"... so that every
// container keeps its own entry.
TEST_F(EditComponentsWindowGui, NewElementContainersTakeFreeNames) {
  if (!MakeEditor(R"X(<components><component name="C">
      <property type="array" name="Bag" value="0" flags="ARRAY_LABELS(Slot)"/>
      <property type="array" name="U1" value="0"/>
      <property type="array" name="U2" value="0"/>
    </component></components>)X"))
    return;
  // With "Slot" and "Slot_" taken, the container for C.Bag has to try twice and ends up as
  // "Slot__".
  for (const char* taken : {"Slot", "Slot_"}) ASSERT_TRUE(mObjects.RegisterElementDefinition(new CPropertiesContainer(taken)));
  // The serial names the next unnamed containers take are taken too (each
  // container made here takes a serial number itself).
  const CPropertiesContainer probe;
  // The loop makes 40 containers, which use up the 40 serials after the probe's. The next one made
  // therefore starts at the first number registered. With a probe serial of 7, the loop's
  // containers take 8 to 47, the names "48" to "87" are registered, and the next serial is 48, a
  // taken name.
  for (int serial = probe.GetSerial() + 41; serial <= probe.GetSerial() + 80; ++serial)
    ASSERT_TRUE(mObjects.RegisterElementDefinition(new CPropertiesContainer(wxString::Format("%d", serial))));
  SAnswers answers;
  answers.answers = {Answer::Yes, Answer::Yes, Answer::Yes};
  const struct {
    const char* array;
    // An empty name here means that the exact name is not known beforehand, as it depends on the
    // serial. Only its ending is checked then.
    wxString container;
  } cases[] = {{"C.Bag", "Slot__"}, {"C.U1", ""}, {"C.U2", ""}};
  std::vector<CPropertiesContainer*> made;
  for (const auto& c : cases) {
    Select(c.array);
    EXPECT_TRUE(mEditor->AddProperty("P", 0)) << c.array;
    // Looked up after the addition, through the current page, as the page the row was selected on
    // may be gone.
    CBaseProperty* array = Page()->GetPropertyByRowName(c.array);
    ASSERT_NE(array, nullptr) << c.array;
    CPropertiesContainer* container = array->GetElementTemplate();
    ASSERT_NE(container, nullptr) << c.array;
    if (c.container.empty()) {
      // The serial name was taken, so the free name must be the number with at least one
      // underscore behind it.
      EXPECT_TRUE(container->GetName().EndsWith("_")) << c.array << " " << container->GetName();
    } else {
      EXPECT_EQ(container->GetName(), c.container) << c.array;
    }
    // Finding the same container under its name shows that it did not displace, or give way to,
    // another entry of the map.
    EXPECT_EQ(mObjects.FindElementDefinition(container->GetName()), container) << c.array;
    EXPECT_EQ(container->GetProperties().size(), 1u) << c.array;
    made.push_back(container);
  }
  // Each array has a container of its own, each in the map.
  EXPECT_NE(made[1]->GetName(), made[2]->GetName());
  EXPECT_NE(Row("C.U2.P"), nullptr);
}

// Deleting a property answered No still rebuilds and sets modified; Yes
// takes it out. A deleted component leaves the library but stays alive.
TEST_F(EditComponentsWindowGui, DeletePropertiesAndComponents) {
  if (!MakeEditor(kLibrary)) return;
  // No answer is queued yet. A question without a queued answer comes out as No, which the first
  // deletion below relies on.
  SAnswers answers;
  Select("Zed.Z1");
  // The page before, watched: a rebuild deletes it (a new page may take
  // its address, so the pointers are not compared).
  const wxWeakRef<CEditComponentsPropertiesGrid> before(Page());
  // Answered "No": nothing changes, the page included.
  mEditor->DeleteSelected();
  EXPECT_NE(Property("Zed", "Z1"), nullptr);
  EXPECT_FALSE(mEditor->IsModified());
  EXPECT_TRUE(before) << "the page was rebuilt";
  EXPECT_EQ(answers.Texts(), Names{"Are you sure you want to delete the following property: Zed.Z1 ?"});
  EXPECT_EQ(answers.boxes[0].caption, "Delete property");

  answers.answers = {Answer::Yes};
  Select("Zed.Z1");
  mEditor->DeleteSelected();
  EXPECT_EQ(Property("Zed", "Z1"), nullptr);
  EXPECT_EQ(Row("Zed.Z1"), nullptr);
  EXPECT_TRUE(mEditor->IsModified());
  EXPECT_FALSE(before) << "the page was not rebuilt";
  EXPECT_NE(Page(), nullptr);

  // An array's element container leaves the container map with its array.
  CPropertiesContainer* slots = Property("Base", "Slots")->GetElementTemplate();
  ASSERT_EQ(mObjects.FindElementDefinition(slots->GetName()), slots);
  CComponentTemplate* base = mObjects.FindComponent("Base");
  answers.answers = {Answer::Yes};
  // Cleared so that Texts and boxes[0] below refer to the question about the component and not to
  // the two earlier ones.
  answers.boxes.clear();
  Select("Base");
  mEditor->DeleteSelected();
  EXPECT_EQ(answers.Texts(), Names{"Are you sure you want to delete the following component: Base ?"});
  EXPECT_EQ(answers.boxes[0].caption, "Delete component");
  EXPECT_EQ(mObjects.FindComponent("Base"), nullptr);
  EXPECT_EQ(mObjects.FindElementDefinition(slots->GetName()), nullptr);
  EXPECT_EQ(Row("Base"), nullptr);
  // Still alive for those that point at it.
  EXPECT_EQ(base->GetName(), "Base");
  // Reading through the old pointers is valid because deleting takes objects out of the library's
  // maps without destroying them. Other objects may still point at them.
  EXPECT_EQ(slots->GetProperties()[0]->GetName(), "Item");
}

TEST_F(EditComponentsWindowGui, CommandsWithoutASelectionSayWhatIsMissing) {
  if (!MakeEditor(kLibrary)) return;
  // No row is selected in this test, so each command must stop with its own message before it
  // changes anything.
  const struct {
    const char* name;
    std::function<void()> run;
    const char* text;
  } cases[] = {
      {"apply", [&] { mEditor->OnApply(mEvent); }, "Select a component or a property to apply changes on."},
      {"delete", [&] { mEditor->OnDelete(mEvent); }, "Select a component or a property to delete."},
      {"add property", [&] { EXPECT_FALSE(mEditor->AddProperty("P", 0)); },
       "Select a component or an existing property first\nThe new property will be added to it,\nor to the next "
       "apropriate parent!"},
  };
  for (const auto& c : cases) {
    // Made anew for each case, so the boxes of one command do not mix with those of the next.
    SAnswers answers;
    c.run();
    EXPECT_EQ(answers.Texts(), Names{c.text}) << c.name;
    // The condition keeps boxes[0] from being read when no box came up. The case then fails with
    // its name instead of crashing.
    EXPECT_EQ(answers.boxes.empty() ? "" : answers.boxes[0].caption, "Error") << c.name;
  }
  EXPECT_FALSE(mEditor->IsModified());
}

// ---- flags ----

TEST_F(EditComponentsWindowGui, AddFlagWithItsBitsPresentChangesNothing) {
  if (!MakeEditor(kLibrary)) return;
  // Base.Id already has READONLY from the XML. This case must come before LIST is added, because
  // the modified mark stays set from then on.
  Select("Base.Id");
  ChooseFlag(mEditor->GetFlagChoice(), "READONLY");
  mEditor->OnAddFlag(mEvent);
  EXPECT_FALSE(mEditor->IsModified());
  ChooseFlag(mEditor->GetFlagChoice(), "LIST");
  mEditor->OnAddFlag(mEvent);
  EXPECT_TRUE(Property("Base", "Id")->IsList());
  EXPECT_TRUE(mEditor->IsModified());
  // The rows follow the order of the flag table and not the order of adding: LIST was added last
  // but stands before READONLY.
  EXPECT_EQ(FlagRows(), (Names{"LABELS VALUES", "LIST", "READONLY", "SYNC_ID"}));
  // A component's flags word.
  Select("Zed");
  ChooseFlag(mEditor->GetFlagChoice(), "IS_GLOBAL");
  mEditor->OnAddFlag(mEvent);
  // The comparison is of the whole word, so it also shows that no other bit was set with the flag.
  EXPECT_EQ(mObjects.FindComponent("Zed")->GetFlags(), 0x10000000);
  EXPECT_EQ(FlagRows(), Names{"IS_GLOBAL"});
}

// Bit 32 goes in and out of the sync word like the low bits.
TEST_F(EditComponentsWindowGui, SyncFlagsAboveBit31AreAddedAndRemoved) {
  if (!MakeEditor(kLibrary)) return;
  CBaseProperty* id = Property("Base", "Id");
  // One flag above the low 32 bits and one within them go through the same steps.
  for (const char* flag : {"SYNC_FOG", "SYNC_SCALE"}) {
    SCOPED_TRACE(flag);
    const uint64_t bit = static_cast<uint64_t>(GetSyncFlagValue(flag));
    Select("Base.Id");
    ChooseFlag(mEditor->GetSyncFlagChoice(), flag);
    mEditor->OnAddSynchFlag(mEvent);
    EXPECT_TRUE(id->HasSync(bit));
    // SYNC_ID, which Base.Id was loaded with, must outlast both the addition and the removal of
    // the other flag.
    EXPECT_TRUE(id->HasSync(1));
    wxPGProperty* row = mEditor->GetFlagsGrid()->GetPropertyByName(flag);
    ASSERT_NE(row, nullptr);
    // OnDeleteFlag works on the row selected in the flags grid, so the row of the added flag is
    // selected first.
    mEditor->GetFlagsGrid()->SelectProperty(row);
    mEditor->OnDeleteFlag(mEvent);
    EXPECT_FALSE(id->HasSync(bit));
    EXPECT_TRUE(id->HasSync(1));
    EXPECT_EQ(mEditor->GetFlagsGrid()->GetPropertyByName(flag), nullptr);
  }
  // The 1 is widened before the shift, as shifting a 32-bit int by 32 is undefined. The value is
  // 4294967296, whose low 32 bits are all zero, so passing it through a 32-bit variable would lose
  // the flag.
  EXPECT_EQ(GetSyncFlagValue("SYNC_FOG"), int64_t(1) << 32);
}

// Two labels on a vector3d name its rows after them and "z".
TEST_F(EditComponentsWindowGui, LabelsRelabelTheRowsOfAVector) {
  if (!MakeEditor(kLibrary)) return;
  Select("Base.Position");
  wxArrayString labels;
  labels.Add("across");
  labels.Add("up");
  // The row holds the whole list as its value, so the two entries replace the property's labels in
  // one change.
  ChangeFlagsRow("LABELS VALUES", wxVariant(labels));
  CBaseProperty* position = Property("Base", "Position");
  EXPECT_EQ(position->GetLabels(), (std::vector<wxString>{"across", "up"}));
  EXPECT_TRUE(mEditor->IsModified());
  wxPGProperty* row = Row("Base.Position");
  ASSERT_EQ(row->GetChildCount(), 3u);
  // Labels 0 and 1 name the first two parts. There is no third label, so the last part keeps its
  // "z".
  const char* expected[] = {"across", "up", "z"};
  for (unsigned k = 0; k < 3; ++k) {
    EXPECT_EQ(row->Item(k)->GetLabel(), expected[k]) << k;
    // The base name is the last piece of a row's full name, so the first part is now found as
    // "Base.Position.across" and no longer as "Base.Position.x".
    EXPECT_EQ(row->Item(k)->GetBaseName(), expected[k]) << k;
  }
}

// USE_ENUM takes only an enum of the library; OBJECT_PROP sets the type
// parameter.
TEST_F(EditComponentsWindowGui, EnumAndObjectFlagRowsWriteTheirParameters) {
  if (!MakeEditor(kLibrary)) return;
  CBaseProperty* z1 = Property("Zed", "Z1");
  // Set before the selection, because the flags grid is filled from the property when its row is
  // selected.
  z1->SetPropertyFlags(PROPERTY_USE_ENUM | PROPERTY_OBJECT_PROP);
  Select("Zed.Z1");
  wxPGProperty* use = mEditor->GetFlagsGrid()->GetPropertyByName("USE_ENUM");
  ASSERT_NE(use, nullptr);
  ASSERT_EQ(use->GetChoices().GetCount(), 1u);
  // 0 is the value of the only choice, LightKind. The handler has to turn the number into the
  // enum's name.
  ChangeFlagsRow("USE_ENUM", wxVariant(0L));
  EXPECT_EQ(z1->GetEnumName(), "LightKind");
  // A choice the library has no enum for is not taken.
  use = mEditor->GetFlagsGrid()->GetPropertyByName("USE_ENUM");
  wxPGChoices offered;
  offered.Add("LightKind", 0);
  offered.Add("Gone", 1);
  // The list is swapped for one with an extra entry, since the editor itself offers only
  // LightKind. "Gone" can then be chosen although the library has no such enum, and the earlier
  // name must stay.
  use->SetChoices(offered);
  ChangeFlagsRow("USE_ENUM", wxVariant(1L));
  EXPECT_EQ(z1->GetEnumName(), "LightKind");
  ChangeFlagsRow("OBJECT_PROP", wxVariant(wxString("Guard")));
  EXPECT_EQ(z1->GetTypeParameter(), "Guard");
  EXPECT_TRUE(mEditor->IsModified());
}

// Edit Flag is enabled for a selected LABELS list; the accepted list becomes
// the property's labels.
TEST_F(EditComponentsWindowGui, EditFlagWritesTheAcceptedListIntoTheLabels) {
  if (!MakeEditor(kLibrary)) return;
  CBaseProperty* z1 = Property("Zed", "Z1");
  z1->SetPropertyFlags(PROPERTY_LABELS);
  z1->SetLabels({"zero"});
  Select("Zed.Z1");
  // With no flags row selected there is no list to edit, so the button is still off.
  EXPECT_FALSE(mEditor->GetEditFlagButton()->IsEnabled());
  wxPropertyGrid* flags = mEditor->GetFlagsGrid();
  for (const char* name : {"LABELS VALUES", "LABELS"}) {
    wxPGProperty* row = flags->GetPropertyByName(name);
    ASSERT_NE(row, nullptr);
    flags->SelectProperty(row);
    // SelectProperty sends no selection event, so it is sent by hand. The buttons are switched by
    // the handler of that event. LABELS comes last in the loop, so it is the row that the checks
    // below apply to.
    wxPropertyGridEvent selected(wxEVT_PG_SELECTED, flags->GetId());
    selected.SetPropertyGrid(flags);
    selected.SetProperty(row);
    flags->GetEventHandler()->ProcessEvent(selected);
  }
  EXPECT_TRUE(mEditor->GetEditFlagButton()->IsEnabled());
  EXPECT_TRUE(mEditor->GetDeleteFlagButton()->IsEnabled());
  CModalScript script;
  // As the user does: the text typed, "Add", then OK. The dialog opens on
  // the property's list.
  size_t shownEntries = 0;
  // The dialog's controls are found by their type. The three loops keep their order: the entries
  // are counted before anything is added, and the text must be in the field before "Add" is
  // pressed.
  script.actions.push_back([&shownEntries](wxDialog* dialog) {
    for (wxWindow* child : dialog->GetChildren()) {
      if (auto* list = dynamic_cast<wxListBox*>(child)) shownEntries = list->GetCount();
    }
    for (wxWindow* child : dialog->GetChildren()) {
      if (auto* text = dynamic_cast<wxTextCtrl*>(child)) text->ChangeValue("one");
    }
    for (wxWindow* child : dialog->GetChildren()) {
      auto* button = dynamic_cast<wxButton*>(child);
      if (button != nullptr && button->GetLabel() == "Add") Click(button);
    }
    dialog->EndModal(wxID_OK);
  });
  mEditor->OnEditFlag(mEvent);
  EXPECT_EQ(shownEntries, 1u);
  // "zero" comes from the property and "one" from the dialog. The accepted list replaces the
  // labels as a whole, and the old entry survives because the dialog opened with it.
  EXPECT_EQ(z1->GetLabels(), (std::vector<wxString>{"zero", "one"}));
  EXPECT_EQ(script.titles.size(), 1u);  // shown once: OK ends it
}

// ---- enum and comment lists ----

TEST_F(EditComponentsWindowGui, EnumListLeavesLockedEnumsOutAndAddsNewNamesOnly) {
  if (!MakeEditor(kLibrary)) return;
  CEnumDefinition* locked = mObjects.AddEnum("Locked", {"a"}, 32);
  ASSERT_NE(locked, nullptr);
  CModalScript script;
  wxArrayString shown;
  script.actions.push_back([&](wxDialog* dialog) {
    auto* list = static_cast<CEditEnumListDialog*>(dialog);
    list->GetStrings(shown);
    // The list shows one entry, so index 0 is LightKind. OnDelete takes it out of the dialog's
    // list.
    list->GetList()->SetSelection(0);
    wxCommandEvent event;
    list->OnDelete(event);
    list->AddString("Weather", -1);
    dialog->EndModal(wxID_OK);
  });
  mEditor->OnEditEnums(mEvent);
  EXPECT_EQ(script.titles, std::vector<wxString>{"Edit Enum List"});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "LightKind");
  ASSERT_NE(mObjects.FindEnum("Weather"), nullptr);
  EXPECT_EQ(mObjects.FindEnum("Weather")->GetValueCount(), 0);
  // LightKind was deleted in the dialog and OK was given, yet the library still has it. OK brings
  // new names in and removes none.
  EXPECT_NE(mObjects.FindEnum("LightKind"), nullptr);
  EXPECT_EQ(mObjects.FindEnum("Locked"), locked);
  EXPECT_FALSE(mEditor->IsModified());
}

TEST_F(EditComponentsWindowGui, CommentListReplacesTheLibrarysCommentsAfterOk) {
  if (!MakeEditor(kLibrary)) return;
  wxArrayString comments;
  // The blanks around the word are there on purpose: the comparison after Cancel shows that the
  // comment is left exactly as it was.
  comments.Add(" first ");
  mObjects.SetComments(comments);
  CModalScript script;
  // Two actions for two openings: the first is cancelled and must change nothing, the second adds
  // an entry and accepts.
  script.actions.push_back([](wxDialog* dialog) { dialog->EndModal(wxID_CANCEL); });
  script.actions.push_back([](wxDialog* dialog) {
    static_cast<CEditCommentsListDialog*>(dialog)->AddString("second", -1);
    dialog->EndModal(wxID_OK);
  });
  mEditor->OnEditComments(mEvent);
  EXPECT_EQ(mObjects.GetComments(), comments);
  mEditor->OnEditComments(mEvent);
  // The dialog opens with the library's comments, so adding one entry gives two. The whole list
  // then replaces the old one.
  ASSERT_EQ(mObjects.GetComments().size(), 2u);
  EXPECT_EQ(mObjects.GetComments()[1], "second");
  EXPECT_EQ(script.titles[1], "Edit Comments List");
  EXPECT_FALSE(mEditor->IsModified());
}

// ---- bad input ----

TEST_F(EditComponentsWindowGui, LargeAndOddLibrariesLoseNothing) {
  // MakeEditor is not used, because the enum and the labels below are added after loading and
  // before the editor opens.
  if (!MakeWindow()) return;
  std::string xml = "<components>";
  // 1000 components with 100 properties each give 100000 rows, besides the component U below.
  for (int c = 0; c < 1000; ++c) {
    xml += "<component name=\"C" + std::to_string(c) + "\">";
    for (int p = 0; p < 100; ++p) xml += "<property type=\"int\" name=\"P" + std::to_string(p) + "\" value=\"1\"/>";
    xml += "</component>";
  }
  xml += "<component name=\"U\"><property type=\"array\" name=\"A1\" value=\"0\"><property type=\"int\" name=\"x\" value=\"0\"/></property>"
         "<property type=\"array\" name=\"A2\" value=\"0\"><property type=\"int\" name=\"y\" value=\"0\"/></property></component>";
  xml += "</components>";
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(xml.c_str()));
  mObjects.LoadComponentsLibrary(document);
  // Added by a call, because the control character 1 cannot be written in XML 1.0. The name must
  // reach the enum list unchanged, tab included.
  mObjects.AddEnum("Odd\x01\tname", {"v"}, 0);
  CBaseProperty* wide = mObjects.FindComponent("C0")->GetProperties()[0];
  wide->SetPropertyFlags(PROPERTY_LABELS);
  for (int i = 0; i < 20000; ++i) wide->AddLabel(wxString::Format("L%d", i));
  Open();
  // The 1000 numbered components and U.
  EXPECT_EQ(Page()->GetRoot()->GetChildCount(), 1001u);
  EXPECT_EQ(Page()->GetPropertyByRowName("C999.P99"), mObjects.FindComponent("C999")->GetProperties()[99]);
  // Both unnamed element definitions are rows of their own.
  EXPECT_EQ(Page()->GetPropertyByRowName("U.A1.x")->GetName(), "x");
  EXPECT_EQ(Page()->GetPropertyByRowName("U.A2.y")->GetName(), "y");
  Select("C0.P0");
  EXPECT_EQ(mEditor->GetFlagsGrid()->GetPropertyByName("LABELS")->GetValue().GetArrayString().size(), 20000u);
  CModalScript script;
  wxArrayString shown;
  script.actions.push_back([&](wxDialog* dialog) {
    static_cast<CEditEnumListDialog*>(dialog)->GetStrings(shown);
    dialog->EndModal(wxID_OK);
  });
  mEditor->OnEditEnums(mEvent);
  EXPECT_NE(shown.Index("Odd\x01\tname"), wxNOT_FOUND);
  // Accepting the unchanged enum list must not cost the library any component.
  EXPECT_EQ(mObjects.GetComponents().size(), 1001u);
}

// ---- screenshots ----

TEST_F(EditComponentsWindowGui, ScreenshotsOfTheEditorAndItsDialogs) {
  if (!MakeWindow()) return;
  ASSERT_TRUE(mObjects.LoadComponentsFile(wxString::FromUTF8(
      (std::filesystem::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples" / "libraries" /
       "harbour_components.xml")
          .string())))
      << Entries();
  Open();
  // Set before the selection, so the USE_ENUM row is filled with this name.
  Property("Light", "Kind")->SetEnumName("LightKind");
  Select("Light.Kind");
  EXPECT_EQ(mEditor->GetFlagsGrid()->GetPropertyByName("USE_ENUM")->GetValueAsString(), "LightKind");
  SaveScreenshot(mEditor, "components_editor.png");
  CModalScript script;
  script.actions.push_back([](wxDialog* dialog) {
    static_cast<CNewComponentDialog*>(dialog)->GetNameField()->SetValue("Weather");
    SaveScreenshot(dialog, "components_new_component.png");
    // Each dialog here is cancelled after its picture, so nothing typed into it reaches the
    // library that the later pictures show.
    dialog->EndModal(wxID_CANCEL);
  });
  mEditor->OnAddComponent(mEvent);
  script.actions.push_back([](wxDialog* dialog) {
    auto* form = static_cast<CNewPropertyDialog*>(dialog);
    form->GetNameField()->SetValue("Gust");
    form->GetTypeChoice()->SetSelection(1);
    SaveScreenshot(dialog, "components_new_property.png");
    dialog->EndModal(wxID_CANCEL);
  });
  mEditor->OnAddProperty(mEvent);
  // The enum list with the values of its selected enum beside it.
  script.actions.push_back([&](wxDialog* dialog) {
    auto* list = static_cast<CEditEnumListDialog*>(dialog);
    list->GetList()->SetSelection(list->GetList()->FindString("LightKind"));
    // Queued from within the first action, because OnEdit below opens the values dialog and does
    // not return until that has closed. The list is still open during that time, so the captured
    // pointer stays valid.
    script.actions.push_back([list](wxDialog* values) {
      SaveScreenshot(list, "components_enum_list.png", false);
      SaveScreenshot(static_cast<wxTopLevelWindow*>(values), "components_enum_values.png");
      // GetRight is the last pixel inside the list dialog, so the values dialog starts on the very
      // next one. A list at x 100 with a width of 300 has its right edge at 399, and the values
      // begin at 400.
      EXPECT_EQ(values->GetPosition().x, list->GetRect().GetRight() + 1);
      values->EndModal(wxID_CANCEL);
    });
    wxCommandEvent event;
    list->OnEdit(event);
    // Runs after the inner dialog has closed, so the two modal dialogs end in the reverse order of
    // their opening.
    list->EndModal(wxID_CANCEL);
  });
  mEditor->OnEditEnums(mEvent);
  script.actions.push_back([](wxDialog* dialog) {
    auto* list = static_cast<CEditCommentsListDialog*>(dialog);
    list->AddString("Lights of the quay", -1);
    list->AddString("Cargo ships arrive at dawn", -1);
    SaveScreenshot(list, "components_comment_list.png");
    dialog->EndModal(wxID_CANCEL);
  });
  mEditor->OnEditComments(mEvent);
  // An action that is left over would mean that a dialog it was queued for did not open.
  EXPECT_TRUE(script.actions.empty());
}

}  // namespace editcomponents_gui_test
