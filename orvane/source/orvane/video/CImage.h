// The engine's reference-counted image in system memory: pixels of one
// format, optionally followed by lower mip levels in the same buffer, and
// its copies into other images and buffers.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/dimension2d.h"
#include "orvane/core/position2d.h"
#include "orvane/core/rect.h"
#include "texturePixelFormat.h"

namespace orvane::video {

class CImage : public IReferenceCounted {
 public:
  // Allocates one level of the format and size; when that cannot be had the
  // image holds no data and copies nothing.
  CImage(E_PIXEL_FORMAT format, const core::dimension2du& size);
  // Over a buffer of byteSize bytes holding level 0 and then lowerLevelCount
  // lower mip levels (each max(size >> level, 1)), one after the other. With
  // takeOwnership the image deletes the buffer, which must come from
  // new u8[]. Levels that do not fit in byteSize are not used.
  CImage(E_PIXEL_FORMAT format, const core::dimension2du& size, void* data, u32 byteSize, u32 lowerLevelCount,
         bool takeOwnership);
  ~CImage() override;
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  E_PIXEL_FORMAT getPixelFormat() const { return mFormat; }
  const core::dimension2du& getDimension() const { return mSize; }
  // Bytes of one row of level 0.
  u32 getPitch() const { return mPitch; }
  void* getData() const { return mData; }
  u32 getByteSize() const { return mByteSize; }
  bool hasMipMaps() const { return mHasMipMaps; }
  bool ownsData() const { return mOwnsData; }
  // Level 0 and the lower levels that fit the buffer; 0 without data.
  u32 getMipLevelCount() const { return u32(mLevels.size()); }
  // Null beyond the levels.
  void* getMipLevelData(u32 level) const { return level < mLevels.size() ? mLevels[level] : nullptr; }
  core::dimension2du getMipLevelDimension(u32 level) const;

  // Copies srcRect of this image into mip level `level` of the target at
  // pos, clipped to this image, to that level and to clipRect (null: the
  // whole level), converting the format. Compressed images are copied only
  // into images of the same format, by blocks. Nothing is copied when the
  // target has no such level.
  void copyRectTo(const boost::intrusive_ptr<CImage>& target, const core::position2di& pos,
                  const core::recti& srcRect, const core::recti* clipRect = nullptr, u32 level = 0) const;
  // Scales the whole image into a buffer of size pixels of the format with a
  // box filter; pitch 0 is the natural pitch of that format. Nothing happens
  // for a null buffer or an empty size; equal sizes with bias 0 are a plain
  // conversion.
  void copyScaledTo(void* data, const core::dimension2du& size, E_PIXEL_FORMAT format, s32 pitch = 0,
                    s32 bias = 0) const;

  // The whole image to pos of the target's level.
  void copyTo(const boost::intrusive_ptr<CImage>& target, const core::position2di& pos, u32 level = 0) const;
  // The whole image into the whole target: copied when the sizes are equal
  // (the pitch is then not used), scaled into the target's data otherwise
  // with the given destination pitch (0: natural). A null target does
  // nothing.
  void copyToScaling(const boost::intrusive_ptr<CImage>& target, s32 pitch = 0) const;

 private:
  E_PIXEL_FORMAT mFormat;
  core::dimension2du mSize;
  u32 mPitch;
  u8* mData;
  u32 mByteSize;
  // Level 0 first.
  std::vector<u8*> mLevels;
  bool mHasMipMaps;
  bool mOwnsData;
};

}  // namespace orvane::video
