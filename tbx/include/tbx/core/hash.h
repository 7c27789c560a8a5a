// Name hashes whose values are pinned by files and by the game: the
// multiply-by-13 byte hash, computed in 32-bit unsigned arithmetic so that the
// result is the same on every platform and word size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tbx {

// h = seed, then h = h * 13 + byte for each of the `length` bytes (taken as
// unsigned), wrapping around at 32 bits.
constexpr uint32_t ComputeNameHash(const void* bytes, uint32_t seed, size_t length) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  uint32_t h = seed;
  for (size_t i = 0; i < length; ++i) h = h * 13u + p[i];
  return h;
}

constexpr uint32_t ComputeNameHash(std::string_view bytes, uint32_t seed) {
  uint32_t h = seed;
  for (char c : bytes) h = h * 13u + static_cast<unsigned char>(c);
  return h;
}

// The seed of the 31-bit name ids (component ids and the like).
constexpr uint32_t kNameHashSeed = 42;

// The 31-bit id of a name: ComputeNameHash from seed 42, bit 31 cleared, so the
// id is never negative as a signed 32-bit value.
constexpr int32_t NameHash(std::string_view bytes) {
  return static_cast<int32_t>(ComputeNameHash(bytes, kNameHashSeed) & 0x7FFFFFFFu);
}

}  // namespace tbx
