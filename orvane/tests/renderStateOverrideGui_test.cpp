// A node's render-state override on a real context (Mesa's software renderer
// in an SDL window), drawn by the scene manager: a wireframe cube leaves its
// face's centre unpainted while a cube beside it without the override stays
// filled, and a cube drawn without depth test shows through a nearer wall.
// Clearing the override draws the node as its material says again.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CPlainMeshSceneNode.h"
#include "orvane/scene/primitiveMeshes.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "platform/gl.h"
#include "support/recordingDriver.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace {

constexpr s32 OVERRIDE_WIDTH = 320, OVERRIDE_HEIGHT = 240;

// A cube of the given edge at the position, drawn with "Unlit Textured" in
// one colour.
scene::CPlainMeshSceneNodePtr overrideColouredCube(IVideoDriver& driver, f32 edge, const WindowPixel& colour,
                                                   const char* name, const core::vector3df& position) {
  scene::IMeshPtr mesh;
  scene::buildCubeMesh(mesh, 0x18003, &driver, edge, SColor(0xFFFFFFFF), EBU_STATIC);
  CMaterialPtr material =
      driver.getMaterialRendererManager()->createMaterialInstance(&driver, EBMR_UNLIT_TEXTURED, 0, name);
  EXPECT_NE(nullptr, material);
  if (!material || !mesh) return nullptr;
  EXPECT_TRUE(material->setParameter(material->getParameterID("DiffuseMap"), 0,
                                     solidColourTexture(driver, name, colour)));
  mesh->setMaterial(0, material,
                    CMaterialVertexAttributeMap::create(material->getMaterialRenderer(),
                                                        *mesh->getMeshBuffer(0)->getVertexStreams()));
  return new scene::CPlainMeshSceneNode(mesh, -1, position);
}

// A scene manager with a camera at the origin looking down -z and the nodes.
scene::CSceneManagerPtr overrideScene(COpenGLDriver& driver, std::initializer_list<scene::ISceneNode*> nodes) {
  const scene::CSceneManagerPtr manager(new scene::CSceneManager(new orvane::test::CSubtreeCuller(), &driver));
  const scene::CCameraSceneNodePtr camera(
      new scene::CCameraSceneNode(-1, core::vector3df(0, 0, 0), core::vector3df(0, 0, -1)));
  manager->getRootSceneNode()->addChild(camera.get());
  camera->updateAbsoluteTransformation();
  for (scene::ISceneNode* node : nodes) {
    manager->getRootSceneNode()->addChild(node);
    node->updateAbsoluteTransformation();
  }
  manager->setActiveCamera(camera);
  return manager;
}

// Pixels of the colour in the rectangle [x0, x1) x [y0, y1).
int overridePixelCount(s32 x0, s32 y0, s32 x1, s32 y1, const WindowPixel& colour) {
  int count = 0;
  for (s32 y = y0; y < y1; ++y)
    for (s32 x = x0; x < x1; ++x)
      if (nearPixel(windowPixelAt(x, y), colour)) ++count;
  return count;
}

TEST(RenderStateOverrideGui, WireframeCubeLeavesItsFaceCentreUnpaintedAndItsNeighbourFilled) {
  runOnGLWindow([](COpenGLDriver& driver, orvane::test::LogCapture& log, CGLWindowWorld& world) {
    ASSERT_TRUE(world.device()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    const WindowPixel orange{255, 128, 0, 255}, blue{64, 64, 255, 255}, black{0, 0, 0, 255};
    const scene::CPlainMeshSceneNodePtr wire =
        overrideColouredCube(driver, 1.5f, orange, "wire", core::vector3df(-1.2f, 0, -5));
    const scene::CPlainMeshSceneNodePtr solid =
        overrideColouredCube(driver, 1.5f, blue, "solid", core::vector3df(1.2f, 0, -5));
    ASSERT_TRUE(wire && solid);
    const scene::CSceneManagerPtr manager = overrideScene(driver, {wire.get(), solid.get()});

    // The cubes' front faces are centred near x = 120 and x = 200, y = 120,
    // about 58 pixels across (vertical field of view 72 degrees, 4:3), so a
    // filled face paints more than 50 x 50 pixels.
    constexpr int FILLED_FACE = 50 * 50;
    struct SFrame {
      u8 bits;
      const char* screenshot;
      bool filled;
    };
    for (const SFrame& frame : {SFrame{ERSO_NONE, "RenderStateOverrideGui.Filled.ppm", true},
                                SFrame{ERSO_WIREFRAME, "RenderStateOverrideGui.Wireframe.ppm", false},
                                SFrame{ERSO_NONE, "RenderStateOverrideGui.Restored.ppm", true}}) {
      SCOPED_TRACE(frame.screenshot);
      wire->setRenderStateOverride(frame.bits);
      ASSERT_TRUE(drawClearedFrame(
          driver, [&] { manager->drawAll(); }, frame.screenshot, OVERRIDE_WIDTH, OVERRIDE_HEIGHT));
      const int painted = overridePixelCount(70, 70, 170, 170, orange);
      if (frame.filled) {
        EXPECT_TRUE(nearPixel(windowPixelAt(120, 120), orange)) << describePixelRgb(windowPixelAt(120, 120));
        EXPECT_GT(painted, FILLED_FACE);
      } else {
        EXPECT_TRUE(nearPixel(windowPixelAt(120, 120), black)) << describePixelRgb(windowPixelAt(120, 120));
        // The edges are drawn: lines, far fewer pixels than the face.
        EXPECT_GT(painted, 100);
        EXPECT_LT(painted, FILLED_FACE / 4);
      }
      // The neighbour keeps its material's state.
      EXPECT_TRUE(nearPixel(windowPixelAt(200, 120), blue)) << describePixelRgb(windowPixelAt(200, 120));
      EXPECT_GT(overridePixelCount(150, 70, 250, 170, blue), FILLED_FACE);
      driver.endScene();
    }
    for (const auto& line : log.lines())
      if (line.level >= ELL_ERROR) ADD_FAILURE() << "log: " << line.text;
  });
}

TEST(RenderStateOverrideGui, CubeWithoutDepthTestShowsThroughANearerWall) {
  runOnGLWindow([](COpenGLDriver& driver, orvane::test::LogCapture& log, CGLWindowWorld& world) {
    ASSERT_TRUE(world.device()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    const WindowPixel orange{255, 128, 0, 255}, green{0, 200, 0, 255};
    // The wall fills the view; the small cube stands behind it. Either may
    // be added first: the order of drawing is the manager's.
    const scene::CPlainMeshSceneNodePtr cube =
        overrideColouredCube(driver, 1.0f, orange, "behind", core::vector3df(0, 0, -10));
    const scene::CPlainMeshSceneNodePtr wall =
        overrideColouredCube(driver, 4.0f, green, "wall", core::vector3df(0, 0, -4));
    ASSERT_TRUE(cube && wall);
    for (const bool cubeFirst : {true, false}) {
      SCOPED_TRACE(cubeFirst ? "cube added first" : "wall added first");
      const scene::CSceneManagerPtr manager =
          cubeFirst ? overrideScene(driver, {cube.get(), wall.get()}) : overrideScene(driver, {wall.get(), cube.get()});
      struct SFrame {
        u8 bits;
        const char* screenshot;
        WindowPixel centre;
      };
      for (const SFrame& frame : {SFrame{ERSO_NONE, "RenderStateOverrideGui.Hidden.ppm", green},
                                  SFrame{ERSO_NO_DEPTH_TEST, "RenderStateOverrideGui.OnTop.ppm", orange},
                                  SFrame{ERSO_NONE, "RenderStateOverrideGui.HiddenAgain.ppm", green}}) {
        SCOPED_TRACE(frame.screenshot);
        cube->setRenderStateOverride(frame.bits);
        ASSERT_TRUE(drawClearedFrame(
            driver, [&] { manager->drawAll(); }, frame.screenshot, OVERRIDE_WIDTH, OVERRIDE_HEIGHT));
        EXPECT_TRUE(nearPixel(windowPixelAt(160, 120), frame.centre)) << describePixelRgb(windowPixelAt(160, 120));
        // Away from the cube the wall is seen.
        EXPECT_TRUE(nearPixel(windowPixelAt(40, 40), green)) << describePixelRgb(windowPixelAt(40, 40));
        driver.endScene();
      }
      cube->remove();
      wall->remove();
    }
    for (const auto& line : log.lines())
      if (line.level >= ELL_ERROR) ADD_FAILURE() << "log: " << line.text;
  });
}

}  // namespace
}  // namespace orvane::video::test
