// The segmented, double-slotted vertex and index storage of one particle
// vertex format.
#include "orvane/scene/CDynamicBuffer.h"

#include "orvane/os.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::scene {

namespace {

// Stores particle vertices in a row of segments of one format, in two slots, with one index buffer
// per slot that its segments share. setFormat has to succeed first, then resize gives the buffers
// their storage. Writers fill the current slot, move on with advanceSegment and record vertex
// counts and last indices per segment. From those records locateVertex and the range queries turn
// a position in the whole row into a segment and a place within it. resetFrame ends a frame by
// emptying the used slot and switching to the other.
video::IBufferPtr makeDynamicBufferObject(video::IVideoDriver* driver, u16 kind) {
  video::SBufferDescription description;
  description.Kind = kind;
  description.Usage = video::EBU_DYNAMIC;
  video::IBufferPtr buffer;
  if (!driver || !driver->createBuffer(buffer, description)) return nullptr;
  return buffer;
}

// Fresh storage of that size unless the buffer has it already. The bytes are
// zeroed: a driver that uploads the whole buffer never reads undefined ones.
void sizeDynamicBufferObject(const video::IBufferPtr& buffer, u32 bytes) {
  // A buffer that already has the size keeps its bytes. A change of size, up or down, gives up the
  // old contents.
  if (!buffer || (buffer->getSize() == bytes && buffer->getData())) return;
  buffer->reset(bytes, new u8[bytes](), true);
}

}  // namespace

CDynamicBuffer::CDynamicBuffer(video::IVideoDriver* driver) : mVideoDriver(driver) {
  // Until setFormat succeeds, both ranges have no index buffer and no index type.
  for (video::CPrimitiveStream& range : mRanges) range = video::CPrimitiveStream(nullptr, 0, 0, 0, 0, video::EIT_NONE, video::EPT_TRIANGLES);
}

CDynamicBuffer::~CDynamicBuffer() = default;

// Builds vertex streams and a vertex buffer for both slots. The first stride computed becomes the
// stride of the whole object, with 0xFFFFFFFF meaning none yet, and later segments must match it,
// because resize and the pool work out byte sizes from that one number. On failure the segment may
// be half built, so callers drop it.
bool CDynamicBuffer::makeSegment(SVertexSegment& segment) {
  for (video::CVertexStreamsPtr& streams : segment.streams) {
    streams = video::CVertexStreams::createFromMask(mAttributeMask);
    const video::IBufferPtr buffer = makeDynamicBufferObject(mVideoDriver, video::EBK_VERTEX_DATA);
    if (!streams || !buffer) return false;
    const u32 stride = streams->setupStreams(buffer, mAttributeMask);
    if (stride == 0 || (mStride != 0xFFFFFFFFu && stride != mStride)) return false;
    mStride = stride;
    streams->setVertexCount(0);
  }
  return true;
}

// Succeeds once per object. A failed attempt leaves mSegments empty and puts the stride back to
// its unset value, so another attempt is not refused as a second format.
bool CDynamicBuffer::setFormat(u32 attributeMask) {
  if (!mSegments.empty()) {
    os::logf(ELL_ERROR, "dynamic buffer: the vertex format is already set.");
    return false;
  }
  mAttributeMask = attributeMask;
  SVertexSegment first;
  video::IBufferPtr indices[2] = {makeDynamicBufferObject(mVideoDriver, video::EBK_INDEX_DATA),
                                  makeDynamicBufferObject(mVideoDriver, video::EBK_INDEX_DATA)};
  // The segment is stored only after its streams and both index buffers exist, so a segment in
  // mSegments has streams in both slots and the other methods use them without a null check.
  if (!makeSegment(first) || !indices[0] || !indices[1] || indices[0]->getType() != video::EBK_INDEX_DATA ||
      indices[1]->getType() != video::EBK_INDEX_DATA) {
    os::logf(ELL_ERROR, "dynamic buffer: the driver made no buffers for vertex format 0x%x.", attributeMask);
    mStride = 0xFFFFFFFFu;
    return false;
  }
  mSegments.push_back(std::move(first));
  mCurrentSegment = 0;
  for (u32 slot = 0; slot < 2; ++slot)
    mRanges[slot] = video::CPrimitiveStream(indices[slot], 0, 0, 0, 0, video::EIT_16BIT, video::EPT_TRIANGLES);
  return true;
}

// The index arguments arrive as count, then start, while setIndexRange takes the start first.
// vertexEnd is one past the last vertex: vertices 0 to 19 are passed as 0 and 20.
void CDynamicBuffer::setCurrentRange(u32 firstVertex, u32 vertexEnd, u32 indexCount, u32 firstIndex) {
  video::CPrimitiveStream& range = currentRange();
  range.setIndexRange(firstIndex, indexCount);
  range.setVertexRange(firstVertex, vertexEnd);
}

// The slot is emptied before the switch, so the one that becomes current was already emptied when
// it was last left. Bytes written this frame stay untouched while the next frame fills the other
// slot.
void CDynamicBuffer::resetFrame() {
  for (SVertexSegment& segment : mSegments) {
    segment.streams[mCurrentSlot]->setVertexCount(0);
    segment.lastIndex[mCurrentSlot] = -1;
  }
  mCurrentSegment = 0;
  mRanges[mCurrentSlot].setIndexRange(0, 0);
  mRanges[mCurrentSlot].setVertexRange(0, 0);
  mCurrentSlot = 1 - mCurrentSlot;
}

// Moves within the existing segments and never adds one; resize is what makes more. On failure the
// current segment stays as it was.
bool CDynamicBuffer::advanceSegment() {
  if (mCurrentSegment + 1 >= mSegments.size()) {
    os::logf(ELL_ERROR, "dynamic buffer: no segment after segment %u.", mCurrentSegment);
    return false;
  }
  ++mCurrentSegment;
  return true;
}

void CDynamicBuffer::setCurrentSegment(u32 segment) {
  if (segment < mSegments.size()) mCurrentSegment = segment;
}

bool CDynamicBuffer::setSegmentLastIndex(u32 segment, s32 value) {
  if (segment >= mSegments.size()) {
    os::logf(ELL_ERROR, "dynamic buffer: there is no segment %u.", segment);
    return false;
  }
  mSegments[segment].lastIndex[mCurrentSlot] = value;
  return true;
}

// The result -1 stands both for a segment without a recorded index and for a segment that does not
// exist.
s32 CDynamicBuffer::segmentLastIndex(u32 segment) const {
  return segment < mSegments.size() ? mSegments[segment].lastIndex[mCurrentSlot] : -1;
}

// Indices run on through the segments of a slot, so a segment starts right after the last index of
// the one before. With last indices 599 and 899, segment 1 yields 600 to 899, both inclusive.
// Segment 0, or one whose predecessor recorded nothing, yields a start of -1, which the caller has
// to replace.
bool CDynamicBuffer::segmentIndexRange(u32 segment, s32& start, s32& end) const {
  if (segment >= mSegments.size()) {
    os::logf(ELL_ERROR, "dynamic buffer: there is no segment %u.", segment);
    return false;
  }
  end = mSegments[segment].lastIndex[mCurrentSlot];
  const s32 previous = segment > 0 ? mSegments[segment - 1].lastIndex[mCurrentSlot] : -1;
  start = previous != -1 ? previous + 1 : -1;
  return true;
}

video::CVertexStreamsPtr CDynamicBuffer::segmentStreams(u32 segment) const {
  return segment < mSegments.size() ? mSegments[segment].streams[mCurrentSlot] : nullptr;
}

u32 CDynamicBuffer::totalVertexCount() const {
  u32 total = 0;
  for (const SVertexSegment& segment : mSegments) total += segment.streams[mCurrentSlot]->getVertexCount();
  return total;
}

// Without includeCurrent this is the position in the whole row at which the current segment
// begins; with it, the position just past that segment's vertices.
u32 CDynamicBuffer::vertexCountBefore(bool includeCurrent) const {
  u32 total = 0;
  const size_t end = std::min<size_t>(mSegments.size(), mCurrentSegment + (includeCurrent ? 1u : 0u));
  for (size_t i = 0; i < end; ++i) total += mSegments[i].streams[mCurrentSlot]->getVertexCount();
  return total;
}

// With segments holding 100 and 50 vertices, vertex 120 is found in segment 1 at local index 20,
// and vertex 150 is refused. Empty segments are passed over, since no index is below a sum that
// did not grow.
u32 CDynamicBuffer::locateVertex(u32 vertexIndex, u32& localIndex) const {
  u64 before = 0;
  for (u32 segment = 0; segment < mSegments.size(); ++segment) {
    const u64 held = mSegments[segment].streams[mCurrentSlot]->getVertexCount();
    if (vertexIndex < before + held) {
      localIndex = static_cast<u32>(vertexIndex - before);
      return segment;
    }
    before += held;
  }
  os::logf(ELL_ERROR, "dynamic buffer: vertex %u lies past the last of %llu vertices.", vertexIndex,
           static_cast<unsigned long long>(before));
  localIndex = 0;
  return kNoSegment;
}

// Sets vertex counts after the items were written, so the current segment is the one the writing
// ended in and the counts are filled in backwards from it. An item is never split: vertices left
// over at the end of a segment stay unused.
bool CDynamicBuffer::distributeItems(u32 usedVertices, u32 itemCount, u32 verticesPerItem) {
  if (verticesPerItem == 0 || verticesPerItem > kSegmentVertices || usedVertices > kSegmentVertices) {
    os::logf(ELL_ERROR, "dynamic buffer: %u items of %u vertices after %u cannot be laid out in segments.", itemCount,
             verticesPerItem, usedVertices);
    return false;
  }
  // d is the number of items a whole segment takes, e the number that still fitted behind
  // usedVertices in the segment where writing began.
  const u32 d = kSegmentVertices / verticesPerItem;
  const u32 e = (kSegmentVertices - usedVertices) / verticesPerItem;
  if (itemCount <= e) {
    // Everything went into the segment it started in.
    mSegments[mCurrentSegment].streams[mCurrentSlot]->setVertexCount(usedVertices + verticesPerItem * itemCount);
    return true;
  }
  // n counts the full segments in between and f the items in the last one. With d = 100, e = 30
  // and 250 items, n = 219 / 100 = 2 and f = 20. Subtracting 1 keeps f between 1 and d: 230 items
  // give n = 1 and f = 100 rather than an extra empty segment.
  const u32 n = (itemCount - e - 1) / d;
  const u32 f = itemCount - e - d * n;
  if (u64(n) + 1 > mCurrentSegment) {
    os::logf(ELL_ERROR, "dynamic buffer: %u items of %u vertices need %u segments before segment %u.", itemCount,
             verticesPerItem, n + 1, mCurrentSegment);
    return false;
  }
  mSegments[mCurrentSegment].streams[mCurrentSlot]->setVertexCount(verticesPerItem * f);
  for (u32 i = 1; i <= n; ++i)
    mSegments[mCurrentSegment - i].streams[mCurrentSlot]->setVertexCount(verticesPerItem * d);
  mSegments[mCurrentSegment - n - 1].streams[mCurrentSlot]->setVertexCount(verticesPerItem * e + usedVertices);
  return true;
}

// Empties both index ranges and may cut vertices off, so it belongs before a frame's geometry is
// written.
bool CDynamicBuffer::resize(u32 vertexBytes, u32 indexBytes) {
  if (vertexBytes == 0 || indexBytes == 0 || mSegments.empty()) {
    os::logf(ELL_ERROR, "dynamic buffer: cannot hold %u vertex bytes and %u index bytes%s.", vertexBytes, indexBytes,
             mSegments.empty() ? " before its format is set" : "");
    return false;
  }
  const u64 full = u64(kSegmentVertices) * mStride;
  // With 1000 bytes per full segment, 2500 bytes give n = 2 and a remainder of 500, hence three
  // segments. 2000 bytes give n = 1 and a remainder of 1000, so the last segment is full rather
  // than empty. The subtraction relies on vertexBytes not being 0.
  const u64 n = (u64(vertexBytes) - 1) / full;
  const u32 remainder = static_cast<u32>(vertexBytes - n * full);
  while (mSegments.size() < n + 1) {
    SVertexSegment segment;
    if (!makeSegment(segment)) {
      os::logf(ELL_ERROR, "dynamic buffer: the driver made no buffers for another segment.");
      return false;
    }
    // A segment added during a frame starts empty in both slots.
    mSegments.push_back(std::move(segment));
  }
  if (mSegments.size() > n + 1) mSegments.resize(static_cast<size_t>(n + 1));
  // The current segment may have been among those just removed.
  if (mCurrentSegment >= mSegments.size()) mCurrentSegment = static_cast<u32>(mSegments.size() - 1);
  for (size_t i = 0; i < mSegments.size(); ++i) {
    const u32 bytes = i + 1 < mSegments.size() ? static_cast<u32>(full) : remainder;
    for (const video::CVertexStreamsPtr& streams : mSegments[i].streams) {
      sizeDynamicBufferObject(streams->getPositionStream().Buffer, bytes);
      // A vertex count must not promise more vertices than the new storage can hold.
      if (streams->getVertexCount() > bytes / mStride) streams->setVertexCount(bytes / mStride);
    }
  }
  for (video::CPrimitiveStream& range : mRanges) {
    sizeDynamicBufferObject(range.getIndexBuffer(), indexBytes);
    range = video::CPrimitiveStream(range.getIndexBuffer(), 0, 0, 0, 0, video::EIT_16BIT, video::EPT_TRIANGLES);
  }
  bindAll();
  return true;
}

// Covers both slots, so the buffers that become current after the next resetFrame are bound as
// well.
void CDynamicBuffer::bindAll() {
  for (const SVertexSegment& segment : mSegments)
    for (const video::CVertexStreamsPtr& streams : segment.streams)
      if (const video::IBufferPtr& buffer = streams->getPositionStream().Buffer) buffer->bind(6, 0);
  for (const video::CPrimitiveStream& range : mRanges)
    if (const video::IBufferPtr& buffer = range.getIndexBuffer()) buffer->bind(6, 0);
}

}  // namespace orvane::scene
