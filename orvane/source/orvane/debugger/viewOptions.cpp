// The debugger's view options: no debugger view exists in this engine yet,
// so none is ever active.
#include "orvane/debugger/viewOptions.h"

namespace orvane::debugger {

const u8* getViewOptions() { return nullptr; }

}  // namespace orvane::debugger
