// The harbour sample as a new user first sees it: the main window opens the
// sample's day level with the settings at their defaults, and the perspective
// viewport shows the quay standing above the grid; one wheel notch and then an
// 80-pixel pan (the defaults' middle drag) keep the harbour in view. Each step
// leaves a screenshot.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sampleViewFixture.h"

using orvane::core::vector3df;

namespace {

using lanthorn::test::sample_view::CanvasPixels;

// The quay's walking surface: a texture of two stone greys, a little warmer
// than neutral (150, 150, 140 and 120, 120, 112). The grid's lines over the
// background are neutral greys, so they never pass for stone.
bool IsStone(const lanthorn::test::Rgb& c) {
  return c.r >= 110 && c.r <= 160 && std::abs(c.r - c.g) <= 3 && c.r - c.b >= 5 && c.r - c.b <= 14;
}

class SampleViewGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  // The stone pixels the perspective viewport shows.
  size_t StonePixels() {
    size_t stone = 0;
    for (const lanthorn::test::Rgb& c : lanthorn::test::sample_view::CanvasPixels(Perspective()))
      stone += IsStone(c) ? 1 : 0;
    return stone;
  }
};

TEST_F(SampleViewGui, HarbourStaysInViewOfTheDefaultCameraThroughAWheelNotchAndAPan) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  // A twentieth of the viewport is the least the quay covers at each step.
  const size_t enough = CanvasArea() / 20;

  // The default camera looks at the origin, where the quay lies; its
  // walking surface, a metre above the grid, hides the grid's centre lines
  // that cross below it.
  const vector3df start = Camera()->getPosition();
  EXPECT_EQ(Camera()->getTarget(), vector3df(0.0f, 0.0f, 0.0f));
  ASSERT_TRUE(DrawUntil([&] { return StonePixels() >= enough; })) << StonePixels() << " of " << CanvasArea();
  const wxPoint quayCentre = ScreenOf(vector3df(0.0f, 0.0f, 100.0f));
  const std::vector<lanthorn::test::Rgb> first = CanvasPixels(Perspective());
  const wxSize size = Perspective()->GetClientSize();
  ASSERT_TRUE(quayCentre.x >= 0 && quayCentre.x < size.x && quayCentre.y >= 0 && quayCentre.y < size.y);
  const lanthorn::test::Rgb atCentre = first[static_cast<size_t>(quayCentre.y) * size.x + quayCentre.x];
  EXPECT_TRUE(IsStone(atCentre)) << atCentre.r << ", " << atCentre.g << ", " << atCentre.b;
  SaveScreenshot(mWindow, "sampleDefaultView.png");

  // One notch away from the user moves the camera 625 units along its view.
  Mouse(wxEVT_MOUSEWHEEL, wxPoint(size.x / 2, size.y / 2), 120);
  ASSERT_TRUE(DrawUntil([&] { return Camera()->getPosition() != start; }));
  const vector3df zoomed = Camera()->getPosition();
  EXPECT_NEAR(zoomed.getDistanceFrom(start), 625.0f, 0.5f);
  EXPECT_LT(zoomed.getLength(), start.getLength());
  Draw(3);
  EXPECT_GE(StonePixels(), enough) << "after the wheel notch";
  SaveScreenshot(mWindow, "sampleAfterWheelNotch.png");

  // A middle drag of 80 pixels pans the camera 320 units sideways.
  const wxPoint from(size.x / 2, size.y / 2), to(size.x / 2 + 80, size.y / 2);
  Mouse(wxEVT_MIDDLE_DOWN, from, 0, true);
  Draw(1);
  Mouse(wxEVT_MOTION, to, 0, true);
  ASSERT_TRUE(DrawUntil([&] { return Camera()->getPosition() != zoomed; }));
  Mouse(wxEVT_MIDDLE_UP, to);
  Draw(3);
  const vector3df panned = Camera()->getPosition();
  EXPECT_NEAR(panned.getDistanceFrom(zoomed), 320.0f, 0.5f);
  EXPECT_NEAR(panned.Z, zoomed.Z, 0.5f) << "the pan is level";
  EXPECT_GE(StonePixels(), enough) << "after the pan";
  SaveScreenshot(mWindow, "sampleAfterPan.png");
}

// Every textured mesh of the sample is drawn with its texture: each of the
// eleven textures (two colours each, sixteen texels square) shows at least
// one of its texel colours in the perspective viewport of the running main
// window. The values are the sample's texture files'.
TEST_F(SampleViewGui, EveryTextureOfTheSampleShowsInThePerspectiveView) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  struct STexture {
    const char* name;
    lanthorn::test::Rgb colours[2];
  };
  const STexture textures[] = {
      {"barrel_lid", {{60, 60, 64}, {140, 92, 52}}},         {"barrel_staves", {{96, 56, 32}, {120, 72, 40}}},
      {"crate", {{176, 128, 72}, {136, 96, 52}}},            {"guard_face", {{224, 184, 152}, {200, 160, 128}}},
      {"guard_uniform", {{40, 60, 120}, {200, 180, 60}}},    {"lighthouse_lamp", {{40, 40, 40}, {255, 240, 160}}},
      {"lighthouse_wall", {{230, 230, 224}, {200, 40, 40}}}, {"merchant_face", {{210, 170, 140}, {190, 150, 120}}},
      {"merchant_robe", {{160, 120, 40}, {120, 40, 40}}},    {"quay_stone", {{150, 150, 140}, {120, 120, 112}}},
      {"quay_wall", {{90, 84, 76}, {70, 66, 60}}},
  };
  const auto near = [](const lanthorn::test::Rgb& a, const lanthorn::test::Rgb& b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
  };
  std::vector<size_t> shown(std::size(textures));
  const auto count = [&] {
    std::fill(shown.begin(), shown.end(), 0);
    for (const lanthorn::test::Rgb& pixel : CanvasPixels(Perspective()))
      for (size_t t = 0; t < std::size(textures); ++t)
        if (near(pixel, textures[t].colours[0]) || near(pixel, textures[t].colours[1])) ++shown[t];
    return std::all_of(shown.begin(), shown.end(), [](size_t pixels) { return pixels > 0; });
  };
  const bool all = DrawUntil(count);
  SaveScreenshot(mWindow, "sampleTexturedMeshes.png");
  EXPECT_TRUE(all);
  for (size_t t = 0; t < std::size(textures); ++t) EXPECT_GT(shown[t], 0u) << textures[t].name;
}

}  // namespace
