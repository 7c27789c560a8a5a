// The GUI skin: palettes, sizes, texts, fonts and icons by index, and the
// fills and gradients of every standard pane.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "guiTestSupport.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/io/CAttributes.h"
#include "orvane/video/CNullTexture.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using test::CGUIRecordingDriver;
using video::SColor;

// The alpha comes first in SColor, so both colours are opaque.
const SColor WHITE(255, 255, 255, 255);
const SColor BLACK(255, 0, 0, 0);

TEST(GUISkin, TypesZeroAndOneSharePaletteAAndOthersPaletteB) {
  CGUISkin classic(EGST_WINDOWS_CLASSIC, nullptr), metallic(EGST_WINDOWS_METALLIC, nullptr);
  // 7 is no named type. It takes the palette of the burning skin, yet getType must still give back
  // 7.
  CGUISkin burning(EGST_BURNING, nullptr), other(7, nullptr);
  for (s32 i = 0; i < EGDC_COUNT; ++i) {
    EXPECT_EQ(classic.getColor(i), metallic.getColor(i)) << i;
    EXPECT_EQ(burning.getColor(i), other.getColor(i)) << i;
  }
  for (s32 i = 0; i < EGDS_COUNT; ++i) {
    EXPECT_EQ(classic.getSize(i), metallic.getSize(i)) << i;
    EXPECT_EQ(burning.getSize(i), other.getSize(i)) << i;
  }
  // The loops only show that two skins agree; these fixed values show that they agree on the right
  // palette.
  EXPECT_EQ(classic.getColor(EGDC_3D_DARK_SHADOW), SColor(101, 50, 50, 50));
  EXPECT_EQ(classic.getColor(EGDC_ICON_HIGH_LIGHT), SColor(200, 8, 36, 107));
  EXPECT_EQ(burning.getColor(EGDC_3D_DARK_SHADOW), SColor(96, 118, 121, 130));
  EXPECT_EQ(burning.getColor(EGDC_WINDOW), SColor(240, 240, 240, 240));
  EXPECT_EQ(classic.getSize(EGDS_MENU_HEIGHT), 30);
  EXPECT_EQ(classic.getSize(EGDS_TEXT_DISTANCE_X), 2);
  EXPECT_EQ(classic.getSize(EGDS_TEXT_DISTANCE_Y), 0);
  EXPECT_EQ(other.getSize(EGDS_MENU_HEIGHT), 48);
  EXPECT_EQ(other.getSize(EGDS_TEXT_DISTANCE_X), 3);
  EXPECT_EQ(other.getSize(EGDS_TEXT_DISTANCE_Y), 2);
  EXPECT_EQ(classic.getIcon(EGDI_CURSOR_RIGHT), 232u);
  // The same number as the right cursor: two icons may share one sprite.
  EXPECT_EQ(classic.getIcon(EGDI_MENU_MORE), 232u);
  EXPECT_EQ(classic.getIcon(EGDI_WINDOW_RESIZE), 242u);
  EXPECT_EQ(classic.getIcon(EGDI_DIRECTORY), 246u);
  EXPECT_EQ(classic.getType(), EGST_WINDOWS_CLASSIC);
  EXPECT_EQ(other.getType(), 7);
}

// Draws and measures nothing. The skin tests need fonts only to compare pointers and count
// references.
class CPlainFont : public IGUIFont {
 public:
  void draw(const wchar_t*, const Rect&, SColor, bool, bool, const Rect*) override {}
  core::dimension2d<u32> getDimension(const wchar_t*) const override { return {0, 0}; }
  s32 getCharacterIndexAt(const wchar_t*, s32) const override { return -1; }
};

TEST(GUISkin, IndicesOutOfRangeGiveNeutralAnswersAndChangeNothing) {
  CGUISkin skin(EGST_WINDOWS_CLASSIC, nullptr);
  // Three separate objects, so each answer below shows which of the fonts the skin gave back.
  IGUIFontPtr normal = new CPlainFont, menu = new CPlainFont, stray = new CPlainFont;
  skin.setFont(normal);
  skin.setFont(menu, EGDF_MENU);
  skin.setFont(stray, 5);
  skin.setFont(stray, -1);
  EXPECT_EQ(skin.getFont(EGDF_MENU), menu);
  EXPECT_EQ(skin.getFont(EGDF_BUTTON), normal) << "an unset kind gives the default font";
  EXPECT_EQ(skin.getFont(7), normal);
  EXPECT_EQ(skin.getFont(-1), normal);
  // The one reference left is the test's own pointer; a skin that had kept the font under some
  // kind would add another.
  EXPECT_EQ(stray->getReferenceCount(), 1) << "kinds 5 and -1 are not stored";
  // One index too high and one negative, to try both ends of the range. The setter must drop the
  // value, and the getter answers a colour that is zero in all channels, alpha included.
  for (s32 index : {21, -1}) {
    skin.setColor(index, WHITE);
    EXPECT_EQ(skin.getColor(index), SColor(0, 0, 0, 0)) << index;
  }
  for (s32 index : {10, -1}) {
    skin.setSize(index, 99);
    EXPECT_EQ(skin.getSize(index), 0) << index;
  }
  for (s32 index : {8, -1}) {
    skin.setDefaultText(index, L"changed");
    // Texts have no empty answer for a bad index: it gives "OK". That it is not "changed" shows
    // the setter did not touch the entry that answers.
    EXPECT_EQ(std::wstring(skin.getDefaultText(index)), L"OK") << index;
  }
  for (s32 index : {23, -1}) {
    skin.setIcon(index, 5);
    EXPECT_EQ(skin.getIcon(index), 0u) << index;
  }
  EXPECT_EQ(std::wstring(skin.getDefaultText(EGDT_WINDOW_RESTORE)), L"Restore");
}

TEST(GUISkin, ReadingOnlyColoursLeavesSizesIconsAndTextsEmpty) {
  CGUISkin source(EGST_BURNING, nullptr);
  // Copies as s32, so that the sums below do not mix values of different enums.
  constexpr s32 colours = EGDC_COUNT, sizes = EGDS_COUNT, texts = EGDT_COUNT, icons = EGDI_COUNT;
  io::CAttributes all;
  source.serializeAttributes(&all);
  ASSERT_EQ(all.getAttributeCount(), u32(colours + sizes + texts + icons));
  // The groups are written in the order colours, sizes, texts, icons, so the first name of a group
  // stands at the sum of the counts before it.
  EXPECT_STREQ(all.getAttributeName(0), "3DDarkShadow");
  EXPECT_STREQ(all.getAttributeName(colours), "ScrollBarSize");
  EXPECT_STREQ(all.getAttributeName(colours + sizes), "MessageBoxOkay");
  EXPECT_STREQ(all.getAttributeName(colours + sizes + texts), "windowMaximize");

  io::CAttributes onlyColours;
  // The names are indexed by the same numbers as the colours, so each colour is written under the
  // name it will be read by.
  for (s32 i = 0; i < EGDC_COUNT; ++i) onlyColours.addColor(getSkinColorNames()[i], source.getColor(i));
  CGUISkin skin(EGST_WINDOWS_CLASSIC, nullptr);
  // Reading replaces the whole skin. The classic skin had sizes of its own, such as a menu height
  // of 30, and an entry that is not in the collection becomes 0 or an empty text instead of
  // keeping its old value.
  skin.deserializeAttributes(&onlyColours);
  for (s32 i = 0; i < EGDC_COUNT; ++i) EXPECT_EQ(skin.getColor(i), source.getColor(i)) << i;
  for (s32 i = 0; i < EGDS_COUNT; ++i) EXPECT_EQ(skin.getSize(i), 0) << i;
  for (s32 i = 0; i < EGDI_COUNT; ++i) EXPECT_EQ(skin.getIcon(i), 0u) << i;
  for (s32 i = 0; i < EGDT_COUNT; ++i) EXPECT_EQ(std::wstring(skin.getDefaultText(i)), L"") << i;
}

// ---- drawing ----

struct SFill {
  Rect Position;
  // In the order upper left, upper right, lower left, lower right.
  SColor Colors[4];
};

SFill fill(const Rect& r, SColor c) { return {r, {c, c, c, c}}; }
// Colours given as a, a, b, b run from top to bottom, and a, b, a, b from left to right.
SFill gradient(const Rect& r, SColor a, SColor b, SColor c, SColor d) { return {r, {a, b, c, d}}; }

// Larger than any pane drawn here, so it cuts nothing off. It is passed so that expectFills can
// check that each fill got it.
const Rect CLIP(0, 0, 1000, 1000);
// 100 x 50 pixels. The lower right corner is exclusive: the last column is 109 and the last row
// 69.
const Rect AREA(10, 20, 110, 70);

class GUISkinDrawing : public ::testing::Test {
 protected:
  GUISkinDrawing() : mDriver(new CGUIRecordingDriver()) {}
  // Compares the fills in the order they were drawn, which matters because later ones cover
  // earlier ones. The record is cleared at the end, so each call checks just the pane drawn since
  // the one before it.
  void expectFills(const std::vector<SFill>& expected) {
    ASSERT_EQ(mDriver->Rectangles.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(mDriver->Rectangles[i].Position, expected[i].Position);
      EXPECT_EQ(mDriver->Rectangles[i].Clip, CLIP);
      for (int corner = 0; corner < 4; ++corner)
        EXPECT_EQ(mDriver->Rectangles[i].Colors[corner].color, expected[i].Colors[corner].color) << corner;
    }
    mDriver->Rectangles.clear();
  }
  boost::intrusive_ptr<CGUIRecordingDriver> mDriver;
};

TEST_F(GUISkinDrawing, ButtonPanesOfEachType) {
  CGUISkin classic(EGST_WINDOWS_CLASSIC, mDriver.get());
  CGUISkin metallic(EGST_WINDOWS_METALLIC, mDriver.get());
  CGUISkin burning(EGST_BURNING, mDriver.get());
  auto c = [&](s32 i) { return classic.getColor(i); };
  // The weight belongs to the colour blend is called on: this is 40 % face and 60 % dark shadow.
  const SColor shade = c(EGDC_3D_FACE).blend(c(EGDC_3D_DARK_SHADOW), 0.4f);

  // The edges come from covering, not from lines. Each fill is smaller than the one below and
  // leaves a strip of it: dark shadow in column 109 and row 69, highlight in column 10 and row 20,
  // shadow in column 108 and row 68, and the face inside.
  classic.drawButtonPane(nullptr, AREA, &CLIP);
  expectFills({fill(Rect(10, 20, 110, 70), c(EGDC_3D_DARK_SHADOW)),
               fill(Rect(10, 20, 109, 69), c(EGDC_3D_HIGH_LIGHT)),
               fill(Rect(11, 21, 109, 69), c(EGDC_3D_SHADOW)), fill(Rect(11, 21, 108, 68), c(EGDC_3D_FACE))});
  // The edges match the classic skin's; only the face differs, darkening from top to bottom.
  metallic.drawButtonPane(nullptr, AREA, &CLIP);
  expectFills({fill(Rect(10, 20, 110, 70), c(EGDC_3D_DARK_SHADOW)),
               fill(Rect(10, 20, 109, 69), c(EGDC_3D_HIGH_LIGHT)),
               fill(Rect(11, 21, 109, 69), c(EGDC_3D_SHADOW)),
               gradient(Rect(11, 21, 108, 68), c(EGDC_3D_FACE), c(EGDC_3D_FACE), shade, shade)});
  // The burning skin: a deep sunken pane one pixel larger, 90 % "Window".
  auto b = [&](s32 i) { return burning.getColor(i); };
  burning.drawButtonPane(nullptr, AREA, &CLIP);
  expectFills({fill(Rect(9, 19, 111, 71), b(EGDC_3D_HIGH_LIGHT)),
               fill(Rect(9, 19, 110, 70), b(EGDC_3D_SHADOW)), fill(Rect(10, 20, 110, 70), b(EGDC_3D_LIGHT)),
               fill(Rect(10, 20, 109, 69), b(EGDC_3D_DARK_SHADOW)),
               fill(Rect(11, 21, 109, 69), b(EGDC_WINDOW).blend(WHITE, 0.9f))});

  // Highlight and dark shadow change places, and the face starts at 12, 22 instead of 11, 21. That
  // moves the shadow strip to the left and top, so the button looks pushed in.
  classic.drawPressedButtonPane(nullptr, AREA, &CLIP);
  expectFills({fill(Rect(10, 20, 110, 70), c(EGDC_3D_HIGH_LIGHT)),
               fill(Rect(10, 20, 109, 69), c(EGDC_3D_DARK_SHADOW)),
               fill(Rect(11, 21, 109, 69), c(EGDC_3D_SHADOW)), fill(Rect(12, 22, 109, 69), c(EGDC_3D_FACE))});
}

TEST_F(GUISkinDrawing, SunkenPanesFlatAndDeep) {
  CGUISkin skin(EGST_WINDOWS_CLASSIC, mDriver.get());
  auto c = [&](s32 i) { return skin.getColor(i); };
  const SColor background(255, 1, 2, 3);
  // The flat pane fills the whole area first and then lays four lines of one pixel over its
  // border, so the background must come first.
  skin.drawSunkenPane(nullptr, background, true, true, AREA, &CLIP);
  expectFills({fill(AREA, background), fill(Rect(10, 20, 110, 21), c(EGDC_3D_SHADOW)),
               fill(Rect(10, 20, 11, 70), c(EGDC_3D_SHADOW)),
               fill(Rect(109, 20, 110, 70), c(EGDC_3D_HIGH_LIGHT)),
               fill(Rect(10, 69, 110, 70), c(EGDC_3D_HIGH_LIGHT))});
  // The deep pane is built from nested fills with the background last. None of them touches column
  // 109 or row 69, which keep what was there before.
  skin.drawSunkenPane(nullptr, background, false, false, AREA, &CLIP);
  expectFills({fill(Rect(10, 20, 109, 69), c(EGDC_3D_SHADOW)), fill(Rect(11, 21, 109, 69), c(EGDC_3D_LIGHT)),
               fill(Rect(11, 21, 108, 68), c(EGDC_3D_DARK_SHADOW)), fill(Rect(12, 22, 108, 68), background)});
}

// The six border lines shared by window and menu panes, with coordinates worked out for AREA only.
// Their order decides the corners: the dark right and bottom lines come after the highlight and
// take the pixels where they cross it.
std::vector<SFill> frameOf(const CGUISkin& skin) {
  auto c = [&](s32 i) { return skin.getColor(i); };
  return {
      fill(Rect(10, 20, 110, 21), c(EGDC_3D_HIGH_LIGHT)),   fill(Rect(10, 20, 11, 70), c(EGDC_3D_HIGH_LIGHT)),
      fill(Rect(109, 20, 110, 70), c(EGDC_3D_DARK_SHADOW)), fill(Rect(108, 21, 109, 69), c(EGDC_3D_SHADOW)),
      fill(Rect(10, 69, 110, 70), c(EGDC_3D_DARK_SHADOW)),  fill(Rect(11, 68, 109, 69), c(EGDC_3D_SHADOW))};
}

TEST_F(GUISkinDrawing, WindowBackgroundsReturnTheTitleBar) {
  const SColor title(255, 200, 100, 50);
  for (s32 type : {EGST_WINDOWS_CLASSIC, EGST_WINDOWS_METALLIC, EGST_BURNING}) {
    SCOPED_TRACE(type);
    CGUISkin skin(type, mDriver.get());
    auto c = [&](s32 i) { return skin.getColor(i); };
    // The title bar lies 2 pixels inside the left, top and right edges and ends 19 below the top:
    // 20 + 19 = 39. All three types give the same one.
    EXPECT_EQ(skin.drawWindowBackground(nullptr, true, title, AREA, &CLIP), Rect(12, 22, 108, 39));
    std::vector<SFill> expected = frameOf(skin);
    const Rect background(11, 21, 108, 68), bar(12, 22, 108, 39);
    if (type == EGST_WINDOWS_CLASSIC) {
      expected.push_back(fill(background, c(EGDC_3D_FACE)));
    } else if (type == EGST_WINDOWS_METALLIC) {
      // Only the lower right corner is darker, so the shading runs diagonally.
      expected.push_back(
          gradient(background, c(EGDC_3D_FACE), c(EGDC_3D_FACE), c(EGDC_3D_FACE), c(EGDC_3D_SHADOW)));
    } else {
      // 90 % window colour at the top and 80 % at the bottom, the rest white.
      const SColor a = c(EGDC_WINDOW).blend(WHITE, 0.9f), b = c(EGDC_WINDOW).blend(WHITE, 0.8f);
      expected.push_back(gradient(background, a, a, b, b));
    }
    if (type == EGST_BURNING) {
      // The burning title bar fades downwards to 80 % title colour and 20 % white.
      const SColor end = title.blend(WHITE, 0.8f);
      expected.push_back(gradient(bar, title, title, end, end));
    } else {
      // The other types fade from left to right, down to 20 % title colour and 80 % black.
      const SColor end = title.blend(BLACK, 0.2f);
      expected.push_back(gradient(bar, title, end, title, end));
    }
    expectFills(expected);
  }
  CGUISkin skin(EGST_WINDOWS_CLASSIC, mDriver.get());
  // The title bar's rectangle comes back even when it is not drawn, so a caller can still place
  // things in it.
  EXPECT_EQ(skin.drawWindowBackground(nullptr, false, title, Rect(0, 0, 100, 50), &CLIP), Rect(2, 2, 98, 19));
  // Six lines of the frame and one background.
  EXPECT_EQ(mDriver->Rectangles.size(), 7u) << "frame and background, no title bar";
  CGUISkin driverless(EGST_WINDOWS_CLASSIC, nullptr);
  // Without a driver nothing can be drawn, and the area comes back as it was given.
  EXPECT_EQ(driverless.drawWindowBackground(nullptr, true, title, AREA, &CLIP), AREA);
}

TEST_F(GUISkinDrawing, MenuPanesAndToolBars) {
  CGUISkin classic(EGST_WINDOWS_CLASSIC, mDriver.get());
  auto c = [&](s32 i) { return classic.getColor(i); };
  classic.drawMenuPane(nullptr, AREA, &CLIP);
  std::vector<SFill> expected = frameOf(classic);
  // The face is filled after the frame but starts one pixel inside it, so it covers none of the
  // highlight lines.
  expected.push_back(fill(Rect(11, 21, 108, 68), c(EGDC_3D_FACE)));
  expectFills(expected);

  CGUISkin burning(EGST_BURNING, mDriver.get());
  auto b = [&](s32 i) { return burning.getColor(i); };
  burning.drawMenuPane(nullptr, AREA, &CLIP);
  // A button pane from three pixels higher up: a sunken pane around it.
  ASSERT_EQ(mDriver->Rectangles.size(), 5u);
  // The top goes up by 3 for the menu and by 1 more for the pane around it: 20 - 3 - 1 = 16. The
  // other sides grow by 1 only.
  EXPECT_EQ(mDriver->Rectangles[0].Position, Rect(9, 16, 111, 71));
  // Cleared by hand, since expectFills was not used for this pane and the next comparison would
  // count its fills too.
  mDriver->Rectangles.clear();

  // The shadow line takes row 69 and the face stops above it, so the two do not overlap.
  classic.drawToolBar(nullptr, AREA, &CLIP);
  expectFills({fill(Rect(10, 69, 110, 70), c(EGDC_3D_SHADOW)), fill(Rect(10, 20, 110, 69), c(EGDC_3D_FACE))});
  CGUISkin metallic(EGST_WINDOWS_METALLIC, mDriver.get());
  metallic.drawToolBar(nullptr, AREA, &CLIP);
  expectFills({fill(Rect(10, 69, 110, 70), c(EGDC_3D_SHADOW)),
               gradient(Rect(10, 20, 110, 69), c(EGDC_3D_FACE), c(EGDC_3D_FACE), c(EGDC_3D_SHADOW),
                        c(EGDC_3D_SHADOW))});
  burning.drawToolBar(nullptr, AREA, &CLIP);
  SColor face = b(EGDC_3D_FACE), shadow = b(EGDC_3D_SHADOW);
  // Sets the upper four bits and keeps the lower ones, so the alpha is at least 240: 0x65 becomes
  // 0xF5.
  face.setAlpha(face.getAlpha() | 0xF0);
  shadow.setAlpha(shadow.getAlpha() | 0xF0);
  // Unlike in the other types, the gradient covers the whole area, including the shadow line drawn
  // just before.
  expectFills({fill(Rect(10, 69, 110, 70), b(EGDC_3D_SHADOW)), gradient(AREA, face, shadow, face, shadow)});
}

TEST_F(GUISkinDrawing, TabButtonsAndBodiesOnTopAndAtTheBottom) {
  CGUISkin skin(EGST_WINDOWS_CLASSIC, mDriver.get());
  auto c = [&](s32 i) { return skin.getColor(i); };
  // The tab has no line at its bottom, where it meets the body: face and side edges run down to
  // row 69.
  skin.drawTabButton(nullptr, true, AREA, &CLIP, EGUIA_UPPERLEFT);
  expectFills({fill(Rect(11, 20, 108, 21), c(EGDC_3D_HIGH_LIGHT)),
               fill(Rect(10, 21, 11, 70), c(EGDC_3D_HIGH_LIGHT)),
               fill(Rect(11, 21, 108, 70), c(EGDC_3D_FACE)), fill(Rect(108, 21, 109, 70), c(EGDC_3D_SHADOW)),
               fill(Rect(109, 22, 110, 70), c(EGDC_3D_DARK_SHADOW))});
  // A tab at the bottom is open at its top. Its face and right edges start at 19, one pixel above
  // the area.
  skin.drawTabButton(nullptr, false, AREA, &CLIP, EGUIA_LOWERRIGHT);
  expectFills({fill(Rect(11, 69, 108, 70), c(EGDC_3D_HIGH_LIGHT)),
               fill(Rect(10, 20, 11, 69), c(EGDC_3D_HIGH_LIGHT)),
               fill(Rect(11, 19, 108, 69), c(EGDC_3D_FACE)), fill(Rect(108, 19, 109, 69), c(EGDC_3D_SHADOW)),
               fill(Rect(109, 19, 110, 68), c(EGDC_3D_DARK_SHADOW))});
  // Height -1 is "ButtonHeight" (30): the body starts 32 pixels down.
  skin.drawTabBody(nullptr, true, true, AREA, &CLIP, -1, EGUIA_UPPERLEFT);
  expectFills({fill(Rect(10, 52, 11, 70), c(EGDC_3D_HIGH_LIGHT)),
               fill(Rect(109, 52, 110, 70), c(EGDC_3D_SHADOW)),
               fill(Rect(10, 69, 110, 70), c(EGDC_3D_SHADOW)), fill(Rect(11, 52, 109, 69), c(EGDC_3D_FACE))});
  // The tabs are below, so the height comes off the bottom: 70 - 10 - 2 = 58.
  skin.drawTabBody(nullptr, true, true, AREA, &CLIP, 10, EGUIA_LOWERRIGHT);
  expectFills(
      {fill(Rect(10, 20, 11, 58), c(EGDC_3D_HIGH_LIGHT)), fill(Rect(109, 20, 110, 58), c(EGDC_3D_SHADOW)),
       fill(Rect(10, 20, 110, 21), c(EGDC_3D_HIGH_LIGHT)), fill(Rect(11, 19, 109, 58), c(EGDC_3D_FACE))});
  skin.drawRectangle(nullptr, SColor(255, 7, 8, 9), AREA, &CLIP);
  expectFills({fill(AREA, SColor(255, 7, 8, 9))});
}

TEST_F(GUISkinDrawing, IconsAreCentredSpritesInBlack) {
  IGUIEnvironmentPtr environment = createGUIEnvironment(mDriver.get());
  CGUISkin skin(EGST_WINDOWS_CLASSIC, mDriver.get());
  // The skin has no sprite bank yet, so this call must draw nothing and still do no harm.
  skin.drawIcon(nullptr, EGDI_WINDOW_CLOSE, {50, 50});
  IGUISpriteBankPtr bank = environment->addSpriteBank("icons");
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(environment->addSpriteBank("icons"), nullptr) << "the name is taken";
  // The smallest bank that can draw: one rectangle, one sprite with a single frame, and one
  // texture. The frame's numbers are both 0 and so point at the first entry of each list.
  bank->getRectangles().push_back(Rect(0, 0, 10, 6));
  bank->getSpriteArray().push_back(SGUISprite{{{0, 0}}, 0});
  bank->addTexture(new video::CNullTexture("icons"));
  skin.setSpriteBank(bank);
  // Ties the close icon to sprite 0; the skin's own number for it would look for a sprite this
  // small bank lacks.
  skin.setIcon(EGDI_WINDOW_CLOSE, 0);
  skin.drawIcon(nullptr, EGDI_WINDOW_CLOSE, {50, 50}, 0, 0, false, &CLIP);
  skin.drawIcon(nullptr, 23, {50, 50});
  // Of the three drawIcon calls only the second counts: the first had no bank, and the last asks
  // for an index out of range.
  ASSERT_EQ(mDriver->Textures.size(), 1u);
  // The sprite is 10 x 6 and centred on 50, 50, which gives 50 - 5 = 45 and 50 - 3 = 47.
  EXPECT_EQ(mDriver->Textures[0].Position, core::position2d<s32>(45, 47));
  EXPECT_EQ(mDriver->Textures[0].Color, BLACK);
  EXPECT_TRUE(mDriver->Textures[0].Clipped);
}

}  // namespace
}  // namespace orvane::gui
