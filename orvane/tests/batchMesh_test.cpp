// Batch meshes on a recording null driver: segments and their pooled boxes,
// batches built from descriptions (opaque ones first, boxes, buffer strides,
// sorted segments moving their data), indices made local to each segment,
// and the mesh's own operations through each of its interfaces.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "batchMeshTestSupport.h"
#include "logCapture.h"
#include "orvane/scene/CBatchMesh_impl.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "tableRendererSupport.h"
#include "videoDriverTestSupport.h"

namespace orvane::scene::test {
namespace {

using orvane::test::AssertCapture;
using orvane::test::LogCapture;
using video::CMaterial;
using video::CMaterialPtr;
using video::CMaterialRendererPtr;
using video::CVertexStreams;
using video::CVertexStreamsPtr;
using video::IBufferPtr;
using BatchMesh = CBatchMesh<>;

core::aabbox3df batchTestBox(f32 a, f32 b, f32 c, f32 d, f32 e, f32 f) { return core::aabbox3df(a, b, c, d, e, f); }

// A missing box counts as a mismatch: the pointer is tested before it is dereferenced, so callers
// can pass getBoundingBox() or an info's box straight in.
bool batchSameBox(const core::aabbox3df* box, const core::aabbox3df& expected) { return box && *box == expected; }

// Reverses whatever order it is given.
class CReversingSort : public ISegmentSortingCallback {
 public:
  // Keeps only the pointer. The boxes are counted but not read here, so the result depends on how
  // many were added and not on what they hold.
  void addSegment(const core::aabbox3df* box) override { Boxes.push_back(box); }
  void getSortingResult(std::vector<u32>& result) override {
    result.clear();
    // The test reads i before the decrement, so the unsigned counter stops cleanly at zero: three
    // boxes give 2, 1, 0, and no boxes give an empty result.
    for (u32 i = u32(Boxes.size()); i-- > 0;) result.push_back(i);
  }
  // Boxes has to be emptied here, since its size decides how many positions the next result holds.
  // The count lets a test see how many rounds of sorting took place.
  void reset() override {
    Boxes.clear();
    ++Resets;
  }
  std::vector<const core::aabbox3df*> Boxes;
  u32 Resets = 0;
};

class BatchMeshTest : public testing::Test {
 protected:
  // Every test gets a fresh driver and two renderers over the same shader. The renderers differ in
  // their blend state alone, so that state must account for any difference in how batches are
  // ordered.
  void SetUp() override {
    mDriver = new video::test::CRecordingDriver(true);
    video::IShaderPtr shader = video::test::makeTableShader(
        7, "batched", {}, {video::SShaderVertexAttribute("position", video::EVA_POSITION, video::EVCT_FLOAT, 3, 0)});
    video::SRenderState blended;
    blended.BlendEnable = 1;
    mOpaqueRenderer = video::test::makeTableRenderer(mDriver.get(), "opaque", {{"t", {{shader}}}});
    mBlendedRenderer = video::test::makeTableRenderer(mDriver.get(), "blended", {{"t", {{shader, {}, blended}}}});
  }
  // Drops the fixture's renderer references while mDriver still holds the driver they were made
  // with.
  void TearDown() override {
    mOpaqueRenderer = nullptr;
    mBlendedRenderer = nullptr;
  }

  // The flag picks the renderer, and through it the blend state by which buildBatches puts a
  // description before or after the first blended batch.
  CMaterialPtr material(bool blended) { return CMaterial::allocate(blended ? mBlendedRenderer : mOpaqueRenderer, "m"); }

  // The bytes are copied into the buffer's own client data, so the caller's array may go away
  // afterwards. With false the buffer has the same size but no client data to read or move.
  IBufferPtr buffer(u16 kind, const void* data, u32 size, bool withClientData = true) {
    return video::test::makeBatchTestBuffer(mDriver.get(), kind, data, size, withClientData);
  }
  // Float positions, one (x, y, z) a vertex.
  CVertexStreamsPtr positionStreams(const std::vector<f32>& xyz, bool withClientData = true) {
    CVertexStreamsPtr streams = CVertexStreams::createFromMask(1);
    // Sizes are in bytes and counts in vertices: nine floats make a 36-byte buffer and three
    // vertices.
    streams->setupStreams(buffer(video::EBK_VERTEX_DATA, xyz.data(), u32(xyz.size() * 4), withClientData), 1);
    streams->setVertexCount(u32(xyz.size() / 3));
    return streams;
  }
  template <class T>
  CMeshBufferPtr meshBuffer(const CVertexStreamsPtr& streams, const std::vector<T>& indices) {
    // The element type alone picks the index width: a two-byte T gives 16-bit indices, and a T of
    // another size is taken as 32-bit.
    const video::E_INDEX_TYPE type = sizeof(T) == 2 ? video::EIT_16BIT : video::EIT_32BIT;
    IBufferPtr indexBuffer = buffer(video::EBK_INDEX_DATA, indices.data(), u32(indices.size() * sizeof(T)));
    // The primitive stream spans the whole index buffer and the streams' full vertex count, so the
    // ranges given in the records are what divide it into segments.
    return new CMeshBuffer(streams,
                           video::CPrimitiveStream(indexBuffer, 0, u32(indices.size()), 0, streams->getVertexCount(),
                                                   type, video::EPT_TRIANGLES));
  }
  // n vertices at (v, 2v, 3v).
  static std::vector<f32> rampPositions(u32 n) {
    // X equals the vertex number, so a vertex can still be recognised after its data has moved.
    // The box of vertices a to b runs from (a, 2a, 3a) to (b, 2b, 3b).
    std::vector<f32> xyz;
    for (u32 v = 0; v < n; ++v) xyz.insert(xyz.end(), {f32(v), 2.f * v, 3.f * v});
    return xyz;
  }
  // Capacity equals count, so a segment built from this has no spare room. Owner and BoundingBox
  // stay at their defaults; a test that needs a dynamic segment or a given box sets them
  // afterwards.
  static SSegmentRecord record(u32 id, u32 vertexStart, u32 vertexCount, u32 indexStart, u32 indexCount) {
    SSegmentRecord r;
    r.Id = id;
    r.Info.VertexStart = vertexStart;
    r.Info.VertexCount = vertexCount;
    r.Info.VertexCapacity = vertexCount;
    r.Info.IndexStart = indexStart;
    r.Info.IndexCount = indexCount;
    r.Info.IndexCapacity = indexCount;
    r.Info.Flags = ESF_ENABLED;
    return r;
  }
  static const SBatchBufferConfig& exportConfig() {
    // A function-local static, so the returned reference stays valid for meshes built in any test.
    static const SBatchBufferConfig config(0, 1, false, nullptr);
    return config;
  }

  // Declared before the renderers, so it is destroyed after them.
  boost::intrusive_ptr<video::test::CRecordingDriver> mDriver;
  CMaterialRendererPtr mOpaqueRenderer;
  CMaterialRendererPtr mBlendedRenderer;
};

// ---- segments ----

TEST(BatchMeshSegment, DefaultSegmentHasNoBoxAndItsCopyOwnsAnEmptyPooledBox) {
  // The block count is shared by all segments in the process, so it is compared with a starting
  // value and not with zero.
  const s32 before = getSegmentBoxBlocksInUse();
  {
    SBatchMeshSegmentInternal segment;
    EXPECT_EQ(segment.getFlags(), 1);
    EXPECT_EQ(segment.getTag(), 0);
    EXPECT_EQ(segment.getTechnique(), 255);
    EXPECT_EQ(segment.getBoundingBox(), nullptr);
    EXPECT_EQ(segment.getReserved(), 0u);
    EXPECT_EQ(getSegmentBoxBlocksInUse(), before);

    // Copying a segment that has neither a box nor an owner still takes a block from the pool,
    // which the copy then owns.
    SBatchMeshSegmentInternal copy(segment);
    ASSERT_NE(copy.getBoundingBox(), nullptr);
    EXPECT_TRUE(copy.ownsBoundingBox());
    EXPECT_TRUE(copy.getBoundingBox()->isEmpty());
    // An empty box is inverted: its minimum is the largest float and its maximum the lowest.
    EXPECT_EQ(copy.getBoundingBox()->MinCorner.X, 3.4028235e38f);
    EXPECT_EQ(copy.getBoundingBox()->MaxCorner.X, -3.4028235e38f);
    EXPECT_EQ(getSegmentBoxBlocksInUse(), before + 1);
  }
  // Two segments were destroyed but one block comes back, because the default segment never held
  // one.
  EXPECT_EQ(getSegmentBoxBlocksInUse(), before);
}

TEST(BatchMeshSegment, StaticCopiesOwnTheirBoxesAndDynamicCopiesShareTheOwners) {
  const core::aabbox3df box = batchTestBox(1, 2, 3, 4, 5, 6);
  const s32 before = getSegmentBoxBlocksInUse();
  {
    // Allocated with new so that it can be destroyed before the others: a copy sharing its block
    // would then show up in the block count.
    auto* original = new SBatchMeshSegmentInternal(0, 4, 0, 6, 2);
    original->setBoundingBox(box);
    SBatchMeshSegmentInternal* copied = new SBatchMeshSegmentInternal(*original);
    // Starts without a box, so the assignment below has to take a block itself. That makes three
    // blocks in use: original, copied and assigned.
    SBatchMeshSegmentInternal assigned;
    assigned = *original;
    for (SBatchMeshSegmentInternal* copy : {copied, &assigned}) {
      EXPECT_NE(copy->getBoundingBox(), original->getBoundingBox());
      EXPECT_TRUE(batchSameBox(copy->getBoundingBox(), box));
      EXPECT_EQ(copy->getVertexEnd(), 4u);
      EXPECT_EQ(copy->getIndexEnd(), 6u);
    }
    EXPECT_EQ(getSegmentBoxBlocksInUse(), before + 3);
    delete original;
    delete copied;
    EXPECT_EQ(getSegmentBoxBlocksInUse(), before + 1) << "destroying two segments gives two blocks back";
  }
  EXPECT_EQ(getSegmentBoxBlocksInUse(), before);

  core::aabbox3df ownerBox = batchTestBox(-1, -1, -1, 1, 1, 1);
  auto owner = reinterpret_cast<CMeshBuffer*>(&ownerBox);  // only compared, never used
  SBatchMeshSegmentInternal dynamic;
  // With an owner the segment points at the owner's box instead of a pooled one. The box must
  // therefore outlive the segment and its copies; here it is declared before them.
  dynamic.setOwner(owner, &ownerBox);
  SBatchMeshSegmentInternal dynamicCopy(dynamic);
  EXPECT_EQ(dynamicCopy.getOwner(), owner);
  EXPECT_EQ(dynamicCopy.getBoundingBox(), &ownerBox);
  EXPECT_FALSE(dynamicCopy.ownsBoundingBox());
  // Neither the dynamic segment nor its copy takes a block, so the count is back at the start
  // value even while both are alive.
  EXPECT_EQ(getSegmentBoxBlocksInUse(), before);
}

TEST(BatchMeshSegment, AssignmentKeepsTheTargetsUserDataReservedWordAndTechnique) {
  // The arguments are vertex start, vertex end, index start, index end and technique, as the
  // getters below confirm: vertices [2, 5), indices [3, 9), technique 4.
  SBatchMeshSegmentInternal source(2, 5, 3, 9, 4);
  source.UserData0 = 11;
  source.UserData1 = 12;
  source.setFlags(ESF_ENABLED | ESF_GRID);
  source.setTag(7);
  // Each value differs from the source's, so it is visible which ones the assignment carries over
  // and which ones the target keeps.
  SBatchMeshSegmentInternal target(0, 1, 0, 3, 9);
  target.UserData0 = 21;
  target.UserData1 = 22;
  target = source;
  EXPECT_EQ(target.UserData0, 21u);
  EXPECT_EQ(target.UserData1, 22u);
  EXPECT_EQ(target.getTechnique(), 9);
  EXPECT_EQ(target.getReserved(), 0u);
  EXPECT_EQ(target.getVertexStart(), 2u);
  EXPECT_EQ(target.getVertexEnd(), 5u);
  EXPECT_EQ(target.getIndexStart(), 3u);
  EXPECT_EQ(target.getIndexEnd(), 9u);
  EXPECT_EQ(target.getFlags(), ESF_ENABLED | ESF_GRID);
  EXPECT_EQ(target.getTag(), 7);

  // Copy construction has no earlier state to keep, so the technique comes from the source too: 4,
  // where the assigned target kept 9.
  const SBatchMeshSegmentInternal constructed(source);
  EXPECT_EQ(constructed.UserData0, 11u) << "construction by copy takes them from the source";
  EXPECT_EQ(constructed.getTechnique(), 4);
}

TEST(BatchMeshSegment, EndsOutsideTheCapacityAreRefused) {
  AssertCapture asserts;
  // The constructor's ends also become the capacity limits: the vertex end may later move within
  // [10, 20] and the index end within [30, 60].
  SBatchMeshSegmentInternal segment(10, 20, 30, 60, 0);
  EXPECT_TRUE(segment.setVertexEnd(15));
  EXPECT_FALSE(segment.setVertexEnd(21));
  // An end below the start is refused as well as one past the capacity.
  EXPECT_FALSE(segment.setVertexEnd(9));
  // A refused call leaves the last accepted end in place: 15, not the constructor's 20.
  EXPECT_EQ(segment.getVertexEnd(), 15u);
  // An end equal to the start is accepted and leaves the segment with no indices.
  EXPECT_TRUE(segment.setIndexEnd(30));
  EXPECT_FALSE(segment.setIndexEnd(61));
  EXPECT_EQ(segment.getIndexEnd(), 30u);
  EXPECT_EQ(asserts.count("segment vertex end"), 2);
  EXPECT_EQ(asserts.count("segment index end 61 outside [30, 60]"), 1);
}

// ---- building batches ----

TEST_F(BatchMeshTest, OpaqueDescriptionsComeFirstByTheTwoEndedSwap) {
  struct Case {
    const char* name;
    std::string blending;  // one letter a description: B blends, O does not
    std::vector<u32> order;  // the descriptions' old positions in batch order
    u32 firstBlended;
  };
  // Trace of BOBOOB: the first B from the front (0) swaps with the last O from the back (4), then
  // 2 swaps with 3, and the two ends meet. The order is 4, 1, 3, 2, 0, 5, so the opaque
  // descriptions do not keep their relative order, while lists of one kind are left alone.
  const Case cases[] = {
      {"mixed", "BOBOOB", {4, 1, 3, 2, 0, 5}, 3},
      {"all blending", "BBB", {0, 1, 2}, 0},
      {"none blending", "OOO", {0, 1, 2}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SBatchDescription> descriptions(c.blending.size());
    // Holds the mesh buffers by their original position, so the batch order can be checked by
    // pointer after the build.
    std::vector<CMeshBufferPtr> buffers;
    for (size_t i = 0; i < c.blending.size(); ++i) {
      descriptions[i].Material = material(c.blending[i] == 'B');
      descriptions[i].MeshBuffer = new CMeshBuffer(positionStreams(rampPositions(3)), video::CPrimitiveStream());
      buffers.push_back(descriptions[i].MeshBuffer);
    }
    BatchMesh mesh;
    ASSERT_TRUE(mesh.buildBatches(descriptions, 0, mDriver.get(), exportConfig()));
    // The index is also the number of opaque batches: 0 when all blend, and the batch count, 3,
    // when none does.
    EXPECT_EQ(mesh.getFirstBlendedBatch(), c.firstBlended);
    ASSERT_EQ(mesh.getMeshBufferCount(), c.order.size());
    for (u32 b = 0; b < c.order.size(); ++b) EXPECT_EQ(mesh.getMeshBuffer(b), buffers[c.order[b]].get()) << b;
  }
}

TEST_F(BatchMeshTest, ADescriptionWithoutRecordsGivesAnEmptyBatchAndCopiesNothing) {
  std::vector<f32> xyz = rampPositions(3);
  CVertexStreamsPtr streams = positionStreams(xyz);
  std::vector<SBatchDescription> descriptions(1);
  descriptions[0].Material = material(false);
  descriptions[0].MeshBuffer = meshBuffer<u16>(streams, {0, 1, 2});
  CReversingSort sorting;
  BatchMesh mesh;
  // The sorting callback is passed although there is nothing to sort, to show that a description
  // without records never reaches it.
  ASSERT_TRUE(mesh.buildBatches(descriptions, 0, mDriver.get(), exportConfig(), &sorting));
  ASSERT_EQ(mesh.getBatchCount(), 1u);
  EXPECT_TRUE(mesh.getBatch(0).Segments.empty());
  EXPECT_EQ(mesh.getBatch(0).StaticSegmentCount, 0u);
  EXPECT_EQ(sorting.Resets, 0u) << "nothing is sorted";
  // Compares the whole position buffer byte for byte with the source array, so a write anywhere in
  // it would show.
  EXPECT_EQ(std::memcmp(streams->getPositionStream().Buffer->getData(), xyz.data(), xyz.size() * 4), 0);
  EXPECT_EQ(mesh.getTotalSegmentCount(), 0u);
  EXPECT_NE(mesh.getMaterialVertexAttributeMap(0), nullptr) << "a map is made for the material";
}

TEST_F(BatchMeshTest, RecordsWithBoxesKeepThemAndTheOthersGetTheirVertexRangesBox) {
  std::vector<SBatchDescription> descriptions(1);
  descriptions[0].Material = material(false);
  descriptions[0].MeshBuffer = meshBuffer<u16>(positionStreams(rampPositions(5)), {0, 1, 2, 3, 4, 3});
  // The ids run against the record order: id 1 has the first range and id 0 the second. The
  // lookups below go by id, not by position.
  descriptions[0].Segments = {record(1, 0, 3, 0, 3), record(0, 3, 2, 3, 3)};
  // The block comes from the segment pool and passes to the build with the record, so this test
  // does not free it.
  core::aabbox3df* given = allocateSegmentBox();
  *given = batchTestBox(-10, -20, -30, 10, 20, 30);
  descriptions[0].Segments[0].Info.BoundingBox = given;
  // Taken after the allocation above, so it already includes the record's own block.
  const s32 before = getSegmentBoxBlocksInUse();

  BatchMesh mesh;
  ASSERT_TRUE(mesh.buildBatches(descriptions, 2, mDriver.get(), exportConfig()));
  SSegmentInfo info;
  ASSERT_TRUE(mesh.getSegmentInfo(1, info));
  EXPECT_TRUE(batchSameBox(info.BoundingBox, batchTestBox(-10, -20, -30, 10, 20, 30)));
  ASSERT_TRUE(mesh.getSegmentInfo(0, info));
  // Id 0 came without a box, so it is computed from its vertex range [3, 5): vertex 3 is (3, 6, 9)
  // and vertex 4 is (4, 8, 12).
  EXPECT_TRUE(batchSameBox(info.BoundingBox, batchTestBox(3, 6, 9, 4, 8, 12))) << "vertices 3 and 4";
  EXPECT_EQ(info.VertexStart, 3u);
  EXPECT_EQ(info.VertexCount, 2u);
  // The two segments own one block each. The start value included the record's block, so a total
  // of one more means that block was returned.
  EXPECT_EQ(getSegmentBoxBlocksInUse(), before + 1) << "one block a segment: the records gave theirs back";
  // The mesh box joins the segments' boxes; the given one already encloses (3, 6, 9) to (4, 8,
  // 12).
  EXPECT_EQ(mesh.getBoundingBox(), batchTestBox(-10, -20, -30, 10, 20, 30));
  EXPECT_EQ(mesh.getBatch(0).StaticSegmentCount, 2u);
}

TEST_F(BatchMeshTest, StreamsSharingABufferWithDifferentStridesAreReportedAndCountedOnce) {
  std::vector<f32> floats(48, 0.f);
  IBufferPtr shared = buffer(video::EBK_VERTEX_DATA, floats.data(), u32(floats.size() * 4));
  CVertexStreamsPtr streams = CVertexStreams::createFromMask(1u | (1u << video::EVA_NORMAL));
  // Both streams read the same buffer, but positions step by 24 bytes and normals by 12. One
  // stride is reported for each buffer, so the two cannot both be represented.
  video::SVertexStream position{.Buffer = shared, .Offset = 0, .ValueType = video::EVAVT_FLOAT, .ArraySize = 3,
                                .Stride = 24};
  video::SVertexStream normal{.Buffer = shared, .Offset = 12, .ValueType = video::EVAVT_FLOAT, .ArraySize = 3,
                              .Stride = 12};
  streams->setStream(0, position);
  streams->setStream(1, normal);
  AssertCapture asserts;
  video::IBuffer* buffers[30];
  u16 strides[30];
  // The second stream finds its buffer already in the list, so the count stays at 1.
  EXPECT_EQ(BatchMesh::collectVertexBuffers(*streams, buffers, strides, 30), 1);
  EXPECT_EQ(buffers[0], shared.get());
  // The stride of the first stream that uses the buffer is the one kept.
  EXPECT_EQ(strides[0], 24);
  // The assertion is matched by the text of its condition, so rewording that condition in the mesh
  // code means changing this string too.
  EXPECT_EQ(asserts.count("buffer != buffers[bufferId] || buffersStrides == NULL || buffersStrides[bufferId] == "
                          "streams->getStream(streamId).getStride()"),
            1);
}

TEST_F(BatchMeshTest, OnlyTheFirstBuffersUpToTheMaximumAreCollected) {
  // A stream set has at most one stream an attribute: 30 distinct buffers.
  CVertexStreamsPtr streams = CVertexStreams::createFromMask(0x3FFFFFFFu);
  // The mask has its low 30 bits set, and each bit gives one stream.
  ASSERT_EQ(streams->getStreamCount(), 30);
  std::vector<IBufferPtr> owned;
  const f32 zero[3] = {};
  for (u32 s = 0; s < 30; ++s) {
    // A new buffer for each stream, so no two entries can be merged and the count depends on the
    // maximum alone.
    owned.push_back(buffer(video::EBK_VERTEX_DATA, zero, 12));
    video::SVertexStream stream{.Buffer = owned.back(), .ValueType = video::EVAVT_FLOAT, .ArraySize = 3, .Stride = 12};
    streams->setStream(s, stream);
  }
  video::IBuffer* buffers[30];
  // Covers a maximum equal to the number of buffers, one below it and one far below it. None may
  // exceed 30, the size of the output array.
  for (u32 maximum : {30u, 29u, 4u}) {
    // The strides array is optional: with a null one just the buffers are collected.
    ASSERT_EQ(BatchMesh::collectVertexBuffers(*streams, buffers, nullptr, maximum), maximum);
    for (u32 b = 0; b < maximum; ++b) EXPECT_EQ(buffers[b], owned[b].get()) << "buffer " << b;
  }
}

TEST_F(BatchMeshTest, ASortingCallbackMovesVertexAndIndexDataAndOffsetsTheIndices) {
  // Three pieces: 2, 3 and 1 vertices, each with one triangle of its own.
  std::vector<SBatchDescription> descriptions(1);
  descriptions[0].Material = material(false);
  CVertexStreamsPtr streams = positionStreams(rampPositions(6));
  // Each piece refers to its own vertices only: 0 1 0, then 2 3 4, then 5 5 5. The shift of each
  // triangle can therefore be checked by itself.
  descriptions[0].MeshBuffer = meshBuffer<u16>(streams, {0, 1, 0, 2, 3, 4, 5, 5, 5});
  descriptions[0].Segments = {record(10, 0, 2, 0, 3), record(11, 2, 3, 3, 3), record(12, 5, 1, 6, 3)};
  CReversingSort sorting;
  BatchMesh mesh;
  // The segment count is 13 because the ids go up to 12, although just three records exist.
  ASSERT_TRUE(mesh.buildBatches(descriptions, 13, mDriver.get(), exportConfig(), &sorting));
  // Static and dynamic segments are sorted as separate parts, and a part without segments does not
  // call the callback.
  EXPECT_EQ(sorting.Resets, 1u) << "only the static part has segments";

  const f32* positions = static_cast<const f32*>(streams->getPositionStream().Buffer->getData());
  // Reversed, the pieces follow as vertex 5, then 2 to 4, then 0 and 1.
  const f32 expectedX[6] = {5, 2, 3, 4, 0, 1};
  for (u32 v = 0; v < 6; ++v) EXPECT_EQ(positions[v * 3], expectedX[v]) << "vertex " << v;
  const u16* indices =
      static_cast<const u16*>(descriptions[0].MeshBuffer->getPrimitiveStream().getIndexBuffer()->getData());
  // Each index moves by its piece's new vertex start minus the old one. The last piece goes from 5
  // to 0, so 5 5 5 becomes 0 0 0; the middle one from 2 to 1, giving 1 2 3; the first from 0 to 4,
  // giving 4 5 4.
  const u16 expectedIndices[9] = {0, 0, 0, 1, 2, 3, 4, 5, 4};
  for (u32 i = 0; i < 9; ++i) EXPECT_EQ(indices[i], expectedIndices[i]) << "index " << i;

  // Each entry holds the batch and the position within it. After the reversal id 10 sits at
  // position 2, id 11 at 1 and id 12 at 0.
  const std::pair<u32, u32> expectedTable[3] = {{0, 2}, {0, 1}, {0, 0}};
  for (u32 id = 10; id < 13; ++id) EXPECT_EQ(mesh.getSegmentTable()[id], expectedTable[id - 10]) << "id " << id;
  EXPECT_EQ(mesh.getBatchSegment(0, 0).getVertexStart(), 0u);
  EXPECT_EQ(mesh.getBatchSegment(0, 0).getVertexEnd(), 1u);
  EXPECT_EQ(mesh.getBatchSegment(0, 2).getIndexStart(), 6u);
  EXPECT_EQ(descriptions[0].Segments[0].Id, 12u) << "the records are reordered in place";
  // The record's range follows the moved data: the piece that began at vertex 5 now begins at 0.
  EXPECT_EQ(descriptions[0].Segments[0].Info.VertexStart, 0u);
}

TEST_F(BatchMeshTest, SortingWithoutClientDataKeepsTheOrderAndSaysSo) {
  std::vector<SBatchDescription> descriptions(1);
  descriptions[0].Material = material(false);
  // The vertex buffer has no client data and the primitives use no index buffer, so the build has
  // no bytes it could rearrange.
  descriptions[0].MeshBuffer =
      new CMeshBuffer(positionStreams(rampPositions(4), false), video::CPrimitiveStream(0, 4, video::EPT_TRIANGLES));
  descriptions[0].Segments = {record(0, 0, 2, 0, 0), record(1, 2, 2, 0, 0)};
  // Each record brings a box, since none can be computed from vertices that cannot be read.
  for (SSegmentRecord& r : descriptions[0].Segments) r.Info.BoundingBox = allocateSegmentBox();
  CReversingSort sorting;
  LogCapture log;
  AssertCapture asserts;
  BatchMesh mesh;
  // Failing to sort is not fatal: the build succeeds with the segments in the given order.
  ASSERT_TRUE(mesh.buildBatches(descriptions, 2, mDriver.get(), exportConfig(), &sorting));
  EXPECT_EQ(mesh.getSegmentTable()[0], (std::pair<u32, u32>(0, 0)));
  EXPECT_EQ(mesh.getSegmentTable()[1], (std::pair<u32, u32>(0, 1)));
  EXPECT_EQ(log.count("Batch mesh: segment 0: the buffers keep no client data; the segments keep their order",
                      ELL_ERROR),
            1);
  EXPECT_EQ(asserts.count("Client data are needed but not available."), 1);
}

TEST_F(BatchMeshTest, BadDescriptionsAreRefusedWithALineNamingTheSegment) {
  struct Case {
    const char* name;
    SSegmentRecord bad;
    video::E_INDEX_TYPE indexType;
    const char* line;
  };
  // Each record breaks one limit of a mesh with 2 segment ids, 4 vertices and 6 indices: id 9 is
  // past 2, vertices 2 + 5 = 7 pass 4, and indices 4 + 6 = 10 pass 6. The last one has valid
  // ranges and fails on its index type.
  const Case cases[] = {
      {"id past the count", record(9, 0, 3, 0, 3), video::EIT_16BIT, "Batch mesh: segment 9: id past the segment count 2"},
      {"vertices past the buffer", record(1, 2, 5, 0, 3), video::EIT_16BIT,
       "Batch mesh: segment 1: vertex range [2, 7) passes its buffers"},
      {"indices past the buffer", record(1, 0, 3, 4, 6), video::EIT_16BIT,
       "Batch mesh: segment 1: index range [4, 10) passes its buffer of 6 indices"},
      {"index type outside 0-2", record(1, 0, 3, 0, 3), static_cast<video::E_INDEX_TYPE>(7),
       "Batch mesh: segment 1: index type 7 is not 0, 1 or 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CVertexStreamsPtr streams = positionStreams(rampPositions(4));
    const std::vector<u16> indices = {0, 1, 2, 1, 2, 3};
    IBufferPtr indexBuffer = buffer(video::EBK_INDEX_DATA, indices.data(), 12);
    std::vector<SBatchDescription> descriptions(1);
    descriptions[0].Material = material(false);
    descriptions[0].MeshBuffer = new CMeshBuffer(
        streams, video::CPrimitiveStream(indexBuffer, 0, 6, 0, 4, c.indexType, video::EPT_TRIANGLES));
    descriptions[0].Segments = {c.bad};
    // Made anew for each case, so the count below concerns this case's line alone.
    LogCapture log;
    BatchMesh mesh;
    EXPECT_FALSE(mesh.buildBatches(descriptions, 2, mDriver.get(), exportConfig()));
    EXPECT_EQ(log.count(c.line, ELL_ERROR), 1);
    EXPECT_EQ(mesh.getBatchCount(), 0u) << "nothing is built";
    // A refused build also leaves the index data as it was.
    EXPECT_EQ(std::memcmp(indexBuffer->getData(), indices.data(), 12), 0);
  }
}

TEST_F(BatchMeshTest, ADynamicSegmentSharesItsOwnersBoxWithoutASegmentLink) {
  std::vector<SBatchDescription> descriptions(1);
  descriptions[0].Material = material(false);
  descriptions[0].MeshBuffer = meshBuffer<u16>(positionStreams(rampPositions(3)), {0, 1, 2});
  descriptions[0].Segments = {record(0, 0, 3, 0, 3)};
  CMeshBufferPtr owner = new CMeshBuffer();
  // The segment will hold this box's address, so it is declared before the mesh and outlives it.
  core::aabbox3df ownerBox = batchTestBox(0, 0, 0, 50, 50, 50);
  // Setting an owner is what makes the segment dynamic; it then no longer counts as static.
  descriptions[0].Segments[0].Info.Owner = owner.get();
  descriptions[0].Segments[0].Info.BoundingBox = &ownerBox;
  AssertCapture asserts;
  BatchMesh mesh;
  ASSERT_TRUE(mesh.buildBatches(descriptions, 1, mDriver.get(), exportConfig()));
  EXPECT_EQ(mesh.getBatch(0).StaticSegmentCount, 0u);
  EXPECT_TRUE(mesh.getBatch(0).hasDynamicSegments());
  // Compares addresses: the segment refers to the owner's box itself and not to an equal copy.
  EXPECT_EQ(mesh.getSegment(0)->getBoundingBox(), &ownerBox);
  EXPECT_EQ(owner->getAttachment(), nullptr) << "no driver makes a segment link";
  // The configuration asks for static buffers, which a dynamic segment contradicts. That is
  // asserted once, and the build still succeeds.
  EXPECT_EQ(asserts.count("There are some dynamic segments but the buffer usage is EBU_STATIC."), 1);
  EXPECT_EQ(mesh.getBoundingBox(), ownerBox);
}

// ---- making indices local to the segments ----

TEST_F(BatchMeshTest, RebasingMakesEverySegmentCountFromItsLowestReferencedVertex) {
  struct Case {
    const char* name;
    bool source32;
    u32 target;
    video::E_INDEX_TYPE expectedType;
  };
  // The target 1 stands for 16-bit indices and 2 for 32-bit ones.
  const Case cases[] = {
      {"32 to 16", true, 1, video::EIT_16BIT},
      {"16 to 16 in place", false, 1, video::EIT_16BIT},
      {"16 to 32", false, 2, video::EIT_32BIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Segment 0 does not reference its first vertex; segment 1 spreads over
    // 65535, the most 16 bits hold.
    const std::vector<u32> indices = {1, 2, 3, 3, 2, 1, 5, 65540, 6};
    std::vector<SBatchDescription> descriptions(1);
    descriptions[0].Material = material(false);
    CVertexStreamsPtr streams = positionStreams(rampPositions(65541));
    // The 16-bit source cannot hold 65540, so it uses 65535 there, which becomes 65530 after the
    // rebase.
    descriptions[0].MeshBuffer =
        c.source32 ? meshBuffer<u32>(streams, indices)
                   : meshBuffer<u16>(streams, std::vector<u16>{1, 2, 3, 3, 2, 1, 5, 65535, 6});
    // Segment 1's vertices start at 4 but its lowest index is 5. The expected values count from 5,
    // so the rebase goes by the indices and not by the record's vertex start.
    descriptions[0].Segments = {record(0, 0, 4, 0, 6), record(1, 4, 65537, 6, 3)};
    BatchMesh mesh;
    ASSERT_TRUE(mesh.buildBatches(descriptions, 2, mDriver.get(), exportConfig()));
    ASSERT_TRUE(mesh.rebaseSegmentIndices(c.target));

    const video::CPrimitiveStream& primitives = mesh.getMeshBuffer(0)->getPrimitiveStream();
    EXPECT_EQ(primitives.getIndexType(), c.expectedType);
    EXPECT_EQ(primitives.getIndexCount(), 9u);
    const u32 size = c.expectedType == video::EIT_16BIT ? 2 : 4;
    ASSERT_EQ(primitives.getIndexBuffer()->getSize(), 9 * size) << "32-bit data gives 16-bit data of half the size";
    const u32 last = c.source32 ? 65535 : 65530;
    const std::vector<u32> expected = {0, 1, 2, 2, 1, 0, 0, last, 1};
    const u8* data = static_cast<const u8*>(primitives.getIndexBuffer()->getData());
    // Reads through the batch's index type, so one loop checks both widths.
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(readBatchIndex(data, c.expectedType, i), expected[i]) << "index " << i;
  }
}

TEST_F(BatchMeshTest, ASegmentSpreadingPastTheOutputWidthFailsTheRebaseNamingIt) {
  // The second triangle runs from 0 to 65536, a spread of 65536 and one more than 16 bits hold.
  const std::vector<u32> indices = {0, 1, 2, 0, 65536, 2};
  std::vector<SBatchDescription> descriptions(1);
  descriptions[0].Material = material(false);
  descriptions[0].MeshBuffer = meshBuffer<u32>(positionStreams(rampPositions(65537)), indices);
  // The ids differ from the positions, so the logged line must name the id: 3 is the second
  // record. Its vertex range begins at 3, but the spread is measured from its lowest index, 0.
  descriptions[0].Segments = {record(4, 0, 3, 0, 3), record(3, 3, 65534, 3, 3)};
  BatchMesh mesh;
  ASSERT_TRUE(mesh.buildBatches(descriptions, 5, mDriver.get(), exportConfig()));
  LogCapture log;
  EXPECT_FALSE(mesh.rebaseSegmentIndices(1));
  EXPECT_EQ(log.count("Batch mesh: segment 3: its indices spread over 65536, more than 16-bit indices hold", ELL_ERROR),
            1);
  const video::CPrimitiveStream& primitives = mesh.getMeshBuffer(0)->getPrimitiveStream();
  EXPECT_EQ(primitives.getIndexType(), video::EIT_32BIT) << "the batch is left as it was";
  // Segment 0 alone would have fitted, yet none of the 24 bytes has changed: a failure in one
  // segment leaves the whole batch alone.
  EXPECT_EQ(std::memcmp(primitives.getIndexBuffer()->getData(), indices.data(), 24), 0);
  EXPECT_TRUE(mesh.rebaseSegmentIndices(2)) << "32 bits hold it";
}

// ---- the mesh's own operations ----

TEST_F(BatchMeshTest, SetMaterialPastTheBatchesChangesNothing) {
  std::vector<SBatchDescription> descriptions(2);
  for (SBatchDescription& d : descriptions) {
    d.Material = material(false);
    d.MeshBuffer = meshBuffer<u16>(positionStreams(rampPositions(3)), {0, 1, 2});
  }
  BatchMesh mesh;
  ASSERT_TRUE(mesh.buildBatches(descriptions, 0, mDriver.get(), exportConfig()));
  const CMaterialPtr other = material(true);
  const video::CMaterialVertexAttributeMapPtr otherMap = video::CMaterialVertexAttributeMap::create(mBlendedRenderer);
  // The first index past the end, the next one and the largest u32.
  for (u32 index : {2u, 3u, 0xFFFFFFFFu}) {
    mesh.setMaterial(index, other, otherMap);
    // Both descriptions are opaque, so the batches keep their order and can be compared by the
    // same index.
    EXPECT_EQ(mesh.getMaterial(0), descriptions[0].Material);
    EXPECT_EQ(mesh.getMaterial(1), descriptions[1].Material);
  }
  mesh.setMaterial(1, other, otherMap);
  EXPECT_EQ(mesh.getMaterial(1), other);
  EXPECT_EQ(mesh.getMaterialVertexAttributeMap(1), otherMap);
}

TEST_F(BatchMeshTest, VertexRangesAreReportedIn16Bits) {
  std::vector<SBatchDescription> descriptions(1);
  descriptions[0].Material = material(false);
  // The second segment starts at vertex 65540, beyond what a u16 can express.
  descriptions[0].MeshBuffer = meshBuffer<u32>(positionStreams(rampPositions(65543)), {0, 1, 2, 65540, 65541, 65542});
  descriptions[0].Segments = {record(0, 0, 65540, 0, 3), record(1, 65540, 3, 3, 3)};
  BatchMesh mesh;
  ASSERT_TRUE(mesh.buildBatches(descriptions, 2, mDriver.get(), exportConfig()));
  u16 start = 0, end = 0;
  ASSERT_TRUE(mesh.getVertexRange(1, start, end));
  // The value is reduced modulo 65536: start 65540 is reported as 4 and end 65543 as 7. For the
  // same reason the capacity end of segment 0, 65540, reads as 4 below.
  EXPECT_EQ(start, 4);
  EXPECT_EQ(end, 7);
  ASSERT_TRUE(mesh.getVertexCapacityRange(0, start, end));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 4);
  // Index ranges are reported in 32 bits, so they are not reduced in this way.
  u32 first = 0, last = 0;
  ASSERT_TRUE(mesh.getIndexRange(1, first, last));
  EXPECT_EQ(first, 3u);
  EXPECT_EQ(last, 6u);
}

TEST_F(BatchMeshTest, AGivenBoxHoldsUntilTheBoxesAreOutOfDate) {
  std::vector<SBatchDescription> descriptions(1);
  descriptions[0].Material = material(false);
  descriptions[0].MeshBuffer = meshBuffer<u16>(positionStreams(rampPositions(3)), {0, 1, 2});
  descriptions[0].Segments = {record(0, 0, 3, 0, 3)};
  BatchMesh mesh;
  ASSERT_TRUE(mesh.buildBatches(descriptions, 1, mDriver.get(), exportConfig()));
  // The box of ramp vertices 0 to 2, which the mesh works out from its segment.
  const core::aabbox3df computed = batchTestBox(0, 0, 0, 2, 4, 6);
  EXPECT_EQ(mesh.getBoundingBox(), computed);

  const core::aabbox3df given = batchTestBox(-5, -5, -5, 5, 5, 5);
  mesh.setBoundingBox(given);
  bumpGlobalChangeCounter();
  EXPECT_EQ(mesh.getBoundingBox(), given) << "nothing moves in a mesh without moving segments";
  // From here on a change of the global counter puts the box out of date; without moving segments
  // the mesh ignores the counter.
  mesh.setMovingSegmentCount(1);
  // Given again so that the box is recorded against the present counter value, which has changed
  // since the first call.
  mesh.setBoundingBox(given);
  EXPECT_EQ(mesh.getBoundingBox(), given) << "the counter has not changed since the box was given";
  bumpGlobalChangeCounter();
  // The given box is dropped and the one computed from the segments returns.
  EXPECT_EQ(mesh.getBoundingBox(), computed);
}

TEST_F(BatchMeshTest, AStaticBoxFarAlongXIsKeptAndLoggedOnce) {
  std::vector<SBatchDescription> descriptions(1);
  descriptions[0].Material = material(false);
  descriptions[0].MeshBuffer =
      meshBuffer<u16>(positionStreams({0, 0, 0, 2000000.f, 1, 1, 3000000.f, 2, 2}), {0, 1, 2});
  descriptions[0].Segments = {record(0, 0, 3, 0, 3)};
  // Capturing starts before the build, so a warning logged by the build itself is counted too.
  LogCapture log;
  BatchMesh mesh;
  ASSERT_TRUE(mesh.buildBatches(descriptions, 1, mDriver.get(), exportConfig()));
  EXPECT_EQ(mesh.getBoundingBox().MaxCorner.X, 3000000.f);
  // Computes the same far box a second time; the count below shows that the warning is not
  // repeated.
  mesh.computeStaticSegmentBoxes();
  EXPECT_EQ(mesh.getBoundingBox().MaxCorner.X, 3000000.f);
  EXPECT_EQ(log.count("Batch mesh: the static box reaches X = 3e+06, beyond 1e+06", ELL_WARNING), 1);
}

TEST_F(BatchMeshTest, UpdateSegmentRewritesTheSegmentOnlyWhenAsked) {
  // The batch: two segments of three vertices; segment 1 is rewritten from
  // a source of two vertices and no triangle.
  std::vector<SBatchDescription> descriptions(1);
  descriptions[0].Material = material(false);
  CVertexStreamsPtr streams = positionStreams(rampPositions(6));
  descriptions[0].MeshBuffer = meshBuffer<u16>(streams, {0, 1, 2, 3, 4, 5});
  descriptions[0].Segments = {record(0, 0, 3, 0, 3), record(1, 3, 3, 3, 3)};
  BatchMesh mesh;
  ASSERT_TRUE(mesh.buildBatches(descriptions, 2, mDriver.get(), exportConfig()));
  CMeshBufferPtr source =
      new CMeshBuffer(positionStreams({100, 200, 300, 400, 500, 600}), video::CPrimitiveStream(0, 2, video::EPT_TRIANGLES));
  const CMaterialPtr sourceMaterial = material(false);
  // The map is made from the source's own streams, whose layout the copy into the batch has to
  // read.
  const video::CMaterialVertexAttributeMapPtr sourceMap =
      video::CMaterialVertexAttributeMap::create(mOpaqueRenderer, *source->getVertexStreams());
  // Points into the batch buffer's client data and is read again after each update, so it relies
  // on updates writing in place.
  const f32* positions = static_cast<const f32*>(streams->getPositionStream().Buffer->getData());

  // With both flags false nothing is copied and the call returns false.
  EXPECT_FALSE(mesh.updateSegment(1, source, false, false, sourceMaterial, sourceMap, mDriver.get()));
  // Three floats make a vertex, so element 9 is the X of vertex 3, the segment's first.
  EXPECT_EQ(positions[9], 3.f);
  EXPECT_EQ(mesh.getSegment(1)->getVertexEnd(), 6u);

  ASSERT_TRUE(mesh.updateSegment(1, source, true, false, sourceMaterial, sourceMap, mDriver.get()));
  EXPECT_EQ(positions[9], 100.f) << "the source's first vertex lands at the segment's vertex start";
  EXPECT_EQ(positions[12], 400.f);
  EXPECT_EQ(positions[15], 5.f) << "past the source's vertices nothing changes";
  EXPECT_EQ(positions[0], 0.f) << "the other segment keeps its vertices";
  EXPECT_EQ(mesh.getSegment(1)->getVertexStart(), 3u);
  // Start 3 plus the source's two vertices. The capacity still reaches 6, so a later update may
  // use the third vertex again.
  EXPECT_EQ(mesh.getSegment(1)->getVertexEnd(), 5u);
  EXPECT_EQ(mesh.getSegment(1)->getIndexEnd(), 6u) << "without the indices flag the index end stays";

  // With the indices: the source's triangle lands at the segment's first
  // triangle, its indices counted from the segment's first vertex.
  const std::vector<u16> sourceIndices = {1, 0, 1};
  CMeshBufferPtr withTriangle = meshBuffer<u16>(positionStreams({7, 8, 9, 10, 11, 12}), sourceIndices);
  ASSERT_TRUE(mesh.updateSegment(1, withTriangle, true, true, sourceMaterial, sourceMap, mDriver.get()));
  const u16* indices =
      static_cast<const u16*>(mesh.getMeshBuffer(0)->getPrimitiveStream().getIndexBuffer()->getData());
  EXPECT_EQ(indices[0], 0u) << "the other segment keeps its indices";
  EXPECT_EQ(indices[3], 4u);
  EXPECT_EQ(indices[4], 3u);
  EXPECT_EQ(indices[5], 4u);
  EXPECT_EQ(positions[9], 7.f);
  EXPECT_EQ(mesh.getSegment(1)->getVertexEnd(), 5u);
  EXPECT_EQ(mesh.getSegment(1)->getIndexEnd(), 6u) << "index start 3 plus one triangle";
}

// Calls through each interface reach the batch mesh's own answers.
TEST_F(BatchMeshTest, EachInterfaceReachesTheBatchMesh) {
  std::vector<SBatchDescription> descriptions(1);
  descriptions[0].Material = material(false);
  descriptions[0].MeshBuffer = meshBuffer<u16>(positionStreams(rampPositions(3)), {0, 1, 2});
  descriptions[0].Segments = {record(0, 0, 3, 0, 3)};
  descriptions[0].Segments[0].Info.Tag = 9;
  descriptions[0].Segments[0].Info.Flags = ESF_ENABLED | ESF_GRID;
  // Held by a counted reference and reached below through base-class references, which must not
  // outlive it.
  boost::intrusive_ptr<BatchMesh> mesh = new BatchMesh;
  ISegmentedMesh& segmented = *mesh;
  ASSERT_TRUE(segmented.buildBatches(descriptions, 1, mDriver.get(), exportConfig()));

  IMesh& asMesh = *mesh;
  EXPECT_EQ(asMesh.getMeshBufferCount(), 1u);
  EXPECT_EQ(asMesh.getMeshBuffer(0), descriptions[0].MeshBuffer.get());
  EXPECT_EQ(asMesh.getBoundingBox(), batchTestBox(0, 0, 0, 2, 4, 6));
  EXPECT_EQ(asMesh.cloneMesh(), nullptr) << "not implemented: an empty reference";

  EXPECT_EQ(segmented.getSegmentCount(0), 1u);
  SSegmentInfo info;
  ASSERT_TRUE(segmented.getSegmentInfo(0, info));
  EXPECT_EQ(info.Tag, 9);
  EXPECT_EQ(info.Flags, ESF_ENABLED | ESF_GRID);
  EXPECT_EQ(info.IndexCount, 3u);
  EXPECT_EQ(info.VertexCapacity, 3u);
  EXPECT_TRUE(segmented.isSegmentReady(0));
  EXPECT_EQ(segmented.getSegmentMeshBuffer(0), descriptions[0].MeshBuffer.get());
  CMeshBufferPtr out;
  // The second overload hands back a counted reference, where the one above returns a pointer.
  segmented.getSegmentMeshBuffer(0, out);
  EXPECT_EQ(out, descriptions[0].MeshBuffer);
  EXPECT_TRUE(segmented.setSegmentEnabled(0, false));
  EXPECT_FALSE(mesh->getSegment(0)->isEnabled());
  EXPECT_EQ(segmented.getSegmentExtraData(0), 0u);
  EXPECT_EQ(segmented.getSegmentBatch(0), 0u);
  segmented.clearSegmentInfo(info);
  EXPECT_EQ(info.IndexCount, 0u);
  EXPECT_EQ(info.Tag, 0);
  // The cast to ISegment matters because a base subobject may have a different address from the
  // full segment, and the two sides are compared as pointers.
  EXPECT_EQ(segmented.getSegment(0), static_cast<const ISegment*>(&mesh->getBatchSegment(0, 0)));
  EXPECT_EQ(segmented.getTotalSegmentCount(), 1u);

  ISegmentedMeshV1& v1 = *mesh;
  // Preset to 9, a value neither result should have, so outputs left unwritten would be noticed.
  u32 first = 9, end = 9;
  ASSERT_TRUE(v1.getIndexCapacityRange(0, first, end));
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(end, 3u);
  // The reserved range operations report success for these arguments.
  EXPECT_TRUE(v1.reservedRangeOperation0(0, 1, 2));
  EXPECT_TRUE(v1.reservedRangeOperation1(0, 1));
  EXPECT_TRUE(v1.reservedRangeOperation2(0, 1, 2));
  EXPECT_TRUE(v1.reservedRangeOperation3(0, 1));

  // The four reserved queries do not answer alike: the first returns true and the other three
  // false.
  EXPECT_TRUE(mesh->reservedQuery0(0));
  EXPECT_FALSE(mesh->reservedQuery1(0));
  EXPECT_FALSE(mesh->reservedQuery2(0));
  EXPECT_FALSE(mesh->reservedQuery3(0));
  // The two ends delimit the batch's segments as a half-open range, so their difference is the
  // segment count.
  EXPECT_EQ(mesh->segmentsEnd(0) - mesh->segmentsBegin(0), 1);
}

}  // namespace
}  // namespace orvane::scene::test
