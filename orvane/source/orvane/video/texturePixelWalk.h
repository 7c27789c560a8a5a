// What the conversion paths share: the pixel walk that folds flips and
// quarter turns into cursor steps, in-place conversion through temporary
// pixels, little-endian pixel words, scratch buffers and the common refusal.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

#include "orvane/core/orvaneTypes.h"

namespace orvane::video::pixel_format::detail {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel words are read in the host's byte order");

// Where the walk starts and how it steps: the source row by row, each row
// left to right; the destination as the rotation places each source pixel.
struct SPixelWalk {
  const u8* srcRow;
  ptrdiff_t srcRowStep;
  u8* dstRow;
  ptrdiff_t dstPixelStep;
  ptrdiff_t dstRowStep;
  u32 width;
  u32 height;
};

SPixelWalk makeWalk(const void* src, s32 srcPitch, void* dst, s32 dstPitch, u32 dstBytes, u32 width, u32 height,
                    bool flip, u32 rotation);

// Calls op(source pixel, destination pixel) along the walk. Unrotated walks
// step by constants, so the compiler sees plain rows.
template <u32 SrcBytes, u32 DstBytes, class PixelOp>
void walkPixels(const SPixelWalk& walk, PixelOp op) {
  const u8* srcRow = walk.srcRow;
  u8* dstRow = walk.dstRow;
  if (walk.dstPixelStep == ptrdiff_t(DstBytes)) {
    for (u32 y = 0; y < walk.height; ++y, srcRow += walk.srcRowStep, dstRow += walk.dstRowStep) {
      for (u32 x = 0; x < walk.width; ++x) op(srcRow + size_t(x) * SrcBytes, dstRow + size_t(x) * DstBytes);
    }
    return;
  }
  for (u32 y = 0; y < walk.height; ++y, srcRow += walk.srcRowStep, dstRow += walk.dstRowStep) {
    const u8* s = srcRow;
    u8* d = dstRow;
    for (u32 x = 0; x < walk.width; ++x, s += SrcBytes, d += walk.dstPixelStep) op(s, d);
  }
}

// In place, source and destination pixels of Bytes bytes: each source pixel
// is copied out before its result is written; with flip, rows i and
// height - 1 - i are converted into each other.
template <u32 Bytes, class PixelOp>
void convertInPlace(u8* data, s32 pitch, u32 width, u32 height, bool flip, PixelOp op) {
  const auto convertRow = [&](u8* row) {
    for (u32 x = 0; x < width; ++x) {
      u8 pixel[Bytes];
      std::memcpy(pixel, row + size_t(x) * Bytes, Bytes);
      op(pixel, row + size_t(x) * Bytes);
    }
  };
  if (!flip) {
    for (u32 y = 0; y < height; ++y) convertRow(data + ptrdiff_t(y) * pitch);
    return;
  }
  for (u32 i = 0; i < height / 2; ++i) {
    u8* upper = data + ptrdiff_t(i) * pitch;
    u8* lower = data + ptrdiff_t(height - 1 - i) * pitch;
    for (u32 x = 0; x < width; ++x) {
      u8 upperPixel[Bytes];
      u8 lowerPixel[Bytes];
      std::memcpy(upperPixel, upper + size_t(x) * Bytes, Bytes);
      std::memcpy(lowerPixel, lower + size_t(x) * Bytes, Bytes);
      op(lowerPixel, upper + size_t(x) * Bytes);
      op(upperPixel, lower + size_t(x) * Bytes);
    }
  }
  if (height % 2) convertRow(data + ptrdiff_t(height / 2) * pitch);
}

// A conversion request as the paths pass it on, pitches resolved.
struct SRequest {
  const void* src;
  s32 srcPitch;
  void* dst;
  s32 dstPitch;
  u32 width, height;
  bool flip;
  u32 rotation;
};

// Logs that an in-place request has pixels or pitches of different sizes;
// returns false.
bool refuseInPlaceSizes();

// Runs op(source pixel, destination pixel) for every pixel of the request:
// along the walk, or in place when the source is the destination (equal
// pixel sizes and pitches only; convert moves in-place turns elsewhere).
template <u32 SrcBytes, u32 DstBytes, class PixelOp>
bool applyPixelOp(const SRequest& q, PixelOp op) {
  if (q.src == q.dst) {
    if constexpr (SrcBytes == DstBytes) {
      if (q.srcPitch != q.dstPitch || q.rotation % 4 != 0) return refuseInPlaceSizes();
      convertInPlace<SrcBytes>(static_cast<u8*>(q.dst), q.dstPitch, q.width, q.height, q.flip, op);
      return true;
    } else {
      return refuseInPlaceSizes();
    }
  }
  walkPixels<SrcBytes, DstBytes>(
      makeWalk(q.src, q.srcPitch, q.dst, q.dstPitch, DstBytes, q.width, q.height, q.flip, q.rotation), op);
  return true;
}

// A pixel word of Bytes bytes (three-byte pixels read and write their low
// three bytes), little-endian, at any alignment.
template <u32 Bytes>
inline u32 loadWord(const u8* p) {
  if constexpr (Bytes == 1) {
    return p[0];
  } else if constexpr (Bytes == 2) {
    u16 word;
    std::memcpy(&word, p, 2);
    return word;
  } else if constexpr (Bytes == 3) {
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16;
  } else {
    u32 word;
    std::memcpy(&word, p, 4);
    return word;
  }
}

template <u32 Bytes>
inline void storeWord(u8* p, u32 word) {
  if constexpr (Bytes == 1) {
    p[0] = u8(word);
  } else if constexpr (Bytes == 2) {
    const u16 half = u16(word);
    std::memcpy(p, &half, 2);
  } else if constexpr (Bytes == 3) {
    p[0] = u8(word);
    p[1] = u8(word >> 8);
    p[2] = u8(word >> 16);
  } else {
    std::memcpy(p, &word, 4);
  }
}

// Temporary images are refused beyond this size, rather than asked of the
// heap: no image of this engine comes near it.
constexpr u64 MAX_TEMPORARY_BYTES = u64(1) << 32;

// A scratch image of the given byte size (new[] without throwing); null, after
// logging, when it cannot be had.
std::unique_ptr<u8[]> allocTemporary(u64 bytes);

// Logs "Bad conversion parameters" with the hint, as an error; returns false.
bool refuse(const char* hint);

// 0 becomes the natural pitch; false (logged) when that does not fit a pitch.
bool resolvePitch(s32& pitch, u32 format, u32 width);

}  // namespace orvane::video::pixel_format::detail
