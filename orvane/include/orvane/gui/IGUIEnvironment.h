// The GUI environment: the root of the element tree. It holds the video
// driver, the current skin, the focus and the named sprite banks.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/gui/IGUIElement.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/gui/IGUISpriteBank.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::gui {

class IGUIEnvironment : public IGUIElement {
 public:
  IGUIEnvironment(const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_ELEMENT, this, nullptr, 0, rectangle) {}

  // Not counted; may be null.
  virtual video::IVideoDriver* getVideoDriver() const = 0;
  virtual IGUISkinPtr getSkin() const = 0;
  virtual void setSkin(const IGUISkinPtr& skin) = 0;
  // The environment itself means no focus.
  virtual bool setFocus(IGUIElement* element) = 0;
  virtual bool removeFocus(IGUIElement* element) = 0;
  virtual bool hasFocus(const IGUIElement* element) const = 0;
  virtual IGUIElementPtr getFocus() const = 0;
  // A new, empty bank registered under the name; null when the name is taken.
  virtual IGUISpriteBankPtr addSpriteBank(const char* name) = 0;
};

using IGUIEnvironmentPtr = boost::intrusive_ptr<IGUIEnvironment>;

// An environment over the driver (which may be null) with a skin of the type.
IGUIEnvironmentPtr createGUIEnvironment(video::IVideoDriver* driver, s32 skinType = EGST_WINDOWS_CLASSIC);

}  // namespace orvane::gui
