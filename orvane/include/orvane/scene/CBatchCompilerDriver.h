// The batch compiler driver: a video driver in front of the real one that
// draws nothing and instead appends every draw of the scene being compiled,
// as one segment, to large shared vertex and index buffers (batches). The
// compiler hears of each segment, each batch start and each batch end through
// its callbacks; the buffers are made by the real driver.
#pragma once

#include <vector>

#include "orvane/scene/IBatchCompiler.h"
#include "orvane/video/CBatchMeshBuffer.h"
#include "orvane/video/CProxyVideoDriver.h"

namespace orvane::scene {

class CSceneManager;
class ISceneNode;

// What the segment-compile callback hears of one appended draw.
struct SSegmentCompileInfo {
  // The node being drawn when the draw arrived, and its render argument.
  ISceneNode* Node = nullptr;
  u32 RenderArgument = 0;
  video::CVertexStreamsPtr VertexStreams;
  const video::CPrimitiveStream* Primitives = nullptr;
  // The object drawn: the mesh buffer of drawMeshBuffer, else null.
  boost::intrusive_ptr<IReferenceCounted> Source;
  // Each segment is drawn once, whole: one instance, no split.
  u16 InstanceCount = 1;
  u32 SplitIndex = 0;
};

// The batch an end-of-batch callback gets: its buffers hold the vertices and
// indices of every segment appended since the batch started.
struct SBatchBuffer {
  video::CBatchMeshBuffer* Buffer = nullptr;
};

// What the batch callbacks share for the batch: the driver, the material a
// batch is drawn with, and how many batches have ended before this one.
struct SBatchContext {
  video::IVideoDriver* Driver = nullptr;
  video::CMaterialPtr BatchMaterial;
  u32 BatchIndex = 0;
};

class CBatchCompilerDriver : public video::CProxyVideoDriver {
 public:
  // The batch's capacities are in bytes; indexType is EIT_16BIT or EIT_32BIT.
  CBatchCompilerDriver(u32 batchVertexCapacity, u32 batchIndexCapacity, const video::IVideoDriverPtr& realDriver,
                       CSceneManager* sceneManager, video::E_INDEX_TYPE indexType);

  // Appends the draw as one segment of the node the scene manager is drawing.
  void drawPrimitivesImpl(const video::CVertexStreams* vertexStreams, const video::CPrimitiveStream& primitives,
                          u32 instanceCount, const video::CMaterialVertexAttributeMap* attributeMap,
                          IMeshBufferAttachment** attachment, IReferenceCounted* source) override;
  // Appends a draw the draw compiler recorded, for its node.
  void drawRecorded(const SDrawInfo& draw) override;

  // Ends the current batch: the end-of-batch callback hears of it when it
  // holds vertices, its counts go back to 0 and the next segment starts a
  // batch. False, doing nothing, when flush is false.
  bool flushBatch(bool flush);
  // Bit 0 ends the current batch (flushBatch); 1 when it did.
  u32 flush(u32 what) override { return flushBatch((what & 1u) != 0) ? 1u : 0u; }

  // The callbacks are neither owned nor counted; null detaches one.
  void setStartOfBatchCallback(IStartOfBatchCallback* callback) override { mStartOfBatch = callback; }
  void setEndOfBatchCallback(IEndOfBatchCallback* callback) override { mEndOfBatch = callback; }
  void setSegmentCompileCallback(ISegmentCompileCallback* callback) override { mSegmentCompile = callback; }
  // Kept, never called: segments are not split.
  void setSegmentSplitCallback(ISegmentSplitCallback* callback) override { mSegmentSplit = callback; }

  const video::CBatchMeshBufferPtr& getBatch() const { return mBatch; }
  bool isBatchStartPending() const { return mBatchStartPending; }
  // Segments refused since construction (reported when refused).
  u32 getRefusedSegmentCount() const { return mRefusedSegments; }

 protected:
  ~CBatchCompilerDriver() override;

 private:
  void appendSegment(ISceneNode* node, u32 renderArgument, const video::CVertexStreams* vertexStreams,
                     const video::CPrimitiveStream& primitives, IReferenceCounted* source);
  void refuseSegment(ISceneNode* node, const char* reason);

  u32 mBatchVertexCapacity;
  u32 mBatchIndexCapacity;
  IStartOfBatchCallback* mStartOfBatch = nullptr;
  IEndOfBatchCallback* mEndOfBatch = nullptr;
  ISegmentCompileCallback* mSegmentCompile = nullptr;
  ISegmentSplitCallback* mSegmentSplit = nullptr;
  SSegmentCompileInfo mSegmentInfo;
  SBatchContext mBatchContext;
  bool mBatchStartPending = true;
  u32 mRefusedSegments = 0;
  CSceneManager* mSceneManager;
  video::CBatchMeshBufferPtr mBatch;
  // The batching object whose format the batch holds.
  const video::IShaderBatcher* mFormatKey = nullptr;
  // Per attribute the stream of the batch's format and of the draw's streams.
  u8 mBatchStreamTable[32];
  u8 mDrawStreamTable[32];
};

using CBatchCompilerDriverPtr = boost::intrusive_ptr<CBatchCompilerDriver>;

}  // namespace orvane::scene
