// The fader on the recording driver with a fake clock: nothing before a
// fade, the colours through a fade-in and a fade-out, a colour changed
// during a fade, its end, and the colours it keeps in attributes.
#include <gtest/gtest.h>

#include "gui/CGUIInOutFader.h"
#include "guiEnvironmentTestSupport.h"
#include "orvane/io/CAttributes.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using video::SColor;

// Drives one fader by hand: a test starts a fade at the clock's current time, moves the clock
// through drawnAt and compares the colours drawn.
class GUIInOutFaderTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so the fader already exists when the clock is set; a fade
  // started first thing in a test begins at 20000.
  GUIInOutFaderTest() { os::setTime(20000); }

  // The colour of the one rectangle the fader draws at that time, or none.
  std::vector<SColor> drawnAt(u32 time) {
    os::setTime(time);
    // Cleared first so that the result holds this draw alone; an empty result means that the fader
    // drew nothing.
    mWorld.Driver->Rectangles.clear();
    mFader->draw();
    std::vector<SColor> colours;
    for (const auto& r : mWorld.Driver->Rectangles) {
      EXPECT_EQ(r.Position, Rect(0, 0, 640, 480));
      colours.push_back(r.Colors[0]);
    }
    return colours;
  }

  // Has to come before mFader, whose initialiser asks this world's environment for the fader.
  test::GUIEnvironmentWorld mWorld;
  IGUIInOutFaderPtr mFader = mWorld.Environment->addInOutFader();
};

TEST_F(GUIInOutFaderTest, ANewFaderCoversTheScreenAndDrawsNothingUntilAFade) {
  EXPECT_EQ(mFader->getRelativeRect(), Rect(0, 0, 640, 480));
  EXPECT_STREQ(mFader->getTypeName(), "inOutFader");
  EXPECT_TRUE(drawnAt(20000).empty());
  EXPECT_EQ(mFader->getColor(), SColor(0, 0, 0, 0));
}

TEST_F(GUIInOutFaderTest, AFadeInRunsFromOpaqueBlackToTransparentThenStops) {
  mFader->fadeIn(1000);
  EXPECT_EQ(drawnAt(20000), std::vector<SColor>{SColor(255, 0, 0, 0)});
  const std::vector<SColor> half = drawnAt(20500);
  ASSERT_EQ(half.size(), 1u);
  // Half of 255 is 127.5, so either rounding is accepted.
  EXPECT_NEAR(half[0].getAlpha(), 127, 1);
  EXPECT_FALSE(mFader->isReady());
  EXPECT_EQ(drawnAt(21000), std::vector<SColor>{SColor(0, 0, 0, 0)}) << "at the end the final colour";
  // The last drawing falls exactly on the end time, 20000 + 1000. One millisecond later the fader
  // stops drawing and reports that it is ready.
  EXPECT_TRUE(drawnAt(21001).empty());
  EXPECT_TRUE(mFader->isReady());
  EXPECT_TRUE(drawnAt(22000).empty());
}

TEST_F(GUIInOutFaderTest, AFadeOutEndsOpaqueAndStaysSo) {
  mFader->fadeOut(1000);
  EXPECT_EQ(drawnAt(20000), std::vector<SColor>{SColor(0, 0, 0, 0)});
  EXPECT_EQ(drawnAt(21000), std::vector<SColor>{SColor(255, 0, 0, 0)});
  // Unlike a fade-in, a finished fade-out goes on drawing; otherwise the screen would show again.
  EXPECT_EQ(drawnAt(25000), std::vector<SColor>{SColor(255, 0, 0, 0)});
  EXPECT_TRUE(mFader->isReady());
}

TEST_F(GUIInOutFaderTest, AColourSetDuringAFadeOutChangesItWithoutRestarting) {
  mFader->fadeOut(1000);
  os::setTime(20500);
  mFader->setColor(SColor(255, 255, 0, 0));
  // getColor gives back the transparent form of the colour, so the alpha of 255 passed in is read
  // as 0.
  EXPECT_EQ(mFader->getColor(), SColor(0, 255, 0, 0));
  const std::vector<SColor> half = drawnAt(20500);
  ASSERT_EQ(half.size(), 1u);
  EXPECT_EQ(half[0].getRed(), 255);
  EXPECT_NEAR(half[0].getAlpha(), 127, 1) << "the time runs on from the fade's start";
  // Full alpha is still reached at 21000, not 21500, because the new colour did not move the start
  // of the fade.
  EXPECT_EQ(drawnAt(21000), std::vector<SColor>{SColor(255, 255, 0, 0)});
}

TEST_F(GUIInOutFaderTest, AttributesKeepTheTwoColoursAndALoadedFaderIsIdle) {
  mFader->setColor(SColor(255, 0, 0, 255));
  // A fade is running while the attributes are written, so the empty draw below shows that the
  // colours are carried over but the fade is not.
  mFader->fadeIn(100);
  boost::intrusive_ptr<io::CAttributes> attributes(new io::CAttributes());
  mFader->serializeAttributes(attributes.get());
  EXPECT_EQ(attributes->getAttributeAsColor("FullColor"), SColor(255, 0, 0, 255));
  // Both entries have the same red, green and blue and differ only in alpha, 255 and 0.
  EXPECT_EQ(attributes->getAttributeAsColor("TransColor"), SColor(0, 0, 0, 255));
  const IGUIInOutFaderPtr read = mWorld.Environment->addInOutFader(nullptr, nullptr, 3);
  read->deserializeAttributes(attributes.get());
  mWorld.Driver->Rectangles.clear();
  read->draw();
  EXPECT_TRUE(mWorld.Driver->Rectangles.empty());
}

TEST_F(GUIInOutFaderTest, TheFactoryMakesAFaderUnderTheGivenParent) {
  const test::CProbePtr parent = mWorld.probe(Rect(10, 10, 100, 100));
  // The factory goes by the same name that getTypeName returns for a fader.
  const IGUIElementPtr made = mWorld.Environment->addElement("inOutFader", parent.get());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->getType(), EGUIET_IN_OUT_FADER);
  EXPECT_EQ(made->getParent(), parent.get());
}

}  // namespace
}  // namespace orvane::gui
