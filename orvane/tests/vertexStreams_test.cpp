// Vertex-stream sets: which streams a mask or a texture-coordinate count
// gives, interleaved layout in one buffer, copying with an offset, look-ups,
// the single-buffer and client-data flags, and the box of (quantized)
// positions.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/video/CVertexStreams.h"
#include "videoDriverTestSupport.h"

namespace orvane::video::test {
namespace {

constexpr u32 streamBit(u32 attribute) { return 1u << attribute; }

IBufferPtr makeBuffer(IVideoDriver* driver, u32 size, void* data = nullptr, u16 kind = EBK_VERTEX_DATA) {
  SBufferDescription description;
  description.Kind = kind;
  description.Size = size;
  description.ClientData = data;
  IBufferPtr buffer;
  driver->createBuffer(buffer, description);
  return buffer;
}

std::vector<u32> attributesOf(const CVertexStreams& set) {
  std::vector<u32> out;
  for (const SVertexStreamEntry& entry : set) out.push_back(entry.AttributeId);
  return out;
}

TEST(VertexStreams, CreationGivesTheStreamsOfTheMaskInAscendingOrder) {
  struct Case {
    const char* name;
    int texCoordCount;  // -1: created from the mask alone
    u32 mask;
    std::vector<u32> attributes;
    u8 texCoords;
  };
  const Case cases[] = {
      {"mask", -1, streamBit(0) | streamBit(1) | streamBit(2) | streamBit(15), {0, 1, 2, 15}, 2},
      {"count 1 with texcoord3", 1, streamBit(4) | streamBit(15) | streamBit(29), {0, 1, 15, 29}, 1},
      {"position always", -1, streamBit(16), {0, 16}, 0},
      {"texcoord3 alone gives texcoord0", -1, streamBit(3) | streamBit(15), {0, 1, 15}, 1},
      {"nothing past attribute 29", -1, streamBit(15) | streamBit(30) | streamBit(31), {0, 15}, 0},
  };
  for (const Case& c : cases) {
    CVertexStreamsPtr set = c.texCoordCount < 0 ? CVertexStreams::createFromMask(c.mask)
                                                : CVertexStreams::createFromTexCoordCount(u8(c.texCoordCount), c.mask);
    ASSERT_TRUE(set) << c.name;
    EXPECT_EQ(attributesOf(*set), c.attributes) << c.name;
    EXPECT_EQ(set->getStreamCount(), c.attributes.size()) << c.name;
    EXPECT_EQ(set->getTexCoordStreamCount(), c.texCoords) << c.name;
    EXPECT_EQ(set->getFlags(), EVSF_SINGLE_BUFFER | EVSF_ALL_CLIENT_DATA) << c.name;
    EXPECT_EQ(set->getVertexCount(), 0u) << c.name;
    // Known without creating the streams.
    u32 created = 0;
    for (const u32 attribute : c.attributes) created |= streamBit(attribute);
    EXPECT_EQ(set->getAttributeMask(), created) << c.name;
    EXPECT_EQ(c.texCoordCount < 0 ? CVertexStreams::getMaskFromMask(c.mask)
                                  : CVertexStreams::getMaskFromTexCoordCount(u8(c.texCoordCount), c.mask),
              created)
        << c.name;
    for (const SVertexStreamEntry& entry : *set) {
      EXPECT_FALSE(entry.Buffer) << c.name;
      EXPECT_EQ(entry.ValueType, EVAVT_NONE) << c.name;
    }
  }
}

TEST(VertexStreams, SetupStreamsInterleavesTheMaskedAttributesInOneBuffer) {
  CNullDriverPtr driver = new CNullDriver(nullptr);
  CVertexStreamsPtr set =
      CVertexStreams::createFromMask(streamBit(0) | streamBit(1) | streamBit(15) | streamBit(16));
  IBufferPtr other = makeBuffer(driver.get(), 64);
  set->setStream(set->getStreamIndex(EVA_NORMAL), SVertexStream{other, 4, EVAVT_FLOAT, 3, 0, 12});
  IBufferPtr buffer = makeBuffer(driver.get(), 240);
  EXPECT_EQ(set->setupStreams(buffer, streamBit(0) | streamBit(1) | streamBit(16)), 24);

  struct Expected {
    u32 attribute, offset;
    u16 type;
    u8 count;
  };
  const Expected expected[] = {{EVA_POSITION, 0, EVAVT_FLOAT, 3},
                               {EVA_TEXCOORD0, 12, EVAVT_FLOAT, 2},
                               {EVA_COLOR0, 20, EVAVT_UBYTE, 4}};
  for (const Expected& e : expected) {
    const SVertexStreamEntry* entry = set->cfind(e.attribute);
    ASSERT_NE(entry, set->end());
    EXPECT_EQ(entry->Buffer, buffer);
    EXPECT_EQ(entry->Offset, e.offset) << getVertexAttributeName(u8(e.attribute));
    EXPECT_EQ(entry->ValueType, e.type);
    EXPECT_EQ(entry->ArraySize, e.count);
    EXPECT_EQ(entry->Stride, 24);
  }
  const SVertexStreamEntry& normal = *set->cfind(EVA_NORMAL);
  EXPECT_FALSE(normal.Buffer) << "without keep-others the rest is cleared";
  EXPECT_EQ(normal.ValueType, EVAVT_NONE);
  EXPECT_TRUE(set->getFlags() & EVSF_SINGLE_BUFFER);
  EXPECT_EQ(set->getBufferedAttributeMask(), streamBit(0) | streamBit(1) | streamBit(16));
}

TEST(VertexStreams, CopyStreamsShiftsOffsetsAndFindMissesGiveTheEnd) {
  CNullDriverPtr driver = new CNullDriver(nullptr);
  CVertexStreamsPtr source = CVertexStreams::createFromMask(streamBit(0) | streamBit(1) | streamBit(16));
  source->setupStreams(makeBuffer(driver.get(), 240), streamBit(0) | streamBit(1) | streamBit(16));
  CVertexStreamsPtr target = CVertexStreams::createFromMask(streamBit(0) | streamBit(1) | streamBit(15));
  EXPECT_EQ(target->copyStreams(*source, ~0u, 64), streamBit(0) | streamBit(1));
  EXPECT_EQ(target->cfind(EVA_POSITION)->Offset, 64u);
  EXPECT_EQ(target->cfind(EVA_TEXCOORD0)->Offset, 76u);
  EXPECT_EQ(target->cfind(EVA_TEXCOORD0)->Buffer, source->cfind(EVA_TEXCOORD0)->Buffer);
  EXPECT_EQ(target->cfind(EVA_COLOR0), target->end());
  EXPECT_EQ(target->getStreamIndex(EVA_COLOR0), 255);
  EXPECT_EQ(target->copyStreams(*source, streamBit(16), 0), 0u) << "an attribute only one set has";
}

TEST(VertexStreams, HomogeneityFlagsFollowTheBuffers) {
  CNullDriverPtr driver = new CNullDriver(nullptr);
  u8 bytes[64] = {};
  struct Case {
    const char* name;
    bool secondBufferDiffers, clientData;
    u16 flags;
  };
  const Case cases[] = {
      {"one buffer with data", false, true, EVSF_SINGLE_BUFFER | EVSF_ALL_CLIENT_DATA},
      {"two buffers", true, true, EVSF_ALL_CLIENT_DATA},
      {"no client data", false, false, EVSF_SINGLE_BUFFER},
  };
  for (const Case& c : cases) {
    CVertexStreamsPtr set = CVertexStreams::createFromMask(streamBit(0) | streamBit(15));
    IBufferPtr first = makeBuffer(driver.get(), 64, c.clientData ? bytes : nullptr);
    IBufferPtr second = c.secondBufferDiffers ? makeBuffer(driver.get(), 64, bytes) : first;
    set->setStream(0, SVertexStream{first, 0, EVAVT_FLOAT, 3, 0, 24});
    set->setStream(1, SVertexStream{second, 12, EVAVT_FLOAT, 3, 0, 24});
    set->updateHomogeneity(false);
    EXPECT_EQ(set->getFlags(), c.flags) << c.name;
  }
}

TEST(VertexStreams, BoundingBoxDecodesQuantizedPositions) {
  CNullDriverPtr driver = new CNullDriver(nullptr);
  const s16 shorts[] = {1, 1, 1, 0, 0, 0, -2, 3, 1};
  IBufferPtr buffer = makeBuffer(driver.get(), sizeof(shorts), const_cast<s16*>(shorts));
  CVertexStreamsPtr set = CVertexStreams::createFromMask(streamBit(0));
  set->setStream(0, SVertexStream{buffer, 0, EVAVT_SHORT, 3, 0, 6});
  set->setVertexCount(3);

  core::aabbox3df box;
  ASSERT_TRUE(set->computeBoundingBox(0, 2, box));
  EXPECT_EQ(box, core::aabbox3df(0, 0, 0, 1, 1, 1));
  set->setPositionQuantization(core::vector3df(2, 2, 2), core::vector3df(1, 0, 0));
  ASSERT_TRUE(set->computeBoundingBox(0, 3, box));
  EXPECT_EQ(box, core::aabbox3df(-3, 0, 0, 3, 6, 2));
  EXPECT_FALSE(buffer->isMapped());

  orvane::test::AssertCapture asserts;
  EXPECT_FALSE(set->computeBoundingBox(0, 4, box)) << "a fourth vertex would lie past the buffer";
  EXPECT_TRUE(box.isEmpty());
}

TEST(VertexStreams, CloneSharesBuffersAndKeepsRecordsAndFlags) {
  CNullDriverPtr driver = new CNullDriver(nullptr);
  CVertexStreamsPtr set = CVertexStreams::createFromMask(streamBit(0) | streamBit(1));
  IBufferPtr buffer = makeBuffer(driver.get(), 64);
  set->setupStreams(buffer, streamBit(0) | streamBit(1));
  set->setTexCoordQuantization(0, core::vector3df(0.5f, 0.25f, 0), core::vector3df(1, 2, 0));
  set->setVertexCount(2);
  CVertexStreamsPtr copy = set->clone();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getVertexCount(), 2u);
  EXPECT_EQ(copy->getFlags(), set->getFlags());
  EXPECT_TRUE(copy->isTexCoordQuantized(0));
  EXPECT_EQ(copy->getTexCoordScale(0), core::vector3df(0.5f, 0.25f, 0));
  EXPECT_EQ(copy->getTexCoordOffset(0), core::vector3df(1, 2, 0));
  EXPECT_EQ(copy->getStream(1).Buffer, buffer);
  EXPECT_EQ(buffer->getReferenceCount(), 5) << "this test, two entries of the original, two of the copy";
  copy = nullptr;
  EXPECT_EQ(buffer->getReferenceCount(), 3);
}

// A stream covers vertices [first, end) when the last one's element ends
// inside its buffer: 3 floats (12 bytes) every 16 bytes from offset 4 in a
// 100-byte buffer hold vertices 0 to 5 (the sixth ends at 4 + 80 + 12 = 96).
TEST(VertexStreams, AStreamCoversTheVerticesItsBufferHolds) {
  CNullDriverPtr driver = new CNullDriver(nullptr);
  SVertexStream stream;
  stream.Buffer = makeBuffer(driver.get(), 100);
  stream.Offset = 4;
  stream.ValueType = EVAVT_FLOAT;
  stream.ArraySize = 3;
  stream.Stride = 16;
  struct Case {
    u32 first, end;
    bool covered;
  };
  for (const Case& c : {Case{0, 6, true}, Case{0, 7, false}, Case{5, 6, true}, Case{6, 7, false}, Case{3, 3, true},
                        Case{9, 2, true}, Case{0, 0xFFFFFFFFu, false}}) {
    EXPECT_EQ(stream.coversVertices(c.first, c.end), c.covered) << c.first << " to " << c.end;
  }
  EXPECT_EQ(stream.getHeldVertexCount(), 6u);
  // Offset and element past the end: none held, only empty ranges covered.
  stream.Offset = 90;
  EXPECT_FALSE(stream.coversVertices(0, 1));
  EXPECT_TRUE(stream.coversVertices(1, 1));
  // Stride 0: every vertex reads the one element.
  stream.Offset = 0;
  stream.Stride = 0;
  EXPECT_TRUE(stream.coversVertices(0, 0xFFFFFFFFu));
  stream.Buffer = nullptr;
  EXPECT_FALSE(stream.coversVertices(0, 0));
}

}  // namespace
}  // namespace orvane::video::test
