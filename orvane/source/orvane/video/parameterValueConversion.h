// The element conversions between the colour-like value types that material
// and renderer parameter writes share, and the handle slots of the types
// held by reference (4x4 matrices, textures and lights).
#pragma once

#include <cmath>
#include <cstring>

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/CMaterialRenderer.h"

namespace orvane::video::detail {

// 1/255 rounded to single precision, applied in double precision.
constexpr f64 BYTE_TO_UNIT = 0.003921568859368563;
constexpr f32 IDENTITY_4X4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr u32 MATRIX_BYTES = 64;

inline u32 readHandle(const u8* slot) {
  u32 handle;
  std::memcpy(&handle, slot, sizeof(handle));
  return handle;
}
inline void writeHandle(u8* slot, u32 handle) { std::memcpy(slot, &handle, sizeof(handle)); }

// A float component as a colour byte: x 255 in double precision, truncated
// toward zero through a 64-bit integer and cut to its low 8 bits, without
// clamping (1.5 gives 382, stored as 126). Values no 64-bit integer holds,
// NaN included, give 0 instead of an undefined conversion.
inline u8 toColorByte(f32 component) {
  const f64 scaled = static_cast<f64>(component) * 255.0;
  if (!(std::fabs(scaled) < 9.0e18)) return 0;
  return static_cast<u8>(static_cast<s64>(scaled) & 0xFF);
}

inline f32 fromColorByte(u8 byte) { return static_cast<f32>(byte * BYTE_TO_UNIT); }

// Converts one element between types the conversion table links; `out`
// receives the target type's representation.
inline void convertValue(u8 sourceType, const u8* source, u8 targetType, u8* out) {
  if (sourceType == targetType) {
    std::memcpy(out, source, getShaderParameterValueTypeSize(targetType));
  } else if (targetType == ESPVT_COLOR) {
    u8 bytes[4];
    for (u32 i = 0; i < 4; ++i) {
      f32 component;
      std::memcpy(&component, source + 4 * i, 4);
      bytes[i] = toColorByte(component);
    }
    std::memcpy(out, bytes, 4);
  } else if (sourceType == ESPVT_COLOR) {
    for (u32 i = 0; i < 4; ++i) {
      const f32 component = fromColorByte(source[i]);
      std::memcpy(out + 4 * i, &component, 4);
    }
  } else {
    std::memcpy(out, source, 16);  // float4 and colorf into each other
  }
}

}  // namespace orvane::video::detail
