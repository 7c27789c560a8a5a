// A level window's canvas on a real OpenGL context drawing the sun-occlusion
// volumes of a rebuilt level: with the tweakable "Render SunOcclusion Ray"
// on, the volume's box shows in magenta; off, nothing of it. The canvas and
// the frame leave screenshots.
#include <memory>
#include <vector>

#include <wx/frame.h>
#include <wx/weakref.h>

#include "Camera/EditorCamera.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindowServices.h"
#include "commonExtend/SunOcclusionManager.h"
#include "exportSceneFixture.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CLightSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "levelCanvasWindow.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"

namespace sunOcclusionCanvasGui {

using lanthorn::test::Pixels;
using lanthorn::test::Rgb;
using orvane::core::vector3df;

// The engine scene's root and a colliding floor in it.
class CCanvasSunSource : public comext::ISunOcclusionSource {
 public:
  CCanvasSunSource(orvane::scene::CSceneManager& scene, orvane::video::IVideoDriver* driver)
      : mScene(scene), mDriver(driver) {}
  orvane::scene::ISceneNode* GetSceneRoot() override { return mScene.getRootSceneNode(); }
  orvane::video::IVideoDriver* GetVideoDriver() override { return mDriver; }
  void CollectCollidingObjects(std::vector<SObject>& out) override {
    for (const orvane::scene::ISceneNodePtr& node : floors) out.push_back({1, node.get()});
  }
  std::vector<orvane::scene::ISceneNodePtr> floors;

 private:
  orvane::scene::CSceneManager& mScene;
  orvane::video::IVideoDriver* mDriver;
};

bool IsMagenta(const Rgb& c) { return c.r > 200 && c.g < 60 && c.b > 200; }

class SunOcclusionCanvasGui : public WxGuiTest {};

TEST_F(SunOcclusionCanvasGui, RebuiltVolumeShowsItsBoxWhileTheTweakableIsOn) {
  if (!StartWindows()) GTEST_SKIP() << "no display";
  lanthorn::test::ScopedTempDir folder("lanthorn-sun-occlusion-gui");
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
    CSelectionManager selection;
    struct CSunMainWindow : CMainWindowServices {} main;
    auto sunManager = std::make_unique<comext::CSunOcclusionManager>();
    comext::CSunOcclusionManager& sun = *sunManager;

    lanthorn::test::FrameCloser closer;
    CLevelWindow* window = lanthorn::test::ShowLevelWindowFrame(closer, "Sun occlusion", wxSize(360, 320));
    ASSERT_EQ(window->InitCanvas(), 0);
    CLevelCanvas* canvas = window->GetCanvas();
    orvane::scene::CSceneManager* scene = device->GetSceneManager();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(canvas->GetCamera(), nullptr);

    // A level of one directional light over a colliding floor of 800 x 800.
    CCanvasSunSource source(*scene, device->GetVideoDriver());
    sun.SetSource(&source);
    orvane::video::SLightPtr light = orvane::video::SLight::create();
    light->Type = orvane::video::ELT_DIRECTIONAL;
    orvane::scene::ISceneNodePtr lightNode(new orvane::scene::CLightSceneNode(light, scene->getRootSceneNode()));
    source.floors.push_back(lanthorn::test::TriangleMeshNode("collide_floor",
                                                             lanthorn::test::FloorCorners(0, 0, 800, 800)));
    scene->getRootSceneNode()->addChild(source.floors[0].get());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(sun.Rebuild(200, 50));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(sun.GetVolumes().size(), 1u);
    // The floor is not drawn: only the box's lines differ from the scene.
    source.floors[0]->setVisible(false);

    // The camera looks down at the box from above one corner.
    canvas->GetCamera()->setPosition(vector3df(-900, -900, 1200));
    canvas->GetCamera()->setTarget(vector3df(300, 300, 0));
    canvas->GetCamera()->setUpVector(vector3df(0, 0, 1));
    device->Animate(16);
    const wxSize client = canvas->GetClientSize();
    const auto magentaPixels = [&](const char* shot) {
      canvas->RequestDraw();
      canvas->Render();
      Pixels pixels(client.x, client.y);
      EXPECT_TRUE(pixels.Read(*device->GetVideoDriver()));
      pixels.Save(shot);
      int count = 0;
      for (int y = 0; y < client.y; ++y)
        for (int x = 0; x < client.x; ++x) count += IsMagenta(pixels.At(x, y));
      return count;
    };
    EXPECT_EQ(magentaPixels("SunOcclusionCanvasGui.Off.ppm"), 0);
    comext::CSunOcclusionManager::RenderFlag() = true;
    // Twelve edges of a box across the view: hundreds of pixels.
    EXPECT_GT(magentaPixels("SunOcclusionCanvasGui.On.ppm"), 200);
    SaveScreenshot(static_cast<wxFrame*>(closer.frame.get()), "SunOcclusionCanvasGui.png");
    comext::CSunOcclusionManager::RenderFlag() = false;

    // The manager keeps a material of the device's driver: it goes first.
    sunManager.reset();
    // The scene's nodes go before the engine device.
    source.floors[0]->remove();
    source.floors.clear();
    lightNode->remove();
    lightNode.reset();
    light.reset();
    if (!closer.Close()) {
      ADD_FAILURE() << "the frame was not destroyed";
      (void)device.release();
      return;
    }
    scene->setActiveCamera(nullptr);
    device.reset();
  }
  StopWindows();
}

}  // namespace sunOcclusionCanvasGui
