// The "PERFCNT" module of the remote debugger: named integer counters that the
// application's frame update stores every frame ("frame.timestep",
// "threads.all", ...). Each keeps a window of 30 samples and its latest value;
// while a connected client has switched the module on, the samples go to it
// every 30 frames.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "tbx/debugger/debugger.h"

namespace tbx::debugger {

class PerfCounters : public Module {
 public:
  static constexpr int kWindow = 30;
  // Values 0-29 are the samples of the current window, value 30 the latest.
  struct Counter {
    int32_t values[kWindow + 1] = {};
  };
  // Message types: from the client, 0 switches sending (one u32, 0 = off);
  // to the client, 1 carries the samples.
  static constexpr uint32_t kMessageEnable = 0;
  static constexpr uint32_t kPacketSamples = 1;

  PerfCounters() : Module("PERFCNT", "") {}
  ~PerfCounters() override;

  // Creates the counter on first use; sets its latest value and its sample at
  // the current frame index.
  void Set(const char* name, int32_t value);
  // The counter's latest value; false when no counter has that name.
  bool GetLatest(const char* name, int32_t& value) const;
  // In name order; looked up by a name's characters without a copy of them.
  using CounterMap = std::map<std::string, Counter, std::less<>>;
  const CounterMap& GetCounters() const { return mCounters; }
  // Frames in the current window; advances only while sending.
  uint32_t GetFrameIndex() const { return mFrameIndex; }

  void Update() override;
  void OnPacket(uint32_t type, PacketReader& reader) override;

 private:
  void SendSamples();

  CounterMap mCounters;
  uint32_t mFrameIndex = 0;
};

}  // namespace tbx::debugger

namespace tbx {

// The process-wide counter module, created on first use (after making sure the
// remote debugger exists, with which it registers).
debugger::PerfCounters* GetPerfCounters();

}  // namespace tbx
