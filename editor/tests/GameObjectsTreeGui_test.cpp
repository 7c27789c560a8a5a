// The "Game Objects" pane of the running main window with the harbour sample
// open: the game objects tree the library load fills and the save walks, its
// three-state check boxes (greying, remembered template states, the level
// objects they hide and the object links they drop), its moves, its event
// table (and the effects tree's), and the pane's filter on Enter and cancel.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <wx/aui/auibook.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "GameObjects/TemplatesLibrary.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/GameObjectsWindow.h"
#include "ObjectExplorer/EffectsTree.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "mainWindowFixture.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"
#include "buildPaths.h"

namespace gameobjects_tree_gui {

namespace tfs = std::filesystem;

const tfs::path kSamples = tfs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

// The sample level's object ids (harbour_day.lv).
enum : int { kQuay = 1001, kCrate = 1003, kBarrel = 1004, kGuard = 1006, kMerchant = 1007 };

// The sample library's folders and templates in the order of the file.
const char kSampleShape[] =
    "Objects(Level(HarbourRoot),Props(Quay,Cargo(Crate,Barrel,CargoStack)),Baked(BakedQuay,BakedCrate),"
    "Characters(Guard,Merchant,Seagull),Lights(Lantern,Lighthouse),"
    "Logic(PatrolPoint,Trigger,CoverPoint,IrradianceVolume,FogHorn),Terrain(Ground),Cinematics(HarbourCinematic,Ship),"
    "Animated(GuardStates),AnimSelectorSets(PatrolStates,AlarmStates))";

struct SGameTreeEngineDevice : lanthorn::test::SStagedEngineDevice {
  SGameTreeEngineDevice() : SStagedEngineDevice("lanthorn-game-objects-tree") {}
};

class GameObjectsTreeGui : private SGameTreeEngineDevice, public lanthorn::test::MainWindowFixture {
 protected:
  void TearDown() override {
    delete mWindow;
    mWindow = nullptr;
    if (wxTheApp) wxTheApp->Yield(true);
    mLevel.ClearLevel();
  }

  // The main window on screen; false when the test cannot go on.
  bool ShowWindow() {
    if (!ShowWindowWithViewports()) return false;
    mTree = mWindow->GetGameObjTree();
    mPage = mTree ? dynamic_cast<CGameObjectsObjectsPage*>(mTree->GetParent()) : nullptr;
    EXPECT_NE(mPage, nullptr);
    return !HasFailure();
  }
  // The window holding the harbour sample level (and so its solution),
  // opened through File > Open Level.
  bool OpenSample() {
    if (!ShowWindow()) return false;
    tfs::copy(kSamples, mDir.path() / "harbour", tfs::copy_options::recursive);
    lanthorn::test::ScriptedDialogs dialogs;
    dialogs.answer = platform::dialogs::Answer::No;
    dialogs.paths = {(mDir.path() / "harbour" / "levels" / "harbour_day.lv").string()};
    wxCommandEvent open;
    mWindow->OnOpenLevel(open);
    EXPECT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << Entries();
    mLevelTree = mLevel.GetObjectsExplorer();
    EXPECT_NE(mLevelTree, nullptr);
    EXPECT_TRUE(PumpUntil([this] { return mTree->IsShownOnScreen(); }));
    return !HasFailure();
  }

  wxTreeItemId Root() const { return mTree->GetRootItem(); }
  // The first item of the label below the root, tree order.
  wxTreeItemId Item(const char* label) const { return mTree->FindItem(Root(), label); }
  int State(const char* label) const { return mTree->GetItemState(Item(label)); }
  int Remembered(const char* name) const {
    const CGameObjectTemplate* found = mObjects.FindTemplate(name);
    return found ? mTree->GetTemplateCheckState(found->GetId()) : -100;
  }
  // Each item's label with its children in brackets.
  std::string Shape(const wxTreeItemId& item) const {
    std::string text = mTree->GetItemText(item).utf8_string();
    std::string children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = mTree->GetFirstChild(item, cookie); child.IsOk();
         child = mTree->GetNextChild(item, cookie))
      children += (children.empty() ? "" : ",") + Shape(child);
    return children.empty() ? text : text + "(" + children + ")";
  }
  std::string Shape() const { return Shape(Root()); }
  // The label and state image of every item below the root.
  std::map<std::string, int> States() const {
    std::map<std::string, int> states;
    for (const wxTreeItemId& item : mTree->Subtree(Root()))
      if (item != Root()) states[mTree->GetItemText(item).utf8_string()] = mTree->GetItemState(item);
    return states;
  }
  int LevelState(int id) const {
    return mLevelTree->GetItemState(mLevelTree->FindItemById(mLevelTree->GetRootItem(), id));
  }

  void ClickLabel(const wxTreeItemId& item) { ClickWindowAt(mTree, TreeLabelPoint(mTree, item)); }
  void ClickCheck(const wxTreeItemId& item) { ClickTreeCheck(mTree, item); }
  void TypeIntoSearch(const char* text) {
    wxSearchCtrl* box = mPage->GetSearchCtrl();
    box->ChangeValue("");
    FocusOn(box);
    wxUIActionSimulator().Text(text);
    ASSERT_TRUE(PumpUntil([&] { return box->GetValue() == text; })) << box->GetValue();
  }
  void PressEnter() {
    wxUIActionSimulator().Char(WXK_RETURN);
    wxTheApp->Yield(true);
  }
  void CancelSearch() {
    wxSearchCtrl* box = mPage->GetSearchCtrl();
    wxCommandEvent event(wxEVT_SEARCHCTRL_CANCEL_BTN, box->GetId());
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
  }

  GameObjectsTree* mTree = nullptr;
  CGameObjectsObjectsPage* mPage = nullptr;
  ObjectsExplorerTree* mLevelTree = nullptr;
  // What the tree's parent received of the events posted to the tree.
  std::vector<wxEventType> mReached;
  bool mMenuReached = false;
};

// The folders and templates of a templates library file, nested like the
// tree.
std::string FileShape(const pugi::xml_node& node) {
  std::string children;
  for (const pugi::xml_node& child : node.children()) {
    const std::string name = child.name();
    if (name != "group" && name != "object") continue;
    const std::string label = child.attribute("name").value();
    const std::string inner = name == "group" ? FileShape(child) : std::string();
    children += (children.empty() ? "" : ",") + (inner.empty() ? label : label + "(" + inner + ")");
  }
  return children;
}

TEST_F(GameObjectsTreeGui, TheLibraryLoadFillsTheTreeTheSaveWalksItAndTheSelectionIsItsOwn) {
  if (!OpenSample()) return;
  EXPECT_EQ(mWindow->FindWindow(GameObjectsTree::kTreeId), mTree);
  EXPECT_EQ(mTree->GetName(), "treeCtrl");
  EXPECT_EQ(Shape(), kSampleShape);
  EXPECT_EQ(mTree->GetItemText(Root()), "Objects");
  for (const wxTreeItemId& item : mTree->Subtree(Root())) {
    if (item == Root()) continue;
    const wxString label = mTree->GetItemText(item);
    SCOPED_TRACE(label.utf8_string());
    const bool folder = mTree->IsFolder(item);
    EXPECT_EQ(folder, mObjects.FindTemplate(label) == nullptr);
    EXPECT_EQ(mTree->GetItemState(item), 1);
    ASSERT_NE(mTree->Data(item), nullptr);
    EXPECT_EQ(mTree->Data(item)->GetCheck(), 1);
    EXPECT_FALSE(mTree->Data(item)->IsExpanded());
    EXPECT_EQ(mTree->GetItemImage(item, wxTreeItemIcon_Normal), folder ? 2 : 0);
    EXPECT_EQ(mTree->GetItemImage(item, wxTreeItemIcon_Selected), folder ? 3 : 1);
    EXPECT_EQ(mTree->GetItemImage(item, wxTreeItemIcon_Expanded), folder ? 4 : -1);
    if (!folder) {
      EXPECT_TRUE(mObjects.FindTemplate(label)->GetTreeItem() == item);
    }
  }

  // The selected template is the tree's selection: by name, by a click, and
  // none for a folder.
  ASSERT_TRUE(mObjects.SelectTemplateByName("Crate"));
  EXPECT_EQ(mTree->GetItemText(mTree->GetSelection()), "Crate");
  EXPECT_EQ(mObjects.GetSelectedTemplate(), mObjects.FindTemplate("Crate"));
  ClickLabel(Item("Guard"));
  EXPECT_EQ(mObjects.GetSelectedTemplateName(), "Guard");
  EXPECT_TRUE(mObjects.HasSelectedTemplate());
  ClickLabel(Item("Props"));
  EXPECT_EQ(mObjects.GetSelectedTemplateName(), "");
  EXPECT_FALSE(mObjects.HasSelectedTemplate());
  EXPECT_FALSE(mObjects.SelectTemplateByName("Props"));
  EXPECT_FALSE(mObjects.SelectTemplateByName("NoSuchTemplate"));
  EXPECT_EQ(mTree->GetItemText(mTree->GetSelection()), "Props");

  // Saving clears the filter and writes the tree: a moved template goes
  // with its new folder, an empty folder is left out, and the restored tree
  // is in label order.
  mTree->MoveItem(Item("Seagull"), Item("Props"));
  mTree->AddFolderItem(Item("Logic"), "Empty");
  mTree->SetFilter("crate");
  ASSERT_TRUE(mTree->IsFiltering());
  ASSERT_TRUE(mObjects.SaveObjectTemplates(0)) << Entries();
  EXPECT_FALSE(mTree->IsFiltering());
  pugi::xml_document saved;
  ASSERT_TRUE(saved.load_file((mDir.path() / "harbour" / "libraries" / "harbour_objects.xml").c_str()));
  EXPECT_EQ(FileShape(saved.child("objects")),
            "AnimSelectorSets(AlarmStates,PatrolStates),Animated(GuardStates),Baked(BakedCrate,BakedQuay),"
            "Characters(Guard,Merchant),Cinematics(HarbourCinematic,Ship),Level(HarbourRoot),"
            "Lights(Lantern,Lighthouse),Logic(CoverPoint,FogHorn,IrradianceVolume,PatrolPoint,Trigger),"
            "Props(Cargo(Barrel,CargoStack,Crate),Quay,Seagull),Terrain(Ground)");
}

// A refill after the library changed shows, at each template item, the
// template its name finds now: a retired name taken by a new template, a
// renamed template and a template replaced under its name by a read.
TEST_F(GameObjectsTreeGui, ARefillShowsTheTemplateEachNameFindsAfterTheLibraryChanged) {
  if (!OpenSample()) return;
  struct SChange {
    const char* what;
    const char* name;  // the name the item shows afterwards
    CGameObjectTemplate* (*change)(CGameObjectsManager&);
  };
  const SChange changes[] = {
      {"retired, then a new template of the name", "Crate",
       [](CGameObjectsManager& objects) {
         objects.RetireTemplate("Crate");
         auto* made = new CGameObjectTemplate("Crate", "");
         return objects.AddTemplate(CTemplatesLayout::kNone, made) ? made : nullptr;
       }},
      {"renamed", "Keg",
       [](CGameObjectsManager& objects) {
         objects.RenameTemplate("Barrel", "Keg");
         return objects.FindTemplate("Keg");
       }},
      {"replaced under its name", "Quay",
       [](CGameObjectsManager& objects) {
         auto* made = new CGameObjectTemplate("Quay", "");
         return objects.AddTemplate(made) ? made : nullptr;
       }},
  };
  const size_t count = mTree->GetCount();
  for (const SChange& c : changes) {
    SCOPED_TRACE(c.what);
    CGameObjectTemplate* now = c.change(mObjects);
    ASSERT_NE(now, nullptr);
    mObjects.FillGameObjTree();
    const wxTreeItemId item = Item(c.name);
    ASSERT_TRUE(item.IsOk());
    EXPECT_FALSE(mTree->IsFolder(item));
    EXPECT_TRUE(now->GetTreeItem() == item);
    EXPECT_EQ(mTree->GetCount(), count);
    for (const auto& [name, tmpl] : mObjects.GetTemplates()) {
      ASSERT_TRUE(tmpl->GetTreeItem().IsOk()) << name;
      EXPECT_EQ(mTree->GetItemText(tmpl->GetTreeItem()), name);
    }
  }
  EXPECT_FALSE(Item("Barrel").IsOk());
}

TEST_F(GameObjectsTreeGui, ChecksGreyTheFolderBelowAndHideTheTemplatesObjects) {
  if (!OpenSample()) return;
  // The root has no check box until its checks are refreshed.
  EXPECT_EQ(mTree->GetItemState(Root()), wxTREE_ITEMSTATE_NONE);
  mTree->RefreshChecks(Root());
  EXPECT_EQ(mTree->GetItemState(Root()), 1);
  EXPECT_EQ(Remembered("Crate"), 1);

  mTree->Expand(Item("Props"));
  mTree->Expand(Item("Cargo"));
  ClickCheck(Item("Barrel"));
  EXPECT_EQ(State("Barrel"), 0);
  EXPECT_EQ(Remembered("Barrel"), 0);
  // The level object tree greys the objects of an unchecked template.
  EXPECT_EQ(LevelState(kBarrel), 2);
  EXPECT_FALSE(mLevel.GetObjectById(kBarrel)->IsVisible());
  EXPECT_EQ(LevelState(kCrate), 1);

  ClickCheck(Item("Props"));
  const std::map<std::string, int> greyed{{"Props", 0}, {"Quay", 2}, {"Cargo", 2},
                                          {"Crate", 2}, {"Barrel", 0}, {"CargoStack", 2}};
  for (const auto& [label, state] : greyed) {
    EXPECT_EQ(State(label.c_str()), state) << label;
    EXPECT_EQ(mTree->Data(Item(label.c_str()))->GetCheck(), state) << label;
  }
  EXPECT_EQ(Remembered("Crate"), 2);
  EXPECT_EQ(LevelState(kCrate), 2);
  EXPECT_EQ(LevelState(kQuay), 2);
  EXPECT_FALSE(mLevel.GetObjectById(kQuay)->IsVisible());
  EXPECT_EQ(LevelState(kGuard), 1);
  SaveScreenshot(mWindow, "GameObjectsPane_checks.png");

  ClickCheck(Item("Props"));
  for (const char* label : {"Props", "Quay", "Cargo", "Crate", "CargoStack"}) EXPECT_EQ(State(label), 1) << label;
  EXPECT_EQ(State("Barrel"), 0);
  EXPECT_EQ(LevelState(kCrate), 1);
  EXPECT_TRUE(mLevel.GetObjectById(kCrate)->IsVisible());
  EXPECT_EQ(LevelState(kBarrel), 2);

  // The root's box greys nothing: items directly under it never grey.
  const std::map<std::string, int> before = States();
  ClickCheck(Root());
  EXPECT_EQ(mTree->GetItemState(Root()), 0);
  EXPECT_EQ(States(), before);
  ClickCheck(Root());
  EXPECT_EQ(mTree->GetItemState(Root()), 1);

  // A folder labelled like a template sets that template's remembered state;
  // a template never given one counts as checked.
  const wxTreeItemId guardFolder = mTree->AddFolderItem(Item("Characters"), "Guard");
  EXPECT_EQ(mTree->GetItemState(guardFolder), 1);
  mTree->SetCheckState(guardFolder, 0);
  EXPECT_EQ(Remembered("Guard"), 0);
  mLevelTree->RefreshItemVisibility(mLevelTree->GetRootItem());
  EXPECT_EQ(LevelState(kGuard), 2);
  EXPECT_EQ(LevelState(kMerchant), 1);
  EXPECT_EQ(mTree->GetTemplateCheckState(-12345), 1);
}

// A template with object links, entered in the library and the tree, with
// two linked objects of it in the level.
CGameObjectTemplate* AddLinkedTemplate(CGameObjectsManager& objects, CLevelManager& level, GameObjectsTree& tree,
                                       const wxTreeItemId& folder, const char* name) {
  auto* tmpl = new CGameObjectTemplate(name, "");
  tmpl->AddProperty(CreateProperty("Position", "vector3d", "0, 0, 0", "SYNC_POSITION", "", "", ""));
  tmpl->AddProperty(CreateProperty("Link1", "object", "-1", "LINK_SELECTION", "", "", ""));
  objects.AddTemplate(tmpl);
  tmpl->SetTreeItem(tree.AddTemplateItem(folder, name));
  CLevelObject* from = level.CreateObject(level.GetRoot(), tmpl);
  CLevelObject* to = level.CreateObject(level.GetRoot(), tmpl);
  from->GetTemplate()->FindProperty("Link1", "")->AsObject()->SetValue(to->GetId());
  return tmpl;
}

TEST_F(GameObjectsTreeGui, UncheckingDropsTheTemplatesObjectLinksAndCheckingRebuildsThem) {
  if (!OpenSample()) return;
  AddLinkedTemplate(mObjects, mLevel, *mTree, Item("Logic"), "Beacon");
  AddLinkedTemplate(mObjects, mLevel, *mTree, Item("Props"), "Buoy");
  mLevel.RefreshLinks(nullptr);
  // The templates of the chains' first sources.
  const auto linked = [this] {
    std::set<std::string> names;
    for (const auto& [key, chain] : mLevel.GetLinkChains()) {
      const CLevelObject* source = chain.empty() ? nullptr : mLevel.GetObjectById(chain.front().sourceId);
      if (source != nullptr) names.insert(source->GetTemplateName().utf8_string());
    }
    return names;
  };
  const std::set<std::string> both{"Beacon", "Buoy"};
  ASSERT_EQ(linked(), both);

  mTree->Expand(Item("Logic"));
  mLevel.SetLinkDisplayDirty(false);
  ClickCheck(Item("Beacon"));
  EXPECT_EQ(linked(), std::set<std::string>{"Buoy"});
  EXPECT_TRUE(mLevel.IsLinkDisplayDirty());
  // Checking it again brings its chains back and keeps the other
  // template's.
  ClickCheck(Item("Beacon"));
  EXPECT_EQ(linked(), both);

  // A folder does the same for the templates below it.
  mLevel.RefreshLinks(nullptr);
  ClickCheck(Item("Logic"));
  EXPECT_EQ(linked(), std::set<std::string>{"Buoy"});
  ClickCheck(Item("Logic"));
  EXPECT_EQ(linked(), both);

  // The root's box drops every template's links, its items staying checked;
  // checking it brings every template's chains back.
  mLevel.RefreshLinks(nullptr);
  mTree->RefreshChecks(Root());
  ClickCheck(Root());
  EXPECT_EQ(linked(), std::set<std::string>{});
  EXPECT_EQ(State("Beacon"), 1);
  EXPECT_EQ(State("Buoy"), 1);
  ClickCheck(Root());
  EXPECT_EQ(linked(), both);
}

TEST_F(GameObjectsTreeGui, MovingKeepsTheChildrensOrderAndResetsTheirChecks) {
  if (!OpenSample()) return;
  mTree->Expand(Item("Props"));
  mTree->Expand(Item("Cargo"));
  ClickCheck(Item("Barrel"));
  ASSERT_EQ(Remembered("Barrel"), 0);
  ASSERT_TRUE(mTree->Data(Item("Cargo"))->IsExpanded());

  const wxTreeItemId moved = mTree->MoveItem(Item("Cargo"), Item("Characters"));
  ASSERT_TRUE(moved.IsOk());
  EXPECT_TRUE(mTree->IsFolder(moved));
  EXPECT_EQ(Shape(Item("Characters")), "Characters(Guard,Merchant,Seagull,Cargo(Crate,Barrel,CargoStack))");
  EXPECT_EQ(Shape(Item("Props")), "Props(Quay)");
  for (const char* label : {"Cargo", "Crate", "Barrel", "CargoStack"}) {
    EXPECT_EQ(State(label), 1) << label;
    EXPECT_FALSE(mTree->Data(Item(label))->IsExpanded()) << label;
  }
  EXPECT_EQ(Remembered("Barrel"), 1);
  EXPECT_FALSE(mTree->IsExpanded(moved));

  const wxTreeItemId quay = mTree->MoveItem(Item("Quay"), Item("Logic"));
  EXPECT_EQ(mTree->GetItemText(quay), "Quay");
  EXPECT_FALSE(mTree->IsFolder(quay));
  EXPECT_EQ(mTree->GetItemParent(quay), Item("Logic"));

  // Nothing moves for an invalid item, the root, or a place inside the
  // item's own subtree.
  const std::string shape = Shape();
  EXPECT_FALSE(mTree->MoveItem(wxTreeItemId(), Root()).IsOk());
  EXPECT_FALSE(mTree->MoveItem(Root(), Item("Logic")).IsOk());
  EXPECT_FALSE(mTree->MoveItem(Item("Characters"), moved).IsOk());
  EXPECT_FALSE(mTree->MoveItem(Item("Characters"), Item("Characters")).IsOk());
  EXPECT_EQ(Shape(), shape);
}

// Which tree events reach the tree's parent when posted to the tree, and
// what the handled ones do.
TEST_F(GameObjectsTreeGui, TheEventTablesPassOnConsumeOrHandleEachTreeEvent) {
  if (!OpenSample()) return;
  auto* effects = wxDynamicCast(wxCreateDynamicObject("EffectsTree"), EffectsTree);
  ASSERT_NE(effects, nullptr);
  ASSERT_TRUE(effects->Create(mPage));
  EXPECT_EQ(effects->GetId(), 6258);
  EXPECT_EQ(effects->GetName(), "treeCtrl");
  const wxTreeItemId effectsRoot = effects->AddRoot("Effects");
  const wxTreeItemId effectsFolder = effects->AppendItem(effectsRoot, "Smoke", 2, 3, new CEffectsTreeItemData(true));
  effects->AppendItem(effectsFolder, "Puff", 0, 1, new CEffectsTreeItemData(false));
  effects->RefreshChecks(effectsRoot);

  struct SEventCase {
    wxEventType type;
    bool passedOn;
  };
  const SEventCase cases[] = {
      {wxEVT_TREE_SET_INFO, true},           {wxEVT_TREE_ITEM_EXPANDING, true},
      {wxEVT_TREE_SEL_CHANGING, true},       {wxEVT_TREE_KEY_DOWN, true},
      {wxEVT_TREE_ITEM_MENU, true},          {wxEVT_TREE_ITEM_RIGHT_CLICK, true},
      {wxEVT_TREE_ITEM_COLLAPSING, false},   {wxEVT_TREE_SEL_CHANGED, false},
      {wxEVT_TREE_ITEM_ACTIVATED, false},    {wxEVT_TREE_ITEM_EXPANDED, false},
      {wxEVT_TREE_ITEM_COLLAPSED, false},    {wxEVT_TREE_STATE_IMAGE_CLICK, false},
  };
  const auto record = [this](wxTreeEvent& event) {
    mReached.push_back(event.GetEventType());
    event.Skip();
  };
  for (const SEventCase& c : cases) mPage->Bind(wxEventTypeTag<wxTreeEvent>(c.type), record);
  mPage->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
    mMenuReached = true;
    event.Skip();
  });

  struct STreeCase {
    wxTreeCtrl* tree;
    int id;
    wxTreeItemId folder;
  };
  for (const STreeCase& t : {STreeCase{mTree, 6257, Item("Props")}, STreeCase{effects, 6258, effectsFolder}}) {
    SCOPED_TRACE(t.id);
    ASSERT_EQ(t.tree->GetId(), t.id);
    const auto* data = static_cast<const CCheckedTreeItemData*>(t.tree->GetItemData(t.folder));
    for (const SEventCase& c : cases) {
      mReached.clear();
      wxTreeEvent event(c.type, t.tree, t.folder);
      wxPostEvent(t.tree, event);
      wxTheApp->ProcessPendingEvents();
      EXPECT_EQ(mReached.size(), c.passedOn ? 1u : 0u) << c.type;
      if (c.type == wxEVT_TREE_ITEM_EXPANDED) {
        EXPECT_TRUE(data->IsExpanded());
      }
      if (c.type == wxEVT_TREE_ITEM_COLLAPSED) {
        EXPECT_FALSE(data->IsExpanded());
      }
      // The posted click toggles the folder's box.
      if (c.type == wxEVT_TREE_STATE_IMAGE_CLICK) {
        EXPECT_EQ(t.tree->GetItemState(t.folder), 0);
      }
    }
    mMenuReached = false;
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, t.id);
    menu.SetEventObject(t.tree);
    wxPostEvent(t.tree, menu);
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(mMenuReached);
  }

  // The effects tree greys under any parent that is not checked, children
  // of the root included; the game objects tree never greys those.
  effects->SetCheckState(effectsFolder, 1);
  effects->SetItemState(effectsRoot, 0);
  effects->RefreshChecks(effectsRoot);
  EXPECT_EQ(effects->GetItemState(effectsFolder), 2);
  mTree->SetCheckState(Item("Props"), 1);
  mTree->SetItemState(Root(), 0);
  mTree->RefreshChecks(Root());
  EXPECT_EQ(State("Props"), 1);
  effects->Destroy();
}

TEST_F(GameObjectsTreeGui, ThePaneFiltersOnEnterAndCancelRestoresExpansionChecksAndSelection) {
  if (!OpenSample()) return;
  // The pane: a notebook of the "Objects" page and a page not implemented.
  auto* pane = dynamic_cast<CGameObjectsWindow*>(mWindow->FindWindow(MainWindow::kGameObjectsPaneId));
  ASSERT_NE(pane, nullptr);
  auto* notebook = dynamic_cast<wxAuiNotebook*>(mPage->GetParent());
  ASSERT_NE(notebook, nullptr);
  ASSERT_EQ(notebook->GetPageCount(), 2u);
  EXPECT_EQ(notebook->GetPageText(0), "Objects");
  EXPECT_EQ(notebook->GetPageText(1), "Instances");
  EXPECT_EQ(notebook->GetPage(0), mPage);
  EXPECT_EQ(notebook->GetSelection(), 0);
  auto* instances = dynamic_cast<wxStaticText*>(notebook->GetPage(1));
  ASSERT_NE(instances, nullptr);
  EXPECT_EQ(instances->GetLabel(), "Not implemented");
  EXPECT_EQ(mWindow->FindWindow(6254), mPage->GetSearchCtrl());
  EXPECT_EQ(mPage->GetSearchCtrl()->GetName(), "searchCtrl");

  // Before the filter: Props and Lights expanded, Barrel unchecked, Crate
  // selected.
  mTree->RefreshChecks(Root());
  mTree->Expand(Item("Lights"));
  mTree->Expand(Item("Props"));
  mTree->Expand(Item("Cargo"));
  ClickCheck(Item("Barrel"));
  mTree->Collapse(Item("Cargo"));
  ASSERT_TRUE(mObjects.SelectTemplateByName("Crate"));

  TypeIntoSearch("CRAT");
  EXPECT_EQ(Shape(), kSampleShape);
  PressEnter();
  ASSERT_TRUE(PumpUntil([&] { return mTree->IsFiltering(); }));
  EXPECT_EQ(Shape(), "Objects(Baked(BakedCrate),Props(Cargo(Crate)))");
  EXPECT_EQ(mTree->GetItemText(mTree->GetSelection()), "Crate");

  // A check changed while filtered is undone by the cancel; the level's
  // objects follow both ways.
  ClickCheck(Item("Crate"));
  EXPECT_EQ(State("Crate"), 0);
  EXPECT_EQ(LevelState(kCrate), 2);
  CancelSearch();
  EXPECT_EQ(mPage->GetSearchCtrl()->GetValue(), "");
  EXPECT_FALSE(mTree->IsFiltering());
  EXPECT_EQ(State("Crate"), 1);
  EXPECT_EQ(State("Barrel"), 0);
  EXPECT_EQ(LevelState(kCrate), 1);
  EXPECT_EQ(LevelState(kBarrel), 2);
  EXPECT_TRUE(mTree->IsExpanded(Item("Lights")));
  EXPECT_FALSE(mTree->IsExpanded(Item("Characters")));
  // The selection made visible again opens its folders.
  EXPECT_EQ(mTree->GetItemText(mTree->GetSelection()), "Crate");
  EXPECT_TRUE(mTree->IsExpanded(Item("Props")));
  EXPECT_TRUE(mTree->IsExpanded(Item("Cargo")));
  // The whole tree is back, in label order.
  EXPECT_EQ(Shape(),
            "Objects(AnimSelectorSets(AlarmStates,PatrolStates),Animated(GuardStates),Baked(BakedCrate,BakedQuay),"
            "Characters(Guard,Merchant,Seagull),Cinematics(HarbourCinematic,Ship),Level(HarbourRoot),"
            "Lights(Lantern,Lighthouse),Logic(CoverPoint,FogHorn,IrradianceVolume,PatrolPoint,Trigger),"
            "Props(Cargo(Barrel,CargoStack,Crate),Quay),Terrain(Ground))");

  // The first item of the selected label in tree order is selected again; a
  // selection the filter removes leaves none.
  mTree->AddFolderItem(Item("Characters"), "Crate");
  ClickLabel(mTree->FindTemplateItem("Crate"));
  TypeIntoSearch("e");
  PressEnter();
  ASSERT_TRUE(PumpUntil([&] { return mTree->IsFiltering(); }));
  CancelSearch();
  const wxTreeItemId selected = mTree->GetSelection();
  ASSERT_TRUE(selected.IsOk());
  EXPECT_EQ(mTree->GetItemText(selected), "Crate");
  EXPECT_EQ(mTree->GetItemParent(selected), Item("Characters"));

  ClickLabel(Item("Quay"));
  TypeIntoSearch("Lant");
  PressEnter();
  ASSERT_TRUE(PumpUntil([&] { return mTree->IsFiltering(); }));
  // The toolkit's single-selection tree selects its root when idle with
  // nothing selected: no template is.
  const wxTreeItemId left = mTree->GetSelection();
  EXPECT_TRUE(!left.IsOk() || left == Root());
  EXPECT_FALSE(mObjects.HasSelectedTemplate());
  // Enter on an empty box ends the filter as the cancel does (the toolkit's
  // own box reports no Enter when empty: the page gets the event posted).
  mPage->GetSearchCtrl()->ChangeValue("");
  wxCommandEvent enter(wxEVT_TEXT_ENTER, 6254);
  enter.SetEventObject(mPage->GetSearchCtrl());
  wxPostEvent(mPage, enter);
  ASSERT_TRUE(PumpUntil([&] { return !mTree->IsFiltering(); }));
  EXPECT_EQ(State("Barrel"), 0);
}

// A library of 10,000 templates whose groups repeat their names, at one
// level and nested: one folder per name and parent, nothing lost, and
// filtering, moving and saving it stay quick.
TEST_F(GameObjectsTreeGui, TenThousandTemplatesWithRepeatedFolderNames) {
  if (!ShowWindow()) return;
  const tfs::path folder = mDir.path() / "big";
  tfs::create_directories(folder);
  std::string xml = "<?xml version=\"1.0\"?>\n<objects version=\"1\">\n";
  for (int g = 0; g < 100; ++g) {
    xml += "<group name=\"Dup\"><group name=\"G" + std::to_string(g % 10) + "\">";
    for (int t = 0; t < 100; ++t)
      xml += "<object name=\"T" + std::to_string(g) + "_" + std::to_string(t) + "\" id=\"" +
             std::to_string(1000 + g * 100 + t) + "\"/>";
    // A name found deeper below reuses that folder.
    xml += "</group><group name=\"G" + std::to_string(g % 10) + "\"><object name=\"Extra" + std::to_string(g) +
           "\"/></group></group>\n";
  }
  xml += "</objects>\n";
  std::ofstream(folder / "big.xml") << xml;
  std::ofstream(folder / "big.lvs") << "<solution><game_objects_lib><game_objects_library name=\"big.xml\" "
                                       "export=\"big.gol\" header=\"big.h\" /></game_objects_lib></solution>";
  ASSERT_TRUE(mSolution.Open(wxString::FromUTF8((folder / "big.lvs").string()))) << Entries();
  ASSERT_EQ(mObjects.GetTemplates().size(), 10100u);
  const wxTreeItemId dup = Item("Dup");
  ASSERT_TRUE(dup.IsOk());
  EXPECT_EQ(mTree->GetChildrenCount(Root(), false), 1u);
  EXPECT_EQ(mTree->GetChildrenCount(dup, false), 10u);
  EXPECT_EQ(mTree->GetChildrenCount(Item("G3"), false), 1010u);
  EXPECT_EQ(mTree->GetCount(), 1u + 1u + 10u + 10100u);

  TypeIntoSearch("T42_7");
  PressEnter();
  ASSERT_TRUE(PumpUntil([&] { return mTree->IsFiltering(); }));
  EXPECT_EQ(Shape(), "Objects(Dup(G2(T42_7,T42_70,T42_71,T42_72,T42_73,T42_74,T42_75,T42_76,T42_77,T42_78,T42_79)))");
  CancelSearch();
  EXPECT_EQ(mTree->GetCount(), 1u + 1u + 10u + 10100u);
  const wxTreeItemId moved = mTree->MoveItem(Item("G3"), Root());
  ASSERT_TRUE(moved.IsOk());
  EXPECT_EQ(mTree->GetChildrenCount(moved, false), 1010u);
  ASSERT_TRUE(mObjects.SaveObjectTemplates(0)) << Entries();
  pugi::xml_document saved;
  ASSERT_TRUE(saved.load_file((folder / "big.xml").c_str()));
  EXPECT_EQ(saved.select_nodes("//object").size(), 10100u);
  EXPECT_EQ(saved.select_nodes("/objects/group[@name='G3']/object").size(), 1010u);
}

}  // namespace gameobjects_tree_gui
