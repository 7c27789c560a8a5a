// The parameter type of a uniform name: the engine's look-up (engine prefix,
// brackets and digits dropped, lower-cased, suffix tried, then the whole name
// by halving) over the 433 whole names of the table, against a
// std::unordered_map look-up of the same names already in lower case.
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/engineStartCounting.h"
#include "orvane/video/shaderParameterNames.h"
#include "buildPaths.h"

namespace {

// The whole names of the fixture table, with their types.
const std::vector<std::pair<std::string, int>>& wholeNames() {
  static const std::vector<std::pair<std::string, int>> names = [] {
    std::vector<std::pair<std::string, int>> out;
    std::ifstream file(std::string(LANTHORN_TEST_DATA_DIR) + "/shader/parameter_type_names.txt");
    std::string line;
    while (std::getline(file, line)) {
      if (line.empty() || line[0] == '#' || line.rfind("suffix", 0) == 0) continue;
      std::istringstream fields(line);
      int type = 0;
      fields >> type;
      std::string name;
      while (fields >> name) out.emplace_back(name, type);
    }
    return out;
  }();
  return names;
}

struct SEngine {
  SEngine() { orvane::startEngine(); }
};
const SEngine kEngine;

void BM_TypeFromName(benchmark::State& state) {
  const auto& names = wholeNames();
  if (names.size() != 433) state.SkipWithError("the name table fixture was not found");
  for (auto _ : state) {
    for (int round = 0; round < 1000; ++round)
      for (const auto& entry : names)
        benchmark::DoNotOptimize(orvane::video::getShaderParameterTypeFromName(entry.first.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * 1000 * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_TypeFromName)->Unit(benchmark::kMillisecond);

void BM_StdUnorderedMapOfLowerCaseNames(benchmark::State& state) {
  const auto& names = wholeNames();
  std::unordered_map<std::string, int> map;
  for (const auto& entry : names) map.emplace(entry.first, entry.second);
  for (auto _ : state) {
    for (int round = 0; round < 1000; ++round)
      for (const auto& entry : names) benchmark::DoNotOptimize(map.find(entry.first)->second);
  }
  state.SetItemsProcessed(state.iterations() * 1000 * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_StdUnorderedMapOfLowerCaseNames)->Unit(benchmark::kMillisecond);

}  // namespace
