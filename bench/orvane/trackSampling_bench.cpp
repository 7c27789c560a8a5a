// Sampling animation tracks: 10,000 tracks of 16-bit quantized positions at
// advancing times through the handler's hinted sampling, against a bare loop
// over the same keys in flat arrays (std::upper_bound and a lerp); and a
// repeated sample of one track at one time through its sample cache against
// a fresh search each time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "channelTestSupport.h"

namespace {

using namespace orvane;
using namespace orvane::collada;

constexpr int kTracks = 10000;
constexpr int kKeys = 30;
constexpr f32 kStep = 1000.0f / 60.0f;
constexpr f32 kScale = 0.01f;

// Key k of track t: frame 3k, components (t + k, 2k, -k) hundredths.
test::SChannelDesc position(int t, int keys) {
  std::vector<u16> times;
  std::vector<s16> values;
  for (int k = 0; k < keys; ++k) {
    times.push_back(static_cast<u16>(3 * k));
    values.insert(values.end(), {static_cast<s16>((t + k) % 30000), static_cast<s16>(2 * k), static_cast<s16>(-k)});
  }
  return {.kind = 1, .encoded = true, .encodingWord = EKE_INT16, .scale = {kScale, kScale, kScale},
          .offset = {0, 0, 0}, .timeType = 3, .timeBytes = test::bytesOf(times), .valueBytes = test::bytesOf(values),
          .stride = 6};
}

struct SScene {
  std::vector<std::unique_ptr<test::CChannelImage>> images;
  std::vector<STrack> tracks;
  // The same keys, flat: times in milliseconds, decoded values.
  std::vector<std::vector<f32>> times;
  std::vector<std::vector<f32>> values;
};

const SScene& scene() {
  static const SScene s = [] {
    SScene made;
    for (int t = 0; t < kTracks; ++t) {
      made.images.push_back(std::make_unique<test::CChannelImage>(position(t, kKeys)));
      made.tracks.push_back(made.images.back()->track());
      std::vector<f32> times, values;
      for (int k = 0; k < kKeys; ++k) {
        times.push_back(static_cast<f32>(static_cast<s32>(static_cast<f32>(3.0 * k * kFrameMilliseconds) + 0.5f)));
        values.insert(values.end(), {static_cast<f32>((t + k) % 30000) * kScale, static_cast<f32>(2 * k) * kScale,
                                     static_cast<f32>(-k) * kScale});
      }
      made.times.push_back(std::move(times));
      made.values.push_back(std::move(values));
    }
    return made;
  }();
  return s;
}

f32 endTime() { return scene().times[0].back() + 100.0f; }

void BM_SampleWithHint10000Tracks(benchmark::State& state) {
  const SScene& s = scene();
  const CTrackHandler& handler = *getTrackHandler(s.tracks[0].channel);
  std::vector<int> hints(kTracks, 0);
  f32 time = 0;
  f32 out[3];
  for (auto _ : state) {
    for (int t = 0; t < kTracks; ++t) {
      handler.sampleWithHint(s.tracks[static_cast<size_t>(t)], time, out, &hints[static_cast<size_t>(t)], true);
      benchmark::DoNotOptimize(out);
    }
    time += kStep;
    if (time > endTime()) time = 0;
  }
  state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_SampleWithHint10000Tracks);

void BM_BareUpperBoundLerp10000Tracks(benchmark::State& state) {
  const SScene& s = scene();
  f32 time = 0;
  f32 out[3];
  for (auto _ : state) {
    for (int t = 0; t < kTracks; ++t) {
      const std::vector<f32>& times = s.times[static_cast<size_t>(t)];
      const f32* values = s.values[static_cast<size_t>(t)].data();
      const auto after = std::upper_bound(times.begin(), times.end(), time);
      if (after == times.begin() || after == times.end()) {
        const size_t k = after == times.begin() ? 0 : times.size() - 1;
        std::copy(values + 3 * k, values + 3 * k + 3, out);
      } else {
        const size_t k = static_cast<size_t>(after - times.begin()) - 1;
        const f32 f = (time - times[k]) / (times[k + 1] - times[k]);
        for (int c = 0; c < 3; ++c) out[c] = values[3 * k + c] + (values[3 * k + 3 + c] - values[3 * k + c]) * f;
      }
      benchmark::DoNotOptimize(out);
    }
    time += kStep;
    if (time > endTime()) time = 0;
  }
  state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_BareUpperBoundLerp10000Tracks);

// One track of 1,000 keys sampled at one time between two keys.
void sampleRepeatedly(benchmark::State& state, bool cached) {
  test::CChannelImage image(position(0, 1000));
  STrackSampleCache cache;
  cache.enabled = cached;
  const STrack track = image.track(&cache);
  const CTrackHandler& handler = *getTrackHandler(track.channel);
  f32 out[3];
  for (auto _ : state) {
    handler.sample(track, 12345.0f, out, true);
    benchmark::DoNotOptimize(out);
  }
}
void BM_SampleRepeatedTimeCached(benchmark::State& state) { sampleRepeatedly(state, true); }
void BM_SampleRepeatedTimeFreshSearch(benchmark::State& state) { sampleRepeatedly(state, false); }
BENCHMARK(BM_SampleRepeatedTimeCached);
BENCHMARK(BM_SampleRepeatedTimeFreshSearch);

}  // namespace
