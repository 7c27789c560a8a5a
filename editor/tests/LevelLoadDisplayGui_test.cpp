// A level opened in the running main window honours the active viewport's
// display switches: a switch turned off before the load keeps the loaded
// level's nodes hidden, without toggling it again.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/toolbar.h>

#include "overlayLabels.h"
#include "Camera/EditorCamera.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Utils/Utils.h"
#include "mainWindowFixture.h"
#include "orvane/scene/ISceneNode.h"
#include "renderDeviceWindow.h"
#include "buildPaths.h"

namespace fs = std::filesystem;

namespace {

using lanthorn::test::Pixels;
using lanthorn::test::Rgb;

const fs::path kDisplaySamples = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

// The engine device, a base made first.
struct SEngineDevice : lanthorn::test::SStagedEngineDevice {
  SEngineDevice() : SStagedEngineDevice("lanthorn-level-load-display") {}
};

class LevelLoadDisplayGui : private SEngineDevice, public lanthorn::test::MainWindowFixture {
 protected:
  // The pixels read are the level's.
  lanthorn::test::SLabelsLeftOut mLabelsLeftOut{mDevice};

  // The windows and the level go before the engine device.
  void TearDown() override {
    delete mWindow;
    mWindow = nullptr;
    if (wxTheApp) wxTheApp->Yield(true);
    mLevel.ClearLevel();
  }

  // The main window on screen with its viewports' engine device.
  bool ShowWithViewports() {
    if (!MakeWindow()) return false;
    mWindow->Show();
    EXPECT_TRUE(PumpUntil([this] { return ViewportsOnScreen(); }));
    EXPECT_EQ(mWindow->InitViewports(), 0);
    return !HasFailure();
  }
  // Clicks a check tool of the level window's tool bar, as the tool bar
  // reports it.
  static void ClickSwitch(CLevelWindow* window, int offset) {
    wxToolBar* tools = window->GetToolBar();
    const int id = window->GetBaseId() + offset;
    tools->ToggleTool(id, !tools->GetToolState(id));
    wxCommandEvent click(wxEVT_TOOL, id);
    click.SetEventObject(tools);
    click.SetInt(tools->GetToolState(id) ? 1 : 0);
    tools->ProcessWindowEvent(click);
  }
  // Opens the sample level through File > Open Level.
  void OpenSampleLevel() {
    fs::copy(kDisplaySamples, mDir.path() / "harbour", fs::copy_options::recursive);
    lanthorn::test::ScriptedDialogs dialogs;
    dialogs.answer = platform::dialogs::Answer::No;
    dialogs.paths = {(mDir.path() / "harbour" / "levels" / "harbour_day.lv").string()};
    wxCommandEvent open;
    mWindow->OnOpenLevel(open);
    ASSERT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << Entries();
  }
  // The nodes of the level objects, their models' nodes among them.
  std::vector<orvane::scene::ISceneNode*> ObjectNodes() {
    std::vector<orvane::scene::ISceneNode*> nodes;
    std::vector<CLevelObject*> objects;
    mLevel.GetAllObjects(objects, nullptr);
    for (CLevelObject* object : objects) {
      std::vector<orvane::scene::ISceneNode*> pending;
      if (object->GetSceneNode() != nullptr) pending.push_back(object->GetSceneNode());
      while (!pending.empty()) {
        orvane::scene::ISceneNode* node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        for (orvane::scene::ISceneNode& child : node->getChildren()) pending.push_back(&child);
      }
    }
    return nodes;
  }
  // The mesh nodes of the level objects' models, and those of them shown.
  void CountMeshNodes(int& meshes, int& shown) {
    meshes = shown = 0;
    for (const orvane::scene::ISceneNode* node : ObjectNodes()) {
      if (!orvane::scene::isColladaMeshType(node->getType())) continue;
      ++meshes;
      shown += node->isTrulyVisible() ? 1 : 0;
    }
  }
  // Draws the viewport; the pixels not in the background colour.
  struct SDrawn {
    int count = 0;
    bool quayTop = false;  // the centre of the quay's walking surface
  };
  SDrawn Draw(CLevelWindow* window, const std::string& shot) {
    CLevelCanvas* canvas = window->GetCanvas();
    // A frame step animates the scene first, as the main window's frame does.
    mDevice.Animate(16);
    mWindow->RedrawViewports();
    canvas->Render();
    const wxSize size = canvas->GetClientSize();
    Pixels pixels(size.x, size.y);
    EXPECT_TRUE(pixels.Read(*mDevice.GetVideoDriver()));
    pixels.Save(shot);
    const wxColour colour = mSettings.GetEditorBGColor();
    const Rgb background{colour.Red(), colour.Green(), colour.Blue()};
    SDrawn drawn;
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x) drawn.count += pixels.At(x, y) == background ? 0 : 1;
    // The walking surface lies a metre above the origin, where the default
    // camera looks.
    orvane::core::vector2df screen;
    EXPECT_TRUE(ProjectToScreen(orvane::core::vector3df(0.0f, 0.0f, 100.0f), screen, window->GetCamera()));
    const int x = static_cast<int>(screen.X);
    const int y = static_cast<int>(screen.Y);
    EXPECT_TRUE(x >= 0 && x < size.x && y >= 0 && y < size.y) << x << ", " << y;
    if (x >= 0 && x < size.x && y >= 0 && y < size.y) drawn.quayTop = !(pixels.At(x, y) == background);
    return drawn;
  }
};

TEST_F(LevelLoadDisplayGui, GeometrySwitchedOffBeforeTheLoadStaysHiddenInTheLoadedLevel) {
  if (!ShowWithViewports()) return;
  CLevelWindow* active = CLevelWindow::GetActive();
  ASSERT_NE(active, nullptr);
  const CLevelCanvas* canvas = active->GetCanvas();
  // Only the level's nodes draw: no grid.
  ClickSwitch(active, CLevelWindow::kIdShowGrid);
  ClickSwitch(active, CLevelWindow::kIdShowGeometry);
  ClickSwitch(active, CLevelWindow::kIdShowCollision);
  ASSERT_FALSE(canvas->GetShowGeometry());
  ASSERT_FALSE(canvas->GetShowCollision());

  OpenSampleLevel();
  int meshes = 0;
  int shown = 0;
  CountMeshNodes(meshes, shown);
  ASSERT_GT(meshes, 0) << Entries();
  EXPECT_EQ(shown, 0);
  // Only the camera's axis tripod in a corner.
  const SDrawn hidden = Draw(active, "LevelLoadDisplayGui.Hidden.ppm");
  EXPECT_FALSE(hidden.quayTop);
  SaveScreenshot(mWindow, "LevelLoadDisplayGui.png");

  // The same switch turned on again shows the level where the viewport looks.
  ClickSwitch(active, CLevelWindow::kIdShowGeometry);
  CountMeshNodes(meshes, shown);
  EXPECT_GT(shown, 0);
  const SDrawn drawn = Draw(active, "LevelLoadDisplayGui.Shown.ppm");
  EXPECT_TRUE(drawn.quayTop);
  EXPECT_GT(drawn.count, 10 * hidden.count + 1000);
}

// With "Show Geometry" and "Show Collision" as they start, applying the
// switches, as a load does, leaves the level objects' nodes as they were
// set: a node hidden elsewhere (a mesh, an object's own node) stays hidden.
TEST_F(LevelLoadDisplayGui, SwitchesThatAreOnLeaveTheLoadedNodesAsTheyAre) {
  if (!ShowWithViewports()) return;
  ASSERT_TRUE(CLevelWindow::GetActive()->GetCanvas()->GetShowGeometry());
  OpenSampleLevel();
  const std::vector<orvane::scene::ISceneNode*> nodes = ObjectNodes();
  ASSERT_FALSE(nodes.empty()) << Entries();
  std::vector<bool> visible;
  for (orvane::scene::ISceneNode* node : nodes) {
    // The shown nodes at even places hidden: which nodes the switches would
    // reach depends on the models.
    if (node->isVisible() && visible.size() % 2 == 0) node->setVisible(false);
    visible.push_back(node->isVisible());
  }
  ApplyActiveDisplaySwitches();
  int changed = 0;
  for (size_t i = 0; i < nodes.size(); ++i) changed += nodes[i]->isVisible() != visible[i] ? 1 : 0;
  EXPECT_EQ(changed, 0) << "of " << nodes.size();
}

// "Show Navmesh" switches the navigation meshes of the level: turned off, a
// navigation-mesh object's node is hidden; turned on, it shows again. The
// level's other objects keep their nodes as they were.
TEST_F(LevelLoadDisplayGui, ShowNavmeshSwitchesTheNavigationMeshesOfTheLevel) {
  if (!ShowWithViewports()) return;
  CLevelWindow* active = CLevelWindow::GetActive();
  ASSERT_NE(active, nullptr);
  const CLevelCanvas* canvas = active->GetCanvas();
  OpenSampleLevel();
  // The quay's model stands for a navigation mesh of the level.
  CLevelObject* quay = mLevel.GetObjectById(1001);
  ASSERT_NE(quay, nullptr) << Entries();
  ASSERT_NE(quay->GetSceneNode(), nullptr);
  quay->GetTemplate()->AddFlags(TEMPLATE_NAV_MESH);
  ASSERT_TRUE(quay->GetTemplate()->IsNavMesh());
  // Another object with a node of its own, which the switch leaves alone.
  CLevelObject* other = nullptr;
  std::vector<CLevelObject*> objects;
  mLevel.GetAllObjects(objects, nullptr);
  for (CLevelObject* object : objects)
    if (other == nullptr && object != quay && object->GetSceneNode() != nullptr &&
        object->GetSceneNode()->isVisible() && !object->IsDescendantOf(quay))
      other = object;
  ASSERT_NE(other, nullptr);

  const bool startsShown = canvas->GetShowNavmesh();
  for (int click = 1; click <= 3; ++click) {
    SCOPED_TRACE(click);
    ClickSwitch(active, CLevelWindow::kIdShowNavmesh);
    const bool shown = startsShown != (click % 2 == 1);
    ASSERT_EQ(canvas->GetShowNavmesh(), shown);
    EXPECT_EQ(quay->GetSceneNode()->isVisible(), shown);
    EXPECT_TRUE(other->GetSceneNode()->isVisible());
    if (!shown) SaveScreenshot(mWindow, "LevelLoadDisplayGui.NavmeshHidden.png");
  }
  SaveScreenshot(mWindow, "LevelLoadDisplayGui.NavmeshShown.png");
}

}  // namespace
