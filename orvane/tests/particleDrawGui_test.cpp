// Particles drawn by the OpenGL driver on Mesa's software renderer: one
// frame shows a grid of textured billboards from two systems batched into
// one pool entry, a mesh per particle and a ribbon drawn from their own
// streams, read back where the bakers put them and saved as a screenshot.
#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/collada/particlesystem/CParticleSystemManager.h"
#include "orvane/scene/CMeshBuffer.h"
#include "particleSystemTestSupport.h"
#include "platform/gl.h"
#include "buildPaths.h"

namespace orvane::collada::ps::test::particleDrawGui {
namespace {

using video::test::CGLWindowWorld;
using PixelOf = std::array<u8, 4>;

constexpr s32 kWidth = 320;
constexpr s32 kHeight = 240;

PixelOf pixelAtClip(f32 x, f32 y) {
  PixelOf pixel{};
  glReadPixels(static_cast<GLint>((x + 1) / 2 * kWidth), static_cast<GLint>((y + 1) / 2 * kHeight), 1, 1, GL_RGBA,
               GL_UNSIGNED_BYTE, pixel.data());
  return pixel;
}

// A system of a render kind drawing with the material, batching or not,
// with n live particles made by `place`.
template <typename Place>
void prepareSystem(CParticleSystemDriver& d, s32 kind, u32 mask, const video::CMaterialPtr& material, u32 n,
                   Place place, bool batching = false) {
  d.param<video::CMaterialPtr>(91) = material;
  d.param<s32>(3) = kind;
  d.param<u32>(96) = mask;
  d.param<u32>(14) = n;
  d.param<u8>(94) = batching ? 1 : 0;
  d.param<s32>(2) = 0;  // drawn in list order
  d.system->reset();
  CParticleSystemManager::getInstance().reserveCapacity(d.system, n);
  d.system->setParticleCount(n);
  for (u32 i = 0; i < n; ++i) {
    SParticle& p = *d.system->particles[i];
    p = SParticle();
    place(i, p);
  }
}

void drawSystem(video::IVideoDriver& driver, CParticleSystemDriver& d) {
  CRenderDataStep& step = *d.system;
  ASSERT_EQ(step.beginDraw(), CRenderDataStep::kDrawable);
  ASSERT_TRUE(step.bakeForDraw());
  driver.setMaterial(step.material);
  driver.drawPrimitives(step.vertexStreams.get(), step.primitiveStream);
  step.endDraw();
}

// A square from -1 to 1 in x and y, facing +z, with 16-bit indices.
scene::CMeshBufferPtr makeSquareMesh(video::IVideoDriver& driver) {
  const std::vector<f32> positions = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  const std::vector<u16> indices = {0, 1, 2, 0, 2, 3};
  const video::IBufferPtr vertices =
      video::test::makeDataBuffer(driver, video::EBK_VERTEX_DATA, video::EBU_STATIC, positions);
  video::CVertexStreamsPtr streams =
      video::test::makeStreams(4, video::test::describeStream(vertices, video::EVAVT_FLOAT, 3, 12), {});
  const video::IBufferPtr indexBuffer =
      video::test::makeDataBuffer(driver, video::EBK_INDEX_DATA, video::EBU_STATIC, indices);
  return new scene::CMeshBuffer(
      streams, video::CPrimitiveStream(indexBuffer, 0, 6, 0, 4, video::EIT_16BIT, video::EPT_TRIANGLES));
}

TEST(ParticleDrawGui, BillboardsMeshesAndARibbonAppearWhereBaked) {
  video::test::runOnGLWindow([](video::COpenGLDriver& driver, orvane::test::LogCapture&, CGLWindowWorld&) {
    // Billboards: a 1 x 1 green texture over "Unlit Textured".
    const video::CMaterialPtr textured = video::test::makeProgramMaterial(
        driver, video::test::loadBuiltinProgram(driver, LANTHORN_SHADER_PAK, "Unlit Textured"));
    ASSERT_NE(textured, nullptr);
    video::STextureDesc desc;
    desc.PixelFormat = video::EPF_R8G8B8A8;
    video::ITexturePtr green = driver.createTexture("green", desc);
    const u8 texel[4] = {0, 255, 0, 255};
    std::memcpy(green->lock(1, 0, 0), texel, 4);
    green->unlock();
    ASSERT_TRUE(textured->setParameter(textured->getParameterID("DiffuseMap"), 0, green));
    const video::CMaterialPtr coloured =
        video::test::makeProgramMaterial(driver, video::test::vertexColorProgram(driver));
    ASSERT_NE(coloured, nullptr);

    const u32 posTexColor =
        (1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_COLOR0);
    const u32 posColor = (1u << video::EVA_POSITION) | (1u << video::EVA_COLOR0);
    // 100 quads of 0.08 on a 10 x 10 grid over the left half.
    const auto gridX = [](u32 i) { return -0.95f + 0.09f * static_cast<f32>(i % 10); };
    const auto gridY = [](u32 i) { return -0.9f + 0.18f * static_cast<f32>(i / 10); };
    CParticleSystemDriver lowerRows;
    CParticleSystemDriver upperRows;
    for (u32 half = 0; half < 2; ++half) {
      prepareSystem(
          half ? upperRows : lowerRows, 0, posTexColor, textured, 50,
          [&](u32 i, SParticle& p) {
            p.position.set(gridX(50 * half + i), gridY(50 * half + i), 0);
            p.size.set(0.04f, 0.08f, 1);
          },
          true);
    }
    ASSERT_EQ(lowerRows.system->poolEntry, upperRows.system->poolEntry);
    // Three red squares of 0.2 at the top right.
    CParticleSystemDriver meshes;
    meshes.param<scene::CMeshBufferPtr>(90) = makeSquareMesh(driver);
    prepareSystem(meshes, 1, posColor, coloured, 3, [](u32 i, SParticle& p) {
      p.position.set(0.2f + 0.3f * static_cast<f32>(i), 0.5f, 0);
      p.size.set(0.2f, 0.2f, 1);
      p.color[1] = p.color[2] = 0;
    });
    // A blue ribbon 0.1 wide along y = -0.5 at the bottom right.
    CParticleSystemDriver strip;
    strip.param<u8>(110) = 1;
    prepareSystem(strip, 2, posTexColor, coloured, 5, [](u32 i, SParticle& p) {
      p.position.set(0.1f + 0.2f * static_cast<f32>(i), -0.5f, 0);
      p.size.set(0.1f, 0.1f, 0.1f);
      p.color[0] = p.color[1] = 0;
    });

    ASSERT_TRUE(video::test::drawClearedFrame(
        driver,
        [&] {
          video::test::setIdentityTransforms(driver);
          EXPECT_TRUE(drawParticleFrame({lowerRows.system, upperRows.system}));
          drawSystem(driver, meshes);
          drawSystem(driver, strip);
        },
        "ParticleDrawGui.BillboardsMeshesAndARibbon.ppm", kWidth, kHeight));
    for (u32 i = 0; i < 100; ++i)
      EXPECT_EQ(pixelAtClip(gridX(i), gridY(i)), (PixelOf{0, 255, 0, 255})) << "billboard " << i;
    // Between the quads of a row, and left of the first column.
    EXPECT_EQ(pixelAtClip(gridX(0) + 0.045f, gridY(0)), (PixelOf{0, 0, 0, 255}));
    EXPECT_EQ(pixelAtClip(-0.99f, gridY(0)), (PixelOf{0, 0, 0, 255}));
    for (u32 i = 0; i < 3; ++i) {
      const f32 x = 0.2f + 0.3f * static_cast<f32>(i);
      EXPECT_EQ(pixelAtClip(x + 0.08f, 0.58f), (PixelOf{255, 0, 0, 255})) << "mesh " << i;
      EXPECT_EQ(pixelAtClip(x + 0.12f, 0.5f), (PixelOf{0, 0, 0, 255})) << "beside mesh " << i;
    }
    EXPECT_EQ(pixelAtClip(0.5f, -0.5f), (PixelOf{0, 0, 255, 255})) << "ribbon";
    EXPECT_EQ(pixelAtClip(0.5f, -0.42f), (PixelOf{0, 0, 0, 255})) << "above the ribbon";
    driver.endScene();
  });
}

}  // namespace
}  // namespace orvane::collada::ps::test::particleDrawGui
