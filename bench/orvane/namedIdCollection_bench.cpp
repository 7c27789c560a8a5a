// Finding registered names in a named id collection, whose look-ups take its
// spin lock, beside the cost of one uncontended lock and unlock of that lock.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/CNamedIdCollection.h"
#include "tbx/core/synchronization.h"

namespace {

class CNamed : public orvane::IReferenceCounted {};

void BM_NamedIdCollectionFind(benchmark::State& state) {
  orvane::core::CNamedIdCollection<CNamed> collection(32);
  std::vector<std::string> names;
  for (int i = 0; i < 256; ++i) names.push_back("shaders/lit.vert|lit.frag|variant" + std::to_string(i));
  for (const std::string& name : names) collection.insert(name.c_str(), new CNamed());
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(collection.find(names[i++ & 255].c_str()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NamedIdCollectionFind);

void BM_SpinLockUncontended(benchmark::State& state) {
  tbx::SpinLock lock;
  for (auto _ : state) {
    lock.Lock();
    lock.Unlock();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpinLockUncontended);

}  // namespace
