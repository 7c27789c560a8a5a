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
    case EPF_COMPRESSED_RGB_S3TC_DXT1:
      return "COMPRESSED_RGB_S3TC_DXT1";
    case EPF_RGBA16F:
      return "RGBA16F";
    case EPF_DEPTH16:
      return "DEPTH16";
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
    case EPF_DEPTH16:
      return 2;
    case EPF_RGBA16F:
      return 8;
    default:
      return 4;
  }
}

bool isCompressed(u32 format) {
  return format == EPF_COMPRESSED_RGB_S3TC_DXT1 || (format >= EPF_PVRTC_FIRST && format <= EPF_PVRTC_LAST);
}

u32 getFlags(u32 format) {
  switch (format) {
    case EPF_L8:
    case EPF_L16:
      return EPFF_LUMINANCE;
    case EPF_A8:
    case EPF_A8R8G8B8:
    case EPF_R8G8B8A8:
      return EPFF_ALPHA;
    case EPF_L8A8:
      return EPFF_ALPHA | EPFF_LUMINANCE;
    case EPF_R5G6B5:
      return EPFF_PACKED;
    case EPF_RGBA16F:
      return EPFF_ALPHA | EPFF_FLOAT;
    case EPF_DEPTH16:
      return EPFF_DEPTH;
    case EPF_STENCIL8:
      return EPFF_STENCIL;
    default:
      return isCompressed(format) ? u32(EPFF_COMPRESSED) : 0u;
  }
}

void getBlockSize(u32 format, u32& width, u32& height, u32& depth) {
  width = height = depth = 1;
  if (format == EPF_COMPRESSED_RGB_S3TC_DXT1) width = height = 4;
}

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
