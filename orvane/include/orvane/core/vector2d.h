// Two-component vector: 2D points, texture coordinates and screen positions
// (position2d is the same type).
#pragma once

#include <cmath>

#include "orvane/core/dimension2d.h"
#include "orvane/core/orvaneMath.h"
#include "tbx/core/assert.h"

namespace orvane::core {

// Does component-wise arithmetic, measuring and rotation on an X, Y pair. Results are computed in
// T or cast back to it, so an s32 vector drops fractions. The compound operators, set, normalize
// and rotateBy change the object and return it for chaining, while the binary operators and
// getInterpolated return a new value. Lengths, distances and normalize all build on getLengthSQ
// and share its range limit.
template <class T>
class vector2d {
 public:
  constexpr vector2d() : X(0), Y(0) {}
  constexpr vector2d(T x, T y) : X(x), Y(y) {}
  explicit constexpr vector2d(T n) : X(n), Y(n) {}
  // Explicit because the cast can lose data: from f32 to s32, 1.9 becomes 1 and -1.9 becomes -1.
  template <class U>
  explicit constexpr vector2d(const vector2d<U>& other)
      : X(static_cast<T>(other.X)), Y(static_cast<T>(other.Y)) {}

  T getX() const { return X; }
  T getY() const { return Y; }
  void setX(T x) { X = x; }
  void setY(T y) { Y = y; }
  vector2d& set(T x, T y) {
    X = x;
    Y = y;
    return *this;
  }
  vector2d& set(T n) { return set(n, n); }
  vector2d& set(const vector2d& p) { return set(p.X, p.Y); }

  // An index above 1 is reported and answers Y.
  T& operator[](u32 index) {
    TBX_ASSERT(index < 2);
    return index == 0 ? X : Y;
  }
  const T& operator[](u32 index) const {
    TBX_ASSERT(index < 2);
    return index == 0 ? X : Y;
  }

  vector2d operator-() const { return vector2d(-X, -Y); }
  vector2d operator+(const vector2d& o) const { return vector2d(X + o.X, Y + o.Y); }
  vector2d& operator+=(const vector2d& o) {
    X += o.X;
    Y += o.Y;
    return *this;
  }
  vector2d operator-(const vector2d& o) const { return vector2d(X - o.X, Y - o.Y); }
  vector2d& operator-=(const vector2d& o) {
    X -= o.X;
    Y -= o.Y;
    return *this;
  }
  // Component by component, not a dot product: (2, 3) * (4, 5) is (8, 15), while dotProduct gives
  // 23.
  vector2d operator*(const vector2d& o) const { return vector2d(X * o.X, Y * o.Y); }
  vector2d& operator*=(const vector2d& o) {
    X *= o.X;
    Y *= o.Y;
    return *this;
  }
  vector2d operator*(T v) const { return vector2d(X * v, Y * v); }
  vector2d& operator*=(T v) {
    X *= v;
    Y *= v;
    return *this;
  }
  vector2d operator/(const vector2d& o) const { return vector2d(X / o.X, Y / o.Y); }
  vector2d operator/(T v) const { return vector2d(X / v, Y / v); }
  // The divisor is a copy, so dividing a vector by its own X uses the old X for both components.
  // Zero is not checked.
  vector2d& operator/=(T v) {
    X /= v;
    Y /= v;
    return *this;
  }

  // A position moved by a size.
  vector2d& operator+=(const dimension2d<T>& size) {
    X += size.Width;
    Y += size.Height;
    return *this;
  }
  vector2d operator+(const dimension2d<T>& size) const { return vector2d(X + size.Width, Y + size.Height); }
  vector2d& operator-=(const dimension2d<T>& size) {
    X -= size.Width;
    Y -= size.Height;
    return *this;
  }

  bool operator==(const vector2d& o) const { return X == o.X && Y == o.Y; }
  bool operator!=(const vector2d& o) const { return !(*this == o); }

  bool equals(const vector2d& o, T tolerance) const {
    // The core:: prefix is needed, since the member of the same name hides the free function here.
    return core::equals(X, o.X, tolerance) && core::equals(Y, o.Y, tolerance);
  }

  T dotProduct(const vector2d& o) const { return X * o.X + Y * o.Y; }
  // Summed in T before getLength widens it to f64, so for s32 the squares must fit: (50000, 0)
  // already exceeds the range.
  T getLengthSQ() const { return X * X + Y * Y; }
  T getLength() const { return static_cast<T>(std::sqrt(static_cast<f64>(getLengthSQ()))); }
  T getDistanceFrom(const vector2d& o) const { return (*this - o).getLength(); }
  T getDistanceFromSQ(const vector2d& o) const { return (*this - o).getLengthSQ(); }

  // A zero vector stays unchanged.
  vector2d& normalize() {
    // This holds the squared length. It is also 0 for a tiny f32 vector whose squares underflow,
    // which then stays unchanged.
    const f32 length = static_cast<f32>(getLengthSQ());
    if (length == 0.0f) return *this;
    const f32 inverse = reciprocal_squareroot(length);
    X = static_cast<T>(X * inverse);
    Y = static_cast<T>(Y * inverse);
    return *this;
  }

  // Turns the point counter-clockwise by the given degrees about a centre.
  vector2d& rotateBy(f64 degrees, const vector2d& center = vector2d()) {
    const f64 radians = degrees * DEGTORAD64;
    const f64 c = std::cos(radians);
    const f64 s = std::sin(radians);
    const f64 x = static_cast<f64>(X - center.X);
    const f64 y = static_cast<f64>(Y - center.Y);
    // The offset is cast before the centre is added, so for s32 it is truncated towards the
    // centre. About the origin, 90 degrees turns (1, 0) into (0, 1).
    X = static_cast<T>(x * c - y * s) + center.X;
    Y = static_cast<T>(x * s + y * c) + center.Y;
    return *this;
  }

  // d is the weight of this vector: 1 gives this one, 0 the other. From (0, 0) with other (10,
  // 20), d = 0.25 gives (7.5, 15).
  vector2d getInterpolated(const vector2d& other, f64 d) const {
    const f64 inv = 1.0 - d;
    return vector2d(static_cast<T>(other.X * inv + X * d), static_cast<T>(other.Y * inv + Y * d));
  }

  T X;
  T Y;
};

// The scalar is cast to T first, so 0.5 times an s32 vector multiplies by 0.
template <class S, class T>
inline vector2d<T> operator*(S scalar, const vector2d<T>& v) {
  return v * static_cast<T>(scalar);
}

using vector2df = vector2d<f32>;
using vector2di = vector2d<s32>;

}  // namespace orvane::core
