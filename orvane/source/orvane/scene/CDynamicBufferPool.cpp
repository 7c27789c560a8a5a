// The process-wide dynamic buffer pool and the segments of a dynamic buffer.
#include "orvane/scene/CDynamicBufferPool.h"

#include <algorithm>

#include "orvane/video/IVideoDriver.h"

namespace orvane::scene {

CDynamicBufferPool& CDynamicBufferPool::getInstance() {
  static CDynamicBufferPool pool;
  return pool;
}

bool CDynamicBuffer::addSegment(video::IVideoDriver* driver, u32 vertexCapacity) {
  if (!driver) return false;
  video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(mAttributeMask);
  if (!streams) return false;
  video::SBufferDescription description;
  description.Kind = video::EBK_VERTEX_DATA;
  description.Usage = video::EBU_DYNAMIC;
  video::IBufferPtr buffer;
  if (!driver->createBuffer(buffer, description) || !buffer) return false;
  const u16 stride = streams->setupStreams(buffer, mAttributeMask);
  const u32 bytes = std::min(vertexCapacity, kSegmentVertices) * u32(stride);
  buffer->reset(bytes, new u8[bytes](), true);
  streams->setVertexCount(0);
  mSegments.push_back({streams, 0});
  return true;
}

void CDynamicBuffer::rewind() {
  for (SSegment& segment : mSegments) {
    segment.Streams->setVertexCount(0);
    segment.LastIndex = 0;
  }
  mCurrent = 0;
}

bool CDynamicBuffer::nextSegment() {
  if (mCurrent + 1 >= mSegments.size()) return false;
  ++mCurrent;
  return true;
}

video::CVertexStreamsPtr CDynamicBuffer::getSegmentStreams() const {
  return mCurrent < mSegments.size() ? mSegments[mCurrent].Streams : nullptr;
}

u32 CDynamicBuffer::getSegmentVertexOffset(bool includeCurrent) const {
  u32 offset = 0;
  const u32 end = std::min<u32>(includeCurrent ? mCurrent + 1 : mCurrent, getSegmentCount());
  for (u32 i = 0; i < end; ++i) offset += mSegments[i].Streams->getVertexCount();
  return offset;
}

u32 CDynamicBuffer::findSegment(u32 position, u32* inside) const {
  u32 segment = 0;
  for (;; ++segment) {
    const u32 held = segment < mCurrent ? mSegments[segment].Streams->getVertexCount() : kSegmentVertices;
    if (position < held) break;
    position -= held;
  }
  if (inside) *inside = position;
  return segment;
}

void CDynamicBuffer::setSegmentLastIndex(u32 segment, u32 index) {
  if (segment < mSegments.size()) mSegments[segment].LastIndex = index;
}

u32 CDynamicBuffer::getSegmentLastIndex(u32 segment) const {
  return segment < mSegments.size() ? mSegments[segment].LastIndex : 0;
}

}  // namespace orvane::scene
