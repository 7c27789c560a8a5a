// The engine's reference-counted image in system memory: pixels of one
// format with the data of each mipmap level, one level after another, its
// pixel reads and fills, and its copies into other images and buffers.
// Loaders make images; the texture manager makes textures from them.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/SColor.h"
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
  // zeroed unless the caller writes every byte itself (zeroed false); rows
  // of level 0 are `pitch` bytes apart (0 or less than a row: the natural
  // pitch), deeper levels have natural rows. When the memory cannot be had
  // the image holds no level and copies nothing.
  CImage(u32 pixelFormat, u32 width, u32 height, u32 levelCount = 1, u32 pitch = 0, bool zeroed = true);
  // Over a buffer of byteSize bytes holding level 0 and then lowerLevelCount
  // lower levels at natural pitches. With takeOwnership the image deletes the
  // buffer, which must come from new u8[]. Levels that do not fit in byteSize
  // are not used.
  CImage(u32 pixelFormat, const core::dimension2du& size, void* data, u32 byteSize, u32 lowerLevelCount,
         bool takeOwnership);
  // Level 0 of the size, zeroed, and with hasMipMaps the chain of halved
  // levels down to 1 x 1, level i filled with the byte 15 x (i - 1).
  CImage(u32 pixelFormat, const core::dimension2du& size, bool hasMipMaps = false);
  // Level 0 only, over the caller's pixels (useForeignMemory) or a copy of
  // them. A copy is always the image's to free; foreign pixels are freed
  // with delete[] when deleteMemory is set.
  CImage(u32 pixelFormat, const core::dimension2du& size, void* pixels, bool useForeignMemory, bool deleteMemory);
  // The same over a block of dataSize bytes holding level 0 and then
  // mipLevelCount lower levels back to back.
  CImage(u32 pixelFormat, const core::dimension2du& size, void* pixels, u32 dataSize, u32 mipLevelCount,
         bool useForeignMemory, bool deleteMemory);
  // The source converted to pixelFormat, with a chain when the source has
  // one (allocated as above, not converted). When the conversion is refused
  // the image is empty: format EPF_UNKNOWN (62), no data, sizes 0.
  CImage(u32 pixelFormat, const CImage& source);
  // The rectangle of size pixels at position of the source, in its format
  // and with a chain when the source has one. Parts of the rectangle outside
  // the source stay zero.
  CImage(const CImage& source, const core::position2di& position, const core::dimension2du& size);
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
  u32 getLevelCount() const { return u32(mLevels.size()) - 1; }
  bool hasMipmaps() const { return getLevelCount() > 1; }
  // The levels after level 0.
  u32 getMipLevelCount() const { return getLevelCount() > 0 ? getLevelCount() - 1 : 0; }
  // Levels 1, 2, ... and then null.
  u8* const* getMipLevels() { return mLevels.data() + (getLevelCount() > 0 ? 1 : 0); }
  const u8* const* getMipLevels() const { return mLevels.data() + (getLevelCount() > 0 ? 1 : 0); }
  // Null beyond the levels.
  u8* getLevelData(u32 level) { return level < getLevelCount() ? mLevels[level] : nullptr; }
  const u8* getLevelData(u32 level) const { return level < getLevelCount() ? mLevels[level] : nullptr; }
  // Sides of at least 1.
  u32 getLevelWidth(u32 level) const;
  u32 getLevelHeight(u32 level) const;
  u32 getLevelPitch(u32 level) const;
  // Each side halved level times, at least 1; a side of 0 (an empty image)
  // stays 0.
  core::dimension2du getMipLevelSize(u32 level) const;

  // The pixel of level 0 as red, green, blue and alpha; (0, 0, 0, 0) outside
  // the image and for formats other than A8, R5G6B5, A1R5G5B5, R8G8B8,
  // A8R8G8B8, B8G8R8A8 and R8G8B8A8.
  SColor getPixel(u32 x, u32 y) const;
  // Writes the colour into every whole 32-bit word of level 0, in R5G6B5,
  // A1R5G5B5 (two pixels a word), A8R8G8B8, B8G8R8A8 or R8G8B8A8; other
  // formats, the last bytes of a level 0 whose size is not a multiple of 4
  // and the lower levels are left as they are.
  void fill(SColor color);

  // Copies srcRect of this image into level `level` of the target at pos,
  // clipped to this image, to that level and to clipRect (null: the whole
  // level), converting the format. Compressed images are copied only into
  // images of the same format, by blocks; PVRTC blocks come from the same
  // level of this image. Nothing is copied when the target has no such
  // level.
  void copyTo(const CImagePtr& target, const core::position2di& pos, const core::recti& srcRect,
              const core::recti* clipRect = nullptr, u32 level = 0) const;
  // Scales the whole image into a buffer of width x height pixels of the
  // format with a box filter, adding bias to every weighted sum; pitch 0 is
  // the natural pitch of that format. Nothing happens for a null buffer or
  // an empty size; equal sizes with bias 0 are a plain conversion.
  void copyToScaling(void* pixels, u32 width, u32 height, u32 pixelFormat, s32 pitch = 0, s32 bias = 0) const;

  // The whole image to pos of the target's level.
  void copyTo(const CImagePtr& target, const core::position2di& pos, u32 level = 0) const;
  // The whole image into the whole target: copied when the sizes are equal
  // (the pitch is then not used), scaled into the target's data otherwise
  // with the given destination pitch (0: the target's own). A null target
  // does nothing.
  void copyToScaling(const CImagePtr& target, s32 pitch = 0) const;

 private:
  void findLevels(u32 levelCount);
  void copyInto(CImage& target, const core::position2di& pos, const core::recti& srcRect,
                const core::recti* clipRect, u32 level) const;
  void makeEmpty();

  u32 mPixelFormat;
  core::dimension2du mSize;
  u32 mPitch;
  u8* mData = nullptr;
  u32 mDataSize = 0;
  // Level 0 first, then null.
  std::vector<u8*> mLevels{nullptr};
  bool mOwnsData;
};

}  // namespace orvane::video
