// The push button and the movable window on the recording driver: clicks by
// mouse and keys, focus, images, attributes, title-bar buttons, closing and
// dragging inside the parent.
#include <algorithm>

#include <gtest/gtest.h>

#include "gui/CGUIButton.h"
#include "gui/CGUIWindow.h"
#include "guiEnvironmentTestSupport.h"
#include "orvane/io/CAttributes.h"
#include "orvane/video/CNullTexture.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using test::CProbePtr;
using test::GUIEnvironmentWorld;
using test::keyEvent;
using test::mouseEvent;

// The list is copied into a local first, so that both iterators come from one and the same vector.
int countKind(const CProbePtr& probe, s32 kind) {
  const std::vector<s32> kinds = probe->guiKinds();
  return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind));
}

// The texture matters for its size alone, from which the button works out the image rectangle and
// its centring.
video::ITexturePtr sizedTexture(video::IVideoDriver* driver, u32 width, u32 height) {
  video::STextureDesc desc;
  desc.Width = width;
  desc.Height = height;
  return new video::CNullTexture("face", driver, desc);
}

// The button's parent is a probe that records the events reaching it, and that is how clicks are
// counted. The world is declared first because the other two members are built from it, and
// members are destroyed in reverse order, so it also outlives them.
class GUIButtonTest : public ::testing::Test {
 protected:
  GUIEnvironmentWorld mWorld;
  CProbePtr mParent = mWorld.probe(Rect(0, 0, 400, 300));
  IGUIButtonPtr mButton = mWorld.Environment->addButton(Rect(10, 10, 110, 40), mParent.get(), 3, L"Go");

  // Events go in through the environment, which finds the element meant, so these tests cover the
  // routing as well as the button.
  bool send(const tbx::CoreEvent& event) { return mWorld.Environment->OnEvent(event); }
  // Press and release have separate positions so that the release can fall outside the button.
  void click(s16 downX, s16 downY, s16 upX, s16 upY) {
    send(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, downX, downY));
    send(mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, upX, upY));
  }
  int clicks() const { return countKind(mParent, EGEK_BUTTON_CLICKED); }
};

TEST_F(GUIButtonTest, APressAndReleaseInsidePostsExactlyOneClick) {
  click(50, 20, 60, 25);
  EXPECT_EQ(clicks(), 1);
  EXPECT_FALSE(mButton->isPressed());
}

TEST_F(GUIButtonTest, AReleaseOutsidePostsNoClickAndLeavesItReleased) {
  send(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, 50, 20));
  EXPECT_TRUE(mButton->isPressed());
  // The point (200, 200) is outside the button but inside its parent. The button must still hear
  // of this release, or it would stay pressed.
  send(mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, 200, 200));
  EXPECT_EQ(clicks(), 0);
  EXPECT_FALSE(mButton->isPressed());
}

TEST_F(GUIButtonTest, AFocusedButtonClickedOutsideGivesUpTheFocusAndAnswersFalse) {
  ASSERT_TRUE(mWorld.Environment->setFocus(mButton.get()));
  // The press is given straight to the button, since it lies outside and the environment could
  // hand it to another element. False tells the caller that the button did not use it.
  EXPECT_FALSE(mButton->OnEvent(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, 300, 200)));
  EXPECT_FALSE(mWorld.Environment->getFocus());
  EXPECT_FALSE(mButton->isPressed());
}

// By mouse a push button posts a click both when it goes down and when it comes up again, so two
// clicks give two events. Losing the focus does not touch the toggled state, unlike a press in
// progress, which can be cancelled.
TEST_F(GUIButtonTest, APushButtonTogglesAndPostsOnEveryClickAndKeepsItsStateOnFocusLoss) {
  mButton->setPushButton(true);
  click(50, 20, 50, 20);
  EXPECT_TRUE(mButton->isPressed());
  EXPECT_EQ(clicks(), 1);
  mWorld.Environment->removeFocus(mButton.get());
  EXPECT_TRUE(mButton->isPressed());
  click(50, 20, 50, 20);
  EXPECT_FALSE(mButton->isPressed());
  EXPECT_EQ(clicks(), 2);
}

// Keys holds pairs of event type and key code, sent in order. PressedAfter is the state once all
// of them have been handled.
struct SKeyCase {
  const char* Name;
  bool Push;
  std::vector<std::pair<u16, s32>> Keys;
  int Clicks;
  bool PressedAfter;
};

class GUIButtonKeys : public GUIButtonTest, public ::testing::WithParamInterface<SKeyCase> {};

TEST_P(GUIButtonKeys, PostOnTheReleaseOfAnActivationKey) {
  const SKeyCase& c = GetParam();
  mButton->setPushButton(c.Push);
  // Key events carry no position and go to the focused element, so without this line the button
  // would not get them.
  mWorld.Environment->setFocus(mButton.get());
  for (const auto& [type, key] : c.Keys) send(keyEvent(type, key));
  EXPECT_EQ(clicks(), c.Clicks);
  EXPECT_EQ(mButton->isPressed(), c.PressedAfter);
}

constexpr u16 KDOWN = tbx::IET_KEY_PRESSED, KUP = tbx::IET_KEY_RELEASED;
// Key 52 takes back the press made with 73, so the release that follows finds nothing to finish.
// For a push button, the first press and release leave it down and post; the second pair brings it
// up without posting, for a total of one. That differs from the mouse, where both clicks post.
INSTANTIATE_TEST_SUITE_P(
    Cases, GUIButtonKeys,
    ::testing::Values(SKeyCase{"ReturnPostsOnRelease", false, {{KDOWN, 55}, {KUP, 55}}, 1, false},
                      SKeyCase{"Key73PostsOnRelease", false, {{KDOWN, 73}, {KUP, 73}}, 1, false},
                      SKeyCase{"Key52InBetweenCancels", false, {{KDOWN, 73}, {KDOWN, 52}, {KUP, 73}}, 0, false},
                      SKeyCase{"OtherKeysDoNothing", false, {{KDOWN, 10}, {KUP, 10}}, 0, false},
                      SKeyCase{"PushKeyTogglesAndPostsWhenLeftPressed", true, {{KDOWN, 55}, {KUP, 55}}, 1, true},
                      SKeyCase{"PushSecondToggleReleasesWithoutPost",
                               true,
                               {{KDOWN, 55}, {KUP, 55}, {KDOWN, 55}, {KUP, 55}},
                               1,
                               false}),
    [](const ::testing::TestParamInfo<SKeyCase>& info) { return std::string(info.param.Name); });

TEST_F(GUIButtonTest, AnImageWithoutPressedImageIsThePressedOneDrawnOnePixelRightAndDown) {
  const video::ITexturePtr face = sizedTexture(mWorld.Driver.get(), 20, 10);
  mButton->setImage(face);
  auto* button = static_cast<CGUIButton*>(mButton.get());
  EXPECT_EQ(button->getPressedImage(), face);
  EXPECT_EQ(button->getPressedImageRect(), Rect(0, 0, 20, 10));
  // The list is emptied so that it holds just the two draws that follow.
  mWorld.Driver->Textures.clear();
  mButton->draw();
  mButton->setPressed(true);
  mButton->draw();
  std::vector<core::position2d<s32>> faces;
  // The caption's glyphs are textures as well, so the draws are filtered by the image's own
  // texture.
  for (const auto& draw : mWorld.Driver->Textures)
    if (draw.Texture == face.get()) faces.push_back(draw.Position);
  ASSERT_EQ(faces.size(), 2u);
  // The button's middle is (60, 25): the face's corner is half its size before it.
  EXPECT_EQ(faces[0], core::position2d<s32>(50, 20));
  EXPECT_EQ(faces[1], core::position2d<s32>(51, 21));
}

TEST_F(GUIButtonTest, PressedIsWrittenOnlyForPushButtonsAndReadingAPlainButtonLeavesItReleased) {
  boost::intrusive_ptr<io::CAttributes> plain(new io::CAttributes());
  // The button goes in pressed and comes out of reading released, so deserializing a plain button
  // really clears the state and does not merely skip the attribute.
  mButton->setPressed(true);
  mButton->serializeAttributes(plain.get());
  EXPECT_FALSE(plain->existsAttribute("Pressed"));
  EXPECT_TRUE(plain->existsAttribute("PushButton"));
  // The attribute is put in by hand, as a plain button does not write it. Reading must ignore it,
  // or a button that does not toggle could be loaded stuck down.
  plain->setAttribute("Pressed", true);
  mButton->deserializeAttributes(plain.get());
  EXPECT_FALSE(mButton->isPressed());

  boost::intrusive_ptr<io::CAttributes> push(new io::CAttributes());
  mButton->setPushButton(true);
  mButton->setPressed(true);
  mButton->serializeAttributes(push.get());
  EXPECT_TRUE(push->getAttributeAsBool("Pressed"));
  // Releasing it first makes sure that the pressed state found afterwards was read from the
  // attributes.
  mButton->setPressed(false);
  mButton->deserializeAttributes(push.get());
  EXPECT_TRUE(mButton->isPressed());
}

TEST_F(GUIButtonTest, ADisabledButtonPassesEveryEventOnAndDrawsGrayText) {
  mButton->setEnabled(false);
  // With this set the parent answers true, so the true returned by the disabled button is the
  // parent's answer handed back and not a sign that the button used the event.
  mParent->HandlesInput = true;
  const size_t before = mParent->inputs().size();
  EXPECT_TRUE(mButton->OnEvent(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, 50, 20)));
  EXPECT_TRUE(mButton->OnEvent(keyEvent(tbx::IET_KEY_PRESSED, 55)));
  EXPECT_EQ(mParent->inputs().size(), before + 2);
  EXPECT_FALSE(mButton->isPressed());

  // The caption's glyphs come in the skin's grey-text colour.
  mWorld.Driver->Textures.clear();
  mButton->draw();
  const video::SColor gray = mWorld.Environment->getSkin()->getColor(EGDC_GRAY_TEXT);
  // The loop below would pass on an empty list, so there must be at least one glyph.
  ASSERT_FALSE(mWorld.Driver->Textures.empty());
  for (const auto& draw : mWorld.Driver->Textures) EXPECT_EQ(draw.Color.color, gray.color);
}

TEST_F(GUIButtonTest, WithoutASkinItDrawsNothingOfItsOwnAndStillClicks) {
  // An image is set as well, to show that without a skin even that is not drawn. Handling a click
  // does not depend on the skin, so it still posts.
  mWorld.Environment->setSkin(nullptr);
  mButton->setImage(sizedTexture(mWorld.Driver.get(), 8, 8));
  mWorld.Driver->Rectangles.clear();
  mWorld.Driver->Textures.clear();
  mWorld.Environment->drawAll();
  EXPECT_TRUE(mWorld.Driver->Rectangles.empty());
  EXPECT_TRUE(mWorld.Driver->Textures.empty());
  click(50, 20, 50, 20);
  EXPECT_EQ(clicks(), 1);
}

// The buttons are laid out from the right edge: a margin of 4, then one button width each with a
// gap of 2. With a width of 15 in a window 200 wide, close would start at 181, restore at 164 and
// minimize at 147.
TEST(GUIWindow, TitleBarButtonsSitAtTheRightEdgeAndFollowItWhenResized) {
  GUIEnvironmentWorld world;
  IGUIWindowPtr window = world.Environment->addWindow(Rect(20, 20, 220, 170), false, L"Harbour");
  const s32 bw = world.Environment->getSkin()->getSize(EGDS_WINDOW_BUTTON_WIDTH);
  const s32 W = 200;
  const IGUIButtonPtr close = window->getCloseButton(), restore = window->getRestoreButton(),
                      minimize = window->getMinimizeButton();
  ASSERT_TRUE(close && restore && minimize);
  EXPECT_EQ(close->getRelativeRect(), Rect(W - bw - 4, 3, W - 4, 3 + bw));
  EXPECT_EQ(restore->getRelativeRect().UpperLeftCorner.X, W - bw - 4 - (bw + 2));
  EXPECT_EQ(minimize->getRelativeRect().UpperLeftCorner.X, W - bw - 4 - 2 * (bw + 2));
  EXPECT_TRUE(close->isVisible());
  // Restore and minimize exist and have their places, but stay hidden until someone shows them, so
  // callers get valid pointers for all three.
  EXPECT_FALSE(restore->isVisible());
  EXPECT_FALSE(minimize->isVisible());
  EXPECT_TRUE(close->isSubElement());

  // The window grows from 200 to 300 wide, and the buttons must move by the same 100 without being
  // laid out by the caller.
  window->setRelativeRect(Rect(20, 20, 320, 170));
  EXPECT_EQ(close->getRelativeRect(), Rect(300 - bw - 4, 3, 300 - 4, 3 + bw));
  EXPECT_EQ(minimize->getRelativeRect().UpperLeftCorner.X, 300 - bw - 4 - 2 * (bw + 2));
}

// ParentObjects makes the parent answer true to the closing event, which vetoes it. Kept says
// whether the window is then still in its parent.
struct SCloseCase {
  const char* Name;
  bool HasParent;
  bool ParentObjects;
  bool Kept;
};

class GUIWindowClose : public ::testing::TestWithParam<SCloseCase> {};

TEST_P(GUIWindowClose, RemovesTheWindowUnlessTheParentObjects) {
  const SCloseCase& c = GetParam();
  GUIEnvironmentWorld world;
  CProbePtr parent = world.probe(Rect(0, 0, 400, 300));
  if (c.ParentObjects) parent->VetoKind = EGEK_ELEMENT_CLOSED;
  // The window is constructed directly so that it can be left without a parent. The local pointer
  // keeps it alive after its removal, so it can still be asked for its parent below.
  IGUIWindowPtr window(new CGUIWindow(world.Environment.get(), c.HasParent ? parent.get() : nullptr, 1,
                                      Rect(10, 10, 210, 110)));
  const IGUIButtonPtr close = window->getCloseButton();
  const Rect r = close->getAbsoluteRect();
  const s16 x = static_cast<s16>(r.getCenter().X), y = static_cast<s16>(r.getCenter().Y);
  // Straight to the button: a window without parent is out of the tree.
  close->OnEvent(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, x, y));
  close->OnEvent(mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, x, y));
  // The parent is told exactly once, whether it objects or not; its answer decides about the
  // removal.
  if (c.HasParent) EXPECT_EQ(countKind(parent, EGEK_ELEMENT_CLOSED), 1);
  EXPECT_EQ(window->getParent() == parent.get(), c.Kept && c.HasParent);
}

INSTANTIATE_TEST_SUITE_P(Cases, GUIWindowClose,
                         ::testing::Values(SCloseCase{"ParentAnswersFalse", true, false, false},
                                           SCloseCase{"ParentAnswersTrue", true, true, true},
                                           SCloseCase{"NoParent", false, false, false}),
                         [](const ::testing::TestParamInfo<SCloseCase>& info) { return std::string(info.param.Name); });

// Removing the window drops its last reference while its own event handler is still running. It
// has to be kept alive until that call returns, or the rest of the handler would work on a freed
// object.
TEST(GUIWindow, AClosingWindowHoldingItsOnlyReferenceSurvivesItsOwnEvent) {
  GUIEnvironmentWorld world;
  boost::intrusive_ptr<CGUIButton> close;
  {
    // This pointer ends with the block, while the button's pointer lives on outside it and keeps
    // the button, not the window, alive.
    IGUIWindowPtr window = world.Environment->addWindow(Rect(10, 10, 210, 110));
    close = static_cast<CGUIButton*>(window->getCloseButton().get());
  }
  // Only the root holds the window now; its removal runs inside its OnEvent.
  const Rect r = close->getAbsoluteRect();
  const s16 x = static_cast<s16>(r.getCenter().X), y = static_cast<s16>(r.getCenter().Y);
  world.Environment->OnEvent(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, x, y));
  world.Environment->OnEvent(mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, x, y));
  EXPECT_TRUE(world.Environment->getChildren().empty());
}

// The window is 100 by 70 at (50, 50) in a parent of 300 by 200 placed at the origin, so absolute
// and relative corners have the same numbers.
class GUIWindowDrag : public ::testing::Test {
 protected:
  GUIEnvironmentWorld mWorld;
  CProbePtr mParent = mWorld.probe(Rect(0, 0, 300, 200));
  IGUIWindowPtr mWindow = mWorld.Environment->addWindow(Rect(50, 50, 150, 120), false, nullptr, mParent.get());

  void mouse(u16 type, s16 x, s16 y) { mWorld.Environment->OnEvent(mouseEvent(type, 0, x, y)); }
  core::position2d<s32> corner() const { return mWindow->getAbsoluteRect().UpperLeftCorner; }
};

// The limit applies to the pointer, not to the window: with its corner at 249 the window reaches
// to 349, well past the parent's edge at 300.
TEST_F(GUIWindowDrag, StopsOutsideTheParentShrunkByOnePixelAndGoesOnFromTheLastAcceptedStep) {
  mouse(tbx::IET_MOUSE_BTN_DOWN, 100, 100);
  mouse(tbx::IET_MOUSE_MOVED, 110, 105);
  EXPECT_EQ(corner(), core::position2d<s32>(60, 55));
  // x 299 is the parent's right edge less one: the last place a step is taken.
  mouse(tbx::IET_MOUSE_MOVED, 299, 105);
  EXPECT_EQ(corner(), core::position2d<s32>(249, 55));
  // Both steps are refused, and the remembered pointer position stays at (299, 105) as well.
  mouse(tbx::IET_MOUSE_MOVED, 300, 105);
  mouse(tbx::IET_MOUSE_MOVED, 350, 150);
  EXPECT_EQ(corner(), core::position2d<s32>(249, 55));
  // Back inside: the step is measured from (299, 105).
  mouse(tbx::IET_MOUSE_MOVED, 289, 115);
  EXPECT_EQ(corner(), core::position2d<s32>(239, 65));
  mouse(tbx::IET_MOUSE_BTN_UP, 289, 115);
  // After the release the window no longer follows the pointer, even inside the parent.
  mouse(tbx::IET_MOUSE_MOVED, 200, 100);
  EXPECT_EQ(corner(), core::position2d<s32>(239, 65));
}

TEST_F(GUIWindowDrag, LosingTheFocusEndsTheDrag) {
  mouse(tbx::IET_MOUSE_BTN_DOWN, 100, 100);
  // This makes sure a drag had begun, so that the later false means it was ended.
  ASSERT_TRUE(static_cast<CGUIWindow*>(mWindow.get())->isDragging());
  // No release is sent, so the loss of focus alone has to end the drag; otherwise the next move
  // would carry the window along.
  mWorld.Environment->removeFocus(mWindow.get());
  EXPECT_FALSE(static_cast<CGUIWindow*>(mWindow.get())->isDragging());
  mouse(tbx::IET_MOUSE_MOVED, 120, 110);
  EXPECT_EQ(corner(), core::position2d<s32>(50, 50));
}

TEST_F(GUIWindowDrag, ALeftPressBringsTheWindowInFrontOfItsSiblings) {
  // The sibling is added after the window and so is last in the list, the front place. Its small
  // rectangle does not cover (100, 100), so the press still reaches the window, which then has to
  // become the last child.
  CProbePtr sibling = mWorld.probe(Rect(0, 0, 20, 20), mParent.get());
  ASSERT_EQ(mParent->getChildren().back(), sibling);
  mouse(tbx::IET_MOUSE_BTN_DOWN, 100, 100);
  EXPECT_EQ(mParent->getChildren().back().get(), mWindow.get());
}

}  // namespace
}  // namespace orvane::gui
