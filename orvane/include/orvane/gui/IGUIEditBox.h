// The edit box's interface: one line or several lines of text edited with
// the keyboard and the mouse, with a selection, the clipboard, an optional
// character limit, a password mask and word wrap.
#pragma once

#include "orvane/core/SColor.h"
#include "orvane/gui/IGUIElement.h"
#include "orvane/gui/IGUIFont.h"

namespace orvane::gui {

class IGUIEditBox : public IGUIElement {
 public:
  IGUIEditBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_EDIT_BOX, environment, parent, id, rectangle) {}

  // Null goes back to the skin's font.
  virtual void setOverrideFont(const IGUIFontPtr& font) = 0;
  // Also switches the override colour on.
  virtual void setOverrideColor(video::SColor color) = 0;
  virtual void enableOverrideColor(bool enable) = 0;
  virtual void setDrawBorder(bool border) = 0;
  // "scale" draws like "upperLeft".
  virtual void setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical) = 0;
  virtual void setWordWrap(bool enable) = 0;
  virtual bool isWordWrapEnabled() const = 0;
  // Carriage returns and line feeds break lines, and Return types a line
  // feed instead of telling the parent.
  virtual void setMultiLine(bool enable) = 0;
  virtual bool isMultiLineEnabled() const = 0;
  // Keeps the cursor in view.
  virtual void setAutoScroll(bool enable) = 0;
  virtual bool isAutoScrollEnabled() const = 0;
  // Enabling shows every character as the mask and turns multi-line and word
  // wrap off.
  virtual void setPasswordBox(bool passwordBox, wchar_t passwordChar = L'*') = 0;
  virtual bool isPasswordBox() const = 0;
  // The size of all the text's lines as laid out; 0 x 0 without a font.
  virtual core::dimension2d<u32> getTextDimension() = 0;
  // 0 is no limit; a longer text is cut to the limit.
  virtual void setMaxChars(u32 max) = 0;
  virtual u32 getMaxChars() const = 0;
};

using IGUIEditBoxPtr = boost::intrusive_ptr<IGUIEditBox>;

}  // namespace orvane::gui
