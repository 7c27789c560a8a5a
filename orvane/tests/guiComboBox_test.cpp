// The combo box on the recording driver with a fake clock and a font of one
// height: its selection and field, the list it opens and closes, the event
// of a choice, the focus changes that close the list, and its attributes,
// damaged ones included.
#include <gtest/gtest.h>

#include "gui/CGUIComboBox.h"
#include "guiEnvironmentTestSupport.h"
#include "guiMenuTestSupport.h"
#include "orvane/io/CAttributes.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;

// Members are built in the order they are declared and destroyed in reverse, so mWorld has to stay
// first: mParent is made from it, and both the font and the parent go before the world does.
// GoogleTest makes a new fixture for each test, so no selection, focus or recorded event carries
// over.
class GUIComboBoxTest : public ::testing::Test {
 protected:
  GUIComboBoxTest() {
    os::setTime(30000);
    // The font is 10 high, which makes a list row 14 high. The expected list heights below rest on
    // this.
    mWorld.Environment->getSkin()->setFont(mFont, EGDF_DEFAULT);
  }

  // Makes a 100 x 20 box under mParent, so the events it passes on are recorded there. The items
  // go in after creation, which leaves the first one selected; an empty list leaves the box with
  // no selection. The cast relies on the environment making a CGUIComboBox.
  boost::intrusive_ptr<CGUIComboBox> combo(std::initializer_list<const wchar_t*> items) {
    const IGUIComboBoxPtr made = mWorld.Environment->addComboBox(Rect(10, 10, 110, 30), mParent.get(), 9);
    for (const wchar_t* item : items) made->addItem(item);
    return boost::intrusive_ptr<CGUIComboBox>(static_cast<CGUIComboBox*>(made.get()));
  }
  // Sends move, press and release through the environment instead of calling the box, so that
  // hovering, focus and the choice of receiver take part as they do with a real mouse.
  void click(const core::position2d<s32>& at) {
    const s16 x = static_cast<s16>(at.X), y = static_cast<s16>(at.Y);
    mWorld.Environment->OnEvent(test::mouseEvent(tbx::IET_MOUSE_MOVED, -1, x, y));
    mWorld.Environment->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, x, y));
    mWorld.Environment->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, x, y));
  }
  void clickButton(const CGUIComboBox& box) { click(box.getDropDownButton()->getAbsoluteRect().getCenter()); }
  // The middle of the open list's row.
  core::position2d<s32> row(const CGUIComboBox& box, s32 index) const {
    // Works only while the list is open, since getPopUpList() is null otherwise. With the list at
    // (10, 30) and rows 14 high, row 1 gives x = 10 + 20 = 30 and y = 30 + 14 + 7 = 51.
    const Rect list = box.getPopUpList()->getAbsoluteRect();
    const s32 h = box.getPopUpList()->getItemHeight();
    return core::position2d<s32>(list.UpperLeftCorner.X + 20, list.UpperLeftCorner.Y + index * h + h / 2);
  }
  // Counts just the combo box's change events; button clicks and focus events that reach the
  // parent do not count. The comparison adds 1 or 0.
  int changes() const {
    int n = 0;
    for (const s32 kind : mParent->guiKinds()) n += kind == EGEK_COMBO_BOX_CHANGED;
    return n;
  }
  // Reads the child that shows the text. The box's own getText() looks up the selected item
  // instead, and the two can differ after a removal.
  static std::wstring field(const CGUIComboBox& box) { return box.getTextField()->getText(); }

  test::GUIEnvironmentWorld mWorld;
  test::CMeasuredFontPtr mFont{new test::CMeasuredFont(10)};
  test::CProbePtr mParent = mWorld.probe(Rect(0, 0, 640, 480));
};

TEST_F(GUIComboBoxTest, TheFirstItemAddedIsSelectedAndShown) {
  const auto box = combo({});
  EXPECT_STREQ(box->getTypeName(), "comboBox");
  EXPECT_EQ(box->getSelected(), -1);
  EXPECT_EQ(box->getText(), nullptr);
  EXPECT_EQ(box->addItem(L"Harbour"), 0u);
  EXPECT_EQ(box->addItem(L"Quay"), 1u);
  EXPECT_EQ(box->getSelected(), 0);
  EXPECT_EQ(field(*box), L"Harbour");
  EXPECT_STREQ(box->getText(), L"Harbour");
  EXPECT_EQ(changes(), 0) << "setting the selection tells nobody";
  // With two items the valid values are 0 and 1, plus -1 for none. 2 and -2 lie just outside at
  // either end and leave the selection alone.
  box->setSelected(2);
  box->setSelected(-2);
  EXPECT_EQ(box->getSelected(), 0);
  // The box is 100 wide with a margin of 2 and a button 15 wide, so the button runs from 83 to 98
  // and the field ends at 83, where the button begins.
  EXPECT_EQ(box->getDropDownButton()->getRelativeRect(), Rect(100 - 15 - 2, 2, 98, 18));
  EXPECT_EQ(box->getTextField()->getRelativeRect(), Rect(2, 2, 100 - 15 - 2, 18));
}

TEST_F(GUIComboBoxTest, RemovingTheSelectedItemClearsTheFieldAndAnEarlierOneKeepsIt) {
  const auto box = combo({L"Anchor", L"Buoy", L"Crane"});
  box->setSelected(2);
  // Removing an earlier item does not shift the selected index. Two items remain, index 2 points
  // past them, and getText() finds nothing while the field keeps its text.
  box->removeItem(0);
  EXPECT_EQ(box->getSelected(), 2);
  EXPECT_EQ(field(*box), L"Crane") << "the field still shows the old text";
  EXPECT_EQ(box->getText(), nullptr) << "while index 2 is past the items now";
  box->setSelected(1);
  box->removeItem(0);
  EXPECT_EQ(box->getSelected(), 1);
  EXPECT_EQ(box->getText(), nullptr);
  // Only the removal of the item at the selected index itself resets the selection to -1 and
  // empties the field.
  box->setSelected(0);
  box->removeItem(0);
  EXPECT_EQ(box->getSelected(), -1);
  EXPECT_EQ(field(*box), L"");
  // An index past the end is ignored, here on a box that is already empty.
  box->removeItem(5);
  EXPECT_EQ(box->getItemCount(), 0u);
}

TEST_F(GUIComboBoxTest, TheListIsOneRowHighForNoItemsAndFiveRowsForEight) {
  struct SCase {
    int Items;
    s32 Rows;
  };
  // Rows are 14 high: no items still give one row (bottom 30 + 14 = 44), three give three (72),
  // and eight are cut to five (100).
  for (const SCase s : {SCase{0, 1}, SCase{3, 3}, SCase{8, 5}}) {
    const auto box = combo({});
    for (int i = 0; i < s.Items; ++i) box->addItem(L"Item");
    box->toggleListBox();
    ASSERT_TRUE(box->getPopUpList());
    EXPECT_EQ(box->getPopUpList()->getAbsoluteRect(), Rect(10, 30, 110, 30 + s.Rows * (10 + 4))) << s.Items;
    EXPECT_TRUE(mWorld.Environment->hasFocus(box->getPopUpList().get()));
    EXPECT_EQ(mParent->getChildren().back(), box) << "brought to the front to draw over its siblings";
    // The list is closed and the box removed so that the next round's box is alone under the
    // parent again.
    box->toggleListBox();
    box->remove();
  }
}

TEST_F(GUIComboBoxTest, TwoClicksOnTheButtonOpenAndCloseTheListAndLeaveTheFocusOnTheBox) {
  const auto box = combo({L"Anchor", L"Buoy"});
  clickButton(*box);
  ASSERT_TRUE(box->getPopUpList());
  EXPECT_EQ(box->getPopUpList()->getSelected(), 0);
  EXPECT_EQ(box->getPopUpList()->getItemCount(), 2u);
  // The press moves the focus from the list to the button, which must not close the list. If it
  // did, the click that follows would find it closed and open it again.
  clickButton(*box);
  EXPECT_FALSE(box->getPopUpList());
  EXPECT_TRUE(mWorld.Environment->hasFocus(box.get()));
  // The button and the field are the two children that stay; an open list would be the third.
  EXPECT_EQ(box->getChildren().size(), 2u) << "the list left the tree";
  EXPECT_EQ(changes(), 0);
}

TEST_F(GUIComboBoxTest, AChoiceInTheListIsReportedOnceEvenForTheSameItem) {
  const auto box = combo({L"Anchor", L"Buoy", L"Crane"});
  clickButton(*box);
  // row() is evaluated before the click is sent, while the list still exists.
  click(row(*box, 1));
  EXPECT_FALSE(box->getPopUpList()) << "a choice closes the list";
  EXPECT_EQ(box->getSelected(), 1);
  EXPECT_EQ(field(*box), L"Buoy");
  EXPECT_EQ(changes(), 1);
  EXPECT_TRUE(mWorld.Environment->hasFocus(box.get()));

  os::setTime(30100);
  clickButton(*box);
  // Item 1 is already selected, yet choosing it again raises the count from 1 to 2: the event
  // reports the choice, not a change of index.
  click(row(*box, 1));
  EXPECT_EQ(box->getSelected(), 1);
  EXPECT_EQ(changes(), 2);
  EXPECT_FALSE(box->getPopUpList());
}

TEST_F(GUIComboBoxTest, FocusToAnUnrelatedElementClosesTheListButToItsScrollBarDoesNot) {
  const auto box = combo({L"Anchor", L"Buoy"});
  const test::CProbePtr elsewhere = mWorld.probe(Rect(300, 300, 400, 400));
  box->toggleListBox();
  ASSERT_TRUE(box->getPopUpList());
  // The scroll bar belongs to the list, so focus on it counts as still being inside the box.
  mWorld.Environment->setFocus(box->getPopUpList()->getScrollBar().get());
  EXPECT_TRUE(box->getPopUpList());
  mWorld.Environment->setFocus(elsewhere.get());
  EXPECT_FALSE(box->getPopUpList());
  // A list closed by a focus change does not pull the focus back to the box, unlike one closed by
  // a choice or by the button.
  EXPECT_TRUE(mWorld.Environment->hasFocus(elsewhere.get()));

  box->toggleListBox();
  // A press on the button focuses it first; its click then closes the list.
  mWorld.Environment->setFocus(box->getDropDownButton().get());
  EXPECT_TRUE(box->getPopUpList());
  EXPECT_EQ(changes(), 0);
}

TEST_F(GUIComboBoxTest, TheFieldShowsTheFocusColours) {
  const auto box = combo({L"Anchor"});
  const IGUISkinPtr skin = mWorld.Environment->getSkin();
  // The box is drawn after each change of focus, before its field's colours are read.
  box->draw();
  EXPECT_FALSE(box->isShowingFocus());
  EXPECT_EQ(box->getTextField()->getOverrideColor(), skin->getColor(EGDC_BUTTON_TEXT));
  mWorld.Environment->setFocus(box.get());
  box->draw();
  EXPECT_TRUE(box->isShowingFocus());
  EXPECT_EQ(box->getTextField()->getOverrideColor(), skin->getColor(EGDC_HIGH_LIGHT_TEXT));
  EXPECT_TRUE(static_cast<CGUIStaticText*>(box->getTextField().get())->isDrawBackgroundEnabled());
}

TEST_F(GUIComboBoxTest, ItemsSaveUnderNamesHoldingTheirIndexInDigitsAndReadBack) {
  const auto box = combo({L"Anchor", L"Buoy", L"Crane"});
  box->setSelected(2);
  box->setTextAlignment(EGUIA_CENTER, EGUIA_LOWERRIGHT);
  boost::intrusive_ptr<io::CAttributes> saved(new io::CAttributes());
  box->serializeAttributes(saved.get());
  // Names an XML file can hold: the index in digits, item 0's too.
  EXPECT_EQ(saved->getAttributeAsStringW("Item0Text"), L"Anchor");
  EXPECT_EQ(saved->getAttributeAsStringW("Item1Text"), L"Buoy");
  EXPECT_EQ(saved->getAttributeAsStringW("Item2Text"), L"Crane");
  EXPECT_FALSE(saved->existsAttribute("Item"));
  EXPECT_EQ(saved->getAttributeAsInt("ItemCount"), 3);
  EXPECT_EQ(saved->getAttributeAsInt("Selected"), 2);

  // Starts with an item of its own, so a count of 3 afterwards shows that reading replaces the
  // items and does not append to them.
  const auto back = combo({L"Old"});
  back->deserializeAttributes(saved.get());
  ASSERT_EQ(back->getItemCount(), 3u);
  EXPECT_STREQ(back->getItem(0), L"Anchor");
  EXPECT_STREQ(back->getItem(2), L"Crane");
  EXPECT_EQ(back->getSelected(), 2);
  EXPECT_EQ(field(*back), L"Crane");
  EXPECT_EQ(static_cast<CGUIStaticText*>(back->getTextField().get())->getHorizontalAlignment(), EGUIA_CENTER);

  // A count far beyond the attributes reads what is there.
  saved->setAttribute("ItemCount", 2000000000);
  back->deserializeAttributes(saved.get());
  EXPECT_EQ(back->getItemCount(), 3u);
  // A negative count reads as no items. "Selected" still holds 2 in the attributes, but with
  // nothing to select the result is -1.
  saved->setAttribute("ItemCount", -3);
  back->deserializeAttributes(saved.get());
  EXPECT_EQ(back->getItemCount(), 0u);
  EXPECT_EQ(back->getSelected(), -1);
}

// The older form: "Item", one character whose code is the index, "Text";
// item 0 under the bare "Item".
TEST_F(GUIComboBoxTest, ItemsNamedByOneCharacterOfTheirIndexAreReadToo) {
  boost::intrusive_ptr<io::CAttributes> saved(new io::CAttributes());
  saved->addInt("Selected", 1);
  saved->addInt("ItemCount", 3);
  saved->addString("Item", L"Anchor");
  // A hex escape takes in every hex digit after it. It ends here because T is not one; a following
  // letter from A to F would become part of the character.
  saved->addString("Item\x01Text", L"Buoy");
  saved->addString("Item\x02Text", L"Crane");
  const auto back = combo({});
  back->deserializeAttributes(saved.get());
  ASSERT_EQ(back->getItemCount(), 3u);
  EXPECT_STREQ(back->getItem(0), L"Anchor");
  EXPECT_STREQ(back->getItem(1), L"Buoy");
  EXPECT_STREQ(back->getItem(2), L"Crane");
  EXPECT_EQ(back->getSelected(), 1);
  EXPECT_EQ(field(*back), L"Buoy");
}

TEST_F(GUIComboBoxTest, ADisabledBoxPassesEventsOn) {
  const auto box = combo({L"Anchor"});
  box->setEnabled(false);
  GUIEvent clicked;
  clicked.setCaller(box->getDropDownButton().get());
  clicked.Kind = EGEK_BUTTON_CLICKED;
  // The event goes straight to the box with its own button as the sender, the same event that
  // opens the list when the box is enabled. Here it reaches the parent instead, as the one event
  // recorded there.
  box->OnEvent(clicked);
  EXPECT_FALSE(box->getPopUpList());
  EXPECT_EQ(mParent->guiKinds().size(), 1u);
}

}  // namespace
}  // namespace orvane::gui
