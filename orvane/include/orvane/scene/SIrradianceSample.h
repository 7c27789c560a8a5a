// One sample of baked irradiance: a second-order spherical-harmonics
// expansion of the incoming light per colour channel (nine coefficients each,
// L00, L1-1, L10, L11, L2-2, L2-1, L20, L21, L22), the dominant light's
// direction and its colour; 33 floats. Also its arithmetic and its shader
// constants.
#pragma once

#include "orvane/core/aabbox3d.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/CIrradianceProvider.h"

namespace orvane::scene {

// The constants of the usual shader evaluation of SH irradiance, with
// s = sqrt(pi) in float: k0 = 1 / (2s), k1 = sqrt(3) / (3s),
// k2 = sqrt(15) / (8s), k3 = sqrt(5) / (16s), k4 = k2 / 2.
struct SIrradianceConstants {
  f32 K0, K1, K2, K3, K4;
};
const SIrradianceConstants& getIrradianceConstants();

struct SIrradianceSample {
  static constexpr u32 COEFFICIENT_COUNT = 9;
  enum ECoefficient : u32 { L00 = 0, L1M1, L10, L11, L2M2, L2M1, L20, L21, L22 };
  enum EChannel : u32 { RED = 0, GREEN, BLUE };

  f32 Coefficients[3][COEFFICIENT_COUNT] = {};
  // Unit length or zero.
  core::vector3df Direction;
  core::vector3df Color;

  void clear() { *this = SIrradianceSample(); }
  // Cleared, with the colour as the L00 coefficient of each channel.
  void setAmbient(const core::vector3df& color);
  // The coefficients only; direction and colour stay.
  SIrradianceSample& add(const SIrradianceSample& other);
  SIrradianceSample& scale(f32 factor);
  // A cleared sample with this one's coefficients times the factor.
  SIrradianceSample getScaled(f32 factor) const;
  // a x (1 - t) + b x t with t clamped to [0, 1]; the direction is made unit
  // length again unless it cancels out.
  static SIrradianceSample lerp(const SIrradianceSample& a, const SIrradianceSample& b, f32 t);
  // lerp's steps for t already in [0, 1] and u = 1 - t.
  static f32 lerpCoefficient(f32 a, f32 b, f32 t, f32 u) { return a * u + b * t; }
  static core::vector3df lerpDirection(const core::vector3df& a, const core::vector3df& b, f32 t) {
    core::vector3df direction = a + (b - a) * t;
    return direction.normalize();
  }
  static core::vector3df lerpColor(const core::vector3df& a, const core::vector3df& b, f32 t) { return a + (b - a) * t; }
  static SIrradianceSample mix(const SIrradianceSample& a, const SIrradianceSample& b, f32 t) { return lerp(a, b, t); }
  // The point's distance from the box; 0 inside and on it.
  static f32 distance(const core::aabbox3df& box, const core::vector3df& point);

  // Per channel c the linear vector A_c = (-k1 L11, -k1 L1-1, k1 L10,
  // k0 L00 - k3 L20) and the quadratic vector B_c = (k2 L2-2, -k2 L2-1,
  // 3 k3 L20, -k2 L21); the final vector C = (k4 L22 of red, green, blue, 0);
  // written as A_red, A_green, A_blue, B_red, B_green, B_blue, C, then the
  // direction and the colour.
  void getShaderConstants(SIrradiance& out) const;

  bool operator==(const SIrradianceSample& other) const;
};

static_assert(sizeof(SIrradianceSample) == 33 * sizeof(f32), "a sample is 33 floats");

}  // namespace orvane::scene
