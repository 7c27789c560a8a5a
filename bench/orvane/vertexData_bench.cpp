// Vertex data operations against the plain loops they replace: the box of a
// million float positions, and a million normals packed to shorts.
#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/core/BatchUtils.h"
#include "orvane/video/vertexData.h"

namespace {

using namespace orvane;

// One count sizes the data and the item rates, so all four benchmarks report vertices per second.
// With three floats to a vertex, each input array holds 3,000,000 values.
constexpr u32 VERTICES = 1000000;

const std::vector<f32>& positions() {
  static const std::vector<f32> values = [] {
    std::vector<f32> v(VERTICES * 3);
    // The product wraps in 32 bits for large i, which unsigned arithmetic allows, and the
    // remainder still stays below 20011. For i = 3 it is 23757 % 20011 = 3746, which gives 37.46 -
    // 100 = -62.54.
    for (u32 i = 0; i < v.size(); ++i) v[i] = static_cast<f32>((i * 7919u) % 20011u) * 0.01f - 100.f;
    return v;
  }();
  return values;
}

// Components in [-1, 1].
const std::vector<f32>& normals() {
  static const std::vector<f32> values = [] {
    std::vector<f32> v = positions();
    for (f32& x : v) x *= 0.01f;
    return v;
  }();
  return values;
}

void BM_VertexBoxFloats(benchmark::State& state) {
  const std::vector<f32>& p = positions();
  f32 box[6];
  for (auto _ : state) {
    // Three components at a stride of 12 bytes describe tightly packed f32 triples, the layout
    // positions() builds.
    video::computeVertexBoundingBox(p.data(), video::EVAVT_FLOAT, 3, 12, VERTICES, box);
    benchmark::DoNotOptimize(box);
  }
  state.SetItemsProcessed(state.iterations() * VERTICES);
}
BENCHMARK(BM_VertexBoxFloats)->Unit(benchmark::kMillisecond);

void BM_PlainMinMaxLoop(benchmark::State& state) {
  const std::vector<f32>& p = positions();
  f32 box[6];
  for (auto _ : state) {
    // Vertex 0 seeds both the minimum (box[0..2]) and the maximum (box[3..5]), so the scan starts
    // at vertex 1 and needs no sentinel values. Seeding again in each iteration makes every pass
    // do the full work.
    for (u32 c = 0; c < 3; ++c) box[c] = box[3 + c] = p[c];
    for (u32 v = 1; v < VERTICES; ++v)
      for (u32 c = 0; c < 3; ++c) {
        box[c] = std::min(box[c], p[3 * v + c]);
        box[3 + c] = std::max(box[3 + c], p[3 * v + c]);
      }
    benchmark::DoNotOptimize(box);
  }
  state.SetItemsProcessed(state.iterations() * VERTICES);
}
BENCHMARK(BM_PlainMinMaxLoop)->Unit(benchmark::kMillisecond);

void BM_PackNormalsToShorts(benchmark::State& state) {
  const std::vector<f32>& n = normals();
  std::vector<s16> out(VERTICES * 3);
  for (auto _ : state) {
    // The strides are in step with the buffers: 6 bytes for three s16 going out, 12 for three f32
    // coming in.
    core::quantizeDirections(out.data(), 6, n.data(), 12, VERTICES);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * VERTICES);
}
BENCHMARK(BM_PackNormalsToShorts)->Unit(benchmark::kMillisecond);

void BM_PlainPackLoop(benchmark::State& state) {
  const std::vector<f32>& n = normals();
  std::vector<s16> out(VERTICES * 3);
  for (auto _ : state) {
    // The cast to s32 truncates toward zero: 0.5 scales to 16383.5 and is stored as 16383.
    for (u32 i = 0; i < VERTICES * 3; ++i) out[i] = static_cast<s16>(static_cast<s32>(n[i] * 32767.f));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * VERTICES);
}
BENCHMARK(BM_PlainPackLoop)->Unit(benchmark::kMillisecond);

}  // namespace
