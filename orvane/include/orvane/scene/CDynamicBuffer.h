// The shared vertex and index storage of one vertex format that batched
// particle systems write into each frame. Vertices live in segments of at
// most 65536, each with its own vertex buffer, so that 16-bit indices reach
// every vertex of a segment; everything exists twice (two slots), one slot
// being filled while the other may still be drawn, and `resetFrame` switches
// them. The buffer only manages storage and counts; the pool decides what is
// written and drawn.
#pragma once

#include <vector>

#include "orvane/core/orvaneTypes.h"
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
  // What `locateVertex` answers for a vertex past the last segment.
  static constexpr u32 kNoSegment = 0xFFFFFFFFu;

  explicit CDynamicBuffer(video::IVideoDriver* driver);
  virtual ~CDynamicBuffer();
  CDynamicBuffer(const CDynamicBuffer&) = delete;
  CDynamicBuffer& operator=(const CDynamicBuffer&) = delete;

  // The first segment's stream sets and both slots' index buffers for the
  // attribute mask, without storage yet (`resize` gives it). False, with
  // nothing kept, when the driver gives no buffer or the format is set.
  bool setFormat(u32 attributeMask);
  bool hasFormat(u32 attributeMask) const { return mAttributeMask == attributeMask && !mSegments.empty(); }
  u32 attributeMask() const { return mAttributeMask; }
  video::IVideoDriver* videoDriver() const { return mVideoDriver; }
  // Bytes per vertex; 0xFFFFFFFF before the format is set.
  u32 stride() const { return mStride; }

  // The current slot's index buffer and the range drawn from it; its index
  // count is how far the slot's indices are written.
  video::CPrimitiveStream& currentRange() { return mRanges[mCurrentSlot]; }
  const video::CPrimitiveStream& currentRange() const { return mRanges[mCurrentSlot]; }
  // In the current slot's range: indices [firstIndex, firstIndex + count)
  // over the vertices [firstVertex, vertexEnd).
  void setCurrentRange(u32 firstVertex, u32 vertexEnd, u32 indexCount, u32 firstIndex);
  // Empties the current slot (vertex counts 0, last indices -1, index count
  // 0), goes back to the first segment and switches to the other slot.
  void resetFrame();
  u32 currentSlot() const { return mCurrentSlot; }

  u32 segmentCount() const { return static_cast<u32>(mSegments.size()); }
  u32 currentSegment() const { return mCurrentSegment; }
  // Makes the following segment current; false, with an error line and the
  // current one kept, at the last segment.
  bool advanceSegment();
  // Makes an earlier segment current again (the indices of a writer are laid
  // out from the segment its vertices started in); ignored past the last.
  void setCurrentSegment(u32 segment);
  // Where a segment's indices end in the current slot (-1 for none yet).
  bool setSegmentLastIndex(u32 segment, s32 value);
  s32 segmentLastIndex(u32 segment) const;
  // end = the segment's last index; start = the previous segment's last
  // index + 1 when that one is set, else -1. False, with an error line, for a
  // segment past the last.
  bool segmentIndexRange(u32 segment, s32& start, s32& end) const;
  // Counted references to a segment's stream set in the current slot (null
  // past the last segment); its vertex count is how far it is filled.
  video::CVertexStreamsPtr currentSegmentStreams() const { return segmentStreams(mCurrentSegment); }
  video::CVertexStreamsPtr segmentStreams(u32 segment) const;

  // The vertices of every segment in the current slot.
  u32 totalVertexCount() const;
  // The vertices of the segments before the current one, and of the current
  // one too when asked.
  u32 vertexCountBefore(bool includeCurrent) const;
  // The segment holding a vertex counted over every segment's vertices in
  // the current slot, and the position inside it; kNoSegment, with an error
  // line, past the last vertex.
  u32 locateVertex(u32 vertexIndex, u32& localIndex) const;
  // The vertex counts of the segments that received `itemCount` items of
  // `verticesPerItem` vertices, ending with the current segment, the first of
  // them having held `usedVertices` before: it takes the items that still fit,
  // every segment after it a full segment's worth, and the current one the
  // rest. Counts that cannot come from a bake (no vertices per item, more than
  // a segment holds, fewer segments than the items need) are refused with an
  // error line and nothing is written.
  bool distributeItems(u32 usedVertices, u32 itemCount, u32 verticesPerItem);

  // Storage for `vertexBytes` of vertices, in as many segments as needed
  // (every one full but the last), and `indexBytes` of 16-bit indices, in
  // both slots; each slot's range starts empty. A zero byte count, or sizes
  // before the format is set, are refused with an error line.
  bool resize(u32 vertexBytes, u32 indexBytes);
  // Every segment's vertex buffers and both index buffers bound again.
  void bindAll();

 private:
  struct SVertexSegment {
    video::CVertexStreamsPtr streams[2];
    s32 lastIndex[2] = {-1, -1};
  };
  // A segment's stream sets over vertex buffers of their own, no storage.
  bool makeSegment(SVertexSegment& segment);

  std::vector<SVertexSegment> mSegments;
  u32 mCurrentSegment = 0;
  video::CPrimitiveStream mRanges[2];
  u32 mAttributeMask = 0;
  u32 mStride = 0xFFFFFFFFu;
  video::IVideoDriver* mVideoDriver;
  u32 mCurrentSlot = 0;
};

}  // namespace orvane::scene
