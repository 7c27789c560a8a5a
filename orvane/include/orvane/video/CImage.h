// The engine's reference-counted image in system memory: pixels of one
// format with the data of each mipmap level, one level after another, and
// its copies into other images and buffers. Loaders make images; the texture
// manager makes textures from them.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/dimension2d.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/position2d.h"
#include "orvane/core/rect.h"

namespace orvane::video {

class CImage;
using CImagePtr = boost::intrusive_ptr<CImage>;

class CImage : public IReferenceCounted {
 public:
  // Allocates levelCount levels (at least one), each max(size >> level, 1),
  // zeroed; rows of level 0 are `pitch` bytes apart (0 or less than a row:
  // the natural pitch), deeper levels have natural rows. When the memory
  // cannot be had the image holds no level and copies nothing.
  CImage(u32 pixelFormat, u32 width, u32 height, u32 levelCount = 1, u32 pitch = 0);
  // Over a buffer of byteSize bytes holding level 0 and then lowerLevelCount
  // lower levels at natural pitches. With takeOwnership the image deletes the
  // buffer, which must come from new u8[]. Levels that do not fit in byteSize
  // are not used.
  CImage(u32 pixelFormat, const core::dimension2du& size, void* data, u32 byteSize, u32 lowerLevelCount,
         bool takeOwnership);
  ~CImage() override;
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  u32 getPixelFormat() const { return mPixelFormat; }
  const core::dimension2du& getDimension() const { return mSize; }
  u32 getWidth() const { return mSize.Width; }
  u32 getHeight() const { return mSize.Height; }
  // Bytes from one row of level 0 to the next.
  u32 getPitch() const { return mPitch; }
  // Bytes of level 0.
  u32 getSlicePitch() const;
  u8* getData() { return mData; }
  const u8* getData() const { return mData; }
  // Bytes of the buffer.
  u32 getDataSize() const { return mDataSize; }
  bool ownsData() const { return mOwnsData; }
  // Level 0 and the lower levels that fit the buffer; 0 without data.
  u32 getLevelCount() const { return u32(mLevels.size()); }
  bool hasMipmaps() const { return mLevels.size() > 1; }
  // Null beyond the levels.
  u8* getLevelData(u32 level) { return level < mLevels.size() ? mLevels[level] : nullptr; }
  const u8* getLevelData(u32 level) const { return level < mLevels.size() ? mLevels[level] : nullptr; }
  u32 getLevelWidth(u32 level) const;
  u32 getLevelHeight(u32 level) const;
  u32 getLevelPitch(u32 level) const;

  // Copies srcRect of this image into level `level` of the target at pos,
  // clipped to this image, to that level and to clipRect (null: the whole
  // level), converting the format. Compressed images are copied only into
  // images of the same format, by blocks. Nothing is copied when the target
  // has no such level.
  void copyRectTo(const CImagePtr& target, const core::position2di& pos, const core::recti& srcRect,
                  const core::recti* clipRect = nullptr, u32 level = 0) const;
  // Scales the whole image into a buffer of size pixels of the format with a
  // box filter; pitch 0 is the natural pitch of that format. Nothing happens
  // for a null buffer or an empty size; equal sizes with bias 0 are a plain
  // conversion.
  void copyScaledTo(void* data, const core::dimension2du& size, u32 pixelFormat, s32 pitch = 0,
                    s32 bias = 0) const;

  // The whole image to pos of the target's level.
  void copyTo(const CImagePtr& target, const core::position2di& pos, u32 level = 0) const;
  // The whole image into the whole target: copied when the sizes are equal
  // (the pitch is then not used), scaled into the target's data otherwise
  // with the given destination pitch (0: the target's own). A null target
  // does nothing.
  void copyToScaling(const CImagePtr& target, s32 pitch = 0) const;

 private:
  void findLevels(u32 levelCount);

  u32 mPixelFormat;
  core::dimension2du mSize;
  u32 mPitch;
  u8* mData = nullptr;
  u32 mDataSize = 0;
  // Level 0 first.
  std::vector<u8*> mLevels;
  bool mOwnsData;
};

}  // namespace orvane::video
