// Base of the framework's input devices. The event manager hands every input
// event back to the device that produced it before any receiver sees it.
#pragma once

namespace tbx {

struct InputEvent;

class InputDevice {
 public:
  InputDevice() = default;
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;
  virtual ~InputDevice();

  // Applies the event to the device's state and may complete the event (a
  // position, the modifier bits); false drops the event.
  virtual bool UpdateFromEvent(InputEvent& event);
};

}  // namespace tbx
