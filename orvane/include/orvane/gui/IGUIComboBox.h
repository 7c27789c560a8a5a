// The combo box's interface: a field showing the selected item's text, and
// a list of the items that drops down below it.
#pragma once

#include "orvane/gui/IGUIElement.h"

namespace orvane::gui {

class IGUIComboBox : public IGUIElement {
 public:
  IGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_COMBO_BOX, environment, parent, id, rectangle) {}

  virtual u32 getItemCount() const = 0;
  // Null for an index past the items.
  virtual const wchar_t* getItem(u32 index) const = 0;
  // The first item added to a box without selection becomes the selection.
  virtual u32 addItem(const wchar_t* text) = 0;
  // Removing the selected item clears the selection; the others keep it.
  virtual void removeItem(u32 index) = 0;
  virtual void clear() = 0;
  // -1 for none.
  virtual s32 getSelected() const = 0;
  // -1 clears the selection; an index past the items changes nothing. Tells
  // nobody.
  virtual void setSelected(s32 index) = 0;
  virtual void setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical) = 0;
};

using IGUIComboBoxPtr = boost::intrusive_ptr<IGUIComboBox>;

}  // namespace orvane::gui
