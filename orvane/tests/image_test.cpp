// The engine image: its buffer and mip levels, its converting and cropping
// constructors, pixel reads and fills, copies of rectangles into a level of
// another image, compressed images copied only by blocks into their own
// format, and whole and scaled copies.
#include <cmath>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include "quietAsserts.h"
#include "orvane/video/CImage.h"
#include "video/texturePixelConversion.h"
#include "video/texturePixelFormat.h"

namespace orvane::video {
namespace {

using Bytes = std::vector<u8>;

Bytes bytesOf(const CImage& image, u32 level = 0) {
  const u8* data = image.getLevelData(level);
  const u32 size = pixel_format::computeSize(image.getPixelFormat(), image.getLevelWidth(level),
                                             image.getLevelHeight(level));
  return Bytes(data, data + size);
}

void fill(CImage& image, const Bytes& bytes) { std::copy(bytes.begin(), bytes.end(), image.getData()); }

TEST(Image, AllocatesItsLevelsOneAfterTheOther) {
  const CImagePtr image(new CImage(EPF_R8G8B8, 5, 3));
  EXPECT_EQ(image->getPitch(), 15u);
  EXPECT_EQ(image->getDataSize(), 45u);
  EXPECT_EQ(image->getLevelCount(), 1u);
  EXPECT_FALSE(image->hasMipmaps());
  EXPECT_TRUE(image->ownsData());
  EXPECT_EQ(bytesOf(*image), Bytes(45, 0));
  // Three levels of 4 x 4, 2 x 2 and 1 x 1 L8 pixels, rows of level 0 padded
  // to 6 bytes.
  const CImagePtr chain(new CImage(EPF_L8, 4, 4, 3, 6));
  EXPECT_EQ(chain->getDataSize(), 24u + 4u + 1u);
  EXPECT_EQ(chain->getSlicePitch(), 24u);
  EXPECT_EQ(chain->getLevelData(1), chain->getData() + 24);
  EXPECT_EQ(chain->getLevelPitch(1), 2u);
  EXPECT_EQ(chain->getLevelData(2), chain->getData() + 28);
  // PVRTC images take at least 32 bytes.
  EXPECT_EQ(CImagePtr(new CImage(EPF_COMPRESSED_RGBA_PVRTC_4BPP, 4, 4))->getDataSize(), 32u);
}

TEST(Image, FindsItsLowerLevelsInTheGivenBuffer) {
  // 4 x 2 L8: levels of 8, 2 and 1 bytes.
  u8* buffer = new u8[11];
  const CImagePtr image(new CImage(EPF_L8, {4, 2}, buffer, 11, 2, true));
  ASSERT_EQ(image->getLevelCount(), 3u);
  EXPECT_TRUE(image->hasMipmaps());
  EXPECT_EQ(image->getLevelData(1), buffer + 8);
  EXPECT_EQ(image->getLevelData(2), buffer + 10);
  EXPECT_EQ(image->getLevelData(3), nullptr);
  EXPECT_EQ(image->getLevelWidth(2), 1u);
  EXPECT_EQ(image->getLevelHeight(2), 1u);
}

TEST(Image, LevelsBeyondTheBufferAreNotUsed) {
  lanthorn::test::QuietAsserts quiet;
  Bytes buffer(9);
  const CImagePtr image(new CImage(EPF_L8, {4, 2}, buffer.data(), 9, 2, false));
  EXPECT_EQ(image->getLevelCount(), 1u);
  EXPECT_FALSE(image->ownsData());
}

TEST(Image, CopiesARectangleIntoALevelOfAnotherFormat) {
  const CImagePtr source(new CImage(EPF_L8, 2, 2));
  fill(*source, {1, 2, 3, 4});
  Bytes targetBuffer(4 * 4 * 4 + 2 * 2 * 4, 0);
  const CImagePtr target(new CImage(EPF_R8G8B8A8, {4, 4}, targetBuffer.data(), u32(targetBuffer.size()), 1, false));
  source->copyTo(target, {1, 0}, core::recti(0, 1, 2, 2), nullptr, 1);
  // Row 1 of the source (3, 4) lands at (1, 0) of the 2 x 2 level: only
  // pixel 3 fits.
  EXPECT_EQ(bytesOf(*target, 1), Bytes({0, 0, 0, 0, 3, 3, 3, 255, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(bytesOf(*target, 0), Bytes(64, 0));
  // A level the target does not have takes nothing.
  source->copyTo(target, {0, 0}, core::recti(0, 0, 2, 2), nullptr, 2);
  EXPECT_EQ(bytesOf(*target, 1), Bytes({0, 0, 0, 0, 3, 3, 3, 255, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Image, ClipRectanglesLimitTheCopy) {
  const CImagePtr source(new CImage(EPF_L8, 2, 2));
  fill(*source, {1, 2, 3, 4});
  const CImagePtr target(new CImage(EPF_L8, 3, 3));
  const core::recti clip(0, 0, 2, 3);
  source->copyTo(target, {1, 1}, core::recti(0, 0, 2, 2), &clip);
  EXPECT_EQ(bytesOf(*target), Bytes({0, 0, 0, 0, 1, 0, 0, 3, 0}));
}

TEST(Image, CompressedImagesCopyOnlyIntoTheirOwnFormat) {
  const CImagePtr source(new CImage(EPF_COMPRESSED_RGB8_ETC, 4, 4));
  fill(*source, {0x88, 0x44, 0x22, 0x00, 0, 0, 0, 0});
  const CImagePtr same(new CImage(EPF_COMPRESSED_RGB8_ETC, 8, 8));
  source->copyTo(same, {4, 4});
  const Bytes block = bytesOf(*source);
  Bytes expected(32, 0);
  std::copy(block.begin(), block.end(), expected.begin() + 24);
  EXPECT_EQ(bytesOf(*same), expected);
  const CImagePtr other(new CImage(EPF_R8G8B8, 4, 4));
  source->copyTo(other, {0, 0});
  EXPECT_EQ(bytesOf(*other), Bytes(48, 0));
}

TEST(Image, CopyToScalingCopiesEqualSizesAndScalesOthers) {
  const CImagePtr source(new CImage(EPF_R8G8B8A8, 2, 2));
  fill(*source, {10, 10, 10, 10, 20, 20, 20, 20, 30, 30, 30, 30, 40, 40, 40, 40});
  const CImagePtr same(new CImage(EPF_B8G8R8A8, 2, 2));
  source->copyToScaling(same, 1234);  // the pitch is not used
  EXPECT_EQ(bytesOf(*same), bytesOf(*source));
  const CImagePtr smaller(new CImage(EPF_R8G8B8A8, 1, 1));
  source->copyToScaling(smaller);
  EXPECT_EQ(bytesOf(*smaller), Bytes({25, 25, 25, 25}));
  // Without a pitch the target's own (padded) rows are kept.
  const CImagePtr padded(new CImage(EPF_R8G8B8A8, 1, 2, 1, 8));
  source->copyToScaling(padded);
  EXPECT_EQ(Bytes(padded->getData(), padded->getData() + 16),
            Bytes({15, 15, 15, 15, 0, 0, 0, 0, 35, 35, 35, 35, 0, 0, 0, 0}));
  source->copyToScaling(nullptr);
}

TEST(Image, CopyToScalingWritesABufferOfAnyFormat) {
  const CImagePtr source(new CImage(EPF_R8G8B8A8, 2, 1));
  fill(*source, {255, 0, 0, 255, 255, 0, 0, 255});
  Bytes out(2 + 2, 0xEE);  // one R5G6B5 pixel of a row padded to 4 bytes
  source->copyToScaling(out.data(), 1, 1, EPF_R5G6B5, 4);
  EXPECT_EQ(out, Bytes({0x00, 0xF8, 0xEE, 0xEE}));
  source->copyToScaling(nullptr, 1, 1, EPF_R5G6B5);
  source->copyToScaling(out.data(), 0, 1, EPF_R5G6B5);
  EXPECT_EQ(out, Bytes({0x00, 0xF8, 0xEE, 0xEE}));
}

// Bytes 0, 1, 2, ... over level 0.
void fillCounting(CImage& image) {
  const u32 size = pixel_format::computeSize(image.getPixelFormat(), image.getWidth(), image.getHeight());
  for (u32 i = 0; i < size; ++i) image.getData()[i] = u8(i);
}

std::string colorText(SColor c) {
  return "(" + std::to_string(c.getRed()) + ", " + std::to_string(c.getGreen()) + ", " + std::to_string(c.getBlue()) +
         ", " + std::to_string(c.getAlpha()) + ")";
}

// Red, green, blue, alpha, as the colours are written in the image's notes.
SColor rgba(u32 r, u32 g, u32 b, u32 a) { return SColor(a, r, g, b); }

TEST(Image, MipChainHalvesDownToOnePixelAndMarksEachLevel) {
  struct Case {
    const char* name;
    u32 format;
    core::dimension2du size;
    std::vector<core::dimension2du> levels;  // after level 0
  };
  const Case cases[] = {
      {"1 x 1", EPF_R8G8B8A8, {1, 1}, {}},
      {"8 x 2", EPF_L8, {8, 2}, {{4, 1}, {2, 1}, {1, 1}}},
      {"2 x 8 RGBA", EPF_R8G8B8A8, {2, 8}, {{1, 4}, {1, 2}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CImagePtr image(new CImage(c.format, c.size, true));
    ASSERT_EQ(image->getMipLevelCount(), c.levels.size());
    u8* const* levels = image->getMipLevels();
    for (u32 i = 0; i < c.levels.size(); ++i) {
      const u32 level = i + 1;
      EXPECT_EQ(image->getMipLevelSize(level), c.levels[i]) << level;
      ASSERT_EQ(levels[i], image->getLevelData(level));
      const u32 bytes = pixel_format::getDesc(c.format).bytesPerUnit * c.levels[i].Width * c.levels[i].Height;
      EXPECT_EQ(Bytes(levels[i], levels[i] + bytes), Bytes(bytes, u8(15 * i))) << level;
    }
    EXPECT_EQ(levels[c.levels.size()], nullptr);
    EXPECT_EQ(bytesOf(*image), Bytes(pixel_format::computeSize(c.format, c.size.Width, c.size.Height), 0));
  }
  // Without a chain the level list holds only its end.
  const CImagePtr plain(new CImage(EPF_L8, core::dimension2du(8, 2)));
  EXPECT_EQ(plain->getMipLevelCount(), 0u);
  EXPECT_EQ(plain->getMipLevels()[0], nullptr);
  EXPECT_TRUE(plain->ownsData());
}

TEST(Image, ForeignBlocksHoldTheirLevelsAtRunningSums) {
  // 4 x 2 R8G8B8A8: levels of 32, 8 and 4 bytes.
  Bytes block(44);
  const CImagePtr image(new CImage(EPF_R8G8B8A8, {4, 2}, block.data(), 44, 2, true, false));
  EXPECT_EQ(image->getData(), block.data());
  EXPECT_FALSE(image->ownsData());
  ASSERT_EQ(image->getMipLevelCount(), 2u);
  EXPECT_EQ(image->getMipLevels()[0], block.data() + 32);
  EXPECT_EQ(image->getMipLevels()[1], block.data() + 40);
  EXPECT_EQ(image->getMipLevels()[2], nullptr);

  // Without useForeignMemory the image copies the block, and frees its copy
  // even when asked not to delete memory: nobody else could.
  for (u32 i = 0; i < block.size(); ++i) block[i] = u8(i);
  const CImagePtr copy(new CImage(EPF_R8G8B8A8, {4, 2}, block.data(), 44, 2, false, false));
  EXPECT_NE(copy->getData(), block.data());
  EXPECT_TRUE(copy->ownsData());
  EXPECT_EQ(Bytes(copy->getData(), copy->getData() + 44), block);
  EXPECT_EQ(copy->getMipLevels()[1], copy->getData() + 40);

  // Level 0 alone: pitch x height bytes.
  const CImagePtr level0(new CImage(EPF_R8G8B8A8, {2, 2}, block.data(), false, false));
  EXPECT_EQ(level0->getDataSize(), 16u);
  EXPECT_EQ(bytesOf(*level0), Bytes(block.begin(), block.begin() + 16));
  EXPECT_EQ(level0->getMipLevelCount(), 0u);
  u8* adopted = new u8[16]();
  const CImagePtr owner(new CImage(EPF_R8G8B8A8, {2, 2}, adopted, true, true));
  EXPECT_EQ(owner->getData(), adopted);
  EXPECT_TRUE(owner->ownsData());
}

TEST(Image, MipLevelSizesKeepAZeroSide) {
  Bytes block(8);
  const CImagePtr image(new CImage(EPF_L8, {0, 8}, block.data(), 8, 0, false));
  EXPECT_EQ(image->getMipLevelSize(0), core::dimension2du(0, 8));
  EXPECT_EQ(image->getMipLevelSize(2), core::dimension2du(0, 2));
  EXPECT_EQ(image->getMipLevelSize(5), core::dimension2du(0, 1));
  const CImagePtr square(new CImage(EPF_L8, core::dimension2du(8, 8)));
  EXPECT_EQ(square->getMipLevelSize(3), core::dimension2du(1, 1));
  EXPECT_EQ(square->getMipLevelSize(40), core::dimension2du(1, 1));
}

TEST(Image, GetPixelExpandsEachFormatToRedGreenBlueAlpha) {
  struct Case {
    const char* name;
    u32 format;
    Bytes pixel;  // the bytes of pixel (1, 1)
    SColor expected;
  };
  const Case cases[] = {
      {"R5G6B5 green", EPF_R5G6B5, {0xE0, 0x07}, rgba(0, 255, 0, 255)},
      {"R5G6B5 mid grey", EPF_R5G6B5, {0x10, 0x84}, rgba(132, 130, 132, 255)},
      {"A1R5G5B5 black", EPF_A1R5G5B5, {0x00, 0x80}, rgba(0, 0, 0, 255)},
      {"A1R5G5B5 white, clear", EPF_A1R5G5B5, {0xFF, 0x7F}, rgba(255, 255, 255, 0)},
      {"A8", EPF_A8, {0x80}, rgba(0, 0, 0, 128)},
      {"R8G8B8", EPF_R8G8B8, {1, 2, 3}, rgba(1, 2, 3, 255)},
      {"A8R8G8B8", EPF_A8R8G8B8, {1, 2, 3, 4}, rgba(2, 3, 4, 1)},
      {"B8G8R8A8", EPF_B8G8R8A8, {1, 2, 3, 4}, rgba(3, 2, 1, 4)},
      {"R8G8B8A8", EPF_R8G8B8A8, {1, 2, 3, 4}, rgba(1, 2, 3, 4)},
      {"L8 is not read", EPF_L8, {7}, rgba(0, 0, 0, 0)},
      {"DXT1 is not read", EPF_COMPRESSED_RGB_S3TC_DXT1, {}, rgba(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CImagePtr image(new CImage(c.format, core::dimension2du(2, 2)));
    std::fill(image->getData(), image->getData() + image->getSlicePitch(), u8(0x5A));
    const u32 bytes = u32(c.pixel.size());
    std::copy(c.pixel.begin(), c.pixel.end(), image->getData() + image->getPitch() + bytes);
    EXPECT_EQ(colorText(image->getPixel(1, 1)), colorText(c.expected));
    EXPECT_EQ(image->getPixel(2, 0), SColor(0));
    EXPECT_EQ(image->getPixel(0, 2), SColor(0));
  }
  EXPECT_EQ(CImagePtr(new CImage(EPF_R8G8B8A8, core::dimension2du(1, 1)))->getPixel(0xFFFFFFFFu, 0), SColor(0));
}

TEST(Image, FillWritesWholeWordsOfLevelZero) {
  struct Case {
    const char* name;
    u32 format;
    core::dimension2du size;
    SColor color;
    Bytes expected;  // level 0 afterwards; it starts as 0xEE bytes
  };
  const SColor red = rgba(255, 0, 0, 255);
  const SColor mixed = rgba(1, 2, 3, 4);
  const Case cases[] = {
      {"R5G6B5 red", EPF_R5G6B5, {2, 2}, red, {0x00, 0xF8, 0x00, 0xF8, 0x00, 0xF8, 0x00, 0xF8}},
      {"R5G6B5 odd size", EPF_R5G6B5, {3, 1}, red, {0x00, 0xF8, 0x00, 0xF8, 0xEE, 0xEE}},
      {"A1R5G5B5", EPF_A1R5G5B5, {2, 1}, rgba(255, 0, 255, 128), {0x1F, 0xFC, 0x1F, 0xFC}},
      {"A1R5G5B5 clear", EPF_A1R5G5B5, {2, 1}, rgba(0, 255, 0, 127), {0xE0, 0x03, 0xE0, 0x03}},
      {"A8R8G8B8", EPF_A8R8G8B8, {1, 1}, mixed, {4, 1, 2, 3}},
      {"B8G8R8A8", EPF_B8G8R8A8, {1, 1}, mixed, {3, 2, 1, 4}},
      {"R8G8B8A8", EPF_R8G8B8A8, {2, 1}, mixed, {1, 2, 3, 4, 1, 2, 3, 4}},
      {"R8G8B8 untouched", EPF_R8G8B8, {2, 2}, mixed, Bytes(12, 0xEE)},
      {"A8 untouched", EPF_A8, {4, 1}, mixed, Bytes(4, 0xEE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CImagePtr image(new CImage(c.format, c.size));
    fill(*image, Bytes(image->getDataSize(), 0xEE));
    image->fill(c.color);
    EXPECT_EQ(bytesOf(*image), c.expected);
  }
  const CImagePtr chain(new CImage(EPF_R8G8B8A8, core::dimension2du(4, 4), true));
  chain->fill(red);
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(chain->getPixel(i % 4, i / 4), red) << i;
  EXPECT_EQ(bytesOf(*chain, 1), Bytes(16, 0));
  EXPECT_EQ(bytesOf(*chain, 2), Bytes(4, 15));
}

TEST(Image, ConvertingConstructorConvertsLevelZero) {
  const CImagePtr source(new CImage(EPF_R8G8B8A8, core::dimension2du(2, 2), true));
  fill(*source, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  const CImagePtr converted(new CImage(EPF_B8G8R8A8, *source));
  EXPECT_EQ(converted->getPixelFormat(), u32(EPF_B8G8R8A8));
  EXPECT_EQ(converted->getDimension(), core::dimension2du(2, 2));
  EXPECT_EQ(bytesOf(*converted), Bytes({3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16}));
  // The chain is made, as for any new image, but not converted.
  ASSERT_EQ(converted->getMipLevelCount(), 1u);
  EXPECT_EQ(bytesOf(*converted, 1), Bytes(4, 0));
}

TEST(Image, ConvertingConstructorLeavesAnEmptyImageWhenRefused) {
  lanthorn::test::QuietAsserts quiet;
  const CImagePtr source(new CImage(EPF_R8G8B8A8, core::dimension2du(4, 4), true));
  const CImagePtr refused(new CImage(EPF_COMPRESSED_RGB8_ETC, *source));
  EXPECT_EQ(refused->getPixelFormat(), 62u);
  EXPECT_EQ(refused->getData(), nullptr);
  EXPECT_FALSE(refused->ownsData());
  EXPECT_EQ(refused->getWidth(), 0u);
  EXPECT_EQ(refused->getHeight(), 0u);
  EXPECT_EQ(refused->getDataSize(), 0u);
  EXPECT_EQ(refused->getMipLevelCount(), 0u);
  EXPECT_EQ(refused->getMipLevels()[0], nullptr);
  // An empty image reads, fills and copies nothing.
  EXPECT_EQ(refused->getPixel(0, 0), SColor(0));
  refused->fill(rgba(1, 2, 3, 4));
  const CImagePtr target(new CImage(EPF_R8G8B8A8, core::dimension2du(1, 1)));
  refused->copyTo(target, {0, 0});
  EXPECT_EQ(bytesOf(*target), Bytes(4, 0));
  const CImagePtr again(new CImage(EPF_R8G8B8A8, *refused));
  EXPECT_EQ(again->getPixelFormat(), 62u);
}

TEST(Image, CroppingConstructorCopiesTheRectangle) {
  const CImagePtr source(new CImage(EPF_L8, core::dimension2du(4, 4), true));
  fillCounting(*source);
  const CImagePtr crop(new CImage(*source, {1, 2}, {2, 2}));
  EXPECT_EQ(crop->getPixelFormat(), u32(EPF_L8));
  EXPECT_EQ(crop->getDimension(), core::dimension2du(2, 2));
  EXPECT_EQ(bytesOf(*crop), Bytes({9, 10, 13, 14}));
  EXPECT_EQ(crop->getMipLevelCount(), 1u);
  // What lies outside the source stays zero.
  EXPECT_EQ(bytesOf(*CImagePtr(new CImage(*source, {3, 3}, {2, 2}))), Bytes({15, 0, 0, 0}));
  EXPECT_EQ(bytesOf(*CImagePtr(new CImage(*source, {-1, 0}, {2, 1}))), Bytes({0, 0}));
}

TEST(Image, CopyToClipsThePositionIntoTheTarget) {
  const CImagePtr source(new CImage(EPF_L8, 4, 4));
  fillCounting(*source);
  const CImagePtr target(new CImage(EPF_L8, 4, 4));
  source->copyTo(target, {-2, 0}, core::recti(0, 0, 4, 4));
  EXPECT_EQ(bytesOf(*target), Bytes({2, 3, 0, 0, 6, 7, 0, 0, 10, 11, 0, 0, 14, 15, 0, 0}));
}

// The storage index of block (x, y) of a square twiddled grid: the bits of y
// at the even places, those of x at the odd ones.
u32 twiddled(u32 x, u32 y) {
  u32 index = 0;
  for (u32 bit = 0; bit < 16; ++bit) index |= ((y >> bit) & 1) << (2 * bit) | ((x >> bit) & 1) << (2 * bit + 1);
  return index;
}

TEST(Image, PVRTCCopiesTakeTheBlocksOfTheSameLevel) {
  const u32 format = EPF_COMPRESSED_RGBA_PVRTC_4BPP;  // 4 x 4 pixels a block of 8 bytes
  const CImagePtr source(new CImage(format, 16, 16, 2));
  fill(*source, Bytes(128, 0xEE));
  // Level 1 is 8 x 8 pixels, 2 x 2 blocks; block k holds the byte k + 1.
  for (u32 k = 0; k < 4; ++k) std::fill_n(source->getLevelData(1) + 8 * k, 8, u8(k + 1));
  const CImagePtr target(new CImage(format, 32, 32, 2));
  source->copyTo(target, {8, 4}, core::recti(0, 0, 8, 8), nullptr, 1);
  // Level 1 of the target is 16 x 16 pixels, 4 x 4 blocks; the 2 x 2 blocks
  // land at block columns 2 and 3, rows 1 and 2.
  Bytes expected(128, 0);
  for (u32 by = 0; by < 2; ++by)
    for (u32 bx = 0; bx < 2; ++bx)
      std::fill_n(expected.begin() + 8 * twiddled(2 + bx, 1 + by), 8, u8(twiddled(bx, by) + 1));
  EXPECT_EQ(bytesOf(*target, 1), expected);
  EXPECT_EQ(bytesOf(*target, 0), Bytes(512, 0));

  // Not into another format, nor between grids that are not powers of two.
  const CImagePtr other(new CImage(EPF_COMPRESSED_RGB_PVRTC_4BPP, 32, 32, 2));
  source->copyTo(other, {0, 0}, core::recti(0, 0, 8, 8), nullptr, 1);
  EXPECT_EQ(bytesOf(*other, 1), Bytes(128, 0));
  const CImagePtr uneven(new CImage(format, 12, 8));
  fill(*uneven, Bytes(48, 7));
  const CImagePtr unevenTarget(new CImage(format, 12, 8));
  uneven->copyTo(unevenTarget, {0, 0}, core::recti(0, 0, 12, 8));
  EXPECT_EQ(bytesOf(*unevenTarget), Bytes(48, 0));
}

// The box filter as the image's notes give it: the footprint of a target
// pixel is [x sx, (x + 1) sx) x [y sy, (y + 1) sy); its first source column
// and row are the floor of its start plus 0.0001; each source pixel weighs
// the covered fraction of its column times that of its row; each byte is
// (weighted sum + bias) / total weight, truncated. Computed exactly: along
// an axis of n source and m target pixels, positions are counted in 1/m of
// a source pixel.
Bytes boxFiltered(const Bytes& rgba, u32 width, u32 height, u32 tw, u32 th, s32 bias) {
  struct SSpan {
    u32 pixel;
    s64 weight;  // in 1/m of a pixel
  };
  const auto spans = [](u32 n, u32 m, u32 i) {
    const s64 start = s64(i) * n, end = s64(i + 1) * n;
    std::vector<SSpan> out;
    // floor(start / m + 0.0001)
    for (s64 pixel = (start * 10000 + m) / (s64(m) * 10000); pixel * m < end && pixel < s64(n); ++pixel)
      out.push_back({u32(pixel), std::min(end, (pixel + 1) * m) - std::max(start, pixel * m)});
    return out;
  };
  Bytes out;
  for (u32 y = 0; y < th; ++y)
    for (u32 x = 0; x < tw; ++x) {
      s64 sums[4] = {0, 0, 0, 0}, total = 0;
      for (const SSpan& row : spans(height, th, y))
        for (const SSpan& column : spans(width, tw, x)) {
          const s64 weight = row.weight * column.weight;
          for (u32 k = 0; k < 4; ++k) sums[k] += rgba[4 * (row.pixel * width + column.pixel) + k] * weight;
          total += weight;
        }
      for (u32 k = 0; k < 4; ++k) out.push_back(u8((sums[k] + s64(bias) * tw * th) / total));
    }
  return out;
}

TEST(Image, CopyToScalingWeighsTheFootprint) {
  const CImagePtr source(new CImage(EPF_R8G8B8A8, 4, 4));
  Bytes pattern;
  for (u32 i = 0; i < 16; ++i) pattern.insert(pattern.end(), {u8(13 * i + 7), u8(200 - 11 * i), u8(i * i), 255});
  fill(*source, pattern);
  struct Case {
    u32 width, height;
    s32 bias;
  };
  for (const Case c : {Case{3, 3, 0}, Case{2, 2, 0}, Case{3, 2, 1}, Case{1, 3, 0}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " bias " + std::to_string(c.bias));
    Bytes out(c.width * c.height * 4, 0xEE);
    source->copyToScaling(out.data(), c.width, c.height, EPF_R8G8B8A8, 0, c.bias);
    EXPECT_EQ(out, boxFiltered(pattern, 4, 4, c.width, c.height, c.bias));
  }
  // The same size without a bias is the plain conversion.
  Bytes scaled(4 * 4 * 2), converted(4 * 4 * 2);
  source->copyToScaling(scaled.data(), 4, 4, EPF_R5G6B5);
  ASSERT_TRUE(pixel_format::convert(EPF_R8G8B8A8, pattern.data(), 16, EPF_R5G6B5, converted.data(), 8, 4, 4));
  EXPECT_EQ(scaled, converted);
}

TEST(Image, CopyToScalingNeverReadsPastTheLastRowOrColumn) {
  // 3 / 21 in single precision times 21 ends just past 3: the last
  // footprint must still stop at the image's edge. The block is exactly the
  // image, so a read past it is one past the allocation.
  std::vector<u8> block(3 * 3 * 4, 200);
  const CImagePtr source(new CImage(EPF_R8G8B8A8, {3, 3}, block.data(), u32(block.size()), 0, false));
  Bytes out(21 * 21 * 4);
  source->copyToScaling(out.data(), 21, 21, EPF_R8G8B8A8);
  EXPECT_EQ(out, Bytes(out.size(), 200));
}

}  // namespace
}  // namespace orvane::video
