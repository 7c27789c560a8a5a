// The harbour sample baked in the running main window: the day level opened
// from a copy of the sample, its baked quay and crates baked with the
// level's shipped settings and the sample's "BeastSettings.xml"; the
// viewports then draw the lightmap multiplied into the stone (the crates'
// shadows darker than the open quay) and, under "EDITOR_ShowLightmapOnly",
// the lightmap alone.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/LightBuilder.h"
#include "lightmapper/lightmapperTesting.h"
#include "sampleViewFixture.h"

using orvane::core::vector3df;

namespace {

using lanthorn::test::Rgb;
using lanthorn::test::sample_view::CanvasPixels;

int BakedBrightness(const Rgb& c) { return c.r + c.g + c.b; }

class SampleBakeGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  ~SampleBakeGui() override { mLights.reset(); }

  Rgb PixelAt(const vector3df& point) {
    const wxPoint at = ScreenOf(point);
    const wxSize size = Perspective()->GetClientSize();
    EXPECT_TRUE(at.x >= 0 && at.x < size.x && at.y >= 0 && at.y < size.y) << at.x << ", " << at.y;
    if (at.x < 0 || at.x >= size.x || at.y < 0 || at.y >= size.y) return {0, 0, 0};
    return CanvasPixels(Perspective())[static_cast<size_t>(at.y) * size.x + at.x];
  }

  std::unique_ptr<CLightBuilder> mLights;
};

// The baked quay's stone top lies at height 100 around (0, 1400); its lantern
// hangs at (0, 1350, 400). The crate at (-250, 1350) stands between the
// lantern and the stone at x = -380 on the lantern's row; the stone at
// x = 380, as far from the lantern, is in the open.
const vector3df kShadowedStone(-380.0f, 1350.0f, 100.0f);
const vector3df kOpenStone(380.0f, 1350.0f, 100.0f);

TEST_F(SampleBakeGui, TheBakedQuayShowsTheCratesShadowsAndTheLightmapAlone) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  mLights = std::make_unique<CLightBuilder>();
  OpenTheSample([this] { InitLightmapDisplayParameters(mDevice.GetVideoDriver()); });
  ASSERT_FALSE(HasFatalFailure());
  orvane::video::IVideoDriver* driver = mDevice.GetVideoDriver();
  ASSERT_NE(driver, nullptr);

  Camera()->setPosition(vector3df(0.0f, 700.0f, 1300.0f));
  Camera()->setTarget(vector3df(0.0f, 1400.0f, 100.0f));
  Draw(3);

  const std::filesystem::path levels = mFolder.path() / "harbour" / "levels";
  testing::internal::CaptureStdout();
  platform::lightmapper_testing::RecordCalls(true);
  mWorld.mLevel.BakeLightmaps((levels / "BeastSettings.xml").string(), false, false, 0, 0,
                              mLights->GetTexelPerWorldUnit());
  const std::string printed = testing::internal::GetCapturedStdout();
  const std::vector<std::string> calls = platform::lightmapper_testing::TakeRecordedCalls();
  platform::lightmapper_testing::RecordCalls(false);
  // The bake itself reports no error (the library's lines begin "ERROR:").
  EXPECT_EQ(mWorld.ErrorEntries().find("ERROR:"), std::string::npos) << mWorld.ErrorEntries() << printed;
  // The quay's and the crates' diffuse textures reach the bake from the
  // files they were loaded from: the driver keeps no texels once they are
  // on the card, and a texture's name is no file.
  EXPECT_EQ((printed + mWorld.Entries()).find("Cannot open file"), std::string::npos)
      << printed << mWorld.Entries();
  EXPECT_EQ(mWorld.Entries().find("not given to the bake"), std::string::npos) << mWorld.Entries();
  // One upload each for the stone, the wall and the crate texture.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ILBBeginTexture"), 3);
  EXPECT_TRUE(std::filesystem::exists(mFolder.path() / "harbour" / "textures" / "g0000_lm.tga") ||
              std::filesystem::exists(levels / "textures" / "g0000_lm.tga"))
      << "the lightmap page is written into the copy";
  EXPECT_TRUE(IsUseLightmap(driver)) << "the lightmap display is on after the bake";
  // The bake and the display mode below are called here directly, not from
  // a menu, whose command would have asked the viewports for a picture.
  mWindow->RedrawViewports();
  Draw(3);
  SaveScreenshot(mWindow, "sampleBakedQuay.png");

  const Rgb shadowed = PixelAt(kShadowedStone);
  const Rgb open = PixelAt(kOpenStone);
  EXPECT_LT(BakedBrightness(shadowed) * 10, BakedBrightness(open) * 8)
      << "shadowed " << shadowed.r << ", " << shadowed.g << ", " << shadowed.b << "; open " << open.r << ", "
      << open.g << ", " << open.b;

  // The lightmap alone: the stone's texture leaves the picture, so what the
  // display showed before is the stone's texel (176 to 200 of 255 in red and
  // green, 166 to 190 in blue) times what it shows now.
  // The switch asks for the pictures, as the lightmap options window does.
  SetLightmapDisplayMode(driver, ELDP_SHOW_LIGHTMAP_ONLY);
  mWindow->RedrawViewports();
  Draw(3);
  SaveScreenshot(mWindow, "sampleBakedQuayLightmapOnly.png");
  const Rgb light = PixelAt(kOpenStone);
  ASSERT_GT(light.r, 40);
  ASSERT_GT(light.g, 40);
  ASSERT_GT(light.b, 40);
  const auto ratio = [](int lit, int alone) { return static_cast<double>(lit) / alone; };
  EXPECT_GT(ratio(open.r, light.r), 166.0 / 255 - 0.04);
  EXPECT_LT(ratio(open.r, light.r), 200.0 / 255 + 0.04);
  EXPECT_GT(ratio(open.g, light.g), 166.0 / 255 - 0.04);
  EXPECT_LT(ratio(open.g, light.g), 200.0 / 255 + 0.04);
  EXPECT_GT(ratio(open.b, light.b), 166.0 / 255 - 0.04);
  EXPECT_LT(ratio(open.b, light.b), 200.0 / 255 + 0.04);
  // The shadow is the lightmap's own.
  const Rgb darkLight = PixelAt(kShadowedStone);
  EXPECT_LT(BakedBrightness(darkLight) * 10, BakedBrightness(light) * 8);

  // The bake wrote into the copy, not the checkout.
  EXPECT_FALSE(std::filesystem::exists(lanthorn::test::sample_view::kSamples / "textures" / "g0000_lm.tga"));
}

}  // namespace
