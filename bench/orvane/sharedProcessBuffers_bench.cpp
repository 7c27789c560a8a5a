// The shared process-buffer table against a plain table doing the same, both
// sides timed alternately in one run (sideBySide.h): 1,000,000 acquire and
// release pairs spread over 8 threads, each pair on one of 16 keys of two
// buffers, against a std::unordered_map from the same keys to a count and a
// buffer vector under one std::mutex, whose pairs count and uncount the
// entry the same way (aim: within 1.5 times).
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/collada/CSharedProcessBufferCache.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::collada;

constexpr int kSpbThreads = 8;
constexpr int kSpbPairs = 1000000;
constexpr int kSpbKeys = 16;

struct SPlainKeyHash {
  size_t operator()(const SSharedProcessBufferKey& key) const { return key.hash(); }
};
struct SPlainEntry {
  int Count = 0;
  std::vector<SSharedProcessBuffer> Shared;
};

template <class Work>
void onThreads(Work work) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kSpbThreads; ++t) threads.emplace_back(work, t);
  for (std::thread& thread : threads) thread.join();
}

void BM_SharedProcessBufferPairsOnEightThreads(benchmark::State& state) {
  static int resources[kSpbKeys];
  std::vector<SSharedProcessBufferKey> keys;
  std::vector<SProcessBufferRecord> records(2);
  for (int k = 0; k < kSpbKeys; ++k)
    keys.push_back(CSharedProcessBufferCache::makeKey(&resources[k], records, {}));
  CSharedProcessBufferCache cache;
  // Each key keeps one user, so a pair never erases its entry.
  for (const SSharedProcessBufferKey& key : keys) cache.insert(key, records);
  std::mutex mutex;
  std::unordered_map<SSharedProcessBufferKey, SPlainEntry, SPlainKeyHash> plain(11);
  plain.max_load_factor(1.0f);
  for (const SSharedProcessBufferKey& key : keys) {
    SPlainEntry& entry = plain[key];
    entry.Count = 1;
    for (const SProcessBufferRecord& record : records) entry.Shared.emplace_back(record);
  }
  constexpr int kPerThread = kSpbPairs / kSpbThreads;
  bench::sideBySide(
      state, "cache",
      [&] {
        onThreads([&](int t) {
          for (int i = 0; i < kPerThread; ++i) {
            const SSharedProcessBufferKey& key = keys[static_cast<size_t>((t * 7 + i) % kSpbKeys)];
            benchmark::DoNotOptimize(cache.acquire(key, 2));
            cache.release(key);
          }
        });
      },
      "unordered_map",
      [&] {
        onThreads([&](int t) {
          for (int i = 0; i < kPerThread; ++i) {
            const SSharedProcessBufferKey& key = keys[static_cast<size_t>((t * 7 + i) % kSpbKeys)];
            {
              std::lock_guard<std::mutex> lock(mutex);
              const auto found = plain.find(key);
              if (found != plain.end() && found->second.Shared.size() == 2) ++found->second.Count;
              benchmark::DoNotOptimize(&found->second.Shared);
            }
            std::lock_guard<std::mutex> lock(mutex);
            const auto found = plain.find(key);
            if (found != plain.end()) --found->second.Count;
          }
        });
      });
  for (const SSharedProcessBufferKey& key : keys) cache.release(key);
}
BENCHMARK(BM_SharedProcessBufferPairsOnEightThreads)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

}  // namespace
