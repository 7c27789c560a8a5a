// Reading a light's colour and intensities back from the lightmapper.
#include "LightBuilder/LightReadBack.h"

#include <algorithm>
#include <cmath>

#include "LightBuilder/BeastException.h"

namespace {

// The NaN test has to come first: clamp only compares, and a NaN fails both comparisons and would
// be returned unchanged. Otherwise 1.7 gives 1, and -0.2 gives 0.
float UnitComponent(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

}  // namespace

orvane::video::SColor MakeOpaqueColor(float red, float green, float blue) {
  return orvane::video::SColorf(UnitComponent(red), UnitComponent(green), UnitComponent(blue), 1.0f).toSColor();
}

void ReadLightColorAndIntensity(ILBLightHandle light, SLightReadBackSettings& settings, const SLightQueries& queries) {
  ILBLinearRGB color{};
  bex::ThrowOnError(queries.getColor(light, &color));
  settings.SetLightColor(MakeOpaqueColor(color.r, color.g, color.b));
  float intensity = 0.0f;
  bex::ThrowOnError(queries.getIntensity(light, &intensity));
  float direct = 0.0f;
  float indirect = 0.0f;
  // The intensity waits in its local until this query has succeeded too, so the three values are
  // stored together or not at all.
  bex::ThrowOnError(queries.getIntensityScale(light, &direct, &indirect));
  settings.SetLightIntensity(intensity, direct, indirect);
}
