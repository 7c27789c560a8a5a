// Named integer performance counters ("frame.timestep", "threads.all", ...)
// that the application's frame update stores every frame. Each counter keeps a
// window of 30 samples and its latest value. Sending the samples to a remote
// debugger client comes with the debugger's networking.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tbx::debugger {

class PerfCounters {
 public:
  static constexpr int kWindow = 30;
  // Values 0-29 are the samples of the current window, value 30 the latest.
  struct Counter {
    int32_t values[kWindow + 1] = {};
  };

  PerfCounters() = default;
  PerfCounters(const PerfCounters&) = delete;
  PerfCounters& operator=(const PerfCounters&) = delete;

  const char* GetName() const { return "PERFCNT"; }

  // Creates the counter on first use; sets its latest value and its sample at
  // the current frame index.
  void Set(const char* name, int32_t value);
  // The counter's latest value; false when no counter has that name.
  bool GetLatest(const char* name, int32_t& value) const;
  const std::map<std::string, Counter>& GetCounters() const { return mCounters; }
  // Frames in the current window; it advances only while a connected client
  // has switched the module on, which cannot happen yet.
  uint32_t GetFrameIndex() const { return mFrameIndex; }

 private:
  std::map<std::string, Counter> mCounters;
  bool mEnabled = false;
  uint32_t mFrameIndex = 0;
};

}  // namespace tbx::debugger

namespace tbx {

// The process-wide counter module, created on first use (after making sure the
// remote debugger exists).
debugger::PerfCounters* GetPerfCounters();

}  // namespace tbx
