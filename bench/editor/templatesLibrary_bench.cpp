// Loading a templates library of 5,000 templates, against pugixml's parse of
// the same file alone; the ratio of the two is the reader's own cost.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "generatedLibrary.h"

namespace {

using lanthorn::bench::Folder;
using lanthorn::bench::SLoader;

double ParseSeconds() {
  const auto start = std::chrono::steady_clock::now();
  {
    // Released inside the measured time, as the loader releases its own.
    pugi::xml_document document;
    benchmark::DoNotOptimize(
        document.load_file((Folder() / "templates.xml").c_str(), pugi::parse_default, pugi::encoding_auto));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PugixmlParseOnly(benchmark::State& state) {
  Folder();  // generated before the clock runs
  for (auto _ : state) ParseSeconds();
}
BENCHMARK(BM_PugixmlParseOnly)->Unit(benchmark::kMillisecond);

void BM_LoadObjectTemplates(benchmark::State& state) {
  SLoader loader;
  for (auto _ : state) {
    state.PauseTiming();
    loader.Prepare();
    state.ResumeTiming();
    loader.manager.LoadObjectTemplates(0);
  }
  state.counters["templates"] = static_cast<double>(loader.manager.GetTemplates().size());
}
BENCHMARK(BM_LoadObjectTemplates)->Unit(benchmark::kMillisecond);

// Both, alternately, in one run: "ratio" is load time over parse time (the
// aim is 3 or less).
void BM_LoadOverParseRatio(benchmark::State& state) {
  SLoader loader;
  double parse = 0;
  double load = 0;
  for (auto _ : state) {
    parse += ParseSeconds();
    state.PauseTiming();
    loader.Prepare();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    loader.manager.LoadObjectTemplates(0);
    load += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["parse_ms"] = parse * 1000 / static_cast<double>(state.iterations());
  state.counters["load_ms"] = load * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = parse > 0 ? load / parse : 0;
}
BENCHMARK(BM_LoadOverParseRatio)->Unit(benchmark::kMillisecond);

}  // namespace
