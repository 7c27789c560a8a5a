// The conversion entry: it resolves pitches, moves in-place rotations to a
// temporary, picks one path by the pair of formats and refuses the rest; the
// same-format copy and the swizzle between formats of one component type live
// here too, with the pixel walk they share with the other paths.
#include "texturePixelConversion.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "orvane/core/processBuffer.h"
#include "orvane/os.h"
#include "texturePixelWalk.h"

namespace orvane::video::pixel_format {

namespace detail {

// Flip changes only where the source starts and which way its rows step, rotation only the
// destination side, so the result is flipped first and turned second. Width and height are those
// of the source and must not be 0, since width - 1 and height - 1 would wrap; both pitches must be
// resolved already.
SPixelWalk makeWalk(const void* src, s32 srcPitch, void* dst, s32 dstPitch, u32 dstBytes, u32 width, u32 height,
                    bool flip, u32 rotation) {
  SPixelWalk walk{};
  walk.width = width;
  walk.height = height;
  const auto* source = static_cast<const u8*>(src);
  // With flip the walk starts at the last source row and steps back by one pitch, so the loops
  // that use it need no flip case of their own.
  walk.srcRow = flip ? source + ptrdiff_t(height - 1) * srcPitch : source;
  walk.srcRowStep = flip ? -ptrdiff_t(srcPitch) : ptrdiff_t(srcPitch);
  auto* destination = static_cast<u8*>(dst);
  const ptrdiff_t pixel = ptrdiff_t(dstBytes);
  const ptrdiff_t pitch = dstPitch;
  switch (rotation & 3) {
    case 0:
      walk.dstRow = destination;
      walk.dstPixelStep = pixel;
      walk.dstRowStep = pitch;
      break;
    case 1:  // source (x, y) lands in column y, row width - 1 - x
      // For a 3 x 2 image of 4-byte pixels and a destination pitch of 8, the walk starts at byte 2
      // * 8 = 16. Source row 0 lands at bytes 16, 8 and 0, and row 1 starts one pixel further on,
      // at byte 20.
      walk.dstRow = destination + ptrdiff_t(width - 1) * pitch;
      walk.dstPixelStep = -pitch;
      walk.dstRowStep = pixel;
      break;
    case 2:  // column width - 1 - x, row height - 1 - y
      walk.dstRow = destination + ptrdiff_t(height - 1) * pitch + ptrdiff_t(width - 1) * pixel;
      walk.dstPixelStep = -pixel;
      walk.dstRowStep = -pitch;
      break;
    default:  // column height - 1 - y, row x
      // The same 3 x 2 image starts at byte 4 here: source row 0 goes to bytes 4, 12 and 20, row 1
      // to bytes 0, 8 and 16.
      walk.dstRow = destination + ptrdiff_t(height - 1) * pixel;
      walk.dstPixelStep = pitch;
      walk.dstRowStep = -pixel;
      break;
  }
  return walk;
}

// Null means failure, already logged: either the size is above the limit or the allocation failed,
// which nothrow reports as null instead of an exception. The bytes are uninitialised and belong to
// the caller.
std::unique_ptr<u8[]> allocTemporary(u64 bytes) {
  std::unique_ptr<u8[]> block;
  if (bytes <= MAX_TEMPORARY_BYTES) block.reset(new (std::nothrow) u8[bytes != 0 ? bytes : 1]);
  if (!block) os::logWithHint("not enough memory for a temporary image", "pixel conversion", ELL_ERROR);
  return block;
}

bool refuseInPlaceSizes() {
  os::log("in place conversion with different format pitches not supported", ELL_ERROR);
  return false;
}

// The result is false in every case, so a failed check can log and leave in one return statement.
bool refuse(const char* hint) {
  os::logWithHint("Bad conversion parameters", hint, ELL_ERROR);
  return false;
}

// Only a pitch of 0 is replaced; any other value, negative ones included, passes unchecked. On
// failure the pitch is left at 0.
bool resolvePitch(s32& pitch, u32 format, u32 width) {
  if (pitch != 0) return true;
  const u32 natural = computePitch(format, width);
  if (natural > 0x7FFFFFFFu) return refuse("image rows too long for a 32-bit pitch");
  pitch = s32(natural);
  return true;
}

}  // namespace detail

namespace {

using namespace detail;

// Exchanges rows top and bottom inwards through one scratch row of the
// calling thread's process buffer.
bool flipRowsInPlace(u8* data, s32 pitch, size_t rowBytes, u32 rows) {
  // The fallback setting is changed only for this allocation, so the previous value is put back at
  // the end whether or not a scratch row was obtained.
  const bool fallback = core::getProcessBufferFallback();
  core::setProcessBufferFallback(true);
  auto* scratch = static_cast<u8*>(core::allocProcessBuffer(u32(rowBytes)));
  const bool haveScratch = scratch != nullptr;
  if (haveScratch) {
    // Rows must be at least 1, or rows - 1 wraps; copy returns early for empty images. With 5
    // rows, 0 and 4 then 1 and 3 change places, and row 2 stays. Only rowBytes of each row move,
    // so padding up to the pitch is untouched.
    for (u32 top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
      u8* upper = data + ptrdiff_t(top) * pitch;
      u8* lower = data + ptrdiff_t(bottom) * pitch;
      std::memcpy(scratch, upper, rowBytes);
      std::memcpy(upper, lower, rowBytes);
      std::memcpy(lower, scratch, rowBytes);
    }
    core::releaseProcessBuffer(scratch);
  } else {
    os::logWithHint("not enough memory for a temporary image", "pixel conversion", ELL_ERROR);
  }
  core::setProcessBufferFallback(fallback);
  return haveScratch;
}

template <u32 Bytes>
void copyPixels(const SPixelWalk& walk) {
  walkPixels<Bytes, Bytes>(walk, [](const u8* s, u8* d) { std::memcpy(d, s, Bytes); });
}

// Turns the run-time pixel size into a template argument, so that each memcpy in the pixel loop
// has a constant length. A size without a case is refused before anything is written.
bool copyRotated(u32 bytes, const SPixelWalk& walk) {
  switch (bytes) {
    case 1: copyPixels<1>(walk); return true;
    case 2: copyPixels<2>(walk); return true;
    case 3: copyPixels<3>(walk); return true;
    case 4: copyPixels<4>(walk); return true;
    case 6: copyPixels<6>(walk); return true;
    case 8: copyPixels<8>(walk); return true;
    case 12: copyPixels<12>(walk); return true;
    case 16: copyPixels<16>(walk); return true;
    default: return refuse("no pixel size to rotate");
  }
}

// Destination element j of a pixel takes source element map[j].
template <class Element, u32 SrcBytes, u32 DstCount>
bool swizzle(const u8 map[4], const SRequest& q) {
  constexpr u32 E = sizeof(Element);
  // Element indexes become byte offsets once, outside the pixel loop: with 2-byte elements the map
  // 2, 1, 0, 3 gives 4, 2, 0, 6. Entries from DstCount on may still hold 255; their offsets are
  // computed but not used.
  const u32 m0 = map[0] * E, m1 = map[1] * E, m2 = map[2] * E, m3 = map[3] * E;
  // The elements are gathered before any is written, so in place works.
  return applyPixelOp<SrcBytes, DstCount * E>(q, [=](const u8* s, u8* d) {
    Element elements[DstCount];
    std::memcpy(&elements[0], s + m0, E);
    std::memcpy(&elements[1], s + m1, E);
    if constexpr (DstCount > 2) std::memcpy(&elements[2], s + m2, E);
    if constexpr (DstCount > 3) std::memcpy(&elements[3], s + m3, E);
    std::memcpy(d, elements, sizeof(elements));
  });
}

template <class Element, u32 SrcBytes>
bool swizzleTo(u32 dstCount, const u8 map[4], const SRequest& q) {
  switch (dstCount) {
    case 2: return swizzle<Element, SrcBytes, 2>(map, q);
    case 3: return swizzle<Element, SrcBytes, 3>(map, q);
    case 4: return swizzle<Element, SrcBytes, 4>(map, q);
    default: return false;
  }
}

// The pixel size in bytes becomes an element count here, for example 8 / 2 = 4 for u16.
// convertBySwizzle has already limited both counts, so its calls do not reach the default cases.
template <class Element>
bool swizzleFrom(u32 srcBytes, u32 dstCount, const u8 map[4], const SRequest& q) {
  constexpr u32 E = sizeof(Element);
  switch (srcBytes / E) {
    case 1: return swizzleTo<Element, 1 * E>(dstCount, map, q);
    case 2: return swizzleTo<Element, 2 * E>(dstCount, map, q);
    case 3: return swizzleTo<Element, 3 * E>(dstCount, map, q);
    case 4: return swizzleTo<Element, 4 * E>(dstCount, map, q);
    default: return false;
  }
}

}  // namespace

bool copy(u32 format, const void* src, s32 srcPitch, void* dst, s32 dstPitch, u32 width, u32 height, bool flip,
          u32 rotation) {
  rotation &= 3;
  if (format >= EPF_UNKNOWN) return refuse("unknown pixel format");
  const SPixelFormatDesc& desc = getDesc(format);
  // Flips and turns would have to rearrange pixels inside the blocks, whereas this function moves
  // blocks as opaque bytes.
  if (desc.flags & EPFF_COMPRESSED) {
    if (flip || rotation) {
      os::logf(ELL_ERROR, "%s compressed pixel format not supported", flip ? "flipping" : "rotating");
      return false;
    }
  }
  // An empty image succeeds before the pointers are looked at, so they may be null for it.
  if (width == 0 || height == 0) return true;
  if (!src || !dst) return refuse("no source or destination pixels");
  const bool turned = rotation == 1 || rotation == 3;
  if (!resolvePitch(srcPitch, format, width) || !resolvePitch(dstPitch, format, turned ? height : width))
    return false;
  // Stencil pixels of 1 or 4 bits have no byte of their own to move.
  if (rotation && desc.bitsPerPixel < 8u * desc.bytesPerUnit) return refuse("rotating pixels smaller than a byte");

  const size_t rowBytes = computePitch(format, width);
  // Compressed images are counted in rows of blocks, rounded up: 10 pixel rows in blocks of 4 give
  // (10 + 3) / 4 = 3. The sum is done in 64 bits so that a height near the 32-bit limit cannot
  // wrap.
  const u32 rows = desc.blockHeight > 1 ? u32((u64(height) + desc.blockHeight - 1) / desc.blockHeight) : height;
  const auto* source = static_cast<const u8*>(src);
  auto* destination = static_cast<u8*>(dst);

  // Only equal pointers count as in place. Buffers that overlap in any other way must not be
  // passed, because the paths below use memcpy.
  if (src == dst) {
    // convert copies the source to a temporary and calls copy again with that as the source, so
    // the two functions do not recurse further.
    if (rotation) return convert(format, src, srcPitch, format, dst, dstPitch, width, height, flip, rotation);
    if (srcPitch != dstPitch) {
      os::logWithHint("Bad conversion parameters", "in-place conversion with different pitch", ELL_ERROR);
      return false;
    }
    return !flip || flipRowsInPlace(destination, dstPitch, rowBytes, rows);
  }

  if (rotation == 0) {
    // One memcpy is used only when neither side has padding. A negative pitch becomes a huge
    // size_t, fails the comparison and takes the row loop, which also leaves destination padding
    // alone.
    if (!flip && size_t(srcPitch) == rowBytes && size_t(dstPitch) == rowBytes) {
      // PVRTC images smaller than the format's minimum hold more than their
      // rows of blocks.
      u64 bytes = u64(rowBytes) * rows;
      if (desc.flags & EPFF_COMPRESSED) bytes = std::max(bytes, computeSize64(format, width, height));
      std::memcpy(destination, source, bytes);
      return true;
    }
    const u8* row = flip ? source + ptrdiff_t(rows - 1) * srcPitch : source;
    const ptrdiff_t step = flip ? -ptrdiff_t(srcPitch) : ptrdiff_t(srcPitch);
    for (u32 y = 0; y < rows; ++y, row += step) std::memcpy(destination + ptrdiff_t(y) * dstPitch, row, rowBytes);
    return true;
  }

  // The size passed is that of the source; makeWalk itself exchanges the axes for quarter turns.
  return copyRotated(desc.bytesPerUnit, makeWalk(src, srcPitch, dst, dstPitch, desc.bytesPerUnit, width, height,
                                                 flip, rotation));
}

bool convertBySwizzle(u32 srcFormat, const void* src, s32 srcPitch, u32 dstFormat, void* dst, s32 dstPitch,
                      u32 width, u32 height, bool flip, u32 rotation) {
  const SPixelFormatDesc& source = getDesc(srcFormat);
  const SPixelFormatDesc& destination = getDesc(dstFormat);
  const u32 dstCount = destination.componentCount;
  if (dstCount < 2 || dstCount > 4) return false;
  // Elements are moved as raw bits, so only their width matters: half floats travel as u16, and
  // the component types not named below as u32.
  u32 elementBytes = 4;
  if (source.componentType == EPCT_U8)
    elementBytes = 1;
  else if (source.componentType == EPCT_U16 || source.componentType == EPCT_F16)
    elementBytes = 2;
  const u32 srcElements = source.bytesPerUnit / elementBytes;
  // The destination pixel must consist of exactly its components; one with spare bytes is refused,
  // as the swizzle would have no value for them.
  if (srcElements < 1 || srcElements > 4 || destination.bytesPerUnit != dstCount * elementBytes)
    return refuse("formats that cannot be swizzled");
  // Every destination element needs a source element (stencil and depth
  // formats have none for some colours).
  u8 map[4] = {255, 255, 255, 255};
  makeSwizzleMap(srcFormat, dstFormat, map);
  for (u32 j = 0; j < dstCount; ++j)
    if (map[j] >= srcElements) return refuse("no source component for every destination component");

  // Tested after the format checks, so an unsuitable pair fails even for an empty image.
  if (width == 0 || height == 0) return true;
  const SRequest q{src, srcPitch, dst, dstPitch, width, height, flip, rotation};
  if (elementBytes == 1) return swizzleFrom<u8>(source.bytesPerUnit, dstCount, map, q);
  if (elementBytes == 2) return swizzleFrom<u16>(source.bytesPerUnit, dstCount, map, q);
  return swizzleFrom<u32>(source.bytesPerUnit, dstCount, map, q);
}

// The order of the tests matters: each path relies on the earlier ones having taken or refused the
// pairs it cannot handle.
bool convert(u32 srcFormat, const void* src, s32 srcPitch, u32 dstFormat, void* dst, s32 dstPitch, u32 width,
             u32 height, bool flip, u32 rotation) {
  rotation &= 3;
  if (srcFormat >= EPF_UNKNOWN || dstFormat >= EPF_UNKNOWN) return refuse("unknown pixel format");
  const bool empty = width == 0 || height == 0;
  if (!empty && (!src || !dst)) return refuse("no source or destination pixels");
  const bool turned = rotation == 1 || rotation == 3;
  if (!resolvePitch(srcPitch, srcFormat, width) || !resolvePitch(dstPitch, dstFormat, turned ? height : width))
    return false;

  // The source copied aside, so that the turned image can be written over it.
  std::unique_ptr<u8[]> unturned;
  // A turned pixel lands on a place whose source pixel may not have been read yet. The block is
  // declared outside this branch because src points into it until the conversion returns.
  if (src == dst && rotation != 0 && !empty) {
    os::log("slow path conversion: in place rotation needs copying to a temporary buffer", ELL_WARNING);
    const s32 pitch = s32(computePitch(srcFormat, width));
    u64 bytes = u64(u32(pitch)) * height;
    if (isCompressed(srcFormat)) bytes = std::max(bytes, computeSize64(srcFormat, width, height));
    unturned = allocTemporary(bytes);
    if (!unturned || !copy(srcFormat, src, srcPitch, unturned.get(), pitch, width, height, flip, 0)) return false;
    src = unturned.get();
    srcPitch = pitch;
    // The copy to the temporary has already applied the flip; keeping it set would reverse the
    // rows a second time and cancel it.
    flip = false;
  }

  if (srcFormat == dstFormat) return copy(srcFormat, src, srcPitch, dst, dstPitch, width, height, flip, rotation);

  // In place, each pixel must be written where it was read; a wider destination row would run over
  // source pixels still to come. An in-place rotation passes this test, since src is the temporary
  // by now.
  if (src == dst && (computePitch(srcFormat, width) != computePitch(dstFormat, width) || srcPitch != dstPitch)) {
    os::log("in place conversion with different format pitches not supported", ELL_ERROR);
    return false;
  }

  const SPixelFormatDesc& source = getDesc(srcFormat);
  const SPixelFormatDesc& destination = getDesc(dstFormat);
  // Compressed data can be written only by the same-format copy above.
  if (destination.flags & EPFF_COMPRESSED) {
    os::logWithHint("Compressed destination format not supported", getName(dstFormat), ELL_ERROR);
    return false;
  }
  if (source.flags & EPFF_COMPRESSED)
    return decompress(srcFormat, src, srcPitch, dstFormat, dst, dstPitch, width, height, flip, rotation);
  // This comes before the swizzle because a colour source and a luminance destination may share a
  // component type, and a swizzle would copy single components instead of weighing them.
  if ((destination.flags & EPFF_LUMINANCE) && !(source.flags & EPFF_LUMINANCE))
    return convertToLuminance(srcFormat, src, srcPitch, dstFormat, dst, dstPitch, width, height, flip, rotation);
  // A swizzle can only copy elements, not make up an opaque alpha. Three U8 colours to four
  // therefore go on to the word paths, whose recipe fills the destination's alpha bits.
  const bool alphaKept = !(destination.flags & EPFF_ALPHA) || (source.flags & EPFF_ALPHA);
  if (source.componentType == destination.componentType && !((source.flags | destination.flags) & EPFF_PACKED) &&
      alphaKept && srcFormat != EPF_A8 && dstFormat != EPF_A8)
    return convertBySwizzle(srcFormat, src, srcPitch, dstFormat, dst, dstPitch, width, height, flip, rotation);
  if ((source.flags | destination.flags) & EPFF_FLOAT) {
    os::log(
        "handling floating point conversion (except swizzle from RGBA to RGB with same component type) not "
        "implemented yet",
        ELL_ERROR);
    return false;
  }
  // The word paths hold a whole pixel in one 32-bit word. Packed U32 formats fit that, while 32
  // bits for each component do not.
  const auto wideInteger = [](const SPixelFormatDesc& desc) {
    return desc.componentType == EPCT_U32 && !(desc.flags & EPFF_PACKED);
  };
  if (wideInteger(source) || wideInteger(destination)) {
    os::log(
        "handling integer (32 bits per component) conversion (except swizzle from RGBA to RGB with same component "
        "type) not implemented yet",
        ELL_ERROR);
    return false;
  }
  // Three-byte sources have their own entry, which chooses the colour form from the destination's
  // green width alone; the remaining pairs compare the widths of both formats.
  if (source.bytesPerUnit == 3)
    return convertFrom24Bit(srcFormat, src, srcPitch, dstFormat, dst, dstPitch, width, height, flip, rotation);
  return convertPacked(srcFormat, src, srcPitch, dstFormat, dst, dstPitch, width, height, flip, rotation);
}

}  // namespace orvane::video::pixel_format
