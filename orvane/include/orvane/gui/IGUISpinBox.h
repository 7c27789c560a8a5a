// The spin box's interface: a number held as text in an edit box, with an up
// and a down button that add or subtract a step, kept within a range and
// written with a fixed number of decimals.
#pragma once

#include "orvane/gui/IGUIEditBox.h"

namespace orvane::gui {

class IGUISpinBox : public IGUIElement {
 public:
  IGUISpinBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_SPIN_BOX, environment, parent, id, rectangle) {}

  virtual IGUIEditBoxPtr getEditBox() const = 0;
  // Writes the value with the current decimals, then keeps it in the range.
  virtual void setValue(f32 value) = 0;
  // The edit box's text read as a number: leading numeric text counts,
  // anything else reads 0.
  virtual f32 getValue() const = 0;
  virtual void setRange(f32 min, f32 max) = 0;
  virtual f32 getMin() const = 0;
  virtual f32 getMax() const = 0;
  virtual void setStepSize(f32 step = 1.f) = 0;
  // -1 writes the value with "%f"; other counts are limited to 0 to 20.
  virtual void setDecimalPlaces(s32 places) = 0;
  virtual f32 getStepSize() const = 0;
  // Brings the value into the range once; a value that is not a number
  // stays, and a minimum above the maximum wins.
  virtual void clampValue() = 0;
};

using IGUISpinBoxPtr = boost::intrusive_ptr<IGUISpinBox>;

}  // namespace orvane::gui
