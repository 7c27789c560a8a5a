// The list box's interface: a vertical list of texts with optional icons
// from a sprite bank, one of which can be selected.
#pragma once

#include "orvane/gui/IGUIElement.h"
#include "orvane/gui/IGUISpriteBank.h"

namespace orvane::gui {

class IGUIListBox : public IGUIElement {
 public:
  IGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_LIST_BOX, environment, parent, id, rectangle) {}

  virtual u32 getItemCount() const = 0;
  // Null for an index past the items.
  virtual const wchar_t* getListItem(u32 index) const = 0;
  // The new item's index; icon -1 shows none.
  virtual u32 addItem(const wchar_t* text, s32 icon) = 0;
  virtual u32 addItem(const wchar_t* text) { return addItem(text, -1); }
  virtual void removeItem(u32 index) = 0;
  // -1 for an index past the items.
  virtual s32 getIcon(u32 index) const = 0;
  virtual void setSpriteBank(const IGUISpriteBankPtr& bank) = 0;
  virtual void clear() = 0;
  // -1 for none.
  virtual s32 getSelected() const = 0;
  // An index past the items selects none; tells nobody.
  virtual void setSelected(s32 index) = 0;
  virtual void setAutoScrollEnabled(bool scroll) = 0;
  virtual bool isAutoScrollEnabled() const = 0;
};

using IGUIListBoxPtr = boost::intrusive_ptr<IGUIListBox>;

}  // namespace orvane::gui
