// A billboard node drawn by the scene manager on a real context (Mesa's
// software renderer in an SDL window) with the built-in "Unlit Textured
// Blend" effect and a texture of one colour: its quad shows the texture in
// the middle of the window, facing the camera, over the clear colour, when the
// scene-graph culler tests it against the camera's frustum; hidden, it leaves
// the clear colour while a second billboard beside it still draws.
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "orvane/scene/CBillboardSceneNode.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "platform/gl.h"
#include "logCapture.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace {

using orvane::test::LogCapture;
using BillboardPixel = WindowPixel;

constexpr s32 BILLBOARD_WIDTH = 320, BILLBOARD_HEIGHT = 240;
constexpr BillboardPixel ICON_COLOUR = {255, 0, 255, 255};
constexpr BillboardPixel SIDE_COLOUR = {0, 255, 0, 255};

// A billboard two units wide and high drawn with "Unlit Textured Blend" and a
// texture of the colour.
boost::intrusive_ptr<scene::CBillboardSceneNode> texturedBillboard(IVideoDriver& driver, const char* name,
                                                                   const BillboardPixel& colour,
                                                                   const core::vector3df& position, u8 usage) {
  const ITexturePtr texture = solidColourTexture(driver, name, colour);
  const CMaterialPtr material = driver.getMaterialRendererManager()->createMaterialInstance(
      &driver, EBMR_UNLIT_TEXTURED_BLEND, 1, getBuiltinMaterialRendererName(EBMR_UNLIT_TEXTURED_BLEND));
  EXPECT_TRUE(texture && material) << name;
  if (!texture || !material) return nullptr;
  const u16 textureParameter = material->getMaterialRenderer()->findParameterOfType(ESPT_TEXTURE);
  EXPECT_TRUE(material->setParameter(textureParameter, 0, texture)) << name;
  boost::intrusive_ptr<scene::CBillboardSceneNode> billboard(new scene::CBillboardSceneNode(
      &driver, nullptr, position, core::dimension2df(2, 2), SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), usage));
  billboard->setMaterial(material);
  return billboard;
}

// The buffer usages a billboard is built with: the default (dynamic) and
// static.
struct SBillboardUsageCase {
  const char* Name;
  u8 Usage;
};

class BillboardSceneGui : public ::testing::TestWithParam<SBillboardUsageCase> {};

TEST_P(BillboardSceneGui, TexturedBillboardShowsItsTextureFacingTheCamera) {
  const SBillboardUsageCase c = GetParam();
  runOnGLWindow([c](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld& world) {
    ASSERT_TRUE(world.device()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    const scene::CSceneManagerPtr manager(new scene::CSceneManager(
        new scene::CSceneGraphTraversalBasedCuller<scene::SSceneGraphCullingTraversalTraits>(), &driver));
    const scene::CCameraSceneNodePtr camera(
        new scene::CCameraSceneNode(-1, core::vector3df(0, 0, 0), core::vector3df(0, 0, -1)));
    // Five units ahead, with a vertical field of view of 72 degrees (4:3): the
    // icon covers about 66 pixels around the centre, the side billboard,
    // three units to the right, as many around x = 259.
    const boost::intrusive_ptr<scene::CBillboardSceneNode> billboard =
        texturedBillboard(driver, "icon", ICON_COLOUR, core::vector3df(0, 0, -5), c.Usage);
    const boost::intrusive_ptr<scene::CBillboardSceneNode> side =
        texturedBillboard(driver, "side", SIDE_COLOUR, core::vector3df(3, 0, -5), c.Usage);
    ASSERT_TRUE(billboard && side);
    for (scene::ISceneNode* node : {static_cast<scene::ISceneNode*>(camera.get()),
                                    static_cast<scene::ISceneNode*>(billboard.get()),
                                    static_cast<scene::ISceneNode*>(side.get())}) {
      manager->getRootSceneNode()->addChild(node);
      node->updateAbsoluteTransformation();
    }
    manager->setActiveCamera(camera);

    ASSERT_TRUE(drawClearedFrame(
        driver, [&] { manager->drawAll(); }, std::string("BillboardSceneGui.") + c.Name + ".ppm",
        BILLBOARD_WIDTH, BILLBOARD_HEIGHT));
    for (const auto& [x, y] : {std::pair{160, 120}, std::pair{150, 112}, std::pair{170, 128}})
      EXPECT_TRUE(nearPixel(windowPixelAt(x, y), ICON_COLOUR))
          << "icon at " << x << "," << y << ": " << describePixelRgb(windowPixelAt(x, y));
    EXPECT_TRUE(nearPixel(windowPixelAt(259, 120), SIDE_COLOUR))
        << "side " << describePixelRgb(windowPixelAt(259, 120));
    for (const auto& [x, y] : {std::pair{10, 10}, std::pair{160, 200}, std::pair{300, 120}})
      EXPECT_TRUE(nearPixel(windowPixelAt(x, y), BillboardPixel{0, 0, 0, 255}))
          << "clear at " << x << "," << y << ": " << describePixelRgb(windowPixelAt(x, y));
    driver.endScene();

    // Drawn again (the buffer is rewritten each frame), then hidden while the
    // side billboard still draws.
    ASSERT_TRUE(drawClearedFrame(
        driver, [&] { manager->drawAll(); }, std::string("BillboardSceneGui.") + c.Name + ".again.ppm",
        BILLBOARD_WIDTH, BILLBOARD_HEIGHT));
    EXPECT_TRUE(nearPixel(windowPixelAt(160, 120), ICON_COLOUR))
        << "second frame " << describePixelRgb(windowPixelAt(160, 120));
    driver.endScene();
    billboard->setVisible(false);
    ASSERT_TRUE(drawClearedFrame(
        driver, [&] { manager->drawAll(); }, std::string("BillboardSceneGui.") + c.Name + ".hidden.ppm",
        BILLBOARD_WIDTH, BILLBOARD_HEIGHT));
    EXPECT_TRUE(nearPixel(windowPixelAt(160, 120), BillboardPixel{0, 0, 0, 255}))
        << "hidden " << describePixelRgb(windowPixelAt(160, 120));
    EXPECT_TRUE(nearPixel(windowPixelAt(259, 120), SIDE_COLOUR))
        << "side with the icon hidden " << describePixelRgb(windowPixelAt(259, 120));
    driver.endScene();
    for (const auto& line : log.lines())
      if (line.level >= ELL_ERROR) ADD_FAILURE() << "log: " << line.text;
  });
}

INSTANTIATE_TEST_SUITE_P(Usages, BillboardSceneGui,
                         ::testing::Values(SBillboardUsageCase{"Dynamic", EBU_DYNAMIC},
                                           SBillboardUsageCase{"Static", EBU_STATIC}),
                         [](const ::testing::TestParamInfo<SBillboardUsageCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace orvane::video::test
