// The texture atlas pass end to end on a real context: four quads with four
// textures drawn with the built-in textured effect look the same, pixel for
// pixel, before and after the scene is compiled through the draw compiler
// with the atlas pass, while their materials then sample regions of one
// atlas.
#include <array>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "logCapture.h"
#include "orvane/scene/CDefaultAtlasRules.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CTextureAtlasCompilePass.h"
#include "orvane/scene/SDrawCompiler.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CSubTexture.h"
#include "orvane/video/CTextureManager.h"
#include "platform/gl.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace {

// Wide enough for the four quads: the last starts at 16 + 72 * 3 = 232 and ends at 296.
constexpr s32 ATLAS_WIDTH = 320, ATLAS_HEIGHT = 240;
// Four blocks of four texels each way. On a quad of 64 pixels one texel covers 4 x 4 pixels and
// one block 16 x 16.
constexpr u32 TEXTURE_SIZE = 16;

// One node that draws the scene into whatever driver it is given.
class CSceneDrawer : public scene::CEmptySceneNode {
 public:
  explicit CSceneDrawer(scene::ISceneNode* parent) : CEmptySceneNode(-1, parent) {}
  // Registers once in the solid pass with an empty material, because the Draw function sets a
  // material for each quad itself.
  bool onRegisterSceneNode(void* context) override {
    CMaterialPtr none;
    getSceneManager()->registerNode(this, context, none, 0, scene::ESNRP_SOLID, nullptr, scene::NO_LAYER_OVERRIDE);
    return true;
  }
  // Does nothing until both fields are set. The test points Target at the draw compiler, so the
  // compiler receives the draws; the two frames that are read back call the function directly.
  void render(void*) override {
    if (Draw && Target) Draw(*Target);
  }
  std::function<void(IVideoDriver&)> Draw;
  // Not owned; whoever sets it keeps the driver alive while the node may render.
  IVideoDriver* Target = nullptr;
};

// A texture of 4 x 4 texel blocks, each of its own colour, told apart by n.
ITexturePtr makeBlockTexture(IVideoDriver& driver, u32 n) {
  STextureDesc desc;
  desc.PixelFormat = EPF_R8G8B8A8;
  desc.Width = desc.Height = TEXTURE_SIZE;
  const std::string name = "blocks" + std::to_string(n) + ".tga";
  ITexturePtr texture = driver.getTextureManager()->addTexture(name.c_str(), desc, false);
  if (!texture) return nullptr;
  u8* texels = static_cast<u8*>(texture->lock(1, 0, 0));
  if (!texels) return nullptr;
  for (u32 y = 0; y < TEXTURE_SIZE; ++y)
    for (u32 x = 0; x < TEXTURE_SIZE; ++x) {
      u8* t = texels + 4 * (y * TEXTURE_SIZE + x);
      // Red tells the textures apart: 40, 90, 140, 190 for n = 0 to 3. It fits a byte up to n = 4
      // (240). Green and blue give the block's column and row as 10, 70, 130 or 190.
      t[0] = u8(40 + 50 * n);
      t[1] = u8(10 + 60 * (x / 4));
      t[2] = u8(10 + 60 * (y / 4));
      t[3] = 255;
    }
  texture->unlock();
  // Nearest sampling gives each pixel exactly one texel. Filtering would blend in neighbours,
  // which in an atlas can belong to another texture, and the frames could differ at the edges.
  texture->setMinFilter(ETFT_NEAREST);
  texture->setMagFilter(ETFT_NEAREST);
  return texture;
}

// A quad of 64 x 64 pixels at pixel (x, y), coordinates 0..1 across it.
CVertexStreamsPtr makePixelQuad(IVideoDriver& driver, s32 x, s32 y) {
  // Pixels to clip space: x = 16 gives 2 * 16 / 320 - 1 = -0.9 and x + 64 = 80 gives -0.5. The
  // leading 2.f keeps the division in floating point.
  const f32 x0 = 2.f * x / ATLAS_WIDTH - 1, x1 = 2.f * (x + 64) / ATLAS_WIDTH - 1;
  const f32 y0 = 2.f * y / ATLAS_HEIGHT - 1, y1 = 2.f * (y + 64) / ATLAS_HEIGHT - 1;
  // Lower left, lower right, upper left, upper right: the order a strip of two triangles needs.
  // The coordinates follow the same order.
  const std::vector<f32> positions = {x0, y0, 0, x1, y0, 0, x0, y1, 0, x1, y1, 0};
  const std::vector<f32> coords = {0, 0, 1, 0, 0, 1, 1, 1};
  CVertexStreamsPtr streams = CVertexStreams::createFromMask((1u << EVA_POSITION) | (1u << EVA_TEXCOORD0));
  streams->setVertexCount(4);
  streams->setStream(0, describeStream(makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, positions), EVAVT_FLOAT, 3, 12));
  // Kept in client memory: the atlas rules read the coordinates back.
  streams->setStream(streams->getStreamIndex(EVA_TEXCOORD0),
                     describeStream(makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_NONE, coords), EVAVT_FLOAT, 2, 8));
  return streams;
}

// Draws one frame and returns its RGBA bytes, bottom row first. The readback and the screenshot
// come before endScene, while the frame is still open.
std::vector<u8> drawAndRead(COpenGLDriver& driver, const std::function<void(IVideoDriver&)>& draw, const char* screenshot) {
  EXPECT_TRUE(driver.beginScene(0));
  driver.setClearColor(SColor(255, 20, 20, 20));
  driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
  const core::matrix4 identity;
  // With identity everywhere the quads' positions reach the screen as the clip coordinates
  // makePixelQuad computed.
  for (u32 state = 0; state < ETS_COUNT; ++state) driver.setTransform(state, identity);
  draw(driver);
  // Queued draws are flushed and finished before the pixels are read.
  driver.flush(1);
  glFinish();
  std::vector<u8> pixels(size_t(ATLAS_WIDTH) * ATLAS_HEIGHT * 4);
  glReadPixels(0, 0, ATLAS_WIDTH, ATLAS_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  saveScreenshot(screenshot, ATLAS_WIDTH, ATLAS_HEIGHT);
  driver.endScene();
  return pixels;
}

// Identity is enough here, since the materials hold the very textures that were created for them.
bool sameTexture(ITexturePtr held, ITexturePtr arrayTexture) { return held == arrayTexture; }

TEST(TextureAtlasGui, CompiledSceneDrawsTheSamePixelsFromOneAtlas) {
  runOnGLWindow([](COpenGLDriver& driver, orvane::test::LogCapture&, CGLWindowWorld&) {
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    CMaterialRendererManager& manager = *driver.getMaterialRendererManager();
    std::vector<CMaterialPtr> materials;
    std::vector<ITexturePtr> textures;
    std::vector<CVertexStreamsPtr> quads;
    for (u32 i = 0; i < 4; ++i) {
      textures.push_back(makeBlockTexture(driver, i));
      ASSERT_NE(nullptr, textures.back());
      CMaterialPtr material = manager.createMaterialInstance(&driver, EBMR_UNLIT_TEXTURED, 0, "quad");
      ASSERT_NE(nullptr, material);
      ASSERT_TRUE(material->setParameter(material->getParameterID("DiffuseMap"), 0, textures.back()));
      materials.push_back(material);
      // Quads start at x = 16, 88, 160 and 232, with 8 pixels of background between them.
      quads.push_back(makePixelQuad(driver, 16 + 72 * s32(i), 80));
    }
    // Captures by reference, so the second frame uses the same material objects after the pass has
    // rebound them.
    const auto drawScene = [&](IVideoDriver& target) {
      const core::matrix4 identity;
      for (u32 i = 0; i < 4; ++i) {
        target.setTransform(ETS_WORLD, identity);
        target.setMaterial(materials[i]);
        target.drawPrimitives(quads[i].get(), CPrimitiveStream(0, 4, EPT_TRIANGLE_STRIP));
      }
    };

    // Has to run before compile, which changes the materials in place.
    const std::vector<u8> before = drawAndRead(driver, drawScene, "TextureAtlasGui.Before.ppm");
    // Quad 0's first block (texture 0, block (0, 0)) is drawn where expected.
    const u8* first = before.data() + 4 * ((80 + 2) * ATLAS_WIDTH + 16 + 2);
    // Row 82, column 18 is two pixels inside quad 0, where n, column and row are all 0: (40, 10,
    // 10). Without this, two blank frames would compare equal and pass.
    EXPECT_EQ((std::array<u8, 3>{40, 10, 10}), (std::array<u8, 3>{first[0], first[1], first[2]}));

    const scene::CSceneManagerPtr sceneManager = new scene::CSceneManager(nullptr, &driver);
    const boost::intrusive_ptr<CSceneDrawer> node = new CSceneDrawer(sceneManager->getRootSceneNode());
    node->Draw = drawScene;
    const scene::SDrawCompilerPtr compiler = new scene::SDrawCompiler(sceneManager.get(), IVideoDriverPtr(&driver));
    // From here the node's render feeds the compiler instead of the screen.
    node->Target = compiler.get();
    scene::CDefaultAtlasRules rules(true);
    scene::CTextureAtlasCompilePass pass(&driver, &rules, 512, 512);
    pass.TextureMatcher = sameTexture;
    compiler->addPass(&pass);
    compiler->compile(scene::SSceneNodeArray{nullptr});
    // One recorded draw for each quad.
    ASSERT_EQ(4u, compiler->DrawInfos.size());

    ITexturePtr atlas;
    for (const CMaterialPtr& material : materials) {
      ITexturePtr held;
      ASSERT_TRUE(material->getParameter(material->getParameterID("DiffuseMap"), 0, held));
      ASSERT_NE(nullptr, dynamic_cast<CSubTexture*>(held.get())) << held->getName();
      // The first region names the atlas; the others are compared with it.
      if (!atlas) atlas = held->getParent();
      EXPECT_EQ(atlas, held->getParent()) << "one atlas for the four";
    }
    ASSERT_NE(nullptr, atlas);
    // Four textures of 16 x 16 fill 32 x 32 exactly, so the 512 limit has shrunk to that.
    EXPECT_EQ(32, atlas->getWidth());
    // The atlas is a new texture, so the filters set on the block textures are set on it too
    // before the second frame.
    atlas->setMinFilter(ETFT_NEAREST);
    atlas->setMagFilter(ETFT_NEAREST);

    const std::vector<u8> after = drawAndRead(driver, drawScene, "TextureAtlasGui.After.ppm");
    size_t differing = 0;
    // Counts pixels, not bytes, and leaves alpha out.
    for (size_t p = 0; p < before.size(); p += 4)
      differing += before[p] != after[p] || before[p + 1] != after[p + 1] || before[p + 2] != after[p + 2];
    EXPECT_EQ(0u, differing) << "pixels that differ after atlassing";
  });
}

}  // namespace
}  // namespace orvane::video::test
