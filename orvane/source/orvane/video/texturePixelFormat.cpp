// Pixel-format properties of the formats textures are made in here. Formats
// without an entry count as four bytes a texel and uncompressed.
#include "texturePixelFormat.h"

#include <algorithm>

namespace orvane::video::pixel_format {

const char* getName(u32 format) {
  switch (format) {
    case EPF_L8:
      return "L8";
    case EPF_L16:
      return "L16";
    case EPF_A8:
      return "A8";
    case EPF_L8A8:
      return "L8A8";
    case EPF_R5G6B5:
      return "R5G6B5";
    case EPF_A8R8G8B8:
      return "A8R8G8B8";
    case EPF_R8G8B8A8:
      return "R8G8B8A8";
    case EPF_STENCIL8:
      return "STENCIL8";
    default:
      return "unknown";
  }
}

u32 getBytesPerTexel(u32 format) {
  switch (format) {
    case EPF_L8:
    case EPF_A8:
    case EPF_STENCIL8:
      return 1;
    case EPF_L16:
    case EPF_L8A8:
    case EPF_R5G6B5:
      return 2;
    default:
      return 4;
  }
}

bool isCompressed(u32 format) { return format >= EPF_PVRTC_FIRST && format <= EPF_PVRTC_LAST; }

bool isSRGB(u32 format) {
  (void)format;
  return false;
}

u32 computePitch(u32 format, u32 width) { return getBytesPerTexel(format) * width; }

u32 computeLevelSize(u32 format, u32 width, u32 height, u32 depth, u32 level, bool uniformPitch) {
  const u32 w = std::max(1u, width >> level);
  const u32 h = std::max(1u, height >> level);
  const u32 d = std::max(1u, depth >> level);
  return computePitch(format, uniformPitch ? width : w) * h * d;
}

}  // namespace orvane::video::pixel_format
