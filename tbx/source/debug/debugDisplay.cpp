// The debug display's single-instance registration.
#include "tbx/debug/debugDisplay.h"

#include "tbx/core/assert.h"

namespace tbx {

namespace {
DebugDisplay* sDebugDisplay = nullptr;
}

DebugDisplay::DebugDisplay() {
  TBX_ASSERT(sDebugDisplay == 0);
  sDebugDisplay = this;
}

DebugDisplay::~DebugDisplay() {
  if (sDebugDisplay == this) sDebugDisplay = nullptr;
}

DebugDisplay* DebugDisplay::GetInstance() { return sDebugDisplay; }

}  // namespace tbx
