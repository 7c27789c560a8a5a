// The table on the recording driver: columns and rows added and removed, the
// selection as rows go, sorting by a column's texts, cell texts fitted to
// their columns, the wheel, header clicks, separators dragged, the scroll bar
// layout, mouse selection, drawing and the attributes a GUI file holds.
#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "gui/CGUITable.h"
#include "guiEnvironmentTestSupport.h"
#include "orvane/io/CAttributes.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;

// A font whose characters are 8 pixels wide and 16 high: rows are 16 + 2 x 2.
class CTableTestFont : public IGUIFont {
 public:
  // Only text, rectangle and colour are kept, in call order, so a test can tell what was drawn
  // first. The clip rectangle is dropped: the recorded position is the one the table asked for,
  // not the part that would show.
  void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool, bool,
            const core::rect<s32>*) override {
    Drawn.push_back({text, position, color});
  }
  // The width is counted in wchar_t units and the height is 16 for any text, so an empty text
  // measures 0 x 16 and a line break adds 8 pixels of width but no height.
  core::dimension2d<u32> getDimension(const wchar_t* text) const override {
    return core::dimension2d<u32>(8 * static_cast<u32>(std::wcslen(text)), 16);
  }
  s32 getCharacterIndexAt(const wchar_t*, s32) const override { return -1; }
  struct SDrawn {
    std::wstring Text;
    core::rect<s32> Position;
    video::SColor Color;
  };
  std::vector<SDrawn> Drawn;
};

// The expected bar rectangles rest on this size: in a table 200 wide a vertical bar starts at 200
// - 14 = 186.
constexpr s32 TABLE_BAR_SIZE = 14;

class GUITableTest : public ::testing::Test {
 protected:
  // The skin is prepared before a test builds its first table, so the pixel positions in the tests
  // can be worked out from 8 x 16 characters and 14 pixel bars instead of a real font.
  GUITableTest() {
    mWorld.Environment->getSkin()->setFont(mFont, EGDF_DEFAULT);
    mWorld.Environment->getSkin()->setSize(EGDS_SCROLLBAR_SIZE, TABLE_BAR_SIZE);
  }

  // A table of 200 x 100 pixels at (10, 10) under the probe: the header is
  // 20 high and row r spans y = 31 + 20 r ... 50 + 20 r.
  boost::intrusive_ptr<CGUITable> table(s32 width = 200, s32 height = 100) {
    return new CGUITable(mWorld.Environment.get(), mParent.get(), 7, Rect(10, 10, 10 + width, 10 + height), true,
                         true, false);
  }
  // One column "Name" and a row a text, in order.
  boost::intrusive_ptr<CGUITable> tableOf(std::initializer_list<const wchar_t*> texts) {
    // Both columns are made first, 57 pixels wide for "Name" and 3 x 8 + 10 + 15 = 49 for "Row",
    // 106 together. The second column holds the index each row was added at, so after a sort it
    // tells where a row came from. An empty list gives the two columns without rows.
    auto t = table();
    t->addColumn(L"Name");
    t->addColumn(L"Row");
    for (const wchar_t* text : texts) {
      const u32 row = t->addRow(t->getRowCount());
      t->setCellText(row, 0, text);
      t->setCellText(row, 1, std::to_wstring(row).c_str());
    }
    return t;
  }
  // Reads the rows in their present order. The column must exist: getCellText returns null past
  // the last one, and a wstring can't be built from null.
  static std::vector<std::wstring> column(const CGUITable& t, u32 c) {
    std::vector<std::wstring> texts;
    for (u32 r = 0; r < t.getRowCount(); ++r) texts.push_back(t.getCellText(r, c));
    return texts;
  }
  static void mouse(CGUITable* t, u16 type, s32 x, s32 y) {
    // Expects the event to be handled, so a test of an event the table passes on calls OnEvent
    // itself. A move carries button -1, a press or release button 0.
    EXPECT_TRUE(t->OnEvent(test::mouseEvent(type, type == tbx::IET_MOUSE_MOVED ? -1 : 0, static_cast<s16>(x),
                                            static_cast<s16>(y))));
  }
  static void click(CGUITable* t, s32 x, s32 y) {
    mouse(t, tbx::IET_MOUSE_BTN_DOWN, x, y);
    mouse(t, tbx::IET_MOUSE_BTN_UP, x, y);
  }
  // Row 0 starts at y = 31 and is 20 high, so its middle is 41 in screen coordinates; row 2 gives
  // 81.
  static s32 rowCentre(s32 row) { return 41 + 20 * row; }
  // The table's own events to its parent (focus changes left out).
  std::vector<s32> kinds() const {
    // The filter is a range over the enumeration, so it relies on the table's event kinds lying
    // between these two values, the header event among them. The result covers what the probe has
    // seen since Seen was last cleared.
    std::vector<s32> table;
    for (const s32 kind : mParent->guiKinds())
      if (kind >= EGEK_TABLE_CHANGED && kind <= EGEK_TABLE_SELECTED_AGAIN) table.push_back(kind);
    return table;
  }

  // Declared first because mParent's initializer calls it; members are built in order of
  // declaration and destroyed in reverse, so the environment also outlives the probe and the font
  // held here.
  test::GUIEnvironmentWorld mWorld;
  boost::intrusive_ptr<CTableTestFont> mFont{new CTableTestFont()};
  test::CProbePtr mParent = mWorld.probe(Rect(0, 0, 640, 480));
};

TEST_F(GUITableTest, ANewTableIsEmptyWithTheDefaultFlagsAndPaddingsAndNoScrollBars) {
  const auto t = table();
  EXPECT_EQ(t->getType(), EGUIET_TABLE);
  EXPECT_EQ(t->getColumnCount(), 0u);
  EXPECT_EQ(t->getRowCount(), 0u);
  EXPECT_EQ(t->getActiveColumn(), -1);
  EXPECT_EQ(t->getSelected(), -1);
  EXPECT_EQ(t->getSelectedColumn(), -1);
  EXPECT_EQ(t->getActiveColumnOrdering(), EGOM_NONE);
  EXPECT_EQ(t->getDrawFlags(), 7);
  EXPECT_EQ(t->getCellWidthPadding(), 5);
  EXPECT_EQ(t->getCellHeightPadding(), 2);
  EXPECT_TRUE(t->hasResizableColumns());
  EXPECT_FALSE(t->hasColumnSelection());
  EXPECT_EQ(t->getItemHeight(), 20) << "the height of \"A\" and twice the height padding";
  ASSERT_TRUE(t->getVerticalScrollBar());
  ASSERT_TRUE(t->getHorizontalScrollBar());
  EXPECT_FALSE(t->getVerticalScrollBar()->isVisible());
  EXPECT_FALSE(t->getHorizontalScrollBar()->isVisible());
  EXPECT_TRUE(t->getVerticalScrollBar()->isSubElement());
  EXPECT_EQ(t->getVerticalScrollBar()->getParent(), t.get());
}

TEST_F(GUITableTest, TheFirstColumnBecomesActiveAndRemovingTheLastLeavesNone) {
  const auto t = table();
  t->addColumn(L"Name");
  EXPECT_EQ(t->getActiveColumn(), 0);
  // That is 32 + 10 + 15 = 57, the width on which the x positions in the later tests are built.
  EXPECT_EQ(t->getColumnWidth(0), 4u * 8 + 2 * 5 + 15) << "the caption, both paddings and the arrow's room";
  EXPECT_EQ(t->getTotalItemWidth(), 57);
  t->addColumn(L"Size");
  EXPECT_EQ(t->getActiveColumn(), 0);
  EXPECT_EQ(t->getTotalItemWidth(), 114);
  // Column 1 isn't the active one, so its removal leaves the active index alone; only when no
  // column is left does the index fall back to -1.
  t->removeColumn(1);
  EXPECT_EQ(t->getActiveColumn(), 0);
  t->removeColumn(0);
  EXPECT_EQ(t->getColumnCount(), 0u);
  EXPECT_EQ(t->getActiveColumn(), -1);
  EXPECT_EQ(t->getTotalItemWidth(), 0);
}

TEST_F(GUITableTest, ColumnsAreInsertedOrAppendedAndEveryRowKeepsOneCellAColumn) {
  struct Case {
    s32 index;
    std::vector<std::wstring> captions;
  };
  // An index of -1, the count itself and one beyond the count all append; 0 and 1 insert before
  // the column that stood there.
  const Case cases[] = {
      {-1, {L"a", L"b", L"new"}}, {2, {L"a", L"b", L"new"}}, {7, {L"a", L"b", L"new"}},
      {0, {L"new", L"a", L"b"}},  {1, {L"a", L"new", L"b"}},
  };
  for (const Case& c : cases) {
    const auto t = table();
    t->addColumn(L"a");
    t->addColumn(L"b");
    t->addRow(0);
    t->setCellText(0, 0, L"cell a");
    t->setCellText(0, 1, L"cell b");
    t->addColumn(L"new", c.index);
    ASSERT_EQ(t->getColumnCount(), 3u) << c.index;
    boost::intrusive_ptr<io::CAttributes> attributes(new io::CAttributes());
    // The captions are read from the written attributes, where "Column0name" is the leftmost
    // column, so their order there is the column order.
    t->serializeAttributes(attributes.get());
    std::vector<std::wstring> captions, cells;
    for (u32 i = 0; i < 3; ++i) {
      captions.push_back(attributes->getAttributeAsStringW(("Column" + std::to_string(i) + "name").c_str()));
      cells.push_back(t->getCellText(0, i));
    }
    EXPECT_EQ(captions, c.captions) << c.index;
    // The new column is found by its caption, and the cell at the same index must be the empty
    // one. This shows that the cells of an existing row shift together with the columns.
    const size_t added = std::find(captions.begin(), captions.end(), L"new") - captions.begin();
    EXPECT_EQ(cells[added], L"") << "the new column's cell is empty, at " << c.index;
    // Index 3 is one past the last column: the answer is null, not an empty text.
    EXPECT_EQ(t->getCellText(0, 3), nullptr);
  }
}

TEST_F(GUITableTest, RowsAreAddedUpToTheCountAndRemovedOnlyWhereTheyAre) {
  const auto t = tableOf({L"zero", L"one"});
  EXPECT_EQ(t->getTotalItemHeight(), 40);
  // Rows may be added at 0 up to the count. With two rows, 2 appends, while 3 would leave a gap
  // and is ignored.
  t->addRow(3);
  EXPECT_EQ(t->getRowCount(), 2u) << "count + 1 does nothing";
  t->addRow(2);
  EXPECT_EQ(t->getRowCount(), 3u) << "the count appends";
  EXPECT_STREQ(t->getCellText(2, 0), L"");
  EXPECT_EQ(t->getCellData(2, 0), nullptr);
  // Inserting at 0 pushes the others down, so the row appended before ends up last, at index 3.
  t->addRow(0);
  EXPECT_EQ(column(*t, 0), (std::vector<std::wstring>{L"", L"zero", L"one", L""}));
  t->removeRow(4);
  EXPECT_EQ(t->getRowCount(), 4u) << "the count removes nothing";
  t->removeRow(0);
  EXPECT_EQ(column(*t, 0), (std::vector<std::wstring>{L"zero", L"one", L""}));
  EXPECT_EQ(t->getTotalItemHeight(), 60);
}

TEST_F(GUITableTest, RemovingTheSelectedLastRowMovesTheSelectionUpAndTheOnlyRowLeavesNone) {
  const auto t = tableOf({L"zero", L"one", L"two"});
  t->setSelected(2);
  t->removeRow(2);
  EXPECT_EQ(t->getSelected(), 1);
  // Two rows are left with row 1 selected. Once row 0 goes, index 1 would point past the end, so
  // the selection has to become 0.
  t->removeRow(0);
  EXPECT_EQ(t->getSelected(), 0);
  t->removeRow(0);
  EXPECT_EQ(t->getSelected(), -1);
}

TEST_F(GUITableTest, SortingIsStableByTheColumnTextsAndTheSelectionFollowsItsRow) {
  // The rows field holds the original indexes, which tell the two equal "a" texts apart, and
  // selected is where the row first at index 2 must end up.
  struct Case {
    EGUIOrderingMode mode;
    std::vector<std::wstring> texts;
    std::vector<std::wstring> rows;
    s32 selected;
  };
  // Rows 0 to 3 hold b, a, ab, a; row 2 ("ab") is selected.
  const Case cases[] = {
      {EGOM_ASCENDING, {L"a", L"a", L"ab", L"b"}, {L"1", L"3", L"2", L"0"}, 2},
      {EGOM_DESCENDING, {L"b", L"ab", L"a", L"a"}, {L"0", L"2", L"1", L"3"}, 1},
      {EGOM_NONE, {L"b", L"a", L"ab", L"a"}, {L"0", L"1", L"2", L"3"}, 2},
  };
  for (const Case& c : cases) {
    const auto t = tableOf({L"b", L"a", L"ab", L"a"});
    t->setSelected(2);
    t->orderRows(0, c.mode);
    EXPECT_EQ(column(*t, 0), c.texts) << c.mode;
    EXPECT_EQ(column(*t, 1), c.rows) << "equal texts keep their order, " << c.mode;
    EXPECT_EQ(t->getSelected(), c.selected) << c.mode;
  }
}

TEST_F(GUITableTest, SortingComparesUtf16CodeUnitsAndColumnMinusOneIsTheActiveOne) {
  // U+1F600 is a surrogate pair in UTF-16, whose lead unit sorts before
  // U+FF21; U+00E9 sorts after every ASCII letter.
  const auto t = tableOf({L"\uFF21", L"\U0001F600", L"\u00E9", L"z"});
  // Column 0 is active because it was added first. Where wchar_t has 32 bits, comparing raw
  // characters would put U+FF21 before U+1F600; by UTF-16 units the lead unit 0xD83D comes before
  // 0xFF21.
  t->orderRows(-1, EGOM_ASCENDING);
  EXPECT_EQ(column(*t, 0), (std::vector<std::wstring>{L"z", L"\u00E9", L"\U0001F600", L"\uFF21"}));
  // A descending sort would have brought U+FF21 to the front, so "z" still being first shows that
  // nothing moved.
  t->orderRows(5, EGOM_DESCENDING);
  EXPECT_EQ(column(*t, 0).front(), L"z") << "an invalid column sorts nothing";
}

TEST_F(GUITableTest, SwappedRowsTakeTheSelectionWithThem) {
  const auto t = tableOf({L"zero", L"one", L"two"});
  t->setSelected(0);
  t->swapRows(0, 2);
  EXPECT_EQ(column(*t, 0), (std::vector<std::wstring>{L"two", L"one", L"zero"}));
  EXPECT_EQ(t->getSelected(), 2);
  // With three rows, index 3 is the count and so no row; the valid index 2 isn't touched either.
  t->swapRows(2, 3);
  EXPECT_EQ(t->getSelected(), 2) << "an invalid index swaps nothing";
}

TEST_F(GUITableTest, CellTextsAreFittedToTheirColumns) {
  // Column 100 wide: 90 pixels for the text, 66 with the dots behind.
  struct Case {
    const wchar_t* text;
    const wchar_t* broken;
  };
  // Eleven characters take 88 of the 90 pixels and stay whole. Sixteen take 128, so they are cut
  // to 66 / 8 = 8 characters and the dots. A text with a line break ends at the break and gets
  // dots even when its first line fits.
  const Case cases[] = {
      {L"", L""},
      {L"short", L"short"},
      {L"ab\ncd", L"ab..."},
      {L"abcdefghijk", L"abcdefghijk"},
      {L"abcdefghijklmnop", L"abcdefgh..."},
      {L"abcdefgh\nijk", L"abcdefgh..."},
  };
  for (const Case& c : cases) {
    const auto t = tableOf({L"x"});
    t->setColumnWidth(0, 100);
    ASSERT_EQ(t->getColumnWidth(0), 100u);
    t->setCellText(0, 0, c.text);
    EXPECT_STREQ(t->getBrokenText(0, 0), c.broken) << "from " << testing::PrintToString(std::wstring(c.text));
    EXPECT_STREQ(t->getCellText(0, 0), c.text) << "the text itself stays";
    EXPECT_EQ(t->isCellTextClipped(0, 0), std::wstring(c.text) != c.broken);
  }
  const auto t = tableOf({L"abcdefghijklmnop"});
  t->setColumnWidth(0, 100);
  EXPECT_STREQ(t->getBrokenText(0, 0), L"abcdefgh...") << "a narrower column fits its cells again";
  // Widening brings the whole text back, which works because the fitted text is made again from
  // the kept cell text and not from the shortened one.
  t->setColumnWidth(0, 500);
  EXPECT_STREQ(t->getBrokenText(0, 0), L"abcdefghijklmnop");
}

TEST_F(GUITableTest, TheWheelScrollsTenPixelsAWholeStep) {
  const auto t = tableOf({});
  // Twenty rows make 400 pixels against a visible height of 78, so the bar shows and has room on
  // both sides of position 30.
  for (int i = 0; i < 20; ++i) t->setCellText(t->addRow(t->getRowCount()), 0, L"row");
  ASSERT_TRUE(t->getVerticalScrollBar()->isVisible());
  t->getVerticalScrollBar()->setPos(30);
  struct Case {
    f32 delta;
    s32 pos;
  };
  // The cases run on one bar, each starting where the last one ended. The delta is cut to whole
  // steps toward zero: 1.0 moves 30 to 20, 0.5 moves nothing, and -2.7 counts as -2 and moves 20
  // to 40. A turn too small to scroll is still handled.
  for (const Case& c : {Case{1.0f, 20}, Case{0.5f, 20}, Case{-2.7f, 40}}) {
    tbx::MouseEvent wheel(tbx::IET_MOUSE_WHEEL);
    wheel.mWheelDelta = c.delta;
    EXPECT_TRUE(t->OnEvent(wheel));
    EXPECT_EQ(t->getVerticalScrollBar()->getPos(), c.pos) << c.delta;
  }
}

TEST_F(GUITableTest, TwoHeaderClicksOnAnAscendDescendColumnSortUpThenDownWithOneHeaderEvent) {
  const auto t = table();
  t->addColumn(L"Name");
  t->addColumn(L"Size");
  t->setColumnOrdering(1, EGCO_FLIP_ASCENDING_DESCENDING);
  // The rows start as 2, 3, 1, which is neither ascending nor descending, so each of the two
  // clicks has to move rows.
  for (const wchar_t* size : {L"2", L"3", L"1"}) t->setCellText(t->addRow(t->getRowCount()), 1, size);
  // Column 1 spans x = 68 ... 124 of the header (y 10 ... 30).
  click(t.get(), 90, 20);
  EXPECT_EQ(t->getActiveColumn(), 1);
  EXPECT_EQ(t->getActiveColumnOrdering(), EGOM_ASCENDING);
  EXPECT_EQ(column(*t, 1), (std::vector<std::wstring>{L"1", L"2", L"3"}));
  // The column is already active, so this click only flips the ordering and sends no further
  // header event; the first click sent one because the active column changed from 0 to 1.
  click(t.get(), 90, 20);
  EXPECT_EQ(t->getActiveColumnOrdering(), EGOM_DESCENDING);
  EXPECT_EQ(column(*t, 1), (std::vector<std::wstring>{L"3", L"2", L"1"}));
  EXPECT_EQ(kinds(), (std::vector<s32>{EGEK_TABLE_HEADER_CHANGED}));
  EXPECT_EQ(t->getSelected(), -1) << "a header click selects no row";
}

TEST_F(GUITableTest, EachOrderingPolicyDecidesTheOrderingOfAnActivatedColumn) {
  struct Case {
    EGUIColumnOrdering policy;
    EGUIOrderingMode ordering;
    std::vector<std::wstring> texts;
    std::vector<s32> events;
  };
  // The fixed policies sort at once and send one header event. EGCO_CUSTOM leaves the rows as they
  // are and sends the event twice, and EGCO_NONE leaves them too but sends it once.
  const Case cases[] = {
      {EGCO_NONE, EGOM_NONE, {L"b", L"c", L"a"}, {EGEK_TABLE_HEADER_CHANGED}},
      {EGCO_CUSTOM, EGOM_NONE, {L"b", L"c", L"a"}, {EGEK_TABLE_HEADER_CHANGED, EGEK_TABLE_HEADER_CHANGED}},
      {EGCO_ASCENDING, EGOM_ASCENDING, {L"a", L"b", L"c"}, {EGEK_TABLE_HEADER_CHANGED}},
      {EGCO_DESCENDING, EGOM_DESCENDING, {L"c", L"b", L"a"}, {EGEK_TABLE_HEADER_CHANGED}},
  };
  for (const Case& c : cases) {
    mParent->Seen.clear();
    const auto t = tableOf({L"b", L"c", L"a"});
    t->setColumnOrdering(0, c.policy);
    // Column 1 is "Row"; activating column 0 from it is a change.
    ASSERT_TRUE(t->setActiveColumn(1, false));
    // Cleared again so that only the events of activating column 0 are counted, not those from
    // filling the table or activating column 1.
    mParent->Seen.clear();
    EXPECT_TRUE(t->setActiveColumn(0, true));
    EXPECT_EQ(t->getActiveColumnOrdering(), c.ordering) << c.policy;
    EXPECT_EQ(column(*t, 0), c.texts) << c.policy;
    EXPECT_EQ(kinds(), c.events) << c.policy;
    EXPECT_FALSE(t->setActiveColumn(2, true));
    // Here -1 is refused and the active column stays, unlike in orderRows, where -1 stands for the
    // active column.
    EXPECT_FALSE(t->setActiveColumn(-1, true));
    EXPECT_EQ(t->getActiveColumn(), 0);
  }
}

TEST_F(GUITableTest, DraggingASeparatorResizesTheColumnNeverBelowItsCaption) {
  const auto t = table();
  t->addColumn(L"Name");
  t->addColumn(L"Size");
  // Column 0's right edge is at 11 + 57 = 68.
  mouse(t.get(), tbx::IET_MOUSE_BTN_DOWN, 69, 15);
  EXPECT_TRUE(t->isResizingColumn());
  EXPECT_EQ(mWorld.Environment->getFocus().get(), t.get());
  // The mouse went from 69 to 89, so the width grows by 20, from 57 to 77; column 1 keeps its 57
  // and moves along.
  mouse(t.get(), tbx::IET_MOUSE_MOVED, 89, 15);
  EXPECT_EQ(t->getColumnWidth(0), 77u);
  EXPECT_EQ(t->getTotalItemWidth(), 77 + 57);
  // A move of -89 would give 77 - 89 = -12. The lower limit is 42, which is 15 less than the
  // starting width because the arrow's room isn't kept.
  mouse(t.get(), tbx::IET_MOUSE_MOVED, 0, 15);
  EXPECT_EQ(t->getColumnWidth(0), 4u * 8 + 2 * 5) << "the caption and its paddings at least";
  // The change counts from the last mouse position, 0, even though the width stopped at its limit
  // on the way: 42 + 30 = 72. The pointer needn't return to the separator first.
  mouse(t.get(), tbx::IET_MOUSE_MOVED, 30, 15);
  EXPECT_EQ(t->getColumnWidth(0), 42u + 30);
  mouse(t.get(), tbx::IET_MOUSE_BTN_UP, 30, 15);
  EXPECT_FALSE(t->isResizingColumn());
  EXPECT_TRUE(kinds().empty()) << "neither a header click nor a selection";

  t->setResizableColumns(false);
  // The separator now lies at 11 + 72 = 83, where column 1 begins, so the press activates column
  // 1. It does so without waiting for the release.
  mouse(t.get(), tbx::IET_MOUSE_BTN_DOWN, 11 + 72, 15);
  EXPECT_FALSE(t->isResizingColumn()) << "a fixed separator is a header click";
  EXPECT_EQ(t->getActiveColumn(), 1);
}

TEST_F(GUITableTest, TheScrollBarsFollowTheContentSize) {
  // The client area starts below the header at y = 10 + 20 + 2 and is 199
  // wide (185 beside a vertical bar); ten rows are 200 high; column 1 is 49
  // wide.
  struct Case {
    const char* what;
    s32 rows;
    u32 width;
    bool vertical, horizontal;
    s32 verticalMax, horizontalMax;
    Rect verticalRect, horizontalRect;
  };
  // The rectangles are relative to the table. When both bars show, each gives up 14 pixels at its
  // end, 99 to 85 and 199 to 185, which leaves the corner between them free.
  const Rect v(186, 1, 199, 99), vShort(186, 1, 199, 85), h(1, 86, 199, 99), hShort(1, 86, 185, 99);
  // The visible height is 110 - 32 = 78, or 64 above a horizontal bar. In the last case 141 + 49 =
  // 190 fits in 199 but not in the 185 beside the vertical bar, so the second bar appears because
  // of the first. The vertical range then stays at 200 - 78, while in "tall and wide" it is 200 -
  // 64 and the horizontal range is taken from the full 199.
  const Case cases[] = {
      {"fits", 3, 57, false, false, 0, 0, v, h},
      {"tall", 10, 57, true, false, 200 - 78, 0, v, h},
      {"wide", 2, 300, false, true, 0, 300 + 49 - 199, v, h},
      {"tall and wide", 10, 300, true, true, 200 - 64, 300 + 49 - 199, vShort, hShort},
      {"tall, and wide beside the vertical bar", 10, 141, true, true, 200 - 78, 141 + 49 - 185, vShort,
       hShort},
  };
  for (const Case& c : cases) {
    const auto t = tableOf({});
    for (s32 i = 0; i < c.rows; ++i) t->addRow(0);
    // Set after the rows are in, so the layout has to be worked out again on a change of width
    // alone.
    t->setColumnWidth(0, c.width);
    const IGUIScrollBarPtr& vb = t->getVerticalScrollBar();
    const IGUIScrollBarPtr& hb = t->getHorizontalScrollBar();
    EXPECT_EQ(vb->isVisible(), c.vertical) << c.what;
    EXPECT_EQ(hb->isVisible(), c.horizontal) << c.what;
    // Range and rectangle are compared only for a bar that shows; the values a case lists for a
    // hidden bar are fillers.
    if (c.vertical) {
      EXPECT_EQ(vb->getMax(), c.verticalMax) << c.what;
      EXPECT_EQ(vb->getRelativeRect(), c.verticalRect) << c.what;
    }
    if (c.horizontal) {
      EXPECT_EQ(hb->getMax(), c.horizontalMax) << c.what;
      EXPECT_EQ(hb->getRelativeRect(), c.horizontalRect) << c.what;
    }
  }
}

TEST_F(GUITableTest, ABarThatAppearsStartsAtZero) {
  const auto t = tableOf({});
  for (int i = 0; i < 10; ++i) t->addRow(0);
  // Ten rows give a range of 200 - 78 = 122, so 50 is a valid place, and the eleventh row only
  // widens the range.
  t->getVerticalScrollBar()->setPos(50);
  t->addRow(0);
  EXPECT_EQ(t->getVerticalScrollBar()->getPos(), 50) << "a bar already shown keeps its place";
  t->clearRows();
  EXPECT_FALSE(t->getVerticalScrollBar()->isVisible());
  EXPECT_EQ(t->getVerticalScrollBar()->getPos(), 0);
}

TEST_F(GUITableTest, AClickSelectsARowAndAgainSelectsItAgain) {
  const auto t = tableOf({L"zero", L"one", L"two"});
  click(t.get(), 50, rowCentre(1));
  EXPECT_EQ(t->getSelected(), 1);
  EXPECT_EQ(mWorld.Environment->getFocus().get(), t.get());
  click(t.get(), 50, rowCentre(1));
  // The rows end at y = 31 + 3 x 20 = 91 and the table at 110, so 105 is inside the table but
  // under the last row.
  click(t.get(), 50, 105);
  EXPECT_EQ(t->getSelected(), 2) << "below the last row selects the last";
  EXPECT_EQ(kinds(), (std::vector<s32>{EGEK_TABLE_CHANGED, EGEK_TABLE_SELECTED_AGAIN, EGEK_TABLE_CHANGED}));

  // Both are passed by reference and written only where a cell is found, so -7, which is no valid
  // index, would show a value that was never written. The later calls build on what the earlier
  // ones left.
  s32 row = -7, columnAt = -7;
  // Column 0 covers x = 11 to 68, so 80 lies in column 1.
  t->getCellAt(80, rowCentre(2), row, columnAt);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(columnAt, 1);
  t->getCellAt(300, rowCentre(1), row, columnAt);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(columnAt, 1) << "no column there leaves the column alone";
  t->getCellAt(50, 20, row, columnAt);
  EXPECT_EQ(row, 1) << "the header writes nothing";
}

TEST_F(GUITableTest, AClickOnAnEmptyTableSelectsNothing) {
  const auto t = tableOf({});
  click(t.get(), 50, rowCentre(1));
  EXPECT_EQ(t->getSelected(), -1);
  // The selection is -1 before and after the click, and an unchanged selection is reported as
  // selected again, even with no row there.
  EXPECT_EQ(kinds(), (std::vector<s32>{EGEK_TABLE_SELECTED_AGAIN}));
}

TEST_F(GUITableTest, DraggingOverTheCellsSelectsTheRowsUnderTheMouse) {
  const auto t = tableOf({L"zero", L"one", L"two"});
  // The parent declines the input, so a false from OnEvent shows that the table didn't take the
  // move itself.
  mParent->OnInput = [](const tbx::CoreEvent&) { return false; };
  EXPECT_FALSE(t->OnEvent(test::mouseEvent(tbx::IET_MOUSE_MOVED, -1, 50, static_cast<s16>(rowCentre(2)))));
  EXPECT_EQ(t->getSelected(), -1) << "hovering selects only with move-over selection";
  mouse(t.get(), tbx::IET_MOUSE_BTN_DOWN, 50, rowCentre(0));
  mouse(t.get(), tbx::IET_MOUSE_MOVED, 50, rowCentre(2));
  EXPECT_EQ(t->getSelected(), 2);
  // The release selects too: it happens over row 1, so the selection goes back from row 2 to row 1
  // before the drag ends.
  mouse(t.get(), tbx::IET_MOUSE_BTN_UP, 50, rowCentre(1));
  EXPECT_EQ(t->getSelected(), 1);
  EXPECT_FALSE(t->OnEvent(test::mouseEvent(tbx::IET_MOUSE_MOVED, -1, 50, static_cast<s16>(rowCentre(0)))));
  EXPECT_EQ(t->getSelected(), 1) << "the drag ended with the release";
}

TEST_F(GUITableTest, WithColumnSelectionAClickAlsoSelectsTheColumn) {
  const auto t = tableOf({L"zero", L"one"});
  t->setColumnSelection(true);
  click(t.get(), 80, rowCentre(0));
  EXPECT_EQ(t->getSelected(), 0);
  EXPECT_EQ(t->getSelectedColumn(), 1);
  // Row and column each report for themselves, so one click sends two events: two changes the
  // first time, two repeats the second.
  click(t.get(), 80, rowCentre(0));
  EXPECT_EQ(kinds(), (std::vector<s32>{EGEK_TABLE_CHANGED, EGEK_TABLE_CHANGED, EGEK_TABLE_SELECTED_AGAIN,
                                       EGEK_TABLE_SELECTED_AGAIN}));
}

TEST_F(GUITableTest, ADisabledTableHandsEverythingToItsParent) {
  const auto t = tableOf({L"zero"});
  t->setEnabled(false);
  // The true below comes from the parent. On its own it wouldn't tell who handled the press, so
  // the parent's input count and the missing selection are checked as well.
  mParent->HandlesInput = true;
  EXPECT_TRUE(t->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, 50, static_cast<s16>(rowCentre(0)))));
  EXPECT_EQ(mParent->inputs().size(), 1u);
  EXPECT_EQ(t->getSelected(), -1);
}

TEST_F(GUITableTest, DrawingShowsTheHeaderTheFittedCellsAndTheSelectedRow) {
  // The long text gets 57 - 10 = 47 pixels; less 24 for the dots, 23 are left, room for two
  // characters, hence "on...". Each row draws two texts, which makes entry 2 the first cell of row
  // 1.
  const auto t = tableOf({L"zero", L"one two three four five", L"two"});
  t->setSelected(1);
  mWorld.Driver->Rectangles.clear();
  mFont->Drawn.clear();
  t->draw();
  const IGUISkinPtr skin = mWorld.Environment->getSkin();
  std::vector<std::wstring> texts;
  for (const auto& d : mFont->Drawn) texts.push_back(d.Text);
  // Rows first, then the captions.
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"zero", L"0", L"on...", L"1", L"two", L"2", L"Name", L"Row"}));
  EXPECT_EQ(mFont->Drawn[2].Color, skin->getColor(EGDC_HIGH_LIGHT_TEXT)) << "the selected row's text";
  EXPECT_EQ(mFont->Drawn[0].Color, skin->getColor(EGDC_BUTTON_TEXT));
  // Below the header (11 ... 31) and one pixel of space.
  EXPECT_EQ(mFont->Drawn[0].Position, Rect(11 + 5, 32, 11 + 57 - 5, 52)) << "the first cell inside its paddings";
  // Row 0 covers y = 32 to 52 and row 1 covers 52 to 72. The line under row 0 takes that row's own
  // last pixel, 51 to 52, and both shapes span the 106 pixels of the two columns.
  bool selectedRow = false, rowLine = false;
  for (const auto& r : mWorld.Driver->Rectangles) {
    if (r.Position == Rect(11, 52, 11 + 106, 72) && r.Colors[0] == skin->getColor(EGDC_HIGH_LIGHT))
      selectedRow = true;
    if (r.Position == Rect(11, 51, 11 + 106, 52) && r.Colors[0] == skin->getColor(EGDC_3D_SHADOW)) rowLine = true;
  }
  EXPECT_TRUE(selectedRow) << "row 1 filled with the highlight";
  EXPECT_TRUE(rowLine) << "the line under row 0";

  t->setEnabled(false);
  mFont->Drawn.clear();
  t->draw();
  // The grey applies to the captions and to the selected row as well, so being disabled wins over
  // the highlight text colour.
  for (const auto& d : mFont->Drawn) EXPECT_EQ(d.Color, skin->getColor(EGDC_GRAY_TEXT)) << std::string(d.Text.begin(), d.Text.end());
}

TEST_F(GUITableTest, AttributesCarryTheContentWithOrderingsByName) {
  const auto t = tableOf({});
  for (int i = 0; i < 12; ++i) {
    const u32 row = t->addRow(t->getRowCount());
    t->setCellText(row, 0, (L"name " + std::to_wstring(i)).c_str(), video::SColor(0xFF000000u + i));
    t->setCellText(row, 1, std::to_wstring(i).c_str());
  }
  t->setColumnOrdering(0, EGCO_CUSTOM);
  t->setColumnOrdering(1, EGCO_FLIP_ASCENDING_DESCENDING);
  t->setColumnWidth(1, 90);
  t->setActiveColumn(1, true);
  // The first call makes column 1 active and sorts it ascending; this repeat flips it to
  // descending, which is the state that gets saved.
  t->setActiveColumn(1, true);
  t->setDrawFlags(EGTDF_ROWS);
  t->setResizableColumns(false);

  boost::intrusive_ptr<io::CAttributes> attributes(new io::CAttributes());
  t->serializeAttributes(attributes.get());
  EXPECT_EQ(attributes->getAttributeAsInt("ColumnCount"), 2);
  EXPECT_EQ(attributes->getAttributeAsInt("RowCount"), 12);
  EXPECT_STREQ(attributes->getAttributeAsEnumeration("Column0OrderingMode"), "custom");
  EXPECT_STREQ(attributes->getAttributeAsEnumeration("Column1OrderingMode"), "ascend_descend");
  EXPECT_STREQ(attributes->getAttributeAsEnumeration("CurrentOrdering"), "descending");
  EXPECT_EQ(attributes->getAttributeAsInt("Column1width"), 90);
  // As texts the numbers run 9, 8, ... 2, 11, 10, 1, 0 in descending order, so index 10 holds "1".
  // The rows are written in their sorted order, not as added.
  EXPECT_EQ(attributes->getAttributeAsStringW("Row10cell0text"), L"name 1") << "rows sorted by column 1, descending";
  EXPECT_TRUE(attributes->existsAttribute("Row11cell1color"));
  EXPECT_FALSE(attributes->existsAttribute("Row12cell0text"));

  const auto read = table();
  // This column must be gone after reading: the attributes replace the content of a table and
  // aren't added to it.
  read->addColumn(L"old");
  read->deserializeAttributes(attributes.get());
  EXPECT_EQ(read->getColumnCount(), 2u);
  EXPECT_EQ(read->getRowCount(), 12u);
  EXPECT_EQ(read->getColumnOrdering(0), EGCO_CUSTOM);
  EXPECT_EQ(read->getColumnOrdering(1), EGCO_FLIP_ASCENDING_DESCENDING);
  EXPECT_EQ(read->getActiveColumnOrdering(), EGOM_DESCENDING);
  EXPECT_EQ(read->getColumnWidth(1), 90u);
  // Reading leaves no column active, although the ordering mode itself is restored.
  EXPECT_EQ(read->getActiveColumn(), -1);
  EXPECT_EQ(read->getDrawFlags(), static_cast<s32>(EGTDF_ROWS));
  EXPECT_FALSE(read->hasResizableColumns());
  EXPECT_EQ(read->getCellWidthPadding(), 5);
  EXPECT_EQ(read->getItemHeight(), 20);
  EXPECT_EQ(read->getTotalItemHeight(), 240);
  EXPECT_EQ(column(*read, 0), column(*t, 0));
  // Fitted texts have to be made anew on reading, from the restored widths and the font, for the
  // two tables to agree.
  EXPECT_STREQ(read->getBrokenText(0, 0), t->getBrokenText(0, 0));
  EXPECT_TRUE(read->getVerticalScrollBar()->isVisible());
}

TEST_F(GUITableTest, DamagedAttributesAreReadWithinWhatIsThere) {
  struct Case {
    const char* what;
    std::function<void(io::CAttributes&)> fill;
    u32 columns, rows;
  };
  const std::wstring longText(100000, L'x');
  // The counts read are held to what the attributes can bear: two thousand million becomes 2
  // columns and 1 row, and a negative count becomes 0. Unknown ordering names fall back to none.
  // Paddings of 2147483647 would overflow an s32 when doubled, which the calls after reading put
  // to the test.
  const Case cases[] = {
      {"counts far beyond the attributes",
       [](io::CAttributes& a) {
         a.addInt("ColumnCount", 2000000000);
         a.addInt("RowCount", 2000000000);
       },
       2, 1},
      {"negative counts",
       [](io::CAttributes& a) {
         a.addInt("ColumnCount", -5);
         a.addInt("RowCount", -5);
       },
       0, 0},
      {"an ordering not among the names, and huge paddings and widths",
       [&](io::CAttributes& a) {
         a.addInt("ColumnCount", 1);
         a.addString("Column0name", L"Name");
         a.addInt("Column0width", -2000000000);
         a.addString("Column0OrderingMode", "sideways");
         a.addInt("RowCount", 1);
         a.addString("Row0cell0text", longText.c_str());
         a.addInt("CellWidthPadding", 2147483647);
         a.addInt("CellHeightPadding", 2147483647);
         a.addString("CurrentOrdering", "upwards");
       },
       1, 1},
  };
  for (const Case& c : cases) {
    boost::intrusive_ptr<io::CAttributes> attributes(new io::CAttributes());
    c.fill(*attributes);
    const auto t = table();
    t->deserializeAttributes(attributes.get());
    EXPECT_EQ(t->getColumnCount(), c.columns) << c.what;
    EXPECT_EQ(t->getRowCount(), c.rows) << c.what;
    EXPECT_EQ(t->getColumnOrdering(0), EGCO_NONE) << c.what;
    EXPECT_EQ(t->getActiveColumnOrdering(), EGOM_NONE) << c.what;
    // The element base reads the absent "Visible" and "Enabled" as false.
    t->setVisible(true);
    // Needed for the click further down: a disabled table passes the mouse to its parent instead
    // of selecting.
    t->setEnabled(true);
    t->draw();
    // Sorting, clicking and setting a text run on every case, also on the one without rows or
    // columns, where index 0 names neither a column nor a cell.
    t->orderRows(0, EGOM_ASCENDING);
    click(t.get(), 50, 60);
    t->setCellText(0, 0, longText.c_str());
  }
}

TEST_F(GUITableTest, TheEnvironmentAndItsFactoryMakeTables) {
  const IGUITablePtr made = mWorld.Environment->addTable(Rect(0, 0, 100, 100), nullptr, 12, true);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->getID(), 12);
  // A null parent puts the table directly under the environment.
  EXPECT_EQ(made->getParent(), mWorld.Environment.get());
  boost::intrusive_ptr<io::CAttributes> attributes(new io::CAttributes());
  made->serializeAttributes(attributes.get());
  EXPECT_TRUE(attributes->getAttributeAsBool("DrawBack"));
  EXPECT_TRUE(attributes->getAttributeAsBool("Clip"));
  EXPECT_FALSE(attributes->getAttributeAsBool("MoveOverSelect"));
  // The factory finds the element type by its name, the same name a GUI file would use.
  const IGUIElementPtr byName = mWorld.Environment->addElement("table");
  ASSERT_TRUE(byName);
  EXPECT_NE(dynamic_cast<IGUITable*>(byName.get()), nullptr);
}

}  // namespace
}  // namespace orvane::gui
