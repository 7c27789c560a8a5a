// rand48 seeding and the smooth-noise table.
#include "orvane/collada/particlesystem/CRandom.h"

#include <cfloat>
#include <cmath>

#include "tbx/core/msRandom.h"

namespace orvane::collada::ps {

core::vector3df CRandom::gaussianPair(f32 sigma) {
  f32 x1;
  f32 x2;
  f32 s;
  do {
    x1 = 2.0f * uniform01() - 1.0f;
    x2 = 2.0f * uniform01() - 1.0f;
    s = x1 * x1 + x2 * x2;
  } while (!(s > 0.0f && s <= 1.0f));
  const f32 factor = sigma * std::sqrt(-2.0f * std::log(s) / s);
  return core::vector3df(x1 * factor, x2 * factor, 0.0f);
}

void CRandom::reseed() { seed(mSeed != 0 ? mSeed : static_cast<u32>(tbx::MsRand()) + 1u); }

namespace {

// 200 control points joined by Catmull-Rom segments of 10 samples, scaled.
// The arithmetic is single precision in the written order: the table must be
// the same in every run and build.
struct SNoiseTable {
  f32 values[kNoiseTableSize];

  SNoiseTable() {
    constexpr int kPoints = 200;
    CRandom random;
    random.seed(CRandom::kDefaultSeed);
    f32 p[kPoints];
    for (f32& point : p) point = random.uniform01();
    f32 largest = FLT_MIN;
    f32 smallest = FLT_MAX;
    for (int k = 0; k < kPoints; ++k) {
      const f32 previous = p[(k + kPoints - 1) % kPoints];
      const f32 p0 = p[k];
      const f32 p1 = p[(k + 1) % kPoints];
      const f32 p2 = p[(k + 2) % kPoints];
      const f32 m0 = (p1 - previous) * 0.5f;
      const f32 m1 = (p2 - p0) * 0.5f;
      for (int j = 0; j < 10; ++j) {
        const f32 t = static_cast<f32>(j) / 10.0f;
        const f32 t2 = t * t;
        const f32 t3 = t2 * t;
        const f32 h = 2.0f * t3 - 3.0f * t2;
        const f32 v = (t3 - 2.0f * t2 + t) * m0 + (h + 1.0f) * p0 - h * p1 + (t3 - t2) * m1;
        values[10 * k + j] = v;
        if (v > largest) largest = v;
        if (v < smallest) smallest = v;
      }
    }
    // The minimum is subtracted after the scaling, as the table always was.
    const f32 factor = static_cast<f32>(1.0 / static_cast<f64>(largest - smallest));
    for (f32& v : values) v = v * factor - smallest;
  }
};

}  // namespace

const f32* getNoiseTable() {
  static const SNoiseTable table;
  return table.values;
}

CNoiseOffsets::CNoiseOffsets() { getNoiseTable(); }

void CNoiseOffsets::setOffset(u32 channel, f32 value) {
  if (channel >= mOffsets.size()) mOffsets.resize(channel + 1, 0.0f);
  const f32 reduced = std::fmod(value, static_cast<f32>(kNoiseTableSize));
  mOffsets[channel] = std::isfinite(reduced) ? reduced : 0.0f;
}

f32 CNoiseOffsets::noise(u32 channel, f32 frequency, f32 t) const {
  const f32* table = getNoiseTable();
  f32 x = (getOffset(channel) + t) * frequency;
  if (!std::isfinite(x)) return table[0];
  // A huge or negative x is brought into one period first, so the index
  // never leaves the table.
  if (x < 0.0f || x >= static_cast<f32>(kNoiseTableSize)) {
    f64 reduced = std::fmod(static_cast<f64>(x), static_cast<f64>(kNoiseTableSize));
    if (reduced < 0.0) reduced += kNoiseTableSize;
    x = static_cast<f32>(reduced);
  }
  const f32 base = std::floor(x);
  const u32 i = static_cast<u32>(base) % kNoiseTableSize;
  const u32 following = (i + 1) % kNoiseTableSize;
  return table[i] + (table[following] - table[i]) * (x - base);
}

}  // namespace orvane::collada::ps
