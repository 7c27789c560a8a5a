// Base input device: the state every device kind builds on.
#include "tbx/input/inputDevice.h"

namespace tbx {

InputDevice::~InputDevice() = default;

bool InputDevice::UpdateFromEvent(InputEvent&) { return true; }

}  // namespace tbx
