// The "Object Properties" pane of the running main window with the harbour
// sample level open: its pages follow the selection made in the level object
// tree, its rows show the object's template, edits reach the object with one
// undo step, changes made elsewhere refresh the current page, double-clicks
// copy and paste values, the element menu deletes an array element, and a
// component split by another gets a row for each run of its properties, and
// a sound row takes typed names and opens the sound browser from its button,
// and the gull's frame row opens the sprite window on the seagull's sprite.
// A screenshot of the pane with a filled page goes to
// screenshots/ObjectPropertiesGui.png beside the test binary, one of the
// sound browser to screenshots/ObjectPropertiesGui.SoundBrowser.png, one of
// the sprite window to screenshots/ObjectPropertiesGui.SeagullSprite.png.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/combo.h>
#include <wx/odcombo.h>
#include <wx/propgrid/manager.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/ObjectPropertiesGrid.h"
#include "MainWindow/ObjectPropertiesWindow.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "SpriteManager/SpriteFrameProperty.h"
#include "SpriteManager/SpriteManager.h"
#include "SpriteManager/SpriteManagerWindow.h"
#include "canvasPixel.h"
#include "mainWindowFixture.h"
#include "propertyRowTyping.h"
#include "renderDeviceWindow.h"
#include "soundBrowserSeen.h"
#include "wxGuiTest.h"
#include "platform/threads.h"
#include "buildPaths.h"

namespace object_properties_gui {

namespace tfs = std::filesystem;

const tfs::path kSamples = tfs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

// The sample level's ids used here.
enum : int {
  kRoot = 0,
  kQuay = 1001,
  kPeople = 1005,
  kGuard = 1006,
  kMerchant = 1007,
  kGull = 1008,
  kPatrol = 1011,
  kHorn = 1013,
};

struct SEngineDevice : lanthorn::test::SStagedEngineDevice {
  SEngineDevice() : SStagedEngineDevice("lanthorn-object-properties") {}
};

class ObjectPropertiesGui : private SEngineDevice, public lanthorn::test::MainWindowFixture {
 protected:
  void TearDown() override {
    delete mWindow;
    mWindow = nullptr;
    if (wxTheApp) wxTheApp->Yield(true);
    mLevel.ClearLevel();
    // The scripted dialogs switch prompts on and leave them on: a suite run
    // after this one in the process would wait on a real prompt.
    platform::dialogs::SetInteractive(false);
  }

  // The main window on screen holding the harbour sample, opened through
  // File > Open Level; false when the test cannot go on.
  // `prepare` may change the copy of the sample before the level opens.
  bool OpenSample(const std::function<void(const tfs::path&)>& prepare = nullptr) {
    if (!MakeWindow()) return false;
    // The whole screen: at the frame's own size the docked level object tree
    // shows a row or two, fewer still under a window manager whose borders
    // the frame's size includes, and the rows the tests click lie below.
    const wxSize display = wxGetDisplaySize();
    mWindow->SetSize(0, 0, display.x, display.y);
    mWindow->Show();
    EXPECT_TRUE(PumpUntil([this] { return ViewportsOnScreen(); }));
    // A window manager tells the toolkit the frame's borders only once the
    // frame is on the screen, and the size asked before left them out: sized
    // again, the frame's whole client area is on the screen.
    mWindow->SetSize(0, 0, display.x, display.y);
    EXPECT_TRUE(PumpUntil([&] {
      return wxRect(display).Contains(wxRect(mWindow->ClientToScreen(wxPoint(0, 0)), mWindow->GetClientSize()));
    })) << "the frame's client area lies off the screen";
    EXPECT_EQ(mWindow->InitViewports(), 0);
    tfs::copy(kSamples, mDir.path() / "harbour", tfs::copy_options::recursive);
    if (prepare) prepare(mDir.path() / "harbour");
    {
      lanthorn::test::ScriptedDialogs dialogs;
      dialogs.answer = platform::dialogs::Answer::No;
      dialogs.paths = {(mDir.path() / "harbour" / "levels" / "harbour_day.lv").string()};
      wxCommandEvent open;
      mWindow->OnOpenLevel(open);
    }
    EXPECT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << LevelObjectFixture::Entries();
    mTree = mLevel.GetObjectsExplorer();
    EXPECT_NE(mTree, nullptr);
    EXPECT_NE(mWindow->GetObjectProperties(), nullptr);
    if (HasFailure()) return false;
    mPane = mWindow->GetObjectProperties()->GetGridManager();
    EXPECT_EQ(mPane->GetId(), 6107);
    EXPECT_TRUE(PumpUntil([this] { return mTree->IsShownOnScreen() && mPane->IsShownOnScreen(); }));
    return !HasFailure();
  }

  CLevelObject* Object(int id) const { return mLevel.GetObjectById(id); }
  wxTreeItemId Item(int id) const {
    return id == kRoot ? mTree->GetRootItem() : mTree->FindItemById(mTree->GetRootItem(), id);
  }

  // The pointer moved to a point of a window, waited for, then a click or a
  // double-click there through the display server.
  void ClickAt(wxWindow* window, const wxPoint& client, bool twice = false, bool control = false) {
    const wxPoint at = window->ClientToScreen(client);
    wxUIActionSimulator mouse;
    mouse.MouseMove(at);
    ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == at; }));
    // The toolkit joins clicks closer than its double-click time into one
    // double or triple click. It measures by the display server's times, and
    // a loaded server may have taken the last click long after it was sent:
    // the time counts from its arrival here.
    const auto apart = std::chrono::milliseconds(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) + 50);
    ASSERT_TRUE(PumpUntil([&] { return std::chrono::steady_clock::now() - mLastClick > apart; }));
    // Done once the window has had the button's releases. (The control key
    // is held for the server's pointer events whichever window has the
    // keyboard, under a window manager the one it gave the focus.)
    CInputFilter input;
    if (control) mouse.KeyDown(WXK_CONTROL);
    if (twice)
      mouse.MouseDblClick();
    else
      mouse.MouseClick();
    if (control) mouse.KeyUp(WXK_CONTROL);
    const int releases = twice ? 2 : 1;
    EXPECT_TRUE(PumpUntil([&] { return input.buttonUps >= releases; }))
        << "the click at " << client.x << "," << client.y << " did not reach the window";
    mLastClick = std::chrono::steady_clock::now();
  }
  // A click on the item's icon in the level object tree; with control held
  // the item joins or leaves the selection. (On the label, a click on the
  // current item would start a rename whose edit box takes the next click.)
  // Under a window manager the frame is on the screen before the manager
  // has given it its size, and the tree gets its own size after that: the
  // click waits until the tree shows the item's icon, and is made once the
  // pointer rests on the icon as the tree lies then.
  void ClickItem(int id, bool control = false) {
    const wxTreeItemId item = Item(id);
    ASSERT_TRUE(item.IsOk()) << id;
    wxPoint icon;
    const auto iconUnderPointer = [&] {
      if (!ShownIconPoint(item, icon)) return false;
      const wxPoint at = mTree->ClientToScreen(icon);
      if (wxGetMousePosition() != at) wxUIActionSimulator().MouseMove(at);
      return wxGetMousePosition() == at && ShownIconPoint(item, icon) && mTree->ClientToScreen(icon) == at;
    };
    wxRect label;
    mTree->GetBoundingRect(item, label, true);
    ASSERT_TRUE(PumpUntil(iconUnderPointer))
        << "the tree never showed the icon of " << mTree->GetItemText(item) << ": the label at " << label.x << ","
        << label.y << " " << label.width << "x" << label.height << ", the tree's client area "
        << mTree->GetClientSize().x << "x" << mTree->GetClientSize().y;
    ClickAt(mTree, icon, false, control);
  }
  // The middle of the item's icon in the tree's client area, the item
  // scrolled into view; false while the tree does not show the item's row
  // or its icon.
  bool ShownIconPoint(const wxTreeItemId& item, wxPoint& icon) const {
    mTree->Scroll(0, -1);
    mTree->EnsureVisible(item);
    wxRect label;
    if (!mTree->GetBoundingRect(item, label, true)) return false;
    const wxSize client = mTree->GetClientSize();
    if (label.y < 0 || label.GetBottom() >= client.y) return false;
    const int y = label.y + label.height / 2;
    int first = -1;
    int last = -1;
    for (int x = 0; x < std::min(label.x, client.x); ++x) {
      int flags = 0;
      if (mTree->HitTest(wxPoint(x, y), flags) == item && (flags & wxTREE_HITTEST_ONITEMICON)) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) return false;
    icon = wxPoint((first + last) / 2, y);
    return true;
  }
  // Selects exactly these objects by clicking their items, in this order.
  void SelectInTree(std::initializer_list<int> ids) {
    bool first = true;
    for (int id : ids) {
      ClickItem(id, !first);
      first = false;
    }
    ASSERT_TRUE(PumpUntil([&] { return mSelection.GetSelectionCount() == static_cast<int>(ids.size()); }))
        << mSelection.GetSelectionCount();
  }

  std::vector<wxString> PageNames() const {
    std::vector<wxString> names;
    for (CObjectPropertiesGrid* page : mPane->GetGrids()) names.push_back(NameOf(page));
    return names;
  }
  CObjectPropertiesGrid* Page() const { return mPane->GetCurrentGrid(); }
  wxString NameOf(CObjectPropertiesGrid* page) const {
    const int index = page ? mPane->GetPageByState(page) : wxNOT_FOUND;
    return index == wxNOT_FOUND ? wxString("<no page>") : mPane->GetPageName(index);
  }
  wxPGProperty* Row(const wxString& name) const {
    CObjectPropertiesGrid* page = Page();
    return page ? page->GetPropertyByName(name) : nullptr;
  }
  wxString Value(const wxString& name) const {
    wxPGProperty* row = Row(name);
    return row ? row->GetValueAsString() : wxString("<no row " + name + ">");
  }
  CBaseProperty* PropertyOf(int id, const char* name, const char* component) const {
    CLevelObject* object = Object(id);
    return object && object->GetTemplate() ? object->GetTemplate()->FindProperty(name, component) : nullptr;
  }
  static wxString Text(const CBaseProperty* property) {
    wxString text;
    if (property) property->GetValueString(text);
    return text;
  }
  std::vector<wxString> Choices(const wxString& name) const {
    std::vector<wxString> entries;
    wxPGProperty* row = Row(name);
    if (!row) return entries;
    const wxPGChoices& choices = row->GetChoices();
    for (unsigned i = 0; i < choices.GetCount(); ++i) entries.push_back(choices.GetLabel(i));
    return entries;
  }

  // An edit committed in the row as the grid commits what a user typed.
  void Edit(const wxString& name, const wxVariant& value) {
    wxPGProperty* row = Row(name);
    ASSERT_NE(row, nullptr) << name;
    mPane->SelectPage(Page());
    ASSERT_TRUE(mPane->GetGrid()->ChangePropertyValue(row, value)) << name;
  }
  // The row scrolled into view and double-clicked on its label.
  void DoubleClickRow(const wxString& name) {
    wxPGProperty* row = Row(name);
    ASSERT_NE(row, nullptr) << name;
    wxPropertyGrid* grid = mPane->GetGrid();
    // The row scrolls into view on the grid's own time.
    wxPoint at;
    ASSERT_TRUE(PumpUntil([&] {
      grid->EnsureVisible(row);
      const wxRect rect = grid->GetPropertyRect(row, row);
      at = grid->CalcScrolledPosition(wxPoint(rect.x + 30, rect.y + rect.height / 2));
      return wxRect(grid->GetClientSize()).Contains(at);
    })) << "the grid never showed the row " << name;
    // A click first: right after a double-click the grid takes the next
    // double-click on another row for a single click.
    ClickAt(grid, at);
    ClickAt(grid, at, true);
  }
  // The page's button on the pane's tool bar, whose tooltip is the page's
  // name.
  void PressPageButton(const wxString& name) {
    wxToolBar* tools = mPane->GetToolBar();
    ASSERT_NE(tools, nullptr);
    int button = wxID_NONE;
    for (size_t i = 0; i < tools->GetToolsCount(); ++i) {
      const wxToolBarToolBase* tool = tools->GetToolByPos(static_cast<int>(i));
      if (tool && tool->GetShortHelp() == name) button = tool->GetId();
    }
    ASSERT_NE(button, wxID_NONE) << name;
    wxCommandEvent click(wxEVT_TOOL, button);
    click.SetEventObject(tools);
    tools->GetEventHandler()->ProcessEvent(click);
    wxTheApp->Yield(true);
  }
  // Edit > Undo.
  void Undo() {
    wxCommandEvent undo(wxEVT_MENU, 6017);
    mWindow->GetEventHandler()->ProcessEvent(undo);
    wxTheApp->Yield(true);
  }

  // The sprite window opened from a sprite-frame row's button.
  CSpriteManagerWindow* OpenSpriteWindow(const wxString& name) {
    auto* row = dynamic_cast<wxSpriteFrameProperty*>(Row(name));
    EXPECT_NE(row, nullptr) << name;
    if (row == nullptr) return nullptr;
    wxPropertyGrid* grid = mPane->GetGrid();
    grid->EnsureVisible(row);
    grid->SelectProperty(row, true);
    wxWindow* button = grid->GetEditorControlSecondary();
    EXPECT_NE(button, nullptr);
    if (button == nullptr) return nullptr;
    ClickAt(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
    EXPECT_TRUE(PumpUntil([&] { return row->GetWindow() != nullptr && row->GetWindow()->IsShownOnScreen(); }));
    return row->GetWindow();
  }
  static std::vector<std::string> SpriteRows(const CSpriteManagerWindow* window, int page) {
    std::vector<std::string> rows;
    const SpriteListCtrl* list = window->GetList(page);
    for (long i = 0; i < list->GetItemCount(); ++i) rows.push_back(list->GetItemText(i).utf8_string());
    return rows;
  }

  // Opens a copy of the sample without one file of the gull's sprite; with
  // `opensWindow` the gull's frame row then opens the sprite window. The
  // console names the file and the gull once.
  void ExpectMissingFileNamed(const char* removed, const wxString& line, bool opensWindow) {
    if (!OpenSample([&](const tfs::path& copy) {
          ASSERT_TRUE(tfs::remove(copy / "content" / "common" / "sprites" / removed));
        }))
      return;
    CLevelObject* gull = Object(kGull);
    ASSERT_NE(gull, nullptr);
    if (opensWindow) {
      SelectInTree({kGull});
      CSpriteManagerWindow* window = OpenSpriteWindow("Sprite.Frame");
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(window->GetSprite(), nullptr);
    }
    EXPECT_EQ(Count(SLogEntry::KIND_WARNING, line + ", wanted by object " + gull->GetName() + " (1008)"), 1)
        << Entries();
  }

  CSpriteManager mSprites;
  ObjectsExplorerTree* mTree = nullptr;
  CObjectPropertiesGridManager* mPane = nullptr;
  std::chrono::steady_clock::time_point mLastClick{};
};

TEST_F(ObjectPropertiesGui, PagesFollowTheSelectionInOrderAndStayWhileSelected) {
  if (!OpenSample()) return;
  EXPECT_TRUE(PageNames().empty());
  SelectInTree({kGuard, kMerchant, kGull});
  EXPECT_EQ(PageNames(), (std::vector<wxString>{"1006", "1007", "1008"}));
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(NameOf(Page()), "1006");
  EXPECT_EQ(mPane->GetGridByName("1008")->GetObject(), Object(kGull));
  CObjectPropertiesGrid* kept = mPane->GetGridByName("1008");

  // Control-click on the second item takes it out of the selection.
  ClickItem(kMerchant, true);
  ASSERT_TRUE(PumpUntil([&] { return mSelection.GetSelectionCount() == 2; }));
  EXPECT_EQ(PageNames(), (std::vector<wxString>{"1006", "1008"}));
  EXPECT_EQ(mPane->GetGridByName("1008"), kept);
  EXPECT_TRUE(mPane->HasPageForObject(Object(kGuard)));
  EXPECT_FALSE(mPane->HasPageForObject(Object(kMerchant)));

  // A plain click selects one object alone.
  ClickItem(kQuay);
  ASSERT_TRUE(PumpUntil([&] { return PageNames() == std::vector<wxString>{"1001"}; }));
  EXPECT_EQ(NameOf(Page()), "1001");
}

// The sample's root template carries IS_ROOT; after File > New the root has no
// template, so it gets no page.
TEST_F(ObjectPropertiesGui, TheRootGetsAPageOnlyWithAnIsRootTemplate) {
  if (!OpenSample()) return;
  ASSERT_NE(Object(kRoot)->GetTemplate(), nullptr);
  ASSERT_TRUE(Object(kRoot)->GetTemplate()->IsRoot());
  ClickItem(kRoot);
  ASSERT_TRUE(PumpUntil([&] { return mSelection.GetSelectionCount() == 1; }));
  EXPECT_EQ(PageNames(), (std::vector<wxString>{"0"}));
  EXPECT_EQ(Value("TemplateName"), Object(kRoot)->GetTemplateNameProperty()->GetValue());
  // The root allows children: it has the "User" and "ExportTo" rows.
  EXPECT_NE(Row("User"), nullptr);
  EXPECT_NE(Row("ExportTo"), nullptr);

  mSelection.ClearSelection();
  {
    lanthorn::test::ScriptedDialogs dialogs;
    dialogs.answer = platform::dialogs::Answer::No;
    wxCommandEvent fresh;
    mWindow->OnNewLevel(fresh);
  }
  ASSERT_EQ(Object(kRoot)->GetTemplate(), nullptr);
  ClickItem(kRoot);
  ASSERT_TRUE(PumpUntil([&] { return mSelection.GetSelectionCount() == 1; }));
  EXPECT_TRUE(PageNames().empty());
}

TEST_F(ObjectPropertiesGui, RowsShowBuiltinsComponentsAndReferenceEntries) {
  if (!OpenSample()) return;
  SelectInTree({kGuard});
  EXPECT_EQ(Value("TemplateName"), "Guard");
  EXPECT_FALSE(Row("TemplateName")->IsEnabled());
  EXPECT_EQ(Value("EditorName"), "GateGuard");
  // A guard does not allow children.
  EXPECT_EQ(Row("User"), nullptr);
  EXPECT_EQ(Row("ExportTo"), nullptr);
  // Component rows stand for no property.
  for (const char* component : {"Base", "Mesh", "Behaviour"}) {
    ASSERT_NE(Row(component), nullptr) << component;
    EXPECT_EQ(Page()->GetBaseProperty(Row(component)), nullptr) << component;
  }
  // The components library's twelve "Behaviour" properties.
  EXPECT_EQ(Row("Behaviour")->GetChildCount(), 12u);
  EXPECT_EQ(Value("Behaviour.Health"), "150");
  EXPECT_EQ(Value("Base.Position.x"), "-400");
  // A script row holds its function names, each followed by ";", and its
  // button opens the script window.
  EXPECT_EQ(Value("Behaviour.OnTouch"), "OnTouch;");
  EXPECT_EQ(Row("Behaviour.OnTouch")->GetClassInfo()->GetClassName(), wxString("wxScriptProperty"));
  EXPECT_FALSE(Row("Behaviour.OnTouch")->HasFlag(wxPG_PROP_READONLY));

  // OBJ_TYPE(Guard;Merchant): the objects of those templates by editor name,
  // the row showing the target's.
  EXPECT_EQ(Choices("Behaviour.Target"),
            (std::vector<wxString>{"[none]", Object(kGuard)->GetName(), Object(kMerchant)->GetName()}));
  EXPECT_EQ(Value("Behaviour.Target"), Object(kMerchant)->GetName());
  // TEMPLATE_TYPE(Crate;Barrel): in the manager's order, by name; nothing set.
  EXPECT_EQ(Choices("Behaviour.Drops"), (std::vector<wxString>{"[none]", "Barrel", "Crate"}));
  EXPECT_EQ(Value("Behaviour.Drops"), "[none]");

  // The merchant drops crates; with a second function its script row lists
  // both names.
  PropertyOf(kMerchant, "OnTouch", "Behaviour")->AsScript()->AddFunction("OnLeave", "Wave(self)");
  SelectInTree({kMerchant});
  EXPECT_EQ(Value("Behaviour.Drops"), "Crate");
  EXPECT_EQ(Value("Behaviour.OnTouch"), "OnTouch;OnLeave;");
  SelectInTree({kGull});
  EXPECT_EQ(Value("Behaviour.OnTouch"), "");
}

// Labels filter the entries of template and object rows: "*" admits every
// entry, a name its own, each label listing once; names compare exactly.
TEST_F(ObjectPropertiesGui, LabelsListEntriesOncePerMatchingLabel) {
  if (!OpenSample()) return;
  std::vector<wxString> templates;
  for (const auto& entry : mObjects.GetTemplates()) templates.push_back(entry.first);
  ASSERT_TRUE(std::is_sorted(templates.begin(), templates.end()));
  const wxString merchant = Object(kMerchant)->GetName();
  const wxString patrol = Object(kPatrol)->GetName();

  struct SCase {
    const char* property;
    std::vector<wxString> labels;
    std::vector<wxString> listed;  // after "[none]"; "*" stands for every template
  };
  const SCase cases[] = {
      {"Drops", {"Crate", "*"}, {"*", "Crate"}},
      {"Drops", {"crate"}, {}},
      {"Target", {"PatrolPoint"}, {patrol}},
      {"Target", {"patrolpoint"}, {}},
      {"Target", {"Merchant", "Merchant"}, {merchant, merchant}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(wxString(c.property) + " " + wxString::Format("%zu labels", c.labels.size()));
    mSelection.ClearSelection();
    CBaseProperty* property = PropertyOf(kGuard, c.property, "Behaviour");
    ASSERT_NE(property, nullptr);
    property->SetLabels(c.labels);
    SelectInTree({kGuard});
    std::vector<wxString> expected{"[none]"};
    if (!c.listed.empty() && c.listed[0] == "*") {
      // "Crate" listed twice, in its place among all templates.
      for (const wxString& name : templates) {
        expected.push_back(name);
        if (name == "Crate") expected.push_back(name);
      }
    } else {
      expected.insert(expected.end(), c.listed.begin(), c.listed.end());
    }
    EXPECT_EQ(Choices(wxString("Behaviour.") + c.property), expected);
  }
}

// A template row's chosen entry leads to that entry's template, although
// filtered entries sit at other positions than their values.
TEST_F(ObjectPropertiesGui, AChosenTemplateEntryGivesItsOwnTemplate) {
  if (!OpenSample()) return;
  SelectInTree({kGuard});
  wxPGProperty* row = Row("Behaviour.Drops");
  ASSERT_NE(row, nullptr);
  const wxPGChoices& choices = row->GetChoices();
  ASSERT_EQ(choices.GetCount(), 3u);
  // "Barrel" is the fourth template of all (after "AlarmStates",
  // "BakedCrate" and "BakedQuay"), listed second.
  ASSERT_EQ(choices.GetLabel(1), "Barrel");
  ASSERT_EQ(choices.GetValue(1), 3);
  Edit("Behaviour.Drops", static_cast<long>(choices.GetValue(1)));
  CBaseProperty* drops = PropertyOf(kGuard, "Drops", "Behaviour");
  EXPECT_EQ(drops->AsTemplate()->GetTemplateName(), "Barrel");
  EXPECT_EQ(Value("Behaviour.Drops"), "Barrel");
  Undo();
  EXPECT_EQ(drops->AsTemplate()->GetValue(), -1);
  EXPECT_EQ(Value("Behaviour.Drops"), "[none]");
}

// A template that the row's labels leave out shows as no template, when the
// page is built and when its rows are read again on showing it.
TEST_F(ObjectPropertiesGui, ATemplateTheLabelsLeaveOutShowsAsNone) {
  if (!OpenSample()) return;
  PropertyOf(kMerchant, "Drops", "Behaviour")->SetLabels({"Barrel"});
  SelectInTree({kMerchant, kGuard});
  ASSERT_EQ(NameOf(Page()), "1007");
  EXPECT_EQ(Value("Behaviour.Drops"), "[none]");
  PressPageButton("1006");
  PressPageButton("1007");
  ASSERT_EQ(NameOf(Page()), "1007");
  EXPECT_EQ(Row("Behaviour.Drops")->GetValue().GetType(), "long");
  EXPECT_EQ(Value("Behaviour.Drops"), "[none]");
  EXPECT_EQ(PropertyOf(kMerchant, "Drops", "Behaviour")->AsTemplate()->GetTemplateName(), "Crate");
}

// READONLY rows are disabled and fold their component away, unless the
// component must stay expanded (the sample's "Behaviour").
TEST_F(ObjectPropertiesGui, ReadOnlyRowsAreDisabledAndCollapseTheirComponent) {
  if (!OpenSample()) return;
  PropertyOf(kGuard, "Position", "Base")->SetPropertyFlags(PROPERTY_READONLY);
  PropertyOf(kGuard, "UVOffset", "Behaviour")->SetPropertyFlags(PROPERTY_READONLY);
  SelectInTree({kGuard});
  EXPECT_FALSE(Row("Base.Position")->IsEnabled());
  EXPECT_FALSE(Row("Base.Position.y")->IsEnabled());
  EXPECT_FALSE(Row("Base")->IsExpanded());
  EXPECT_FALSE(Row("Behaviour.UVOffset")->IsEnabled());
  EXPECT_TRUE(Row("Behaviour")->IsExpanded());
  EXPECT_TRUE(Row("Mesh")->IsExpanded());
  // The sample's hidden "Bounds" is built but hidden.
  ASSERT_NE(Row("Behaviour.Bounds"), nullptr);
  EXPECT_FALSE(Row("Behaviour.Bounds")->IsVisible());
}

TEST_F(ObjectPropertiesGui, EditsReachTheObjectWithOneUndoStepEach) {
  if (!OpenSample()) return;
  SelectInTree({kGuard});
  CLevelObject* guard = Object(kGuard);
  ASSERT_NE(guard->GetSceneNode(), nullptr);
  const auto nodeBefore = guard->GetSceneNode()->getAbsolutePosition();

  // The name: the tree's item follows, the engine node stays.
  Edit("EditorName", wxString("HarbourGuard"));
  EXPECT_EQ(guard->GetObjectName(), "HarbourGuard");
  EXPECT_EQ(mTree->GetItemText(Item(kGuard)), guard->GetName());
  EXPECT_NE(guard->GetName().Find("HarbourGuard"), wxNOT_FOUND);
  EXPECT_EQ(guard->GetSceneNode()->getAbsolutePosition(), nodeBefore);
  Undo();
  EXPECT_EQ(guard->GetObjectName(), "GateGuard");
  EXPECT_EQ(Value("EditorName"), "GateGuard");
  EXPECT_EQ(mTree->GetItemText(Item(kGuard)), guard->GetName());

  // A SYNC_POSITION row moves the node; one undo puts it back.
  Edit("Base.Position.x", 250.0);
  EXPECT_FLOAT_EQ(PropertyOf(kGuard, "Position", "Base")->AsVector3d()->GetValue().X, 250.0f);
  EXPECT_FLOAT_EQ(guard->GetSceneNode()->getAbsolutePosition().X, nodeBefore.X + 650.0f);
  Undo();
  EXPECT_FLOAT_EQ(guard->GetSceneNode()->getAbsolutePosition().X, nodeBefore.X);
  EXPECT_EQ(Value("Base.Position.x"), "-400");
}

// Changes made elsewhere refresh the current page at once and another page
// when it is shown.
TEST_F(ObjectPropertiesGui, AMoveElsewhereRefreshesTheCurrentPageAndOthersWhenShown) {
  if (!OpenSample()) return;
  SelectInTree({kGuard, kMerchant});
  ASSERT_EQ(NameOf(Page()), "1006");
  Object(kGuard)->SetPosition(orvane::core::vector3df(30.0f, 0.0f, 0.0f), true, true);
  EXPECT_EQ(Value("Base.Position.x"), "30");
  Object(kMerchant)->SetPosition(orvane::core::vector3df(40.0f, 0.0f, 0.0f), true, true);
  CObjectPropertiesGrid* other = mPane->GetGridByName("1007");
  EXPECT_NE(other->GetPropertyByName("Base.Position.x")->GetValueAsString(), "40");

  PressPageButton("1007");
  ASSERT_EQ(Page(), other);
  EXPECT_EQ(Value("Base.Position.x"), "40");
}

// The double-click table: a disabled row always copies, an enabled one
// pastes a held copy of its kind, and "TemplateName" only drops the copy.
TEST_F(ObjectPropertiesGui, DoubleClicksCopyAndPasteValuesAndAPasteIsOneUndoStep) {
  if (!OpenSample()) return;
  PropertyOf(kQuay, "Label", "Base")->SetPropertyFlags(PROPERTY_READONLY);
  SelectInTree({kQuay});
  ASSERT_FALSE(Row("Base.Label")->IsEnabled());
  ASSERT_TRUE(Row("Base")->IsExpanded() || (Page()->Expand("Base"), true));

  struct SClick {
    const char* row;
    const char* held;  // the kind of the held copy afterwards ("" none)
    const char* editorName;
  };
  const SClick clicks[] = {
      {"Base.Label", "string", "MainQuay"},       // a disabled row copies
      {"Base.Scale.x", "string", "MainQuay"},     // another kind: nothing
      {"EditorName", "", "Main quay"},             // pasted, the copy gone
      {"Base.Label", "string", "Main quay"},       // copied again
      {"TemplateName", "", "Main quay"},           // only drops the copy
      {"Base.Position.y", "vector3d", "Main quay"},  // a part copies the whole
  };
  for (const SClick& c : clicks) {
    SCOPED_TRACE(c.row);
    DoubleClickRow(c.row);
    const CBaseProperty* held = mPane->GetHeldCopy();
    EXPECT_EQ(held ? GetPropertyTypeName(held->GetType()) : wxString(), c.held);
    EXPECT_EQ(Object(kQuay)->GetObjectName(), c.editorName);
  }
  EXPECT_EQ(Text(mPane->GetHeldCopy()), Text(PropertyOf(kQuay, "Position", "Base")));

  // The vector pasted onto "Scale"; one undo each brings back the scale,
  // then the name.
  Object(kQuay)->SetPosition(orvane::core::vector3df(1.0f, 2.0f, 3.0f), true, true);
  const wxString position = Text(mPane->GetHeldCopy());
  const wxString scale = Text(PropertyOf(kQuay, "Scale", "Base"));
  DoubleClickRow("Base.Scale.z");
  EXPECT_EQ(mPane->GetHeldCopy(), nullptr);
  EXPECT_EQ(Text(PropertyOf(kQuay, "Scale", "Base")), position);
  EXPECT_EQ(Value("Base.Scale.x"), "0");
  Undo();
  EXPECT_EQ(Text(PropertyOf(kQuay, "Scale", "Base")), scale);
  EXPECT_EQ(Value("Base.Scale.x"), "1");
  Undo();  // the move
  Undo();
  EXPECT_EQ(Object(kQuay)->GetObjectName(), "MainQuay");
  EXPECT_EQ(Value("EditorName"), "MainQuay");
  EXPECT_EQ(mTree->GetItemText(Item(kQuay)), Object(kQuay)->GetName());
}

// Right-click on the second element of an array row, then "&Delete" in the
// menu that pops up.
TEST_F(ObjectPropertiesGui, DeleteFromTheElementMenuRemovesTheSecondElement) {
  if (!OpenSample()) return;
  SelectInTree({kGuard});
  CArrayProperty* patrol = PropertyOf(kGuard, "Patrol", "Behaviour")->AsArrayProperty();
  ASSERT_EQ(patrol->GetSize(), 2);
  wxPGProperty* array = Row("Behaviour.Patrol");
  ASSERT_EQ(array->GetChildCount(), 2u);
  const wxString firstStop = Text(patrol->GetElement(0)->FindProperty("Stop"));
  wxPGProperty* second = array->Item(1);

  wxPropertyGrid* grid = mPane->GetGrid();
  grid->EnsureVisible(second);
  wxTheApp->Yield(true);
  const wxRect rect = grid->GetPropertyRect(second, second);
  const wxPoint at = grid->ClientToScreen(grid->CalcScrolledPosition(wxPoint(rect.x + 30, rect.y + rect.height / 2)));
  wxUIActionSimulator mouse;
  mouse.MouseMove(at);
  ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == at; }));
  wxTheApp->Yield(true);
  // The menu runs its own loop: its entry is chosen by its mnemonic once it
  // is up, and its screenshot taken. (A key sent before, when a loaded
  // machine is slow to take the click, would go to the grid and leave the
  // menu open for good.)
  struct SMenuOpened : wxEventFilter {
    SMenuOpened() { wxEvtHandler::AddFilter(this); }
    ~SMenuOpened() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
      opened = opened || event.GetEventType() == wxEVT_MENU_OPEN;
      return Event_Skip;
    }
    bool opened = false;
  } menu;
  wxTimer choose;
  choose.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!menu.opened) return;
    choose.Stop();
    ::SaveScreenshot(mWindow, "ObjectPropertiesGui.ElementMenu.png", false);
    wxUIActionSimulator().Char('d');
  });
  choose.Start(50);
  mouse.MouseClick(wxMOUSE_BTN_RIGHT);
  ASSERT_TRUE(PumpUntil([&] { return patrol->GetSize() == 1; }));
  EXPECT_EQ(Text(patrol->GetElement(0)->FindProperty("Stop")), firstStop);
  ASSERT_NE(Row("Behaviour.Patrol"), nullptr);
  EXPECT_EQ(Row("Behaviour.Patrol")->GetChildCount(), 1u);
  EXPECT_EQ(Value("Behaviour.Patrol"), "1");
}

// Undo reaches the page of an object deselected and selected again.
TEST_F(ObjectPropertiesGui, UndoAfterReselectingReachesTheNewPage) {
  if (!OpenSample()) return;
  SelectInTree({kGuard});
  Edit("Behaviour.Health", 75L);
  EXPECT_EQ(Text(PropertyOf(kGuard, "Health", "Behaviour")), "75");
  SelectInTree({kMerchant});
  SelectInTree({kGuard});
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Value("Behaviour.Health"), "75");
  // The two clicks in the tree are undo steps of their own: undone, the
  // guard's page is made again once more.
  Undo();
  EXPECT_EQ(PageNames(), (std::vector<wxString>{"1007"}));
  Undo();
  EXPECT_EQ(PageNames(), (std::vector<wxString>{"1006"}));
  EXPECT_EQ(Text(PropertyOf(kGuard, "Health", "Behaviour")), "75");
  Undo();
  EXPECT_EQ(Text(PropertyOf(kGuard, "Health", "Behaviour")), "150");
  EXPECT_EQ(Value("Behaviour.Health"), "150");
}

// Pages come and go with selections made elsewhere (no undo steps of their
// own), and new pages may be made where dropped ones were: a step whose
// object has no page is skipped, never applied through another object's page.
TEST_F(ObjectPropertiesGui, StepsStayWithTheirObjectWhilePagesComeAndGo) {
  if (!OpenSample()) return;
  SelectInTree({kGuard});
  Edit("Behaviour.Health", 75L);
  mSelection.ClearSelection();
  mSelection.Select(Object(kMerchant));
  ASSERT_EQ(NameOf(Page()), "1007");
  Edit("Behaviour.Health", 60L);
  mSelection.ClearSelection();
  for (int id : {kGuard, kGull, kQuay, kPatrol}) mSelection.Select(Object(id));
  ASSERT_EQ(PageNames(), (std::vector<wxString>{"1006", "1008", "1001", "1011"}));
  const wxString gull = Text(PropertyOf(kGull, "Health", "Behaviour"));

  Undo();  // the merchant's edit, whose page is gone
  EXPECT_EQ(Text(PropertyOf(kGuard, "Health", "Behaviour")), "75");
  EXPECT_EQ(Text(PropertyOf(kGull, "Health", "Behaviour")), gull);
  EXPECT_EQ(Value("Behaviour.Health"), "75");
  Undo();  // the guard's edit, on the guard's new page
  EXPECT_EQ(Text(PropertyOf(kGuard, "Health", "Behaviour")), "150");
  EXPECT_EQ(Value("Behaviour.Health"), "150");
}

// Processor time of the calling thread: unlike the wall clock, other work on
// a loaded machine does not stretch it.
std::chrono::nanoseconds ObjectPropertiesThreadTime() {
  platform::threads::CpuClock clock{};
  uint64_t nanoseconds = 0;
  if (platform::threads::GetCurrentThreadCpuClock(clock)) platform::threads::ReadCpuClockNanoseconds(clock, nanoseconds);
  return std::chrono::nanoseconds(nanoseconds);
}

// A level of a hundred thousand objects whose object rows list every one of
// them: the page builds in bounded time.
TEST_F(ObjectPropertiesGui, AHundredThousandObjectsStillGiveAPage) {
  if (!OpenSample()) return;
  mSettings.SetIdRangeMax(200000);
  CLevelObject* group = mLevel.CreateObject(Object(kPeople), nullptr);
  for (int i = 0; i < 100000; ++i) mLevel.CreateObject(group, nullptr);
  PropertyOf(kGuard, "Target", "Behaviour")->SetLabels({"*"});
  const auto start = ObjectPropertiesThreadTime();
  SelectInTree({kGuard});
  ASSERT_NE(Page(), nullptr);
  // "[none]", the sample's twenty-three objects, the group and its children.
  EXPECT_EQ(Choices("Behaviour.Target").size(), 1u + 23u + 1u + 100000u);
  EXPECT_EQ(Value("Behaviour.Target"), Object(kMerchant)->GetName());
  EXPECT_LT(ObjectPropertiesThreadTime() - start, std::chrono::seconds(10));
}

// The gull's template given a component "Flight" whose properties come
// before and after those of "Voice": each run gets a row of its own labelled
// with the component, the later run's row named "Flight#2", and every
// property row stands for, edits and shows its own property.
TEST_F(ObjectPropertiesGui, AComponentSplitByAnotherGetsARowForEachRun) {
  if (!OpenSample()) return;
  CGameObjectTemplate* gull = Object(kGull)->GetTemplate();
  ASSERT_NE(gull, nullptr);
  struct SAdded {
    const char* name;
    const char* type;
    const char* value;
    const char* component;
  };
  const SAdded added[] = {
      {"Wings", "int", "2", "Flight"},
      {"Cry", "string", "kee", "Voice"},
      {"Speed", "int", "4", "Flight"},
      {"Glide", "bool", "true", "Flight"},
  };
  for (const SAdded& a : added) {
    CBaseProperty* property = Make(a.name, a.type, a.value, "");
    property->SetComponentName(a.component);
    gull->AddProperty(property);
  }
  SelectInTree({kGull});
  ASSERT_NE(Page(), nullptr);

  // The page ends with the three component rows, in the template's order.
  wxPGProperty* root = Page()->GetRoot();
  ASSERT_GE(root->GetChildCount(), 3u);
  struct SRun {
    const char* row;
    const char* label;
    std::vector<wxString> children;
  };
  const SRun runs[] = {
      {"Flight", "Flight", {"Wings"}},
      {"Voice", "Voice", {"Cry"}},
      {"Flight#2", "Flight", {"Speed", "Glide"}},
  };
  const unsigned firstRun = root->GetChildCount() - 3;
  for (unsigned i = 0; i < 3; ++i) {
    const SRun& run = runs[i];
    SCOPED_TRACE(run.row);
    wxPGProperty* row = root->Item(firstRun + i);
    EXPECT_EQ(row->GetName().utf8_string(), run.row);
    EXPECT_EQ(row->GetLabel().utf8_string(), run.label);
    EXPECT_EQ(Page()->GetBaseProperty(row), nullptr);
    std::vector<wxString> children;
    for (unsigned k = 0; k < row->GetChildCount(); ++k) children.push_back(row->Item(k)->GetLabel());
    EXPECT_EQ(children, run.children);
  }
  struct SOwner {
    const char* row;
    const char* name;
    const char* component;
  };
  const SOwner owners[] = {
      {"Flight.Wings", "Wings", "Flight"},
      {"Voice.Cry", "Cry", "Voice"},
      {"Flight#2.Speed", "Speed", "Flight"},
      {"Flight#2.Glide", "Glide", "Flight"},
  };
  for (const SOwner& o : owners) {
    SCOPED_TRACE(o.row);
    ASSERT_NE(Row(o.row), nullptr);
    EXPECT_EQ(Page()->GetBaseProperty(Row(o.row)), PropertyOf(kGull, o.name, o.component));
  }
  EXPECT_EQ(Row("Flight.Speed"), nullptr);

  // An edit in the second run reaches the object alone; one undo takes it
  // back.
  CBaseProperty* speed = PropertyOf(kGull, "Speed", "Flight");
  Edit("Flight#2.Speed", 9L);
  EXPECT_EQ(Text(speed), "9");
  EXPECT_EQ(Text(PropertyOf(kGull, "Wings", "Flight")), "2");
  Undo();
  EXPECT_EQ(Text(speed), "4");
  EXPECT_EQ(Value("Flight#2.Speed"), "4");

  // A change made elsewhere, and a pasted value, show in the second run's
  // row.
  speed->SetValueString("11");
  mSelection.NotifyPropertyChanged(Object(kGull), speed, nullptr);
  EXPECT_EQ(Value("Flight#2.Speed"), "11");
  EXPECT_TRUE(Page()->PasteValue(speed, "13"));
  EXPECT_EQ(Text(speed), "13");
  EXPECT_EQ(Value("Flight#2.Speed"), "13");

  mWindow->SetSize(wxSize(1280, 1024));
  for (const SRun& run : runs) Page()->Expand(run.row);
  mPane->GetGrid()->SelectProperty(Row("Flight#2"));
  ::SaveScreenshot(mWindow, "ObjectPropertiesGui.ComponentRuns.png");
}

TEST_F(ObjectPropertiesGui, ScreenshotOfAFilledPage) {
  if (!OpenSample()) return;
  mWindow->SetSize(wxSize(1280, 1024));
  SelectInTree({kGuard, kMerchant});
  ASSERT_NE(Row("Behaviour.Health"), nullptr);
  mPane->GetGrid()->SelectProperty(Row("Behaviour.Speed"));
  ::SaveScreenshot(mWindow, "ObjectPropertiesGui.png");
}

// The horn's sound row: a typed name reaches the object with one undo step,
// the same name typed again changes nothing, and the button opens the modal
// sound browser on its Help page, whose closing leaves the name.
TEST_F(ObjectPropertiesGui, SoundRowTakesTypedNamesAndItsButtonOpensTheBrowser) {
  if (!OpenSample()) return;
  mWindow->SetSize(wxSize(1280, 1024));
  SelectInTree({kHorn});
  wxPGProperty* row = Row("Sound.SoundName");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetClassInfo()->GetClassName(), wxString("wxSoundProperty"));
  EXPECT_EQ(Value("Sound.SoundName"), "foghorn");
  CBaseProperty* sound = PropertyOf(kHorn, "SoundName", "Sound");
  ASSERT_NE(sound, nullptr);
  wxPropertyGrid* grid = mPane->GetGrid();
  // An edit the page takes as a change writes an undo record.
  const uint32_t unchanged = mUndo.GetWritePosition();

  lanthorn::test::TypeInRow(grid, row, "gullcry");
  ASSERT_TRUE(PumpUntil([&] { return Text(sound) == "gullcry"; })) << Text(sound);
  const uint32_t changed = mUndo.GetWritePosition();
  EXPECT_NE(changed, unchanged);
  lanthorn::test::TypeInRow(grid, row, "gullcry");
  for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
  EXPECT_EQ(mUndo.GetWritePosition(), changed);
  EXPECT_EQ(Text(sound), "gullcry");
  Undo();
  EXPECT_EQ(Text(sound), "foghorn");
  EXPECT_EQ(Value("Sound.SoundName"), "foghorn");

  const lanthorn::test::SSoundBrowserSeen seen = lanthorn::test::RunSoundBrowser(
      [&] {
        grid->SelectProperty(row, true);
        wxWindow* button = grid->GetEditorControlSecondary();
        ASSERT_NE(button, nullptr);
        const wxSize size = button->GetClientSize();
        ClickAt(button, wxPoint(size.x / 2, size.y / 2));
      },
      [](wxDialog* dialog) {
        // The keyboard goes where the pointer rests.
        const wxRect area = dialog->GetScreenRect();
        wxUIActionSimulator keys;
        keys.MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
        keys.Char(WXK_ESCAPE);
      },
      "ObjectPropertiesGui.SoundBrowser.png");
  ASSERT_NE(seen.dialog, nullptr);
  EXPECT_EQ(seen.title, "Sounds");
  EXPECT_EQ(seen.size, wxSize(1019, 445));
  EXPECT_EQ(seen.pageName, "Help");
  EXPECT_EQ(seen.help,
            "Enable the BRUM_USE_SOUNDPACK_XML define and recompile the editor to benefit from this feature.");
  EXPECT_TRUE(PumpUntil([&] { return !wxTopLevelWindows.Find(seen.dialog); }));
  EXPECT_EQ(Text(sound), "foghorn");
  EXPECT_EQ(Value("Sound.SoundName"), "foghorn");
  EXPECT_EQ(mUndo.GetWritePosition(), changed);
}

// The gull's sprite lies in a content folder of the solution, not beside the
// level: its frame row lists the sprite's modules, frames and animation, and
// the row's button opens the sprite window on the whole sprite, whose chosen
// frame is drawn from the sprite's texture.
TEST_F(ObjectPropertiesGui, TheGullsFrameRowOpensTheSpriteWindowOnTheSeagull) {
  if (!OpenSample()) return;
  mWindow->SetSize(wxSize(1280, 1024));
  SelectInTree({kGull});
  const CBaseProperty* frame = PropertyOf(kGull, "Frame", "Sprite");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetLabels(),
            (std::vector<wxString>{"None (-1)", "wing_up", "wing_down", "MODULE_2", "glide", "FRAME_1", "fly",
                                   "sprites\\seagull.sprite"}));
  CSpriteManagerWindow* window = OpenSpriteWindow("Sprite.Frame");
  ASSERT_NE(window, nullptr);
  EXPECT_NE(window->GetSprite(), nullptr) << Entries();
  EXPECT_EQ(SpriteRows(window, 0), (std::vector<std::string>{"None (-1)", "wing_up", "wing_down", "MODULE_2"}));
  EXPECT_EQ(SpriteRows(window, 1), (std::vector<std::string>{"glide", "FRAME_1"}));
  EXPECT_EQ(SpriteRows(window, 2), std::vector<std::string>{"fly"});
  EXPECT_EQ(lanthorn::test::CountLogEntries(mLog, SLogEntry::KIND_WARNING), 0) << Entries();

  // "glide": the wings-up pose, a white gull on sky blue, 16 x 16 in the
  // middle of the preview.
  window->GetNotebook()->SetSelection(1);
  SpriteListCtrl* list = window->GetList(1);
  ASSERT_TRUE(PumpUntil([&] { return list->IsShownOnScreen(); }));
  wxRect rect;
  ASSERT_TRUE(list->GetItemRect(0, rect));
  ClickAt(list, wxPoint(rect.x + 10, rect.y + rect.height / 2));
  ASSERT_TRUE(PumpUntil([&] { return window->GetSelection() == 4; }));
  window->GetCanvas()->RequestDraw();
  window->RenderCanvas();
  const lanthorn::test::CanvasImage image(window->GetCanvas());
  const wxSize size = window->GetCanvas()->GetClientSize();
  const int left = (size.x - 16) / 2, top = (size.y - 16) / 2;
  using Rgb = lanthorn::test::Rgb;
  EXPECT_EQ(image.At(left + 1, top + 1), (Rgb{135, 190, 235}));
  EXPECT_EQ(image.At(left + 7, top + 8), (Rgb{250, 250, 250}));
  EXPECT_EQ(image.At(left + 10, top + 8), (Rgb{240, 160, 40}));
  ::SaveScreenshot(window, "ObjectPropertiesGui.SeagullSprite.png");
}

// A sprite or texture that is nowhere in the solution is named in the console
// with the object that wanted it: a missing sprite when the level opens, a
// missing texture when the sprite window asks for the sprite.
TEST_F(ObjectPropertiesGui, AMissingSpriteIsNamedWithTheObject) {
  ExpectMissingFileNamed("seagull.sprite", "Sprite sprites\\seagull.sprite not found", false);
}
TEST_F(ObjectPropertiesGui, AMissingSpriteTextureIsNamedWithTheObject) {
  ExpectMissingFileNamed("seagull.tga", "Texture sprites\\seagull.tga of sprite sprites\\seagull.sprite not found",
                         true);
}

// A copy of the sample whose behaviour component has a row listing every
// template: the guard's row offers them all, in name order and without an
// empty entry, in the drop-down a click on the row's button opens; an entry
// clicked there becomes the guard's value, and File > Save Level writes it.
TEST_F(ObjectPropertiesGui, AnObjectListRowOffersEveryTemplateInItsDropDown) {
  if (!OpenSample([](const tfs::path& copy) {
        const tfs::path file = copy / "libraries" / "harbour_components.xml";
        std::string text = lanthorn::test::ReadAll(file);
        const std::string anchor = "<property type=\"int\" name=\"Health\" value=\"100\" />";
        const size_t at = text.find(anchor);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + anchor.size(),
                    "\n\t\t<property type=\"enum\" name=\"Next\" value=\"\" flags=\"OBJECT_LIST(ALL)\" />");
        lanthorn::test::WriteAll(file, text);
      }))
    return;
  SelectInTree({kGuard});
  ASSERT_TRUE(PumpUntil([&] { return Row("Behaviour.Next") != nullptr; })) << NameOf(Page());
  const std::vector<wxString> every = {"AlarmStates", "BakedCrate",  "BakedQuay",        "Barrel",       "CargoStack",
                                       "CoverPoint",  "Crate",       "FogHorn",          "Ground",       "Guard",
                                       "GuardStates", "HarbourCinematic", "HarbourRoot", "IrradianceVolume",
                                       "Lantern",     "Lighthouse",  "Merchant",         "PatrolPoint",  "PatrolStates",
                                       "Quay",        "Seagull",     "Ship",             "Trigger"};
  EXPECT_EQ(Choices("Behaviour.Next"), every);

  // The row's editor, then its drop-down button, clicked.
  wxPropertyGrid* grid = mPane->GetGrid();
  wxPGProperty* row = Row("Behaviour.Next");
  wxOwnerDrawnComboBox* combo = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    grid->EnsureVisible(row);
    if (grid->GetSelection() != row) grid->SelectProperty(row, true);
    combo = dynamic_cast<wxOwnerDrawnComboBox*>(grid->GetEditorControl());
    return combo != nullptr && combo->IsShownOnScreen() &&
           wxRect(grid->GetClientSize()).Contains(combo->GetRect());
  })) << "the row's editor never showed";
  // The press opens the drop-down, which then takes the pointer: the
  // release goes to the list, so the click is done once the list shows.
  const wxSize size = combo->GetClientSize();
  const wxPoint button = combo->ClientToScreen(wxPoint(size.x - 8, size.y / 2));
  wxUIActionSimulator mouse;
  mouse.MouseMove(button);
  ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == button; }));
  mouse.MouseClick();
  ASSERT_TRUE(PumpUntil([&] { return combo->IsPopupShown(); })) << "the drop-down did not open";
  std::vector<wxString> offered;
  for (unsigned i = 0; i < combo->GetCount(); ++i) offered.push_back(combo->GetString(i));
  EXPECT_EQ(offered, every);
  ::SaveScreenshot(mWindow, "ObjectPropertiesGui.ObjectListDropDown.png", false);

  // "Lighthouse", clicked in the open list.
  auto* list = dynamic_cast<wxVListBox*>(combo->GetPopupControl()->GetControl());
  ASSERT_NE(list, nullptr);
  const int lighthouse = static_cast<int>(std::find(every.begin(), every.end(), "Lighthouse") - every.begin());
  wxPoint at;
  ASSERT_TRUE(PumpUntil([&] {
    list->ScrollToRow(lighthouse);
    const wxRect item = list->GetItemRect(lighthouse);
    at = wxPoint(item.x + item.width / 2, item.y + item.height / 2);
    return !item.IsEmpty() && wxRect(list->GetClientSize()).Contains(at) && list->IsShownOnScreen();
  })) << "the list never showed the entry";
  ClickAt(list, at);
  ASSERT_TRUE(PumpUntil([&] { return !combo->IsPopupShown(); }));
  EXPECT_TRUE(PumpUntil([&] { return Text(PropertyOf(kGuard, "Next", "Behaviour")) == "Lighthouse"; }))
      << Text(PropertyOf(kGuard, "Next", "Behaviour"));
  EXPECT_EQ(Value("Behaviour.Next"), "Lighthouse");

  wxCommandEvent save(wxEVT_MENU, 6002);
  mWindow->GetEventHandler()->ProcessEvent(save);
  wxTheApp->Yield(true);
  const std::string saved = lanthorn::test::ReadAll(mDir.path() / "harbour" / "levels" / "harbour_day.lv");
  const size_t guard = saved.find("editorname=\"GateGuard\"");
  ASSERT_NE(guard, std::string::npos);
  const size_t next = saved.find("<p name=\"Next\" value=\"", guard);
  ASSERT_NE(next, std::string::npos) << saved;
  EXPECT_EQ(saved.substr(next, saved.find("/>", next) - next), "<p name=\"Next\" value=\"Lighthouse\" ");
}

}  // namespace object_properties_gui
