// Owner of the framework's input devices. The devices and the SDL platform
// layer that turns platform input into input events are not built yet: this
// manager holds no device, consumes no event and has nothing to update.
#pragma once

#include "tbx/core/event.h"

namespace tbx {

class InputManager : public EventReceiver {
 public:
  InputManager() = default;
  ~InputManager() override = default;

  bool OnEvent(const CoreEvent&) override { return false; }
  // Per-frame step: no platform layer to pump and no devices to refresh yet.
  void Update() {}
};

// The framework globals' input manager.
InputManager* GetInputManager();

}  // namespace tbx
