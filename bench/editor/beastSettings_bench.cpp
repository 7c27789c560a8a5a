// The lightmapper's settings file read into a record and written back: one
// Load plus one Save of the default file (132 lines), from memory to memory.
//   BM_BeastSettingsLoadPlusSave: the pair, in microseconds.
//   Aim: under one millisecond (report min and median of the repetitions),
//   for example
//   build/bench/editor_bench --benchmark_filter=BeastSettingsLoad --benchmark_repetitions=10
#include <string>

#include <benchmark/benchmark.h>

#include "LightBuilder/BeastSettings.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CMemoryWriteFile.h"

namespace {

// The default file, as a fresh record saves it.
std::string DefaultBeastSettingsFile() {
  CBeastSettings defaults;
  const orvane::io::CMemoryWriteFilePtr file = new orvane::io::CMemoryWriteFile();
  defaults.Save(file);
  return std::string(reinterpret_cast<const char*>(file->getData()), file->getSize());
}

void BM_BeastSettingsLoadPlusSave(benchmark::State& state) {
  std::string text = DefaultBeastSettingsFile();
  CBeastSettings settings;
  for (auto _ : state) {
    settings.Load(orvane::io::createMemoryReadFile(text.data(), static_cast<orvane::u32>(text.size()),
                                                   "BeastSettings.xml", false));
    const orvane::io::CMemoryWriteFilePtr file = new orvane::io::CMemoryWriteFile();
    settings.Save(file);
    if (file->getSize() != text.size()) {
      state.SkipWithError("the saved file differs in size from the loaded one");
      break;
    }
    benchmark::DoNotOptimize(file->getData());
  }
  state.SetLabel(std::to_string(text.size()) + " bytes");
}
BENCHMARK(BM_BeastSettingsLoadPlusSave)->Unit(benchmark::kMicrosecond);

}  // namespace
