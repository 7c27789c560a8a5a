// The framework's remote debugger. Its networking, modules and client launch
// are not built yet: this object registers as an event receiver, refuses to
// start and never has a client.
#pragma once

#include <atomic>
#include <cstdint>

#include "tbx/core/event.h"

namespace tbx::debugger {

class Debugger : public EventReceiver {
 public:
  // The one debugger, created on first use; never null.
  static Debugger* GetInstance();

  bool OnEvent(const CoreEvent&) override { return false; }

  // Starting the debugger needs its networking, which does not exist yet: the
  // answer is false, and the first call logs why.
  bool Init(int32_t graphicsApi);
  // Per-frame step: no modules and no connection to serve yet.
  void Update() {}
  bool IsConnected() const { return false; }

 private:
  Debugger() = default;
  std::atomic<bool> mReportedUnavailable{false};
};

// Launching the desktop debugger client needs a running debugger; the call
// only logs that the client is not available.
void LaunchClient(bool console);

}  // namespace tbx::debugger
