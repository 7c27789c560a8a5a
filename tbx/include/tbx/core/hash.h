// Name hashes whose values are pinned by files and by the game: the
// multiply-by-13 byte hash and the golden-ratio combine over signed bytes, both
// computed in 32-bit unsigned arithmetic so that the result is the same on
// every platform and word size.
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

// One step of the golden-ratio combine: seed ^ (v + 0x9E3779B9 + (seed << 6) +
// (seed >> 2)), wrapping around at 32 bits.
constexpr uint32_t HashCombine(uint32_t seed, uint32_t v) {
  return seed ^ (v + 0x9E3779B9u + (seed << 6) + (seed >> 2));
}

// The golden-ratio combine over a text from seed 0, each byte taken as a signed
// 8-bit value widened to 32 bits (bytes 0x80-0xFF count as negative). The empty
// text hashes to 0. Shader, renderer and pooled names are keyed by it.
constexpr uint32_t ComputeStringHash(std::string_view text) {
  uint32_t h = 0;
  for (char c : text) h = HashCombine(h, static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))));
  return h;
}

// The launch-id hash: h = 5381, then h = h * 33 + c for every character taken
// as a signed 8-bit value, wrapping around at 32 bits.
constexpr int32_t HashDjb2(std::string_view text) {
  uint32_t h = 5381;
  for (char c : text) h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  return static_cast<int32_t>(h);
}

}  // namespace tbx
