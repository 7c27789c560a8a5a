// The irradiance sample's arithmetic and shader constants.
#include "orvane/scene/SIrradianceSample.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "orvane/scene/CIrradianceVolume.h"

namespace orvane::scene {

// Computed on the first call and shared afterwards; initialisation of a static local runs once
// even with several threads.
const SIrradianceConstants& getIrradianceConstants() {
  static const SIrradianceConstants constants = [] {
    const f32 s = std::sqrt(std::numbers::pi_v<f32>);
    SIrradianceConstants k;
    k.K0 = 1.0f / (2.0f * s);
    k.K1 = std::sqrt(3.0f) / (3.0f * s);
    k.K2 = std::sqrt(15.0f) / (8.0f * s);
    k.K3 = std::sqrt(5.0f) / (16.0f * s);
    k.K4 = k.K2 / 2.0f;
    return k;
  }();
  return constants;
}

// Only the constant term is written after clear(), one colour component per channel, so the
// ambient light favours no direction.
void SIrradianceSample::setAmbient(const core::vector3df& color) {
  clear();
  Coefficients[RED][L00] = color.X;
  Coefficients[GREEN][L00] = color.Y;
  Coefficients[BLUE][L00] = color.Z;
}

// Sums the coefficients alone; Direction and Color stay those of this sample.
SIrradianceSample& SIrradianceSample::add(const SIrradianceSample& other) {
  for (u32 c = 0; c < 3; ++c)
    for (u32 i = 0; i < COEFFICIENT_COUNT; ++i) Coefficients[c][i] += other.Coefficients[c][i];
  return *this;
}

SIrradianceSample& SIrradianceSample::scale(f32 factor) {
  for (auto& channel : Coefficients)
    for (f32& coefficient : channel) coefficient *= factor;
  return *this;
}

// Unlike scale(), which leaves Direction and Color in place, the returned sample does not take
// them over.
SIrradianceSample SIrradianceSample::getScaled(f32 factor) const {
  SIrradianceSample out;
  for (u32 c = 0; c < 3; ++c)
    for (u32 i = 0; i < COEFFICIENT_COUNT; ++i) out.Coefficients[c][i] = Coefficients[c][i] * factor;
  return out;
}

// Clamping comes first, so a t of 1.3 blends like 1 and never extrapolates.
SIrradianceSample SIrradianceSample::lerp(const SIrradianceSample& a, const SIrradianceSample& b, f32 t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const f32 u = 1.0f - t;
  SIrradianceSample out;
  for (u32 c = 0; c < 3; ++c)
    for (u32 i = 0; i < COEFFICIENT_COUNT; ++i)
      out.Coefficients[c][i] = lerpCoefficient(a.Coefficients[c][i], b.Coefficients[c][i], t, u);
  out.Direction = lerpDirection(a.Direction, b.Direction, t);
  out.Color = lerpColor(a.Color, b.Color, t);
  return out;
}

f32 SIrradianceSample::distance(const core::aabbox3df& box, const core::vector3df& point) {
  return CIrradianceVolume::getDistance(box, point);
}

// Packs nine coefficients per channel into seven rows of four: rows 0 to 2 hold the linear and
// constant terms, rows 3 to 5 four quadratic terms, and row 6 the L22 term of all three channels.
void SIrradianceSample::getShaderConstants(SIrradiance& out) const {
  const SIrradianceConstants& k = getIrradianceConstants();
  for (u32 c = 0; c < 3; ++c) {
    const f32* l = Coefficients[c];
    f32* linear = out.Colors[c];
    linear[0] = -k.K1 * l[L11];
    linear[1] = -k.K1 * l[L1M1];
    linear[2] = k.K1 * l[L10];
    // The L20 basis goes with 3z² - 1: its -1 part joins the constant here, its 3z² part becomes
    // quadratic[2].
    linear[3] = k.K0 * l[L00] - k.K3 * l[L20];
    f32* quadratic = out.Colors[3 + c];
    quadratic[0] = k.K2 * l[L2M2];
    quadratic[1] = -k.K2 * l[L2M1];
    quadratic[2] = 3.0f * k.K3 * l[L20];
    quadratic[3] = -k.K2 * l[L21];
    out.Colors[6][c] = k.K4 * l[L22];
  }
  out.Colors[6][3] = 0.0f;
  out.SpecularDirection[0] = Direction.X;
  out.SpecularDirection[1] = Direction.Y;
  out.SpecularDirection[2] = Direction.Z;
  out.SpecularIntensity[0] = Color.X;
  out.SpecularIntensity[1] = Color.Y;
  out.SpecularIntensity[2] = Color.Z;
}

// Compares exactly, without a tolerance; a NaN coefficient makes a sample unequal even to itself.
bool SIrradianceSample::operator==(const SIrradianceSample& other) const {
  for (u32 c = 0; c < 3; ++c)
    for (u32 i = 0; i < COEFFICIENT_COUNT; ++i)
      if (Coefficients[c][i] != other.Coefficients[c][i]) return false;
  return Direction == other.Direction && Color == other.Color;
}

}  // namespace orvane::scene
