// The pool of dynamic geometry buffers that particles and other per-frame
// geometry write into, and the dynamic buffer of one vertex format: its
// vertices in segments of at most 65536, so that 16-bit indices reach every
// vertex of a segment. So far the pool only keeps the frame time the scene
// manager hands it each frame; it holds no buffers yet.
#pragma once

#include <atomic>
#include <vector>

#include "orvane/core/orvaneTypes.h"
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
  // The last index written for a segment (what a draw of it stops at).
  void setSegmentLastIndex(u32 segment, u32 index);
  u32 getSegmentLastIndex(u32 segment) const;

 private:
  struct SSegment {
    video::CVertexStreamsPtr Streams;
    u32 LastIndex = 0;
  };
  u32 mAttributeMask;
  std::vector<SSegment> mSegments;
  u32 mCurrent = 0;
};

class CDynamicBufferPool {
 public:
  static CDynamicBufferPool& getInstance();

  // Once per frame, with the milliseconds a frame takes.
  void update(f32 millisecondsPerFrame) { mFrameTime.store(millisecondsPerFrame, std::memory_order_relaxed); }
  f32 getFrameTime() const { return mFrameTime.load(std::memory_order_relaxed); }

 private:
  CDynamicBufferPool() = default;
  std::atomic<f32> mFrameTime{0.0f};
};

}  // namespace orvane::scene
