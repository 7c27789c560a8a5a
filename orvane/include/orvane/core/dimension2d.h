// A width and a height: sizes of windows, textures and rectangles.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::core {

// Keeps a size as two public values of type T and works on each component separately. The
// operators return new objects and leave their operands alone, while set writes in place. No range
// is enforced, so zero or negative sizes stay as given.
template <class T>
class dimension2d {
 public:
  constexpr dimension2d() : Width(0), Height(0) {}
  constexpr dimension2d(T width, T height) : Width(width), Height(height) {}
  template <class U>
  explicit constexpr dimension2d(const dimension2d<U>& other)
      : Width(static_cast<T>(other.Width)), Height(static_cast<T>(other.Height)) {}

  bool operator==(const dimension2d& other) const { return Width == other.Width && Height == other.Height; }
  bool operator!=(const dimension2d& other) const { return !(*this == other); }

  dimension2d& set(T width, T height) {
    Width = width;
    Height = height;
    return *this;
  }

  dimension2d operator*(T scale) const { return dimension2d(Width * scale, Height * scale); }
  // For integer T the quotient drops its fraction: 5 x 3 divided by 2 gives 2 x 1. The scale must
  // then not be zero.
  dimension2d operator/(T scale) const { return dimension2d(Width / scale, Height / scale); }
  dimension2d operator+(const dimension2d& other) const {
    return dimension2d(Width + other.Width, Height + other.Height);
  }

  // The product is formed in T, so with u32 a size of 65536 x 65536 wraps to 0.
  T getArea() const { return Width * Height; }

  T Width;
  T Height;
};

using dimension2df = dimension2d<f32>;
using dimension2du = dimension2d<u32>;
using dimension2di = dimension2d<s32>;

}  // namespace orvane::core
