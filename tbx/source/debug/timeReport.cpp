// Process-wide frame-rate counter and functional-test switch.
#include "tbx/debug/timeReport.h"

#include <atomic>

namespace tbx {

namespace {
std::atomic<bool> sFunctionalTestMode{false};
}

FpsCounter& GetFpsCounter() {
  static FpsCounter sCounter;
  return sCounter;
}

void SetFunctionalTestMode(bool on) { sFunctionalTestMode.store(on); }
bool IsFunctionalTestMode() { return sFunctionalTestMode.load(); }

}  // namespace tbx
