// The compositor's "Bloom" chain on a real context (Mesa's software renderer
// in an SDL window), set up as a solution's post-process files set it up:
// the scene target copied into a temporary, blurred down to 64 x 64 with the
// engine's "gauss_5x5_faked.bdae", and the scene with the blur added drawn
// into the window. A single white pixel of the scene shows with a glow
// around it, the same on each side; a black scene stays black.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "bdaeWriter.h"
#include "bloomChain.h"
#include "buildPaths.h"
#include "commonExtend/CColladaFactory.h"
#include "commonExtend/CDescriptorHandlers.h"
#include "commonExtend/CMaterialParams.h"
#include "commonExtend/CRTMgr.h"
#include "commonExtend/CXMLCompositorSet.h"
#include "compositorEffects.h"
#include "extTestSupport.h"
#include "glIsolatedRun.h"
#include "glWindowSupport.h"
#include "testSupport.h"

namespace compositor_bloom_gui {

using namespace orvane;
using namespace orvane::video;
using namespace orvane::video::test;

constexpr s32 WIDTH = 320, HEIGHT = 240;
constexpr s32 LAMP_X = 160, LAMP_Y = 120;

io::IReadFilePtr setFile(const std::string& body, const char* name) {
  return ext_test::readFileOf(ext_test::paramSetFileOf(body), name);
}

// The brightness (red + green + blue) of a window pixel, rows from the top.
int brightness(const std::vector<u32>& pixels, s32 x, s32 y) {
  const u32 p = pixels[static_cast<size_t>(y) * WIDTH + x];
  return static_cast<int>((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF));
}

TEST(CompositorBloomGui, AWhitePixelGlowsTheSameOnEachSideAndABlackSceneStaysBlack) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, orvane::test::LogCapture& log) {
    orvane::test::AssertCapture asserts;
    io::IFileSystem* fileSystem = driver.getDevice()->getFileSystem();
    ASSERT_TRUE(fileSystem->addZipFileArchive(LANTHORN_SHADER_PAK));
    const lanthorn::test::ScopedTempDir folder("lanthorn-bloom");
    std::filesystem::copy_file(LANTHORN_DEFAULT_EFFECTS, folder.path() / "DefaultEffects.bdae");
    std::filesystem::copy_file(LANTHORN_GAUSS_EFFECTS, folder.path() / "gauss_5x5_faked.bdae");
    ASSERT_TRUE(lanthorn::test::bdae::WriteFile((folder.path() / "bloom_combine.bdae").string(),
                                                lanthorn::test::bdae::BloomCombineFile()));
    ASSERT_TRUE(lanthorn::test::bdae::WriteFile((folder.path() / "compositor_copy.bdae").string(),
                                                lanthorn::test::bdae::CompositorCopyFile()));
    const lanthorn::test::ScopedWorkingDirectory inFolder(folder.path());

    driver.setViewPort(core::rect<s32>(0, 0, WIDTH, HEIGHT));
    comext::CRTMgr targets(&driver);
    targets.setScreenSize(WIDTH, HEIGHT);
    // Read inside a frame, as the level view reads it.
    ASSERT_TRUE(driver.beginScene(0));
    ASSERT_TRUE(targets.loadConfiguration(setFile(lanthorn::test::bloom::TargetsBody(), "Targets.xml")));
    driver.endScene();
    const IRenderTargetPtr scene = targets.getRenderTarget("Scene");
    ASSERT_TRUE(scene);
    comext::CColladaFactory factory(fileSystem);
    comext::CXMLCompositorSet compositors;
    comext::CMaterialParams materials;
    factory.setMaterialListener(&materials);
    cpputils::IParamHandlerDelegate* targetHandlers[] = {&targets, nullptr};
    comext::IMaterialSetterDelegate* setters[] = {&compositors, nullptr};
    ASSERT_TRUE(materials.init(&driver, setFile(lanthorn::test::bloom::MaterialsBody(), "Params.xml"),
                               nullptr, nullptr, &targets, targetHandlers, setters));
    comext::CParamHandler_MTL_Register mtl(&driver, &factory);
    cpputils::IParamHandlerDelegate* passHandlers[] = {&targets, &mtl, nullptr};
    ASSERT_TRUE(compositors.init(setFile(lanthorn::test::bloom::PassesBody(), "Bloom.xml"), &targets,
                                 &factory, passHandlers));
    compositors.enable();

    // One frame: the scene (black, with the lamp's pixel when lit) drawn
    // into "Scene", then the chain into the window.
    const auto frame = [&](bool lamp, const char* screenshot) {
      std::vector<u32> pixels(static_cast<size_t>(WIDTH) * HEIGHT, 0xDEADBEEF);
      EXPECT_TRUE(driver.beginScene(0));
      driver.pushRenderTarget(scene);
      driver.setClearColor(SColor(255, 0, 0, 0));
      driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
      if (lamp) {
        const SColor white(0xFFFFFFFFu);
        driver.draw2DRectangle(core::rect<s32>(LAMP_X, LAMP_Y, LAMP_X + 1, LAMP_Y + 1),
                               core::rect<s32>(0, 0, WIDTH, HEIGHT), white, white, white, white);
      }
      driver.popRenderTarget();
      compositors.render(&driver, FixedString("Bloom"));
      driver.flush(1);
      EXPECT_TRUE(driver.readPixels(core::rect<s32>(0, 0, WIDTH, HEIGHT), EPF_R8G8B8A8, WIDTH * 4, 0, 1,
                                    pixels.data()));
      std::printf("screenshot: %s\n", saveScreenshot(screenshot, WIDTH, HEIGHT).c_str());
      driver.endScene();
      return pixels;
    };

    const std::vector<u32> lit = frame(true, "compositorBloomLit.ppm");
    EXPECT_GE(brightness(lit, LAMP_X, LAMP_Y), 3 * 250) << "the lamp itself";
    // Around it, brighter than the far corners, and alike at the same
    // distance on each side.
    const int far = brightness(lit, 10, 10);
    EXPECT_LE(far, 3);
    for (s32 d : {2, 4}) {
      SCOPED_TRACE("distance " + std::to_string(d));
      const int left = brightness(lit, LAMP_X - d, LAMP_Y), right = brightness(lit, LAMP_X + d, LAMP_Y);
      const int up = brightness(lit, LAMP_X, LAMP_Y - d), down = brightness(lit, LAMP_X, LAMP_Y + d);
      for (int side : {left, right, up, down}) EXPECT_GT(side, far + 3);
      EXPECT_LE(std::abs(left - right), 6) << left << " " << right;
      EXPECT_LE(std::abs(up - down), 6) << up << " " << down;
    }
    EXPECT_GT(brightness(lit, LAMP_X - 2, LAMP_Y), brightness(lit, LAMP_X - 12, LAMP_Y)) << "fading outwards";

    const std::vector<u32> dark = frame(false, "compositorBloomDark.ppm");
    int brightest = 0;
    for (s32 y = 0; y < HEIGHT; ++y)
      for (s32 x = 0; x < WIDTH; ++x) brightest = std::max(brightest, brightness(dark, x, y));
    EXPECT_LE(brightest, 3) << "a black scene stays black";
    for (const orvane::test::CLogRecorder::SLine& line : log.lines())
      EXPECT_LT(line.level, ELL_ERROR) << line.text;
    EXPECT_TRUE(asserts.empty()) << (asserts.empty() ? "" : asserts.reports()[0]);
  });
}

}  // namespace compositor_bloom_gui
