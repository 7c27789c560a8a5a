// Shared strings: interning 100,000 distinct names against inserting the same
// names into a std::unordered_set<std::string>, and looking up names that are
// already interned from one and from four threads.
#include <string>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/core/SSharedString.h"
#include "orvane/engineStartCounting.h"

namespace {

using orvane::core::SSharedString;

// Shader-parameter-like names of 12 to 24 characters.
const std::vector<std::string>& names() {
  static const std::vector<std::string> list = [] {
    static const char* const kStems[] = {"diffuseTexture_", "lightPosition", "u_matWorld", "texcoord_scale",
                                         "normalMap", "fogColor_"};
    std::vector<std::string> out;
    out.reserve(100000);
    for (int i = 0; i < 100000; ++i) out.push_back(std::string(kStems[i % 6]) + std::to_string(i));
    return out;
  }();
  return list;
}

struct SSharedStringEngine {
  SSharedStringEngine() { orvane::startEngine(); }
};
const SSharedStringEngine kSharedStringEngine;

void BM_InternDistinctNames(benchmark::State& state) {
  const std::vector<std::string>& list = names();
  std::vector<SSharedString> handles;
  handles.reserve(list.size());
  for (auto _ : state) {
    for (const std::string& name : list) handles.emplace_back(name.c_str());
    benchmark::DoNotOptimize(handles.data());
    state.PauseTiming();
    handles.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_InternDistinctNames)->Unit(benchmark::kMillisecond);

void BM_StdUnorderedSetInsertDistinctNames(benchmark::State& state) {
  const std::vector<std::string>& list = names();
  for (auto _ : state) {
    auto* set = new std::unordered_set<std::string>();
    for (const std::string& name : list) set->insert(name.c_str());
    benchmark::DoNotOptimize(set);
    state.PauseTiming();
    delete set;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_StdUnorderedSetInsertDistinctNames)->Unit(benchmark::kMillisecond);

// Every thread looks up (without inserting) and drops names that the first
// thread holds for the whole run: the counts change, the table does not.
void BM_GetExistingNames(benchmark::State& state) {
  static std::vector<SSharedString> held;
  const std::vector<std::string>& list = names();
  if (state.thread_index() == 0) {
    held.clear();
    for (size_t i = 0; i < 1024; ++i) held.emplace_back(list[i].c_str());
  }
  size_t i = static_cast<size_t>(state.thread_index()) * 97;
  for (auto _ : state) {
    SSharedString found = SSharedString::find(list[i & 1023].c_str());
    benchmark::DoNotOptimize(found.getRecord());
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) held.clear();
}
BENCHMARK(BM_GetExistingNames)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
