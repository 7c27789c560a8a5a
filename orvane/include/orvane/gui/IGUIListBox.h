// The list box's interface: a vertical list of texts with optional icons
// from a sprite bank, one of which can be selected.
#pragma once

#include "orvane/gui/IGUIElement.h"
#include "orvane/gui/IGUISpriteBank.h"

namespace orvane::gui {

// The colours an item may override, each with its skin default.
enum EGUI_LISTBOX_COLOR {
  EGUI_LBC_TEXT = 0,
  EGUI_LBC_TEXT_HIGHLIGHT,
  EGUI_LBC_ICON,
  EGUI_LBC_ICON_HIGHLIGHT,
  EGUI_LBC_COUNT
};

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
  // The colour calls ignore an index past the items and a kind past the
  // four; the queries answer false or colour 0 for them.
  virtual void setItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorKind, video::SColor color) = 0;
  virtual void setItemOverrideColor(u32 index, video::SColor color) = 0;
  virtual void clearItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorKind) = 0;
  virtual void clearItemOverrideColor(u32 index) = 0;
  virtual bool hasItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorKind) const = 0;
  virtual video::SColor getItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorKind) const = 0;
  // The skin's colour for the kind; colour 0 without a skin.
  virtual video::SColor getItemDefaultColor(EGUI_LISTBOX_COLOR colorKind) const = 0;
  // Keeps the item's override colours.
  virtual void setItem(u32 index, const wchar_t* text, s32 icon) = 0;
  // Inserts before index (at most the item count) and answers index; the
  // selection keeps its number. Answers -1 for an index past the end.
  virtual s32 insertItem(u32 index, const wchar_t* text, s32 icon) = 0;
  // Leaves the selection's number as it is.
  virtual void swapItems(u32 indexA, u32 indexB) = 0;
};

using IGUIListBoxPtr = boost::intrusive_ptr<IGUIListBox>;

}  // namespace orvane::gui
