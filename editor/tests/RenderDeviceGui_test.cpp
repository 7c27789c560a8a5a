// Two OpenGL canvases in one frame drawing through the render device: the
// first makes the one context and the engine device, the second takes the
// same pixel format and draws with the same context. Each shows a box over
// the grid; pixels are read back through the engine and each canvas leaves
// a screenshot. A canvas whose window lacks a buffer a format asks for
// refuses that format, and the device ends on the first format it has.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MainWindow/GridInterface.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Orvane/SceneNodes/BoxSceneNode.h"
#include "logCapture.h"
#include "orvane/os.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/video/IVideoDriver.h"
#include "platform/glCanvas.h"
#include "renderDeviceWindow.h"
#include "testSupport.h"
#include "wxGuiTest.h"
// After GoogleTest: the GL header's macros clash with its names.
#include <GL/gl.h>

namespace fs = std::filesystem;

namespace {

constexpr int kDeviceWidth = 200;
constexpr int kDeviceHeight = 150;

using lanthorn::test::Pixels;
using lanthorn::test::Rgb;

class RenderDeviceGui : public WxGuiTest {};

TEST_F(RenderDeviceGui, TwoCanvasesShareOneContext) {
  if (!StartWindows()) GTEST_SKIP() << "no display";
  auto window = std::make_unique<lanthorn::test::SRenderDeviceWindow>("lanthorn-render-gui", "Render device",
                                                                      2, kDeviceWidth, kDeviceHeight);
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
    Pixels pixels(kDeviceWidth, kDeviceHeight);
    ASSERT_TRUE(pixels.Read(*device->GetVideoDriver()));
    pixels.Save("RenderDeviceGui.Canvas" + std::to_string(i + 1) + ".ppm");
    // Above the horizon only the background shows.
    EXPECT_EQ(pixels.At(5, 2), (Rgb{80, 80, 80}));
    EXPECT_EQ(pixels.At(kDeviceWidth - 5, 2), (Rgb{80, 80, 80}));
    // Down the middle: the top face, then a side face.
    bool top = false, side = false;
    for (int y = 0; y < kDeviceHeight; ++y) {
      const Rgb c = pixels.At(kDeviceWidth / 2, y);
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

// The sizes of the buffers the current context draws into.
int CurrentBits(GLenum which) {
  GLint bits = -1;
  glGetIntegerv(which, &bits);
  return bits;
}

// The window of a canvas made without a stencil buffer has none: a format
// asking for one is refused on it, one the display does not offer at all is
// refused everywhere, and a context is made only with a format the window
// has, drawing into exactly the window's buffers.
TEST_F(RenderDeviceGui, CanvasTakesOnlyAFormatItsWindowHas) {
  if (!StartWindows()) GTEST_SKIP() << "no display";
  namespace pg = platform::gl;
  lanthorn::test::SRenderDeviceWindow window("lanthorn-canvas-format", "Canvas format", 1, kDeviceWidth,
                                             kDeviceHeight, pg::MakePixelFormat(24, 16, 0, false));
  const std::unique_ptr<pg::CanvasSurface> surface = pg::CreateCanvasSurface(window.canvases[0]);
  ASSERT_TRUE(surface->HasDrawable());
  // No context before the window was given a format.
  EXPECT_EQ(surface->CreateContext(), nullptr);

  struct SCase {
    const char* what;
    pg::PixelFormat format;
    bool offered;  // by the display
    bool taken;    // by this window
  };
  const SCase cases[] = {
      {"16 bits a channel", pg::MakePixelFormat(48, 16, 0, false), false, false},
      {"a stencil buffer", pg::MakePixelFormat(24, 16, 8, false), true, false},
      {"no stencil buffer", pg::MakePixelFormat(24, 16, 0, false), true, true},
      {"a deeper depth buffer", pg::MakePixelFormat(24, 24, 0, false), true, true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(surface->ChoosePixelFormat(c.format), c.offered);
    EXPECT_EQ(surface->SetPixelFormat(c.format), c.taken);
    const std::unique_ptr<pg::CanvasContext> context = surface->CreateContext();
    ASSERT_EQ(context != nullptr, c.taken);
    if (!context) continue;
    ASSERT_TRUE(surface->MakeCurrent(*context));
    EXPECT_EQ(pg::GetCurrentContext(), context->GetNative());
    EXPECT_EQ(CurrentBits(GL_STENCIL_BITS), 0);
    EXPECT_GE(CurrentBits(GL_DEPTH_BITS), pg::GetPixelFormatValue(c.format, pg::kDepthBits, 0));
  }
  // A context that goes is no longer current.
  EXPECT_EQ(pg::GetCurrentContext(), nullptr);
  StopWindows();
}

// On that canvas the device's first attempt (with a stencil buffer) fails
// where the format is set, and the device ends on the second, without one:
// the format it keeps and gives the other canvases is the one its context
// has.
TEST_F(RenderDeviceGui, DeviceEndsOnTheFirstFormatTheCanvasHas) {
  if (!StartWindows()) GTEST_SKIP() << "no display";
  namespace pg = platform::gl;
  boost::intrusive_ptr<orvane::test::CLogRecorder> log(new orvane::test::CLogRecorder);
  orvane::os::setLogger(log.get());
  {
    lanthorn::test::SRenderDeviceWindow window("lanthorn-device-format", "Device format", 1, kDeviceWidth,
                                               kDeviceHeight, pg::MakePixelFormat(24, 16, 0, false));
    CMainOrvaneDevice* device = window.device;
    ASSERT_EQ(device->CreateDevice(window.canvases[0]), 0);
    EXPECT_EQ(pg::GetPixelFormatValue(device->GetPixelFormat(), pg::kStencilBits, -1), 0);
    EXPECT_EQ(pg::GetPixelFormatValue(device->GetPixelFormat(), pg::kDepthBits, -1), 16);
    std::vector<std::pair<std::string, int>> lines;
    for (const auto& line : log->lines()) lines.emplace_back(line.text, line.level);
    const std::vector<std::pair<std::string, int>> expected = {
        {"Cannot set the pixel format.", 3},
        {"Cannot create a GL device with stencil buffer, disabling stencil shadows.", 2}};
    ASSERT_GE(lines.size(), expected.size());
    lines.resize(expected.size());
    EXPECT_EQ(lines, expected);

    device->Draw(window.canvases[0], nullptr, nullptr, nullptr, orvane::video::SColor(255, 80, 80, 80));
    EXPECT_EQ(CurrentBits(GL_STENCIL_BITS), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  orvane::os::setLogger(nullptr);
  StopWindows();
}

}  // namespace
