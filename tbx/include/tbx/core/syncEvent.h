// A pair of events through which a task wakes the thread waiting for it: a
// single-wake event that lets exactly one wait pass, and a wake-all event
// that lets every wait return until it is reset.
#pragma once

#include <cstdint>

namespace platform::threads {
class Event;
}

namespace tbx {

class SyncEvent {
 public:
  SyncEvent();  // not initialised: call Init before anything else
  struct InitNow {};
  explicit SyncEvent(InitNow);  // initialised at once
  ~SyncEvent();
  SyncEvent(const SyncEvent&) = delete;
  SyncEvent& operator=(const SyncEvent&) = delete;

  void Init();
  bool IsInitialized() const { return m_Initialized; }
  void Signal();
  void SignalAll();
  void ResetAll();
  // True only when the single-wake event ended the wait (also when both were
  // set); false on time-out or when only the wake-all event was set.
  // 0: no limit.
  bool Wait(uint32_t timeoutMs = 0);

 private:
  platform::threads::Event* mSingle = nullptr;   // auto-reset
  platform::threads::Event* mWakeAll = nullptr;  // manual-reset
  bool m_Initialized = false;
};

}  // namespace tbx
