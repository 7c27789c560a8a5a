// The pixel-format descriptor table and the size, mask, swizzle and
// byte-order queries over it.
#include "texturePixelFormat.h"

#include <algorithm>
#include <cstring>

#include "tbx/core/assert.h"

namespace orvane::video::pixel_format {

namespace {

// Short forms of the flag bits, to be combined in the table rows: A | P is 0x41.
constexpr u32 A = EPFF_ALPHA;
constexpr u32 F = EPFF_FLOAT;
constexpr u32 L = EPFF_LUMINANCE;
constexpr u32 C = EPFF_COMPRESSED;
constexpr u32 D = EPFF_DEPTH;
constexpr u32 S = EPFF_STENCIL;
constexpr u32 P = EPFF_PACKED;
constexpr u32 SRGB = EPFF_SRGB;
constexpr u8 N = 255;  // no element of its own

// Describes a block-compressed format. The block height is fixed at 4, so bytesPerBlock * 8 has to
// equal bitsPerPixel * blockWidth * 4: 2 bpp in 8 x 4 blocks is 64 bits, or 8 bytes. Masks stay
// zero and element indexes 255, because no single component can be addressed inside a block.
constexpr SPixelFormatDesc compressed(u32 flags, u8 components, u8 bitsPerPixel, u8 bytesPerBlock,
                                      u8 blockWidth, u8 minimumSize) {
  return {C | flags, {0, 0, 0, 0}, EPCT_U8,  bytesPerBlock, bitsPerPixel, components, {0, 0, 0, 0},
          {0, 0, 0, 0}, {N, N, N, N}, blockWidth, 4, 1, minimumSize};
}

// flags, masks, type, bytes, bits, components, widths, shifts, element
// indexes, block (1 x 1 x 1), minimum size (0).
constexpr SPixelFormatDesc DESCRIPTORS[EPF_UNKNOWN + 1] = {
    {L, {0xFF, 0xFF, 0xFF, 0}, EPCT_U8, 1, 8, 1, {8, 8, 8, 0}, {0, 0, 0, 0}, {0, 0, 0, N}, 1, 1, 1, 0},
    {L, {0xFFFF, 0xFFFF, 0xFFFF, 0}, EPCT_U16, 2, 16, 1, {16, 16, 16, 0}, {0, 0, 0, 0}, {0, 0, 0, N}, 1, 1, 1, 0},
    {A, {0, 0, 0, 0xFF}, EPCT_U8, 1, 8, 1, {0, 0, 0, 8}, {0, 0, 0, 0}, {N, N, N, 0}, 1, 1, 1, 0},
    {A | L, {0xFF, 0xFF, 0xFF, 0xFF00}, EPCT_U8, 2, 16, 2, {8, 8, 8, 8}, {0, 0, 0, 8}, {0, 0, 0, 1}, 1, 1, 1, 0},
    {P, {0xF800, 0x7E0, 0x1F, 0}, EPCT_U16, 2, 16, 3, {5, 6, 5, 0}, {11, 5, 0, 0}, {N, N, N, N}, 1, 1, 1, 0},
    {A | P, {0xF00, 0xF0, 0xF, 0xF000}, EPCT_U16, 2, 16, 4, {4, 4, 4, 4}, {8, 4, 0, 12}, {N, N, N, N}, 1, 1, 1, 0},
    {A | P, {0xF000, 0xF00, 0xF0, 0xF}, EPCT_U16, 2, 16, 4, {4, 4, 4, 4}, {12, 8, 4, 0}, {N, N, N, N}, 1, 1, 1, 0},
    {A | P, {0xF0, 0xF00, 0xF000, 0xF}, EPCT_U16, 2, 16, 4, {4, 4, 4, 4}, {4, 8, 12, 0}, {N, N, N, N}, 1, 1, 1, 0},
    {A | P, {0x7C00, 0x3E0, 0x1F, 0x8000}, EPCT_U16, 2, 16, 4, {5, 5, 5, 1}, {10, 5, 0, 15}, {N, N, N, N}, 1, 1, 1, 0},
    {A | P, {0xF800, 0x7C0, 0x3E, 0x1}, EPCT_U16, 2, 16, 4, {5, 5, 5, 1}, {11, 6, 1, 0}, {N, N, N, N}, 1, 1, 1, 0},
    {0, {0xFF, 0xFF00, 0xFF0000, 0}, EPCT_U8, 3, 24, 3, {8, 8, 8, 0}, {0, 8, 16, 0}, {0, 1, 2, N}, 1, 1, 1, 0},
    {SRGB, {0xFF, 0xFF00, 0xFF0000, 0}, EPCT_U8, 3, 24, 3, {8, 8, 8, 0}, {0, 8, 16, 0}, {0, 1, 2, N}, 1, 1, 1, 0},
    {0, {0xFF0000, 0xFF00, 0xFF, 0}, EPCT_U8, 3, 24, 3, {8, 8, 8, 0}, {16, 8, 0, 0}, {2, 1, 0, N}, 1, 1, 1, 0},
    {A, {0xFF00, 0xFF0000, 0xFF000000, 0xFF}, EPCT_U8, 4, 32, 4, {8, 8, 8, 8}, {8, 16, 24, 0}, {1, 2, 3, 0}, 1, 1, 1, 0},
    {A, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, EPCT_U8, 4, 32, 4, {8, 8, 8, 8}, {16, 8, 0, 24}, {2, 1, 0, 3}, 1, 1, 1, 0},
    {A, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, EPCT_U8, 4, 32, 4, {8, 8, 8, 8}, {0, 8, 16, 24}, {0, 1, 2, 3}, 1, 1, 1, 0},
    {A | SRGB, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, EPCT_U8, 4, 32, 4, {8, 8, 8, 8}, {0, 8, 16, 24}, {0, 1, 2, 3}, 1, 1, 1, 0},
    {A, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, EPCT_U8, 4, 32, 4, {8, 8, 8, 8}, {24, 16, 8, 0}, {3, 2, 1, 0}, 1, 1, 1, 0},
    {A, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, EPCT_U8, 4, 32, 4, {8, 8, 8, 8}, {16, 8, 0, 24}, {2, 1, 0, 3}, 1, 1, 1, 0},
    {A | P, {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}, EPCT_U32, 4, 32, 4, {10, 10, 10, 2}, {0, 10, 20, 30}, {N, N, N, N}, 1, 1, 1, 0},
    compressed(0, 3, 4, 8, 4, 0),              // RGB DXT1
    compressed(SRGB, 3, 4, 8, 4, 0),           // sRGB DXT1
    compressed(A, 4, 4, 8, 4, 0),              // RGBA DXT1
    compressed(A | SRGB, 4, 4, 8, 4, 0),       // sRGB alpha DXT1
    compressed(A, 4, 8, 16, 4, 0),             // DXT3
    compressed(A | SRGB, 4, 8, 16, 4, 0),      // sRGB DXT3
    compressed(A, 4, 8, 16, 4, 0),             // DXT5
    compressed(A | SRGB, 4, 8, 16, 4, 0),      // sRGB DXT5
    compressed(0, 3, 2, 8, 8, 32),             // PVRTC RGB 2 bpp
    compressed(A, 4, 2, 8, 8, 32),             // PVRTC RGBA 2 bpp
    compressed(0, 3, 4, 8, 4, 32),             // PVRTC RGB 4 bpp
    compressed(A, 4, 4, 8, 4, 32),             // PVRTC RGBA 4 bpp
    compressed(SRGB, 3, 2, 8, 8, 32),          // PVRTC sRGB 2 bpp
    compressed(A | SRGB, 4, 2, 8, 8, 32),      // PVRTC sRGB alpha 2 bpp
    compressed(SRGB, 3, 4, 8, 4, 32),          // PVRTC sRGB 4 bpp
    compressed(A | SRGB, 4, 4, 8, 4, 32),      // PVRTC sRGB alpha 4 bpp
    compressed(A, 4, 2, 8, 8, 32),             // PVRTC2 2 bpp
    compressed(A, 4, 4, 8, 4, 32),             // PVRTC2 4 bpp
    compressed(A | SRGB, 4, 2, 8, 8, 32),      // PVRTC2 sRGB alpha 2 bpp
    compressed(A | SRGB, 4, 4, 8, 4, 32),      // PVRTC2 sRGB alpha 4 bpp
    compressed(0, 3, 4, 8, 4, 8),              // ETC1
    compressed(SRGB, 3, 4, 8, 4, 8),           // sRGB ETC1
    compressed(0, 3, 4, 8, 4, 8),              // ATC RGB
    compressed(A, 4, 8, 16, 4, 16),            // ATC explicit alpha
    compressed(A, 4, 8, 16, 4, 16),            // ATC interpolated alpha
    compressed(0, 1, 4, 8, 4, 8),              // 3DC X
    compressed(0, 2, 8, 16, 4, 16),            // 3DC XY
    {A, {0, 0, 0, 0}, EPCT_U32, 16, 128, 4, {32, 32, 32, 32}, {0, 0, 0, 0}, {0, 1, 2, 3}, 1, 1, 1, 0},
    {F, {0, 0, 0, 0}, EPCT_F16, 6, 48, 3, {16, 16, 16, 0}, {0, 0, 0, 0}, {0, 1, 2, N}, 1, 1, 1, 0},
    {A | F, {0, 0, 0, 0}, EPCT_F16, 8, 64, 4, {16, 16, 16, 16}, {0, 0, 0, 0}, {0, 1, 2, 3}, 1, 1, 1, 0},
    {F, {0, 0, 0, 0}, EPCT_F32, 12, 96, 3, {32, 32, 32, 0}, {0, 0, 0, 0}, {0, 1, 2, N}, 1, 1, 1, 0},
    {A | F, {0, 0, 0, 0}, EPCT_F32, 16, 128, 4, {32, 32, 32, 32}, {0, 0, 0, 0}, {0, 1, 2, 3}, 1, 1, 1, 0},
    {F | L, {0xFFFF, 0xFFFF, 0xFFFF, 0}, EPCT_F32, 4, 32, 1, {32, 32, 32, 0}, {0, 0, 0, 0}, {0, 0, 0, N}, 1, 1, 1, 0},
    {D, {0xFFFF, 0, 0, 0}, EPCT_U16, 2, 16, 1, {16, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    {D, {0xFFFF, 0, 0, 0}, EPCT_U16, 2, 16, 1, {16, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    {D | P, {0xFFFFFF00, 0, 0, 0}, EPCT_U32, 4, 32, 1, {24, 0, 0, 0}, {8, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    {D, {0xFFFFFFFF, 0, 0, 0}, EPCT_U32, 4, 32, 1, {32, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    {D, {0xFFFFFFFF, 0, 0, 0}, EPCT_F32, 4, 32, 1, {32, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    {D | S | P, {0xFFFFFF00, 0xFF, 0, 0}, EPCT_U32, 4, 32, 2, {24, 8, 0, 0}, {8, 0, 0, 0}, {N, N, N, N}, 1, 1, 1, 0},
    {S | P, {0xFFFFFFFE, 0, 0, 0}, EPCT_NONE, 1, 1, 1, {1, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 1, 1, 1, 0},
    {S | P, {0xFFFFFFF8, 0, 0, 0}, EPCT_NONE, 1, 4, 1, {4, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 1, 1, 1, 0},
    {S, {0xFFFFFFF0, 0, 0, 0}, EPCT_U8, 1, 8, 1, {8, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    // EPF_UNKNOWN
    {0, {0, 0, 0, 0}, EPCT_U8, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 0, 0, 0, 0},
};

// Value 44 prints without its first letter and value 52 with the prefix:
// messages and files made with these names show them so.
constexpr const char* NAMES[EPF_UNKNOWN + 1] = {
    "L8", "L16", "A8", "L8A8", "R5G6B5", "A4R4G4B4", "R4G4B4A4", "B4G4R4A4", "A1R5G5B5", "R5G5B5A1", "R8G8B8",
    "R8G8B8_SRGB", "B8G8R8", "A8R8G8B8", "B8G8R8A8", "R8G8B8A8", "R8G8B8A8_SRGB", "A8B8G8R8", "B8G8R8X8",
    "A2B10G10R10", "COMPRESSED_RGB_S3TC_DXT1", "COMPRESSED_SRGB_S3TC_DXT1", "COMPRESSED_RGBA_S3TC_DXT1",
    "COMPRESSED_SRGB_ALPHA_S3TC_DXT1", "COMPRESSED_RGBA_S3TC_DXT3", "COMPRESSED_SRGB_ALPHA_S3TC_DXT3",
    "COMPRESSED_RGBA_S3TC_DXT5", "COMPRESSED_SRGB_ALPHA_S3TC_DXT5", "COMPRESSED_RGB_PVRTC_2BPP",
    "COMPRESSED_RGBA_PVRTC_2BPP", "COMPRESSED_RGB_PVRTC_4BPP", "COMPRESSED_RGBA_PVRTC_4BPP",
    "COMPRESSED_SRGB_PVRTC_2BPP", "COMPRESSED_SRGB_ALPHA_PVRTC_2BPP", "COMPRESSED_SRGB_PVRTC_4BPP",
    "COMPRESSED_SRGB_ALPHA_PVRTC_4BPP", "COMPRESSED_RGBA_PVRTC2_2BPP", "COMPRESSED_RGBA_PVRTC2_4BPP",
    "COMPRESSED_SRGB_ALPHA_PVRTC2_2BPP", "COMPRESSED_SRGB_ALPHA_PVRTC2_4BPP", "COMPRESSED_RGB8_ETC",
    "COMPRESSED_SRGB8_ETC", "COMPRESSED_ATC_RGB", "COMPRESSED_ATC_RGBA_EXPLICIT_ALPHA",
    "OMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA", "COMPRESSED_3DC_X", "COMPRESSED_3DC_XY", "RGBA32I", "RGB16F",
    "RGBA16F", "RGB32F", "RGBA32F", "EPF_LF", "DEPTH16", "DEPTH16_NONLINEAR", "DEPTH24", "DEPTH32", "DEPTH32F",
    "DEPTH24_STENCIL8", "STENCIL1", "STENCIL4", "STENCIL8", nullptr};

// Each entry repeats the value's bits across all 16, so its top w bits are the value widened to w
// bits, and the largest input gives the largest output at every width.
constexpr u16 EXPAND_1BIT[2] = {0x0000, 0xFFFF};
constexpr u16 EXPAND_2BIT[4] = {0x0000, 0x5555, 0xAAAA, 0xFFFF};
constexpr u16 EXPAND_4BIT[16] = {0x0000, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777,
                                 0x8888, 0x9999, 0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD, 0xEEEE, 0xFFFF};

constexpr u64 U32_LIMIT = 0xFFFFFFFFu;

// A value of exactly 0xFFFFFFFF also comes out as the limit, so a 32-bit caller can't tell it from
// an overflow; the 64-bit forms can.
u32 saturate32(u64 value) { return value > U32_LIMIT ? static_cast<u32>(U32_LIMIT) : static_cast<u32>(value); }

// An overflow gives the largest u64 instead of a small wrapped number, so a huge size stays huge
// through the later maximum, sums and saturate32.
u64 multiplySaturated(u64 a, u64 b) {
  u64 product = 0;
  return __builtin_mul_overflow(a, b, &product) ? ~u64(0) : product;
}

// Once a total has reached the largest u64 it stays there, whatever is added.
u64 addSaturated(u64 a, u64 b) {
  u64 sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? ~u64(0) : sum;
}

// Widened to 64 bits before the addition, so values near the u32 limit do not wrap. 5 / 4 gives 2
// and 0 gives 0. The divisor must not be zero; both callers come here only for block sides above
// 1.
u32 ceilDivide(u32 value, u32 divisor) { return static_cast<u32>((u64(value) + divisor - 1) / divisor); }

// max(value >> level, 1), for any level.
u32 levelExtent(u32 value, u32 level) { return std::max(level < 32 ? value >> level : 0u, 1u); }

// Bytes of one row of pixels, or of one row of blocks when compressed. Uncompressed rows count
// bits because the sub-byte stencils hold several pixels in a byte: 16 pixels of STENCIL1 take 2
// bytes. Ten pixels of ETC1 take three blocks, 24 bytes; at 2 bpp PVRTC they take two, 16 bytes.
// The first branch also catches EPF_UNKNOWN, whose block width of 0 must not become a divisor.
u64 pitch64(const SPixelFormatDesc& desc, u32 width) {
  if (desc.blockWidth <= 1) return u64(width) * desc.bitsPerPixel / 8;
  return u64(ceilDivide(width, desc.blockWidth)) * desc.bytesPerUnit;
}

}  // namespace

// Rows are found by position alone, so a new format needs its row at the same place in the enum,
// in DESCRIPTORS and in NAMES. Numbers past the end share the last row, which makes the queries
// built on this accept any u32.
const SPixelFormatDesc& getDesc(u32 format) { return DESCRIPTORS[format < EPF_UNKNOWN ? format : EPF_UNKNOWN]; }

// The entry after the last name is null, so the table can be walked without knowing its length.
const char* const* getNameTable() { return NAMES; }

// EPF_UNKNOWN is tested here because its slot in NAMES is null, not a string.
const char* getName(u32 format) { return format < EPF_UNKNOWN ? NAMES[format] : "unknown"; }

// False for EPF_UNKNOWN, whose flags are zero; a false answer therefore does not prove the format
// valid.
bool isCompressed(u32 format) { return (getDesc(format).flags & EPFF_COMPRESSED) != 0; }

bool isSRGB(u32 format) { return (getDesc(format).flags & EPFF_SRGB) != 0; }

// For compressed formats this is the step from one row of blocks to the next, which covers
// blockHeight pixel rows.
u32 computePitch(u32 format, u32 width) { return saturate32(pitch64(getDesc(format), width)); }

// The minimum is applied last and holds for empty images too: ETC1 with a width of 0 answers 8,
// while DXT1, which has no minimum, answers 0. A 4 x 4 PVRTC image at 4 bpp is one block of 8
// bytes and answers 32.
u64 computeSize64(u32 format, u32 width, u32 height) {
  const SPixelFormatDesc& desc = getDesc(format);
  const u32 rows = desc.blockHeight <= 1 ? height : ceilDivide(height, desc.blockHeight);
  return std::max<u64>(multiplySaturated(pitch64(desc, width), rows), desc.minimumSize);
}

u32 computeSize(u32 format, u32 width, u32 height) { return saturate32(computeSize64(format, width, height)); }

// The format's minimum counts for each slice, before the depth is multiplied in; a depth of 0
// gives 0.
u64 computeVolumeSize64(u32 format, u32 width, u32 height, u32 depth) {
  return multiplySaturated(computeSize64(format, width, height), depth);
}

u32 computeVolumeSize(u32 format, u32 width, u32 height, u32 depth) {
  return saturate32(computeVolumeSize64(format, width, height, depth));
}

// Sides are halved per level and never fall below 1, so a height or depth of 0 counts as 1. Level
// 2 of a 16 x 16 R8G8B8A8 image is 4 x 4, or 64 bytes; with keepWidth it is 16 x 4, or 256 bytes.
u64 computeMipLevelSize64(u32 format, u32 width, u32 height, u32 depth, u32 level, bool keepWidth) {
  const u32 levelWidth = keepWidth ? width : levelExtent(width, level);
  return computeVolumeSize64(format, levelWidth, levelExtent(height, level), levelExtent(depth, level));
}

u32 computeMipLevelSize(u32 format, u32 width, u32 height, u32 depth, u32 level, bool keepWidth) {
  return saturate32(computeMipLevelSize64(format, width, height, depth, level, keepWidth));
}

// A depth of 1 stays 1 at every level, so this is the plain two-dimensional case.
u32 computeMipLevelSize(u32 format, u32 width, u32 height, u32 level, bool keepWidth) {
  return saturate32(computeMipLevelSize64(format, width, height, 1, level, keepWidth));
}

// The level is compared before it is decremented, so the unsigned counter ends after level 0 and a
// count of 0 never enters the loop. Three levels of a 4 x 4 R8G8B8A8 image add up to 4 + 16 + 64 =
// 84 bytes.
u64 computeMipChainSize64(u32 format, u32 width, u32 height, u32 depth, u8 levelCount, bool keepWidth) {
  u64 total = 0;
  for (u32 level = levelCount; level-- > 0;)
    total = addSaturated(total, computeMipLevelSize64(format, width, height, depth, level, keepWidth));
  return total;
}

// Saturates once, on the finished 64-bit total; the levels are not clipped one by one.
u32 computeMipChainSize(u32 format, u32 width, u32 height, u32 depth, u8 levelCount, bool keepWidth) {
  return saturate32(computeMipChainSize64(format, width, height, depth, levelCount, keepWidth));
}

u32 computeMipChainSize(u32 format, u32 width, u32 height, u8 levelCount, bool keepWidth) {
  return saturate32(computeMipChainSize64(format, width, height, 1, levelCount, keepWidth));
}

// Several formats share their masks, and table order decides: the masks of B8G8R8X8 find B8G8R8A8,
// and those of R8G8B8_SRGB find R8G8B8. Pixel size is not compared either, so 0xFF0000, 0xFF00,
// 0xFF without alpha gives the three-byte B8G8R8 even if the caller's pixels have four bytes.
// Reordering the formats changes these answers.
E_PIXEL_FORMAT findFormatByMasks(u32 red, u32 green, u32 blue, u32 alpha) {
  for (u32 format = 0; format < EPF_UNKNOWN; ++format) {
    const u32* masks = DESCRIPTORS[format].masks;
    if (masks[0] == red && masks[1] == green && masks[2] == blue && masks[3] == alpha)
      return static_cast<E_PIXEL_FORMAT>(format);
  }
  return EPF_UNKNOWN;
}

E_PIXEL_COMPONENT_TYPE getPixelWordType(u32 format) {
  const SPixelFormatDesc& desc = getDesc(format);
  const auto type = static_cast<E_PIXEL_COMPONENT_TYPE>(desc.componentType);
  // A packed format's component type is already the type of its whole word, and a lone component
  // is the whole pixel. STENCIL1 and STENCIL4 leave here with EPCT_NONE.
  if ((desc.flags & EPFF_PACKED) || desc.componentCount == 1) return type;
  if (type == EPCT_U8 && desc.componentCount == 2) return EPCT_U16;
  if (type == EPCT_U8 && (desc.componentCount == 3 || desc.componentCount == 4)) return EPCT_U32;
  if (type == EPCT_U16 && desc.componentCount == 2) return EPCT_U32;
  // Reached by the formats with several 16-bit float or 32-bit elements, such as RGBA16F, whose
  // pixels exceed one 32-bit word.
  return EPCT_NONE;
}

// Works through the element indexes of both descriptors. From R8G8B8A8 to B8G8R8A8 the map becomes
// 2, 1, 0, 3: red belongs in destination element 2 and comes from source element 0. A luminance
// source has index 0 for all three colours, so its one value spreads over red, green and blue.
void makeSwizzleMap(u32 sourceFormat, u32 destinationFormat, u8 map[4]) {
  const SPixelFormatDesc& source = getDesc(sourceFormat);
  const SPixelFormatDesc& destination = getDesc(destinationFormat);
  // A destination component without an element of its own has no entry.
  const auto copy = [&](u32 component) {
    // Only the target is tested. A source component without an element of its own puts 255 into
    // the map.
    const u8 target = destination.componentIndex[component];
    if (target < 4) map[target] = source.componentIndex[component];
  };
  copy(0);
  // In a luminance destination all three colours point at element 0, so copying green and blue as
  // well would overwrite red's entry with blue's. From R8G8B8A8 to L8A8 the first two entries
  // become 0 and 3.
  if (!(destination.flags & EPFF_LUMINANCE)) {
    copy(1);
    copy(2);
  }
  if ((source.flags & EPFF_ALPHA) && (destination.flags & EPFF_ALPHA)) copy(3);
}

bool swapByteOrder(u32 format, const void* source, u32 byteCount, bool skip, void* destination) {
  const SPixelFormatDesc& desc = getDesc(format);
  if ((desc.flags & EPFF_COMPRESSED) || skip || desc.componentType == EPCT_U8) return false;
  if (!source || !destination) return false;
  const auto* in = static_cast<const u8*>(source);
  auto* out = static_cast<u8*>(destination);
  // The swap goes by the element type, not the pixel size: an RGBA16F pixel is four separate
  // 2-byte swaps.
  const bool halves = desc.componentType == EPCT_U16 || desc.componentType == EPCT_F16;
  const u32 elementSize = halves ? 2 : 4;
  // Rounded down to whole elements: 7 bytes of 16-bit data give 6 to swap and a tail of 1.
  const u32 whole = byteCount / elementSize * elementSize;
  // Byte by byte through a small copy, so that the source may be the
  // destination and neither needs to be aligned.
  for (u32 offset = 0; offset < whole; offset += elementSize) {
    u8 element[4];
    std::memcpy(element, in + offset, elementSize);
    for (u32 i = 0; i < elementSize; ++i) out[offset + i] = element[elementSize - 1 - i];
  }
  // In place the tail is already where it belongs. Otherwise it is moved over as it is, so the
  // destination receives all byteCount bytes.
  if (out != in && whole < byteCount) std::memmove(out + whole, in + whole, byteCount - whole);
  return true;
}

u16 expandComponent(u32 value, u32 bits, u32 width) {
  // Only widths of 1, 2 and 4 bits have a table; for any other the pointer stays null and the
  // function answers 0.
  const u16* table = bits == 1 ? EXPAND_1BIT : bits == 2 ? EXPAND_2BIT : bits == 4 ? EXPAND_4BIT : nullptr;
  TBX_ASSERT_MSG(table && width >= 1 && width <= 16, "no expansion of %u bits to %u", bits, width);
  // Repeats the asserted condition, so the null table and the shift by 16 - width do not depend on
  // the assertion stopping the program.
  if (!table || width < 1 || width > 16) return 0;
  // Bits of value above the component are masked off, which keeps the index inside the table. The
  // value 2 of 2 bits widened to 5 is 0xAAAA >> 11 = 21, and 3 gives 31.
  return static_cast<u16>(table[value & ((1u << bits) - 1)] >> (16 - width));
}

}  // namespace orvane::video::pixel_format
