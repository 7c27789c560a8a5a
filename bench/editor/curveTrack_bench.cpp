// Curve tracks: evaluating a 100-key bezier track at a million times against
// a plain cubic-bezier loop over the same control points (the ratio, root
// solving included, should stay within 3), and discretising tracks of
// growing length (the time per sample should stay flat).
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "CurveEditor/CurveTrack.h"

namespace {

constexpr int kEvaluations = 1000000;

// Keys one time unit apart with values that go up and down; bezier handles
// pulled a little away from the defaults so no segment is a straight line.
std::unique_ptr<CurveTrack> MakeTrack(int keys) {
  auto track = std::make_unique<CurveTrack>(0.0f, 0.0f, nullptr);
  for (int i = 0; i < keys; ++i) {
    auto* key =
        new CurveKey(static_cast<float>(i), static_cast<float>((i * 7) % 5), TANGENT_BEZIER, TANGENT_BEZIER);
    key->m_left = {-0.3f, -0.2f, TANGENT_BEZIER};
    key->m_right = {0.3f, 0.2f, TANGENT_BEZIER};
    track->AddKey(key);
  }
  return track;
}

std::vector<float> Times(const CurveTrack& track) {
  const float span = track.m_keys.back()->m_time;
  std::vector<float> times(kEvaluations);
  for (int i = 0; i < kEvaluations; ++i) times[i] = span * static_cast<float>(i) / kEvaluations;
  return times;
}

double EvaluateSeconds(const CurveTrack& track, const std::vector<float>& times) {
  const auto start = std::chrono::steady_clock::now();
  float sum = 0.0f;
  for (const float t : times) sum += track.Evaluate(t, false);
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The value of each segment's bezier at the time's fraction of the segment,
// found by index: no search and no solving for the curve parameter.
double PlainBezierSeconds(const CurveTrack& track, const std::vector<float>& times) {
  struct SSegment {
    float y0, y1, y2, y3;
  };
  std::vector<SSegment> segments;
  for (size_t i = 0; i + 1 < track.m_keys.size(); ++i) {
    const CurveKey* k = track.m_keys[i];
    const CurveKey* n = track.m_keys[i + 1];
    segments.push_back({k->m_value, k->m_value + k->m_right.m_dy, n->m_value + n->m_left.m_dy, n->m_value});
  }
  const auto start = std::chrono::steady_clock::now();
  float sum = 0.0f;
  for (const float t : times) {
    const size_t i = static_cast<size_t>(t);
    const SSegment& s = segments[i];
    const float u = t - static_cast<float>(i);
    const float r = 1.0f - u;
    sum += r * r * r * s.y0 + 3.0f * u * r * r * s.y1 + 3.0f * u * u * r * s.y2 + u * u * u * s.y3;
  }
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EvaluateOverPlainBezierRatio(benchmark::State& state) {
  const auto track = MakeTrack(100);
  const std::vector<float> times = Times(*track);
  double evaluate = 0;
  double plain = 0;
  for (auto _ : state) {
    evaluate += EvaluateSeconds(*track, times);
    plain += PlainBezierSeconds(*track, times);
  }
  const double count = static_cast<double>(state.iterations()) * kEvaluations;
  state.counters["evaluate_ns"] = evaluate * 1e9 / count;
  state.counters["plain_ns"] = plain * 1e9 / count;
  state.counters["ratio"] = plain > 0 ? evaluate / plain : 0;
}
BENCHMARK(BM_EvaluateOverPlainBezierRatio)->Unit(benchmark::kMillisecond);

// 100 keys at the step 0.01, and longer tracks: time per discrete key.
void BM_DiscretizePerSample(benchmark::State& state) {
  const auto track = MakeTrack(static_cast<int>(state.range(0)));
  track->SetDiscretizationStep(0.01f);
  for (auto _ : state) track->Discretize();
  const double samples = static_cast<double>(track->m_discreteKeys.size());
  state.counters["samples"] = samples;
  state.counters["per_sample"] =
      benchmark::Counter(samples * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DiscretizePerSample)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
