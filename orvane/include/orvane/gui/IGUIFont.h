// A font of the GUI environment: measures texts and draws them into screen
// rectangles. The engine brings no GUI environment of its own; the host
// application hands one in.
#pragma once

#include "orvane/core/SColor.h"
#include "orvane/core/dimension2d.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/rect.h"

namespace orvane {
namespace gui {

class IGUIFont {
 public:
  virtual ~IGUIFont() = default;
  // Width and height in pixels of the text as draw writes it.
  virtual core::dimension2d<u32> getDimension(const wchar_t* text) const = 0;
  // Writes the text from the rectangle's upper-left corner, in the colour.
  virtual void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color) = 0;
};

// The look of the environment's elements; its default font labels them.
class IGUISkin {
 public:
  virtual ~IGUISkin() = default;
  virtual IGUIFont* getFont() const = 0;
};

class IGUIEnvironment {
 public:
  virtual ~IGUIEnvironment() = default;
  virtual IGUISkin* getSkin() const = 0;
};

}  // namespace gui
}  // namespace orvane
