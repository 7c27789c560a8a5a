// Colour conversions of the engine's colours.
#include "orvane/core/SColor.h"

#include <cmath>

namespace orvane::video {

namespace {

// Turns HSL and HSV colours into 8-bit channels, cutting fractions off rather than rounding. toRGB
// takes its hue in radians and reads the three channels off one curve at points a third of a turn
// apart, keeping the target's alpha; convertHSVToRGBA takes degrees and picks channels by
// 60-degree sector. In both, a non-finite hue counts as 0 and a NaN channel becomes 0.
constexpr f64 TWO_PI = 6.283185307179586;
// Degrees to radians with the factor as an f32.
constexpr f32 DEGREE = static_cast<f32>(3.141592653589793 / 180.0);

// One channel of the hue, h in radians, between the two levels m1 and m2.
u32 hueToChannel(f32 m1, f32 m2, f32 hue) {
  f64 h = hue;
  // Far turns are taken off at once: stepping by one turn would never end.
  if (std::fabs(h) > 1.0e6) h = std::fmod(h, TWO_PI);
  while (h > TWO_PI) h -= TWO_PI;
  while (h < 0.0) h += TWO_PI;
  const f64 d60 = 60.0f * DEGREE, d180 = 180.0f * DEGREE, d240 = 240.0f * DEGREE;
  f64 value = m1;
  if (h < d60)
    value = m1 + (m2 - m1) * h / d60;
  else if (h < d180)
    value = m2;
  else if (h < d240)
    value = m1 + (m2 - m1) * (d240 - h) / d60;
  const f64 channel = value * 255.0;
  if (!(channel > 0.0)) return 0;
  return channel >= 255.0 ? 255u : static_cast<u32>(channel);
}

}  // namespace

void SColorHSL::toRGB(SColor& color) const {
  const f32 l = Luminance, s = Saturation;
  if (s == 0.0f) {
    const f32 grey = l * 255.0f;
    const u32 c = !(grey > 0.0f) ? 0u : grey >= 255.0f ? 255u : static_cast<u32>(grey);
    color.set(color.getAlpha(), c, c, c);
    return;
  }
  // The two levels lie evenly around l: l = 0.25 and s = 0.5 give m2 = 0.375 and m1 = 0.125.
  const f32 m2 = l <= 0.5f ? l + l * s : l + s - l * s;
  const f32 m1 = 2.0f * l - m2;
  const f32 hue = std::isfinite(Hue) ? Hue : 0.0f;
  color.set(color.getAlpha(), hueToChannel(m1, m2, hue + 120.0f * DEGREE), hueToChannel(m1, m2, hue),
            hueToChannel(m1, m2, hue - 120.0f * DEGREE));
}

SColor convertHSVToRGBA(f32 hue, f32 saturation, f32 value, f32 alpha) {
  if (!std::isfinite(hue)) hue = 0.0f;
  hue = std::fmod(hue, 360.0f);
  if (hue < 0.0f) hue += 360.0f;
  // A tiny negative hue such as -1e-6 rounds to exactly 360 when the turn is added; left so, it
  // would land in sector 6.
  if (hue >= 360.0f) hue = 0.0f;
  const f32 sector = std::floor(hue / 60.0f);
  const f32 f = hue / 60.0f - sector;
  const f32 p = value * (1.0f - saturation);
  const f32 q = value * (1.0f - f * saturation);
  const f32 t = value * (1.0f - (1.0f - f) * saturation);
  // These starting values are the answer for sector 5, hues from 300 up to 360, which the default
  // case leaves alone.
  f32 r = value, g = p, b = q;
  switch (static_cast<int>(sector)) {
    case 0:
      r = value;
      g = t;
      b = p;
      break;
    case 1:
      r = q;
      g = value;
      b = p;
      break;
    case 2:
      r = p;
      g = value;
      b = t;
      break;
    case 3:
      r = p;
      g = q;
      b = value;
      break;
    case 4:
      r = t;
      g = p;
      b = value;
      break;
    default:
      break;
  }
  const auto channel = [](f32 fraction) {
    if (!(fraction > 0.0f)) return 0u;
    if (fraction >= 1.0f) return 255u;
    return static_cast<u32>(static_cast<s32>(fraction * 255.0f)) & 0xFF;
  };
  return SColor(channel(alpha), channel(r), channel(g), channel(b));
}

}  // namespace orvane::video
