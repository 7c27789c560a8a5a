// What the benchmarks that start the editor in their own process share:
// starting it, running the toolkit's events until something shows, and
// clock durations in seconds.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <wx/app.h>

namespace lanthorn::bench {

// Starts the editor in this process with the command line `args` (its
// program name first) and runs its start-up; false when it did not start.
// The toolkit keeps the arguments for the process's life.
inline bool StartEditor(std::vector<std::string> args) {
  static std::vector<std::string> kept;
  static std::vector<char*> argv;
  kept = std::move(args);
  argv.clear();
  for (std::string& arg : kept) argv.push_back(arg.data());
  argv.push_back(nullptr);
  static int argc = 0;
  argc = static_cast<int>(kept.size());
  return wxEntryStart(argc, argv.data()) && wxTheApp->CallOnInit();
}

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
