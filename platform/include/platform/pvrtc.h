// PVRTC decompression (the format's first version, 2 and 4 bits per pixel)
// for previews of textures made for PowerVR hardware.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::pvrtc {

// Where block (x, y) of a grid of widthInBlocks x heightInBlocks blocks (both
// powers of two) is stored, in blocks from the start of the data: bit i of y
// goes to bit 2i and bit i of x to bit 2i + 1 for every i below log2 of the
// shorter side; the remaining bits of the longer side's coordinate follow
// above them.
uint32_t TwiddledIndex(uint32_t widthInBlocks, uint32_t heightInBlocks, uint32_t x, uint32_t y);

// Bytes of compressed data an image of width x height pixels is decoded from:
// blocks of 8 x 4 (2 bits per pixel) or 4 x 4 pixels (4 bits) of 8 bytes
// each, over a grid of at least 2 x 2 blocks.
uint64_t DataSize(bool twoBitMode, uint32_t width, uint32_t height);

// Decodes width x height pixels into out: 4 bytes a pixel in the order red,
// green, blue, alpha, rows top first, each row directly after the previous
// one. Widths and heights are powers of two; data holds DataSize bytes.
// Answers false, writing nothing, when a size is not a power of two or
// dataSize is smaller than DataSize.
bool Decompress(const void* data, size_t dataSize, bool twoBitMode, uint32_t width, uint32_t height,
                uint8_t* out);

}  // namespace platform::pvrtc
