// The rotation handles' ring drawn on the OpenGL driver (Mesa's software
// renderer in the engine's test window) over a cleared viewport, read back
// pixel by pixel.
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "TerrainBuilder/TerrainPicking.h"
#include "glWindowSupport.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "buildPaths.h"

namespace ring_arc_gui_test {

std::array<unsigned char, 3> ReadRingPixel(int x, int y) {
  unsigned char pixel[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  return {pixel[0], pixel[1], pixel[2]};
}

// Any white pixel within two of (x, y): the lines are one pixel wide.
bool WhiteNear(int x, int y) {
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy)
      if (ReadRingPixel(x + dx, y + dy) == std::array<unsigned char, 3>{255, 255, 255}) return true;
  return false;
}

}  // namespace ring_arc_gui_test

TEST(RingArcGui, FullRingIsDrawnOverAClearedViewport) {
  orvane::video::test::runOnGLWindow([](orvane::video::COpenGLDriver& driver, orvane::test::LogCapture&,
                                        orvane::video::test::CGLWindowWorld&) {
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    orvane::video::CMaterialPtr material = driver.getMaterialRendererManager()->createMaterialInstance(
        &driver, orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND_MATERIAL_COLOR, 0,
        "Unlit Non Textured Blend Material Color");
    ASSERT_TRUE(material);
    const orvane::u16 colour = material->getMaterialRenderer()->findParameterOfType(orvane::video::ESPT_DIFFUSE_COLOR);
    if (colour != 0xFFFF) material->setParameter(colour, 0, orvane::core::vector4df(1, 1, 1, 1));

    const int width = 320, height = 240;
    driver.setViewPort(orvane::core::rect<orvane::s32>(0, 0, width, height));
    driver.setClearColor(orvane::video::SColor(255, 80, 80, 80));
    driver.clearBuffers(orvane::video::ECB_COLOR | orvane::video::ECB_DEPTH);
    // Identity transforms: world x and y are the viewport's from -1 to 1.
    driver.setTransform(orvane::video::ETS_WORLD, orvane::core::matrix4());
    driver.setTransform(orvane::video::ETS_VIEW, orvane::core::matrix4());
    driver.setTransform(orvane::video::ETS_PROJECTION, orvane::core::matrix4());
    driver.setMaterial(material);
    driver.setDepthTestEnable(false);
    const SRing ring{{0, 0, 0}, {0, 0, 1}, 0.8f};
    ring.DrawArc(driver, orvane::core::vector3df(1, 0, 0), 2.0f * std::numbers::pi_v<float>);
    driver.flush(1);
    glFinish();
    orvane::video::test::saveScreenshot("RingArcGui.FullRing.ppm", width, height);

    // The circle of radius 0.8 around the viewport's centre, every 45 degrees.
    for (int step = 0; step < 8; ++step) {
      const float phi = static_cast<float>(step) * std::numbers::pi_v<float> / 4.0f;
      const int x = static_cast<int>((0.8f * std::cos(phi) + 1.0f) / 2.0f * width);
      const int y = static_cast<int>((0.8f * std::sin(phi) + 1.0f) / 2.0f * height);
      EXPECT_TRUE(ring_arc_gui_test::WhiteNear(x, y)) << "no ring at " << x << ", " << y;
    }
    // Inside and outside the ring the cleared colour stays.
    for (const auto& [x, y] : {std::array<int, 2>{width / 2, height / 2}, std::array<int, 2>{3, 3}}) {
      EXPECT_EQ(ring_arc_gui_test::ReadRingPixel(x, y), (std::array<unsigned char, 3>{80, 80, 80})) << x << ", " << y;
    }
  });
}
