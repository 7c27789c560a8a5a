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

// Returns the mask to its empty state. The corners start inverted (0xFFFF down to 0), so they
// describe no rectangle until a build finds a pixel; getOrigin and getSize therefore test
// mPixelCount rather than the corners.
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

// A pixel is in when its 32-bit value equals Test exactly. Pitch counts elements, not bytes.
s32 CGPUAnalyzer::CCoverageMask::build(s32 width, s32 height, SCoverageEncoder& encoder, const SSource32& src) {
  return buildWith(width, height, encoder, [&src](s32 x, s32 y) {
    return src.Data[static_cast<size_t>(y) * static_cast<size_t>(src.Pitch) + static_cast<size_t>(x)] == src.Test;
  });
}

// A pixel is in when it shares at least one bit with Test, so one byte image can hold several
// masks, one per bit.
s32 CGPUAnalyzer::CCoverageMask::build(s32 width, s32 height, SCoverageEncoder& encoder, const SSource8& src) {
  return buildWith(width, height, encoder, [&src](s32 x, s32 y) {
    return (src.Data[static_cast<size_t>(y) * static_cast<size_t>(src.Pitch) + static_cast<size_t>(x)] & src.Test) != 0;
  });
}

template <class InFn>
s32 CGPUAnalyzer::CCoverageMask::buildWith(s32 width, s32 height, SCoverageEncoder& encoder, InFn isIn) {
  // The mask and the shared encoder are cleared before the size checks, so an early return leaves
  // an empty mask and not the previous one.
  reset();
  encoder.reset();
  if (width <= 0 || height <= 0) return 0;
  // The product is taken in 64 bits and capped at INT_MAX, which keeps the s32 pixel count and the
  // later width * height from overflowing.
  if (width > MAX_SIDE || height > MAX_SIDE || s64(width) * s64(height) > INT_MAX) {
    os::logf(ELL_ERROR, "Coverage mask of %d x %d pixels refused: a side is at most %d pixels", width, height,
             MAX_SIDE);
    return 0;
  }

  // The bounding rectangle, row by row: a row's count first (no branch per
  // pixel), then its first and last pixel in from either end.
  s32 count = 0;
  s32 x0 = width, x1 = -1, y0 = -1, y1 = -1;
  for (s32 y = 0; y < height; ++y) {
    s32 rowCount = 0;
    for (s32 x = 0; x < width; ++x) rowCount += isIn(x, y) ? 1 : 0;
    if (rowCount == 0) continue;
    count += rowCount;
    // Both scans stop without a bounds test because rowCount is above zero here.
    s32 first = 0;
    while (!isIn(first, y)) ++first;
    s32 last = width - 1;
    while (!isIn(last, y)) --last;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
    if (y0 < 0) y0 = y;
    y1 = y;
  }
  mPixelCount = count;
  if (count == 0) return 0;
  mX0 = static_cast<u16>(x0);
  mY0 = static_cast<u16>(y0);
  mX1 = static_cast<u16>(x1);
  mY1 = static_cast<u16>(y1);
  // A source that is in everywhere needs no tiles: the count -1 stands for "all", and the corners
  // already hold the full rectangle. A smaller rectangle that is solid still gets tiles, each
  // typed full.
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

  s32 k = 0;
  for (s32 ty = 0; ty < rectHeight; ty += 8) {
    const s32 iMax = std::min(8, rectHeight - ty);  // tile rows
    for (s32 tx = 0; tx < rectWidth; tx += 8, ++k) {
      const s32 jMax = std::min(8, rectWidth - tx);  // pixels per tile row
      const s32 n = iMax * jMax;

      // The tile's pixels in order, pixel p in bit p, and in the scratch.
      u64 bits = 0;
      // Bits are packed by the tile's real width, not by 8. In an edge tile 3 pixels wide, the
      // pixel at row 1, column 0 is bit 3.
      const s32 validPixelBegin = 0;
      s32 validPixelEnd = validPixelBegin;
      for (s32 i = 0; i < iMax; ++i)
        for (s32 j = 0; j < jMax; ++j) {
          const u8 in = isIn(mX0 + tx + j, mY0 + ty + i) ? 1 : 0;
          encoder.Tile[validPixelEnd] = in;
          bits |= u64(in) << validPixelEnd;
          ++validPixelEnd;
        }
      // Shifting a 64-bit value by 64 is undefined, hence the separate case for a whole tile.
      const u64 all = n == 64 ? ~u64(0) : (u64(1) << n) - 1;

      u8 type;
      if (n == 0) {
        TBX_ASSERT_MSG(false, "tileType");
        type = ETT_BITMAP;
      } else if (bits == 0) {
        type = ETT_EMPTY;
      } else if (bits == all) {
        type = ETT_FULL;
      } else {
        type = ETT_RUNS;
        // A run ends where the next pixel differs. A mixed tile has no run
        // longer than 63 pixels, so every run fits its six bits.
        const u64 ends = (bits ^ (bits >> 1)) & (all >> 1);
        const s32 runCount = __builtin_popcountll(ends) + 1;
        const s32 bitmapBytes = (n + 7) / 8;
        // Each run costs one byte, so the counts compare directly; a tie goes to runs. A whole
        // tile has 8 bitmap bytes and turns to a bitmap from 9 runs on.
        if (runCount > bitmapBytes) {
          TBX_ASSERT(validPixelEnd - validPixelBegin == iMax * jMax);
          type = ETT_BITMAP;
          u8 bitmap[8];
          for (s32 b = 0; b < bitmapBytes; ++b) bitmap[b] = static_cast<u8>(bits >> (8 * b));
          encoder.Bytes.insert(encoder.Bytes.end(), bitmap, bitmap + bitmapBytes);
        } else {
          s32 start = 0, r = 0;
          for (u64 rest = ends; rest != 0; rest &= rest - 1) {
            const s32 end = __builtin_ctzll(rest);
            // The low six bits hold the length, bit 6 the value, and bit 7 marks the tile's last
            // run. With only pixels 10 to 19 of 64 in, the bytes are 0x0A, 0x4A and 0xAC.
            encoder.Runs[r++] = static_cast<u8>((end - start + 1) | (encoder.Tile[start] << 6));
            start = end + 1;
          }
          encoder.Runs[r++] = static_cast<u8>((n - start) | (encoder.Tile[start] << 6) | 0x80);
          encoder.Bytes.insert(encoder.Bytes.end(), encoder.Runs, encoder.Runs + r);
        }
      }
      // Four tiles share a byte, lowest bits first: tile 5 lands in byte 1, bits 2 and 3. The OR
      // relies on the zero fill above.
      mTileTypes[static_cast<size_t>(k >> 2)] |= static_cast<u8>(type << (2 * (k & 3)));
    }
  }

  if (!encoder.Bytes.empty()) {
    mPayloadSize = static_cast<u32>(encoder.Bytes.size());
    mPayload.reset(new u8[mPayloadSize]);
    std::memcpy(mPayload.get(), encoder.Bytes.data(), mPayloadSize);
  }
  return static_cast<s32>(tileTypeBytes() + mPayloadSize);
}

// Chunk 0 is the tile types, chunk 1 the payload. The pointers stay owned by the mask and go stale
// at the next build or reset.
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

// Moves a built mask from source coordinates to those of the target. Sums are cut to 16 bits, so
// the caller keeps the moved corners within that range.
void CGPUAnalyzer::CCoverageMask::offset(s32 dx, s32 dy) {
  if (mPixelCount == 0) return;
  mX0 = static_cast<u16>(mX0 + dx);
  mX1 = static_cast<u16>(mX1 + dx);
  mY0 = static_cast<u16>(mY0 + dy);
  mY1 = static_cast<u16>(mY1 + dy);
}

}  // namespace orvane::debugger
