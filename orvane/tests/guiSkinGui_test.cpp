// The skin's panes drawn by the OpenGL driver on a window: every probed pixel
// is what the skin's fills, blended by their alpha in order over the clear
// colour, leave there; and a line of bitmap-font text. A screenshot shows
// them.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "glIsolatedRun.h"
#include "glWindowSupport.h"
#include "guiTestSupport.h"
#include "logCapture.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "buildPaths.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using video::SColor;
using video::test::CGLWindowWorld;
using video::test::RunOnWindow;

const SColor CLEAR(255, 40, 40, 40);
const SColor TITLE(255, 40, 80, 160);
const SColor TEXT(255, 255, 220, 0);

void drawPanes(IGUISkin& skin) {
  skin.drawWindowBackground(nullptr, true, TITLE, Rect(10, 10, 150, 110));
  skin.drawButtonPane(nullptr, Rect(170, 20, 250, 50));
  skin.drawPressedButtonPane(nullptr, Rect(170, 70, 250, 100));
}

// The colour the fills leave at the pixel's centre: each fill's shading
// there, blended over what lies below by its alpha.
std::array<f32, 3> composed(const std::vector<test::CGUIRecordingDriver::SRectangle>& fills, s32 x, s32 y) {
  std::array<f32, 3> out = {f32(CLEAR.getRed()), f32(CLEAR.getGreen()), f32(CLEAR.getBlue())};
  for (const auto& f : fills) {
    const Rect& r = f.Position;
    if (x < r.UpperLeftCorner.X || x >= r.LowerRightCorner.X || y < r.UpperLeftCorner.Y ||
        y >= r.LowerRightCorner.Y)
      continue;
    const f32 u = (x + 0.5f - r.UpperLeftCorner.X) / r.getWidth(),
              v = (y + 0.5f - r.UpperLeftCorner.Y) / r.getHeight();
    const f32 weights[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
    f32 channel[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c) {
      channel[0] += weights[c] * f.Colors[c].getRed();
      channel[1] += weights[c] * f.Colors[c].getGreen();
      channel[2] += weights[c] * f.Colors[c].getBlue();
      channel[3] += weights[c] * f.Colors[c].getAlpha();
    }
    const f32 alpha = channel[3] / 255.0f;
    for (int c = 0; c < 3; ++c) out[c] = channel[c] * alpha + out[c] * (1.0f - alpha);
  }
  return out;
}

TEST(GUISkinGui, WindowBackgroundAndButtonPanesReachTheWindow) {
  RunOnWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, orvane::test::LogCapture&) {
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    for (s32 type : {EGST_WINDOWS_CLASSIC, EGST_BURNING}) {
      SCOPED_TRACE(type);
      CGUISkin skin(type, &driver);
      boost::intrusive_ptr<test::CGUIRecordingDriver> recorder = new test::CGUIRecordingDriver();
      CGUISkin recorded(type, recorder.get());
      drawPanes(recorded);
      ASSERT_EQ(recorder->Rectangles.size(), 8u + (type == EGST_BURNING ? 5u : 4u) + 4u);

      ASSERT_TRUE(driver.beginScene(0));
      driver.setClearColor(CLEAR);
      driver.clearBuffers(video::ECB_COLOR | video::ECB_DEPTH);
      driver.begin2D();
      drawPanes(skin);
      // Glyphs of 7 x 12 and 6 x 12 pixels of solid ink: " !" repeated.
      IGUIEnvironmentPtr environment = createGUIEnvironment(&driver);
      boost::intrusive_ptr<CGUIFont> font = new CGUIFont(environment.get(), "gui-gl-font");
      ASSERT_TRUE(font->loadTexture(
          test::markedImage(
              video::EPF_A8R8G8B8, 32, 16,
              {{8, 0, test::UPPER_LEFT}, {7, 12, test::LOWER_RIGHT}, {14, 12, test::LOWER_RIGHT}}),
          "gui-gl-font"));
      font->setKerningWidth(2);
      font->draw(L" ! ! ! !", Rect(10, 150, 310, 170), TEXT);
      driver.end2D();
      std::vector<u32> pixels(320 * 240, 0xDEADBEEF);
      ASSERT_TRUE(driver.readPixels(Rect(0, 0, 320, 240), video::EPF_R8G8B8A8, 320 * 4, 0, 1, pixels.data()));
      if (type == EGST_WINDOWS_CLASSIC) video::test::saveScreenshot("GUISkinGui.Panes.ppm", 320, 240);
      driver.endScene();

      // Window: frame edges, background, title bar; buttons: edges and faces;
      // and a pixel no pane covers.
      for (const auto& [x, y] : {std::pair{10, 60},
                                 {149, 60},
                                 {148, 60},
                                 {80, 109},
                                 {80, 60},
                                 {12, 15},
                                 {80, 20},
                                 {170, 35},
                                 {249, 35},
                                 {210, 35},
                                 {210, 49},
                                 {170, 85},
                                 {210, 85},
                                 {300, 200}}) {
        const SColor got(pixels[y * 320 + x]);
        const std::array<f32, 3> expected = composed(recorder->Rectangles, x, y);
        const u32 channels[3] = {got.getRed(), got.getGreen(), got.getBlue()};
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(f32(channels[c]), expected[c], 3.0f) << "x " << x << " y " << y << " channel " << c;
      }
      // Glyph ink in the text colour ("!" at 10 + 7 + 2, its ink from row 1
      // on), the gaps between glyphs untouched.
      EXPECT_EQ(SColor(pixels[156 * 320 + 22]).color & 0xFFFFFF, TEXT.color & 0xFFFFFF);
      EXPECT_EQ(SColor(pixels[156 * 320 + 13]).color & 0xFFFFFF, TEXT.color & 0xFFFFFF);
      EXPECT_EQ(SColor(pixels[156 * 320 + 18]).color & 0xFFFFFF, CLEAR.color & 0xFFFFFF);
      EXPECT_EQ(SColor(pixels[175 * 320 + 22]).color & 0xFFFFFF, CLEAR.color & 0xFFFFFF);
    }
  });
}

}  // namespace
}  // namespace orvane::gui
