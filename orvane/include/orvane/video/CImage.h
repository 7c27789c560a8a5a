// An image in host memory: pixel format, size, pitches and the data of each
// mipmap level, one level after another. Loaders make images; the texture
// manager makes textures from them.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

class CImage : public IReferenceCounted {
 public:
  // Levels halve the size (at least 1) one after the other; `pitch` is the
  // row size of level 0 (0: tight rows), deeper levels have tight rows.
  CImage(u32 pixelFormat, u32 width, u32 height, u32 levelCount = 1, u32 pitch = 0);

  u32 getPixelFormat() const { return mPixelFormat; }
  u32 getWidth() const { return mWidth; }
  u32 getHeight() const { return mHeight; }
  u32 getLevelCount() const { return static_cast<u32>(mLevelOffsets.size()); }
  bool hasMipmaps() const { return getLevelCount() > 1; }
  u32 getPitch() const { return mPitch; }
  // Bytes of level 0 (of one face).
  u32 getSlicePitch() const { return mPitch * mHeight; }
  u32 getLevelWidth(u32 level) const;
  u32 getLevelHeight(u32 level) const;
  u32 getLevelPitch(u32 level) const;
  u8* getData() { return mData.data(); }
  const u8* getData() const { return mData.data(); }
  u8* getLevelData(u32 level) { return mData.data() + mLevelOffsets[level]; }
  const u8* getLevelData(u32 level) const { return mData.data() + mLevelOffsets[level]; }
  u32 getDataSize() const { return static_cast<u32>(mData.size()); }

 private:
  u32 mPixelFormat;
  u32 mWidth;
  u32 mHeight;
  u32 mPitch;
  std::vector<u32> mLevelOffsets;
  std::vector<u8> mData;
};

using CImagePtr = boost::intrusive_ptr<CImage>;

}  // namespace orvane::video
