// The fader's interface: a colour over its rectangle whose opacity runs
// from one colour to another over a given time, to fade a scene in or out.
#pragma once

#include "orvane/core/SColor.h"
#include "orvane/gui/IGUIElement.h"

namespace orvane::gui {

class IGUIInOutFader : public IGUIElement {
 public:
  IGUIInOutFader(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_IN_OUT_FADER, environment, parent, id, rectangle) {}

  // The destination colour.
  virtual video::SColor getColor() const = 0;
  virtual void setColors(video::SColor source, video::SColor destination) = 0;
  // From the colour opaque to the colour transparent.
  virtual void setColor(video::SColor color) = 0;
  // Milliseconds of the engine clock.
  virtual void fadeIn(u32 time) = 0;
  virtual void fadeOut(u32 time) = 0;
  // True once the running fade's end has passed.
  virtual bool isReady() const = 0;
};

using IGUIInOutFaderPtr = boost::intrusive_ptr<IGUIInOutFader>;

}  // namespace orvane::gui
