// The main road on a real context (Mesa's software renderer in an SDL
// window): the harbour sample's crate, built by the extension's collada
// factory from its settings file under a creation context, added to a scene
// manager and drawn, shows its texture at the window's centre; the same draw
// asked from a worker thread is run by the main thread and reads back the
// same pixels.
#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "commonExtend/CColladaFactory.h"
#include "extTestSupport.h"
#include "glWindowSupport.h"
#include "orvane/CTaskHandler.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"
#include "orvane/scene/CSceneManager.h"
#include "sampleMeshes.h"
#include "tbx/task/taskManager.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace {

using Pixel = std::array<u8, 4>;

constexpr s32 WIDTH = 320, HEIGHT = 240;
// The crate's texture (textures/crate.tga) has vertical stripes of 4 texels
// over 16: texels 8 to 11 across are its first colour.
constexpr std::array<int, 3> CRATE_FIRST_COLOUR = {176, 128, 72};
// Texel column 10 of the front face (-y; the crate is a box of a metre,
// z up, in centimetres), whose u runs from 0 at x = -50 to 1 at x = 50: the
// point the camera looks at.
constexpr f32 LOOK_X = (10.5f / 16.0f - 0.5f) * 100.0f;

Pixel centrePixel() {
  Pixel pixel{};
  glReadPixels(WIDTH / 2, HEIGHT / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  return pixel;
}

bool isCrateColour(const Pixel& pixel) {
  for (size_t c = 0; c < 3; ++c)
    if (std::abs(int(pixel[c]) - CRATE_FIRST_COLOUR[c]) > 3) return false;
  return true;
}

// The factory's settings: nearest magnification, so the stripe shows pure,
// and a context group.
orvane::io::IReadFilePtr settingsFile() {
  return ext_test::readFileOf(
      ext_test::utf16le("<?xml version=\"1.0\"?>\r\n<attributes>\r\n"
                        "<group name=\"Texture\"><string name=\"SamplerState\" value=\"mag=nearest\" /></group>\r\n"
                        "<group name=\"Context\"><string name=\"Quality\" value=\"High\" /></group>\r\n"
                        "</attributes>\r\n",
                        true),
      "factory.xml");
}

// Clears, draws the scene and reads the centre, all on the calling thread
// except what the scene hands to the main one.
void clearAndDraw(COpenGLDriver& driver, scene::CSceneManager& scene) {
  driver.setClearColor(SColor(255, 0, 0, 0));
  driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
  scene.drawAll();
}

TEST(MainRoadGui, TheSampleCrateBuiltByTheFactoryShowsItsTextureAlsoWhenAWorkerAsksForTheDraw) {
  runOnGLWindow([](COpenGLDriver& driver, orvane::test::LogCapture& log, CGLWindowWorld& world) {
    io::IFileSystem* fileSystem = driver.getDevice()->getFileSystem();
    ASSERT_TRUE(fileSystem->addZipFileArchive(LANTHORN_SHADER_PAK));
    // meshes/crate.bdae and textures/crate.tga in a folder of their own,
    // removed at the end; the crate names its image "../textures/crate.tga",
    // found from the meshes folder.
    const lanthorn::test::ScopedTempDir samples("lanthorn-mainroad");
    ASSERT_TRUE(lanthorn::test::bdae::WriteSampleMeshFiles(samples.path().string()));
    const lanthorn::test::ScopedWorkingDirectory inMeshes(samples.path() / "meshes");

    comext::CColladaFactory factory(fileSystem);
    ASSERT_TRUE(factory.init(settingsFile()));
    cpputils::CParamMap context;
    context.set(FixedString("Quality"), core::stringc("Low"));
    comext::pushCreationContext(context);

    scene::CSceneManagerPtr scene(new scene::CSceneManager(
        new scene::CSceneGraphTraversalBasedCuller<scene::SSceneGraphCullingTraversalTraits>(), &driver));
    const scene::ISceneNodePtr crate = factory.ConstructScene(scene.get(), "Crate.BDAE", 0x1C);
    comext::popCreationContext();
    ASSERT_TRUE(crate);
    scene->getRootSceneNode()->addChild(crate.get());
    scene::CCameraSceneNodePtr camera(new scene::CCameraSceneNode(-1, core::vector3df(LOOK_X, -300.0f, 50.0f),
                                                                  core::vector3df(LOOK_X, -50.0f, 50.0f)));
    camera->setUpVector(core::vector3df(0.0f, 0.0f, 1.0f));
    scene->getRootSceneNode()->addChild(camera.get());
    scene->setActiveCamera(camera);
    scene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
    driver.setViewPort(core::rect<s32>(0, 0, WIDTH, HEIGHT));

    // Textures may arrive over a few frames; the deadline is generous.
    CTaskHandler renderTasks(&getRenderTaskManager, 1000000);
    renderTasks.bindToCurrentThread();
    Pixel drawn{};
    for (int frame = 0; frame < 200 && !isCrateColour(drawn); ++frame) {
      world.device()->run();
      ASSERT_TRUE(driver.beginScene(0));
      clearAndDraw(driver, *scene);
      driver.flush(1);
      glFinish();
      drawn = centrePixel();
      driver.endScene();
    }
    EXPECT_TRUE(isCrateColour(drawn)) << int(drawn[0]) << " " << int(drawn[1]) << " " << int(drawn[2]);
    saveScreenshot("mainRoadCrate.ppm", WIDTH, HEIGHT);

    // The same draw asked from a worker: the mesh nodes hand it to the main
    // thread, which serves its task queue until the worker is done.
    ASSERT_TRUE(driver.beginScene(0));
    driver.setClearColor(SColor(255, 0, 0, 255));
    driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
    std::atomic<bool> done{false};
    std::thread worker([&] {
      scene->drawAll();
      done = true;
    });
    while (!done) {
      renderTasks.run();
      std::this_thread::yield();
    }
    worker.join();
    renderTasks.run();
    driver.flush(1);
    glFinish();
    const Pixel fromWorker = centrePixel();
    driver.endScene();
    EXPECT_EQ(fromWorker, drawn);
    saveScreenshot("mainRoadCrateFromWorker.ppm", WIDTH, HEIGHT);
    for (const auto& line : log.lines()) EXPECT_NE(ELL_ERROR, line.level) << line.text;
  });
}

}  // namespace
}  // namespace orvane::video::test
