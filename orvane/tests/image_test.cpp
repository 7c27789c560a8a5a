// The engine image: its buffer and mip levels, copies of rectangles into a
// level of another image, compressed images copied only by blocks into their
// own format, and whole and scaled copies.
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include "quietAsserts.h"
#include "orvane/video/CImage.h"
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
  source->copyRectTo(target, {1, 0}, core::recti(0, 1, 2, 2), nullptr, 1);
  // Row 1 of the source (3, 4) lands at (1, 0) of the 2 x 2 level: only
  // pixel 3 fits.
  EXPECT_EQ(bytesOf(*target, 1), Bytes({0, 0, 0, 0, 3, 3, 3, 255, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(bytesOf(*target, 0), Bytes(64, 0));
  // A level the target does not have takes nothing.
  source->copyRectTo(target, {0, 0}, core::recti(0, 0, 2, 2), nullptr, 2);
  EXPECT_EQ(bytesOf(*target, 1), Bytes({0, 0, 0, 0, 3, 3, 3, 255, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Image, ClipRectanglesLimitTheCopy) {
  const CImagePtr source(new CImage(EPF_L8, 2, 2));
  fill(*source, {1, 2, 3, 4});
  const CImagePtr target(new CImage(EPF_L8, 3, 3));
  const core::recti clip(0, 0, 2, 3);
  source->copyRectTo(target, {1, 1}, core::recti(0, 0, 2, 2), &clip);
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

TEST(Image, CopyScaledToWritesABufferOfAnyFormat) {
  const CImagePtr source(new CImage(EPF_R8G8B8A8, 2, 1));
  fill(*source, {255, 0, 0, 255, 255, 0, 0, 255});
  Bytes out(2 + 2, 0xEE);  // one R5G6B5 pixel of a row padded to 4 bytes
  source->copyScaledTo(out.data(), {1, 1}, EPF_R5G6B5, 4);
  EXPECT_EQ(out, Bytes({0x00, 0xF8, 0xEE, 0xEE}));
  source->copyScaledTo(nullptr, {1, 1}, EPF_R5G6B5);
  source->copyScaledTo(out.data(), {0, 1}, EPF_R5G6B5);
  EXPECT_EQ(out, Bytes({0x00, 0xF8, 0xEE, 0xEE}));
}

}  // namespace
}  // namespace orvane::video
