// The spawn manager's grid filled with 50 spawns and 200 waves (10,200 wave
// cells, every one with its renderer, editor and attributes) against a bare
// wxGrid of the same size filled with the same texts through SetCellValue,
// alternated in one run with their ratio as a counter. The aim is at most
// twice the bare grid's time and under a second. It needs a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=SpawnGrid
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/config.h>
#include <wx/frame.h>

#include "ToolWindows/SpawnManagerGrid.h"
#include "WxEx/EzGrid.h"
#include "bareSpawnGrid.h"
#include "wxToolkit.h"

namespace {

constexpr int kSpawnGridSpawns = 50;
constexpr int kSpawnGridWaves = 200;

bool StartSpawnGridToolkit() {
  if (!lanthorn::bench::StartToolkitOnce()) return false;
  // Grids record their column widths when they go: not into the user's files.
  wxConfigBase::DontCreateOnDemand();
  return true;
}

// Seconds to fill the spawn manager's grid.
double FillSpawnGrid() {
  const auto start = std::chrono::steady_clock::now();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "spawn grid");
  {
    CSPM_WaveGrid grid(frame, {}, {}, {});
    for (int k = 0; k < kSpawnGridSpawns; ++k) grid.AddSpawnColumns(wxString::Format("%d_Spawn", k + 1));
    for (int w = 0; w < kSpawnGridWaves; ++w) grid.AppendWave();
  }
  const double seconds = lanthorn::bench::SecondsSince(start);
  frame->Destroy();
  wxTheApp->ProcessIdle();
  return seconds;
}

void BM_SpawnGridAgainstBareGrid(benchmark::State& state) {
  if (!StartSpawnGridToolkit()) return state.SkipWithError("needs a display");
  double spawnTime = 0, bareTime = 0;
  for (auto _ : state) {
    bareTime += lanthorn::bench::FillBareSpawnGrid(kSpawnGridSpawns, kSpawnGridWaves);
    spawnTime += FillSpawnGrid();
  }
  state.counters["spawn_s"] = spawnTime / static_cast<double>(state.iterations());
  state.counters["bare_s"] = bareTime / static_cast<double>(state.iterations());
  state.counters["ratio"] = bareTime > 0 ? spawnTime / bareTime : 0;
}
BENCHMARK(BM_SpawnGridAgainstBareGrid)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

}  // namespace
