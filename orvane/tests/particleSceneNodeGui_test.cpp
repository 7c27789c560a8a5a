// The particle scene node drawn by the OpenGL driver on Mesa's software
// renderer: 200 particles of the test program, born on a 20 x 10 grid, show
// as 200 separate red squares in the read-back.
#include <vector>

#include <gtest/gtest.h>

#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "orvane/scene/CParticleSceneNode.h"
#include "particleProgramSupport.h"
#include "platform/gl.h"
#include "support/recordingDriver.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace {

using orvane::test::LogCapture;

constexpr s32 kWidth = 320, kHeight = 240;

// The 4-connected groups of pixels whose red is above half and green and
// blue below it.
u32 countRedClusters(const std::vector<u8>& rgba, s32 width, s32 height) {
  std::vector<u8> seen(static_cast<size_t>(width) * height, 0);
  const auto red = [&](s32 x, s32 y) {
    const u8* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return p[0] > 128 && p[1] < 128 && p[2] < 128;
  };
  u32 clusters = 0;
  std::vector<std::pair<s32, s32>> stack;
  for (s32 y = 0; y < height; ++y)
    for (s32 x = 0; x < width; ++x) {
      if (seen[y * width + x] || !red(x, y)) continue;
      ++clusters;
      stack.push_back({x, y});
      seen[y * width + x] = 1;
      while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        stack.pop_back();
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
          const s32 nx = cx + dx, ny = cy + dy;
          if (nx < 0 || ny < 0 || nx >= width || ny >= height || seen[ny * width + nx] || !red(nx, ny)) continue;
          seen[ny * width + nx] = 1;
          stack.push_back({nx, ny});
        }
      }
    }
  return clusters;
}

TEST(ParticleSceneNodeGui, TwoHundredParticlesShowAsTwoHundredSquares) {
  runOnGLWindow([](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld&) {
    const CMaterialPtr material = makeProgramMaterial(driver, vertexColorProgram(driver));
    ASSERT_NE(material, nullptr);
    orvane::test::CTestParticleProgram program;
    program.Recording = false;
    program.HalfSize = 0.02f;
    // Particle n at column n % 20, row n / 20, in clip space.
    program.Place = [](u32 n) {
      return core::vector3df(-0.9f + 0.09f * static_cast<f32>(n % 20), -0.85f + 0.18f * static_cast<f32>(n / 20), 0);
    };
    const scene::CSceneManagerPtr manager(new scene::CSceneManager(nullptr, &driver));
    const scene::CParticleSceneNodePtr node(new scene::CParticleSceneNode(
        &program, new scene::CFixedBlockPool(4096, 16),
        orvane::test::makeParticleMesh(driver, 16, 12, material, false)));
    manager->getRootSceneNode()->addChild(node.get());
    node->updateAbsoluteTransformation();
    for (int i = 0; i < 20; ++i) node->onAnimate(1.0f);
    ASSERT_EQ(node->getLiveCount(), 200u);

    ASSERT_TRUE(drawClearedFrame(
        driver,
        [&] {
          setIdentityTransforms(driver);
          node->render(scene::renderArgumentToContext(1));
        },
        "ParticleSceneNodeGui.TwoHundredSquares.ppm", kWidth, kHeight));
    std::vector<u8> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(countRedClusters(pixels, kWidth, kHeight), 200u);
    // Particle 0's square at the lower left, and the gap beside it.
    EXPECT_TRUE(nearPixel(windowPixelAt(16, 18), WindowPixel{255, 0, 0, 255}))
        << describePixelRgb(windowPixelAt(16, 18));
    EXPECT_TRUE(nearPixel(windowPixelAt(23, 18), WindowPixel{0, 0, 0, 255}))
        << describePixelRgb(windowPixelAt(23, 18));
    driver.endScene();
    for (const auto& line : log.lines())
      if (line.level >= ELL_ERROR) ADD_FAILURE() << "log: " << line.text;
  });
}

}  // namespace
}  // namespace orvane::video::test
