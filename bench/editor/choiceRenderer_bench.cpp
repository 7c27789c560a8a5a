// The grid control's choice renderer drawing 10,000 cells into a memory DC
// against the toolkit's plain string renderer drawing the same cells, in one
// run. The aim is at most twice the plain renderer's time:
//   BM_StringCells:           the plain renderer;
//   BM_ChoiceCells:           the choice renderer (text and drop-down button);
//   BM_ChoiceAgainstString:   both, alternated, with their ratio as a counter
//                             (steadier than two runs on a shared machine).
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=Cells
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "WxEx/EzGrid.h"
#include "wxToolkit.h"

namespace {

constexpr int kCells = 10000;
constexpr int kCellHeight = 20;
constexpr int kVisibleRows = 20;

// The toolkit and a grid of 10,000 one-column rows, made once and kept: the
// toolkit starts once a process.
struct SCells {
  SCells() {
    if (!lanthorn::bench::StartToolkitOnce()) return;
    frame = new wxFrame(nullptr, wxID_ANY, "choice cells");
    grid = new EzGrid(frame, wxID_ANY);
    grid->CreateGrid(kCells, 1);
    for (int row = 0; row < kCells; ++row) grid->SetCellValue(row, 0, row % 2 ? "Bounding Box" : "Pivot");
    attr = grid->GetOrCreateCellAttrPtr(0, 0);
    bitmap = wxBitmap(160, kCellHeight * kVisibleRows, 24);
  }
  bool Ready() const { return grid != nullptr; }

  // Every cell once, twenty to a column of the bitmap.
  void Draw(wxGridCellRenderer& renderer) {
    wxMemoryDC dc(bitmap);
    for (int row = 0; row < kCells; ++row) {
      const wxRect rect(0, (row % kVisibleRows) * kCellHeight, 160, kCellHeight);
      renderer.Draw(*grid, *attr, dc, rect, row, 0, false);
    }
  }

  wxFrame* frame = nullptr;
  EzGrid* grid = nullptr;
  wxGridCellAttrPtr attr;
  wxBitmap bitmap;
};

SCells& Cells() {
  static auto* cells = new SCells();
  return *cells;
}

void BM_StringCells(benchmark::State& state) {
  if (!Cells().Ready()) return state.SkipWithError("needs a display");
  wxGridCellStringRenderer renderer;
  for (auto _ : state) Cells().Draw(renderer);
}
BENCHMARK(BM_StringCells)->Unit(benchmark::kMillisecond);

void BM_ChoiceCells(benchmark::State& state) {
  if (!Cells().Ready()) return state.SkipWithError("needs a display");
  ezgrid::wxGridCellChoiceRenderer renderer;
  for (auto _ : state) Cells().Draw(renderer);
}
BENCHMARK(BM_ChoiceCells)->Unit(benchmark::kMillisecond);

void BM_ChoiceAgainstString(benchmark::State& state) {
  if (!Cells().Ready()) return state.SkipWithError("needs a display");
  using Clock = std::chrono::steady_clock;
  wxGridCellStringRenderer plain;
  ezgrid::wxGridCellChoiceRenderer choice;
  Clock::duration plainTime{}, choiceTime{};
  for (auto _ : state) {
    const auto start = Clock::now();
    Cells().Draw(plain);
    const auto middle = Clock::now();
    Cells().Draw(choice);
    const auto end = Clock::now();
    plainTime += middle - start;
    choiceTime += end - middle;
  }
  state.counters["ratio"] =
      plainTime.count() > 0 ? static_cast<double>(choiceTime.count()) / static_cast<double>(plainTime.count())
                            : 0.0;
}
BENCHMARK(BM_ChoiceAgainstString)->Unit(benchmark::kMillisecond);

}  // namespace
