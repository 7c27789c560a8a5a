// The float track handler's blend over 1,000,000 tracks of 4 weighted
// samples against a plain loop of the same arithmetic (the products summed
// in index order, every step a float), both sides timed alternately in one
// run (sideBySide.h). The "rate" counter is the loop's time over the
// handler's: 1 means the handler keeps the loop's pace.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/collada/CTrackHandler.h"
#include "sideBySide.h"

namespace {

using namespace orvane;

constexpr int kTracks = 1000000;
constexpr int kSamples = 4;

void BM_BlendMillionFloatTracks(benchmark::State& state) {
  std::vector<f32> values(static_cast<size_t>(kTracks) * kSamples);
  std::vector<f32> weights(static_cast<size_t>(kTracks) * kSamples);
  for (size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<f32>(i % 977) * 0.125f - 3.0f;
    weights[i] = static_cast<f32>((i * 7) % 4 + 1) * 0.1f;
  }
  std::vector<f32> byHandler(kTracks), byLoop(kTracks);
  // The handler as its own class: its blend is called without the virtual
  // dispatch, as code that knows a track is a float track does.
  const auto* handler = static_cast<const collada::CFloatTrackHandler*>(collada::getFloatTrackHandler());
  benchmark::DoNotOptimize(handler);
  bench::sideBySide(
      state, "loop",
      [&] {
        const f32* v = values.data();
        const f32* w = weights.data();
        for (int t = 0; t < kTracks; ++t, v += kSamples, w += kSamples) {
          f32 sum = 0.0f;
          for (int i = 0; i < kSamples; ++i) {
            const f32 product = v[i] * w[i];
            sum += product;
          }
          byLoop[static_cast<size_t>(t)] = sum;
        }
        benchmark::DoNotOptimize(byLoop.data());
      },
      "handler",
      [&] {
        const f32* v = values.data();
        const f32* w = weights.data();
        for (int t = 0; t < kTracks; ++t, v += kSamples, w += kSamples)
          handler->blend(v, w, kSamples, &byHandler[static_cast<size_t>(t)]);
        benchmark::DoNotOptimize(byHandler.data());
      });
  state.counters["rate"] = state.counters["ratio"];
  state.counters["same"] = std::memcmp(byLoop.data(), byHandler.data(), byLoop.size() * sizeof(f32)) == 0;
}
BENCHMARK(BM_BlendMillionFloatTracks)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
