// Colours of the engine: SColor, one 32-bit word of four bytes in the memory
// order red, green, blue, alpha (red is the lowest byte), and SColorf, four
// floats. Both live in orvane::video, where the renderer uses them.
#pragma once

#include "orvane/core/orvaneMath.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

class SColor {
 public:
  // Transparent black.
  constexpr SColor() : color(0) {}
  // The four channels, each cut to a byte.
  constexpr SColor(u32 a, u32 r, u32 g, u32 b)
      : color(((a & 0xFF) << 24) | ((b & 0xFF) << 16) | ((g & 0xFF) << 8) | (r & 0xFF)) {}
  // The word as stored: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
  explicit constexpr SColor(u32 value) : color(value) {}

  constexpr u32 getAlpha() const { return color >> 24; }
  constexpr u32 getRed() const { return color & 0xFF; }
  constexpr u32 getGreen() const { return (color >> 8) & 0xFF; }
  constexpr u32 getBlue() const { return (color >> 16) & 0xFF; }
  f32 getAverage() const { return (getRed() + getGreen() + getBlue()) / 3.0f; }

  void setAlpha(u32 a) { color = ((a & 0xFF) << 24) | (color & 0x00FFFFFF); }
  void setRed(u32 r) { color = (r & 0xFF) | (color & 0xFFFFFF00); }
  void setGreen(u32 g) { color = ((g & 0xFF) << 8) | (color & 0xFFFF00FF); }
  void setBlue(u32 b) { color = ((b & 0xFF) << 16) | (color & 0xFF00FFFF); }
  void set(u32 a, u32 r, u32 g, u32 b) { *this = SColor(a, r, g, b); }
  void set(u32 value) { color = value; }

  // The channels packed as A8R8G8B8 (alpha in the top byte, blue in the lowest).
  constexpr u32 toARGB() const {
    return (getAlpha() << 24) | (getRed() << 16) | (getGreen() << 8) | getBlue();
  }
  static constexpr SColor fromARGB(u32 argb) {
    return SColor(argb >> 24, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
  }

  bool operator==(const SColor& o) const { return color == o.color; }
  bool operator!=(const SColor& o) const { return color != o.color; }

  // Per channel: this x t + other x (1 - t), t clamped to [0, 1], each
  // result clamped to 0..255.
  SColor blend(const SColor& other, f32 t) const {
    t = core::clamp(t, 0.0f, 1.0f);
    const f32 inv = 1.0f - t;
    return SColor(mix(getAlpha(), other.getAlpha(), t, inv), mix(getRed(), other.getRed(), t, inv),
                  mix(getGreen(), other.getGreen(), t, inv), mix(getBlue(), other.getBlue(), t, inv));
  }
  SColor getInterpolated(const SColor& other, f32 d) const { return blend(other, d); }

  // Every channel times the factor, clamped to 255.
  SColor getScaled(f32 factor) const {
    return SColor(scale(getAlpha(), factor), scale(getRed(), factor), scale(getGreen(), factor),
                  scale(getBlue(), factor));
  }

  u32 color;

 private:
  static u32 mix(u32 a, u32 b, f32 t, f32 inv) {
    const f32 v = core::clamp(a * t + b * inv, 0.0f, 255.0f);
    return static_cast<u32>(v);
  }
  static u32 scale(u32 channel, f32 factor) {
    const f32 v = core::clamp(channel * factor, 0.0f, 255.0f);
    return static_cast<u32>(v);
  }
};

static_assert(sizeof(SColor) == 4, "SColor is one 32-bit word");

// A colour of four floats (red, green, blue, alpha), normally in 0..1.
// The colour of a hue in degrees (any value: 360 is 0 again; not finite
// gives 0), a saturation and a value in [0, 1] and an alpha in [0, 1], each
// channel cut to a byte by truncation.
SColor convertHSVToRGBA(f32 hue, f32 saturation, f32 value, f32 alpha);

// A colour as hue (radians), saturation and luminance (both 0 to 1).
class SColorHSL {
 public:
  constexpr SColorHSL(f32 hue = 0.0f, f32 saturation = 0.0f, f32 luminance = 0.0f)
      : Hue(hue), Saturation(saturation), Luminance(luminance) {}

  // Red, green and blue into the colour, each channel truncated to a byte;
  // the colour's alpha stays. A hue that is not finite counts as 0.
  void toRGB(SColor& color) const;

  f32 Hue;
  f32 Saturation;
  f32 Luminance;
};

class SColorf {
 public:
  constexpr SColorf() : r(0.0f), g(0.0f), b(0.0f), a(1.0f) {}
  constexpr SColorf(f32 red, f32 green, f32 blue, f32 alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
  // Each byte divided by 255.
  explicit SColorf(const SColor& c)
      : r(c.getRed() / 255.0f), g(c.getGreen() / 255.0f), b(c.getBlue() / 255.0f), a(c.getAlpha() / 255.0f) {}

  // Each component times 255, truncated, of which the low byte is kept.
  SColor toSColor() const { return SColor(toByte(a), toByte(r), toByte(g), toByte(b)); }

  void set(f32 red, f32 green, f32 blue) {
    r = red;
    g = green;
    b = blue;
  }
  void set(f32 alpha, f32 red, f32 green, f32 blue) {
    a = alpha;
    r = red;
    g = green;
    b = blue;
  }

  f32 getRed() const { return r; }
  f32 getGreen() const { return g; }
  f32 getBlue() const { return b; }
  f32 getAlpha() const { return a; }

  bool operator==(const SColorf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const SColorf& o) const { return !(*this == o); }

  SColorf getInterpolated(const SColorf& other, f32 d) const {
    const f32 inv = 1.0f - d;
    return SColorf(other.r * inv + r * d, other.g * inv + g * d, other.b * inv + b * d,
                   other.a * inv + a * d);
  }

  f32 r;
  f32 g;
  f32 b;
  f32 a;

 private:
  // A value outside the 32-bit range (or a NaN) truncates to 0x80000000, as
  // the processor's conversion does, whose low byte is 0.
  static u32 toByte(f32 component) {
    const f64 v = static_cast<f64>(component) * 255.0;
    if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
    return static_cast<u32>(static_cast<s32>(v)) & 0xFF;
  }
};

}  // namespace orvane::video
