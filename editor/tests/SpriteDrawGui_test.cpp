// A sprite frame drawn by the OpenGL driver's 2D quads (Mesa's software
// renderer in the engine's test window), plain and mirrored, read back pixel
// by pixel.
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "Lib2D/src/Lib2D/Sprite/Sprite.h"
#include "Orvane/MainOrvaneDevice.h"
#include "glWindowSupport.h"
#include "orvane/video/CTextureManager.h"
#include "spriteTestSupport.h"

TEST(SpriteDrawGui, MirroredFrameSamplesItsModuleRightToLeft) {
  orvane::video::test::runOnGLWindow([](orvane::video::COpenGLDriver& driver, orvane::test::LogCapture&,
                                        orvane::video::test::CGLWindowWorld&) {
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    // The render device hands the window's driver to the sprite; the
    // window's framework globals stay the current ones.
    tbx::Globals* windowGlobals = tbx::GetGlobals();
    static char arg0[9] = "lanthorn";
    static char* argv[2] = {arg0, nullptr};
    auto* device = new CMainOrvaneDevice(1, argv);  // lives until the test process ends
    tbx::SetGlobals(windowGlobals);
    device->SetVideoDriver(&driver);

    // A 32 x 16 sheet: columns 0-15 red, 16-31 blue.
    const std::filesystem::path sheet = std::filesystem::absolute("sheet.tga");
    sprite_test::WriteTgaPixels(sheet, 32, 16, [](int x, int) {
      return x < 16 ? orvane::video::SColor(255, 255, 0, 0) : orvane::video::SColor(255, 0, 0, 255);
    });
    orvane::video::ITexturePtr texture = driver.getTextureManager()->getTexture(sheet.c_str(), nullptr);
    ASSERT_TRUE(texture);
    // Unfiltered, as the sprite manager sets its textures.
    texture->setMinFilter(0);
    texture->setMagFilter(0);
    // One module of 16 x 8 across the two halves (texels 8 to 23), placed
    // 10 to the right in frame 0.
    sprite_test::SSpriteData data;
    data.Modules = {{0xFC, 0, 0, 8, 0, 16, 8}};
    data.FModules = {{0, 0, 10, 0}};
    data.Frames = {{1, 0, 0}};
    const std::vector<std::uint8_t> bytes = data.Bytes();
    CSprite sprite;
    ASSERT_EQ(sprite.LoadSpriteData(bytes.data(), bytes.size()), 0);
    sprite.SetTextureNames(nullptr, {sheet.string()}, false);
    ASSERT_EQ(sprite.BindTextures({texture}), 0);

    const int width = 320, height = 240;
    ASSERT_TRUE(driver.beginScene(0));
    driver.setViewPort(orvane::core::rect<orvane::s32>(0, 0, width, height));
    driver.setClearColor(orvane::video::SColor(255, 80, 80, 80));
    driver.clearBuffers(orvane::video::ECB_COLOR | orvane::video::ECB_DEPTH);
    driver.begin2D();
    {
      CSpriteClipScope clip(1, orvane::core::rect<orvane::s32>(0, 0, width, height));
      // Plain at (100, 40): x 110 to 125; mirrored at (100, 100): x 74 to 89.
      sprite.PaintFrame(0, 100, 40, 0, 255);
      sprite.PaintFrame(0, 100, 100, 1, 255);
    }
    driver.end2D();
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height, 0xDEADBEEF);
    ASSERT_TRUE(driver.readPixels(orvane::core::rect<orvane::s32>(0, 0, width, height), orvane::video::EPF_R8G8B8A8,
                                  width * 4, 0, 1, pixels.data()));
    driver.flush(1);
    glFinish();
    orvane::video::test::saveScreenshot("SpriteDrawGui.MirroredFrame.ppm", width, height);
    driver.endScene();

    // Bytes red, green, blue, alpha in memory.
    const auto rgb = [&](int x, int y) {
      const std::uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      return std::array<int, 3>{int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)};
    };
    const std::array<int, 3> red{255, 0, 0}, blue{0, 0, 255}, grey{80, 80, 80};
    struct Probe {
      int x, y;
      std::array<int, 3> colour;
    };
    const Probe probes[] = {
        // Plain: red texels on the left, blue on the right.
        {111, 43, red}, {116, 44, red}, {119, 44, blue}, {124, 47, blue},
        // Mirrored: blue on the left, red on the right.
        {75, 103, blue}, {80, 104, blue}, {83, 104, red}, {88, 107, red},
        // Around them the cleared colour.
        {109, 44, grey}, {126, 44, grey}, {110, 48, grey}, {73, 104, grey}, {90, 104, grey}, {100, 104, grey}};
    for (const Probe& probe : probes)
      EXPECT_EQ(rgb(probe.x, probe.y), probe.colour) << "at " << probe.x << ", " << probe.y;
  });
}
