// The pink wireframe fallback drawn on a real context (Mesa's software
// renderer in an SDL window): a renderer whose shader is missing draws the
// edges of a quad in pink lines and leaves its inside to the clear colour.
#include <array>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "logCapture.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "platform/gl.h"

namespace orvane::video::test {
namespace {

using orvane::test::LogCapture;

using Pixel = std::array<u8, 4>;

Pixel pixelAt(s32 x, s32 y) {
  Pixel pixel{};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  return pixel;
}

// The fallback colour, (0.8, 0.3, 0.5) in bytes, give or take one.
bool isPink(const Pixel& p) {
  return std::abs(p[0] - 204) <= 1 && std::abs(p[1] - 76) <= 1 && std::abs(p[2] - 128) <= 1;
}

// Whether a pixel within one of (x, y) is pink: a line may fall on either
// side of the exact edge.
bool pinkNear(s32 x, s32 y) {
  for (s32 dy = -1; dy <= 1; ++dy)
    for (s32 dx = -1; dx <= 1; ++dx)
      if (isPink(pixelAt(x + dx, y + dy))) return true;
  return false;
}

TEST(FallbackRendererGui, AMissingShaderDrawsTheQuadInPinkLines) {
  runOnGLWindow([](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld&) {
    CMaterialRendererManager& manager = *driver.getMaterialRendererManager();
    CMaterialRendererManager::SCreationContext context;
    manager.beginMaterialRenderer(&driver, "Missing", nullptr, true, context);
    context.beginTechnique("Lit");
    context.addRenderPass(nullptr, SRenderState());
    context.endTechnique();
    const CMaterialRendererPtr renderer = manager.endMaterialRenderer(context);
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(1, log.count("creating renderer Missing: Could not find shader, using pink wireframe...", ELL_ERROR));
    EXPECT_STREQ("Lit", renderer->getTechniqueName(0));

    const s32 width = 320, height = 240;
    // A strip over the middle half of the window: corners at -0.5 and 0.5.
    const std::vector<f32> corners = {-0.5f, -0.5f, 0.f, 0.5f, -0.5f, 0.f, -0.5f, 0.5f, 0.f, 0.5f, 0.5f, 0.f};
    const IBufferPtr buffer = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, corners);
    const CVertexStreamsPtr streams = makeStreams(4, describeStream(buffer, EVAVT_FLOAT, 3, 12));
    ASSERT_TRUE(driver.beginScene(0));
    driver.setClearColor(SColor(255, 0, 0, 80));
    driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
    setIdentityTransforms(driver);
    driver.setMaterial(CMaterial::allocate(renderer, "m"));
    driver.drawPrimitives(streams.get(), CPrimitiveStream(0, 4, EPT_TRIANGLE_STRIP));
    driver.flush(1);
    glFinish();
    saveScreenshot("FallbackRendererGui.PinkQuad.ppm", width, height);

    EXPECT_TRUE(pinkNear(width / 4, height / 2)) << "left edge";
    EXPECT_TRUE(pinkNear(3 * width / 4, height / 2)) << "right edge";
    EXPECT_TRUE(pinkNear(width / 2, height / 4)) << "bottom edge";
    EXPECT_TRUE(pinkNear(width / 2, 3 * height / 4)) << "top edge";
    // Inside, away from the diagonal both triangles share.
    EXPECT_EQ((Pixel{0, 0, 80, 255}), pixelAt(3 * width / 8, 3 * height / 8));
    EXPECT_EQ((Pixel{0, 0, 80, 255}), pixelAt(10, 10)) << "outside";
    driver.endScene();
  });
}

}  // namespace
}  // namespace orvane::video::test
