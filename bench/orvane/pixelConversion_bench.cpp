// Pixel conversion against plain loops over the same pixels: the same-format
// copy of a 4,096 x 4,096 R8G8B8A8 image against memcpy, the red-blue swap
// and the R5G6B5 widening against hand-written loops, and ETC1 and PVRTC
// decoding of 2,048 x 2,048 images (items are pixels: megapixels per second).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "video/texturePixelConversion.h"

namespace {

using namespace orvane;
using namespace orvane::video;
namespace pf = pixel_format;

// Each benchmark fills a source with repeatable noise, allocates the destination outside the timed
// loop and converts the whole image once per iteration. The PixelReference functions set the pace
// with memcpy and simple loops, and PixelConvert runs pf::convert for the format pairs captured at
// the end. All of them report through countPixels, so their rates can be compared directly.
constexpr u32 SIDE = 4096;
constexpr u32 COMPRESSED_SIDE = 2048;

// A linear congruential generator with a fixed seed, so every run converts the same bytes.
// Unsigned overflow wraps by definition. Bits 16 to 23 are taken because the low bits of such a
// generator repeat after short periods; the first byte is 160.
std::vector<u8> noise(size_t bytes) {
  std::vector<u8> data(bytes);
  u32 state = 12345;
  for (u8& b : data) {
    state = state * 214013u + 2531011u;
    b = u8(state >> 16);
  }
  return data;
}

// Call it after the timing loop, when state.iterations() holds the final count.
void countPixels(benchmark::State& state, u64 pixelsPerIteration, u64 bytesPerIteration) {
  state.SetItemsProcessed(int64_t(state.iterations() * pixelsPerIteration));
  state.SetBytesProcessed(int64_t(state.iterations() * bytesPerIteration));
}

void PixelReference_Memcpy(benchmark::State& state) {
  const std::vector<u8> source = noise(size_t(SIDE) * SIDE * 4);
  std::vector<u8> destination(source.size());
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size());
    // The destination is never read, so without this the compiler could drop the copy.
    benchmark::ClobberMemory();
  }
  countPixels(state, u64(SIDE) * SIDE, source.size());
}
BENCHMARK(PixelReference_Memcpy)->Unit(benchmark::kMillisecond);

void PixelReference_SwapLoop(benchmark::State& state) {
  const std::vector<u8> source = noise(size_t(SIDE) * SIDE * 4);
  std::vector<u8> destination(source.size());
  for (auto _ : state) {
    const u8* s = source.data();
    u8* d = destination.data();
    for (size_t i = 0; i < size_t(SIDE) * SIDE; ++i, s += 4, d += 4) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = s[3];
    }
    benchmark::ClobberMemory();
  }
  countPixels(state, u64(SIDE) * SIDE, source.size());
}
BENCHMARK(PixelReference_SwapLoop)->Unit(benchmark::kMillisecond);

void PixelReference_WidenLoop(benchmark::State& state) {
  const std::vector<u8> source = noise(size_t(SIDE) * SIDE * 2);
  std::vector<u8> destination(size_t(SIDE) * SIDE * 4);
  for (auto _ : state) {
    const u8* s = source.data();
    u8* d = destination.data();
    for (size_t i = 0; i < size_t(SIDE) * SIDE; ++i, s += 2, d += 4) {
      const u32 p = u32(s[0]) | u32(s[1]) << 8;
      // Five bits of red at the top, six of green, five of blue at the bottom.
      const u32 r = p >> 11, g = (p >> 5) & 63, b = p & 31;
      // Repeating the top bits in the low ones stretches the range to the full byte: 31 becomes
      // 248 | 7 = 255, 16 becomes 128 | 4 = 132 and 0 stays 0. A bare shift would stop at 248.
      d[0] = u8(r << 3 | r >> 2);
      d[1] = u8(g << 2 | g >> 4);
      d[2] = u8(b << 3 | b >> 2);
      d[3] = 255;
    }
    benchmark::ClobberMemory();
  }
  countPixels(state, u64(SIDE) * SIDE, destination.size());
}
BENCHMARK(PixelReference_WidenLoop)->Unit(benchmark::kMillisecond);

// convert of a side x side image of noise (ETC1 and PVRTC data included).
void PixelConvert(benchmark::State& state, E_PIXEL_FORMAT from, E_PIXEL_FORMAT to, u32 side) {
  const std::vector<u8> source = noise(pf::computeSize(from, side, side));
  // Sized per pixel, so the target has to be an uncompressed format, as it is in every capture
  // below.
  std::vector<u8> destination(size_t(side) * side * pf::getDesc(to).bytesPerUnit);
  for (auto _ : state) {
    if (!pf::convert(from, source.data(), 0, to, destination.data(), 0, side, side))
      state.SkipWithError("conversion failed");
    benchmark::ClobberMemory();
  }
  // Bytes are those written, not read; for compressed sources the input is much smaller.
  countPixels(state, u64(side) * side, destination.size());
}
BENCHMARK_CAPTURE(PixelConvert, SameFormat, EPF_R8G8B8A8, EPF_R8G8B8A8, SIDE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PixelConvert, Swap, EPF_R8G8B8A8, EPF_B8G8R8A8, SIDE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PixelConvert, Widen, EPF_R5G6B5, EPF_R8G8B8A8, SIDE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PixelConvert, ETC1, EPF_COMPRESSED_RGB8_ETC, EPF_R8G8B8, COMPRESSED_SIDE)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PixelConvert, PVRTC4, EPF_COMPRESSED_RGBA_PVRTC_4BPP, EPF_R8G8B8A8, COMPRESSED_SIDE)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PixelConvert, PVRTC2, EPF_COMPRESSED_RGBA_PVRTC_2BPP, EPF_R8G8B8A8, COMPRESSED_SIDE)
    ->Unit(benchmark::kMillisecond);

}  // namespace
