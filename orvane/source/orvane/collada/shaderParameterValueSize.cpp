// The value sizes of the shader-parameter type codes, one table built once.
#include "orvane/collada/shaderParameterValueSize.h"

#include <array>

namespace orvane::collada {
namespace {

constexpr u32 kCodeCount = 61;

// Code 0 is one byte. Codes 1 to 54 are nine families of six: each family
// has its component size and holds 1, 2, 3, 4, 8 and 16 components. Then
// three sizes of their own (55 to 57) and three four-byte codes (58 to 60).
constexpr std::array<u8, kCodeCount> buildSizes() {
  std::array<u8, kCodeCount> sizes{};
  sizes[0] = 1;
  constexpr u8 componentSizes[9] = {1, 1, 2, 2, 4, 4, 8, 8, 4};
  constexpr u8 componentCounts[6] = {1, 2, 3, 4, 8, 16};
  for (u32 family = 0; family < 9; ++family)
    for (u32 i = 0; i < 6; ++i)
      sizes[1 + family * 6 + i] = static_cast<u8>(componentSizes[family] * componentCounts[i]);
  sizes[55] = 16;
  sizes[56] = 36;
  sizes[57] = 64;
  sizes[58] = sizes[59] = sizes[60] = 4;
  return sizes;
}

constexpr std::array<u8, kCodeCount> kSizes = buildSizes();

}  // namespace

u8 getShaderParameterValueSize(u32 typeCode) { return typeCode < kCodeCount ? kSizes[typeCode] : 0; }

}  // namespace orvane::collada
