/*
 * Paints the panes, frames, title bars, tabs and icons of GUI controls from tables of colours,
 * sizes, texts and icon sprites. The constructor fills the tables by skin type; the setters and
 * deserializeAttributes may change them later, and the draw methods read them afresh on each call.
 * Rectangles pass through fill and gradient to a single driver call, while icons go to the sprite
 * bank. The helpers do not test the driver, so the draw methods that use them return early without
 * one. Bevels come from overlapping fills, each leaving a strip of the one before it visible, so
 * their order matters.
 */
#include <algorithm>

#include "orvane/gui/IGUISkin.h"
#include "orvane/io/CAttributes.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::gui {

namespace {

using video::SColor;

// Palette A of the Windows-like skins, palette B of the others, as
// (alpha, red, green, blue).
const SColor PALETTE_A[EGDC_COUNT] = {
    SColor(101, 50, 50, 50),    SColor(101, 130, 130, 130), SColor(101, 210, 210, 210),
    SColor(101, 255, 255, 255), SColor(101, 210, 210, 210), SColor(101, 16, 14, 115),
    SColor(200, 255, 255, 255), SColor(101, 100, 100, 100), SColor(240, 10, 10, 10),
    SColor(240, 130, 130, 130), SColor(101, 8, 36, 107),    SColor(240, 255, 255, 255),
    SColor(101, 165, 165, 165), SColor(101, 210, 210, 210), SColor(200, 0, 0, 0),
    SColor(200, 255, 255, 225), SColor(101, 230, 230, 230), SColor(101, 255, 255, 255),
    SColor(200, 10, 10, 10),    SColor(200, 255, 255, 255), SColor(200, 8, 36, 107)};
// Both palettes are indexed by the same colour constants, so an entry added to or moved in one
// needs the same change in the other.
const SColor PALETTE_B[EGDC_COUNT] = {
    SColor(96, 118, 121, 130),  SColor(80, 228, 232, 241),  SColor(192, 203, 210, 217),
    SColor(64, 199, 204, 220),  SColor(128, 46, 49, 58),    SColor(128, 64, 64, 64),
    SColor(240, 208, 208, 208), SColor(192, 100, 100, 100), SColor(208, 22, 22, 22),
    SColor(60, 20, 20, 20),     SColor(108, 96, 96, 96),    SColor(208, 224, 224, 224),
    SColor(240, 165, 165, 165), SColor(240, 210, 210, 210), SColor(240, 15, 32, 51),
    SColor(192, 203, 210, 217), SColor(240, 224, 224, 224), SColor(240, 240, 240, 240),
    SColor(208, 22, 22, 22),    SColor(208, 22, 22, 22),    SColor(208, 96, 96, 96)};
// The two size tables differ only in the second entry and the last two.
const s32 SIZES_A[EGDS_COUNT] = {14, 30, 15, 18, 500, 200, 80, 30, 2, 0};
const s32 SIZES_B[EGDS_COUNT] = {14, 48, 15, 18, 500, 200, 80, 30, 3, 2};
// The first text also stands in for any index out of range.
const wchar_t* const TEXTS[EGDT_COUNT] = {L"OK",    L"Cancel",   L"Yes",      L"No",
                                          L"Close", L"Maximize", L"Minimize", L"Restore"};
// Sprite numbers within the sprite bank, indexed by icon. Two neighbouring icons share sprite 232.
const u32 ICONS[EGDI_COUNT] = {225, 226, 227, 228, 242, 229, 230, 231, 232, 232, 233, 234,
                               235, 236, 237, 238, 239, 240, 241, 243, 244, 245, 246};

const SColor WHITE(255, 255, 255, 255);
const SColor BLACK(255, 0, 0, 0);

// The guard for the skin's tables: with a count of 8, indices 0 to 7 pass, while -1 and 8 do not.
bool inRange(s32 index, s32 count) { return index >= 0 && index < count; }

}  // namespace

// The type chooses the tables and the gradient separately: the metallic skin has gradients with
// the first palette, the burning one has them with the second, and the classic one is flat. A type
// other than the two Windows ones takes the second tables.
CGUISkin::CGUISkin(s32 type, video::IVideoDriver* driver)
    : mDriver(driver), mUseGradient(type == EGST_WINDOWS_METALLIC || type == EGST_BURNING), mSkinType(type) {
  const bool windows = type == EGST_WINDOWS_CLASSIC || type == EGST_WINDOWS_METALLIC;
  // Both arms are arrays of the same type, so the conditional yields the array itself and
  // std::begin and std::end still know its bounds.
  std::copy(std::begin(windows ? PALETTE_A : PALETTE_B), std::end(windows ? PALETTE_A : PALETTE_B), mColors);
  std::copy(std::begin(windows ? SIZES_A : SIZES_B), std::end(windows ? SIZES_A : SIZES_B), mSizes);
  std::copy(std::begin(ICONS), std::end(ICONS), mIcons);
  // The texts are copied into the skin's own strings, so that setDefaultText can replace them one
  // by one.
  for (s32 i = 0; i < EGDT_COUNT; ++i) mTexts[i] = TEXTS[i];
}

CGUISkin::~CGUISkin() = default;

// Negative indices are out of range as much as those past the tables.
SColor CGUISkin::getColor(s32 index) const { return inRange(index, EGDC_COUNT) ? mColors[index] : SColor(0); }

// An index out of range is ignored without notice, as in the other setters.
void CGUISkin::setColor(s32 index, SColor color) {
  if (inRange(index, EGDC_COUNT)) mColors[index] = color;
}

s32 CGUISkin::getSize(s32 index) const { return inRange(index, EGDS_COUNT) ? mSizes[index] : 0; }

void CGUISkin::setSize(s32 index, s32 size) {
  if (inRange(index, EGDS_COUNT)) mSizes[index] = size;
}

// The pointer leads into the skin's own string, so it holds only until that text is replaced or
// the skin goes.
const wchar_t* CGUISkin::getDefaultText(s32 index) const {
  return (inRange(index, EGDT_COUNT) ? mTexts[index] : mTexts[0]).c_str();
}

// A null text is stored as an empty string, since a string cannot be assigned from a null pointer.
void CGUISkin::setDefaultText(s32 index, const wchar_t* text) {
  if (inRange(index, EGDT_COUNT)) mTexts[index] = text ? text : L"";
}

// A kind that is out of range or has no font of its own gets the default font, which is itself
// null until one is set.
IGUIFontPtr CGUISkin::getFont(s32 kind) const {
  if (inRange(kind, EGDF_COUNT) && mFonts[kind]) return mFonts[kind];
  return mFonts[EGDF_DEFAULT];
}

// Setting null for a kind other than the default makes getFont fall back to the default font
// again.
void CGUISkin::setFont(const IGUIFontPtr& font, s32 kind) {
  if (inRange(kind, EGDF_COUNT)) mFonts[kind] = font;
}

u32 CGUISkin::getIcon(s32 index) const { return inRange(index, EGDI_COUNT) ? mIcons[index] : 0; }

void CGUISkin::setIcon(s32 index, u32 sprite) {
  if (inRange(index, EGDI_COUNT)) mIcons[index] = sprite;
}

// A plain colour is a gradient with four equal corners, which leaves one path to the driver.
void CGUISkin::fill(const core::rect<s32>& r, SColor color, const core::rect<s32>* clip) const {
  gradient(r, color, color, color, color, clip);
}

// The colours go by corner: the upper pair first, left before right, then the lower pair. The
// driver must not be null here; callers check it.
void CGUISkin::gradient(const core::rect<s32>& r, SColor leftUp, SColor rightUp, SColor leftDown,
                        SColor rightDown, const core::rect<s32>* clip) const {
  // Without a clip rectangle nothing of the rectangle is cut.
  mDriver->draw2DRectangle(r, clip ? *clip : r, leftUp, rightUp, leftDown, rightDown);
}

// With gradients the face runs from its plain colour at the top to a mix with the dark shadow at
// the bottom.
void CGUISkin::drawFace(const core::rect<s32>& r, const core::rect<s32>* clip) const {
  const SColor face = mColors[EGDC_3D_FACE];
  if (mUseGradient) {
    const SColor shade = face.blend(mColors[EGDC_3D_DARK_SHADOW], 0.4f);
    gradient(r, face, face, shade, shade, clip);
  } else {
    fill(r, face, clip);
  }
}

void CGUISkin::drawButtonPane(IGUIElement* element, const core::rect<s32>& r, const core::rect<s32>* clip) {
  if (!mDriver) return;
  const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X,
            B = r.LowerRightCorner.Y;
  // The burning skin draws its buttons as filled sunken panes, one pixel larger on every side than
  // the rectangle asked for.
  if (mSkinType == EGST_BURNING) {
    drawSunkenPane(element, mColors[EGDC_WINDOW].blend(WHITE, 0.9f), false, true,
                   core::rect<s32>(L - 1, T - 1, R + 1, B + 1), clip);
    return;
  }
  // Each fill covers all but an edge of the last. For a rectangle from 0 to 10 both ways, the dark
  // shadow stays on column and row 9, the highlight on column and row 0, the shadow on column and
  // row 8, and the face fills 1 to 7.
  fill(core::rect<s32>(L, T, R, B), mColors[EGDC_3D_DARK_SHADOW], clip);
  fill(core::rect<s32>(L, T, R - 1, B - 1), mColors[EGDC_3D_HIGH_LIGHT], clip);
  fill(core::rect<s32>(L + 1, T + 1, R - 1, B - 1), mColors[EGDC_3D_SHADOW], clip);
  drawFace(core::rect<s32>(L + 1, T + 1, R - 2, B - 2), clip);
}

void CGUISkin::drawPressedButtonPane(IGUIElement*, const core::rect<s32>& r, const core::rect<s32>* clip) {
  if (!mDriver) return;
  const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X,
            B = r.LowerRightCorner.Y;
  // Highlight and dark shadow change places against the raised button, and the face starts at 2
  // instead of 1, which leaves the inner shadow at the left and top. The button therefore looks
  // pushed in.
  fill(core::rect<s32>(L, T, R, B), mColors[EGDC_3D_HIGH_LIGHT], clip);
  fill(core::rect<s32>(L, T, R - 1, B - 1), mColors[EGDC_3D_DARK_SHADOW], clip);
  fill(core::rect<s32>(L + 1, T + 1, R - 1, B - 1), mColors[EGDC_3D_SHADOW], clip);
  drawFace(core::rect<s32>(L + 2, T + 2, R - 1, B - 1), clip);
}

void CGUISkin::drawSunkenPane(IGUIElement*, SColor background, bool flat, bool fillBackground,
                              const core::rect<s32>& r, const core::rect<s32>* clip) {
  if (!mDriver) return;
  const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X,
            B = r.LowerRightCorner.Y;
  if (flat) {
    if (fillBackground) fill(r, background, clip);
    // The right and bottom lines come after the top and left ones, so the two corners they share
    // end up in the highlight colour.
    fill(core::rect<s32>(L, T, R, T + 1), mColors[EGDC_3D_SHADOW], clip);
    fill(core::rect<s32>(L, T, L + 1, B), mColors[EGDC_3D_SHADOW], clip);
    fill(core::rect<s32>(R - 1, T, R, B), mColors[EGDC_3D_HIGH_LIGHT], clip);
    fill(core::rect<s32>(L, B - 1, R, B), mColors[EGDC_3D_HIGH_LIGHT], clip);
    return;
  }
  if (fillBackground) fill(r, mColors[EGDC_3D_HIGH_LIGHT], clip);
  fill(core::rect<s32>(L, T, R - 1, B - 1), mColors[EGDC_3D_SHADOW], clip);
  fill(core::rect<s32>(L + 1, T + 1, R - 1, B - 1), mColors[EGDC_3D_LIGHT], clip);
  fill(core::rect<s32>(L + 1, T + 1, R - 2, B - 2), mColors[EGDC_3D_DARK_SHADOW], clip);
  fill(core::rect<s32>(L + 2, T + 2, R - 2, B - 2), background, clip);
}

// Draws the raised edge only and leaves the inside alone: one line at the left and top, two at the
// right and bottom. Callers that fill the inside must inset it by the same amounts.
void CGUISkin::drawFrame(const core::rect<s32>& r, const core::rect<s32>* clip) const {
  const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X,
            B = r.LowerRightCorner.Y;
  fill(core::rect<s32>(L, T, R, T + 1), mColors[EGDC_3D_HIGH_LIGHT], clip);
  fill(core::rect<s32>(L, T, L + 1, B), mColors[EGDC_3D_HIGH_LIGHT], clip);
  fill(core::rect<s32>(R - 1, T, R, B), mColors[EGDC_3D_DARK_SHADOW], clip);
  fill(core::rect<s32>(R - 2, T + 1, R - 1, B - 1), mColors[EGDC_3D_SHADOW], clip);
  fill(core::rect<s32>(L, B - 1, R, B), mColors[EGDC_3D_DARK_SHADOW], clip);
  fill(core::rect<s32>(L + 1, B - 2, R - 1, B - 1), mColors[EGDC_3D_SHADOW], clip);
}

// The returned rectangle is the title bar's, whether or not the bar is painted, so callers can
// place a caption and buttons by it. Without a driver the whole rectangle comes back unchanged.
core::rect<s32> CGUISkin::drawWindowBackground(IGUIElement*, bool drawTitleBar, SColor titleBarColor,
                                               const core::rect<s32>& r, const core::rect<s32>* clip) {
  if (!mDriver) return r;
  const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X,
            B = r.LowerRightCorner.Y;
  drawFrame(r, clip);
  // One pixel in at the left and top and two at the right and bottom, to fit inside the lines
  // drawFrame has just drawn.
  const core::rect<s32> background(L + 1, T + 1, R - 2, B - 2);
  const SColor face = mColors[EGDC_3D_FACE];
  if (mUseGradient && mSkinType == EGST_BURNING) {
    const SColor a = mColors[EGDC_WINDOW].blend(WHITE, 0.9f);
    const SColor b = mColors[EGDC_WINDOW].blend(WHITE, 0.8f);
    gradient(background, a, a, b, b, clip);
  } else if (mUseGradient) {
    // Only the lower right corner takes the shadow colour, so the shading runs diagonally.
    gradient(background, face, face, face, mColors[EGDC_3D_SHADOW], clip);
  } else {
    fill(background, face, clip);
  }
  // The height follows the window buttons: with a button width of 15 the bar runs from T + 2 to T
  // + 19, which is 17 pixels.
  const core::rect<s32> title(L + 2, T + 2, R - 2, T + 4 + mSizes[EGDS_WINDOW_BUTTON_WIDTH]);
  if (drawTitleBar) {
    if (mSkinType == EGST_BURNING) {
      const SColor c = titleBarColor.blend(WHITE, 0.8f);
      gradient(title, titleBarColor, titleBarColor, c, c, clip);
    } else {
      // Here the title colour darkens from left to right, while the burning skin changes it from
      // top to bottom.
      const SColor c = titleBarColor.blend(BLACK, 0.2f);
      gradient(title, titleBarColor, c, titleBarColor, c, clip);
    }
  }
  return title;
}

void CGUISkin::drawMenuPane(IGUIElement* element, const core::rect<s32>& r, const core::rect<s32>* clip) {
  if (!mDriver) return;
  const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X,
            B = r.LowerRightCorner.Y;
  if (mSkinType == EGST_BURNING) {
    // The pane starts three pixels higher, and drawButtonPane adds one more on every side for this
    // skin, so the painted top is T - 4.
    drawButtonPane(element, core::rect<s32>(L, T - 3, R, B), clip);
    return;
  }
  drawFrame(r, clip);
  const core::rect<s32> background(L + 1, T + 1, R - 2, B - 2);
  const SColor face = mColors[EGDC_3D_FACE], shadow = mColors[EGDC_3D_SHADOW];
  if (mUseGradient)
    gradient(background, face, face, shadow, shadow, clip);
  else
    fill(background, face, clip);
}

void CGUISkin::drawToolBar(IGUIElement*, const core::rect<s32>& r, const core::rect<s32>* clip) {
  if (!mDriver) return;
  const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X,
            B = r.LowerRightCorner.Y;
  const SColor face = mColors[EGDC_3D_FACE], shadow = mColors[EGDC_3D_SHADOW];
  // The last row is a separating line in the shadow colour, and the bar proper ends just above it.
  fill(core::rect<s32>(L, B - 1, R, B), shadow, clip);
  const core::rect<s32> bar(L, T, R, B - 1);
  if (!mUseGradient) {
    fill(bar, face, clip);
  } else if (mSkinType == EGST_BURNING) {
    // Works on copies, so the skin's colours keep their own alpha. The OR raises alpha to at least
    // 240, for example from 80 to 240, which makes the bar nearly opaque. This gradient runs from
    // left to right and covers the bottom row too.
    SColor f = face, s = shadow;
    f.setAlpha(f.getAlpha() | 0xF0);
    s.setAlpha(s.getAlpha() | 0xF0);
    gradient(core::rect<s32>(L, T, R, B), f, s, f, s, clip);
  } else {
    gradient(bar, face, face, shadow, shadow, clip);
  }
}

void CGUISkin::drawTabButton(IGUIElement*, bool, const core::rect<s32>& r, const core::rect<s32>* clip,
                             EGUIAlignment alignment) {
  if (!mDriver) return;
  const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X,
            B = r.LowerRightCorner.Y;
  // A tab above its body has no line at its lower edge, so it opens into the body. The outer right
  // line starts one pixel below the inner one, which cuts the corner.
  if (alignment == EGUIA_UPPERLEFT) {
    fill(core::rect<s32>(L + 1, T, R - 2, T + 1), mColors[EGDC_3D_HIGH_LIGHT], clip);
    fill(core::rect<s32>(L, T + 1, L + 1, B), mColors[EGDC_3D_HIGH_LIGHT], clip);
    fill(core::rect<s32>(L + 1, T + 1, R - 2, B), mColors[EGDC_3D_FACE], clip);
    fill(core::rect<s32>(R - 2, T + 1, R - 1, B), mColors[EGDC_3D_SHADOW], clip);
    fill(core::rect<s32>(R - 1, T + 2, R, B), mColors[EGDC_3D_DARK_SHADOW], clip);
  } else {
    // The same tab turned upside down for a strip below the body: the closed edge is at the
    // bottom, and the face and right lines begin one pixel above the rectangle to meet the body.
    fill(core::rect<s32>(L + 1, B - 1, R - 2, B), mColors[EGDC_3D_HIGH_LIGHT], clip);
    fill(core::rect<s32>(L, T, L + 1, B - 1), mColors[EGDC_3D_HIGH_LIGHT], clip);
    fill(core::rect<s32>(L + 1, T - 1, R - 2, B - 1), mColors[EGDC_3D_FACE], clip);
    fill(core::rect<s32>(R - 2, T - 1, R - 1, B - 1), mColors[EGDC_3D_SHADOW], clip);
    fill(core::rect<s32>(R - 1, T - 1, R, B - 2), mColors[EGDC_3D_DARK_SHADOW], clip);
  }
}

void CGUISkin::drawTabBody(IGUIElement*, bool border, bool background, const core::rect<s32>& r,
                           const core::rect<s32>* clip, s32 h, EGUIAlignment alignment) {
  if (!mDriver) return;
  // A height of -1 asks for the skin's button height as the height of the tab strip.
  if (h == -1) h = mSizes[EGDS_BUTTON_HEIGHT];
  const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X,
            B = r.LowerRightCorner.Y;
  const bool top = alignment == EGUIA_UPPERLEFT;
  // The side towards the tabs gets no line here: the upper edge when the tabs are on top, the
  // lower one otherwise.
  if (border && top) {
    fill(core::rect<s32>(L, T + h + 2, L + 1, B), mColors[EGDC_3D_HIGH_LIGHT], clip);
    fill(core::rect<s32>(R - 1, T + h + 2, R, B), mColors[EGDC_3D_SHADOW], clip);
    fill(core::rect<s32>(L, B - 1, R, B), mColors[EGDC_3D_SHADOW], clip);
  } else if (border) {
    fill(core::rect<s32>(L, T, L + 1, B - h - 2), mColors[EGDC_3D_HIGH_LIGHT], clip);
    fill(core::rect<s32>(R - 1, T, R, B - h - 2), mColors[EGDC_3D_SHADOW], clip);
    fill(core::rect<s32>(L, T, R, T + 1), mColors[EGDC_3D_HIGH_LIGHT], clip);
  }
  if (background) {
    // Leaves out the tab strip and two more pixels. With a strip of 30 and a rectangle from 0 to
    // 100 in height, the body spans 32 to 99 with the tabs on top, and -1 to 68 with them below.
    const core::rect<s32> body = top ? core::rect<s32>(L + 1, T + h + 2, R - 1, B - 1)
                                     : core::rect<s32>(L + 1, T - 1, R - 1, B - h - 2);
    const SColor face = mColors[EGDC_3D_FACE], shadow = mColors[EGDC_3D_SHADOW];
    if (mUseGradient)
      gradient(body, face, face, shadow, shadow, clip);
    else
      fill(body, face, clip);
  }
}

void CGUISkin::drawIcon(IGUIElement*, s32 icon, const core::position2d<s32>& position, u32 startTime,
                        u32 currentTime, bool loop, const core::rect<s32>* clip) {
  // The sprite bank does the painting, so it is tested here rather than the driver. An unknown
  // icon draws nothing.
  if (!mSpriteBank || !inRange(icon, EGDI_COUNT)) return;
  mSpriteBank->drawSprite(mIcons[icon], position, clip, BLACK, startTime, currentTime, loop, true);
}

void CGUISkin::drawRectangle(IGUIElement*, SColor color, const core::rect<s32>& r,
                             const core::rect<s32>* clip) {
  if (!mDriver) return;
  fill(r, color, clip);
}

// Writes the four tables under the names that deserializeAttributes looks up. The skin type, the
// fonts and the sprite bank are not written.
void CGUISkin::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions*) const {
  for (s32 i = 0; i < EGDC_COUNT; ++i) out->addColor(getSkinColorNames()[i], mColors[i]);
  for (s32 i = 0; i < EGDS_COUNT; ++i) out->addInt(getSkinSizeNames()[i], mSizes[i]);
  for (s32 i = 0; i < EGDT_COUNT; ++i) out->addString(getSkinTextNames()[i], mTexts[i].c_str());
  for (s32 i = 0; i < EGDI_COUNT; ++i) out->addInt(getSkinIconNames()[i], static_cast<s32>(mIcons[i]));
}

void CGUISkin::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions*) {
  for (s32 i = 0; i < EGDC_COUNT; ++i) mColors[i] = in->getAttributeAsColor(getSkinColorNames()[i]);
  for (s32 i = 0; i < EGDS_COUNT; ++i) mSizes[i] = in->getAttributeAsInt(getSkinSizeNames()[i]);
  for (s32 i = 0; i < EGDT_COUNT; ++i) mTexts[i] = in->getAttributeAsStringW(getSkinTextNames()[i]);
  // Icons are stored as signed numbers, and the cast back restores the original unsigned value,
  // even one above 2147483647.
  for (s32 i = 0; i < EGDI_COUNT; ++i)
    mIcons[i] = static_cast<u32>(in->getAttributeAsInt(getSkinIconNames()[i]));
}

}  // namespace orvane::gui
