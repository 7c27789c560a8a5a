// Two OpenGL canvases in one frame drawing through the render device: the
// first makes the one context and the engine device, the second takes the
// same pixel format and draws with the same context. Each shows a box over
// the grid; pixels are read back through the engine and each canvas leaves
// a screenshot.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MainWindow/GridInterface.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Orvane/SceneNodes/BoxSceneNode.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/video/IVideoDriver.h"
#include "renderDeviceWindow.h"
#include "testSupport.h"
#include "wxGuiTest.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;

using lanthorn::test::Pixels;
using lanthorn::test::Rgb;

class RenderDeviceGui : public WxGuiTest {};

TEST_F(RenderDeviceGui, TwoCanvasesShareOneContext) {
  if (!StartWindows()) GTEST_SKIP() << "no display";
  auto window = std::make_unique<lanthorn::test::SRenderDeviceWindow>("lanthorn-render-gui", "Render device",
                                                                      2, kWidth, kHeight);
  CMainOrvaneDevice* device = window->device;
  const std::vector<wxGLCanvas*>& canvases = window->canvases;

  ASSERT_EQ(device->CreateDevice(canvases[0]), 0);
  ASSERT_TRUE(device->IsCreated());
  const orvane::IDevice* engine = device->GetDevice().get();
  device->SetPixelFormat(canvases[1]);
  EXPECT_EQ(device->CreateDevice(canvases[1]), 0);
  EXPECT_EQ(device->GetDevice().get(), engine);

  // A 50 x 50 x 50 box standing on the grid, seen from the front, above and
  // a little to the right, with the horizon inside the view.
  orvane::scene::CSceneManager* scene = device->GetSceneManager();
  ASSERT_NE(scene, nullptr);
  struct WindowGrid : IGrid {} grid;
  grid.CreateGrid(2.0f, dynamic_cast<CCustomSceneManager*>(scene));
  ASSERT_NE(grid.GetGrid(), nullptr);
  boost::intrusive_ptr<CBoxSceneNode> box(new CBoxSceneNode(-1));
  scene->getRootSceneNode()->addChild(box.get());
  box->Init();
  orvane::scene::CCameraSceneNodePtr camera(new orvane::scene::CCameraSceneNode(
      -1, orvane::core::vector3df(40.f, -150.f, 100.f), orvane::core::vector3df(0.f, 0.f, 25.f)));
  camera->setUpVector(orvane::core::vector3df(0.f, 0.f, 1.f));
  camera->setFOV(1.2566f);  // 72 degrees
  scene->getRootSceneNode()->addChild(camera.get());
  scene->setActiveCamera(camera);

  const orvane::video::SColor background(255, 80, 80, 80);
  const Rgb yellow{255, 255, 0}, red{255, 0, 0}, blue{0, 0, 255};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    device->Draw(canvases[i], nullptr, nullptr, nullptr, background);
    Pixels pixels(kWidth, kHeight);
    ASSERT_TRUE(pixels.Read(*device->GetVideoDriver()));
    pixels.Save("RenderDeviceGui.Canvas" + std::to_string(i + 1) + ".ppm");
    // Above the horizon only the background shows.
    EXPECT_EQ(pixels.At(5, 2), (Rgb{80, 80, 80}));
    EXPECT_EQ(pixels.At(kWidth - 5, 2), (Rgb{80, 80, 80}));
    // Down the middle: the top face, then a side face.
    bool top = false, side = false;
    for (int y = 0; y < kHeight; ++y) {
      const Rgb c = pixels.At(kWidth / 2, y);
      top |= c == yellow;
      side |= top && (c == red || c == blue);
    }
    EXPECT_TRUE(top);
    EXPECT_TRUE(side);
    canvases[i]->SwapBuffers();
  }
  // The scene's nodes go before the engine that made their strings.
  grid.RemoveGrid();
  box->remove();
  box = nullptr;
  scene->setActiveCamera(nullptr);
  camera->remove();
  camera = nullptr;

  window.reset();
  StopWindows();
}

}  // namespace
