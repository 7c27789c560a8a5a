// Pixel conversion: the walk with every flip and quarter turn against a plain
// reference loop, in-place flips and turns, exact bytes of the copy, swizzle,
// packed, three-byte and luminance paths, and every refusal with its text.
// Every buffer has exactly the size the conversion may touch.
#include <cstdio>
#include <cstring>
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

std::string hex(const Bytes& bytes) {
  std::string text;
  char digits[4];
  for (u8 b : bytes) {
    std::snprintf(digits, sizeof(digits), "%02X ", b);
    text += digits;
  }
  return text;
}

u32 bytesPerPixel(E_PIXEL_FORMAT format) { return pf::getDesc(format).bytesPerUnit; }

// Converts with natural pitches into a buffer of exactly the destination's
// size (turned for rotations 1 and 3).
Bytes convertAll(E_PIXEL_FORMAT from, const Bytes& source, u32 width, u32 height, E_PIXEL_FORMAT to,
                 bool flip = false, u32 rotation = 0) {
  Bytes out(size_t(width) * height * bytesPerPixel(to), 0xEE);
  EXPECT_TRUE(pf::convert(from, source.data(), 0, to, out.data(), 0, width, height, flip, rotation))
      << pf::getName(from) << " to " << pf::getName(to);
  return out;
}

// A source image whose pixels all differ.
Bytes distinctPixels(E_PIXEL_FORMAT format, u32 count) {
  Bytes bytes(size_t(count) * bytesPerPixel(format));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = u8(0x11 + 37 * i);
  return bytes;
}

// Where the flip and the rotation put source pixel (x, y), as the rotation
// is defined: flip first (row height - 1 is read first), then 1 a quarter
// turn counter-clockwise (column y, row width - 1 - x), 2 a half turn
// (column width - 1 - x, row height - 1 - y), 3 a quarter turn clockwise
// (column height - 1 - y, row x).
void place(u32 x, u32 y, u32 width, u32 height, bool flip, u32 rotation, u32& column, u32& row) {
  if (flip) y = height - 1 - y;
  switch (rotation) {
    case 0: column = x; row = y; break;
    case 1: column = y; row = width - 1 - x; break;
    case 2: column = width - 1 - x; row = height - 1 - y; break;
    default: column = height - 1 - y; row = x; break;
  }
}

struct SPathCase {
  const char* name;
  E_PIXEL_FORMAT from, to;
};

// CTest lists cases by name, not by the bytes of the case.
void PrintTo(const SPathCase& c, std::ostream* out) { *out << c.name; }

class PixelWalk : public ::testing::TestWithParam<SPathCase> {};

TEST_P(PixelWalk, EveryFlipAndRotationPlacesPixelsAsTheReferenceLoop) {
  const SPathCase& c = GetParam();
  const u32 width = 3, height = 2;
  const u32 inBytes = bytesPerPixel(c.from), outBytes = bytesPerPixel(c.to);
  const Bytes source = distinctPixels(c.from, width * height);
  for (bool flip : {false, true}) {
    for (u32 rotation = 0; rotation < 4; ++rotation) {
      const Bytes result = convertAll(c.from, source, width, height, c.to, flip, rotation);
      const u32 outWidth = rotation % 2 ? height : width;
      Bytes expected(result.size());
      for (u32 y = 0; y < height; ++y) {
        for (u32 x = 0; x < width; ++x) {
          const Bytes pixel(source.begin() + (y * width + x) * inBytes, source.begin() + (y * width + x + 1) * inBytes);
          const Bytes converted = convertAll(c.from, pixel, 1, 1, c.to);
          u32 column = 0, row = 0;
          place(x, y, width, height, flip, rotation, column, row);
          std::memcpy(&expected[(row * outWidth + column) * outBytes], converted.data(), outBytes);
        }
      }
      EXPECT_EQ(hex(result), hex(expected)) << "flip " << flip << ", rotation " << rotation;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PixelWalk,
    ::testing::Values(SPathCase{"Copy", EPF_R8G8B8A8, EPF_R8G8B8A8}, SPathCase{"Swizzle", EPF_R8G8B8A8, EPF_B8G8R8A8},
                      SPathCase{"SwizzleToThreeBytes", EPF_B8G8R8A8, EPF_R8G8B8},
                      SPathCase{"Packed", EPF_R5G6B5, EPF_R8G8B8A8}, SPathCase{"Packed16", EPF_A4R4G4B4, EPF_R5G6B5},
                      SPathCase{"From24Bit", EPF_R8G8B8, EPF_R5G6B5},
                      SPathCase{"Luminance", EPF_R8G8B8A8, EPF_L8A8},
                      SPathCase{"Luminance16", EPF_R5G6B5, EPF_L16}),
    [](const ::testing::TestParamInfo<SPathCase>& info) { return std::string(info.param.name); });

TEST(PixelWalk, TwoByOneTurnedOnceHasPixelOneZeroFirst) {
  const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8};  // pixels (0, 0) and (1, 0)
  EXPECT_EQ(hex(convertAll(EPF_R8G8B8A8, source, 2, 1, EPF_R8G8B8A8, false, 1)), hex({5, 6, 7, 8, 1, 2, 3, 4}));
}

TEST(PixelWalk, FlippingOneRowCopiesItUnchanged) {
  const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(hex(convertAll(EPF_R8G8B8A8, source, 2, 1, EPF_R8G8B8A8, true, 0)), hex(source));
}

TEST(PixelWalk, InPlaceFlipOfAnOddNumberOfRowsKeepsTheMiddleRow) {
  Bytes image = {1, 1, 2, 2, 3, 3};  // L8 2 x 3
  EXPECT_TRUE(pf::convert(EPF_L8, image.data(), 0, EPF_L8, image.data(), 0, 2, 3, true, 0));
  EXPECT_EQ(hex(image), hex({3, 3, 2, 2, 1, 1}));
}

TEST(PixelWalk, InPlaceRotationGoesThroughATemporaryWithAWarning) {
  orvane::test::LogCapture log;
  const u32 width = 3, height = 2;
  Bytes image = distinctPixels(EPF_R8G8B8A8, width * height);
  const Bytes expected = convertAll(EPF_R8G8B8A8, image, width, height, EPF_R8G8B8A8, true, 3);
  EXPECT_TRUE(pf::convert(EPF_R8G8B8A8, image.data(), 0, EPF_R8G8B8A8, image.data(), 0, width, height, true, 3));
  EXPECT_EQ(hex(image), hex(expected));
  EXPECT_EQ(log.count("slow path conversion: in place rotation needs copying to a temporary buffer", ELL_WARNING),
            1);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(PixelWalk, InPlaceSwizzleWithFlipSwapsRedAndBlueAndReversesRows) {
  Bytes image = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};  // 2 x 2
  EXPECT_TRUE(pf::convert(EPF_R8G8B8A8, image.data(), 0, EPF_B8G8R8A8, image.data(), 0, 2, 2, true, 0));
  EXPECT_EQ(hex(image), hex({11, 10, 9, 12, 15, 14, 13, 16, 3, 2, 1, 4, 7, 6, 5, 8}));
}

TEST(PixelWalk, InPlacePackedConversionOfOddRowsWithFlip) {
  // R5G6B5 to B4G4R4A4 keeps two bytes a pixel.
  Bytes image = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00};  // red, green, blue rows
  EXPECT_TRUE(pf::convert(EPF_R5G6B5, image.data(), 0, EPF_B4G4R4A4, image.data(), 0, 1, 3, true, 0));
  // B4G4R4A4: blue bits 15..12, green 11..8, red 7..4, alpha 3..0 (filled).
  EXPECT_EQ(hex(image), hex({0x0F, 0xF0, 0x0F, 0x0F, 0xFF, 0x00}));
}

TEST(Convert, SameFormatAtNaturalPitchCopiesTheWholeBlock) {
  const Bytes source = distinctPixels(EPF_R8G8B8A8, 16);
  EXPECT_EQ(hex(convertAll(EPF_R8G8B8A8, source, 4, 4, EPF_R8G8B8A8)), hex(source));
}

TEST(Convert, PaddedPitchesCopyRowByRow) {
  const Bytes source = {1, 2, 0xAA, 3, 4, 0xAA};  // L8 2 x 2, pitch 3
  Bytes out(4 + 2, 0xEE);  // pitch 4, the last row without padding
  EXPECT_TRUE(pf::convert(EPF_L8, source.data(), 3, EPF_L8, out.data(), 4, 2, 2));
  EXPECT_EQ(hex(out), hex({1, 2, 0xEE, 0xEE, 3, 4}));
}

TEST(Convert, CompressedFormatToItselfCopiesRowsOfBlocks) {
  // 4 x 6 DXT1: two rows of one 8-byte block.
  const Bytes source = distinctPixels(EPF_L8, 16);
  Bytes out(16);
  EXPECT_TRUE(pf::convert(EPF_COMPRESSED_RGB_S3TC_DXT1, source.data(), 0, EPF_COMPRESSED_RGB_S3TC_DXT1, out.data(),
                          0, 4, 6));
  EXPECT_EQ(hex(out), hex(source));
}

// Exact bytes of one conversion each.
struct SBytesCase {
  const char* name;
  E_PIXEL_FORMAT from;
  Bytes source;
  u32 width;
  E_PIXEL_FORMAT to;
  Bytes expected;
};

void PrintTo(const SBytesCase& c, std::ostream* out) { *out << c.name; }

class ConvertBytes : public ::testing::TestWithParam<SBytesCase> {};

TEST_P(ConvertBytes, GivesTheBytes) {
  const SBytesCase& c = GetParam();
  EXPECT_EQ(hex(convertAll(c.from, c.source, c.width, 1, c.to)), hex(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConvertBytes,
    ::testing::Values(
        // Packed: widened by replication, alpha filled.
        SBytesCase{"R5G6B5Red", EPF_R5G6B5, {0x00, 0xF8}, 1, EPF_R8G8B8A8, {0xFF, 0x00, 0x00, 0xFF}},
        SBytesCase{"R5G6B5Green", EPF_R5G6B5, {0xE0, 0x07}, 1, EPF_R8G8B8A8, {0x00, 0xFF, 0x00, 0xFF}},
        // 1 in each field: 0x0821 (red bit 11, green bit 5, blue bit 0).
        SBytesCase{"R5G6B5Ones", EPF_R5G6B5, {0x21, 0x08}, 1, EPF_R8G8B8A8, {0x08, 0x04, 0x08, 0xFF}},
        // Narrowed to the top bits: alpha 0x80 -> 8, red 0xFF -> F.
        SBytesCase{"A8R8G8B8ToR4G4B4A4", EPF_A8R8G8B8, {0x80, 0xFF, 0x00, 0x00}, 1, EPF_R4G4B4A4, {0x08, 0xF0}},
        // One alpha bit widened by the table.
        SBytesCase{"A1R5G5B5ToB8G8R8A8", EPF_A1R5G5B5, {0x00, 0x80}, 1, EPF_B8G8R8A8, {0x00, 0x00, 0x00, 0xFF}},
        // Colour widened by the table (0xF -> 0x3FF), alpha narrowed to 2 bits.
        SBytesCase{"R4G4B4A4ToA2B10G10R10", EPF_R4G4B4A4, {0x0F, 0xF0}, 1, EPF_A2B10G10R10, {0xFF, 0x03, 0x00, 0xC0}},
        SBytesCase{"R4G4B4A4WhiteToA2B10G10R10", EPF_R4G4B4A4, {0xF0, 0xFF}, 1, EPF_A2B10G10R10,
                   {0xFF, 0xFF, 0xFF, 0x3F}},
        // A8 has no colour: red, green and blue take the alpha value.
        SBytesCase{"A8ToR8G8B8A8", EPF_A8, {0x80}, 1, EPF_R8G8B8A8, {0x80, 0x80, 0x80, 0x80}},
        // Three-byte sources and destinations, three pixels.
        SBytesCase{"R8G8B8ToR5G6B5", EPF_R8G8B8, {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF}, 3, EPF_R5G6B5,
                   {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}},
        SBytesCase{"R5G6B5ToR8G8B8", EPF_R5G6B5, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}, 3, EPF_R8G8B8,
                   {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF}},
        SBytesCase{"B8G8R8ToA1R5G5B5", EPF_B8G8R8, {0x00, 0x00, 0xFF}, 1, EPF_A1R5G5B5, {0x00, 0xFC}},
        SBytesCase{"R8G8B8ToA2B10G10R10", EPF_R8G8B8, {0xFF, 0x80, 0x00}, 1, EPF_A2B10G10R10,
                   {0xFF, 0x0B, 0x08, 0xC0}},
        // Luminance: 0.3 red + 0.59 green + 0.11 blue.
        SBytesCase{"WhiteToL8A8", EPF_R8G8B8A8, {0xFF, 0xFF, 0xFF, 0x00}, 1, EPF_L8A8, {0xFF, 0x00}},
        SBytesCase{"RedToL8", EPF_R8G8B8, {0xFF, 0x00, 0x00}, 1, EPF_L8, {76}},
        SBytesCase{"R5G6B5ToL8A8IsOpaque", EPF_R5G6B5, {0x00, 0x00, 0xFF, 0xFF}, 2, EPF_L8A8, {0x00, 0xFF, 0xFF, 0xFF}},
        SBytesCase{"WhiteToL16", EPF_R8G8B8A8, {0xFF, 0xFF, 0xFF, 0xFF}, 1, EPF_L16, {0xFF, 0xFF}},
        // Swizzles: elements moved, the grey value fills red, green and blue.
        SBytesCase{"RGBA16FToRGB16F", EPF_RGBA16F, {1, 2, 3, 4, 5, 6, 7, 8}, 1, EPF_RGB16F, {1, 2, 3, 4, 5, 6}},
        SBytesCase{"RGBA32FToRGB32F", EPF_RGBA32F, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 1,
                   EPF_RGB32F, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        SBytesCase{"L8ToR8G8B8", EPF_L8, {0x42}, 1, EPF_R8G8B8, {0x42, 0x42, 0x42}},
        SBytesCase{"R8G8B8A8ToR8G8B8", EPF_R8G8B8A8, {1, 2, 3, 4}, 1, EPF_R8G8B8, {1, 2, 3}},
        SBytesCase{"R8G8B8A8ToB8G8R8A8", EPF_R8G8B8A8, {1, 2, 3, 4}, 1, EPF_B8G8R8A8, {3, 2, 1, 4}},
        SBytesCase{"A8R8G8B8ToA8B8G8R8", EPF_A8R8G8B8, {1, 2, 3, 4}, 1, EPF_A8B8G8R8, {1, 4, 3, 2}},
        // sRGB flags are not interpreted.
        SBytesCase{"SRGBTwin", EPF_R8G8B8A8, {1, 2, 3, 4}, 1, EPF_R8G8B8A8_SRGB, {1, 2, 3, 4}}),
    [](const ::testing::TestParamInfo<SBytesCase>& info) { return std::string(info.param.name); });

// Refusals: the result is false and the log holds exactly the line (or none).
struct SRefusalCase {
  const char* name;
  E_PIXEL_FORMAT from, to;
  bool inPlace;
  s32 srcPitch;
  bool flip;
  u32 rotation;
  const char* text;  // null: no message
  const char* hint;
  ELOG_LEVEL level;
};

void PrintTo(const SRefusalCase& c, std::ostream* out) { *out << c.name; }

class ConvertRefusal : public ::testing::TestWithParam<SRefusalCase> {};

TEST_P(ConvertRefusal, ReturnsFalseWithItsMessage) {
  const SRefusalCase& c = GetParam();
  orvane::test::LogCapture log;
  Bytes source(512, 0x5A), destination(512, 0xEE);
  void* out = c.inPlace ? source.data() : destination.data();
  EXPECT_FALSE(pf::convert(c.from, source.data(), c.srcPitch, c.to, out, 0, 8, 8, c.flip, c.rotation));
  const auto lines = log.lines();
  if (!c.text) {
    EXPECT_TRUE(lines.empty()) << lines.front().text;
    return;
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, c.text);
  EXPECT_EQ(lines[0].hint, c.hint);
  EXPECT_EQ(lines[0].level, c.level);
  if (!c.inPlace) {
    EXPECT_EQ(destination, Bytes(512, 0xEE)) << "nothing written";
  }
}

const char* const FLOAT_MESSAGE =
    "handling floating point conversion (except swizzle from RGBA to RGB with same component type) not implemented "
    "yet";
const char* const INTEGER_MESSAGE =
    "handling integer (32 bits per component) conversion (except swizzle from RGBA to RGB with same component type) "
    "not implemented yet";

INSTANTIATE_TEST_SUITE_P(
    Table, ConvertRefusal,
    ::testing::Values(
        SRefusalCase{"CompressedDestination", EPF_R8G8B8A8, EPF_COMPRESSED_RGB8_ETC, false, 0, false, 0,
                     "Compressed destination format not supported", "COMPRESSED_RGB8_ETC", ELL_ERROR},
        SRefusalCase{"InPlaceDifferentPitches", EPF_R8G8B8A8, EPF_R8G8B8, true, 0, false, 0,
                     "in place conversion with different format pitches not supported", "", ELL_ERROR},
        SRefusalCase{"FloatingPoint", EPF_RGBA16F, EPF_R8G8B8A8, false, 0, false, 0, FLOAT_MESSAGE, "", ELL_ERROR},
        SRefusalCase{"ByteToFloat", EPF_R8G8B8A8, EPF_RGB32F, false, 0, false, 0, FLOAT_MESSAGE, "",
                     ELL_ERROR},
        SRefusalCase{"WideInteger", EPF_RGBA32I, EPF_R8G8B8A8, false, 0, false, 0, INTEGER_MESSAGE, "", ELL_ERROR},
        SRefusalCase{"Depth32", EPF_DEPTH32, EPF_L16, false, 0, false, 0,
                     "conversion to luminance from float format not implemented yet", "", ELL_ERROR},
        SRefusalCase{"Depth32ToColour", EPF_DEPTH32, EPF_R8G8B8A8, false, 0, false, 0, INTEGER_MESSAGE, "",
                     ELL_ERROR},
        SRefusalCase{"FlippingCompressed", EPF_COMPRESSED_RGB_S3TC_DXT1, EPF_COMPRESSED_RGB_S3TC_DXT1, false, 0,
                     true, 0, "flipping compressed pixel format not supported", "", ELL_ERROR},
        SRefusalCase{"RotatingCompressed", EPF_COMPRESSED_RGB_S3TC_DXT1, EPF_COMPRESSED_RGB_S3TC_DXT1, false, 0,
                     false, 1, "rotating compressed pixel format not supported", "", ELL_ERROR},
        SRefusalCase{"LuminanceFromByte", EPF_A8, EPF_L8, false, 0, false, 0,
                     "conversion to luminance from float format not implemented yet", "", ELL_ERROR},
        SRefusalCase{"LuminanceFromFloat", EPF_RGBA16F, EPF_L8, false, 0, false, 0,
                     "conversion to luminance from float format not implemented yet", "", ELL_ERROR},
        SRefusalCase{"DXT", EPF_COMPRESSED_SRGB_ALPHA_S3TC_DXT5, EPF_R8G8B8A8, false, 0, false, 0,
                     "decompression of DXT formats not implemented", "", ELL_ERROR},
        SRefusalCase{"PVRTCPaddedPitch", EPF_COMPRESSED_RGBA_PVRTC_4BPP, EPF_R8G8B8A8, false, 24, false, 0,
                     "decompressing PVRTC formats with non \"natural\" pitch size not supported", "", ELL_ERROR},
        SRefusalCase{"PVRTC2", EPF_COMPRESSED_RGBA_PVRTC2_4BPP, EPF_R8G8B8A8, false, 0, false, 0,
                     "decompression of PVRTC2 formats not implemented", "", ELL_ERROR},
        SRefusalCase{"ATC", EPF_COMPRESSED_ATC_RGB, EPF_R8G8B8A8, false, 0, false, 0,
                     "decompression of ATC formats not implemented", "", ELL_ERROR},
        SRefusalCase{"ThreeDC", EPF_COMPRESSED_3DC_XY, EPF_R8G8B8A8, false, 0, false, 0,
                     "decompression of 3DC formats not implemented", "", ELL_ERROR},
        SRefusalCase{"UnknownFormat", EPF_UNKNOWN, EPF_R8G8B8A8, false, 0, false, 0, "Bad conversion parameters",
                     "unknown pixel format", ELL_ERROR},
        SRefusalCase{"StencilHasNoColour", EPF_STENCIL8, EPF_R8G8B8, false, 0, false, 0, "Bad conversion parameters",
                     "no source component for every destination component", ELL_ERROR},
        // No word type, and no one-component swizzle: false without a message.
        SRefusalCase{"L8A8ToL8", EPF_L8A8, EPF_L8, false, 0, false, 0, nullptr, nullptr, ELL_ERROR},
        SRefusalCase{"Depth32FToColour", EPF_DEPTH32F, EPF_R8G8B8A8, false, 0, false, 0, nullptr, nullptr,
                     ELL_ERROR}),
    [](const ::testing::TestParamInfo<SRefusalCase>& info) { return std::string(info.param.name); });

TEST(Convert, InPlaceCopyWithDifferentPitchesIsBadParameters) {
  orvane::test::LogCapture log;
  Bytes image(64);
  EXPECT_FALSE(pf::copy(EPF_R8G8B8A8, image.data(), 16, image.data(), 20, 2, 2, false, 0));
  EXPECT_EQ(log.count("Bad conversion parameters", "in-place conversion with different pitch", ELL_ERROR), 1);
}

TEST(Convert, RowsTooLongForAPitchAreRefusedBeforeAnyAccess) {
  orvane::test::LogCapture log;
  u8 pixel[4] = {};
  EXPECT_FALSE(pf::convert(EPF_R8G8B8A8, pixel, 0, EPF_B8G8R8A8, pixel + 0, 4, 0x40000000u, 1));
  EXPECT_EQ(log.count("Bad conversion parameters", "image rows too long for a 32-bit pitch", ELL_ERROR), 1);
}

TEST(Convert, TurnedDestinationsOfNaturalPitchHoldTheTurnedRows) {
  // 4 x 1 turned once is 1 pixel wide: its natural rows are one pixel long.
  const Bytes source = {1, 2, 3, 4};
  EXPECT_EQ(hex(convertAll(EPF_L8, source, 4, 1, EPF_L8, false, 1)), hex({4, 3, 2, 1}));
  EXPECT_EQ(hex(convertAll(EPF_L8, source, 4, 1, EPF_R8G8B8, false, 3)), hex({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
}

// Every pair of formats, every walk, over exact buffers: whatever the pair
// gives, nothing outside the buffers is touched (AddressSanitizer watches).
TEST(Convert, EveryPairOfFormatsStaysInsideItsBuffers) {
  orvane::test::LogCapture log;
  for (u32 from = 0; from < EPF_UNKNOWN; ++from) {
    for (u32 to = 0; to < EPF_UNKNOWN; ++to) {
      for (u32 rotation : {0u, 1u}) {
        const u32 width = 8, height = 4;
        const u64 sourceBytes = pf::computeSize64(from, width, height);
        const u32 turnedWidth = rotation ? height : width, turnedHeight = rotation ? width : height;
        const u64 destinationBytes = pf::computeSize64(to, turnedWidth, turnedHeight);
        Bytes source(sourceBytes, 0x5A), destination(destinationBytes, 0);
        pf::convert(from, source.data(), 0, to, destination.data(), 0, width, height, rotation == 1, rotation);
      }
    }
  }
}

// Large images convert through tables of every component value; small ones
// pixel by pixel. Both give the same bytes for every pair of formats.
TEST(Convert, LargeImagesGiveTheBytesOfRowByRowConversions) {
  orvane::test::LogCapture log;
  const u32 side = 64;
  // Compressed and stencil formats have no whole bytes per pixel.
  const auto bytePixels = [](u32 format) {
    const SPixelFormatDesc& desc = pf::getDesc(format);
    return !pf::isCompressed(format) && desc.bitsPerPixel == 8u * desc.bytesPerUnit;
  };
  for (u32 from = 0; from < EPF_UNKNOWN; ++from) {
    if (!bytePixels(from)) continue;
    const Bytes source = distinctPixels(E_PIXEL_FORMAT(from), side * side);
    for (u32 to = 0; to < EPF_UNKNOWN; ++to) {
      if (!bytePixels(to)) continue;
      const u32 outBytes = bytesPerPixel(E_PIXEL_FORMAT(to));
      Bytes whole(size_t(side) * side * outBytes), rows(whole.size());
      if (!pf::convert(from, source.data(), 0, to, whole.data(), 0, side, side)) continue;
      for (u32 y = 0; y < side; ++y)
        ASSERT_TRUE(pf::convert(from, &source[size_t(y) * side * bytesPerPixel(E_PIXEL_FORMAT(from))], 0, to,
                                &rows[size_t(y) * side * outBytes], 0, side, 1));
      ASSERT_EQ(whole, rows) << pf::getName(from) << " to " << pf::getName(to);
    }
  }
}

}  // namespace
}  // namespace orvane::video
