// The block pool's free-block search over a full 65,534-block bitmap with one
// clear bit near the end, beside a plain word loop with std::countr_zero.
// The ratio is the pool's median over the plain loop's (aim: at most 1.2).
#include <bit>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/scene/CFixedBlockPool.h"
#include "sideBySide.h"

namespace {

using orvane::u32;

constexpr u32 kBits = 65534;
constexpr u32 kClear = 65500;
constexpr int kSearches = 200;

std::vector<u32> fullBitmap() {
  std::vector<u32> words((kBits + 31) / 32, 0xFFFFFFFFu);
  words[kClear / 32] &= ~(1u << (kClear % 32));
  return words;
}

u32 plainSearch(const std::vector<u32>& words) {
  for (u32 w = 0; w < words.size(); ++w)
    if (const u32 clear = ~words[w]) return w * 32 + static_cast<u32>(std::countr_zero(clear));
  return 0xFFFFFFFFu;
}

void BM_FindFirstClearBesidePlainLoop(benchmark::State& state) {
  const std::vector<u32> words = fullBitmap();
  const u32 count = static_cast<u32>(words.size());
  orvane::bench::sideBySide(
      state, "findFirstClear",
      [&] {
        for (int i = 0; i < kSearches; ++i) {
          benchmark::DoNotOptimize(words.data());
          benchmark::DoNotOptimize(orvane::scene::CFixedBlockPool::findFirstClear(words.data(), count, 0, 0xFFFFFFFFu));
        }
      },
      "plainLoop",
      [&] {
        for (int i = 0; i < kSearches; ++i) {
          benchmark::DoNotOptimize(words.data());
          benchmark::DoNotOptimize(plainSearch(words));
        }
      });
}
BENCHMARK(BM_FindFirstClearBesidePlainLoop)->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
