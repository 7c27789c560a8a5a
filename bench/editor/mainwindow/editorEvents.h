// What the benchmarks that start the editor in their own process share:
// running the toolkit's events until something shows, and clock durations
// in seconds.
#pragma once

#include <chrono>

#include <wx/app.h>

namespace lanthorn::bench {

// Runs the toolkit's events until the condition holds; false once the wait
// has passed.
template <typename Condition>
bool PumpUntil(Condition done, std::chrono::seconds wait = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    wxTheApp->Yield(true);
  }
  return true;
}

inline double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace lanthorn::bench
