// Constants and small numeric helpers of the engine's math layer: angle
// conversions, tolerance tests, clamps and single-precision trigonometry.
#pragma once

#include <cfloat>
#include <cmath>

#include "orvane/core/orvaneTypes.h"

namespace orvane::core {

// Two values of pi on purpose: the double one for conversions done in double
// precision, the float one for those done in single precision.
constexpr f64 PI64 = 3.141592653589793;
constexpr f32 PI = 3.1415927f;
constexpr f64 DEGTORAD64 = PI64 / 180.0;
constexpr f64 RADTODEG64 = 180.0 / PI64;
constexpr f32 DEGTORAD = PI / 180.0f;
constexpr f32 RADTODEG = 180.0f / PI;

constexpr f32 ROUNDING_ERROR_f32 = 0.000001f;
constexpr f64 ROUNDING_ERROR_f64 = 0.00000001;

inline f32 absf(f32 a) { return std::fabs(a); }

// |a| <= tolerance.
inline bool iszero(f64 a, f64 tolerance = ROUNDING_ERROR_f64) { return std::fabs(a) <= tolerance; }
inline bool iszero(f32 a, f32 tolerance = ROUNDING_ERROR_f32) { return std::fabs(a) <= tolerance; }
inline bool iszero(s32 a, s32 tolerance = 0) { return (a < 0 ? -a : a) <= tolerance; }

// b lies within [a - tolerance, a + tolerance], bounds included.
inline bool equals(f64 a, f64 b, f64 tolerance = ROUNDING_ERROR_f64) {
  return (a + tolerance >= b) && (a - tolerance <= b);
}
inline bool equals(f32 a, f32 b, f32 tolerance = ROUNDING_ERROR_f32) {
  return (a + tolerance >= b) && (a - tolerance <= b);
}
inline bool equals(s32 a, s32 b, s32 tolerance = 0) { return (a + tolerance >= b) && (a - tolerance <= b); }
// Other integer widths: exact unless a tolerance is given.
template <class T>
inline bool equals(T a, T b, T tolerance = 0) {
  return (a + tolerance >= b) && (a - tolerance <= b);
}

// The upper bound is tested first: with lo > hi a value above hi gives hi,
// and a NaN comes back unchanged.
template <class T>
inline T clamp(const T& value, const T& low, const T& high) {
  if (value > high) return high;
  if (value < low) return low;
  return value;
}

// On a tie the second value is answered.
template <class T>
inline const T& min_(const T& a, const T& b) {
  return a < b ? a : b;
}
template <class T>
inline const T& max_(const T& a, const T& b) {
  return a < b ? b : a;
}

template <class T>
inline T lerp(const T& a, const T& b, f32 t) {
  return a + (b - a) * t;
}

// Sine and cosine of a double angle, rounded to float.
inline f32 sinf(f64 radians) { return static_cast<f32>(std::sin(radians)); }
inline f32 cosf(f64 radians) { return static_cast<f32>(std::cos(radians)); }

inline f32 reciprocal_squareroot(f32 x) { return 1.0f / std::sqrt(x); }
inline f64 reciprocal_squareroot(f64 x) { return 1.0 / std::sqrt(x); }

}  // namespace orvane::core
