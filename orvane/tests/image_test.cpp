// The engine image: its buffer and mip levels, copies of rectangles into a
// level of another image, compressed images copied only by blocks into their
// own format, and whole and scaled copies.
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include "quietAsserts.h"
#include "video/CImage.h"

namespace orvane::video {
namespace {

using Bytes = std::vector<u8>;
using ImagePtr = boost::intrusive_ptr<CImage>;

Bytes bytesOf(const CImage& image, u32 level = 0) {
  const core::dimension2du size = image.getMipLevelDimension(level);
  const u8* data = static_cast<const u8*>(image.getMipLevelData(level));
  return Bytes(data, data + pixel_format::computeSize(image.getPixelFormat(), size.Width, size.Height));
}

void fill(CImage& image, const Bytes& bytes) {
  std::copy(bytes.begin(), bytes.end(), static_cast<u8*>(image.getData()));
}

TEST(Image, AllocatesOneLevelOfItsFormat) {
  const ImagePtr image(new CImage(EPF_R8G8B8, {5, 3}));
  EXPECT_EQ(image->getPitch(), 15u);
  EXPECT_EQ(image->getByteSize(), 45u);
  EXPECT_EQ(image->getMipLevelCount(), 1u);
  EXPECT_FALSE(image->hasMipMaps());
  EXPECT_TRUE(image->ownsData());
  EXPECT_NE(image->getData(), nullptr);
  // PVRTC images take at least 32 bytes.
  EXPECT_EQ(ImagePtr(new CImage(EPF_COMPRESSED_RGBA_PVRTC_4BPP, {4, 4}))->getByteSize(), 32u);
}

TEST(Image, FindsItsLowerLevelsInTheGivenBuffer) {
  // 4 x 2 L8: levels of 8, 2 and 1 bytes.
  u8* buffer = new u8[11];
  const ImagePtr image(new CImage(EPF_L8, {4, 2}, buffer, 11, 2, true));
  ASSERT_EQ(image->getMipLevelCount(), 3u);
  EXPECT_TRUE(image->hasMipMaps());
  EXPECT_EQ(image->getMipLevelData(1), buffer + 8);
  EXPECT_EQ(image->getMipLevelData(2), buffer + 10);
  EXPECT_EQ(image->getMipLevelData(3), nullptr);
  EXPECT_EQ(image->getMipLevelDimension(2), core::dimension2du(1, 1));
}

TEST(Image, LevelsBeyondTheBufferAreNotUsed) {
  lanthorn::test::QuietAsserts quiet;
  Bytes buffer(9);
  const ImagePtr image(new CImage(EPF_L8, {4, 2}, buffer.data(), 9, 2, false));
  EXPECT_EQ(image->getMipLevelCount(), 1u);
  EXPECT_FALSE(image->ownsData());
}

TEST(Image, CopiesARectangleIntoALevelOfAnotherFormat) {
  const ImagePtr source(new CImage(EPF_L8, {2, 2}));
  fill(*source, {1, 2, 3, 4});
  Bytes targetBuffer(4 * 4 * 4 + 2 * 2 * 4, 0);
  const ImagePtr target(new CImage(EPF_R8G8B8A8, {4, 4}, targetBuffer.data(), u32(targetBuffer.size()), 1, false));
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
  const ImagePtr source(new CImage(EPF_L8, {2, 2}));
  fill(*source, {1, 2, 3, 4});
  const ImagePtr target(new CImage(EPF_L8, {3, 3}));
  fill(*target, Bytes(9, 0));
  const core::recti clip(0, 0, 2, 3);
  source->copyRectTo(target, {1, 1}, core::recti(0, 0, 2, 2), &clip);
  EXPECT_EQ(bytesOf(*target), Bytes({0, 0, 0, 0, 1, 0, 0, 3, 0}));
}

TEST(Image, CompressedImagesCopyOnlyIntoTheirOwnFormat) {
  const ImagePtr source(new CImage(EPF_COMPRESSED_RGB8_ETC, {4, 4}));
  fill(*source, {0x88, 0x44, 0x22, 0x00, 0, 0, 0, 0});
  const ImagePtr same(new CImage(EPF_COMPRESSED_RGB8_ETC, {8, 8}));
  fill(*same, Bytes(32, 0));
  source->copyTo(same, {4, 4});
  const Bytes block = bytesOf(*source);
  Bytes expected(32, 0);
  std::copy(block.begin(), block.end(), expected.begin() + 24);
  EXPECT_EQ(bytesOf(*same), expected);
  const ImagePtr other(new CImage(EPF_R8G8B8, {4, 4}));
  fill(*other, Bytes(48, 0));
  source->copyTo(other, {0, 0});
  EXPECT_EQ(bytesOf(*other), Bytes(48, 0));
}

TEST(Image, CopyToScalingCopiesEqualSizesAndScalesOthers) {
  const ImagePtr source(new CImage(EPF_R8G8B8A8, {2, 2}));
  fill(*source, {10, 10, 10, 10, 20, 20, 20, 20, 30, 30, 30, 30, 40, 40, 40, 40});
  const ImagePtr same(new CImage(EPF_B8G8R8A8, {2, 2}));
  source->copyToScaling(same, 1234);  // the pitch is not used
  EXPECT_EQ(bytesOf(*same), bytesOf(*source));
  const ImagePtr smaller(new CImage(EPF_R8G8B8A8, {1, 1}));
  source->copyToScaling(smaller);
  EXPECT_EQ(bytesOf(*smaller), Bytes({25, 25, 25, 25}));
  source->copyToScaling(nullptr);
}

TEST(Image, CopyScaledToWritesABufferOfAnyFormat) {
  const ImagePtr source(new CImage(EPF_R8G8B8A8, {2, 1}));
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
