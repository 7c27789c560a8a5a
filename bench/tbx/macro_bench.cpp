// Parsing a 200,000-event macro (counting its entries, then playing it to its
// end) against tokenising the same text with std::istringstream.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "benchGlobals.h"
#include "tbx/app/globals.h"
#include "tbx/core/eventMacro.h"
#include "tbx/debug/logger.h"
#include "tbx/io/stream.h"

namespace {

constexpr int kMacroEvents = 200000;

// Key presses and mouse moves, ten events a frame.
const std::string& MacroText() {
  static const std::string text = [] {
    std::string t;
    for (int i = 0; i < kMacroEvents; ++i) {
      if (i % 10 == 0) t += "NEW_FRAME 99 0\n";
      t += (i & 1) ? "IET_KEY_PRESSED 204 none 0 0 97 65 0\n" : "IET_MOUSE_MOVED 202 none 0 0 -1 0.5 0.25 0\n";
    }
    return t;
  }();
  return text;
}

void BM_MacroCountAndPlay(benchmark::State& state) {
  tbx::Logger::GetInstance().DisableOutput(tbx::Logger::SLOT_STDOUT);
  // Playback prints every entry's name: send standard output elsewhere while
  // it runs, and bring it back for the report.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int quiet = open("/dev/null", O_WRONLY);
  dup2(quiet, STDOUT_FILENO);
  const lanthorn::bench::CBenchGlobals globals;
  const std::string& text = MacroText();
  for (auto _ : state) {
    tbx::EventMacro macro(globals->GetEventManager(), "", false, tbx::LocationHome);
    macro.SetText(text.data(), static_cast<uint32_t>(text.size()));
    macro.StartPlayback();  // counts the entries
    while (!macro.IsIdle()) globals->GetEventManager()->DispatchQueuedEvents();
    benchmark::DoNotOptimize(macro.GetCurrentEntry());
  }
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(quiet);
  close(saved);
  state.SetItemsProcessed(state.iterations() * kMacroEvents);
}
BENCHMARK(BM_MacroCountAndPlay)->Unit(benchmark::kMillisecond);

void BM_MacroTokenise(benchmark::State& state) {
  const std::string& text = MacroText();
  for (auto _ : state) {
    std::istringstream stream(text);
    std::string token;
    size_t tokens = 0;
    while (stream >> token) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  state.SetItemsProcessed(state.iterations() * kMacroEvents);
}
BENCHMARK(BM_MacroTokenise)->Unit(benchmark::kMillisecond);

}  // namespace
