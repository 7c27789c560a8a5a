// A level window's canvas drawing a frame on a real OpenGL context: its first
// canvas makes the render device's engine, its camera starts where the
// settings put it, and without a post-process set-up the scene is drawn
// straight to the canvas in the settings' background colour.
#include <memory>

#include <wx/frame.h>
#include <wx/weakref.h>

#include "Camera/EditorCamera.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/GridInterface.h"
#include "MainWindow/MainWindowServices.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/SceneNodes/GridSceneNode.h"
#include "Orvane/SceneNodes/BoxSceneNode.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "levelCanvasWindow.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"

namespace {

using lanthorn::test::Pixels;
using lanthorn::test::Rgb;
using orvane::core::vector3df;

using lanthorn::test::FrameCloser;

class LevelCanvasRenderGui : public WxGuiTest {};

TEST_F(LevelCanvasRenderGui, TheSceneIsDrawnStraightInTheBackgroundColour) {
  if (!StartWindows()) GTEST_SKIP() << "no display";
  lanthorn::test::ScopedTempDir folder("lanthorn-level-canvas-gui");
  lanthorn::test::ScopedWorkingDirectory cwd(folder.path());
  lanthorn::test::StageEngineFiles(folder.path());
  char name[] = "lanthorn";
  char* argv[] = {name, nullptr};
  auto device = std::make_unique<CMainOrvaneDevice>(1, argv);
  {
    CLogManager log;
    log.EnableConsole(false);
    CEditorProperties settings;
    settings.SetEditorBGColor(wxColour(30, 60, 90));
    settings.SetEditorCameraPosX(40.0f);
    settings.SetEditorCameraPosY(-150.0f);
    settings.SetEditorCameraPosZ(100.0f);
    CSelectionManager selection;
    // A main window with the reference grid.
    struct CGridMainWindow : CMainWindowServices, IGrid {} main;

    FrameCloser closer;
    CLevelWindow* window = lanthorn::test::ShowLevelWindowFrame(closer, "Level canvas", wxSize(320, 280));
    ASSERT_EQ(window->InitCanvas(), 0);
    CLevelCanvas* canvas = window->GetCanvas();
    orvane::scene::CSceneManager* scene = device->GetSceneManager();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(canvas->GetCamera(), nullptr);
    EXPECT_EQ(canvas->GetCamera()->getPosition(), vector3df(40.0f, -150.0f, 100.0f));
    EXPECT_EQ(scene->getActiveCamera().get(), static_cast<orvane::scene::CCameraSceneNode*>(canvas->GetCamera()));

    main.CreateGrid(2.0f, dynamic_cast<CCustomSceneManager*>(scene));
    ASSERT_NE(main.GetGrid(), nullptr);
    boost::intrusive_ptr<CBoxSceneNode> box(new CBoxSceneNode(-1));
    scene->getRootSceneNode()->addChild(box.get());
    box->Init();

    // One frame step animates the scene (the camera takes its mode), then
    // the canvas draws, though the main window does not have the focus.
    device->Animate(16);
    const wxSize client = canvas->GetClientSize();
    const Rgb background{30, 60, 90};
    // The pixels other than the background; the box stands in the middle.
    const auto drawFrame = [&](bool showGrid, const char* shot) {
      canvas->SetShowGrid(showGrid);
      canvas->RequestDraw();
      canvas->Render();
      EXPECT_FALSE(canvas->IsDrawPending());
      EXPECT_TRUE(main.GetGrid()->isVisible());
      Pixels pixels(client.x, client.y);
      EXPECT_TRUE(pixels.Read(*device->GetVideoDriver()));
      pixels.Save(shot);
      bool box = false;
      for (int y = 0; y < client.y; ++y) box |= !(pixels.At(client.x / 2, y) == background);
      EXPECT_TRUE(box);
      int drawn = 0;
      for (int y = 0; y < client.y; ++y)
        for (int x = 0; x < client.x; ++x) drawn += !(pixels.At(x, y) == background);
      // Without the grid the corner shows the settings' background.
      if (!showGrid) {
        EXPECT_EQ(pixels.At(2, 2), background);
      }
      return drawn;
    };
    const int withGrid = drawFrame(true, "LevelCanvasRenderGui.Straight.ppm");
    const int withoutGrid = drawFrame(false, "LevelCanvasRenderGui.NoGrid.ppm");
    EXPECT_GT(withGrid, withoutGrid);
    EXPECT_FALSE(main.IsFocused());

    main.RemoveGrid();
    box->remove();
    box = nullptr;
    // The editor's own order: the windows go before the engine device.
    if (!closer.Close()) {
      // Ending the device under a live frame would crash; leave both.
      ADD_FAILURE() << "the frame was not destroyed";
      (void)device.release();
      return;
    }
    scene->setActiveCamera(nullptr);
    device.reset();
  }
  StopWindows();
}

}  // namespace
