// The tool bar on the recording driver: its place below the bars already
// across its parent's top, the row of image buttons and a button without
// an image, the presses it keeps, and stretching with its parent.
#include <gtest/gtest.h>

#include "gui/CGUIToolBar.h"
#include "guiEnvironmentTestSupport.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/video/CNullTexture.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;

// The button rectangles expected below follow from this 16 x 16 size alone: a button is 8 wider
// and 6 higher than its image, so 24 x 22.
video::ITexturePtr toolBarIcon(video::IVideoDriver* driver) {
  video::STextureDesc desc;
  desc.Width = 16;
  desc.Height = 16;
  return new video::CNullTexture("tool", driver, desc);
}

class GUIToolBarTest : public ::testing::Test {
 protected:
  s32 menuHeight() const { return mWorld.Environment->getSkin()->getSize(EGDS_MENU_HEIGHT); }
  test::GUIEnvironmentWorld mWorld;
};

TEST_F(GUIToolBarTest, ANewBarGoesBelowTheFullWidthBarsAtTheParentsTop) {
  const test::CProbePtr bar = mWorld.probe(Rect(0, 0, 640, 30));
  const IGUIToolBarPtr tools = mWorld.Environment->addToolbar();
  EXPECT_EQ(tools->getRelativeRect(), Rect(0, 30, 640, 30 + menuHeight()));
  EXPECT_STREQ(tools->getTypeName(), "toolbar");

  // The inner bar covers the whole 280 pixels of its parent (300 - 20), just as the first bar
  // spans its own parent, so the parent's x of 20 is what sets this case apart.
  const test::CProbePtr inset = mWorld.probe(Rect(20, 0, 300, 200));
  mWorld.probe(Rect(0, 0, 280, 30), inset.get());
  const IGUIToolBarPtr inner = mWorld.Environment->addToolbar(inset.get());
  EXPECT_EQ(inner->getRelativeRect().UpperLeftCorner.Y, 0) << "a parent away from x 0 never stacks its bars";
}

TEST_F(GUIToolBarTest, ButtonsGoLeftToRightAndOneWithoutAnImageStartsTheRowOver) {
  const IGUIToolBarPtr tools = mWorld.Environment->addToolbar();
  const video::ITexturePtr icon = toolBarIcon(mWorld.Driver.get());
  const IGUIButtonPtr first = tools->addButton(1, nullptr, L"Move", icon);
  const IGUIButtonPtr second = tools->addButton(2, nullptr, nullptr, icon, nullptr, true, true);
  // The second button starts 3 past the right edge of the first, 32 + 3 = 35, and getButtonX then
  // gives its own right edge, 59, from which the next place is counted.
  EXPECT_EQ(first->getRelativeRect(), Rect(8, 2, 32, 24));
  EXPECT_EQ(second->getRelativeRect(), Rect(35, 2, 59, 24));
  EXPECT_EQ(static_cast<CGUIToolBar*>(tools.get())->getButtonX(), 59);
  EXPECT_TRUE(second->isPushButton());
  EXPECT_EQ(first->getToolTipText(), L"Move");

  // Without an image the desired rectangle starts at 59 + 3 = 62 but has a right edge of 0. The
  // row goes on from that 0, so the next button lands at 0 + 3 = 3.
  const IGUIButtonPtr plain = tools->addButton(3, L"Text");
  EXPECT_EQ(plain->getDesiredRect(), Rect(62, 2, 0, 0));
  const IGUIButtonPtr after = tools->addButton(4, nullptr, nullptr, icon);
  EXPECT_EQ(after->getRelativeRect().UpperLeftCorner.X, 3);
  EXPECT_EQ(tools->getChildren().size(), 4u);
}

TEST_F(GUIToolBarTest, ALeftPressOnTheBarIsKeptAndARightOneGoesToTheParent) {
  const test::CProbePtr parent = mWorld.probe(Rect(0, 0, 640, 480));
  const IGUIToolBarPtr tools = mWorld.Environment->addToolbar(parent.get());
  const Rect r = tools->getAbsoluteRect();
  // The press lies exactly on the lower edge and goes straight to the bar's OnEvent, so the bar's
  // own range check is tested and not the environment's choice of element.
  const s16 x = 300, y = static_cast<s16>(r.LowerRightCorner.Y);
  EXPECT_TRUE(tools->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, x, y))) << "the bottom edge counts";
  EXPECT_TRUE(parent->inputs().empty());
  const s16 inside = static_cast<s16>(r.getCenter().Y);
  // These presses go through the environment and therefore use a point well inside the bar. Button
  // 0 must stop at the bar, while button 1 must reach the parent, whose record keeps the button
  // number in Detail.
  mWorld.Environment->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, x, inside));
  EXPECT_TRUE(parent->inputs().empty());
  mWorld.Environment->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 1, x, inside));
  ASSERT_EQ(parent->inputs().size(), 1u);
  EXPECT_EQ(parent->inputs()[0].Detail, 1);
  tools->setEnabled(false);
  EXPECT_FALSE(tools->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, x, y))) << "a disabled bar keeps nothing";
}

TEST_F(GUIToolBarTest, AResizedParentStretchesTheBarFromXZero) {
  const test::CProbePtr parent = mWorld.probe(Rect(0, 0, 400, 300));
  const IGUIToolBarPtr tools = mWorld.Environment->addToolbar(parent.get());
  // The requested left edge 15 and right edge 100 are both overridden by the parent's width, 0 to
  // 400. Only the height asked for survives.
  tools->setRelativeRect(Rect(15, 0, 100, menuHeight()));
  EXPECT_EQ(tools->getRelativeRect(), Rect(0, 0, 400, menuHeight()));
  parent->setRelativeRect(Rect(0, 0, 520, 300));
  EXPECT_EQ(tools->getRelativeRect(), Rect(0, 0, 520, menuHeight()));
}

TEST_F(GUIToolBarTest, TheSkinDrawsTheBarAndItsButtons) {
  const IGUIToolBarPtr tools = mWorld.Environment->addToolbar();
  tools->addButton(1, nullptr, nullptr, toolBarIcon(mWorld.Driver.get()));
  // Adding a bar and a button may already have drawn something, so the records are emptied to make
  // the counts below those of this one draw call.
  mWorld.Driver->Rectangles.clear();
  mWorld.Driver->Textures.clear();
  tools->draw();
  EXPECT_FALSE(mWorld.Driver->Rectangles.empty());
  EXPECT_EQ(mWorld.Driver->Textures.size(), 1u) << "the button's image";
  // The name is the one getTypeName returns for a bar, so a bar can be made again from its type
  // name.
  const IGUIElementPtr made = mWorld.Environment->addElement("toolbar");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->getType(), EGUIET_TOOL_BAR);
}

}  // namespace
}  // namespace orvane::gui
