// Starts the GUI toolkit once for the benchmarks of the program that draw
// with it; it starts only once a process, whichever benchmark comes first.
#pragma once

#include <chrono>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/imaglist.h>
#include <wx/init.h>
#include <wx/treectrl.h>

#include "platform/dialogs.h"

namespace lanthorn::bench {

// True when the toolkit runs (false without a display).
inline bool StartToolkitOnce() {
  static const bool started = [] {
    if (!platform::dialogs::HasDisplay()) return false;
    if (wxTheApp != nullptr) return true;
    wxApp::SetInstance(new wxApp());
    static int argc = 1;
    static char name[] = "editor_bench";
    static char* argv[] = {name, nullptr};
    return wxEntryStart(argc, argv);
  }();
  return started;
}

// The seconds since start.
inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A plain tree control of the style with five blank 16 × 16 item images:
// the yardstick the editor's trees are timed against.
inline wxTreeCtrl* MakePlainTree(wxWindow* parent, long style) {
  auto* plain = new wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
  auto* images = new wxImageList(16, 16, true);
  for (int i = 0; i < 5; ++i) images->Add(wxBitmap(16, 16));
  plain->AssignImageList(images);
  return plain;
}

// A fill timed against the plain loop: the items, both mean times and
// "ratio", the fill over the plain loop.
inline void ReportFillRatio(benchmark::State& state, size_t items, double fill, double append) {
  state.counters["items"] = static_cast<double>(items);
  state.counters["fill_ms"] = fill * 1000 / static_cast<double>(state.iterations());
  state.counters["append_ms"] = append * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = append > 0 ? fill / append : 0;
}

}  // namespace lanthorn::bench
