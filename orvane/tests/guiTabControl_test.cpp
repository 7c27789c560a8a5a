// The tab control and its pages on the recording driver with a font of
// chosen widths: the default sizes, the row of buttons and its overflow,
// the scroll buttons, the active page and its event, removing and reading
// back pages (damaged numbers included), and the lines below the row.
#include <gtest/gtest.h>

#include "gui/CGUITabControl.h"
#include "guiEnvironmentTestSupport.h"
#include "guiMenuTestSupport.h"
#include "orvane/io/CAttributes.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;

class GUITabControlTest : public ::testing::Test {
 protected:
  GUITabControlTest() { mWorld.Environment->getSkin()->setFont(mFont, EGDF_DEFAULT); }

  // A control of 300 x 200 at (10, 10) under the probe.
  boost::intrusive_ptr<CGUITabControl> control(IGUIElement* parent = nullptr) {
    const IGUITabControlPtr made =
        mWorld.Environment->addTabControl(Rect(10, 10, 310, 210), parent ? parent : mParent.get(), true, true, 4);
    return boost::intrusive_ptr<CGUITabControl>(static_cast<CGUITabControl*>(made.get()));
  }
  // Pages whose captions are 40 pixels wide.
  void addPages(CGUITabControl& c, int count) {
    // Captions continue from the present page count, so a second call after three pages adds
    // Page3. The width is registered before addTab, because adding a page already decides whether
    // the row overflows.
    for (int i = 0; i < count; ++i) {
      const std::wstring caption = L"Page" + std::to_wstring(c.getTabCount());
      mFont->Widths[caption] = 40;
      c.addTab(caption.c_str());
    }
  }
  // Sends the click straight to the control with the button as its caller, without going through
  // the mouse, and expects it to be handled.
  void clickScroll(CGUITabControl& c, const IGUIButtonPtr& button) {
    GUIEvent click;
    click.setCaller(button.get());
    click.Kind = EGEK_BUTTON_CLICKED;
    EXPECT_TRUE(c.OnEvent(click));
  }
  // Counts from the start of the test, so expectations after several changes are totals.
  int tabChanges() const {
    int n = 0;
    for (const s32 kind : mParent->guiKinds()) n += kind == EGEK_TAB_CHANGED;
    return n;
  }

  test::GUIEnvironmentWorld mWorld;
  test::CMeasuredFontPtr mFont{new test::CMeasuredFont(12)};
  test::CProbePtr mParent = mWorld.probe(Rect(0, 0, 640, 480));
};

TEST_F(GUITabControlTest, ANewControlHasTheDefaultSkinsSizesAndHiddenScrollButtons) {
  const auto c = control();
  EXPECT_STREQ(c->getTypeName(), "tabControl");
  EXPECT_EQ(c->getTabHeight(), 32);
  EXPECT_EQ(c->getScrollAreaWidth(), 37);
  // Two squares of 15 pixels with one pixel between them, placed relative to the control's corner.
  EXPECT_EQ(c->getScrollLeftButton()->getRelativeRect(), Rect(262, 9, 277, 24));
  EXPECT_EQ(c->getScrollRightButton()->getRelativeRect(), Rect(278, 9, 293, 24));
  EXPECT_FALSE(c->getScrollLeftButton()->isVisible());
  EXPECT_FALSE(c->getScrollRightButton()->isVisible());
  EXPECT_TRUE(c->getScrollLeftButton()->isSubElement());
  EXPECT_EQ(c->getActiveTab(), -1);
  // With no pages index 0 is already out of range: the lookup gives null and activation is
  // refused.
  EXPECT_EQ(c->getTab(0), nullptr);
  EXPECT_FALSE(c->setActiveTab(0));
}

TEST_F(GUITabControlTest, ButtonsFollowEachOtherAndTheScrollButtonsShowWhenTheRowOverflows) {
  const auto c = control();
  addPages(*c, 3);
  EXPECT_EQ(c->getActiveTab(), 0) << "the first page is active";
  EXPECT_TRUE(c->getTab(0)->isVisible());
  EXPECT_FALSE(c->getTab(1)->isVisible());
  // A page fills the control below the row of 32, one pixel in from the left, right and bottom
  // edges.
  EXPECT_EQ(c->getTab(1)->getRelativeRect(), Rect(1, 32, 299, 199));
  c->draw();
  // Captions are drawn on their buttons; the active one is widened by 2.
  EXPECT_EQ(mFont->drawsOf(L"Page1").back().Position, Rect(10 + 62, 12, 10 + 122, 44));
  EXPECT_EQ(mFont->drawsOf(L"Page2").back().Position, Rect(10 + 122, 12, 10 + 182, 44));
  EXPECT_EQ(mFont->drawsOf(L"Page0").back().Position, Rect(10 + 2 - 2, 12 - 2, 10 + 62 + 2, 44));
  EXPECT_EQ(mFont->drawsOf(L"Page0").back().Color, mWorld.Environment->getSkin()->getColor(EGDC_BUTTON_TEXT));
  EXPECT_FALSE(c->areScrollButtonsVisible());
  addPages(*c, 1);
  EXPECT_FALSE(c->areScrollButtonsVisible()) << "four end at 252, inside 310";
  addPages(*c, 1);
  EXPECT_TRUE(c->areScrollButtonsVisible()) << "five end at 312";
  EXPECT_TRUE(c->getScrollLeftButton()->isVisible());
  EXPECT_TRUE(c->getScrollRightButton()->isVisible());
  // Later children lie above earlier ones, so the scroll buttons must be moved to the end again
  // after a page is added.
  EXPECT_EQ(c->getChildren().back(), c->getScrollRightButton()) << "on top of the pages";
}

TEST_F(GUITabControlTest, TheRightScrollButtonAdvancesWhileTheRowStillOverflowsAndTheLeftOneStepsBack) {
  struct SCase {
    int Pages;
    u32 Width;
    int Clicks;
    s32 First;
  };
  // Five 60-pixel buttons overflow 310 - 37 from the first only; eight do
  // from the first three; wide ones always, but the last page stays.
  for (const SCase s : {SCase{5, 40, 3, 1}, SCase{8, 40, 6, 4}, SCase{3, 400, 5, 2}}) {
    const auto c = control();
    for (int i = 0; i < s.Pages; ++i) {
      // The width is part of the caption, since the font looks widths up by text and lives through
      // all three cases.
      const std::wstring caption = L"Wide" + std::to_wstring(i) + L"x" + std::to_wstring(s.Width);
      mFont->Widths[caption] = s.Width;
      c->addTab(caption.c_str());
    }
    for (int i = 0; i < s.Clicks; ++i) clickScroll(*c, c->getScrollRightButton());
    EXPECT_EQ(c->getFirstVisibleTab(), s.First) << s.Pages << " pages of " << s.Width;
    // As many clicks back as forward, which is more than needed in each case, so this also shows
    // that the index stops at 0.
    for (int i = 0; i < s.Clicks; ++i) clickScroll(*c, c->getScrollLeftButton());
    EXPECT_EQ(c->getFirstVisibleTab(), 0);
    c->remove();
  }
}

TEST_F(GUITabControlTest, OnlyAnotherActivePageIsReportedOnce) {
  const auto c = control();
  addPages(*c, 3);
  EXPECT_EQ(tabChanges(), 0) << "adding the first page sends nothing";
  // The result tells whether the page exists, not whether anything changed: true here, with no
  // event.
  EXPECT_TRUE(c->setActiveTab(0));
  EXPECT_EQ(tabChanges(), 0);
  EXPECT_TRUE(c->setActiveTab(2));
  EXPECT_EQ(tabChanges(), 1);
  EXPECT_TRUE(c->getTab(2)->isVisible());
  EXPECT_FALSE(c->getTab(0)->isVisible());
  EXPECT_FALSE(c->setActiveTab(-1));
  EXPECT_FALSE(c->setActiveTab(3));
  EXPECT_TRUE(c->setActiveTab(c->getTab(1)));
  EXPECT_EQ(tabChanges(), 2);
  // This page was made outside the control, so it is not among its pages and cannot be activated
  // there.
  EXPECT_FALSE(c->setActiveTab(IGUITabPtr(mWorld.Environment->addTab(Rect(0, 0, 5, 5)).get())));

  // Without a parent the change is nobody's to hear.
  const boost::intrusive_ptr<CGUITabControl> alone(
      new CGUITabControl(mWorld.Environment.get(), nullptr, Rect(0, 0, 300, 200), false, true, -1));
  addPages(*alone, 2);
  EXPECT_TRUE(alone->setActiveTab(1));
}

TEST_F(GUITabControlTest, AClickOnASecondButtonActivatesItsPage) {
  const auto c = control();
  addPages(*c, 3);
  // The middle of the second button, which covers 72 to 132 across and 12 to 44 down.
  const s16 x = 10 + 62 + 30, y = 10 + 2 + 16;
  mWorld.Environment->OnEvent(test::mouseEvent(tbx::IET_MOUSE_MOVED, -1, x, y));
  mWorld.Environment->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, x, y));
  mWorld.Environment->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, x, y));
  EXPECT_EQ(c->getActiveTab(), 1);
  EXPECT_EQ(tabChanges(), 1);
  // The third button ends at 192, so 210 hits none.
  EXPECT_FALSE(c->selectTabAt(core::position2d<s32>(10 + 200, y))) << "past the last button";
  EXPECT_FALSE(c->selectTabAt(core::position2d<s32>(x, 100))) << "below the row";
}

TEST_F(GUITabControlTest, RemovingPageZeroRenumbersTheOthersAndKeepsTheActiveIndex) {
  const auto c = control();
  addPages(*c, 3);
  c->setActiveTab(2);
  // The pages are held by pointer before the removal, because afterwards their indices no longer
  // find them.
  const IGUITabPtr second = c->getTab(1), third = c->getTab(2);
  c->getTab(0)->remove();
  ASSERT_EQ(c->getTabCount(), 2);
  EXPECT_EQ(c->getTab(0), second);
  EXPECT_EQ(second->getNumber(), 0);
  EXPECT_EQ(third->getNumber(), 1);
  EXPECT_EQ(c->getActiveTab(), 2);
}

TEST_F(GUITabControlTest, PagesReadBackTakeTheirNumbersPlaces) {
  const auto c = control();
  // A page made through the environment belongs to the control as a child but has no number yet
  // and no place among its pages. Reading its attributes inserts it. It saves itself first, so the
  // set is complete and just TabNumber is replaced.
  const auto readPage = [&](s32 number) {
    const IGUITabPtr page = mWorld.Environment->addTab(Rect(1, 32, 299, 199), c.get(), 30);
    EXPECT_EQ(page->getNumber(), -1);
    boost::intrusive_ptr<io::CAttributes> saved(new io::CAttributes());
    page->serializeAttributes(saved.get());
    saved->setAttribute("TabNumber", number);
    page->deserializeAttributes(saved.get());
    return page;
  };
  // Number 5 in an empty control fills places 0 to 4 with null entries, so code that walks the
  // pages must expect null. Drawing such a row is tried below.
  const IGUITabPtr fifth = readPage(5);
  ASSERT_EQ(c->getTabCount(), 6);
  for (s32 i = 0; i < 5; ++i) EXPECT_EQ(c->getTab(i), nullptr) << i;
  EXPECT_EQ(c->getTab(5), fifth);
  EXPECT_EQ(c->getActiveTab(), 5);
  c->draw();
  EXPECT_EQ(mWorld.Driver->Rectangles.empty(), false);

  const IGUITabPtr taken = readPage(5);
  EXPECT_EQ(c->getTab(5), taken);
  EXPECT_EQ(c->getTab(6), fifth);
  EXPECT_EQ(fifth->getNumber(), 6) << "the earlier page moved to the end";

  struct SCase {
    s32 Number;
    s32 Placed;
  };
  // Numbers far past the pages, or negative, go at the end.
  for (const SCase s : {SCase{2147483647, 7}, SCase{-7, 8}, SCase{8 + 1024, 8 + 1024}, SCase{3000, 8 + 1025}}) {
    const IGUITabPtr page = readPage(s.Number);
    EXPECT_EQ(page->getNumber(), s.Placed) << s.Number;
    EXPECT_EQ(c->getTab(s.Placed), page);
  }
  EXPECT_EQ(c->getTabCount(), 8 + 1025 + 1);
}

TEST_F(GUITabControlTest, EmptyEntriesDrawNoButton) {
  const auto c = control();
  addPages(*c, 1);
  const IGUITabPtr page = mWorld.Environment->addTab(Rect(1, 32, 299, 199), c.get());
  // The number is set before insertion because insertTab places the page by it; entries 1 and 2
  // become null.
  static_cast<CGUITab*>(page.get())->setNumber(3);
  c->insertTab(static_cast<CGUITab*>(page.get()));
  page->setText(L"Third");
  ASSERT_EQ(c->getTabCount(), 4);
  c->draw();
  EXPECT_EQ(mFont->Draws.size(), 2u) << "two captions, no empty ones";
  // An empty entry draws nothing but still moves the row on by the 20 pixels that a button adds to
  // its caption: 12 + 60 + 20 + 20 = 112.
  EXPECT_EQ(mFont->drawsOf(L"Third").back().Position.UpperLeftCorner.X, 10 + 2 + 60 + 20 + 20);
}

TEST_F(GUITabControlTest, WithoutAnActiveButtonOneLineSeparatesTheRow) {
  struct SCase {
    EGUIAlignment Alignment;
    Rect Line;
    s32 Colour;
  };
  for (const SCase s : {SCase{EGUIA_UPPERLEFT, Rect(10, 43, 310, 44), EGDC_3D_HIGH_LIGHT},
                        SCase{EGUIA_LOWERRIGHT, Rect(10, 210 - 32 - 2, 1000, 210 - 32 - 1), EGDC_3D_DARK_SHADOW}}) {
    const auto c = control();
    c->setTabVerticalAlignment(s.Alignment);
    mWorld.Driver->Rectangles.clear();
    c->draw();
    const video::SColor colour = mWorld.Environment->getSkin()->getColor(s.Colour);
    bool found = false;
    // Searches the whole drawing for a rectangle with both the place and the colour, so the other
    // parts of the frame and their order do not matter.
    for (const auto& r : mWorld.Driver->Rectangles) found |= r.Position == s.Line && r.Colors[0] == colour;
    EXPECT_TRUE(found) << s.Alignment;
    c->remove();
  }
}

TEST_F(GUITabControlTest, TheControlAndItsPagesSaveAndReadBackTheirAttributes) {
  const auto c = control();
  addPages(*c, 2);
  c->setActiveTab(1);
  c->setTabHeight(40);
  const IGUITabPtr page = c->getTab(1);
  page->setDrawBackground(true);
  page->setBackgroundColor(video::SColor(255, 1, 2, 3));
  page->setTextColor(video::SColor(255, 4, 5, 6));
  // From here on the name control means these attributes and hides the fixture's method.
  boost::intrusive_ptr<io::CAttributes> control(new io::CAttributes()), saved(new io::CAttributes());
  c->serializeAttributes(control.get());
  page->serializeAttributes(saved.get());
  EXPECT_EQ(control->getAttributeAsInt("ActiveTab"), 1);
  EXPECT_EQ(control->getAttributeAsInt("TabHeight"), 40);
  EXPECT_EQ(saved->getAttributeAsInt("TabNumber"), 1);

  const IGUITabControlPtr read = mWorld.Environment->addTabControl(Rect(0, 0, 10, 10), mParent.get());
  read->deserializeAttributes(control.get());
  EXPECT_EQ(read->getTabHeight(), 40);
  // The saved index 1 is read while the control is empty, so it cannot be applied. The active page
  // has to come from the pages read afterwards.
  EXPECT_EQ(read->getActiveTab(), -1) << "no pages yet";
  const IGUITabPtr back = mWorld.Environment->addTab(Rect(0, 0, 10, 10), read.get());
  // The page was active when saved, so it was saved as visible. Its number 1 puts it in the second
  // place, with an empty entry before it.
  back->deserializeAttributes(saved.get());
  EXPECT_EQ(read->getTab(1), back);
  EXPECT_EQ(read->getActiveTab(), 1) << "the visible page became active";
  EXPECT_TRUE(back->isDrawingBackground());
  EXPECT_EQ(back->getBackgroundColor(), video::SColor(255, 1, 2, 3));
  EXPECT_EQ(back->getTextColor(), video::SColor(255, 4, 5, 6));
}

}  // namespace
}  // namespace orvane::gui
