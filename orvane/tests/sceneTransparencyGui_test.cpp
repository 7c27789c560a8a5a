// The scene manager's transparent list on a real context (Mesa's software
// renderer in an SDL window): two overlapping half-transparent quads of the
// built-in "Unlit Non Textured Blend" effect render farther first whichever
// was added first, so their overlap shows the near colour mixed over the far
// one mixed over the clear colour.
#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "platform/gl.h"
#include "support/recordingDriver.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace {

using orvane::test::CSubtreeCuller;
using orvane::test::CTestSceneNode;
using orvane::test::CTestSceneNodePtr;
using orvane::test::LogCapture;
using Pixel = std::array<u8, 4>;
using Colour = std::array<f32, 4>;

constexpr s32 TRANSPARENCY_WIDTH = 320, TRANSPARENCY_HEIGHT = 240;
constexpr f32 HALF = 128.0f / 255.0f;
// Opaque black behind, a half-transparent red quad far, a half-transparent
// blue one near.
constexpr Colour TRANSPARENCY_CLEAR_COLOUR = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr Colour FAR_COLOUR = {1.0f, 0.0f, 0.0f, HALF};
constexpr Colour NEAR_COLOUR = {0.0f, 0.0f, 1.0f, HALF};

Pixel transparencyPixelAt(s32 x, s32 y) {
  Pixel pixel{};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  return pixel;
}

// One draw of source over destination with the blended effects' factors
// (source alpha, one minus source alpha) on all four channels.
Colour blendOver(const Colour& source, const Colour& destination) {
  Colour out{};
  for (size_t c = 0; c < 4; ++c) out[c] = source[c] * source[3] + destination[c] * (1.0f - source[3]);
  return out;
}

bool matches(const Pixel& pixel, const Colour& expected) {
  for (size_t c = 0; c < 4; ++c)
    if (std::abs(f32(pixel[c]) - expected[c] * 255.0f) > 1.5f) return false;
  return true;
}

std::string describePixel(const Pixel& pixel) {
  return std::to_string(pixel[0]) + "," + std::to_string(pixel[1]) + "," + std::to_string(pixel[2]) + "," +
         std::to_string(pixel[3]);
}

// A quad two units wide at the node's origin, facing +z, in one colour.
scene::CMeshBufferPtr makeQuad(IVideoDriver& driver, const Colour& colour) {
  const std::vector<f32> corners = {-1.f, -1.f, 0.f, 1.f, -1.f, 0.f, -1.f, 1.f, 0.f, 1.f, 1.f, 0.f};
  std::vector<u8> colours;
  for (int v = 0; v < 4; ++v)
    for (f32 channel : colour) colours.push_back(static_cast<u8>(channel * 255.0f + 0.5f));
  const IBufferPtr positions = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, corners);
  const IBufferPtr colourData = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, colours);
  const CVertexStreamsPtr streams = makeStreams(
      4, describeStream(positions, EVAVT_FLOAT, 3, 12), {{EVA_COLOR0, describeStream(colourData, EVAVT_UBYTE, 4, 4)}});
  return new scene::CMeshBuffer(streams, CPrimitiveStream(0, 4, EPT_TRIANGLE_STRIP));
}

struct SInsertionCase {
  const char* Name;
  bool NearFirst;
};

void PrintTo(const SInsertionCase& c, std::ostream* out) { *out << c.Name; }

class SceneTransparencyGui : public ::testing::TestWithParam<SInsertionCase> {};

TEST_P(SceneTransparencyGui, OverlappingBlendedQuadsRenderFarFirst) {
  const SInsertionCase c = GetParam();
  runOnGLWindow([c](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld& world) {
    ASSERT_TRUE(world.device()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    CMaterialRendererManager& renderers = *driver.getMaterialRendererManager();
    const CMaterialPtr farMaterial =
        renderers.createMaterialInstance(&driver, EBMR_UNLIT_NON_TEXTURED_BLEND, 0, "far glass");
    const CMaterialPtr nearMaterial =
        renderers.createMaterialInstance(&driver, EBMR_UNLIT_NON_TEXTURED_BLEND, 0, "near glass");
    ASSERT_NE(nullptr, farMaterial);
    ASSERT_NE(nullptr, nearMaterial);
    ASSERT_STREQ("Unlit Non Textured Blend", farMaterial->getMaterialRenderer()->getName());

    const boost::intrusive_ptr<CSubtreeCuller> culler(new CSubtreeCuller());
    const scene::CSceneManagerPtr manager(new scene::CSceneManager(culler, &driver));
    const scene::CCameraSceneNodePtr camera(
        new scene::CCameraSceneNode(-1, core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 0.f, -1.f)));
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera);

    // Seen from the origin down -z (vertical field of view 72 degrees, 4:3):
    // the near quad spans x / distance -0.75 to 0.25, the far one -0.1 to
    // 0.4, so the window's centre shows both.
    std::vector<std::string> order;
    const auto addQuad = [&](const char* name, const CMaterialPtr& material, const Colour& colour,
                             const core::vector3df& position) {
      const CTestSceneNodePtr node(new CTestSceneNode(name, scene::ESNRP_TRANSPARENT, material, &order));
      node->MeshBuffer = makeQuad(driver, colour);
      node->setPosition(position);
      manager->getRootSceneNode()->addChild(node.get());
      node->updateAbsoluteTransformation();
      return node;
    };
    const core::vector3df nearPosition(-0.5f, 0.f, -2.f), farPosition(0.6f, 0.f, -4.f);
    CTestSceneNodePtr nearQuad, farQuad;
    if (c.NearFirst) {
      nearQuad = addQuad("near", nearMaterial, NEAR_COLOUR, nearPosition);
      farQuad = addQuad("far", farMaterial, FAR_COLOUR, farPosition);
    } else {
      farQuad = addQuad("far", farMaterial, FAR_COLOUR, farPosition);
      nearQuad = addQuad("near", nearMaterial, NEAR_COLOUR, nearPosition);
    }

    ASSERT_TRUE(drawClearedFrame(
        driver, [&] { manager->drawAll(); }, std::string("SceneTransparencyGui.") + c.Name + ".ppm",
        TRANSPARENCY_WIDTH, TRANSPARENCY_HEIGHT));

    EXPECT_TRUE(nearQuad->Registered && farQuad->Registered);
    EXPECT_EQ((std::vector<std::string>{"far", "near"}), order);
    const Pixel overlap = transparencyPixelAt(TRANSPARENCY_WIDTH / 2, TRANSPARENCY_HEIGHT / 2);
    EXPECT_TRUE(matches(overlap, blendOver(NEAR_COLOUR, blendOver(FAR_COLOUR, TRANSPARENCY_CLEAR_COLOUR))))
        << "overlap " << describePixel(overlap) << " is not near over far over the clear colour";
    EXPECT_FALSE(matches(overlap, blendOver(FAR_COLOUR, blendOver(NEAR_COLOUR, TRANSPARENCY_CLEAR_COLOUR))))
        << "overlap mixed near first";
    // Pixels of one quad alone, and of neither.
    const Pixel nearOnly = transparencyPixelAt(TRANSPARENCY_WIDTH / 4, TRANSPARENCY_HEIGHT / 2);
    EXPECT_TRUE(matches(nearOnly, blendOver(NEAR_COLOUR, TRANSPARENCY_CLEAR_COLOUR)))
        << "near only " << describePixel(nearOnly);
    const Pixel farOnly = transparencyPixelAt(TRANSPARENCY_WIDTH * 2 / 3, TRANSPARENCY_HEIGHT / 2);
    EXPECT_TRUE(matches(farOnly, blendOver(FAR_COLOUR, TRANSPARENCY_CLEAR_COLOUR)))
        << "far only " << describePixel(farOnly);
    EXPECT_EQ((Pixel{0, 0, 0, 255}), transparencyPixelAt(5, 5)) << "outside both";
    driver.endScene();
    for (const auto& line : log.lines())
      if (line.level >= ELL_WARNING) ADD_FAILURE() << "log: " << line.text;
  });
}

INSTANTIATE_TEST_SUITE_P(InsertionOrders, SceneTransparencyGui,
                         ::testing::Values(SInsertionCase{"NearAddedFirst", true},
                                           SInsertionCase{"FarAddedFirst", false}),
                         [](const ::testing::TestParamInfo<SInsertionCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace orvane::video::test
