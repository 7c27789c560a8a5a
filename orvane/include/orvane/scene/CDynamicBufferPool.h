// The pool of dynamic geometry buffers that batched particle systems write
// into, one entry per vertex format, and the dynamic buffer of an entry: its
// vertices in segments of at most 65536, so that 16-bit indices reach every
// vertex of a segment. Each frame the systems of an entry register as
// writers and reserve room, bake one after another into the shared buffers
// and submit their ranges with their materials (ranges of one material and
// segment that follow each other make one draw). Draws keep the order in
// which the systems submitted: the pool has one open batch, and a system of
// another entry closes it by naming that entry to be flushed before its own
// range; the last registered writer of an entry, or one that must draw at
// once, flushes its own entry, and the entry starts the next frame empty.
// The pool also keeps the frame time the scene manager hands it.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::scene {

class CDynamicBuffer {
 public:
  // The most vertices one segment holds.
  static constexpr u32 kSegmentVertices = 65536;

  explicit CDynamicBuffer(u32 attributeMask) : mAttributeMask(attributeMask) {}

  u32 getAttributeMask() const { return mAttributeMask; }

  // Appends a segment: vertex streams of the buffer's format laid out
  // interleaved in one new vertex buffer of room for `vertexCapacity`
  // vertices (at most kSegmentVertices), with vertex count 0. False when the
  // driver gives no buffer.
  bool addSegment(video::IVideoDriver* driver, u32 vertexCapacity);
  u32 getSegmentCount() const { return static_cast<u32>(mSegments.size()); }
  const video::CVertexStreamsPtr& getSegment(u32 segment) const { return mSegments[segment].Streams; }

  u32 getCurrentSegment() const { return mCurrent; }
  // Back to the first segment, every segment empty (vertex counts and last
  // indices 0).
  void rewind();
  // Makes the following segment current; false, with the current one kept,
  // when there is none.
  bool nextSegment();
  // Makes that segment current (ignored past the last one).
  void setCurrentSegment(u32 segment) {
    if (segment < mSegments.size()) mCurrent = segment;
  }
  // A new reference to the current segment's vertex streams; null without
  // segments.
  video::CVertexStreamsPtr getSegmentStreams() const;

  // The vertices held by the segments before the current one, and by the
  // current one too when asked.
  u32 getSegmentVertexOffset(bool includeCurrent) const;
  // The segment that holds a vertex position counted over all segments: the
  // segments before the current one hold their vertex counts, the current
  // one and those after it a whole segment each. The position inside it goes
  // to `inside` when given.
  u32 findSegment(u32 position, u32* inside = nullptr) const;
  // The last index written for a segment (what a draw of it stops at);
  // kNoIndex until one is recorded in the frame.
  static constexpr u32 kNoIndex = 0xFFFFFFFFu;
  void setSegmentLastIndex(u32 segment, u32 index);
  u32 getSegmentLastIndex(u32 segment) const;

 private:
  struct SSegment {
    video::CVertexStreamsPtr Streams;
    u32 LastIndex = kNoIndex;
  };
  u32 mAttributeMask;
  std::vector<SSegment> mSegments;
  u32 mCurrent = 0;
};

class CDynamicBufferPool {
 public:
  static CDynamicBufferPool& getInstance();

  // 1000 / fps; 0 for a rate of 0 (a frame that took over a second leaves
  // the driver's count at 0), not infinity.
  static f32 millisecondsPerFrame(u32 framesPerSecond) {
    return framesPerSecond > 0 ? 1000.0f / static_cast<f32>(framesPerSecond) : 0.0f;
  }
  // Once per frame, with the milliseconds a frame takes.
  void update(f32 millisecondsPerFrame) { mFrameTime.store(millisecondsPerFrame, std::memory_order_relaxed); }
  f32 getFrameTime() const { return mFrameTime.load(std::memory_order_relaxed); }

  // The first entry of that vertex format, or a new one at the end, with one
  // more user; false (entry -1) when the driver gives no buffer.
  bool acquireEntry(u32 attributeMask, video::IVideoDriver* driver, s32& entry);
  // One user less; true when that was the last and the entry was erased (the
  // entries after it move down by one, the open batch's entry with them).
  bool releaseEntry(s32 entry);
  bool isEntryCompatible(u32 attributeMask, s32 entry) const;
  u32 getEntryCount() const { return static_cast<u32>(mEntries.size()); }
  u32 getEntryUsers(s32 entry) const;

  // Adds room for count particles of that many vertices and indices to the
  // entry's frame: segments and index storage grow before anything is written.
  void reserve(s32 entry, u32 count, u32 verticesPerParticle, u32 indicesPerParticle);
  // One more system writes into the entry this frame.
  void registerWriter(s32 entry, u32 subIndex);
  // How many systems have submitted into the entry this frame.
  u32 getWrittenCount(s32 entry, u32 subIndex) const;

  // The current segment's streams (how far it is filled is their vertex
  // count); the writer's vertices start in that segment.
  video::CVertexStreamsPtr getEntryStreams(s32 entry);
  // The entry's index range so far (its index count is how far it is filled).
  video::CPrimitiveStream* getEntryPrimitiveStream(s32 entry);
  CDynamicBuffer* getDynamicBuffer(s32 entry);
  // Where the current writer's vertices (in the segment it started in) and
  // indices begin.
  void setWriteStart(s32 entry, u32 firstVertex, u32 firstIndex, bool withinOneSegment);
  // The vertex counts of the segments a writer's n particles of k vertices
  // ran across from the first vertex.
  void splitSegments(s32 entry, u32 firstVertex, u32 n, u32 verticesPerParticle);
  // Records the current writer's range as draws with its material when it
  // baked, and counts it as written. When the open batch belongs to another
  // entry that holds undrawn ranges, `entryToFlush` names it: the caller
  // flushes it before its own entry, so that it draws first; the writer's
  // entry then holds the open batch. `flushOwnEntry` comes in set when the
  // writer's ranges must be drawn at once, and is set on return when they
  // must (also when this was the entry's last registered writer of the
  // frame); the open batch is then closed. `entryToFlush` is left alone when
  // nothing is to be flushed first.
  void submit(s32 entry, u32 subIndex, const video::CMaterialPtr& material, s32& entryToFlush, u8& flushOwnEntry,
              bool baked);
  // Draws the entry's recorded ranges that are not drawn yet.
  void flushEntry(s32 entry, u32 subIndex);
  // The entry whose batch is open (its ranges wait for the next writers of
  // the frame), -1 for none.
  s32 getOpenBatchEntry() const { return mOpenBatchEntry; }
  // Once every registered writer has submitted: draws what is left and
  // empties the entry for the next frame.
  void endWrite(s32 entry, u32 subIndex);

 private:
  struct SDraw {
    video::CMaterialPtr Material;
    u32 Segment;
    u32 FirstIndex;
    u32 IndexCount;
  };
  struct SEntry {
    explicit SEntry(u32 attributeMask) : Buffer(attributeMask) {}
    CDynamicBuffer Buffer;
    video::IVideoDriver* Driver = nullptr;
    video::IBufferPtr Indices;
    video::CPrimitiveStream Primitives;
    u32 Users = 0;
    u32 Registered = 0;
    u32 Written = 0;
    u32 ReservedVertices = 0;
    u32 ReservedIndices = 0;
    u32 WriteSegment = 0;
    u32 WriteFirstIndex = 0;
    std::vector<SDraw> Draws;
  };
  SEntry* entryAt(s32 entry) const;
  void recordDraws(SEntry& held, const video::CMaterialPtr& material);
  void drawPending(SEntry& entry);

  CDynamicBufferPool() = default;
  std::vector<std::unique_ptr<SEntry>> mEntries;
  s32 mOpenBatchEntry = -1;
  std::atomic<f32> mFrameTime{0.0f};
};

}  // namespace orvane::scene
