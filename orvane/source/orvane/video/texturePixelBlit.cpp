// Image operations on top of the conversion entry: palette unpacking,
// rectangle copies clipped to both images, whole-block copies between
// twiddled PVRTC images and box-filter resampling.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "orvane/os.h"
#include "platform/pvrtc.h"
#include "texturePixelConversion.h"
#include "texturePixelWalk.h"

namespace orvane::video::pixel_format {

namespace {

using namespace detail;

// Zero needs its own test: 0 & (0 - 1) is 0 and would otherwise pass as a power of two.
bool isPowerOfTwo(u32 value) { return value != 0 && (value & (value - 1)) == 0; }

// Pixels of 1 or 4 bits (stencil) have no byte address of their own;
// compressed images are addressed by blocks.
bool hasBytePixels(const SPixelFormatDesc& desc) {
  // For example, a 1-bit format with one byte per unit fails, as 1 < 8, while 32 bits in a 4-byte
  // unit pass.
  return (desc.flags & EPFF_COMPRESSED) || desc.bitsPerPixel >= 8u * desc.bytesPerUnit;
}

// Plain division rounds towards zero, which would put negative coordinates in the wrong block.
// floorDivide(-5, 4) is -((5 + 3) / 4) = -2, and ceilDivide(5, 4) negates that same result to give
// 2. The divisor must be positive.
s64 floorDivide(s64 value, s64 divisor) { return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor); }
s64 ceilDivide(s64 value, s64 divisor) { return -floorDivide(-value, divisor); }

// Rectangles in 64 bits, so that clipping hostile coordinates cannot wrap.
struct SRect64 {
  // Right and bottom are exclusive: the width is right - left, and a value of zero or less means
  // empty.
  s64 left, top, right, bottom;
};

SRect64 widen(const core::recti& r) {
  return {r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X, r.LowerRightCorner.Y};
}

// The clip rectangle (the whole destination when there is none), never
// reaching outside the destination.
SRect64 destinationClip(const core::dimension2di& dstSize, const core::recti* clipRect) {
  SRect64 clip{0, 0, dstSize.Width, dstSize.Height};
  if (clipRect) {
    const SRect64 given = widen(*clipRect);
    // When the two rectangles do not meet, the result has right below left or bottom below top.
    // Callers need no special case, since the size they compute from it is then not positive and
    // they return.
    clip = {std::max(clip.left, given.left), std::max(clip.top, given.top), std::min(clip.right, given.right),
            std::min(clip.bottom, given.bottom)};
  }
  return clip;
}

// The entry size is a template parameter, so that each memcpy has a constant length. Offsets are
// computed in ptrdiff_t, which lets a negative pitch walk the rows backwards.
template <u32 EntryBytes>
void unpackRows(const u8* src, s32 srcPitch, u32 bits, const u8* palette, u32 paletteSize, u8* dst, s32 dstPitch,
                u32 width, u32 height, bool flip) {
  const u32 mask = (1u << bits) - 1;
  for (u32 y = 0; y < height; ++y) {
    const u8* indexes = src + ptrdiff_t(y) * srcPitch;
    u8* out = dst + ptrdiff_t(flip ? height - 1 - y : y) * dstPitch;
    for (u32 x = 0; x < width; ++x, out += EntryBytes) {
      u32 index = 0;
      // With 0 bits per pixel the source is never read and every pixel takes entry 0. This is why
      // unpackPalette accepts a null source in that case.
      if (bits != 0) {
        const size_t bit = size_t(x) * bits;
        // The first pixel of a byte sits in its highest bits. With 2 bits and x = 5, bit is 10:
        // byte 1, shifted right by 8 - 2 - 2 = 4. No index straddles two bytes, because the bit
        // counts let through all divide 8.
        index = (u32(indexes[bit / 8]) >> (8 - bits - bit % 8)) & mask;
      }
      if (index >= paletteSize) index = 0;
      std::memcpy(out, palette + size_t(index) * EntryBytes, EntryBytes);
    }
  }
}

// Which source columns (or rows) a destination column covers, with their
// weights, for every destination column.
struct SSpans {
  // Destination pixel i owns the entries first[i] up to, not including, first[i + 1]. The arrays
  // source and weight run in parallel.
  std::vector<u32> first;  // per destination pixel, into entries; one more at the end
  std::vector<u32> source;
  std::vector<f32> weight;
};

// Both sizes must be above zero. For 3 source pixels and 2 destination pixels the scale is 1.5:
// pixel 0 takes source 0 with weight 1 and source 1 with 0.5, pixel 1 takes source 1 with 0.5 and
// source 2 with 1, and first becomes 0, 2, 4. When enlarging, a destination pixel usually lies
// inside one source pixel and simply repeats it.
SSpans makeSpans(u32 srcSize, u32 dstSize) {
  SSpans spans;
  spans.first.reserve(dstSize + 1);
  const f32 scale = f32(srcSize) / f32(dstSize);
  for (u32 i = 0; i < dstSize; ++i) {
    spans.first.push_back(u32(spans.source.size()));
    const f32 start = f32(i) * scale;
    const f32 end = f32(i + 1) * scale;
    // Slivers of less than 1 / 10,000 of a pixel at the start are skipped.
    u32 pixel = std::min(u32(std::floor(start + 0.0001f)), srcSize - 1);
    for (; f32(pixel) < end && pixel < srcSize; ++pixel) {
      // The weight is the length of the source pixel that lies between start and end, so partly
      // covered pixels at the edges count for less.
      const f32 weight = std::min(end, f32(pixel + 1)) - std::max(start, f32(pixel));
      spans.source.push_back(pixel);
      spans.weight.push_back(weight);
    }
    // Every destination pixel must own at least one entry, or resample would divide by a weight
    // sum of zero.
    if (spans.source.size() == spans.first.back()) {  // rounding left nothing
      spans.source.push_back(std::min(pixel, srcSize - 1));
      spans.weight.push_back(1.0f);
    }
  }
  spans.first.push_back(u32(spans.source.size()));
  return spans;
}

// Four bytes a pixel that can be summed as they are.
bool isFourByteFormat(u32 format) {
  // The channel order does not matter here, because resample reorders channels through its swizzle
  // map.
  const SPixelFormatDesc& desc = getDesc(format);
  return !(desc.flags & (EPFF_COMPRESSED | EPFF_PACKED | EPFF_FLOAT)) && desc.componentType == EPCT_U8 &&
         desc.bytesPerUnit == 4;
}

}  // namespace

// This is a range test on the enum values: whatever is numbered between the two ends counts as
// PVRTC, so a format inserted there would be treated as such.
bool isPVRTC(u32 format) {
  return format >= EPF_COMPRESSED_RGB_PVRTC_2BPP && format <= EPF_COMPRESSED_SRGB_ALPHA_PVRTC2_4BPP;
}

// The result counts blocks, not bytes; copyPVRTCBlocks multiplies it by 8.
u32 getTwiddledIndex(u32 widthInBlocks, u32 heightInBlocks, u32 x, u32 y) {
  return platform::pvrtc::TwiddledIndex(widthInBlocks, heightInBlocks, x, y);
}

bool unpackPalette(const void* src, s32 srcPitch, u8 bitsPerPixel, u32 paletteFormat, const void* palette,
                   u32 paletteSize, void* dst, s32 dstPitch, u32 width, u32 height, bool flip) {
  if (src == dst) {
    os::log("in-place unpacking of palettized image not supported", ELL_ERROR);
    return false;
  }
  // Clearing the lowest set bit leaves zero for 1, 2, 4 and 8, and also for 0, which goes on as
  // "every pixel is entry 0".
  if ((bitsPerPixel & (bitsPerPixel - 1)) != 0 || bitsPerPixel > 8) {
    os::logWithHint("invalid bpp value", "should be 1, 2, 4 or 8", ELL_ERROR);
    return false;
  }
  const u32 entryBytes = getDesc(paletteFormat).bytesPerUnit;
  if (paletteFormat >= EPF_UNKNOWN || (entryBytes != 1 && entryBytes != 2 && entryBytes != 4)) {
    os::logWithHint("palette format not supported", getName(paletteFormat), ELL_ERROR);
    return false;
  }
  // Out-of-range indexes take entry 0, so there must be one.
  if (paletteSize == 0) {
    os::log("palette without entries", ELL_ERROR);
    return false;
  }
  // An empty image succeeds before the pointers are looked at, so they may be null then. The
  // format and palette size checks above still apply.
  if (width == 0 || height == 0) return true;
  if ((!src && bitsPerPixel != 0) || !palette || !dst) return refuse("no source, palette or destination");
  // A pitch of 0 stands for tightly packed rows, rounded up to whole bytes: 3 pixels of 1 bit take
  // (3 + 7) / 8 = 1 byte, 10 pixels of 4 bits take 5.
  if (srcPitch == 0) {
    const u64 natural = (u64(width) * bitsPerPixel + 7) / 8;
    if (natural > 0x7FFFFFFFu) return refuse("image rows too long for a 32-bit pitch");
    srcPitch = s32(natural);
  }
  if (dstPitch == 0) {
    const u64 natural = u64(width) * entryBytes;
    if (natural > 0x7FFFFFFFu) return refuse("image rows too long for a 32-bit pitch");
    dstPitch = s32(natural);
  }
  const auto* indexes = static_cast<const u8*>(src);
  const auto* entries = static_cast<const u8*>(palette);
  auto* out = static_cast<u8*>(dst);
  if (entryBytes == 1)
    unpackRows<1>(indexes, srcPitch, bitsPerPixel, entries, paletteSize, out, dstPitch, width, height, flip);
  else if (entryBytes == 2)
    unpackRows<2>(indexes, srcPitch, bitsPerPixel, entries, paletteSize, out, dstPitch, width, height, flip);
  else
    unpackRows<4>(indexes, srcPitch, bitsPerPixel, entries, paletteSize, out, dstPitch, width, height, flip);
  return true;
}

// Trims the rectangle to the source, then to the clip area, moving the source edge and the
// destination position together so that the remaining pixels land where they would have without
// clipping. What is left goes to copyPVRTCBlocks or to convert. Nothing is reported when the copy
// is refused or empty.
void copyRect(const void* src, u32 srcFormat, s32 srcPitch, const core::dimension2di& srcSize, void* dst,
              u32 dstFormat, s32 dstPitch, const core::dimension2di& dstSize, const core::position2di& dstPos,
              const core::recti& srcRect, const core::recti* clipRect) {
  if (!src || !dst || srcFormat >= EPF_UNKNOWN || dstFormat >= EPF_UNKNOWN) return;
  if (srcSize.Width <= 0 || srcSize.Height <= 0 || dstSize.Width <= 0 || dstSize.Height <= 0) return;
  const SPixelFormatDesc& source = getDesc(srcFormat);
  const SPixelFormatDesc& destination = getDesc(dstFormat);
  if (!hasBytePixels(source) || !hasBytePixels(destination)) return;

  SRect64 r = widen(srcRect);
  s64 x = dstPos.X;
  s64 y = dstPos.Y;
  // Only what lies inside the source is read.
  if (r.left < 0) {
    // Dropping columns on the left shifts the target by as many: left = -3 with x = 10 becomes
    // left = 0 with x = 13.
    x -= r.left;
    r.left = 0;
  }
  if (r.top < 0) {
    y -= r.top;
    r.top = 0;
  }
  r.right = std::min<s64>(r.right, srcSize.Width);
  r.bottom = std::min<s64>(r.bottom, srcSize.Height);

  const SRect64 clip = destinationClip(dstSize, clipRect);
  if (x > clip.right || y > clip.bottom) return;
  if (x < clip.left) {
    r.left += clip.left - x;
    x = clip.left;
  }
  if (y < clip.top) {
    r.top += clip.top - y;
    y = clip.top;
  }
  // Cuts exactly the overhang: x = 60 with width 10 and a clip edge at 64 loses 6 columns and
  // keeps 4.
  if (x + (r.right - r.left) > clip.right) r.right -= x + (r.right - r.left) - clip.right;
  if (y + (r.bottom - r.top) > clip.bottom) r.bottom -= y + (r.bottom - r.top) - clip.bottom;
  const s64 w = r.right - r.left;
  const s64 h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;

  // This comes before the pitches are resolved because twiddled blocks are not stored in rows. Two
  // different formats copy nothing, as there is no conversion on this path.
  if (isPVRTC(srcFormat)) {
    if (srcFormat == dstFormat)
      copyPVRTCBlocks(srcFormat, src, u32(srcSize.Width), u32(srcSize.Height), s32(r.left), s32(r.top),
                      s32(r.right), s32(r.bottom), dst, u32(dstSize.Width), u32(dstSize.Height), s32(x), s32(y));
    return;
  }
  // The pitch belongs to the whole image, so it is resolved from the image width and not from the
  // width of the rectangle.
  if (!resolvePitch(srcPitch, srcFormat, u32(srcSize.Width)) || !resolvePitch(dstPitch, dstFormat, u32(dstSize.Width)))
    return;

  // Block-compressed images are addressed by blocks: a rectangle must start
  // on a block, in the destination too when it is compressed.
  const auto offset = [](const SPixelFormatDesc& desc, s32 pitch, s64 px, s64 py, ptrdiff_t& bytes) {
    // With 4x4 blocks, pixel (8, 4) is block (2, 1), at one pitch plus two units; the pitch here
    // spans a row of blocks. Pixel (6, 4) is inside a block and makes the whole copy return
    // without writing.
    if (desc.blockWidth > 1 || desc.blockHeight > 1) {
      if (px % desc.blockWidth != 0 || py % desc.blockHeight != 0) return false;
      px /= desc.blockWidth;
      py /= desc.blockHeight;
    }
    bytes = ptrdiff_t(py) * pitch + ptrdiff_t(px) * desc.bytesPerUnit;
    return true;
  };
  ptrdiff_t srcOffset = 0;
  ptrdiff_t dstOffset = 0;
  if (!offset(source, srcPitch, r.left, r.top, srcOffset) || !offset(destination, dstPitch, x, y, dstOffset)) return;
  convert(srcFormat, static_cast<const u8*>(src) + srcOffset, srcPitch, dstFormat, static_cast<u8*>(dst) + dstOffset,
          dstPitch, u32(w), u32(h), false, 0);
}

void copyRect(const void* src, u32 srcFormat, s32 srcPitch, const core::dimension2di& srcSize, void* dst,
              u32 dstFormat, s32 dstPitch, const core::dimension2di& dstSize, const core::position2di& dstPos) {
  copyRect(src, srcFormat, srcPitch, srcSize, dst, dstFormat, dstPitch, dstSize, dstPos,
           core::recti(0, 0, srcSize.Width, srcSize.Height), nullptr);
}

// The rectangle grows outwards to whole blocks: with blocks 8 wide, left = 4 and right = 20 cover
// columns 0 to 2. The destination position is rounded down to a block, so neighbouring pixels in
// the touched blocks are overwritten as well.
void copyPVRTCBlocks(u32 format, const void* src, u32 srcWidth, u32 srcHeight, s32 left, s32 top, s32 right,
                     s32 bottom, void* dst, u32 dstWidth, u32 dstHeight, s32 dstX, s32 dstY) {
  if (!isPVRTC(format) || !src || !dst) return;
  const SPixelFormatDesc& desc = getDesc(format);
  const u32 bw = desc.blockWidth;
  const u32 bh = desc.blockHeight;
  const u32 srcColumns = srcWidth / bw, srcRows = srcHeight / bh;
  const u32 dstColumns = dstWidth / bw, dstRows = dstHeight / bh;
  // Twiddled order is defined over power-of-two grids only.
  if (!isPowerOfTwo(srcColumns) || !isPowerOfTwo(srcRows) || !isPowerOfTwo(dstColumns) || !isPowerOfTwo(dstRows))
    return;
  const s64 firstColumn = floorDivide(left, bw), endColumn = ceilDivide(right, bw);
  const s64 firstRow = floorDivide(top, bh), endRow = ceilDivide(bottom, bh);
  const s64 dstColumn = floorDivide(dstX, bw), dstRow = floorDivide(dstY, bh);
  const auto* from = static_cast<const u8*>(src);
  auto* to = static_cast<u8*>(dst);
  // Blocks outside either grid are left alone.
  for (s64 row = std::max<s64>(firstRow, 0); row < std::min<s64>(endRow, srcRows); ++row) {
    // The offset is taken from firstRow, not from the clamped loop start, so skipped rows keep
    // their place: with firstRow = -1 and dstRow = 2, row 0 lands in row 3.
    const s64 targetRow = dstRow + (row - firstRow);
    if (targetRow < 0 || targetRow >= dstRows) continue;
    for (s64 column = std::max<s64>(firstColumn, 0); column < std::min<s64>(endColumn, srcColumns); ++column) {
      const s64 targetColumn = dstColumn + (column - firstColumn);
      if (targetColumn < 0 || targetColumn >= dstColumns) continue;
      // Each index is computed with its own grid, since the same column and row can have a
      // different twiddled position in a grid of another size.
      std::memcpy(to + size_t(getTwiddledIndex(dstColumns, dstRows, u32(targetColumn), u32(targetRow))) * 8,
                  from + size_t(getTwiddledIndex(srcColumns, srcRows, u32(column), u32(row))) * 8, 8);
    }
  }
}

void copyRectScaled(const void* src, u32 srcFormat, s32 srcPitch, const core::recti& srcRect, void* dst,
                    u32 dstFormat, s32 dstPitch, const core::dimension2di& dstSize, const core::dimension2di& size,
                    const core::position2di& dstPos, const core::recti* clipRect) {
  if (!src || !dst || srcFormat >= EPF_UNKNOWN || dstFormat >= EPF_UNKNOWN) return;
  const SPixelFormatDesc& source = getDesc(srcFormat);
  const SPixelFormatDesc& destination = getDesc(dstFormat);
  // Filtering needs single pixels, which compressed blocks do not offer; such images are left to
  // copyRect.
  if ((source.flags | destination.flags) & EPFF_COMPRESSED) return;
  if (!hasBytePixels(source) || !hasBytePixels(destination)) return;
  const SRect64 clip = destinationClip(dstSize, clipRect);
  s64 x = dstPos.X, y = dstPos.Y, w = size.Width, h = size.Height;
  if (x > clip.right || y > clip.bottom) return;
  if (x < clip.left) {
    w -= clip.left - x;
    x = clip.left;
  }
  if (y < clip.top) {
    h -= clip.top - y;
    y = clip.top;
  }
  if (x + w > clip.right) w -= x + w - clip.right;
  if (y + h > clip.bottom) h -= y + h - clip.bottom;
  if (w <= 0 || h <= 0) return;
  // The source's size is not known here: a rectangle that starts before it
  // or is empty reads nothing.
  const SRect64 r = widen(srcRect);
  if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top) return;
  // The source width is not a parameter, so the right edge of the rectangle, the furthest column
  // known, stands in for it.
  if (!resolvePitch(srcPitch, srcFormat, u32(r.right)) || !resolvePitch(dstPitch, dstFormat, u32(dstSize.Width)))
    return;
  // Both pointers are moved to the first pixel of their rectangle while the pitches stay those of
  // the full images, so resample can treat each as an image starting at 0, 0.
  resample(static_cast<const u8*>(src) + ptrdiff_t(r.top) * srcPitch + ptrdiff_t(r.left) * source.bytesPerUnit,
           u32(r.right - r.left), u32(r.bottom - r.top), srcFormat, srcPitch,
           static_cast<u8*>(dst) + ptrdiff_t(y) * dstPitch + ptrdiff_t(x) * destination.bytesPerUnit, u32(w), u32(h),
           dstFormat, dstPitch, 0);
}

// Box filter: each destination pixel becomes the average of the source area it covers, weighted by
// overlap. Work is done on four bytes a pixel, with a temporary image on either side whose format
// does not fit.
void resample(const void* src, u32 srcWidth, u32 srcHeight, u32 srcFormat, s32 srcPitch, void* dst, u32 dstWidth,
              u32 dstHeight, u32 dstFormat, s32 dstPitch, s32 bias) {
  if (!dst || dstWidth == 0 || dstHeight == 0) return;
  if (!src || srcWidth == 0 || srcHeight == 0 || srcFormat >= EPF_UNKNOWN || dstFormat >= EPF_UNKNOWN) return;
  if (!resolvePitch(dstPitch, dstFormat, dstWidth) || !resolvePitch(srcPitch, srcFormat, srcWidth)) return;
  // Equal sizes need no filter, but a bias still has to be applied, so only a zero bias may take
  // this way out.
  if (srcWidth == dstWidth && srcHeight == dstHeight && bias == 0) {
    convert(srcFormat, src, srcPitch, dstFormat, dst, dstPitch, dstWidth, dstHeight, false, 0);
    return;
  }
  // Keeps the temporary pitches of width * 4 within s32: a width of 536,870,911 still fits, one
  // more does not.
  if (u64(srcWidth) * 4 > 0x7FFFFFFFu || u64(dstWidth) * 4 > 0x7FFFFFFFu) return;

  // Formats that are not four plain bytes a pixel are filtered as R8G8B8A8.
  const u8* pixels = static_cast<const u8*>(src);
  u32 pixelFormat = srcFormat;
  s32 pitch = srcPitch;
  std::unique_ptr<u8[]> converted;
  if (!isFourByteFormat(srcFormat)) {
    converted = allocTemporary(u64(srcWidth) * srcHeight * 4);
    pitch = s32(srcWidth * 4);
    if (!converted || !convert(srcFormat, src, srcPitch, EPF_R8G8B8A8, converted.get(), pitch, srcWidth, srcHeight))
      return;
    pixels = converted.get();
    pixelFormat = EPF_R8G8B8A8;
  }
  u8* out = static_cast<u8*>(dst);
  u32 outFormat = dstFormat;
  s32 outPitch = dstPitch;
  std::unique_ptr<u8[]> filtered;
  if (!isFourByteFormat(dstFormat)) {
    filtered = allocTemporary(u64(dstWidth) * dstHeight * 4);
    if (!filtered) return;
    out = filtered.get();
    outFormat = EPF_R8G8B8A8;
    outPitch = s32(dstWidth * 4);
  }
  u8 map[4] = {0, 1, 2, 3};
  // For each output channel the map names the source channel to take, so for example BGRA to RGBA
  // is reordered while filtering, without a separate pass.
  makeSwizzleMap(pixelFormat, outFormat, map);

  // The filter is separable: one table per axis is enough, and the weight of a pixel is the
  // product of its column and row weights.
  const SSpans columns = makeSpans(srcWidth, dstWidth);
  const SSpans rows = makeSpans(srcHeight, dstHeight);
  for (u32 j = 0; j < dstHeight; ++j) {
    u8* target = out + ptrdiff_t(j) * outPitch;
    for (u32 i = 0; i < dstWidth; ++i, target += 4) {
      f64 sums[4] = {0, 0, 0, 0};
      f64 weights = 0;
      for (u32 rowEntry = rows.first[j]; rowEntry < rows.first[j + 1]; ++rowEntry) {
        const u8* line = pixels + ptrdiff_t(rows.source[rowEntry]) * pitch;
        const f32 wy = rows.weight[rowEntry];
        for (u32 columnEntry = columns.first[i]; columnEntry < columns.first[i + 1]; ++columnEntry) {
          const u8* pixel = line + size_t(columns.source[columnEntry]) * 4;
          const f32 weight = columns.weight[columnEntry] * wy;
          for (u32 k = 0; k < 4; ++k) sums[k] += pixel[k] * f64(weight);
          weights += weight;
        }
      }
      // The bias is added to the weighted sum, before the division, so its effect depends on the
      // area covered. Halving both sides gives a weight sum of 4: values 10, 11, 11 and 11 sum to
      // 43 and truncate to 10, while a bias of 2 makes it 45 and yields 11.
      for (u32 k = 0; k < 4; ++k) {
        // A bias can push a channel out of range; it saturates.
        const f64 value = std::trunc((sums[map[k] & 3] + bias) / weights);
        target[k] = u8(std::clamp(value, 0.0, 255.0));
      }
    }
  }
  // Only a destination that is not four plain bytes a pixel gets here; until this conversion
  // nothing has been written to it.
  if (filtered)
    convert(EPF_R8G8B8A8, filtered.get(), outPitch, dstFormat, dst, dstPitch, dstWidth, dstHeight, false, 0);
}

}  // namespace orvane::video::pixel_format
