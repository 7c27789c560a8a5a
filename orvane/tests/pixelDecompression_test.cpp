// Decompression: ETC1 against an independent decoder (etc1tool encodes PNG
// fixtures that ImageMagick draws, and decodes its own blocks back), ETC1
// known answers and conversions through the temporary, and the PVRTC paths:
// straight into R8G8B8A8, the slow path, flips, refusals.
#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "platform/process.h"
#include "platform/pvrtc.h"
#include "testSupport.h"
#include "video/texturePixelConversion.h"

namespace orvane::video {
namespace {

namespace pf = pixel_format;
using Bytes = std::vector<u8>;

// The result is true only when the program succeeded. On failure the error text gives the exit
// status if the program started, otherwise the reason it did not start. On success the error
// string is left as it was, so a chain of calls joined by || keeps the message of the first
// failure.
bool run(const std::string& program, const std::vector<std::string>& arguments, std::string& error) {
  const platform::process::RunResult result = platform::process::Run(program, arguments);
  if (!result.Succeeded())
    error = program + " failed: " + (result.started ? "exit status " + std::to_string(result.exitCode) : result.error);
  return result.Succeeded();
}

// A file that cannot be opened leaves the stream in its fail state, so the result is false and
// bytes ends up empty. The iterators read the stream's buffer directly, so reaching the end of the
// file does not count as a failure.
bool readFile(const std::filesystem::path& path, Bytes& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return bool(in) || in.eof();
}

// Red, green and blue rows, top first.
bool readPng(const std::filesystem::path& path, u32& width, u32& height, Bytes& pixels) {
  // The simplified libpng interface requires a zeroed structure with the version set before the
  // first call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format has to be set between the two libpng calls: the first fills in the file's own
  // format, and the buffer size computed next depends on this one, three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  pixels.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, the same layout that the conversions write with
  // pitch 0, so the buffers can be compared whole.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
  width = image.width;
  height = image.height;
  return true;
}

// An image drawn by ImageMagick, its ETC1 blocks as etc1tool encodes them
// and the pixels etc1tool decodes from those blocks.
struct SEtc1Fixture {
  // The blocks are held without the PKM header. The decoded pixels are width * height * 3 bytes,
  // top row first.
  u32 width = 0, height = 0;
  Bytes blocks;
  Bytes decoded;
};

::testing::AssertionResult makeEtc1Fixture(u32 width, u32 height, SEtc1Fixture& fixture) {
  lanthorn::test::ScopedTempDir dir("lanthorn-etc1");
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::filesystem::path drawn = dir.path() / "drawn.png";
  const std::filesystem::path encoded = dir.path() / "drawn.pkm";
  const std::filesystem::path decoded = dir.path() / "decoded.png";
  std::string error;
  // The fixed seed asks for the same plasma image on each run, and PNG24 writes it without alpha.
  // The order matters, since each command reads the file the one before it wrote, and || stops at
  // the first failure.
  if (!run("convert", {"-size", size, "-seed", "7", "plasma:fractal", "-depth", "8", "PNG24:" + drawn.string()},
           error) ||
      !run("etc1tool", {drawn.string(), "--encode", "-o", encoded.string()}, error) ||
      !run("etc1tool", {encoded.string(), "--decode", "-o", decoded.string()}, error))
    return ::testing::AssertionFailure() << error << " (ImageMagick and etc1tool come from scripts/install-deps.sh)";
  Bytes pkm;
  // The size check comes first because the signature comparison and the header fields below read
  // up to byte 15.
  if (!readFile(encoded, pkm) || pkm.size() < 16 || std::memcmp(pkm.data(), "PKM 10", 6) != 0)
    return ::testing::AssertionFailure() << "no PKM file from etc1tool";
  // Header: magic, format, padded width and height, width and height (big-endian 16-bit).
  const auto field = [&pkm](size_t at) { return u32(pkm[at]) << 8 | pkm[at + 1]; };
  // The padded width is rounded up to whole blocks: 13 gives (13 + 3) / 4 * 4 = 16.
  if (field(12) != width || field(14) != height || field(8) != (width + 3) / 4 * 4)
    return ::testing::AssertionFailure() << "unexpected PKM header";
  fixture.width = width;
  fixture.height = height;
  fixture.blocks.assign(pkm.begin() + 16, pkm.end());
  u32 decodedWidth = 0, decodedHeight = 0;
  // A decoded image of another size is refused here, because the tests index these pixels with the
  // requested width and height.
  if (!readPng(decoded, decodedWidth, decodedHeight, fixture.decoded) || decodedWidth != width ||
      decodedHeight != height)
    return ::testing::AssertionFailure() << "cannot read etc1tool's decoded PNG";
  return ::testing::AssertionSuccess();
}

// The size of pixels must be a multiple of rowBytes, and rowBytes must not be 0. With 7 rows, row
// 0 takes row 6 and row 3 stays where it is.
Bytes flipRows(const Bytes& pixels, u32 rowBytes) {
  Bytes flipped(pixels.size());
  const size_t rows = pixels.size() / rowBytes;
  for (size_t y = 0; y < rows; ++y)
    std::memcpy(&flipped[y * rowBytes], &pixels[(rows - 1 - y) * rowBytes], rowBytes);
  return flipped;
}

struct SEtc1Size {
  u32 width, height;
};

void PrintTo(const SEtc1Size& size, std::ostream* out) { *out << size.width << " x " << size.height; }

class Etc1AgainstEtc1tool : public ::testing::TestWithParam<SEtc1Size> {};

TEST_P(Etc1AgainstEtc1tool, DecodesTheSamePixels) {
  const SEtc1Size size = GetParam();
  SEtc1Fixture fixture;
  ASSERT_TRUE(makeEtc1Fixture(size.width, size.height, fixture));
  // A block covers 4 x 4 pixels in 8 bytes, and partial blocks count as whole: 13 pixels need 4
  // blocks, 32 bytes a row, and 7 rows need 2 rows of blocks, 64 bytes in all.
  const u32 blockRow = (size.width + 3) / 4 * 8;
  ASSERT_EQ(fixture.blocks.size(), blockRow * ((size.height + 3) / 4));
  for (bool flip : {false, true}) {
    Bytes pixels(size_t(size.width) * size.height * 3);
    // The flip turns the rows of the image, not those of the padded blocks: at height 7 the first
    // output row is row 6, and row 7 of the blocks is never output.
    ASSERT_TRUE(
        pf::decodeETC1(fixture.blocks.data(), s32(blockRow), pixels.data(), 0, size.width, size.height, flip));
    EXPECT_EQ(pixels, flip ? flipRows(fixture.decoded, size.width * 3) : fixture.decoded) << "flip " << flip;
    // The same through the conversion entry.
    Bytes converted(pixels.size());
    ASSERT_TRUE(pf::convert(EPF_COMPRESSED_RGB8_ETC, fixture.blocks.data(), 0, EPF_R8G8B8, converted.data(), 0,
                            size.width, size.height, flip));
    EXPECT_EQ(converted, pixels);
  }
}

// 8 x 2 and 2 x 2 are lower than one block, 13 x 7 ends inside a block in both directions, and 32
// x 16 has whole blocks only.
INSTANTIATE_TEST_SUITE_P(Sizes, Etc1AgainstEtc1tool,
                         ::testing::Values(SEtc1Size{8, 2}, SEtc1Size{2, 2}, SEtc1Size{13, 7}, SEtc1Size{32, 16}),
                         [](const ::testing::TestParamInfo<SEtc1Size>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so the spaces that PrintTo writes cannot be used here.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Guards the comparison with etc1tool: if the 32 x 16 fixture used a single mode or layout, the
// decoder's other branches would go unchecked there.
TEST(Etc1, FixturesCoverBothModesAndBothSubBlockLayouts) {
  SEtc1Fixture fixture;
  ASSERT_TRUE(makeEtc1Fixture(32, 16, fixture));
  int differential = 0, flipped = 0;
  const size_t blocks = fixture.blocks.size() / 8;
  for (size_t i = 0; i < blocks; ++i) {
    // In byte 3 of a block, bit 1 selects differential mode and bit 0 the flipped sub-block
    // layout.
    differential += (fixture.blocks[i * 8 + 3] >> 1) & 1;
    flipped += fixture.blocks[i * 8 + 3] & 1;
  }
  // The bounds are strict on both sides, so at least one of the 32 blocks has each bit set and at
  // least one has it clear.
  EXPECT_GT(differential, 0);
  EXPECT_LT(differential, int(blocks));
  EXPECT_GT(flipped, 0);
  EXPECT_LT(flipped, int(blocks));
}

// Individual mode, both colours 8, 4, 2 (-> 0x88, 0x44, 0x22), table 0,
// every index 0: every pixel is the colour plus the first modifier, 2.
const Bytes EQUAL_COLOURS_BLOCK = {0x88, 0x44, 0x22, 0x00, 0x00, 0x00, 0x00, 0x00};

TEST(Etc1, EqualBaseColoursWithIndexZeroAddTheFirstModifier) {
  Bytes pixels(4 * 4 * 3);
  ASSERT_TRUE(pf::decodeETC1(EQUAL_COLOURS_BLOCK.data(), 0, pixels.data(), 0, 4, 4, false));
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(pixels[i * 3 + 0], 0x8A);
    EXPECT_EQ(pixels[i * 3 + 1], 0x46);
    EXPECT_EQ(pixels[i * 3 + 2], 0x24);
  }
}

TEST(Etc1, ModifiersClampAndPickTheirSubBlock) {
  // Differential mode: first red 31 (255), second red 31 - 3 = 28 (231),
  // green and blue 0; table 7 ({47, 183, -47, -183}) for both sub-blocks;
  // flip bit clear, so columns 2 and 3 form the second sub-block. Pixel index
  // i = x * 4 + y: pixel 0 takes index 1 (+183), pixel 8 index 3 (-183), the
  // others index 0 (+47).
  const Bytes block = {0xF8 | 0x5, 0x00, 0x00, 0xE0 | 0x1C | 0x02, 0x01, 0x00, 0x01, 0x01};
  Bytes pixels(4 * 4 * 3);
  // Byte 0 holds 31 in its top five bits and 101, which is -3, in the low three. Byte 3 gives
  // table 7 twice and the differential bit. Bytes 4 and 5 hold the high index bits, 6 and 7 the
  // low ones: pixel 0 has only its low bit set, index 1, and pixel 8 has both, index 3.
  ASSERT_TRUE(pf::decodeETC1(block.data(), 0, pixels.data(), 0, 4, 4, false));
  const auto pixel = [&pixels](u32 x, u32 y) { return Bytes(&pixels[(y * 4 + x) * 3], &pixels[(y * 4 + x) * 3] + 3); };
  EXPECT_EQ(pixel(0, 0), Bytes({255, 183, 183})) << "255 + 183 clamps";
  // This is the only one of the four pixels that tells the base reds apart: the first sub-block's
  // red would give 255 - 183 = 72.
  EXPECT_EQ(pixel(2, 0), Bytes({48, 0, 0})) << "231 - 183, and 0 - 183 clamps";
  EXPECT_EQ(pixel(1, 0), Bytes({255, 47, 47}));
  // Red is 231 + 47 = 278 here and clamps to the same 255 as in the first sub-block.
  EXPECT_EQ(pixel(3, 3), Bytes({255, 47, 47}));
}

TEST(Etc1, WritesOnlyThePixelsInsideTheImage) {
  // 8 x 2: one row of two blocks, two rows of eight pixels; 2 x 2: four.
  const Bytes blocks = {0x88, 0x44, 0x22, 0x00, 0, 0, 0, 0, 0x88, 0x44, 0x22, 0x00, 0, 0, 0, 0};
  Bytes wide(8 * 2 * 3);
  ASSERT_TRUE(pf::decodeETC1(blocks.data(), 0, wide.data(), 0, 8, 2, false));
  Bytes small(2 * 2 * 3);
  ASSERT_TRUE(pf::decodeETC1(blocks.data(), 0, small.data(), 0, 2, 2, true));
  // The twelve bytes are the first four pixels of the wide image's top row, not a 2 x 2 corner.
  // They can be compared, even with the flip, because every pixel of these blocks has the same
  // colour.
  EXPECT_EQ(small, Bytes(wide.begin(), wide.begin() + 12));
}

TEST(Etc1, ToR8G8B8A8GoesThroughTheTemporaryAndIsOpaque) {
  Bytes pixels(4 * 4 * 4);
  ASSERT_TRUE(pf::convert(EPF_COMPRESSED_RGB8_ETC, EQUAL_COLOURS_BLOCK.data(), 0, EPF_R8G8B8A8, pixels.data(), 0, 4,
                          4));
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(Bytes(&pixels[i * 4], &pixels[i * 4] + 4), Bytes({0x8A, 0x46, 0x24, 0xFF}));
}

TEST(Etc1, SRGBDataDecodesAsEtc1) {
  Bytes pixels(4 * 4 * 3);
  ASSERT_TRUE(pf::convert(EPF_COMPRESSED_SRGB8_ETC, EQUAL_COLOURS_BLOCK.data(), 0, EPF_R8G8B8, pixels.data(), 0, 4,
                          4));
  EXPECT_EQ(pixels[0], 0x8A);
}

// The expected image turns etc1tool's pixels with the plain R8G8B8 conversion, so a difference
// points to the decoding or to the order of decoding and turning. The result is 4 pixels wide and
// 8 high, with the same byte count.
TEST(Etc1, RotatedDecompressionTurnsTheDecodedImage) {
  SEtc1Fixture fixture;
  ASSERT_TRUE(makeEtc1Fixture(8, 4, fixture));
  Bytes turned(8 * 4 * 3);
  ASSERT_TRUE(pf::convert(EPF_COMPRESSED_RGB8_ETC, fixture.blocks.data(), 0, EPF_R8G8B8, turned.data(), 0, 8, 4,
                          false, 1));
  Bytes expected(turned.size());
  ASSERT_TRUE(pf::convert(EPF_R8G8B8, fixture.decoded.data(), 0, EPF_R8G8B8, expected.data(), 0, 8, 4, false, 1));
  EXPECT_EQ(turned, expected);
}

// PVRTC: an 8 x 8 image of four blocks at 4 bits per pixel.
Bytes pvrtcBlocks() {
  // 64 pixels at 4 bits are 32 bytes. The values wrap at 256: byte 7 is 60 + 203 = 263, stored as
  // 7.
  Bytes data(32);
  for (size_t i = 0; i < data.size(); ++i) data[i] = u8(0x3C + 29 * i);
  return data;
}

// Calls the platform decoder directly, so the tests using it check how the conversion routes,
// flips and swizzles its output, not the decoder itself. The 32 bytes of data suffice for 64
// pixels at most.
Bytes pvrtcReference(u32 width, u32 height) {
  Bytes pixels(size_t(width) * height * 4);
  const Bytes data = pvrtcBlocks();
  EXPECT_TRUE(platform::pvrtc::Decompress(data.data(), data.size(), false, width, height, pixels.data()));
  return pixels;
}

TEST(PvrtcDecompression, NaturalR8G8B8A8IsDecodedStraightWithoutAMessage) {
  orvane::test::LogCapture log;
  Bytes pixels(8 * 8 * 4);
  // The temporary vector lives until the conversion has returned, so the pointer into it stays
  // valid for the call.
  ASSERT_TRUE(pf::convert(EPF_COMPRESSED_RGBA_PVRTC_4BPP, pvrtcBlocks().data(), 0, EPF_R8G8B8A8, pixels.data(), 0,
                          8, 8));
  EXPECT_EQ(pixels, pvrtcReference(8, 8));
  EXPECT_TRUE(log.lines().empty());
}

TEST(PvrtcDecompression, PaddedDestinationPitchTakesTheSlowPathAndSucceeds) {
  orvane::test::LogCapture log;
  const s32 pitch = 8 * 4 + 12;
  // The last row has no padding: 44 * 7 + 32 = 340 bytes, so a write of padding after it would
  // leave the buffer.
  Bytes pixels(size_t(pitch) * 7 + 8 * 4, 0xEE);
  ASSERT_TRUE(pf::convert(EPF_COMPRESSED_RGBA_PVRTC_4BPP, pvrtcBlocks().data(), 0, EPF_R8G8B8A8, pixels.data(),
                          pitch, 8, 8));
  EXPECT_EQ(log.count("slow path decompression",
                      "destination is not R8G8B8A8 or does not have the \"natural\" pitch of that format",
                      ELL_WARNING),
            1);
  const Bytes reference = pvrtcReference(8, 8);
  for (u32 y = 0; y < 8; ++y) {
    EXPECT_EQ(Bytes(&pixels[y * pitch], &pixels[y * pitch] + 32), Bytes(&reference[y * 32], &reference[y * 32] + 32));
    // For row 7 the index would be 7 * 44 + 32 = 340, one past the end.
    if (y < 7) {
      EXPECT_EQ(pixels[y * pitch + 32], 0xEE) << "padding untouched";
    }
  }
}

TEST(PvrtcDecompression, OtherDestinationsAndFlipsFollowTheDecodedImage) {
  const Bytes reference = pvrtcReference(8, 8);
  Bytes flipped(8 * 8 * 4);
  ASSERT_TRUE(pf::convert(EPF_COMPRESSED_SRGB_ALPHA_PVRTC_4BPP, pvrtcBlocks().data(), 0, EPF_R8G8B8A8,
                          flipped.data(), 0, 8, 8, true));
  EXPECT_EQ(flipped, flipRows(reference, 32));
  Bytes swapped(8 * 8 * 4);
  ASSERT_TRUE(pf::convert(EPF_COMPRESSED_RGBA_PVRTC_4BPP, pvrtcBlocks().data(), 0, EPF_B8G8R8A8, swapped.data(), 0,
                          8, 8, true));
  Bytes expected(swapped.size());
  // The flip and the swizzle are applied to the already decoded reference, which fixes the
  // expected order: decode first, then convert.
  ASSERT_TRUE(pf::convert(EPF_R8G8B8A8, reference.data(), 0, EPF_B8G8R8A8, expected.data(), 0, 8, 8, true));
  EXPECT_EQ(swapped, expected);
}

TEST(PvrtcDecompression, TwoBitFormatsDecodeInTwoBitMode) {
  const Bytes data = pvrtcBlocks();
  Bytes reference(16 * 8 * 4);
  // At 2 bits a pixel the same 32 bytes cover 16 x 8 pixels.
  ASSERT_TRUE(platform::pvrtc::Decompress(data.data(), data.size(), true, 16, 8, reference.data()));
  Bytes pixels(reference.size());
  ASSERT_TRUE(pf::convert(EPF_COMPRESSED_RGB_PVRTC_2BPP, data.data(), 0, EPF_R8G8B8A8, pixels.data(), 0, 16, 8));
  EXPECT_EQ(pixels, reference);
}

TEST(PvrtcDecompression, SizesThatAreNotPowersOfTwoAreRefused) {
  orvane::test::LogCapture log;
  const Bytes data(12 * 8 / 2);
  Bytes pixels(12 * 8 * 4, 0xEE);
  EXPECT_FALSE(pf::convert(EPF_COMPRESSED_RGBA_PVRTC_4BPP, data.data(), 0, EPF_R8G8B8A8, pixels.data(), 0, 12, 8));
  EXPECT_EQ(log.count("decompressing PVRTC formats with non power of two size not supported", ELL_ERROR), 1);
  // The whole buffer must keep its fill value, so the size has to be refused before anything is
  // written.
  EXPECT_EQ(pixels, Bytes(12 * 8 * 4, 0xEE));
}

}  // namespace
}  // namespace orvane::video
