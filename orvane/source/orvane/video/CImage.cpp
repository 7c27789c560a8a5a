// The engine image: its buffer and mip levels, and its rectangle, whole and
// scaled copies through the pixel conversion.
#include "orvane/video/CImage.h"

#include <algorithm>
#include <new>

#include "tbx/core/assert.h"
#include "texturePixelConversion.h"

namespace orvane::video {

namespace {

constexpr u32 MAX_SIDE = 0x7FFFFFFFu;
constexpr u32 MAX_LEVELS = 32;

u32 levelExtent(u32 value, u32 level) { return std::max(level < 32 ? value >> level : 0u, 1u); }

core::dimension2di signedDimension(u32 width, u32 height) {
  return {s32(std::min(width, MAX_SIDE)), s32(std::min(height, MAX_SIDE))};
}

// Rows (of pixels, or of blocks) at the pitch, and never less than the
// format's image size (PVRTC images take at least 32 bytes).
u64 levelBytes(u32 format, u32 width, u32 height, u32 pitch) {
  const SPixelFormatDesc& desc = pixel_format::getDesc(format);
  const u64 rows = desc.blockHeight > 1 ? (u64(height) + desc.blockHeight - 1) / desc.blockHeight : height;
  return std::max(u64(pitch) * rows, pixel_format::computeSize64(format, width, height));
}

}  // namespace

CImage::CImage(u32 pixelFormat, u32 width, u32 height, u32 levelCount, u32 pitch)
    : mPixelFormat(pixelFormat),
      mSize(std::max(width, 1u), std::max(height, 1u)),
      mPitch(std::max(pitch, pixel_format::computePitch(pixelFormat, std::max(width, 1u)))),
      mOwnsData(true) {
  levelCount = std::clamp(levelCount, 1u, MAX_LEVELS);
  u64 total = 0;
  for (u32 level = 0; level < levelCount; ++level)
    total += levelBytes(pixelFormat, getLevelWidth(level), getLevelHeight(level), getLevelPitch(level));
  if (total <= 0xFFFFFFFFu) mData = new (std::nothrow) u8[total != 0 ? total : 1]();
  TBX_ASSERT_MSG(mData, "no memory for an image of %u x %u", mSize.Width, mSize.Height);
  if (!mData) return;
  mDataSize = u32(total);
  findLevels(levelCount);
}

CImage::CImage(u32 pixelFormat, const core::dimension2du& size, void* data, u32 byteSize, u32 lowerLevelCount,
               bool takeOwnership)
    : mPixelFormat(pixelFormat),
      mSize(size),
      mPitch(pixel_format::computePitch(pixelFormat, size.Width)),
      mData(static_cast<u8*>(data)),
      mDataSize(data ? byteSize : 0),
      mOwnsData(takeOwnership) {
  if (!mData) return;
  const u32 wanted = std::min(lowerLevelCount, MAX_LEVELS - 1) + 1;
  findLevels(wanted);
  TBX_ASSERT_MSG(mLevels.size() == wanted, "image buffer of %u bytes holds %u of its %u levels", byteSize,
                 u32(mLevels.size()), wanted);
}

CImage::~CImage() {
  if (mOwnsData) delete[] mData;
}

void CImage::findLevels(u32 levelCount) {
  u64 offset = 0;
  for (u32 level = 0; level < levelCount; ++level) {
    const u64 bytes = levelBytes(mPixelFormat, getLevelWidth(level), getLevelHeight(level), getLevelPitch(level));
    if (offset + bytes > mDataSize) break;
    mLevels.push_back(mData + offset);
    offset += bytes;
  }
}

u32 CImage::getSlicePitch() const {
  return u32(std::min<u64>(levelBytes(mPixelFormat, mSize.Width, mSize.Height, mPitch), 0xFFFFFFFFu));
}

u32 CImage::getLevelWidth(u32 level) const { return levelExtent(mSize.Width, level); }

u32 CImage::getLevelHeight(u32 level) const { return levelExtent(mSize.Height, level); }

u32 CImage::getLevelPitch(u32 level) const {
  return level == 0 ? mPitch : pixel_format::computePitch(mPixelFormat, getLevelWidth(level));
}

void CImage::copyRectTo(const CImagePtr& target, const core::position2di& pos, const core::recti& srcRect,
                        const core::recti* clipRect, u32 level) const {
  if (!target || mLevels.empty() || level >= target->getLevelCount()) return;
  const u32 targetFormat = target->getPixelFormat();
  if ((pixel_format::isCompressed(mPixelFormat) || pixel_format::isCompressed(targetFormat)) &&
      mPixelFormat != targetFormat)
    return;
  const u32 pitch = target->getLevelPitch(level);
  if (mPitch > MAX_SIDE || pitch > MAX_SIDE) return;
  pixel_format::copyRect(mData, mPixelFormat, s32(mPitch), signedDimension(mSize.Width, mSize.Height),
                         target->getLevelData(level), targetFormat, s32(pitch),
                         signedDimension(target->getLevelWidth(level), target->getLevelHeight(level)), pos, srcRect,
                         clipRect);
}

void CImage::copyScaledTo(void* data, const core::dimension2du& size, u32 pixelFormat, s32 pitch, s32 bias) const {
  if (!data || size.Width == 0 || size.Height == 0 || mLevels.empty() || mPitch > MAX_SIDE) return;
  pixel_format::resample(mData, mSize.Width, mSize.Height, mPixelFormat, s32(mPitch), data, size.Width, size.Height,
                         pixelFormat, pitch, bias);
}

void CImage::copyTo(const CImagePtr& target, const core::position2di& pos, u32 level) const {
  const core::dimension2di whole = signedDimension(mSize.Width, mSize.Height);
  copyRectTo(target, pos, core::recti(0, 0, whole.Width, whole.Height), nullptr, level);
}

void CImage::copyToScaling(const CImagePtr& target, s32 pitch) const {
  if (!target) return;
  if (target->getDimension() == mSize) {
    copyTo(target, core::position2di(0, 0), 0);
    return;
  }
  // The target's own rows, which may be padded, unless a pitch is given.
  copyScaledTo(target->getData(), target->getDimension(), target->getPixelFormat(),
               pitch != 0 ? pitch : s32(std::min(target->getPitch(), MAX_SIDE)), 0);
}

}  // namespace orvane::video
