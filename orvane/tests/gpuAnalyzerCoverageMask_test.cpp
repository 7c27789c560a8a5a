// Coverage masks of the GPU analyzer: bounding rectangle, 8 x 8 tiles typed
// empty, full or mixed, mixed tiles as runs or bitmaps, the two chunks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "logCapture.h"
#include "orvane/debugger/CGPUAnalyzer.h"

namespace gpu_analyzer_coverage_mask_test {

using namespace orvane;
using Mask = orvane::debugger::CGPUAnalyzer::CCoverageMask;
using Encoder = orvane::debugger::CGPUAnalyzer::SCoverageEncoder;

const u32 IN = 0xCDCDCDCDu;
const u32 OUT = 0x12345678u;

// A width x height colour plane, every pixel out.
struct SPlane {
  s32 Width;
  s32 Height;
  std::vector<u32> Pixels;
  SPlane(s32 width, s32 height) : Width(width), Height(height), Pixels(size_t(width) * size_t(height), OUT) {}
  void set(s32 x, s32 y) { Pixels[size_t(y) * size_t(Width) + size_t(x)] = IN; }
  s32 build(Mask& mask, Encoder& encoder) const {
    Mask::SSource32 src;
    src.Data = Pixels.data();
    src.Pitch = Width;
    src.Test = IN;
    return mask.build(Width, Height, encoder, src);
  }
};

std::vector<u8> chunk(const Mask& mask, s32 index) {
  u32 size = 12345;
  const u8* data = mask.getChunk(index, size);
  if (!data) {
    EXPECT_EQ(size, 0u);
    return {};
  }
  return std::vector<u8>(data, data + size);
}

TEST(GPUAnalyzerCoverageMask, EmptyArea) {
  SPlane plane(20, 10);
  Mask mask;
  Encoder encoder;
  EXPECT_EQ(plane.build(mask, encoder), 0);
  EXPECT_EQ(mask.getPixelCount(), 0);
  EXPECT_EQ(mask.getOrigin(), core::position2d<s32>(0, 0));
  EXPECT_EQ(mask.getSize(), core::dimension2d<s32>(0, 0));
  EXPECT_TRUE(chunk(mask, 0).empty());
  EXPECT_TRUE(chunk(mask, 1).empty());
  EXPECT_EQ(mask.getChunkCount(), 2);
}

TEST(GPUAnalyzerCoverageMask, FullAreaIsMinusOneWithoutTiles) {
  SPlane plane(20, 10);
  for (s32 y = 0; y < 10; ++y)
    for (s32 x = 0; x < 20; ++x) plane.set(x, y);
  Mask mask;
  Encoder encoder;
  EXPECT_EQ(plane.build(mask, encoder), 0);
  EXPECT_EQ(mask.getPixelCount(), -1);
  EXPECT_EQ(mask.getOrigin(), core::position2d<s32>(0, 0));
  EXPECT_EQ(mask.getSize(), core::dimension2d<s32>(20, 10));
  EXPECT_TRUE(chunk(mask, 0).empty());
  EXPECT_TRUE(chunk(mask, 1).empty());
}

TEST(GPUAnalyzerCoverageMask, SinglePixel) {
  SPlane plane(20, 10);
  plane.set(5, 3);
  Mask mask;
  Encoder encoder;
  EXPECT_EQ(plane.build(mask, encoder), 1);
  EXPECT_EQ(mask.getPixelCount(), 1);
  EXPECT_EQ(mask.getOrigin(), core::position2d<s32>(5, 3));
  EXPECT_EQ(mask.getSize(), core::dimension2d<s32>(1, 1));
  EXPECT_EQ(mask.getTileCount(), 1);
  EXPECT_EQ(chunk(mask, 0), (std::vector<u8>{0x02}));
  EXPECT_TRUE(chunk(mask, 1).empty());
}

// Each case: the area, its in pixels, and the expected rectangle, count,
// tile count and chunks.
struct SMaskCase {
  const char* Name;
  s32 Width, Height;
  std::vector<std::pair<s32, s32>> In;
  s32 X, Y, W, H;
  s32 Count;
  s32 Tiles;
  std::vector<u8> Types;
  std::vector<u8> Payload;
};

std::vector<std::pair<s32, s32>> rows(s32 x0, s32 x1, s32 y0, s32 y1) {
  std::vector<std::pair<s32, s32>> out;
  for (s32 y = y0; y <= y1; ++y)
    for (s32 x = x0; x <= x1; ++x) out.emplace_back(x, y);
  return out;
}

std::vector<std::pair<s32, s32>> joined(std::vector<std::pair<s32, s32>> a, const std::vector<std::pair<s32, s32>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::pair<s32, s32>> alternating(s32 x0, s32 y0) {
  std::vector<std::pair<s32, s32>> out;
  for (s32 y = 0; y < 8; ++y)
    for (s32 x = 1; x < 8; x += 2) out.emplace_back(x0 + x, y0 + y);
  return out;
}

TEST(GPUAnalyzerCoverageMask, TileCodes) {
  const std::vector<u8> aa(8, 0xAA);
  std::vector<u8> cornerThenBitmap = {0x41, 0xBF};
  cornerThenBitmap.insert(cornerThenBitmap.end(), aa.begin(), aa.end());
  const SMaskCase cases[] = {
      // 9 x 1: an 8 x 1 tile (pixel 0 in: runs 0x41 0x87 are longer than
      // one bitmap byte) and a full 1 x 1 tile.
      {"nine by one", 16, 4, {{0, 0}, {8, 0}}, 0, 0, 9, 1, 2, 2, {0x08}, {0x01}},
      // Tile 0: 32 out, 32 in = runs 0x20 0xE0; tile 1: only its pixel 7 in
      // = runs 7 out, 1 in, 56 out.
      {"half tile", 16, 8, joined(rows(0, 7, 4, 7), {{15, 0}}), 0, 0, 16, 8, 33, 2, {0x0F},
       {0x20, 0xE0, 0x07, 0x41, 0xB8}},
      // Tile 0: only pixel 0 in = runs 0x41 0xBF; tile 1 alternates out, in
      // along every row: 64 runs, so a bitmap of eight 0xAA.
      {"alternating", 16, 8, joined(alternating(8, 0), {{0, 0}}), 0, 0, 16, 8, 33, 2, {0x03}, cornerThenBitmap},
      // Tile 0 (8 x 2): two runs against two bitmap bytes keeps the runs;
      // tile 1 (1 x 2): two runs against one byte is a bitmap.
      {"equal lengths", 9, 2, joined(rows(0, 7, 1, 1), {{8, 0}}), 0, 0, 9, 2, 9, 2, {0x03}, {0x08, 0xC8, 0x01}},
      // Empty and full tiles carry no payload: five tiles types 2 1 1 1 2
      // in two bytes.
      {"empty and full tiles", 40, 8, joined(rows(0, 7, 0, 7), rows(32, 39, 0, 7)), 0, 0, 40, 8, 128, 5,
       {0x56, 0x02}, {}},
      // The rectangle starts at the first in pixel; tile rows go top to
      // bottom: 1 x 9 is two tiles, the lower one full.
      {"rectangle offset", 12, 12, {{3, 2}, {3, 10}}, 3, 2, 1, 9, 2, 2, {0x08}, {0x01}},
  };
  for (const SMaskCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SPlane plane(c.Width, c.Height);
    for (const auto& p : c.In) plane.set(p.first, p.second);
    Mask mask;
    Encoder encoder;
    EXPECT_EQ(plane.build(mask, encoder), static_cast<s32>(c.Types.size() + c.Payload.size()));
    EXPECT_EQ(mask.getPixelCount(), c.Count);
    EXPECT_EQ(mask.getOrigin(), core::position2d<s32>(c.X, c.Y));
    EXPECT_EQ(mask.getSize(), core::dimension2d<s32>(c.W, c.H));
    EXPECT_EQ(mask.getTileCount(), c.Tiles);
    EXPECT_EQ(chunk(mask, 0), c.Types);
    EXPECT_EQ(chunk(mask, 1), c.Payload);
  }
}

TEST(GPUAnalyzerCoverageMask, StencilBytesAreInWhenTheyShareABitWithTheTest) {
  // Row pitch 6 over a 4 x 2 area: the two bytes past each row are not read.
  const u8 bytes[] = {0, 1, 2, 4, 4, 4,  //
                      3, 0, 0, 0, 4, 4};
  Mask::SSource8 src;
  src.Data = bytes;
  src.Pitch = 6;
  src.Test = 4;
  Mask mask;
  Encoder encoder;
  EXPECT_EQ(mask.build(4, 2, encoder, src), 1);
  EXPECT_EQ(mask.getPixelCount(), 1);
  EXPECT_EQ(mask.getOrigin(), core::position2d<s32>(3, 0));
  src.Test = 1;  // bytes 1 and 3
  EXPECT_EQ(mask.build(4, 2, encoder, src), 2);
  EXPECT_EQ(mask.getPixelCount(), 2);
  EXPECT_EQ(mask.getOrigin(), core::position2d<s32>(0, 0));
  EXPECT_EQ(mask.getSize(), core::dimension2d<s32>(2, 2));
  // 2 x 2: pixels 1 and 2 in, runs 0x01 0x42 0x81 against one bitmap byte.
  EXPECT_EQ(chunk(mask, 0), (std::vector<u8>{0x00}));
  EXPECT_EQ(chunk(mask, 1), (std::vector<u8>{0x06}));
}

TEST(GPUAnalyzerCoverageMask, BadChunkIsReported) {
  orvane::test::AssertCapture asserts;
  SPlane plane(4, 4);
  plane.set(1, 1);
  Mask mask;
  Encoder encoder;
  plane.build(mask, encoder);
  u32 size = 99;
  EXPECT_EQ(mask.getChunk(2, size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(asserts.count("Bad chunck"), 1);
  size = 99;
  EXPECT_EQ(mask.getChunk(-1, size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST(GPUAnalyzerCoverageMask, RebuildAndResetForgetTheLastMask) {
  SPlane plane(16, 8);
  for (const auto& p : alternating(0, 0)) plane.set(p.first, p.second);
  Mask mask;
  Encoder encoder;
  ASSERT_GT(plane.build(mask, encoder), 0);
  SPlane single(4, 4);
  single.set(2, 2);
  EXPECT_EQ(single.build(mask, encoder), 1);
  EXPECT_EQ(chunk(mask, 0), (std::vector<u8>{0x02}));
  EXPECT_TRUE(chunk(mask, 1).empty());
  mask.reset();
  EXPECT_EQ(mask.getPixelCount(), 0);
  EXPECT_EQ(mask.getSize(), core::dimension2d<s32>(0, 0));
  EXPECT_TRUE(chunk(mask, 0).empty());
}

TEST(GPUAnalyzerCoverageMask, OffsetMovesTheRectangle) {
  SPlane plane(4, 4);
  plane.set(1, 2);
  Mask mask;
  Encoder encoder;
  plane.build(mask, encoder);
  mask.offset(100, 50);
  EXPECT_EQ(mask.getOrigin(), core::position2d<s32>(101, 52));
  EXPECT_EQ(mask.getSize(), core::dimension2d<s32>(1, 1));
}

TEST(GPUAnalyzerCoverageMask, SidesBeyondSixteenBitsAreRefused) {
  orvane::test::LogCapture log;
  const std::vector<u32> row(65536, IN);
  Mask::SSource32 src;
  src.Data = row.data();
  src.Pitch = 65536;
  src.Test = IN;
  Mask mask;
  Encoder encoder;
  EXPECT_EQ(mask.build(65536, 1, encoder, src), 0);
  EXPECT_EQ(mask.getPixelCount(), 0);
  EXPECT_EQ(log.countContaining("Coverage mask of 65536 x 1 pixels refused", ELL_ERROR), 1);
  EXPECT_EQ(mask.build(1, 65536, encoder, src), 0);
  EXPECT_EQ(mask.getPixelCount(), 0);
  // The largest side still codes.
  EXPECT_EQ(mask.build(65535, 1, encoder, src), 0);
  EXPECT_EQ(mask.getPixelCount(), -1);
  EXPECT_EQ(mask.getSize(), core::dimension2d<s32>(65535, 1));
  // Nothing to code.
  EXPECT_EQ(mask.build(0, 5, encoder, src), 0);
  EXPECT_EQ(mask.getPixelCount(), 0);
}

}  // namespace gpu_analyzer_coverage_mask_test
