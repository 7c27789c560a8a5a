// A navigation tile built from a floor, loaded and drawn by the manager in
// the render device's post-draw step, as the level canvas draws it: the
// floor shows the walkable colour blended over the background, its outer
// edges the boundary colour. The canvas leaves a screenshot.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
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
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"

namespace fs = std::filesystem;
using orvane::core::vector3df;

namespace {

constexpr int kNavMeshWidth = 200;
constexpr int kNavMeshHeight = 200;

using lanthorn::test::Pixels;
using lanthorn::test::Rgb;

// A colour blended over the background with the colour's alpha.
Rgb Over(Rgb background, int r, int g, int b, int alpha) {
  const auto mix = [alpha](int top, int under) { return (top * alpha + under * (255 - alpha)) / 255; };
  return {mix(r, background.r), mix(g, background.g), mix(b, background.b)};
}

bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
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
  auto window = std::make_unique<lanthorn::test::SRenderDeviceWindow>(
      "lanthorn-navmesh-gui", "Navigation mesh", 1, kNavMeshWidth, kNavMeshHeight);
  CMainOrvaneDevice* device = window->device;
  wxGLCanvas* canvas = window->canvases[0];
  ASSERT_EQ(device->CreateDevice(canvas), 0);
  // The built-in effects load from the working folder, which the level
  // below moves.
  ASSERT_TRUE(device->GetVideoDriver()->getMaterialRendererManager()->getBuiltinMaterialRenderer(
      device->GetVideoDriver(), orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND));

  Pixels pixels(kNavMeshWidth, kNavMeshHeight);
  {
    // A floor inside grid tile (50, 50), which starts at the editor origin;
    // an interactive build loads what it writes.
    SLevel level;
    orvane::scene::ISceneNodePtr floor = lanthorn::test::TriangleMeshNode(
        "collide_floor", lanthorn::test::FloorCorners(2000, 2000, 18000, 18000));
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
    ASSERT_TRUE(pixels.Read(*device->GetVideoDriver()));
    canvas->SwapBuffers();

    manager->SetShowNavMesh(false);
    fs::remove_all(level.Scene());
    scene->setActiveCamera(nullptr);
    camera->remove();
  }
  pixels.Save("NavMeshGui.Tile.ppm");

  const Rgb background{80, 80, 80};
  // Area 0: (0, 192, 255) at alpha 64 over the background.
  const Rgb walkable = Over(background, 0, 192, 255, 64);
  const Rgb middle = pixels.At(kNavMeshWidth / 2, kNavMeshHeight / 2);
  EXPECT_TRUE(Near(middle, walkable, 3)) << middle.r << ", " << middle.g << ", " << middle.b;
  // Outside the floor only the background shows.
  const Rgb corner = pixels.At(3, 3);
  EXPECT_TRUE(Near(corner, background, 1)) << corner.r << ", " << corner.g << ", " << corner.b;
  // Somewhere across the floor's left edge runs the outer boundary line,
  // (0, 48, 64) at alpha 220.
  const Rgb boundary = Over(walkable, 0, 48, 64, 220);
  const Rgb boundaryOverBackground = Over(background, 0, 48, 64, 220);
  bool found = false;
  for (int x = kNavMeshWidth / 4 - 8; x <= kNavMeshWidth / 4 + 8 && !found; ++x) {
    const Rgb c = pixels.At(x, kNavMeshHeight / 2);
    found = Near(c, boundary, 6) || Near(c, boundaryOverBackground, 6);
  }
  EXPECT_TRUE(found);

  // The tiles and their meshes go with the render device, before its driver.
  window.reset();
  EXPECT_TRUE(CNavMeshManager::GetInstance()->GetLoadedTiles().empty());
  StopWindows();
}

}  // namespace
