// The modal screen and the message box on the recording driver: covering
// the root, keeping the focus, the blinking frame on a driven clock, the
// box's layout from the skin's sizes and its answers by button and key.
#include <algorithm>
#include <cwchar>

#include <gtest/gtest.h>

#include "gui/CGUIMessageBox.h"
#include "gui/CGUIModalScreen.h"
#include "guiEnvironmentTestSupport.h"
#include "orvane/io/CAttributes.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using test::CProbePtr;
using test::GUIEnvironmentWorld;
using test::keyEvent;
using test::mouseEvent;

// Counts repeats instead of only finding the kind, so a test can tell one answer from none or from
// two posted by the same click.
int modalCountKind(const CProbePtr& probe, s32 kind) {
  const std::vector<s32> kinds = probe->guiKinds();
  return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind));
}

TEST(GUIModalScreen, CoversTheRootAndFollowsItsSize) {
  GUIEnvironmentWorld world;
  IGUIElementPtr screen = world.Environment->addModalScreen(nullptr);
  EXPECT_EQ(screen->getAbsoluteRect(), Rect(0, 0, 640, 480));
  // The driver's new size is expected on the screen after a whole draw of the environment; the
  // test does not promise the new rectangle any earlier.
  world.Driver->onResize(core::dimension2d<s32>(800, 600));
  world.Environment->drawAll();
  EXPECT_EQ(screen->getAbsoluteRect(), Rect(0, 0, 800, 600));
}

TEST(GUIModalScreen, AnAddedChildGetsTheFocusAndRemovingTheLastChildRemovesTheScreen) {
  GUIEnvironmentWorld world;
  IGUIElementPtr screen = world.Environment->addModalScreen(nullptr);
  CProbePtr first = world.probe(Rect(10, 10, 50, 50), screen.get());
  EXPECT_EQ(world.Environment->getFocus(), first);
  CProbePtr second = world.probe(Rect(60, 10, 90, 50), screen.get());
  EXPECT_EQ(world.Environment->getFocus(), second);
  // The second child is still there, so the screen must stay; only the removal that leaves it
  // empty may take it away.
  first->remove();
  EXPECT_EQ(screen->getParent(), world.Environment.get());
  second->remove();
  // The test's own pointer keeps the screen alive after it leaves the tree, so its parent can
  // still be read.
  EXPECT_EQ(screen->getParent(), nullptr);
  EXPECT_TRUE(world.Environment->getChildren().empty());
}

TEST(GUIModalScreen, AClickOutsideTheChildrenKeepsTheFocusAndBlinksAFrameFor300Ms) {
  GUIEnvironmentWorld world;
  // Made before the screen and as large as the root, so a click at 400, 400 would land here if the
  // screen let it through.
  CProbePtr behind = world.probe(Rect(0, 0, 640, 480));
  IGUIElementPtr screen = world.Environment->addModalScreen(nullptr);
  CProbePtr child = world.probe(Rect(100, 100, 200, 150), screen.get());
  ASSERT_EQ(world.Environment->getFocus(), child);
  const video::SColor frame = world.Environment->getSkin()->getColor(EGDC_3D_HIGH_LIGHT);

  // The clock starts at 7000 because 7000 / 70 = 100 is even: the blink begins in its hidden phase
  // and the frame first shows at 7070.
  os::setTime(7000);
  world.Environment->OnEvent(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, 400, 400));
  world.Environment->OnEvent(mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, 400, 400));
  EXPECT_EQ(world.Environment->getFocus(), child);
  EXPECT_TRUE(behind->inputs().empty()) << "nothing behind the screen hears the click";

  // Frames at time t: the grown rectangle shows while t - 7000 < 300 and t / 70 is odd.
  const auto framed = [&](u32 t) {
    // The time is set before the draw and the old record dropped, so the answer depends on this
    // one draw at this one time.
    os::setTime(t);
    world.Driver->Rectangles.clear();
    screen->draw();
    return std::any_of(world.Driver->Rectangles.begin(), world.Driver->Rectangles.end(), [&](const auto& r) {
      // The child's rectangle 100, 100, 200, 150 grown by one pixel on every side. Only the first
      // corner's colour is compared.
      return r.Position == Rect(99, 99, 201, 151) && r.Colors[0].color == frame.color;
    });
  };
  // The times sit on the edges of the phases. 7069 / 70 is 100 and hidden, 7070 and 7139 give 101
  // and show, 7140 gives 102 and is hidden again. 7350 gives 105, which is odd, but 350 ms have
  // passed, so only the time limit hides the frame there.
  const u32 times[] = {7000, 7069, 7070, 7139, 7140, 7210, 7280, 7299, 7350, 7420};
  for (const u32 t : times) {
    const bool expected = t - 7000 < 300 && (t / 70) % 2 == 1;
    EXPECT_EQ(framed(t), expected) << "at " << t;
  }
}

TEST(GUIModalScreen, WritesNoAttributes) {
  GUIEnvironmentWorld world;
  IGUIElementPtr screen = world.Environment->addModalScreen(nullptr);
  boost::intrusive_ptr<io::CAttributes> out(new io::CAttributes());
  // The collection starts empty, so a count of 0 also shows that the screen adds nothing of what
  // it has in common with other elements.
  screen->serializeAttributes(out.get());
  EXPECT_EQ(out->getAttributeCount(), 0u);
}

// Every character 8 pixels wide and every line 16 high.
class CSixteenPixelFont : public IGUIFont {
 public:
  void draw(const wchar_t*, const core::rect<s32>&, video::SColor, bool, bool, const core::rect<s32>*) override {}
  // The text must not be null, since wcslen reads it straight away. "Saved" measures 5 x 8 = 40 by
  // 16.
  core::dimension2d<u32> getDimension(const wchar_t* text) const override {
    return core::dimension2d<u32>(8 * static_cast<u32>(std::wcslen(text)), 16);
  }
  s32 getCharacterIndexAt(const wchar_t*, s32) const override { return -1; }
};

class GUIMessageBoxTest : public ::testing::Test {
 protected:
  // The font is set before a test makes its box, because the height of the message text, and with
  // it the box's layout, comes from the font.
  GUIMessageBoxTest() { mWorld.Environment->getSkin()->setFont(new CSixteenPixelFont(), EGDF_DEFAULT); }

  GUIEnvironmentWorld mWorld;
  // Must stay declared after mWorld: members are initialised in the order of declaration, and this
  // one calls into the world. It starts at 0, 0, so positions relative to it are also screen
  // positions.
  CProbePtr mParent = mWorld.probe(Rect(0, 0, 640, 480));

  // The box is not modal, so it hangs directly under mParent, whose record then holds its answers.
  // The returned pointer keeps the box alive after an answer has taken it out of the tree, which
  // lets tests look at its parent afterwards.
  boost::intrusive_ptr<CGUIMessageBox> box(s32 flags, const wchar_t* text = L"Saved") {
    return static_cast<CGUIMessageBox*>(
        mWorld.Environment->addMessageBox(L"Lanthorn", text, false, flags, mParent.get()).get());
  }
  void key(u16 type, s32 code) { mWorld.Environment->OnEvent(keyEvent(type, code)); }
  int answers(s32 kind) const { return modalCountKind(mParent, kind); }
};

TEST_F(GUIMessageBoxTest, AOneLineMessageOf16PixelsMakesTheBox108HighAndCentred) {
  const auto b = box(EMBF_OK);
  // Checked first, since the height of 108 holds only for a text of 16 pixels.
  ASSERT_EQ(b->getStaticText()->getTextHeight(), 16);
  EXPECT_EQ(b->getRelativeRect().getHeight(), 108);
  EXPECT_EQ(b->getRelativeRect().UpperLeftCorner.Y, (480 - 108) / 2);
  EXPECT_EQ(b->getType(), EGUIET_MESSAGE_BOX);
  EXPECT_STREQ(b->getTypeName(), "messageBox");
}

TEST_F(GUIMessageBoxTest, OkAndCancelInABox500WideSitAt155And250AndOkGetsTheFocus) {
  const auto b = box(EMBF_OK | EMBF_CANCEL);
  ASSERT_EQ(b->getRelativeRect().getWidth(), 500);
  // The positions fit two buttons of 80 pixels with 15 after each: 2 x 95 = 190, (500 - 190) / 2 =
  // 155, and 155 + 95 = 250.
  EXPECT_EQ(b->getOkButton()->getRelativeRect().UpperLeftCorner.X, 155);
  EXPECT_EQ(b->getCancelButton()->getRelativeRect().UpperLeftCorner.X, 250);
  EXPECT_EQ(b->getOkButton()->getRelativeRect().getSize(), core::dimension2d<s32>(80, 30));
  EXPECT_FALSE(b->getYesButton());
  EXPECT_EQ(mWorld.Environment->getFocus(), b->getOkButton());
  EXPECT_STREQ(b->getOkButton()->getText(), L"OK");
  EXPECT_STREQ(b->getCancelButton()->getText(), L"Cancel");
}

TEST_F(GUIMessageBoxTest, WithFlagsZeroEscapePressesTheCloseButtonAndItsReleaseAnswersCancel) {
  const auto b = box(0);
  mWorld.Environment->setFocus(b.get());
  key(tbx::IET_KEY_PRESSED, 52);
  // The press only pushes the button in; the answer and the removal wait for the release of the
  // same key.
  EXPECT_TRUE(b->getCloseButton()->isPressed());
  key(tbx::IET_KEY_RELEASED, 52);
  EXPECT_EQ(answers(EGEK_MESSAGEBOX_CANCEL), 1);
  EXPECT_EQ(b->getParent(), nullptr) << "answering removes the box";
}

TEST_F(GUIMessageBoxTest, TheCloseButtonAnswersCancelNotAPlainClose) {
  const auto b = box(EMBF_OK);
  const Rect r = b->getCloseButton()->getAbsoluteRect();
  const s16 x = static_cast<s16>(r.getCenter().X), y = static_cast<s16>(r.getCenter().Y);
  mWorld.Environment->OnEvent(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, x, y));
  mWorld.Environment->OnEvent(mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, x, y));
  EXPECT_EQ(answers(EGEK_MESSAGEBOX_CANCEL), 1);
  // The parent must hear one event for the click, the cancel answer, and not the closing of a
  // window as well.
  EXPECT_EQ(answers(EGEK_ELEMENT_CLOSED), 0);
  EXPECT_EQ(b->getParent(), nullptr);
}

TEST_F(GUIMessageBoxTest, YWithoutAYesButtonDoesNothingOfItsOwn) {
  // There is a No button but no Yes button, so the key has nothing to press and the box must stay
  // open.
  const auto b = box(EMBF_OK | EMBF_NO);
  mWorld.Environment->setFocus(b.get());
  key(tbx::IET_KEY_PRESSED, 34);
  key(tbx::IET_KEY_RELEASED, 34);
  EXPECT_FALSE(b->isKeyPressed());
  EXPECT_EQ(b->getParent(), mParent.get());
  EXPECT_EQ(answers(EGEK_MESSAGEBOX_YES), 0);
}

TEST_F(GUIMessageBoxTest, ReturnThenEscapeBeforeReleaseReleasesOkAndClearsPressed) {
  const auto b = box(EMBF_OK | EMBF_CANCEL);
  mWorld.Environment->setFocus(b.get());
  key(tbx::IET_KEY_PRESSED, 55);
  ASSERT_TRUE(b->getOkButton()->isPressed());
  // A second key while the first is held calls the press off: OK comes up without a click, and
  // neither of the releases that follow may answer.
  key(tbx::IET_KEY_PRESSED, 52);
  EXPECT_FALSE(b->getOkButton()->isPressed());
  EXPECT_FALSE(b->isKeyPressed());
  key(tbx::IET_KEY_RELEASED, 55);
  key(tbx::IET_KEY_RELEASED, 52);
  // Walks the answer kinds by number, which relies on YES coming before CANCEL in the enum; the
  // other way round the loop would check nothing.
  for (s32 kind = EGEK_MESSAGEBOX_YES; kind <= EGEK_MESSAGEBOX_CANCEL; ++kind) EXPECT_EQ(answers(kind), 0);
  EXPECT_EQ(b->getParent(), mParent.get());
}

TEST_F(GUIMessageBoxTest, ReturnOnTheFocusedBoxAnswersOkAndRemovesIt) {
  const auto b = box(EMBF_OK);
  mWorld.Environment->setFocus(b.get());
  key(tbx::IET_KEY_PRESSED, 55);
  key(tbx::IET_KEY_RELEASED, 55);
  EXPECT_EQ(answers(EGEK_MESSAGEBOX_OK), 1);
  EXPECT_EQ(b->getParent(), nullptr);
}

TEST_F(GUIMessageBoxTest, ReadingOnlyMessageTextRemovesAllButtons) {
  const auto b = box(EMBF_OK | EMBF_CANCEL | EMBF_YES | EMBF_NO);
  boost::intrusive_ptr<io::CAttributes> in(new io::CAttributes());
  b->serializeAttributes(in.get());
  boost::intrusive_ptr<io::CAttributes> only(new io::CAttributes());
  // This collection names no button at all, and a button that is not named counts as not wanted.
  only->addString("MessageText", L"Only this");
  only->addRect("Rect", b->getRelativeRect());
  b->deserializeAttributes(only.get());
  EXPECT_FALSE(b->getOkButton() || b->getCancelButton() || b->getYesButton() || b->getNoButton());
  EXPECT_EQ(b->getFlags(), 0);
  // Sub-elements besides the static text and the close button are gone.
  EXPECT_TRUE(in->getAttributeAsBool("NoButton"));
}

TEST_F(GUIMessageBoxTest, AModalBoxAnsweredTakesItsScreenWithIt) {
  IGUIWindowPtr b = mWorld.Environment->addMessageBox(L"Quit", L"Leave the level?", true, EMBF_OK);
  IGUIElement* screen = b->getParent();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->getType(), EGUIET_MODAL_SCREEN);
  // Drops the test's own reference, so the tree alone keeps the box and its screen alive. The
  // plain screen pointer is good only until the key release below, which removes both.
  b = nullptr;
  mWorld.Environment->setFocus(static_cast<CGUIMessageBox*>(screen->getChildren().front().get()));
  key(tbx::IET_KEY_PRESSED, 55);
  key(tbx::IET_KEY_RELEASED, 55);
  EXPECT_TRUE(mWorld.Environment->getChildren().size() == 1u) << "only the parent probe is left";
}

TEST_F(GUIMessageBoxTest, WithoutASkinTheEnvironmentMakesNoBox) {
  mWorld.Environment->setSkin(nullptr);
  EXPECT_FALSE(mWorld.Environment->addMessageBox(L"x", L"y"));
}

}  // namespace
}  // namespace orvane::gui
