// The engine's 4x4 float matrix: sixteen floats M[0..15] and nothing else
// (64 bytes, so arrays of matrices can be read from files in place).
//
// Convention: element k is row k / 4, column k % 4, and points are row vectors
// (p' = p x M); M[12], M[13], M[14] hold the translation and M[0], M[5],
// M[10] the scale. Read the other way, M[4c + r] is row r of column c of the
// column-vector matrix: the memory is the same. A x B applied to a point runs
// B first, then A.
#pragma once

#include <cmath>
#include <cstring>

#include "orvane/core/aabbox3d.h"
#include "orvane/core/orvaneMath.h"
#include "orvane/core/plane3d.h"
#include "orvane/core/vector3d.h"
#include "orvane/core/vector4d.h"
#include "tbx/core/assert.h"

namespace orvane::core {

// How a matrix constructor fills the new matrix. Signed, so that any int
// (also -1, which makes the identity) is a value of the type.
enum eConstructor : s32 {
  EM4CONST_NOTHING = 0,
  EM4CONST_COPY,
  EM4CONST_IDENTITY,
  EM4CONST_TRANSPOSED,
  EM4CONST_INVERSE,
  EM4CONST_INVERSE_TRANSPOSED,
  EM4CONST_ZERO,
};

class matrix4 {
 public:
  // EM4CONST_NOTHING and EM4CONST_COPY leave the elements unset (the caller
  // fills them), EM4CONST_ZERO zeroes them, any other value makes the identity.
  matrix4(eConstructor constructor = EM4CONST_IDENTITY) {
    switch (constructor) {
      case EM4CONST_NOTHING:
      case EM4CONST_COPY:
        break;
      case EM4CONST_ZERO:
        makeZero();
        break;
      default:
        makeIdentity();
        break;
    }
  }

  // A singular source gives all zeros for the inverse forms.
  matrix4(const matrix4& other, eConstructor constructor) {
    switch (constructor) {
      case EM4CONST_NOTHING:
        break;
      case EM4CONST_COPY:
        *this = other;
        break;
      case EM4CONST_IDENTITY:
        makeIdentity();
        break;
      case EM4CONST_TRANSPOSED:
        other.getTransposed(*this);
        break;
      case EM4CONST_INVERSE:
        if (!other.getInverse(*this)) makeZero();
        break;
      case EM4CONST_INVERSE_TRANSPOSED:
        if (!other.getInverse(*this)) {
          makeZero();
        } else {
          *this = getTransposed();
        }
        break;
      case EM4CONST_ZERO:
        makeZero();
        break;
    }
  }

  explicit matrix4(const f32* data) { setM(data); }

  matrix4(const matrix4& other) = default;
  matrix4& operator=(const matrix4& other) = default;

  f32& operator[](u32 index) { return M[index]; }
  const f32& operator[](u32 index) const { return M[index]; }
  // Element (row, column) = M[row * 4 + column].
  f32& operator()(s32 row, s32 column) { return M[row * 4 + column]; }
  const f32& operator()(s32 row, s32 column) const { return M[row * 4 + column]; }

  f32* pointer() { return M; }
  const f32* pointer() const { return M; }

  matrix4& setM(const f32* data) {
    std::memcpy(M, data, sizeof(M));
    return *this;
  }

  bool operator==(const matrix4& other) const {
    for (s32 i = 0; i < 16; ++i)
      if (M[i] != other.M[i]) return false;
    return true;
  }
  bool operator!=(const matrix4& other) const { return !(*this == other); }

  matrix4& makeIdentity() {
    makeZero();
    M[0] = M[5] = M[10] = M[15] = 1.0f;
    return *this;
  }
  matrix4& makeZero() {
    for (f32& m : M) m = 0.0f;
    return *this;
  }
  bool isIdentity() const {
    for (s32 r = 0; r < 4; ++r)
      for (s32 c = 0; c < 4; ++c)
        if (M[r * 4 + c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
  }

  // The identity flag of the original engine was never consulted; these keep
  // its interface without a field, so no operation takes an identity shortcut.
  bool getDefinitelyIdentityMatrix() const { return false; }
  void setDefinitelyIdentityMatrix(bool) {}

  // (A x B)[4c + r] = sum over k of A[4k + r] x B[4c + k].
  matrix4 operator*(const matrix4& other) const {
    matrix4 result(EM4CONST_NOTHING);
    result.setbyproduct(*this, other);
    return result;
  }
  matrix4& operator*=(const matrix4& other) {
    const matrix4 copy(*this);
    return setbyproduct(copy, other);
  }
  // this = a x b; neither may be this matrix.
  matrix4& setbyproduct(const matrix4& a, const matrix4& b) {
    const f32* m1 = a.M;
    const f32* m2 = b.M;
    for (s32 c = 0; c < 4; ++c)
      for (s32 r = 0; r < 4; ++r)
        M[4 * c + r] = m1[r] * m2[4 * c] + m1[4 + r] * m2[4 * c + 1] + m1[8 + r] * m2[4 * c + 2] +
                       m1[12 + r] * m2[4 * c + 3];
    return *this;
  }

  matrix4 operator+(const matrix4& other) const {
    matrix4 result(EM4CONST_NOTHING);
    for (s32 i = 0; i < 16; ++i) result.M[i] = M[i] + other.M[i];
    return result;
  }
  matrix4 operator-(const matrix4& other) const {
    matrix4 result(EM4CONST_NOTHING);
    for (s32 i = 0; i < 16; ++i) result.M[i] = M[i] - other.M[i];
    return result;
  }
  matrix4 operator*(f32 scalar) const {
    matrix4 result(EM4CONST_NOTHING);
    for (s32 i = 0; i < 16; ++i) result.M[i] = M[i] * scalar;
    return result;
  }

  vector3df getTranslation() const { return vector3df(M[12], M[13], M[14]); }
  matrix4& setTranslation(const vector3df& translation) {
    M[12] = translation.X;
    M[13] = translation.Y;
    M[14] = translation.Z;
    return *this;
  }
  matrix4& setInverseTranslation(const vector3df& translation) { return setTranslation(-translation); }

  // Sets the diagonal scale elements; the others are kept.
  matrix4& setScale(const vector3df& scale) {
    M[0] = scale.X;
    M[5] = scale.Y;
    M[10] = scale.Z;
    return *this;
  }
  matrix4& setScale(f32 scale) { return setScale(vector3df(scale)); }
  // The lengths of the first three rows.
  vector3df getScale() const {
    return vector3df(std::sqrt(M[0] * M[0] + M[1] * M[1] + M[2] * M[2]),
                     std::sqrt(M[4] * M[4] + M[5] * M[5] + M[6] * M[6]),
                     std::sqrt(M[8] * M[8] + M[9] * M[9] + M[10] * M[10]));
  }
  // Multiplies the first three elements of each row by x, y and z (this x a scale matrix).
  matrix4& postScale(const vector3df& scale) {
    for (s32 r = 0; r < 4; ++r) {
      M[r * 4 + 0] *= scale.X;
      M[r * 4 + 1] *= scale.Y;
      M[r * 4 + 2] *= scale.Z;
    }
    return *this;
  }

  // Elements 4i, 4i + 1, 4i + 2: the image of local axis i.
  vector3df getRow(u32 i) const { return vector3df(M[4 * i], M[4 * i + 1], M[4 * i + 2]); }
  matrix4& setRow(u32 i, const vector3df& v) {
    M[4 * i] = v.X;
    M[4 * i + 1] = v.Y;
    M[4 * i + 2] = v.Z;
    return *this;
  }
  // M[i], M[4 + i], M[8 + i] = v; the other elements stay.
  matrix4& setColumn3(u32 i, const vector3df& v) {
    M[i] = v.X;
    M[4 + i] = v.Y;
    M[8 + i] = v.Z;
    return *this;
  }
  vector3df getColumn3(u32 i) const { return vector3df(M[i], M[4 + i], M[8 + i]); }

  // Sets the rotation part from Euler angles (X, Y, Z) in radians; the other
  // elements stay.
  matrix4& setRotationRadians(const vector3df& rotation) {
    const f64 cr = std::cos(rotation.X);
    const f64 sr = std::sin(rotation.X);
    const f64 cp = std::cos(rotation.Y);
    const f64 sp = std::sin(rotation.Y);
    const f64 cy = std::cos(rotation.Z);
    const f64 sy = std::sin(rotation.Z);
    M[0] = static_cast<f32>(cp * cy);
    M[1] = static_cast<f32>(cp * sy);
    M[2] = static_cast<f32>(-sp);
    const f64 srsp = sr * sp;
    const f64 crsp = cr * sp;
    M[4] = static_cast<f32>(srsp * cy - cr * sy);
    M[5] = static_cast<f32>(srsp * sy + cr * cy);
    M[6] = static_cast<f32>(sr * cp);
    M[8] = static_cast<f32>(crsp * cy + sr * sy);
    M[9] = static_cast<f32>(crsp * sy - sr * cy);
    M[10] = static_cast<f32>(cr * cp);
    return *this;
  }
  matrix4& setRotationDegrees(const vector3df& rotation) { return setRotationRadians(rotation * DEGTORAD); }

  // The Euler angles (X, Y, Z) in degrees of the rotation part, each in
  // [0, 360); near gimbal lock (|cos Y| <= 1e-8) Z is 0.
  vector3df getRotationDegrees() const {
    const f64 y = -std::asin(clamp(static_cast<f64>(M[2]), -1.0, 1.0));
    const f64 c = std::cos(y);
    f64 x;
    f64 z;
    if (std::fabs(c) > ROUNDING_ERROR_f64) {
      const f64 invC = 1.0 / c;
      x = std::atan2(M[6] * invC, M[10] * invC);
      z = std::atan2(M[1] * invC, M[0] * invC);
    } else {
      x = std::atan2(-static_cast<f64>(M[9]), static_cast<f64>(M[5]));
      z = 0.0;
    }
    f64 degrees[3] = {x * RADTODEG64, y * RADTODEG64, z * RADTODEG64};
    for (f64& d : degrees)
      if (d < 0.0) d += 360.0;
    return vector3df(static_cast<f32>(degrees[0]), static_cast<f32>(degrees[1]),
                     static_cast<f32>(degrees[2]));
  }

  // A point: rotation and scale rows, then the translation; no perspective division.
  void transformVect(vector3df& vect) const {
    const f32 x = vect.X * M[0] + vect.Y * M[4] + vect.Z * M[8] + M[12];
    const f32 y = vect.X * M[1] + vect.Y * M[5] + vect.Z * M[9] + M[13];
    const f32 z = vect.X * M[2] + vect.Y * M[6] + vect.Z * M[10] + M[14];
    vect.set(x, y, z);
  }
  void transformVect(vector3df& out, const vector3df& in) const {
    out = in;
    transformVect(out);
  }
  // A four-component row: component i becomes x M[i] + y M[i+4] + z M[i+8] + w M[i+12].
  void transformVect(vector4df& vect) const {
    const vector4df v = vect;
    for (u32 i = 0; i < 4; ++i) vect[i] = v.X * M[i] + v.Y * M[i + 4] + v.Z * M[i + 8] + v.W * M[i + 12];
  }
  // A point as (x, y, z, 1) into four floats.
  void transformVect(f32* out, const vector3df& in) const {
    for (u32 i = 0; i < 4; ++i) out[i] = in.X * M[i] + in.Y * M[i + 4] + in.Z * M[i + 8] + M[i + 12];
  }

  // A direction: the rotation and scale part only.
  void rotateVect(vector3df& vect) const {
    const vector3df v = vect;
    vect.X = v.X * M[0] + v.Y * M[4] + v.Z * M[8];
    vect.Y = v.X * M[1] + v.Y * M[5] + v.Z * M[9];
    vect.Z = v.X * M[2] + v.Y * M[6] + v.Z * M[10];
  }
  void rotateVect(vector3df& out, const vector3df& in) const {
    out = in;
    rotateVect(out);
  }
  // The transposed rotation: undoes a pure rotation.
  void inverseRotateVect(vector3df& vect) const {
    const vector3df v = vect;
    vect.X = v.X * M[0] + v.Y * M[1] + v.Z * M[2];
    vect.Y = v.X * M[4] + v.Y * M[5] + v.Z * M[6];
    vect.Z = v.X * M[8] + v.Y * M[9] + v.Z * M[10];
  }
  void translateVect(vector3df& vect) const {
    vect.X += M[12];
    vect.Y += M[13];
    vect.Z += M[14];
  }

  // Replaces a box by the exact axis-aligned bounds of the transformed box.
  void transformBoxEx(aabbox3df& box) const {
    const f32 minIn[3] = {box.MinCorner.X, box.MinCorner.Y, box.MinCorner.Z};
    const f32 maxIn[3] = {box.MaxCorner.X, box.MaxCorner.Y, box.MaxCorner.Z};
    f32 minOut[3] = {M[12], M[13], M[14]};
    f32 maxOut[3] = {M[12], M[13], M[14]};
    for (u32 i = 0; i < 3; ++i) {
      for (u32 j = 0; j < 3; ++j) {
        const f32 a = M[j * 4 + i] * minIn[j];
        const f32 b = M[j * 4 + i] * maxIn[j];
        if (a < b) {
          minOut[i] += a;
          maxOut[i] += b;
        } else {
          minOut[i] += b;
          maxOut[i] += a;
        }
      }
    }
    box.MinCorner.set(minOut[0], minOut[1], minOut[2]);
    box.MaxCorner.set(maxOut[0], maxOut[1], maxOut[2]);
  }

  // The inverse into another matrix, from 2x2 minors in double precision.
  // False, leaving the target untouched, when |determinant| <= 1e-8.
  bool getInverse(matrix4& out) const {
    const f64 m[16] = {M[0], M[1], M[2],  M[3],  M[4],  M[5],  M[6],  M[7],
                       M[8], M[9], M[10], M[11], M[12], M[13], M[14], M[15]};
    const f64 d = (m[0] * m[5] - m[1] * m[4]) * (m[10] * m[15] - m[11] * m[14]) -
                  (m[0] * m[6] - m[2] * m[4]) * (m[9] * m[15] - m[11] * m[13]) +
                  (m[0] * m[7] - m[3] * m[4]) * (m[9] * m[14] - m[10] * m[13]) +
                  (m[1] * m[6] - m[2] * m[5]) * (m[8] * m[15] - m[11] * m[12]) -
                  (m[1] * m[7] - m[3] * m[5]) * (m[8] * m[14] - m[10] * m[12]) +
                  (m[2] * m[7] - m[3] * m[6]) * (m[8] * m[13] - m[9] * m[12]);
    if (iszero(d, ROUNDING_ERROR_f64)) return false;
    const f64 inv = 1.0 / d;
    f64 r[16];
    r[0] = inv * (m[5] * (m[10] * m[15] - m[11] * m[14]) + m[6] * (m[11] * m[13] - m[9] * m[15]) +
                  m[7] * (m[9] * m[14] - m[10] * m[13]));
    r[1] = inv * (m[9] * (m[2] * m[15] - m[3] * m[14]) + m[10] * (m[3] * m[13] - m[1] * m[15]) +
                  m[11] * (m[1] * m[14] - m[2] * m[13]));
    r[2] = inv * (m[13] * (m[2] * m[7] - m[3] * m[6]) + m[14] * (m[3] * m[5] - m[1] * m[7]) +
                  m[15] * (m[1] * m[6] - m[2] * m[5]));
    r[3] = inv * (m[1] * (m[7] * m[10] - m[6] * m[11]) + m[2] * (m[5] * m[11] - m[7] * m[9]) +
                  m[3] * (m[6] * m[9] - m[5] * m[10]));
    r[4] = inv * (m[6] * (m[8] * m[15] - m[11] * m[12]) + m[7] * (m[10] * m[12] - m[8] * m[14]) +
                  m[4] * (m[11] * m[14] - m[10] * m[15]));
    r[5] = inv * (m[10] * (m[0] * m[15] - m[3] * m[12]) + m[11] * (m[2] * m[12] - m[0] * m[14]) +
                  m[8] * (m[3] * m[14] - m[2] * m[15]));
    r[6] = inv * (m[14] * (m[0] * m[7] - m[3] * m[4]) + m[15] * (m[2] * m[4] - m[0] * m[6]) +
                  m[12] * (m[3] * m[6] - m[2] * m[7]));
    r[7] = inv * (m[2] * (m[7] * m[8] - m[4] * m[11]) + m[3] * (m[4] * m[10] - m[6] * m[8]) +
                  m[0] * (m[6] * m[11] - m[7] * m[10]));
    r[8] = inv * (m[7] * (m[8] * m[13] - m[9] * m[12]) + m[4] * (m[9] * m[15] - m[11] * m[13]) +
                  m[5] * (m[11] * m[12] - m[8] * m[15]));
    r[9] = inv * (m[11] * (m[0] * m[13] - m[1] * m[12]) + m[8] * (m[1] * m[15] - m[3] * m[13]) +
                  m[9] * (m[3] * m[12] - m[0] * m[15]));
    r[10] = inv * (m[15] * (m[0] * m[5] - m[1] * m[4]) + m[12] * (m[1] * m[7] - m[3] * m[5]) +
                   m[13] * (m[3] * m[4] - m[0] * m[7]));
    r[11] = inv * (m[3] * (m[5] * m[8] - m[4] * m[9]) + m[0] * (m[7] * m[9] - m[5] * m[11]) +
                   m[1] * (m[4] * m[11] - m[7] * m[8]));
    r[12] = inv * (m[4] * (m[10] * m[13] - m[9] * m[14]) + m[5] * (m[8] * m[14] - m[10] * m[12]) +
                   m[6] * (m[9] * m[12] - m[8] * m[13]));
    r[13] = inv * (m[8] * (m[2] * m[13] - m[1] * m[14]) + m[9] * (m[0] * m[14] - m[2] * m[12]) +
                   m[10] * (m[1] * m[12] - m[0] * m[13]));
    r[14] = inv * (m[12] * (m[2] * m[5] - m[1] * m[6]) + m[13] * (m[0] * m[6] - m[2] * m[4]) +
                   m[14] * (m[1] * m[4] - m[0] * m[5]));
    r[15] = inv * (m[0] * (m[5] * m[10] - m[6] * m[9]) + m[1] * (m[6] * m[8] - m[4] * m[10]) +
                   m[2] * (m[4] * m[9] - m[5] * m[8]));
    for (s32 i = 0; i < 16; ++i) out.M[i] = static_cast<f32>(r[i]);
    return true;
  }

  // In place; a singular matrix is left as it was and false answered.
  bool makeInverse() {
    matrix4 temp(EM4CONST_NOTHING);
    if (!getInverse(temp)) return false;
    *this = temp;
    return true;
  }

  matrix4 getTransposed() const {
    matrix4 t(EM4CONST_NOTHING);
    getTransposed(t);
    return t;
  }
  void getTransposed(matrix4& out) const {
    const matrix4 source(*this);  // out may be this matrix
    for (s32 r = 0; r < 4; ++r)
      for (s32 c = 0; c < 4; ++c) out.M[c * 4 + r] = source.M[r * 4 + c];
  }

  // Carries a plane through the matrix.
  void transformPlane(plane3df& plane) const {
    vector3df member;
    transformVect(member, plane.getMemberPoint());
    matrix4 transposedInverse(*this, EM4CONST_INVERSE);
    transposedInverse = transposedInverse.getTransposed();
    vector3df normal = plane.Normal;
    transposedInverse.transformVect(normal);
    plane.setPlane(member, normal);
  }

  // The orthographic projection for the given volume: diagonal 2/(r - l),
  // 2/(t - b), 2/(n - f); last row -(r + l)/(r - l), -(t + b)/(t - b),
  // (n + f)/(n - f), 1.
  matrix4& buildProjectionMatrixOrtho(f32 left, f32 right, f32 bottom, f32 top, f32 zNear, f32 zFar) {
    makeZero();
    M[0] = 2.0f / (right - left);
    M[5] = 2.0f / (top - bottom);
    M[10] = 2.0f / (zNear - zFar);
    M[12] = -(right + left) / (right - left);
    M[13] = -(top + bottom) / (top - bottom);
    M[14] = (zNear + zFar) / (zNear - zFar);
    M[15] = 1.0f;
    return *this;
  }

  f32 M[16];
};

static_assert(sizeof(matrix4) == 64, "matrix4 is sixteen floats");

inline matrix4 operator*(f32 scalar, const matrix4& m) { return m * scalar; }

// The orthographic projection of a volume (see buildProjectionMatrixOrtho).
inline matrix4 makeOrthographicProjection(f32 left, f32 right, f32 bottom, f32 top, f32 zNear, f32 zFar) {
  matrix4 m(EM4CONST_NOTHING);
  return m.buildProjectionMatrixOrtho(left, right, bottom, top, zNear, zFar);
}

// The view matrix of an eye looking at a target: its z axis points from the
// target to the eye. An up direction parallel to the view is not guarded
// against (the result then has a zero rotation part).
inline matrix4 makeLookAtViewMatrix(const vector3df& eye, const vector3df& target, const vector3df& up) {
  vector3df z = eye - target;
  z.normalize();
  vector3df x = up.crossProduct(z);
  x.normalize();
  const vector3df y = z.crossProduct(x);
  matrix4 m(EM4CONST_NOTHING);
  m.setColumn3(0, x);
  m.setColumn3(1, y);
  m.setColumn3(2, z);
  m[12] = -x.dotProduct(eye);
  m[13] = -y.dotProduct(eye);
  m[14] = -z.dotProduct(eye);
  m[3] = 0.0f;
  m[7] = 0.0f;
  m[11] = 0.0f;
  m[15] = 1.0f;
  return m;
}

// 2x2 and 3x3 float matrices of the attribute kinds: element i is the i-th
// float in memory order; the identity by default.
struct matrix2 {
  matrix2() : M{1.0f, 0.0f, 0.0f, 1.0f} {}
  f32& operator[](u32 i) { return M[i]; }
  const f32& operator[](u32 i) const { return M[i]; }
  bool operator==(const matrix2& o) const {
    return M[0] == o.M[0] && M[1] == o.M[1] && M[2] == o.M[2] && M[3] == o.M[3];
  }
  f32 M[4];
};

struct matrix3 {
  matrix3() : M{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f} {}
  f32& operator[](u32 i) { return M[i]; }
  const f32& operator[](u32 i) const { return M[i]; }
  bool operator==(const matrix3& o) const {
    for (u32 i = 0; i < 9; ++i)
      if (M[i] != o.M[i]) return false;
    return true;
  }
  f32 M[9];
};

// Rows 0 to 2 keep their three elements with 0 as the fourth; row 3 is 0, 0, 0, 1.
inline matrix4 widenMatrix3(const matrix3& m) {
  matrix4 result(EM4CONST_NOTHING);
  for (u32 r = 0; r < 3; ++r) {
    for (u32 c = 0; c < 3; ++c) result.M[r * 4 + c] = m.M[r * 3 + c];
    result.M[r * 4 + 3] = 0.0f;
  }
  result.M[12] = result.M[13] = result.M[14] = 0.0f;
  result.M[15] = 1.0f;
  return result;
}

}  // namespace orvane::core
