// Coverage masks over arbitrary sizes and pixels: the chunks are decoded back
// into pixels and must give exactly the pixels that were in, with the count,
// the rectangle and the payload length agreeing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "orvane/debugger/CGPUAnalyzer.h"

using namespace orvane;
using Mask = orvane::debugger::CGPUAnalyzer::CCoverageMask;
using Encoder = orvane::debugger::CGPUAnalyzer::SCoverageEncoder;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The in flags of the whole area as the mask describes them.
std::vector<u8> decode(const Mask& mask, s32 width, s32 height) {
  std::vector<u8> out(size_t(width) * size_t(height), 0);
  const s32 count = mask.getPixelCount();
  // An empty mask ends here, so its rectangle and chunks are not looked at.
  if (count == 0) return out;
  // A count of -1 stands for full coverage: the rectangle must be the whole area, and no chunk is
  // decoded.
  if (count == -1) {
    check(mask.getOrigin() == core::position2d<s32>(0, 0));
    check(mask.getSize() == core::dimension2d<s32>(width, height));
    out.assign(out.size(), 1);
    return out;
  }
  const core::position2d<s32> origin = mask.getOrigin();
  const core::dimension2d<s32> size = mask.getSize();
  check(origin.X >= 0 && origin.Y >= 0 && origin.X + size.Width <= width && origin.Y + size.Height <= height);
  u32 typeBytes = 0, payloadBytes = 0;
  const u8* types = mask.getChunk(0, typeBytes);
  const u8* payload = mask.getChunk(1, payloadBytes);
  const s32 tilesPerRow = (size.Width + 7) / 8;
  const s32 tiles = tilesPerRow * ((size.Height + 7) / 8);
  // Two bits per tile, four tiles to a byte, rounded up: a 20x9 rectangle has 3x2 = 6 tiles and
  // needs 2 type bytes.
  check(typeBytes == u32((tiles + 3) / 4));
  u32 read = 0;
  for (s32 k = 0; k < tiles; ++k) {
    const u8 type = (types[k / 4] >> (2 * (k % 4))) & 3;
    const s32 tx = (k % tilesPerRow) * 8, ty = (k / tilesPerRow) * 8;
    // Tiles at the right and bottom edges are cut to the rectangle, so their pixels are packed tw
    // to a row: at width 20 the third tile is 4 wide.
    const s32 tw = std::min(8, size.Width - tx), th = std::min(8, size.Height - ty);
    const s32 n = tw * th;
    u8 tile[64] = {};
    // Type 1 matches no branch: its tile stays zero and takes no payload.
    if (type == 2) {
      for (s32 p = 0; p < n; ++p) tile[p] = 1;
    } else if (type == 0) {
      const u32 bytes = u32((n + 7) / 8);
      check(read + bytes <= payloadBytes);
      for (s32 p = 0; p < n; ++p) tile[p] = (payload[read + p / 8] >> (p % 8)) & 1;
      // The unused high bits of the last bitmap byte must be zero.
      for (s32 p = n; p < s32(bytes) * 8; ++p) check(((payload[read + p / 8] >> (p % 8)) & 1) == 0);
      read += bytes;
    } else if (type == 3) {
      s32 p = 0;
      s32 runs = 0;
      for (;;) {
        check(read < payloadBytes);
        // The low six bits are the length, bit 6 the pixel value, and bit 7 marks the last run:
        // 0xC5 is a final run of five set pixels.
        const u8 run = payload[read++];
        ++runs;
        const s32 length = run & 63;
        // A zero length is refused, and the upper bound keeps the writes inside the tile.
        check(length >= 1 && p + length <= n);
        for (s32 i = 0; i < length; ++i) tile[p++] = (run >> 6) & 1;
        if (run & 0x80) break;
      }
      check(p == n);
      check(runs <= (n + 7) / 8);  // a longer run code would have been a bitmap
    }
    for (s32 i = 0; i < th; ++i)
      for (s32 j = 0; j < tw; ++j)
        out[size_t(origin.Y + ty + i) * size_t(width) + size_t(origin.X + tx + j)] = tile[i * tw + j];
  }
  // Payload left over means the types and the payload disagree.
  check(read == payloadBytes);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const s32 width = 1 + data[0] % 160;
  const s32 height = 1 + data[1] % 96;
  const bool bytes = data[2] & 1;
  const u8 density = data[3];
  data += 4;
  size -= 4;

  // Pixels from the input, repeated; a density byte thins or fills them.
  std::vector<u8> in(size_t(width) * size_t(height), 0);
  for (size_t i = 0; i < in.size(); ++i) {
    const u8 b = size ? data[i % size] : 0;
    // With the high bit set only 0xFF bytes stay out; otherwise density 0 gives an empty mask.
    // Without pixel data b is 0, so any other density fills the area.
    in[i] = density & 0x80 ? (b != 0xFF) : (b < density);
  }

  Mask mask;
  Encoder encoder;
  s32 built;
  if (bytes) {
    std::vector<u8> plane(in.size());
    // The low two bits vary in both cases, so only bit 0x04 may decide.
    for (size_t i = 0; i < in.size(); ++i) plane[i] = in[i] ? u8(0x04 | (i & 3)) : u8(i & 3);
    Mask::SSource8 src{plane.data(), width, 0x04};
    built = mask.build(width, height, encoder, src);
  } else {
    std::vector<u32> plane(in.size());
    // Indices stay below 160 * 96 = 15360 and never equal the reference value.
    for (size_t i = 0; i < in.size(); ++i) plane[i] = in[i] ? 0xCDCDCDCDu : u32(i);
    Mask::SSource32 src{plane.data(), width, 0xCDCDCDCDu};
    built = mask.build(width, height, encoder, src);
  }

  s32 count = 0;
  for (u8 v : in) count += v;
  check(mask.getPixelCount() == (count == width * height ? -1 : count));
  u32 a = 0, b = 0;
  mask.getChunk(0, a);
  mask.getChunk(1, b);
  check(built == s32(a + b));
  check(decode(mask, width, height) == in);
  return 0;
}
