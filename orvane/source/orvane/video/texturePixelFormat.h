// The engine's pixel formats: one constant descriptor per format (components,
// bit layout, bytes per pixel or block) and the pure queries loaders, writers,
// textures and the drivers ask of a format (names, row, image and mip sizes,
// masks, swizzles and byte order).
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

// Numbered in table order; EPF_UNKNOWN is also the number of formats.
enum E_PIXEL_FORMAT : u32 {
  EPF_L8 = 0,
  EPF_L16,
  EPF_A8,
  EPF_L8A8,
  EPF_R5G6B5,
  EPF_A4R4G4B4,
  EPF_R4G4B4A4,
  EPF_B4G4R4A4,
  EPF_A1R5G5B5,
  EPF_R5G5B5A1,
  EPF_R8G8B8,
  EPF_R8G8B8_SRGB,
  EPF_B8G8R8,
  EPF_A8R8G8B8,
  EPF_B8G8R8A8,
  EPF_R8G8B8A8,
  EPF_R8G8B8A8_SRGB,
  EPF_A8B8G8R8,
  EPF_B8G8R8X8,
  EPF_A2B10G10R10,
  EPF_COMPRESSED_RGB_S3TC_DXT1,
  EPF_COMPRESSED_SRGB_S3TC_DXT1,
  EPF_COMPRESSED_RGBA_S3TC_DXT1,
  EPF_COMPRESSED_SRGB_ALPHA_S3TC_DXT1,
  EPF_COMPRESSED_RGBA_S3TC_DXT3,
  EPF_COMPRESSED_SRGB_ALPHA_S3TC_DXT3,
  EPF_COMPRESSED_RGBA_S3TC_DXT5,
  EPF_COMPRESSED_SRGB_ALPHA_S3TC_DXT5,
  EPF_COMPRESSED_RGB_PVRTC_2BPP,
  EPF_COMPRESSED_RGBA_PVRTC_2BPP,
  EPF_COMPRESSED_RGB_PVRTC_4BPP,
  EPF_COMPRESSED_RGBA_PVRTC_4BPP,
  EPF_COMPRESSED_SRGB_PVRTC_2BPP,
  EPF_COMPRESSED_SRGB_ALPHA_PVRTC_2BPP,
  EPF_COMPRESSED_SRGB_PVRTC_4BPP,
  EPF_COMPRESSED_SRGB_ALPHA_PVRTC_4BPP,
  EPF_COMPRESSED_RGBA_PVRTC2_2BPP,
  EPF_COMPRESSED_RGBA_PVRTC2_4BPP,
  EPF_COMPRESSED_SRGB_ALPHA_PVRTC2_2BPP,
  EPF_COMPRESSED_SRGB_ALPHA_PVRTC2_4BPP,
  EPF_COMPRESSED_RGB8_ETC,
  EPF_COMPRESSED_SRGB8_ETC,
  EPF_COMPRESSED_ATC_RGB,
  EPF_COMPRESSED_ATC_RGBA_EXPLICIT_ALPHA,
  EPF_COMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA,
  EPF_COMPRESSED_3DC_X,
  EPF_COMPRESSED_3DC_XY,
  EPF_RGBA32I,
  EPF_RGB16F,
  EPF_RGBA16F,
  EPF_RGB32F,
  EPF_RGBA32F,
  EPF_LF,
  EPF_DEPTH16,
  EPF_DEPTH16_NONLINEAR,
  EPF_DEPTH24,
  EPF_DEPTH32,
  EPF_DEPTH32F,
  EPF_DEPTH24_STENCIL8,
  EPF_STENCIL1,
  EPF_STENCIL4,
  EPF_STENCIL8,
  EPF_UNKNOWN
};

// The element type of a format's components.
enum E_PIXEL_COMPONENT_TYPE : u8 {
  EPCT_U8 = 0,
  EPCT_U16 = 1,  // also the word of the 16-bit packed formats
  EPCT_U32 = 2,  // also the word of the 32-bit packed formats
  EPCT_F16 = 3,
  EPCT_F32 = 4,
  EPCT_NONE = 255,  // sub-byte stencil
};

// Bits of SPixelFormatDesc::flags.
enum E_PIXEL_FORMAT_FLAG : u32 {
  EPFF_ALPHA = 0x01,
  EPFF_FLOAT = 0x02,
  EPFF_LUMINANCE = 0x04,  // red, green and blue are one stored value
  EPFF_COMPRESSED = 0x08,
  EPFF_DEPTH = 0x10,
  EPFF_STENCIL = 0x20,
  EPFF_PACKED = 0x40,  // components are reached by mask and shift only
  EPFF_SRGB = 0x80,
};

// Red, green, blue and alpha in every four-entry array.
struct SPixelFormatDesc {
  u32 flags;
  // The bits of each component within the little-endian pixel word.
  u32 masks[4];
  u8 componentType;  // E_PIXEL_COMPONENT_TYPE
  u8 bytesPerUnit;   // bytes of a pixel, or of a block when compressed
  u8 bitsPerPixel;   // the average for compressed formats
  u8 componentCount;
  u8 componentBits[4];
  u8 componentShift[4];
  // The byte (or 16- and 32-bit element) of each component; 255 where the
  // component has no element of its own.
  u8 componentIndex[4];
  u8 blockWidth;
  u8 blockHeight;
  u8 blockDepth;
  u8 minimumSize;  // smallest byte size of any image of the format; 0 = none
};

namespace pixel_format {

// The formats are reachable as pixel_format::EPF_... too.
using enum E_PIXEL_FORMAT;

// Formats are passed as u32 so that any stored number can be asked about:
// every number from EPF_UNKNOWN on answers as EPF_UNKNOWN (an all-zero
// descriptor whose element indexes are 255).

const SPixelFormatDesc& getDesc(u32 format);
// The 62 printed names, indexed by format.
const char* const* getNameTable();
// The printed name; "unknown" for EPF_UNKNOWN and beyond.
const char* getName(u32 format);
bool isCompressed(u32 format);
bool isSRGB(u32 format);

// Sizes in bytes. Results that do not fit 32 bits (hostile sizes in a file
// header) come out as 0xFFFFFFFF rather than wrapped; the 64-bit forms give
// the exact value, so that a loader can refuse what it cannot hold.
u32 computePitch(u32 format, u32 width);
u32 computeSize(u32 format, u32 width, u32 height);
u64 computeSize64(u32 format, u32 width, u32 height);
u32 computeVolumeSize(u32 format, u32 width, u32 height, u32 depth);
u64 computeVolumeSize64(u32 format, u32 width, u32 height, u32 depth);
// With keepWidth every level keeps the row of level 0 (textures whose storage
// layout is "Linear Uniform Pitch").
u32 computeMipLevelSize(u32 format, u32 width, u32 height, u32 level, bool keepWidth);
u32 computeMipLevelSize(u32 format, u32 width, u32 height, u32 depth, u32 level, bool keepWidth);
u64 computeMipLevelSize64(u32 format, u32 width, u32 height, u32 depth, u32 level, bool keepWidth);
// Levels levelCount - 1 down to 0; a count of 0 gives 0.
u32 computeMipChainSize(u32 format, u32 width, u32 height, u8 levelCount, bool keepWidth);
u32 computeMipChainSize(u32 format, u32 width, u32 height, u32 depth, u8 levelCount, bool keepWidth);
u64 computeMipChainSize64(u32 format, u32 width, u32 height, u32 depth, u8 levelCount, bool keepWidth);

// The first format, in table order, with exactly these masks; EPF_UNKNOWN
// when none has them. All-zero masks find the first format without masks
// (EPF_COMPRESSED_RGB_S3TC_DXT1).
E_PIXEL_FORMAT findFormatByMasks(u32 red, u32 green, u32 blue, u32 alpha);

// The type of the one element that holds a whole pixel, EPCT_NONE when no
// single element does. Three-byte formats answer a 32-bit word.
E_PIXEL_COMPONENT_TYPE getPixelWordType(u32 format);

// map[j] names the source element to copy into destination element j. Only
// the entries a component maps are written: red always, green and blue
// unless the destination is a luminance format, alpha when both formats have
// it; the caller's values stay in the others.
void makeSwizzleMap(u32 sourceFormat, u32 destinationFormat, u8 map[4]);

// Turns little-endian pixel data into big-endian or back, from source into
// destination (which may be the source). 16-bit types swap every 16-bit
// element, the others reverse every 32-bit element; bytes of a tail too short
// for one element are copied unchanged. Answers false, and does nothing, for
// compressed and 8-bit formats, when skip is set, or without data.
bool swapByteOrder(u32 format, const void* source, u32 byteCount, bool skip, void* destination);

// A k-bit component value (k of 1, 2 or 4) widened to w bits (w at most 16)
// through the expansion tables: 1 bit {0, 0xFFFF}, 2 bits {0, 0x5555,
// 0xAAAA, 0xFFFF}, 4 bits v x 0x1111; the entry shifted right by 16 - w.
u16 expandComponent(u32 value, u32 bits, u32 width);

}  // namespace pixel_format

}  // namespace orvane::video
