// The engine image: its buffer and mip levels, single-pixel reads, fills,
// and its rectangle, whole and scaled copies through the pixel conversion.
#include "orvane/video/CImage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "tbx/core/assert.h"
#include "texturePixelConversion.h"

namespace orvane::video {

namespace {

// Pitches and sides are handed to the pixel conversion as s32, so this is the largest value that
// can be passed on without turning negative.
constexpr u32 MAX_SIDE = 0x7FFFFFFFu;
// Halving a u32 side reaches 1 after at most 31 steps, so no mip chain needs more than 32 levels.
constexpr u32 MAX_LEVELS = 32;

// Shifting a u32 by 32 or more is undefined in C++, hence the test on level. A side of 5 gives 5,
// 2, 1 and then stays at 1, so a level never has an empty side.
u32 levelExtent(u32 value, u32 level) { return std::max(level < 32 ? value >> level : 0u, 1u); }

core::dimension2di signedDimension(u32 width, u32 height) {
  return {s32(std::min(width, MAX_SIDE)), s32(std::min(height, MAX_SIDE))};
}

// Rows (of pixels, or of blocks) at the pitch, and never less than the
// format's image size (PVRTC images take at least 32 bytes).
u64 levelBytes(u32 format, u32 width, u32 height, u32 pitch) {
  const SPixelFormatDesc& desc = pixel_format::getDesc(format);
  // A partly covered block still takes a whole row of blocks: a height of 5 with blocks 4 high
  // gives (5 + 3) / 4 = 2 rows. Widening to u64 first keeps the addition from wrapping.
  const u64 rows = desc.blockHeight > 1 ? (u64(height) + desc.blockHeight - 1) / desc.blockHeight : height;
  return std::max(u64(pitch) * rows, pixel_format::computeSize64(format, width, height));
}

// Level 0 and the halved levels down to 1 x 1.
u32 chainLength(const core::dimension2du& size) {
  u32 levels = 1;
  // A 5 x 2 image goes to 2 x 1 and then 1 x 1, so the result is 3. The shorter side waits at 1
  // until the longer one gets there.
  for (u32 w = std::max(size.Width, 1u), h = std::max(size.Height, 1u); w > 1 || h > 1; ++levels) {
    w = std::max(w >> 1, 1u);
    h = std::max(h >> 1, 1u);
  }
  return levels;
}

// R5G6B5 and A1R5G5B5 words, widened by repeating their top bits.
u32 widen5(u32 v) { return v << 3 | v >> 2; }
// 63 becomes 252 | 3 = 255 and 0 stays 0, so the six-bit range covers the full byte range.
u32 widen6(u32 v) { return v << 2 | v >> 4; }

}  // namespace

// Zero sides become 1, and a pitch below the format's natural one is raised to it, so a row always
// has room for its pixels.
CImage::CImage(u32 pixelFormat, u32 width, u32 height, u32 levelCount, u32 pitch, bool zeroed)
    : mPixelFormat(pixelFormat),
      mSize(std::max(width, 1u), std::max(height, 1u)),
      mPitch(std::max(pitch, pixel_format::computePitch(pixelFormat, std::max(width, 1u)))),
      mOwnsData(true) {
  levelCount = std::clamp(levelCount, 1u, MAX_LEVELS);
  u64 total = 0;
  // The level getters read mSize and mPitch, which the initialisers have already set. The sum must
  // use the same levelBytes as findLevels, or the last levels would not be found in the buffer.
  for (u32 level = 0; level < levelCount; ++level)
    total += levelBytes(pixelFormat, getLevelWidth(level), getLevelHeight(level), getLevelPitch(level));
  // mDataSize is a u32, so no buffer is requested for a larger total.
  if (total <= 0xFFFFFFFFu) {
    const size_t bytes = total != 0 ? total : 1;
    mData = zeroed ? new (std::nothrow) u8[bytes]() : new (std::nothrow) u8[bytes];
  }
  TBX_ASSERT_MSG(mData, "no memory for an image of %u x %u", mSize.Width, mSize.Height);
  if (!mData) return;
  // This has to be set before findLevels runs, because that accepts only levels that end within
  // mDataSize.
  mDataSize = u32(total);
  findLevels(levelCount);
}

CImage::CImage(u32 pixelFormat, const core::dimension2du& size, void* data, u32 byteSize, u32 lowerLevelCount,
               bool takeOwnership)
    : CImage(pixelFormat, size, data, byteSize, lowerLevelCount, true, takeOwnership) {}

CImage::CImage(u32 pixelFormat, const core::dimension2du& size, bool hasMipMaps)
    : CImage(pixelFormat, size.Width, size.Height, hasMipMaps ? chainLength(size) : 1) {
  // Lower levels start out with a different byte each, which shows a level
  // that was never written.
  for (u32 level = 1; level < getLevelCount(); ++level) {
    const u8* end = level + 1 < getLevelCount() ? mLevels[level + 1] : mData + mDataSize;
    // Level 1 gets byte 0, level 2 gets 15, level 3 gets 30 and so on. The run ends where the next
    // level starts, or at the end of the buffer for the last one.
    std::memset(mLevels[level], int((15 * (level - 1)) & 0xFF), size_t(end - mLevels[level]));
  }
}

CImage::CImage(u32 pixelFormat, const core::dimension2du& size, void* pixels, bool useForeignMemory,
               bool deleteMemory)
    : CImage(pixelFormat, size, pixels,
             u32(std::min<u64>(levelBytes(pixelFormat, size.Width, size.Height,
                                          pixel_format::computePitch(pixelFormat, size.Width)),
                               0xFFFFFFFFu)),
             0, useForeignMemory, deleteMemory) {}

CImage::CImage(u32 pixelFormat, const core::dimension2du& size, void* pixels, u32 dataSize, u32 mipLevelCount,
               bool useForeignMemory, bool deleteMemory)
    : mPixelFormat(pixelFormat),
      mSize(size),
      mPitch(pixel_format::computePitch(pixelFormat, size.Width)),
      mOwnsData(deleteMemory) {
  if (!pixels) return;
  // Foreign memory is used in place, so the caller's buffer must outlive the image unless
  // deleteMemory hands it over. In that case it must come from new u8[], as the destructor uses
  // delete[].
  if (useForeignMemory) {
    mData = static_cast<u8*>(pixels);
  } else {
    if (dataSize == 0) return;
    mData = new (std::nothrow) u8[dataSize];
    TBX_ASSERT_MSG(mData, "no memory for an image of %u x %u", mSize.Width, mSize.Height);
    if (!mData) return;
    std::memcpy(mData, pixels, dataSize);
    // Nobody else knows of the copy.
    mOwnsData = true;
  }
  mDataSize = dataSize;
  // The limit is applied before level 0 is added, so a count of 0xFFFFFFFF gives 32 and does not
  // wrap to 0.
  const u32 wanted = std::min(mipLevelCount, MAX_LEVELS - 1) + 1;
  findLevels(wanted);
  TBX_ASSERT_MSG(getLevelCount() == wanted, "image buffer of %u bytes holds %u of its %u levels", dataSize,
                 getLevelCount(), wanted);
}

CImage::CImage(u32 pixelFormat, const CImage& source)
    : CImage(pixelFormat, source.getDimension(), source.hasMipmaps()) {
  // A pitch above MAX_SIDE would turn negative in the casts, so it counts as a failure like a
  // refused conversion. Either way the image ends up empty instead of holding half-written pixels
  // under the new format.
  if (!mData || source.getLevelCount() == 0 || source.mPitch > MAX_SIDE || mPitch > MAX_SIDE ||
      !pixel_format::convert(source.mPixelFormat, source.mData, s32(source.mPitch), mPixelFormat, mData,
                             s32(mPitch), mSize.Width, mSize.Height))
    makeEmpty();
}

CImage::CImage(const CImage& source, const core::position2di& position, const core::dimension2du& size)
    : CImage(source.getPixelFormat(), size, source.hasMipmaps()) {
  if (!mData) return;
  // The sum is made in 64 bits because start + side can pass the s32 range: 2147483600 + 100 is
  // held at 2147483647 instead of wrapping to a negative corner.
  const auto corner = [](s32 start, u32 side) { return s32(std::min<s64>(s64(start) + side, MAX_SIDE)); };
  source.copyInto(*this, core::position2di(0, 0),
                  core::recti(position.X, position.Y, corner(position.X, size.Width), corner(position.Y, size.Height)),
                  nullptr, 0);
}

void CImage::makeEmpty() {
  // The buffer goes first, while mOwnsData still tells whose it is. Clearing the pointer and the
  // flag afterwards keeps the destructor from deleting it again.
  if (mOwnsData) delete[] mData;
  mData = nullptr;
  mOwnsData = false;
  mLevels.assign(1, nullptr);
  mPixelFormat = pixel_format::EPF_UNKNOWN;
  mSize = core::dimension2du(0, 0);
  mPitch = 0;
  mDataSize = 0;
}

CImage::~CImage() {
  if (mOwnsData) delete[] mData;
}

void CImage::findLevels(u32 levelCount) {
  mLevels.clear();
  u64 offset = 0;
  for (u32 level = 0; level < levelCount; ++level) {
    const u64 bytes = levelBytes(mPixelFormat, getLevelWidth(level), getLevelHeight(level), getLevelPitch(level));
    // A level may end exactly at the end of the buffer. With levels of 64, 16 and 4 bytes, a
    // buffer of 80 bytes holds two, and the search stops at the first that does not fit.
    if (offset + bytes > mDataSize) break;
    mLevels.push_back(mData + offset);
    offset += bytes;
  }
  // The list closes with a null entry, so it is one longer than the number of levels; fill relies
  // on this when it looks for level 1.
  mLevels.push_back(nullptr);
}

u32 CImage::getSlicePitch() const {
  return u32(std::min<u64>(levelBytes(mPixelFormat, mSize.Width, mSize.Height, mPitch), 0xFFFFFFFFu));
}

u32 CImage::getLevelWidth(u32 level) const { return levelExtent(mSize.Width, level); }

u32 CImage::getLevelHeight(u32 level) const { return levelExtent(mSize.Height, level); }

// Only level 0 can have padded rows; lower levels are packed at the natural pitch of their own
// width.
u32 CImage::getLevelPitch(u32 level) const {
  return level == 0 ? mPitch : pixel_format::computePitch(mPixelFormat, getLevelWidth(level));
}

// Unlike getLevelWidth and getLevelHeight, a side of 0 stays 0 here, so an empty image reports
// empty levels.
core::dimension2du CImage::getMipLevelSize(u32 level) const {
  const auto side = [level](u32 value) { return value == 0 ? 0u : levelExtent(value, level); };
  return {side(mSize.Width), side(mSize.Height)};
}

SColor CImage::getPixel(u32 x, u32 y) const {
  if (getLevelCount() == 0 || x >= mSize.Width || y >= mSize.Height) return SColor(0);
  const SPixelFormatDesc& desc = pixel_format::getDesc(mPixelFormat);
  const u8* p = mData + size_t(y) * mPitch + size_t(x) * desc.bytesPerUnit;
  switch (mPixelFormat) {
    case pixel_format::EPF_A8:
      return SColor(p[0], 0, 0, 0);
    case pixel_format::EPF_R5G6B5: {
      const u32 v = u32(p[0]) | u32(p[1]) << 8;
      return SColor(255, widen5(v >> 11), widen6((v >> 5) & 0x3F), widen5(v & 0x1F));
    }
    case pixel_format::EPF_A1R5G5B5: {
      const u32 v = u32(p[0]) | u32(p[1]) << 8;
      // The single alpha bit becomes 0 or 255. The word 0xFC00 reads as opaque full red, and
      // 0x7C00 as the same red with alpha 0.
      return SColor(v & 0x8000 ? 255 : 0, widen5((v >> 10) & 0x1F), widen5((v >> 5) & 0x1F), widen5(v & 0x1F));
    }
    case pixel_format::EPF_R8G8B8:
      return SColor(255, p[0], p[1], p[2]);
    case pixel_format::EPF_A8R8G8B8:
    case pixel_format::EPF_B8G8R8A8:
    case pixel_format::EPF_R8G8B8A8: {
      // componentIndex gives the byte offset of red, green, blue and alpha in that order, so one
      // case serves all three byte orders.
      const u8* at = desc.componentIndex;
      return SColor(p[at[3]], p[at[0]], p[at[1]], p[at[2]]);
    }
    default:
      return SColor(0);
  }
}

void CImage::fill(SColor color) {
  if (getLevelCount() == 0) return;
  u8 word[4];
  switch (mPixelFormat) {
    case pixel_format::EPF_R5G6B5:
    case pixel_format::EPF_A1R5G5B5: {
      const u32 r = color.getRed() >> 3, b = color.getBlue() >> 3;
      const u32 v = mPixelFormat == pixel_format::EPF_R5G6B5
                        ? r << 11 | (color.getGreen() >> 2) << 5 | b
                        : (color.getAlpha() >> 7) << 15 | r << 10 | (color.getGreen() >> 3) << 5 | b;
      // Two 16-bit pixels share the word, low byte first as getPixel reads them: pure red in
      // R5G6B5 is 0xF800, stored as 00 F8 00 F8.
      word[0] = word[2] = u8(v);
      word[1] = word[3] = u8(v >> 8);
      break;
    }
    case pixel_format::EPF_A8R8G8B8:
    case pixel_format::EPF_B8G8R8A8:
    case pixel_format::EPF_R8G8B8A8: {
      const u8* at = pixel_format::getDesc(mPixelFormat).componentIndex;
      word[at[0]] = u8(color.getRed());
      word[at[1]] = u8(color.getGreen());
      word[at[2]] = u8(color.getBlue());
      word[at[3]] = u8(color.getAlpha());
      break;
    }
    default:
      return;
  }
  // Level 0 only: the lower levels follow it in the buffer.
  const u8* end = mLevels.size() > 2 ? mLevels[1] : mData + mDataSize;
  const size_t words = size_t(std::min<u64>(getSlicePitch(), u64(end - mData))) / 4;
  // Runs of eight words, then the rest.
  u8 run[32];
  for (u32 i = 0; i < 32; i += 4) std::memcpy(run + i, word, 4);
  u8* out = mData;
  // For 19 words this writes two runs of eight, and the loop below adds the remaining three.
  for (size_t i = 0; i < words / 8; ++i, out += 32) std::memcpy(out, run, 32);
  for (size_t i = 0; i < words % 8; ++i, out += 4) std::memcpy(out, word, 4);
}

void CImage::copyTo(const CImagePtr& target, const core::position2di& pos, const core::recti& srcRect,
                    const core::recti* clipRect, u32 level) const {
  if (target) copyInto(*target, pos, srcRect, clipRect, level);
}

void CImage::copyInto(CImage& target, const core::position2di& pos, const core::recti& srcRect,
                      const core::recti* clipRect, u32 level) const {
  // level names a level of the target. Apart from PVRTC, the source pixels come from level 0
  // whatever that level is, and srcRect is in level 0 coordinates.
  if (getLevelCount() == 0 || level >= target.getLevelCount()) return;
  const u32 targetFormat = target.getPixelFormat();
  if ((pixel_format::isCompressed(mPixelFormat) || pixel_format::isCompressed(targetFormat)) &&
      mPixelFormat != targetFormat)
    return;
  // PVRTC blocks are twiddled within their own level: a lower level is
  // copied from the same level of this image, in that level's grid.
  const u32 sourceLevel = pixel_format::isPVRTC(mPixelFormat) ? level : 0;
  if (sourceLevel >= getLevelCount()) return;
  const u32 sourcePitch = getLevelPitch(sourceLevel);
  const u32 pitch = target.getLevelPitch(level);
  if (sourcePitch > MAX_SIDE || pitch > MAX_SIDE) return;
  pixel_format::copyRect(mLevels[sourceLevel], mPixelFormat, s32(sourcePitch),
                         signedDimension(getLevelWidth(sourceLevel), getLevelHeight(sourceLevel)),
                         target.getLevelData(level), targetFormat, s32(pitch),
                         signedDimension(target.getLevelWidth(level), target.getLevelHeight(level)), pos, srcRect,
                         clipRect);
}

void CImage::copyToScaling(void* pixels, u32 width, u32 height, u32 pixelFormat, s32 pitch, s32 bias) const {
  // Only level 0 is read, so lower levels of this image have no influence on the scaled result.
  if (!pixels || width == 0 || height == 0 || getLevelCount() == 0 || mPitch > MAX_SIDE) return;
  pixel_format::resample(mData, mSize.Width, mSize.Height, mPixelFormat, s32(mPitch), pixels, width, height,
                         pixelFormat, pitch, bias);
}

void CImage::copyTo(const CImagePtr& target, const core::position2di& pos, u32 level) const {
  const core::dimension2di whole = signedDimension(mSize.Width, mSize.Height);
  copyTo(target, pos, core::recti(0, 0, whole.Width, whole.Height), nullptr, level);
}

void CImage::copyToScaling(const CImagePtr& target, s32 pitch) const {
  if (!target) return;
  // Equal sizes need no filtering and go through the rectangle copy, which takes the target's own
  // pitch. The pitch argument therefore matters only when the sizes differ.
  if (target->getDimension() == mSize) {
    copyTo(target, core::position2di(0, 0), 0);
    return;
  }
  // The target's own rows, which may be padded, unless a pitch is given.
  copyToScaling(target->getData(), target->getWidth(), target->getHeight(), target->getPixelFormat(),
                pitch != 0 ? pitch : s32(std::min(target->getPitch(), MAX_SIDE)), 0);
}

}  // namespace orvane::video
