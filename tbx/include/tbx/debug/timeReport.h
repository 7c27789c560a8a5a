// Frame-rate counter and the functional-test switch of the device-testing
// reports. The counter's frame-time ring and the reports themselves come with
// the full time report; for now a tick records nothing.
#pragma once

namespace tbx {

class FpsCounter {
 public:
  // Called once per frame by the application's frame update; records nothing yet.
  void Tick() {}
};

// The process-wide frame-rate counter, built on first use.
FpsCounter& GetFpsCounter();

// The application's "functionalTest" switch turns this on.
void SetFunctionalTestMode(bool on);
bool IsFunctionalTestMode();

}  // namespace tbx
