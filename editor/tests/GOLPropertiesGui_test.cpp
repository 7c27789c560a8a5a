// The library editor's property pane on a display: the rows a template
// shows, their order and looks, template choices, script rows with their
// button, and edits written through into the library template with undo.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/propgrid/propgrid.h>
#include <wx/uiaction.h>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GOLWindow/GOLPropertiesWindow.h"
#include "GOLWindow/GOLTree.h"
#include "GOLWindow/GOLTreeWindow.h"
#include "GOLWindow/GOLWindow.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MultiWindow.h"
#include "MainWindow/ObjectPropertiesGrid.h"
#include "MainWindow/ObjectPropertiesWindow.h"
#include "MainWindow/ScriptPropertyRow.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "ScriptEditor/ScriptWindow.h"
#include "mainWindowFixture.h"
#include "wxGuiTest.h"

namespace golproperties_gui_test {

// The tests fill the library, open the library editor on "Crate" and read the rows of its property
// page. The page shows a preview object made for the selection, not mCrate itself, so a change can
// be checked in three places: the row, the preview's template and the library template. Edit feeds
// changes into the page's own handler; Select replaces the preview and the page.
class GOLPropertiesGui : public lanthorn::test::MainWindowFixture {
 protected:
  // The component name is set before the template receives the property. An empty component leaves
  // the row ungrouped at the top level. The returned pointer is the object the template holds, so
  // callers may go on setting labels, flags or functions through it.
  CBaseProperty* AddProperty(CGameObjectTemplate* tmpl, const char* name, const char* type, const char* value,
                             const char* component) {
    CBaseProperty* property = Make(name, type, value, "");
    property->SetComponentName(component);
    tmpl->AddProperty(property);
    return property;
  }
  // "Crate": Mass (A), Colour (B), Hits (A), a script "Events" with two
  // functions, an empty script "Idle", a template choice "Loot" on "*", a
  // template choice "Twice" on "Door" and "*", a hidden "Secret", a locked
  // "Frozen"; and "Door", "Barrel" beside it. False when the test was
  // skipped or has failed.
  bool MakeLibrary() {
    // Returns without a failure of its own; the missing tree below is a real failure and is
    // reported.
    if (!MakeWindow()) return false;
    GameObjectsTree* tree = mObjects.GetGameObjTree();
    if (tree == nullptr) {
      ADD_FAILURE() << "the main window registered no game-objects tree";
      return false;
    }
    mCrate = AddTemplate("Crate", "", lanthorn::test::PARTS_NONE);
    // Ids 200 to 202 differ clearly from list positions, so a test can tell a stored id from a
    // stored place.
    AddTemplate("Door", "", lanthorn::test::PARTS_NONE)->SetId(201);
    AddTemplate("Barrel", "", lanthorn::test::PARTS_NONE)->SetId(202);
    mCrate->SetId(200);
    // The components come as A, B, A on purpose, to show that a component that returns later gets
    // a second row and isn't merged with the first.
    AddProperty(mCrate, "Mass", "int", "5", "A");
    AddProperty(mCrate, "Colour", "string", "red", "B");
    AddProperty(mCrate, "Hits", "int", "3", "A");
    CBaseProperty* events = AddProperty(mCrate, "Events", "script", "", "");
    events->AsScript()->AddFunction("OnOpen", "print(1)");
    events->AsScript()->AddFunction("OnClose", "print(2)");
    AddProperty(mCrate, "Idle", "script", "", "");
    // The value -1 means no template is chosen. The label "*" brings in the whole library, while a
    // name brings in that one template, so "Twice" gets "Door" from both of its labels.
    AddProperty(mCrate, "Loot", "template", "-1", "")->SetLabels({"*"});
    AddProperty(mCrate, "Twice", "template", "-1", "")->SetLabels({"Door", "*"});
    AddProperty(mCrate, "Secret", "int", "7", "")->SetVisible(false);
    // This flag is what the row's red label is checked against in the test of the looks.
    AddProperty(mCrate, "Frozen", "int", "1", "")->SetPropertyFlags(1 << 28);
    // Select finds templates by their tree label, so each one needs an item before the editor is
    // opened.
    for (const char* name : {"Crate", "Door", "Barrel"}) tree->AddTemplateItem(tree->GetRootItem(), name);
    return true;
  }
  CGOLWindow* Open() {
    mWindow->OpenLibraryEditor();
    CMultiWindow* frame = mWindow->GetMultiWindow();
    return frame ? frame->GetGolPage() : nullptr;
  }
  // SelectItem runs the selection handlers before it returns. The preview and the page are
  // replaced in that call, so pointers to either from before it must be fetched again.
  void Select(CGOLWindow* gol, const char* label) {
    GOLTree* tree = gol->GetTree();
    tree->SelectItem(tree->FindItem(tree->GetRootItem(), label));
  }
  // The library editor with "Crate" selected, and its page.
  void OpenOnCrate(CGOLWindow*& gol, CGOLPropertiesGrid*& page) {
    // Results go out through references because the fatal assertions work only in a function that
    // returns void. They end just this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    gol = Open();
    ASSERT_NE(gol, nullptr);
    Select(gol, "Crate");
    page = Page(gol);
    ASSERT_NE(page, nullptr);
  }
  // Asks the manager at each call, since the current page changes with the selection.
  static CGOLPropertiesGrid* Page(CGOLWindow* gol) {
    return gol->GetPropertyPane()->GetManager()->GetCurrentPage();
  }
  // The top-level rows' labels, in order.
  static std::vector<std::string> TopRows(CGOLPropertiesGrid* page) {
    std::vector<std::string> labels;
    wxPGProperty* root = page->GetRoot();
    // Goes over the root's direct children only, so a row inside a component, such as "Mass" under
    // "A", is left out.
    for (unsigned i = 0; i < root->GetChildCount(); ++i) labels.push_back(root->Item(i)->GetLabel().utf8_string());
    return labels;
  }
  static std::vector<std::string> Choices(wxPGProperty* row) {
    std::vector<std::string> labels;
    const wxPGChoices& choices = row->GetChoices();
    for (unsigned i = 0; i < choices.GetCount(); ++i) labels.push_back(choices.GetLabel(i).utf8_string());
    return labels;
  }
  // The row's new value as the grid reports a user's edit.
  static void Edit(CGOLPropertiesGrid* page, wxPGProperty* row, const wxVariant& value) {
    // The value goes in first because the handler reads it from the row. SetValue sends no event
    // of its own, so the handler is then called directly, past the grid's editor and validation.
    row->SetValue(value);
    wxPropertyGridEvent changed(wxEVT_PG_CHANGED);
    changed.SetPropertyGrid(page->GetGrid());
    changed.SetProperty(row);
    page->OnPropertyGridChanged(changed);
  }

  CGameObjectTemplate* mCrate = nullptr;
  // The element template of the array test. The array property gets a plain pointer to it, so it
  // is kept here rather than among the test's locals, where it would end before the window does.
  std::unique_ptr<CPropertiesContainer> mElement;
};

TEST_F(GOLPropertiesGui, TheTemplatesRowsInOrderWithTheirLooks) {
  if (!MakeLibrary()) return;
  CGOLWindow* gol = nullptr;
  CGOLPropertiesGrid* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOnCrate(gol, page));
  // The rows stand for the preview object; the library template is reached by writing through.
  ASSERT_EQ(page->GetObject(), gol->GetPreviewObject());
  CGOLPropertiesGridManager* manager = gol->GetPropertyPane()->GetManager();
  EXPECT_EQ(manager->GetId(), 6334);
  EXPECT_EQ(gol->GetPropertyPane()->GetId(), 6305);
  ASSERT_EQ(manager->GetPageCount(), 1u);
  EXPECT_EQ(manager->GetPageName(0), "0");

  const std::vector<std::string> top = TopRows(page);
  // Guards top[0] and top[1], which are read below.
  ASSERT_GE(top.size(), 2u);
  EXPECT_EQ(top[1], "Template Id");
  // Components A, B, A: three component rows, ungrouped rows at the top level.
  const std::vector<std::string> expected = {top[0], "Template Id", "A", "B", "A", "Events", "Idle",
                                             "Loot",  "Twice",       "Secret", "Frozen"};
  // The first label is taken from the result itself, so its text isn't checked, just its place.
  // From "Template Id" on, both text and order are.
  EXPECT_EQ(top, expected);
  // Positions used below: 2 is the "A" row holding Mass, 3 is "B", 4 is the second "A" with Hits,
  // 9 is "Secret" and 10 is "Frozen".
  wxPGProperty* root = page->GetRoot();
  EXPECT_FALSE(root->Item(0)->IsEnabled());
  EXPECT_FALSE(root->Item(1)->IsEnabled());
  EXPECT_EQ(root->Item(1)->GetValue().GetLong(), 200);
  EXPECT_EQ(root->Item(2)->GetChildCount(), 1u);
  EXPECT_EQ(root->Item(2)->Item(0)->GetLabel(), "Mass");
  EXPECT_EQ(root->Item(4)->Item(0)->GetLabel(), "Hits");
  EXPECT_FALSE(root->Item(2)->IsExpanded());
  // A hidden property still has its row, which keeps the positions of later rows the same whether
  // or not it is shown.
  EXPECT_FALSE(root->Item(9)->IsVisible());
  // Cell 0 is the label column, so it is the name that is drawn in red.
  EXPECT_EQ(root->Item(10)->GetCell(0).GetFgCol(), wxColour(255, 0, 0, 255));

  // The hidden row shows once the option is on and the template reselected.
  mSettings.SetViewHiddenProperties(true);
  // "Crate" is already selected, and selecting it again would change nothing; the detour over
  // "Door" forces its rows to be built with the new option.
  Select(gol, "Door");
  Select(gol, "Crate");
  EXPECT_TRUE(Page(gol)->GetRoot()->Item(9)->IsVisible());
  mSettings.SetViewHiddenProperties(false);

  // The root empties the pane.
  gol->GetTree()->SelectItem(gol->GetTree()->GetRootItem());
  // With no page left, "page" can't be used any more; the manager stays.
  EXPECT_EQ(manager->GetPageCount(), 0u);
  Select(gol, "Crate");
  ASSERT_TRUE(PumpUntil([&] { return manager->IsShownOnScreen(); }));
  SaveScreenshot(mWindow->GetMultiWindow(), "GOLPropertiesGui_Pane.png");
}

TEST_F(GOLPropertiesGui, TemplateChoicesListTheLibraryInNameOrderAndStoreIds) {
  if (!MakeLibrary()) return;
  CGOLWindow* gol = nullptr;
  CGOLPropertiesGrid* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOnCrate(gol, page));
  struct Case {
    const char* row;
    std::vector<std::string> choices;
  } cases[] = {
      {"Loot", {"[none]", "Barrel", "Crate", "Door"}},
      {"Twice", {"[none]", "Barrel", "Crate", "Door", "Door"}},
  };
  // A fresh row shows -1, which is "[none]". In "Twice" the two "Door" entries stand side by side
  // because the list is sorted as a whole and not label by label.
  for (const Case& c : cases) {
    wxPGProperty* row = page->GetPropertyByName(c.row);
    ASSERT_NE(row, nullptr) << c.row;
    EXPECT_EQ(Choices(row), c.choices) << c.row;
    EXPECT_EQ(row->GetValue().GetLong(), -1) << c.row;
  }
  // Choosing "Door" stores Door's id in the library template, not its place.
  wxPGProperty* loot = page->GetPropertyByName("Loot");
  // "[none]" has the value -1, so the templates count from 0: Barrel 0, Crate 1, Door 2. The value
  // 2 is therefore "Door", though it is fourth in the list.
  Edit(page, loot, wxVariant(2L));
  EXPECT_EQ(mCrate->FindProperty("Loot", "")->AsTemplate()->GetTemplateName(), "Door");
  wxString stored;
  mCrate->FindProperty("Loot", "")->GetValueString(stored);
  // The id given to "Door" in MakeLibrary. Had the row's value been stored, this would read "2".
  EXPECT_EQ(stored, "201");
}

TEST_F(GOLPropertiesGui, AnEditReachesTheLibraryTemplateAndUndoTakesItBack) {
  if (!MakeLibrary()) return;
  CGOLWindow* gol = nullptr;
  CGOLPropertiesGrid* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOnCrate(gol, page));
  // A row inside a component is addressed by the component's name, a dot and its own name.
  wxPGProperty* mass = page->GetPropertyByName("A.Mass");
  ASSERT_NE(mass, nullptr);
  // Looks the property up at each call, so it gives the library's value at that moment and not one
  // remembered from earlier.
  auto massInLibrary = [&] {
    wxString text;
    mCrate->FindProperty("Mass", "A")->GetValueString(text);
    return text;
  };
  Edit(page, mass, wxVariant(42L));
  EXPECT_EQ(massInLibrary(), "42");
  // The undo is checked in the preview first, where 42 goes back to 5. The library is read after
  // the next selection, the step that carries the undone value over.
  ASSERT_TRUE(mUndo.Undo());
  wxString previewMass;
  gol->GetPreviewObject()->GetTemplate()->FindProperty("Mass", "A")->GetValueString(previewMass);
  EXPECT_EQ(previewMass, "5");
  // The next selection writes the undone value back too.
  Select(gol, "Door");
  EXPECT_EQ(massInLibrary(), "5");
}

TEST_F(GOLPropertiesGui, AnArrayEditRefreshesEveryRowAtTheNextPaint) {
  if (!MakeLibrary()) return;
  mElement = std::make_unique<CPropertiesContainer>("Item");
  mElement->AddProperty(Make("Speed", "int", "0", ""));
  CBaseProperty* items = AddProperty(mCrate, "Items", "array", "0", "");
  // Set before the editor opens, because the preview is made from the template when "Crate" is
  // selected.
  items->SetElementTemplate(mElement.get());
  CGOLWindow* gol = nullptr;
  CGOLPropertiesGrid* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOnCrate(gol, page));
  CGOLPropertiesGridManager* manager = gol->GetPropertyPane()->GetManager();
  // The refresh waits for a paint, and a pane that isn't on screen gets none.
  ASSERT_TRUE(PumpUntil([&] { return manager->IsShownOnScreen(); }));
  // A value changed behind the grid shows only once the rows are refreshed.
  gol->GetPreviewObject()->GetTemplate()->FindProperty("Mass", "A")->SetValueString("99");
  // The preview already holds 99 while the row still shows 5; this difference later proves that
  // rows other than the edited one were refreshed.
  EXPECT_EQ(page->GetPropertyByName("A.Mass")->GetValueAsString(), "5");
  // For an array the row's value is its element count, so this grows "Items" from 0 to 2.
  Edit(page, page->GetPropertyByName("Items"), wxVariant(2L));
  EXPECT_EQ(gol->GetPreviewObject()->GetTemplate()->FindProperty("Items", "")->AsArrayProperty()->GetSize(), 2);
  // The handler just marks the rebuild as due; the rows are still the old ones when it returns.
  EXPECT_TRUE(manager->IsRebuildPending());
  ASSERT_TRUE(PumpUntil([&] { return !manager->IsRebuildPending(); }));
  // Read through the same page pointer: the rows are renewed, the page stays.
  EXPECT_EQ(page->GetPropertyByName("A.Mass")->GetValueAsString(), "99");
  // The edit reached the library template too.
  EXPECT_EQ(mCrate->FindProperty("Items", "")->AsArrayProperty()->GetSize(), 2);
}

TEST_F(GOLPropertiesGui, ScriptRowsShowFunctionNamesAndTheButtonOpensTheScriptWindow) {
  if (!MakeLibrary()) return;
  CGOLWindow* gol = nullptr;
  CGOLPropertiesGrid* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOnCrate(gol, page));
  // The cast gives null for any other row class, so the assertions below also check that script
  // properties get the script row.
  auto* events = dynamic_cast<wxScriptProperty*>(page->GetPropertyByName("Events"));
  auto* idle = dynamic_cast<wxScriptProperty*>(page->GetPropertyByName("Idle"));
  ASSERT_NE(events, nullptr);
  ASSERT_NE(idle, nullptr);
  // Each function name is followed by a semicolon, the last one too, so a script without functions
  // gives an empty text.
  EXPECT_EQ(events->GetValueAsString(), "OnOpen;OnClose;");
  EXPECT_EQ(idle->GetValueAsString(), "");
  CBaseProperty* script = gol->GetPreviewObject()->GetTemplate()->FindProperty("Events", "");
  // The row points at the preview's property, not the library's, so the script window opened from
  // it edits the preview.
  EXPECT_EQ(events->GetScriptProperty(), script);
  EXPECT_EQ(events->GetObject(), gol->GetPreviewObject());

  // Typing changes the row only.
  Edit(page, events, wxVariant("typed"));
  EXPECT_EQ(events->GetValueAsString(), "typed");
  // The typed text is never parsed back into functions: both are still there under their old
  // names.
  ASSERT_EQ(script->AsScript()->GetFunctions().size(), 2u);
  EXPECT_EQ(script->AsScript()->GetFunctions()[0].GetName(), "OnOpen");

  // The row's button, pressed as a user does.
  wxPropertyGrid* grid = page->GetGrid();
  ASSERT_TRUE(PumpUntil([&] { return grid->IsShownOnScreen(); }));
  // The editor and its button exist only for the selected row, so it has to be selected before the
  // button can be looked for.
  grid->SelectProperty(events, true);
  wxWindow* button = nullptr;
  // The assignment inside the condition is meant: the button is polled until the grid has made it,
  // and the local keeps it for the click.
  ASSERT_TRUE(PumpUntil([&] { return (button = grid->GetEditorControlSecondary()) != nullptr; }));
  ASSERT_TRUE(PumpUntil([&] { return button->IsShownOnScreen(); }));
  // Screen coordinates, moved four pixels in from the corner so that the click lands inside the
  // button.
  wxUIActionSimulator().MouseMove(button->GetScreenRect().GetPosition() + wxPoint(4, 4));
  wxUIActionSimulator().MouseClick();
  // The click arrives through the event loop, so both the window and its object are waited for;
  // the first test keeps a window that doesn't exist yet from being used.
  ASSERT_TRUE(PumpUntil([&] { return mWindow->GetScriptWindow() && mWindow->GetScriptWindow()->GetObject(); }));
  EXPECT_EQ(mWindow->GetScriptWindow()->GetObject(), gol->GetPreviewObject());
  EXPECT_EQ(mWindow->GetScriptWindow()->GetProperty(), script);

  // A row made by class name opens the window with nulls: what it shows stays.
  std::unique_ptr<wxObject> made(wxCreateDynamicObject("wxScriptProperty"));
  auto* bare = dynamic_cast<wxScriptProperty*>(made.get());
  ASSERT_NE(bare, nullptr);
  // Made without arguments, the row has neither property nor object, the case its dialog has to
  // cope with.
  EXPECT_EQ(bare->GetScriptProperty(), nullptr);
  // The caller owns the adapter that GetEditorDialog returns.
  std::unique_ptr<wxPGEditorDialogAdapter> adapter(bare->GetEditorDialog());
  EXPECT_TRUE(static_cast<wxPGScriptDialogAdapter*>(adapter.get())->DoShowDialog(grid, bare));
  // Still the object from the button click: the nulls did not clear the window.
  EXPECT_EQ(mWindow->GetScriptWindow()->GetObject(), gol->GetPreviewObject());
}

TEST_F(GOLPropertiesGui, SavingScriptsOfAReplacedPreviewWritesThemIntoTheLibraryTemplate) {
  if (!MakeLibrary()) return;
  CGOLWindow* gol = nullptr;
  CGOLPropertiesGrid* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOnCrate(gol, page));
  CLevelObject* preview = gol->GetPreviewObject();
  ASSERT_NE(preview, nullptr);
  mWindow->EditScript(preview, preview->GetTemplate()->FindProperty("Events", ""));
  CScriptWindow* window = mWindow->GetScriptWindow();
  ASSERT_NE(window, nullptr);
  // Editor 0 is "OnOpen". The new text is in the editor alone and not yet saved when the preview
  // is replaced.
  window->GetNotebook()->GetEditor(0)->SetText("print(10)");
  // Another template replaces the preview: the window forgets it, pages stay.
  Select(gol, "Door");
  // The old preview is gone after the selection, so keeping its pointers would leave the window
  // with dangling ones.
  EXPECT_EQ(window->GetObject(), nullptr);
  EXPECT_EQ(window->GetProperty(), nullptr);
  wxCommandEvent save(wxEVT_MENU, 2275);
  save.SetEventObject(window);
  // Saving has no object to write to at this point and must first get a new one for the template
  // the pages came from.
  window->GetEventHandler()->ProcessEvent(save);
  // A fresh object of the template found by its id holds the pages ...
  CLevelObject* rebound = window->GetObject();
  ASSERT_NE(rebound, nullptr);
  // The editor's preview now shows "Door"; writing the scripts there would put them into the wrong
  // template.
  EXPECT_NE(rebound, gol->GetPreviewObject());
  EXPECT_EQ(rebound->GetTemplate()->GetName(), "Crate");
  ASSERT_NE(window->GetProperty(), nullptr);
  EXPECT_EQ(window->GetProperty()->GetName(), "Events");
  // ... and the library template the same.
  const std::vector<SScriptFunction>& library = mCrate->FindProperty("Events", "")->AsScript()->GetFunctions();
  // Still two functions: the save replaces them and doesn't append.
  ASSERT_EQ(library.size(), 2u);
  EXPECT_EQ(library[0].GetName(), "OnOpen");
  EXPECT_EQ(library[0].GetScript(), "print(10)");
  // The untouched page is written as well and keeps its old text.
  EXPECT_EQ(library[1].GetScript(), "print(2)");
  EXPECT_EQ(window->GetStatusBar()->GetStatusText(0), "Scripts saved.");
}

TEST_F(GOLPropertiesGui, TheLevelsObjectPropertiesPaneShowsTheScriptRowToo) {
  // No library is needed: this test uses the main window's own pane and a level object made by
  // hand.
  if (!MakeWindow()) return;
  CGameObjectTemplate* chest = AddTemplate("Chest", "", lanthorn::test::PARTS_NONE);
  CBaseProperty* events = AddProperty(chest, "Events", "script", "", "");
  events->AsScript()->AddFunction("a", "print(1)");
  events->AsScript()->AddFunction("b", "print(2)");
  CLevelObject object(1001, chest, true, nullptr);
  ASSERT_NE(mWindow->GetObjectProperties(), nullptr);
  wxPropertyGridManager* manager = mWindow->GetObjectProperties()->GetGridManager();
  // Allocated with new because the manager takes ownership of the page in AddPage.
  auto* page = new CObjectPropertiesGrid(&object);
  manager->AddPage("1001", wxBitmapBundle(), page);
  auto* row = dynamic_cast<wxScriptProperty*>(page->GetPropertyByName("Events"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetValueAsString(), "a;b;");
  EXPECT_EQ(row->GetObject(), &object);
  EXPECT_EQ(row->GetScriptProperty(), object.GetTemplate()->FindProperty("Events", ""));
  // The page and its rows hold pointers to "object", a local of this test. Clearing the manager
  // removes them before the object goes out of scope.
  manager->Clear();
}

}  // namespace golproperties_gui_test
