// The editor's box node standing on the grid, drawn by an editor scene
// manager on the OpenGL driver (Mesa's software renderer in the engine's
// test window) with the engine's built-in effects, read back pixel by pixel.
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "Orvane/CustomSceneManager.h"
#include "Orvane/SceneNodes/BoxSceneNode.h"
#include "Orvane/SceneNodes/GridSceneNode.h"
#include "glWindowSupport.h"
#include "buildPaths.h"

namespace {

using orvane::core::vector3df;
using orvane::video::SColor;

// The window pixel (from the bottom-left) a world point lands on.
std::array<int, 2> PixelOf(const orvane::scene::CCameraSceneNode& camera, const vector3df& point, int width,
                           int height) {
  float clip[4];
  camera.getViewFrustum().m_matrices[orvane::scene::SViewFrustum::ETS_VIEW_PROJECTION].transformVect(clip, point);
  const float x = clip[0] / clip[3];
  const float y = clip[1] / clip[3];
  return {static_cast<int>((x + 1) / 2 * width), static_cast<int>((y + 1) / 2 * height)};
}

std::string RgbText(const std::array<unsigned char, 3>& c) {
  return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
}

std::array<unsigned char, 3> ReadPixel(const std::array<int, 2>& at) {
  unsigned char pixel[4] = {};
  glReadPixels(at[0], at[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  return {pixel[0], pixel[1], pixel[2]};
}

TEST(EditorNodesGui, BoxStandsOverTheGridInItsFaceColours) {
  orvane::video::test::runOnGLWindow([](orvane::video::COpenGLDriver& driver, orvane::test::LogCapture&,
                                        orvane::video::test::CGLWindowWorld&) {
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    CCustomSceneManagerPtr scene(new CCustomSceneManager(&driver, nullptr, new CEditorCuller()));
    orvane::scene::CCameraSceneNodePtr camera(
        new orvane::scene::CCameraSceneNode(-1, vector3df(120.0f, -160.0f, 140.0f), vector3df(0.0f, 0.0f, 25.0f)));
    camera->setUpVector(vector3df(0.0f, 0.0f, 1.0f));
    scene->getRootSceneNode()->addChild(camera.get());
    scene->setActiveCamera(camera);

    CGridSceneNodePtr grid(new CGridSceneNode(-1));
    scene->getRootSceneNode()->addChild(grid.get());
    grid->SetGrid(10, 100, SColor(128, 200, 200, 200), 5, SColor(255, 190, 255, 190));
    CBoxSceneNodePtr box(new CBoxSceneNode(1));
    scene->getRootSceneNode()->addChild(box.get());
    box->Init();
    ASSERT_TRUE(box->getMaterial(0) && box->getMaterial(1) && grid->getMaterial(0));
    scene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);

    const int width = 320, height = 240;
    driver.setViewPort(orvane::core::rect<orvane::s32>(0, 0, width, height));
    driver.setClearColor(SColor(255, 80, 80, 80));
    driver.clearBuffers(orvane::video::ECB_COLOR | orvane::video::ECB_DEPTH);
    scene->drawAll();
    glFinish();
    orvane::video::test::saveScreenshot("EditorNodesGui.BoxOverGrid.ppm", width, height);

    const std::array<unsigned char, 3> yellow = {255, 255, 0}, red = {255, 0, 0}, blue = {0, 0, 255},
                                       grey = {80, 80, 80};
    const auto top = ReadPixel(PixelOf(*camera, vector3df(0.0f, 0.0f, 50.0f), width, height));
    EXPECT_EQ(yellow, top) << RgbText(top);
    const auto plusX = ReadPixel(PixelOf(*camera, vector3df(25.0f, 0.0f, 25.0f), width, height));
    EXPECT_EQ(red, plusX) << RgbText(plusX);
    const auto minusY = ReadPixel(PixelOf(*camera, vector3df(0.0f, -25.0f, 25.0f), width, height));
    EXPECT_EQ(blue, minusY) << RgbText(minusY);
    // Above the horizon nothing is drawn.
    const auto sky = ReadPixel({4, height - 4});
    EXPECT_EQ(grey, sky) << RgbText(sky);
    // The grid's centre lines run through the origin along X and Y (seen left
    // of the box and in front of it); one pixel wide: look around the points.
    for (const vector3df& point : {vector3df(-150.0f, 0.0f, 0.0f), vector3df(0.0f, -100.0f, 0.0f)}) {
      const std::array<int, 2> onLine = PixelOf(*camera, point, width, height);
      bool found = false;
      for (int dx = -2; dx <= 2 && !found; ++dx)
        for (int dy = -2; dy <= 2 && !found; ++dy)
          found = ReadPixel({onLine[0] + dx, onLine[1] + dy}) == std::array<unsigned char, 3>{255, 100, 100};
      EXPECT_TRUE(found) << "a centre line near " << onLine[0] << ", " << onLine[1];
    }
  });
}

}  // namespace
