// The batch compiler driver: every draw of a compiled scene becomes one
// segment of the current batch.
#include "orvane/scene/CBatchCompilerDriver.h"

#include <cstring>

#include "orvane/core/profilerCategories.h"
#include "orvane/os.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/scene/SDrawCompiler.h"
#include "orvane/video/CMaterial.h"
#include "tbx/core/assert.h"
#include "tbx/debugger/profiler.h"

namespace orvane::scene {

namespace {

// Primitives of a type drawn from n indices.
u32 batchCompilerPrimitiveCount(u32 type, u32 n) {
  // The n > 1 and n > 2 guards keep the unsigned subtraction from wrapping on short input. A
  // triangle strip of 6 indices gives 4 primitives and one of 2 gives 0; leftover indices of a
  // list are dropped, so 8 indices of EPT_TRIANGLES give 2.
  switch (type) {
    case video::EPT_POINTS: return n;
    case video::EPT_LINE_STRIP: return n > 1 ? n - 1 : 0;
    case video::EPT_LINE_LOOP: return n;
    case video::EPT_LINES: return n / 2;
    case video::EPT_TRIANGLE_STRIP:
    case video::EPT_TRIANGLE_FAN: return n > 2 ? n - 2 : 0;
    case video::EPT_TRIANGLES: return n / 3;
    case video::EPT_QUAD_STRIP: return n > 2 ? (n - 2) / 2 : 0;
    case video::EPT_QUADS: return n / 4;
    default: return 0;
  }
}

// A null node and a null name both become the empty string, so the result can go straight to a %s
// format and to the profiler.
const char* batchCompilerNodeName(const ISceneNode* node) {
  const char* name = node ? node->getName() : nullptr;
  return name ? name : "";
}

}  // namespace

// The batch is allocated once here and reused for the driver's whole life: flushBatch resets it
// after each batch instead of creating another.
CBatchCompilerDriver::CBatchCompilerDriver(u32 batchVertexCapacity, u32 batchIndexCapacity,
                                           const video::IVideoDriverPtr& realDriver, CSceneManager* sceneManager,
                                           video::E_INDEX_TYPE indexType)
    : CProxyVideoDriver(realDriver),
      mBatchVertexCapacity(batchVertexCapacity),
      mBatchIndexCapacity(batchIndexCapacity),
      mSceneManager(sceneManager) {
  setOption(video::EVDO_BATCHING, true);
  // 255 is the table entry for an attribute without a stream. appendSegment writes the same value
  // when a batching object supplies no attribute map.
  std::memset(mBatchStreamTable, 255, sizeof mBatchStreamTable);
  std::memset(mDrawStreamTable, 255, sizeof mDrawStreamTable);
  // Usage 4 and every attribute: the batching object lays its format out.
  // The capacities are sized for the largest batch, of which most compiles
  // fill a little: the buffers are zeroed only as far as segments reach.
  mBatch = new video::CBatchMeshBuffer(mBatchVertexCapacity, mBatchIndexCapacity, this, 4, 0xFFFFFFFFu,
                                       indexType, video::EBatchHostFill::OnDemand);
  // The same context object goes to the start and end callbacks, so the driver has to be in it
  // before the first segment arrives.
  mBatchContext.Driver = this;
}

// This destructor does not flush. Segments of a batch that is still open reach onEndOfBatch only
// if flushBatch(true) ran before.
CBatchCompilerDriver::~CBatchCompilerDriver() {
  mSegmentInfo = SSegmentCompileInfo();
  mBatchContext = SBatchContext();
}

// The immediate path: the node and its render argument are taken from whatever the scene manager
// is rendering at this moment. Without a scene manager the segment gets a null node and argument
// 0. The attribute map passed in is ignored, since appendSegment asks getBatchAttributeMap for it.
void CBatchCompilerDriver::drawPrimitivesImpl(const video::CVertexStreams* vertexStreams,
                                              const video::CPrimitiveStream& primitives, u32,
                                              const video::CMaterialVertexAttributeMap*, IMeshBufferAttachment**,
                                              IReferenceCounted* source) {
  u32 renderArgument = 0;
  ISceneNode* node = mSceneManager ? mSceneManager->getCurrentRenderedNode(&renderArgument) : nullptr;
  appendSegment(node, renderArgument, vertexStreams, primitives, source);
}

// The recorded path takes the node and argument from the record, so it does not depend on what the
// scene manager is rendering. Only raw pointers are passed on, so the record has to outlive the
// call.
void CBatchCompilerDriver::drawRecorded(const SDrawInfo& draw) {
  appendSegment(draw.Node, draw.RenderArgument, draw.VertexStreams.get(), draw.Primitives, draw.Source.get());
}

// A refusal costs just this one draw: it is counted and logged, and the caller returns without
// growing the batch, so the compile goes on with the next draw.
void CBatchCompilerDriver::refuseSegment(ISceneNode* node, const char* reason) {
  ++mRefusedSegments;
  os::logf(ELL_ERROR, "batch compiler: a draw of node \"%s\" is left out of the batches: %s.",
           batchCompilerNodeName(node), reason);
}

// Both draw paths end here. The order matters: reject what can never be batched, switch the vertex
// format, make room, announce a new batch, append, and only then grow the used ranges and report
// the segment. The batch key, both materials and the technique are driver state and must be set
// before the draw.
void CBatchCompilerDriver::appendSegment(ISceneNode* node, u32 renderArgument,
                                         const video::CVertexStreams* vertexStreams,
                                         const video::CPrimitiveStream& primitives, IReferenceCounted* source) {
  video::CBatchMeshBuffer* batch = mBatch.get();
  TBX_ASSERT_MSG(batch && mEndOfBatch, "batch compiler driver without a batch or an end-of-batch callback");
  if (!batch) return;

  const u32 type = primitives.getType();
  TBX_ASSERT_MSG(type >= video::EPT_TRIANGLE_STRIP, "batch compiler: points and lines cannot be batched");
  // This test and the next one rely on the enum's order: points and lines come before
  // EPT_TRIANGLE_STRIP and quads after EPT_TRIANGLES. A new primitive type has to keep to that, or
  // it slips through.
  if (type < video::EPT_TRIANGLE_STRIP) {
    refuseSegment(node, "points and lines are not batched");
    return;
  }
  if (type > video::EPT_TRIANGLES) {
    refuseSegment(node, "quads are not batched");
    return;
  }
  if (!vertexStreams || vertexStreams->getStreamCount() == 0) {
    refuseSegment(node, "it has no vertex streams");
    return;
  }
  const u32 primitiveCount = batchCompilerPrimitiveCount(type, primitives.getCount());
  const u32 vertexStart = primitives.getFirstVertex();
  // An empty or inverted range counts as 0 vertices instead of wrapping: first 10 and end 10 give
  // 0, first 10 and end 14 give 4.
  const u32 vertexCount = primitives.getVertexEnd() > vertexStart ? primitives.getVertexEnd() - vertexStart : 0;
  // Strips and fans take the room of separate triangles in the batch: a strip of 6 indices is 4
  // triangles and needs 12 indices.
  const u32 indexCount = primitiveCount * 3;

  const video::IShaderBatcherPtr& key = getBatchKey();
  const video::CMaterialPtr& batchMaterial = getBatchMaterial();
  const video::CMaterialPtr& sourceMaterial = getBatchSourceMaterial();
  if (!key || !batchMaterial || !sourceMaterial) {
    refuseSegment(node, "its material cannot be batched");
    return;
  }
  // A new batching object lays its format out in the batch, which holds
  // the old format's segments until it ends.
  if (key.get() != mFormatKey) {
    // The open batch has to be handed over while the old layout still describes its vertices;
    // attachBatchBuffer below replaces that layout.
    if (batch->getVerticesUsed() > 0) flushBatch(true);
    key->attachBatchBuffer(batch);
    mFormatKey = key.get();
    video::CMaterialVertexAttributeMapPtr keyMap;
    key->getAttributeMap(keyMap);
    // The destination table depends only on the batching object, so it is rebuilt on a format
    // change and kept for every segment in between.
    for (u32 a = 0; a < 32; ++a) mBatchStreamTable[a] = keyMap ? keyMap->getStreamIndex(0, static_cast<u8>(a)) : 255;
  }

  // Whatever does not fit an empty batch is never appended; whatever does
  // not fit what is left of this one ends it first.
  const bool fitsEmpty = vertexCount <= batch->getVertexLimit() && indexCount <= batch->getIndexLimit() &&
                         (batch->getIndexSize() != 2 || vertexCount <= 0xFFFFu);
  // With 2-byte indices a segment of 65535 vertices can still pass, while one of 65536 is refused
  // whatever the vertex limit. Without this check, flushing would not help and the append would
  // run past the batch.
  if (!fitsEmpty) {
    refuseSegment(node, "it is larger than a whole batch");
    return;
  }
  // The flush raises mBatchStartPending again, so the start callback below runs for the batch this
  // segment opens.
  if (!batch->hasRoom(vertexCount, indexCount)) flushBatch(true);

  // A batch is announced when a segment that fits arrives, not when the previous one ends, so a
  // trailing flush announces nothing. The material is set first because the callback receives it
  // in the context.
  if (mBatchStartPending && mStartOfBatch) {
    mBatchContext.BatchMaterial = batchMaterial;
    mStartOfBatch->onStartOfBatch(mBatchContext);
  }
  mBatchStartPending = false;
  // Refreshed for each segment, so onEndOfBatch sees the material of the last segment that got
  // this far.
  mBatchContext.BatchMaterial = batchMaterial;

  const u8* table = mDrawStreamTable;
  // Declared outside the branch because the segment description keeps a pointer to it until
  // appendGeometry has returned.
  u8 userTable[32];
  if (const video::CMaterialVertexAttributeMapPtr& userMap = getBatchAttributeMap()) {
    for (u32 a = 0; a < 32; ++a) userTable[a] = userMap->getStreamIndex(0, static_cast<u8>(a));
    table = userTable;
  } else {
    video::IVideoDriver::buildAttributeStreamTable(vertexStreams, mDrawStreamTable);
  }

  const u32 verticesUsed = batch->getVerticesUsed();
  const u32 trianglesUsed = batch->triangleCount();
  const video::SBatchAppendSource segment{.VertexStreams = vertexStreams,
                                          .Primitives = &primitives,
                                          .Material = sourceMaterial.get(),
                                          .AttributeTable = table,
                                          .VertexStart = vertexStart,
                                          .VertexEnd = primitives.getVertexEnd(),
                                          .FirstTriangle = 0,
                                          .TriangleCount = primitiveCount,
                                          .Technique = getBatchTechnique(),
                                          .InstanceId = 0};
  // The segment goes right behind the used ranges. With 100 vertices and 50 triangles in use, a
  // segment of 4 vertices and 2 triangles gets vertices 100 up to 104 and triangles 50 up to 52,
  // both ends exclusive.
  const video::SBatchAppendDestination destination{.VertexStreams = batch->getVertexStreams().get(),
                                                   .Primitives = &batch->getPrimitives(),
                                                   .Material = batchMaterial.get(),
                                                   .AttributeTable = mBatchStreamTable,
                                                   .VertexStart = verticesUsed,
                                                   .VertexEnd = verticesUsed + vertexCount,
                                                   .FirstTriangle = trianglesUsed,
                                                   .EndTriangle = trianglesUsed + primitiveCount,
                                                   .Reserved = -1};
  // The host buffers are filled on demand, so they must be made ready up to the end of this
  // segment before the batching object writes: in the example above, 104 vertices and 156 indices.
  batch->prepareAppend(verticesUsed + vertexCount, (trianglesUsed + primitiveCount) * 3);
  // The used ranges grow by what was written: nothing when the batching
  // object refused the segment.
  if (!key->appendGeometry(segment, destination, this)) {
    // The used ranges have not moved, so the next segment is written over whatever was left here.
    refuseSegment(node, "the batching object could not append it");
    return;
  }
  batch->growVertices(verticesUsed, vertexCount);
  batch->growIndices(trianglesUsed * 3, indexCount);

  // The info struct is a reused member and Primitives points at the caller's stream. A callback
  // that needs any of it later has to copy it before returning.
  if (mSegmentCompile) {
    mSegmentInfo.Node = node;
    mSegmentInfo.RenderArgument = renderArgument;
    mSegmentInfo.VertexStreams = const_cast<video::CVertexStreams*>(vertexStreams);
    mSegmentInfo.Primitives = &primitives;
    mSegmentInfo.Source = source;
    mSegmentInfo.InstanceCount = 1;
    mSegmentInfo.SplitIndex = 0;
    mSegmentCompile->compileSegment(mSegmentInfo);
  }
  // A draw event per segment, opened and closed at once, for the profiler.
  { tbx::debugger::ProfilerScope drawEvent("[Orvane] draw", batchCompilerNodeName(node), SceneCategory()); }
}

// Returns true whenever a batch was reset, even an empty one, and false when not asked to flush or
// when there is no batch.
bool CBatchCompilerDriver::flushBatch(bool flush) {
  if (!flush) return false;
  video::CBatchMeshBuffer* batch = mBatch.get();
  if (!batch) return false;
  // Unmapping and finalizing come before the callback, which receives the finished buffer.
  batch->unmapAll();
  batch->finalizePrimitives();
  if (mEndOfBatch && batch->getVertexBytesUsed() != 0) {
    SBatchBuffer ended{batch};
    mEndOfBatch->onEndOfBatch(ended, mBatchContext);
    // Only batches that were handed over are counted, so an empty flush leaves no gap in the
    // numbering.
    ++mBatchContext.BatchIndex;
  }
  // The same buffer serves the next batch, so the callback has to have taken what it needs by now.
  batch->reset();
  mBatchStartPending = true;
  return true;
}

}  // namespace orvane::scene
