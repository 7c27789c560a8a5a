// Three-component vector: points, directions and Euler angles of the engine.
// The world is Z-up; angles are radians unless a name says degrees.
#pragma once

#include <cmath>
#include <type_traits>

#include "orvane/core/orvaneMath.h"
#include "tbx/core/assert.h"

namespace orvane::core {

template <class T>
class vector3d {
 public:
  constexpr vector3d() : X(0), Y(0), Z(0) {}
  constexpr vector3d(T x, T y, T z) : X(x), Y(y), Z(z) {}
  explicit constexpr vector3d(T n) : X(n), Y(n), Z(n) {}
  template <class U>
  explicit constexpr vector3d(const vector3d<U>& other)
      : X(static_cast<T>(other.X)), Y(static_cast<T>(other.Y)), Z(static_cast<T>(other.Z)) {}

  T getX() const { return X; }
  T getY() const { return Y; }
  T getZ() const { return Z; }
  void setX(T x) { X = x; }
  void setY(T y) { Y = y; }
  void setZ(T z) { Z = z; }
  vector3d& set(T x, T y, T z) {
    X = x;
    Y = y;
    Z = z;
    return *this;
  }
  vector3d& set(const vector3d& p) { return set(p.X, p.Y, p.Z); }

  // An index above 2 is reported and answers Z.
  T& operator[](u32 index) {
    TBX_ASSERT(index < 3);
    return index == 0 ? X : (index == 1 ? Y : Z);
  }
  const T& operator[](u32 index) const {
    TBX_ASSERT(index < 3);
    return index == 0 ? X : (index == 1 ? Y : Z);
  }
  // The components as a contiguous array.
  T* pointer() { return &X; }
  const T* pointer() const { return &X; }

  vector3d operator-() const { return vector3d(-X, -Y, -Z); }
  vector3d operator+(const vector3d& o) const { return vector3d(X + o.X, Y + o.Y, Z + o.Z); }
  vector3d& operator+=(const vector3d& o) {
    X += o.X;
    Y += o.Y;
    Z += o.Z;
    return *this;
  }
  vector3d operator+(T v) const { return vector3d(X + v, Y + v, Z + v); }
  vector3d operator-(const vector3d& o) const {
    vector3d result(*this);
    return result -= o;
  }
  vector3d& operator-=(const vector3d& o) {
    X -= o.X;
    Y -= o.Y;
    Z -= o.Z;
    return *this;
  }
  vector3d operator-(T v) const { return vector3d(X - v, Y - v, Z - v); }
  vector3d operator*(const vector3d& o) const { return vector3d(X * o.X, Y * o.Y, Z * o.Z); }
  vector3d& operator*=(const vector3d& o) {
    X *= o.X;
    Y *= o.Y;
    Z *= o.Z;
    return *this;
  }
  vector3d operator*(T v) const { return vector3d(X * v, Y * v, Z * v); }
  vector3d& operator*=(T v) {
    X *= v;
    Y *= v;
    Z *= v;
    return *this;
  }
  vector3d operator/(const vector3d& o) const { return vector3d(X / o.X, Y / o.Y, Z / o.Z); }
  vector3d& operator/=(const vector3d& o) {
    X /= o.X;
    Y /= o.Y;
    Z /= o.Z;
    return *this;
  }
  // Floats are multiplied by the reciprocal (0 gives infinities, unchecked).
  vector3d operator/(T v) const {
    vector3d result(*this);
    return result /= v;
  }
  vector3d& operator/=(T v) {
    if constexpr (std::is_floating_point_v<T>) {
      const T inverse = T(1) / v;
      X *= inverse;
      Y *= inverse;
      Z *= inverse;
    } else {
      X /= v;
      Y /= v;
      Z /= v;
    }
    return *this;
  }

  // Exact comparison: any NaN compares unequal.
  bool operator==(const vector3d& o) const { return X == o.X && Y == o.Y && Z == o.Z; }
  bool operator!=(const vector3d& o) const { return !(*this == o); }
  // Every component at most (at least) the other's.
  bool operator<=(const vector3d& o) const { return X <= o.X && Y <= o.Y && Z <= o.Z; }
  bool operator>=(const vector3d& o) const { return X >= o.X && Y >= o.Y && Z >= o.Z; }

  // Each coordinate of the other within [this - tolerance, this + tolerance].
  bool equals(const vector3d& o, T tolerance = static_cast<T>(ROUNDING_ERROR_f32)) const {
    return core::equals(X, o.X, tolerance) && core::equals(Y, o.Y, tolerance) &&
           core::equals(Z, o.Z, tolerance);
  }

  T dotProduct(const vector3d& o) const { return X * o.X + Y * o.Y + Z * o.Z; }
  T getLengthSQ() const { return X * X + Y * Y + Z * Z; }
  T getLength() const { return static_cast<T>(std::sqrt(static_cast<f64>(getLengthSQ()))); }
  T getDistanceFrom(const vector3d& o) const { return (*this - o).getLength(); }
  T getDistanceFromSQ(const vector3d& o) const { return (*this - o).getLengthSQ(); }

  vector3d crossProduct(const vector3d& p) const {
    return vector3d(Y * p.Z - Z * p.Y, Z * p.X - X * p.Z, X * p.Y - Y * p.X);
  }

  // A vector of squared length exactly 0 stays unchanged.
  vector3d& normalize() {
    const f32 lengthSQ = static_cast<f32>(getLengthSQ());
    if (lengthSQ == 0.0f) return *this;
    const f32 inverse = reciprocal_squareroot(lengthSQ);
    X = static_cast<T>(X * inverse);
    Y = static_cast<T>(Y * inverse);
    Z = static_cast<T>(Z * inverse);
    return *this;
  }

  // A zero vector stays zero.
  vector3d& setLength(T length) {
    normalize();
    return (*this *= length);
  }

  vector3d& invert() {
    X = -X;
    Y = -Y;
    Z = -Z;
    return *this;
  }

  // Rotation about the Z axis through a centre (in the XY plane); the angle
  // is converted in double precision, its sine and cosine taken in single
  // precision.
  void rotateAboutZ(f64 degrees, const vector3d& center = vector3d()) { rotatePair(X, Y, degrees, center.X, center.Y); }
  // The same in the YZ plane (about X) and in the XZ plane (about Y).
  void rotateAboutX(f64 degrees, const vector3d& center = vector3d()) { rotatePair(Y, Z, degrees, center.Y, center.Z); }
  void rotateAboutY(f64 degrees, const vector3d& center = vector3d()) { rotatePair(X, Z, degrees, center.X, center.Z); }

  // True when the point is no farther from either end than the ends are
  // from each other.
  bool liesBetween(const vector3d& begin, const vector3d& end) const {
    const T f = (end - begin).getLengthSQ();
    return getDistanceFromSQ(begin) <= f && getDistanceFromSQ(end) <= f;
  }

  // this * d + other * (1 - d).
  vector3d getInterpolated(const vector3d& other, f64 d) const {
    const f64 inv = 1.0 - d;
    return vector3d(static_cast<T>(other.X * inv + X * d), static_cast<T>(other.Y * inv + Y * d),
                    static_cast<T>(other.Z * inv + Z * d));
  }

  T X;
  T Y;
  T Z;

 private:
  // Turns (a, b) about (ca, cb) from a towards b.
  static void rotatePair(T& a, T& b, f64 degrees, T ca, T cb) {
    const f64 radians = degrees * DEGTORAD64;
    const f32 c = static_cast<f32>(std::cos(radians));
    const f32 s = static_cast<f32>(std::sin(radians));
    const T x = a - ca;
    const T y = b - cb;
    a = static_cast<T>(x * c - y * s) + ca;
    b = static_cast<T>(x * s + y * c) + cb;
  }
};

template <class S, class T>
inline vector3d<T> operator*(S scalar, const vector3d<T>& v) {
  return v * static_cast<T>(scalar);
}

using vector3df = vector3d<f32>;
using vector3di = vector3d<s32>;

static_assert(sizeof(vector3df) == 12, "vector3df is three contiguous floats");

}  // namespace orvane::core
