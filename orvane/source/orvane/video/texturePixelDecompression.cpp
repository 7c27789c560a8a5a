// Decompression of block-compressed sources: the engine's ETC1 decoder and
// PVRTC (first version) through the platform's decoder; the other compressed
// formats are refused.
#include <algorithm>
#include <cstring>

#include "orvane/os.h"
#include "platform/pvrtc.h"
#include "texturePixelConversion.h"
#include "texturePixelWalk.h"

namespace orvane::video::pixel_format {

namespace {

using namespace detail;

// ETC1 intensity modifiers, one row per table codeword, indexed by a pixel's
// two index bits (most significant bit first).
constexpr s32 ETC1_MODIFIERS[8][4] = {{2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},
                                      {13, 42, -13, -42}, {18, 60, -18, -60}, {24, 80, -24, -80},
                                      {33, 106, -33, -106}, {47, 183, -47, -183}};

// The sum of a base colour and a modifier runs from -183 to 438, so it has to be clamped before it
// is narrowed: 250 + 47 gives 255, where a plain cast would give 41.
u8 clampByte(s32 value) { return u8(std::clamp(value, 0, 255)); }

// Built from single bytes, so the result depends neither on the host's byte order nor on the
// alignment of p.
u32 readBigEndian32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }

// Decodes one 8-byte block into 4 x 4 pixels of three bytes (row-major).
void decodeETC1Block(const u8* block, u8 pixels[16][3]) {
  // The high word carries the two base colours, the table codewords and the differential and flip
  // bits; the low word carries nothing but the pixels' index bits.
  const u32 high = readBigEndian32(block);
  const u32 low = readBigEndian32(block + 4);
  s32 base[2][3];
  if (high & 2) {  // differential: a 5-bit colour and a signed 3-bit offset for the second
    for (u32 c = 0; c < 3; ++c) {
      const s32 first = s32((high >> (27 - 8 * c)) & 31);
      // Flipping bit 2 and subtracting 4 sign-extends the three bits: 3 stays 3, 4 becomes -4 and
      // 7 becomes -1.
      const s32 delta = (s32((high >> (24 - 8 * c)) & 7) ^ 4) - 4;
      // A sum outside 0..31 is not valid ETC1; it wraps rather than reading
      // anything undefined.
      const s32 second = (first + delta) & 31;
      // The top three bits are repeated at the bottom so that the 5-bit range fills the byte: 31
      // becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132.
      base[0][c] = (first << 3) | (first >> 2);
      base[1][c] = (second << 3) | (second >> 2);
    }
  } else {  // individual: two 4-bit colours
    for (u32 c = 0; c < 3; ++c) {
      const s32 first = s32((high >> (28 - 8 * c)) & 15);
      const s32 second = s32((high >> (24 - 8 * c)) & 15);
      // Times 17 repeats the four bits in both halves of the byte, so 15 becomes 255.
      base[0][c] = first * 17;
      base[1][c] = second * 17;
    }
  }
  const s32* tables[2] = {ETC1_MODIFIERS[(high >> 5) & 7], ETC1_MODIFIERS[(high >> 2) & 7]};
  // Pixel index i = x * 4 + y; the second sub-block holds columns 2 and 3, or
  // with the flip bit rows 2 and 3.
  const u32 secondHalf = (high & 1) ? 0xCCCCu : 0xFF00u;
  for (u32 i = 0; i < 16; ++i) {
    const u32 sub = (secondHalf >> i) & 1;
    // The upper half of the low word supplies the more significant index bit, which selects the
    // negative modifiers: with both bits set the index is 3, the row's lowest value.
    const u32 index = ((low >> (16 + i)) & 1) << 1 | ((low >> i) & 1);
    const s32 modifier = tables[sub][index];
    // Turns the column-major index into a row-major one: i = 1 is x 0, y 1 and lands in pixels[4].
    u8* pixel = pixels[(i % 4) * 4 + i / 4];
    for (u32 c = 0; c < 3; ++c) pixel[c] = clampByte(base[sub][c] + modifier);
  }
}

// Relies on the eight PVRTC formats being consecutive in E_PIXEL_FORMAT; a format inserted among
// them would be taken for PVRTC as well.
bool isPVRTC1(u32 format) { return format >= EPF_COMPRESSED_RGB_PVRTC_2BPP && format <= EPF_COMPRESSED_SRGB_ALPHA_PVRTC_4BPP; }

// The 2 and 4 bpp formats are interleaved in the enum, so a range test cannot separate them.
// Meaningful only once isPVRTC1 holds: the PVRTC2 2 bpp formats answer false here.
bool isTwoBitPVRTC(u32 format) {
  return format == EPF_COMPRESSED_RGB_PVRTC_2BPP || format == EPF_COMPRESSED_RGBA_PVRTC_2BPP ||
         format == EPF_COMPRESSED_SRGB_PVRTC_2BPP || format == EPF_COMPRESSED_SRGB_ALPHA_PVRTC_2BPP;
}

bool isPowerOfTwo(u32 value) { return value != 0 && (value & (value - 1)) == 0; }

// Without rotation an R8G8B8 destination is decoded in place; anything else goes through a tightly
// packed RGB temporary and convert.
bool decompressETC1(const void* src, s32 srcPitch, u32 dstFormat, void* dst, s32 dstPitch, u32 width, u32 height,
                    bool flip, u32 rotation) {
  if (dstFormat == EPF_R8G8B8 && rotation == 0) return decodeETC1(src, srcPitch, dst, dstPitch, width, height, flip);
  const u64 pitch = u64(width) * 3;
  if (pitch > 0x7FFFFFFFu) return refuse("image rows too long for a 32-bit pitch");
  std::unique_ptr<u8[]> decoded = allocTemporary(u64(width) * 3 * height);
  if (!decoded || !decodeETC1(src, srcPitch, decoded.get(), s32(pitch), width, height, flip)) return false;
  // The flip was already applied while decoding, so convert gets false; passing flip again would
  // undo it.
  return convert(EPF_R8G8B8, decoded.get(), s32(pitch), dstFormat, dst, dstPitch, width, height, false, rotation);
}

// The platform decoder takes no pitch for either side, so the source must be tightly packed and
// the output is always R8G8B8A8 rows of width * 4 bytes. Any other destination needs the
// temporary.
bool decompressPVRTC(u32 srcFormat, const void* src, s32 srcPitch, u32 dstFormat, void* dst, s32 dstPitch,
                     u32 width, u32 height, bool flip, u32 rotation) {
  if (srcPitch < 0 || u32(srcPitch) != computePitch(srcFormat, width)) {
    os::log("decompressing PVRTC formats with non \"natural\" pitch size not supported", ELL_ERROR);
    return false;
  }
  const bool twoBit = isTwoBitPVRTC(srcFormat);
  if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
    os::log("decompressing PVRTC formats with non power of two size not supported", ELL_ERROR);
    return false;
  }
  // The decoder reads a grid of at least 2 x 2 blocks; images one block wide
  // or high but longer than two blocks the other way are stored with less.
  const u64 dataSize = computeSize64(srcFormat, width, height);
  // At 4 bpp a 4 x 4 image has one block, but computeSize64 raises its 8 bytes to the format's
  // minimum of 32, which is a 2 x 2 grid, so it passes. A 4 x 16 image has four blocks, also 32
  // bytes, while a grid two blocks wide needs 64.
  if (dataSize < platform::pvrtc::DataSize(twoBit, width, height)) {
    os::log("decompressing PVRTC formats narrower or lower than two blocks not supported", ELL_ERROR);
    return false;
  }
  if (u64(width) * 4 > 0x7FFFFFFFu) return refuse("image rows too long for a 32-bit pitch");
  const s32 naturalPitch = s32(width * 4);
  std::unique_ptr<u8[]> decoded;
  u8* target = static_cast<u8*>(dst);
  if (dstFormat != EPF_R8G8B8A8 || dstPitch != naturalPitch || rotation != 0) {
    os::logWithHint("slow path decompression",
                    "destination is not R8G8B8A8 or does not have the \"natural\" pitch of that format",
                    ELL_WARNING);
    decoded = allocTemporary(u64(width) * height * 4);
    if (!decoded) return false;
    target = decoded.get();
  }
  if (!platform::pvrtc::Decompress(src, size_t(dataSize), twoBit, width, height, target)) {
    os::log("decompressing PVRTC data failed", ELL_ERROR);
    return false;
  }
  if (decoded)
    return convert(EPF_R8G8B8A8, decoded.get(), naturalPitch, dstFormat, dst, dstPitch, width, height, flip,
                   rotation);
  // On the direct path only the flip is left, and convert runs with dst as both source and
  // destination.
  if (flip) return convert(EPF_R8G8B8A8, dst, dstPitch, EPF_R8G8B8A8, dst, dstPitch, width, height, true, 0);
  return true;
}

}  // namespace

// srcPitch steps over a row of blocks (four pixel rows), dstPitch over a single pixel row.
bool decodeETC1(const void* src, s32 srcPitch, void* dst, s32 dstPitch, u32 width, u32 height, bool flip) {
  // Tested before the pointers, so an empty image succeeds even without buffers.
  if (width == 0 || height == 0) return true;
  if (!src || !dst) return refuse("no source or destination pixels");
  if (!resolvePitch(srcPitch, EPF_COMPRESSED_RGB8_ETC, width) || !resolvePitch(dstPitch, EPF_R8G8B8, width))
    return false;
  const auto* blocks = static_cast<const u8*>(src);
  auto* image = static_cast<u8*>(dst);
  // Rounded up, since a partly covered block is stored whole: a width of 5 takes two columns.
  const u32 blockColumns = (width + 3) / 4;
  const u32 blockRows = (height + 3) / 4;
  u8 pixels[16][3];
  for (u32 by = 0; by < blockRows; ++by) {
    const u8* blockRow = blocks + ptrdiff_t(by) * srcPitch;
    // Clips the last block row: with a height of 6 the second one writes two rows. The columns are
    // clipped the same way below, so padding pixels never reach the destination.
    const u32 rows = std::min(4u, height - by * 4);
    for (u32 bx = 0; bx < blockColumns; ++bx) {
      decodeETC1Block(blockRow + size_t(bx) * 8, pixels);
      const u32 columns = std::min(4u, width - bx * 4);
      for (u32 y = 0; y < rows; ++y) {
        const u32 imageRow = by * 4 + y;
        // With flip the first image row goes to the last destination row. A block advances 12
        // bytes, four pixels of three bytes.
        u8* out = image + ptrdiff_t(flip ? height - 1 - imageRow : imageRow) * dstPitch + size_t(bx) * 12;
        std::memcpy(out, pixels[y * 4], size_t(columns) * 3);
      }
    }
  }
  return true;
}

bool decompress(u32 srcFormat, const void* src, s32 srcPitch, u32 dstFormat, void* dst, s32 dstPitch,
                u32 width, u32 height, bool flip, u32 rotation) {
  // Rotation counts quarter turns, so 5 acts as 1. Odd turns swap the sides, which is why the
  // destination pitch is resolved against the height for them.
  rotation &= 3;
  if (srcFormat >= EPF_COMPRESSED_RGB_S3TC_DXT1 && srcFormat <= EPF_COMPRESSED_SRGB_ALPHA_S3TC_DXT5) {
    os::log("decompression of DXT formats not implemented", ELL_ERROR);
    return false;
  }
  // EPF_UNKNOWN has no compressed flag, so an unknown source fails the first test, but an unknown
  // destination would pass the second and needs the range test.
  if (!isCompressed(srcFormat) || isCompressed(dstFormat) || dstFormat >= EPF_UNKNOWN)
    return refuse("decompression from a compressed format into an uncompressed one only");
  if (width == 0 || height == 0) return true;
  if (!src || !dst) return refuse("no source or destination pixels");
  const bool turned = rotation == 1 || rotation == 3;
  if (!resolvePitch(srcPitch, srcFormat, width) || !resolvePitch(dstPitch, dstFormat, turned ? height : width))
    return false;
  // sRGB ETC data decodes as ETC1: colour values are not interpreted here.
  if (srcFormat == EPF_COMPRESSED_RGB8_ETC || srcFormat == EPF_COMPRESSED_SRGB8_ETC)
    return decompressETC1(src, srcPitch, dstFormat, dst, dstPitch, width, height, flip, rotation);
  if (isPVRTC1(srcFormat))
    return decompressPVRTC(srcFormat, src, srcPitch, dstFormat, dst, dstPitch, width, height, flip, rotation);
  // Only PVRTC2, 3DC and ATC can get this far, so the last branch may name ATC without testing for
  // it.
  if (srcFormat >= EPF_COMPRESSED_RGBA_PVRTC2_2BPP && srcFormat <= EPF_COMPRESSED_SRGB_ALPHA_PVRTC2_4BPP)
    os::log("decompression of PVRTC2 formats not implemented", ELL_ERROR);
  else if (srcFormat == EPF_COMPRESSED_3DC_X || srcFormat == EPF_COMPRESSED_3DC_XY)
    os::log("decompression of 3DC formats not implemented", ELL_ERROR);
  else
    os::log("decompression of ATC formats not implemented", ELL_ERROR);
  return false;
}

}  // namespace orvane::video::pixel_format
