// What the GUI's controls share: the framework key codes they test, posting
// a GUI event to an element's parent, drawing a picture, and the names of
// per-item attributes.
#pragma once

#include <algorithm>
#include <string>

#include "orvane/gui/GUIEvent.h"
#include "orvane/gui/IGUIElement.h"
#include "orvane/io/CAttributes.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/event.h"

namespace orvane::gui::control {

constexpr s32 KEY_N = 23;
constexpr s32 KEY_Y = 34;
constexpr s32 KEY_UP = 36;
constexpr s32 KEY_RIGHT = 37;
constexpr s32 KEY_DOWN = 38;
constexpr s32 KEY_LEFT = 39;
// Escape: cancels a press held by a key.
constexpr s32 KEY_CANCEL = 52;
constexpr s32 KEY_RETURN = 55;
// The second activation key, beside Return.
constexpr s32 KEY_ACTIVATE = 73;
constexpr s32 KEY_HOME = 89;
constexpr s32 KEY_END = 90;
constexpr s32 KEY_PAGE_UP = 91;
constexpr s32 KEY_PAGE_DOWN = 92;

inline bool isGUIEvent(const tbx::CoreEvent& event) { return s32(event.mType) == getGUIEventType(); }

inline const GUIEvent& asGUIEvent(const tbx::CoreEvent& event) { return static_cast<const GUIEvent&>(event); }

inline const tbx::MouseEvent& asMouse(const tbx::CoreEvent& event) {
  return static_cast<const tbx::MouseEvent&>(event);
}

inline const tbx::KeyboardEvent& asKey(const tbx::CoreEvent& event) {
  return static_cast<const tbx::KeyboardEvent&>(event);
}

inline core::position2d<s32> mousePosition(const tbx::CoreEvent& event) {
  const tbx::MouseEvent& mouse = asMouse(event);
  return core::position2d<s32>(mouse.mPosition.x, mouse.mPosition.y);
}

// Hands a GUI event from the caller to the caller's parent; false (and
// nothing sent) without a parent.
inline bool postToParent(IGUIElement* caller, s32 kind, IGUIElement* element = nullptr) {
  IGUIElement* parent = caller->getParent();
  if (!parent) return false;
  GUIEvent event;
  event.setCaller(caller);
  event.setElement(element);
  event.Kind = kind;
  return parent->OnEvent(event);
}

// Left edge before the right and top before the bottom: a rectangle that
// shows something.
inline bool isProperRect(const core::rect<s32>& r) {
  return r.UpperLeftCorner.X < r.LowerRightCorner.X && r.UpperLeftCorner.Y < r.LowerRightCorner.Y;
}

// Draws the source part of a picture into the destination, tinted by the
// colour and cut by the clip: through the driver's 2D image material where
// it has one (its texels times the colour, stretched when the sizes
// differ); else, at the source's own size only, through its texture draw.
inline void drawImage(video::IVideoDriver* driver, video::ITexture* texture, const core::rect<s32>& destination,
                      const core::rect<s32>& source, const core::rect<s32>* clip, video::SColor color,
                      bool useAlpha) {
  if (!driver || !texture) return;
  const bool bracket = driver->getMode2D() != 1;
  if (bracket) driver->begin2D();
  if (driver->get2DMaterial(texture, !useAlpha)) {
    const video::SColor corners[4] = {color, color, color, color};
    driver->draw2DImageQuad(destination, source, corners, clip);
  } else if (destination.getSize() == source.getSize()) {
    driver->draw2DTexture(texture, destination.UpperLeftCorner, source, clip, color, useAlpha);
  }
  if (bracket) driver->end2D();
}

// Per-item attribute names of menus and combo boxes: the prefix, the item's
// index in decimal digits and the suffix ("Text3", "Item12Text"), which an
// XML file holds and which never repeat.
inline std::string itemAttributeName(const char* prefix, u32 index, const char* suffix = "") {
  return std::string(prefix) + std::to_string(index) + suffix;
}

// The same names as older files wrote them: one character whose code is the
// index (modulo 256) in place of the digits; item 0's character is a zero,
// which ends the name there, so item 0 has the bare prefix.
inline std::string characterItemAttributeName(const char* prefix, u32 index, const char* suffix = "") {
  const char c = static_cast<char>(index % 256);
  if (c == 0) return prefix;
  return std::string(prefix) + c + suffix;
}

// The item names a reader meets in an attribute set: the older form when the
// set holds item 0's bare name (the prefix of which every item has one),
// else the decimal form.
class SItemAttributeNames {
 public:
  SItemAttributeNames(const io::CAttributes* in, const char* bareItemZeroName)
      : mIn(in), mByCharacter(in->existsAttribute(bareItemZeroName)) {}

  bool byCharacter() const { return mByCharacter; }
  std::string operator()(const char* prefix, u32 index, const char* suffix = "") const {
    return mByCharacter ? characterItemAttributeName(prefix, index, suffix) : itemAttributeName(prefix, index, suffix);
  }
  // "ItemCount", cut to what the set can name: 256 items in the older form,
  // whose names repeat after that, and one item an attribute in either, so
  // a damaged count never sizes the reading.
  u32 count() const {
    const s32 most = static_cast<s32>(std::min<u32>(mIn->getAttributeCount(), mByCharacter ? 256u : ~0u >> 1));
    return static_cast<u32>(std::clamp<s32>(mIn->getAttributeAsInt("ItemCount"), 0, most));
  }

 private:
  const io::CAttributes* mIn;
  bool mByCharacter;
};

}  // namespace orvane::gui::control
