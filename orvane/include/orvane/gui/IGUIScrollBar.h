// The scroll bar's interface: an integer position between 0 and a maximum,
// moved by step buttons, paging along the track, the slider, wheel and keys.
#pragma once

#include "orvane/gui/IGUIElement.h"

namespace orvane::gui {

class IGUIScrollBar : public IGUIElement {
 public:
  IGUIScrollBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_SCROLL_BAR, environment, parent, id, rectangle) {}

  virtual s32 getMax() const = 0;
  // A negative maximum is 0, which disables the step buttons.
  virtual void setMax(s32 max) = 0;
  virtual s32 getSmallStep() const = 0;
  // 0 or less gives 10.
  virtual void setSmallStep(s32 step) = 0;
  virtual s32 getLargeStep() const = 0;
  // 0 or less gives 50.
  virtual void setLargeStep(s32 step) = 0;
  virtual s32 getPos() const = 0;
  // Clamped to 0 ... max.
  virtual void setPos(s32 pos) = 0;
};

using IGUIScrollBarPtr = boost::intrusive_ptr<IGUIScrollBar>;

}  // namespace orvane::gui
