// A material renderer built from a document's effect on a real context
// (Mesa's software renderer): the technique map of the "LowEnd" modifier
// names the renderer's technique, the new parameters' defaults come from the
// document (a colour and a texture of a document image), and a quad drawn
// with a material of it reads back colour x texel.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bdaeWriter.h"
#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "logCapture.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "platform/gl.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace {

namespace bdae = lanthorn::test::bdae;
using orvane::test::LogCapture;

// The three colour channels multiply to different kinds of result: 0.5 x 255 = 127.5, 1.0 x 128 =
// 128 and 0.25 x 64 = 16. A draw that lost the colour would read 255, 128, 64, and one that lost
// the texture 128, 255, 64, so either shows.
constexpr std::array<u8, 4> EFFECT_TEXEL = {255, 128, 64, 255};
constexpr std::array<f32, 4> COLOUR = {0.5f, 1.0f, 0.25f, 1.0f};

// An uncompressed 2 x 2 TGA of one texel colour (stored blue, green, red, alpha).
std::string UniformTga(const std::array<u8, 4>& texel) {
  // The header is 18 bytes: type 2 is uncompressed true colour, bytes 12 and 14 are the low bytes
  // of width and height, byte 16 the bits per texel and byte 17 the count of alpha bits. The row
  // order bits stay 0, which is harmless because the four texels are equal.
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = 2;
  bytes[14] = 2;
  bytes[16] = 32;
  bytes[17] = 8;
  for (int t = 0; t < 4; ++t) {
    bytes += static_cast<char>(texel[2]);
    bytes += static_cast<char>(texel[1]);
    bytes += static_cast<char>(texel[0]);
    bytes += static_cast<char>(texel[3]);
  }
  return bytes;
}

// The tag becomes a fragment option, so the passes of the two techniques differ in their options.
// Each bind pairs a shader symbol with an index into the effect's newParams, so 0 and 1 rely on
// EffectDocument listing the colour first and the map second.
bdae::PassDescription ColourFilterPass(const std::string& tag) {
  bdae::PassDescription pass;
  pass.vertex.source = "DefaultVS.glsl";
  pass.vertex.options = {{"TEXTURE0", ""}};
  pass.fragment.source = "DefaultFS.glsl";
  pass.fragment.options = {{"TEXTURE0", ""}, {"COLOR_FILTER", ""}, {"TAG_" + tag, ""}};
  pass.fragment.binds = {{"DiffuseColor", 0}, {"DiffuseMap", 1}};
  return pass;
}

// Two profile techniques; the renderer's one technique "Main" is "high"
// under "HighEnd" and "low" under "LowEnd", the modifier the engine takes.
std::string EffectDocument() {
  bdae::DocumentWriter doc;
  const bdae::Place images = doc.library(bdae::format::kRootImages, 1, bdae::format::kImageSize);
  bdae::ImageWithSampler(doc, images, "texel", "texel.tga", 0, 0, 0);
  bdae::EffectDescription effect;
  effect.techniques = {{"high", {ColourFilterPass("HIGH")}, 0}, {"low", {ColourFilterPass("LOW")}, 0}};
  effect.modifiers = {"HighEnd", "LowEnd"};
  effect.mappedTechniques = {"Main"};
  // There is one row per modifier and one column per mapped technique, and each entry is an index
  // into techniques. Row 1 belongs to "LowEnd" and holds 1, so "Main" becomes "low".
  effect.rows = {{0}, {1}};
  bdae::NewParamDescription colour;
  colour.name = "DiffuseColor";
  colour.type = bdae::kFloat4;
  colour.hasDefault = true;
  colour.defaultValue = bdae::ParamValue::FromFloats({COLOUR[0], COLOUR[1], COLOUR[2], COLOUR[3]}, 1);
  bdae::NewParamDescription map;
  map.name = "diffuseMap";
  map.type = bdae::kSampler2D;
  map.hasDefault = true;
  map.defaultValue.count = 1;
  map.defaultValue.references = {images};
  effect.newParams = {colour, map};
  bdae::Effect(doc, doc.library(bdae::format::kRootEffects, 1, bdae::format::kEffectSize), "filtered", effect);
  // The material sets no parameters of its own, so the colour and the texture read back later can
  // come only from the effect's defaults.
  bdae::Material(doc, doc.library(bdae::format::kRootMaterials, 1, bdae::format::kMaterialSize), "quad", 0, {}, 255,
                 "", "#filtered");
  return doc.finish();
}

TEST(ColladaEffectsGui, EffectRendererDrawsColourTimesTexel) {
  runOnGLWindow([](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld&) {
    // The archive is added before the material is built, because the passes name their shaders by
    // source file. A failing ASSERT leaves only this lambda, which returns nothing, as gtest
    // requires.
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    ASSERT_TRUE(bdae::WriteFile("texel.tga", UniformTga(EFFECT_TEXEL)));
    ASSERT_TRUE(bdae::WriteFile("effects.bdae", EffectDocument()));
    const std::string path = (std::filesystem::current_path() / "effects.bdae").string();
    collada::CColladaDatabase database(path.c_str());
    const collada::CMaterialHandle material =
        database.constructMaterial(&driver, database.getMaterial(0), nullptr);
    ASSERT_TRUE(material);
    const CMaterialRendererPtr renderer = material->getMaterialRenderer();
    EXPECT_STREQ(renderer->getName(), "filtered");
    ASSERT_EQ(renderer->getTechniqueCount(), 1);
    EXPECT_STREQ(renderer->getTechniqueName(0), "Main");
    for (const auto& line : log.lines()) EXPECT_NE(ELL_ERROR, line.level) << line.text;

    core::vector4df colour;
    ASSERT_TRUE(material->getParameter(material->getParameterID("DiffuseColor"), 0, colour));
    EXPECT_EQ(colour, core::vector4df(COLOUR[0], COLOUR[1], COLOUR[2], COLOUR[3]));
    ITexturePtr texture;
    ASSERT_TRUE(material->getParameter(material->getParameterID("diffuseMap"), 0, texture));
    ASSERT_TRUE(texture);

    // With identity transforms these positions are clip coordinates, so the quad covers the middle
    // half of the viewport in each direction. The order is that of a strip: lower left, lower
    // right, upper left, upper right. The strides below are 3 and 2 floats of 4 bytes.
    const std::vector<f32> positions = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 0.5f, 0};
    const std::vector<f32> coords = {0, 0, 1, 0, 0, 1, 1, 1};
    CVertexStreamsPtr quad = CVertexStreams::createFromTexCoordCount(1, 0);
    quad->setVertexCount(4);
    quad->setStream(0, describeStream(makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, positions), EVAVT_FLOAT, 3,
                                      12));
    quad->setStream(quad->getStreamIndex(EVA_TEXCOORD0),
                    describeStream(makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, coords), EVAVT_FLOAT, 2, 8));

    ASSERT_TRUE(driver.beginScene(0));
    driver.setClearColor(SColor(255, 0, 0, 0));
    driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
    const core::matrix4 identity;
    for (u32 state = 0; state < ETS_COUNT; ++state) driver.setTransform(state, identity);
    driver.setMaterial(material);
    driver.drawPrimitives(quad.get(), CPrimitiveStream(0, 4, EPT_TRIANGLE_STRIP));
    driver.flush(1);
    glFinish();
    std::array<u8, 4> pixel{};
    // The pixel read must lie inside the quad; with a much different window size it could fall on
    // the black clear colour. It is read before endScene, while the frame is still the current
    // one.
    glReadPixels(160, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    // The expected values are 128, 128 and 16, as lround takes 127.5 up to 128. The tolerance of 2
    // absorbs rounding in the renderer, and alpha is not compared.
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(pixel[i], std::lround(COLOUR[i] * EFFECT_TEXEL[i]), 2) << "channel " << i;
    driver.endScene();
  });
}

}  // namespace
}  // namespace orvane::video::test
