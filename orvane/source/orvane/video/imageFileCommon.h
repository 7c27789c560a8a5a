// Small pieces every image loader and writer shares: the name tests of the
// loader and writer choice, little-endian fields, and the limits that keep a
// hostile header from asking for more memory than any texture needs.
#pragma once

#include <cstring>

#include "orvane/core/orvaneTypes.h"

namespace orvane::video::image_file {

// Larger than any texture a driver accepts.
constexpr u32 kMaxDimension = 16384;
// Decoded bytes of one image (all levels and faces).
constexpr u64 kMaxDecodedBytes = u64(1) << 28;

// The text stands anywhere in the name.
inline bool nameContains(const char* name, const char* text) { return name && std::strstr(name, text); }
// The part of the name from its last full stop equals the extension exactly.
inline bool nameEndsWith(const char* name, const char* extension) {
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  return dot && std::strcmp(dot, extension) == 0;
}

inline u16 readU16(const u8* p) { return u16(p[0] | (p[1] << 8)); }
inline u32 readU32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
inline u32 readU32BE(const u8* p) { return u32(p[3]) | u32(p[2]) << 8 | u32(p[1]) << 16 | u32(p[0]) << 24; }
inline void writeU16(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
inline void writeU32(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
  p[2] = u8(v >> 16);
  p[3] = u8(v >> 24);
}

inline bool isPowerOfTwo(u32 v) { return v && (v & (v - 1)) == 0; }

}  // namespace orvane::video::image_file
