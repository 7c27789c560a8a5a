// Transient stream buffers: interleaving streams in their own formats, giving
// one buffer to several streams and taking it back, and the provider's
// answers as it prepares, reuses and releases its buffer.
#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/video/CStreamBufferProvider.h"
#include "videoDriverTestSupport.h"

namespace orvane::video::test {
namespace {

// Exercises the sharing of one interleaved vertex buffer between several streams, first on the
// stream set itself and then through the provider that owns such a buffer. The layout step gives
// each stream its offset and returns the stride, after which a buffer is handed to the streams
// named by a mask and can be taken back. The provider joins these steps in prepare, repeats a
// remembered layout in reuse and undoes it in release. The tests share one three-stream set: mask
// 0x29 has bits 0, 3 and 5, and a vertex takes 24 bytes.
constexpr u32 kMask = 0x29;  // position, texcoord2, texcoord4

// Position as three floats, attribute 3 as four unsigned bytes, attribute 5
// as two floats.
CVertexStreamsPtr makeStreams() {
  CVertexStreamsPtr streams = CVertexStreams::create(0, kMask, 5, 3, nullptr, nullptr);
  struct Format {
    u32 attribute;
    u16 type;
    u8 count;
  };
  for (const Format& f : {Format{0, EVAVT_FLOAT, 3}, Format{3, EVAVT_UBYTE, 4}, Format{5, EVAVT_FLOAT, 2}}) {
    // Looks up by attribute number, not by place in the set. The result is used unchecked, so each
    // attribute listed here must also be in kMask.
    SVertexStreamEntry* entry = streams->find(f.attribute);
    entry->ValueType = f.type;
    entry->ArraySize = f.count;
  }
  return streams;
}

TEST(StreamLayout, InterleavesInTheStreamsOwnFormats) {
  CVertexStreamsPtr streams = makeStreams();
  // Three floats take 12 bytes, four unsigned bytes 4 and two floats 8, which puts the streams at
  // 0, 12 and 16 with a stride of 24.
  EXPECT_EQ(streams->computeInterleavedLayout(kMask), 24);
  EXPECT_EQ(streams->find(0)->Offset, 0u);
  EXPECT_EQ(streams->find(3)->Offset, 12u);
  EXPECT_EQ(streams->find(5)->Offset, 16u);
  // A subset leaves the others where they were.
  EXPECT_EQ(streams->computeInterleavedLayout(0x28), 12);
  EXPECT_EQ(streams->find(3)->Offset, 0u);
  EXPECT_EQ(streams->find(5)->Offset, 4u);
  EXPECT_EQ(streams->find(0)->Offset, 0u);
}

TEST(StreamLayout, AnAttributeWithoutAStreamIsReported) {
  CVertexStreamsPtr streams = makeStreams();
  orvane::test::AssertCapture asserts;
  // Bit 1 asks for an attribute the set lacks. It raises one report and adds nothing to the
  // stride, which stays 24.
  EXPECT_EQ(streams->computeInterleavedLayout(kMask | 0x2), 24);
  EXPECT_EQ(asserts.reports().size(), 1u);
}

TEST(StreamLayout, OneBufferGoesToTheStreamsAndComesBack) {
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
  SBufferDescription description;
  // Holds the 48 bytes skipped below plus eight vertices of 24 bytes: 48 + 192 = 240.
  description.Size = 240;
  IBufferPtr buffer;
  ASSERT_TRUE(driver->createBuffer(buffer, description));
  CVertexStreamsPtr streams = makeStreams();
  const u16 stride = streams->computeInterleavedLayout(kMask);
  streams->setStreamsBuffer(buffer, stride, 48, kMask);
  // The base offset is added to the one from the layout, 48 + 12 = 60, so the layout has to be
  // computed before the buffer is set.
  EXPECT_EQ(streams->find(3)->Offset, 60u);
  for (u32 attribute : {0u, 3u, 5u}) {
    EXPECT_EQ(streams->find(attribute)->Buffer, buffer) << attribute;
    EXPECT_EQ(streams->find(attribute)->Stride, 24) << attribute;
  }
  EXPECT_TRUE(streams->getFlags() & EVSF_SINGLE_BUFFER);

  u16 taken = 0;
  // Hands back the shared buffer and, through the second argument, its stride, and clears both in
  // the streams.
  EXPECT_EQ(streams->takeStreamsBuffer(kMask, &taken), buffer);
  EXPECT_EQ(taken, 24);
  for (u32 attribute : {0u, 3u, 5u}) {
    EXPECT_EQ(streams->find(attribute)->Buffer, nullptr) << attribute;
    EXPECT_EQ(streams->find(attribute)->Stride, 0) << attribute;
  }
}

TEST(StreamLayout, IndexBuffersAreRefused) {
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
  SBufferDescription description;
  description.Kind = EBK_INDEX_DATA;
  IBufferPtr buffer;
  ASSERT_TRUE(driver->createBuffer(buffer, description));
  CVertexStreamsPtr streams = makeStreams();
  orvane::test::AssertCapture asserts;
  // The refusal is reported once and comes before any stream is changed.
  streams->setStreamsBuffer(buffer, 24, 0, kMask);
  EXPECT_EQ(asserts.reports().size(), 1u);
  EXPECT_EQ(streams->find(0)->Buffer, nullptr);
}

class StreamBufferProvider : public testing::Test {
 protected:
  boost::intrusive_ptr<CRecordingDriver> mDriver = new CRecordingDriver();
  // Built from the driver's pointer, so it must stay declared after mDriver.
  CStreamBufferProvider mProvider{mDriver.get()};
  CVertexStreamsPtr mStreams = makeStreams();
};

TEST_F(StreamBufferProvider, PreparesAHostBlockForClientMemory) {
  EXPECT_EQ(mProvider.prepare(8, kMask, *mStreams, EBU_NONE, 0), CStreamBufferProvider::OK);
  const IBufferPtr& buffer = mProvider.getBuffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->getSize(), 8u * 24);
  EXPECT_NE(buffer->getData(), nullptr);
  EXPECT_EQ(buffer->getType(), EBK_VERTEX_DATA);
  EXPECT_EQ(mStreams->find(5)->Buffer, buffer);
  EXPECT_EQ(mStreams->find(5)->Offset, 16u);
  EXPECT_EQ(mStreams->find(5)->Stride, 24);
  // Capacity is counted in vertices, whereas the buffer's size of 8 * 24 = 192 is in bytes.
  EXPECT_EQ(mProvider.getCapacity(), 8u);

  // A larger request grows the same buffer; a smaller one keeps its size.
  EXPECT_EQ(mProvider.prepare(20, kMask, *mStreams, EBU_NONE, 0), CStreamBufferProvider::OK);
  EXPECT_EQ(mProvider.getBuffer(), buffer);
  EXPECT_EQ(buffer->getSize(), 20u * 24);
  EXPECT_EQ(mProvider.prepare(2, kMask, *mStreams, EBU_NONE, 0), CStreamBufferProvider::OK);
  EXPECT_EQ(buffer->getSize(), 20u * 24);
}

// Refused are zero vertices, an empty mask, and static usage with no host buffer. The last differs
// from the test above, where the same 0 is accepted with EBU_NONE. A refusal neither creates a
// buffer nor touches the streams.
TEST_F(StreamBufferProvider, RefusesEmptyRequests) {
  orvane::test::AssertCapture asserts;
  EXPECT_EQ(mProvider.prepare(0, kMask, *mStreams, EBU_NONE, 1), CStreamBufferProvider::FAILED);
  EXPECT_EQ(mProvider.prepare(8, 0, *mStreams, EBU_NONE, 1), CStreamBufferProvider::FAILED);
  EXPECT_EQ(mProvider.prepare(8, kMask, *mStreams, EBU_STATIC, 0), CStreamBufferProvider::FAILED);
  EXPECT_EQ(mProvider.getBuffer(), nullptr);
  EXPECT_EQ(mStreams->find(0)->Buffer, nullptr);
}

TEST_F(StreamBufferProvider, DriverBuffersAreBoundOnceSized) {
  EXPECT_EQ(mProvider.prepare(4, kMask, *mStreams, EBU_DYNAMIC, 2), CStreamBufferProvider::OK);
  ASSERT_NE(mProvider.getBuffer(), nullptr);
  EXPECT_EQ(mProvider.getBuffer()->getHostBufferCount(), 2);
  // Four vertices of 24 bytes. The size is that of one copy, not multiplied by the two host
  // buffers.
  EXPECT_EQ(mProvider.getBuffer()->getSize(), 96u);
  EXPECT_TRUE(mProvider.getBuffer()->isBound());
}

TEST_F(StreamBufferProvider, ReuseFollowsTheRememberedLayout) {
  EXPECT_EQ(mProvider.reuse(8, kMask, *mStreams), CStreamBufferProvider::NO_BUFFER);
  ASSERT_EQ(mProvider.prepare(8, kMask, *mStreams, EBU_NONE, 1), CStreamBufferProvider::OK);

  CVertexStreamsPtr other = makeStreams();
  // Nine vertices exceed the eight prepared, and mask 0x9 on the next line lacks attribute 5.
  // Either one counts as a mismatch.
  EXPECT_EQ(mProvider.reuse(9, kMask, *other), CStreamBufferProvider::LAYOUT_MISMATCH);
  EXPECT_EQ(mProvider.reuse(8, 0x9, *other), CStreamBufferProvider::LAYOUT_MISMATCH);
  for (u32 attribute : {0u, 3u, 5u}) {
    EXPECT_EQ(other->find(attribute)->Buffer, nullptr) << "untouched";
    EXPECT_EQ(other->find(attribute)->Offset, 0u) << "untouched";
  }
  // The same count and mask succeed, and a set that never went through prepare receives the
  // remembered offsets and stride.
  EXPECT_EQ(mProvider.reuse(8, kMask, *other), CStreamBufferProvider::OK);
  EXPECT_EQ(other->find(3)->Buffer, mProvider.getBuffer());
  EXPECT_EQ(other->find(3)->Offset, 12u);
  EXPECT_EQ(other->find(3)->Stride, 24);
}

TEST_F(StreamBufferProvider, ReleaseEmptiesTheBufferAndTheStreams) {
  ASSERT_EQ(mProvider.prepare(8, kMask, *mStreams, EBU_NONE, 1), CStreamBufferProvider::OK);
  mProvider.release(*mStreams, kMask);
  // Release empties the buffer but keeps the object, which is why reuse below answers
  // LAYOUT_MISMATCH and not NO_BUFFER. A new prepare gives it its memory again.
  EXPECT_EQ(mProvider.getBuffer()->getSize(), 0u);
  EXPECT_EQ(mProvider.getBuffer()->getData(), nullptr);
  EXPECT_EQ(mStreams->find(0)->Buffer, nullptr);
  EXPECT_EQ(mStreams->find(0)->Stride, 0);
  EXPECT_EQ(mProvider.reuse(8, kMask, *mStreams), CStreamBufferProvider::LAYOUT_MISMATCH);
  EXPECT_EQ(mProvider.prepare(8, kMask, *mStreams, EBU_NONE, 1), CStreamBufferProvider::OK);
  EXPECT_EQ(mProvider.getBuffer()->getSize(), 8u * 24);
}

}  // namespace
}  // namespace orvane::video::test
