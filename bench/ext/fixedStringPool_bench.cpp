// Heap bytes the FixedString pool keeps for each new name, read from the
// allocator's count of bytes in use before and after interning 100,000 new
// names: short ones (settings keys) and ones past the in-place string size
// (render-target names such as "TEMP_RTO_256x256_115053|7_color").
#include <malloc.h>

#include <cstddef>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "cpputils/FixedString.h"

namespace {

std::size_t fixedStringBenchHeapInUse() {
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

// Names no earlier run has made: each call takes the next block of numbers.
std::vector<std::string> fixedStringBenchNames(std::size_t count, const std::string& prefix) {
  static std::size_t next = 0;
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) names.push_back(prefix + std::to_string(next++));
  return names;
}

void BM_FixedStringPoolBytesPerName(benchmark::State& state) {
  const std::size_t count = 100000;
  const std::string prefix = state.range(0) == 0 ? "Param" : "TEMP_RTO_256x256_115053|color_";
  double bytes = 0;
  double nameLength = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<std::string> names = fixedStringBenchNames(count, prefix);
    nameLength = static_cast<double>(names.back().size());
    const std::size_t before = fixedStringBenchHeapInUse();
    state.ResumeTiming();
    for (const std::string& name : names) benchmark::DoNotOptimize(FixedString(name).GetHash());
    state.PauseTiming();
    bytes = static_cast<double>(fixedStringBenchHeapInUse() - before) / static_cast<double>(count);
    state.ResumeTiming();
  }
  state.counters["bytes_per_name"] = bytes;
  state.counters["name_length"] = nameLength;
}
BENCHMARK(BM_FixedStringPoolBytesPerName)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
