// PVRTC decoding against blocks written by hand from the format's layout:
// solid colours of both kinds, modulation weights, punch-through alpha, the
// three ways 2-bit blocks fill their unstored pixels, and the block order.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pvrtc.h"

namespace {

namespace pvrtc = platform::pvrtc;

// Colour words. Opaque A: bit 15, red 14..10, green 9..5, blue 4..1.
// Opaque B: bit 31, red 30..26, green 25..21, blue 20..16. Translucent A:
// alpha 14..12, red 11..8, green 7..4, blue 3..1; translucent B: alpha
// 30..28, red 27..24, green 23..20, blue 19..16. Bit 0 is the mode.
uint32_t OpaqueA(uint32_t r5, uint32_t g5, uint32_t b4) { return 0x8000u | r5 << 10 | g5 << 5 | b4 << 1; }
uint32_t OpaqueB(uint32_t r5, uint32_t g5, uint32_t b5) { return (0x8000u | r5 << 10 | g5 << 5 | b5) << 16; }
uint32_t TranslucentA(uint32_t a3, uint32_t r4, uint32_t g4, uint32_t b3) {
  return a3 << 12 | r4 << 8 | g4 << 4 | b3 << 1;
}
uint32_t TranslucentB(uint32_t a3, uint32_t r4, uint32_t g4, uint32_t b4) {
  return (a3 << 12 | r4 << 8 | g4 << 4 | b4) << 16;
}

constexpr uint32_t PUNCH_THROUGH_MODE = 1;
constexpr uint32_t INTERPOLATED_MODE = 1;

void PutBlock(std::vector<uint8_t>& data, uint32_t index, uint32_t modulation, uint32_t colour) {
  for (int i = 0; i < 4; ++i) {
    data[index * 8 + i] = uint8_t(modulation >> (8 * i));
    data[index * 8 + 4 + i] = uint8_t(colour >> (8 * i));
  }
}

// Every block of the image the same.
std::vector<uint8_t> SameBlocks(uint32_t count, uint32_t modulation, uint32_t colour) {
  std::vector<uint8_t> data(count * 8);
  for (uint32_t i = 0; i < count; ++i) PutBlock(data, i, modulation, colour);
  return data;
}

struct Pixel {
  int r, g, b, a;
};

Pixel At(const std::vector<uint8_t>& image, uint32_t width, uint32_t x, uint32_t y) {
  const uint8_t* p = &image[(y * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

std::string Show(const Pixel& p) {
  return std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b) + " " + std::to_string(p.a);
}

std::vector<uint8_t> Decode(const std::vector<uint8_t>& data, bool twoBit, uint32_t width, uint32_t height) {
  std::vector<uint8_t> image(width * height * 4, 0xCD);
  EXPECT_TRUE(pvrtc::Decompress(data.data(), data.size(), twoBit, width, height, image.data()));
  return image;
}

void ExpectEveryPixel(const std::vector<uint8_t>& image, uint32_t width, uint32_t height, Pixel expected) {
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      ASSERT_EQ(Show(At(image, width, x, y)), Show(expected)) << "pixel " << x << ", " << y;
}

TEST(Pvrtc, TwiddledIndexInterleavesTheShorterSidesBits) {
  EXPECT_EQ(pvrtc::TwiddledIndex(4, 4, 1, 0), 2u);
  EXPECT_EQ(pvrtc::TwiddledIndex(4, 4, 0, 1), 1u);
  EXPECT_EQ(pvrtc::TwiddledIndex(4, 4, 3, 3), 15u);
  EXPECT_EQ(pvrtc::TwiddledIndex(8, 2, 5, 1), 11u);
  EXPECT_EQ(pvrtc::TwiddledIndex(2, 8, 1, 5), 2u | 1u | (5u >> 1) << 2);
}

TEST(Pvrtc, DataCoversAtLeastTwoByTwoBlocks) {
  EXPECT_EQ(pvrtc::DataSize(false, 4, 4), 32u);
  EXPECT_EQ(pvrtc::DataSize(false, 16, 8), 64u);
  EXPECT_EQ(pvrtc::DataSize(true, 8, 8), 32u);
  EXPECT_EQ(pvrtc::DataSize(true, 32, 16), 128u);
}

TEST(Pvrtc, RefusesSizesThatAreNotPowersOfTwoAndShortData) {
  std::vector<uint8_t> data(1024);
  std::vector<uint8_t> image(24 * 8 * 4, 0xCD);
  EXPECT_FALSE(pvrtc::Decompress(data.data(), data.size(), false, 12, 8, image.data()));
  EXPECT_FALSE(pvrtc::Decompress(data.data(), data.size(), true, 8, 0, image.data()));
  EXPECT_FALSE(pvrtc::Decompress(data.data(), 31, false, 8, 8, image.data()));
  EXPECT_FALSE(pvrtc::Decompress(data.data(), 63, true, 16, 16, image.data()));
  EXPECT_EQ(image[0], 0xCD) << "nothing is written";
}

// A solid image: every block carries the same colour as A and B, so the
// modulation does not matter. 5-bit values widen to 8 bits as v * 255 / 31
// (16 -> 132, 8 -> 66, 31 -> 255), 4-bit ones are first widened to 5 by
// repeating their top bit, and translucent alpha (3 bits) is the top of 4
// bits (4 -> 8 of 15 -> 136).
struct SSolidCase {
  const char* name;
  bool twoBit;
  uint32_t colour;
  Pixel expected;
};

// CTest lists cases by name, not by the bytes of the case.
void PrintTo(const SSolidCase& c, std::ostream* out) { *out << c.name; }

class PvrtcSolid : public ::testing::TestWithParam<SSolidCase> {};

TEST_P(PvrtcSolid, EveryPixelHasTheBlockColour) {
  const SSolidCase& c = GetParam();
  const uint32_t width = c.twoBit ? 16 : 8;
  for (uint32_t modulation : {0x00000000u, 0xFFFFFFFFu, 0x1B1B1B1Bu}) {
    const std::vector<uint8_t> image = Decode(SameBlocks(4, modulation, c.colour), c.twoBit, width, 8);
    ExpectEveryPixel(image, width, 8, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PvrtcSolid,
    ::testing::Values(
        SSolidCase{"FourBitOpaque", false, OpaqueA(16, 8, 4) | OpaqueB(16, 8, 8), {132, 66, 66, 255}},
        SSolidCase{"TwoBitOpaque", true, OpaqueA(16, 8, 4) | OpaqueB(16, 8, 8), {132, 66, 66, 255}},
        SSolidCase{"FourBitTranslucent", false, TranslucentA(4, 15, 0, 7) | TranslucentB(4, 15, 0, 15),
                   {255, 0, 255, 136}},
        SSolidCase{"TwoBitTranslucent", true, TranslucentA(4, 15, 0, 7) | TranslucentB(4, 15, 0, 15),
                   {255, 0, 255, 136}},
        SSolidCase{"FourBitWhite", false, OpaqueA(31, 31, 15) | OpaqueB(31, 31, 31), {255, 255, 255, 255}},
        SSolidCase{"TwoBitTransparentBlack", true, TranslucentA(0, 0, 0, 0) | TranslucentB(0, 0, 0, 0),
                   {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<SSolidCase>& info) { return std::string(info.param.name); });

const uint32_t BLACK_AND_WHITE = OpaqueA(0, 0, 0) | OpaqueB(31, 31, 31);

TEST(Pvrtc, FourBitModulationWeighsColourBByZeroThreeFiveOrEightEighths) {
  // Texel t of a block takes bits 2t and 2t + 1: values 0, 1, 2, 3 along
  // each row.
  const std::vector<uint8_t> image = Decode(SameBlocks(4, 0xE4E4E4E4u, BLACK_AND_WHITE), false, 8, 8);
  for (uint32_t y = 0; y < 8; ++y) {
    EXPECT_EQ(Show(At(image, 8, 0, y)), Show({0, 0, 0, 255}));
    EXPECT_NEAR(At(image, 8, 1, y).g, 255 * 3 / 8.0, 1.0);
    EXPECT_NEAR(At(image, 8, 2, y).g, 255 * 5 / 8.0, 1.0);
    EXPECT_EQ(Show(At(image, 8, 3, y)), Show({255, 255, 255, 255}));
  }
}

TEST(Pvrtc, PunchThroughModeMakesValueTwoTransparent) {
  const std::vector<uint8_t> image =
      Decode(SameBlocks(4, 0xE4E4E4E4u, BLACK_AND_WHITE | PUNCH_THROUGH_MODE), false, 8, 8);
  for (uint32_t y = 0; y < 8; ++y) {
    EXPECT_EQ(Show(At(image, 8, 4, y)), Show({0, 0, 0, 255}));
    const Pixel half = At(image, 8, 5, y);
    EXPECT_NEAR(half.r, 127.5, 1.0);
    EXPECT_EQ(half.a, 255);
    EXPECT_EQ(At(image, 8, 6, y).a, 0) << "punch-through";
    EXPECT_EQ(Show(At(image, 8, 7, y)), Show({255, 255, 255, 255}));
  }
}

TEST(Pvrtc, TwoBitDirectModeTakesOneBitPerPixel) {
  // Bit y * 8 + x: rows alternate 0xA5 and 0x0F.
  const std::vector<uint8_t> image = Decode(SameBlocks(4, 0x0FA50FA5u, BLACK_AND_WHITE), true, 16, 8);
  for (uint32_t y = 0; y < 8; ++y) {
    const uint32_t bits = (y % 2 == 0) ? 0xA5 : 0x0F;
    for (uint32_t x = 0; x < 16; ++x) {
      const int expected = ((bits >> (x % 8)) & 1) ? 255 : 0;
      EXPECT_EQ(Show(At(image, 16, x, y)), Show({expected, expected, expected, 255})) << x << ", " << y;
    }
  }
}

// Interpolated 2-bit blocks store values for the pixels whose x + y is even:
// rows 0 and 2 store 3 (all of B), rows 1 and 3 store 0. The low bit of the
// first value, then that of pixel (4, 2), choose how the other pixels are
// filled, and each is replaced by the high bit of its value.
struct SInterpolatedCase {
  const char* name;
  uint32_t modulation;
  // The weight of B, in 255ths, of a pixel whose x + y is odd, in rows 0 and 1.
  double oddInEvenRow, oddInOddRow;
};

void PrintTo(const SInterpolatedCase& c, std::ostream* out) { *out << c.name; }

class PvrtcInterpolated : public ::testing::TestWithParam<SInterpolatedCase> {};

TEST_P(PvrtcInterpolated, FillsUnstoredPixelsFromTheirNeighbours) {
  const SInterpolatedCase& c = GetParam();
  const std::vector<uint8_t> image =
      Decode(SameBlocks(4, c.modulation, BLACK_AND_WHITE | INTERPOLATED_MODE), true, 16, 8);
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 16; ++x) {
      const int value = At(image, 16, x, y).g;
      if ((x + y) % 2 == 0)
        EXPECT_EQ(value, y % 2 == 0 ? 255 : 0) << x << ", " << y;
      else
        EXPECT_NEAR(value, y % 2 == 0 ? c.oddInEvenRow : c.oddInOddRow, 1.0) << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PvrtcInterpolated,
    ::testing::Values(SInterpolatedCase{"AllFourNeighbours", 0x00FF00FEu, 127.5, 127.5},
                      SInterpolatedCase{"RowNeighbours", 0x00EF00FFu, 255, 0},
                      SInterpolatedCase{"ColumnNeighbours", 0x00FF00FFu, 0, 255}),
    [](const ::testing::TestParamInfo<SInterpolatedCase>& info) { return std::string(info.param.name); });

TEST(Pvrtc, BlocksAreTwiddledAndColoursBlendBetweenBlockCentres) {
  // Four solid blocks of a 2 x 2 grid, each with its own red level; block
  // (x, y) is stored at index 2x + y.
  std::vector<uint8_t> data(32);
  const uint32_t reds[4] = {0, 8, 16, 31};  // by storage index
  for (uint32_t i = 0; i < 4; ++i) PutBlock(data, i, 0, OpaqueA(reds[i], 0, 0) | OpaqueB(reds[i], 0, 0));
  const std::vector<uint8_t> image = Decode(data, false, 8, 8);
  const auto red8 = [](uint32_t red5) { return int(red5 * 255 / 31.0 + 0.5); };
  // Block centres lie at (2, 2), (6, 2), (2, 6), (6, 6).
  EXPECT_EQ(At(image, 8, 2, 2).r, red8(reds[0]));
  EXPECT_EQ(At(image, 8, 2, 6).r, red8(reds[1]));
  EXPECT_EQ(At(image, 8, 6, 2).r, red8(reds[2]));
  EXPECT_EQ(At(image, 8, 6, 6).r, red8(reds[3]));
  // Halfway between two centres, and across the wrapping left edge.
  EXPECT_NEAR(At(image, 8, 4, 2).r, (red8(reds[0]) + red8(reds[2])) / 2.0, 1.0);
  EXPECT_NEAR(At(image, 8, 0, 2).r, (red8(reds[0]) + red8(reds[2])) / 2.0, 1.0);
}

TEST(Pvrtc, SmallImagesReadTheirTwoByTwoBlocks) {
  const std::vector<uint8_t> data = SameBlocks(4, 0, OpaqueA(31, 0, 0) | OpaqueB(31, 0, 0));
  const std::vector<uint8_t> image = Decode(data, false, 2, 1);
  ExpectEveryPixel(image, 2, 1, {255, 0, 0, 255});
}

}  // namespace
