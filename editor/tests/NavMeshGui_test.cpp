// A navigation tile built from a floor, loaded and drawn by the manager in
// the render device's post-draw step, as the level canvas draws it: the
// floor shows the walkable colour blended over the background, its outer
// edges the boundary colour. The canvas leaves a screenshot.
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/sizer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "NavMeshManager/NavMeshManager.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "exportSceneFixture.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"
#include "video/texturePixelFormat.h"
#include "wxGuiTest.h"

namespace fs = std::filesystem;
using orvane::core::vector3df;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 200;

struct Rgb {
  int r, g, b;
};

// A colour blended over the background with the colour's alpha.
Rgb Over(Rgb background, int r, int g, int b, int alpha) {
  const auto mix = [alpha](int top, int under) { return (top * alpha + under * (255 - alpha)) / 255; };
  return {mix(r, background.r), mix(g, background.g), mix(b, background.b)};
}

bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The level fixture used as a plain object inside the window test.
struct SLevel : lanthorn::test::ExportSceneFixture {
  void TestBody() override {}
  using ExportSceneFixture::AddObject;
  using ExportSceneFixture::Entries;
  using ExportSceneFixture::mNodes;
  using ExportSceneFixture::Scene;
};

void DrawNavMesh(wxGLCanvas*) { CNavMeshManager::GetInstance()->Render(); }

class NavMeshGui : public WxGuiTest {};

TEST_F(NavMeshGui, BuiltTilesLoadAndDrawInTheirColours) {
  if (!StartWindows()) GTEST_SKIP() << "no display";
  lanthorn::test::ScopedTempDir folder("lanthorn-navmesh-gui");
  lanthorn::test::ScopedWorkingDirectory cwd(folder.path());
  fs::create_directories(folder.path() / "editor_data");
  fs::copy_file(LANTHORN_SHADER_PAK, folder.path() / "Shaders.zip");
  fs::copy_file(LANTHORN_DEFAULT_EFFECTS, folder.path() / "DefaultEffects.bdae");

  char name[] = "lanthorn";
  char* argv[] = {name, nullptr};
  auto* device = new CMainOrvaneDevice(1, argv);
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Navigation mesh", wxDefaultPosition, wxDefaultSize);
  wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
  wxGLAttributes attributes;
  attributes.PlatformDefaults().RGBA().DoubleBuffer().MinRGBA(8, 8, 8, 0).Depth(16).Stencil(8).EndList();
  wxGLCanvas* canvas = new wxGLCanvas(frame, attributes, wxID_ANY, wxDefaultPosition, wxSize(kWidth, kHeight));
  canvas->SetMinSize(wxSize(kWidth, kHeight));
  sizer->Add(canvas, 0, wxALL, 0);
  frame->SetSizerAndFit(sizer);
  frame->Show();
  const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
  while (!canvas->IsShownOnScreen() && wxGetLocalTimeMillis() < deadline) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  ASSERT_EQ(device->CreateDevice(canvas), 0);
  // The built-in effects load from the working folder, which the level
  // below moves.
  ASSERT_TRUE(device->GetVideoDriver()->getMaterialRendererManager()->getBuiltinMaterialRenderer(
      device->GetVideoDriver(), orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND));

  std::vector<unsigned char> pixels;
  {
    // A floor inside grid tile (50, 50), which starts at the editor origin;
    // an interactive build loads what it writes.
    SLevel level;
    orvane::scene::ISceneNodePtr floor =
        lanthorn::test::TriangleMeshNode("collide_floor", lanthorn::test::FloorCorners(2000, 2000, 18000, 18000));
    level.mNodes.push_back(floor);
    level.AddObject(floor.get());
    CNavMeshManager* manager = CNavMeshManager::GetInstance();
    manager->LoadLevelTiles(false);
    ASSERT_TRUE(manager->BuildNavMesh()) << level.Entries();
    ASSERT_EQ(manager->GetLoadedTiles().size(), 1u);
    ASSERT_FALSE(manager->GetLoadedTiles().begin()->second.displayMeshes.empty());
    manager->SetShowNavMesh(true);

    // Straight down on the floor's middle; the floor fills the middle of the
    // view and its edges lie at a quarter and three quarters of it.
    orvane::scene::CSceneManager* scene = device->GetSceneManager();
    ASSERT_NE(scene, nullptr);
    orvane::scene::CCameraSceneNodePtr camera(
        new orvane::scene::CCameraSceneNode(-1, vector3df(10000, 10000, 16000), vector3df(10000, 10000, 0)));
    camera->setUpVector(vector3df(0, 1, 0));
    camera->setFOV(2.0f * std::atan(1.0f));  // 90 degrees: 32000 units across at the floor
    camera->setFarValue(100000.0f);
    scene->getRootSceneNode()->addChild(camera.get());
    scene->setActiveCamera(camera);

    device->Draw(canvas, nullptr, nullptr, &DrawNavMesh, orvane::video::SColor(255, 80, 80, 80));
    pixels.assign(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    ASSERT_TRUE(device->GetVideoDriver()->readPixels(orvane::core::rect<orvane::s32>(0, 0, kWidth, kHeight),
                                                     orvane::video::EPF_R8G8B8A8, 0, 0, 1, pixels.data()));
    canvas->SwapBuffers();

    manager->SetShowNavMesh(false);
    fs::remove_all(level.Scene());
    manager->LoadLevelTiles(false);  // the tiles and their meshes go before the engine
    scene->setActiveCamera(nullptr);
    camera->remove();
  }
  const auto at = [&pixels](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
    return Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
  };
  const fs::path shots = fs::path(platform::files::GetExecutableFolder()) / "screenshots";
  fs::create_directories(shots);
  if (FILE* file = std::fopen((shots / "NavMeshGui.Tile.ppm").c_str(), "wb")) {
    std::fprintf(file, "P6\n%d %d\n255\n", kWidth, kHeight);
    for (size_t i = 0; i < pixels.size(); i += 4) std::fwrite(&pixels[i], 1, 3, file);
    std::fclose(file);
  }

  const Rgb background{80, 80, 80};
  // Area 0: (0, 192, 255) at alpha 64 over the background.
  const Rgb walkable = Over(background, 0, 192, 255, 64);
  const Rgb middle = at(kWidth / 2, kHeight / 2);
  EXPECT_TRUE(Near(middle, walkable, 3)) << middle.r << ", " << middle.g << ", " << middle.b;
  // Outside the floor only the background shows.
  const Rgb corner = at(3, 3);
  EXPECT_TRUE(Near(corner, background, 1)) << corner.r << ", " << corner.g << ", " << corner.b;
  // Somewhere across the floor's left edge runs the outer boundary line,
  // (0, 48, 64) at alpha 220.
  const Rgb boundary = Over(walkable, 0, 48, 64, 220);
  const Rgb boundaryOverBackground = Over(background, 0, 48, 64, 220);
  bool found = false;
  for (int x = kWidth / 4 - 8; x <= kWidth / 4 + 8 && !found; ++x) {
    const Rgb c = at(x, kHeight / 2);
    found = Near(c, boundary, 6) || Near(c, boundaryOverBackground, 6);
  }
  EXPECT_TRUE(found);

  delete device;
  frame->Destroy();
  wxTheApp->Yield(true);
  StopWindows();
}

}  // namespace
