// The GUI's table: a header of column captions over rows of text cells, one
// selected row, sorting by a column's texts, columns resized by dragging the
// header separators, and two scroll bars of its own over the cells.
#pragma once

#include <vector>

#include "orvane/gui/IGUIFont.h"
#include "orvane/gui/IGUIScrollBar.h"
#include "orvane/gui/IGUITable.h"

namespace orvane::gui {

// Keeps the table as two lists, mColumns and mRows, joined by index: column n's settings sit in
// mColumns[n] and its texts in Items[n] of a row. Any code that adds, removes or moves a column
// therefore has to change both lists together. Selection, active column and resized column are
// signed indices that start at -1 for none. The inline getters and setters only read or store a
// field, so layout, scroll bars and fitted texts change through the other methods.
class CGUITable : public IGUITable {
 public:
  // The text is held twice because the fitted form depends on the column's width as well as on
  // Text. A change to either leaves BrokenText stale until it is fitted again.
  struct Cell {
    core::stringw Text;
    // Text fitted to the column's width: what is drawn.
    core::stringw BrokenText;
    video::SColor Color{0};
    // A bare pointer: Cell has no destructor, so destroying a cell frees nothing, and copying one
    // copies only the address.
    void* Data = nullptr;
  };
  struct Row {
    // One a column, in column order.
    std::vector<Cell> Items;
  };
  struct Column {
    core::stringw Name;
    video::SColor TextColor{0};
    s32 Width = 0;
    EGUIColumnOrdering OrderingMode = EGCO_NONE;
  };

  CGUITable(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
            bool clip = true, bool drawBack = false, bool moveOverSelect = false);
  ~CGUITable() override;

  void addColumn(const wchar_t* caption, s32 columnIndex = -1) override;
  void removeColumn(u32 columnIndex) override;
  u32 getColumnCount() const override { return static_cast<u32>(mColumns.size()); }
  bool setActiveColumn(s32 columnIndex, bool doOrder = false) override;
  s32 getActiveColumn() const override { return mActiveColumn; }
  EGUIOrderingMode getActiveColumnOrdering() const override { return mCurrentOrdering; }
  void setColumnWidth(u32 columnIndex, u32 width) override;
  // Stores the flag and nothing more; a drag already recorded in mResizedColumn is not ended here.
  void setResizableColumns(bool resizable) override { mResizableColumns = resizable; }
  bool hasResizableColumns() const override { return mResizableColumns; }
  void setColumnOrdering(u32 columnIndex, EGUIColumnOrdering mode) override;
  s32 getSelected() const override { return mSelectedRow; }
  s32 getSelectedColumn() const override { return mSelectedColumn; }
  u32 getRowCount() const override { return static_cast<u32>(mRows.size()); }
  u32 addRow(u32 rowIndex) override;
  void removeRow(u32 rowIndex) override;
  void clearRows() override;
  void swapRows(u32 rowIndexA, u32 rowIndexB) override;
  void orderRows(s32 columnIndex = -1, EGUIOrderingMode mode = EGOM_NONE) override;
  void getCellAt(s32 x, s32 y, s32& outRow, s32& outColumn) const override;
  void setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text, video::SColor color) override;
  void setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text) override;
  void setCellData(u32 rowIndex, u32 columnIndex, void* data) override;
  void setCellColor(u32 rowIndex, u32 columnIndex, video::SColor color) override;
  const wchar_t* getCellText(u32 rowIndex, u32 columnIndex) const override;
  void* getCellData(u32 rowIndex, u32 columnIndex) const override;
  void clear() override;
  // Replaces the whole set of flags. To change one bit, start from getDrawFlags() and pass the
  // combined value.
  void setDrawFlags(s32 flags) override { mDrawFlags = flags; }
  s32 getDrawFlags() const override { return mDrawFlags; }
  void setColumnSelection(bool select) override { mColumnSelection = select; }
  bool hasColumnSelection() const override { return mColumnSelection; }
  void refreshLayout() override;
  void updateScrollBars() override;
  u32 getColumnWidth(u32 columnIndex) const override;
  EGUIColumnOrdering getColumnOrdering(u32 columnIndex) const override;
  void setSelected(s32 index) override;
  bool isCellTextClipped(u32 rowIndex, u32 columnIndex) const override;

  bool OnEvent(const tbx::CoreEvent& event) override;
  void draw() override;
  void serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

  // The cell's drawn text; null for an invalid index.
  const wchar_t* getBrokenText(u32 rowIndex, u32 columnIndex) const;
  s32 getItemHeight() const { return mItemHeight; }
  // Returns the stored total without working it out, so it is only as fresh as the last
  // recalculation.
  s32 getTotalItemHeight() const { return mTotalItemHeight; }
  s32 getTotalItemWidth() const { return mTotalItemWidth; }
  s32 getCellWidthPadding() const { return mCellWidthPadding; }
  s32 getCellHeightPadding() const { return mCellHeightPadding; }
  // Column 0 can be resized too, hence the test against zero rather than for a nonzero value.
  bool isResizingColumn() const { return mResizedColumn >= 0; }
  // Returned by reference, so the caller gets no share of its own; copy the pointer to keep the
  // bar beyond the table's life.
  const IGUIScrollBarPtr& getVerticalScrollBar() const { return mVerticalScrollBar; }
  const IGUIScrollBarPtr& getHorizontalScrollBar() const { return mHorizontalScrollBar; }

 private:
  // The indices are unsigned, so a -1 passed in becomes 4294967295 and fails the test. The column
  // is checked against mColumns, not Items, so a row with fewer cells than columns would pass and
  // then be read out of bounds.
  bool isValidCell(u32 rowIndex, u32 columnIndex) const {
    return rowIndex < mRows.size() && columnIndex < mColumns.size();
  }
  // The caption's width in the cached font (0 without one).
  s32 captionWidth(const Column& column) const;
  void breakText(const core::stringw& text, core::stringw& brokenText, s32 columnWidth) const;
  void recalculateHeights();
  void recalculateWidths();
  // The left edge of the first column on the screen, the horizontal scroll
  // position taken off.
  s32 columnsLeft() const;
  bool startColumnResize(s32 x, s32 y);
  bool continueColumnResize(s32 x);
  bool clickColumnHeader(s32 x, s32 y);
  void selectRowAt(s32 y, bool onlyHover);
  void selectColumnAt(s32 x, bool onlyHover);
  bool scrollBarsTake(const tbx::CoreEvent& event, const core::position2d<s32>& point);
  void postToParent(s32 kind);

  std::vector<Column> mColumns;
  std::vector<Row> mRows;
  IGUIFontPtr mFont;
  IGUIScrollBarPtr mVerticalScrollBar;
  IGUIScrollBarPtr mHorizontalScrollBar;
  // These three have no initialiser here, unlike the plain fields after them, so the constructor
  // must set them.
  bool mClip;
  bool mDrawBack;
  bool mMoveOverSelect;
  bool mSelecting = false;
  s32 mResizedColumn = -1;
  s32 mResizeStart = 0;
  bool mResizableColumns = true;
  bool mColumnSelection = false;
  s32 mItemHeight = 0;
  s32 mTotalItemHeight = 0;
  s32 mTotalItemWidth = 0;
  // Signed, while the row count is unsigned: test for -1 before comparing the two, or it converts
  // to a huge number.
  s32 mSelectedRow = -1;
  s32 mSelectedColumn = -1;
  s32 mCellHeightPadding = 2;
  s32 mCellWidthPadding = 5;
  s32 mActiveColumn = -1;
  EGUIOrderingMode mCurrentOrdering = EGOM_NONE;
  s32 mDrawFlags = EGTDF_ROWS | EGTDF_COLUMNS | EGTDF_ACTIVE_ROW;
};

}  // namespace orvane::gui
