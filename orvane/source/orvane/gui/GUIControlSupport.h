// What the GUI's controls share: the framework key codes they test, and
// posting a GUI event to an element's parent.
#pragma once

#include "orvane/gui/GUIEvent.h"
#include "orvane/gui/IGUIElement.h"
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

}  // namespace orvane::gui::control
