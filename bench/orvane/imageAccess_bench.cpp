// The image's pixel access against plain loops over the same memory: fill of a
// 4,096 x 4,096 A8R8G8B8 image against std::fill of the same words, and
// getPixel over every pixel against reading the same four bytes directly
// (items are pixels).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "orvane/video/CImage.h"
#include "video/texturePixelFormat.h"

namespace {

using namespace orvane;
using namespace orvane::video;

// Each pass covers 4,096 x 4,096 x 4 = 67,108,864 bytes. The fill pair writes one word everywhere
// and the read pair sums the same generated noise, so the two sides of a pair differ in the access
// path alone. All four end in countPixels, which turns iterations into rates.
constexpr u32 SIDE = 4096;

void countPixels(benchmark::State& state) {
  // Widened to 64 bits because 64 iterations already reach 2^32 bytes.
  state.SetItemsProcessed(int64_t(state.iterations() * u64(SIDE) * SIDE));
  state.SetBytesProcessed(int64_t(state.iterations() * u64(SIDE) * SIDE * 4));
}

CImagePtr noiseImage() {
  CImagePtr image = new CImage(EPF_A8R8G8B8, SIDE, SIDE);
  u32 state = 12345;
  for (u32 i = 0; i < image->getDataSize(); ++i) {
    // The fixed seed gives both read benchmarks the same bytes. The product wraps at 32 bits by
    // design, and the byte comes from bits 16 to 23 because the low bits of such a generator
    // repeat quickly.
    state = state * 214013u + 2531011u;
    image->getData()[i] = u8(state >> 16);
  }
  return image;
}

void ImageReference_StdFill(benchmark::State& state) {
  std::vector<u32> words(size_t(SIDE) * SIDE);
  for (auto _ : state) {
    // On a little-endian machine this word lies in memory as 40 10 20 30, the bytes of
    // Image_Fill's colour in A, R, G, B order.
    std::fill(words.begin(), words.end(), 0x30201040u);
    benchmark::ClobberMemory();
  }
  countPixels(state);
}
BENCHMARK(ImageReference_StdFill)->Unit(benchmark::kMillisecond);

void Image_Fill(benchmark::State& state) {
  CImagePtr image = new CImage(EPF_A8R8G8B8, SIDE, SIDE);
  for (auto _ : state) {
    image->fill(SColor(0x40, 0x10, 0x20, 0x30));
    benchmark::ClobberMemory();
  }
  countPixels(state);
}
BENCHMARK(Image_Fill)->Unit(benchmark::kMillisecond);

void ImageReference_ByteReads(benchmark::State& state) {
  const CImagePtr image = noiseImage();
  for (auto _ : state) {
    u32 sum = 0;
    const u8* row = image->getData();
    for (u32 y = 0; y < SIDE; ++y, row += image->getPitch())
      for (u32 x = 0; x < SIDE; ++x) {
        const u8* p = row + x * 4;
        sum += SColor(p[0], p[1], p[2], p[3]).color;
      }
    benchmark::DoNotOptimize(sum);
  }
  countPixels(state);
}
BENCHMARK(ImageReference_ByteReads)->Unit(benchmark::kMillisecond);

void Image_GetPixel(benchmark::State& state) {
  const CImagePtr image = noiseImage();
  for (auto _ : state) {
    u32 sum = 0;
    for (u32 y = 0; y < SIDE; ++y)
      for (u32 x = 0; x < SIDE; ++x) sum += image->getPixel(x, y).color;
    benchmark::DoNotOptimize(sum);
  }
  countPixels(state);
}
BENCHMARK(Image_GetPixel)->Unit(benchmark::kMillisecond);

}  // namespace
