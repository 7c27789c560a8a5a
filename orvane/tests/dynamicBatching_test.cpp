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

// A buffer with a host copy of the floats.
IBufferPtr floatBuffer(IVideoDriver* driver, const std::vector<f32>& floats) {
  // Four bytes for each float. The array is allocated here and handed over with TakeOwnership, so
  // nothing in this function deletes it.
  SBufferDescription description;
  description.Size = u32(floats.size() * 4);
  description.ClientData = new u8[description.Size];
  std::memcpy(description.ClientData, floats.data(), description.Size);
  description.TakeOwnership = 1;
  IBufferPtr buffer;
  driver->createBuffer(buffer, description);
  return buffer;
}

// Fixture for a driver with batching on, an open scene and one batchable material set. Tests call
// start themselves, since some need small batch buffers and the table tests need a new driver for
// each row.
class DynamicBatchingTest : public testing::Test {
 protected:
  // The sizes are in bytes and limit the batch's vertices and indices. With both left at zero, the
  // 480 vertices of the forty-draw test fit into one batch.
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
    // The order counts: batching is on before the scene begins, and the material is set last
    // because setting it gives the current batch buffer its vertex format.
    mDriver->setOption(EVDO_BATCHING, true);
    ASSERT_TRUE(mDriver->beginScene(0));
    mDriver->setMaterial(mMaterial);
  }
  void TearDown() override {
    // Tests that close the scene themselves have cleared the flag by now, and a test that never
    // called start has no driver.
    if (mDriver && mDriver->getFlags(EDF_IN_SCENE)) mDriver->endScene();
  }

  // n vertices at (i, 2i, 3i), in a buffer with a host copy.
  CVertexStreamsPtr makeStreams(u32 n) {
    std::vector<f32> positions;
    // The three components grow at different rates, so a swapped component or a wrong vertex shows
    // up: vertex 2 is (2, 4, 6).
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
  IBufferPtr makeBuffer(const std::vector<f32>& floats) { return floatBuffer(mDriver.get(), floats); }
  // Vertex v of the current batch's position stream.
  core::vector3df batchPosition(u32 v) {
    // Reads the host copy of the batch that is current now. After a flush that is the other buffer
    // of the ring, so a test that wants the flushed vertices has to keep its own pointer to the
    // batch.
    const SVertexStreamEntry& positions = mDriver->getCurrentBatch()->getVertexStreams()->getPositionStream();
    f32 p[3];
    // Twelve bytes are the three floats of one position; offset and stride come from the batch's
    // own stream, so any vertex layout can be read.
    std::memcpy(p, static_cast<const u8*>(positions.Buffer->getData()) + positions.Offset + positions.Stride * v, 12);
    return core::vector3df(p[0], p[1], p[2]);
  }
  // Draws the whole set. A test that wants fewer vertices than the set holds calls drawPrimitives
  // itself.
  void draw(const CVertexStreamsPtr& streams, E_PRIMITIVE_TYPE type = EPT_TRIANGLES) {
    mDriver->drawPrimitives(streams.get(), CPrimitiveStream(0, streams->getVertexCount(), type));
  }
  core::matrix4 translation(f32 x) {
    core::matrix4 m;
    // Element 12 holds the shift along x. The y and z of a vertex therefore come through the world
    // matrix unchanged.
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
  // Kept from before the flush, because the flush moves on to the next buffer while the drawn
  // vertices stay in this one.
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
  // The batch is drawn with an identity matrix, then the matrix of the last draw returns: 100
  // times 39 is 3900.
  EXPECT_EQ(mDriver->getTransform(ETS_WORLD), translation(3900.f)) << "the world matrix is put back";

  const SVertexStreamEntry& positions = batch->getVertexStreams()->getPositionStream();
  const u8* data = static_cast<const u8*>(positions.Buffer->getData()) + positions.Offset;
  // These are the first and last vertices of the first draw, the first of the second draw and the
  // very last. Vertex 479 is vertex 11 of item 39, so its x is 3911.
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
  // The source draws have no indices of their own. The batch numbers each draw's vertices from
  // where they landed, so the second draw starts at 12, not at 0.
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
  // The two strips sit on either side of the limit of 16 vertices. The line draw is well below it,
  // so its type alone keeps it out.
  const Case cases[] = {
      {"16 vertices", 16, EPT_TRIANGLE_STRIP, true},
      {"17 vertices", 17, EPT_TRIANGLE_STRIP, false},
      {"lines", 4, EPT_LINES, false},
  };
  for (const Case& c : cases) {
    start();
    draw(makeStreams(c.vertices), c.type);
    EXPECT_EQ(mDriver->Draws.size(), c.batched ? 0u : 1u) << c.name;
    // A draw that is too large or of the wrong type must leave nothing behind in the batch.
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
  // The set holds three vertices but the primitive stream asks for none, so it is the count of the
  // draw that matters.
  mDriver->drawPrimitives(streams.get(), CPrimitiveStream(0, 0, EPT_TRIANGLES));
  EXPECT_EQ(mDriver->getCurrentBatch()->getVerticesUsed(), 0u);
  // A marker value. Drawing a batch swaps the world matrix, so finding the box still at 7 shows
  // that the empty batch returned before doing so.
  mDriver->LastTransformBox.reset(7, 7, 7);
  EXPECT_FALSE(mDriver->drawPendingBatch());
  EXPECT_TRUE(mDriver->Draws.empty());
  EXPECT_EQ(mDriver->LastTransformBox, core::aabbox3df(7, 7, 7, 7, 7, 7)) << "the world matrix was not touched";
}

TEST_F(DynamicBatchingTest, FillingTheIndicesExactlyDoesNotFlushOneMoreTriangleDoes) {
  // An index takes two bytes, which makes 36 of 72 bytes. The vertex space of 0x8000 bytes holds
  // 2730 positions of 12 bytes, so the indices run out first.
  start(0x8000, 72);  // 36 indices: 12 triangles
  CVertexStreamsPtr four = makeStreams(12);
  // Three draws of twelve fill the 36 indices to the last one, and the ring must still be at its
  // first buffer.
  for (int i = 0; i < 3; ++i) draw(four);
  EXPECT_TRUE(mDriver->Draws.empty());
  EXPECT_EQ(mDriver->getCurrentBatch()->getIndicesUsed(), 36u);
  EXPECT_EQ(mDriver->getBatchRingIndex(), 0);
  // 36 and 3 more exceed the room, so the full batch is drawn first and the triangle goes into the
  // other buffer.
  draw(makeStreams(3));
  ASSERT_EQ(mDriver->Draws.size(), 1u);
  EXPECT_EQ(mDriver->Draws[0].Primitives.getCount(), 36u);
  EXPECT_EQ(mDriver->getBatchRingIndex(), 1);
  EXPECT_EQ(mDriver->getCurrentBatch()->getIndicesUsed(), 3u) << "the triangle opened the next batch";
}

TEST_F(DynamicBatchingTest, TheRingAlternatesAndANewFormatMustBeAttached) {
  start();
  // Buffer 0 received its format when start set the material; buffer 1 has none yet.
  const std::vector<u8> signature = mDriver->getBatchRing()[0]->getFormatSignature();
  EXPECT_FALSE(signature.empty());
  draw(makeStreams(3));
  mDriver->flush(1);
  EXPECT_EQ(mDriver->getBatchRingIndex(), 1);
  EXPECT_TRUE(mDriver->getFlags(EDF_BATCH_FORMAT_STALE)) << "buffer 1 was never given the format";
  // Setting the same material again is enough to give the new buffer its format, so this call must
  // not be skipped as a repeat.
  mDriver->setMaterial(mMaterial);
  EXPECT_FALSE(mDriver->getFlags(EDF_BATCH_FORMAT_STALE));
  EXPECT_EQ(mDriver->getBatchRing()[1]->getFormatSignature(), signature);
  draw(makeStreams(3));
  mDriver->flush(1);
  EXPECT_EQ(mDriver->getBatchRingIndex(), 0);
  // Returning to buffer 0 needs no new material, because the format it received at the start still
  // matches.
  EXPECT_FALSE(mDriver->getFlags(EDF_BATCH_FORMAT_STALE)) << "both buffers share the format now";
  EXPECT_EQ(mDriver->Draws.size(), 2u);
}

TEST_F(DynamicBatchingTest, AMaterialWithOtherValuesFlushesOneWithTheSameJoins) {
  start();
  CVertexStreamsPtr streams = makeStreams(3);
  draw(streams);
  CMaterialPtr same = mMaterial->clone("same");
  // A clone with equal values continues the batch, even though it is another object with another
  // name.
  mDriver->setMaterial(same);
  draw(streams);
  EXPECT_TRUE(mDriver->Draws.empty());
  CMaterialPtr other = mMaterial->clone("other");
  other->setParameter(0, 0, 0.5f);
  // The changed tint forces the flush within setMaterial itself, before anything is drawn with the
  // new material. The one draw holds both earlier triangles, 3 and 3 vertices.
  mDriver->setMaterial(other);
  ASSERT_EQ(mDriver->Draws.size(), 1u);
  EXPECT_EQ(mDriver->Draws[0].Primitives.getCount(), 6u);
}

// Consecutive draws of one stream set are converted from what the set holds at
// each draw, whatever changed in it since the last one.
TEST_F(DynamicBatchingTest, ADrawIsConvertedFromWhatItsStreamsHoldNow) {
  struct Case {
    const char* name;
    // Changes the three-vertex set after its first draw; answers the second
    // draw's vertex i before the world matrix.
    core::vector3df (*change)(IVideoDriver*, CVertexStreams&, u32 i);
  };
  const Case cases[] = {
      {"another buffer",
       [](IVideoDriver* driver, CVertexStreams& streams, u32 i) {
         streams.setupStreams(floatBuffer(driver, {10, 20, 30, 11, 21, 31, 12, 22, 32}), 1);
         return core::vector3df(10.f + i, 20.f + i, 30.f + i);
       }},
      {"the same buffer written over",
       [](IVideoDriver*, CVertexStreams& streams, u32 i) {
         // The bytes change through the data pointer while the buffer and the stream stay the
         // same, so a conversion kept from the first draw would go unnoticed by anything that
         // compares just those. Vertex 1 becomes (15, 20, 25).
         f32* data = static_cast<f32*>(streams.getPositionStream().Buffer->getData());
         for (u32 k = 0; k < 9; ++k) data[k] = 5.f * k;
         return core::vector3df(15.f * i, 15.f * i + 5, 15.f * i + 10);
       }},
      {"a stream further into a buffer, interleaved",
       [](IVideoDriver* driver, CVertexStreams& streams, u32 i) {
         // Six floats a vertex, the position in the last three.
         SVertexStream stream = streams.getPositionStream();
         // The nines are filler that must not reach the batch. With an offset of 12 and a stride
         // of 24 bytes, vertex 1 starts at byte 36, which is the tenth float, and reads (4, 5, 6).
         stream.Buffer = floatBuffer(driver, {9, 9, 9, 1, 2, 3, 9, 9, 9, 4, 5, 6, 9, 9, 9, 7, 8, 9});
         stream.Offset = 12;
         stream.Stride = 24;
         streams.setStream(0, stream);
         return core::vector3df(1.f + 3 * i, 2.f + 3 * i, 3.f + 3 * i);
       }},
  };
  for (const Case& c : cases) {
    start();
    CVertexStreamsPtr streams = makeStreams(3);
    mDriver->setTransform(ETS_WORLD, translation(100));
    draw(streams);
    // Each change runs three times, once for each vertex it answers, so it has to leave the same
    // contents every time.
    const core::vector3df second[] = {c.change(mDriver.get(), *streams, 0), c.change(mDriver.get(), *streams, 1),
                                      c.change(mDriver.get(), *streams, 2)};
    mDriver->setTransform(ETS_WORLD, translation(200));
    draw(streams);
    ASSERT_EQ(mDriver->getCurrentBatch()->getVerticesUsed(), 6u) << c.name;
    for (u32 i = 0; i < 3; ++i) {
      // The first draw keeps the old positions although its streams have changed since: vertices
      // are converted when drawn, not when the batch is flushed.
      EXPECT_EQ(batchPosition(i), core::vector3df(100.f + i, 2.f * i, 3.f * i)) << c.name << ", first draw " << i;
      EXPECT_EQ(batchPosition(3 + i), second[i] + core::vector3df(200, 0, 0)) << c.name << ", second draw " << i;
    }
    mDriver->endScene();
  }
}

// A set batched once and changed so that it can no longer be is drawn on its
// own, the batch so far first.
TEST_F(DynamicBatchingTest, ADrawWhoseStreamsCanNoLongerBeBatchedIsDrawnAlone) {
  struct Case {
    const char* name;
    void (*change)(CVertexStreams&);
  };
  const Case cases[] = {
      {"buffer shrank below the vertices",
       [](CVertexStreams& streams) { streams.getPositionStream().Buffer->reset(12, new u8[12](), true); }},
      {"positions of two components",
       [](CVertexStreams& streams) {
         SVertexStream stream = streams.getPositionStream();
         // With two components the stream no longer supplies the three floats that the batch
         // format takes from it.
         stream.ArraySize = 2;
         streams.setStream(0, stream);
       }},
  };
  for (const Case& c : cases) {
    start();
    CVertexStreamsPtr streams = makeStreams(3);
    draw(streams);
    c.change(*streams);
    AssertCapture asserts;
    draw(streams);
    // The pending triangle goes out first so that the order of the draws is kept. The second is
    // then drawn straight from its own streams, and the new batch stays empty.
    ASSERT_EQ(mDriver->Draws.size(), 2u) << c.name << ": the batch so far, then the draw on its own";
    EXPECT_EQ(mDriver->Draws[0].Primitives.getCount(), 3u) << c.name;
    EXPECT_EQ(mDriver->Draws[1].Streams, streams.get()) << c.name;
    EXPECT_EQ(mDriver->getCurrentBatch()->getVerticesUsed(), 0u) << c.name;
    mDriver->endScene();
  }
}

// The same buffer given a new size between two draws of a run: the second
// draw is measured against the new size, batched while it fits.
TEST_F(DynamicBatchingTest, ADrawIsCheckedAgainstItsBuffersSizeNow) {
  struct Case {
    const char* name;
    u32 firstVertices;  // the buffer's vertices, and the first draw's
    u32 newVertices;    // the buffer's vertices after the reset
    u32 secondVertices;
  };
  // A size remembered from the first draw would be wrong in both rows: it would refuse the six
  // vertices of the first, and in the second it would allow more than the buffer now holds.
  const Case cases[] = {
      {"grown, the second draw reaching further", 3, 6, 6},
      {"shrunk, the second draw still inside", 6, 3, 3},
  };
  for (const Case& c : cases) {
    start();
    CVertexStreamsPtr streams = makeStreams(c.firstVertices);
    mDriver->setTransform(ETS_WORLD, translation(100));
    draw(streams);
    // Vertex i of the new bytes at (-i, -2i, -3i).
    u8* bytes = new u8[c.newVertices * 12];
    for (u32 i = 0; i < c.newVertices; ++i) {
      // Negative positions cannot be mistaken for those of the first draw, except at the origin.
      const f32 p[3] = {-f32(i), -2.f * i, -3.f * i};
      std::memcpy(bytes + 12 * i, p, 12);
    }
    // The buffer object stays the same and the stream still points to it; its size and bytes are
    // what change.
    streams->getPositionStream().Buffer->reset(c.newVertices * 12, bytes, true);
    streams->setVertexCount(c.newVertices);
    mDriver->setTransform(ETS_WORLD, translation(200));
    mDriver->drawPrimitives(streams.get(), CPrimitiveStream(0, c.secondVertices, EPT_TRIANGLES));
    EXPECT_TRUE(mDriver->Draws.empty()) << c.name << ": both batched";
    // Both rows end at nine vertices, as 3 and 6 or as 6 and 3. The second draw begins right after
    // the first, and its vertex 2 is at (198, -4, -6).
    ASSERT_EQ(mDriver->getCurrentBatch()->getVerticesUsed(), c.firstVertices + c.secondVertices) << c.name;
    for (u32 i = 0; i < c.secondVertices; ++i)
      EXPECT_EQ(batchPosition(c.firstVertices + i), core::vector3df(200.f - i, -2.f * i, -3.f * i)) << c.name << i;
    mDriver->endScene();
  }
}

TEST_F(DynamicBatchingTest, DrawsAlternatingBetweenTwoLayoutsKeepTheirOwnVertices) {
  start();
  CVertexStreamsPtr packed = makeStreams(3);
  CVertexStreamsPtr interleaved = makeStreams(3);
  SVertexStream stream = interleaved->getPositionStream();
  // Four floats to a vertex, the last a filler of -1. Reading this set with the packed stride of
  // 12 would pull the filler into the positions.
  stream.Buffer = makeBuffer({50, 51, 52, -1, 60, 61, 62, -1, 70, 71, 72, -1});
  stream.Stride = 16;
  interleaved->setStream(0, stream);
  for (u32 d = 0; d < 4; ++d) {
    mDriver->setTransform(ETS_WORLD, translation(1000.f * d));
    // Even draws use the packed set and odd ones the interleaved set, so the layout changes at
    // every draw.
    draw(d % 2 ? interleaved : packed);
  }
  ASSERT_EQ(mDriver->getCurrentBatch()->getVerticesUsed(), 12u);
  for (u32 d = 0; d < 4; ++d)
    for (u32 i = 0; i < 3; ++i) {
      // For draw 1 and vertex 2 this gives (1070, 71, 72).
      const core::vector3df expected = d % 2 ? core::vector3df(1000.f * d + 50 + 10 * i, 51.f + 10 * i, 52.f + 10 * i)
                                             : core::vector3df(1000.f * d + i, 2.f * i, 3.f * i);
      EXPECT_EQ(batchPosition(3 * d + i), expected) << "draw " << d << ", vertex " << i;
    }
}

TEST_F(DynamicBatchingTest, ABatchFilledMidRunGoesOnInTheNextBufferFromItsFirstVertex) {
  start(24 * 12);  // room for two draws of twelve vertices
  CVertexStreamsPtr streams = makeStreams(12);
  for (u32 d = 0; d < 3; ++d) {
    mDriver->setTransform(ETS_WORLD, translation(100.f * d));
    draw(streams);
  }
  // The third draw would need 36 vertices where 24 fit, so the first two are drawn and the third
  // opens the other buffer.
  ASSERT_EQ(mDriver->Draws.size(), 1u);
  EXPECT_EQ(mDriver->Draws[0].Primitives.getCount(), 24u);
  EXPECT_EQ(mDriver->getBatchRingIndex(), 1);
  CBatchMeshBuffer* batch = mDriver->getCurrentBatch();
  ASSERT_EQ(batch->getVerticesUsed(), 12u);
  const u16* indices = static_cast<const u16*>(batch->getIndexBuffer()->getData());
  for (u32 i = 0; i < 12; ++i) {
    // Indices begin at zero again in the new buffer; counting on from the flushed batch would
    // point 24 vertices too far.
    EXPECT_EQ(indices[i], i);
    EXPECT_EQ(batchPosition(i), core::vector3df(200.f + i, 2.f * i, 3.f * i)) << i;
  }
}

// A material of another program midway lays its own format into the batch
// buffers; the first program's draws after it are converted for theirs again.
TEST_F(DynamicBatchingTest, AProgramChangedMidRunAndBackConvertsEachDrawForItsFormat) {
  start();
  IShaderPtr lit = makeTableShader(8, "normals", {SShaderParameterDef("tint", ESPT_COLOR, ESPVT_FLOAT, 1, 0)},
                                   {SShaderVertexAttribute("position", EVA_POSITION, EVCT_FLOAT, 3, 0),
                                    SShaderVertexAttribute("normal", EVA_NORMAL, EVCT_FLOAT, 3, 0)});
  // Without this flag on its shader the second program's material would not qualify for batching.
  lit->setFlags(lit->getFlags() | IShader::FLAG_UNLIT_STATIC);
  CMaterialRendererPtr litRenderer =
      makeTableRenderer(mDriver.get(), "n", {{"t", {{lit, {0}}}}}, {{"tint", 1, ESPVT_FLOAT}});
  CMaterialPtr litMaterial = CMaterial::allocate(litRenderer, "n");
  // The set has positions but no normals, and both programs draw from it.
  CVertexStreamsPtr streams = makeStreams(3);

  mDriver->setTransform(ETS_WORLD, translation(10));
  draw(streams);
  mDriver->setMaterial(litMaterial);
  // The change of program sends out the first triangle. These two then share a batch in the new
  // format.
  draw(streams);
  draw(streams);
  ASSERT_EQ(mDriver->Draws.size(), 1u) << "the first program's batch";
  const CVertexStreams& litStreams = *mDriver->getCurrentBatch()->getVertexStreams();
  const SVertexStreamEntry* normal = litStreams.cfind(EVA_NORMAL);
  ASSERT_NE(normal, litStreams.end());
  ASSERT_EQ(mDriver->getCurrentBatch()->getVerticesUsed(), 6u);
  for (u32 i = 0; i < 6; ++i) {
    // Two equal draws of three vertices each, so the expected position repeats with i modulo 3.
    EXPECT_EQ(batchPosition(i), core::vector3df(10.f + i % 3, 2.f * (i % 3), 3.f * (i % 3))) << i;
    f32 n[3];
    std::memcpy(n, static_cast<const u8*>(normal->Buffer->getData()) + normal->Offset + normal->Stride * i, 12);
    EXPECT_EQ(core::vector3df(n[0], n[1], n[2]), core::vector3df(0, 1, 0)) << "a missing normal is filled, " << i;
  }

  // Going back flushes the second program's batch, and the buffers must take the position-only
  // format again. A conversion still set up for positions with normals would write at the wrong
  // stride.
  mDriver->setMaterial(mMaterial);
  mDriver->setTransform(ETS_WORLD, translation(20));
  draw(streams);
  draw(streams);
  ASSERT_EQ(mDriver->Draws.size(), 2u);
  ASSERT_EQ(mDriver->getCurrentBatch()->getVerticesUsed(), 6u);
  EXPECT_EQ(mDriver->getCurrentBatch()->getVertexStride(), 12u) << "positions alone again";
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(batchPosition(i), core::vector3df(20.f + i % 3, 2.f * (i % 3), 3.f * (i % 3)));
}

TEST_F(DynamicBatchingTest, DrawingAfterSwitchingBatchingOffWithoutAMaterialIsReported) {
  start();
  // Batching goes off in mid-scene with no material set afterwards, which is the state the assert
  // watches for.
  mDriver->setOption(EVDO_BATCHING, false);
  AssertCapture asserts;
  draw(makeStreams(3));
  EXPECT_EQ(asserts.count("After switch EVDO_BATCHING to off, you must set a material before the next draw operation, "
                          "or else your rendering might be wrong."),
            1);
  EXPECT_EQ(mDriver->Draws.size(), 1u) << "the draw still happens";
  mDriver->setMaterial(mMaterial);
  draw(makeStreams(3));
  // Setting a material ends that state, so the second draw adds no report and the total stays at
  // one.
  EXPECT_EQ(asserts.reports().size(), 1u);
}

}  // namespace
}  // namespace orvane::video::test
