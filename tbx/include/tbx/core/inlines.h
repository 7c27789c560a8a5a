// Small inline helpers shared by the framework: alignment, bit tests, array
// sizes and the checked numeric conversion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tbx/core/assert.h"

#define TBX_ASIZEOF(a) (static_cast<int>(sizeof(a) / sizeof((a)[0])))

namespace tbx {

inline bool IsPowerOf2(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Integer square root, digit by digit from bit 28: the floor of the root for
// 0 to 2^30 - 1, 32767 from 2^30 up, 0 for negative values.
constexpr int32_t Sqrt(int32_t value) {
  int32_t bit = 1 << 28;
  int32_t result = 0;
  int32_t rest = value;
  while (bit != 0) {
    const int32_t t = result + bit;
    result >>= 1;
    if (t <= rest) {
      rest -= t;
      result += bit;
    }
    bit >>= 2;
  }
  return result;
}

template <typename T>
inline T AlignUp(T value, uint32_t base) {
  TBX_ASSERT(IsPowerOf2(base));
  return static_cast<T>((value + (base - 1)) & ~static_cast<T>(base - 1));
}

// Index of the lowest set bit; the value must not be 0.
inline int LowestSetBit(uint32_t value) {
  TBX_ASSERT(value);
  return value ? __builtin_ctz(value) : 0;
}

inline bool HasAllFlags(uint32_t value, uint32_t flags) { return (value & flags) == flags; }

// Converts `value` to T1 and reports (but still returns) a conversion that
// does not survive the round trip.
template <typename T1, typename T2>
inline T1 safe_conversion(T2 value) {
  const T1 converted = static_cast<T1>(value);
  TBX_ASSERT_MSG(static_cast<T2>(converted) == value, "safe_conversion<T1>(value)");
  return converted;
}

}  // namespace tbx
