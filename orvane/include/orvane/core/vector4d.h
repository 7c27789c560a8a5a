// Four-component vector: homogeneous points and the four-value attributes.
#pragma once

#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"
#include "tbx/core/assert.h"

namespace orvane::core {

// Holds four values of one type and works on them component by component. W gets no special
// treatment: nothing here divides by it or normalises. The arithmetic operators return new
// vectors, while set, the non-const accessors and the public members change the object in place.
template <class T>
class vector4d {
 public:
  constexpr vector4d() : X(0), Y(0), Z(0), W(0) {}
  constexpr vector4d(T x, T y, T z, T w) : X(x), Y(y), Z(z), W(w) {}
  // Fills W as well: 0 gives (0, 0, 0, 0), not a point with W = 1.
  explicit constexpr vector4d(T n) : X(n), Y(n), Z(n), W(n) {}
  constexpr vector4d(const vector3d<T>& v, T w) : X(v.X), Y(v.Y), Z(v.Z), W(w) {}
  // Explicit because the cast can lose data: 2.7f becomes 2 in a vector4di.
  template <class U>
  explicit constexpr vector4d(const vector4d<U>& other)
      : X(static_cast<T>(other.X)),
        Y(static_cast<T>(other.Y)),
        Z(static_cast<T>(other.Z)),
        W(static_cast<T>(other.W)) {}

  vector4d& set(T x, T y, T z, T w) {
    X = x;
    Y = y;
    Z = z;
    W = w;
    return *this;
  }

  // An index above 3 is reported and answers W.
  T& operator[](u32 index) {
    TBX_ASSERT(index < 4);
    return index == 0 ? X : (index == 1 ? Y : (index == 2 ? Z : W));
  }
  const T& operator[](u32 index) const {
    TBX_ASSERT(index < 4);
    return index == 0 ? X : (index == 1 ? Y : (index == 2 ? Z : W));
  }
  // Element order seen through this pointer is the members' declaration order, so X must stay
  // first.
  T* pointer() { return &X; }
  const T* pointer() const { return &X; }

  vector4d operator+(const vector4d& o) const { return vector4d(X + o.X, Y + o.Y, Z + o.Z, W + o.W); }
  vector4d operator-(const vector4d& o) const { return vector4d(X - o.X, Y - o.Y, Z - o.Z, W - o.W); }
  vector4d operator*(T v) const { return vector4d(X * v, Y * v, Z * v, W * v); }
  vector4d operator-() const { return vector4d(-X, -Y, -Z, -W); }

  // Exact comparison without tolerance; a NaN component makes a vector unequal to itself.
  bool operator==(const vector4d& o) const { return X == o.X && Y == o.Y && Z == o.Z && W == o.W; }
  bool operator!=(const vector4d& o) const { return !(*this == o); }

  // Includes W: (1, 2, 3, 1) with itself gives 15, not 14.
  T dotProduct(const vector4d& o) const { return X * o.X + Y * o.Y + Z * o.Z + W * o.W; }
  // Drops W undivided: (2, 4, 6, 2) gives (2, 4, 6).
  vector3d<T> getXYZ() const { return vector3d<T>(X, Y, Z); }

  T X;
  T Y;
  T Z;
  T W;
};

using vector4df = vector4d<f32>;
using vector4di = vector4d<s32>;

}  // namespace orvane::core
