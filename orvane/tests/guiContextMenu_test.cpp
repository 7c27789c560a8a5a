// The context menu and the menu bar on the recording driver with a fake
// clock and a font of chosen widths: their layouts, hovering and clicking
// through sub-menus, the item-chosen event and who hears it, the focus
// rules, drawing of separators, disabled and highlighted items, and the
// attributes they save and read back, damaged ones included.
#include <string>

#include <gtest/gtest.h>

#include "gui/CGUIContextMenu.h"
#include "gui/CGUIMenu.h"
#include "guiEnvironmentTestSupport.h"
#include "guiMenuTestSupport.h"
#include "orvane/io/CAttributes.h"
#include "orvane/video/CNullTexture.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using Point = core::position2d<s32>;

// Every GUI event that reaches it, with its sender; everything else goes on.
class CMenuListener : public IGUIElement {
 public:
  CMenuListener(IGUIEnvironment* environment, IGUIElement* parent, const Rect& r)
      : IGUIElement(EGUIET_ELEMENT, environment, parent, -1, r) {}
  // Returns false even for what it records, so the sender sees the event as unhandled. Tests that
  // depend on a menu's own reaction are therefore not changed by the listener.
  bool OnEvent(const tbx::CoreEvent& event) override {
    if (s32(event.mType) == getGUIEventType()) {
      const auto& e = static_cast<const GUIEvent&>(event);
      Heard.push_back({e.Kind, e.getCaller()});
      return false;
    }
    // A range check over the event numbers. It relies on the mouse types, the move included, lying
    // together between these two.
    const bool mouse = event.mType >= tbx::IET_MOUSE_BTN_DOWN && event.mType <= tbx::IET_MOUSE_WHEEL;
    if (mouse) ++MouseEvents;
    return false;
  }
  // Without an argument it counts choices from any sender. Comparing that total with the count for
  // one menu shows whether a second menu reported the same choice.
  int chosen(const IGUIElement* by = nullptr) const {
    int n = 0;
    for (const auto& h : Heard) n += h.Kind == EGEK_MENU_ITEM_SELECTED && (!by || h.Caller == by);
    return n;
  }
  struct SHeard {
    s32 Kind;
    // Held without ownership and used only for comparing addresses, so a sender that has since
    // been destroyed must not be reached through it.
    IGUIElement* Caller;
  };
  std::vector<SHeard> Heard;
  int MouseEvents = 0;
};

// The listener covers the whole 640 x 480 area and is the parent of the menus made by menu(), so
// it hears their events. mWorld is declared first because the listener is made from its
// environment, and it is destroyed last.
class GUIContextMenuTest : public ::testing::Test {
 protected:
  GUIContextMenuTest() {
    os::setTime(5000);
    // The same font serves both roles, so menu texts measure 14 high under either. Widths that
    // matter to a test are set by text in mFont->Widths.
    mWorld.Environment->getSkin()->setFont(mFont, EGDF_MENU);
    mWorld.Environment->getSkin()->setFont(mFont, EGDF_DEFAULT);
  }

  // Only the corner of the rectangle lasts: the menu computes its own size from its items. The
  // returned pointer keeps the menu alive after it has removed itself from the tree, which several
  // tests need in order to look at it afterwards.
  CGUIContextMenuPtr menu(const Rect& r = Rect(50, 40, 60, 60)) {
    return CGUIContextMenuPtr(
        static_cast<CGUIContextMenu*>(mWorld.Environment->addContextMenu(r, mListener.get()).get()));
  }
  // The middle of an item's hover area.
  static Point middleOf(const CGUIContextMenu& m, u32 index) {
    // Uses the menu's present position and layout, so take the point after the last item has been
    // added. The index must be that of an existing item.
    return m.getItemHoverRect(m.getItems()[index], m.getAbsoluteRect()).getCenter();
  }
  // Looks at the first corner colour of each recorded rectangle. The driver keeps adding to its
  // record, so clear Rectangles before the draw in question or an earlier bar is found too.
  bool drewFill(video::SColor colour) const {
    for (const auto& r : mWorld.Driver->Rectangles)
      if (r.Colors[0] == colour) return true;
    return false;
  }
  video::SColor skinColor(s32 index) const { return mWorld.Environment->getSkin()->getColor(index); }

  test::GUIEnvironmentWorld mWorld;
  test::CMeasuredFontPtr mFont{new test::CMeasuredFont(14)};
  boost::intrusive_ptr<CMenuListener> mListener{
      new CMenuListener(mWorld.Environment.get(), mWorld.Environment.get(), Rect(0, 0, 640, 480))};
};

TEST_F(GUIContextMenuTest, AnEmptyMenuMeasuresOneHundredByTen) {
  const CGUIContextMenuPtr m = menu();
  // The width of 10 and height of 20 passed in are both replaced; the corner (50, 40) stays.
  EXPECT_EQ(m->getRelativeRect(), Rect(50, 40, 150, 50));
  EXPECT_STREQ(m->getTypeName(), "contextMenu");
  EXPECT_EQ(mWorld.Environment->getFocus().get(), m.get()) << "a menu of the environment takes the focus";
  EXPECT_TRUE(m->isFocusAllowed());
  EXPECT_TRUE(m->isNotClipped());
}

TEST_F(GUIContextMenuTest, TheSeparatorSitsBelowTheTextAndTheMenuWidensOnlyForWideTexts) {
  struct SCase {
    u32 TextWidth;
    s32 MenuWidth;
  };
  // The menu is as wide as the text plus 40, but at least 100. A width of 60 just reaches the
  // minimum (60 + 40 = 100), 61 is the first to exceed it (101), and 90 gives 130.
  for (const SCase c : {SCase{30, 100}, SCase{60, 100}, SCase{61, 101}, SCase{90, 130}}) {
    // Set before the menu is made, because the layout measures the text when the item is added.
    mFont->Widths[L"Open"] = c.TextWidth;
    const CGUIContextMenuPtr m = menu();
    m->addItem(L"Open", 1);
    m->addSeparator();
    const auto& items = m->getItems();
    EXPECT_EQ(items[1].Top, 3 + 14) << c.TextWidth;
    // The separator keeps its width of 100 even in the last case, where the menu is 130 wide.
    EXPECT_EQ(items[1].Size, (core::dimension2d<s32>(100, 10)));
    EXPECT_EQ(items[1].CommandId, -1);
    EXPECT_TRUE(items[1].IsSeparator);
    // The height is a top margin of 3, the text's 14, the separator's 10 and 5 below: 32, so the
    // bottom lies at 72.
    EXPECT_EQ(m->getRelativeRect(), Rect(50, 40, 50 + c.MenuWidth, 40 + 3 + 14 + 10 + 5)) << c.TextWidth;
    m->remove();
  }
}

TEST_F(GUIContextMenuTest, ASeparatorIsHighlightedWithoutAFillAndAReleaseThereKeepsTheMenuOpen) {
  const CGUIContextMenuPtr m = menu();
  m->addItem(L"Open", 1);
  m->addSeparator();
  const Point onSeparator = middleOf(*m, 1);
  mWorld.Environment->OnEvent(test::mouseEvent(tbx::IET_MOUSE_MOVED, -1, s16(onSeparator.X), s16(onSeparator.Y)));
  EXPECT_EQ(m->getSelectedItem(), 1);
  mWorld.Driver->Rectangles.clear();
  m->draw();
  EXPECT_FALSE(drewFill(skinColor(EGDC_HIGH_LIGHT)));
  // clickAt() answers 0 for a point outside, 1 for a choice made, and 2 for a point on the menu
  // where nothing can be chosen. A separator gives 2, which is why the release that follows leaves
  // the menu open.
  EXPECT_EQ(m->clickAt(onSeparator), 2u);
  mWorld.Environment->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, s16(onSeparator.X), s16(onSeparator.Y)));
  EXPECT_EQ(m->getParent(), mListener.get()) << "still open";
  EXPECT_EQ(mListener->chosen(), 0);

  // The text item under the mouse gets the highlight bar.
  m->hoverAt(middleOf(*m, 0), true);
  mWorld.Driver->Rectangles.clear();
  m->draw();
  EXPECT_TRUE(drewFill(skinColor(EGDC_HIGH_LIGHT)));
  EXPECT_EQ(mFont->drawsOf(L"Open").back().Color, skinColor(EGDC_HIGH_LIGHT_TEXT));
}

TEST_F(GUIContextMenuTest, ADisabledItemOrOneWithASubMenuCannotBeChosen) {
  const CGUIContextMenuPtr m = menu();
  m->addItem(L"Close", 1, false);
  // After the command the flags are enabled, has a sub-menu, and checked, in that order. The third
  // creates an empty sub-menu for the item straight away.
  m->addItem(L"Recent", 2, true, true);
  m->hoverAt(middleOf(*m, 0), true);
  // A disabled item still becomes the selected index. It is the drawing that withholds the bar and
  // greys the text, and clickAt() that refuses the choice.
  EXPECT_EQ(m->getSelectedItem(), 0);
  mWorld.Driver->Rectangles.clear();
  m->draw();
  EXPECT_FALSE(drewFill(skinColor(EGDC_HIGH_LIGHT))) << "no bar for a disabled item";
  EXPECT_EQ(mFont->drawsOf(L"Close").back().Color, skinColor(EGDC_GRAY_TEXT));
  EXPECT_EQ(m->clickAt(middleOf(*m, 0)), 2u);

  m->hoverAt(middleOf(*m, 1), true);
  EXPECT_TRUE(m->getSubMenu(1)->isVisible()) << "hovering opened it";
  EXPECT_EQ(m->clickAt(middleOf(*m, 1)), 2u);
  EXPECT_EQ(mListener->chosen(), 0);
}

TEST_F(GUIContextMenuTest, AClickInTheOpenSubMenuIsReportedByItThroughTheOuterMenuToItsParent) {
  const CGUIContextMenuPtr outer = menu();
  outer->addItem(L"New", 1);
  outer->addItem(L"Recent", 2, true, true);
  const auto sub = CGUIContextMenuPtr(static_cast<CGUIContextMenu*>(outer->getSubMenu(1).get()));
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->getParent(), outer.get());
  EXPECT_FALSE(sub->isFocusAllowed());
  sub->addItem(L"harbour.lv", 21);
  sub->addItem(L"quay.lv", 22);
  // The sub-menu's corner is relative to the outer menu: 5 pixels inside its right edge at 100,
  // and level with its own item, whose top is 3 + 14 = 17.
  EXPECT_EQ(sub->getRelativeRect().UpperLeftCorner, (Point(100 - 5, outer->getItems()[1].Top)));

  // The sub-menu has to be open before a point in it can be hovered or clicked through the outer
  // menu.
  outer->hoverAt(middleOf(*outer, 1), true);
  ASSERT_TRUE(sub->isVisible());
  const Point quay = middleOf(*sub, 1);
  // The outer menu hands the point on to its open sub-menu. Both then have a selected item: the
  // outer one the title that leads there, the inner one the text under the mouse.
  EXPECT_TRUE(outer->hoverAt(quay, true));
  EXPECT_EQ(outer->getSelectedItem(), 1) << "the item of the open sub-menu";
  EXPECT_EQ(sub->getSelectedItem(), 1);
  EXPECT_EQ(outer->clickAt(quay), 1u);
  // The sender is the sub-menu. The total is 1 as well, so the outer menu passes the event on
  // without adding one of its own.
  EXPECT_EQ(mListener->chosen(sub.get()), 1);
  EXPECT_EQ(mListener->chosen(), 1);
  EXPECT_EQ(sub->getItemCommandId(static_cast<u32>(sub->getSelectedItem())), 22);
}

TEST_F(GUIContextMenuTest, ThroughTheEnvironmentAChosenItemClosesTheMenu) {
  const CGUIContextMenuPtr m = menu();
  m->addItem(L"Open", 1);
  const Point open = middleOf(*m, 0);
  // The release makes the choice, the menu then gives up the focus, and losing the focus takes it
  // out of the tree. By then its former parent has become its fallback receiver.
  mWorld.Environment->OnEvent(test::mouseEvent(tbx::IET_MOUSE_MOVED, -1, s16(open.X), s16(open.Y)));
  mWorld.Environment->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, s16(open.X), s16(open.Y)));
  mWorld.Environment->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, s16(open.X), s16(open.Y)));
  EXPECT_EQ(mListener->chosen(m.get()), 1);
  EXPECT_EQ(m->getParent(), nullptr) << "the focus went and the menu with it";
  EXPECT_EQ(m->getFallbackReceiver(), mListener.get());
  EXPECT_FALSE(mWorld.Environment->getFocus());
}

TEST_F(GUIContextMenuTest, WithoutAParentTheFallbackReceiverHearsTheChoice) {
  const CGUIContextMenuPtr m(new CGUIContextMenu(mWorld.Environment.get(), nullptr, 3, Rect(0, 0, 10, 10), false, true));
  m->addItem(L"Open", 1);
  m->addItem(L"Recent", 2, true, true);
  m->setFallbackReceiver(mListener.get());
  // The receiver was set after the sub-menu already existed, so setting it has to reach the
  // sub-menus too.
  EXPECT_EQ(static_cast<CGUIContextMenu*>(m->getSubMenu(1).get())->getFallbackReceiver(), mListener.get());
  m->hoverAt(middleOf(*m, 0), true);
  EXPECT_EQ(m->clickAt(middleOf(*m, 0)), 1u);
  EXPECT_EQ(mListener->chosen(m.get()), 1);

  // A receiver destroyed since is nobody.
  {
    // The only owner ends with this block. The menu does not keep its receiver alive and must
    // notice that it has gone, or the next choice would use a dangling pointer.
    boost::intrusive_ptr<CMenuListener> gone(new CMenuListener(mWorld.Environment.get(), nullptr, Rect(0, 0, 1, 1)));
    m->setFallbackReceiver(gone.get());
  }
  EXPECT_EQ(m->getFallbackReceiver(), nullptr);
  // The click still counts as a choice even when there is nobody to tell.
  EXPECT_EQ(m->clickAt(middleOf(*m, 0)), 1u);
}

TEST_F(GUIContextMenuTest, ADisabledMenuPassesMouseEventsOnAndNeitherHighlightsNorReports) {
  const CGUIContextMenuPtr m = menu();
  m->addItem(L"Open", 1);
  m->setEnabled(false);
  const Point open = middleOf(*m, 0);
  // The events go to the menu directly, so its own handling is what is tested. A count of 3 at the
  // listener means that the move, the press and the release were each passed on once.
  for (const u16 type : {tbx::IET_MOUSE_MOVED, tbx::IET_MOUSE_BTN_DOWN, tbx::IET_MOUSE_BTN_UP})
    m->OnEvent(test::mouseEvent(type, 0, s16(open.X), s16(open.Y)));
  EXPECT_EQ(mListener->MouseEvents, 3);
  EXPECT_EQ(m->getSelectedItem(), -1);
  EXPECT_EQ(mListener->chosen(), 0);
}

TEST_F(GUIContextMenuTest, HoveringOutsideKeepsTheOpenSubMenusItemOrClearsTheHighlight) {
  const CGUIContextMenuPtr m = menu();
  m->addItem(L"Open", 1);
  m->addItem(L"Recent", 2, true, true);
  const Point outside(600, 400);
  m->hoverAt(middleOf(*m, 0), true);
  // The clock moves between the two hovers, so that the highlight time below can only come from
  // the second one, when item 1 became selected.
  os::setTime(6000);
  EXPECT_FALSE(m->hoverAt(outside, true));
  EXPECT_EQ(m->getSelectedItem(), -1);
  m->hoverAt(middleOf(*m, 1), true);
  EXPECT_EQ(m->getHighlightTime(), 6000u);
  // The point is outside, so the answer is false as before, but the open sub-menu keeps its item
  // selected. With item 0, which has none, the same move cleared the selection.
  EXPECT_FALSE(m->hoverAt(outside, true));
  EXPECT_EQ(m->getSelectedItem(), 1);
  EXPECT_TRUE(m->isAnySubMenuVisible());
  m->setVisible(false);
  EXPECT_FALSE(m->isAnySubMenuVisible()) << "hiding a menu hides its sub-menus";
  EXPECT_EQ(m->getSelectedItem(), -1);
}

TEST_F(GUIContextMenuTest, RemovingAnItemWithASubMenuLeavesTheSubMenuAChild) {
  const CGUIContextMenuPtr m = menu();
  m->addItem(L"Recent", 2, true, true);
  // Keeps the sub-menu reachable once its item is gone. The item's removal drops only the item's
  // own link; the tree still holds the sub-menu as a child.
  const IGUIContextMenuPtr sub = m->getSubMenu(0);
  m->removeItem(0);
  // An index past the end does nothing, and the getters below answer such an index with null,
  // false or -1.
  m->removeItem(7);
  EXPECT_EQ(m->getItemCount(), 0u);
  EXPECT_EQ(sub->getParent(), m.get());
  EXPECT_EQ(m->getChildren().size(), 1u);
  EXPECT_EQ(m->getSubMenu(0), nullptr);
  EXPECT_EQ(m->getItemText(0), nullptr);
  EXPECT_FALSE(m->isItemEnabled(0));
  EXPECT_EQ(m->getItemCommandId(0), -1);
}

TEST_F(GUIContextMenuTest, LosingTheFocusToAnElementOutsideRemovesAMenuThatAllowsIt) {
  const CGUIContextMenuPtr m = menu();
  m->addItem(L"Recent", 2, true, true);
  const test::CProbePtr elsewhere = mWorld.probe(Rect(400, 400, 500, 450));
  // The sub-menu refuses the focus: the menu keeps it and stays.
  EXPECT_FALSE(mWorld.Environment->setFocus(m->getSubMenu(0).get()));
  EXPECT_EQ(m->getParent(), mListener.get());
  EXPECT_TRUE(mWorld.Environment->setFocus(elsewhere.get()));
  EXPECT_EQ(m->getParent(), nullptr);
  EXPECT_EQ(m->getFallbackReceiver(), mListener.get());

  // The counterpart to the menu above: since it does not get the focus, it cannot lose it, and a
  // focus change elsewhere leaves it in the tree.
  const CGUIContextMenuPtr fixed(
      new CGUIContextMenu(mWorld.Environment.get(), mListener.get(), -1, Rect(0, 0, 10, 10), true, false));
  EXPECT_FALSE(mWorld.Environment->hasFocus(fixed.get())) << "a menu without focus refuses it";
  mWorld.Environment->setFocus(elsewhere.get());
  EXPECT_EQ(fixed->getParent(), mListener.get());
}

TEST_F(GUIContextMenuTest, ItemsSaveNamesEndingInTheirIndexInDigitsAndReadBackTheSame) {
  const CGUIContextMenuPtr m = menu();
  // Disabled and checked at once, inside an enabled menu, so that mixing up the item's flags with
  // each other or with the menu's shows below.
  m->addItem(L"Open", 7, false, false, true);
  m->addSeparator();
  m->addItem(L"Save", 8);
  boost::intrusive_ptr<io::CAttributes> saved(new io::CAttributes());
  m->serializeAttributes(saved.get());
  // Names an XML file can hold: the index in digits, item 0's too.
  for (const char* name : {"IsSeparator0", "Text0", "CommandID0", "Enabled0", "Checked0", "IsSeparator1",
                           "IsSeparator2", "Text2", "CommandID2", "Enabled2", "Checked2"})
    EXPECT_TRUE(saved->existsAttribute(name)) << name;
  EXPECT_FALSE(saved->existsAttribute("IsSeparator")) << "no bare prefix";
  EXPECT_FALSE(saved->existsAttribute("Text1")) << "a separator has only its flag";
  EXPECT_EQ(saved->getAttributeAsInt("ItemCount"), 3);
  EXPECT_EQ(saved->getAttributeAsInt("CommandID2"), 8);
  EXPECT_FALSE(saved->getAttributeAsBool("Enabled0"));
  EXPECT_TRUE(saved->getAttributeAsBool("Enabled")) << "the menu's own flag keeps its name";
  EXPECT_EQ(saved->getAttributeAsVector2di("Position"), core::vector2di(50, 40));

  // Made at another corner, so that finding it at (50, 40) later proves the position was read.
  const CGUIContextMenuPtr back = menu(Rect(0, 0, 5, 5));
  back->deserializeAttributes(saved.get());
  ASSERT_EQ(back->getItemCount(), 3u);
  EXPECT_STREQ(back->getItemText(0), L"Open");
  EXPECT_FALSE(back->isItemEnabled(0)) << "item 0's flag, not the menu's";
  EXPECT_TRUE(back->isEnabled());
  EXPECT_TRUE(back->isItemChecked(0));
  EXPECT_EQ(back->getItemCommandId(0), 7);
  EXPECT_TRUE(back->getItems()[1].IsSeparator);
  EXPECT_STREQ(back->getItemText(2), L"Save");
  EXPECT_TRUE(back->isItemEnabled(2));
  EXPECT_EQ(back->getPosition(), Point(50, 40));

  // And the other way round: a disabled menu whose first item is enabled.
  m->setItemEnabled(0, true);
  m->setEnabled(false);
  // Without this the first round's values would still be there when the menu is saved again.
  saved->clear();
  m->serializeAttributes(saved.get());
  back->deserializeAttributes(saved.get());
  EXPECT_TRUE(back->isItemEnabled(0));
  EXPECT_FALSE(back->isEnabled());
}

TEST_F(GUIContextMenuTest, ASavedSubMenuAttachesItselfToItsParentsItem) {
  const CGUIContextMenuPtr outer = menu();
  outer->addItem(L"New", 1);
  outer->addItem(L"Recent", 2, true, true);
  const auto sub = static_cast<CGUIContextMenu*>(outer->getSubMenu(1).get());
  sub->addItem(L"harbour.lv", 21);
  boost::intrusive_ptr<io::CAttributes> saved(new io::CAttributes());
  sub->serializeAttributes(saved.get());
  // A sub-menu saves the index of the item that holds it, which is how it finds its place when
  // read back.
  EXPECT_EQ(saved->getAttributeAsInt("ParentItem"), 1);

  const CGUIContextMenuPtr read(new CGUIContextMenu(mWorld.Environment.get(), outer.get(), -1, Rect(0, 0, 10, 10)));
  // Replaces item 1 with one that has no sub-menu. Index 1 is then free for the menu being read,
  // which so far is a child of the outer menu but belongs to no item.
  outer->removeItem(1);
  outer->addItem(L"Recent", 2);
  read->deserializeAttributes(saved.get());
  EXPECT_EQ(outer->getSubMenu(1).get(), read.get());
  // Attaching changes the menu as well: it may no longer take the focus, and it stays hidden until
  // its item is hovered.
  EXPECT_FALSE(read->isFocusAllowed());
  EXPECT_FALSE(read->isVisible());
  EXPECT_STREQ(read->getItemText(0), L"harbour.lv");
}

TEST_F(GUIContextMenuTest, DamagedAttributesNeitherCrashNorLoopNorAllocateByTheirCounts) {
  const CGUIContextMenuPtr outer = menu();
  outer->addItem(L"New", 1);
  boost::intrusive_ptr<io::CAttributes> saved(new io::CAttributes());
  outer->serializeAttributes(saved.get());
  struct SCase {
    s32 ItemCount;
    s32 ParentItem;
  };
  // The outer menu has item 0 alone. The first case pairs a huge count with the index just past
  // the end, the second uses negative numbers for both, and the third pairs a correct count with
  // the largest s32. One saved item is read for a positive count, none for -5.
  for (const SCase c : {SCase{2000000000, 1}, SCase{-5, -1}, SCase{1, 2147483647}}) {
    saved->setAttribute("ItemCount", c.ItemCount);
    saved->setAttribute("ParentItem", c.ParentItem);
    const CGUIContextMenuPtr read(new CGUIContextMenu(mWorld.Environment.get(), outer.get(), -1, Rect(0, 0, 10, 10)));
    read->deserializeAttributes(saved.get());
    EXPECT_EQ(read->getItemCount(), c.ItemCount > 0 ? 1u : 0u) << c.ItemCount;
    EXPECT_EQ(outer->getSubMenu(0), nullptr) << "no item " << c.ParentItem;
    // Takes the menu out of the outer one, so that rounds do not pile up as children.
    read->remove();
  }
}

// hoverAt() and clickAt() go down from a menu into its sub-menus, so a loop among them would never
// end. Menus may therefore form only a tree.
TEST_F(GUIContextMenuTest, AMenuCannotHoldItselfOrAMenuAboveItAsASubMenu) {
  const CGUIContextMenuPtr a = menu();
  a->addItem(L"Recent", 2, true, true);
  const CGUIContextMenuPtr b(static_cast<CGUIContextMenu*>(a->getSubMenu(0).get()));
  b->addItem(L"Again", 3);
  const CGUIContextMenuPtr loose(new CGUIContextMenu(mWorld.Environment.get(), nullptr, -1, Rect(0, 0, 10, 10), false));
  loose->addItem(L"Loose", 4);
  // Makes a chain of three, a over b over loose, so that a loop can be tried both directly and
  // across two levels.
  b->setSubMenu(0, loose);
  ASSERT_EQ(b->getSubMenu(0).get(), loose.get());
  const int before = mWorld.Log.count("A menu cannot hold itself as a sub-menu, directly or through its sub-menus");
  a->setSubMenu(0, a);
  b->setSubMenu(0, a);
  loose->setSubMenu(0, a);
  loose->setSubMenu(0, b);
  loose->setSubMenu(0, nullptr);
  EXPECT_EQ(mWorld.Log.count("A menu cannot hold itself as a sub-menu, directly or through its sub-menus"), before + 5);
  EXPECT_EQ(a->getSubMenu(0).get(), b.get());
  EXPECT_EQ(loose->getSubMenu(0), nullptr);
  // Hovering and clicking end.
  a->hoverAt(Point(1, 1), true);
  // The point lies outside the menus, so the answer is 0; reaching it shows that the walk through
  // the chain came to an end.
  EXPECT_EQ(a->clickAt(Point(1, 1)), 0u);
}

TEST_F(GUIContextMenuTest, AMenuOfMoreThan256ItemsSavesAndReadsBackEveryItem) {
  const CGUIContextMenuPtr m = menu();
  // 300 is past what one character can number, so the items survive only if their index is written
  // out in full.
  for (s32 i = 0; i < 300; ++i) m->addItem((L"Level " + std::to_wstring(i)).c_str(), i);
  boost::intrusive_ptr<io::CAttributes> saved(new io::CAttributes());
  m->serializeAttributes(saved.get());
  EXPECT_EQ(saved->getAttributeAsInt("ItemCount"), 300);
  const CGUIContextMenuPtr back = menu();
  back->deserializeAttributes(saved.get());
  ASSERT_EQ(back->getItemCount(), 300u);
  // Samples both ends and the two sides of the step from 255 to 256.
  for (const u32 i : {0u, 1u, 255u, 256u, 299u}) {
    EXPECT_EQ(back->getItemText(i), L"Level " + std::to_wstring(i)) << i;
    EXPECT_EQ(back->getItemCommandId(i), static_cast<s32>(i));
  }
}

// The older form: the item's index as one character after each prefix, and
// item 0 under the bare prefixes, its "Enabled" after the menu's own.
TEST_F(GUIContextMenuTest, ItemsNamedByOneCharacterOfTheirIndexAreReadToo) {
  boost::intrusive_ptr<io::CAttributes> saved(new io::CAttributes());
  // Must come before the item's "Enabled" below. Both share one name and are told apart by order
  // alone, which works because adding keeps the earlier attribute and does not overwrite it.
  saved->addBool("Enabled", true);
  saved->addInt("ItemCount", 3);
  saved->addBool("IsSeparator", false);
  saved->addString("Text", L"Open");
  saved->addInt("CommandID", 7);
  saved->addBool("Enabled", false);
  saved->addBool("Checked", true);
  // Item 1 is a separator, so its flag is the only attribute it has.
  saved->addBool("IsSeparator\x01", true);
  saved->addBool("IsSeparator\x02", false);
  saved->addString("Text\x02", L"Save");
  saved->addInt("CommandID\x02", 8);
  saved->addBool("Enabled\x02", true);
  saved->addBool("Checked\x02", false);
  const CGUIContextMenuPtr back = menu();
  back->deserializeAttributes(saved.get());
  ASSERT_EQ(back->getItemCount(), 3u);
  EXPECT_STREQ(back->getItemText(0), L"Open");
  EXPECT_EQ(back->getItemCommandId(0), 7);
  EXPECT_FALSE(back->isItemEnabled(0)) << "the second \"Enabled\" is item 0's";
  EXPECT_TRUE(back->isEnabled());
  EXPECT_TRUE(back->isItemChecked(0));
  EXPECT_TRUE(back->getItems()[1].IsSeparator);
  EXPECT_STREQ(back->getItemText(2), L"Save");
  EXPECT_EQ(back->getItemCommandId(2), 8);
  EXPECT_TRUE(back->isItemEnabled(2));

  // Such names repeat after 256 items: a count beyond reads no further.
  saved->setAttribute("ItemCount", 2000000000);
  // One character holds 256 values, so the name for item 256 would be item 0's again and the count
  // alone could never end the reading sensibly.
  back->deserializeAttributes(saved.get());
  EXPECT_EQ(back->getItemCount(), 3u);
}

TEST_F(GUIContextMenuTest, CheckedItemsAndSubMenusDrawTheSkinsSpritesBesideTheirTexts) {
  // A bank whose every sprite is one 8 x 8 frame of one texture.
  const IGUISpriteBankPtr bank = mWorld.Environment->addSpriteBank("menu-icons");
  video::STextureDesc desc;
  desc.Width = desc.Height = 8;
  const video::ITexturePtr icons(new video::CNullTexture("menu-icons", mWorld.Driver.get(), desc));
  bank->addTexture(icons);
  bank->getRectangles().push_back(Rect(0, 0, 8, 8));
  // Enough entries for any sprite number below 256 that the skin picks, and since they are
  // identical, the test does not depend on which one it is.
  bank->getSpriteArray().resize(256);
  for (SGUISprite& sprite : bank->getSpriteArray()) sprite.Frames.push_back({0, 0});
  mWorld.Environment->getSkin()->setSpriteBank(bank);

  const CGUIContextMenuPtr m = menu();
  m->addItem(L"Grid", 1, true, false, true);
  m->addItem(L"Recent", 2, true, true);
  mWorld.Driver->Textures.clear();
  m->draw();
  ASSERT_EQ(mWorld.Driver->Textures.size(), 2u) << "a check mark and an arrow";
  // Item 0's text runs (70, 43)-(150, 57), item 1's (70, 57)-(150, 71): the
  // check mark is centred in the 15 pixels left of the text, the arrow in
  // the last 15 of the item.
  EXPECT_EQ(mWorld.Driver->Textures[0].Position, Point(62 - 4, 50 - 4));
  EXPECT_EQ(mWorld.Driver->Textures[1].Position, Point(142 - 4, 64 - 4));
  EXPECT_EQ(mWorld.Driver->Textures[1].Color, skinColor(EGDC_BUTTON_TEXT));
}

// ---- the menu bar ----

class GUIMenuBarTest : public GUIContextMenuTest {
 protected:
  GUIMenuBarTest() {
    // The two widths differ by one so that a title placed or sized by the other's width is
    // noticed: they give 44 and 45 with the 20 added to each.
    mFont->Widths[L"File"] = 24;
    mFont->Widths[L"Edit"] = 25;
  }
  // With no parent given, the environment itself becomes the parent and the bar spans its 640
  // pixels.
  CGUIContextMenuPtr bar(IGUIElement* parent = nullptr) {
    return CGUIContextMenuPtr(static_cast<CGUIContextMenu*>(mWorld.Environment->addMenu(parent).get()));
  }
};

TEST_F(GUIMenuBarTest, TitlesSitSideBySideAcrossTheParent) {
  const CGUIContextMenuPtr b = bar();
  EXPECT_STREQ(b->getTypeName(), "menu");
  EXPECT_FALSE(b->isNotClipped());
  b->addItem(L"File", 1, true, true);
  b->addSeparator();
  b->addItem(L"Edit", 2, true, true);
  const auto& items = b->getItems();
  EXPECT_EQ(items[0].Size.Width, 44);
  // In a bar Top holds the distance from the left edge, not from the top. The third item therefore
  // starts at 44: the first title's width plus nothing for the separator.
  EXPECT_EQ(items[0].Top, 0);
  EXPECT_EQ(items[1].Size, (core::dimension2d<s32>(0, 19))) << "a separator takes no width";
  EXPECT_EQ(items[2].Size.Width, 45);
  EXPECT_EQ(items[2].Top, 44);
  EXPECT_EQ(b->getRelativeRect(), Rect(0, 0, 640, 19));
  // A sub-menu drops below its title.
  EXPECT_EQ(b->getSubMenu(2)->getRelativeRect().UpperLeftCorner, Point(44, 19));
  EXPECT_EQ(mWorld.Environment->getFocus(), nullptr) << "a bar takes no focus when made";
}

TEST_F(GUIMenuBarTest, ADisabledTitleIsGreyWithoutTheSunkenHighlight) {
  const CGUIContextMenuPtr b = bar();
  b->addItem(L"File", 1);
  b->addItem(L"Edit", 2, false);
  mWorld.Driver->Rectangles.clear();
  b->draw();
  // The number of rectangles for a bar with no title selected. The later draws are compared with
  // it, so the test does not depend on how many the skin needs for the bar itself.
  const size_t plain = mWorld.Driver->Rectangles.size();
  b->hoverAt(b->getItemHoverRect(b->getItems()[0], b->getAbsoluteRect()).getCenter(), false);
  mWorld.Driver->Rectangles.clear();
  b->draw();
  EXPECT_GT(mWorld.Driver->Rectangles.size(), plain) << "the enabled title's sunken pane";
  EXPECT_EQ(mFont->drawsOf(L"File").back().Color, skinColor(EGDC_HIGH_LIGHT_TEXT));
  EXPECT_TRUE(mFont->drawsOf(L"File").back().HCenter);
  b->hoverAt(b->getItemHoverRect(b->getItems()[1], b->getAbsoluteRect()).getCenter(), false);
  EXPECT_EQ(b->getSelectedItem(), 1);
  mWorld.Driver->Rectangles.clear();
  b->draw();
  // The disabled title is selected, yet nothing is drawn beyond the plain bar.
  EXPECT_EQ(mWorld.Driver->Rectangles.size(), plain);
  EXPECT_EQ(mFont->drawsOf(L"Edit").back().Color, skinColor(EGDC_GRAY_TEXT));
}

TEST_F(GUIMenuBarTest, AResizedParentStretchesTheBar) {
  const test::CProbePtr parent = mWorld.probe(Rect(0, 0, 400, 300));
  const CGUIContextMenuPtr b = bar(parent.get());
  b->addItem(L"File", 1);
  EXPECT_EQ(b->getRelativeRect(), Rect(0, 0, 400, 19));
  // Only the parent is changed. The bar follows its width through the parent's update and keeps
  // its height of 19.
  parent->setRelativeRect(Rect(0, 0, 520, 300));
  EXPECT_EQ(b->getRelativeRect(), Rect(0, 0, 520, 19));
}

TEST_F(GUIMenuBarTest, FocusLostIntoASubMenuKeepsItOpenAndElsewhereClosesAll) {
  const CGUIContextMenuPtr b = bar();
  b->addItem(L"File", 1, true, true);
  b->getSubMenu(0)->addItem(L"Open", 11);
  // A bar does not take the focus when it is made, so it must be given here before it can be lost.
  ASSERT_TRUE(mWorld.Environment->setFocus(b.get()));
  b->hoverAt(b->getItemHoverRect(b->getItems()[0], b->getAbsoluteRect()).getCenter(), true);
  ASSERT_TRUE(b->isAnySubMenuVisible());
  mWorld.Environment->setFocus(b->getSubMenu(0).get());
  EXPECT_TRUE(b->isAnySubMenuVisible());
  EXPECT_EQ(b->getSelectedItem(), 0);
  const test::CProbePtr elsewhere = mWorld.probe(Rect(400, 400, 500, 450));
  // Closes the sub-menu and clears the selection, but where a context menu would leave the tree,
  // the bar stays in it.
  mWorld.Environment->setFocus(elsewhere.get());
  EXPECT_FALSE(b->isAnySubMenuVisible());
  EXPECT_EQ(b->getSelectedItem(), -1);
  EXPECT_EQ(b->getParent(), mWorld.Environment.get()) << "a bar never closes";
}

TEST_F(GUIMenuBarTest, AReleaseOnTheUnfocusedBarFocusesItAndBringsItToTheFront) {
  const CGUIContextMenuPtr b = bar();
  b->addItem(L"File", 1, true, true);
  // Added after the bar and so in front of it, which gives the bar something to be moved past; the
  // check below makes sure of that starting order.
  const test::CProbePtr later = mWorld.probe(Rect(0, 100, 100, 200));
  ASSERT_NE(mWorld.Environment->getChildren().back().get(), b.get());
  const Point file = b->getItemHoverRect(b->getItems()[0], b->getAbsoluteRect()).getCenter();
  // A lone release with no press before it is enough: it focuses the bar, moves it to the front
  // and opens the title's menu in one step.
  EXPECT_TRUE(b->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, s16(file.X), s16(file.Y))));
  EXPECT_TRUE(mWorld.Environment->hasFocus(b.get()));
  EXPECT_EQ(mWorld.Environment->getChildren().back().get(), b.get());
  EXPECT_TRUE(b->getSubMenu(0)->isVisible()) << "the click opened the title's menu";
  b->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, s16(file.X), s16(file.Y)));
  EXPECT_FALSE(b->getSubMenu(0)->isVisible()) << "and a second one closes it";
}

TEST_F(GUIMenuBarTest, WithoutAParentTheBarIsAsWideAsItsTitles) {
  const CGUIContextMenuPtr b(new CGUIMenu(mWorld.Environment.get(), nullptr, -1, Rect(0, 0, 300, 30)));
  b->addItem(L"File", 1);
  b->addItem(L"Edit", 2);
  // The width is the sum of the titles, 44 + 45 = 89. The 300 x 30 passed in is not kept, and a
  // later update must not bring it back.
  EXPECT_EQ(b->getRelativeRect(), Rect(0, 0, 89, 19));
  b->updateAbsoluteRect();
  EXPECT_EQ(b->getRelativeRect(), Rect(0, 0, 89, 19));
}

TEST_F(GUIMenuBarTest, WithoutAMenuFontTheBarKeepsTheSkinsMenuHeight) {
  mWorld.Environment->getSkin()->setFont(nullptr, EGDF_MENU);
  // The default font goes too, because the skin may use it in place of a missing menu font. If a
  // font is still found, the test is skipped, as the height would then come from that font.
  mWorld.Environment->getSkin()->setFont(nullptr, EGDF_DEFAULT);
  if (mWorld.Environment->getSkin()->getFont(EGDF_MENU)) GTEST_SKIP() << "the skin falls back on a font";
  const CGUIContextMenuPtr b = bar();
  EXPECT_EQ(b->getRelativeRect(), Rect(0, 0, 640, mWorld.Environment->getSkin()->getSize(EGDS_MENU_HEIGHT)));
}

}  // namespace
}  // namespace orvane::gui
