// The colour-select dialog's interface: a small movable window with a hue
// ring and rows for alpha, red, green, blue, hue, saturation and luminance,
// whose OK and Cancel the parent hears of. The rows' edit boxes hold the
// result; the dialog keeps no colour of its own.
#pragma once

#include "orvane/gui/IGUIElement.h"

namespace orvane::gui {

class IGUIColorSelectDialog : public IGUIElement {
 public:
  IGUIColorSelectDialog(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_COLOR_SELECT_DIALOG, environment, parent, id, rectangle) {}
};

using IGUIColorSelectDialogPtr = boost::intrusive_ptr<IGUIColorSelectDialog>;

}  // namespace orvane::gui
