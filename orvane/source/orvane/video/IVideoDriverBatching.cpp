// Dynamic batching: small triangle draws of batchable materials are copied,
// in world space, into the current batch buffer and drawn together when the
// batch is flushed; the ring of batch buffers rotates one buffer per batch.
#include "orvane/debugger/CDebugger.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::video {

// Builds a lookup from attribute id to the position of its entry in the stream set, with 255 for
// an attribute that is absent. The caller must supply 32 bytes. Null streams leave every slot at
// 255.
void IVideoDriver::buildAttributeStreamTable(const CVertexStreams* vertexStreams, u8* table) {
  for (u32 a = 0; a < 32; ++a) table[a] = 255;
  if (!vertexStreams) return;
  // The entry's distance from begin() is its index. If an id occurred twice, the later entry would
  // win.
  for (const SVertexStreamEntry& entry : *vertexStreams)
    if (entry.AttributeId < EVA_COUNT) table[entry.AttributeId] = static_cast<u8>(&entry - vertexStreams->begin());
}

// The attachment travels by address so that the draw may replace it, and whatever the local
// pointer holds afterwards is stored back on the mesh buffer.
void IVideoDriver::drawMeshBuffer(const scene::CMeshBufferPtr& meshBuffer) {
  if (!meshBuffer) return;
  scene::IMeshBufferAttachment* attachment = meshBuffer->getAttachment();
  drawPrimitivesImpl(meshBuffer->getVertexStreams().get(), meshBuffer->getPrimitiveStream(), 1, nullptr, &attachment,
                     meshBuffer.get());
  meshBuffer->setAttachment(attachment, true);
}

// Each draw takes one of two paths: its triangles are appended to the current batch, or it goes
// straight to drawImpl. The caller can't tell which was taken, so a batched draw may reach the
// screen only at a later flush.
void IVideoDriver::drawPrimitivesImpl(const CVertexStreams* vertexStreams, const CPrimitiveStream& primitives,
                                      u32 instanceCount, const CMaterialVertexAttributeMap* attributeMap,
                                      scene::IMeshBufferAttachment**, IReferenceCounted*) {
  TBX_ASSERT_MSG(vertexStreams, "drawPrimitives without vertex streams");
  if (!vertexStreams) return;
  TBX_ASSERT_MSG(primitives.getVertexEnd() <= vertexStreams->getVertexCount(),
                 "Primitive stream's vertex end greater and vertex streams's vertex count. Did you forget to properly "
                 "assign vertex count? Otherwise, you could have bad data and possibly crash.");
  TBX_ASSERT_MSG(!getFlags(EDF_BATCHING_SWITCHED_OFF),
                 "After switch EVDO_BATCHING to off, you must set a material before the next draw operation, or else "
                 "your rendering might be wrong.");
  // Leaving before the scoped event is made keeps empty draws out of the debugger's event list.
  if (primitives.getCount() == 0) return;
  debugger::SDrawCallInfo draw;
  draw.vertexStreams = vertexStreams;
  draw.primitiveStream = &primitives;
  const debugger::SScopedEvent event(debugger::EDE_DRAW, draw);
  // The technique is compared with NO_TECHNIQUE before getTechnique uses it as an index, so these
  // tests must keep their order.
  if ((mOptions & EVDO_BATCHING) && mBatchKey && mCurrentMaterial && mCurrentTechnique != NO_TECHNIQUE &&
      mCurrentMaterial->getMaterialRenderer()->getTechnique(mCurrentTechnique).Batchable) {
    appendToBatch(vertexStreams, primitives);
    return;
  }
  // Only a direct draw clears the flag here; the batched path has already returned with it still
  // set.
  mFlags &= ~EDF_MATERIAL_CHANGED;
  drawImpl(vertexStreams, primitives, instanceCount, attributeMap);
}

// Instanced draws never enter a batch: they are refused while EVDO_BATCHING is on, and otherwise
// go directly to drawImpl. Either of the two instancing features is enough.
void IVideoDriver::drawInstanced(const CVertexStreams* vertexStreams, const CPrimitiveStream& primitives,
                                 u32 instanceCount) {
  const bool supported = queryFeature(EVDF_DRAW_INSTANCED) || queryFeature(EVDF_DRAW_INSTANCED_ARRAYS);
  TBX_ASSERT_MSG(supported, "calling drawInstanced when not supported; ignored");
  TBX_ASSERT_MSG(!getOption(EVDO_BATCHING), "EVDO_BATCHING must be turned off to use drawInstanced; ignored");
  TBX_ASSERT_MSG(!getFlags(EDF_BATCHING_SWITCHED_OFF),
                 "After switch EVDO_BATCHING to off, you must set a material before the next draw operation, or else "
                 "your rendering might be wrong.");
  // This test repeats the asserted support and batching conditions, so an unsuitable call is
  // ignored even if execution goes on past the asserts. It also drops empty draws and null
  // streams.
  if (!supported || getOption(EVDO_BATCHING) || instanceCount == 0 || primitives.getCount() == 0 || !vertexStreams)
    return;
  debugger::SDrawCallInfo draw;
  draw.vertexStreams = vertexStreams;
  draw.primitiveStream = &primitives;
  draw.instanceCount = s32(instanceCount);
  const debugger::SScopedEvent event(debugger::EDE_DRAW_INSTANCED, draw);
  mFlags &= ~EDF_MATERIAL_CHANGED;
  drawImpl(vertexStreams, primitives, instanceCount, nullptr);
}

// Finishes a buffer change begun by drawPendingBatch, which sets the stale flag when the next ring
// buffer has another format. Clearing the table key makes appendToBatch rebuild mBatchStreamTable,
// and the batch key is attached to the buffer now current.
void IVideoDriver::refreshStaleBatchFormat() {
  if (!(mFlags & EDF_BATCH_FORMAT_STALE)) return;
  mFlags &= ~EDF_BATCH_FORMAT_STALE;
  mBatchStreamTableKey = nullptr;
  if (mBatchKey) mBatchKey->attachBatchBuffer(mCurrentBatch);
}

// Tries to copy the draw into the current batch. If it doesn't qualify, or appendGeometry refuses
// it, the same draw is issued on its own at the end, so a failed append costs speed but not
// geometry.
void IVideoDriver::appendToBatch(const CVertexStreams* vertexStreams, const CPrimitiveStream& primitives) {
  CBatchMeshBuffer* batch = mCurrentBatch;
  TBX_ASSERT_MSG(mBatchKey && batch && batch->getVertexStride() != 0, "batching without a batch key or format");
  TBX_ASSERT_MSG(vertexStreams->getStreamCount() > 0, "batching vertex streams without streams");

  const u32 vertexStart = primitives.getFirstVertex();
  // The comparison keeps the unsigned subtraction from wrapping. Vertices 10 up to 14 give a range
  // of 4, and an end at or before the start gives 0.
  const u32 vertexRange = primitives.getVertexEnd() > vertexStart ? primitives.getVertexEnd() - vertexStart : 0;
  // A list, the usual small draw, counts its triangles here without a call.
  const u32 triangles = primitives.getType() == EPT_TRIANGLES ? primitives.getCount() / 3
                        : primitives.isTriangleKind()         ? primitives.getPrimitiveCount()
                                                              : 0;
  // A draw reaching past its streams' vertices is never copied.
  bool batchable = mBatchKey && batch && batch->getVertexStride() != 0 && vertexStreams->getStreamCount() > 0 &&
                   primitives.getVertexEnd() <= vertexStreams->getVertexCount() &&
                   vertexRange <= batch->getVertexLimit() && u64(triangles) * 3 <= batch->getIndexLimit() &&
                   vertexRange <= u32(mBatchVertexLimit) && primitives.isTriangleKind() &&
                   primitives.getType() <= EPT_TRIANGLES &&
                   (primitives.getIndexType() == EIT_16BIT || !primitives.getIndexBuffer()) &&
                   vertexStreams->begin()->Buffer && vertexStreams->begin()->Buffer->getData();

  if (batchable) {
    // The draw has already been checked against the batch's total limits, so no room here means
    // that earlier draws have filled the buffer.
    if (!batch->hasRoom(vertexRange, triangles * 3)) {
      drawPendingBatch();
      refreshStaleBatchFormat();
      // Flushing moves mCurrentBatch to the next ring buffer, so the local pointer must be read
      // again; otherwise the draw would go into the buffer just submitted.
      batch = mCurrentBatch;
    }
    TBX_ASSERT(mBatchSnapshotMaterial);
    u8 userTable[32];
    const u8* table = mDrawStreamTable;
    // A user attribute map takes precedence over the table derived from the streams. That table is
    // cached by attribute mask alone, so its reuse relies on equal masks meaning the same stream
    // order.
    if (mBatchUserAttributeMap) {
      for (u32 a = 0; a < 32; ++a) userTable[a] = mBatchUserAttributeMap->getStreamIndex(0, static_cast<u8>(a));
      table = userTable;
    } else if (vertexStreams->getAttributeMask() != mDrawStreamTableMask) {
      buildAttributeStreamTable(vertexStreams, mDrawStreamTable);
      mDrawStreamTableMask = vertexStreams->getAttributeMask();
    }
    // The destination table is rebuilt only when the key differs from the one it was made for.
    // Code that changes the format behind an unchanged key must reset mBatchStreamTableKey, as
    // refreshStaleBatchFormat and setupBatchKey do.
    if (mBatchStreamTableKey != mBatchKey.get()) {
      CMaterialVertexAttributeMapPtr keyMap;
      mBatchKey->getAttributeMap(keyMap);
      for (u32 a = 0; a < 32; ++a) mBatchStreamTable[a] = keyMap ? keyMap->getStreamIndex(0, static_cast<u8>(a)) : 255;
      mBatchStreamTableKey = mBatchKey.get();
    }

    // These offsets are read after the possible flush, so they belong to the buffer that will be
    // written. With 100 vertices and 40 triangles used, a draw of 4 vertices and 2 triangles gets
    // vertices 100 to 104 and triangles 40 to 42, ends excluded.
    const u32 verticesUsed = batch->getVerticesUsed();
    const u32 trianglesUsed = batch->triangleCount();
    const SBatchAppendSource source{.VertexStreams = vertexStreams,
                                    .Primitives = &primitives,
                                    .Material = mBatchSnapshotMaterial.get(),
                                    .AttributeTable = table,
                                    .VertexStart = vertexStart,
                                    .VertexEnd = primitives.getVertexEnd(),
                                    .FirstTriangle = 0,
                                    .TriangleCount = triangles,
                                    .Technique = mBatchTechnique,
                                    .InstanceId = 0};
    const SBatchAppendDestination destination{.VertexStreams = batch->getVertexStreams().get(),
                                              .Primitives = &batch->getPrimitives(),
                                              .Material = mBatchMaterial.get(),
                                              .AttributeTable = mBatchStreamTable,
                                              .VertexStart = verticesUsed,
                                              .VertexEnd = verticesUsed + vertexRange,
                                              .FirstTriangle = trianglesUsed,
                                              .EndTriangle = trianglesUsed + triangles,
                                              .Reserved = -1};
    // The used counts grow only after a successful append. On failure they stay as they were, and
    // later appends overwrite whatever was written past them.
    if (mBatchSnapshotMaterial && mBatchKey->appendGeometry(source, destination, this)) {
      batch->growVertices(verticesUsed, vertexRange);
      batch->growIndices(trianglesUsed * 3, triangles * 3);
      return;
    }
  }

  // Drawn on its own: nothing is lost.
  if (!getOption(EVDO_BATCH_RESTORE_MATERIAL)) {
    // Geometry batched earlier is drawn first, which keeps the submission order. With
    // EVDO_BATCH_RESTORE_MATERIAL set the batch stays pending, and its material is put back after
    // the single draw instead.
    drawPendingBatch();
    refreshStaleBatchFormat();
  }
  // A counted copy keeps the map alive and unchanged while setMaterialInternal runs, because the
  // draw and the later restore both use it.
  const CMaterialVertexAttributeMapPtr map = mCurrentAttributeMap;
  if (mBatchSnapshotMaterial) setMaterialInternal(mBatchSnapshotMaterial, mBatchTechnique, map);
  mFlags &= ~EDF_MATERIAL_CHANGED;
  drawImpl(vertexStreams, primitives, 1, map.get());
  if (getOption(EVDO_BATCH_RESTORE_MATERIAL) && mBatchMaterial) setMaterialInternal(mBatchMaterial, 0, map);
}

// Submits the current batch and moves to the next ring buffer. It returns true only if a draw was
// issued; an empty batch returns false and leaves the ring where it is.
bool IVideoDriver::drawPendingBatch() {
  CBatchMeshBuffer* batch = mCurrentBatch;
  if (!batch) return false;
  // Unmapping comes before the empty test, so the buffers are unmapped on both outcomes and before
  // drawImpl uses them.
  batch->unmapAll();
  if (batch->getVerticesUsed() == 0 || batch->getIndicesUsed() == 0) return false;
  TBX_ASSERT_MSG(mBatchMaterial, "drawing a batch without its material");
  batch->finalizePrimitives();

  // The batched vertices are already in world space, so drawing them with the caller's world
  // matrix would transform them twice. The matrix is saved, replaced by identity and put back
  // after the draw.
  const core::matrix4 savedWorld = mTransforms[ETS_WORLD];
  const core::matrix4 identity;
  setTransformImpl(ETS_WORLD, identity, core::aabbox3df(0, 0, 0, 0, 0, 0), 0);
  mTransforms[ETS_WORLD] = identity;

  const CMaterialVertexAttributeMapPtr previousMap = mCurrentAttributeMap;
  CMaterialVertexAttributeMapPtr keyMap;
  if (mBatchKey) mBatchKey->getAttributeMap(keyMap);
  // The batch has its own stream layout, so the key's attribute map replaces the caller's for this
  // one draw. Without a key the map is null.
  setCurrentAttributeMap(keyMap);
  drawImpl(batch->getVertexStreams().get(), batch->getPrimitives(), 1, nullptr);
  setCurrentAttributeMap(previousMap);

  core::aabbox3df box;
  // Elements 12 to 14 are the matrix's translation, so the box passed along starts as a single
  // point at the object's origin.
  box.reset(savedWorld[12], savedWorld[13], savedWorld[14]);
  setTransformImpl(ETS_WORLD, savedWorld, box, 0);
  mTransforms[ETS_WORLD] = savedWorld;

  batch->reset();
  const CBatchMeshBuffer* previous = batch;
  // The index wraps at the ring's size. With two buffers it runs 0, 1, 0, and the buffer left
  // behind was already reset, so it is empty when its turn comes again.
  mBatchRingIndex = (mBatchRingIndex + 1) % static_cast<s32>(mBatchRing.size());
  mCurrentBatch = mBatchRing[mBatchRingIndex].get();
  // The new buffer isn't attached here; callers that go on batching must call
  // refreshStaleBatchFormat before they append.
  if (!mCurrentBatch->sameFormat(*previous)) mFlags |= EDF_BATCH_FORMAT_STALE;
  return true;
}

// Chooses the batcher from the shader of the technique's first pass. A null material, or no
// batcher, leaves mBatchKey null, and drawPrimitivesImpl then draws directly.
void IVideoDriver::setupBatchKey(const CMaterialPtr& material, u8 technique) {
  if (!material) {
    mBatchKey = nullptr;
    mBatchMaterial = nullptr;
    return;
  }
  const CMaterialPtr oldMaterial = mBatchMaterial;
  const CMaterialRenderer& renderer = *material->getMaterialRenderer();
  const IShaderPtr& shader = renderer.getPass(technique, 0).Shader;
  mBatchKey = mShaderManager ? mShaderManager->getShaderBatcher(shader) : nullptr;
  // The reset forces the stream table to be rebuilt even if the same batcher is returned for the
  // new material.
  mBatchStreamTableKey = nullptr;
  mBatchMaterial = nullptr;
  if (mBatchKey) {
    mBatchKey->makeBatchMaterial(mBatchMaterial, material, technique);
    mBatchKey->attachBatchBuffer(mCurrentBatch);
  }
}

}  // namespace orvane::video
