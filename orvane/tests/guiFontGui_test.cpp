// A line of the built-in font drawn by the OpenGL driver in one draw: the
// same pixels as its glyphs drawn one at a time, clipped or not.
#include <vector>

#include <gtest/gtest.h>

#include "glIsolatedRun.h"
#include "glWindowSupport.h"
#include "gui/CGUIEnvironment.h"
#include "logCapture.h"
#include "orvane/gui/IGUIFont.h"
#include "buildPaths.h"

namespace orvane::gui {
namespace guiFontGuiTest {

using Rect = core::rect<s32>;
using video::SColor;
using video::test::CGLWindowWorld;
using video::test::RunOnWindow;

constexpr s32 FONT_GUI_WIDTH = 320, FONT_GUI_HEIGHT = 240;

// The glyph-by-glyph draw of a line: each glyph's sprite at the pen, the pen
// moved by its underhang, then its width, overhang and the kerning.
void drawGlyphByGlyph(CGUIFont& font, const wchar_t* text, core::position2d<s32> pen, SColor color,
                      const Rect* clip) {
  for (const wchar_t* p = text; *p; ++p) {
    const CGUIFont::SFontArea& area = font.getAreas()[font.getAreaIndex(*p)];
    pen.X += area.underhang;
    font.getSpriteBank()->drawSprite(area.spriteIndex, pen, clip, color, 0, 0, true, false);
    pen.X += area.width + area.overhang + font.getKerningWidth();
  }
}

// The pixels of one frame on the driver's window: cleared, then the 2D
// drawing.
template <class Draw>
std::vector<u32> drawFrame(video::COpenGLDriver& driver, Draw draw) {
  std::vector<u32> pixels(FONT_GUI_WIDTH * FONT_GUI_HEIGHT, 0xDEADBEEF);
  EXPECT_TRUE(driver.beginScene(0));
  driver.setClearColor(SColor(255, 40, 70, 110));
  driver.clearBuffers(video::ECB_COLOR | video::ECB_DEPTH);
  driver.begin2D();
  draw();
  driver.end2D();
  EXPECT_TRUE(driver.readPixels(Rect(0, 0, FONT_GUI_WIDTH, FONT_GUI_HEIGHT), video::EPF_R8G8B8A8,
                                FONT_GUI_WIDTH * 4, 0, 1, pixels.data()));
  driver.endScene();
  return pixels;
}

struct SFontGuiCase {
  const char* Name;
  bool Clipped;
};

class GUIFontLineGui : public ::testing::TestWithParam<SFontGuiCase> {};

TEST_P(GUIFontLineGui, ALineInOneDrawHasThePixelsOfItsGlyphsDrawnOneByOne) {
  const SFontGuiCase c = GetParam();
  RunOnWindow([c](CGLWindowWorld&, video::COpenGLDriver& driver, orvane::test::LogCapture&) {
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    boost::intrusive_ptr<CGUIEnvironment> environment(new CGUIEnvironment(nullptr, &driver, nullptr));
    auto* font = dynamic_cast<CGUIFont*>(environment->getBuiltInFont().get());
    ASSERT_NE(font, nullptr);
    const wchar_t* const line = L"Objects: 10000  Camera (12.5, -3, 40) {Wy|q_g}";
    const SColor shadow(255, 0, 0, 0), ink(200, 255, 230, 90);
    // A clip that cuts glyphs at both ends and through their middles.
    const Rect clip(37, 24, 203, 33);
    const Rect* const clipping = c.Clipped ? &clip : nullptr;
    const core::position2d<s32> at(10, 20);

    const auto frame = [&driver](auto draw) { return drawFrame(driver, draw); };
    const std::vector<u32> glyphByGlyph = frame([&] {
      drawGlyphByGlyph(*font, line, at + core::position2d<s32>(1, 1), shadow, clipping);
      drawGlyphByGlyph(*font, line, at, ink, clipping);
    });
    const std::vector<u32> byLine = frame([&] {
      font->draw(line, Rect(at + core::position2d<s32>(1, 1), core::dimension2d<s32>(300, 20)), shadow, false,
                 false, clipping);
      font->draw(line, Rect(at, core::dimension2d<s32>(300, 20)), ink, false, false, clipping);
    });
    video::test::saveScreenshot(std::string("GUIFontLineGui.") + c.Name + ".ppm", FONT_GUI_WIDTH,
                                FONT_GUI_HEIGHT);
    EXPECT_EQ(driver.getTotalDrawCallCount(), 2u) << "the shadow and the text, one draw each";

    s32 differing = 0, inked = 0;
    for (size_t i = 0; i < byLine.size(); ++i) {
      if (byLine[i] != glyphByGlyph[i]) ++differing;
      if (glyphByGlyph[i] != glyphByGlyph[0]) ++inked;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 100) << "the line is on the screen";
    if (c.Clipped) {
      // Nothing outside the clip rectangle.
      s32 outside = 0;
      for (s32 y = 0; y < FONT_GUI_HEIGHT; ++y)
        for (s32 x = 0; x < FONT_GUI_WIDTH; ++x)
          if (!clip.isPointInside(core::position2d<s32>(x, y)) && byLine[y * FONT_GUI_WIDTH + x] != byLine[0])
            ++outside;
      EXPECT_EQ(outside, 0);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Lines, GUIFontLineGui,
                         ::testing::Values(SFontGuiCase{"Whole", false}, SFontGuiCase{"Clipped", true}),
                         [](const ::testing::TestParamInfo<SFontGuiCase>& info) { return info.param.Name; });

// Labels with their shadows, texts of two colours, written at once: the
// pixels of each text drawn by itself, in one draw.
TEST(GUIFontTextsGui, TextsOfTwoColoursInOneDrawHaveThePixelsOfOneDrawEach) {
  RunOnWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, orvane::test::LogCapture&) {
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    boost::intrusive_ptr<CGUIEnvironment> environment(new CGUIEnvironment(nullptr, &driver, nullptr));
    const IGUIFontPtr font = environment->getBuiltInFont();
    ASSERT_NE(font, nullptr);
    const SColor black(255, 0, 0, 0), green(255, 0, 255, 0);
    // Two labels, the second overlapping the first's shadow, each black and
    // then green one pixel up and left.
    const IGUIFont::SDrawnText texts[] = {
        {L"Camera Position 0.000000", Rect(20, 30, 300, 50), black},
        {L"Camera Position 0.000000", Rect(19, 29, 300, 50), green},
        {L"Sel. objects 2", Rect(24, 36, 300, 56), black},
        {L"Sel. objects 2", Rect(23, 35, 300, 56), green},
    };
    const std::vector<u32> oneByOne = drawFrame(driver, [&] {
      for (const IGUIFont::SDrawnText& text : texts) font->draw(text.text, text.position, text.color);
    });
    const std::vector<u32> atOnce = drawFrame(driver, [&] { font->drawTexts(texts, 4); });
    EXPECT_EQ(driver.getTotalDrawCallCount(), 1u) << "four texts in one draw";
    video::test::saveScreenshot("GUIFontTextsGui.ppm", FONT_GUI_WIDTH, FONT_GUI_HEIGHT);
    s32 differing = 0, inked = 0;
    for (size_t i = 0; i < atOnce.size(); ++i) {
      if (atOnce[i] != oneByOne[i]) ++differing;
      if (oneByOne[i] != oneByOne[0]) ++inked;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 100) << "the texts are on the screen";
  });
}

// Texts running off the window, written at once: the pixels of their glyphs
// drawn one by one, each glyph whole and left to OpenGL to cut, both under
// the projection of 2D mode and under one of the caller's own.
struct SOffEdgeCase {
  const char* Name;
  core::position2d<s32> At;
  // The caller's projection shows twice the window's width and height.
  bool OwnProjection;
  // Whether any of the text is on the window.
  bool Shown;
};

class GUIFontOffEdgeGui : public ::testing::TestWithParam<SOffEdgeCase> {};

TEST_P(GUIFontOffEdgeGui, TextsPastTheWindowsEdgesHaveThePixelsOfTheirGlyphs) {
  const SOffEdgeCase c = GetParam();
  RunOnWindow([c](CGLWindowWorld&, video::COpenGLDriver& driver, orvane::test::LogCapture&) {
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    boost::intrusive_ptr<CGUIEnvironment> environment(new CGUIEnvironment(nullptr, &driver, nullptr));
    auto* font = dynamic_cast<CGUIFont*>(environment->getBuiltInFont().get());
    ASSERT_NE(font, nullptr);
    const wchar_t* const line = L"Camera Position -1234.567890 2345.678901 -3456.789012 {Wy|q_g}";
    const SColor black(255, 0, 0, 0), green(255, 0, 255, 0);
    const core::position2d<s32> shadowAt = c.At + core::position2d<s32>(1, 1);
    const auto project = [&] {
      if (!c.OwnProjection) return;
      core::matrix4 projection = driver.getTransform(video::ETS_PROJECTION);
      projection[0] *= 0.5f;
      projection[5] *= 0.5f;
      driver.setTransform(video::ETS_PROJECTION, projection);
    };
    const std::vector<u32> glyphByGlyph = drawFrame(driver, [&] {
      project();
      drawGlyphByGlyph(*font, line, shadowAt, black, nullptr);
      drawGlyphByGlyph(*font, line, c.At, green, nullptr);
    });
    const IGUIFont::SDrawnText texts[] = {{line, Rect(shadowAt, core::dimension2d<s32>(600, 20)), black},
                                          {line, Rect(c.At, core::dimension2d<s32>(600, 20)), green}};
    const std::vector<u32> atOnce = drawFrame(driver, [&] {
      project();
      font->drawTexts(texts, 2);
    });
    video::test::saveScreenshot(std::string("GUIFontOffEdgeGui.") + c.Name + ".ppm", FONT_GUI_WIDTH,
                                FONT_GUI_HEIGHT);
    s32 differing = 0, inked = 0;
    for (size_t i = 0; i < atOnce.size(); ++i) {
      if (atOnce[i] != glyphByGlyph[i]) ++differing;
      if (glyphByGlyph[i] != glyphByGlyph[0]) ++inked;
    }
    EXPECT_EQ(differing, 0);
    if (c.Shown)
      EXPECT_GT(inked, 50) << "part of the text is on the window";
    else
      EXPECT_EQ(inked, 0) << "the text is off the window";
  });
}

INSTANTIATE_TEST_SUITE_P(
    Edges, GUIFontOffEdgeGui,
    ::testing::Values(SOffEdgeCase{"Right", {FONT_GUI_WIDTH - 150, 40}, false, true},
                      SOffEdgeCase{"Bottom", {10, FONT_GUI_HEIGHT - 6}, false, true},
                      SOffEdgeCase{"Left", {-160, 60}, false, true},
                      SOffEdgeCase{"Top", {10, -5}, false, true},
                      SOffEdgeCase{"BottomRight", {FONT_GUI_WIDTH - 97, FONT_GUI_HEIGHT - 9}, false, true},
                      SOffEdgeCase{"Beyond", {FONT_GUI_WIDTH + 3, 40}, false, false},
                      SOffEdgeCase{"OwnProjection", {FONT_GUI_WIDTH - 150, FONT_GUI_HEIGHT + 20}, true, true}),
    [](const ::testing::TestParamInfo<SOffEdgeCase>& info) { return info.param.Name; });

}  // namespace guiFontGuiTest
}  // namespace orvane::gui
