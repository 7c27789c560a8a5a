// The 17 standard built-in effects drawn on a real context (Mesa's software
// renderer in an SDL window), side by side, each in a cell of its own: every
// cell has a quad facing the viewer over the clear colour, a quad facing
// away, and a nearer occluder over part of the front quad. The pixels follow
// from each effect's inputs (vertex colour, material colour, textures), its
// blending, its depth test and writes, its culling and whether it draws on
// the far plane.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "logCapture.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "platform/gl.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace {

using orvane::test::LogCapture;

// A colour of four channels in 0..1.
using Colour = std::array<f32, 4>;

// The inputs every quad carries; each effect uses those its name implies.
constexpr std::array<u8, 4> VERTEX_COLOUR = {200, 100, 40, 160};
constexpr std::array<u8, 4> MATERIAL_COLOUR = {100, 200, 255, 96};
constexpr std::array<u8, 4> TEXEL = {255, 128, 64, 192};
constexpr std::array<u8, 4> DETAIL_TEXEL = {128, 255, 200, 220};
constexpr std::array<u8, 4> CUBE_TEXEL = {60, 180, 240, 200};
constexpr std::array<u8, 4> CLEAR_COLOUR = {40, 80, 160, 255};
constexpr std::array<u8, 4> OCCLUDER_COLOUR = {220, 220, 30, 255};

Colour toColour(const std::array<u8, 4>& bytes) {
  return {bytes[0] / 255.f, bytes[1] / 255.f, bytes[2] / 255.f, bytes[3] / 255.f};
}

Colour times(Colour a, const std::array<u8, 4>& bytes) {
  const Colour b = toColour(bytes);
  for (int i = 0; i < 4; ++i) a[i] *= b[i];
  return a;
}

enum class EBlend { None, Alpha, Additive, Multiply };

struct SBuiltinCase {
  E_BUILTIN_MATERIAL_RENDERER Index;
  const char* Name;
  bool VertexColour;
  bool MaterialColour;
  // The texture's colour and alpha, or (TextureAlpha) its alpha alone.
  bool Texture;
  bool TextureAlpha;
  bool DetailTexture;
  bool CubeMap;
  // The material colour filters the textured colour.
  bool ColourFilter;
  EBlend Blend;
  bool DepthTest;
  bool Culling;
  bool OnFar;
  // The texture's parameter ("DiffuseMap", or the forced commit's name).
  const char* TextureParameter = "DiffuseMap";
};

// What the effect's fragment stage gives: the product of its inputs; an
// additive effect weights its colour by its alpha.
Colour sourceColour(const SBuiltinCase& c) {
  Colour colour = {1, 1, 1, 1};
  if (c.VertexColour) colour = times(colour, VERTEX_COLOUR);
  if (c.MaterialColour) colour = times(colour, MATERIAL_COLOUR);
  if (c.TextureAlpha)
    colour[3] *= toColour(TEXEL)[3];
  else if (c.Texture)
    colour = times(colour, TEXEL);
  if (c.DetailTexture) colour = times(colour, DETAIL_TEXEL);
  if (c.CubeMap) colour = times(colour, CUBE_TEXEL);
  if (c.ColourFilter) colour = times(colour, MATERIAL_COLOUR);
  if (c.Blend == EBlend::Additive)
    for (int i = 0; i < 3; ++i) colour[i] *= colour[3];
  return colour;
}

// The colour bytes of the source drawn over a destination.
std::array<u8, 3> blendOver(const SBuiltinCase& c, const std::array<u8, 4>& destinationBytes) {
  const Colour source = sourceColour(c);
  const Colour destination = toColour(destinationBytes);
  std::array<u8, 3> result{};
  for (int i = 0; i < 3; ++i) {
    f32 value = source[i];
    switch (c.Blend) {
      case EBlend::None:
        break;
      case EBlend::Alpha:
        value = source[i] * source[3] + destination[i] * (1 - source[3]);
        break;
      case EBlend::Additive:
        value = std::min(1.f, source[i] + destination[i]);
        break;
      case EBlend::Multiply:
        value = source[i] * destination[i];
        break;
    }
    result[i] = static_cast<u8>(std::lround(value * 255));
  }
  return result;
}

std::array<u8, 3> rgb(const std::array<u8, 4>& bytes) { return {bytes[0], bytes[1], bytes[2]}; }

constexpr bool V = true, M = true, T = true, TA = true, D = true, C = true, F = true, Z = true, CULL = true,
               FAR = true, o = false;

const SBuiltinCase CASES[] = {
    {EBMR_UNLIT_NON_TEXTURED, "Unlit Non Textured", V, o, o, o, o, o, o, EBlend::None, Z, CULL, o},
    {EBMR_UNLIT_NON_TEXTURED_BLEND, "Unlit Non Textured Blend", V, o, o, o, o, o, o, EBlend::Alpha, Z, CULL,
     o},
    {EBMR_UNLIT_NON_TEXTURED_BLEND_MATERIAL_COLOR, "Unlit Non Textured Blend Material Color", o, M, o, o, o,
     o, o, EBlend::Alpha, Z, CULL, o},
    {EBMR_UNLIT_NON_TEXTURED_NO_DEPTH, "Unlit Non Textured No Depth", V, o, o, o, o, o, o, EBlend::None, o,
     CULL, o},
    {EBMR_UNLIT_NON_TEXTURED_BLEND_NO_DEPTH, "Unlit Non Textured Blend No Depth", V, o, o, o, o, o, o,
     EBlend::Alpha, o, CULL, o},
    {EBMR_UNLIT_TEXTURED, "Unlit Textured", o, o, T, o, o, o, o, EBlend::None, Z, CULL, o},
    {EBMR_UNLIT_TEXTURED_BLEND, "Unlit Textured Blend", o, o, T, o, o, o, o, EBlend::Alpha, Z, CULL, o},
    {EBMR_UNLIT_TEXTURED_BLEND_NO_DEPTH, "Unlit Textured Blend No Depth", V, o, T, o, o, o, o, EBlend::Alpha,
     o, CULL, o},
    {EBMR_UNLIT_TEXTURED_ADDITIVE_BLEND_NO_DEPTH_NO_CULLING,
     "Unlit Textured Additive Blend No Depth No Culling", o, o, T, o, o, o, o, EBlend::Additive, o, o, o},
    {EBMR_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING, "Unlit Textured Blend Texture Alpha No Culling", V,
     o, T, TA, o, o, o, EBlend::Alpha, Z, o, o},
    {EBMR_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING_NO_DEPTH,
     "Unlit Textured Blend Texture Alpha No Culling No Depth", V, o, T, TA, o, o, o, EBlend::Alpha, o, o, o},
    {EBMR_UNLIT_TEXTURED_NO_DEPTH, "Unlit Textured No Depth", o, o, T, o, o, o, o, EBlend::None, o, CULL, o},
    {EBMR_UNLIT_TEXTURED_ON_FAR, "Unlit Textured On Far", o, o, T, o, o, o, o, EBlend::None, Z, CULL, FAR},
    {EBMR_UNLIT_CUBE_MAP_ON_FAR, "Unlit Cube Map On Far", o, o, o, o, o, C, o, EBlend::None, Z, CULL, FAR},
    {EBMR_UNLIT_TEXTURED_BLEND_COLOR_FILTER, "Unlit Textured Blend Color Filter", o, o, T, o, o, o, F,
     EBlend::Multiply, Z, CULL, o},
    {EBMR_UNLIT_MULTI_TEXTURED_BLEND, "Unlit Multi Textured Blend", o, o, T, o, D, o, o, EBlend::Alpha, Z,
     CULL, o},
    {EBMR_FORCE_COMMIT_TEXTURE, "Force Commit Texture", o, o, T, o, o, o, o, EBlend::None, Z, CULL, o,
     "texture2d"},
};

// The window and its cells: six columns, three rows.
constexpr s32 WIDTH = 320, HEIGHT = 240, COLUMNS = 6, ROWS = 3;

// Depths in normalised device coordinates: the occluder is nearer than the
// quads.
constexpr f32 QUAD_Z = -0.5f, OCCLUDER_Z = -0.8f;

// A cell's own coordinates (-1..1 across it) to window coordinates.
core::matrix4 cellTransform(u32 cell, f32 z) {
  core::matrix4 world;
  world[0] = 1.f / COLUMNS;
  world[5] = 1.f / ROWS;
  world[12] = -1.f + (2.f * (cell % COLUMNS) + 1.f) / COLUMNS;
  world[13] = 1.f - (2.f * (cell / COLUMNS) + 1.f) / ROWS;
  world[14] = z;
  return world;
}

std::array<s32, 2> cellPixel(u32 cell, f32 x, f32 y) {
  const core::matrix4 world = cellTransform(cell, 0);
  const f32 ndcX = x * world[0] + world[12], ndcY = y * world[5] + world[13];
  return {static_cast<s32>((ndcX + 1) / 2 * WIDTH), static_cast<s32>((ndcY + 1) / 2 * HEIGHT)};
}

// Where in a cell the quads lie and where they are sampled.
constexpr f32 FRONT_X0 = -0.9f, FRONT_X1 = -0.1f, BACK_X0 = 0.1f, BACK_X1 = 0.9f, QUAD_Y0 = -0.9f,
              QUAD_Y1 = 0.9f;
constexpr f32 OCCLUDER_Y0 = 0.4f;
constexpr f32 FRONT_SAMPLE_X = -0.5f, BACK_SAMPLE_X = 0.5f, SAMPLE_Y = 0.f, OCCLUDED_SAMPLE_Y = 0.65f;

// A quad of one vertex colour and texture coordinates 0..1 in two sets, as
// a strip; counter-clockwise (facing the viewer) unless turned away.
CVertexStreamsPtr makeQuad(IVideoDriver& driver, f32 x0, f32 y0, f32 x1, f32 y1,
                           const std::array<u8, 4>& colour, bool facingAway) {
  if (facingAway) std::swap(x0, x1);
  const std::vector<f32> positions = {x0, y0, 0, x1, y0, 0, x0, y1, 0, x1, y1, 0};
  const std::vector<f32> coords = {0, 0, 1, 0, 0, 1, 1, 1};
  std::vector<u8> colours;
  for (int v = 0; v < 4; ++v) colours.insert(colours.end(), colour.begin(), colour.end());
  const IBufferPtr positionBuffer = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, positions);
  const IBufferPtr coordBuffer = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, coords);
  const IBufferPtr colourBuffer = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, colours);
  CVertexStreamsPtr streams = CVertexStreams::createFromTexCoordCount(2, 1u << EVA_COLOR0);
  streams->setVertexCount(4);
  streams->setStream(0, describeStream(positionBuffer, EVAVT_FLOAT, 3, 12));
  streams->setStream(streams->getStreamIndex(EVA_TEXCOORD0), describeStream(coordBuffer, EVAVT_FLOAT, 2, 8));
  streams->setStream(streams->getStreamIndex(EVA_TEXCOORD0 + 1),
                     describeStream(coordBuffer, EVAVT_FLOAT, 2, 8));
  streams->setStream(streams->getStreamIndex(EVA_COLOR0), describeStream(colourBuffer, EVAVT_UBYTE, 4, 4));
  return streams;
}

// A texture of one texel colour everywhere (every face of a cube map).
ITexturePtr makeUniformTexture(IVideoDriver& driver, const char* name, u8 type,
                               const std::array<u8, 4>& texel) {
  STextureDesc desc;
  desc.Type = type;
  desc.PixelFormat = EPF_R8G8B8A8;
  desc.Width = 2;
  desc.Height = 2;
  ITexturePtr texture = driver.createTexture(name, desc);
  if (!texture) return nullptr;
  std::vector<u8> texels;
  for (int t = 0; t < 4; ++t) texels.insert(texels.end(), texel.begin(), texel.end());
  for (u32 face = 0; face < (type == ETT_CUBE_MAP ? 6u : 1u); ++face) {
    u8* level = static_cast<u8*>(texture->lock(1, face, 0));
    if (!level) return nullptr;
    std::memcpy(level, texels.data(), texels.size());
    texture->unlock();
  }
  texture->setMinFilter(ETFT_NEAREST);
  texture->setMagFilter(ETFT_NEAREST);
  return texture;
}

std::array<u8, 4> pixelAt(const std::array<s32, 2>& at) {
  std::array<u8, 4> pixel{};
  glReadPixels(at[0], at[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  return pixel;
}

f32 depthAt(const std::array<s32, 2>& at) {
  f32 depth = 0;
  glReadPixels(at[0], at[1], 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return depth;
}

// Within two of the expected bytes: the effects compute in floats and the
// window stores bytes.
bool near(const std::array<u8, 3>& actual, const std::array<u8, 3>& expected) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(actual[i] - expected[i]) > 2) return false;
  return true;
}

std::string show(const std::array<u8, 3>& c) {
  return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
}

TEST(BuiltinRenderersGui, EachBuiltinDrawsItsQuadsAsItsNameSays) {
  runOnGLWindow([](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld&) {
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    CMaterialRendererManager& manager = *driver.getMaterialRendererManager();
    const ITexturePtr texture = makeUniformTexture(driver, "texel", ETT_2D, TEXEL);
    const ITexturePtr detail = makeUniformTexture(driver, "detail", ETT_2D, DETAIL_TEXEL);
    const ITexturePtr cube = makeUniformTexture(driver, "cube", ETT_CUBE_MAP, CUBE_TEXEL);
    ASSERT_TRUE(texture && detail && cube);

    const CMaterialPtr occluder =
        manager.createMaterialInstance(&driver, EBMR_UNLIT_NON_TEXTURED, 0, "occluder");
    ASSERT_NE(nullptr, occluder);
    std::vector<CMaterialPtr> materials;
    for (const SBuiltinCase& c : CASES) {
      EXPECT_STREQ(c.Name, getBuiltinMaterialRendererName(c.Index));
      CMaterialPtr material = manager.createMaterialInstance(&driver, c.Index, 0, c.Name);
      ASSERT_NE(nullptr, material) << c.Name;
      EXPECT_STREQ(c.Name, material->getMaterialRenderer()->getName());
      const auto set = [&](const char* name, const auto& value) {
        EXPECT_TRUE(material->setParameter(material->getParameterID(name), 0, value))
            << c.Name << ": " << name;
      };
      if (c.MaterialColour || c.ColourFilter) {
        const Colour m = toColour(MATERIAL_COLOUR);
        set("DiffuseColor", core::vector4df(m[0], m[1], m[2], m[3]));
      }
      if (c.Texture) set(c.TextureParameter, texture);
      if (c.DetailTexture) set("DetailMap", detail);
      if (c.CubeMap) set("EnvironmentMap", cube);
      materials.push_back(material);
    }
    for (const auto& line : log.lines())
      EXPECT_NE(ELL_ERROR, line.level) << "no effect falls back to the pink wireframe: " << line.text;

    const CVertexStreamsPtr occluderQuad =
        makeQuad(driver, FRONT_X0, OCCLUDER_Y0, FRONT_X1, QUAD_Y1, OCCLUDER_COLOUR, false);
    const CVertexStreamsPtr front =
        makeQuad(driver, FRONT_X0, QUAD_Y0, FRONT_X1, QUAD_Y1, VERTEX_COLOUR, false);
    const CVertexStreamsPtr back = makeQuad(driver, BACK_X0, QUAD_Y0, BACK_X1, QUAD_Y1, VERTEX_COLOUR, true);

    ASSERT_TRUE(driver.beginScene(0));
    driver.setClearColor(SColor(CLEAR_COLOUR[3], CLEAR_COLOUR[0], CLEAR_COLOUR[1], CLEAR_COLOUR[2]));
    driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
    const core::matrix4 identity;
    for (u32 state = 0; state < ETS_COUNT; ++state) driver.setTransform(state, identity);
    for (u32 cell = 0; cell < materials.size(); ++cell) {
      driver.setTransform(ETS_WORLD, cellTransform(cell, OCCLUDER_Z));
      driver.setMaterial(occluder);
      driver.drawPrimitives(occluderQuad.get(), CPrimitiveStream(0, 4, EPT_TRIANGLE_STRIP));
      driver.setTransform(ETS_WORLD, cellTransform(cell, QUAD_Z));
      driver.setMaterial(materials[cell]);
      driver.drawPrimitives(front.get(), CPrimitiveStream(0, 4, EPT_TRIANGLE_STRIP));
      driver.drawPrimitives(back.get(), CPrimitiveStream(0, 4, EPT_TRIANGLE_STRIP));
    }
    driver.flush(1);
    glFinish();
    saveScreenshot("BuiltinRenderersGui.AllBuiltins.ppm", WIDTH, HEIGHT);

    for (u32 cell = 0; cell < materials.size(); ++cell) {
      const SBuiltinCase& c = CASES[cell];
      const std::array<s32, 2> frontAt = cellPixel(cell, FRONT_SAMPLE_X, SAMPLE_Y);
      const std::array<s32, 2> occludedAt = cellPixel(cell, FRONT_SAMPLE_X, OCCLUDED_SAMPLE_Y);
      const std::array<s32, 2> backAt = cellPixel(cell, BACK_SAMPLE_X, SAMPLE_Y);

      const std::array<u8, 3> overClear = blendOver(c, CLEAR_COLOUR);
      EXPECT_PRED2(near, rgb(pixelAt(frontAt)), overClear)
          << c.Name << ": front quad " << show(rgb(pixelAt(frontAt))) << ", expected " << show(overClear);

      // The occluder is nearer: only an effect without depth test draws
      // over it.
      const std::array<u8, 3> occluded = c.DepthTest ? rgb(OCCLUDER_COLOUR) : blendOver(c, OCCLUDER_COLOUR);
      EXPECT_PRED2(near, rgb(pixelAt(occludedAt)), occluded)
          << c.Name << ": behind the occluder " << show(rgb(pixelAt(occludedAt))) << ", expected "
          << show(occluded);

      const std::array<u8, 3> away = c.Culling ? rgb(CLEAR_COLOUR) : overClear;
      EXPECT_PRED2(near, rgb(pixelAt(backAt)), away)
          << c.Name << ": quad facing away " << show(rgb(pixelAt(backAt))) << ", expected " << show(away);

      // Depth writes: opaque depth-tested effects write the quad's depth
      // (the far plane's when drawn on it); blended effects and effects
      // without depth test leave the cleared depth.
      const bool writesDepth = c.DepthTest && c.Blend == EBlend::None;
      const f32 quadDepth = c.OnFar ? 1.f : (QUAD_Z + 1) / 2;
      EXPECT_NEAR(writesDepth ? quadDepth : 1.f, depthAt(frontAt), 1e-3) << c.Name << ": depth";
    }
    driver.endScene();
  });
}

// "On Far" puts the quad on the far plane whatever its depth: a quad nearer
// than a prior one still draws behind it.
TEST(BuiltinRenderersGui, OnFarQuadsDrawBehindAFartherQuad) {
  runOnGLWindow([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    CMaterialRendererManager& manager = *driver.getMaterialRendererManager();
    const CMaterialPtr wall = manager.createMaterialInstance(&driver, EBMR_UNLIT_NON_TEXTURED, 0, "wall");
    const CMaterialPtr onFar = manager.createMaterialInstance(&driver, EBMR_UNLIT_TEXTURED_ON_FAR, 0, "far");
    const CMaterialPtr plain = manager.createMaterialInstance(&driver, EBMR_UNLIT_TEXTURED, 0, "plain");
    ASSERT_TRUE(wall && onFar && plain);
    const ITexturePtr texture = makeUniformTexture(driver, "texel", ETT_2D, TEXEL);
    ASSERT_TRUE(onFar->setParameter(onFar->getParameterID("DiffuseMap"), 0, texture));
    ASSERT_TRUE(plain->setParameter(plain->getParameterID("DiffuseMap"), 0, texture));
    const CVertexStreamsPtr quad =
        makeQuad(driver, FRONT_X0, QUAD_Y0, FRONT_X1, QUAD_Y1, OCCLUDER_COLOUR, false);

    ASSERT_TRUE(driver.beginScene(0));
    driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
    const core::matrix4 identity;
    for (u32 state = 0; state < ETS_COUNT; ++state) driver.setTransform(state, identity);
    // In cells 0 and 1 a wall at depth 0.9; then a quad at -0.5 in front
    // of it, drawn on the far plane in cell 0 only.
    for (u32 cell = 0; cell < 2; ++cell) {
      driver.setTransform(ETS_WORLD, cellTransform(cell, 0.9f));
      driver.setMaterial(wall);
      driver.drawPrimitives(quad.get(), CPrimitiveStream(0, 4, EPT_TRIANGLE_STRIP));
      driver.setTransform(ETS_WORLD, cellTransform(cell, QUAD_Z));
      driver.setMaterial(cell == 0 ? onFar : plain);
      driver.drawPrimitives(quad.get(), CPrimitiveStream(0, 4, EPT_TRIANGLE_STRIP));
    }
    driver.flush(1);
    glFinish();
    EXPECT_EQ(rgb(OCCLUDER_COLOUR), rgb(pixelAt(cellPixel(0, FRONT_SAMPLE_X, SAMPLE_Y))))
        << "on the far plane";
    EXPECT_EQ((std::array<u8, 3>{TEXEL[0], TEXEL[1], TEXEL[2]}),
              rgb(pixelAt(cellPixel(1, FRONT_SAMPLE_X, SAMPLE_Y))))
        << "at its own depth";
    driver.endScene();
  });
}

}  // namespace
}  // namespace orvane::video::test
