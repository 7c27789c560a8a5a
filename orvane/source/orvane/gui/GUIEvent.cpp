/*
 * Supplies the event type number that GUI events carry, integer handles that stand for live
 * elements, and the name lists for skin attributes. The type is registered with the framework's
 * event manager when a GUIEvent is constructed, and is -1 before that. Registering, releasing and
 * resolving handles share one table under one mutex; a resolved pointer carries no reference, so
 * it does not keep the element alive.
 */
#include "orvane/gui/GUIEvent.h"

#include <mutex>
#include <vector>

#include "orvane/gui/GUIVocabulary.h"
#include "orvane/gui/IGUIElement.h"
#include "tbx/core/assert.h"

namespace orvane {
namespace gui {
namespace {

int sGUIEventType = -1;

// Live elements by handle. A handle is (generation << 20) | (slot + 1): a slot
// freed by a destroyed element gets a new generation, so the old handle no
// longer matches and resolves to null.
constexpr u32 SLOT_BITS = 20;
// The low 20 bits hold slot + 1 and the upper 12 the generation. Slot 4 in generation 3 gives (3
// << 20) | 5, or 0x300005.
constexpr u32 SLOT_MASK = (1u << SLOT_BITS) - 1;

// A null Element marks a slot that is free; Generation outlives the element and is what tells
// successive users of the slot apart.
struct SSlot {
  IGUIElement* Element = nullptr;
  u32 Generation = 0;
};

struct SElementTable {
  std::mutex Mutex;
  std::vector<SSlot> Slots;
  std::vector<u32> Free;
};

// Allocated on first use and never deleted, so handles can still be released while static objects
// are being destroyed.
SElementTable& elementTable() {
  static SElementTable* table = new SElementTable();  // outlives static elements
  return *table;
}

}  // namespace

s32 getGUIEventType() { return sGUIEventType; }

// Returns 0 only when the table is full. A real handle cannot be 0 because its low bits are slot +
// 1, so 0 can mean "no element" throughout.
u32 registerElementHandle(IGUIElement* element) {
  SElementTable& table = elementTable();
  std::lock_guard<std::mutex> lock(table.Mutex);
  u32 slot;
  // The most recently freed slot is reused first; its generation was already advanced when it was
  // released.
  if (!table.Free.empty()) {
    slot = table.Free.back();
    table.Free.pop_back();
  } else {
    // The last slot allowed is 1048574, whose slot + 1 just fills the 20 bits. One more would
    // spill into the generation.
    if (table.Slots.size() >= SLOT_MASK) return 0;
    slot = static_cast<u32>(table.Slots.size());
    table.Slots.emplace_back();
  }
  table.Slots[slot].Element = element;
  return (table.Slots[slot].Generation << SLOT_BITS) | (slot + 1);
}

void releaseElementHandle(u32 handle) {
  if (handle == 0) return;
  SElementTable& table = elementTable();
  std::lock_guard<std::mutex> lock(table.Mutex);
  // Low bits of 0 wrap to the largest u32 here, which the range check below then rejects.
  const u32 slot = (handle & SLOT_MASK) - 1;
  if (slot >= table.Slots.size()) return;
  table.Slots[slot].Element = nullptr;
  // Kept to 12 bits so that the shift into a handle loses nothing; after 4095 it starts again at
  // 0.
  table.Slots[slot].Generation = (table.Slots[slot].Generation + 1) & ((1u << (32 - SLOT_BITS)) - 1);
  table.Free.push_back(slot);
}

u32 getElementHandle(const IGUIElement* element) { return element ? element->getHandle() : 0; }

IGUIElement* resolveElementHandle(u32 handle) {
  if (handle == 0) return nullptr;
  SElementTable& table = elementTable();
  std::lock_guard<std::mutex> lock(table.Mutex);
  const u32 slot = (handle & SLOT_MASK) - 1;
  if (slot >= table.Slots.size()) return nullptr;
  const SSlot& entry = table.Slots[slot];
  // Once the element behind 0x300005 is released, slot 4 is in generation 4, so the old handle
  // gives null even when a new element occupies the slot.
  return entry.Element && entry.Generation == (handle >> SLOT_BITS) ? entry.Element : nullptr;
}

// As with the lists below, a null pointer ends the array, so callers need no count, and static
// storage keeps the returned pointer valid.
const char* const* getSkinTypeNames() {
  static const char* const names[] = {"windowsClassic", "windowsMetallic", "burning", nullptr};
  return names;
}

const char* const* getSkinColorNames() {
  static const char* const names[] = {
      "3DDarkShadow",      "3DShadow",      "3DFace",         "3DHighlight",     "3DLight",
      "ActiveBorder",      "ActiveCaption", "AppWorkspace",   "ButtonText",      "GrayText",
      "Highlight",         "HighlightText", "InactiveBorder", "InactiveCaption", "ToolTip",
      "ToolTipBackground", "ScrollBar",     "Window",         "WindowSymbol",    "Icon",
      "IconHighlight",     nullptr};
  return names;
}

const char* const* getSkinSizeNames() {
  static const char* const names[] = {"ScrollBarSize",
                                      "MenuHeight",
                                      "WindowButtonWidth",
                                      "CheckBoxWidth",
                                      "MessageBoxWidth",
                                      "MessageBoxHeight",
                                      "ButtonWidth",
                                      "ButtonHeight",
                                      "TextDistanceX",
                                      "TextDistanceY",
                                      nullptr};
  return names;
}

const char* const* getSkinTextNames() {
  static const char* const names[] = {"MessageBoxOkay",       "MessageBoxCancel",    "MessageBoxYes",
                                      "MessageBoxNo",         "WindowButtonClose",   "WindowButtonMaximize",
                                      "WindowButtonMinimize", "WindowButtonRestore", nullptr};
  return names;
}

const char* const* getSkinIconNames() {
  static const char* const names[] = {"windowMaximize", "windowRestore",   "windowClose",
                                      "windowMinimize", "windowResize",    "cursorUp",
                                      "cursorDown",     "cursorLeft",      "cursorRight",
                                      "menuMore",       "checkBoxChecked", "dropDown",
                                      "smallCursorUp",  "smallCursorDown", "radioButtonChecked",
                                      "moreLeft",       "moreRight",       "moreUp",
                                      "moreDown",       "expand",          "collapse",
                                      "file",           "directory",       nullptr};
  return names;
}

}  // namespace gui

namespace {

// Runs for each GUIEvent constructed, not just the first, which is how a replaced event manager
// gets noticed. Without a manager the event gets type 0 if the assertion lets execution continue.
u16 registeredGUIEventType() {
  tbx::EventManager* manager = tbx::GetEventManager();
  TBX_ASSERT_MSG(manager != nullptr, "GUI events need the framework's event manager");
  if (!manager) return 0;
  // The type belongs to the manager that registered it: a later manager
  // (the framework's globals replaced) registers it anew.
  if (gui::sGUIEventType >= 0 && manager->GetUserEventType("orvane::GUIEvent") != gui::sGUIEventType)
    gui::sGUIEventType = -1;
  return static_cast<u16>(
      manager->RegisterUserEventType(gui::sGUIEventType, "orvane::GUIEvent", sizeof(GUIEvent)));
}

}  // namespace

// The base class needs its type at construction, so registration happens in the initialiser; the
// event manager must therefore exist before a GUIEvent is created.
GUIEvent::GUIEvent() : tbx::CoreEvent(registeredGUIEventType()) {}

}  // namespace orvane
