// Vertex-stream quantization: scale and offset of positions and texture
// coordinates, directions as bytes, the packed layout of streams sharing a
// buffer, plain copies, and the inputs that are kept or refused.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "logCapture.h"
#include "orvane/core/BatchUtils.h"
#include "orvane/scene/CMeshBuffer.h"
#include "videoDriverTestSupport.h"

namespace orvane::core {
namespace {

using namespace video;
using orvane::test::AssertCapture;
using orvane::test::LogCapture;

constexpr u32 bit(u32 attribute) { return 1u << attribute; }

using video::test::makeDataBuffer;

// A request starts with every attribute set to keep its type, and set returns the object so that
// changes can be chained. The tests pass the array of a temporary, which lives only until the end
// of the full expression, so the pointer must not be kept for later.
struct SRequest {
  u32 types[EVA_COUNT];
  SRequest() { std::fill(std::begin(types), std::end(types), QUANTIZE_KEEP_TYPE); }
  SRequest& set(u32 attribute, u32 type) {
    types[attribute] = type;
    return *this;
  }
};

// The component is counted in units of T, so T must match the stream's value type. With offset 8,
// component 1 of vertex 0 read as s16 starts at byte 10. The copy through memcpy also allows
// addresses that are not aligned for T.
template <class T>
T read(const SVertexStream& stream, u32 vertex, u32 component) {
  T value;
  std::memcpy(&value,
              static_cast<const u8*>(stream.Buffer->getData()) + stream.Offset + vertex * stream.Stride +
                  component * sizeof(T),
              sizeof(T));
  return value;
}

class Quantization : public ::testing::Test {
 protected:
  // One stream per entry of `floats` (components per vertex each), separate buffers.
  scene::CMeshBufferPtr meshOf(u32 mask, const std::vector<std::vector<f32>>& floats, const std::vector<u8>& counts,
                               u32 vertexCount) {
    // The set begins with a position stream even when the mask names only another attribute, so
    // the lists need an entry for the position first.
    CVertexStreamsPtr set = CVertexStreams::createFromMask(mask);
    set->setVertexCount(vertexCount);
    // Each stream is packed without gaps, four bytes per component. The size comes from the list
    // and not from the vertex count, so a test can make a buffer that is too short.
    for (u32 k = 0; k < set->getStreamCount(); ++k)
      set->setStream(k, {makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, floats[k].data(), u32(floats[k].size() * 4)), 0, EVAVT_FLOAT,
                         counts[k], 0, u16(counts[k] * 4)});
    return new scene::CMeshBuffer(set, CPrimitiveStream(0, vertexCount, EPT_TRIANGLES), 0x5A);
  }

  boost::intrusive_ptr<video::test::CRecordingDriver> mDriver = new video::test::CRecordingDriver();
};

TEST_F(Quantization, PositionsMapTheirExtentOntoShorts) {
  // x spans [-1, 3]; y is the same for every vertex; z spans [0, 10].
  scene::CMeshBufferPtr mesh = meshOf(bit(EVA_POSITION), {{-1, 5, 0, 3, 5, 10, 1, 5, 5}}, {3}, 3);
  scene::CMeshBufferPtr out = quantizeMeshBuffer(mesh, SRequest().set(EVA_POSITION, EVAVT_SHORT).types, mDriver.get());
  ASSERT_TRUE(out);
  const CVertexStreams& set = *out->getVertexStreams();
  EXPECT_TRUE(set.isPositionQuantized());
  const SScaleOffset& record = set.getPositionScaleOffset();
  // The scale is the extent divided by 65535, here 3 - (-1) = 4, and the offset is the middle, (-1
  // + 3) / 2 = 1. Decoding is scale x stored + offset.
  EXPECT_FLOAT_EQ(record.Scale.X, 4.f / 65535.f);
  EXPECT_FLOAT_EQ(record.Offset.X, 1.f);
  // An axis without extent cannot be divided by its size, so it gets scale 0, and the offset alone
  // carries the value 5.
  EXPECT_EQ(record.Scale.Y, 0.f);
  EXPECT_EQ(record.Offset.Y, 5.f);
  const SVertexStream& p = set.getStream(0);
  EXPECT_EQ(p.ValueType, EVAVT_SHORT);
  // (-1 - 1) x 65535 / 4 is -32767.5, which is cut toward zero to -32767. The other end gives
  // 32767 in the same way, and x = 1, the middle, gives 0.
  EXPECT_EQ(read<s16>(p, 0, 0), -32767);
  EXPECT_EQ(read<s16>(p, 1, 0), 32767);
  EXPECT_EQ(read<s16>(p, 2, 0), 0);
  for (u32 v = 0; v < 3; ++v) {
    EXPECT_EQ(read<s16>(p, v, 1), 0) << "no extent stores 0";
    EXPECT_EQ(record.Scale.Y * read<s16>(p, v, 1) + record.Offset.Y, 5.f) << "and decodes to the offset";
  }
  // Flags and primitive range are taken over from the source mesh; only the vertex data changes.
  EXPECT_EQ(out->getFlags(), 0x5A);
  EXPECT_EQ(out->getPrimitiveStream().getVertexEnd(), 3u);
}

TEST_F(Quantization, InterleavedPositionAndTexCoordsBecomeShortsAtZeroAndEightStrideTwelve) {
  // One buffer: position (3 floats) then texture coordinates (2 floats), 20 bytes a vertex.
  const f32 vertices[] = {0, 0, 0, 0.f, 1.f, 2, 4, 6, 1.f, 0.f};
  CVertexStreamsPtr set = CVertexStreams::createFromMask(bit(EVA_TEXCOORD0));
  set->setVertexCount(2);
  IBufferPtr buffer = makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, vertices, sizeof(vertices));
  set->setStream(0, {buffer, 0, EVAVT_FLOAT, 3, 0, 20});
  set->setStream(1, {buffer, 12, EVAVT_FLOAT, 2, 0, 20});
  scene::CMeshBufferPtr mesh = new scene::CMeshBuffer(set, CPrimitiveStream(0, 2, EPT_LINES), 0);
  scene::CMeshBufferPtr out = quantizeMeshBuffer(
      mesh, SRequest().set(EVA_POSITION, EVAVT_SHORT).set(EVA_TEXCOORD0, EVAVT_SHORT).types, mDriver.get());
  ASSERT_TRUE(out);
  const CVertexStreams& q = *out->getVertexStreams();
  EXPECT_EQ(q.getStream(0).Offset, 0u);
  // Three shorts take 6 bytes and are padded to 8. Two more shorts end at 12, which is the new
  // stride of both streams.
  EXPECT_EQ(q.getStream(1).Offset, 8u);
  EXPECT_EQ(q.getStream(0).Stride, 12u);
  EXPECT_EQ(q.getStream(1).Stride, 12u);
  EXPECT_EQ(q.getStream(0).Buffer, q.getStream(1).Buffer) << "one source buffer, one new buffer";
  EXPECT_EQ(q.getStream(0).Buffer->getSize(), 24u);
  EXPECT_EQ(q.getFlags() & (EVSF_QUANTIZED_POSITIONS | EVSF_QUANTIZED_TEXCOORD0),
            EVSF_QUANTIZED_POSITIONS | EVSF_QUANTIZED_TEXCOORD0);
  // Both texture coordinates run from 0 to 1, so the scale is 1 / 65535 and the offset 0.5. The
  // third component does not exist in the source and gets scale 0.
  EXPECT_FLOAT_EQ(q.getTexCoordScale(0).X, 1.f / 65535.f);
  EXPECT_FLOAT_EQ(q.getTexCoordOffset(0).Y, 0.5f);
  EXPECT_EQ(q.getTexCoordScale(0).Z, 0.f);
  EXPECT_EQ(read<s16>(q.getStream(1), 0, 0), -32767);
  EXPECT_EQ(read<s16>(q.getStream(1), 0, 1), 32767);
  // Component 3 read as u16 is bytes 6 and 7, between the position's end and the texture
  // coordinates.
  EXPECT_EQ(read<u16>(q.getStream(0), 0, 3), 0u) << "padding after the position is zero";
}

TEST_F(Quantization, NormalsAsBytesAreScaledBy127AndTruncated) {
  // The first list is the position stream, which the set needs but the request leaves alone.
  scene::CMeshBufferPtr mesh =
      meshOf(bit(EVA_NORMAL), {{0, 0, 0, 1, 1, 1}, {0, 0, 1, 0.5f, -0.5f, 0.7071f}}, {3, 3}, 2);
  scene::CMeshBufferPtr out = quantizeMeshBuffer(mesh, SRequest().set(EVA_NORMAL, EVAVT_BYTE).types, mDriver.get());
  ASSERT_TRUE(out);
  const SVertexStream& normal = out->getVertexStreams()->getStream(1);
  EXPECT_EQ(normal.ValueType, EVAVT_BYTE);
  EXPECT_EQ(normal.Stride, 4u);
  // 0.5 x 127 = 63.5 becomes 63 and -63.5 becomes -63, so the cut goes toward zero. 0.7071 x 127
  // is about 89.8 and becomes 89.
  const std::vector<s8> expected = {0, 0, 127, 63, -63, 89};
  std::vector<s8> got;
  for (u32 v = 0; v < 2; ++v)
    for (u32 c = 0; c < 3; ++c) got.push_back(read<s8>(normal, v, c));
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(out->getVertexStreams()->isPositionQuantized());
}

TEST_F(Quantization, KeepingEveryTypeRepacksACopy) {
  // Position (float x 3) and colour (unsigned byte x 3) interleaved with a stride of 20.
  std::vector<u8> bytes(40, 0);
  const f32 p0[] = {1, 2, 3}, p1[] = {4, 5, 6};
  // Bytes 12 to 15 and byte 19 of each vertex belong to no stream. Repacking drops the first gap,
  // so the colour moves from 16 to 12.
  std::memcpy(&bytes[0], p0, 12);
  std::memcpy(&bytes[20], p1, 12);
  bytes[16] = 7, bytes[17] = 8, bytes[18] = 9;
  bytes[36] = 17, bytes[37] = 18, bytes[38] = 19;
  CVertexStreamsPtr set = CVertexStreams::createFromMask(bit(EVA_COLOR0));
  set->setVertexCount(2);
  IBufferPtr buffer = makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, bytes.data(), 40);
  set->setStream(0, {buffer, 0, EVAVT_FLOAT, 3, 0, 20});
  set->setStream(1, {buffer, 16, EVAVT_UBYTE, 3, 0, 20});
  // The floats themselves are not changed by this. It only gives the set a scale and an offset
  // that the copy has to carry over.
  set->setPositionQuantization(core::vector3df(2, 2, 2), core::vector3df(1, 1, 1));
  AssertCapture asserts;
  scene::CMeshBufferPtr out =
      quantizeMeshBuffer(new scene::CMeshBuffer(set, CPrimitiveStream(), 0), SRequest().types, mDriver.get());
  ASSERT_TRUE(out);
  EXPECT_TRUE(asserts.empty());
  const CVertexStreams& q = *out->getVertexStreams();
  EXPECT_EQ(q.getStream(0).ValueType, EVAVT_FLOAT);
  EXPECT_EQ(q.getStream(1).ValueType, EVAVT_UBYTE);
  EXPECT_EQ(q.getStream(1).Offset, 12u);
  // The colour ends at byte 15, and the stride is rounded up to a multiple of 4.
  EXPECT_EQ(q.getStream(1).Stride, 16u);
  EXPECT_EQ(read<f32>(q.getStream(0), 1, 2), 6.f);
  EXPECT_EQ(read<u8>(q.getStream(1), 1, 2), 19);
  EXPECT_NE(q.getStream(0).Buffer, buffer);
  EXPECT_TRUE(q.isPositionQuantized()) << "a copied quantized stream keeps its decoding";
  EXPECT_EQ(q.getPositionScaleOffset().Offset.X, 1.f);
}

TEST_F(Quantization, AStreamThatCannotBeConvertedKeepsItsTypeAndIsCopied) {
  struct Case {
    const char* name;
    u32 attribute;
    u8 components;
    u32 requested;
  };
  const Case cases[] = {
      {"colour to bytes", EVA_COLOR0, 4, EVAVT_UBYTE},
      {"position to bytes", EVA_POSITION, 3, EVAVT_BYTE},
      {"texture coordinates to ints", EVA_TEXCOORD0, 2, EVAVT_INT},
      {"normal to ints", EVA_NORMAL, 3, EVAVT_INT},
  };
  for (const Case& c : cases) {
    std::vector<f32> values(2 * c.components);
    // Multiples of 0.25 are exact in a float, so the copied value can be compared for equality.
    for (u32 i = 0; i < values.size(); ++i) values[i] = 0.25f * i;
    const u32 mask = bit(c.attribute);
    std::vector<std::vector<f32>> floats;
    std::vector<u8> counts;
    // When the case is not about the position, a position of zeros goes in front, because the set
    // has that stream in any case.
    if (c.attribute != EVA_POSITION) floats.push_back({0, 0, 0, 0, 0, 0}), counts.push_back(3);
    floats.push_back(values);
    counts.push_back(c.components);
    scene::CMeshBufferPtr mesh = meshOf(mask, floats, counts, 2);
    AssertCapture asserts;
    scene::CMeshBufferPtr out = quantizeMeshBuffer(mesh, SRequest().set(c.attribute, c.requested).types, mDriver.get());
    ASSERT_TRUE(out) << c.name;
    EXPECT_EQ(asserts.count("Quantization for this stream is not supported yet."), 1) << c.name;
    // The index is looked up, because the tested stream is number 0 for the position and number 1
    // otherwise.
    const SVertexStream& stream = out->getVertexStreams()->getStream(out->getVertexStreams()->getStreamIndex(c.attribute));
    EXPECT_EQ(stream.ValueType, EVAVT_FLOAT) << c.name;
    EXPECT_EQ(read<f32>(stream, 1, c.components - 1), values.back()) << c.name;
  }
}

TEST_F(Quantization, NoVerticesGiveBuffersWithoutStorage) {
  scene::CMeshBufferPtr mesh = meshOf(bit(EVA_POSITION), {{}}, {3}, 0);
  scene::CMeshBufferPtr out = quantizeMeshBuffer(mesh, SRequest().set(EVA_POSITION, EVAVT_SHORT).types, mDriver.get());
  ASSERT_TRUE(out);
  // The stream still has a buffer object, so its size can be asked for, but its data pointer is
  // null and must not be read.
  EXPECT_EQ(out->getVertexStreams()->getStream(0).Buffer->getSize(), 0u);
  EXPECT_EQ(out->getVertexStreams()->getStream(0).Buffer->getData(), nullptr);
}

TEST_F(Quantization, ABufferTooLargeOrTooShortIsRefused) {
  LogCapture log;
  // 400 million vertices of 12 bytes pass 4 GiB; a stride of 0 reads one element.
  scene::CMeshBufferPtr huge = meshOf(bit(EVA_POSITION), {{1, 2, 3}}, {3}, 1);
  // The count is raised only after the mesh is built: 400000000 x 12 is 4800000000 bytes, above
  // the 4294967296 that 32 bits can count, while the real buffer stays at 12 bytes.
  huge->getVertexStreams()->setVertexCount(400000000);
  huge->getVertexStreams()->getStream(0).Stride = 0;
  EXPECT_FALSE(quantizeMeshBuffer(huge, SRequest().types, mDriver.get()));
  EXPECT_EQ(log.count("Cannot quantize 400000000 vertices of 12 bytes: the buffer would be too large.", ELL_ERROR), 1);

  // One vertex of 12 bytes is stored but two are declared, so copying the second would read past
  // the buffer.
  scene::CMeshBufferPtr shortBuffer = meshOf(bit(EVA_POSITION), {{1, 2, 3}}, {3}, 2);
  EXPECT_FALSE(quantizeMeshBuffer(shortBuffer, SRequest().types, mDriver.get()));
  EXPECT_EQ(log.count("Cannot quantize the position stream: its buffer does not hold 2 vertices.", ELL_ERROR), 1);
}

}  // namespace
}  // namespace orvane::core
