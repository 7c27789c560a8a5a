// The render-context owner is the framework's main thread.
#include "orvane/this_thread.h"

#include "tbx/core/thread.h"

namespace orvane::thread::this_thread {

bool isRenderContextOwner() { return tbx::IsMainThread(); }

}  // namespace orvane::thread::this_thread
