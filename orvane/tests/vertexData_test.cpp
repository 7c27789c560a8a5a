// Vertex data operations: boxes of positions of every component type, plain
// and transformed, the empty box, packing normals, the matrix from rows,
// material values read through pass bindings, the instance limit of a
// material, and the dynamic mesh buffer's streams over its own buffers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "materialRendererTestSupport.h"
#include "orvane/core/BatchUtils.h"
#include "orvane/scene/CDynamicMeshBuffer.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/materialOrGlobalParameter.h"
#include "orvane/video/vertexData.h"

namespace orvane::video::test {
namespace {

using orvane::test::AssertCapture;

// ---- boxes ----

TEST(VertexBox, UnsignedBytesTakeTheSmallestAndLargestPerComponent) {
  const u8 positions[] = {10, 200, 3, 20, 100, 7};
  u8 box[6];
  computeVertexBox(positions, 3, 3, 2, box);
  EXPECT_EQ((std::vector<u8>{10, 100, 3, 20, 200, 7}), std::vector<u8>(box, box + 6));
  f32 floats[6];
  ASSERT_TRUE(computeVertexBoundingBox(positions, EVAVT_UBYTE, 3, 3, 2, floats));
  EXPECT_EQ((std::vector<f32>{10, 100, 3, 20, 200, 7}), std::vector<f32>(floats, floats + 6));
}

struct SBoxCase {
  const char* Name;
  u16 Type;
  std::vector<u8> Bytes;
  u32 Components, Stride, Count;
  std::vector<f32> Box;
};

std::vector<u8> bytesOf(const void* data, size_t size) {
  const u8* p = static_cast<const u8*>(data);
  return std::vector<u8>(p, p + size);
}

template <typename T>
std::vector<u8> bytesOf(std::vector<T> values) {
  return bytesOf(values.data(), values.size() * sizeof(T));
}

class VertexBoxTypes : public ::testing::TestWithParam<SBoxCase> {};

TEST_P(VertexBoxTypes, GiveTheBoxAsFloats) {
  const SBoxCase& c = GetParam();
  f32 box[6];
  ASSERT_TRUE(computeVertexBoundingBox(c.Bytes.data(), c.Type, c.Components, c.Stride, c.Count, box));
  EXPECT_EQ(c.Box, std::vector<f32>(box, box + 6));
}

INSTANTIATE_TEST_SUITE_P(
    Types, VertexBoxTypes,
    ::testing::Values(
        SBoxCase{"SignedBytes", EVAVT_BYTE, bytesOf<s8>({-5, 4, 0, 7, -128, 127}), 3, 3, 2, {-5, -128, 0, 7, 4, 127}},
        SBoxCase{"SignedShorts", EVAVT_SHORT, bytesOf<s16>({-300, 2, 9, 300, -2, -9}), 3, 6, 2,
                 {-300, -2, -9, 300, 2, 9}},
        SBoxCase{"UnsignedShorts", EVAVT_USHORT, bytesOf<u16>({65535, 1, 2, 0, 3, 2}), 3, 6, 2,
                 {0, 1, 2, 65535, 3, 2}},
        SBoxCase{"Ints", EVAVT_INT, bytesOf<s32>({-70000, 1, 1, 70000, 0, 2}), 3, 12, 2, {-70000, 0, 1, 70000, 1, 2}},
        SBoxCase{"UnsignedInts", EVAVT_UINT, bytesOf<u32>({4, 5, 6, 1, 9, 6}), 3, 12, 2, {1, 5, 6, 4, 9, 6}},
        // Two components: z is 0 in both corners; the stride keeps a third.
        SBoxCase{"TwoFloatsAMissingZ", EVAVT_FLOAT, bytesOf<f32>({1, -1, 99, 3, 2, 99}), 2, 12, 2, {1, -1, 0, 3, 2, 0}},
        // A fourth component is ignored.
        SBoxCase{"FourFloatsTheFourthIgnored", EVAVT_FLOAT, bytesOf<f32>({1, 2, 3, -50, 0, 5, 1, 50}), 4, 16, 2,
                 {0, 2, 1, 1, 5, 3}},
        SBoxCase{"NoVertexAllZero", EVAVT_FLOAT, bytesOf<f32>({7, 8, 9}), 3, 12, 0, {0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(VertexBox, EmptySignedShortBoxHasTheExtremeBitPatterns) {
  s16 box[6];
  makeEmptyVertexBox(box);
  std::vector<u16> bits;
  for (s16 value : box) bits.push_back(static_cast<u16>(value));
  EXPECT_EQ((std::vector<u16>{0x7FFF, 0x7FFF, 0x7FFF, 0x8000, 0x8000, 0x8000}), bits);
}

TEST(VertexBox, ShortStridesNullSourcesAndOtherTypesAreReported) {
  AssertCapture asserts;
  const f32 positions[] = {1, 2, 3, 4, 5, 6};
  f32 box[6];
  EXPECT_FALSE(computeVertexBoundingBox(positions, EVAVT_FLOAT, 3, 8, 2, box)) << "stride below three floats";
  EXPECT_FALSE(computeVertexBoundingBox(nullptr, EVAVT_FLOAT, 3, 12, 2, box));
  EXPECT_FALSE(computeVertexBoundingBox(positions, 9, 3, 12, 2, box));
  EXPECT_FALSE(computeTransformedVertexBoundingBox(positions, EVAVT_SHORT, 3, 12, 1, box, core::matrix4()))
      << "only floats are transformed";
  EXPECT_EQ(4u, asserts.reports().size());
  EXPECT_EQ(std::vector<f32>(6, 0.f), std::vector<f32>(box, box + 6));
}

TEST(VertexBox, TransformedBoxIsTheBoxOfTheTransformedPositions) {
  // Scaled by 2 in x, y and z swapped, moved by (10, 20, 30).
  core::matrix4 m = makeMatrixFromRows(core::vector3df(2, 0, 0), core::vector3df(0, 0, 1), core::vector3df(0, 1, 0));
  m.setTranslation(core::vector3df(10, 20, 30));
  const f32 positions[] = {1, 2, 3, -1, -2, -3};
  f32 box[6];
  ASSERT_TRUE(computeTransformedVertexBoundingBox(positions, EVAVT_FLOAT, 3, 12, 2, box, m));
  EXPECT_EQ((std::vector<f32>{8, 17, 28, 12, 23, 32}), std::vector<f32>(box, box + 6));
}

TEST(VertexData, MatrixFromRowsHasNoTranslationAndOneInTheCorner) {
  const core::matrix4 m =
      makeMatrixFromRows(core::vector3df(1, 2, 3), core::vector3df(4, 5, 6), core::vector3df(7, 8, 9));
  EXPECT_EQ((std::vector<f32>{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1}), std::vector<f32>(m.pointer(), m.pointer() + 16));
}

TEST(VertexData, NormalsPackToBytesAndShortsTruncated) {
  const f32 normals[] = {1, 0, -1, 0.5f, -0.999f, 0.01f};
  s8 bytes[6];
  s16 shorts[6];
  core::quantizeDirections(bytes, 3, normals, 12, 2);
  core::quantizeDirections(shorts, 6, normals, 12, 2);
  EXPECT_EQ((std::vector<s8>{127, 0, -127, 63, -126, 1}), std::vector<s8>(bytes, bytes + 6));
  EXPECT_EQ((std::vector<s16>{32767, 0, -32767, 16383, -32734, 327}), std::vector<s16>(shorts, shorts + 6));
}

// ---- materials ----

class MaterialVertexData : public CRendererTest {};

TEST_F(MaterialVertexData, BindingsReadTheMaterialTheGlobalOrNothing) {
  const CMaterialRendererPtr renderer =
      defineRenderer(driver.get(), "Values", nullptr, {{"main", 1, 300}},
                     {{"p0", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4},
                      {"p1", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4},
                      {"p2", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4},
                      {"p3", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4}});
  ASSERT_NE(nullptr, renderer);
  const CMaterialPtr material = CMaterial::allocate(renderer, "m");
  ASSERT_TRUE(material->setParameter(3, 0, core::vector4df(1, 2, 3, 4)));
  // Global 3 made the test's own float4 (the driver's globals fill the first ids).
  for (u32 n = 0; globals().getParameterDef(3) == nullptr; ++n)
    globals().addParameter(("g" + std::to_string(n)).c_str(), ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1);
  ASSERT_TRUE(globals().removeParameter(3));
  ASSERT_EQ(3, globals().addParameter("global3", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1).Id);
  ASSERT_TRUE(globals().setParameter(3, 0, core::vector4df(5, 6, 7, 8)));

  core::vector4df value;
  ASSERT_TRUE(getMaterialOrGlobalParameter(*material, 0x8003, value));
  EXPECT_EQ(core::vector4df(5, 6, 7, 8), value);
  ASSERT_TRUE(getMaterialOrGlobalParameter(*material, 0x0003, value));
  EXPECT_EQ(core::vector4df(1, 2, 3, 4), value);
  EXPECT_FALSE(getMaterialOrGlobalParameter(*material, 0xFFFF, value));
}

TEST_F(MaterialVertexData, InstanceLimitIsTheSmallestInstanciableArray) {
  const CMaterialRendererPtr instanced =
      defineRenderer(driver.get(), "Instanced", nullptr, {{"main", 1, 310}},
                     {{"worlds", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 32, ESPF_INSTANCIABLE},
                      {"tints", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 16, ESPF_INSTANCIABLE},
                      {"fade", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 4}});
  const CMaterialRendererPtr plain = defineRenderer(driver.get(), "Plain", nullptr, {{"main", 1, 320}},
                                                    {{"fade", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 4}});
  ASSERT_NE(nullptr, instanced);
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ(16, getMaterialInstanceLimit(*CMaterial::allocate(instanced, "i"), 0));
  EXPECT_EQ(0, getMaterialInstanceLimit(*CMaterial::allocate(plain, "p"), 0));
}

// ---- dynamic mesh buffers ----

TEST_F(MaterialVertexData, DynamicMeshBufferStreamsPointIntoItsVertexBuffer) {
  const u32 format = (1u << EVA_POSITION) | (1u << EVA_NORMAL);
  const scene::CDynamicMeshBufferPtr mesh(
      new scene::CDynamicMeshBuffer(2400, 600, driver.get(), EIT_16BIT, format, 1));
  ASSERT_NE(nullptr, mesh->getVertexBuffer());
  ASSERT_NE(nullptr, mesh->getIndexBuffer());
  EXPECT_EQ(2400u, mesh->getVertexBuffer()->getSize());
  EXPECT_EQ(600u, mesh->getIndexBuffer()->getSize());
  EXPECT_EQ(EBU_STREAM, mesh->getUsage()) << "usage index 1";
  EXPECT_EQ(EPT_TRIANGLES, mesh->getPrimitiveStream().getType());
  EXPECT_EQ(mesh->getIndexBuffer(), mesh->getPrimitiveStream().getIndexBuffer());
  EXPECT_EQ(1u, mesh->getInstanceCount());

  SVertexStream position;
  position.ValueType = EVAVT_FLOAT;
  position.ArraySize = 3;
  position.Stride = 24;
  SVertexStream normal = position;
  normal.Offset = 12;
  mesh->addStream(EVA_POSITION, position);
  mesh->addStream(EVA_NORMAL, normal);
  const CVertexStreams& streams = *mesh->getVertexStreams();
  for (const auto& [attribute, offset] : {std::pair<u8, u32>{EVA_POSITION, 0}, {EVA_NORMAL, 12}}) {
    const SVertexStreamEntry& entry = streams.getStream(streams.getStreamIndex(attribute));
    EXPECT_EQ(mesh->getVertexBuffer(), entry.Buffer) << int(attribute);
    EXPECT_EQ(offset, entry.Offset) << int(attribute);
    EXPECT_EQ(24, entry.Stride) << int(attribute);
  }

  mesh->setInstanceCount(4);
  EXPECT_EQ(4u, mesh->getInstanceCount());
  for (const SVertexStreamEntry& entry : streams) EXPECT_EQ(4, entry.Divisor) << entry.AttributeId;

  mesh->setBytesUsed(48, 12);
  mesh->clearStreams();
  EXPECT_EQ(0u, mesh->getVertexBytesUsed());
  EXPECT_EQ(0u, mesh->getIndexBytesUsed());
  EXPECT_TRUE(mesh->getStreamAttributes().empty());
  for (const SVertexStreamEntry& entry : streams) EXPECT_EQ(nullptr, entry.Buffer) << entry.AttributeId;
  EXPECT_NE(nullptr, mesh->getVertexBuffer()) << "the buffers stay for the next use";
}

}  // namespace
}  // namespace orvane::video::test
