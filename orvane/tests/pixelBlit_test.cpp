// Palette unpacking, rectangle copies with their clipping, PVRTC block copies
// in twiddled order and box-filter resampling, over buffers of exactly the
// size each operation may touch.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "video/texturePixelConversion.h"

namespace orvane::video {
namespace {

namespace pf = pixel_format;
using Bytes = std::vector<u8>;
using core::dimension2di;
using core::position2di;
using core::recti;

// L8 entries 0x10 + index, so the output names the index.
Bytes greyPalette(u32 entries) {
  // An entry is a single byte here, so the entry count is also the buffer size and a read past the
  // last entry leaves the allocation.
  Bytes palette(entries);
  // The offset keeps every palette value used here non-zero, so an output byte that was never
  // written, still 0, cannot pass for index 0. The sum would wrap at 240 entries; the largest
  // palette asked for has 16.
  for (u32 i = 0; i < entries; ++i) palette[i] = u8(0x10 + i);
  return palette;
}

// In each case bits times width is 8, so a row uses up one source byte exactly: 8 x 1, 4 x 2 or 2
// x 4.
struct SUnpackCase {
  const char* name;
  u8 bits;
  u32 width;
  Bytes expectedIndexes;
};

// CTest lists cases by name, not by the bytes of the case.
void PrintTo(const SUnpackCase& c, std::ostream* out) { *out << c.name; }

class UnpackPalette : public ::testing::TestWithParam<SUnpackCase> {};

TEST_P(UnpackPalette, ReadsIndexesFromTheMostSignificantBit) {
  const SUnpackCase& c = GetParam();
  // Read from the top bit down, this byte is 1,0,1,1,0,0,0,1 at one bit, 10 11 00 01 = 2,3,0,1 at
  // two bits, and 1011 0001 = 0xB,1 at four. It is no palindrome at any of these widths, so
  // reading from the low end would give another result.
  const Bytes source = {0b10110001};
  // With 2, 4 or 16 entries, every index the bit width can express is inside the palette, which
  // keeps the fallback to entry zero out of this test.
  const Bytes palette = greyPalette(1u << c.bits);
  Bytes out(c.width);
  ASSERT_TRUE(pf::unpackPalette(source.data(), 1, c.bits, EPF_L8, palette.data(), u32(palette.size()), out.data(), 0,
                                c.width, 1, false));
  Bytes expected;
  for (u8 index : c.expectedIndexes) expected.push_back(u8(0x10 + index));
  EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(Bits, UnpackPalette,
                         ::testing::Values(SUnpackCase{"One", 1, 8, {1, 0, 1, 1, 0, 0, 0, 1}},
                                           SUnpackCase{"Two", 2, 4, {2, 3, 0, 1}},
                                           SUnpackCase{"Four", 4, 2, {0xB, 0x1}}),
                         [](const ::testing::TestParamInfo<SUnpackCase>& info) { return std::string(info.param.name); });

TEST(UnpackPalette, RowsStartAtThePitchAndFlipFillsFromTheLastRow) {
  // Width 3 at 2 bits ends inside the first byte; the rest is not read.
  const Bytes source = {0b00011011, 0b10010011};  // rows 0 1 2 | 2 1 0
  // Both source bytes end in the unused bits 11, index 3. A reader that ran on through them
  // instead of moving to the next pitch would put 0x13 into the output.
  const Bytes palette = greyPalette(4);
  Bytes out(3 * 2);
  ASSERT_TRUE(pf::unpackPalette(source.data(), 1, 2, EPF_L8, palette.data(), 4, out.data(), 3, 3, 2, true));
  // With flip set, the first source row 0 1 2 becomes the last output row, and the second source
  // row 2 1 0 comes first.
  EXPECT_EQ(out, Bytes({0x12, 0x11, 0x10, 0x10, 0x11, 0x12}));
}

TEST(UnpackPalette, CopiesWholeEntriesOfTwoAndFourBytes) {
  // The indexes are in reverse order, so the expected output is the palette with its two entries
  // swapped. A plain copy of the palette, or entries split into single bytes, would not match.
  const Bytes source = {0x01, 0x00};
  const Bytes shorts = {0x00, 0xF8, 0xE0, 0x07};
  Bytes out16(4);
  // The palette size is given in entries, not bytes: 2 for these four bytes, and 2 again for the
  // eight bytes of the four-byte case below.
  ASSERT_TRUE(pf::unpackPalette(source.data(), 0, 8, EPF_R5G6B5, shorts.data(), 2, out16.data(), 0, 2, 1, false));
  EXPECT_EQ(out16, Bytes({0xE0, 0x07, 0x00, 0xF8}));
  const Bytes words = {1, 2, 3, 4, 5, 6, 7, 8};
  Bytes out32(8);
  ASSERT_TRUE(pf::unpackPalette(source.data(), 0, 8, EPF_R8G8B8A8, words.data(), 2, out32.data(), 0, 2, 1, false));
  EXPECT_EQ(out32, Bytes({5, 6, 7, 8, 1, 2, 3, 4}));
}

TEST(UnpackPalette, IndexesBeyondThePaletteTakeEntryZero) {
  // Index 3 is the last valid one and 4 the first outside, so the pair pins the boundary; 200 lies
  // far beyond it. Both outside indexes must give 0x10 without touching memory past the fourth
  // entry.
  const Bytes source = {0, 1, 3, 4, 200};
  const Bytes palette = greyPalette(4);  // exactly four entries
  Bytes out(5);
  ASSERT_TRUE(pf::unpackPalette(source.data(), 0, 8, EPF_L8, palette.data(), 4, out.data(), 0, 5, 1, false));
  EXPECT_EQ(out, Bytes({0x10, 0x11, 0x13, 0x10, 0x10}));
}

TEST(UnpackPalette, ZeroBitsTakeEntryZeroEverywhere) {
  const Bytes palette = greyPalette(1);
  const u8 unused = 0xFF;
  Bytes out(4);
  // At zero bits a pixel takes nothing from the source, so four pixels come from a one-byte source
  // and a palette of one entry.
  ASSERT_TRUE(pf::unpackPalette(&unused, 1, 0, EPF_L8, palette.data(), 1, out.data(), 0, 4, 1, false));
  EXPECT_EQ(out, Bytes(4, 0x10));
}

struct SPaletteRefusal {
  const char* name;
  bool inPlace;
  u8 bits;
  E_PIXEL_FORMAT format;
  u32 entries;
  const char* text;
  const char* hint;
};

void PrintTo(const SPaletteRefusal& c, std::ostream* out) { *out << c.name; }

class UnpackPaletteRefusal : public ::testing::TestWithParam<SPaletteRefusal> {};

TEST_P(UnpackPaletteRefusal, ReturnsFalseWithItsMessage) {
  const SPaletteRefusal& c = GetParam();
  // The capture has to exist before the call, since the test counts the lines logged while it is
  // alive.
  orvane::test::LogCapture log;
  // The palette's 64 bytes hold 16 entries of up to four bytes, enough for every format in the
  // table. The 0xEE fill makes a write to the output before the refusal visible.
  Bytes source(16, 0), palette(64, 0), out(64, 0xEE);
  void* destination = c.inPlace ? source.data() : out.data();
  EXPECT_FALSE(pf::unpackPalette(source.data(), 0, c.bits, c.format, palette.data(), c.entries, destination, 0, 4, 1,
                                 false));
  EXPECT_EQ(log.count(c.text, c.hint, ELL_ERROR), 1);
  // Together with the count above, this demands one error and no further line, so a refusal may
  // not log a second message on its way out.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(out, Bytes(64, 0xEE));
}

// Each row spoils one argument and leaves the others acceptable, so the expected message does not
// depend on the order in which the arguments are checked. A new row should keep to that.
INSTANTIATE_TEST_SUITE_P(
    Table, UnpackPaletteRefusal,
    ::testing::Values(
        SPaletteRefusal{"InPlace", true, 8, EPF_L8, 16, "in-place unpacking of palettized image not supported", ""},
        SPaletteRefusal{"ThreeBits", false, 3, EPF_L8, 16, "invalid bpp value", "should be 1, 2, 4 or 8"},
        SPaletteRefusal{"SixteenBits", false, 16, EPF_L8, 16, "invalid bpp value", "should be 1, 2, 4 or 8"},
        SPaletteRefusal{"ThreeByteEntries", false, 8, EPF_R8G8B8, 16, "palette format not supported", "R8G8B8"},
        SPaletteRefusal{"UnknownEntries", false, 8, EPF_UNKNOWN, 16, "palette format not supported", "unknown"},
        SPaletteRefusal{"NoEntries", false, 8, EPF_L8, 0, "palette without entries", ""}),
    [](const ::testing::TestParamInfo<SPaletteRefusal>& info) { return std::string(info.param.name); });

// A 4 x 4 L8 source whose pixel (x, y) is 0x40 + 4y + x, and an 8 x 8
// destination of zeros.
Bytes fourByFour() {
  Bytes source(16);
  // Values run from 0x40 to 0x4F, all different and none zero, so each copied byte names its
  // source pixel and stands out from the zeroed destination.
  for (u32 i = 0; i < 16; ++i) source[i] = u8(0x40 + i);
  return source;
}

// This must stay in step with fourByFour, and it does not check its range. For example (2, 0)
// gives 0x42 and (3, 3) gives 0x4F.
u8 sourcePixel(int x, int y) { return u8(0x40 + 4 * y + x); }

// The destination expected when source rectangle r lands at (x, y) with
// nothing clipped but the images' edges.
Bytes expectedCopy(int left, int top, int right, int bottom, int x, int y) {
  // Right and bottom are exclusive. The caller passes a rectangle already cut to the source and to
  // any clip rectangle, because only the 8 x 8 destination is checked below.
  Bytes expected(64, 0);
  for (int sy = top; sy < bottom; ++sy)
    for (int sx = left; sx < right; ++sx) {
      const int dx = x + sx - left, dy = y + sy - top;
      if (dx >= 0 && dx < 8 && dy >= 0 && dy < 8) expected[dy * 8 + dx] = sourcePixel(sx, sy);
    }
  return expected;
}

TEST(CopyRect, NegativePositionCopiesTheColumnsThatLandInside) {
  const Bytes source = fourByFour();
  Bytes destination(64, 0);
  pf::copyRect(source.data(), EPF_L8, 0, {4, 4}, destination.data(), EPF_L8, 0, {8, 8}, {-2, 1});
  // Source columns 2 and 3 land on columns 0 and 1, rows 1 to 4.
  EXPECT_EQ(destination, expectedCopy(2, 0, 4, 4, 0, 1));
  // These two checks use fixed offsets, so they also guard against a mistake in expectedCopy
  // itself: 0x42 at column 0 of row 1 and 0x4F at column 1 of row 4.
  EXPECT_EQ(destination[1 * 8 + 0], sourcePixel(2, 0));
  EXPECT_EQ(destination[4 * 8 + 1], sourcePixel(3, 3));
}

TEST(CopyRect, NearTheCornerCopiesTwoByTwoAndBeyondCopiesNothing) {
  const Bytes source = fourByFour();
  Bytes destination(64, 0);
  pf::copyRect(source.data(), EPF_L8, 0, {4, 4}, destination.data(), EPF_L8, 0, {8, 8}, {6, 6});
  EXPECT_EQ(destination, expectedCopy(0, 0, 2, 2, 6, 6));
  Bytes untouched(64, 0);
  // Column 9 is past the right edge, so the visible width comes to 8 - 9 = -1. It has to count as
  // empty; taken as unsigned it would be a huge copy.
  pf::copyRect(source.data(), EPF_L8, 0, {4, 4}, untouched.data(), EPF_L8, 0, {8, 8}, {9, 0});
  EXPECT_EQ(untouched, Bytes(64, 0));
}

TEST(CopyRect, SourceRectanglesAreClippedToTheSource) {
  const Bytes source = fourByFour();  // exactly 16 bytes
  Bytes destination(64, 0);
  pf::copyRect(source.data(), EPF_L8, 0, {4, 4}, destination.data(), EPF_L8, 0, {8, 8}, {0, 0}, recti(2, 2, 7, 9),
               nullptr);
  EXPECT_EQ(destination, expectedCopy(2, 2, 4, 4, 0, 0));
  // A rectangle that starts before the source moves its target with it.
  Bytes shifted(64, 0);
  // Cutting one column and two rows off the rectangle moves the target from (0, 0) to (1, 2).
  // Without that shift, source pixel (0, 0) would land on the destination's corner.
  pf::copyRect(source.data(), EPF_L8, 0, {4, 4}, shifted.data(), EPF_L8, 0, {8, 8}, {0, 0}, recti(-1, -2, 2, 2),
               nullptr);
  EXPECT_EQ(shifted, expectedCopy(0, 0, 2, 2, 1, 2));
}

TEST(CopyRect, ClipRectanglesStayInsideTheDestination) {
  const Bytes source = fourByFour();
  Bytes destination(64, 0);
  // Cut to the destination, this clip covers columns 5 to 7 and rows 0 to 7. The copy at (3, 6)
  // spans columns 3 to 6 and rows 6 to 9, so columns 5 and 6 of rows 6 and 7 remain, fed from
  // source columns 2 and 3 of rows 0 and 1.
  const recti clip(5, -10, 100, 100);
  pf::copyRect(source.data(), EPF_L8, 0, {4, 4}, destination.data(), EPF_L8, 0, {8, 8}, {3, 6}, recti(0, 0, 4, 4),
               &clip);
  EXPECT_EQ(destination, expectedCopy(2, 0, 4, 2, 5, 6));
}

TEST(CopyRect, ConvertsTheFormat) {
  const Bytes source = {0x00, 0xF8, 0xE0, 0x07};  // R5G6B5 red, green
  Bytes destination(3 * 2 * 4, 0);
  pf::copyRect(source.data(), EPF_R5G6B5, 0, {2, 1}, destination.data(), EPF_R8G8B8A8, 0, {3, 2}, {1, 1});
  // Pixel (1, 1) of a three-pixel-wide, four-byte image starts at (1 x 3 + 1) x 4 = 16. The source
  // has no alpha, so it is filled with 255.
  EXPECT_EQ(Bytes(destination.begin() + 16, destination.end()), Bytes({255, 0, 0, 255, 0, 255, 0, 255}));
  EXPECT_EQ(Bytes(destination.begin(), destination.begin() + 16), Bytes(16, 0));
}

TEST(CopyRect, BlockCompressedImagesMoveWholeBlocksFromBlockCorners) {
  // Two 8 x 8 DXT1 images: 2 x 2 blocks of 8 bytes.
  Bytes source(32);
  for (size_t i = 0; i < source.size(); ++i) source[i] = u8(i + 1);
  Bytes destination(32, 0);
  pf::copyRect(source.data(), EPF_COMPRESSED_RGB_S3TC_DXT1, 0, {8, 8}, destination.data(),
               EPF_COMPRESSED_RGB_S3TC_DXT1, 0, {8, 8}, {0, 4}, recti(4, 0, 8, 4), nullptr);
  Bytes expected(32, 0);
  // Pixel (4, 0) is block 1, at byte 8, and the target (0, 4) is block 2, at byte 16, because DXT1
  // blocks lie row by row.
  std::copy(source.begin() + 8, source.begin() + 16, expected.begin() + 16);
  EXPECT_EQ(destination, expected);
  // A rectangle that does not start on a block copies nothing.
  Bytes untouched(32, 0);
  // Left edge 2 is not a multiple of the block size 4, and a block cannot be split without
  // decoding it.
  pf::copyRect(source.data(), EPF_COMPRESSED_RGB_S3TC_DXT1, 0, {8, 8}, untouched.data(),
               EPF_COMPRESSED_RGB_S3TC_DXT1, 0, {8, 8}, {0, 0}, recti(2, 0, 8, 4), nullptr);
  EXPECT_EQ(untouched, Bytes(32, 0));
}

TEST(TwiddledIndex, InterleavesTheShorterSide) {
  // These two results show that y takes the lowest bit of the index and x the next one, so
  // swapping the axes would be caught.
  EXPECT_EQ(pf::getTwiddledIndex(4, 4, 1, 0), 2u);
  EXPECT_EQ(pf::getTwiddledIndex(4, 4, 0, 1), 1u);
  // Here y has a single bit to interleave. x = 101b and y = 1 give 11b from their lowest bits, and
  // the remaining x bits, 10b, go above: 2 x 4 + 3 = 11.
  EXPECT_EQ(pf::getTwiddledIndex(8, 2, 5, 1), 11u);
}

// PVRTC images at 4 bits per pixel whose every block holds its own grid
// position: all 8 bytes 0x10 * column + row + 1.
Bytes pvrtcGrid(u32 columns, u32 rows) {
  // Each block takes 8 bytes. No block value is zero, so a moved block differs from a cleared one;
  // in a 4 x 4 grid the values run from 0x01 to 0x34.
  Bytes data(size_t(columns) * rows * 8);
  for (u32 y = 0; y < rows; ++y)
    for (u32 x = 0; x < columns; ++x)
      std::fill_n(data.begin() + pf::getTwiddledIndex(columns, rows, x, y) * 8, 8, u8(0x10 * x + y + 1));
  return data;
}

u8 blockAt(const Bytes& data, u32 columns, u32 rows, u32 x, u32 y) {
  // One byte can stand for the block because pvrtcGrid fills all eight alike.
  return data[pf::getTwiddledIndex(columns, rows, x, y) * 8];
}

TEST(CopyPvrtc, MovesWholeBlocksByTwiddledIndex) {
  const Bytes source = pvrtcGrid(4, 4);  // 16 x 16
  Bytes destination(4 * 4 * 8, 0);
  // Pixels 5..10 x 3..7 widen to block columns 1 and 2, rows 0 and 1; they
  // land at block (1, 2).
  pf::copyRect(source.data(), EPF_COMPRESSED_RGBA_PVRTC_4BPP, 0, {16, 16}, destination.data(),
               EPF_COMPRESSED_RGBA_PVRTC_4BPP, 0, {16, 16}, {4, 8}, recti(5, 3, 11, 8), nullptr);
  for (u32 y = 0; y < 4; ++y) {
    for (u32 x = 0; x < 4; ++x) {
      const bool copied = x >= 1 && x <= 2 && y >= 2 && y <= 3;
      // Columns keep their number, since source column 1 lands on column 1, while rows move down
      // by two. Block (2, 3) thus comes from source block (2, 1) and holds 0x20 + 1 + 1 = 0x22.
      const u8 expected = copied ? u8(0x10 * x + (y - 2) + 1) : 0;
      EXPECT_EQ(blockAt(destination, 4, 4, x, y), expected) << x << ", " << y;
    }
  }
}

TEST(CopyPvrtc, BlocksOutsideEitherGridAreNotMoved) {
  const Bytes source = pvrtcGrid(4, 4);
  Bytes small(2 * 2 * 8, 0);  // an 8 x 8 destination, exactly four blocks
  pf::copyPVRTCBlocks(EPF_COMPRESSED_RGBA_PVRTC_4BPP, source.data(), 16, 16, -4, 0, 20, 16, small.data(), 8, 8, 4,
                      -4);
  // Source block column -1 (outside the source) would land on destination
  // column 1, source column 0 on column 2 (outside the destination), and
  // source row 0 on row -1: nothing is inside both grids.
  EXPECT_EQ(small, Bytes(32, 0));
  // Now the source grid is larger than the destination: of its 4 x 4 blocks, the 2 x 2 at the top
  // left fit and the others must be skipped. Each side's index has to be computed from its own
  // grid size.
  pf::copyPVRTCBlocks(EPF_COMPRESSED_RGBA_PVRTC_4BPP, source.data(), 16, 16, 0, 0, 16, 16, small.data(), 8, 8, 0, 0);
  for (u32 y = 0; y < 2; ++y)
    for (u32 x = 0; x < 2; ++x) EXPECT_EQ(blockAt(small, 2, 2, x, y), u8(0x10 * x + y + 1));
}

TEST(CopyPvrtc, GridsThatAreNotPowersOfTwoCopyNothing) {
  // Twiddling interleaves the bits of the coordinates, which fills a grid without gaps only if
  // both sides are powers of two. Three columns are not, so none of the 0x77 bytes may arrive.
  const Bytes source(3 * 4 * 8, 0x77);  // 12 x 16: three block columns
  Bytes destination(4 * 4 * 8, 0);
  pf::copyPVRTCBlocks(EPF_COMPRESSED_RGBA_PVRTC_4BPP, source.data(), 12, 16, 0, 0, 12, 16, destination.data(), 16,
                      16, 0, 0);
  EXPECT_EQ(destination, Bytes(4 * 4 * 8, 0));
  // Different PVRTC formats are not copied either.
  pf::copyRect(source.data(), EPF_COMPRESSED_RGBA_PVRTC_4BPP, 0, {16, 16}, destination.data(),
               EPF_COMPRESSED_RGB_PVRTC_4BPP, 0, {16, 16}, {0, 0});
  EXPECT_EQ(destination, Bytes(4 * 4 * 8, 0));
}

// R8G8B8A8 pixels with all four bytes equal, one per value.
Bytes grey(const Bytes& values) {
  Bytes pixels;
  // Alpha gets the value too, so one number describes a filtered pixel in all four channels.
  for (u8 v : values) pixels.insert(pixels.end(), 4, v);
  return pixels;
}

// Four rows of four values. The top left quad is 0, 4, 16, 20 with average 10, the top right one
// 8, 12, 24, 28 with average 18; the lower two are uniform, so bleeding between quads would show.
const Bytes QUADS = {0, 4, 8, 12, 16, 20, 24, 28, 100, 100, 200, 200, 100, 100, 200, 200};

TEST(Resample, FourByFourToTwoByTwoAveragesQuads) {
  const Bytes source = grey(QUADS);
  Bytes out(2 * 2 * 4);
  pf::resample(source.data(), 4, 4, EPF_R8G8B8A8, 0, out.data(), 2, 2, EPF_R8G8B8A8, 0, 0);
  EXPECT_EQ(out, grey({10, 18, 100, 200}));
}

TEST(Resample, OtherFormatsAreFilteredAsR8G8B8A8) {
  // R5G6B5 white and black, halved: grey 127 (trunc of 127.5), and back.
  const Bytes source = {0xFF, 0xFF, 0x00, 0x00};
  Bytes out(4);
  pf::resample(source.data(), 2, 1, EPF_R5G6B5, 0, out.data(), 1, 1, EPF_R8G8B8A8, 0, 0);
  EXPECT_EQ(out, Bytes({127, 127, 127, 255}));
  Bytes packed(2);
  pf::resample(source.data(), 2, 1, EPF_R5G6B5, 0, packed.data(), 1, 1, EPF_R5G6B5, 0, 0);
  // The fields pack to 15 << 11 | 31 << 5 | 15 = 0x7BEF, stored low byte first.
  EXPECT_EQ(packed, Bytes({0xEF, 0x7B}));  // 127 narrowed: 15, 31, 15
}

TEST(Resample, ThreeToTwoWeighsTheMiddlePixelHalf) {
  const Bytes source = {0, 0, 0, 0, 90, 90, 90, 90, 180, 180, 180, 180};
  // Each output pixel covers 3 / 2 = 1.5 source pixels, so the middle one is shared. Counting it
  // in full on both sides would give 45 and 135.
  Bytes out(8);
  pf::resample(source.data(), 3, 1, EPF_R8G8B8A8, 0, out.data(), 2, 1, EPF_R8G8B8A8, 0, 0);
  // (0 x 1 + 90 x 0.5) / 1.5 and (90 x 0.5 + 180 x 1) / 1.5.
  EXPECT_EQ(out, Bytes({30, 30, 30, 30, 150, 150, 150, 150}));
}

TEST(Resample, BiasIsAddedBeforeTheDivision) {
  const Bytes source = {10, 10, 10, 10, 20, 20, 20, 20};
  Bytes out(4);
  pf::resample(source.data(), 2, 1, EPF_R8G8B8A8, 0, out.data(), 1, 1, EPF_R8G8B8A8, 0, 2);
  // The bias goes once into the sum: (10 + 20 + 2) / 2 = 16. Added after the division it would
  // give 17.
  EXPECT_EQ(out, Bytes({16, 16, 16, 16}));
}

TEST(Resample, SwizzlesBetweenFourByteFormats) {
  // Two equal pixels average to themselves, so what remains to be seen is the exchange of the
  // first and third bytes.
  const Bytes source = {1, 2, 3, 4, 1, 2, 3, 4};
  Bytes out(4);
  pf::resample(source.data(), 2, 1, EPF_R8G8B8A8, 0, out.data(), 1, 1, EPF_B8G8R8A8, 0, 0);
  EXPECT_EQ(out, Bytes({3, 2, 1, 4}));
}

TEST(Resample, EqualSizesAreExactlyConvert) {
  // The pixels are pure red, green and blue at full strength, then 0x0821, which has the value 1
  // in each field, so widening is compared at both ends of the range.
  const Bytes source = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x21, 0x08};
  Bytes resampled(4 * 4), converted(4 * 4);
  pf::resample(source.data(), 2, 2, EPF_R5G6B5, 0, resampled.data(), 2, 2, EPF_R8G8B8A8, 0, 0);
  ASSERT_TRUE(pf::convert(EPF_R5G6B5, source.data(), 0, EPF_R8G8B8A8, converted.data(), 0, 2, 2));
  EXPECT_EQ(resampled, converted);
}

TEST(Resample, UpscalingRepeatsSourcePixels) {
  const Bytes source = grey({10, 200});
  Bytes out(4 * 2 * 4);
  pf::resample(source.data(), 2, 1, EPF_R8G8B8A8, 0, out.data(), 4, 2, EPF_R8G8B8A8, 0, 0);
  // Each output column covers half a source column, so columns 0 and 1 take 10 and columns 2 and 3
  // take 200, with no blend between them. The single source row serves both output rows.
  EXPECT_EQ(out, grey({10, 10, 200, 200, 10, 10, 200, 200}));
}

TEST(CopyRectScaled, SqueezesTheWholeSourceRectangleIntoTheVisiblePart) {
  const Bytes source = grey(QUADS);
  Bytes destination = grey(Bytes(9, 0xEE));
  // 2 x 2 at (1, 1) of a 3 x 3 image.
  pf::copyRectScaled(source.data(), EPF_R8G8B8A8, 16, recti(0, 0, 4, 4), destination.data(), EPF_R8G8B8A8, 0,
                     {3, 3}, {2, 2}, {1, 1}, nullptr);
  EXPECT_EQ(destination, grey({0xEE, 0xEE, 0xEE, 0xEE, 10, 18, 0xEE, 100, 200}));
  // Clipped to one pixel, the whole rectangle is averaged into it.
  Bytes clipped = grey(Bytes(9, 0xEE));
  // Only pixel (2, 2) of the 2 x 2 target is inside the image. The scale follows the visible part,
  // so the result is (10 + 18 + 100 + 200) / 4 = 82; scaling first and cropping afterwards would
  // leave 10.
  pf::copyRectScaled(source.data(), EPF_R8G8B8A8, 16, recti(0, 0, 4, 4), clipped.data(), EPF_R8G8B8A8, 0, {3, 3},
                     {2, 2}, {2, 2}, nullptr);
  EXPECT_EQ(clipped, grey({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 82}));
}

TEST(CopyRectScaled, CompressedFormatsAndRectanglesOutsideCopyNothing) {
  const Bytes source(32, 0x55);
  Bytes destination(16, 0xEE);
  pf::copyRectScaled(source.data(), EPF_COMPRESSED_RGB8_ETC, 0, recti(0, 0, 8, 8), destination.data(), EPF_L8, 0,
                     {4, 4}, {4, 4}, {0, 0}, nullptr);
  // Unlike copyRect, which trims a rectangle that starts before the source, this call writes
  // nothing at all. It is given no source size, so keeping the right and bottom edges inside the
  // source is up to the caller.
  pf::copyRectScaled(source.data(), EPF_L8, 4, recti(-1, 0, 3, 4), destination.data(), EPF_L8, 0, {4, 4}, {4, 4},
                     {0, 0}, nullptr);
  pf::copyRectScaled(source.data(), EPF_L8, 4, recti(0, 0, 4, 4), destination.data(), EPF_L8, 0, {4, 4}, {4, 4},
                     {5, 0}, nullptr);
  EXPECT_EQ(destination, Bytes(16, 0xEE));
}

}  // namespace
}  // namespace orvane::video
