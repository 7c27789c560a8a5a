// The table's interface: a header of titled columns the user may resize and
// order by, over rows of cells that each hold a text, a colour and a datum of
// the caller's.
#pragma once

#include "orvane/core/SColor.h"
#include "orvane/core/rect.h"
#include "orvane/gui/IGUIElement.h"

namespace orvane::gui {

// What clicking a column's title does to the rows.
enum EGUIColumnOrdering : u8 {
  EGCO_NONE = 0,
  EGCO_CUSTOM,
  EGCO_ASCENDING,
  EGCO_DESCENDING,
  EGCO_FLIP_ASCENDING_DESCENDING,
  EGCO_COUNT,
};

// How the rows are ordered now.
enum EGUIOrderingMode : u8 {
  EGOM_NONE = 0,
  EGOM_ASCENDING,
  EGOM_DESCENDING,
  EGOM_COUNT,
};

// What the table draws besides the cells.
enum EGUITableDrawFlags : s32 {
  EGTDF_ROWS = 1,
  EGTDF_COLUMNS = 2,
  EGTDF_ACTIVE_ROW = 4,
};

// "none", "custom", "ascend", "descend", "ascend_descend" and a closing
// null: the texts of the per-column "Column<n>OrderingMode" attributes.
const char* const* getColumnOrderingNameTable();

// "none", "ascending", "descending" and a closing null: the texts of the
// "CurrentOrdering" attribute.
const char* const* getOrderingModeNameTable();

// Row and column indices are valid from 0 to the count - 1; the operations
// ignore any other, and the queries answer null, 0 or -1 for them.
class IGUITable : public IGUIElement {
 public:
  IGUITable(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_TABLE, environment, parent, id, rectangle) {}

  // An index outside the columns (-1 among them) appends the column.
  virtual void addColumn(const wchar_t* caption, s32 columnIndex = -1) = 0;
  virtual void removeColumn(u32 columnIndex) = 0;
  virtual u32 getColumnCount() const = 0;
  // False when the index names no column. With doOrder the column's ordering
  // policy decides the new ordering and the rows are sorted by it.
  virtual bool setActiveColumn(s32 columnIndex, bool doOrder = false) = 0;
  virtual s32 getActiveColumn() const = 0;
  virtual EGUIOrderingMode getActiveColumnOrdering() const = 0;
  // Never narrower than the caption and the cell paddings.
  virtual void setColumnWidth(u32 columnIndex, u32 width) = 0;
  virtual void setResizableColumns(bool resizable) = 0;
  virtual bool hasResizableColumns() const = 0;
  virtual void setColumnOrdering(u32 columnIndex, EGUIColumnOrdering mode) = 0;
  // -1 for none.
  virtual s32 getSelected() const = 0;
  // -1 for none; only set when columns are selectable.
  virtual s32 getSelectedColumn() const = 0;
  virtual u32 getRowCount() const = 0;
  // An index up to the row count inserts there (the count appends); past it
  // nothing happens. Returns the index asked for.
  virtual u32 addRow(u32 rowIndex) = 0;
  virtual void removeRow(u32 rowIndex) = 0;
  virtual void clearRows() = 0;
  virtual void swapRows(u32 rowIndexA, u32 rowIndexB) = 0;
  // Column -1 is the active column; EGOM_NONE leaves the rows as they are.
  virtual void orderRows(s32 columnIndex = -1, EGUIOrderingMode mode = EGOM_NONE) = 0;
  // The row and column under a screen point; -1 for a row outside the rows,
  // and a column left as it was where the point is on none.
  virtual void getCellAt(s32 x, s32 y, s32& outRow, s32& outColumn) const = 0;
  virtual void setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text, video::SColor color) = 0;
  // In the skin's button text colour.
  virtual void setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text) = 0;
  virtual void setCellData(u32 rowIndex, u32 columnIndex, void* data) = 0;
  virtual void setCellColor(u32 rowIndex, u32 columnIndex, video::SColor color) = 0;
  virtual const wchar_t* getCellText(u32 rowIndex, u32 columnIndex) const = 0;
  virtual void* getCellData(u32 rowIndex, u32 columnIndex) const = 0;
  // Removes rows and columns.
  virtual void clear() = 0;
  // EGUITableDrawFlags.
  virtual void setDrawFlags(s32 flags) = 0;
  virtual s32 getDrawFlags() const = 0;
  virtual void setColumnSelection(bool select) = 0;
  virtual bool hasColumnSelection() const = 0;
  // Measures the font again and lays the scroll bars out anew.
  virtual void refreshLayout() = 0;
  virtual void updateScrollBars() = 0;

  // Queries callers had before the table was built: 0, EGCO_NONE and false
  // for an invalid index.
  virtual u32 getColumnWidth(u32 columnIndex) const = 0;
  virtual EGUIColumnOrdering getColumnOrdering(u32 columnIndex) const = 0;
  // An index outside the rows selects none; tells nobody.
  virtual void setSelected(s32 index) = 0;
  // True when the cell's text is shown shortened.
  virtual bool isCellTextClipped(u32 rowIndex, u32 columnIndex) const = 0;
};

using IGUITablePtr = boost::intrusive_ptr<IGUITable>;

}  // namespace orvane::gui
