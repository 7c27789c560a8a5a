// The few pixel-format properties textures and their loaders need: names,
// texel sizes, row pitches and level sizes.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::video::pixel_format {

enum : u32 {
  EPF_L8 = 0,
  EPF_L16 = 1,
  EPF_A8 = 2,
  EPF_L8A8 = 3,
  EPF_R5G6B5 = 4,
  EPF_A8R8G8B8 = 13,
  EPF_R8G8B8A8 = 15,
  EPF_COMPRESSED_RGB_S3TC_DXT1 = 20,
  EPF_PVRTC_FIRST = 28,
  EPF_PVRTC_LAST = 39,
  EPF_RGBA16F = 49,
  EPF_DEPTH16 = 53,
  EPF_STENCIL8 = 61,
  EPF_UNKNOWN = 62,
};

// Descriptor flags: 0x01 alpha, 0x02 floating point, 0x04 luminance, 0x08
// compressed, 0x10 depth, 0x20 stencil, 0x40 packed, 0x80 sRGB.
enum : u32 {
  EPFF_ALPHA = 0x01,
  EPFF_FLOAT = 0x02,
  EPFF_LUMINANCE = 0x04,
  EPFF_COMPRESSED = 0x08,
  EPFF_DEPTH = 0x10,
  EPFF_STENCIL = 0x20,
  EPFF_PACKED = 0x40,
  EPFF_SRGB = 0x80,
};
u32 getFlags(u32 format);
// Pixel dimensions of one block: 1 x 1 x 1 for uncompressed formats.
void getBlockSize(u32 format, u32& width, u32& height, u32& depth);

// "unknown" for formats this table does not name.
const char* getName(u32 format);
u32 getBytesPerTexel(u32 format);
bool isCompressed(u32 format);
bool isSRGB(u32 format);
u32 computePitch(u32 format, u32 width);
// One level of one face; with uniformPitch every level keeps level 0's pitch.
u32 computeLevelSize(u32 format, u32 width, u32 height, u32 depth, u32 level, bool uniformPitch);

}  // namespace orvane::video::pixel_format
