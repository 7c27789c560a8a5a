// The level view's 2D overlay over the harbour sample in the running main
// window: with Shift held the perspective viewport marks every pickable
// object with a square of 8 x 8 pixels centred where the object projects,
// and its labels stand in the GUI font, green over a black shadow, at the top
// left; the same after the level is saved and read again.
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/event.h>

#include "sampleViewFixture.h"

namespace {

using lanthorn::test::Rgb;
using lanthorn::test::sample_view::CanvasPixels;

bool IsMarker(const Rgb& c) { return c.r <= 8 && c.g >= 247 && c.b <= 8; }
bool IsPickedMarker(const Rgb& c) { return c.r >= 247 && c.g >= 247 && c.b <= 8; }

class SampleOverlayGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  void Key(wxEventType type, int code) {
    wxKeyEvent event(type);
    event.SetEventObject(Perspective());
    event.m_keyCode = code;
    event.m_shiftDown = type == wxEVT_KEY_DOWN && code == WXK_SHIFT;
    Perspective()->GetEventHandler()->ProcessEvent(event);
  }

  // The markers whose whole square lies inside the canvas, apart from every
  // other marker.
  std::vector<std::pair<int, int>> LoneMarkers(const wxSize& size) {
    const std::vector<std::pair<int, int>>& points = mWorld.mLevel.GetCollectedScreenPoints();
    std::vector<std::pair<int, int>> lone;
    for (size_t i = 0; i < points.size(); ++i) {
      const auto [x, y] = points[i];
      if (x < 8 || y < 8 || x >= size.x - 8 || y >= size.y - 8) continue;
      bool apart = true;
      for (size_t j = 0; j < points.size() && apart; ++j)
        if (j != i && std::abs(points[j].first - x) < 12 && std::abs(points[j].second - y) < 12)
          apart = false;
      if (apart) lone.push_back(points[i]);
    }
    return lone;
  }

  // The overlay over the opened sample: each lone marker's square, and the
  // labels' green text over its shadow.
  void CheckOverlay(const std::string& screenshot) {
    // The device's own GUI environment, with its skin and font.
    mDevice.SetGUIEnvironment(nullptr);
    ASSERT_TRUE(DrawLaidOut(3));
    Key(wxEVT_KEY_DOWN, WXK_SHIFT);
    ASSERT_TRUE(DrawUntil([&] { return !mWorld.mLevel.GetCollectedScreenPoints().empty(); }));
    Draw(2);
    const wxSize size = Perspective()->GetClientSize();
    const std::vector<Rgb> pixels = CanvasPixels(Perspective());
    ASSERT_EQ(pixels.size(), static_cast<size_t>(size.x) * size.y);
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * size.x + x]; };
    const std::vector<std::pair<int, int>> lone = LoneMarkers(size);
    std::string listed;
    for (const auto& [x, y] : mWorld.mLevel.GetCollectedScreenPoints())
      listed += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    ASSERT_FALSE(lone.empty()) << "no marker apart in " << size.x << " x " << size.y << ":" << listed;
    const auto inMarker = [&](int x, int y) {
      for (const auto& [mx, my] : mWorld.mLevel.GetCollectedScreenPoints())
        if (x >= mx - 5 && x <= mx + 4 && y >= my - 5 && y <= my + 4) return true;
      return false;
    };
    const auto isShadow = [](const Rgb& c) { return c.r <= 8 && c.g <= 8 && c.b <= 8; };
    // The labels' lines end at the lowest green pixel with its shadow below
    // and right of it; a marker among them can meet their glyphs on both sides.
    int labelsBottom = -1;
    for (int y = 0; y + 1 < 140 && y + 1 < size.y; ++y)
      for (int x = 0; x + 1 < 420 && x + 1 < size.x; ++x)
        if (IsMarker(at(x, y)) && !inMarker(x, y) && isShadow(at(x + 1, y + 1))) labelsBottom = y + 1;
    size_t wholeChecks = 0;
    for (const auto& [x, y] : lone) {
      SCOPED_TRACE("marker at " + std::to_string(x) + ", " + std::to_string(y));
      const bool picked = IsPickedMarker(at(x, y));
      const auto same = [&](const Rgb& c) { return picked ? IsPickedMarker(c) : IsMarker(c); };
      EXPECT_TRUE(picked || IsMarker(at(x, y)));
      // Columns and rows x - 4 to x + 3 are the square's. The square ends
      // there: x - 5 and x + 4 are not both of its colour, nor y - 5 and
      // y + 4 (among the labels, their green may touch it on both sides).
      for (int dy = -4; dy <= 3; ++dy)
        for (int dx = -4; dx <= 3; ++dx)
          EXPECT_TRUE(same(at(x + dx, y + dy))) << "at " << x + dx << ", " << y + dy;
      if (y - 5 <= labelsBottom && x - 5 < 420) continue;
      ++wholeChecks;
      EXPECT_FALSE(same(at(x - 5, y)) && same(at(x + 4, y)));
      EXPECT_FALSE(same(at(x, y - 5)) && same(at(x, y + 4)));
    }
    EXPECT_GT(wholeChecks, 0u) << "no lone marker below the labels, which end at row " << labelsBottom;
    // The labels: green glyph pixels, each line with its black shadow one
    // pixel down and right of some of them.
    size_t green = 0, shadowed = 0;
    for (int y = 0; y + 1 < 140 && y + 1 < size.y; ++y)
      for (int x = 0; x + 1 < 420 && x + 1 < size.x; ++x)
        if (IsMarker(at(x, y)) && !inMarker(x, y)) {
          ++green;
          const Rgb below = at(x + 1, y + 1);
          if (below.r <= 8 && below.g <= 8 && below.b <= 8) ++shadowed;
        }
    EXPECT_GE(green, 200u) << "the labels' text";
    EXPECT_GE(shadowed, 20u) << "the labels' shadow";
    SaveScreenshot(mWindow, screenshot);
    Key(wxEVT_KEY_UP, WXK_SHIFT);
    Draw(1);
  }
};

TEST_F(SampleOverlayGui, MarkersAndLabelsStandWhereTheObjectsProjectAlsoAfterSavingAndReading) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  CheckOverlay("sampleOverlayMarkers.png");
  ASSERT_FALSE(HasFatalFailure());

  // Saved while open, then read again into the same window.
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  ASSERT_TRUE(mWorld.mLevel.Load(false)) << mWorld.Entries();
  EXPECT_EQ(mWorld.ErrorEntries(), "");
  CheckOverlay("sampleOverlayMarkersReopened.png");
}

}  // namespace
