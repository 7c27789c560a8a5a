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
  EPF_PVRTC_FIRST = 28,
  EPF_PVRTC_LAST = 39,
  EPF_STENCIL8 = 61,
  EPF_UNKNOWN = 62,
};

// "unknown" for formats this table does not name.
const char* getName(u32 format);
u32 getBytesPerTexel(u32 format);
bool isCompressed(u32 format);
bool isSRGB(u32 format);
u32 computePitch(u32 format, u32 width);
// One level of one face; with uniformPitch every level keeps level 0's pitch.
u32 computeLevelSize(u32 format, u32 width, u32 height, u32 depth, u32 level, bool uniformPitch);

}  // namespace orvane::video::pixel_format
