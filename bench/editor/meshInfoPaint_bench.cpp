// The mesh information window painting a 100,000-character text into a
// memory DC against the device context's DrawLabel of the same text into the
// same bitmap, in one run. The aim is at most 1.3 times DrawLabel's time:
//   BM_DrawLabel:                 DrawLabel alone;
//   BM_MeshInfoRepaint:           the window's paint with the text measured;
//   BM_MeshInfoAgainstDrawLabel:  repaint and DrawLabel alternated, their
//                                 ratio as a counter (steadier than two runs
//                                 on a shared machine); "changed" is the same
//                                 ratio for a paint after a text change.
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=MeshInfo
#include <chrono>

#include <benchmark/benchmark.h>
#include <wx/dcmemory.h>

#include "MainWindow/MeshInfoWindow.h"
#include "wxToolkit.h"

namespace {

constexpr int kCharacters = 100000;

struct SMeshInfo {
  SMeshInfo() {
    if (!lanthorn::bench::StartToolkitOnce()) return;
    window = new CMeshInfoWindow(nullptr);
    const wxString line = "--Buffer: 0 : Vertex count: 24 | Stride: 12\n";
    while (static_cast<int>(text.length()) + static_cast<int>(line.length()) <= kCharacters) text += line;
    text += wxString('x', kCharacters - text.length());
    window->SetText(text);
    bitmap = wxBitmap(500, 600, 24);
    Repaint();
  }
  bool Ready() const { return window != nullptr; }
  wxRect Box() const { return wxRect(0, 0, 500, 600); }
  void Repaint() {
    wxMemoryDC dc(bitmap);
    window->PaintInto(dc, Box());
  }
  void ChangedPaint() {
    window->SetText(text);
    Repaint();
  }
  void DrawLabel() {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(255, 255, 230)));
    dc.Clear();
    dc.DrawLabel(text, Box(), wxALIGN_LEFT | wxALIGN_TOP);
  }

  CMeshInfoWindow* window = nullptr;
  wxString text;
  wxBitmap bitmap;
};

SMeshInfo& MeshInfo() {
  static auto* info = new SMeshInfo();
  return *info;
}

void BM_DrawLabel(benchmark::State& state) {
  if (!MeshInfo().Ready()) return state.SkipWithError("needs a display");
  for (auto _ : state) MeshInfo().DrawLabel();
}
BENCHMARK(BM_DrawLabel)->Unit(benchmark::kMillisecond);

void BM_MeshInfoRepaint(benchmark::State& state) {
  if (!MeshInfo().Ready()) return state.SkipWithError("needs a display");
  for (auto _ : state) MeshInfo().Repaint();
}
BENCHMARK(BM_MeshInfoRepaint)->Unit(benchmark::kMillisecond);

void BM_MeshInfoAgainstDrawLabel(benchmark::State& state) {
  if (!MeshInfo().Ready()) return state.SkipWithError("needs a display");
  using Clock = std::chrono::steady_clock;
  Clock::duration labelTime{}, repaintTime{}, changedTime{};
  for (auto _ : state) {
    const auto start = Clock::now();
    MeshInfo().DrawLabel();
    const auto labelled = Clock::now();
    MeshInfo().Repaint();
    const auto repainted = Clock::now();
    MeshInfo().ChangedPaint();
    const auto changed = Clock::now();
    labelTime += labelled - start;
    repaintTime += repainted - labelled;
    changedTime += changed - repainted;
  }
  const double label = static_cast<double>(labelTime.count());
  state.counters["ratio"] = label > 0 ? static_cast<double>(repaintTime.count()) / label : 0.0;
  state.counters["changed"] = label > 0 ? static_cast<double>(changedTime.count()) / label : 0.0;
}
BENCHMARK(BM_MeshInfoAgainstDrawLabel)->Unit(benchmark::kMillisecond);

}  // namespace
