// PVRTC first-version decoding: every block carries two colours, A and B;
// each colour plane is upscaled bilinearly from the block centres over the
// whole (wrapping) image, and every pixel blends the two by its block's
// modulation value in eighths.
#include "platform/pvrtc.h"

#include <algorithm>
#include <new>
#include <vector>

namespace platform::pvrtc {
namespace {

bool IsPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

uint32_t FloorLog2(uint32_t value) { return value == 0 ? 0 : 31 - uint32_t(__builtin_clz(value)); }

uint32_t ReadLittleEndian32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Red, green and blue in 5 bits, alpha in 4.
struct Colour {
  int32_t r, g, b, a;
};

int32_t Widen3To5(uint32_t value) { return int32_t((value << 2) | (value >> 1)); }
int32_t Widen4To5(uint32_t value) { return int32_t((value << 1) | (value >> 3)); }

// The colour word: bit 31 says colour B is opaque, bits 30..16 hold colour B,
// bit 15 says colour A is opaque, bits 14..1 hold colour A, bit 0 is the
// modulation mode. Opaque colours are red, green, blue in 5, 5, 5 (B) or
// 5, 5, 4 (A) bits; translucent ones alpha, red, green, blue in 3, 4, 4, 4
// (B) or 3, 4, 4, 3 (A) bits. A translucent alpha is the top three of four
// bits, so it never reaches full opacity.
Colour UnpackColourB(uint32_t word) {
  if (word & 0x80000000u)
    return {int32_t((word >> 26) & 31), int32_t((word >> 21) & 31), int32_t((word >> 16) & 31), 15};
  return {Widen4To5((word >> 24) & 15), Widen4To5((word >> 20) & 15), Widen4To5((word >> 16) & 15),
          int32_t(((word >> 28) & 7) << 1)};
}

Colour UnpackColourA(uint32_t word) {
  if (word & 0x8000u)
    return {int32_t((word >> 10) & 31), int32_t((word >> 5) & 31), Widen4To5((word >> 1) & 15), 15};
  return {Widen4To5((word >> 8) & 15), Widen4To5((word >> 4) & 15), Widen3To5((word >> 1) & 7),
          int32_t(((word >> 12) & 7) << 1)};
}

// One byte per pixel of the modulation plane: the weight of colour B in
// eighths (0 to 8) in the low bits, and the flags below.
constexpr uint8_t WEIGHT_MASK = 0x0F;
constexpr uint8_t PUNCH_THROUGH = 0x10;  // the pixel is fully transparent
// Pixels of a 2-bit block in interpolated mode that store no value of their
// own: their weight is the mean of their neighbours, all four, the left and
// right ones, or the upper and lower ones.
constexpr uint8_t FROM_ALL_NEIGHBOURS = 0x20;
constexpr uint8_t FROM_ROW_NEIGHBOURS = 0x40;
constexpr uint8_t FROM_COLUMN_NEIGHBOURS = 0x60;
constexpr uint8_t FROM_MASK = 0x60;

constexpr uint8_t STANDARD_WEIGHTS[4] = {0, 3, 5, 8};
constexpr uint8_t PUNCH_THROUGH_WEIGHTS[4] = {0, 4, 4 | PUNCH_THROUGH, 8};

template <bool TwoBit>
struct SLayout {
  static constexpr uint32_t BLOCK_WIDTH = TwoBit ? 8 : 4;
  static constexpr uint32_t BLOCK_HEIGHT = 4;

  static uint32_t gridWidth(uint32_t width) { return std::max(width / BLOCK_WIDTH, 2u); }
  static uint32_t gridHeight(uint32_t height) { return std::max(height / BLOCK_HEIGHT, 2u); }
};

// Fills the modulation weights of one block's pixels; true when some pixels
// take their weight from their neighbours.
template <bool TwoBit>
bool UnpackModulation(uint32_t modulation, uint32_t colourWord, uint8_t* texels, size_t planeWidth) {
  const bool modeBit = (colourWord & 1) != 0;
  if (!TwoBit) {
    const uint8_t* weights = modeBit ? PUNCH_THROUGH_WEIGHTS : STANDARD_WEIGHTS;
    for (uint32_t t = 0; t < 16; ++t) texels[(t / 4) * planeWidth + t % 4] = weights[(modulation >> (2 * t)) & 3];
    return false;
  }
  if (!modeBit) {
    for (uint32_t t = 0; t < 32; ++t) texels[(t / 8) * planeWidth + t % 8] = ((modulation >> t) & 1) ? 8 : 0;
    return false;
  }
  // Interpolated mode: 2-bit values for the pixels whose x + y is even, in
  // row order. The low bit of the first value chooses how the others are
  // filled: clear, from all four neighbours; set, the low bit of the value of
  // pixel (4, 2) (bits 20 and 21) chooses between the row (clear) and the
  // column (set). A bit so used is replaced by the high bit of its value.
  uint8_t fill = FROM_ALL_NEIGHBOURS;
  if (modulation & 1) {
    fill = (modulation & (1u << 20)) ? FROM_COLUMN_NEIGHBOURS : FROM_ROW_NEIGHBOURS;
    modulation = (modulation & ~(1u << 20)) | ((modulation >> 1) & (1u << 20));
  }
  modulation = (modulation & ~1u) | ((modulation >> 1) & 1u);
  uint32_t shift = 0;
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 8; ++x) {
      uint8_t& texel = texels[y * planeWidth + x];
      if (((x ^ y) & 1) == 0) {
        texel = STANDARD_WEIGHTS[(modulation >> shift) & 3];
        shift += 2;
      } else {
        texel = fill;
      }
    }
  }
  return true;
}

// Pixels whose x + y is odd have neighbours whose x + y is even, which always
// hold a value of their own, so the plane can be filled in place.
void FillFromNeighbours(std::vector<uint8_t>& plane, uint32_t planeWidth, uint32_t planeHeight) {
  for (uint32_t y = 0; y < planeHeight; ++y) {
    const uint8_t* row = &plane[size_t(y) * planeWidth];
    const uint8_t* above = &plane[size_t((y + planeHeight - 1) % planeHeight) * planeWidth];
    const uint8_t* below = &plane[size_t((y + 1) % planeHeight) * planeWidth];
    for (uint32_t x = 0; x < planeWidth; ++x) {
      const uint8_t from = row[x] & FROM_MASK;
      if (!from) continue;
      const uint32_t left = row[(x + planeWidth - 1) % planeWidth] & WEIGHT_MASK;
      const uint32_t right = row[(x + 1) % planeWidth] & WEIGHT_MASK;
      const uint32_t up = above[x] & WEIGHT_MASK;
      const uint32_t down = below[x] & WEIGHT_MASK;
      uint32_t weight = 0;
      if (from == FROM_ALL_NEIGHBOURS)
        weight = (left + right + up + down + 2) / 4;
      else if (from == FROM_ROW_NEIGHBOURS)
        weight = (left + right + 1) / 2;
      else
        weight = (up + down + 1) / 2;
      plane[size_t(y) * planeWidth + x] = uint8_t(weight);
    }
  }
}

// The block to each side of a pixel and the pixel's distance from the left
// (or upper) block's centre, along one axis.
struct SAxisStep {
  uint32_t first, second, offset;
};

std::vector<SAxisStep> AxisSteps(uint32_t pixels, uint32_t blockSize, uint32_t blocks) {
  std::vector<SAxisStep> steps(pixels);
  const uint32_t planeSize = blocks * blockSize;
  for (uint32_t p = 0; p < pixels; ++p) {
    // Block centres lie half a block in, and the image wraps around.
    const uint32_t shifted = (p + planeSize - blockSize / 2) % planeSize;
    const uint32_t first = shifted / blockSize;
    steps[p] = {first, (first + 1) % blocks, shifted % blockSize};
  }
  return steps;
}

template <bool TwoBit>
void Decode(const uint8_t* data, uint32_t width, uint32_t height, uint8_t* out) {
  using Layout = SLayout<TwoBit>;
  constexpr uint32_t BW = Layout::BLOCK_WIDTH;
  constexpr uint32_t BH = Layout::BLOCK_HEIGHT;
  const uint32_t gridWidth = Layout::gridWidth(width);
  const uint32_t gridHeight = Layout::gridHeight(height);
  const uint32_t planeWidth = gridWidth * BW;
  const uint32_t planeHeight = gridHeight * BH;

  std::vector<Colour> coloursA(size_t(gridWidth) * gridHeight);
  std::vector<Colour> coloursB(coloursA.size());
  std::vector<uint8_t> plane(size_t(planeWidth) * planeHeight);
  bool fillFromNeighbours = false;
  for (uint32_t by = 0; by < gridHeight; ++by) {
    for (uint32_t bx = 0; bx < gridWidth; ++bx) {
      const uint8_t* block = data + size_t(TwiddledIndex(gridWidth, gridHeight, bx, by)) * 8;
      const uint32_t modulation = ReadLittleEndian32(block);
      const uint32_t colourWord = ReadLittleEndian32(block + 4);
      coloursA[size_t(by) * gridWidth + bx] = UnpackColourA(colourWord);
      coloursB[size_t(by) * gridWidth + bx] = UnpackColourB(colourWord);
      uint8_t* texels = &plane[size_t(by) * BH * planeWidth + size_t(bx) * BW];
      fillFromNeighbours |= UnpackModulation<TwoBit>(modulation, colourWord, texels, planeWidth);
    }
  }
  if (fillFromNeighbours) FillFromNeighbours(plane, planeWidth, planeHeight);

  const std::vector<SAxisStep> columns = AxisSteps(width, BW, gridWidth);
  const std::vector<SAxisStep> rows = AxisSteps(height, BH, gridHeight);
  // Each colour plane is interpolated in units of 1 / (BW x BH) and blended
  // in eighths; the results round from 5 (alpha 4) bits to 8.
  constexpr int32_t SCALE = int32_t(BW * BH * 8);
  constexpr int32_t COLOUR_DIVISOR = SCALE * 31;
  constexpr int32_t ALPHA_DIVISOR = SCALE * 15;
  for (uint32_t y = 0; y < height; ++y) {
    const SAxisStep& row = rows[y];
    const Colour* upperA = &coloursA[size_t(row.first) * gridWidth];
    const Colour* lowerA = &coloursA[size_t(row.second) * gridWidth];
    const Colour* upperB = &coloursB[size_t(row.first) * gridWidth];
    const Colour* lowerB = &coloursB[size_t(row.second) * gridWidth];
    const int32_t fy = int32_t(row.offset);
    const uint8_t* weights = &plane[size_t(y) * planeWidth];
    uint8_t* pixel = out + size_t(y) * width * 4;
    for (uint32_t x = 0; x < width; ++x, pixel += 4) {
      const SAxisStep& column = columns[x];
      const int32_t fx = int32_t(column.offset);
      const int32_t w00 = (int32_t(BW) - fx) * (int32_t(BH) - fy);
      const int32_t w10 = fx * (int32_t(BH) - fy);
      const int32_t w01 = (int32_t(BW) - fx) * fy;
      const int32_t w11 = fx * fy;
      const int32_t modulation = weights[x] & WEIGHT_MASK;
      const auto blend = [&](int32_t Colour::*channel, int32_t divisor) {
        const int32_t a = w00 * (upperA[column.first].*channel) + w10 * (upperA[column.second].*channel) +
                          w01 * (lowerA[column.first].*channel) + w11 * (lowerA[column.second].*channel);
        const int32_t b = w00 * (upperB[column.first].*channel) + w10 * (upperB[column.second].*channel) +
                          w01 * (lowerB[column.first].*channel) + w11 * (lowerB[column.second].*channel);
        const int32_t value = a * (8 - modulation) + b * modulation;
        return uint8_t((value * 255 + divisor / 2) / divisor);
      };
      pixel[0] = blend(&Colour::r, COLOUR_DIVISOR);
      pixel[1] = blend(&Colour::g, COLOUR_DIVISOR);
      pixel[2] = blend(&Colour::b, COLOUR_DIVISOR);
      pixel[3] = (weights[x] & PUNCH_THROUGH) ? 0 : blend(&Colour::a, ALPHA_DIVISOR);
    }
  }
}

}  // namespace

uint32_t TwiddledIndex(uint32_t widthInBlocks, uint32_t heightInBlocks, uint32_t x, uint32_t y) {
  const uint32_t bits = FloorLog2(std::min(widthInBlocks, heightInBlocks));
  uint64_t index = 0;
  for (uint32_t i = 0; i < bits; ++i) {
    index |= uint64_t((y >> i) & 1) << (2 * i);
    index |= uint64_t((x >> i) & 1) << (2 * i + 1);
  }
  const uint32_t rest = (heightInBlocks < widthInBlocks ? x : y) >> bits;
  return uint32_t(index | uint64_t(rest) << (2 * bits));
}

uint64_t DataSize(bool twoBitMode, uint32_t width, uint32_t height) {
  const uint64_t blocks = twoBitMode ? uint64_t(SLayout<true>::gridWidth(width)) * SLayout<true>::gridHeight(height)
                                     : uint64_t(SLayout<false>::gridWidth(width)) * SLayout<false>::gridHeight(height);
  return blocks * 8;
}

bool Decompress(const void* data, size_t dataSize, bool twoBitMode, uint32_t width, uint32_t height,
                uint8_t* out) {
  if (!data || !out || !IsPowerOfTwo(width) || !IsPowerOfTwo(height)) return false;
  if (dataSize < DataSize(twoBitMode, width, height)) return false;
  try {
    if (twoBitMode)
      Decode<true>(static_cast<const uint8_t*>(data), width, height, out);
    else
      Decode<false>(static_cast<const uint8_t*>(data), width, height, out);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace platform::pvrtc
