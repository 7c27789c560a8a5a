// The decode data of quantised vertex streams as the driver reads it (which
// attributes have a record, the record's scale and offset) and the
// back-face polygon mode with the two flags that send it and put the
// material's state back.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/video/CVertexStreams.h"
#include "videoDriverTestSupport.h"

namespace vertex_stream_decode_test {

using namespace orvane;
using namespace orvane::video;

TEST(VertexStreamDecode, ANewSetHasNoDecodeDataForAnyAttribute) {
  const CVertexStreamsPtr streams = CVertexStreams::createFromTexCoordCount(2, 0);
  ASSERT_TRUE(streams);
  EXPECT_EQ(streams->getFlags(), 3u) << "both buffer flags";
  for (s32 attribute = -1; attribute < 20; ++attribute) EXPECT_FALSE(streams->hasDecodeData(attribute)) << attribute;
  // Zero-filled records.
  for (s32 attribute = 0; attribute <= 2; ++attribute) {
    const f32* scale = streams->getDecodeScale(attribute);
    const f32* offset = streams->getDecodeOffset(attribute);
    ASSERT_TRUE(scale && offset);
    EXPECT_EQ(scale[0] + scale[1] + scale[2] + offset[0] + offset[1] + offset[2], 0.f) << attribute;
  }
}

TEST(VertexStreamDecode, TwoTextureCoordinateStreamsGiveRecordsToAttributesZeroToTwoOnly) {
  const CVertexStreamsPtr streams = CVertexStreams::createFromTexCoordCount(2, 0);
  streams->setTexCoordQuantization(0, core::vector3df(4, 5, 6), core::vector3df(7, 8, 9));
  streams->setTexCoordQuantization(1, core::vector3df(0.5f, 0.25f, 1), core::vector3df(-1, -2, -3));
  EXPECT_FALSE(streams->hasDecodeData(0)) << "the position is not quantised";
  EXPECT_TRUE(streams->hasDecodeData(1));
  EXPECT_TRUE(streams->hasDecodeData(2));
  EXPECT_FALSE(streams->hasDecodeData(3)) << "past the texture-coordinate streams";
  const f32* scale = streams->getDecodeScale(2);
  const f32* offset = streams->getDecodeOffset(2);
  EXPECT_EQ(offset, scale + 3) << "the offset follows the scale: 12 bytes on";
  EXPECT_EQ((std::vector<f32>(scale, scale + 6)), (std::vector<f32>{0.5f, 0.25f, 1, -1, -2, -3}));
  EXPECT_EQ((std::vector<f32>(streams->getDecodeScale(1), streams->getDecodeScale(1) + 6)),
            (std::vector<f32>{4, 5, 6, 7, 8, 9}));

  // A record past the table is a programming error: nothing is read.
  orvane::test::AssertCapture asserts;
  EXPECT_EQ(streams->getDecodeScale(3), nullptr);
  EXPECT_EQ(streams->getDecodeOffset(-1), nullptr);
  EXPECT_EQ(asserts.reports().size(), 2u);
}

TEST(VertexStreamDecode, AQuantisedPositionReadsBackItsScaleAndOffset) {
  const CVertexStreamsPtr streams = CVertexStreams::createFromTexCoordCount(1, 0);
  streams->setPositionQuantization(core::vector3df(2, 2, 2), core::vector3df(1, 0, 0));
  EXPECT_EQ(streams->getFlags() & 0x4, 0x4) << "flag bit 2";
  EXPECT_TRUE(streams->hasDecodeData(0));
  EXPECT_FALSE(streams->hasDecodeData(1));
  const f32* scale = streams->getDecodeScale(0);
  const f32* offset = streams->getDecodeOffset(0);
  EXPECT_EQ((std::vector<f32>(scale, scale + 3)), (std::vector<f32>{2, 2, 2}));
  EXPECT_EQ((std::vector<f32>(offset, offset + 3)), (std::vector<f32>{1, 0, 0}));
}

// The back-face mode lies in bits 25-26 of the render state's second word.
u32 backBits(const IVideoDriver& driver) {
  u32 words[2];
  std::memcpy(words, &driver.getRenderState(), sizeof words);
  return (words[1] >> 25) & 3u;
}

TEST(BackFacePolygonMode, OnACleanDriverLinesRaiseBothFlagsAndTheSameCallAfterTheCommitRaisesNone) {
  boost::intrusive_ptr<video::test::CRecordingDriver> driver = new video::test::CRecordingDriver();
  driver->clearRenderStateDirty();
  ASSERT_FALSE(driver->isPassStateDirty());
  ASSERT_EQ(backBits(*driver), 0u);
  const u32 front = driver->getPolygonModeFront();

  driver->setPolygonModeBack(1);
  EXPECT_EQ(backBits(*driver), 1u);
  EXPECT_EQ(driver->getPolygonModeBack(), 1u);
  EXPECT_EQ(driver->getPolygonModeFront(), front) << "the front faces keep theirs";
  EXPECT_TRUE(driver->isRenderStateDirty());
  EXPECT_TRUE(driver->isPassStateDirty()) << "changed outside a material";

  // The driver commits the state; the material puts its own back.
  driver->clearRenderStateDirty();
  const bool passDirtyBefore = driver->isPassStateDirty();
  driver->setPolygonModeBack(1);
  EXPECT_FALSE(driver->isRenderStateDirty()) << "unchanged: nothing to send";
  EXPECT_EQ(driver->isPassStateDirty(), passDirtyBefore);

  driver->setPolygonModeBack(2);
  EXPECT_EQ(backBits(*driver), 2u);
  driver->setPolygonModeBack(0);
  EXPECT_EQ(backBits(*driver), 0u);
}

TEST(BackFacePolygonMode, TheUnchangedModeOnADirtyStateRaisesTheOverrideFlag) {
  boost::intrusive_ptr<video::test::CRecordingDriver> driver = new video::test::CRecordingDriver();
  driver->clearRenderStateDirty();
  ASSERT_FALSE(driver->isPassStateDirty());
  // A direct state change that leaves the override flag alone.
  driver->setDepthTestEnable(!driver->getDepthTestEnable());
  ASSERT_FALSE(driver->isPassStateDirty());
  driver->setPolygonModeBack(0);
  EXPECT_TRUE(driver->isRenderStateDirty());
  EXPECT_TRUE(driver->isPassStateDirty());
}

}  // namespace vertex_stream_decode_test
