// The table: its columns, rows and cells, the texts fitted to the column
// widths, sorting, the scroll bar layout, mouse selection, header clicks and
// column resizing, its skinned drawing and its attributes.
#include "CGUITable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "CGUIScrollBar.h"
#include "GUIControlSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/io/CAttributes.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::gui {

namespace {

// Sizes and positions are summed in s64 and pass through here on their way back to s32, so a huge
// sum stops at INT_MIN or INT_MAX instead of wrapping round to the other sign.
s32 clampToS32(s64 value) { return static_cast<s32>(std::clamp<s64>(value, INT_MIN, INT_MAX)); }

// A character's first UTF-16 code unit: texts order as their UTF-16 forms do,
// where a character past the basic plane (a surrogate pair) sorts before
// U+E000 ... U+FFFF.
u32 leadUnit(wchar_t c) {
  const u32 code = static_cast<u32>(c);
  // U+1F600 gives 0xD800 + (0xF600 >> 10) = 0xD83D, which is below 0xE000. A unit up to 0xFFFF is
  // returned as it is, so the function also holds where wchar_t has 16 bits.
  return code > 0xFFFF ? 0xD800 + ((code - 0x10000) >> 10) : code;
}

// Less in UTF-16 code units, a text before every longer text it begins.
bool textLess(std::wstring_view a, std::wstring_view b) {
  const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  // This test has to come first: two equal texts reach both ends at once and must give false, or
  // the comparison would not be a strict ordering and std::stable_sort could not use it. "ab"
  // against "abc" passes here and gives true on the next line, while "abc" against "ab" stops here
  // with false.
  if (ib == b.end()) return false;
  if (ia == a.end()) return true;
  const u32 la = leadUnit(*ia), lb = leadUnit(*ib);
  if (la != lb) return la < lb;
  // The same lead unit: both past the basic plane (their trail units order
  // as the characters do), or a lone lead surrogate before a pair.
  return static_cast<u32>(*ia) < static_cast<u32>(*ib);
}

// A column's, row's or cell's attribute name: the indices join as decimal text.
std::string columnName(u32 column, const char* what) { return "Column" + std::to_string(column) + what; }
// Gives names such as "Row2cell0text". Writing and reading both build their names here and in
// columnName, so a changed spelling would make the cells of files already written unreadable.
std::string cellName(u32 row, u32 cell, const char* what) {
  return "Row" + std::to_string(row) + "cell" + std::to_string(cell) + what;
}

}  // namespace

// Creates both scroll bars as children, through the environment when there is one and directly
// when not, then lays out the empty table. The rest of the class tests the bar pointers before use
// because a bar may be null here.
CGUITable::CGUITable(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
                     bool clip, bool drawBack, bool moveOverSelect)
    : IGUITable(environment, parent, id, rectangle), mClip(clip), mDrawBack(drawBack), mMoveOverSelect(moveOverSelect) {
  // Just a starting size: updateScrollBars gives the bars their real places along the right and
  // bottom edges.
  const core::rect<s32> barRect(0, 0, 100, 100);
  for (const bool horizontal : {false, true}) {
    IGUIScrollBarPtr bar = environment ? environment->addScrollBar(horizontal, barRect, this, -1)
                                       : IGUIScrollBarPtr(new CGUIScrollBar(horizontal, nullptr, this, -1, barRect));
    if (!bar) continue;
    bar->setNotClipped(false);
    bar->setSubElement(true);
    (horizontal ? mHorizontalScrollBar : mVerticalScrollBar) = bar;
  }
  // The absolute rectangle must be current before the two recalculations below, as both end in
  // updateScrollBars, which measures the client area from it.
  updateAbsoluteRect();
  if (mVerticalScrollBar) mVerticalScrollBar->setVisible(false);
  if (mHorizontalScrollBar) mHorizontalScrollBar->setVisible(false);
  // Heights come first because this call also fetches the font into mFont, with which captions and
  // cell texts are measured later.
  recalculateHeights();
  recalculateWidths();
}

CGUITable::~CGUITable() {
  mVerticalScrollBar = nullptr;
  mHorizontalScrollBar = nullptr;
  mFont = nullptr;
  mRows.clear();
  mColumns.clear();
}

// ---- columns ----

s32 CGUITable::captionWidth(const Column& column) const {
  // Without a measured font a caption takes no room: the column keeps its
  // paddings (and the room for the sort arrow) only.
  return mFont ? clampToS32(mFont->getDimension(column.Name.c_str()).Width) : 0;
}

// Inserts the column at columnIndex, or appends it when the index is negative or not below the
// column count. Each row gets an empty cell at the same place, which keeps the rule the rest of
// the class indexes by: a row has exactly one cell per column.
void CGUITable::addColumn(const wchar_t* caption, s32 columnIndex) {
  Column column;
  column.Name = caption ? caption : L"";
  // A caption 40 wide with a padding of 5 gives 40 + 10 + 15 = 65. setColumnWidth may later shrink
  // the column to 50, as its minimum leaves out the 15.
  column.Width = clampToS32(s64(captionWidth(column)) + 2 * s64(mCellWidthPadding) + 15);
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  column.TextColor = skin ? skin->getColor(EGDC_BUTTON_TEXT) : video::SColor(0);

  if (columnIndex >= 0 && static_cast<u32>(columnIndex) < mColumns.size()) {
    mColumns.insert(mColumns.begin() + columnIndex, std::move(column));
    for (Row& row : mRows) row.Items.insert(row.Items.begin() + columnIndex, Cell());
  } else {
    mColumns.push_back(std::move(column));
    for (Row& row : mRows) row.Items.emplace_back();
  }
  // With no column active yet, the first one becomes active, so orderRows with column -1 has a
  // column to sort by.
  if (mActiveColumn == -1) mActiveColumn = 0;
  recalculateWidths();
}

// Takes the column's cell out of every row along with the column, so that rows and columns keep
// matching. An index past the end removes nothing.
void CGUITable::removeColumn(u32 columnIndex) {
  if (columnIndex < mColumns.size()) {
    mColumns.erase(mColumns.begin() + columnIndex);
    for (Row& row : mRows) row.Items.erase(row.Items.begin() + columnIndex);
  }
  // Compared as s64 because an active column of -1 converted to u32 would count as larger than any
  // index. With column 2 active, removing column 1 or 2 makes column 0 active, and removing column
  // 3 leaves 2 as it is.
  if (s64(mActiveColumn) >= s64(columnIndex)) mActiveColumn = mColumns.empty() ? -1 : 0;
  recalculateWidths();
}

// Makes a column active and, with doOrder, picks the new ordering from the column's mode and sorts
// the rows at once. Returns false and changes nothing for an index out of range. The parent is
// told when the active column differs from the one before, whether or not rows were sorted.
bool CGUITable::setActiveColumn(s32 columnIndex, bool doOrder) {
  if (columnIndex < 0 || static_cast<u32>(columnIndex) >= mColumns.size()) return false;
  const s32 previous = mActiveColumn;
  mActiveColumn = columnIndex;
  if (doOrder) {
    switch (mColumns[columnIndex].OrderingMode) {
      case EGCO_CUSTOM:
        // A custom column leaves the sorting to the parent: EGOM_NONE makes the orderRows call
        // below return without touching the rows, and the event is posted even if this column was
        // already active.
        mCurrentOrdering = EGOM_NONE;
        postToParent(EGEK_TABLE_HEADER_CHANGED);
        break;
      case EGCO_ASCENDING:
        mCurrentOrdering = EGOM_ASCENDING;
        break;
      case EGCO_DESCENDING:
        mCurrentOrdering = EGOM_DESCENDING;
        break;
      case EGCO_FLIP_ASCENDING_DESCENDING:
        // Only an ascending table turns descending; from descending or from no ordering it becomes
        // ascending, so repeated clicks on the header alternate.
        mCurrentOrdering = mCurrentOrdering == EGOM_ASCENDING ? EGOM_DESCENDING : EGOM_ASCENDING;
        break;
      default:
        mCurrentOrdering = EGOM_NONE;
        break;
    }
    orderRows(mActiveColumn, mCurrentOrdering);
  }
  if (columnIndex != previous) postToParent(EGEK_TABLE_HEADER_CHANGED);
  return true;
}

// Sets the width, but never below what the caption and its paddings need, and refits the column's
// cell texts to it. With a caption 40 wide and a padding of 5, asking for 30 gives 50.
void CGUITable::setColumnWidth(u32 columnIndex, u32 width) {
  if (columnIndex < mColumns.size()) {
    Column& column = mColumns[columnIndex];
    const s64 minimum = s64(captionWidth(column)) + 2 * s64(mCellWidthPadding);
    // The width is cut to INT_MAX before the comparison, since the argument is unsigned and may
    // hold values an s32 cannot.
    column.Width = clampToS32(std::max<s64>(std::min<s64>(width, INT_MAX), minimum));
    for (Row& row : mRows) breakText(row.Items[columnIndex].Text, row.Items[columnIndex].BrokenText, column.Width);
  }
  recalculateWidths();
}

void CGUITable::setColumnOrdering(u32 columnIndex, EGUIColumnOrdering mode) {
  if (columnIndex < mColumns.size()) mColumns[columnIndex].OrderingMode = mode;
}

u32 CGUITable::getColumnWidth(u32 columnIndex) const {
  // A width read back from attributes may be negative; it is reported as 0, because the unsigned
  // result would otherwise turn it into a huge one.
  return columnIndex < mColumns.size() ? static_cast<u32>(std::max(mColumns[columnIndex].Width, 0)) : 0;
}

EGUIColumnOrdering CGUITable::getColumnOrdering(u32 columnIndex) const {
  return columnIndex < mColumns.size() ? mColumns[columnIndex].OrderingMode : EGCO_NONE;
}

// ---- rows and cells ----

u32 CGUITable::addRow(u32 rowIndex) {
  // An index equal to the row count is valid and appends the row.
  if (rowIndex > mRows.size()) return rowIndex;
  Row row;
  // The new row starts with one empty cell per column, which the loops over columns rely on when
  // they index Items without a check.
  row.Items.resize(mColumns.size());
  mRows.insert(mRows.begin() + rowIndex, std::move(row));
  recalculateHeights();
  return rowIndex;
}

void CGUITable::removeRow(u32 rowIndex) {
  if (rowIndex >= mRows.size()) return;
  mRows.erase(mRows.begin() + rowIndex);
  const s32 count = static_cast<s32>(mRows.size());
  // If the last row was selected and is removed, the selection moves to the new last row. Removing
  // the only row gives 0 - 1 = -1, which means no selection.
  if (mSelectedRow >= count) mSelectedRow = count - 1;
  recalculateHeights();
}

void CGUITable::clearRows() {
  mRows.clear();
  if (mVerticalScrollBar) mVerticalScrollBar->setPos(0);
  recalculateHeights();
}

void CGUITable::swapRows(u32 rowIndexA, u32 rowIndexB) {
  if (rowIndexA >= mRows.size() || rowIndexB >= mRows.size()) return;
  std::swap(mRows[rowIndexA], mRows[rowIndexB]);
  // The selection stays with its row's contents, not with its position. The two cases must exclude
  // each other: as separate tests, the second would undo what the first had just done.
  if (mSelectedRow == static_cast<s32>(rowIndexA))
    mSelectedRow = static_cast<s32>(rowIndexB);
  else if (mSelectedRow == static_cast<s32>(rowIndexB))
    mSelectedRow = static_cast<s32>(rowIndexA);
}

// Sorts by the given column, or by the active one for -1. The rows stay as they are if there is no
// such column or the mode is neither ascending nor descending; setActiveColumn counts on the
// latter for custom columns.
void CGUITable::orderRows(s32 columnIndex, EGUIOrderingMode mode) {
  if (columnIndex == -1) columnIndex = mActiveColumn;
  if (columnIndex < 0 || static_cast<u32>(columnIndex) >= mColumns.size()) return;
  if (mode != EGOM_ASCENDING && mode != EGOM_DESCENDING) return;

  // A stable sort of the rows' positions by the column's texts (equal texts
  // keep their order), then the rows moved to their new places; the
  // selection stays on its row.
  struct SKey {
    // A view into the cell's own string, so no text is copied. It holds as long as the rows stay
    // put, which is why no row is moved until the sort has finished.
    std::wstring_view Text;
    u32 Row;
  };
  std::vector<SKey> keys(mRows.size());
  for (u32 i = 0; i < keys.size(); ++i) keys[i] = SKey{mRows[i].Items[columnIndex].Text, i};
  // Descending order swaps the arguments instead of reversing an ascending result, as a reversal
  // would also turn round the rows with equal texts.
  if (mode == EGOM_ASCENDING)
    std::stable_sort(keys.begin(), keys.end(), [](const SKey& a, const SKey& b) { return textLess(a.Text, b.Text); });
  else
    std::stable_sort(keys.begin(), keys.end(), [](const SKey& a, const SKey& b) { return textLess(b.Text, a.Text); });

  std::vector<Row> sorted;
  sorted.reserve(mRows.size());
  // The new index is collected apart from mSelectedRow, because the loop still compares against
  // the old one. Rows "b", "a", "c" with row 0 selected sort to positions 1, 0, 2, so the
  // selection becomes 1. With nothing selected it stays -1.
  s32 selected = mSelectedRow;
  for (u32 i = 0; i < keys.size(); ++i) {
    if (static_cast<s32>(keys[i].Row) == mSelectedRow) selected = static_cast<s32>(i);
    sorted.push_back(std::move(mRows[keys[i].Row]));
  }
  mRows = std::move(sorted);
  mSelectedRow = selected;
}

void CGUITable::setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text, video::SColor color) {
  if (!isValidCell(rowIndex, columnIndex)) return;
  Cell& cell = mRows[rowIndex].Items[columnIndex];
  cell.Text = text ? text : L"";
  // The fitted copy is what draw() shows, so it must be rebuilt whenever the text or the column's
  // width changes. A null text has already become an empty one above.
  breakText(cell.Text, cell.BrokenText, mColumns[columnIndex].Width);
  cell.Color = color;
}

void CGUITable::setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text) {
  // The overload called below checks the cell too, but the colour argument reads mRows before that
  // call, so the check is needed here as well. Without a skin the cell keeps its current colour.
  if (!isValidCell(rowIndex, columnIndex)) return;
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  setCellText(rowIndex, columnIndex, text,
              skin ? skin->getColor(EGDC_BUTTON_TEXT) : mRows[rowIndex].Items[columnIndex].Color);
}

void CGUITable::setCellData(u32 rowIndex, u32 columnIndex, void* data) {
  // The table just holds the pointer for its user: nothing here reads through it or frees it, and
  // serializeAttributes does not write it.
  if (isValidCell(rowIndex, columnIndex)) mRows[rowIndex].Items[columnIndex].Data = data;
}

void CGUITable::setCellColor(u32 rowIndex, u32 columnIndex, video::SColor color) {
  if (isValidCell(rowIndex, columnIndex)) mRows[rowIndex].Items[columnIndex].Color = color;
}

const wchar_t* CGUITable::getCellText(u32 rowIndex, u32 columnIndex) const {
  // The pointer leads into the cell's own string, so a caller should not keep it past the next
  // change to the cell's text or the removal of its row or column.
  return isValidCell(rowIndex, columnIndex) ? mRows[rowIndex].Items[columnIndex].Text.c_str() : nullptr;
}

const wchar_t* CGUITable::getBrokenText(u32 rowIndex, u32 columnIndex) const {
  return isValidCell(rowIndex, columnIndex) ? mRows[rowIndex].Items[columnIndex].BrokenText.c_str() : nullptr;
}

void* CGUITable::getCellData(u32 rowIndex, u32 columnIndex) const {
  return isValidCell(rowIndex, columnIndex) ? mRows[rowIndex].Items[columnIndex].Data : nullptr;
}

bool CGUITable::isCellTextClipped(u32 rowIndex, u32 columnIndex) const {
  if (!isValidCell(rowIndex, columnIndex)) return false;
  const Cell& cell = mRows[rowIndex].Items[columnIndex];
  // The fitted text differs from the full one when characters were cut off. A text with a line
  // break counts as clipped too, however wide the column, since breakText stops at the break and
  // adds the dots.
  return cell.BrokenText != cell.Text;
}

void CGUITable::setSelected(s32 index) {
  // Any index outside the rows, negative or too large, clears the selection. No event is posted,
  // unlike a selection made with the mouse.
  mSelectedRow = index >= 0 && static_cast<u32>(index) < mRows.size() ? index : -1;
}

void CGUITable::clear() {
  mRows.clear();
  mColumns.clear();
  if (mVerticalScrollBar) mVerticalScrollBar->setPos(0);
  if (mHorizontalScrollBar) mHorizontalScrollBar->setPos(0);
  recalculateHeights();
  recalculateWidths();
}

// Fits a text to a column by adding characters until the next would pass the room left between the
// paddings, then ends it with dots. With characters and dots each 10 wide, a padding of 5 and a
// column of 60, the text has 50 and the part before the dots 20: "abcde" is kept whole, while
// "abcdef" becomes "ab...".
void CGUITable::breakText(const core::stringw& text, core::stringw& brokenText, s32 columnWidth) const {
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  // Without a skin or a font nothing can be measured, and brokenText keeps what it held before.
  if (!skin || !mFont || !skin->getFont(EGDF_DEFAULT)) return;
  // Signed: a column narrower than its paddings shows only the dots, where
  // an unsigned comparison would take the whole text and spill it over the
  // next columns.
  const s64 maxLength = s64(columnWidth) - 2 * s64(mCellWidthPadding);
  const s64 maxLengthDots = maxLength - s64(mFont->getDimension(L"...").Width);
  // lineDots is the longest start of the text the dots still fit behind:
  // fixed at the first character that leaves them no room (a later one would
  // push the dots past the cell), the whole line until then.
  core::stringw line, lineDots;
  bool dotsFit = true;
  s64 width = 0;
  size_t taken = 0;
  // One character and its terminator, so that the font can measure each character as a text of its
  // own.
  wchar_t one[2] = {0, 0};
  for (; taken < text.size(); ++taken) {
    const wchar_t c = text[taken];
    if (c == L'\n') break;
    one[0] = c;
    width += mFont->getDimension(one).Width;
    if (width > maxLength) break;
    line += c;
    // The line is measured as a whole here, and only until the dots' place is settled; after that,
    // just the running sum of widths decides.
    if (dotsFit && s64(mFont->getDimension(line.c_str()).Width) > maxLengthDots) {
      lineDots.assign(line, 0, line.size() - 1);
      dotsFit = false;
    }
  }
  // The loop reaches the end only if each character fitted and no line break was met. With a
  // break, as in "ab\ncd", dotsFit may still be true and the result is "ab...".
  if (taken == text.size())
    brokenText = line;
  else
    brokenText = (dotsFit ? line : lineDots) + L"...";
}

// ---- layout ----

void CGUITable::recalculateHeights() {
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  const IGUIFontPtr font = skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
  // The row height is worked out only when the skin's default font has changed, so a new cell
  // height padding takes effect only if mFont is cleared first, as deserializeAttributes does. A
  // font 12 high with a padding of 2 gives rows of 16; without a font the height is 0.
  if (font != mFont) {
    mFont = font;
    mItemHeight = 0;
    if (mFont) mItemHeight = clampToS32(s64(mFont->getDimension(L"A").Height) + 2 * s64(mCellHeightPadding));
  }
  // Covers the rows alone, not the header. The product is formed in s64, since many rows times
  // their height can pass the range of s32.
  mTotalItemHeight = clampToS32(s64(mRows.size()) * mItemHeight);
  updateScrollBars();
}

void CGUITable::recalculateWidths() {
  s64 total = 0;
  for (const Column& column : mColumns) total += column.Width;
  mTotalItemWidth = clampToS32(total);
  updateScrollBars();
}

// Decides which bars are needed, sets how far they scroll and places them. Both are hidden first
// and shown again as required, so the outcome depends on the present sizes and not on the last
// layout. Without a skin there is no bar size and nothing is changed.
void CGUITable::updateScrollBars() {
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (!mVerticalScrollBar || !mHorizontalScrollBar || !skin) return;
  const s64 size = skin->getSize(EGDS_SCROLLBAR_SIZE);
  const s64 left = mAbsoluteRect.UpperLeftCorner.X, top = mAbsoluteRect.UpperLeftCorner.Y;
  const s64 right = mAbsoluteRect.LowerRightCorner.X, bottom = mAbsoluteRect.LowerRightCorner.Y;
  const s32 w = mRelativeRect.getWidth(), h = mRelativeRect.getHeight();

  // Remembered before the bars are hidden: a bar that was already visible keeps its position,
  // while one that newly appears starts at 0.
  const bool wasVertical = mVerticalScrollBar->isVisible(), wasHorizontal = mHorizontalScrollBar->isVisible();
  mVerticalScrollBar->setVisible(false);
  mHorizontalScrollBar->setVisible(false);

  const s64 clientTop = top + mItemHeight + 2;
  s64 clientBottom = bottom;
  const s64 clientWidth = right - left - 1;
  if (clientWidth < mTotalItemWidth) {
    // The horizontal bar takes its height from the rows, which may be what makes the vertical bar
    // necessary, so the width is tested first.
    clientBottom -= size;
    mHorizontalScrollBar->setVisible(true);
    mHorizontalScrollBar->setMax(clampToS32(mTotalItemWidth - clientWidth));
  }
  const s64 clientHeight = clientBottom - clientTop;
  if (clientHeight < mTotalItemHeight) {
    mVerticalScrollBar->setVisible(true);
    mVerticalScrollBar->setMax(clampToS32(mTotalItemHeight - clientHeight));
    // The vertical bar in turn narrows the columns' room. In a table from x 0 to 200 with bars of
    // 16, columns of 190 fit into 199, but beside a vertical bar just 200 - 16 - 1 = 183 is left,
    // so the horizontal bar appears with a maximum of 7.
    if (!mHorizontalScrollBar->isVisible()) {
      const s64 narrowed = right - size - (left + 1);
      if (narrowed < mTotalItemWidth) {
        mHorizontalScrollBar->setVisible(true);
        mHorizontalScrollBar->setMax(clampToS32(mTotalItemWidth - narrowed));
      }
    }
  }

  const s32 s = clampToS32(size);
  const bool vertical = mVerticalScrollBar->isVisible(), horizontal = mHorizontalScrollBar->isVisible();
  if (vertical && !wasVertical) mVerticalScrollBar->setPos(0);
  // The bars are children, so their places are relative to the table. When both show, each ends
  // short of the corner they would share: at 200 by 100 with bars of 16, the vertical one covers y
  // 1 to 83 and the horizontal one x 1 to 183.
  mVerticalScrollBar->setRelativeRect(core::rect<s32>(w - s, 1, w - 1, horizontal ? h - s - 1 : h - 1));
  if (horizontal && !wasHorizontal) mHorizontalScrollBar->setPos(0);
  mHorizontalScrollBar->setRelativeRect(core::rect<s32>(1, h - s, vertical ? w - s - 1 : w - 1, h - 1));
}

void CGUITable::refreshLayout() {
  updateAbsoluteRect();
  // Hidden bars count as newly shown in updateScrollBars, so a full refresh also scrolls the table
  // back to its start.
  if (mVerticalScrollBar) mVerticalScrollBar->setVisible(false);
  if (mHorizontalScrollBar) mHorizontalScrollBar->setVisible(false);
  recalculateHeights();
  recalculateWidths();
}

// The screen position of the first column's left edge: one inside the border, moved left by the
// scroll position. A table at x 100 scrolled by 30 gives 71. The mouse tests start from it so that
// they agree with what draw() paints.
s32 CGUITable::columnsLeft() const {
  s64 pos = s64(mAbsoluteRect.UpperLeftCorner.X) + 1;
  if (mHorizontalScrollBar && mHorizontalScrollBar->isVisible()) pos -= mHorizontalScrollBar->getPos();
  return clampToS32(pos);
}

// ---- the mouse ----

void CGUITable::getCellAt(s32 x, s32 y, s32& outRow, s32& outColumn) const {
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (!skin) return;
  const s64 top = mAbsoluteRect.UpperLeftCorner.Y;
  // Above the rows, or without a skin, both results are left untouched, so the caller must set
  // them beforehand. outColumn also keeps its value when x is beside the columns, while outRow
  // becomes -1 past the last row.
  if (s64(y) < top + mItemHeight) return;
  const s64 scroll = mVerticalScrollBar ? mVerticalScrollBar->getPos() : 0;
  // With the table at y 0, rows of 16 and no scrolling, y 33 gives (33 - 16 - 1) / 16 = 1. At y 16
  // the sum is -1, which integer division rounds to row 0.
  s64 row = mItemHeight != 0 ? (scroll + y - top - mItemHeight - 1) / mItemHeight : 0;
  if (row < 0 || row >= s64(mRows.size())) row = -1;
  outRow = static_cast<s32>(row);
  // Walks from the right edge of the last column to the left; a column owns its left edge but not
  // its right one, so neighbours never both match.
  s64 pos = s64(columnsLeft()) + mTotalItemWidth;
  for (size_t i = mColumns.size(); i-- > 0;) {
    if (x >= pos - mColumns[i].Width && x < pos) {
      outColumn = static_cast<s32>(i);
      return;
    }
    pos -= mColumns[i].Width;
  }
}

bool CGUITable::startColumnResize(s32 x, s32 y) {
  if (!mResizableColumns || s64(y) > s64(mAbsoluteRect.UpperLeftCorner.Y) + mItemHeight) return false;
  s64 pos = s64(columnsLeft()) + mTotalItemWidth;
  // A column is grabbed by its right edge, from 3 before it to 2 after: for an edge at 200, x 197
  // to 202. Going from the right means that of two columns sharing an edge the later one is taken,
  // so a column of no width can still be pulled open.
  for (size_t i = mColumns.size(); i-- > 0;) {
    if (x >= pos - 3 && x < pos + 3) {
      mResizedColumn = static_cast<s32>(i);
      mResizeStart = x;
      return true;
    }
    pos -= mColumns[i].Width;
  }
  return false;
}

bool CGUITable::continueColumnResize(s32 x) {
  // The resized column may have been removed during the drag; the drag then ends here instead of
  // indexing past the columns.
  if (!mResizableColumns || mResizedColumn < 0 || static_cast<u32>(mResizedColumn) >= mColumns.size()) {
    mResizedColumn = -1;
    return false;
  }
  // Adds the movement since the last event: a width of 80 with the mouse going from 197 to 205
  // becomes 88. The lower bound of 0 is needed before the cast to u32, where a negative width
  // would turn huge; setColumnWidth then raises it to the column's minimum.
  const s64 width = std::max<s64>(0, s64(mColumns[mResizedColumn].Width) + x - mResizeStart);
  setColumnWidth(static_cast<u32>(mResizedColumn), static_cast<u32>(std::min<s64>(width, INT_MAX)));
  mResizeStart = x;
  return true;
}

// Finds the header under the mouse and makes its column active with sorting. OnEvent tries
// startColumnResize first, so when columns are resizable, a press close to a column's right edge
// starts a resize and does not sort.
bool CGUITable::clickColumnHeader(s32 x, s32 y) {
  if (s64(y) > s64(mAbsoluteRect.UpperLeftCorner.Y) + mItemHeight) return false;
  s64 pos = columnsLeft();
  for (size_t i = 0; i < mColumns.size(); ++i) {
    if (x >= pos && x < pos + mColumns[i].Width) {
      setActiveColumn(static_cast<s32>(i), true);
      return true;
    }
    pos += mColumns[i].Width;
  }
  return false;
}

// Selects the row at y, leaving the selection alone when y is in the header. With onlyHover no
// event is posted; otherwise the parent learns whether the row is a new one or was selected
// already.
void CGUITable::selectRowAt(s32 y, bool onlyHover) {
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (!skin) return;
  const s64 top = mAbsoluteRect.UpperLeftCorner.Y;
  if (s64(y) < top + mItemHeight) return;
  const s32 previous = mSelectedRow;
  // The height is 0 when there is no font, and the division must then be skipped.
  if (mItemHeight != 0) {
    const s64 scroll = mVerticalScrollBar ? mVerticalScrollBar->getPos() : 0;
    mSelectedRow = clampToS32((scroll + y - top - mItemHeight - 1) / mItemHeight);
  }
  // Past the last row selects the last; on an empty table none stays
  // selected (the last row's index there is -1, not row 0).
  const s32 count = static_cast<s32>(mRows.size());
  if (mSelectedRow >= count) mSelectedRow = count - 1;
  if (mSelectedRow < 0) mSelectedRow = count > 0 ? 0 : -1;
  if (!onlyHover) postToParent(mSelectedRow == previous ? EGEK_TABLE_SELECTED_AGAIN : EGEK_TABLE_CHANGED);
}

void CGUITable::selectColumnAt(s32 x, bool onlyHover) {
  // Selecting columns has to be switched on; it is separate from the active column, which decides
  // the sorting.
  if (!mColumnSelection) return;
  s64 pos = columnsLeft();
  for (size_t i = 0; i < mColumns.size(); ++i) {
    if (x >= pos && x < pos + mColumns[i].Width) {
      const s32 previous = mSelectedColumn;
      mSelectedColumn = static_cast<s32>(i);
      if (!onlyHover) postToParent(mSelectedColumn == previous ? EGEK_TABLE_SELECTED_AGAIN : EGEK_TABLE_CHANGED);
      return;
    }
    pos += mColumns[i].Width;
  }
}

bool CGUITable::scrollBarsTake(const tbx::CoreEvent& event, const core::position2d<s32>& point) {
  // The bars get a mouse event from here only while the table has the focus, and only a visible
  // bar under the point is asked.
  if (!mEnvironment || !mEnvironment->hasFocus(this)) return false;
  for (const IGUIScrollBarPtr& bar : {mVerticalScrollBar, mHorizontalScrollBar})
    if (bar && bar->isVisible() && bar->getAbsoluteRect().isPointInside(point) && bar->OnEvent(event)) return true;
  return false;
}

void CGUITable::postToParent(s32 kind) { control::postToParent(this, kind); }

bool CGUITable::OnEvent(const tbx::CoreEvent& event) {
  if (!isEnabled()) return IGUIElement::OnEvent(event);
  // A parent told of a change may remove the table.
  const SKeepAlive keepAlive(this);
  if (control::isGUIEvent(event)) {
    const GUIEvent& gui = control::asGUIEvent(event);
    if (gui.Kind == EGEK_ELEMENT_FOCUS_LOST) {
      // With the focus gone the button's release may never arrive here, so a column drag or row
      // selection in progress ends now.
      mResizedColumn = -1;
      mSelecting = false;
    } else if (gui.Kind == EGEK_SCROLL_BAR_CHANGED && gui.getCaller() &&
               (gui.getCaller() == mVerticalScrollBar.get() || gui.getCaller() == mHorizontalScrollBar.get())) {
      // Nothing needs updating when a bar moves, since drawing and the mouse tests read the
      // positions afresh. The test for a caller above keeps an event without one from matching a
      // bar that is null.
      return true;
    }
    return IGUIElement::OnEvent(event);
  }
  switch (event.mType) {
    case tbx::IET_MOUSE_BTN_DOWN: {
      if (control::asMouse(event).mButton != 0) break;
      const core::position2d<s32> p = control::mousePosition(event);
      // The order of the tests decides what a press does: scroll bars first, then a column edge,
      // then a header, and last the rows.
      if (scrollBarsTake(event, p)) return true;
      if (startColumnResize(p.X, p.Y)) {
        if (mEnvironment) mEnvironment->setFocus(this);
        return true;
      }
      if (clickColumnHeader(p.X, p.Y)) return true;
      // A press does not select yet. It lets the following moves select the rows they pass, and
      // the release selects the row beneath it.
      mSelecting = true;
      if (mEnvironment) mEnvironment->setFocus(this);
      return true;
    }
    case tbx::IET_MOUSE_BTN_UP: {
      if (control::asMouse(event).mButton != 0) break;
      const core::position2d<s32> p = control::mousePosition(event);
      // Cleared before anything else can return, so a release that a scroll bar takes still ends
      // the drag.
      mResizedColumn = -1;
      mSelecting = false;
      if (!mAbsoluteRect.isPointInside(p) && mEnvironment) mEnvironment->removeFocus(this);
      if (scrollBarsTake(event, p)) return true;
      selectRowAt(p.Y, false);
      selectColumnAt(p.X, false);
      return true;
    }
    case tbx::IET_MOUSE_MOVED: {
      const core::position2d<s32> p = control::mousePosition(event);
      if (mResizedColumn >= 0 && continueColumnResize(p.X)) return true;
      // With mMoveOverSelect the row under the mouse is selected without a button pressed. The
      // parent gets an event for each such move over the rows, even if the row stays the same.
      if ((mSelecting || mMoveOverSelect) && mAbsoluteRect.isPointInside(p)) {
        selectRowAt(p.Y, false);
        return true;
      }
      break;
    }
    case tbx::IET_MOUSE_WHEEL: {
      if (!mVerticalScrollBar) return true;
      const f64 delta = std::trunc(static_cast<f64>(control::asMouse(event).mWheelDelta));
      // One step of the wheel moves the rows by 10, and a positive one towards the top: from 50 to
      // 40. The limits are applied as f64, because converting a value outside the range of s32 is
      // undefined.
      const f64 moved = std::clamp(mVerticalScrollBar->getPos() - delta * 10.0, -2147483648.0, 2147483647.0);
      mVerticalScrollBar->setPos(static_cast<s32>(moved));
      return true;
    }
    default:
      break;
  }
  return IGUIElement::OnEvent(event);
}

// ---- drawing ----

void CGUITable::draw() {
  if (!isVisible()) return;
  video::IVideoDriver* driver = mEnvironment ? mEnvironment->getVideoDriver() : nullptr;
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  const IGUIFontPtr font = skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
  if (!driver || !skin || !font) return;

  const s32 barSize = skin->getSize(EGDS_SCROLLBAR_SIZE);
  const bool vertical = mVerticalScrollBar && mVerticalScrollBar->isVisible();
  const bool horizontal = mHorizontalScrollBar && mHorizontalScrollBar->isVisible();
  // The area inside the border and beside the visible bars. The header is clipped to it, and the
  // rows to its part below the header, so scrolled rows cannot paint over the header.
  core::rect<s32> tableRect(mAbsoluteRect);
  tableRect.UpperLeftCorner += core::position2d<s32>(1, 1);
  if (vertical) tableRect.LowerRightCorner.X -= barSize;
  if (horizontal) tableRect.LowerRightCorner.Y -= barSize;
  const s32 headerBottom = clampToS32(s64(tableRect.UpperLeftCorner.Y) + mItemHeight);
  const core::rect<s32> clientClip(tableRect.UpperLeftCorner.X, clampToS32(s64(headerBottom) + 1), tableRect.LowerRightCorner.X,
                                   tableRect.LowerRightCorner.Y);

  skin->drawSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), true, mDrawBack, mAbsoluteRect,
                       mClip ? &mAbsoluteClippingRect : nullptr);

  const bool enabled = isEnabled();
  const video::SColor gray = skin->getColor(EGDC_GRAY_TEXT);
  const video::SColor shadow = skin->getColor(EGDC_3D_SHADOW);
  const video::SColor highlight = skin->getColor(EGDC_HIGH_LIGHT);
  // Columns of a damaged file may be of no width or less: nothing to fill.
  const auto fill = [driver](const core::rect<s32>& r, video::SColor color, const core::rect<s32>& clip) {
    if (control::isProperRect(r)) driver->draw2DRectangle(r, clip, color, color, color, color);
  };

  // The same left edge as columnsLeft gives; the two must stay alike, or clicks would land on
  // other columns than those drawn.
  const s32 rowsLeft = clampToS32(s64(tableRect.UpperLeftCorner.X) - (horizontal ? mHorizontalScrollBar->getPos() : 0));
  const s64 rowsTop = s64(headerBottom) + 1 - (vertical ? mVerticalScrollBar->getPos() : 0);
  const s32 rowsRight = clampToS32(s64(rowsLeft) + mTotalItemWidth);
  // Rows above the element are skipped without a look at each.
  size_t first = 0;
  // May start a row too early, never too late. With the table at y 0, rows of 16 and a scroll of
  // 1000, rowsTop is -982 and first is 966 / 16 = 60; row 60 ends at -6 and is dropped by the test
  // in the loop, and row 61 is the first to show.
  if (mItemHeight > 0 && rowsTop + mItemHeight < mAbsoluteRect.UpperLeftCorner.Y)
    first = static_cast<size_t>((s64(mAbsoluteRect.UpperLeftCorner.Y) - rowsTop - mItemHeight) / mItemHeight);
  for (size_t i = first; i < mRows.size(); ++i) {
    const s64 rowTop = rowsTop + s64(i) * mItemHeight;
    // Rows lie in order from top to bottom, so the first one below the table ends the loop. A long
    // table costs no more to draw than a short one.
    if (rowTop > mAbsoluteRect.LowerRightCorner.Y) break;
    const core::rect<s32> rowRect(rowsLeft, clampToS32(rowTop), rowsRight, clampToS32(rowTop + mItemHeight));
    if (rowRect.LowerRightCorner.Y < mAbsoluteRect.UpperLeftCorner.Y) continue;
    const bool selected = static_cast<s32>(i) == mSelectedRow;
    // The line takes the lowest pixel row and is drawn before the highlight, which covers it on
    // the selected row.
    if (mDrawFlags & EGTDF_ROWS) {
      core::rect<s32> line(rowRect);
      line.UpperLeftCorner.Y = line.LowerRightCorner.Y - 1;
      fill(line, shadow, clientClip);
    }
    if (selected && (mDrawFlags & EGTDF_ACTIVE_ROW)) fill(rowRect, highlight, clientClip);
    s64 cellLeft = rowsLeft;
    for (size_t c = 0; c < mColumns.size(); ++c) {
      const s64 cellRight = cellLeft + mColumns[c].Width;
      const core::rect<s32> textRect(clampToS32(cellLeft + mCellWidthPadding), rowRect.UpperLeftCorner.Y,
                                     clampToS32(cellRight - mCellWidthPadding), rowRect.LowerRightCorner.Y);
      const Cell& cell = mRows[i].Items[c];
      // A disabled table shows all its texts in gray, even the selected row's; the highlight
      // colour comes next and the cell's own colour last.
      const video::SColor color =
          !enabled ? gray : selected ? skin->getColor(EGDC_HIGH_LIGHT_TEXT) : cell.Color;
      font->draw(cell.BrokenText.c_str(), textRect, color, false, true, &clientClip);
      cellLeft = cellRight;
    }
  }

  // The headers follow the rows' horizontal scrolling but not the vertical one.
  s64 headerLeft = rowsLeft;
  const core::rect<s32> headerClip(tableRect);
  for (size_t c = 0; c < mColumns.size(); ++c) {
    const Column& column = mColumns[c];
    const core::rect<s32> header(clampToS32(headerLeft), tableRect.UpperLeftCorner.Y,
                                 clampToS32(headerLeft + column.Width), headerBottom);
    skin->drawButtonPane(this, header, &headerClip);
    if (mDrawFlags & EGTDF_COLUMNS)
      fill(core::rect<s32>(header.UpperLeftCorner.X, clientClip.UpperLeftCorner.Y, header.UpperLeftCorner.X + 1,
                           clientClip.LowerRightCorner.Y),
           shadow, clientClip);
    // Fills the whole column from the header down, over the cells already drawn. The caption comes
    // afterwards and so stays on top.
    if (mColumnSelection && static_cast<s32>(c) == mSelectedColumn)
      fill(core::rect<s32>(header.UpperLeftCorner.X, tableRect.UpperLeftCorner.Y, header.LowerRightCorner.X,
                           tableRect.LowerRightCorner.Y),
           highlight, headerClip);
    const core::rect<s32> caption(clampToS32(s64(header.UpperLeftCorner.X) + mCellWidthPadding),
                                  header.UpperLeftCorner.Y, header.LowerRightCorner.X, header.LowerRightCorner.Y);
    font->draw(column.Name.c_str(), caption, enabled ? skin->getColor(EGDC_BUTTON_TEXT) : gray, false, true,
               &headerClip);
    // The arrow marks the active column, near the right end of its header. It points up for
    // ascending and down for any other ordering, EGOM_NONE included.
    if (static_cast<s32>(c) == mActiveColumn)
      skin->drawIcon(this, mCurrentOrdering == EGOM_ASCENDING ? EGDI_CURSOR_UP : EGDI_CURSOR_DOWN,
                     core::position2d<s32>(clampToS32(s64(header.LowerRightCorner.X) - mCellWidthPadding - 5),
                                           header.UpperLeftCorner.Y + 7),
                     0, 0, false, &headerClip);
    headerLeft += column.Width;
  }
  // The header strip right of the last column gets an empty pane, as does the whole strip when
  // there are no columns. If the columns reach the right edge, the rectangle is not proper and
  // nothing is drawn.
  const core::rect<s32> rest(clampToS32(headerLeft), tableRect.UpperLeftCorner.Y, tableRect.LowerRightCorner.X,
                             headerBottom);
  if (control::isProperRect(rest)) skin->drawButtonPane(this, rest, &headerClip);

  IGUIElement::draw();
}

// ---- attributes ----

void CGUITable::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  // Writes the counts and then the columns and cells under numbered names, from which
  // deserializeAttributes rebuilds the table. The fitted texts are left out since they follow from
  // the texts and widths, and so are the selection and the active column.
  IGUIElement::serializeAttributes(out, options);
  out->addInt("ColumnCount", static_cast<s32>(mColumns.size()));
  for (u32 i = 0; i < mColumns.size(); ++i) {
    const Column& column = mColumns[i];
    out->addString(columnName(i, "name").c_str(), column.Name.c_str());
    out->addColor(columnName(i, "color").c_str(), column.TextColor);
    out->addInt(columnName(i, "width").c_str(), column.Width);
    out->addEnum(columnName(i, "OrderingMode").c_str(), column.OrderingMode, getColumnOrderingNameTable());
  }
  out->addInt("RowCount", static_cast<s32>(mRows.size()));
  for (u32 r = 0; r < mRows.size(); ++r) {
    for (u32 c = 0; c < mRows[r].Items.size(); ++c) {
      out->addString(cellName(r, c, "text").c_str(), mRows[r].Items[c].Text.c_str());
      out->addColor(cellName(r, c, "color").c_str(), mRows[r].Items[c].Color);
    }
  }
  out->addBool("Clip", mClip);
  out->addBool("DrawBack", mDrawBack);
  out->addBool("MoveOverSelect", mMoveOverSelect);
  out->addBool("ResizableColumns", mResizableColumns);
  out->addInt("CellWidthPadding", mCellWidthPadding);
  out->addInt("CellHeightPadding", mCellHeightPadding);
  out->addEnum("CurrentOrdering", mCurrentOrdering, getOrderingModeNameTable());
  out->addInt("DrawFlags", mDrawFlags);
}

void CGUITable::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  IGUIElement::deserializeAttributes(in, options);

  // Each column writes four attributes and each cell two: counts beyond the
  // attributes present come from a damaged file.
  const s64 present = in->getAttributeCount();
  mColumns.clear();
  // A negative count becomes 0 and an absurd one is cut to the attributes there are: with 100
  // present, a count of 1000000 gives at most 100 columns.
  const s64 columns = std::clamp<s64>(in->getAttributeAsInt("ColumnCount"), 0, present);
  for (u32 i = 0; i < columns; ++i) {
    Column column;
    column.Name = in->getAttributeAsStringW(columnName(i, "name").c_str());
    column.TextColor = in->getAttributeAsColor(columnName(i, "color").c_str());
    column.Width = in->getAttributeAsInt(columnName(i, "width").c_str());
    const s32 mode = in->getAttributeAsEnumeration(columnName(i, "OrderingMode").c_str(), getColumnOrderingNameTable());
    // A value outside the known modes becomes EGCO_NONE, so that the cast never yields an
    // enumerator that does not exist.
    column.OrderingMode = mode >= 0 && mode < EGCO_COUNT ? static_cast<EGUIColumnOrdering>(mode) : EGCO_NONE;
    mColumns.push_back(std::move(column));
  }
  mRows.clear();
  // Each cell must have its attributes, so rows times columns may not exceed the number present:
  // 120 attributes and 4 columns allow 30 rows at most. This also bounds the memory reserved
  // below.
  const s64 rows = std::clamp<s64>(in->getAttributeAsInt("RowCount"), 0, columns > 0 ? present / columns : present);
  mRows.reserve(static_cast<size_t>(rows));
  for (u32 r = 0; r < rows; ++r) {
    Row row;
    row.Items.resize(mColumns.size());
    for (u32 c = 0; c < mColumns.size(); ++c) {
      Cell& cell = row.Items[c];
      cell.Text = in->getAttributeAsStringW(cellName(r, c, "text").c_str());
      breakText(cell.Text, cell.BrokenText, mColumns[c].Width);
      cell.Color = in->getAttributeAsColor(cellName(r, c, "color").c_str());
    }
    mRows.push_back(std::move(row));
  }

  mItemHeight = 0;
  mTotalItemHeight = 0;
  mTotalItemWidth = 0;
  // Clearing the font makes recalculateHeights see a changed one and work out the row height again
  // with the padding read below. Otherwise mItemHeight would stay at the 0 just set.
  mFont = nullptr;
  mClip = in->getAttributeAsBool("Clip");
  mDrawBack = in->getAttributeAsBool("DrawBack");
  mMoveOverSelect = in->getAttributeAsBool("MoveOverSelect");
  // The index of a column being resized, like the selected row and the active column below, refers
  // to the contents just replaced, so all three are reset.
  mResizedColumn = -1;
  mResizeStart = 0;
  mResizableColumns = in->getAttributeAsBool("ResizableColumns");
  mSelectedRow = -1;
  mCellWidthPadding = in->getAttributeAsInt("CellWidthPadding");
  mCellHeightPadding = in->getAttributeAsInt("CellHeightPadding");
  mActiveColumn = -1;
  mSelecting = false;
  const s32 ordering = in->getAttributeAsEnumeration("CurrentOrdering", getOrderingModeNameTable());
  mCurrentOrdering = ordering >= 0 && ordering < EGOM_COUNT ? static_cast<EGUIOrderingMode>(ordering) : EGOM_NONE;
  mDrawFlags = in->getAttributeAsInt("DrawFlags");
  // Has to come last, since the layout depends on the columns, rows and paddings read above.
  refreshLayout();
}

}  // namespace orvane::gui
