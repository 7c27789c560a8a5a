// The debugger's view options: the option bytes of the active debugger view,
// none until a view hands its own.
#include "orvane/debugger/viewOptions.h"

#include <atomic>

namespace orvane::debugger {

namespace {
std::atomic<const u8*> sViewOptions{nullptr};
}

const u8* getViewOptions() { return sViewOptions.load(std::memory_order_acquire); }

void setViewOptions(const u8* options) { sViewOptions.store(options, std::memory_order_release); }

}  // namespace orvane::debugger
