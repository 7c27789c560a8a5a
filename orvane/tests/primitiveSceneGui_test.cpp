// A textured cube, a textured sphere and a sky box of six coloured faces,
// drawn by the scene manager on a real context (Mesa's software renderer in
// an SDL window): the pixels show the cube's and the sphere's textures in
// front, the sky box's face behind them, and the face the camera turns to.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CPlainMeshSceneNode.h"
#include "orvane/scene/CSkyCubeSceneNode.h"
#include "orvane/scene/primitiveMeshes.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "platform/gl.h"
#include "support/recordingDriver.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace {

using orvane::test::CSubtreeCuller;
using orvane::test::LogCapture;
using Pixel = WindowPixel;

// Draws one scene four times with the camera turned a different way, and reads single pixels back
// from the window. Every object and sky face has its own flat colour, so one pixel tells what was
// drawn there. texturedNode gives a mesh its material and wraps it in a node, and the test hangs
// these nodes, the sky box and the camera under one scene manager. Pixels are read between drawing
// a frame and the endScene that closes it.
constexpr s32 PRIMITIVE_WIDTH = 320, PRIMITIVE_HEIGHT = 240;

// A plain mesh node over the mesh, drawn with "Unlit Textured" and the texture.
scene::CPlainMeshSceneNodePtr texturedNode(IVideoDriver& driver, const scene::IMeshPtr& mesh,
                                           const ITexturePtr& texture, const core::vector3df& position) {
  // Needs a mesh with at least one buffer; the material goes into slot 0, and any later call with
  // the same mesh would replace it.
  CMaterialPtr material = driver.getMaterialRendererManager()->createMaterialInstance(
      &driver, EBMR_UNLIT_TEXTURED, 0, "primitive");
  EXPECT_NE(nullptr, material);
  // The EXPECT above does not stop the function, so a missing material or mesh has to return
  // before it is used; the caller's ASSERT then ends the test.
  if (!material || !mesh) return nullptr;
  EXPECT_TRUE(material->setParameter(material->getParameterID("DiffuseMap"), 0, texture));
  // The attribute map pairs the renderer's inputs with the streams of this very buffer, so it is
  // made once both exist.
  mesh->setMaterial(0, material,
                    CMaterialVertexAttributeMap::create(material->getMaterialRenderer(),
                                                        *mesh->getMeshBuffer(0)->getVertexStreams()));
  return new scene::CPlainMeshSceneNode(mesh, -1, position);
}

TEST(PrimitiveSceneGui, CubeAndSphereInFrontOfTheSkyBoxFaces) {
  runOnGLWindow([](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld& world) {
    // The shader archive joins the file system before the sky box and the materials are created.
    ASSERT_TRUE(world.device()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    // Faces 0 to 5 take front, left, back, right, top, bottom.
    const Pixel front{255, 0, 0, 255}, left{0, 255, 0, 255}, back{0, 0, 255, 255}, right{255, 255, 0, 255},
        top{255, 0, 255, 255}, bottom{0, 255, 255, 255}, cubeColour{255, 128, 0, 255},
        sphereColour{128, 128, 255, 255};
    // The constructor takes top, bottom, left, right, front, back, which is not the face order
    // given above. Swapping two textures would still compile and show up only as a wrong colour.
    const scene::CSkyCubeSceneNodePtr sky(new scene::CSkyCubeSceneNode(
        &driver, solidColourTexture(driver, "top", top), solidColourTexture(driver, "bottom", bottom),
        solidColourTexture(driver, "left", left), solidColourTexture(driver, "right", right),
        solidColourTexture(driver, "front", front), solidColourTexture(driver, "back", back)));
    ASSERT_TRUE(sky->isUsable());

    scene::IMeshPtr cube, sphere;
    // An edge of 1.5 and a radius of 0.75 make both objects equally wide, from -0.75 to 0.75
    // around their centres.
    scene::buildCubeMesh(cube, 0x18003, &driver, 1.5f, SColor(0xFFFFFFFF), EBU_STATIC);
    scene::buildSphereMesh(sphere, 0x18003, &driver, 0.75f, 16, 16, EBU_STATIC, 0, 0, 0, SColor(0xFFFFFFFF));
    const scene::CPlainMeshSceneNodePtr cubeNode =
        texturedNode(driver, cube, solidColourTexture(driver, "cube", cubeColour), core::vector3df(-1.2f, 0, -5));
    const scene::CPlainMeshSceneNodePtr sphereNode = texturedNode(
        driver, sphere, solidColourTexture(driver, "sphere", sphereColour), core::vector3df(1.2f, 0, -5));
    ASSERT_TRUE(cubeNode && sphereNode);

    const scene::CSceneManagerPtr manager(new scene::CSceneManager(new CSubtreeCuller(), &driver));
    const scene::CCameraSceneNodePtr camera(
        new scene::CCameraSceneNode(-1, core::vector3df(0, 0, 0), core::vector3df(0, 0, -1)));
    // The casts give the list one element type. Each node is attached before its absolute
    // transformation is updated, because that builds on the parent's.
    for (scene::ISceneNode* node :
         {static_cast<scene::ISceneNode*>(camera.get()), static_cast<scene::ISceneNode*>(sky.get()),
          static_cast<scene::ISceneNode*>(cubeNode.get()),
          static_cast<scene::ISceneNode*>(sphereNode.get())}) {
      manager->getRootSceneNode()->addChild(node);
      node->updateAbsoluteTransformation();
    }
    manager->setActiveCamera(camera);

    // Leaves the scene open, so each use reads its pixels and then calls endScene. The ASSERT
    // returns from this lambda only; the test itself goes on to the pixel checks.
    const auto frame = [&](const core::vector3df& target, const char* screenshot) {
      camera->setTarget(target);
      ASSERT_TRUE(drawClearedFrame(
          driver, [&] { manager->drawAll(); }, screenshot, PRIMITIVE_WIDTH, PRIMITIVE_HEIGHT));
    };

    // Down -z (vertical field of view 72 degrees, 4:3): the cube's centre
    // lies near x = 120, the sphere's near x = 200, both at y = 120.
    frame(core::vector3df(0, 0, -1), "PrimitiveSceneGui.Front.ppm");
    // At distance 5 half the view's height is 5 * tan(36 degrees), about 3.63 units for 120
    // pixels. An x of -1.2 is therefore about 40 pixels left of the middle, at 160 - 40 = 120.
    EXPECT_TRUE(nearPixel(windowPixelAt(120, 120), cubeColour))
        << "cube " << describePixelRgb(windowPixelAt(120, 120));
    EXPECT_TRUE(nearPixel(windowPixelAt(200, 120), sphereColour))
        << "sphere " << describePixelRgb(windowPixelAt(200, 120));
    // Below the cube, near two opposite corners, and in the gap between the objects. The cube's
    // nearest face ends about 29 pixels below the middle, so y = 170 clears it, and its right edge
    // stays left of x = 150.
    for (const auto& [x, y] :
         {std::pair{120, 170}, std::pair{10, 10}, std::pair{310, 230}, std::pair{160, 120}})
      EXPECT_TRUE(nearPixel(windowPixelAt(x, y), front))
          << "sky at " << x << "," << y << ": " << describePixelRgb(windowPixelAt(x, y));
    driver.endScene();

    // The cube and the sphere are now out of view to the side, and the middle pixel shows the sky
    // alone.
    frame(core::vector3df(1, 0, 0), "PrimitiveSceneGui.PlusX.ppm");
    EXPECT_TRUE(nearPixel(windowPixelAt(160, 120), left)) << "+x " << describePixelRgb(windowPixelAt(160, 120));
    driver.endScene();

    // The small z keeps the view from being exactly vertical, where a look-at with y as its up
    // vector has no sideways axis.
    frame(core::vector3df(0, -1, 0.001f), "PrimitiveSceneGui.Down.ppm");
    EXPECT_TRUE(nearPixel(windowPixelAt(160, 120), bottom)) << "-y " << describePixelRgb(windowPixelAt(160, 120));
    driver.endScene();

    frame(core::vector3df(0, 0, 1), "PrimitiveSceneGui.PlusZ.ppm");
    EXPECT_TRUE(nearPixel(windowPixelAt(160, 120), back)) << "+z " << describePixelRgb(windowPixelAt(160, 120));
    driver.endScene();
    // Checked after the last frame, so errors logged while drawing also fail the test; ADD_FAILURE
    // does not stop, and each such line is listed.
    for (const auto& line : log.lines())
      if (line.level >= ELL_ERROR) ADD_FAILURE() << "log: " << line.text;
  });
}

}  // namespace
}  // namespace orvane::video::test
