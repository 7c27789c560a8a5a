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
  mSegments.push_back({streams, kNoIndex});
  return true;
}

void CDynamicBuffer::rewind() {
  for (SSegment& segment : mSegments) {
    segment.Streams->setVertexCount(0);
    segment.LastIndex = kNoIndex;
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
  return segment < mSegments.size() ? mSegments[segment].LastIndex : kNoIndex;
}

// ---------------------------------------------------------------------------
// The pool.

CDynamicBufferPool::SEntry* CDynamicBufferPool::entryAt(s32 entry) const {
  return entry >= 0 && static_cast<size_t>(entry) < mEntries.size() ? mEntries[entry].get() : nullptr;
}

bool CDynamicBufferPool::acquireEntry(u32 attributeMask, video::IVideoDriver* driver, s32& entry) {
  for (size_t i = 0; i < mEntries.size(); ++i) {
    if (mEntries[i]->Buffer.getAttributeMask() != attributeMask) continue;
    ++mEntries[i]->Users;
    entry = static_cast<s32>(i);
    return true;
  }
  entry = -1;
  auto made = std::make_unique<SEntry>(attributeMask);
  made->Driver = driver;
  video::SBufferDescription description;
  description.Kind = video::EBK_INDEX_DATA;
  description.Usage = video::EBU_DYNAMIC;
  if (!driver || !driver->createBuffer(made->Indices, description) || !made->Indices ||
      !made->Buffer.addSegment(driver, CDynamicBuffer::kSegmentVertices))
    return false;
  made->Primitives = video::CPrimitiveStream(made->Indices, 0, 0, 0, 0, video::EIT_16BIT, video::EPT_TRIANGLES);
  made->Users = 1;
  mEntries.push_back(std::move(made));
  entry = static_cast<s32>(mEntries.size() - 1);
  return true;
}

bool CDynamicBufferPool::releaseEntry(s32 entry) {
  SEntry* held = entryAt(entry);
  if (!held) return false;
  if (held->Users > 1) {
    --held->Users;
    return false;
  }
  mEntries.erase(mEntries.begin() + entry);
  if (mOpenBatchEntry == entry)
    mOpenBatchEntry = -1;
  else if (mOpenBatchEntry > entry)
    --mOpenBatchEntry;
  return true;
}

bool CDynamicBufferPool::isEntryCompatible(u32 attributeMask, s32 entry) const {
  const SEntry* held = entryAt(entry);
  return held && held->Buffer.getAttributeMask() == attributeMask;
}

u32 CDynamicBufferPool::getEntryUsers(s32 entry) const {
  const SEntry* held = entryAt(entry);
  return held ? held->Users : 0;
}

void CDynamicBufferPool::reserve(s32 entry, u32 count, u32 verticesPerParticle, u32 indicesPerParticle) {
  SEntry* held = entryAt(entry);
  if (!held) return;
  held->ReservedVertices += count * verticesPerParticle;
  held->ReservedIndices += count * indicesPerParticle;
  // Each segment may leave less than one particle unused at its end.
  const u32 segments = held->ReservedVertices / CDynamicBuffer::kSegmentVertices + 2;
  while (held->Buffer.getSegmentCount() < segments &&
         held->Buffer.addSegment(held->Driver, CDynamicBuffer::kSegmentVertices)) {
  }
  // Indices grow only while the frame has written none.
  const u64 bytes = 2ull * held->ReservedIndices;
  if (held->Primitives.getIndexCount() == 0 && bytes > held->Indices->getSize() && bytes <= 0xFFFFFFFFull)
    held->Indices->reset(static_cast<u32>(bytes), new u8[bytes](), true);
}

void CDynamicBufferPool::registerWriter(s32 entry, u32) {
  if (SEntry* held = entryAt(entry)) ++held->Registered;
}

u32 CDynamicBufferPool::getWrittenCount(s32 entry, u32) const {
  const SEntry* held = entryAt(entry);
  return held ? held->Written : 0;
}

video::CVertexStreamsPtr CDynamicBufferPool::getEntryStreams(s32 entry) {
  SEntry* held = entryAt(entry);
  if (!held) return nullptr;
  held->WriteSegment = held->Buffer.getCurrentSegment();
  return held->Buffer.getSegmentStreams();
}

video::CPrimitiveStream* CDynamicBufferPool::getEntryPrimitiveStream(s32 entry) {
  SEntry* held = entryAt(entry);
  return held ? &held->Primitives : nullptr;
}

CDynamicBuffer* CDynamicBufferPool::getDynamicBuffer(s32 entry) {
  SEntry* held = entryAt(entry);
  return held ? &held->Buffer : nullptr;
}

void CDynamicBufferPool::setWriteStart(s32 entry, u32, u32 firstIndex, bool) {
  if (SEntry* held = entryAt(entry)) held->WriteFirstIndex = firstIndex;
}

void CDynamicBufferPool::splitSegments(s32 entry, u32 firstVertex, u32 n, u32 verticesPerParticle) {
  SEntry* held = entryAt(entry);
  if (!held) return;
  u32 segment = held->WriteSegment;
  u32 vertex = firstVertex;
  for (u32 i = 0; i < n; ++i) {
    if (vertex + verticesPerParticle > CDynamicBuffer::kSegmentVertices) {
      held->Buffer.getSegment(segment)->setVertexCount(vertex);
      ++segment;
      vertex = 0;
    }
    vertex += verticesPerParticle;
  }
  if (segment < held->Buffer.getSegmentCount()) held->Buffer.getSegment(segment)->setVertexCount(vertex);
}

void CDynamicBufferPool::submit(s32 entry, u32, const video::CMaterialPtr& material, s32& entryToFlush,
                                u8& flushOwnEntry, bool baked) {
  SEntry* held = entryAt(entry);
  if (!held) return;
  ++held->Written;
  const bool recorded = baked && material;
  // Another entry's open batch is drawn before anything this writer adds,
  // and before this entry draws at once.
  const SEntry* open = mOpenBatchEntry != entry ? entryAt(mOpenBatchEntry) : nullptr;
  if (open && (recorded || flushOwnEntry)) {
    if (!open->Draws.empty()) entryToFlush = mOpenBatchEntry;
    mOpenBatchEntry = -1;
  }
  if (recorded) {
    recordDraws(*held, material);
    mOpenBatchEntry = entry;
  }
  if (held->Written >= held->Registered) flushOwnEntry = 1;
  if (flushOwnEntry && mOpenBatchEntry == entry) mOpenBatchEntry = -1;
}

void CDynamicBufferPool::recordDraws(SEntry& held, const video::CMaterialPtr& material) {
  // The range split where a segment's indices end.
  u32 start = held.WriteFirstIndex;
  const u32 end = held.Primitives.getIndexCount();
  for (u32 segment = held.WriteSegment; start < end && segment < held.Buffer.getSegmentCount(); ++segment) {
    const u32 last = held.Buffer.getSegmentLastIndex(segment);
    const u32 pieceEnd = last != CDynamicBuffer::kNoIndex && last >= start && last + 1 < end ? last + 1 : end;
    SDraw* previous = held.Draws.empty() ? nullptr : &held.Draws.back();
    if (previous && previous->Material == material && previous->Segment == segment &&
        previous->FirstIndex + previous->IndexCount == start)
      previous->IndexCount += pieceEnd - start;
    else
      held.Draws.push_back({material, segment, start, pieceEnd - start});
    start = pieceEnd;
  }
}

void CDynamicBufferPool::drawPending(SEntry& entry) {
  video::IVideoDriver* driver = entry.Driver;
  for (const SDraw& draw : entry.Draws) {
    const video::CVertexStreamsPtr& streams = entry.Buffer.getSegment(draw.Segment);
    if (!driver || draw.IndexCount == 0) continue;
    driver->setMaterial(draw.Material);
    driver->drawPrimitives(streams.get(),
                           video::CPrimitiveStream(entry.Indices, draw.FirstIndex, draw.IndexCount, 0,
                                                   streams->getVertexCount(), video::EIT_16BIT,
                                                   video::EPT_TRIANGLES));
  }
  entry.Draws.clear();
}

void CDynamicBufferPool::flushEntry(s32 entry, u32) {
  if (SEntry* held = entryAt(entry)) drawPending(*held);
}

void CDynamicBufferPool::endWrite(s32 entry, u32) {
  SEntry* held = entryAt(entry);
  if (!held || held->Written < held->Registered) return;
  drawPending(*held);
  if (mOpenBatchEntry == entry) mOpenBatchEntry = -1;
  held->Buffer.rewind();
  held->Primitives.setIndexRange(0, 0);
  held->Registered = 0;
  held->Written = 0;
  held->ReservedVertices = 0;
  held->ReservedIndices = 0;
}

}  // namespace orvane::scene
