// The GUI environment's tests: framework globals for GUI events, an
// environment over the recording driver, and elements that record what
// reaches them and answer as told.
#pragma once

#include <functional>
#include <vector>

#include "gui/CGUIEnvironment.h"
#include "guiTestSupport.h"
#include "logCapture.h"
#include "orvane/gui/GUIEvent.h"
#include "orvane/os.h"
#include "tbx/app/globals.h"

namespace orvane::gui::test {

// One event an element saw: its framework type, and the kind of a GUI event
// or the button of a mouse event.
struct SSeen {
  s32 Type;
  s32 Detail;
};

class CProbe : public IGUIElement {
 public:
  CProbe(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_ELEMENT, environment, parent, id, rectangle) {}

  bool OnEvent(const tbx::CoreEvent& event) override {
    if (event.mType == getGUIEventType()) {
      const s32 kind = static_cast<const GUIEvent&>(event).Kind;
      Seen.push_back({event.mType, kind});
      if (kind == VetoKind) return true;
      return IGUIElement::OnEvent(event);
    }
    const bool mouse = event.mType >= tbx::IET_MOUSE_BTN_DOWN && event.mType <= tbx::IET_MOUSE_WHEEL;
    Seen.push_back({event.mType, mouse ? static_cast<const tbx::MouseEvent&>(event).mButton : -1});
    if (OnInput) return OnInput(event);
    return HandlesInput ? true : IGUIElement::OnEvent(event);
  }

  // Input events (mouse, key) in arrival order.
  std::vector<SSeen> inputs() const {
    std::vector<SSeen> result;
    for (const SSeen& s : Seen)
      if (s.Type != getGUIEventType()) result.push_back(s);
    return result;
  }
  std::vector<s32> guiKinds() const {
    std::vector<s32> result;
    for (const SSeen& s : Seen)
      if (s.Type == getGUIEventType()) result.push_back(s.Detail);
    return result;
  }

  std::vector<SSeen> Seen;
  s32 VetoKind = -1;
  bool HandlesInput = false;
  std::function<bool(const tbx::CoreEvent&)> OnInput;
};

using CProbePtr = boost::intrusive_ptr<CProbe>;

// Framework globals (GUI events need the event manager) and an engine
// environment over a recording driver of 640 x 480.
class GUIEnvironmentWorld {
 public:
  GUIEnvironmentWorld() {
    tbx::SetGlobals(&mGlobals);
    Driver->onResize(core::dimension2d<s32>(640, 480));
    Environment = new CGUIEnvironment(nullptr, Driver.get(), nullptr);
  }
  ~GUIEnvironmentWorld() {
    Environment = nullptr;
    tbx::SetGlobals(nullptr);
  }
  GUIEnvironmentWorld(const GUIEnvironmentWorld&) = delete;
  GUIEnvironmentWorld& operator=(const GUIEnvironmentWorld&) = delete;

  CProbePtr probe(const core::rect<s32>& r, IGUIElement* parent = nullptr, s32 id = -1) {
    return new CProbe(Environment.get(), parent ? parent : Environment.get(), id, r);
  }

 private:
  tbx::Globals mGlobals;

 public:
  orvane::test::LogCapture Log;
  boost::intrusive_ptr<CGUIRecordingDriver> Driver{new CGUIRecordingDriver()};
  boost::intrusive_ptr<CGUIEnvironment> Environment;
};

inline tbx::MouseEvent mouseEvent(u16 type, s32 button, s16 x, s16 y) {
  tbx::MouseEvent event(type);
  event.mButton = button;
  event.mPosition.x = x;
  event.mPosition.y = y;
  return event;
}

inline tbx::KeyboardEvent keyEvent(u16 type, s32 key, s32 modifiers = 0) {
  tbx::KeyboardEvent event(type);
  event.mKeyCode = key;
  event.mModifiers = modifiers;
  return event;
}

}  // namespace orvane::gui::test
