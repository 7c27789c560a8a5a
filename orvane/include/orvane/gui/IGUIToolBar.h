// The tool bar's interface: a strip across its parent's width, below the
// other full-width bars at the parent's top, holding image buttons in a row.
#pragma once

#include "orvane/gui/IGUIButton.h"
#include "orvane/gui/IGUIElement.h"
#include "orvane/video/ITexture.h"

namespace orvane::gui {

class IGUIToolBar : public IGUIElement {
 public:
  IGUIToolBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_TOOL_BAR, environment, parent, id, rectangle) {}

  // The next button of the row; text, tool tip and images may be null.
  virtual IGUIButtonPtr addButton(s32 id = -1, const wchar_t* text = nullptr, const wchar_t* toolTipText = nullptr,
                                  const video::ITexturePtr& image = nullptr,
                                  const video::ITexturePtr& pressedImage = nullptr, bool isPushButton = false,
                                  bool useAlphaChannel = false) = 0;
};

using IGUIToolBarPtr = boost::intrusive_ptr<IGUIToolBar>;

}  // namespace orvane::gui
