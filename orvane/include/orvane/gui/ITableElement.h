// The table's interface: titled columns the user may resize and order by,
// rows of cells with a text, a colour and an attached datum each.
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

class ITableElement : public IGUIElement {
 public:
  ITableElement(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_TABLE, environment, parent, id, rectangle) {}

  // Index -1 appends the column.
  virtual void addColumn(const wchar_t* caption, s32 columnIndex) = 0;
  virtual void removeColumn(u32 columnIndex) = 0;
  virtual s32 getColumnCount() const = 0;
  // False when the index names no column.
  virtual bool setActiveColumn(s32 columnIndex, bool doOrder) = 0;
  virtual s32 getActiveColumn() const = 0;
  virtual EGUIOrderingMode getActiveColumnOrdering() const = 0;
  virtual void setColumnWidth(u32 columnIndex, u32 width) = 0;
  virtual u32 getColumnWidth(u32 columnIndex) const = 0;
  virtual void setResizableColumns(bool resizable) = 0;
  virtual bool hasResizableColumns() const = 0;
  virtual void setColumnOrdering(u32 columnIndex, EGUIColumnOrdering mode) = 0;
  virtual EGUIColumnOrdering getColumnOrdering(u32 columnIndex) const = 0;
  virtual s32 getSelected() const = 0;
  virtual void setSelected(s32 index) = 0;
  virtual s32 getRowCount() const = 0;
  // Returns the index of the new row.
  virtual u32 addRow(u32 rowIndex) = 0;
  virtual void removeRow(u32 rowIndex) = 0;
  virtual void clearRows() = 0;
  virtual void swapRows(u32 rowIndexA, u32 rowIndexB) = 0;
  // Column -1 orders by the active column; EGOM_NONE flips the active order.
  virtual void orderRows(s32 columnIndex, EGUIOrderingMode mode) = 0;
  virtual void setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text) = 0;
  virtual void setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text, video::SColor color) = 0;
  virtual void setCellData(u32 rowIndex, u32 columnIndex, void* data) = 0;
  virtual void setCellColor(u32 rowIndex, u32 columnIndex, video::SColor color) = 0;
  virtual const wchar_t* getCellText(u32 rowIndex, u32 columnIndex) const = 0;
  virtual void* getCellData(u32 rowIndex, u32 columnIndex) const = 0;
  // Removes rows and columns.
  virtual void clear() = 0;
  virtual void setDrawFlags(s32 flags) = 0;
  virtual s32 getDrawFlags() const = 0;
  // True when the cell's text is shown clipped.
  virtual bool isCellTextClipped(u32 rowIndex, u32 columnIndex) const = 0;
};

using ITableElementPtr = boost::intrusive_ptr<ITableElement>;

}  // namespace orvane::gui
