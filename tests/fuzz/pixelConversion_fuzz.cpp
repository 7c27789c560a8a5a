// libFuzzer target of the pixel conversion: convert with fuzzed formats,
// sizes, pitches (padded, natural, negative), flips, turns and in-place
// requests; the ETC1 and PVRTC decoders over fuzzed blocks; palette
// unpacking, rectangle copies, PVRTC block copies and resampling. Every
// buffer has exactly the size the operation may touch, so AddressSanitizer
// sees a byte too many.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/pvrtc.h"
#include "tbx/core/assert.h"
#include "video/texturePixelConversion.h"

namespace {

using namespace orvane;
using namespace orvane::video;
namespace pf = pixel_format;

// The bytes an image of the format may occupy at the pitch: every row of
// pixels (or of blocks), and never less than the format's image size.
size_t spanOf(u32 format, u32 width, u32 height, u32 pitchMagnitude) {
  const SPixelFormatDesc& desc = pf::getDesc(format);
  // Pitch counts rows of blocks in block formats, so a partial block row counts as a whole one:
  // height 5 with blocks 4 high gives (5 + 3) / 4 = 2 rows.
  const u64 rows = desc.blockHeight > 1 ? (u64(height) + desc.blockHeight - 1) / desc.blockHeight : height;
  const u64 rowBytes = pf::computePitch(format, width);
  // An empty image needs no bytes, and leaving here keeps rows - 1 below from wrapping around at
  // zero.
  if (rows == 0 || rowBytes == 0) return 0;
  // The last row adds only its own bytes, not its padding: 3 rows of 16 bytes at a pitch of 20
  // span 2 * 20 + 16 = 56 bytes, not 60. An operation that touches the padding after the last row
  // therefore leaves the buffer.
  u64 bytes = (rows - 1) * pitchMagnitude + rowBytes;
  if (desc.flags & EPFF_COMPRESSED) bytes = std::max(bytes, pf::computeSize64(format, width, height));
  return size_t(bytes);
}

// A buffer of exactly the given size (at least one byte, so that it has an
// address); the bytes come from the input.
std::vector<u8> buffer(FuzzedDataProvider& input, size_t size) {
  // ConsumeBytes returns fewer bytes than asked once the input runs short; the resize fills the
  // rest with 0xA5, so the size holds however short the input is.
  std::vector<u8> bytes = input.ConsumeBytes<u8>(size);
  bytes.resize(std::max<size_t>(size, 1), 0xA5);
  // Spare capacity would be allocated memory behind the last byte, where an overrun could pass
  // unnoticed.
  bytes.shrink_to_fit();
  return bytes;
}

// The argument and the magnitude differ when the argument is 0: the magnitude then still holds the
// natural pitch, so buffers can be sized without asking which case was picked.
struct SPitch {
  s32 argument;     // what the call is given
  u32 magnitude;    // the row distance
  bool negative;
};

// One input byte decides all: bit 0 asks for the natural pitch, bit 1 for a negative one, and the
// upper six bits give 0 to 16 bytes of padding. With natural 40, a choice of 22 has bit 0 clear,
// bit 1 set and 22 >> 2 = 5, so the magnitude is 45 and the argument -45.
SPitch pickPitch(FuzzedDataProvider& input, u32 natural) {
  const u8 choice = input.ConsumeIntegral<u8>();
  SPitch pitch{0, natural, false};
  if (choice & 1) return pitch;  // 0: natural
  pitch.magnitude = natural + (choice >> 2) % 17;
  pitch.negative = (choice & 2) != 0;
  pitch.argument = pitch.negative ? -s32(pitch.magnitude) : s32(pitch.magnitude);
  return pitch;
}

// The address of the first row when rows go upwards from the buffer's end.
u8* firstRow(std::vector<u8>& bytes, const SPitch& pitch, u32 rows) {
  // With 4 rows at a distance of 20 the first row starts at byte 60 and the fourth at byte 0. The
  // test for zero rows keeps rows - 1 from wrapping.
  if (!pitch.negative || rows == 0) return bytes.data();
  return bytes.data() + size_t(rows - 1) * pitch.magnitude;
}

void fuzzConvert(FuzzedDataProvider& input) {
  // The range includes EPF_UNKNOWN itself, so convert also meets a format that is no real one.
  const u32 from = input.ConsumeIntegralInRange<u32>(0, EPF_UNKNOWN);
  // About half the runs keep the format, which would rarely happen if both were drawn
  // independently.
  const u32 to = input.ConsumeBool() ? from : input.ConsumeIntegralInRange<u32>(0, EPF_UNKNOWN);
  const u32 width = input.ConsumeIntegralInRange<u32>(0, 40);
  const u32 height = input.ConsumeIntegralInRange<u32>(0, 40);
  const bool flip = input.ConsumeBool();
  const u32 rotation = input.ConsumeIntegralInRange<u32>(0, 7);
  const bool inPlace = input.ConsumeBool();
  const bool turned = rotation % 2 == 1;
  // An odd rotation swaps the sides: a 40x10 source needs a 10x40 destination, and pitch, rows and
  // size must all follow the swapped sides.
  const u32 dstWidth = turned ? height : width, dstHeight = turned ? width : height;
  const auto rowsOf = [](u32 format, u32 pixelRows) {
    const u32 blockHeight = pf::getDesc(format).blockHeight;
    return blockHeight > 1 ? (pixelRows + blockHeight - 1) / blockHeight : pixelRows;
  };
  const u32 srcRows = rowsOf(from, height), dstRows = rowsOf(to, dstHeight);
  SPitch srcPitch = pickPitch(input, pf::computePitch(from, width));
  if (inPlace) {
    // One buffer and one pitch argument, rows going down; a pitch of 0 is
    // each image's own natural pitch, and the buffer holds whichever image is
    // larger.
    if (srcPitch.negative) srcPitch = {s32(srcPitch.magnitude), srcPitch.magnitude, false};
    const u32 dstMagnitude = srcPitch.argument ? srcPitch.magnitude : pf::computePitch(to, dstWidth);
    const size_t bytes =
        std::max(spanOf(from, width, height, srcPitch.magnitude), spanOf(to, dstWidth, dstHeight, dstMagnitude));
    std::vector<u8> image = buffer(input, bytes);
    u8* data = image.data();
    // Source and destination are the same address with the same pitch argument; the buffer was
    // sized for the larger span of the two.
    pf::convert(from, data, srcPitch.argument, to, data, srcPitch.argument, width, height, flip, rotation);
    return;
  }
  const SPitch dstPitch = pickPitch(input, pf::computePitch(to, dstWidth));
  std::vector<u8> source = buffer(input, spanOf(from, width, height, srcPitch.magnitude));
  // The destination starts as zeros and takes nothing from the input, which leaves more bytes for
  // the source.
  std::vector<u8> destination(std::max<size_t>(spanOf(to, dstWidth, dstHeight, dstPitch.magnitude), 1));
  pf::convert(from, firstRow(source, srcPitch, srcRows), srcPitch.argument, to,
              firstRow(destination, dstPitch, dstRows), dstPitch.argument, width, height, flip, rotation);
}

void fuzzETC1(FuzzedDataProvider& input) {
  const u32 width = input.ConsumeIntegralInRange<u32>(1, 64);
  const u32 height = input.ConsumeIntegralInRange<u32>(1, 64);
  const bool flip = input.ConsumeBool();
  // ETC1 stores each 4x4 block in 8 bytes, so width 5 takes 2 blocks, or 16 bytes a row.
  const u32 blockRow = (width + 3) / 4 * 8;
  const u32 pad = input.ConsumeIntegralInRange<u32>(0, 16);
  // Padding lies between block rows but not after the last: width 5, height 9 and pad 3 give 2 *
  // 19 + 16 = 54 bytes. The height starts at 1, so the row count less one cannot wrap.
  std::vector<u8> blocks = buffer(input, size_t((height + 3) / 4 - 1) * (blockRow + pad) + blockRow);
  std::vector<u8> pixels(size_t(width) * height * 3);
  pf::decodeETC1(blocks.data(), s32(blockRow + pad), pixels.data(), 0, width, height, flip);
}

void fuzzPVRTC(FuzzedDataProvider& input) {
  const bool twoBit = input.ConsumeBool();
  // Half the widths are powers of two from 1 to 64, the others anything from 0 to 70; the height
  // is always a power of two.
  const u32 width = input.ConsumeBool() ? 1u << input.ConsumeIntegralInRange<u32>(0, 6)
                                        : input.ConsumeIntegralInRange<u32>(0, 70);
  const u32 height = 1u << input.ConsumeIntegralInRange<u32>(0, 6);
  const size_t needed = size_t(platform::pvrtc::DataSize(twoBit, width, height));
  // Half the runs may hand over less data than the image needs. The buffer is cut to the same
  // length that Decompress is told, so reading on to the full size leaves it.
  const size_t given = input.ConsumeBool() ? needed : input.ConsumeIntegralInRange<size_t>(0, needed);
  std::vector<u8> data = buffer(input, given);
  std::vector<u8> pixels(std::max<size_t>(size_t(width) * height * 4, 1));
  platform::pvrtc::Decompress(data.data(), given, twoBit, width, height, pixels.data());
}

void fuzzPalette(FuzzedDataProvider& input) {
  const u8 bits = input.ConsumeIntegral<u8>() % 17;
  const u32 format = input.ConsumeIntegralInRange<u32>(0, EPF_UNKNOWN);
  const u32 entries = input.ConsumeIntegralInRange<u32>(0, 20);
  const u32 width = input.ConsumeIntegralInRange<u32>(1, 40);
  const u32 height = input.ConsumeIntegralInRange<u32>(1, 8);
  const bool flip = input.ConsumeBool();
  const u32 entryBytes = pf::getDesc(format).bytesPerUnit;
  // Rows are packed to whole bytes: 5 indexes of 4 bits take (20 + 7) / 8 = 3 bytes. Bit counts
  // run from 0 to 16 but are capped at 8 here, so a larger count gets no more index bytes than 8
  // does.
  const size_t rowBytes = (size_t(width) * std::min<u32>(bits, 8) + 7) / 8;
  std::vector<u8> indexes = buffer(input, rowBytes * height);
  // The palette has at most 20 entries while an 8-bit index reaches 255, so fuzzed indexes often
  // point past its end.
  std::vector<u8> palette = buffer(input, size_t(entries) * entryBytes);
  std::vector<u8> pixels(std::max<size_t>(size_t(width) * height * entryBytes, 1));
  pf::unpackPalette(indexes.data(), s32(std::max<size_t>(rowBytes, 1)), bits, format, palette.data(), entries,
                    pixels.data(), 0, width, height, flip);
}

core::recti pickRect(FuzzedDataProvider& input) {
  // The corners are drawn independently, so rectangles may be inverted, empty or partly or wholly
  // outside the image.
  const auto coordinate = [&input] { return input.ConsumeIntegralInRange<s32>(-40, 40); };
  return core::recti(coordinate(), coordinate(), coordinate(), coordinate());
}

void fuzzCopyRect(FuzzedDataProvider& input) {
  const u32 from = input.ConsumeIntegralInRange<u32>(0, EPF_UNKNOWN - 1);
  const u32 to = input.ConsumeBool() ? from : input.ConsumeIntegralInRange<u32>(0, EPF_UNKNOWN - 1);
  const bool pvrtcSizes = input.ConsumeBool();
  const auto side = [&] {
    // The first choice gives sides of 4, 8, 16 or 32, the second any side from 1 to 24.
    return pvrtcSizes ? s32(4u << input.ConsumeIntegralInRange<u32>(0, 3)) : input.ConsumeIntegralInRange<s32>(1, 24);
  };
  const core::dimension2di srcSize(side(), side()), dstSize(side(), side());
  const core::recti srcRect = pickRect(input);
  const core::recti clip = pickRect(input);
  const bool clipped = input.ConsumeBool();
  const core::position2di position(input.ConsumeIntegralInRange<s32>(-40, 40),
                                   input.ConsumeIntegralInRange<s32>(-40, 40));
  std::vector<u8> source = buffer(input, spanOf(from, srcSize.Width, srcSize.Height, pf::computePitch(from, srcSize.Width)));
  std::vector<u8> destination(
      std::max<size_t>(spanOf(to, dstSize.Width, dstSize.Height, pf::computePitch(to, dstSize.Width)), 1));
  pf::copyRect(source.data(), from, 0, srcSize, destination.data(), to, 0, dstSize, position, srcRect,
               clipped ? &clip : nullptr);
  // The scaled copy, reading the source rectangle where it lies inside.
  const core::recti inside(0, 0, srcSize.Width, srcSize.Height);
  // Sizes from -4 cover negative and zero targets. When the source buffer has used up the input,
  // both sides come out as the minimum, -4.
  const core::dimension2di size(input.ConsumeIntegralInRange<s32>(-4, 40), input.ConsumeIntegralInRange<s32>(-4, 40));
  pf::copyRectScaled(source.data(), from, 0, inside, destination.data(), to, 0, dstSize, size, position,
                     clipped ? &clip : nullptr);
}

void fuzzPVRTCBlocks(FuzzedDataProvider& input) {
  const u32 format = input.ConsumeIntegralInRange<u32>(EPF_COMPRESSED_RGB_PVRTC_2BPP, EPF_COMPRESSED_SRGB_ALPHA_PVRTC2_4BPP);
  const auto side = [&input] { return input.ConsumeIntegralInRange<u32>(0, 80); };
  const u32 srcWidth = side(), srcHeight = side(), dstWidth = side(), dstHeight = side();
  const SPixelFormatDesc& desc = pf::getDesc(format);
  // Only whole blocks count, at 8 bytes each: a width of 10 with blocks 4 wide holds 2. A side
  // shorter than a block gives no bytes at all.
  const auto bytes = [&desc](u32 w, u32 h) { return size_t(w / desc.blockWidth) * (h / desc.blockHeight) * 8; };
  std::vector<u8> source = buffer(input, bytes(srcWidth, srcHeight));
  std::vector<u8> destination(std::max<size_t>(bytes(dstWidth, dstHeight), 1));
  const core::recti r = pickRect(input);
  pf::copyPVRTCBlocks(format, source.data(), srcWidth, srcHeight, r.UpperLeftCorner.X, r.UpperLeftCorner.Y,
                      r.LowerRightCorner.X, r.LowerRightCorner.Y, destination.data(), dstWidth, dstHeight,
                      input.ConsumeIntegralInRange<s32>(-80, 80), input.ConsumeIntegralInRange<s32>(-80, 80));
}

void fuzzResample(FuzzedDataProvider& input) {
  const u32 from = input.ConsumeIntegralInRange<u32>(0, EPF_UNKNOWN);
  const u32 to = input.ConsumeIntegralInRange<u32>(0, EPF_UNKNOWN);
  const u32 srcWidth = input.ConsumeIntegralInRange<u32>(0, 33), srcHeight = input.ConsumeIntegralInRange<u32>(0, 33);
  const u32 dstWidth = input.ConsumeIntegralInRange<u32>(0, 33), dstHeight = input.ConsumeIntegralInRange<u32>(0, 33);
  const s32 bias = input.ConsumeIntegralInRange<s32>(-600, 600);
  const SPitch srcPitch = pickPitch(input, pf::computePitch(from, srcWidth));
  const SPitch dstPitch = pickPitch(input, pf::computePitch(to, dstWidth));
  // The call below passes the start of each buffer as its first row, which fits only rows going
  // down; a negative pitch would step in front of it.
  if (srcPitch.negative || dstPitch.negative) return;
  std::vector<u8> source = buffer(input, spanOf(from, srcWidth, srcHeight, srcPitch.magnitude));
  std::vector<u8> destination(std::max<size_t>(spanOf(to, dstWidth, dstHeight, dstPitch.magnitude), 1));
  pf::resample(source.data(), srcWidth, srcHeight, from, srcPitch.argument, destination.data(), dstWidth, dstHeight,
               to, dstPitch.argument, bias);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Odd requests may assert; the reports would only slow the run.
  static const bool quiet = (tbx::SetAssertsEnabled(false), true);
  (void)quiet;
  FuzzedDataProvider input(data, size);
  // The provider takes integers from the end of the input and byte runs from its front, so the
  // selector sits in the last byte and the image data at the start.
  switch (input.ConsumeIntegralInRange<u32>(0, 6)) {
    case 0: fuzzConvert(input); break;
    case 1: fuzzETC1(input); break;
    case 2: fuzzPVRTC(input); break;
    case 3: fuzzPalette(input); break;
    case 4: fuzzCopyRect(input); break;
    case 5: fuzzPVRTCBlocks(input); break;
    default: fuzzResample(input); break;
  }
  // No result is compared: a run fails only when a call crashes or a sanitizer reports.
  return 0;
}
