// An asset effect whose pass carries a packed render-state record, drawn on a
// real context (Mesa's software renderer): the record's depth test off and
// additive blending reach the pixels (a quad drawn behind another still adds
// to it), against the same pass without a record.
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bdaeWriter.h"
#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "logCapture.h"
#include "orvane/collada/CColladaDatabase.h"
#include "platform/gl.h"
#include "textureTestSupport.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace packed_render_state_gui_test {

namespace bdae = lanthorn::test::bdae;

constexpr std::array<u8, 3> kClear = {16, 16, 16};
// The colour the pass draws: DiffuseColor times a white texel.
constexpr std::array<f32, 3> kColour = {0.25f, 0.125f, 0.375f};

// One technique of one pass drawing DiffuseColor x DiffuseMap, with the
// pass's render state given as a packed record when `record` is set.
// The effect is named after the document: renderers are shared by name.
std::string EffectDocument(const std::string& name, const std::optional<bdae::PackedRenderState>& record) {
  bdae::DocumentWriter doc;
  const bdae::Place images = doc.library(bdae::format::kRootImages, 1, bdae::format::kImageSize);
  bdae::ImageWithSampler(doc, images, "white", "white.tga", 0, 0, 0);
  bdae::PassDescription pass;
  pass.vertex.source = "DefaultVS.glsl";
  pass.vertex.options = {{"TEXTURE0", ""}};
  pass.fragment.source = "DefaultFS.glsl";
  pass.fragment.options = {{"TEXTURE0", ""}, {"COLOR_FILTER", ""}};
  pass.fragment.binds = {{"DiffuseColor", 0}, {"DiffuseMap", 1}};
  pass.state.record = record;
  bdae::EffectDescription effect;
  effect.techniques = {{"main", {pass}, 0}};
  effect.newParams = {bdae::Float4Param("DiffuseColor", {kColour[0], kColour[1], kColour[2], 1.0f}),
                      bdae::Sampler2DParam("diffuseMap", images)};
  bdae::Effect(doc, doc.library(bdae::format::kRootEffects, 1, bdae::format::kEffectSize), name, effect);
  bdae::Material(doc, doc.library(bdae::format::kRootMaterials, 1, bdae::format::kMaterialSize), "quad", 0, {}, 255,
                 "", "#" + name);
  return doc.finish();
}

// A quad over the window's centre at depth z (clip space), textured.
CVertexStreamsPtr Quad(COpenGLDriver& driver, f32 z) {
  const std::vector<f32> positions = {-0.5f, -0.5f, z, 0.5f, -0.5f, z, -0.5f, 0.5f, z, 0.5f, 0.5f, z};
  const std::vector<f32> coords = {0, 0, 1, 0, 0, 1, 1, 1};
  CVertexStreamsPtr quad = CVertexStreams::createFromTexCoordCount(1, 0);
  quad->setVertexCount(4);
  quad->setStream(0, describeStream(makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, positions), EVAVT_FLOAT, 3, 12));
  quad->setStream(quad->getStreamIndex(EVA_TEXCOORD0),
                  describeStream(makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, coords), EVAVT_FLOAT, 2, 8));
  return quad;
}

// Draws the material's quad over the cleared window, first near, then
// behind the first, and reads the pixel at the centre.
std::array<u8, 4> DrawQuadTwice(COpenGLDriver& driver, const std::string& name,
                                const std::optional<bdae::PackedRenderState>& record) {
  std::array<u8, 4> pixel{};
  const std::string file = name + ".bdae";
  EXPECT_TRUE(bdae::WriteFile(file, EffectDocument(name, record)));
  const std::string path = (std::filesystem::current_path() / file).string();
  collada::CColladaDatabase database(path.c_str());
  const collada::CMaterialHandle material = database.constructMaterial(&driver, database.getMaterial(0), nullptr);
  EXPECT_TRUE(material);
  if (!material) return pixel;

  const CVertexStreamsPtr nearQuad = Quad(driver, -0.5f);
  const CVertexStreamsPtr farQuad = Quad(driver, 0.5f);
  EXPECT_TRUE(driver.beginScene(0));
  driver.setClearColor(SColor(255, kClear[0], kClear[1], kClear[2]));
  driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
  const core::matrix4 identity;
  for (u32 state = 0; state < ETS_COUNT; ++state) driver.setTransform(state, identity);
  driver.setMaterial(material);
  driver.drawPrimitives(nearQuad.get(), CPrimitiveStream(0, 4, EPT_TRIANGLE_STRIP));
  driver.drawPrimitives(farQuad.get(), CPrimitiveStream(0, 4, EPT_TRIANGLE_STRIP));
  driver.flush(1);
  glFinish();
  glReadPixels(160, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  driver.endScene();
  return pixel;
}

TEST(PackedRenderStateGui, AnAdditiveQuadWithoutDepthTestAddsADrawBehindItToo) {
  runOnGLWindow([](COpenGLDriver& driver, orvane::test::LogCapture& log, CGLWindowWorld&) {
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    ASSERT_TRUE(bdae::WriteFile("white.tga", makeTGA(2, 2, std::vector<u8>(16, 255))));
    // Depth test off and blending on (switches 0 and 4), source and
    // destination factors one (the byte pairs of mask C bits 2 and 3).
    const bdae::PackedRenderState additive{0x0011, 0, 0x000C, 0x0001, {}, {EBF_ONE, EBF_ONE, EBF_ONE, EBF_ONE}};
    const std::array<u8, 4> added = DrawQuadTwice(driver, "additive", additive);
    // Without a record the pass keeps the default state: the first draw
    // replaces the clear colour and the depth test refuses the one behind it.
    const std::array<u8, 4> plain = DrawQuadTwice(driver, "plain", std::nullopt);
    for (const auto& line : log.lines()) EXPECT_NE(ELL_ERROR, line.level) << line.text;
    for (int i = 0; i < 3; ++i) {
      const long colour = std::lround(kColour[static_cast<size_t>(i)] * 255);
      EXPECT_NEAR(added[static_cast<size_t>(i)], kClear[static_cast<size_t>(i)] + 2 * colour, 2) << "channel " << i;
      EXPECT_NEAR(plain[static_cast<size_t>(i)], colour, 2) << "channel " << i;
    }
  });
}

}  // namespace packed_render_state_gui_test
}  // namespace orvane::video::test
