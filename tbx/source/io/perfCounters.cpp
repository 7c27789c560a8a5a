// The performance-counter store.
#include "tbx/io/perfCounters.h"

#include "tbx/debugger/debugger.h"

namespace tbx::debugger {

void PerfCounters::Set(const char* name, int32_t value) {
  Counter& counter = mCounters[name];
  counter.values[kWindow] = value;
  counter.values[mFrameIndex < kWindow ? mFrameIndex : kWindow - 1] = value;
}

bool PerfCounters::GetLatest(const char* name, int32_t& value) const {
  auto it = mCounters.find(name);
  if (it == mCounters.end()) return false;
  value = it->second.values[kWindow];
  return true;
}

}  // namespace tbx::debugger

namespace tbx {

debugger::PerfCounters* GetPerfCounters() {
  debugger::Debugger::GetInstance();
  static debugger::PerfCounters sCounters;
  return &sCounters;
}

}  // namespace tbx
