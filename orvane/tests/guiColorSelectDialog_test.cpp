// The colour-select dialog on the recording driver: its place and parts,
// the rows' scroll bars writing their values, OK, Cancel and close, the
// drag that stays inside the parent, a disabled dialog, its title, the hue
// ring's pixels and the ring texture that later dialogs reuse; and the HSL
// colour that paints the ring.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "gui/CGUIColorSelectDialog.h"
#include "guiEnvironmentTestSupport.h"
#include "guiMenuTestSupport.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/gui/IGUIStaticText.h"
#include "orvane/video/CTextureManager.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using Point = core::position2d<s32>;
using test::mouseEvent;

// Fixture that opens dialogs inside an 800 x 600 probe parent and drives them in two ways: mouse
// input goes through the environment, while some events are handed directly to the dialog so that
// its answer can be checked. What the dialog reports is read from the parent's record of GUI
// events.
class GUIColorSelectDialogTest : public ::testing::Test {
 protected:
  // Gives the tests the same clock value to start from. The world member already exists by then,
  // but no dialog has been opened.
  GUIColorSelectDialogTest() { os::setTime(20000); }

  // Opens a dialog that is not modal, so it sits directly in the parent. The cast gives access to
  // the rows, the ring and the drag state, and holds as long as the environment creates this
  // class. The result is a counted pointer, so the object outlives its removal from the parent.
  boost::intrusive_ptr<CGUIColorSelectDialog> open(const wchar_t* title = L"Colour") {
    return static_cast<CGUIColorSelectDialog*>(
        mWorld.Environment->addColorSelectDialog(title, false, mParent.get()).get());
  }
  void send(const tbx::CoreEvent& event) { mWorld.Environment->OnEvent(event); }
  void mouse(u16 type, const Point& p) {
    // A move carries button -1, a press or release button 0. The coordinates are narrowed to 16
    // bits, so a point has to fit that range.
    send(mouseEvent(type, type == tbx::IET_MOUSE_MOVED ? -1 : 0, static_cast<s16>(p.X), static_cast<s16>(p.Y)));
  }
  void click(const IGUIButtonPtr& button) {
    // The centre is taken once, before any event is sent, because the click may remove the dialog
    // together with the button.
    const Point p = button->getAbsoluteRect().getCenter();
    mouse(tbx::IET_MOUSE_MOVED, p);
    mouse(tbx::IET_MOUSE_BTN_DOWN, p);
    mouse(tbx::IET_MOUSE_BTN_UP, p);
  }
  // The dialog hears that the row's scroll bar moved.
  static bool scrolled(CGUIColorSelectDialog& dialog, IGUIElement* bar) {
    GUIEvent event;
    event.setCaller(bar);
    event.Kind = EGEK_SCROLL_BAR_CHANGED;
    // Bypasses the environment, so the caller sees whether the dialog itself consumed the event.
    return dialog.OnEvent(event);
  }
  // Counts over the whole test, so a test with several rounds has to compare with the count taken
  // before each one.
  int sent(s32 kind) const {
    int n = 0;
    for (const s32 k : mParent->guiKinds()) n += k == kind;
    return n;
  }

  test::GUIEnvironmentWorld mWorld;
  test::CProbePtr mParent = mWorld.probe(Rect(0, 0, 800, 600));
};

TEST_F(GUIColorSelectDialogTest, InEightHundredBySixHundredItSitsCentredWithItsButtonsAndSevenRows) {
  const auto dialog = open();
  // The dialog is 350 x 300: (800 - 350) / 2 = 225 and (600 - 300) / 2 = 150.
  EXPECT_EQ(dialog->getAbsoluteRect(), Rect(225, 150, 575, 450));
  EXPECT_EQ(dialog->getType(), EGUIET_COLOR_SELECT_DIALOG);
  EXPECT_STREQ(dialog->getTypeName(), "colorSelectDialog");
  EXPECT_STREQ(dialog->getText(), L"Colour");

  const IGUISkinPtr skin = mWorld.Environment->getSkin();
  const s32 B = skin->getSize(EGDS_WINDOW_BUTTON_WIDTH);
  // Right edge 4 in from the dialog's width of 350, top edge 3 down, and as wide and high as the
  // skin's button size.
  EXPECT_EQ(dialog->getCloseButton()->getRelativeRect(), Rect(350 - B - 4, 3, 346, 3 + B));
  EXPECT_STREQ(dialog->getCloseButton()->getToolTipText().c_str(), skin->getDefaultText(EGDT_WINDOW_CLOSE));
  EXPECT_EQ(dialog->getOkButton()->getRelativeRect(), Rect(270, 30, 340, 50));
  EXPECT_STREQ(dialog->getOkButton()->getText(), skin->getDefaultText(EGDT_MSG_BOX_OK));
  EXPECT_EQ(dialog->getCancelButton()->getRelativeRect(), Rect(270, 55, 340, 75));
  EXPECT_STREQ(dialog->getCancelButton()->getText(), skin->getDefaultText(EGDT_MSG_BOX_CANCEL));
  const auto& children = dialog->getChildren();
  ASSERT_GE(children.size(), 2u);
  EXPECT_EQ(children[children.size() - 2], dialog->getCancelButton()) << "Cancel, then OK, in front";
  EXPECT_EQ(children.back(), dialog->getOkButton());
  for (const IGUIElementPtr& child : children) EXPECT_TRUE(child->isSubElement());

  // The row template: label, unit, x, y and the value's range.
  struct SRowCase {
    const wchar_t* Label;
    const wchar_t* Unit;
    s32 X, Y, High;
  };
  const SRowCase rows[] = {{L"A:", nullptr, 20, 165, 255},    {L"R:", nullptr, 20, 205, 255},
                           {L"G:", nullptr, 20, 230, 255},    {L"B:", nullptr, 20, 255, 255},
                           {L"H:", L"\u00B0", 180, 205, 360}, {L"S:", L"%", 180, 230, 100},
                           {L"L:", L"%", 180, 255, 100}};
  ASSERT_EQ(dialog->getRows().size(), 7u);
  // Finds a static text by its exact place. The fallback string lets the same comparison also
  // prove that a row has no unit text.
  const auto textAt = [&](const Rect& r) -> std::wstring {
    for (const IGUIElementPtr& child : children)
      if (child->getType() == EGUIET_STATIC_TEXT && child->getRelativeRect() == r) return child->getText();
    return L"(none)";
  };
  // The order of the rows matters, as other tests pick them by index: 1 is red, 2 green and 4 hue.
  for (size_t i = 0; i < 7; ++i) {
    const SRowCase& c = rows[i];
    const CGUIColorSelectDialog::SRow& row = dialog->getRows()[i];
    EXPECT_EQ(textAt(Rect(c.X, c.Y, c.X + 15, c.Y + 20)), c.Label);
    EXPECT_EQ(textAt(Rect(c.X + 52, c.Y, c.X + 67, c.Y + 20)), c.Unit ? c.Unit : L"(none)") << c.Label;
    // All parts are offsets from the row's corner. For red at (20, 205) the edit box is (35, 205,
    // 70, 225) and the scroll bar (90, 209, 150, 221).
    EXPECT_EQ(row.Edit->getRelativeRect(), Rect(c.X + 15, c.Y, c.X + 50, c.Y + 20)) << c.Label;
    EXPECT_STREQ(row.Edit->getText(), L"0");
    EXPECT_EQ(row.Scroll->getRelativeRect(), Rect(c.X + 70, c.Y + 4, c.X + 130, c.Y + 16)) << c.Label;
    EXPECT_EQ(row.Scroll->getMax(), c.High) << c.Label;
    EXPECT_EQ(row.Scroll->getSmallStep(), 1);
  }
  ASSERT_TRUE(dialog->getRingImage());
  EXPECT_EQ(dialog->getRingImage()->getRelativeRect(), Rect(20, 20, 148, 148));
}

TEST_F(GUIColorSelectDialogTest, AScrollBarWritesItsRowsValueAndHueRunsToThreeHundredSixty) {
  const auto dialog = open();
  const CGUIColorSelectDialog::SRow& red = dialog->getRows()[1];
  red.Scroll->setPos(200);
  EXPECT_TRUE(scrolled(*dialog, red.Scroll.get()));
  EXPECT_STREQ(red.Edit->getText(), L"200");
  EXPECT_STREQ(dialog->getRows()[2].Edit->getText(), L"0") << "the other rows keep theirs";

  const CGUIColorSelectDialog::SRow& hue = dialog->getRows()[4];
  // 400 is above the row's maximum of 360, so the value written is that maximum.
  hue.Scroll->setPos(400);
  EXPECT_TRUE(scrolled(*dialog, hue.Scroll.get()));
  EXPECT_STREQ(hue.Edit->getText(), L"360");

  // A bar that is none of the rows': consumed, nothing written.
  const IGUIElementPtr stranger = mWorld.probe(Rect(0, 0, 5, 5));
  EXPECT_TRUE(scrolled(*dialog, stranger.get()));
  EXPECT_STREQ(red.Edit->getText(), L"200");
  EXPECT_EQ(sent(EGEK_SCROLL_BAR_CHANGED), 0) << "the parent hears nothing of it";
}

TEST_F(GUIColorSelectDialogTest, OkSendsSelectedAndCancelOrCloseSendCancelledThenTheDialogIsGone) {
  struct SCase {
    const char* Button;
    s32 Kind;
  };
  for (const SCase c : {SCase{"ok", EGEK_DIALOG_ACCEPTED}, SCase{"cancel", EGEK_DIALOG_CANCELLED},
                        SCase{"close", EGEK_DIALOG_CANCELLED}}) {
    // The parent's record runs on through all three rounds, so the counts are taken anew before
    // each dialog opens.
    const int accepted = sent(EGEK_DIALOG_ACCEPTED), cancelled = sent(EGEK_DIALOG_CANCELLED);
    const auto dialog = open();
    const std::string which = c.Button;
    click(which == "ok" ? dialog->getOkButton() : which == "cancel" ? dialog->getCancelButton()
                                                                    : dialog->getCloseButton());
    EXPECT_EQ(sent(EGEK_DIALOG_ACCEPTED), accepted + (c.Kind == EGEK_DIALOG_ACCEPTED ? 1 : 0)) << c.Button;
    EXPECT_EQ(sent(EGEK_DIALOG_CANCELLED), cancelled + (c.Kind == EGEK_DIALOG_CANCELLED ? 1 : 0)) << c.Button;
    // The local pointer keeps the dialog alive after it has left the parent, which is why it can
    // still be asked.
    EXPECT_EQ(dialog->getParent(), nullptr) << c.Button << " removes it";
  }
  EXPECT_TRUE(mParent->getChildren().empty());
}

TEST_F(GUIColorSelectDialogTest, AModalDialogSitsOnAScreenUnderTheRoot) {
  // No parent is passed, so the dialog belongs under the root. Being modal puts a screen element
  // between the two.
  const IGUIColorSelectDialogPtr dialog = mWorld.Environment->addColorSelectDialog(L"Colour", true);
  ASSERT_TRUE(dialog);
  ASSERT_EQ(dialog->getParent()->getType(), EGUIET_MODAL_SCREEN);
  EXPECT_EQ(dialog->getParent()->getParent(), mWorld.Environment.get());
  // (640 - 350) / 2 = 145 and (480 - 300) / 2 = 90.
  EXPECT_EQ(dialog->getAbsoluteRect(), Rect(145, 90, 495, 390)) << "centred in 640 x 480";
}

TEST_F(GUIColorSelectDialogTest, DraggingMovesItAndAPointerOutsideTheParentLessOnePixelLeavesItPut) {
  const auto dialog = open();
  // A point on the dialog's own surface, 10 below its top and well left of the close button, so
  // the press reaches the dialog and not a child.
  const Point grip(300, 160);
  mouse(tbx::IET_MOUSE_MOVED, grip);
  mouse(tbx::IET_MOUSE_BTN_DOWN, grip);
  EXPECT_TRUE(dialog->isDragging());
  EXPECT_TRUE(mWorld.Environment->hasFocus(dialog.get()));
  mouse(tbx::IET_MOUSE_MOVED, Point(330, 180));
  // The pointer went from (300, 160) to (330, 180), so every edge shifts by (30, 20).
  EXPECT_EQ(dialog->getAbsoluteRect(), Rect(255, 170, 605, 470));
  // The parent is (0, 0) to (800, 600): 0 and 800 are outside its inner
  // edge, 1 and 799 inside.
  struct SStep {
    Point At;
    bool Moves;
  };
  // The four refused points must also leave the remembered drag position alone. The last step is
  // therefore measured from (330, 180), the last accepted point, and not from (400, 0).
  for (const SStep step : {SStep{Point(0, 300), false}, SStep{Point(400, 600), false}, SStep{Point(800, 300), false},
                           SStep{Point(400, 0), false}, SStep{Point(1, 180), true}}) {
    const Rect before = dialog->getAbsoluteRect();
    mouse(tbx::IET_MOUSE_MOVED, step.At);
    EXPECT_EQ(dialog->getAbsoluteRect() != before, step.Moves) << step.At.X << ", " << step.At.Y;
  }
  // 1 - 330 = -329, so the left edge goes from 255 to -74 and the right from 605 to 276. The
  // height is unchanged because y stayed at 180. It is the pointer that has to stay inside the
  // parent; the dialog may stick out.
  EXPECT_EQ(dialog->getAbsoluteRect(), Rect(-74, 170, 276, 470)) << "moved by 1 - 330";
  mouse(tbx::IET_MOUSE_BTN_UP, Point(1, 180));
  EXPECT_FALSE(dialog->isDragging());
  EXPECT_FALSE(mWorld.Environment->hasFocus(dialog.get())) << "the release gives the focus away";
  // With the drag over, a move well inside the parent no longer shifts the dialog.
  mouse(tbx::IET_MOUSE_MOVED, Point(100, 100));
  EXPECT_EQ(dialog->getAbsoluteRect(), Rect(-74, 170, 276, 470));
}

TEST_F(GUIColorSelectDialogTest, LosingTheFocusEndsADrag) {
  const auto dialog = open();
  mouse(tbx::IET_MOUSE_BTN_DOWN, Point(300, 160));
  ASSERT_TRUE(dialog->isDragging());
  // The button is still down here; the loss of focus alone has to end the drag.
  mWorld.Environment->setFocus(mParent.get());
  EXPECT_FALSE(dialog->isDragging());
}

TEST_F(GUIColorSelectDialogTest, ADisabledDialogPassesMouseEventsToItsParent) {
  const auto dialog = open();
  dialog->setEnabled(false);
  // Makes the probe answer true, so the true returned by the dialog below can be recognised as the
  // parent's answer passed on.
  mParent->HandlesInput = true;
  const size_t before = mParent->inputs().size();
  // Sent directly to the dialog, since the return value is what shows the forwarding.
  EXPECT_TRUE(dialog->OnEvent(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, 300, 160))) << "the parent's answer";
  dialog->OnEvent(mouseEvent(tbx::IET_MOUSE_MOVED, -1, 350, 200));
  dialog->OnEvent(mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, 350, 200));
  // The press, the move and the release each arrived at the parent once.
  EXPECT_EQ(mParent->inputs().size(), before + 3);
  EXPECT_FALSE(dialog->isDragging());
  EXPECT_EQ(dialog->getAbsoluteRect(), Rect(225, 150, 575, 450));
}

TEST_F(GUIColorSelectDialogTest, TheTitleIsDrawnInTheActiveCaptionColourAndAHiddenDialogDrawsNothing) {
  test::CMeasuredFontPtr font(new test::CMeasuredFont(14));
  const IGUISkinPtr skin = mWorld.Environment->getSkin();
  // The font is set in the skin before the dialog draws, so the title ends up in this font's
  // record.
  skin->setFont(font, EGDF_WINDOW);
  const auto dialog = open(L"Harbour light");
  dialog->draw();
  const auto titles = font->drawsOf(L"Harbour light");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0].Color, skin->getColor(EGDC_ACTIVE_CAPTION));
  EXPECT_TRUE(titles[0].VCenter);
  // The skin's title bar of the dialog, 2 in from its left and clear of the
  // close button on its right.
  const Rect bar = skin->drawWindowBackground(dialog.get(), true, skin->getColor(EGDC_ACTIVE_BORDER),
                                              dialog->getAbsoluteRect(), &dialog->getAbsoluteClippingRect());
  // The bar was obtained by drawing the window background once more, with the same rectangle and
  // clipping the dialog is expected to use. That adds to the driver's records, which are cleared
  // before the hidden draw below.
  EXPECT_EQ(titles[0].Position.UpperLeftCorner.X, bar.UpperLeftCorner.X + 2);
  // The title stops 5 short of the space the close button takes, so a long one does not run under
  // it.
  EXPECT_EQ(titles[0].Position.LowerRightCorner.X,
            bar.LowerRightCorner.X - skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) - 5);
  EXPECT_EQ(titles[0].Position.UpperLeftCorner.Y, bar.UpperLeftCorner.Y);

  dialog->setVisible(false);
  font->Draws.clear();
  mWorld.Driver->Rectangles.clear();
  mWorld.Driver->Textures.clear();
  dialog->draw();
  EXPECT_TRUE(font->Draws.empty());
  EXPECT_TRUE(mWorld.Driver->Rectangles.empty());
  EXPECT_TRUE(mWorld.Driver->Textures.empty());
}

// The pixel of the painted ring at an offset from its centre, (64, 64) in
// a ring of 128 (radius R = 128 / 2 - 4 = 60).
video::SColor ringPixel(const video::CImagePtr& ring, s32 dx, s32 dy) {
  // The offsets have to stay between -64 and 63. A negative sum would wrap to a huge index in the
  // unsigned cast.
  return ring->getPixel(static_cast<u32>(64 + dx), static_cast<u32>(64 + dy));
}

// The alpha the ring's text gives at t, the distance over the radius.
u32 ringAlpha(double t) {
  // Rises from 0 at t 0.5 to 255 at 0.55, hence the slope 255 / 0.05 = 5100. For the offset (22,
  // 22) t is about 0.5185, which gives 94. Below 0.5 the value would be negative and must not be
  // cast, so callers pass offsets on the ring.
  if (t <= 0.55) return static_cast<u32>((t - 0.5) * 5100);
  // The fade is truncated before it is subtracted, so the result rounds up. At (41, 41) t is about
  // 0.9664: 83 is taken off and 172 remains.
  if (t >= 0.95) return 255 - static_cast<u32>((t - 0.95) * 5100);
  return 255;
}

TEST_F(GUIColorSelectDialogTest, TheRingIsTransparentInsideHalfItsRadiusOpaqueFromFiftyFiveHundredthsAndFadesBeyond) {
  const video::CImagePtr ring = CGUIColorSelectDialog::paintColorRing(core::dimension2du(128, 128), 1);
  ASSERT_EQ(ring->getWidth(), 128u);
  ASSERT_EQ(ring->getHeight(), 128u);
  const video::SColor fill(0, 128, 128, 128);
  EXPECT_EQ(ring->getPixel(0, 0), fill) << "outside the ring";
  EXPECT_EQ(ringPixel(ring, 0, 0), fill) << "the centre";
  EXPECT_EQ(ringPixel(ring, 21, 21), fill) << "t 0.495";
  // The inner edge compares just the alpha, since the ramp starts from 0 there.
  EXPECT_EQ(ringPixel(ring, 30, 0).getAlpha(), 0u) << "exactly half the radius";
  // Offsets off the axes, where t x 5100 is far from a whole number.
  struct SPixel {
    s32 Dx, Dy;
  };
  // The points cover the rising edge, the opaque band and the fade on different sides of the
  // centre. (40, 40) has t 0.943 and is opaque, while (30, -50) has t 0.972 and gives 255 - 111 =
  // 144.
  for (const SPixel p : {SPixel{22, 22}, SPixel{-23, 22}, SPixel{33, 0}, SPixel{40, 40}, SPixel{-41, -41},
                         SPixel{10, -58}, SPixel{30, -50}}) {
    const double t = std::sqrt(double(p.Dx * p.Dx + p.Dy * p.Dy)) / 60.0;
    EXPECT_EQ(ringPixel(ring, p.Dx, p.Dy).getAlpha(), ringAlpha(t)) << p.Dx << ", " << p.Dy << " at t " << t;
  }
  EXPECT_EQ(ringPixel(ring, 0, -45).getAlpha(), 255u) << "t 0.75";
  EXPECT_LT(ringPixel(ring, 41, 41).getAlpha(), 255u) << "t 0.966 fades";
  // The hue: the angle less a quarter turn, at full saturation and half
  // luminance: red above the centre, 90 degrees to the right, 270 to the
  // left (y runs down).
  struct SHue {
    s32 Dx, Dy;
    u32 R, G, B;
  };
  // All three points lie 45 from the centre, at t 0.75, in the opaque band. The 127 is half of
  // 255, truncated.
  for (const SHue h : {SHue{0, -45, 255, 0, 0}, SHue{45, 0, 127, 255, 0}, SHue{-45, 0, 127, 0, 255}}) {
    const video::SColor c = ringPixel(ring, h.Dx, h.Dy);
    EXPECT_EQ(c.getRed(), h.R) << h.Dx << ", " << h.Dy;
    EXPECT_EQ(c.getGreen(), h.G) << h.Dx << ", " << h.Dy;
    EXPECT_EQ(c.getBlue(), h.B) << h.Dx << ", " << h.Dy;
  }
  // Painted larger and scaled down: the requested size, the same hues.
  const video::CImagePtr fine = CGUIColorSelectDialog::paintColorRing(core::dimension2du(128, 128), 2);
  ASSERT_EQ(fine->getWidth(), 128u);
  // Loose bounds here, because scaling down mixes neighbouring pixels and the exact channel values
  // no longer hold.
  EXPECT_GT(ringPixel(fine, 0, -45).getRed(), 200u);
  EXPECT_LT(ringPixel(fine, 0, -45).getGreen(), 60u);
  EXPECT_EQ(fine->getPixel(0, 0).getAlpha(), 0u);
}

TEST_F(GUIColorSelectDialogTest, TheFirstDialogPaintsTheRingTextureAndASecondReusesIt) {
  video::CTextureManager* textures = mWorld.Driver->getTextureManager();
  ASSERT_NE(textures, nullptr);
  // The name must be free at the start, otherwise the first dialog would show the existing texture
  // and paint nothing.
  ASSERT_FALSE(textures->getTexture("#colorring"));
  const bool mipmaps = mWorld.Driver->getOption(video::EVDO_TEXTURE_MIPMAPS);
  const auto first = open();
  ASSERT_TRUE(first->getRingTexture());
  EXPECT_EQ(textures->getTexture("#colorring"), first->getRingTexture());
  EXPECT_EQ(first->getRingTexture()->getWidth(), 128u);
  EXPECT_EQ(mWorld.Driver->getOption(video::EVDO_TEXTURE_MIPMAPS), mipmaps) << "the driver's flag is restored";
  // The id is compared after the second dialog opens; the same id shows that the name was not
  // registered again.
  const u16 id = textures->getTextureId("#colorring");
  const auto second = open();
  EXPECT_EQ(second->getRingTexture(), first->getRingTexture());
  EXPECT_EQ(textures->getTextureId("#colorring"), id);
}

TEST_F(GUIColorSelectDialogTest, ATextureAlreadyNamedColorRingIsShownAsItIs) {
  video::CImagePtr small = new video::CImage(video::EPF_A8R8G8B8, 4, 4);
  // Added before any dialog opens, so the lookup by name finds it and no ring is painted.
  const video::ITexturePtr given = mWorld.Driver->getTextureManager()->addTexture("#colorring", small);
  ASSERT_TRUE(given);
  const auto dialog = open();
  EXPECT_EQ(dialog->getRingTexture(), given);
  // The image takes its size from the texture, so a 4 x 4 one ends at 20 + 4 = 24 rather than at
  // 148.
  EXPECT_EQ(dialog->getRingImage()->getRelativeRect(), Rect(20, 20, 24, 24));
}

// ---- the HSL colour ----

TEST(ColorHSL, HueSaturationAndLuminanceGiveTheTruncatedChannelsAndKeepTheAlpha) {
  // Hues are in radians, so a quarter turn is 90 degrees and 6.2831853 in the table is a full
  // turn. As an example of the truncation, saturation 0.5 and luminance 0.25 give red 0.25 x 255 =
  // 63.75, stored as 63, and green 0.375 x 255 = 95.6, stored as 95.
  const f32 quarter = 3.14159265f / 2.0f;
  struct SCase {
    f32 Hue, Saturation, Luminance;
    u32 R, G, B;
  };
  // m2 = L + L S (L up to 0.5) or L + S - L S, m1 = 2 L - m2; at 90
  // degrees red is halfway down from m2 (at 210), green m2, blue m1.
  const SCase cases[] = {
      {0.0f, 0.0f, 0.5f, 127, 127, 127},         // grey: L x 255
      {1.0f, 0.0f, 1.0f, 255, 255, 255},         //
      {quarter, 1.0f, 0.5f, 127, 255, 0},        // m1 0, m2 1
      {quarter, 0.5f, 0.25f, 63, 95, 31},        // m1 0.125, m2 0.375
      {quarter, 0.5f, 0.75f, 191, 223, 159},     // m1 0.625, m2 0.875
      {quarter + 6.2831853f, 0.5f, 0.25f, 63, 95, 31},  // a turn further
      {quarter - 6.2831853f, 0.5f, 0.25f, 63, 95, 31},  // a turn back
  };
  for (const SCase& c : cases) {
    // Starts from channels that match none of the expected values, so one left unwritten would
    // show. The unusual alpha of 77 proves that the conversion keeps it.
    video::SColor colour(77, 1, 2, 3);
    video::SColorHSL(c.Hue, c.Saturation, c.Luminance).toRGB(colour);
    EXPECT_EQ(colour.getRed(), c.R) << c.Hue << " " << c.Saturation << " " << c.Luminance;
    EXPECT_EQ(colour.getGreen(), c.G) << c.Hue << " " << c.Saturation << " " << c.Luminance;
    EXPECT_EQ(colour.getBlue(), c.B) << c.Hue << " " << c.Saturation << " " << c.Luminance;
    EXPECT_EQ(colour.getAlpha(), 77u);
  }
}

TEST(ColorHSL, HuesThatAreNotFiniteOrFarOffEnd) {
  // The point is that the call returns at all. At 1.0e30 neighbouring floats lie far more than a
  // turn apart, so taking off one turn at a time would leave the hue unchanged and go on for ever.
  // The channels of these results are not checked here.
  for (const f32 hue : {INFINITY, -INFINITY, NAN, 1.0e30f, -1.0e30f}) {
    video::SColor colour(255, 0, 0, 0);
    video::SColorHSL(hue, 1.0f, 0.5f).toRGB(colour);
    EXPECT_EQ(colour.getAlpha(), 255u) << hue;
  }
  video::SColor fromInfinity, fromZero;
  video::SColorHSL(INFINITY, 1.0f, 0.5f).toRGB(fromInfinity);
  video::SColorHSL(0.0f, 1.0f, 0.5f).toRGB(fromZero);
  EXPECT_EQ(fromInfinity, fromZero) << "counts as hue 0";
}

}  // namespace
}  // namespace orvane::gui
