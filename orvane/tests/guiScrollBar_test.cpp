// The scroll bar on the recording driver: its limits and steps, the step
// buttons, paging along the track in real time, keys, the wheel, its
// attributes, and bars too short for a track or read with extreme values.
#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include "gui/CGUIScrollBar.h"
#include "guiEnvironmentTestSupport.h"
#include "orvane/io/CAttributes.h"
#include "tbx/core/thread.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using test::CProbePtr;
using test::GUIEnvironmentWorld;
using test::keyEvent;
using test::mouseEvent;

class GUIScrollBarTest : public ::testing::Test {
 protected:
  GUIEnvironmentWorld mWorld;
  // Its upper left corner is 0, 0, so the bar's rectangle is the same relative to the parent and
  // on the screen. It must follow mWorld and precede mBar, whose initialiser needs both.
  CProbePtr mParent = mWorld.probe(Rect(0, 0, 400, 400));
  // Vertical, 20 thick and 220 long: a track of 220 - 3 x 20 = 160 pixels.
  IGUIScrollBarPtr mBar = mWorld.Environment->addScrollBar(false, Rect(100, 50, 120, 270), mParent.get(), 4);
  CGUIScrollBar* bar() const { return static_cast<CGUIScrollBar*>(mBar.get()); }

  // The count runs from the start of the test and is never reset, so expected values add up over
  // the steps.
  int changes() const {
    const std::vector<s32> kinds = mParent->guiKinds();
    return static_cast<int>(std::count(kinds.begin(), kinds.end(), EGEK_SCROLL_BAR_CHANGED));
  }
  void send(const tbx::CoreEvent& event) { mWorld.Environment->OnEvent(event); }
  // Goes through the environment like real input, with press and release at the same point, so the
  // event reaches the button and then the bar.
  void clickButton(const IGUIButtonPtr& button) {
    const core::position2d<s32> c = button->getAbsoluteRect().getCenter();
    send(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, static_cast<s16>(c.X), static_cast<s16>(c.Y)));
    send(mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, static_cast<s16>(c.X), static_cast<s16>(c.Y)));
  }
};

TEST_F(GUIScrollBarTest, ANewBarHasMax100AndSteps10And50) {
  EXPECT_EQ(mBar->getMax(), 100);
  EXPECT_EQ(mBar->getSmallStep(), 10);
  EXPECT_EQ(mBar->getLargeStep(), 50);
  EXPECT_EQ(mBar->getPos(), 0);
  EXPECT_STREQ(mBar->getTypeName(), "scrollBar");
}

TEST_F(GUIScrollBarTest, ANegativeMaxGivesZeroDisablesBothButtonsAndForcesPosZero) {
  // Moves away from 0 first, as otherwise the position being forced to 0 could not be seen.
  mBar->setPos(60);
  mBar->setMax(-5);
  EXPECT_EQ(mBar->getMax(), 0);
  EXPECT_EQ(mBar->getPos(), 0);
  EXPECT_FALSE(bar()->getUpButton()->isEnabled());
  EXPECT_FALSE(bar()->getDownButton()->isEnabled());
  mBar->draw();
  // With no range to scroll the slider's rectangle is the whole bar.
  EXPECT_EQ(bar()->getSliderRect(), mBar->getAbsoluteRect()) << "no slider drawn";
  mBar->setMax(30);
  EXPECT_TRUE(bar()->getUpButton()->isEnabled());
}

TEST_F(GUIScrollBarTest, StepsOfZeroOrLessBecome10And50) {
  // The smallest s32 has no positive counterpart, so it would expose code that negates the step.
  for (const s32 bad : {0, -1, std::numeric_limits<s32>::min()}) {
    mBar->setSmallStep(bad);
    mBar->setLargeStep(bad);
    EXPECT_EQ(mBar->getSmallStep(), 10) << bad;
    EXPECT_EQ(mBar->getLargeStep(), 50) << bad;
  }
  mBar->setSmallStep(3);
  EXPECT_EQ(mBar->getSmallStep(), 3);
}

TEST_F(GUIScrollBarTest, AStepButtonClickMovesBySmallStepAndPostsOnceAlsoAtTheEnd) {
  clickButton(bar()->getDownButton());
  EXPECT_EQ(mBar->getPos(), 10);
  EXPECT_EQ(changes(), 1);
  clickButton(bar()->getUpButton());
  // The second click up finds the bar at 0 already. It moves nothing but still posts, which makes
  // 3; keys behave differently and stay silent when nothing changes.
  clickButton(bar()->getUpButton());
  EXPECT_EQ(mBar->getPos(), 0);
  EXPECT_EQ(changes(), 3);
}

TEST_F(GUIScrollBarTest, HoldingTheTrackPagesBy50Every200MsAndStopsExactlyUnderTheMouse) {
  // Drawn once before the press, so that the slider's rectangle is up to date when the bar decides
  // whether the mouse hit the slider or the track.
  mBar->draw();
  // y 220 stands for (170 - 30) / 160 x 100 = 87.
  ASSERT_EQ(bar()->getPosFromMousePos(core::position2d<s32>(110, 220)), 87);
  send(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, 110, 220));
  std::vector<std::pair<s32, u64>> steps;
  const u64 start = os::getRealTime();
  // Paging happens inside draw and runs on the real clock, so the test has to keep drawing and
  // waiting. The limit of 20 seconds ends the loop if the bar never arrives.
  while (mBar->getPos() != 87 && os::getRealTime() - start < 20000) {
    const s32 before = mBar->getPos();
    mBar->draw();
    if (mBar->getPos() != before) steps.emplace_back(mBar->getPos(), os::getRealTime());
    tbx::Sleep(5);
  }
  // From 0 the first page gives 50; the next would give 100, past the mouse, and so stops at 87.
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].first, 50);
  EXPECT_EQ(steps[1].first, 87);
  // Only a lower bound is checked, because a busy machine may stretch the pause between two draws.
  EXPECT_GT(steps[1].second - steps[0].second, CGUIScrollBar::PAGING_INTERVAL_MS);
  EXPECT_EQ(changes(), 2);
  send(mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, 110, 220));
  EXPECT_FALSE(bar()->isDragging());
}

// One key press and its outcome: the position before, the key, the position after and the number
// of change events. Name becomes the end of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct SKeyStep {
  const char* Name;
  s32 Start;
  s32 Key;
  s32 Pos;
  int Posts;
};

class GUIScrollBarKeys : public GUIScrollBarTest, public ::testing::WithParamInterface<SKeyStep> {};

TEST_P(GUIScrollBarKeys, MoveThePositionAndPostOnlyWhenItChanged) {
  const SKeyStep& c = GetParam();
  // Setting the position from code posts nothing, so the count below belongs to the key alone.
  mBar->setPos(c.Start);
  mWorld.Environment->setFocus(mBar.get());
  send(keyEvent(tbx::IET_KEY_PRESSED, c.Key));
  EXPECT_EQ(mBar->getPos(), c.Pos);
  EXPECT_EQ(changes(), c.Posts);
}

// The rows rely on a new bar's maximum of 100 and steps of 10 and 50: page down from 40 gives 90,
// page up would give -10 and stops at 0, and down at 100 stays there without an event.
INSTANTIATE_TEST_SUITE_P(Cases, GUIScrollBarKeys,
                         ::testing::Values(SKeyStep{"HomeGoesToZero", 40, 89, 0, 1},
                                           SKeyStep{"EndGoesToMax", 40, 90, 100, 1},
                                           SKeyStep{"HomeAtZeroPostsNothing", 0, 89, 0, 0},
                                           SKeyStep{"UpBySmallStep", 40, 36, 30, 1},
                                           SKeyStep{"RightBySmallStep", 40, 37, 50, 1},
                                           SKeyStep{"PageDownByLargeStep", 40, 92, 90, 1},
                                           SKeyStep{"PageUpClampsAtZero", 40, 91, 0, 1},
                                           SKeyStep{"DownAtMaxPostsNothing", 100, 38, 100, 0}),
                         [](const ::testing::TestParamInfo<SKeyStep>& info) { return std::string(info.param.Name); });

TEST_F(GUIScrollBarTest, TheWheelActsOnlyWithFocus) {
  mBar->setPos(50);
  // The mouse is over the bar, so focus is the only thing missing at the first turn.
  tbx::MouseEvent wheel = mouseEvent(tbx::IET_MOUSE_WHEEL, -1, 110, 150);
  wheel.mWheelDelta = 1.0f;
  mBar->OnEvent(wheel);
  EXPECT_EQ(mBar->getPos(), 50);
  mWorld.Environment->setFocus(mBar.get());
  mBar->OnEvent(wheel);
  EXPECT_EQ(mBar->getPos(), 40);
  // Half a notch becomes 0 whole notches, while the full notch before it moved one small step,
  // from 50 to 40.
  wheel.mWheelDelta = -0.5f;
  mBar->OnEvent(wheel);
  EXPECT_EQ(mBar->getPos(), 40) << "the delta is truncated";
}

TEST_F(GUIScrollBarTest, ReadingAttributesSetsMaxBeforeValue) {
  boost::intrusive_ptr<io::CAttributes> attributes(new io::CAttributes());
  mBar->serializeAttributes(attributes.get());
  // 150 lies above the old maximum of 100. Read before the new maximum, it would be cut to 100.
  attributes->setAttribute("Value", 150);
  attributes->setAttribute("Max", 200);
  mBar->deserializeAttributes(attributes.get());
  EXPECT_EQ(mBar->getMax(), 200);
  EXPECT_EQ(mBar->getPos(), 150);
}

TEST_F(GUIScrollBarTest, ExtremeAttributesGiveABarThatStillWorks) {
  boost::intrusive_ptr<io::CAttributes> attributes(new io::CAttributes());
  mBar->serializeAttributes(attributes.get());
  attributes->setAttribute("Max", std::numeric_limits<s32>::max());
  attributes->setAttribute("Value", std::numeric_limits<s32>::max());
  attributes->setAttribute("SmallStep", std::numeric_limits<s32>::max());
  attributes->setAttribute("LargeStep", -9);
  // The corners are the wrong way round, so the bar must also get through a rectangle of negative
  // size.
  attributes->setAttribute("Rect", Rect(50, 300, 10, 10));
  mBar->deserializeAttributes(attributes.get());
  EXPECT_EQ(mBar->getPos(), std::numeric_limits<s32>::max());
  EXPECT_EQ(mBar->getLargeStep(), 50);
  mWorld.Environment->setFocus(mBar.get());
  // Position and step are both the largest s32, so a plain sum would overflow.
  send(keyEvent(tbx::IET_KEY_PRESSED, 38));
  EXPECT_EQ(mBar->getPos(), std::numeric_limits<s32>::max()) << "pos + step saturates";
  send(keyEvent(tbx::IET_KEY_PRESSED, 36));
  // The first press subtracts the whole step and reaches 0; the second would go far below it and
  // must stay at 0.
  send(keyEvent(tbx::IET_KEY_PRESSED, 36));
  EXPECT_EQ(mBar->getPos(), 0);
  mBar->draw();
  // Value still holds the largest s32, so a maximum of 0 has to win over it, and the draw after it
  // must manage without a range.
  attributes->setAttribute("Max", -40);
  mBar->deserializeAttributes(attributes.get());
  EXPECT_EQ(mBar->getMax(), 0);
  mBar->draw();
}

TEST_F(GUIScrollBarTest, ABarNoLongerThanThreeThicknessesTakesZeroFromTheMouse) {
  IGUIScrollBarPtr shortBar = mWorld.Environment->addScrollBar(true, Rect(0, 300, 60, 320), mParent.get());
  // Hides the fixture's bar(), which would give the long bar instead of this one.
  auto* bar = static_cast<CGUIScrollBar*>(shortBar.get());
  // 60 long and 20 thick leaves a track of 60 - 3 x 20 = 0 pixels, so the usual division by the
  // track's length is impossible.
  EXPECT_EQ(bar->getPosFromMousePos(core::position2d<s32>(35, 310)), 0);
  shortBar->setPos(70);
  EXPECT_EQ(bar->getDrawPos(), 10) << "the slider stays at its start";
  shortBar->draw();
  send(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, 30, 310));
  send(mouseEvent(tbx::IET_MOUSE_MOVED, 0, 35, 312));
  send(mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, 35, 312));
  EXPECT_GE(shortBar->getPos(), 0);
  EXPECT_LE(shortBar->getPos(), 100);
}

TEST_F(GUIScrollBarTest, DraggingTheSliderFollowsTheMouse) {
  mBar->draw();
  const core::position2d<s32> slider = bar()->getSliderRect().getCenter();
  // Pressed on the slider itself, which starts a drag; on the bare track the same press would page
  // instead. The press posts nothing, so the one event counted below comes from the move.
  send(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, static_cast<s16>(slider.X), static_cast<s16>(slider.Y)));
  // y 130 stands for (80 - 30) / 160 x 100 = 31.
  send(mouseEvent(tbx::IET_MOUSE_MOVED, 0, 110, 130));
  EXPECT_EQ(mBar->getPos(), 31);
  EXPECT_EQ(changes(), 1);
  send(mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, 110, 130));
  EXPECT_FALSE(bar()->isDragging());
}

}  // namespace
}  // namespace orvane::gui
