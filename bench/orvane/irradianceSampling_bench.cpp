// 1,000,000 trilinear samples of an irradiance volume beside a plain
// trilinear loop over the same 27 coefficients without the direction's
// renormalisation. The ratio is the volume's median over the plain loop's
// (aim: at most 2).
#include <algorithm>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/scene/CIrradianceVolume.h"
#include "sideBySide.h"

namespace {

using orvane::f32;
using orvane::s32;
using orvane::u32;
using orvane::core::aabbox3df;
using orvane::core::vector3df;
using orvane::scene::CIrradianceVolume;
using orvane::scene::SIrradianceSample;

// Random values fill one layer of an 8 x 8 x 8 volume, and both timed sides walk the same million
// points inside its box. The plain side works on a copy of the layer's cells, so none of the
// volume's code is in its path. Fixed seeds keep the cells and points alike in each repetition.
constexpr s32 kGrid = 8;
constexpr size_t kSamples = 1000000;

CIrradianceVolume filledVolume() {
  CIrradianceVolume volume(aabbox3df(0, 0, 0, 7, 7, 7), vector3df(1, 1, 1), kGrid, kGrid, kGrid);
  std::vector<SIrradianceSample>& layer = volume.getLayer(volume.addLayer());
  std::mt19937 random(78);
  std::uniform_real_distribution<f32> value(-1.0f, 1.0f);
  for (SIrradianceSample& sample : layer) {
    for (auto& channel : sample.Coefficients)
      for (f32& c : channel) c = value(random);
    // Scaled to unit length. The plain loop reads neither Direction nor Color.
    sample.Direction = vector3df(value(random), value(random), value(random)).normalize();
    sample.Color = vector3df(value(random), value(random), value(random));
  }
  return volume;
}

std::vector<vector3df> pointsInside() {
  std::mt19937 random(9);
  // The cells stand at 0 to 7 on each axis, so the points lie between cells and not beyond the
  // outer ones.
  std::uniform_real_distribution<f32> place(0.0f, 7.0f);
  std::vector<vector3df> points(kSamples);
  for (vector3df& p : points) p = vector3df(place(random), place(random), place(random));
  return points;
}

// The 27 coefficients only, trilinear over the eight surrounding cells.
void plainTrilinear(const std::vector<SIrradianceSample>& cells, const vector3df& p, f32 (&out)[3][9]) {
  // Splits a coordinate into the lower cell and the fraction towards the next: 2.25 gives cell 2
  // and 0.25. The cell stops at kGrid - 2 so that i + 1 stays in the grid: 7 gives cell 6 and
  // fraction 1.
  const auto axis = [](f32 v, s32& i, f32& t) {
    const f32 f = std::clamp(v, 0.0f, static_cast<f32>(kGrid - 1));
    i = std::min(static_cast<s32>(f), kGrid - 2);
    t = f - static_cast<f32>(i);
  };
  s32 i, j, k;
  f32 tx, ty, tz;
  axis(p.X, i, tx);
  axis(p.Y, j, ty);
  axis(p.Z, k, tz);
  const auto at = [&cells](s32 x, s32 y, s32 z) -> const SIrradianceSample& {
    // X runs fastest, then Y, then Z: cell (1, 2, 3) is at 1 + (2 + 3 * 8) * 8 = 209.
    return cells[static_cast<size_t>(x + (y + z * kGrid) * kGrid)];
  };
  // Weights and corners share one order: bit 0 of the index steps X, bit 1 Y and bit 2 Z, so entry
  // 5 is the corner at i + 1, j, k + 1. Reordering one array means reordering the other. The eight
  // weights add up to 1.
  const f32 w[8] = {(1 - tx) * (1 - ty) * (1 - tz), tx * (1 - ty) * (1 - tz), (1 - tx) * ty * (1 - tz),
                    tx * ty * (1 - tz),             (1 - tx) * (1 - ty) * tz, tx * (1 - ty) * tz,
                    (1 - tx) * ty * tz,             tx * ty * tz};
  const SIrradianceSample* corner[8] = {&at(i, j, k),         &at(i + 1, j, k),         &at(i, j + 1, k),
                                        &at(i + 1, j + 1, k), &at(i, j, k + 1),         &at(i + 1, j, k + 1),
                                        &at(i, j + 1, k + 1), &at(i + 1, j + 1, k + 1)};
  for (u32 c = 0; c < 3; ++c)
    for (u32 n = 0; n < 9; ++n) {
      f32 sum = 0.0f;
      for (u32 q = 0; q < 8; ++q) sum += w[q] * corner[q]->Coefficients[c][n];
      out[c][n] = sum;
    }
}

void BM_VolumeSampleBesidePlainTrilinear(benchmark::State& state) {
  CIrradianceVolume volume = filledVolume();
  const std::vector<SIrradianceSample> cells = volume.getLayer(0);
  const std::vector<vector3df> points = pointsInside();
  orvane::bench::sideBySide(
      state, "sample",
      [&] {
        for (const vector3df& p : points) {
          SIrradianceSample s = volume.sample(p, 0);
          benchmark::DoNotOptimize(s);
        }
      },
      "plainLoop",
      [&] {
        f32 out[3][9];
        for (const vector3df& p : points) {
          plainTrilinear(cells, p, out);
          benchmark::DoNotOptimize(out);
        }
      });
}
BENCHMARK(BM_VolumeSampleBesidePlainTrilinear)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
