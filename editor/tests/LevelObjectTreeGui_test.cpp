// The "Level Objects" pane of the running main window with the harbour
// sample level open: the tree mirrors the level, filters and sorts on the
// pane's controls, keeps its selection and check boxes in step with the
// editor, runs its menu and key commands, moves, clones, copies and pastes
// objects, and records every change as undo records of a fixed layout.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/timer.h>
#include <pugixml.hpp>
#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/srchctrl.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/TextProperties.h"
#include "GameObjects/ComponentTemplate.h"
#include "IO/MemoryStream.h"
#include "LevelManager/BuiltinObjects/NavMeshObject.h"
#include "LevelManager/Layers_Window.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/LevelObjectsWindow.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "CinematicEditor/CINED_Window.h"
#include "Orvane/MainOrvaneDevice.h"
#include "ScriptEditor/ScriptExplorerTree.h"
#include "ScriptEditor/ScriptWindow.h"
#include "meshNode.h"
#include "mainWindowFixture.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"
#include "buildPaths.h"

namespace {

namespace tfs = std::filesystem;

const tfs::path kTreeSamples = tfs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

// The sample level's ids.
enum : int {
  kDocks = 1000,
  kQuay = 1001,
  kStack = 1002,
  kCrate = 1003,
  kBarrel = 1004,
  kPeople = 1005,
  kGuard = 1006,
  kMerchant = 1007,
  kGull = 1008,
  kLantern = 1009,
  kLighthouse = 1010,
  kPatrol = 1011,
  kTrigger = 1012,
  kHorn = 1013,
  kBakedQuay = 1014,  // the bakeable quay's group
  kBakedLantern = 1019,
  // The cinematic object, with its ship (1021) and the ship's lantern (1022).
  kShipArrival = 1020,
};

// The engine device, made before the window and the level so that it
// outlives them.
struct STreeEngineDevice : lanthorn::test::SStagedEngineDevice {
  STreeEngineDevice() : SStagedEngineDevice("lanthorn-level-object-tree") {}
};

// A tree that keeps every payload the undo manager hands back to it.
class CRecordingTree : public ObjectsExplorerTree {
 public:
  explicit CRecordingTree(wxWindow* parent) : ObjectsExplorerTree(parent, wxID_ANY) {}
  void ApplyUndoRedo(int key, const void* data, int size) override {
    const auto* bytes = static_cast<const unsigned char*>(data);
    payloads.emplace_back(key, std::vector<unsigned char>(bytes, bytes + size));
    ObjectsExplorerTree::ApplyUndoRedo(key, data, size);
  }
  std::vector<std::pair<int, std::vector<unsigned char>>> payloads;
};

std::vector<unsigned char> RecordBytes(std::initializer_list<int> values) {
  std::vector<unsigned char> out;
  for (int v : values) out.push_back(static_cast<unsigned char>(v));
  return out;
}
// A little-endian 32-bit value followed by the rest.
std::vector<unsigned char> I32(int value) {
  return RecordBytes({value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, (value >> 24) & 0xFF});
}
std::vector<unsigned char> Join(std::initializer_list<std::vector<unsigned char>> parts) {
  std::vector<unsigned char> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

class LevelObjectTreeGui : private STreeEngineDevice, public lanthorn::test::MainWindowFixture {
 protected:
  void TearDown() override {
    CLevelObject::SetDisplayNameFirst(false);
    delete mWindow;
    mWindow = nullptr;
    if (wxTheApp) wxTheApp->Yield(true);
    mLevel.ClearLevel();
  }

  // The main window on screen holding the harbour sample, opened through
  // File > Open Level; false when the test cannot go on.
  bool OpenSample() {
    if (!ShowWindowWithViewports()) return false;
    tfs::copy(kTreeSamples, mDir.path() / "harbour", tfs::copy_options::recursive);
    OpenLevelFile();
    mPane = dynamic_cast<CLevelObjectsWindow*>(mWindow->FindWindow(MainWindow::kLevelObjectsPaneId));
    mTree = mLevel.GetObjectsExplorer();
    EXPECT_NE(mPane, nullptr);
    EXPECT_TRUE(mTree != nullptr && mPane != nullptr && mPane->GetTree() == mTree);
    if (HasFailure()) return false;
    EXPECT_TRUE(PumpUntil([this] { return mTree->IsShownOnScreen(); }));
    return !HasFailure();
  }
  void OpenLevelFile() {
    lanthorn::test::ScriptedDialogs dialogs;
    dialogs.answer = platform::dialogs::Answer::No;
    dialogs.paths = {(mDir.path() / "harbour" / "levels" / "harbour_day.lv").string()};
    wxCommandEvent open;
    mWindow->OnOpenLevel(open);
    ASSERT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << Entries();
  }

  wxTreeItemId Item(int id) const { return mTree->FindItemById(mTree->GetRootItem(), id); }
  CLevelObject* Object(int id) const { return mLevel.GetObjectById(id); }
  int IdOf(const wxTreeItemId& item) const {
    const CLevelObject* object = mTree->GetItemObject(item);
    return object ? object->GetId() : -1;
  }
  // The ids of the item's children, in tree order.
  std::vector<int> ChildIds(const wxTreeItemId& item) const {
    std::vector<int> ids;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = mTree->GetFirstChild(item, cookie); child.IsOk();
         child = mTree->GetNextChild(item, cookie))
      ids.push_back(IdOf(child));
    return ids;
  }
  std::vector<int> ChildIds(int id) const { return ChildIds(Item(id)); }
  std::vector<int> RootIds() const { return ChildIds(mTree->GetRootItem()); }
  // The tree as text: each item's label with its children in brackets.
  std::string Shape(const wxTreeItemId& item) const {
    std::string text = mTree->GetItemText(item).utf8_string();
    std::string children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = mTree->GetFirstChild(item, cookie); child.IsOk();
         child = mTree->GetNextChild(item, cookie))
      children += (children.empty() ? "" : ",") + Shape(child);
    return children.empty() ? text : text + "(" + children + ")";
  }
  std::string Shape() const { return Shape(mTree->GetRootItem()); }
  std::vector<int> SelectedIds() const {
    std::vector<int> ids;
    for (const SSelectionEntry& entry : mSelection.GetSelection()) ids.push_back(entry.object->GetId());
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  std::vector<int> TreeSelectedIds() const {
    wxArrayTreeItemIds selected;
    mTree->GetSelections(selected);
    std::vector<int> ids;
    for (const wxTreeItemId item : selected) ids.push_back(IdOf(item));
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  void Select(std::initializer_list<int> ids) {
    mTree->UnselectAll();
    for (int id : ids) mTree->SelectItem(Item(id), true);
  }
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(mTree);
    mTree->GetEventHandler()->ProcessEvent(event);
  }

  void ClickAt(const wxPoint& client, bool twice = false) { ClickWindowAt(mTree, client, twice); }
  wxPoint LabelPoint(const wxTreeItemId& item) { return TreeLabelPoint(mTree, item); }
  void ClickLabel(const wxTreeItemId& item) { ClickAt(LabelPoint(item)); }
  // A right click on the item's label through the display server.
  // Successive clicks alternate between two points of the label, too far
  // apart for the display server to make a double click of them.
  void RightClickLabel(const wxTreeItemId& item) {
    const wxPoint at = mTree->ClientToScreen(LabelPoint(item) + wxPoint(mRightClicks++ % 2 == 0 ? 0 : 16, 0));
    wxUIActionSimulator mouse;
    mouse.MouseMove(at);
    ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == at; }));
    CInputFilter input;
    mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(PumpUntil([&] { return input.buttonUps > 0; })) << "the right click did not reach the tree";
  }
  void ClickCheck(const wxTreeItemId& item) { ClickTreeCheck(mTree, item); }
  // A key through the display server, done once its release and those of
  // the modifiers held with it have come.
  void Type(int key, int modifiers = wxMOD_NONE) {
    CInputFilter input;
    wxUIActionSimulator().Char(key, modifiers);
    int releases = 1;
    for (int modifier : {wxMOD_SHIFT, wxMOD_CONTROL, wxMOD_ALT}) releases += (modifiers & modifier) != 0;
    EXPECT_TRUE(PumpUntil([&] { return input.keyUps >= releases; })) << "the key " << key << " did not arrive";
  }
  // Text typed into a search box, then Enter when asked.
  void TypeInto(wxSearchCtrl* box, const char* text, bool enter) {
    box->ChangeValue("");
    FocusOn(box);
    if (*text != '\0') wxUIActionSimulator().Text(text);
    ASSERT_TRUE(PumpUntil([&] { return box->GetValue() == text; })) << box->GetValue();
    if (enter) Type(WXK_RETURN);
  }

  CLevelObjectsWindow* mPane = nullptr;
  ObjectsExplorerTree* mTree = nullptr;
  int mRightClicks = 0;
};

TEST_F(LevelObjectTreeGui, TheTreeMirrorsTheLoadedLevelWithItsLookAndStates) {
  if (!OpenSample()) return;
  std::vector<CLevelObject*> objects;
  mLevel.GetAllObjects(objects, nullptr);
  ASSERT_EQ(objects.size(), 23u);
  for (CLevelObject* object : objects) {
    const wxTreeItemId item = mTree->FindItemByObject(mTree->GetRootItem(), object);
    ASSERT_TRUE(item.IsOk()) << object->GetName();
    EXPECT_EQ(mTree->GetItemObject(mTree->GetItemParent(item)), object->GetParent());
    EXPECT_EQ(mTree->GetItemText(item), object->GetName());
    EXPECT_EQ(mTree->GetItemState(item), 1) << object->GetName();
    const bool container = object->AllowsChildren();
    EXPECT_EQ(mTree->GetItemImage(item, wxTreeItemIcon_Normal), container ? 2 : 0);
    EXPECT_EQ(mTree->GetItemImage(item, wxTreeItemIcon_Selected), container ? 3 : 1);
    if (container) {
      EXPECT_EQ(mTree->GetItemImage(item, wxTreeItemIcon_Expanded), 4);
    }
  }
  EXPECT_EQ(RootIds(), (std::vector<int>{kDocks, kPeople, kGull, kLantern, kLighthouse, kPatrol, kTrigger,
                                         kHorn, kBakedQuay, kBakedLantern, kShipArrival}));
  EXPECT_EQ(ChildIds(kStack), (std::vector<int>{kCrate, kBarrel}));
  EXPECT_EQ(ChildIds(kShipArrival), (std::vector<int>{1021, 1022}));
  const wxTreeItemId root = mTree->GetRootItem();
  EXPECT_TRUE(mTree->IsExpanded(root));
  // The root's template "HarbourRoot" asks for bold navy, the guard's for red.
  EXPECT_TRUE(mTree->IsBold(root));
  EXPECT_EQ(mTree->GetItemTextColour(root), wxColour(0, 0, 128, 255));
  EXPECT_EQ(mTree->GetItemTextColour(Item(kGuard)), wxColour(128, 0, 0, 255));
  EXPECT_FALSE(mTree->IsBold(Item(kGuard)));
  // Frozen objects show grey, and back when unfrozen; the parent's freeze
  // reaches the children.
  Select({kStack});
  Command(ObjectsExplorerTree::kMenuFreeze);
  for (int id : {kStack, kCrate, kBarrel}) {
    EXPECT_TRUE(Object(id)->IsFrozen());
    EXPECT_EQ(mTree->GetItemTextColour(Item(id)), wxColour(128, 128, 128, 255));
  }
  Command(ObjectsExplorerTree::kMenuUnfreeze);
  EXPECT_EQ(mTree->GetItemTextColour(Item(kCrate)), wxColour(0, 0, 0, 255));
  // A name changed elsewhere shows in the item.
  Object(kQuay)->SetObjectName("Pier", true, false);
  EXPECT_EQ(mTree->GetItemText(Item(kQuay)), "1001_Pier");
}

// Filtering and clearing the filter make the items anew: the objects are
// found at the items shown afterwards.
TEST_F(LevelObjectTreeGui, ObjectsAreFoundAtTheItemsShownAfterAFilterAndItsClearing) {
  if (!OpenSample()) return;
  std::vector<CLevelObject*> objects;
  mLevel.GetAllObjects(objects, nullptr);
  CLevelObject* crate = mLevel.GetObjectById(kCrate);
  ASSERT_NE(crate, nullptr);
  mTree->SetFilter(crate->GetName());
  ASSERT_TRUE(mTree->IsFilterActive());
  const wxTreeItemId shown = mTree->FindItemByObject(mTree->GetRootItem(), crate);
  ASSERT_TRUE(shown.IsOk());
  EXPECT_EQ(mTree->GetItemObject(shown), crate);
  EXPECT_EQ(mTree->GetItemText(shown), crate->GetName());

  mTree->SetFilter(wxEmptyString);
  EXPECT_FALSE(mTree->IsFilterActive());
  for (CLevelObject* object : objects) {
    const wxTreeItemId item = mTree->FindItemByObject(mTree->GetRootItem(), object);
    ASSERT_TRUE(item.IsOk()) << object->GetName();
    EXPECT_EQ(mTree->GetItemObject(item), object);
    EXPECT_EQ(mTree->GetItemObject(mTree->GetItemParent(item)), object->GetParent());
  }
}

TEST_F(LevelObjectTreeGui, ThePaneFiltersOnEnterOrCancelAndKeepsTheSelection) {
  if (!OpenSample()) return;
  EXPECT_EQ(mWindow->FindWindow(6234), mTree);
  EXPECT_EQ(mWindow->FindWindow(6255), mPane->GetNameFilter());
  EXPECT_EQ(mWindow->FindWindow(6256), mPane->GetTemplateFilter());
  for (int tool : {6259, 6260, 6261}) EXPECT_NE(mPane->GetToolBar()->FindById(tool), nullptr) << tool;
  EXPECT_LT(mPane->GetTemplateFilter()->GetScreenRect().y, mPane->GetNameFilter()->GetScreenRect().y);
  const std::string whole = Shape();

  // Typing alone changes nothing.
  TypeInto(mPane->GetNameFilter(), "crate", false);
  EXPECT_EQ(Shape(), whole);

  ClickLabel(Item(kCrate));
  mTree->SelectItem(Item(kQuay), true);
  ASSERT_EQ(SelectedIds(), (std::vector<int>{kQuay, kCrate}));
  FocusOn(mPane->GetNameFilter());
  Type(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return Shape() != whole; }));
  EXPECT_EQ(Shape(),
            "Root(1000_Docks(1002_Stack01(1003_Crate01)),1014_BakedQuay(1016_BakedCrate01,1017_BakedCrate02,"
            "1018_BakedCrate03))");
  // The crate is selected again; the quay, filtered out, is not.
  EXPECT_EQ(TreeSelectedIds(), (std::vector<int>{kCrate}));
  EXPECT_EQ(SelectedIds(), (std::vector<int>{kCrate}));
  // Every remaining item is expanded while a filter is given.
  EXPECT_TRUE(mTree->IsExpanded(Item(kStack)));
  SaveScreenshot(mWindow, "LevelObjectsPane_filtered.png");

  // Enter in the box that holds text; the cancel buttons empty both.
  const auto cancel = [](wxSearchCtrl* box) {
    wxCommandEvent event(wxEVT_SEARCHCTRL_CANCEL_BTN, box->GetId());
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
  };
  const struct {
    const char* name;
    const char* templ;
    const char* shape;
  } cases[] = {
      {"", "", nullptr},
      {"", "guard", "Root(1005_People(1006_GateGuard))"},
      // A group has no template: with a template filter it stays only for a
      // descendant that passes both filters.
      {"docks", "", "Root(1000_Docks)"},
      {"docks", "quay", "Root"},
      {"10", "quay", "Root(1000_Docks(1001_MainQuay),1014_BakedQuay(1015_BakedQuay01))"},
      {"nothing", "", "Root"},
  };
  for (const auto& c : cases) {
    if (*c.name != '\0') {
      mPane->GetTemplateFilter()->ChangeValue(c.templ);
      TypeInto(mPane->GetNameFilter(), c.name, true);
    } else if (*c.templ != '\0') {
      mPane->GetNameFilter()->ChangeValue("");
      TypeInto(mPane->GetTemplateFilter(), c.templ, true);
    } else {
      cancel(mPane->GetNameFilter());
      cancel(mPane->GetTemplateFilter());
    }
    const std::string expected = c.shape ? c.shape : whole;
    EXPECT_TRUE(PumpUntil([&] { return Shape() == expected; })) << c.name << "/" << c.templ << ": " << Shape();
  }

  // The name box's cancel button clears that box only.
  mPane->GetTemplateFilter()->ChangeValue("guard");
  mPane->GetNameFilter()->ChangeValue("zzz");
  cancel(mPane->GetNameFilter());
  EXPECT_EQ(mPane->GetNameFilter()->GetValue(), "");
  EXPECT_EQ(mPane->GetTemplateFilter()->GetValue(), "guard");
  EXPECT_EQ(Shape(), "Root(1005_People(1006_GateGuard))");
}

TEST_F(LevelObjectTreeGui, SortToolsOrderByIdAndNameAndReverseTwiceRestores) {
  if (!OpenSample()) return;
  CLevelObject::SetDisplayNameFirst(true);
  const auto tool = [this](int id) {
    wxCommandEvent click(wxEVT_TOOL, id);
    click.SetEventObject(mPane->GetToolBar());
    mPane->GetToolBar()->GetEventHandler()->ProcessEvent(click);
  };
  const std::vector<int> byId{kDocks,  kPeople,  kGull, kLantern,   kLighthouse,  kPatrol,
                              kTrigger, kHorn,   kBakedQuay, kBakedLantern, kShipArrival};
  // Names by character codes: capitals before small letters.
  // "BakedQuayLantern" goes before "BakedQuay_1014": 'L' before '_'.
  const std::vector<int> byName{kBakedLantern, kBakedQuay, kDocks,  kTrigger, kGull,        kHorn,
                                kLighthouse,   kPatrol,    kPeople, kLantern, kShipArrival};
  const auto reversed = [](std::vector<int> ids) {
    std::reverse(ids.begin(), ids.end());
    return ids;
  };
  tool(6260);
  EXPECT_EQ(mTree->GetItemText(Item(kDocks)), "Docks_1000");
  EXPECT_EQ(RootIds(), byName);
  tool(6261);
  EXPECT_EQ(RootIds(), reversed(byName));
  SaveScreenshot(mWindow, "LevelObjectsPane_sorted.png");
  tool(6261);
  EXPECT_EQ(RootIds(), byName);
  tool(6259);
  EXPECT_EQ(RootIds(), byId);
  // Choosing a key keeps the reverse order.
  tool(6261);
  tool(6260);
  EXPECT_EQ(RootIds(), reversed(byName));
  tool(6259);
  EXPECT_EQ(RootIds(), reversed(byId));
}

TEST_F(LevelObjectTreeGui, AThousandShuffledIdsSortStrictly) {
  if (!OpenSample()) return;
  std::vector<int> ids(1000);
  std::iota(ids.begin(), ids.end(), 5000);
  std::shuffle(ids.begin(), ids.end(), std::mt19937(79));
  CLevelObject* group = mLevel.CreateObject(Object(kPeople), nullptr);
  for (int id : ids) mLevel.CreateObject(group, nullptr)->SetId(id);
  mTree->ShowLevel();
  for (bool reverse : {false, true}) {
    if (reverse) mTree->ToggleReverseSort();
    mTree->SortBy(mTree->GetRootItem(), false);
    const std::vector<int> sorted = ChildIds(mTree->FindItemByObject(mTree->GetRootItem(), group));
    ASSERT_EQ(sorted.size(), 1000u);
    for (size_t i = 1; i < sorted.size(); ++i)
      ASSERT_TRUE(reverse ? sorted[i - 1] > sorted[i] : sorted[i - 1] < sorted[i]) << i;
  }
}

// A refill puts every item's children in the order of the sort key and
// direction in force, whether the level holds them in that order already
// or not: by id, or by name in character codes, forward or reversed.
TEST_F(LevelObjectTreeGui, ARefillOrdersEveryItemsChildrenByTheSortInForce) {
  if (!OpenSample()) return;
  CLevelObject* ordered = mLevel.CreateObject(Object(kPeople), nullptr);
  CLevelObject* shuffled = mLevel.CreateObject(Object(kPeople), nullptr);
  std::vector<int> ids(20);
  std::iota(ids.begin(), ids.end(), 7000);
  const char* names[] = {"b", "B", "a", "ab", "Z", "_", "aa", "0", "ba", "Ab"};
  for (int id : ids) {
    CLevelObject* object = mLevel.CreateObject(ordered, nullptr);
    object->SetId(id - 1000);
    object->SetObjectName(names[id % 10], true, false);
  }
  std::shuffle(ids.begin(), ids.end(), std::mt19937(97));
  for (int id : ids) {
    CLevelObject* object = mLevel.CreateObject(shuffled, nullptr);
    object->SetId(id);
    object->SetObjectName(names[id % 10], true, false);
  }
  const struct {
    bool byName;
    bool reverse;
  } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  for (const auto& c : cases) {
    mTree->SortBy(mTree->GetRootItem(), c.byName);
    if (mTree->IsReverseSort() != c.reverse) mTree->ToggleReverseSort();
    mTree->ShowLevel();
    for (const CLevelObject* parent : {Object(kPeople), ordered, shuffled}) {
      const wxTreeItemId item = mTree->FindItemByObject(mTree->GetRootItem(), parent);
      ASSERT_TRUE(item.IsOk());
      std::vector<const CLevelObject*> want(parent->GetChildren().begin(), parent->GetChildren().end());
      std::sort(want.begin(), want.end(), [&](const CLevelObject* a, const CLevelObject* b) {
        const bool before = c.byName ? a->GetName().compare(b->GetName()) < 0 : a->GetId() < b->GetId();
        const bool after = c.byName ? b->GetName().compare(a->GetName()) < 0 : b->GetId() < a->GetId();
        return c.reverse ? after : before;
      });
      std::vector<const CLevelObject*> got;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = mTree->GetFirstChild(item, cookie); child.IsOk();
           child = mTree->GetNextChild(item, cookie))
        got.push_back(mTree->GetItemObject(child));
      EXPECT_EQ(got, want) << "by name " << c.byName << ", reversed " << c.reverse << ": "
                           << parent->GetName().utf8_string();
    }
  }
}

TEST_F(LevelObjectTreeGui, CheckBoxesHideAndShowWholeSubtrees) {
  if (!OpenSample()) return;
  ClickCheck(Item(kMerchant));
  EXPECT_EQ(mTree->GetItemState(Item(kMerchant)), 0);
  EXPECT_FALSE(Object(kMerchant)->IsUserVisible());
  ClickCheck(Item(kPeople));
  EXPECT_EQ(mTree->GetItemState(Item(kPeople)), 0);
  // Shown by the user, hidden by the group: grey.
  EXPECT_EQ(mTree->GetItemState(Item(kGuard)), 2);
  EXPECT_TRUE(Object(kGuard)->IsUserVisible());
  EXPECT_FALSE(Object(kGuard)->IsVisible());
  EXPECT_EQ(mTree->GetItemState(Item(kMerchant)), 0);
  ClickCheck(Item(kPeople));
  EXPECT_EQ(mTree->GetItemState(Item(kGuard)), 1);
  EXPECT_TRUE(Object(kGuard)->IsVisible());
  EXPECT_EQ(mTree->GetItemState(Item(kMerchant)), 0);
  // The hide and show menu entries do the same without touching the
  // children's own flags; HideAll sets them.
  Select({kPeople});
  Command(ObjectsExplorerTree::kMenuHideAll);
  EXPECT_FALSE(Object(kGuard)->IsUserVisible());
  Command(ObjectsExplorerTree::kMenuShow);
  EXPECT_EQ(mTree->GetItemState(Item(kGuard)), 0);
  Command(ObjectsExplorerTree::kMenuShowAll);
  EXPECT_EQ(mTree->GetItemState(Item(kMerchant)), 1);
  // Each click is an undo record: undoing hides the group again.
  ClickCheck(Item(kPeople));
  EXPECT_TRUE(mUndo.Undo());
  EXPECT_EQ(mTree->GetItemState(Item(kPeople)), 1);
}

// After each way of changing visibility, every object's flag, its scene
// node (shown, and placed where the object is once visible) and its item's
// check agree with the rule: an object is visible when
// its user flag, its parent and its template's display all allow it; the
// check is 0 for a user-hidden object, 2 for one hidden by its parent or
// template, 1 otherwise. The sample nests four deep (docks, quay, stack,
// crate), and the steps mix user flags set below a group with hides, shows
// and refills above it, filtered and not.
TEST_F(LevelObjectTreeGui, EveryObjectNodeAndCheckFollowTheVisibilityRule) {
  if (!OpenSample()) return;
  std::vector<CLevelObject*> objects;
  mLevel.GetAllObjects(objects, nullptr);
  ASSERT_EQ(objects.size(), 23u);
  const auto expectRule = [&](const char* step) {
    objects.clear();
    mLevel.GetAllObjects(objects, nullptr);
    // Up the parents, the level's root included.
    const auto ruleVisible = [](const CLevelObject* object) {
      for (; object != nullptr; object = object->GetParent())
        if (!object->IsUserVisible() || !object->IsTemplateShown()) return false;
      return true;
    };
    for (const CLevelObject* object : objects) {
      const bool want = ruleVisible(object);
      EXPECT_EQ(object->IsVisible(), want) << step << ": " << object->GetName();
      const wxTreeItemId item = mTree->FindItemByObject(mTree->GetRootItem(), object);
      if (!item.IsOk()) continue;
      if (const orvane::scene::ISceneNode* node = object->GetSceneNode()) {
        EXPECT_EQ(node->isVisible(), want) << step << ": " << object->GetName();
        if (want) {
          EXPECT_EQ(node->getPosition(), object->GetPosition()) << step << ": " << object->GetName();
        }
      }
      if (object->GetParent() == nullptr) continue;
      EXPECT_EQ(mTree->GetItemState(item), object->IsUserVisible() ? (want ? 1 : 2) : 0)
          << step << ": " << object->GetName();
    }
  };
  expectRule("loaded");
  int withNodes = 0;
  for (const CLevelObject* object : objects) withNodes += object->GetSceneNode() != nullptr ? 1 : 0;
  EXPECT_GE(withNodes, 3);

  const struct {
    const char* step;
    std::function<void()> act;
  } steps[] = {
      {"crate hidden by its own flag, then a refill",
       [&] {
         Object(kCrate)->SetVisible(false, true);
         mTree->ShowLevel();
       }},
      {"docks hidden by its check", [&] { ClickCheck(Item(kDocks)); }},
      {"docks shown by its check", [&] { ClickCheck(Item(kDocks)); }},
      {"quay and everything below hidden",
       [&] {
         Select({kQuay});
         Command(ObjectsExplorerTree::kMenuHideAll);
       }},
      {"quay alone shown", [&] { Command(ObjectsExplorerTree::kMenuShow); }},
      {"the show undone", [&] { EXPECT_TRUE(mUndo.Undo()); }},
      {"everything below quay shown", [&] { Command(ObjectsExplorerTree::kMenuShowAll); }},
      {"filtered on barrel, docks hidden",
       [&] {
         mTree->SetFilter("barrel");
         ClickCheck(Item(kDocks));
       }},
      {"docks shown, the filter cleared",
       [&] {
         ClickCheck(Item(kDocks));
         mTree->SetFilter(wxString());
       }},
      {"people hidden, then a refill",
       [&] {
         ClickCheck(Item(kPeople));
         mTree->ShowLevel();
       }},
      // Made below a hidden group, outside the tree: only the refill's
      // walk gives it the group's visibility.
      {"a new object below hidden people, then a refill",
       [&] {
         mLevel.CreateObject(Object(kPeople), nullptr);
         mTree->ShowLevel();
       }},
      // Nodes moved behind their objects' backs: a visible object's node
      // takes the object's place again when the refill shows it.
      {"people shown, then a refill",
       [&] {
         for (CLevelObject* object : objects)
           if (orvane::scene::ISceneNode* node = object->GetSceneNode())
             node->setPosition(object->GetPosition() + orvane::core::vector3df(5.0f, 0.0f, 0.0f));
         ClickCheck(Item(kPeople));
         mTree->ShowLevel();
       }},
  };
  for (const auto& step : steps) {
    step.act();
    expectRule(step.step);
  }
}

// The window saved as the screenshot file and read back; not Ok when the
// file could not be made.
wxImage LevelObjectTreeGuiSavedShot(wxTopLevelWindow* window, const std::string& file) {
  SaveScreenshot(window, file);
  return wxImage((tfs::path(platform::files::GetExecutableFolder()) / "screenshots" / file).string(),
                 wxBITMAP_TYPE_PNG);
}

// What the display shows at an item's check box: the index of the tree's
// state image drawn there (over the tree's background), or -1 when none
// is. Positions come from the tree's own hit test; the image is searched a
// few pixels around them.
int LevelObjectTreeGuiShownCheck(wxTreeCtrl* tree, const wxImage& shot, const wxPoint& shotOrigin, const wxTreeItemId& item) {
  wxRect row;
  if (!tree->GetBoundingRect(item, row, false)) return -1;
  const int y = row.y + row.height / 2;
  int left = -1;
  for (int x = 0; x < tree->GetClientSize().x && left < 0; ++x) {
    int flags = 0;
    if (tree->HitTest(wxPoint(x, y), flags) == item && (flags & wxTREE_HITTEST_ONITEMSTATEICON)) left = x;
  }
  const wxImageList* states = tree->GetStateImageList();
  if (left < 0 || states == nullptr) return -1;
  const wxColour back = tree->GetBackgroundColour();
  int best = -1;
  double bestDistance = 12;
  for (int state = 0; state < states->GetImageCount(); ++state) {
    const wxImage icon = states->GetBitmap(state).ConvertToImage();
    const int top = y - icon.GetHeight() / 2;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        const wxPoint at = tree->ClientToScreen(wxPoint(left + dx, top + dy)) - shotOrigin;
        if (at.x < 0 || at.y < 0 || at.x + icon.GetWidth() > shot.GetWidth() ||
            at.y + icon.GetHeight() > shot.GetHeight())
          continue;
        double sum = 0;
        for (int py = 0; py < icon.GetHeight(); ++py)
          for (int px = 0; px < icon.GetWidth(); ++px) {
            double alpha = icon.HasAlpha() ? icon.GetAlpha(px, py) / 255.0 : 1.0;
            if (icon.HasMask() && icon.IsTransparent(px, py)) alpha = 0;
            const auto blend = [&](unsigned char fore, unsigned char behind) {
              return alpha * fore + (1 - alpha) * behind;
            };
            sum += std::abs(blend(icon.GetRed(px, py), back.Red()) - shot.GetRed(at.x + px, at.y + py)) +
                   std::abs(blend(icon.GetGreen(px, py), back.Green()) - shot.GetGreen(at.x + px, at.y + py)) +
                   std::abs(blend(icon.GetBlue(px, py), back.Blue()) - shot.GetBlue(at.x + px, at.y + py));
          }
        const double distance = sum / (3.0 * icon.GetWidth() * icon.GetHeight());
        if (distance < bestDistance) {
          bestDistance = distance;
          best = state;
        }
      }
  }
  return best;
}

// The items of objects below a collapsed item take their check states and
// images while they cannot be seen; the tree answers them all the same, and
// once an expansion (a click on the item's button) shows them, the display
// shows each item's own check image and a click on it still toggles it.
TEST_F(LevelObjectTreeGui, ChecksOfItemsBelowCollapsedOnesAnswerAndShowTheirStates) {
  if (!OpenSample()) return;
  CLevelObject* root = mLevel.GetRoot();
  CLevelObject* shown = mLevel.CreateObject(root, nullptr);
  CLevelObject* hidden = mLevel.CreateObject(root, nullptr);
  std::vector<CLevelObject*> shownChildren;
  std::vector<CLevelObject*> hiddenChildren;
  for (int i = 0; i < 3; ++i) shownChildren.push_back(mLevel.CreateObject(shown, nullptr));
  for (int i = 0; i < 2; ++i) hiddenChildren.push_back(mLevel.CreateObject(hidden, nullptr));
  shownChildren[1]->SetVisible(false, true);
  hidden->SetVisible(false, true);
  hiddenChildren[1]->SetVisible(false, true);
  for (int id : {kDocks, kPeople, kBakedQuay}) Object(id)->SetExpanded(false);
  shown->SetExpanded(false);
  hidden->SetExpanded(false);
  mTree->ShowLevel();
  const auto item = [this](const CLevelObject* object) { return Item(object->GetId()); };
  ASSERT_FALSE(mTree->IsExpanded(item(shown)));
  ASSERT_FALSE(mTree->IsExpanded(item(hidden)));

  // A user-hidden object is unchecked (0); a shown object below a hidden
  // group greyed (2); the rest checked (1).
  struct SCase {
    const CLevelObject* object;
    int state;
  };
  std::vector<SCase> cases = {{shown, 1},
                              {shownChildren[0], 1},
                              {shownChildren[1], 0},
                              {shownChildren[2], 1},
                              {hidden, 0},
                              {hiddenChildren[0], 2},
                              {hiddenChildren[1], 0}};
  const auto expectAnswers = [&](const char* when) {
    for (const SCase& each : cases) {
      const wxTreeItemId at = item(each.object);
      EXPECT_EQ(mTree->GetItemState(at), each.state) << when << " " << each.object->GetName();
      const bool container = each.object->AllowsChildren();
      EXPECT_EQ(mTree->GetItemImage(at, wxTreeItemIcon_Normal), container ? 2 : 0) << when;
      EXPECT_EQ(mTree->GetItemImage(at, wxTreeItemIcon_Selected), container ? 3 : 1) << when;
      if (container) {
        EXPECT_EQ(mTree->GetItemImage(at, wxTreeItemIcon_Expanded), 4) << when;
      }
    }
  };
  expectAnswers("collapsed");

  // Each group opened by a click on its button.
  for (const CLevelObject* group : {shown, hidden}) {
    // Scrolled into view, the window raised and painted before the display
    // server's click, which finds the button where the window shows it.
    mTree->EnsureVisible(item(group));
    SaveScreenshot(mWindow, "LevelObjectsPane_beforeExpand.png");
    const wxPoint label = LabelPoint(item(group));
    int button = -1;
    for (int x = 0; x < label.x && button < 0; ++x) {
      int flags = 0;
      if (mTree->HitTest(wxPoint(x, label.y), flags) == item(group) && (flags & wxTREE_HITTEST_ONITEMBUTTON))
        button = x;
    }
    ASSERT_GE(button, 0) << "no button left of " << group->GetName();
    ClickAt(wxPoint(button + 2, label.y));
    ASSERT_TRUE(PumpUntil([&] { return mTree->IsExpanded(item(group)); })) << group->GetName();
  }
  expectAnswers("expanded");

  // The pane alone in the window, tall enough for every row.
  wxAuiManager* panes = wxAuiManager::GetManager(mPane);
  ASSERT_NE(panes, nullptr);
  panes->MaximizePane(panes->GetPane(mPane));
  panes->Update();
  const auto expectShown = [&](const std::string& file) {
    mTree->UnselectAll();
    for (const SCase& each : cases) mTree->EnsureVisible(item(each.object));
    const wxImage shot = LevelObjectTreeGuiSavedShot(mWindow, file);
    ASSERT_TRUE(shot.IsOk());
    for (const SCase& each : cases)
      EXPECT_EQ(LevelObjectTreeGuiShownCheck(mTree, shot, mWindow->GetScreenRect().GetTopLeft(), item(each.object)), each.state)
          << file << " " << each.object->GetName();
  };
  expectShown("LevelObjectTree_checksShownByExpansion.png");

  // Clicks on the check boxes: the first child hides; the hidden group
  // shows, its shown child turning checked and its user-hidden one staying
  // unchecked.
  ClickCheck(item(shownChildren[0]));
  EXPECT_FALSE(shownChildren[0]->IsUserVisible());
  ClickCheck(item(hidden));
  EXPECT_TRUE(hidden->IsUserVisible());
  EXPECT_TRUE(hiddenChildren[0]->IsVisible());
  cases[1].state = 0;
  cases[4].state = 1;
  cases[5].state = 1;
  expectAnswers("clicked");
  expectShown("LevelObjectTree_checksClicked.png");
}

// The colour a label is drawn in, as a screenshot shows it: the pixel of
// the label's text farthest from the tree's background, where a glyph
// covers the pixel wholly.
wxColour LevelObjectTreeGuiLabelInk(wxTreeCtrl* tree, const wxImage& shot, const wxPoint& shotOrigin,
                                    const wxTreeItemId& item) {
  wxRect text;
  if (!tree->GetBoundingRect(item, text, true)) return wxColour();
  const wxColour back = tree->GetBackgroundColour();
  wxColour ink;
  int farthest = -1;
  for (int y = text.GetTop(); y <= text.GetBottom(); ++y)
    for (int x = text.GetLeft(); x <= text.GetRight(); ++x) {
      const wxPoint at = tree->ClientToScreen(wxPoint(x, y)) - shotOrigin;
      if (at.x < 0 || at.y < 0 || at.x >= shot.GetWidth() || at.y >= shot.GetHeight()) continue;
      const int red = shot.GetRed(at.x, at.y), green = shot.GetGreen(at.x, at.y), blue = shot.GetBlue(at.x, at.y);
      const int distance = (red - back.Red()) * (red - back.Red()) + (green - back.Green()) * (green - back.Green()) +
                           (blue - back.Blue()) * (blue - back.Blue());
      if (distance > farthest) {
        farthest = distance;
        ink = wxColour(static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                       static_cast<unsigned char>(blue));
      }
    }
  return ink;
}

// Labels are drawn in their items' colours: black for objects whose
// template asks for black, the template's colour otherwise, grey while
// frozen and black again once unfrozen.
TEST_F(LevelObjectTreeGui, LabelsAreDrawnInTheirColours) {
  if (!OpenSample()) return;
  wxAuiManager* panes = wxAuiManager::GetManager(mPane);
  ASSERT_NE(panes, nullptr);
  panes->MaximizePane(panes->GetPane(mPane));
  panes->Update();
  const wxColour black(0, 0, 0), grey(128, 128, 128), red(128, 0, 0), navy(0, 0, 128);
  struct SCase {
    int id;  // 0: the root item
    wxColour colour;
  };
  const auto itemOf = [&](int id) { return id == 0 ? mTree->GetRootItem() : Item(id); };
  const auto expectDrawn = [&](const std::vector<SCase>& cases, const std::string& file) {
    mTree->UnselectAll();
    for (const SCase& each : cases) mTree->EnsureVisible(itemOf(each.id));
    const wxImage shot = LevelObjectTreeGuiSavedShot(mWindow, file);
    ASSERT_TRUE(shot.IsOk());
    for (const SCase& each : cases) {
      const wxColour ink = LevelObjectTreeGuiLabelInk(mTree, shot, mWindow->GetScreenRect().GetTopLeft(),
                                                      itemOf(each.id));
      ASSERT_TRUE(ink.IsOk()) << file << " " << each.id;
      EXPECT_NEAR(ink.Red(), each.colour.Red(), 40) << file << " " << each.id;
      EXPECT_NEAR(ink.Green(), each.colour.Green(), 40) << file << " " << each.id;
      EXPECT_NEAR(ink.Blue(), each.colour.Blue(), 40) << file << " " << each.id;
    }
  };
  expectDrawn({{0, navy}, {kGuard, red}, {kMerchant, black}, {kStack, black}, {kCrate, black}, {kBarrel, black}},
              "LevelObjectTree_labelColours.png");
  mTree->SetFrozenRecursive(Item(kStack), true);
  expectDrawn({{kStack, grey}, {kCrate, grey}, {kBarrel, grey}, {kMerchant, black}},
              "LevelObjectTree_labelColoursFrozen.png");
  mTree->SetFrozenRecursive(Item(kStack), false);
  expectDrawn({{kStack, black}, {kCrate, black}, {kBarrel, black}}, "LevelObjectTree_labelColoursUnfrozen.png");
}

// Selecting an object in each of many collapsed groups expands them all;
// every row then answers its check state, and each one scrolled into view
// is drawn with its own check image.
TEST_F(LevelObjectTreeGui, RowsShownBySelectingInCollapsedGroupsDrawTheirChecksWhenScrolledTo) {
  if (!OpenSample()) return;
  CLevelObject* root = mLevel.GetRoot();
  struct SCase {
    const CLevelObject* object;
    int state;
  };
  std::vector<SCase> cases;
  std::vector<CLevelObject*> picked;
  constexpr int kGroups = 16;
  for (int g = 0; g < kGroups; ++g) {
    CLevelObject* group = mLevel.CreateObject(root, nullptr);
    std::vector<CLevelObject*> children;
    for (int i = 0; i < 3; ++i) children.push_back(mLevel.CreateObject(group, nullptr));
    children[1]->SetVisible(false, true);
    // Every third group is hidden: its shown children are greyed.
    const bool groupHidden = g % 3 == 2;
    if (groupHidden) group->SetVisible(false, true);
    group->SetExpanded(false);
    cases.push_back({group, groupHidden ? 0 : 1});
    cases.push_back({children[0], groupHidden ? 2 : 1});
    cases.push_back({children[1], 0});
    cases.push_back({children[2], groupHidden ? 2 : 1});
    picked.push_back(children[2]);
  }
  for (int id : {kDocks, kPeople, kBakedQuay}) Object(id)->SetExpanded(false);
  mTree->ShowLevel();
  const auto item = [this](const CLevelObject* object) { return Item(object->GetId()); };
  for (CLevelObject* object : picked) mTree->SelectObjectItem(object);
  for (const SCase& each : cases) {
    ASSERT_TRUE(mTree->IsExpanded(mTree->GetItemParent(item(each.object)))) << each.object->GetName();
    EXPECT_EQ(mTree->GetItemState(item(each.object)), each.state) << each.object->GetName();
  }

  // The pane alone in the window still shows a part of the rows: each row
  // not yet seen is scrolled to, and every row then inside the client area
  // is looked at.
  wxAuiManager* panes = wxAuiManager::GetManager(mPane);
  ASSERT_NE(panes, nullptr);
  panes->MaximizePane(panes->GetPane(mPane));
  panes->Update();
  const auto inside = [this](const wxTreeItemId& at) {
    wxRect row;
    return mTree->GetBoundingRect(at, row, false) && row.GetTop() >= 0 && row.GetBottom() < mTree->GetClientSize().y;
  };
  // The idle time lays the rows out and scrolls to the last selected one.
  ASSERT_TRUE(PumpUntil([&] { return inside(item(picked.back())); }));
  // The rows shown there, then those at the top, each drawn with its own
  // check image.
  const auto expectShown = [&](const std::string& file) {
    const wxImage shot = LevelObjectTreeGuiSavedShot(mWindow, file);
    ASSERT_TRUE(shot.IsOk());
    for (const SCase& each : cases) {
      if (!inside(item(each.object))) continue;
      EXPECT_EQ(LevelObjectTreeGuiShownCheck(mTree, shot, mWindow->GetScreenRect().GetTopLeft(), item(each.object)),
                each.state)
          << file << " " << each.object->GetName();
    }
  };
  expectShown("LevelObjectTree_checksShownBySelectionLast.png");
  mTree->ScrollTo(item(cases.front().object));
  ASSERT_TRUE(PumpUntil([&] { return inside(item(cases.front().object)); }));
  // More rows than the pane shows at once.
  ASSERT_FALSE(inside(item(picked.back())));
  expectShown("LevelObjectTree_checksShownBySelectionFirst.png");
}

TEST_F(LevelObjectTreeGui, TheSelectionGoesToTheEditorAndComesBack) {
  if (!OpenSample()) return;
  // The root enters the selection pass but leaves no undo record.
  const uint32_t before = mUndo.GetWritePosition();
  ClickLabel(mTree->GetRootItem());
  EXPECT_EQ(TreeSelectedIds(), (std::vector<int>{0}));
  EXPECT_EQ(mUndo.GetWritePosition(), before);

  ClickLabel(Item(kQuay));
  EXPECT_EQ(SelectedIds(), (std::vector<int>{kQuay}));
  // A frozen object's item is selected with its record, but the object
  // stays out of the editor's selection.
  Object(kLighthouse)->SetFrozen(true);
  const uint32_t beforeFrozen = mUndo.GetWritePosition();
  ClickLabel(Item(kLighthouse));
  EXPECT_NE(mUndo.GetWritePosition(), beforeFrozen);
  EXPECT_TRUE(SelectedIds().empty());
  // Undo replays the selection records.
  EXPECT_TRUE(mUndo.Undo());
  EXPECT_EQ(TreeSelectedIds(), (std::vector<int>{kQuay}));

  // The editor's selection emptied elsewhere empties the tree's.
  mLevel.SelectObject(Object(kGuard));
  EXPECT_FALSE(TreeSelectedIds().empty());
  mSelection.ClearSelection();
  EXPECT_TRUE(TreeSelectedIds().empty());
}

TEST_F(LevelObjectTreeGui, TheContextMenuFollowsTheClickedItemAndTheSelection) {
  if (!OpenSample()) return;
  const int S = 0;  // a separator
  const struct {
    std::vector<int> selected;
    int clicked;
    std::vector<int> entries;
  } cases[] = {
      {{0}, 0, {6235, 6236, 6251, S, 6237}},
      {{kQuay}, kQuay, {6235, 6236, 6251, S, 6237, S, 6238, S, 6239, S, S, 6244, 6245}},
      {{kDocks},
       kDocks,
       {6235, 6236, 6251, S, 6237, S, 6238, S, 6239, S, S, 6241, 6243, S, 6246, 6247, S, 6250, S, 6244, 6245}},
      {{kQuay, kGuard}, kQuay, {6238, S, 6239, S, S, 6240, 6242, S, 6241, 6243, S, 6246, 6247, S, 6244, 6245}},
      {{kDocks, kGuard},
       kDocks,
       {6238, S, 6239, S, S, 6240, 6242, S, 6241, 6243, S, 6246, 6247, S, 6250, S, 6244, 6245}},
  };
  for (const auto& c : cases) {
    mTree->UnselectAll();
    for (int id : c.selected) mTree->SelectItem(id == 0 ? mTree->GetRootItem() : Item(id), true);
    wxMenu* menu = mTree->BuildItemMenu(c.clicked == 0 ? mTree->GetRootItem() : Item(c.clicked));
    std::vector<int> entries;
    for (const wxMenuItem* entry : menu->GetMenuItems()) entries.push_back(entry->IsSeparator() ? S : entry->GetId());
    EXPECT_EQ(entries, c.entries) << c.clicked;
    if (wxMenuItem* hide = menu->FindItem(6240)) {
      EXPECT_EQ(hide->GetItemLabel(), "&Hide");
    }
    delete menu;
  }
}

// Whether the control's slow-click rename is waiting for its timer. The
// timer is the generic tree's own; a pointer to the member, named through a
// class derived from it, reads it on any tree.
struct LevelObjectTreeGuiRenameTimer : wxTreeCtrl {
  static bool Pending(const wxTreeCtrl& tree) {
    constexpr wxTimer* wxGenericTreeCtrl::*timer = &LevelObjectTreeGuiRenameTimer::m_renameTimer;
    return tree.*timer != nullptr && (tree.*timer)->IsRunning();
  }
  // Restarts a pending rename's timer with a delay no key's trip through the
  // X server can outlast, however loaded the machine: the rename stays
  // pending exactly as it was, only for longer.
  static void Lengthen(wxTreeCtrl& tree) {
    constexpr wxTimer* wxGenericTreeCtrl::*timer = &LevelObjectTreeGuiRenameTimer::m_renameTimer;
    (tree.*timer)->Start(60000, wxTIMER_ONE_SHOT);
  }
};

// A click on the label of the current item starts the control's slow-click
// rename; deleting the item before its timer fires ends it, so the control
// never edits an item that is gone.
TEST_F(LevelObjectTreeGui, DeletingAnItemEndsASlowClickRenameStillPending) {
  if (!OpenSample()) return;
  ClickCheck(Item(kQuay));
  ClickLabel(Item(kQuay));
  ASSERT_TRUE(LevelObjectTreeGuiRenameTimer::Pending(*mTree));
  LevelObjectTreeGuiRenameTimer::Lengthen(*mTree);
  FocusOn(mTree);
  Type(WXK_DELETE);
  EXPECT_EQ(Object(kQuay), nullptr);
  EXPECT_FALSE(LevelObjectTreeGuiRenameTimer::Pending(*mTree));
  EXPECT_EQ(mTree->GetEditControl(), nullptr);
}

TEST_F(LevelObjectTreeGui, KeysDeleteAndRenameAndUndoRestoresPlaceAndCheck) {
  if (!OpenSample()) return;
  ClickCheck(Item(kQuay));
  ASSERT_EQ(mTree->GetItemState(Item(kQuay)), 0);
  // Selected by its icon: the check's click made the quay the current item,
  // and a click on its label would start a rename whose edit box, once its
  // timer fired, would take the Delete key.
  ClickAt(TreeIconPoint(mTree, Item(kQuay)));
  FocusOn(mTree);
  ASSERT_EQ(mTree->GetItemState(Item(kQuay)), 0);
  Type(WXK_DELETE);
  EXPECT_EQ(Object(kQuay), nullptr);
  EXPECT_FALSE(Item(kQuay).IsOk());
  EXPECT_TRUE(mUndo.Undo());
  ASSERT_NE(Object(kQuay), nullptr);
  EXPECT_EQ(ChildIds(kDocks), (std::vector<int>{kQuay, kStack}));
  EXPECT_EQ(Object(kQuay)->GetParent(), Object(kDocks));
  EXPECT_EQ(mTree->GetItemState(Item(kQuay)), 0);
  EXPECT_TRUE(mUndo.Redo());
  EXPECT_EQ(Object(kQuay), nullptr);

  ClickAt(TreeIconPoint(mTree, Item(kTrigger)));
  FocusOn(mTree);
  Type(WXK_NUMPAD_DELETE);
  EXPECT_EQ(Object(kTrigger), nullptr);

  // F2 edits the plain name; Enter stores it, an emptied or cancelled edit
  // keeps it.
  const struct {
    const char* typed;
    int finish;
    const char* name;
  } edits[] = {{"Beacon", WXK_RETURN, "Beacon"}, {"", WXK_RETURN, "Beacon"}, {"Other", WXK_ESCAPE, "Beacon"}};
  for (const auto& e : edits) {
    // Selected without a click: a click on a selected item starts the
    // control's own slow-click rename.
    Select({kLighthouse});
    FocusOn(mTree);
    // F2 as the tree reports it.
    wxKeyEvent f2(wxEVT_KEY_DOWN);
    f2.m_keyCode = WXK_F2;
    wxTreeEvent key(wxEVT_TREE_KEY_DOWN, mTree);
    key.SetKeyEvent(f2);
    mTree->GetEventHandler()->ProcessEvent(key);
    ASSERT_TRUE(PumpUntil([&] { return mTree->GetEditControl() != nullptr; })) << e.typed;
    wxTextCtrl* editor = mTree->GetEditControl();
    EXPECT_EQ(editor->GetValue(), Object(kLighthouse)->GetObjectName());
    // The typed text, then the editor ended by the control as Enter or
    // Escape ends it.
    editor->ChangeValue(e.typed);
    mTree->EndEditLabel(Item(kLighthouse), e.finish == WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return mTree->GetEditControl() == nullptr; })) << e.typed;
    EXPECT_EQ(Object(kLighthouse)->GetObjectName(), e.name) << e.typed;
    EXPECT_EQ(mTree->GetItemText(Item(kLighthouse)), Object(kLighthouse)->GetName());
  }
}

// Closing asks about the level only when it was edited since its last save:
// an object deleted with the Delete key, File > Save, another deleted, and
// the close asks (Cancel keeps the window); File > Save again, and the close
// asks nothing and lets the level go.
TEST_F(LevelObjectTreeGui, TheCloseAsksOnlyAboutEditsSinceTheLastSave) {
  if (!OpenSample()) return;
  const tfs::path level = mDir.path() / "harbour" / "levels" / "harbour_day.lv";
  const auto deleteWithTheKey = [this](int id) {
    ClickAt(TreeIconPoint(mTree, Item(id)));
    FocusOn(mTree);
    Type(WXK_DELETE);
    EXPECT_EQ(Object(id), nullptr);
  };
  const auto saveWithTheKeys = [this] {
    mLog.Clear();
    wxCommandEvent save(wxEVT_MENU, 6002);  // File > "Save\tCtrl-S"
    save.SetEventObject(mWindow);
    mWindow->GetEventHandler()->ProcessEvent(save);
    EXPECT_TRUE(Logged(SLogEntry::KIND_MESSAGE, "SAVE : Saved \"harbour_day.lv\".")) << Entries();
  };

  deleteWithTheKey(kQuay);
  saveWithTheKeys();
  EXPECT_EQ(lanthorn::test::ReadAll(level).find("editorname=\"MainQuay\""), std::string::npos);
  deleteWithTheKey(kLighthouse);
  SaveScreenshot(mWindow, "CloseAfterAnEditSinceTheSave.png");
  {
    lanthorn::test::ScriptedDialogs dialogs;
    dialogs.answer = platform::dialogs::Answer::Cancel;
    EXPECT_FALSE(mWindow->Close(false));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Save File harbour_day.lv?");
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(mWindow));
  }
  saveWithTheKeys();
  lanthorn::test::ScriptedDialogs dialogs;
  EXPECT_TRUE(mWindow->Close(false));
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(mWindow));
  EXPECT_EQ(LevelState(level), "closed");
}

TEST_F(LevelObjectTreeGui, DeletionsAreOneStepPerSelectedObjectAndOneSubtreeForAGroup) {
  if (!OpenSample()) return;
  Select({kQuay, kLighthouse});
  mTree->DeleteSelection();
  EXPECT_EQ(Object(kQuay), nullptr);
  EXPECT_EQ(Object(kLighthouse), nullptr);
  EXPECT_TRUE(mUndo.Undo());
  EXPECT_NE(Object(kLighthouse), nullptr);
  EXPECT_EQ(Object(kQuay), nullptr);
  EXPECT_TRUE(mUndo.Undo());
  ASSERT_NE(Object(kQuay), nullptr);
  EXPECT_EQ(ChildIds(kDocks), (std::vector<int>{kQuay, kStack}));

  // A group with one of its children: the group's subtree, once; the rest
  // of the level stays.
  const size_t count = mLevel.GetObjects().size();
  Select({kStack, kCrate});
  mTree->DeleteSelection();
  EXPECT_EQ(mLevel.GetObjects().size(), count - 3);
  EXPECT_NE(Object(kQuay), nullptr);
  EXPECT_TRUE(mUndo.Undo());
  EXPECT_EQ(mLevel.GetObjects().size(), count);
  EXPECT_EQ(ChildIds(kStack), (std::vector<int>{kCrate, kBarrel}));
  EXPECT_EQ(Object(kBarrel)->GetParent(), Object(kStack));
  // The root is never deleted by the command.
  Select({0});
  mTree->DeleteSelection();
  EXPECT_EQ(mLevel.GetObjects().size(), count);
  EXPECT_TRUE(mTree->GetRootItem().IsOk());
}

TEST_F(LevelObjectTreeGui, CopyObjectIdLeavesThePlainIdOnTheClipboard) {
  if (!OpenSample()) return;
  Object(kGull)->SetId(42);
  Select({42});
  platform::clipboard::SetText("before");
  Command(ObjectsExplorerTree::kMenuCopyObjectId);
  std::string text;
  EXPECT_TRUE(platform::clipboard::GetText(text));
  EXPECT_EQ(text, "42");
  // Two selected: nothing.
  platform::clipboard::SetText("before");
  Select({42, kHorn});
  Command(ObjectsExplorerTree::kMenuCopyObjectId);
  EXPECT_TRUE(platform::clipboard::GetText(text));
  EXPECT_EQ(text, "before");
}

TEST_F(LevelObjectTreeGui, DoubleClickWarnsAboutMissingObjectsAndNodes) {
  if (!OpenSample()) return;
  ClickAt(LabelPoint(Item(kDocks)), true);
  EXPECT_TRUE(PumpUntil([&] {
    return Logged(SLogEntry::KIND_WARNING, "Object 1000_Docks ID : 1000 Has no Scene Node !!");
  })) << Entries();
  const wxTreeItemId bare = mTree->AppendItem(mTree->GetRootItem(), "bare");
  wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, mTree, bare);
  mTree->GetEventHandler()->ProcessEvent(activated);
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, "Object not found !!!"));
}

TEST_F(LevelObjectTreeGui, NewGroupsGoUnderTheDropParentNamedAfterTheGroupTemplate) {
  if (!OpenSample()) return;
  for (bool withTemplate : {false, true}) {
    if (withTemplate) AddTemplate("GroupObjects", "ALLOW_CHILDREN", 0);
    Select({kQuay});
    const wxTreeItemId group = mTree->NewGroup();
    ASSERT_TRUE(group.IsOk());
    CLevelObject* object = mTree->GetItemObject(group);
    EXPECT_EQ(object->GetParent(), Object(kDocks));
    EXPECT_EQ(mTree->GetItemParent(group), Item(kDocks));
    EXPECT_EQ(object->GetObjectName(), withTemplate ? "GroupObjects" : "NewGroup");
    EXPECT_EQ(mTree->GetItemImage(group, wxTreeItemIcon_Normal), 2);
    EXPECT_EQ(mTree->GetItemImage(group, wxTreeItemIcon_Expanded), 4);
    EXPECT_EQ(mTree->GetItemState(group), 1);
  }
}

TEST_F(LevelObjectTreeGui, UndoRecordsHaveTheirLayoutPerType) {
  if (!OpenSample()) return;
  auto* tree = new CRecordingTree(mPane);
  mLevel.SetObjectsExplorer(tree);
  tree->ShowLevel();
  const auto item = [&](int id) { return tree->FindItemById(tree->GetRootItem(), id); };
  using Payloads = std::vector<std::vector<unsigned char>>;
  // The payloads of one object and record type that the undo manager hands
  // back, undo first, when the last step is undone and redone.
  const auto replay = [&](int key, int type) {
    tree->payloads.clear();
    EXPECT_TRUE(mUndo.Undo());
    EXPECT_TRUE(mUndo.Redo());
    Payloads out;
    for (const auto& [k, bytes] : tree->payloads)
      if (k == key && bytes.size() >= 4 && bytes[0] == type) out.push_back(bytes);
    return out;
  };
  mUndo.EndGroup();

  // 0: a move, parent ids.
  wxArrayTreeItemIds dragged;
  dragged.Add(item(kGull));
  ASSERT_TRUE(tree->BeginDragOf(dragged));
  ASSERT_TRUE(tree->DropOn(item(kPeople)));
  EXPECT_EQ(replay(kGull, 0), (Payloads{Join({I32(0), I32(0)}), Join({I32(0), I32(kPeople)})}));

  // 1: selection, one byte.
  tree->SelectItem(item(kHorn), true);
  EXPECT_EQ(replay(kHorn, 1), (Payloads{Join({I32(1), RecordBytes({0})}), Join({I32(1), RecordBytes({1})})}));

  // 3: expansion, 4: visibility, each with the object's id.
  tree->Collapse(item(kDocks));
  mUndo.EndGroup();
  tree->Expand(item(kDocks));
  mUndo.EndGroup();
  EXPECT_EQ(replay(kDocks, 3),
            (Payloads{Join({I32(3), I32(kDocks), RecordBytes({0})}), Join({I32(3), I32(kDocks), RecordBytes({1})})}));
  tree->ToggleItemVisibility(item(kLantern));
  mUndo.EndGroup();
  EXPECT_EQ(replay(kLantern, 4),
            (Payloads{Join({I32(4), I32(kLantern), RecordBytes({1})}), Join({I32(4), I32(kLantern), RecordBytes({0})})}));

  // 2: a creation undoes with the short form (exactly four bytes) and
  // redoes with the object, its check state and its place.
  CLevelObject* made = mLevel.CreateObject(nullptr, nullptr);
  mLevel.AssignNewObjectId(made);
  const int madeId = made->GetId();
  tree->AddObjectItem(item(kPeople), made, 1);
  mUndo.EndGroup();
  CMemoryStream serialized(1024);
  ASSERT_TRUE(made->Serialize(serialized));
  const std::vector<unsigned char> object(serialized.GetBuffer(), serialized.GetBuffer() + serialized.GetSize());
  EXPECT_EQ(replay(madeId, 2), (Payloads{I32(2), Join({I32(2), object, I32(1), I32(1)})}));

  // A deletion: undo re-creates the object with its check state and place,
  // redo deletes it again.
  tree->SetItemState(item(kMerchant), 0);
  const int place = tree->GetChildIndex(tree->GetRootItem(), kMerchant);
  tree->UnselectAll();
  mUndo.EndGroup();
  tree->SelectItem(item(kMerchant), true);
  mUndo.EndGroup();
  CMemoryStream merchant(1024);
  ASSERT_TRUE(Object(kMerchant)->Serialize(merchant));
  const std::vector<unsigned char> merchantBytes(merchant.GetBuffer(), merchant.GetBuffer() + merchant.GetSize());
  tree->DeleteSelection();
  EXPECT_EQ(replay(kMerchant, 2), (Payloads{Join({I32(2), merchantBytes, I32(0), I32(place)}), I32(2)}));
  EXPECT_EQ(Object(kMerchant), nullptr);
  EXPECT_TRUE(mUndo.Undo());
  ASSERT_TRUE(item(kMerchant).IsOk());
  EXPECT_EQ(tree->GetItemState(item(kMerchant)), 0);
  EXPECT_EQ(tree->GetChildIndex(tree->GetRootItem(), kMerchant), place);

  mLevel.SetObjectsExplorer(mTree);
  tree->Destroy();
}

TEST_F(LevelObjectTreeGui, ARecreatedObjectWhoseParentIsGoneGoesUnderTheRoot) {
  if (!OpenSample()) return;
  CMemoryStream record(1024);
  record.WriteInt(ObjectsExplorerTree::kUndoCreateDelete);
  ASSERT_TRUE(Object(kCrate)->Serialize(record));
  record.WriteInt(1);
  record.WriteInt(-1);
  Select({kStack});
  mTree->DeleteSelection();
  ASSERT_EQ(Object(kCrate), nullptr);
  mTree->ApplyUndoRedo(kCrate, record.GetBuffer(), record.GetSize());
  ASSERT_NE(Object(kCrate), nullptr);
  EXPECT_EQ(Object(kCrate)->GetParent(), mLevel.GetRoot());
  EXPECT_EQ(mTree->GetItemParent(Item(kCrate)), mTree->GetRootItem());
  EXPECT_TRUE(Logged(SLogEntry::KIND_MESSAGE,
                     "Level Objects Tree: the parent of object 1003 has no item; the object goes under the root"))
      << Entries();
}

TEST_F(LevelObjectTreeGui, DropsMoveObjectsInOneStepAndRefuseBadTargets) {
  if (!OpenSample()) return;
  const auto drag = [&](std::initializer_list<int> ids) {
    wxArrayTreeItemIds items;
    for (int id : ids) items.Add(id == 0 ? mTree->GetRootItem() : Item(id));
    return mTree->BeginDragOf(items);
  };
  const char* const kChild = "Can not move item(s) in \"Level Objects Tree\", destination is child of selection";
  // Onto a descendant and onto itself: refused, nothing moves.
  for (int target : {kCrate, kDocks}) {
    ASSERT_TRUE(drag({kDocks}));
    EXPECT_FALSE(mTree->DropOn(Item(target)));
    EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, kChild), target == kCrate ? 1 : 2);
    EXPECT_EQ(Object(kDocks)->GetParent(), mLevel.GetRoot());
  }
  EXPECT_FALSE(drag({kQuay, 0}));
  EXPECT_TRUE(Logged(SLogEntry::KIND_MESSAGE, "Can not move root in \"Level Objects Tree\""));

  // Three objects onto a plain object land in its container; one undo step
  // takes all three back.
  mUndo.EndGroup();
  ASSERT_TRUE(drag({kGull, kLantern, kHorn}));
  ASSERT_TRUE(mTree->DropOn(Item(kQuay)));
  for (int id : {kGull, kLantern, kHorn}) EXPECT_EQ(Object(id)->GetParent(), Object(kDocks)) << id;
  EXPECT_TRUE(mUndo.Undo());
  for (int id : {kGull, kLantern, kHorn}) EXPECT_EQ(Object(id)->GetParent(), mLevel.GetRoot()) << id;

  // A dragged item with a dragged ancestor travels with it.
  ASSERT_TRUE(drag({kStack, kCrate}));
  ASSERT_TRUE(mTree->DropOn(Item(kPeople)));
  EXPECT_EQ(Object(kStack)->GetParent(), Object(kPeople));
  EXPECT_EQ(Object(kCrate)->GetParent(), Object(kStack));
  EXPECT_EQ(ChildIds(kStack), (std::vector<int>{kCrate, kBarrel}));

  // The tree's own drag events: the lighthouse, clicked, dragged onto the
  // people.
  mTree->UnselectAll();
  ClickLabel(Item(kLighthouse));
  wxTreeEvent begin(wxEVT_TREE_BEGIN_DRAG, mTree, Item(kLighthouse));
  mTree->GetEventHandler()->ProcessEvent(begin);
  EXPECT_TRUE(begin.IsAllowed());
  wxTreeEvent end(wxEVT_TREE_END_DRAG, mTree, Item(kPeople));
  mTree->GetEventHandler()->ProcessEvent(end);
  EXPECT_EQ(Object(kLighthouse)->GetParent(), Object(kPeople));
}

TEST_F(LevelObjectTreeGui, ClonesAndPastesLinkAmongThemselvesAndLeaveTheSourcesAlone) {
  if (!OpenSample()) return;
  CGameObjectTemplate* beacon = AddTemplate("Beacon", "", lanthorn::test::PARTS_ID);
  beacon->AddProperty(Make("Next", "object", "-1", "LINK_SELECTION"));
  beacon->AddProperty(Make("Home", "object", "-1", "LINK_SELECTION"));
  CLevelObject* group = mLevel.CreateObject(Object(kPeople), nullptr);
  CLevelObject* a = mLevel.CreateObject(group, beacon);
  CLevelObject* b = mLevel.CreateObject(group, beacon);
  const auto link = [](CLevelObject* object, const char* name) {
    for (CBaseProperty* property : object->GetTemplate()->GetProperties())
      if (property->GetName() == name) return static_cast<CObjectProperty*>(property);
    return static_cast<CObjectProperty*>(nullptr);
  };
  link(a, "Next")->SetValue(b->GetId());
  link(b, "Next")->SetValue(a->GetId());
  link(a, "Home")->SetValue(kLighthouse);
  mTree->ShowLevel();
  const int groupId = group->GetId();
  const auto groupItems = [&] {
    std::vector<wxTreeItemId> items;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = mTree->GetFirstChild(Item(kPeople), cookie); child.IsOk();
         child = mTree->GetNextChild(Item(kPeople), cookie))
      if (mTree->GetItemObject(child)->IsGroup() && mTree->GetItemObject(child)->GetChildren().size() == 2)
        items.push_back(child);
    return items;
  };
  // Each set of clones links to itself; the home link stays.
  const auto checkSet = [&](CLevelObject* copy) {
    ASSERT_EQ(copy->GetChildren().size(), 2u);
    CLevelObject* ca = copy->GetChildren().front();
    CLevelObject* cb = copy->GetChildren().back();
    EXPECT_NE(ca, a);
    EXPECT_EQ(link(ca, "Next")->GetValue(), cb->GetId());
    EXPECT_EQ(link(cb, "Next")->GetValue(), ca->GetId());
    EXPECT_EQ(link(ca, "Home")->GetValue(), kLighthouse);
    EXPECT_EQ(mLevel.GetObjectById(ca->GetId()), ca);
  };
  const auto sourcesUnchanged = [&] {
    EXPECT_EQ(link(a, "Next")->GetValue(), b->GetId());
    EXPECT_EQ(link(b, "Next")->GetValue(), a->GetId());
  };

  Select({groupId});
  mTree->CloneSelection();
  ASSERT_EQ(groupItems().size(), 2u) << Shape(Item(kPeople)) << Entries();
  for (const wxTreeItemId& each : groupItems())
    if (mTree->GetItemObject(each) != group) checkSet(mTree->GetItemObject(each));
  sourcesUnchanged();
  EXPECT_TRUE(mUndo.Undo());
  EXPECT_EQ(groupItems().size(), 1u);

  // Copy, then paste twice: two independent sets, one undo step an object.
  Select({groupId, a->GetId()});
  mTree->CopySelection();
  EXPECT_EQ(mTree->GetCopyCount(), 3);
  mTree->PasteSelection();
  mTree->PasteSelection();
  std::vector<wxTreeItemId> sets = groupItems();
  ASSERT_EQ(sets.size(), 3u);
  std::vector<CLevelObject*> copies;
  for (const wxTreeItemId& each : sets)
    if (mTree->GetItemObject(each) != group) copies.push_back(mTree->GetItemObject(each));
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_NE(copies[0]->GetChildren().front(), copies[1]->GetChildren().front());
  for (CLevelObject* copy : copies) checkSet(copy);
  sourcesUnchanged();
  const size_t count = mLevel.GetObjects().size();
  EXPECT_TRUE(mUndo.Undo());
  EXPECT_EQ(mLevel.GetObjects().size(), count - 1);
  EXPECT_TRUE(mUndo.Undo());
  EXPECT_TRUE(mUndo.Undo());
  EXPECT_EQ(mLevel.GetObjects().size(), count - 3);
}

// The sample's guard patrols two stops (its "Patrol" array in the level
// file: "Gate", then "Quay"); a clone and a pasted copy patrol them too.
TEST_F(LevelObjectTreeGui, ClonesAndPastesKeepTheElementsOfArrayProperties) {
  if (!OpenSample()) return;
  const auto patrol = [](const CLevelObject* object) -> CArrayProperty* {
    if (object == nullptr || object->GetTemplate() == nullptr) return nullptr;
    for (CBaseProperty* property : object->GetTemplate()->GetProperties())
      if (property->GetName() == "Patrol") return property->AsArrayProperty();
    return nullptr;
  };
  const auto stops = [&](const CLevelObject* object) {
    std::vector<std::string> texts;
    const CArrayProperty* array = patrol(object);
    if (array == nullptr) return texts;
    texts.push_back(std::to_string(array->GetSize()));
    for (int i = 0; i < array->GetElementCount(); ++i) {
      wxString text;
      array->GetElement(i)->FindPropertyByName("Stop")->GetValueString(text);
      texts.push_back(text.utf8_string());
    }
    return texts;
  };
  const std::vector<std::string> expected{"2", "Gate", "Quay"};
  ASSERT_EQ(stops(Object(kGuard)), expected);
  const auto newObjects = [&](std::vector<int>& known) {
    std::vector<CLevelObject*> added;
    for (const auto& [id, object] : mLevel.GetObjects())
      if (std::find(known.begin(), known.end(), id) == known.end()) {
        known.push_back(id);
        added.push_back(object);
      }
    return added;
  };
  std::vector<int> known;
  newObjects(known);

  const struct {
    const char* what;
    void (*run)(ObjectsExplorerTree*);
  } commands[] = {
      {"clone", [](ObjectsExplorerTree* tree) { tree->CloneSelection(); }},
      {"copy and paste",
       [](ObjectsExplorerTree* tree) {
         tree->CopySelection();
         tree->PasteSelection();
       }},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.what);
    mLog.Clear();
    Select({kGuard});
    command.run(mTree);
    const std::vector<CLevelObject*> added = newObjects(known);
    ASSERT_EQ(added.size(), 1u) << Entries();
    EXPECT_EQ(stops(added.front()), expected) << Entries();
    EXPECT_NE(patrol(added.front()), patrol(Object(kGuard)));
    EXPECT_EQ(Entries().find("without an element template"), std::string::npos) << Entries();
  }
  EXPECT_EQ(stops(Object(kGuard)), expected);
}

TEST_F(LevelObjectTreeGui, ACheckBoxChangeDropsAndRebuildsTheLinkChains) {
  if (!OpenSample()) return;
  CGameObjectTemplate* beacon = AddTemplate("Beacon", "", lanthorn::test::PARTS_ID);
  beacon->AddProperty(Make("Next", "object", "-1", "LINK_SELECTION"));
  CLevelObject* a = mLevel.CreateObject(Object(kPeople), beacon);
  for (CBaseProperty* property : a->GetTemplate()->GetProperties())
    if (property->GetName() == "Next") static_cast<CObjectProperty*>(property)->SetValue(kLighthouse);
  mTree->ShowLevel();
  mLevel.RefreshLinks(nullptr);
  const auto startsAtA = [&] {
    for (const auto& [key, chain] : mLevel.GetLinkChains())
      if (!chain.empty() && chain.front().sourceId == a->GetId()) return true;
    return false;
  };
  ASSERT_TRUE(startsAtA());
  ClickCheck(mTree->FindItemByObject(mTree->GetRootItem(), a));
  EXPECT_FALSE(startsAtA());
  ClickCheck(mTree->FindItemByObject(mTree->GetRootItem(), a));
  EXPECT_TRUE(startsAtA());
}

// Whatever makes items go (an item deleted with its subtree, the pane's
// refills, the text filter and its clearing, a refill of the whole tree, the
// level loaded again), an object is found at a live item of its own or not at
// all, and the calls that look objects up do nothing for one without an item.
// (Run under the address sanitizer, a look-up that read a freed item fails.)
TEST_F(LevelObjectTreeGui, ObjectsAreFoundOnlyAtLiveItemsAfterTheirItemsGo) {
  if (!OpenSample()) return;
  const std::vector<int> all = {kDocks, kQuay,    kStack,      kCrate,  kBarrel,  kPeople, kGuard,
                                kMerchant, kGull, kLantern, kLighthouse, kPatrol, kTrigger, kHorn};
  const auto nameFilter = [this](const wxString& text) {
    mPane->GetNameFilter()->ChangeValue(text);
    mPane->ApplyFilter();
  };
  struct SCase {
    const char* step;
    std::function<void()> run;
    std::vector<int> found;
  };
  const std::vector<SCase> cases = {
      {"a group's item deleted", [&] { mTree->Delete(Item(kStack)); },
       {kDocks, kQuay, kPeople, kGuard, kMerchant, kGull, kLantern, kLighthouse, kPatrol, kTrigger, kHorn}},
      {"the pane filtered by name", [&] { nameFilter("crate"); }, {kDocks, kStack, kCrate}},
      {"the pane's filter cleared", [&] { nameFilter(""); }, all},
      {"a text filter", [&] { mTree->SetFilter("crate"); }, {kDocks, kStack, kCrate}},
      {"the text filter cleared", [&] { mTree->SetFilter(wxEmptyString); }, all},
      {"a whole refill", [&] { mTree->ShowLevel(); }, all},
      {"the level loaded again", [&] { OpenLevelFile(); }, all},
  };
  for (const SCase& c : cases) {
    c.run();
    if (HasFatalFailure()) return;
    for (int id : all) {
      CLevelObject* object = Object(id);
      ASSERT_NE(object, nullptr) << c.step << " " << id;
      const wxTreeItemId item = mTree->FindItemByObject(mTree->GetRootItem(), object);
      const bool expected = std::find(c.found.begin(), c.found.end(), id) != c.found.end();
      EXPECT_EQ(item.IsOk(), expected) << c.step << " " << id;
      if (item.IsOk()) {
        EXPECT_EQ(mTree->GetItemObject(item), object) << c.step << " " << id;
        // The item hangs below the root.
        wxTreeItemId top = item;
        while (mTree->GetItemParent(top).IsOk()) top = mTree->GetItemParent(top);
        EXPECT_EQ(top, mTree->GetRootItem()) << c.step << " " << id;
      }
      mTree->SelectObjectItem(object);
      mTree->DeselectObjectItem(object);
      mTree->RefreshObjectName(object);
    }
    wxTheApp->ProcessPendingEvents();
    mTree->UnselectAll();
  }
}

TEST_F(LevelObjectTreeGui, StaleDragsAndCopySetsDoNothing) {
  if (!OpenSample()) return;
  // Copy, delete the copied objects, paste: nothing to paste.
  Select({kStack});
  mTree->CopySelection();
  mTree->DeleteSelection();
  const size_t count = mLevel.GetObjects().size();
  mTree->PasteSelection();
  EXPECT_EQ(mLevel.GetObjects().size(), count);
  // Drag, load the level again, drop: the drag went with the old level.
  wxArrayTreeItemIds dragged;
  dragged.Add(Item(kLighthouse));
  ASSERT_TRUE(mTree->BeginDragOf(dragged));
  OpenLevelFile();
  EXPECT_FALSE(mTree->DropOn(Item(kPeople)));
  EXPECT_EQ(Object(kLighthouse)->GetParent(), mLevel.GetRoot());
  EXPECT_EQ(Object(kStack)->GetParent(), Object(kDocks));
}

TEST_F(LevelObjectTreeGui, TenThousandNestedGroupsFillAndDeleteInBoundedTime) {
  if (!OpenSample()) return;
  CLevelObject* top = mLevel.CreateObject(Object(kPeople), nullptr);
  CLevelObject* at = top;
  for (int i = 1; i < 10000; ++i) at = mLevel.CreateObject(at, nullptr);
  const auto start = std::chrono::steady_clock::now();
  mTree->ShowLevel();
  EXPECT_TRUE(mTree->FindItemByObject(mTree->GetRootItem(), at).IsOk());
  mTree->UnselectAll();
  mTree->SelectItem(mTree->FindItemByObject(mTree->GetRootItem(), top), true);
  mTree->DeleteSelection();
  EXPECT_EQ(mLevel.GetObjects().size(), 24u);
  // Generous for a loaded machine and a sanitizer build; a walk that went
  // quadratic would take hours.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST_F(LevelObjectTreeGui, AHundredThousandObjectsFillInBoundedTime) {
  if (!OpenSample()) return;
  CLevelObject* group = mLevel.CreateObject(Object(kPeople), nullptr);
  for (int i = 0; i < 100000; ++i) mLevel.CreateObject(group, nullptr);
  const auto fill = std::chrono::steady_clock::now();
  mTree->ShowLevel();
  EXPECT_EQ(mTree->GetChildrenCount(mTree->FindItemByObject(mTree->GetRootItem(), group), false), 100000u);
  // Generous for a loaded machine and a sanitizer build (see above).
  EXPECT_LT(std::chrono::steady_clock::now() - fill, std::chrono::seconds(60));
}

// Objects selected one by one the way the level view does (the editor's
// selection takes each, then the tree selects its item): no selection walks
// the tree's 50,000 items or lays them out, and the last object's item is
// scrolled into view once the event loop runs.
TEST_F(LevelObjectTreeGui, SelectingObjectsOneByOneCostsLessThanAWalkOfTheTreeEach) {
  if (!OpenSample()) return;
  constexpr int kGroupSize = 50;
  constexpr int kPicked = 300;
  mSettings.SetIdRangeMax(1000000);
  CLevelObject* holder = mLevel.CreateObject(Object(kPeople), nullptr);
  std::vector<CLevelObject*> picked;
  for (int g = 0; g < kPicked; ++g) {
    CLevelObject* group = mLevel.CreateObject(holder, nullptr);
    for (int i = 0; i < kGroupSize; ++i) {
      CLevelObject* object = mLevel.CreateObject(group, nullptr);
      if (i == g % kGroupSize) picked.push_back(object);
    }
  }
  while (mLevel.GetObjects().size() < 50000) mLevel.CreateObject(holder, nullptr);
  mTree->ShowLevel();
  mTree->Expand(Item(holder->GetId()));
  const auto seconds = [](double since) { return lanthorn::test::ProcessorSeconds() - since; };

  // The best of three bursts, each from an empty selection with the picked
  // objects' groups collapsed; the tree's part alone is timed.
  double select = 1e9;
  for (int run = 0; run < 3; ++run) {
    mSelection.ClearSelection();
    mTree->UnselectAll();
    for (CLevelObject* object : picked) mTree->Collapse(Item(object->GetParent()->GetId()));
    wxTheApp->Yield(true);
    double tree = 0;
    for (CLevelObject* object : picked) {
      mSelection.Select(object);
      const double start = lanthorn::test::ProcessorSeconds();
      mTree->SelectObjectItem(object);
      tree += seconds(start);
    }
    const double start = lanthorn::test::ProcessorSeconds();
    wxTheApp->ProcessPendingEvents();
    select = std::min(select, tree + seconds(start));
  }
  // The yardstick: one walk of the whole tree by the control itself, the
  // median of walks taken right after selections of one more burst from the
  // same start, which is where a faulty selection would walk. Both sides then
  // meet the same caches, the same expanded groups and the same contention
  // for the processor (the best of back-to-back walks after the bursts,
  // against a sum of three hundred selections, made a busy machine look like
  // a slow tree).
  std::vector<double> walks;
  mSelection.ClearSelection();
  mTree->UnselectAll();
  for (CLevelObject* object : picked) mTree->Collapse(Item(object->GetParent()->GetId()));
  wxTheApp->Yield(true);
  for (size_t i = 0; i < picked.size(); ++i) {
    mSelection.Select(picked[i]);
    mTree->SelectObjectItem(picked[i]);
    if (i % 10 != 0) continue;
    wxArrayTreeItemIds selected;
    const double start = lanthorn::test::ProcessorSeconds();
    mTree->GetSelections(selected);
    walks.push_back(seconds(start));
  }
  wxTheApp->ProcessPendingEvents();
  std::nth_element(walks.begin(), walks.begin() + walks.size() / 2, walks.end());
  const double walk = walks[walks.size() / 2];

  EXPECT_EQ(SelectedIds().size(), picked.size());
  EXPECT_EQ(TreeSelectedIds().size(), picked.size());
  for (const CLevelObject* object : picked) EXPECT_TRUE(mTree->IsSelected(Item(object->GetId())));
  EXPECT_TRUE(mTree->IsExpanded(Item(picked.front()->GetParent()->GetId())));
  // Between the top and the bottom of the tree's window (labels may be wider
  // than it).
  wxRect last;
  ASSERT_TRUE(mTree->GetBoundingRect(Item(picked.back()->GetId()), last, true));
  EXPECT_GE(last.GetTop(), 0);
  EXPECT_LT(last.GetBottom(), mTree->GetClientSize().y);
  EXPECT_FALSE(mTree->IsFrozen());
  // A quarter of a walk per selection and twenty walks for laying the tree
  // out once. Measured so, the selections cost 16 to 29 walks, also with four
  // runs sharing two cores; a tree that walked itself on every selection
  // measured 150 to 196.
  EXPECT_LT(select, walk * (kPicked / 4.0 + 20))
      << "selections " << select << " s, one walk " << walk << " s";
  SaveScreenshot(mWindow, "LevelObjectsPane_selectedFromTheLevel.png");
}

TEST_F(LevelObjectTreeGui, TheMainWindowsKeysReachTheTreesCommands) {
  if (!OpenSample()) return;
  const auto press = [&](int key, int modifiers) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
    event.SetAltDown((modifiers & wxMOD_ALT) != 0);
    event.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
    event.SetEventObject(mWindow);
    mWindow->OnKeyDown(event);
  };
  const auto children = [&](int id) { return Object(id)->GetChildren().size(); };
  // Delete and its alternative.
  Select({kGull});
  press(WXK_DELETE, wxMOD_NONE);
  EXPECT_EQ(Object(kGull), nullptr);
  Select({kHorn});
  press(WXK_NUMPAD_DELETE, wxMOD_NONE);
  EXPECT_EQ(Object(kHorn), nullptr);
  // Clone: a second quay beside the first.
  Select({kQuay});
  press('C', wxMOD_ALT);
  EXPECT_EQ(children(kDocks), 3u);
  // Copy and paste, both pairs of keys.
  const struct {
    int copyKey, copyModifiers, pasteKey, pasteModifiers;
  } pairs[] = {{'C', wxMOD_CONTROL, 'V', wxMOD_CONTROL}, {WXK_INSERT, wxMOD_CONTROL, WXK_INSERT, wxMOD_SHIFT}};
  size_t expected = children(kDocks);
  for (const auto& p : pairs) {
    Select({kQuay});
    press(p.copyKey, p.copyModifiers);
    press(p.pasteKey, p.pasteModifiers);
    EXPECT_EQ(children(kDocks), ++expected);
  }
  Select({kLantern});
  platform::clipboard::SetText("before");
  press('I', wxMOD_CONTROL);
  std::string text;
  EXPECT_TRUE(platform::clipboard::GetText(text));
  EXPECT_EQ(text, std::to_string(kLantern));
}

// The menus the tree shows, and the entry the user picks in each (0: none),
// sent to the tree as the popped-up menu sends it.
struct STreeMenuPicker {
  explicit STreeMenuPicker(int pick) : choice(pick) {
    ObjectsExplorerTree::SetMenuPresenter([this](ObjectsExplorerTree& tree, wxMenu& menu, const wxPoint&) {
      std::vector<std::string> texts;
      for (const wxMenuItem* entry : menu.GetMenuItems()) {
        if (entry->IsSeparator()) continue;
        texts.push_back(std::to_string(entry->GetId()) + " " + entry->GetItemLabel().utf8_string());
        if (wxMenu* sub = entry->GetSubMenu())
          for (const wxMenuItem* inner : sub->GetMenuItems())
            texts.push_back("  " + std::to_string(inner->GetId()) + " " + inner->GetItemLabel().utf8_string());
      }
      shown.push_back(texts);
      if (choice == 0) return;
      wxCommandEvent chosen(wxEVT_MENU, choice);
      chosen.SetEventObject(&menu);
      tree.GetEventHandler()->ProcessEvent(chosen);
    });
  }
  ~STreeMenuPicker() { ObjectsExplorerTree::SetMenuPresenter(nullptr); }
  STreeMenuPicker(const STreeMenuPicker&) = delete;
  STreeMenuPicker& operator=(const STreeMenuPicker&) = delete;
  int choice;
  std::vector<std::vector<std::string>> shown;
};

// The value of a property of the object's template, as text.
std::string TreePropertyText(CLevelObject* object, const char* name) {
  CBaseProperty* property = object->GetTemplate()->FindProperty(name, "Behaviour");
  wxString text = "<none>";
  if (property) property->GetValueString(text);
  return text.utf8_string();
}

TEST_F(LevelObjectTreeGui, ARightClickedObjectsMenuHoldsTheCanvasEntriesWhoseCommandsReachTheCanvas) {
  if (!OpenSample()) return;
  ASSERT_NE(GetActiveLevelCanvas(), nullptr);
  // The guard follows the merchant (a set link, offered for link editing)
  // and has a script.
  Object(kGuard)->GetTemplate()->FindProperty("Target", "Behaviour")->SetPropertyFlags(PROPERTY_LINK_SELECTION);
  const std::vector<std::string> guardMenu = {"6235 &Export collision to OBJ file",
                                              "6236 &Export nav mesh to OBJ file",
                                              "6251 Copy Object ID",
                                              "6237 &New Group",
                                              "6238 &Clone",
                                              std::to_string(wxID_NONE) + " &Remove Link",
                                              "  8113 \"Target\" - 1007",
                                              "8124 Remove All Links",
                                              "8226 Edit script...",
                                              "6239 &Delete",
                                              "6244 &Freeze",
                                              "6245 &Unfreeze"};
  ClickLabel(Item(kGuard));
  ASSERT_EQ(SelectedIds(), (std::vector<int>{kGuard}));
  {
    STreeMenuPicker picker(0);
    RightClickLabel(Item(kGuard));
    ASSERT_EQ(picker.shown.size(), 1u);
    // The submenu's own id is the toolkit's; only its entries are fixed.
    std::vector<std::string> shown = picker.shown[0];
    for (std::string& text : shown)
      if (text.find("&Remove Link") != std::string::npos) text = std::to_string(wxID_NONE) + " &Remove Link";
    EXPECT_EQ(shown, guardMenu);
  }
  // The link entries act on the guard's links through the canvas.
  {
    STreeMenuPicker picker(CLevelCanvas::kRemoveLinkFirstId);
    RightClickLabel(Item(kGuard));
    ASSERT_EQ(picker.shown.size(), 1u);
    EXPECT_EQ(TreePropertyText(Object(kGuard), "Target"), "-1");
  }
  {
    STreeMenuPicker picker(CLevelCanvas::kAddLinkId);
    RightClickLabel(Item(kGuard));
    ASSERT_EQ(picker.shown.size(), 1u);
    EXPECT_NE(std::find(picker.shown[0].begin(), picker.shown[0].end(), "8102 Add link..."), picker.shown[0].end());
    EXPECT_TRUE(mLevel.IsLinkMode());
    EXPECT_EQ(mLevel.GetLinkObject(), Object(kGuard));
    SaveScreenshot(mWindow, "LevelObjectTree_linkModeFromTheMenu.png");
    mLevel.SetAddLinkMode(false);
  }
  // The root's menu and a plain quay's offer none of the canvas's entries.
  for (const wxTreeItemId item : {mTree->GetRootItem(), Item(kQuay)}) {
    mTree->UnselectAll();
    mTree->SelectItem(item, true);
    STreeMenuPicker picker(0);
    RightClickLabel(item);
    ASSERT_EQ(picker.shown.size(), 1u);
    for (const std::string& text : picker.shown[0]) EXPECT_EQ(text.rfind("8", 0), std::string::npos) << text;
  }
  // Last: the script window it opens may cover the tree.
  Select({kGuard});
  {
    STreeMenuPicker picker(CLevelCanvas::kEditScriptId);
    RightClickLabel(Item(kGuard));
    ASSERT_NE(mWindow->GetScriptWindow(), nullptr);
    EXPECT_EQ(mWindow->GetScriptWindow()->GetObject(), Object(kGuard));
  }
}

// The layers window on screen, null while there is none.
CLayers_Window* OpenLayersWindow() {
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* layers = dynamic_cast<CLayers_Window*>(window); layers != nullptr && !layers->IsBeingDeleted())
      return layers;
  return nullptr;
}

// The objects the layers window lists under its layers (its root item stands
// for the level's root and is left out).
std::set<int> LayersWindowObjectIds(const CLayers_Window& window) {
  std::set<int> ids;
  const LevelLayersTree* tree = window.GetTree();
  std::vector<wxTreeItemId> pending;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId layer = tree->GetFirstChild(tree->GetRootItem(), cookie); layer.IsOk();
       layer = tree->GetNextChild(tree->GetRootItem(), cookie))
    pending.push_back(layer);
  while (!pending.empty()) {
    const wxTreeItemId item = pending.back();
    pending.pop_back();
    if (const CLevelObject* object = tree->GetItemObject(item)) ids.insert(object->GetId());
    wxTreeItemIdValue inner;
    for (wxTreeItemId child = tree->GetFirstChild(item, inner); child.IsOk(); child = tree->GetNextChild(item, inner))
      pending.push_back(child);
  }
  return ids;
}

// "&Layers" of an object with children opens the layers window on that
// object: it lists the object and everything below it. Closed and chosen on
// another object, the window comes back holding that one's subtree; a save
// of the level while it is open leaves it as it was.
TEST_F(LevelObjectTreeGui, LayersEntryShowsTheLayersOfTheChosenObject) {
  if (!OpenSample()) return;
  ASSERT_EQ(OpenLayersWindow(), nullptr);
  for (const int id : {kDocks, kPeople, kDocks}) {
    SCOPED_TRACE(id);
    std::vector<CLevelObject*> below;
    mLevel.GetAllObjects(below, Object(id));
    std::set<int> expected{id};
    for (const CLevelObject* object : below) expected.insert(object->GetId());
    ASSERT_GT(expected.size(), 1u);

    ClickLabel(Item(id));
    ASSERT_EQ(SelectedIds(), (std::vector<int>{id}));
    {
      STreeMenuPicker picker(ObjectsExplorerTree::kMenuLayers);
      RightClickLabel(Item(id));
      ASSERT_EQ(picker.shown.size(), 1u);
      EXPECT_NE(std::find(picker.shown[0].begin(), picker.shown[0].end(),
                          std::to_string(ObjectsExplorerTree::kMenuLayers) + " &Layers"),
                picker.shown[0].end());
    }
    CLayers_Window* layers = OpenLayersWindow();
    ASSERT_NE(layers, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return layers->IsShownOnScreen(); }));
    EXPECT_EQ(layers->GetRoot(), Object(id));
    EXPECT_EQ(LayersWindowObjectIds(*layers), expected);
    SaveScreenshot(layers, "LevelObjectTree_layersOf" + std::to_string(id) + ".png");

    ASSERT_TRUE(mLevel.Save(false)) << Entries();
    EXPECT_EQ(layers->GetRoot(), Object(id));
    EXPECT_EQ(LayersWindowObjectIds(*layers), expected);

    layers->Close();
    EXPECT_TRUE(PumpUntil([] { return OpenLayersWindow() == nullptr; }));
  }
}

TEST_F(LevelObjectTreeGui, PlainKeysOfTheTreeGoToTheActiveCanvas) {
  if (!OpenSample()) return;
  CLevelCanvas* canvas = GetActiveLevelCanvas();
  ASSERT_NE(canvas, nullptr);
  ClickLabel(Item(kQuay));
  FocusOn(mTree);
  ASSERT_FALSE(canvas->IsMarkerMode());
  // Shift held in the tree puts the canvas in marker picking, as held over
  // the canvas; released, it leaves it.
  wxUIActionSimulator keys;
  keys.KeyDown(WXK_SHIFT);
  EXPECT_TRUE(PumpUntil([&] { return canvas->IsMarkerMode(); }));
  keys.KeyUp(WXK_SHIFT);
  EXPECT_TRUE(PumpUntil([&] { return !canvas->IsMarkerMode(); }));
  // Keys the canvas passes on still reach the tree's own commands.
  Type(WXK_DELETE);
  EXPECT_EQ(Object(kQuay), nullptr);
}

TEST_F(LevelObjectTreeGui, DeletingAnObjectClosesItsCinematicEditorAndRefreshesTheScriptList) {
  if (!OpenSample()) return;
  // The cinematic editor and the script window open on the guard.
  mLevel.SetLinkObject(Object(kGuard));
  mWindow->OpenCinematicEditor();
  mWindow->EditScript(Object(kGuard), Object(kGuard)->GetTemplate()->FindPropertyByType(PROPERTY_SCRIPT));
  ASSERT_NE(mWindow->GetCinematicWindow(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return mWindow->GetCinematicWindow()->IsShown(); }));
  ASSERT_NE(mWindow->GetScriptWindow(), nullptr);
  // Another object's deletion leaves both alone.
  Select({kLantern});
  mTree->DeleteSelection();
  EXPECT_NE(mWindow->GetCinematicWindow(), nullptr);
  EXPECT_EQ(mWindow->GetScriptWindow()->GetObject(), Object(kGuard));
  // The script explorer lists the objects with scripts: the guard among
  // them until it goes.
  ScriptExplorerTree* explorer = mWindow->GetScriptWindow()->GetExplorer();
  ASSERT_NE(explorer, nullptr);
  EXPECT_TRUE(explorer->FindItemById(explorer->GetRootItem(), kGuard).IsOk());
  EXPECT_TRUE(explorer->FindItemById(explorer->GetRootItem(), kMerchant).IsOk());

  Select({kGuard});
  mTree->DeleteSelection();
  EXPECT_EQ(Object(kGuard), nullptr);
  EXPECT_EQ(mWindow->GetCinematicWindow(), nullptr);
  EXPECT_EQ(mWindow->GetScriptWindow()->GetObject(), nullptr);
  SaveScreenshot(mWindow, "LevelObjectTree_guardDeleted.png");
  EXPECT_FALSE(explorer->FindItemById(explorer->GetRootItem(), kGuard).IsOk());
  EXPECT_TRUE(explorer->FindItemById(explorer->GetRootItem(), kMerchant).IsOk());
}

// The collision triangles of a mesh node at a position, as the object's
// only collision part.
void TreeGiveCollision(CLevelObject* object, const std::vector<orvane::core::triangle3df>& triangles,
                       const orvane::core::vector3df& position) {
  boost::intrusive_ptr<lanthorn::test::MeshNode> node(new lanthorn::test::MeshNode("collide"));
  node->AddTriangles(triangles);
  node->setPosition(position);
  node->refreshAbsoluteTransformation(true);
  object->ClearParts();
  object->CollectCollisionParts(node.get(), nullptr, true);
  object->BuildTriangles();
}

std::string TreeFileText(const tfs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// An object with two collision shapes writes one block: the corners of
// both shapes as v lines 1 to 6, each triangle's in turn.
TEST_F(LevelObjectTreeGui, TwoCollisionShapesOfOneObjectWriteOneBlockOfSixCorners) {
  if (!OpenSample()) return;
  using orvane::core::triangle3df;
  using orvane::core::vector3df;
  for (CLevelObject* object : {Object(kStack), Object(kCrate), Object(kBarrel)}) object->ClearParts();
  CLevelObject* crate = Object(kCrate);
  const struct {
    triangle3df triangle;
    vector3df position;
  } shapes[] = {{triangle3df(vector3df(0, 0, 0), vector3df(1, 0, 0), vector3df(0, 1, 0)), vector3df(10, 0, 0)},
                {triangle3df(vector3df(0, 0, 0), vector3df(2, 0, 0), vector3df(0, 2, 0)), vector3df(0, 0, 5)}};
  for (const auto& shape : shapes) {
    boost::intrusive_ptr<lanthorn::test::MeshNode> node(new lanthorn::test::MeshNode("collide"));
    node->AddTriangles({shape.triangle});
    node->setPosition(shape.position);
    node->refreshAbsoluteTransformation(true);
    crate->CollectCollisionParts(node.get(), nullptr, true);
  }
  crate->BuildTriangles();
  const std::string name = std::to_string(kCrate) + "_" + crate->GetObjectName().utf8_string();
  const std::string expected = "# object " + name + " to come ...\n#\n" +
                               "v 10.000000 0.000000 0.000000\nv 10.000000 1.000000 0.000000\n"
                               "v 11.000000 0.000000 0.000000\nv 0.000000 0.000000 5.000000\n"
                               "v 0.000000 2.000000 5.000000\nv 2.000000 0.000000 5.000000\n"
                               "# 6 vertices\n\ng " +
                               name + "\nf 1 2 3\nf 4 5 6\n# 2 faces\n\ng\n";
  const tfs::path path = mDir.path() / "two-shapes.obj";
  lanthorn::test::ScriptedDialogs dialogs;
  dialogs.paths = {path.string()};
  Select({kCrate});
  Command(ObjectsExplorerTree::kMenuExportCollision);
  ASSERT_TRUE(tfs::exists(path));
  EXPECT_EQ(TreeFileText(path), expected);
}

// The quay's model, given to it as its collision model, is one collision
// part with the model's 14 triangles: its stone block and the walkable floor
// below its top, as the level loaded them. The tree's export writes them in
// the quay's block.
TEST_F(LevelObjectTreeGui, AQuayWithItsModelAsCollisionModelGetsAndExportsItsFourteenTriangles) {
  if (!OpenSample()) return;
  CLevelObject* quay = Object(kQuay);
  ASSERT_NE(quay->SetPropertyValue("CollisionMesh", "Collision", "meshes\\quay.bdae", false), nullptr);
  ASSERT_NE(quay->GetCollisionNode(), nullptr) << Entries();
  ASSERT_EQ(quay->GetCollisionCount(), 1);
  EXPECT_EQ(quay->GetTriangleCount(), 14);
  EXPECT_EQ(quay->GetCollision(0).triangles.size(), 14u);
  // The walking surface is a metre above the grid, and nothing of the quay
  // rises above it.
  float top = -1e9f;
  for (const orvane::core::triangle3df& triangle : quay->GetCollision(0).triangles)
    for (const orvane::core::vector3df& corner : {triangle.pointA, triangle.pointB, triangle.pointC})
      top = std::max(top, corner.Z);
  EXPECT_FLOAT_EQ(top, 100.0f);

  const tfs::path path = mDir.path() / "quay.obj";
  lanthorn::test::ScriptedDialogs dialogs;
  dialogs.paths = {path.string()};
  Select({kQuay});
  Command(ObjectsExplorerTree::kMenuExportCollision);
  ASSERT_TRUE(tfs::exists(path));
  std::istringstream lines(TreeFileText(path));
  int vertices = 0, faces = 0;
  for (std::string line; std::getline(lines, line);) {
    vertices += line.rfind("v ", 0) == 0;
    faces += line.rfind("f ", 0) == 0;
  }
  EXPECT_EQ(vertices, 42);
  EXPECT_EQ(faces, 14);
  const std::string text = TreeFileText(path);
  EXPECT_NE(text.find("# 42 vertices\n"), std::string::npos) << text;
  EXPECT_NE(text.find("# 14 faces\n"), std::string::npos) << text;
}

TEST_F(LevelObjectTreeGui, TheObjExportsWriteTheSelectedObjectsTrianglesNumberedFromOne) {
  if (!OpenSample()) return;
  using orvane::core::triangle3df;
  using orvane::core::vector3df;
  for (CLevelObject* object : {Object(kStack), Object(kCrate), Object(kBarrel)}) object->ClearParts();
  TreeGiveCollision(Object(kCrate), {triangle3df(vector3df(0, 0, 0), vector3df(1, 0, 0), vector3df(0, 1, 0))},
                    vector3df(10, 0, 0));
  TreeGiveCollision(Object(kBarrel), {triangle3df(vector3df(0, 0, 1), vector3df(2, 0, 1), vector3df(0, 2, 1))},
                    vector3df(0, 0, 0));
  const std::string crate = std::to_string(kCrate) + "_" + Object(kCrate)->GetObjectName().utf8_string();
  const std::string barrel = std::to_string(kBarrel) + "_" + Object(kBarrel)->GetObjectName().utf8_string();
  // Corners first, third, second, in world space; the second block's faces
  // go on from 4.
  const std::string expected = "# object " + crate + " to come ...\n#\n" +
                               "v 10.000000 0.000000 0.000000\nv 10.000000 1.000000 0.000000\n"
                               "v 11.000000 0.000000 0.000000\n# 3 vertices\n\ng " +
                               crate + "\nf 1 2 3\n# 1 faces\n\ng\n" + "# object " + barrel +
                               " to come ...\n#\n" +
                               "v 0.000000 0.000000 1.000000\nv 0.000000 2.000000 1.000000\n"
                               "v 2.000000 0.000000 1.000000\n# 3 vertices\n\ng " +
                               barrel + "\nf 4 5 6\n# 1 faces\n\ng\n";
  // The barrel alone, numbered from 1 again.
  std::string barrelAlone = expected.substr(expected.find("# object " + barrel));
  barrelAlone.replace(barrelAlone.find("f 4 5 6"), 7, "f 1 2 3");
  const tfs::path first = mDir.path() / "stack.obj";
  const tfs::path second = mDir.path() / "crate.obj";
  const tfs::path navMesh = mDir.path() / "nav.obj";
  // A walkway whose navigation mesh is two cells over four corners: its
  // triangles in stored order; the inner walkway below it, with the same
  // mesh, is not visited.
  CGameObjectTemplate* walkwayTemplate = AddTemplate("Walkway", "ALLOW_CHILDREN", 0);
  // The component outlives the templates that list it.
  static const auto navComponent = std::make_unique<CComponentTemplate>("BuiltinNavMesh", true);
  walkwayTemplate->AddComponentEntry(navComponent.get());
  CLevelObject* walkway = mLevel.CreateObject(Object(kDocks), walkwayTemplate);
  ASSERT_NE(walkway, nullptr);
  auto* mesh = dynamic_cast<CNavMeshObject*>(walkway->GetBuiltinObject("BuiltinNavMesh"));
  ASSERT_NE(mesh, nullptr);
  pugi::xml_document navData;
  ASSERT_TRUE(navData.load_string(
      "<navmesh_data generate_time=\"100\" version=\"1.1\"><vert_pos count=\"4\">0 0 0 4 0 0 4 2 0 0 2 0</vert_pos>"
      "<cells count=\"2\" sections=\"1\"><cell vxInd=\"0 1 2\" neigh=\"-1 1 -1\" sectId=\"0\" flags=\"0\"/>"
      "<cell vxInd=\"2 3 0\" neigh=\"-1 -1 0\" sectId=\"0\" flags=\"0\"/></cells>"
      "<portalsLinks count=\"0\"/><spaceDivTree nodesCount=\"0\" rootNodeIdx=\"65535\" bbox=\"0 0 0 4 2 0\"/>"
      "</navmesh_data>"));
  ASSERT_TRUE(mesh->ReadNavMeshData(navData.child("navmesh_data")));
  CLevelObject* inner = mLevel.CreateObject(walkway, walkwayTemplate);
  ASSERT_TRUE(dynamic_cast<CNavMeshObject*>(inner->GetBuiltinObject("BuiltinNavMesh"))
                  ->ReadNavMeshData(navData.child("navmesh_data")));
  mTree->ShowLevel();
  const std::string way = std::to_string(walkway->GetId()) + "_" + walkway->GetObjectName().utf8_string();
  const std::string walkwayText = "# object " + way + " to come ...\n#\n" +
                                  "v 0.000000 0.000000 0.000000\nv 4.000000 0.000000 0.000000\n"
                                  "v 4.000000 2.000000 0.000000\nv 4.000000 2.000000 0.000000\n"
                                  "v 0.000000 2.000000 0.000000\nv 0.000000 0.000000 0.000000\n"
                                  "# 6 vertices\n\ng " +
                                  way + "\nf 1 2 3\nf 4 5 6\n# 2 faces\n\ng\n";
  const tfs::path walkwayPath = mDir.path() / "walkway.obj";
  const struct {
    int selected;
    int command;
    tfs::path path;
    std::string text;
  } cases[] = {
      {kStack, ObjectsExplorerTree::kMenuExportCollision, first, expected},
      // Every export numbers from 1 again.
      {kBarrel, ObjectsExplorerTree::kMenuExportCollision, second, barrelAlone},
      // The barrel has no navigation mesh: an empty file.
      {kBarrel, ObjectsExplorerTree::kMenuExportNavMesh, navMesh, ""},
      {walkway->GetId(), ObjectsExplorerTree::kMenuExportNavMesh, walkwayPath, walkwayText},
  };
  for (const auto& c : cases) {
    lanthorn::test::ScriptedDialogs dialogs;
    dialogs.paths = {c.path.string()};
    Select({c.selected});
    Command(c.command);
    ASSERT_EQ(dialogs.files.size(), 1u) << c.path;
    EXPECT_EQ(dialogs.files[0].title, "Export to OBJ");
    EXPECT_EQ(dialogs.files[0].filter, "OBJ files (*.obj)|*.obj");
    EXPECT_TRUE(dialogs.files[0].save);
    ASSERT_TRUE(tfs::exists(c.path)) << c.path;
    EXPECT_EQ(TreeFileText(c.path), c.text) << c.path;
  }
  // A file that cannot be made: the error, nothing written.
  lanthorn::test::ScriptedDialogs dialogs;
  const tfs::path missing = mDir.path() / "no-such-folder" / "x.obj";
  dialogs.paths = {missing.string()};
  Select({kStack});
  EXPECT_FALSE(mTree->ExportSelectionObj(false));
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "Export to OBJ: Cannot open file\"" + missing.string() + "\""))
      << Entries();
}

}  // namespace
