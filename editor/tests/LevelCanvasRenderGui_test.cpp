// A level window's canvas drawing a frame on a real OpenGL context: its first
// canvas makes the render device's engine, its camera starts where the
// settings put it, and without a post-process set-up the scene is drawn
// straight to the canvas in the settings' background colour.
#include <memory>

#include <wx/frame.h>

#include "Camera/EditorCamera.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/SceneNodes/BoxSceneNode.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"

namespace {

using lanthorn::test::Pixels;
using lanthorn::test::Rgb;
using orvane::core::vector3df;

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

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Level canvas", wxDefaultPosition, wxSize(320, 280));
    CLevelWindow* window = new CLevelWindow(frame, CLevelWindow::kFirstBaseId, SViewSettings{});
    frame->Show();
    const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
    while (!window->GetCanvas()->IsShownOnScreen() && wxGetLocalTimeMillis() < deadline) {
      wxTheApp->Yield(true);
      wxMilliSleep(5);
    }
    ASSERT_EQ(window->InitCanvas(), 0);
    CLevelCanvas* canvas = window->GetCanvas();
    orvane::scene::CSceneManager* scene = device->GetSceneManager();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(canvas->GetCamera(), nullptr);
    EXPECT_EQ(canvas->GetCamera()->getPosition(), vector3df(40.0f, -150.0f, 100.0f));
    EXPECT_EQ(scene->getActiveCamera().get(), static_cast<orvane::scene::CCameraSceneNode*>(canvas->GetCamera()));

    boost::intrusive_ptr<CBoxSceneNode> box(new CBoxSceneNode(-1));
    scene->getRootSceneNode()->addChild(box.get());
    box->Init();

    // One frame step animates the scene (the camera takes its mode), then
    // the canvas draws.
    device->Animate(16);
    canvas->Render();
    const wxSize client = canvas->GetClientSize();
    Pixels pixels(client.x, client.y);
    ASSERT_TRUE(pixels.Read(*device->GetVideoDriver()));
    pixels.Save("LevelCanvasRenderGui.Straight.ppm");
    EXPECT_EQ(pixels.At(2, 2), (Rgb{30, 60, 90}));
    // The box stands in the middle of the view.
    bool drawn = false;
    for (int y = 0; y < client.y; ++y) drawn |= !(pixels.At(client.x / 2, y) == Rgb{30, 60, 90});
    EXPECT_TRUE(drawn);

    box->remove();
    box = nullptr;
    scene->setActiveCamera(nullptr);
    device.reset();
    frame->Destroy();
    wxTheApp->Yield(true);
  }
  StopWindows();
}

}  // namespace
