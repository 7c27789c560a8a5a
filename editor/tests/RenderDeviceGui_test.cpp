// Two OpenGL canvases in one frame drawing through the render device: the
// first makes the one context and the engine device, the second takes the
// same pixel format and draws with the same context. Each shows a box over
// the grid; pixels are read back through the engine and each canvas leaves
// a screenshot.
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/sizer.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "MainWindow/GridInterface.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Orvane/SceneNodes/BoxSceneNode.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/video/IVideoDriver.h"
#include "testSupport.h"
#include "video/texturePixelFormat.h"
#include "wxGuiTest.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

void PrintTo(const Rgb& c, std::ostream* out) { *out << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// The canvas's pixels as the engine reads them, top row first.
class Pixels {
 public:
  bool Read(orvane::video::IVideoDriver& driver) {
    mData.assign(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    return driver.readPixels(orvane::core::rect<orvane::s32>(0, 0, kWidth, kHeight), orvane::video::EPF_R8G8B8A8,
                             0, 0, 1, mData.data());
  }
  Rgb At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
    return {mData[i], mData[i + 1], mData[i + 2]};
  }
  // A binary PPM in the screenshots folder beside the test program.
  void Save(const std::string& name) const {
    const fs::path folder = fs::path(platform::files::GetExecutableFolder()) / "screenshots";
    fs::create_directories(folder);
    if (FILE* file = std::fopen((folder / name).c_str(), "wb")) {
      std::fprintf(file, "P6\n%d %d\n255\n", kWidth, kHeight);
      for (size_t i = 0; i < mData.size(); i += 4) std::fwrite(&mData[i], 1, 3, file);
      std::fclose(file);
    }
  }

 private:
  std::vector<unsigned char> mData;
};

class RenderDeviceGui : public WxGuiTest {};

TEST_F(RenderDeviceGui, TwoCanvasesShareOneContext) {
  if (!StartWindows()) GTEST_SKIP() << "no display";
  lanthorn::test::ScopedTempDir folder("lanthorn-render-gui");
  lanthorn::test::ScopedWorkingDirectory cwd(folder.path());
  fs::create_directories(folder.path() / "editor_data");
  fs::copy_file(LANTHORN_SHADER_PAK, folder.path() / "Shaders.zip");
  fs::copy_file(LANTHORN_DEFAULT_EFFECTS, folder.path() / "DefaultEffects.bdae");

  char name[] = "lanthorn";
  char* argv[] = {name, nullptr};
  auto* device = new CMainOrvaneDevice(1, argv);

  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Render device", wxDefaultPosition, wxDefaultSize);
  wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
  wxGLAttributes attributes;
  attributes.PlatformDefaults().RGBA().DoubleBuffer().MinRGBA(8, 8, 8, 0).Depth(16).Stencil(8).EndList();
  wxGLCanvas* canvases[2];
  for (wxGLCanvas*& canvas : canvases) {
    canvas = new wxGLCanvas(frame, attributes, wxID_ANY, wxDefaultPosition, wxSize(kWidth, kHeight));
    canvas->SetMinSize(wxSize(kWidth, kHeight));
    sizer->Add(canvas, 0, wxALL, 0);
  }
  frame->SetSizerAndFit(sizer);
  frame->Show();
  const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
  while (!(canvases[0]->IsShownOnScreen() && canvases[1]->IsShownOnScreen()) && wxGetLocalTimeMillis() < deadline) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }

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
    Pixels pixels;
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

  // The engine releases its GL objects while the context still has a canvas.
  delete device;
  frame->Destroy();
  wxTheApp->Yield(true);
  StopWindows();
}

}  // namespace
