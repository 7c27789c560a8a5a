// Rotation quaternion (X, Y, Z, W), (X, Y, Z) the vector part. getMatrix and
// the assignment from a matrix4 are inverse to each other for rotations.
#pragma once

#include <cmath>

#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneMath.h"
#include "orvane/core/vector3d.h"

namespace orvane::core {

class quaternion {
 public:
  constexpr quaternion() : X(0.0f), Y(0.0f), Z(0.0f), W(1.0f) {}
  constexpr quaternion(f32 x, f32 y, f32 z, f32 w) : X(x), Y(y), Z(z), W(w) {}
  // From Euler angles in radians.
  quaternion(f32 x, f32 y, f32 z) { set(x, y, z); }
  explicit quaternion(const vector3df& euler) { set(euler.X, euler.Y, euler.Z); }
  explicit quaternion(const matrix4& m) { *this = m; }

  f32 getX() const { return X; }
  f32 getY() const { return Y; }
  f32 getZ() const { return Z; }
  f32 getW() const { return W; }

  bool operator==(const quaternion& o) const { return X == o.X && Y == o.Y && Z == o.Z && W == o.W; }
  bool operator!=(const quaternion& o) const { return !(*this == o); }

  quaternion& set(f32 x, f32 y, f32 z, f32 w) {
    X = x;
    Y = y;
    Z = z;
    W = w;
    return *this;
  }

  // From Euler angles in radians, normalised.
  quaternion& set(f32 x, f32 y, f32 z) {
    const f64 sx = std::sin(x * 0.5);
    const f64 cx = std::cos(x * 0.5);
    const f64 sy = std::sin(y * 0.5);
    const f64 cy = std::cos(y * 0.5);
    const f64 sz = std::sin(z * 0.5);
    const f64 cz = std::cos(z * 0.5);
    const f64 cycz = cy * cz;
    const f64 sycz = sy * cz;
    const f64 cysz = cy * sz;
    const f64 sysz = sy * sz;
    X = static_cast<f32>(sx * cycz - cx * sysz);
    Y = static_cast<f32>(cx * sycz + sx * cysz);
    Z = static_cast<f32>(cx * cysz - sx * sycz);
    W = static_cast<f32>(cx * cycz + sx * sysz);
    return normalize();
  }
  quaternion& set(const vector3df& euler) { return set(euler.X, euler.Y, euler.Z); }

  // The rotation part of a matrix: the largest of the trace and the diagonal
  // elements picks the stable formula; the result is conjugated to match
  // getMatrix and normalised. Single precision throughout.
  quaternion& operator=(const matrix4& m) {
    const f32 diag = m(0, 0) + m(1, 1) + m(2, 2);
    if (diag > 0.0f) {
      const f32 scale = std::sqrt(diag + 1.0f);
      const f32 f = 0.5f / scale;
      X = (m(2, 1) - m(1, 2)) * f;
      Y = (m(0, 2) - m(2, 0)) * f;
      Z = (m(1, 0) - m(0, 1)) * f;
      W = scale * 0.5f;
    } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
      const f32 scale = std::sqrt(1.0f + m(0, 0) - m(1, 1) - m(2, 2));
      const f32 f = 0.5f / scale;
      X = scale * 0.5f;
      Y = (m(0, 1) + m(1, 0)) * f;
      Z = (m(2, 0) + m(0, 2)) * f;
      W = (m(2, 1) - m(1, 2)) * f;
    } else if (m(1, 1) > m(2, 2)) {
      const f32 scale = std::sqrt(1.0f + m(1, 1) - m(0, 0) - m(2, 2));
      const f32 f = 0.5f / scale;
      X = (m(0, 1) + m(1, 0)) * f;
      Y = scale * 0.5f;
      Z = (m(1, 2) + m(2, 1)) * f;
      W = (m(0, 2) - m(2, 0)) * f;
    } else {
      const f32 scale = std::sqrt(1.0f + m(2, 2) - m(0, 0) - m(1, 1));
      const f32 f = 0.5f / scale;
      X = (m(0, 2) + m(2, 0)) * f;
      Y = (m(1, 2) + m(2, 1)) * f;
      Z = scale * 0.5f;
      W = (m(1, 0) - m(0, 1)) * f;
    }
    X = -X;
    Y = -Y;
    Z = -Z;
    return normalize();
  }

  // Hamilton product, this x other.
  quaternion operator*(const quaternion& o) const {
    return quaternion(W * o.X + X * o.W + Y * o.Z - Z * o.Y, W * o.Y + Y * o.W + Z * o.X - X * o.Z,
                      W * o.Z + Z * o.W + X * o.Y - Y * o.X, W * o.W - X * o.X - Y * o.Y - Z * o.Z);
  }
  quaternion& operator*=(const quaternion& o) { return (*this = *this * o); }

  quaternion operator*(f32 s) const { return quaternion(X * s, Y * s, Z * s, W * s); }
  quaternion& operator*=(f32 s) {
    X *= s;
    Y *= s;
    Z *= s;
    W *= s;
    return *this;
  }
  quaternion operator+(const quaternion& o) const { return quaternion(X + o.X, Y + o.Y, Z + o.Z, W + o.W); }
  quaternion operator-() const { return quaternion(-X, -Y, -Z, -W); }

  // The vector rotated by this quaternion: v + 2W (q x v) + 2 (q x (q x v)).
  vector3df operator*(const vector3df& v) const {
    const vector3df q(X, Y, Z);
    vector3df uv = q.crossProduct(v);
    vector3df uuv = q.crossProduct(uv);
    uv *= 2.0f * W;
    uuv *= 2.0f;
    return v + uv + uuv;
  }
  vector3df rotateVector(const vector3df& v) const { return *this * v; }

  f32 dotProduct(const quaternion& o) const { return X * o.X + Y * o.Y + Z * o.Z + W * o.W; }

  // Scaled by 1 / length unless the squared length is 0.
  quaternion& normalize() {
    const f32 n = X * X + Y * Y + Z * Z + W * W;
    if (n == 0.0f) return *this;
    return (*this *= reciprocal_squareroot(n));
  }

  quaternion& makeIdentity() { return set(0.0f, 0.0f, 0.0f, 1.0f); }
  bool isIdentity() const { return X == 0.0f && Y == 0.0f && Z == 0.0f && W == 1.0f; }

  // The conjugate: the inverse of a unit quaternion.
  quaternion& makeInverse() {
    X = -X;
    Y = -Y;
    Z = -Z;
    return *this;
  }
  quaternion getConjugate() const { return quaternion(-X, -Y, -Z, W); }

  // The axis is used as given, not normalised.
  quaternion& fromAngleAxis(f32 angle, const vector3df& axis) {
    const f32 half = 0.5f * angle;
    const f32 s = std::sin(half);
    W = std::cos(half);
    X = s * axis.X;
    Y = s * axis.Y;
    Z = s * axis.Z;
    return *this;
  }

  // Angle in radians and unit axis; a degenerate quaternion (vector part of
  // length <= 1e-6, or |W| > 1) gives angle 0 about (0, 1, 0).
  void toAngleAxis(f32& angle, vector3df& axis) const {
    const f32 length = std::sqrt(X * X + Y * Y + Z * Z);
    if (length <= ROUNDING_ERROR_f32 || W > 1.0f || W < -1.0f) {
      angle = 0.0f;
      axis.set(0.0f, 1.0f, 0.0f);
      return;
    }
    const f32 inverse = 1.0f / length;
    angle = 2.0f * std::acos(W);
    axis.set(X * inverse, Y * inverse, Z * inverse);
  }

  // The rotation about the same axis with its angle times the factor.
  quaternion scaleAngle(f32 factor) const {
    f32 angle;
    vector3df axis;
    toAngleAxis(angle, axis);
    const f32 half = (angle * factor) * 0.5f;
    const f32 s = std::sin(half);
    return quaternion(axis.X * s, axis.Y * s, axis.Z * s, std::cos(half));
  }

  // The equivalent rotation whose W is not negative.
  quaternion& makeWPositive() {
    if (W >= 0.0f) return *this;
    const f32 b = 1.0f - W * W;
    if (std::fabs(b) <= ROUNDING_ERROR_f32) return makeIdentity();
    const f32 theta = std::acos(W) - PI;
    const f32 k = std::sin(theta) / std::sqrt(b);
    return set(k * X, k * Y, k * Z, std::cos(theta));
  }

  // The rotation turning one direction into another.
  quaternion& rotationFromTo(vector3df from, vector3df to) {
    from.normalize();
    to.normalize();
    const f32 d = from.dotProduct(to);
    if (d >= 1.0f - ROUNDING_ERROR_f32) return makeIdentity();
    if (d <= -1.0f + ROUNDING_ERROR_f32) {
      vector3df axis = vector3df(1.0f, 0.0f, 0.0f).crossProduct(from);
      if (iszero(axis.getLength())) axis = vector3df(0.0f, 1.0f, 0.0f).crossProduct(from);
      axis.normalize();
      return fromAngleAxis(PI, axis);
    }
    const f32 s = std::sqrt((1.0f + d) * 2.0f);
    const f32 invs = 1.0f / s;
    const vector3df c = from.crossProduct(to) * invs;
    return set(c.X, c.Y, c.Z, s * 0.5f);
  }

  // Spherical interpolation from q1 (t = 0) to q2 (t = 1) along the shorter
  // arc; nearly equal rotations are blended linearly and normalised.
  static quaternion slerp(quaternion q1, const quaternion& q2, f32 t) {
    f32 angle = q1.dotProduct(q2);
    if (angle < 0.0f) {
      q1 *= -1.0f;
      angle = -angle;
    }
    if (1.0f - angle < 0.05f) {
      quaternion result = q1 * (1.0f - t) + q2 * t;
      return result.normalize();
    }
    const f32 theta = std::acos(angle);
    const f32 invSin = 1.0f / std::sin(theta);
    const f32 scale = std::sin(theta * (1.0f - t)) * invSin;
    const f32 invScale = std::sin(theta * t) * invSin;
    return q1 * scale + q2 * invScale;
  }

  // The rotation matrix of a unit quaternion.
  matrix4 getMatrix() const {
    matrix4 m(EM4CONST_NOTHING);
    getMatrix(m);
    return m;
  }
  void getMatrix(matrix4& m) const {
    m[0] = 1.0f - 2.0f * Y * Y - 2.0f * Z * Z;
    m[1] = 2.0f * X * Y + 2.0f * Z * W;
    m[2] = 2.0f * X * Z - 2.0f * Y * W;
    m[3] = 0.0f;
    m[4] = 2.0f * X * Y - 2.0f * Z * W;
    m[5] = 1.0f - 2.0f * X * X - 2.0f * Z * Z;
    m[6] = 2.0f * Z * Y + 2.0f * X * W;
    m[7] = 0.0f;
    m[8] = 2.0f * X * Z + 2.0f * Y * W;
    m[9] = 2.0f * Z * Y - 2.0f * X * W;
    m[10] = 1.0f - 2.0f * X * X - 2.0f * Y * Y;
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
  }

  // Euler angles in degrees of the rotation.
  vector3df getRotationDegrees() const { return getMatrix().getRotationDegrees(); }

  f32 X;
  f32 Y;
  f32 Z;
  f32 W;
};

}  // namespace orvane::core
