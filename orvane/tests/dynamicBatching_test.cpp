// Dynamic batching on a recording null driver: small draws of one batchable
// material become one draw in world space, what is too large or not made of
// triangles is drawn at once, a full batch is flushed before the next draw,
// and the ring of batch buffers alternates.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "tableRendererSupport.h"
#include "videoDriverTestSupport.h"

namespace orvane::video::test {
namespace {

using orvane::test::AssertCapture;

class DynamicBatchingTest : public testing::Test {
 protected:
  void start(u32 vertexBytes = 0, u32 indexBytes = 0) {
    // A renderer must not outlive its driver: a second start drops the
    // material and the renderer before the driver they were made for.
    if (mDriver && mDriver->getFlags(EDF_IN_SCENE)) mDriver->endScene();
    mMaterial = nullptr;
    mRenderer = nullptr;
    mDriver = new CRecordingDriver(true, vertexBytes, indexBytes);
    IShaderPtr shader = makeTableShader(7, "batched", {SShaderParameterDef("tint", ESPT_COLOR, ESPVT_FLOAT, 1, 0)},
                                        {SShaderVertexAttribute("position", EVA_POSITION, EVCT_FLOAT, 3, 0)});
    // Unlit and static: a technique of its one pass is batchable.
    shader->setFlags(shader->getFlags() | IShader::FLAG_UNLIT_STATIC);
    mRenderer = makeTableRenderer(mDriver.get(), "r", {{"t", {{shader, {0}}}}}, {{"tint", 1, ESPVT_FLOAT}});
    mMaterial = CMaterial::allocate(mRenderer, "m");
    mDriver->setOption(EVDO_BATCHING, true);
    ASSERT_TRUE(mDriver->beginScene(0));
    mDriver->setMaterial(mMaterial);
  }
  void TearDown() override {
    if (mDriver && mDriver->getFlags(EDF_IN_SCENE)) mDriver->endScene();
  }

  // n vertices at (i, 2i, 3i), in a buffer with a host copy.
  CVertexStreamsPtr makeStreams(u32 n) {
    std::vector<f32> positions;
    for (u32 i = 0; i < n; ++i) positions.insert(positions.end(), {f32(i), 2.f * i, 3.f * i});
    SBufferDescription description;
    description.Size = u32(positions.size() * 4);
    description.ClientData = new u8[description.Size];
    std::memcpy(description.ClientData, positions.data(), description.Size);
    description.TakeOwnership = 1;
    IBufferPtr buffer;
    mDriver->createBuffer(buffer, description);
    CVertexStreamsPtr streams = CVertexStreams::createFromMask(1);
    streams->setupStreams(buffer, 1);
    streams->setVertexCount(n);
    return streams;
  }
  void draw(const CVertexStreamsPtr& streams, E_PRIMITIVE_TYPE type = EPT_TRIANGLES) {
    mDriver->drawPrimitives(streams.get(), CPrimitiveStream(0, streams->getVertexCount(), type));
  }
  core::matrix4 translation(f32 x) {
    core::matrix4 m;
    m[12] = x;
    return m;
  }

  boost::intrusive_ptr<CRecordingDriver> mDriver;
  CMaterialRendererPtr mRenderer;
  CMaterialPtr mMaterial;
};

TEST_F(DynamicBatchingTest, FortySmallDrawsBecomeOneDrawInWorldSpace) {
  start();
  CVertexStreamsPtr streams = makeStreams(12);
  for (u32 i = 0; i < 40; ++i) {
    mDriver->setTransform(ETS_WORLD, translation(100.f * i));
    draw(streams);
  }
  EXPECT_TRUE(mDriver->Draws.empty()) << "nothing is drawn until the batch is flushed";
  CBatchMeshBuffer* batch = mDriver->getCurrentBatch();
  ASSERT_EQ(batch->getVerticesUsed(), 480u);

  mDriver->flush(1);
  ASSERT_EQ(mDriver->Draws.size(), 1u);
  const CRecordingDriver::SDraw& drawn = mDriver->Draws[0];
  EXPECT_TRUE(drawn.World.isIdentity()) << "batched vertices are in world space already";
  EXPECT_EQ(drawn.Streams, batch->getVertexStreams().get());
  EXPECT_EQ(drawn.Primitives.getCount(), 480u);
  EXPECT_EQ(drawn.Primitives.getVertexEnd(), 480u);
  EXPECT_EQ(drawn.Material, mDriver->getBatchMaterial());
  EXPECT_EQ(mDriver->getTransform(ETS_WORLD), translation(3900.f)) << "the world matrix is put back";

  const SVertexStreamEntry& positions = batch->getVertexStreams()->getPositionStream();
  const u8* data = static_cast<const u8*>(positions.Buffer->getData()) + positions.Offset;
  for (u32 v : {0u, 11u, 12u, 479u}) {
    f32 p[3];
    std::memcpy(p, data + positions.Stride * v, 12);
    const u32 item = v / 12, i = v % 12;
    EXPECT_EQ(p[0], 100.f * item + i) << "vertex " << v;
    EXPECT_EQ(p[1], 2.f * i);
    EXPECT_EQ(p[2], 3.f * i);
  }
  const u16* indices = static_cast<const u16*>(batch->getIndexBuffer()->getData());
  EXPECT_EQ(indices[0], 0);
  EXPECT_EQ(indices[12], 12) << "the second item's first index is rebased onto its vertices";
  EXPECT_EQ(indices[479], 479);
}

TEST_F(DynamicBatchingTest, OnlySmallTriangleDrawsAreBatched) {
  struct Case {
    const char* name;
    u32 vertices;
    E_PRIMITIVE_TYPE type;
    bool batched;
  };
  const Case cases[] = {
      {"16 vertices", 16, EPT_TRIANGLE_STRIP, true},
      {"17 vertices", 17, EPT_TRIANGLE_STRIP, false},
      {"lines", 4, EPT_LINES, false},
  };
  for (const Case& c : cases) {
    start();
    draw(makeStreams(c.vertices), c.type);
    EXPECT_EQ(mDriver->Draws.size(), c.batched ? 0u : 1u) << c.name;
    EXPECT_EQ(mDriver->getCurrentBatch()->getVerticesUsed(), c.batched ? c.vertices : 0u) << c.name;
    if (!c.batched) {
      EXPECT_EQ(mDriver->Draws[0].Primitives.getCount(), c.vertices) << c.name;
    }
    mDriver->endScene();
  }
}

TEST_F(DynamicBatchingTest, AnEmptyDrawOpensNoBatchAndAnEmptyBatchDrawsNothing) {
  start();
  mDriver->setTransform(ETS_WORLD, translation(5));
  CVertexStreamsPtr streams = makeStreams(3);
  mDriver->drawPrimitives(streams.get(), CPrimitiveStream(0, 0, EPT_TRIANGLES));
  EXPECT_EQ(mDriver->getCurrentBatch()->getVerticesUsed(), 0u);
  mDriver->LastTransformBox.reset(7, 7, 7);
  EXPECT_FALSE(mDriver->drawPendingBatch());
  EXPECT_TRUE(mDriver->Draws.empty());
  EXPECT_EQ(mDriver->LastTransformBox, core::aabbox3df(7, 7, 7, 7, 7, 7)) << "the world matrix was not touched";
}

TEST_F(DynamicBatchingTest, FillingTheIndicesExactlyDoesNotFlushOneMoreTriangleDoes) {
  start(0x8000, 72);  // 36 indices: 12 triangles
  CVertexStreamsPtr four = makeStreams(12);
  for (int i = 0; i < 3; ++i) draw(four);
  EXPECT_TRUE(mDriver->Draws.empty());
  EXPECT_EQ(mDriver->getCurrentBatch()->getIndicesUsed(), 36u);
  EXPECT_EQ(mDriver->getBatchRingIndex(), 0);
  draw(makeStreams(3));
  ASSERT_EQ(mDriver->Draws.size(), 1u);
  EXPECT_EQ(mDriver->Draws[0].Primitives.getCount(), 36u);
  EXPECT_EQ(mDriver->getBatchRingIndex(), 1);
  EXPECT_EQ(mDriver->getCurrentBatch()->getIndicesUsed(), 3u) << "the triangle opened the next batch";
}

TEST_F(DynamicBatchingTest, TheRingAlternatesAndANewFormatMustBeAttached) {
  start();
  const std::vector<u8> signature = mDriver->getBatchRing()[0]->getFormatSignature();
  EXPECT_FALSE(signature.empty());
  draw(makeStreams(3));
  mDriver->flush(1);
  EXPECT_EQ(mDriver->getBatchRingIndex(), 1);
  EXPECT_TRUE(mDriver->getFlags(EDF_BATCH_FORMAT_STALE)) << "buffer 1 was never given the format";
  mDriver->setMaterial(mMaterial);
  EXPECT_FALSE(mDriver->getFlags(EDF_BATCH_FORMAT_STALE));
  EXPECT_EQ(mDriver->getBatchRing()[1]->getFormatSignature(), signature);
  draw(makeStreams(3));
  mDriver->flush(1);
  EXPECT_EQ(mDriver->getBatchRingIndex(), 0);
  EXPECT_FALSE(mDriver->getFlags(EDF_BATCH_FORMAT_STALE)) << "both buffers share the format now";
  EXPECT_EQ(mDriver->Draws.size(), 2u);
}

TEST_F(DynamicBatchingTest, AMaterialWithOtherValuesFlushesOneWithTheSameJoins) {
  start();
  CVertexStreamsPtr streams = makeStreams(3);
  draw(streams);
  CMaterialPtr same = mMaterial->clone("same");
  mDriver->setMaterial(same);
  draw(streams);
  EXPECT_TRUE(mDriver->Draws.empty());
  CMaterialPtr other = mMaterial->clone("other");
  other->setParameter(0, 0, 0.5f);
  mDriver->setMaterial(other);
  ASSERT_EQ(mDriver->Draws.size(), 1u);
  EXPECT_EQ(mDriver->Draws[0].Primitives.getCount(), 6u);
}

TEST_F(DynamicBatchingTest, DrawingAfterSwitchingBatchingOffWithoutAMaterialIsReported) {
  start();
  mDriver->setOption(EVDO_BATCHING, false);
  AssertCapture asserts;
  draw(makeStreams(3));
  EXPECT_EQ(asserts.count("After switch EVDO_BATCHING to off, you must set a material before the next draw operation, "
                          "or else your rendering might be wrong."),
            1);
  EXPECT_EQ(mDriver->Draws.size(), 1u) << "the draw still happens";
  mDriver->setMaterial(mMaterial);
  draw(makeStreams(3));
  EXPECT_EQ(asserts.reports().size(), 1u);
}

}  // namespace
}  // namespace orvane::video::test
