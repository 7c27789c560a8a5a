// Session statistics of the application's platform layer: session start,
// running, idle and background times. The statistics and their properties
// come with the device and session information; for now the per-frame step
// records nothing.
#pragma once

#include <cstdint>

#include "tbx/core/event.h"

namespace tbx {

// The process's memory figures in bytes. The desktop platform has no queries
// for them and leaves the record as it is, so a zeroed record stays zero.
struct RuntimeMemoryInfo {
  uint64_t residentSize = 0;
  uint64_t virtualSize = 0;
  uint64_t freeMemory = 0;
  uint64_t usedMemory = 0;
  uint64_t reserved[2] = {};
};

inline void GetRuntimeMemoryInfo(RuntimeMemoryInfo& info) { (void)info; }

class App;

class SessionStats : public EventReceiver {
 public:
  explicit SessionStats(App* app) { (void)app; }
  ~SessionStats() override = default;

  bool OnEvent(const CoreEvent&) override { return false; }
  // Per-frame step; records nothing yet.
  void Update() {}
};

}  // namespace tbx
