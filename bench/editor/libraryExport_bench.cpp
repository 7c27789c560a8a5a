// Exporting a library of 5,000 templates as the game's binary file (what the
// -egol switch does) against loading that library, in the same run; the aim
// is an export no slower than the load.
#include <chrono>

#include <benchmark/benchmark.h>

#include "generatedLibrary.h"

namespace {

using lanthorn::bench::SLoader;

double ExportSeconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ExportOverLoadRatio(benchmark::State& state) {
  SLoader loader;
  double load = 0;
  double exported = 0;
  for (auto _ : state) {
    state.PauseTiming();
    loader.Prepare();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    loader.manager.LoadObjectTemplates(0);
    loader.manager.FinishTemplatesLoad();
    load += ExportSeconds(start);
    start = std::chrono::steady_clock::now();
    loader.manager.LinkTemplates();
    benchmark::DoNotOptimize(loader.manager.ExportGameObjectsLibrary(0));
    exported += ExportSeconds(start);
  }
  state.counters["load_ms"] = load * 1000 / static_cast<double>(state.iterations());
  state.counters["export_ms"] = exported * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = load > 0 ? exported / load : 0;
}
BENCHMARK(BM_ExportOverLoadRatio)->Unit(benchmark::kMillisecond);

}  // namespace
