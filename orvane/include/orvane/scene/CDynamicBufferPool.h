// The engine-wide pool of dynamic buffers that batched particle systems
// share, one entry per vertex format. Each frame the systems of an entry
// register and add their demand, the scene manager's update grows (or,
// after ten seconds of low demand, shrinks) each entry's storage, and the
// systems write their particles one after another into the entry; writes
// that follow each other with the same material are closed into one batch
// and drawn with one draw per segment. The pool keeps one batch open at a
// time: a system of another entry, or one drawn before an item that is no
// batched particle system, closes it so that draws keep the scene's order.
//
// Everything here runs under the pool's lock, which is also the particle
// system manager's list lock: entry indices held by render data change only
// under it (an erased entry moves every later one down).
#pragma once

#include <vector>

#include "orvane/core/orvaneTypes.h"
#include "orvane/scene/CDynamicBuffer.h"
#include "orvane/video/CMaterial.h"
#include "tbx/core/synchronization.h"

namespace orvane::video {
class IVideoDriver;
}
namespace orvane::collada::ps {
class CColladaParticleSystem;
}

namespace orvane::scene {

// One vertex format's frame state. Batch ends are vertex and index
// positions counted over the whole entry (all segments) in the frame.
struct SDynamicBufferEntry {
  // The smallest storage of an entry, in bytes.
  static constexpr u32 kMinimumVertexBytes = 14400;
  static constexpr u32 kMinimumIndexBytes = 1800;

  u32 userCount = 0;
  u32 vertexDemand = 0;
  u32 indexDemand = 0;
  u32 vertexCapacity = kMinimumVertexBytes;
  u32 indexCapacity = kMinimumIndexBytes;
  u32 submittedCount = 0;
  u32 registeredCount = 0;
  // Milliseconds spent with the vertex demand below half the capacity since
  // the last resize.
  f32 shrinkTimer = 0.0f;
  // Where the current writer's data begin (the end of the data before it).
  u32 vertexMark = 0;
  u32 indexMark = 0;
  u32 drawnBatchCount = 0;
  std::vector<u32> batchVertexEnds;
  std::vector<u32> batchIndexEnds;
  std::vector<video::CMaterialPtr> batchMaterials;
  // The demand passed the most storage an entry gets (said once).
  bool capReported = false;
};

class CDynamicBufferPool {
 public:
  // Storage an entry never grows past, in bytes; demand beyond it is logged
  // and the particles that do not fit are not drawn.
  static constexpr u64 kMaximumVertexBytes = 64ull << 20;
  static constexpr u64 kMaximumIndexBytes = 16ull << 20;
  // Milliseconds of low demand before an entry shrinks.
  static constexpr f32 kShrinkDelay = 10000.0f;

  static CDynamicBufferPool& getInstance();
  virtual ~CDynamicBufferPool();
  CDynamicBufferPool(const CDynamicBufferPool&) = delete;
  CDynamicBufferPool& operator=(const CDynamicBufferPool&) = delete;

  // The lock of the pool and of the particle systems' list (recursive).
  tbx::Mutex& getLock() { return mLock; }

  // 1000 / fps; 0 for a rate of 0 (a frame that took over a second leaves
  // the driver's count at 0), not infinity.
  static f32 millisecondsPerFrame(u32 framesPerSecond) {
    return framesPerSecond > 0 ? 1000.0f / static_cast<f32>(framesPerSecond) : 0.0f;
  }

  // The entry of the system's vertex format, made and sized for the
  // system's particle count when it is the first, with one more user. False,
  // entry -1, when there is no driver or it gives no buffers.
  bool acquire(collada::ps::CColladaParticleSystem* system, s32& outEntry);
  // One user less; true when that was the last and the entry was erased:
  // every later entry then moves down by one, in the render data too.
  bool release(s32 entry);
  bool isEntryCompatible(u32 attributeMask, s32 entry) const;

  // One more system draws into the entry this frame; the new count.
  u32 countRegistration(s32 entry, u32 sub);
  // The frame's demand grows by count particles of that many vertices and
  // indices.
  void addDemand(s32 entry, u32 particleCount, u32 verticesPerParticle, u32 indicesPerParticle);
  // The current writer's data start at vertexBase in the current segment
  // (plus the segments before it, and the current one when asked) and at
  // indexMark.
  void setWriteMarks(s32 entry, u32 vertexBase, u32 indexMark, bool includeCurrent);
  // After a system wrote into the entry (or found nothing to write): closes
  // batches as materials and entries change. `outPending` gets an entry whose
  // batch was closed and must be drawn now (unchanged when none); `flush`
  // comes in set when the next item drawn is no batched particle system and
  // goes out set when the entry's own batch must be drawn now.
  void submit(s32 entry, u32 sub, const video::CMaterialPtr& material, s32& outPending, bool& flush,
              bool wroteGeometry);
  // Draws the entry's next closed batch, segment by segment. False, with an
  // error line, when there is none.
  bool drawPending(s32 entry, u32 sub);
  // After a system's turn: the last registered system of the frame empties
  // the entry for the next frame and switches its buffer's slot.
  void finishSystem(s32 entry, u32 sub);
  // Once a frame, after registration: grows entries whose demand exceeds
  // their storage, shrinks those below half of it for ten seconds.
  void update(f32 frameMilliseconds);

  // What the render data read and write of an entry (null or 0 for an entry
  // that does not exist).
  CDynamicBuffer* getDynamicBuffer(s32 entry) const;
  video::CPrimitiveStream* currentRange(s32 entry) const;
  video::CVertexStreamsPtr currentSegmentStreams(s32 entry) const;
  u32 getSubmittedCount(s32 entry, u32 sub) const;
  bool distributeItems(s32 entry, u32 usedVertices, u32 itemCount, u32 verticesPerItem);

  u32 getEntryCount() const;
  const SDynamicBufferEntry* getEntry(s32 entry) const;
  u32 getEntryUsers(s32 entry) const;
  // The entry whose batch is open, -1 for none.
  s32 getPendingEntry() const { return mPendingEntry; }
  const video::CMaterialPtr& getPendingMaterial() const { return mPendingMaterial; }
  // 0 shrunk, 2 grown, by the last resize that changed sizes; 1 at first.
  u8 getLastResizeKind() const { return mLastResizeKind; }
  // The engine debugger reads the kind once a frame and sets it back to 1.
  void resetLastResizeKind() { mLastResizeKind = 1; }

 private:
  CDynamicBufferPool();
  // Null, with an error line naming the operation, for an entry out of
  // range or a sub index other than 0.
  SDynamicBufferEntry* entryAt(s32 entry, u32 sub, const char* operation) const;
  void closeBatch(SDynamicBufferEntry& entry, u32 lastVertex, u32 lastIndex, const video::CMaterialPtr& material);
  // The last vertex and index written into the current segment so far, and
  // over every segment.
  bool currentEnds(s32 entry, u32& vertex, u32& index) const;
  bool totalEnds(s32 entry, u32& vertex, u32& index) const;
  bool holdsVertices(s32 entry) const;
  void drawRange(CDynamicBuffer& buffer, u32 firstVertex, u32 lastVertex, u32 firstIndex, u32 lastIndex);

  mutable tbx::Mutex mLock;
  std::vector<SDynamicBufferEntry> mEntries;
  std::vector<CDynamicBuffer*> mBuffers;
  video::IVideoDriver* mDriver = nullptr;
  s32 mPendingEntry = -1;
  video::CMaterialPtr mPendingMaterial;
  u8 mLastResizeKind = 1;
};

}  // namespace orvane::scene
