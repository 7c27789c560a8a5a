// The movable window's interface: a skinned background with a title bar,
// dragged by the mouse inside its parent, with a close button and two
// title-bar buttons (minimize and restore) that start hidden.
#pragma once

#include "orvane/gui/IGUIButton.h"
#include "orvane/gui/IGUIElement.h"

namespace orvane::gui {

class IGUIWindow : public IGUIElement {
 public:
  IGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_WINDOW, environment, parent, id, rectangle) {}

  virtual IGUIButtonPtr getCloseButton() const = 0;
  virtual IGUIButtonPtr getMinimizeButton() const = 0;
  virtual IGUIButtonPtr getRestoreButton() const = 0;
};

using IGUIWindowPtr = boost::intrusive_ptr<IGUIWindow>;

}  // namespace orvane::gui
