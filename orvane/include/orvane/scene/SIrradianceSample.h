// One sample of baked irradiance: six four-component coefficients and three
// three-component values, with the arithmetic the volume blending uses.
#pragma once

#include <algorithm>

#include "orvane/core/aabbox3d.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"

namespace orvane::scene {

struct SIrradianceSample {
  static constexpr u32 COEFFICIENT_COUNT = 6;
  static constexpr u32 VALUE_COUNT = 3;

  f32 Coefficients[COEFFICIENT_COUNT][4] = {};
  f32 Values[VALUE_COUNT][3] = {};

  // Every float of the sample, in order.
  static constexpr u32 FLOAT_COUNT = COEFFICIENT_COUNT * 4 + VALUE_COUNT * 3;
  f32* data() { return &Coefficients[0][0]; }
  const f32* data() const { return &Coefficients[0][0]; }

  void set(const SIrradianceSample& other) { *this = other; }
  SIrradianceSample& add(const SIrradianceSample& other) {
    for (u32 i = 0; i < FLOAT_COUNT; ++i) at(i) += other.at(i);
    return *this;
  }
  SIrradianceSample& scale(f32 factor) {
    for (u32 i = 0; i < FLOAT_COUNT; ++i) at(i) *= factor;
    return *this;
  }
  SIrradianceSample scaled(f32 factor) const {
    SIrradianceSample copy = *this;
    return copy.scale(factor);
  }
  // a x (1 - t) + b x t, t clamped to [0, 1].
  static SIrradianceSample mix(const SIrradianceSample& a, const SIrradianceSample& b, f32 t) {
    t = std::clamp(t, 0.f, 1.f);
    SIrradianceSample out;
    for (u32 i = 0; i < FLOAT_COUNT; ++i) out.at(i) = a.at(i) * (1.f - t) + b.at(i) * t;
    return out;
  }
  // The distance of the point from the box; 0 inside.
  static f32 distance(const core::aabbox3df& box, const core::vector3df& point) {
    const core::vector3df nearest(std::clamp(point.X, box.MinCorner.X, box.MaxCorner.X),
                                  std::clamp(point.Y, box.MinCorner.Y, box.MaxCorner.Y),
                                  std::clamp(point.Z, box.MinCorner.Z, box.MaxCorner.Z));
    return nearest.getDistanceFrom(point);
  }

  bool operator==(const SIrradianceSample& other) const {
    for (u32 i = 0; i < FLOAT_COUNT; ++i)
      if (at(i) != other.at(i)) return false;
    return true;
  }

 private:
  f32& at(u32 i) { return i < COEFFICIENT_COUNT * 4 ? Coefficients[i / 4][i % 4] : Values[(i - 24) / 3][(i - 24) % 3]; }
  f32 at(u32 i) const { return const_cast<SIrradianceSample*>(this)->at(i); }
};

}  // namespace orvane::scene
