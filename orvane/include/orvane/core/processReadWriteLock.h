// The engine's process-wide lock: taken and released with the framework's
// mutex operations by code that shares state with asynchronous work (the
// global-illumination baker's busy flag). Made on first use.
#pragma once

#include "tbx/core/synchronization.h"

namespace orvane::core {

tbx::Mutex& getProcessReadWriteLock();

}  // namespace orvane::core
