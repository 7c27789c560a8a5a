// A skinned strip of two bones drawn on a real context (Mesa's software
// renderer): once with a skinning program that blends in its vertex stage
// (the hardware matrix technique uploads the palette) and once with a plain
// program (the software technique blends on the processor). Both read back
// the same pixels. The test runs in a child process of its own, since the
// framework application ends with its process's threads.
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collada/detail/ISkinTechnique.h"
#include "collada/skinData.h"
#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "logCapture.h"
#include "orvane/collada/CSkinnedMesh.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "platform/gl.h"

namespace orvane::video::test {
namespace {

constexpr s32 kSkinWindow = 64;

constexpr const char* kSkinningVertex =
    "attribute vec4 Position;\n"
    "attribute vec4 SkinWeights;\n"
    "attribute vec4 SkinIndices;\n"
    "uniform mat4 WorldViewProjectionMatrix;\n"
    "uniform mat4 BoneMatrices[4];\n"
    "uniform vec4 WeightMask;\n"
    "void main() {\n"
    "  vec4 w = SkinWeights * WeightMask;\n"
    "  vec4 p = w.x * (BoneMatrices[int(SkinIndices.x + 0.5)] * Position)\n"
    "         + w.y * (BoneMatrices[int(SkinIndices.y + 0.5)] * Position)\n"
    "         + w.z * (BoneMatrices[int(SkinIndices.z + 0.5)] * Position)\n"
    "         + w.w * (BoneMatrices[int(SkinIndices.w + 0.5)] * Position);\n"
    "  gl_Position = WorldViewProjectionMatrix * vec4(p.xyz, 1.0);\n"
    "}\n";
constexpr const char* kPlainVertex =
    "attribute vec4 Position;\n"
    "uniform mat4 WorldViewProjectionMatrix;\n"
    "void main() { gl_Position = WorldViewProjectionMatrix * Position; }\n";
constexpr const char* kWhiteFragment = "void main() { gl_FragColor = vec4(1.0); }\n";

// A bone found by its name.
class CStripBone : public scene::CEmptySceneNode {
 public:
  CStripBone(scene::ISceneNode* parent, const char* name) : CEmptySceneNode(-1, parent), mName(name) {}
  const char* getScopeID() const override { return mName.c_str(); }

 private:
  std::string mName;
};

// Two quads stacked along Y in clip space: the bottom row follows bone 0,
// the middle row both bones by half, the top row bone 1.
std::vector<f32> stripPositions() {
  const f32 rows[3] = {-0.8f, 0.0f, 0.8f};
  const f32 left = -0.5f, right = 0.3f;
  std::vector<f32> out;
  for (int q = 0; q < 2; ++q) {
    const f32 y0 = rows[q], y1 = rows[q + 1];
    const f32 quad[6][3] = {{left, y0, 0}, {right, y0, 0}, {right, y1, 0},
                            {left, y0, 0}, {right, y1, 0}, {left, y1, 0}};
    for (const auto& v : quad) out.insert(out.end(), v, v + 3);
  }
  return out;
}

std::string stripInfluences(const std::vector<f32>& positions) {
  std::string bytes;
  for (size_t v = 0; v < positions.size() / 3; ++v) {
    const f32 y = positions[3 * v + 1];
    // The first weight is never 0 (a vertex's influences end at the first
    // zero weight).
    const bool top = y > 0.5f;
    const u8 bones[4] = {static_cast<u8>(top ? 1 : 0), static_cast<u8>(top ? 0 : 1), 0, 0};
    const f32 weights[2] = {y < -0.5f || top ? 1.0f : 0.5f, y < -0.5f || top ? 0.0f : 0.5f};
    bytes.append(reinterpret_cast<const char*>(bones), 4);
    bytes.append(reinterpret_cast<const char*>(weights), sizeof(weights));
  }
  return bytes;
}

using Image = std::vector<u8>;

Image readWindow() {
  Image pixels(static_cast<size_t>(kSkinWindow) * kSkinWindow * 4);
  glFinish();
  glReadPixels(0, 0, kSkinWindow, kSkinWindow, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

void drawStripBothWays() {
  {
    orvane::test::LogCapture log;
    CGLWindowWorld world(kSkinWindow, kSkinWindow);
    COpenGLDriver* driver = world.driver();
    if (!driver) {
      ADD_FAILURE() << "no OpenGL driver on the window";
    } else {
      const auto skinning = makeGLSLProgram(*driver, "skinning", kSkinningVertex, kWhiteFragment, 31);
      const auto plain = makeGLSLProgram(*driver, "plain", kPlainVertex, kWhiteFragment, 32);
      EXPECT_TRUE(skinning->link() || skinning->isLinked());
      EXPECT_TRUE(plain->link() || plain->isLinked());
      EXPECT_TRUE(skinning->isSkinned());
      const CMaterialPtr hardwareMaterial = makeProgramMaterial(*driver, skinning);
      const CMaterialPtr softwareMaterial = makeProgramMaterial(*driver, plain);
      ASSERT_TRUE(hardwareMaterial && softwareMaterial);

      const std::vector<f32> positions = stripPositions();
      const u32 count = static_cast<u32>(positions.size() / 3);
      boost::intrusive_ptr<scene::CSimpleMesh> source = new scene::CSimpleMesh();
      scene::CMeshBufferPtr buffer =
          new scene::CMeshBuffer(1u << EVA_POSITION, CPrimitiveStream(0, count, EPT_TRIANGLES));
      buffer->getVertexStreams()->setVertexCount(count);
      buffer->getVertexStreams()->setStream(
          0,
          describeStream(makeDataBuffer(*driver, EBK_VERTEX_DATA, EBU_NONE, positions), EVAVT_FLOAT, 3, 12));
      source->addMeshBuffer(buffer);
      collada::SSkinControllerData skin;
      skin.BoneCount = 2;
      skin.BoneNames = {"lower", "upper"};
      skin.WeightsPerVertex = 2;
      skin.SourceId = "#strip";
      const std::string influences = stripInfluences(positions);
      skin.InfluenceBuffer = makeDataBuffer(*driver, EBK_VERTEX_DATA, EBU_NONE, influences.data(),
                                            static_cast<u32>(influences.size()));
      // The upper bone moved right by 0.4 and up by 0.1.
      const scene::ISceneNodePtr root = new scene::CEmptySceneNode();
      new CStripBone(root.get(), "lower");
      scene::ISceneNode* upper = new CStripBone(root.get(), "upper");
      upper->setPosition({0.4f, 0.1f, 0.0f});
      root->refreshAbsoluteTransformation(true, true);

      Image drawn[2];
      const CMaterialPtr materials[2] = {hardwareMaterial, softwareMaterial};
      for (int side = 0; side < 2; ++side) {
        const collada::CSkinnedMeshPtr mesh = new collada::CSkinnedMesh(
            collada::CColladaDatabase(collada::CResFilePtr(), nullptr), "strip", source, skin);
        mesh->setMaterial(0, materials[side], nullptr);
        mesh->setRootNode(root.get(), false);
        mesh->initRenderBuffers(driver, false, EBU_NONE, 1);
        ASSERT_TRUE(mesh->getBufferTechnique(0));
        EXPECT_EQ(mesh->getBufferTechnique(0)->isSoftware(), side == 1);
        ASSERT_TRUE(driver->beginScene(0));
        driver->setClearColor(SColor(0, 0, 0, 255));
        driver->clearBuffers(ECB_COLOR | ECB_DEPTH);
        setIdentityTransforms(*driver);
        mesh->onAnimate(0);
        mesh->onRegisterForRendering();
        mesh->prepareBuffer(0, driver, 0);
        mesh->prepareBuffer(1, driver, 0);
        driver->setMaterial(mesh->getMaterial(0));
        const scene::CMeshBuffer& out = *mesh->getMeshBuffer(0);
        driver->drawPrimitives(out.getVertexStreams().get(), out.getPrimitiveStream());
        driver->flush(1);
        drawn[side] = readWindow();
        saveScreenshot(side == 0 ? "SkinningGui.Hardware.ppm" : "SkinningGui.Software.ppm", kSkinWindow,
                       kSkinWindow);
        driver->endScene();
      }
      int differing = 0, lit = 0;
      for (size_t i = 0; i < drawn[0].size(); ++i) {
        differing += std::abs(int(drawn[0][i]) - int(drawn[1][i])) > 1;
        lit += drawn[0][i] > 128 && i % 4 == 0;
      }
      EXPECT_EQ(differing, 0);
      // Something was drawn, and the upper quad reaches right of where
      // the unskinned strip ends (x 0.3, pixel 41): at x 0.6 (pixel 51), y 0.7.
      EXPECT_GT(lit, 100);
      const size_t probe = (static_cast<size_t>(54) * kSkinWindow + 51) * 4;
      EXPECT_GT(drawn[0][probe], 128);
    }
    if (::testing::Test::HasFailure())
      for (const auto& line : log.lines()) std::printf("log %d: %s\n", int(line.level), line.text.c_str());
  }
}

TEST(SkinningGui, HardwareAndSoftwareTechniquesDrawTheSamePixels) {
  // For a debugger or a failure's details: runs in this process.
  if (std::getenv("LANTHORN_GL_TEST_INLINE")) {
    drawStripBothWays();
    return;
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        drawStripBothWays();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvane::video::test
