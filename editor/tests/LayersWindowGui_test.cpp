// The "Layers Editor" on a display, opened through the main window's
// "Layers" tool: its layer items named by the "Layers" enumeration, the
// objects under them, drags that move objects to another layer, activation
// warnings and the notice to the main window when it closes.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameObjects/GameObjectsManager.h"
#include "LevelManager/Layers_Window.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/MainWindow.h"
#include "Solution/Solution.h"
#include "mainWindowFixture.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"
#include "buildPaths.h"

namespace fs = std::filesystem;

namespace {

// Drives the layers tree with hand-sent menu, drag and activation events, then compares its items
// with the layer numbers held by the level objects. In most tests SetUpLevel makes the window, the
// layer names and the objects, and OpenLayers then points mTree at the tree of the opened window.
// The lookup helpers and event senders all go through mTree, so none of them may run before
// OpenLayers. Objects are recognised by pointer, and the drag tests look their items up again
// after a move instead of keeping old handles.
class LayersWindowGui : public lanthorn::test::MainWindowFixture {
 protected:
  // The sample solution, three named layers and a level of
  // three objects on layer 0 below the root.
  bool SetUpLevel() {
    if (!MakeWindow()) return false;
    const fs::path copy = mDir.path() / "harbour";
    // The samples folder lies two levels above the test data directory: for "a/b/c" the source is
    // "a/samples". A trailing slash on that directory would use up one of the two steps. The
    // solution is opened from the copy, so the originals stay untouched.
    fs::copy(fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples", copy,
             fs::copy_options::recursive);
    EXPECT_TRUE(mSolution.Open(wxString::FromUTF8((copy / "harbour.lvs").string()))) << Entries();
    // The place in the list is the layer number: "Ground" is 0, "Props" 1 and "Lights" 2. The
    // enumeration is added after the solution is opened, because opening one empties the library.
    mObjects.AddEnum("Layers", {"Ground", "Props", "Lights"}, 0);
    CGameObjectTemplate* tmpl = AddTemplate("Crate", "", lanthorn::test::PARTS_TRANSFORM);
    CLevelObject* root = mLevel.CreateRoot();
    for (int i = 0; i < 3; ++i) mObjects3.push_back(mLevel.CreateObject(root, tmpl));
    return true;
  }

  // The "Layers" tool, as its button sends it.
  CLayers_Window* OpenLayers() {
    wxCommandEvent event(wxEVT_MENU, 6075);
    event.SetEventObject(mWindow);
    mWindow->GetEventHandler()->ProcessEvent(event);
    CLayers_Window* window = mWindow->GetLayersWindow();
    // Every opening points mTree at the new window's tree. When no window results, mTree keeps its
    // earlier value, which is null before the first opening.
    if (window) mTree = window->GetTree();
    return window;
  }

  // Direct children only, in tree order, so comparing the result with a list checks the order too.
  // An item without children gives an empty vector.
  std::vector<wxTreeItemId> Children(const wxTreeItemId& parent) const {
    std::vector<wxTreeItemId> items;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = mTree->GetFirstChild(parent, cookie); child.IsOk();
         child = mTree->GetNextChild(parent, cookie))
      items.push_back(child);
    return items;
  }
  std::vector<wxTreeItemId> Layers() const { return Children(mTree->GetRootItem()); }
  std::vector<CLevelObject*> ObjectsOf(const wxTreeItemId& layer) const {
    std::vector<CLevelObject*> objects;
    for (const wxTreeItemId& item : Children(layer)) objects.push_back(mTree->GetItemObject(item));
    return objects;
  }
  // Searches the two levels below the hidden or shown root, layers and then their objects. An
  // object that is not listed gives an invalid item, for which IsOk() is false.
  wxTreeItemId ItemOf(const CLevelObject* object) const {
    for (const wxTreeItemId& layer : Layers())
      for (const wxTreeItemId& item : Children(layer))
        if (mTree->GetItemObject(item) == object) return item;
    return wxTreeItemId();
  }

  // A drag of the selected items onto the target, as the tree control sends it.
  void Drag(const std::vector<wxTreeItemId>& items, const wxTreeItemId& target) {
    // Clears what an earlier drag left selected, which would otherwise travel along with the new
    // items.
    mTree->UnselectAll();
    for (const wxTreeItemId& item : items) mTree->SelectItem(item);
    wxTreeEvent begin(wxEVT_TREE_BEGIN_DRAG, mTree, items.front());
    mTree->GetEventHandler()->ProcessEvent(begin);
    // A tree control starts a drag only when the handler allows the begin event. The end event
    // below is sent by hand in either case, so a refusal has to be checked here.
    EXPECT_TRUE(begin.IsAllowed());
    wxTreeEvent end(wxEVT_TREE_END_DRAG, mTree, target);
    mTree->GetEventHandler()->ProcessEvent(end);
  }
  void Activate(const wxTreeItemId& item) {
    wxTreeEvent event(wxEVT_TREE_ITEM_ACTIVATED, mTree, item);
    mTree->GetEventHandler()->ProcessEvent(event);
  }

  std::vector<CLevelObject*> mObjects3;
  // Null until OpenLayers; owned by the layers window and not to be used once that window has
  // closed.
  LevelLayersTree* mTree = nullptr;
};

TEST_F(LayersWindowGui, NamedLayersHoldTheRootAndEveryObject) {
  if (!SetUpLevel()) return;
  CLayers_Window* window = OpenLayers();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetTitle(), "Layers Editor");
  EXPECT_EQ(mTree->GetId(), 6252);
  const std::vector<wxTreeItemId> layers = Layers();
  ASSERT_EQ(layers.size(), 3u);
  const char* names[] = {"Ground", "Props", "Lights"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(mTree->GetItemText(layers[i]), names[i]);
    EXPECT_EQ(mTree->GetItemLayer(layers[i]), i);
    EXPECT_EQ(mTree->GetItemObject(layers[i]), nullptr);
  }
  // The root is listed beside its children, not above them: Children reads one level and still
  // finds all four, the root first and the rest in creation order.
  const std::vector<CLevelObject*> expected{mLevel.GetRoot(), mObjects3[0], mObjects3[1], mObjects3[2]};
  EXPECT_EQ(ObjectsOf(layers[0]), expected);
  EXPECT_TRUE(Children(layers[1]).empty());
  EXPECT_TRUE(Children(layers[2]).empty());
  for (const wxTreeItemId& item : Children(layers[0]))
    EXPECT_EQ(mTree->GetItemText(item), mTree->GetItemObject(item)->GetName());
  window->SetSize(0, 0, 400, 400);
  SaveScreenshot(window, "LayersWindowGui_Sample.png");
}

// The engine device of the level windows, staged for the sample's level.
struct SLayersEngineDevice : lanthorn::test::SStagedEngineDevice {
  SLayersEngineDevice() : SStagedEngineDevice("lanthorn-layers-window") {}
};
// The device base comes first so that it is constructed before the window fixture and destroyed
// after it.
class LayersWindowSampleGui : private SLayersEngineDevice, public LayersWindowGui {};

// The harbour sample's day level opened as a user opens it: its four layers
// carry the names the sample's components library gives them, each holding
// its objects (the gull alone flies on the third).
TEST_F(LayersWindowSampleGui, TheSampleLevelsLayersShowTheirNames) {
  if (!MakeWindow()) return;
  mWindow->Show();
  // The viewports have to be on screen before InitViewports runs, so events are pumped until they
  // are.
  ASSERT_TRUE(PumpUntil([this] { return ViewportsOnScreen(); }));
  ASSERT_EQ(mWindow->InitViewports(), 0);
  const fs::path copy = mDir.path() / "harbour";
  fs::copy(fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples", copy,
           fs::copy_options::recursive);
  {
    // The scripted answers hold for this block only: the path is handed to the file dialog and a
    // question is answered with No.
    lanthorn::test::ScriptedDialogs dialogs;
    dialogs.answer = platform::dialogs::Answer::No;
    dialogs.paths = {(copy / "levels" / "harbour_day.lv").string()};
    wxCommandEvent open;
    mWindow->OnOpenLevel(open);
  }
  ASSERT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << Entries();
  CLayers_Window* window = OpenLayers();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return window->IsShownOnScreen(); }));
  const std::vector<wxTreeItemId> layers = Layers();
  ASSERT_EQ(layers.size(), 4u);
  const char* names[] = {"Scenery", "People", "Birds", "Gameplay"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(mTree->GetItemText(layers[i]), names[i]);
    EXPECT_EQ(mTree->GetItemLayer(layers[i]), i);
    EXPECT_FALSE(Children(layers[i]).empty()) << names[i];
  }
  EXPECT_EQ(ObjectsOf(layers[2]), std::vector<CLevelObject*>{mLevel.GetObjectById(1008)});
  window->SetSize(0, 0, 400, 500);
  SaveScreenshot(window, "LayersWindowGui.SampleLayerNames.png");
}

TEST_F(LayersWindowGui, ALayerPastTheNamedOnesHasAnEmptyName) {
  if (!SetUpLevel()) return;
  // Set before the window opens, so the tree is built with it. Layers 3 to 6 get no items: the
  // tree has four, and the one at index 3 carries layer number 7.
  mObjects3[1]->SetLayer(7);
  OpenLayers();
  const std::vector<wxTreeItemId> layers = Layers();
  ASSERT_EQ(layers.size(), 4u);
  EXPECT_EQ(mTree->GetItemText(layers[3]), "");
  EXPECT_EQ(mTree->GetItemLayer(layers[3]), 7);
  EXPECT_EQ(ObjectsOf(layers[3]), std::vector<CLevelObject*>{mObjects3[1]});
}

TEST_F(LayersWindowGui, DraggingObjectsMovesThemToTheTargetsLayer) {
  if (!SetUpLevel()) return;
  mObjects3[2]->SetLayer(2);
  OpenLayers();
  // Onto another object's item: to that object's layer.
  Drag({ItemOf(mObjects3[0])}, ItemOf(mObjects3[2]));
  EXPECT_EQ(mObjects3[0]->GetLayer(), 2);
  // A moved object goes behind those already on the layer, hence object 2 before object 0.
  EXPECT_EQ(ObjectsOf(Layers()[2]), (std::vector<CLevelObject*>{mObjects3[2], mObjects3[0]}));
  // Onto its own layer's item: nothing changes.
  Drag({ItemOf(mObjects3[0])}, Layers()[2]);
  EXPECT_EQ(mObjects3[0]->GetLayer(), 2);
  EXPECT_EQ(ObjectsOf(Layers()[2]), (std::vector<CLevelObject*>{mObjects3[2], mObjects3[0]}));
  // Several from different layers onto one layer: all move, the last ends selected.
  Drag({ItemOf(mObjects3[1]), ItemOf(mObjects3[2]), ItemOf(mObjects3[0])}, Layers()[1]);
  for (CLevelObject* object : mObjects3) EXPECT_EQ(object->GetLayer(), 1);
  EXPECT_EQ(ObjectsOf(Layers()[1]), (std::vector<CLevelObject*>{mObjects3[1], mObjects3[2], mObjects3[0]}));
  wxArrayTreeItemIds selected;
  ASSERT_EQ(mTree->GetSelections(selected), 1u);
  EXPECT_EQ(mTree->GetItemObject(selected[0]), mObjects3[0]);
  SaveScreenshot(mWindow->GetLayersWindow(), "LayersWindowGui_Moved.png");
}

TEST_F(LayersWindowGui, ADropUnderADraggedItemMovesNothing) {
  if (!SetUpLevel()) return;
  OpenLayers();
  const wxTreeItemId ground = Layers()[0];
  // The begin event is still allowed here; the refusal comes at the drop, because the target is a
  // child of the dragged "Ground" item.
  Drag({ground}, ItemOf(mObjects3[1]));
  EXPECT_TRUE(Logged(SLogEntry::KIND_MESSAGE,
                     "Can not move item(s) in \"Level Objects Tree\", destination is child of selection"))
      << Entries();
  EXPECT_EQ(Children(Layers()[0]).size(), 4u);
  for (CLevelObject* object : mObjects3) EXPECT_EQ(object->GetLayer(), 0);
}

TEST_F(LayersWindowGui, ActivatingItemsWarnsOfMissingObjectsAndNodes) {
  if (!SetUpLevel()) return;
  OpenLayers();
  // A layer item carries no object, so activating one takes the missing-object path.
  Activate(Layers()[1]);
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, "Object not found !!!")) << Entries();
  CLevelObject* object = mObjects3[0];
  // SetUpLevel loads no meshes, so the object has no scene node. The second warning depends on
  // that.
  ASSERT_EQ(object->GetSceneNode(), nullptr);
  Activate(ItemOf(object));
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, wxString::Format("Object %s ID : %d Has no Scene Node !!",
                                                               object->GetName(), object->GetId())))
      << Entries();
}

TEST_F(LayersWindowGui, ClosingTellsTheMainWindow) {
  if (!SetUpLevel()) return;
  CLayers_Window* window = OpenLayers();
  ASSERT_NE(window, nullptr);
  window->Close();
  // Closing a top-level window only queues it for deletion, so events are pumped until the queue
  // is empty.
  EXPECT_TRUE(PumpUntil([] { return wxPendingDelete.IsEmpty(); }));
  // The window is freed by now: its pointer may be compared but not followed.
  for (const wxWindow* top : wxTopLevelWindows) EXPECT_NE(top, window);
  // The next "Layers" command builds a new window.
  CLayers_Window* again = OpenLayers();
  // Not compared with the old pointer, since a new window may be given the same address.
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Layers().size(), 3u);
}

}  // namespace
