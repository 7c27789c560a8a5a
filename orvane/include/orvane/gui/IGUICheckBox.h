// The check box's interface: a box, checked or not, before the caption.
#pragma once

#include "orvane/gui/IGUIElement.h"

namespace orvane::gui {

class IGUICheckBox : public IGUIElement {
 public:
  IGUICheckBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_CHECK_BOX, environment, parent, id, rectangle) {}

  // Tells nobody.
  virtual void setChecked(bool checked) = 0;
  virtual bool isChecked() const = 0;
};

using IGUICheckBoxPtr = boost::intrusive_ptr<IGUICheckBox>;

}  // namespace orvane::gui
