// The list box on the recording driver with a fake clock: selection by
// clicks and its repeated-selection window, navigation keys, type-ahead
// search, removal keeping the selection, items inserted, changed and
// swapped, override colours and the attributes that carry them.
#include <gtest/gtest.h>

#include "gui/CGUIListBox.h"
#include "gui/GUIControlSupport.h"
#include "guiEnvironmentTestSupport.h"
#include "orvane/io/CAttributes.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;

// A font whose "A" is a given number of pixels high, so items are that + 4.
class CListBoxTestFont : public IGUIFont {
 public:
  // Any text measures 8 by the given height, so item heights depend on this one number and not on
  // what the items say.
  explicit CListBoxTestFont(u32 height) : mHeight(height) {}
  void draw(const wchar_t* text, const core::rect<s32>&, video::SColor color, bool, bool,
            const core::rect<s32>*) override {
    // Keeps text and colour in drawing order; positions are dropped because the tests here compare
    // colours only.
    Drawn.push_back({text, color});
  }
  core::dimension2d<u32> getDimension(const wchar_t*) const override { return core::dimension2d<u32>(8, mHeight); }
  s32 getCharacterIndexAt(const wchar_t*, s32) const override { return -1; }
  struct SDrawn {
    std::wstring Text;
    video::SColor Color;
  };
  std::vector<SDrawn> Drawn;

 private:
  u32 mHeight;
};

class GUIListBoxTest : public ::testing::Test {
 protected:
  // The font must be in the skin before box() makes a list: 16 + 4 gives the 20 pixel items on
  // which the click positions and page sizes rely.
  GUIListBoxTest() {
    mWorld.Environment->getSkin()->setFont(mFont, EGDF_DEFAULT);
    os::setTime(10000);
  }

  // A list box of 100 pixels at (10, 10), items 20 high, under the probe.
  boost::intrusive_ptr<CGUIListBox> box(std::initializer_list<const wchar_t*> items, s32 height = 100) {
    boost::intrusive_ptr<CGUIListBox> b(new CGUIListBox(mWorld.Environment.get(), mParent.get(), 7,
                                                        Rect(10, 10, 210, 10 + height), true, true, false));
    for (const wchar_t* item : items) b->addItem(item);
    return b;
  }
  // Press and release at the same point. y is a screen position, so it includes the list's top at
  // 10.
  void clickAt(CGUIListBox* b, s32 y) {
    b->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, 50, static_cast<s16>(y)));
    b->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, 50, static_cast<s16>(y)));
  }
  // Sends the letter as a character with key code 0, so it can only be taken as typed text and not
  // as a navigation key. The list must report the event as handled.
  void type(CGUIListBox* b, wchar_t c) {
    tbx::KeyboardEvent key = test::keyEvent(tbx::IET_KEY_PRESSED, 0);
    key.mChar = static_cast<u16>(c);
    EXPECT_TRUE(b->OnEvent(key));
  }
  // Expects the key to be handled even where it cannot move the selection, as on an empty list.
  void press(CGUIListBox* b, s32 key) { EXPECT_TRUE(b->OnEvent(test::keyEvent(tbx::IET_KEY_PRESSED, key))); }
  std::vector<s32> kinds() const { return mParent->guiKinds(); }

  test::GUIEnvironmentWorld mWorld;
  boost::intrusive_ptr<CListBoxTestFont> mFont{new CListBoxTestFont(16)};
  test::CProbePtr mParent = mWorld.probe(Rect(0, 0, 640, 480));
};

TEST_F(GUIListBoxTest, AClickSelectsAndASecondOneWithinHalfASecondSelectsAgain) {
  const auto b = box({L"zero", L"one", L"two", L"three"});
  ASSERT_EQ(b->getItemHeight(), 20);
  // Top of the list 10, 1 for the frame, two items of 20 and half an item: 61, the middle of item
  // 2.
  const s32 itemTwo = 10 + 1 + 2 * 20 + 10;
  clickAt(b.get(), itemTwo);
  EXPECT_EQ(b->getSelected(), 2);
  // 499 ms after the first click counts as selecting again. The third click comes 600 ms after the
  // second, so it is told as a plain change although item 2 was selected all along.
  os::setTime(10499);
  clickAt(b.get(), itemTwo);
  os::setTime(10499 + 600);
  clickAt(b.get(), itemTwo);
  EXPECT_EQ(kinds(), (std::vector<s32>{EGEK_LISTBOX_CHANGED, EGEK_LISTBOX_SELECTED_AGAIN, EGEK_LISTBOX_CHANGED}));
}

TEST_F(GUIListBoxTest, AClickBelowTheItemsSelectsTheLastAndOnAnEmptyListNone) {
  const auto b = box({L"zero", L"one"});
  // The two items end at 10 + 1 + 40 = 51 and the list at 110, so 105 is inside the list but below
  // its items.
  clickAt(b.get(), 105);
  EXPECT_EQ(b->getSelected(), 1);
  const auto empty = box({});
  clickAt(empty.get(), 50);
  EXPECT_EQ(empty->getSelected(), -1);
}

TEST_F(GUIListBoxTest, TypedLettersSearchTheItemsAndWrapAfterAPause) {
  const auto b = box({L"apple", L"Banana", L"berry", L"cherry"});
  // A small b finds "Banana", so the search ignores case.
  type(b.get(), L'b');
  EXPECT_EQ(b->getSelected(), 1);
  os::setTime(10100);
  type(b.get(), L'b');
  EXPECT_EQ(b->getSelected(), 2) << "one letter typed again moves to the next item with it";
  os::setTime(10200);
  type(b.get(), L'e');
  EXPECT_EQ(b->getSelected(), 2) << "\"be\" still matches berry";
  EXPECT_EQ(kinds(), (std::vector<s32>{EGEK_LISTBOX_CHANGED, EGEK_LISTBOX_CHANGED}));

  // 500 ms after the last letter the e is forgotten and b starts a new search. It begins after
  // berry, finds nothing in cherry and wraps round to Banana.
  os::setTime(10200 + 500);
  type(b.get(), L'b');
  EXPECT_EQ(b->getSelected(), 1) << "after a pause the search starts over and wraps";
  // Within the pause the letters add up to "ba", which Banana already matches, so the selection
  // stays and no fourth event is sent.
  os::setTime(10800);
  type(b.get(), L'a');
  EXPECT_EQ(b->getSelected(), 1);
  EXPECT_EQ(kinds().size(), 3u);
}

TEST_F(GUIListBoxTest, TheParentHearsOfATypedSelectionBeforeItIsMade) {
  const auto b = box({L"apple", L"Banana"});
  // A value that no selection has, so it would show if the event never reached the watcher.
  s32 seen = -2;
  struct SWatcher : test::CProbe {
    using CProbe::CProbe;
    CGUIListBox* Box = nullptr;
    s32* Seen = nullptr;
    bool OnEvent(const tbx::CoreEvent& event) override {
      // Reads the selection while the event is being delivered. A handler that needs the new item
      // at this point would still find the old one, here -1.
      if (event.mType == getGUIEventType()) *Seen = Box->getSelected();
      return CProbe::OnEvent(event);
    }
  };
  boost::intrusive_ptr<SWatcher> watcher(new SWatcher(mWorld.Environment.get(), mWorld.Environment.get(), -1,
                                                      Rect(0, 0, 640, 480)));
  watcher->Box = b.get();
  watcher->Seen = &seen;
  // Moves the list from the fixture's probe to the watcher, so its events go there.
  watcher->addChild(b.get());
  type(b.get(), L'b');
  EXPECT_EQ(seen, -1);
  EXPECT_EQ(b->getSelected(), 1);
}

TEST_F(GUIListBoxTest, NavigationKeysMoveTheSelectionWithinTheItems) {
  const auto b = box({});
  for (int i = 0; i < 30; ++i) b->addItem((L"item " + std::to_wstring(i)).c_str());
  // With nothing selected the count starts at -1, so a page of five items ends on 4 and the next
  // on 9.
  press(b.get(), control::KEY_PAGE_DOWN);
  EXPECT_EQ(b->getSelected(), 4) << "from none, 100 / 20 = 5 down";
  press(b.get(), control::KEY_PAGE_DOWN);
  EXPECT_EQ(b->getSelected(), 9);
  press(b.get(), control::KEY_END);
  EXPECT_EQ(b->getSelected(), 29);
  // Down on the last item stays there, as Up on the first does below; those two keys send no
  // event, which leaves four from the six pressed.
  press(b.get(), control::KEY_DOWN);
  EXPECT_EQ(b->getSelected(), 29);
  press(b.get(), control::KEY_HOME);
  press(b.get(), control::KEY_UP);
  EXPECT_EQ(b->getSelected(), 0);
  EXPECT_EQ(kinds().size(), 4u) << "only the keys that changed the selection tell";
  const auto empty = box({});
  press(empty.get(), control::KEY_DOWN);
  EXPECT_EQ(empty->getSelected(), -1);
}

TEST_F(GUIListBoxTest, RemovingAnEarlierItemKeepsTheSelectedOneAndRemovingItClearsIt) {
  const auto b = box({L"a", L"b", L"c"});
  b->setSelected(2);
  // c moves from 2 to 1 and the selection follows it, so the same item stays selected.
  b->removeItem(0);
  EXPECT_EQ(b->getSelected(), 1);
  EXPECT_STREQ(b->getListItem(1), L"c");
  // An index past the end changes neither the items nor the selection.
  b->removeItem(5);
  EXPECT_EQ(b->getItemCount(), 2u);
  b->removeItem(1);
  EXPECT_EQ(b->getSelected(), -1);
}

TEST_F(GUIListBoxTest, ItemsAreInsertedChangedAndSwappedWithTheirColours) {
  const auto b = box({L"a", L"c"});
  EXPECT_EQ(b->insertItem(1, L"b", 3), 1);
  EXPECT_EQ(b->insertItem(3, L"d", -1), 3) << "at the count appends";
  EXPECT_EQ(b->insertItem(9, L"x", -1), -1) << "past the end is refused";
  EXPECT_EQ(b->getItemCount(), 4u);
  EXPECT_STREQ(b->getListItem(1), L"b");
  EXPECT_EQ(b->getIcon(1), 3);

  b->setItemOverrideColor(0, EGUI_LBC_TEXT, video::SColor(0xFF112233));
  // Replaces text and icon in place; the override colour set just before has to survive it.
  b->setItem(0, L"A", 2);
  EXPECT_STREQ(b->getListItem(0), L"A");
  EXPECT_TRUE(b->hasItemOverrideColor(0, EGUI_LBC_TEXT)) << "changing an item keeps its colours";
  b->setSelected(0);
  // Text and override colour move together, but the selection stays at number 0, which now holds
  // d.
  b->swapItems(0, 3);
  EXPECT_STREQ(b->getListItem(3), L"A");
  EXPECT_TRUE(b->hasItemOverrideColor(3, EGUI_LBC_TEXT));
  EXPECT_FALSE(b->hasItemOverrideColor(0, EGUI_LBC_TEXT));
  EXPECT_EQ(b->getSelected(), 0) << "the selection keeps its number";
  // With four items 4 is one past the end, so the swap is ignored as a whole and item 0 is still
  // d.
  b->swapItems(0, 4);
  EXPECT_STREQ(b->getListItem(0), L"d");
}

TEST_F(GUIListBoxTest, OverrideColoursFallBackOnTheSkinAndIgnoreBadIndices) {
  const auto b = box({L"a", L"b"});
  const IGUISkinPtr skin = mWorld.Environment->getSkin();
  EXPECT_EQ(b->getItemDefaultColor(EGUI_LBC_TEXT), skin->getColor(EGDC_BUTTON_TEXT));
  EXPECT_EQ(b->getItemDefaultColor(EGUI_LBC_TEXT_HIGHLIGHT), skin->getColor(EGDC_HIGH_LIGHT_TEXT));
  EXPECT_EQ(b->getItemDefaultColor(EGUI_LBC_ICON), skin->getColor(EGDC_ICON));
  EXPECT_EQ(b->getItemDefaultColor(EGUI_LBC_ICON_HIGHLIGHT), skin->getColor(EGDC_ICON_HIGH_LIGHT));
  // Not one of the four kinds above, so there is no skin colour to fall back on and the result is
  // SColor(0).
  EXPECT_EQ(b->getItemDefaultColor(static_cast<EGUI_LISTBOX_COLOR>(4)), video::SColor(0));

  // Given no kind, the colour is set for every kind at once.
  b->setItemOverrideColor(1, video::SColor(0xFFFF0000));
  for (s32 kind = 0; kind < EGUI_LBC_COUNT; ++kind)
    EXPECT_TRUE(b->hasItemOverrideColor(1, static_cast<EGUI_LISTBOX_COLOR>(kind))) << kind;
  b->clearItemOverrideColor(1, EGUI_LBC_ICON);
  EXPECT_FALSE(b->hasItemOverrideColor(1, EGUI_LBC_ICON));
  EXPECT_EQ(b->getItemOverrideColor(1, EGUI_LBC_ICON), video::SColor(0xFFFF0000)) << "kept while unused";
  // A bad item number here and a bad kind in the next call are both dropped without touching other
  // entries.
  b->setItemOverrideColor(9, EGUI_LBC_TEXT, video::SColor(0xFF00FF00));
  b->setItemOverrideColor(0, static_cast<EGUI_LISTBOX_COLOR>(7), video::SColor(0xFF00FF00));
  EXPECT_FALSE(b->hasItemOverrideColor(9, EGUI_LBC_TEXT));
  EXPECT_EQ(b->getItemOverrideColor(0, static_cast<EGUI_LISTBOX_COLOR>(7)), video::SColor(0));

  // Selecting item 1 makes it draw with its highlight override, while item 0 has no override and
  // takes the skin's text colour. Clearing the icon override above has no effect on the text.
  b->setSelected(1);
  b->draw();
  ASSERT_EQ(mFont->Drawn.size(), 2u);
  EXPECT_EQ(mFont->Drawn[0].Color, skin->getColor(EGDC_BUTTON_TEXT));
  EXPECT_EQ(mFont->Drawn[1].Color, video::SColor(0xFFFF0000)) << "the selected item's own highlight colour";
}

TEST_F(GUIListBoxTest, AttributesRestoreTextsAndColoursButNotIcons) {
  const auto b = box({});
  b->addItem(L"first", 2);
  b->addItem(L"second", 4);
  b->setItemOverrideColor(1, EGUI_LBC_TEXT_HIGHLIGHT, video::SColor(0xFF123456));
  b->setAutoScrollEnabled(false);
  boost::intrusive_ptr<io::CAttributes> attributes(new io::CAttributes());
  b->serializeAttributes(attributes.get());
  EXPECT_EQ(attributes->getAttributeAsInt("ItemCount"), 2);
  EXPECT_TRUE(attributes->existsAttribute("text0"));
  // Entries end in the number of their item, and a flag beside each colour tells whether it is in
  // use.
  EXPECT_TRUE(attributes->existsAttribute("UseColTextHl1"));
  EXPECT_TRUE(attributes->existsAttribute("ColTextHl1"));
  EXPECT_FALSE(attributes->existsAttribute("ColText1")) << "an unused colour is not written";

  // Starts with an item of its own so that the count of 2 shows that reading replaces the items
  // instead of adding to them.
  const auto read = box({L"old"});
  read->deserializeAttributes(attributes.get());
  ASSERT_EQ(read->getItemCount(), 2u);
  EXPECT_STREQ(read->getListItem(0), L"first");
  EXPECT_STREQ(read->getListItem(1), L"second");
  // The icons 2 and 4 do not come back; a restored item has -1, no icon.
  EXPECT_EQ(read->getIcon(0), -1);
  EXPECT_EQ(read->getIcon(1), -1);
  EXPECT_TRUE(read->hasItemOverrideColor(1, EGUI_LBC_TEXT_HIGHLIGHT));
  EXPECT_EQ(read->getItemOverrideColor(1, EGUI_LBC_TEXT_HIGHLIGHT), video::SColor(0xFF123456));
  EXPECT_FALSE(read->hasItemOverrideColor(0, EGUI_LBC_TEXT));
  EXPECT_FALSE(read->isAutoScrollEnabled());
  EXPECT_STREQ(read->getTypeName(), "listBox");
}

TEST_F(GUIListBoxTest, AnItemCountBeyondTheAttributesPresentIsCapped) {
  for (const s32 count : {2000000000, -5}) {
    boost::intrusive_ptr<io::CAttributes> attributes(new io::CAttributes());
    // The count is deliberately at odds with the single text that follows. Taken at its word,
    // 2000000000 would mean making that many items, and -5 would become huge if turned into an
    // unsigned number.
    attributes->addInt("ItemCount", count);
    attributes->addString("text0", L"only");
    const auto read = box({});
    read->deserializeAttributes(attributes.get());
    // The set holds two entries, the count and one text, so no more than two items may result.
    EXPECT_LE(read->getItemCount(), attributes->getAttributeCount()) << count;
    if (count > 0) EXPECT_STREQ(read->getListItem(0), L"only");
  }
}

}  // namespace
}  // namespace orvane::gui
