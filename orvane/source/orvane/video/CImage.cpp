// Images in host memory with their mipmap levels.
#include "orvane/video/CImage.h"

#include <algorithm>

#include "texturePixelFormat.h"

namespace orvane::video {

CImage::CImage(u32 pixelFormat, u32 width, u32 height, u32 levelCount, u32 pitch)
    : mPixelFormat(pixelFormat),
      mWidth(std::max(1u, width)),
      mHeight(std::max(1u, height)),
      mPitch(std::max(pitch, pixel_format::computePitch(pixelFormat, std::max(1u, width)))) {
  u32 offset = 0;
  for (u32 level = 0; level < std::max(1u, levelCount); ++level) {
    mLevelOffsets.push_back(offset);
    offset += getLevelPitch(level) * getLevelHeight(level);
  }
  mData.assign(offset, 0);
}

u32 CImage::getLevelWidth(u32 level) const { return std::max(1u, mWidth >> level); }
u32 CImage::getLevelHeight(u32 level) const { return std::max(1u, mHeight >> level); }
u32 CImage::getLevelPitch(u32 level) const {
  return level == 0 ? mPitch : pixel_format::computePitch(mPixelFormat, getLevelWidth(level));
}

}  // namespace orvane::video
