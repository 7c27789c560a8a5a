// The engine image: its buffer and mip levels, and its rectangle, whole and
// scaled copies through the pixel conversion.
#include "CImage.h"

#include <algorithm>
#include <new>

#include "tbx/core/assert.h"
#include "texturePixelConversion.h"

namespace orvane::video {

namespace {

constexpr u32 MAX_SIDE = 0x7FFFFFFFu;

core::dimension2du levelDimension(const core::dimension2du& size, u32 level) {
  const auto extent = [level](u32 value) { return std::max(level < 32 ? value >> level : 0u, 1u); };
  return {extent(size.Width), extent(size.Height)};
}

core::dimension2di signedDimension(const core::dimension2du& size) {
  return {s32(std::min(size.Width, MAX_SIDE)), s32(std::min(size.Height, MAX_SIDE))};
}

}  // namespace

CImage::CImage(E_PIXEL_FORMAT format, const core::dimension2du& size)
    : mFormat(format),
      mSize(size),
      mPitch(pixel_format::computePitch(format, size.Width)),
      mData(nullptr),
      mByteSize(0),
      mHasMipMaps(false),
      mOwnsData(true) {
  const u64 bytes = pixel_format::computeSize64(format, size.Width, size.Height);
  if (bytes <= 0xFFFFFFFFu) mData = new (std::nothrow) u8[bytes != 0 ? bytes : 1];
  TBX_ASSERT_MSG(mData, "no memory for an image of %u x %u", size.Width, size.Height);
  if (mData) {
    mByteSize = u32(bytes);
    mLevels.push_back(mData);
  }
}

CImage::CImage(E_PIXEL_FORMAT format, const core::dimension2du& size, void* data, u32 byteSize,
               u32 lowerLevelCount, bool takeOwnership)
    : mFormat(format),
      mSize(size),
      mPitch(pixel_format::computePitch(format, size.Width)),
      mData(static_cast<u8*>(data)),
      mByteSize(byteSize),
      mHasMipMaps(lowerLevelCount > 0),
      mOwnsData(takeOwnership) {
  if (!mData) return;
  u64 offset = 0;
  for (u32 level = 0; level <= lowerLevelCount && level < 32; ++level) {
    const core::dimension2du extent = levelDimension(size, level);
    const u64 bytes = pixel_format::computeSize64(format, extent.Width, extent.Height);
    if (offset + bytes > byteSize) break;
    mLevels.push_back(mData + offset);
    offset += bytes;
  }
  TBX_ASSERT_MSG(mLevels.size() == std::min(lowerLevelCount, 31u) + 1,
                 "image buffer of %u bytes holds %u of its %u levels", byteSize, u32(mLevels.size()),
                 lowerLevelCount + 1);
}

CImage::~CImage() {
  if (mOwnsData) delete[] mData;
}

core::dimension2du CImage::getMipLevelDimension(u32 level) const { return levelDimension(mSize, level); }

void CImage::copyRectTo(const boost::intrusive_ptr<CImage>& target, const core::position2di& pos,
                        const core::recti& srcRect, const core::recti* clipRect, u32 level) const {
  if (!target || mLevels.empty() || level >= target->getMipLevelCount()) return;
  const E_PIXEL_FORMAT targetFormat = target->getPixelFormat();
  if ((pixel_format::isCompressed(mFormat) || pixel_format::isCompressed(targetFormat)) && mFormat != targetFormat)
    return;
  const core::dimension2du extent = target->getMipLevelDimension(level);
  const u32 pitch = pixel_format::computePitch(targetFormat, extent.Width);
  if (mPitch > MAX_SIDE || pitch > MAX_SIDE) return;
  pixel_format::copyRect(mData, mFormat, s32(mPitch), signedDimension(mSize), target->getMipLevelData(level),
                         targetFormat, s32(pitch), signedDimension(extent), pos, srcRect, clipRect);
}

void CImage::copyScaledTo(void* data, const core::dimension2du& size, E_PIXEL_FORMAT format, s32 pitch,
                          s32 bias) const {
  if (!data || size.Width == 0 || size.Height == 0 || mLevels.empty() || mPitch > MAX_SIDE) return;
  pixel_format::resample(mData, mSize.Width, mSize.Height, mFormat, s32(mPitch), data, size.Width, size.Height,
                         format, pitch, bias);
}

void CImage::copyTo(const boost::intrusive_ptr<CImage>& target, const core::position2di& pos, u32 level) const {
  const core::dimension2di whole = signedDimension(mSize);
  copyRectTo(target, pos, core::recti(0, 0, whole.Width, whole.Height), nullptr, level);
}

void CImage::copyToScaling(const boost::intrusive_ptr<CImage>& target, s32 pitch) const {
  if (!target) return;
  if (target->getDimension() == mSize) {
    copyTo(target, core::position2di(0, 0), 0);
    return;
  }
  copyScaledTo(target->getData(), target->getDimension(), target->getPixelFormat(), pitch, 0);
}

}  // namespace orvane::video
