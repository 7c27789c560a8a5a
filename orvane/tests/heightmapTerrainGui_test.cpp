// The heightmap terrain drawn by the scene manager on a real context (Mesa's
// software renderer in an SDL window): a 65 x 65 checkerboard of bumps seen
// from above, close enough that its patches take different levels of
// detail; no clear-colour pixel shows between the patches (a crack would).
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "heightmapFileSupport.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CHeightmapTerrainSceneNode.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "platform/gl.h"
#include "support/recordingDriver.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace {

using orvane::test::CSubtreeCuller;
using orvane::test::LogCapture;

constexpr s32 TERRAIN_WIDTH = 320, TERRAIN_HEIGHT = 240;

// Which pixels of the frame show the (black) clear colour; bottom row first.
std::vector<bool> backgroundPixels() {
  std::vector<u8> pixels(size_t(TERRAIN_WIDTH) * TERRAIN_HEIGHT * 4);
  glReadPixels(0, 0, TERRAIN_WIDTH, TERRAIN_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  std::vector<bool> out(size_t(TERRAIN_WIDTH) * TERRAIN_HEIGHT);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = pixels[4 * i] < 16 && pixels[4 * i + 1] < 16 && pixels[4 * i + 2] < 16;
  return out;
}

ITexturePtr whiteTexture(IVideoDriver& driver) {
  STextureDesc desc;
  desc.Type = ETT_2D;
  desc.PixelFormat = EPF_R8G8B8A8;
  desc.Width = desc.Height = 4;
  ITexturePtr texture = driver.createTexture("terrain white", desc);
  if (!texture) return nullptr;
  u8* level = static_cast<u8*>(texture->lock(1, 0, 0));
  if (!level) return nullptr;
  std::memset(level, 255, 4 * 16);
  texture->unlock();
  return texture;
}

TEST(HeightmapTerrainGui, PatchesOfDifferentLevelsShowNoCracks) {
  runOnGLWindow([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld& world) {
    ASSERT_TRUE(world.device()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    // Bumps of 2.1 units on the vertices a coarser patch keeps (row plus
    // column even) and dips on those it skips: a finer patch's edge that
    // followed its own vertices would leave a slit open to the background.
    orvane::test::SHeightmapPicture picture(65, 65);
    for (u32 y = 0; y < 65; ++y)
      for (u32 x = 0; x < 65; ++x)
        if ((x + y) % 2 == 0) picture.set(x, y, 7, 7, 7);
    const std::filesystem::path path = std::filesystem::current_path() / "bumps.tga";
    orvane::test::writeHeightmapTGA(path, picture);

    const boost::intrusive_ptr<CSubtreeCuller> culler(new CSubtreeCuller());
    const scene::CSceneManagerPtr manager(new scene::CSceneManager(culler, &driver));
    const io::IFileSystemPtr fileSystem(new io::CTbxFileSystem());
    const scene::CHeightmapTerrainSceneNodePtr terrain(
        new scene::CHeightmapTerrainSceneNode(fileSystem, -1, 0x4, 17, 17));
    manager->getRootSceneNode()->addChild(terrain.get());
    const io::IReadFilePtr file = fileSystem->createAndOpenFile(path.c_str());
    ASSERT_TRUE(file);
    ASSERT_TRUE(terrain->buildFromHeightmap(file.get(), SColor(255, 255, 255, 255), 0));

    CMaterialPtr material = driver.getMaterialRendererManager()->createMaterialInstance(
        &driver, EBMR_UNLIT_TEXTURED, 0, "terrain");
    ASSERT_NE(nullptr, material);
    ASSERT_TRUE(material->setParameter(material->getParameterID("DiffuseMap"), 0, whiteTexture(driver)));
    terrain->getMesh()->setMaterial(
        0, material,
        CMaterialVertexAttributeMap::create(material->getMaterialRenderer(),
                                            *terrain->getRenderBuffer()->getVertexStreams()));

    // From 30 above the middle, looking down: the four middle patches take
    // level 0, the others level 1, and the terrain fills the window.
    const scene::CCameraSceneNodePtr camera(
        new scene::CCameraSceneNode(-1, core::vector3df(32, 30, 32), core::vector3df(32, 0, 32.5f)));
    camera->setFarValue(1000.0f);
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera);
    for (scene::ISceneNode* node : {static_cast<scene::ISceneNode*>(camera.get()),
                                    static_cast<scene::ISceneNode*>(terrain.get())})
      node->updateAbsoluteTransformation();

    ASSERT_TRUE(drawClearedFrame(
        driver, [&] { manager->drawAll(); }, "HeightmapTerrainGui.NoCracks.ppm", TERRAIN_WIDTH,
        TERRAIN_HEIGHT));
    std::set<s32> levels;
    for (const scene::SHeightmapTerrainPatch& patch : terrain->getTerrainData().Patches)
      levels.insert(patch.LodLevel);
    EXPECT_GE(levels.size(), 2u) << "the view mixes levels of detail";
    EXPECT_EQ(0u, levels.count(-1)) << "every patch is in view";

    // Along every row of the window, the terrain is one unbroken run.
    const std::vector<bool> background = backgroundPixels();
    const auto isBackground = [&](s32 x, s32 y) { return background[size_t(y) * TERRAIN_WIDTH + x]; };
    s32 terrainRows = 0, holes = 0;
    for (s32 y = 0; y < TERRAIN_HEIGHT; ++y) {
      s32 first = -1, last = -1;
      for (s32 x = 0; x < TERRAIN_WIDTH; ++x)
        if (!isBackground(x, y)) {
          if (first < 0) first = x;
          last = x;
        }
      if (first < 0) continue;
      ++terrainRows;
      for (s32 x = first; x <= last; ++x)
        if (isBackground(x, y)) {
          ++holes;
          ADD_FAILURE() << "background shows through at " << x << "," << y;
          break;
        }
    }
    EXPECT_EQ(TERRAIN_HEIGHT, terrainRows) << "the terrain fills the window";
    EXPECT_EQ(0, holes);
    driver.endScene();
  });
}

}  // namespace
}  // namespace orvane::video::test
