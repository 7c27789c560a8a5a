// The context menu's interface: a vertical list of texts with command ids,
// enabled and checked flags, separators, and sub-menus that open beside
// their items. The menu bar shares it.
#pragma once

#include "orvane/gui/IGUIElement.h"

namespace orvane::gui {

class IGUIContextMenu;
using IGUIContextMenuPtr = boost::intrusive_ptr<IGUIContextMenu>;

class IGUIContextMenu : public IGUIElement {
 public:
  IGUIContextMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_CONTEXT_MENU, environment, parent, id, rectangle) {}

  virtual u32 getItemCount() const = 0;
  // A null text makes a separator; the result is the new item's index.
  virtual u32 addItem(const wchar_t* text, s32 commandId = -1, bool enabled = true, bool hasSubMenu = false,
                      bool checked = false) = 0;
  virtual void addSeparator() = 0;
  // The index calls ignore an index past the items; the queries answer
  // null, false or -1 for it.
  virtual const wchar_t* getItemText(u32 index) const = 0;
  virtual void setItemText(u32 index, const wchar_t* text) = 0;
  virtual bool isItemEnabled(u32 index) const = 0;
  virtual void setItemEnabled(u32 index, bool enabled) = 0;
  virtual void setItemChecked(u32 index, bool checked) = 0;
  virtual bool isItemChecked(u32 index) const = 0;
  virtual void removeItem(u32 index) = 0;
  virtual void removeAllItems() = 0;
  // The highlighted item, which is the chosen one when the menu reports a
  // choice; -1 for none.
  virtual s32 getSelectedItem() const = 0;
  virtual s32 getItemCommandId(u32 index) const = 0;
  virtual void setItemCommandId(u32 index, s32 id) = 0;
  virtual IGUIContextMenuPtr getSubMenu(u32 index) const = 0;
};

}  // namespace orvane::gui
