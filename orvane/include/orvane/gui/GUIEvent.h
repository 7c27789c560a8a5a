// The GUI's notification record: elements tell their parents, and through the
// parent chain the application, what the user did. It is a framework event
// of the user type "orvane::GUIEvent", 16 bytes on every platform: the two
// element fields are 32-bit handles into the table of live elements, which
// the accessors resolve (a destroyed element resolves to null).
#pragma once

#include "orvane/core/orvaneTypes.h"
#include "tbx/core/event.h"

namespace orvane {
namespace gui {

class IGUIElement;

// What happened; the sender and the receiver of each kind are the elements'.
enum EGUI_EVENT_KIND : s32 {
  EGEK_ELEMENT_FOCUS_LOST = 0,
  EGEK_ELEMENT_FOCUSED = 1,
  EGEK_ELEMENT_HOVERED = 2,
  EGEK_ELEMENT_LEFT = 3,
  EGEK_ELEMENT_CLOSED = 4,
  EGEK_BUTTON_CLICKED = 5,
  EGEK_SCROLL_BAR_CHANGED = 6,
  EGEK_CHECKBOX_CHANGED = 7,
  EGEK_LISTBOX_CHANGED = 8,
  EGEK_LISTBOX_SELECTED_AGAIN = 9,
  EGEK_DIALOG_ACCEPTED = 10,
  EGEK_DIALOG_CANCELLED = 11,
  EGEK_MESSAGEBOX_YES = 12,
  EGEK_MESSAGEBOX_NO = 13,
  EGEK_MESSAGEBOX_OK = 14,
  EGEK_MESSAGEBOX_CANCEL = 15,
  EGEK_EDITBOX_ENTER = 16,
  EGEK_TAB_CHANGED = 17,
  EGEK_MENU_ITEM_SELECTED = 18,
  EGEK_COMBO_BOX_CHANGED = 19,
  EGEK_SPINBOX_CHANGED = 20,
  EGEK_TABLE_CHANGED = 21,
  EGEK_TABLE_HEADER_CHANGED = 22,
  EGEK_TABLE_SELECTED_AGAIN = 23,
};

// The framework type id of GUI events; -1 until the first one is made.
s32 getGUIEventType();

// The 32-bit handle of a live element (0 for null) and back; a handle whose
// element has been destroyed resolves to null.
u32 getElementHandle(const IGUIElement* element);
IGUIElement* resolveElementHandle(u32 handle);

}  // namespace gui

struct GUIEvent : tbx::CoreEvent {
  // Registers "orvane::GUIEvent" with the framework's event manager on first
  // use; every later record carries the same type.
  GUIEvent();

  gui::IGUIElement* getCaller() const { return gui::resolveElementHandle(Caller); }
  gui::IGUIElement* getElement() const { return gui::resolveElementHandle(Element); }
  void setCaller(const gui::IGUIElement* element) { Caller = gui::getElementHandle(element); }
  void setElement(const gui::IGUIElement* element) { Element = gui::getElementHandle(element); }

  // The element that sends the event.
  u32 Caller = 0;
  // A second element concerned, or null.
  u32 Element = 0;
  // An EGUI_EVENT_KIND; -1 until the sender sets it.
  s32 Kind = -1;
};

static_assert(sizeof(GUIEvent) == 16, "a GUI event is 16 bytes");

}  // namespace orvane
