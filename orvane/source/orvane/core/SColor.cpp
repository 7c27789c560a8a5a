// Colour conversions of the engine's colours.
#include "orvane/core/SColor.h"

#include <cmath>

namespace orvane::video {

SColor convertHSVToRGBA(f32 hue, f32 saturation, f32 value, f32 alpha) {
  if (!std::isfinite(hue)) hue = 0.0f;
  hue = std::fmod(hue, 360.0f);
  if (hue < 0.0f) hue += 360.0f;
  if (hue >= 360.0f) hue = 0.0f;
  const f32 sector = std::floor(hue / 60.0f);
  const f32 f = hue / 60.0f - sector;
  const f32 p = value * (1.0f - saturation);
  const f32 q = value * (1.0f - f * saturation);
  const f32 t = value * (1.0f - (1.0f - f) * saturation);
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
