// The process-wide start counter and the engine-wide services it owns: for
// now the shared string heap.
#include "orvane/engineStartCounting.h"

#include <mutex>

#include "orvane/core/CSharedStringHeap.h"
#include "tbx/core/assert.h"

namespace orvane {

namespace {
std::mutex sMutex;
int sStartCount = 0;
}  // namespace

bool startEngine() {
  std::lock_guard<std::mutex> lock(sMutex);
  const bool first = sStartCount == 0;
  if (first) core::CSharedStringHeap::create();
  ++sStartCount;
  return first;
}

bool stopEngine() {
  std::lock_guard<std::mutex> lock(sMutex);
  TBX_ASSERT_MSG(sStartCount > 0, "stopEngine without a matching startEngine");
  if (sStartCount <= 0) return false;
  --sStartCount;
  if (sStartCount != 0) return false;
  core::CSharedStringHeap::destroy();
  return true;
}

}  // namespace orvane
