// Coverage masks: the bounding rectangle of the pixels that are in, cut into
// 8 x 8 tiles typed empty, full or mixed; a mixed tile is coded as runs or,
// when that is longer, as a bitmap.
#include <algorithm>
#include <climits>
#include <cstring>

#include "orvane/debugger/CGPUAnalyzer.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::debugger {

void CGPUAnalyzer::CCoverageMask::reset() {
  mX0 = 0xFFFF;
  mY0 = 0xFFFF;
  mX1 = 0;
  mY1 = 0;
  mTileTypes.clear();
  mTileTypes.shrink_to_fit();
  mTileCount = 0;
  mPayload.reset();
  mPayloadSize = 0;
  mPixelCount = 0;
}

s32 CGPUAnalyzer::CCoverageMask::build(s32 width, s32 height, SCoverageEncoder& encoder, const SSource32& src) {
  return buildWith(width, height, encoder, [&src](s32 x, s32 y) {
    return src.Data[static_cast<size_t>(y) * static_cast<size_t>(src.Pitch) + static_cast<size_t>(x)] == src.Test;
  });
}

s32 CGPUAnalyzer::CCoverageMask::build(s32 width, s32 height, SCoverageEncoder& encoder, const SSource8& src) {
  return buildWith(width, height, encoder, [&src](s32 x, s32 y) {
    return (src.Data[static_cast<size_t>(y) * static_cast<size_t>(src.Pitch) + static_cast<size_t>(x)] & src.Test) != 0;
  });
}

template <class InFn>
s32 CGPUAnalyzer::CCoverageMask::buildWith(s32 width, s32 height, SCoverageEncoder& encoder, InFn isIn) {
  reset();
  encoder.reset();
  if (width <= 0 || height <= 0) return 0;
  if (width > MAX_SIDE || height > MAX_SIDE || s64(width) * s64(height) > INT_MAX) {
    os::logf(ELL_ERROR, "Coverage mask of %d x %d pixels refused: a side is at most %d pixels", width, height,
             MAX_SIDE);
    return 0;
  }

  s32 count = 0;
  for (s32 by = 0; by < height; by += 8) {
    const s32 yEnd = std::min(by + 8, height);
    for (s32 bx = 0; bx < width; bx += 8) {
      const s32 xEnd = std::min(bx + 8, width);
      for (s32 y = by; y < yEnd; ++y)
        for (s32 x = bx; x < xEnd; ++x) {
          if (!isIn(x, y)) continue;
          mX0 = std::min<u16>(mX0, static_cast<u16>(x));
          mY0 = std::min<u16>(mY0, static_cast<u16>(y));
          mX1 = std::max<u16>(mX1, static_cast<u16>(x));
          mY1 = std::max<u16>(mY1, static_cast<u16>(y));
          ++count;
        }
    }
  }
  mPixelCount = count;
  if (count == 0) return 0;
  if (count == width * height) {
    mPixelCount = -1;
    return 0;
  }

  const s32 rectWidth = mX1 - mX0 + 1;
  const s32 rectHeight = mY1 - mY0 + 1;
  const s32 tilesPerRow = (rectWidth + 7) / 8;
  const s32 tileRows = (rectHeight + 7) / 8;
  mTileCount = tilesPerRow * tileRows;
  mTileTypes.assign(tileTypeBytes(), 0);

  for (s32 k = 0; k < mTileCount; ++k) {
    const s32 tx = (k % tilesPerRow) * 8;
    const s32 ty = (k / tilesPerRow) * 8;
    const s32 jMax = std::min(8, rectWidth - tx);   // pixels per tile row
    const s32 iMax = std::min(8, rectHeight - ty);  // tile rows
    const s32 n = iMax * jMax;

    bool anyOut = false, anyIn = false;
    const s32 validPixelBegin = 0;
    s32 validPixelEnd = validPixelBegin;
    for (s32 i = 0; i < iMax; ++i)
      for (s32 j = 0; j < jMax; ++j) {
        const bool in = isIn(mX0 + tx + j, mY0 + ty + i);
        encoder.Tile[validPixelEnd++] = in ? 1 : 0;
        (in ? anyIn : anyOut) = true;
      }

    u8 type;
    if (!anyIn && !anyOut) {
      TBX_ASSERT_MSG(false, "tileType");
      type = ETT_BITMAP;
    } else if (!anyIn) {
      type = ETT_EMPTY;
    } else if (!anyOut) {
      type = ETT_FULL;
    } else {
      type = ETT_RUNS;
      s32 runCount = 0;
      u8 value = encoder.Tile[0];
      u8 length = 1;
      for (s32 p = 1; p < n; ++p) {
        if (encoder.Tile[p] == value && length < 63) {
          ++length;
          continue;
        }
        encoder.Runs[runCount++] = static_cast<u8>(length | (value << 6));
        value = encoder.Tile[p];
        length = 1;
      }
      encoder.Runs[runCount++] = static_cast<u8>(length | (value << 6) | 0x80);

      const s32 bitmapBytes = (n + 7) / 8;
      if (runCount > bitmapBytes) {
        TBX_ASSERT(validPixelEnd - validPixelBegin == iMax * jMax);
        type = ETT_BITMAP;
        u8 bitmap[8] = {};
        for (s32 p = 0; p < n; ++p)
          if (encoder.Tile[p]) bitmap[p >> 3] |= static_cast<u8>(1u << (p & 7));
        encoder.Bytes.insert(encoder.Bytes.end(), bitmap, bitmap + bitmapBytes);
      } else {
        encoder.Bytes.insert(encoder.Bytes.end(), encoder.Runs, encoder.Runs + runCount);
      }
    }
    mTileTypes[static_cast<size_t>(k >> 2)] |= static_cast<u8>(type << (2 * (k & 3)));
  }

  if (!encoder.Bytes.empty()) {
    mPayloadSize = static_cast<u32>(encoder.Bytes.size());
    mPayload.reset(new u8[mPayloadSize]);
    std::memcpy(mPayload.get(), encoder.Bytes.data(), mPayloadSize);
  }
  return static_cast<s32>(tileTypeBytes() + mPayloadSize);
}

const u8* CGPUAnalyzer::CCoverageMask::getChunk(s32 index, u32& size) const {
  if (index == 0) {
    size = mTileCount > 0 ? tileTypeBytes() : 0;
    return size ? mTileTypes.data() : nullptr;
  }
  if (index == 1) {
    size = mPayloadSize;
    return mPayload.get();
  }
  TBX_ASSERT_MSG(false, "Bad chunck");
  size = 0;
  return nullptr;
}

core::position2d<s32> CGPUAnalyzer::CCoverageMask::getOrigin() const {
  if (mPixelCount == 0) return core::position2d<s32>(0, 0);
  return core::position2d<s32>(mX0, mY0);
}

core::dimension2d<s32> CGPUAnalyzer::CCoverageMask::getSize() const {
  if (mPixelCount == 0) return core::dimension2d<s32>(0, 0);
  return core::dimension2d<s32>(mX1 - mX0 + 1, mY1 - mY0 + 1);
}

void CGPUAnalyzer::CCoverageMask::offset(s32 dx, s32 dy) {
  if (mPixelCount == 0) return;
  mX0 = static_cast<u16>(mX0 + dx);
  mX1 = static_cast<u16>(mX1 + dx);
  mY0 = static_cast<u16>(mY0 + dy);
  mY1 = static_cast<u16>(mY1 + dy);
}

}  // namespace orvane::debugger
