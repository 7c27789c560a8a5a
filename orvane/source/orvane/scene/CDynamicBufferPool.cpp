// The process-wide dynamic buffer pool: entries per vertex format, per-frame
// demand and resize, batching by material and drawing of batches.
#include "orvane/scene/CDynamicBufferPool.h"

#include <algorithm>
#include <cmath>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/os.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::scene {

namespace {

// Shares dynamic buffers between particle systems of the same vertex format and merges their
// geometry into batches. A system acquires an entry; in a frame it registers and adds its demand,
// update adapts the storage, and after writing it submits. submit closes a batch when the material
// or entry changes or the last registered system has reported, drawPending draws closed batches in
// order, and finishSystem clears the frame. mEntries and mBuffers run in parallel, so one index
// names both the bookkeeping and the buffer. Public calls lock mLock through this guard, while
// helpers such as entryAt, closeBatch and drawRange rely on their caller holding it.
struct SLockScope {
  explicit SLockScope(tbx::Mutex& lock) : mLock(lock) { mLock.Lock(); }
  ~SLockScope() { mLock.Unlock(); }
  SLockScope(const SLockScope&) = delete;
  SLockScope& operator=(const SLockScope&) = delete;
  tbx::Mutex& mLock;
};

// The single-precision value nearest to 2/3.
constexpr f32 kTwoThirds = 2.0f / 3.0f;

// Capacity × 1.5, truncated, until it reaches need; then held to the most.
u64 grownTo(u64 capacity, u64 need, u64 most) {
  capacity = std::max<u64>(capacity, 1);
  while (capacity < need && capacity < most) capacity = static_cast<u64>(static_cast<f64>(capacity) * 1.5);
  // With need 3000, a capacity of 1000 grows through 1500 and 2250 to 3375. If most is 3000, the
  // result is 3000. It stays below need when need exceeds most, which callers have to check for
  // themselves.
  return std::min(capacity, most);
}

// Two materials draw the same when they are one, or when they share a
// renderer and technique and their parameters and shaders hash equally.
bool sameMaterial(const video::CMaterialPtr& a, const video::CMaterialPtr& b) {
  // Two null materials count as the same; a null and a real one do not.
  if (a == b) return true;
  if (!a || !b || a->getMaterialRenderer() != b->getMaterialRenderer()) return false;
  const u8 technique = a->getTechnique();
  return technique == b->getTechnique() && a->getStateSignature(technique) == b->getStateSignature(technique);
}

}  // namespace

// The pool is never destroyed, so code that runs while other static objects are being torn down
// can still reach it.
CDynamicBufferPool& CDynamicBufferPool::getInstance() {
  static CDynamicBufferPool* pool = new CDynamicBufferPool;  // lives until the process ends
  return *pool;
}

CDynamicBufferPool::CDynamicBufferPool() {
  mEntries.reserve(2);
  mBuffers.reserve(2);
}

// The buffers are held by raw pointer and owned by the pool.
CDynamicBufferPool::~CDynamicBufferPool() {
  for (CDynamicBuffer* buffer : mBuffers) delete buffer;
}

// The common check for an entry index. An entry has no sub but 0. The result points into mEntries,
// so it is good only until an entry is added or erased, and the caller must hold the lock while
// using it.
SDynamicBufferEntry* CDynamicBufferPool::entryAt(s32 entry, u32 sub, const char* operation) const {
  if (entry < 0 || static_cast<size_t>(entry) >= mEntries.size() || sub != 0) {
    os::logf(ELL_ERROR, "dynamic buffer pool: %s of entry %d, sub %u refused (%u entries).", operation, entry, sub,
             static_cast<u32>(mEntries.size()));
    return nullptr;
  }
  return const_cast<SDynamicBufferEntry*>(&mEntries[static_cast<size_t>(entry)]);
}

// Gives the system a shared entry if one has its vertex format, otherwise builds a new one.
// outEntry stays -1 on failure.
bool CDynamicBufferPool::acquire(collada::ps::CColladaParticleSystem* system, s32& outEntry) {
  SLockScope lock(mLock);
  outEntry = -1;
  if (!system) return false;
  // The driver of the first system; a pool left without entries takes the
  // next system's, so a driver that went with its systems is never used.
  if (!mDriver || mEntries.empty()) mDriver = system->videoDriver;
  const u32 key = system->vertexAttributeMask;
  for (size_t i = 0; i < mBuffers.size(); ++i) {
    if (!mBuffers[i]->hasFormat(key)) continue;
    // The shared buffer is not enlarged for the newcomer; update does that once the demand of a
    // frame asks for it.
    ++mEntries[i].userCount;
    outEntry = static_cast<s32>(i);
    return true;
  }
  if (!mDriver) {
    os::logf(ELL_ERROR, "dynamic buffer pool: no video driver for vertex format 0x%x.", key);
    return false;
  }
  auto* buffer = new CDynamicBuffer(mDriver);
  if (!buffer->setFormat(key)) {
    delete buffer;
    return false;
  }
  SDynamicBufferEntry made;
  const u32 vertices = system->baker ? system->baker->getVertexCountPerParticle() : 0;
  const u32 indices = system->baker ? system->baker->getIndexCountPerParticle() : 0;
  // Such a system still gets an entry of default size, but addDemand refuses its particles later.
  // Without a baker both counts are 0, so the default capacities have to do.
  if (vertices > CDynamicBuffer::kSegmentVertices) {
    os::logf(ELL_ERROR, "dynamic buffer pool: %u vertices per particle do not fit a segment.", vertices);
  } else {
    // Both needs are in bytes, with two bytes per 16-bit index. A stride of 24, 4 vertices, 6
    // indices and 1000 particles need 96000 vertex bytes and 12000 index bytes.
    const u64 vertexNeed = u64(buffer->stride()) * vertices * system->maximumParticles;
    const u64 indexNeed = 2ull * indices * system->maximumParticles;
    made.vertexCapacity = static_cast<u32>(grownTo(made.vertexCapacity, vertexNeed, kMaximumVertexBytes));
    made.indexCapacity = static_cast<u32>(grownTo(made.indexCapacity, indexNeed, kMaximumIndexBytes));
    if (vertexNeed > kMaximumVertexBytes || indexNeed > kMaximumIndexBytes) {
      made.capReported = true;
      os::logf(ELL_ERROR,
               "dynamic buffer pool: %u particles of vertex format 0x%x need more storage than %llu bytes; the rest "
               "are not drawn.",
               system->maximumParticles, key, static_cast<unsigned long long>(kMaximumVertexBytes));
    }
  }
  if (!buffer->resize(made.vertexCapacity, made.indexCapacity)) {
    delete buffer;
    return false;
  }
  // Buffer and entry are added together, after the last step that can fail, so the two lists keep
  // the same length and order.
  mBuffers.push_back(buffer);
  made.userCount = 1;
  mEntries.push_back(std::move(made));
  outEntry = static_cast<s32>(mEntries.size() - 1);
  return true;
}

// True means the entry is gone, not merely that the call was accepted: with other users left it
// returns false. After an erasure the later entries move down by one, so that when entry 1 of
// three goes, the former entry 2 answers to index 1 and indices held elsewhere have to follow.
bool CDynamicBufferPool::release(s32 entry) {
  SLockScope lock(mLock);
  SDynamicBufferEntry* held = entryAt(entry, 0, "release");
  if (!held) return false;
  if (held->userCount > 1) {
    --held->userCount;
    return false;
  }
  mEntries.erase(mEntries.begin() + entry);
  delete mBuffers[static_cast<size_t>(entry)];
  mBuffers.erase(mBuffers.begin() + entry);
  // The open batch goes with its entry and moves down with later ones.
  if (mPendingEntry == entry) {
    mPendingEntry = -1;
    mPendingMaterial = nullptr;
  } else if (mPendingEntry > entry) {
    --mPendingEntry;
  }
  return true;
}

bool CDynamicBufferPool::isEntryCompatible(u32 attributeMask, s32 entry) const {
  SLockScope lock(mLock);
  return entry >= 0 && static_cast<size_t>(entry) < mBuffers.size() && mBuffers[entry]->hasFormat(attributeMask);
}

// submit closes the last batch, and finishSystem resets the frame, when submissions equal
// registrations. A frame's systems must therefore all register before the first of them submits,
// or the entry may count as complete too early.
u32 CDynamicBufferPool::countRegistration(s32 entry, u32 sub) {
  SLockScope lock(mLock);
  SDynamicBufferEntry* held = entryAt(entry, sub, "registration");
  return held ? ++held->registeredCount : 0;
}

// Adds up the frame's vertices and indices for update. A demand is taken whole or not at all, and
// a refused one leaves the earlier sums as they were.
void CDynamicBufferPool::addDemand(s32 entry, u32 particleCount, u32 verticesPerParticle, u32 indicesPerParticle) {
  SLockScope lock(mLock);
  SDynamicBufferEntry* held = entryAt(entry, 0, "demand");
  if (!held) return;
  const u64 vertices = u64(held->vertexDemand) + u64(particleCount) * verticesPerParticle;
  const u64 indices = u64(held->indexDemand) + u64(particleCount) * indicesPerParticle;
  const u64 stride = mBuffers[entry]->stride();
  // Byte sizes must fit 32 bits. With a stride of 32, a sum of 134217727 vertices is accepted and
  // one more is refused.
  if (verticesPerParticle == 0 || verticesPerParticle > CDynamicBuffer::kSegmentVertices ||
      vertices * stride > 0xFFFFFFFFull || indices * 2 > 0xFFFFFFFFull) {
    os::logf(ELL_ERROR, "dynamic buffer pool: a demand of %u particles of %u vertices and %u indices is refused.",
             particleCount, verticesPerParticle, indicesPerParticle);
    return;
  }
  held->vertexDemand = static_cast<u32>(vertices);
  held->indexDemand = static_cast<u32>(indices);
}

// Records where the coming geometry starts, counted over the segments before it. With 100 vertices
// in earlier segments and a base of 20 the mark is 120, and a change of material in submit then
// ends the previous batch at vertex 119.
void CDynamicBufferPool::setWriteMarks(s32 entry, u32 vertexBase, u32 indexMark, bool includeCurrent) {
  SLockScope lock(mLock);
  SDynamicBufferEntry* held = entryAt(entry, 0, "write marks");
  if (!held) return;
  held->vertexMark = vertexBase + mBuffers[entry]->vertexCountBefore(includeCurrent);
  held->indexMark = indexMark;
}

// The three lists grow together, one element per batch. The ends are inclusive, and drawPending
// starts the next batch one past them.
void CDynamicBufferPool::closeBatch(SDynamicBufferEntry& entry, u32 lastVertex, u32 lastIndex,
                                    const video::CMaterialPtr& material) {
  entry.batchVertexEnds.push_back(lastVertex);
  entry.batchIndexEnds.push_back(lastIndex);
  entry.batchMaterials.push_back(material);
}

bool CDynamicBufferPool::currentEnds(s32 entry, u32& vertex, u32& index) const {
  // Counted over the segments before the current one too, as batch ends are.
  const CDynamicBuffer& buffer = *mBuffers[entry];
  // With nothing written the subtraction wraps to 0xFFFFFFFF, a value drawPending refuses to draw.
  vertex = buffer.vertexCountBefore(true) - 1;
  index = buffer.currentRange().getIndexCount() - 1;
  return true;
}

// Differs from currentEnds in counting the vertices of the segments after the current one too.
bool CDynamicBufferPool::totalEnds(s32 entry, u32& vertex, u32& index) const {
  const CDynamicBuffer& buffer = *mBuffers[entry];
  vertex = buffer.totalVertexCount() - 1;
  index = buffer.currentRange().getIndexCount() - 1;
  return true;
}

bool CDynamicBufferPool::holdsVertices(s32 entry) const {
  const video::CVertexStreamsPtr streams = mBuffers[entry]->currentSegmentStreams();
  return streams && streams->getVertexCount() > 0;
}

// Reports one system's turn and decides which batches are complete. outPending names an entry with
// a closed batch to draw, or is set to -1 when the system joins the open batch; on some paths it
// is left untouched, so the caller must initialise it. flush works both ways: coming in it asks
// for the batch to be ended, going out it tells whether this entry's own batch was closed.
void CDynamicBufferPool::submit(s32 a, u32 sub, const video::CMaterialPtr& material, s32& outPending, bool& flush,
                                bool wroteGeometry) {
  SLockScope lock(mLock);
  SDynamicBufferEntry* held = entryAt(a, sub, "submit");
  if (!held) return;
  if (held->registeredCount == 0 || held->submittedCount >= held->registeredCount) {
    os::logf(ELL_ERROR, "dynamic buffer pool: entry %d submitted %u times for %u registrations; refused.", a,
             held->submittedCount + 1, held->registeredCount);
    return;
  }
  // Systems without geometry count as well. If one did not submit, the entry would never reach its
  // number of registrations and finishSystem would never reset it.
  ++held->submittedCount;
  u32 vertex = 0;
  u32 index = 0;
  if (wroteGeometry) {
    // With no batch open this system starts one. Its material is then compared with itself just
    // below, so it is reported as joined.
    if (mPendingEntry == -1) {
      mPendingEntry = a;
      mPendingMaterial = material;
    }
    if (mPendingEntry == a) {
      if (sameMaterial(material, mPendingMaterial)) {
        outPending = -1;
      } else if (held->vertexMark > 0) {
        // The marks are where this system's geometry begins, so the old batch ends one before
        // them. Marks of 120 and 180 close it at vertex 119 and index 179, under the old material.
        closeBatch(*held, held->vertexMark - 1, held->indexMark - 1, mPendingMaterial);
        outPending = a;
        mPendingMaterial = material;
      }
    } else if (holdsVertices(mPendingEntry)) {
      // A batch cannot span two buffers, so the other entry's batch is closed before this entry
      // opens its own.
      SDynamicBufferEntry& other = mEntries[static_cast<size_t>(mPendingEntry)];
      currentEnds(mPendingEntry, vertex, index);
      closeBatch(other, vertex, index, mPendingMaterial);
      outPending = mPendingEntry;
      mPendingEntry = a;
      mPendingMaterial = material;
    }
    // More systems are still to come, so the batch stays open. With three registrations and one
    // material, the first two submissions return here and the third closes a single batch for them
    // all.
    if (!flush && held->registeredCount != held->submittedCount) return;
    totalEnds(a, vertex, index);
    closeBatch(*held, vertex, index, material);
    flush = true;
    mPendingEntry = -1;
    mPendingMaterial = nullptr;
    return;
  }
  // A system that wrote nothing can still end the open batch. If that batch belongs to this entry,
  // flush stays true; otherwise flush is cleared and the owner of the batch is named through
  // outPending.
  if (flush) {
    if (mPendingEntry == a) {
      currentEnds(a, vertex, index);
      closeBatch(*held, vertex, index, mPendingMaterial);
      mPendingEntry = -1;
      mPendingMaterial = nullptr;
      return;
    }
    flush = false;
    if (mPendingEntry == -1) return;
    SDynamicBufferEntry& other = mEntries[static_cast<size_t>(mPendingEntry)];
    if (other.registeredCount == other.submittedCount) return;
    if (holdsVertices(mPendingEntry)) {
      currentEnds(mPendingEntry, vertex, index);
      closeBatch(other, vertex, index, mPendingMaterial);
      outPending = mPendingEntry;
    }
    mPendingEntry = -1;
    mPendingMaterial = nullptr;
    return;
  }
  // The last registered system wrote nothing, so the batch its predecessors left open has to be
  // closed here.
  if (held->registeredCount == held->submittedCount && mPendingEntry == a) {
    currentEnds(a, vertex, index);
    closeBatch(*held, vertex, index, mPendingMaterial);
    flush = true;
    mPendingEntry = -1;
    mPendingMaterial = nullptr;
  }
}

// Draws a batch with one call per segment, since a draw call takes the streams of a single
// segment. Vertex numbers restart in each segment while indices run on. With 100 vertices in
// segment 0, a batch of vertices 80 to 119 is drawn as 80 to 99 and then 0 to 19. If segment 0
// ended at index 149, the second call starts at index 150.
void CDynamicBufferPool::drawRange(CDynamicBuffer& buffer, u32 firstVertex, u32 lastVertex, u32 firstIndex,
                                   u32 lastIndex) {
  u32 firstLocal = 0;
  u32 lastLocal = 0;
  const u32 firstSegment = buffer.locateVertex(firstVertex, firstLocal);
  const u32 lastSegment = buffer.locateVertex(lastVertex, lastLocal);
  if (firstSegment == CDynamicBuffer::kNoSegment || lastSegment == CDynamicBuffer::kNoSegment) return;
  for (u32 s = firstSegment; s <= lastSegment; ++s) {
    const video::CVertexStreamsPtr streams = buffer.segmentStreams(s);
    const u32 from = s == firstSegment ? firstLocal : 0;
    const u32 to = s == lastSegment ? lastLocal : streams->getVertexCount() - 1;
    s32 start = -1;
    s32 end = -1;
    buffer.segmentIndexRange(s, start, end);
    // The batch's own first and last index bound its first and last segment.
    if (s == firstSegment || start == -1) start = static_cast<s32>(firstIndex);
    if (s == lastSegment || end == -1) end = static_cast<s32>(lastIndex);
    // Both ends are inclusive, so equal values mean a single vertex or index, which makes no
    // triangle.
    if (from >= to || start >= end) {
      os::logf(ELL_ERROR, "dynamic buffer pool: segment %u of a batch has no range (vertices %u-%u, indices %d-%d).",
               s, from, to, start, end);
      continue;
    }
    // The stream's vertex end is one past the last vertex drawn.
    buffer.setCurrentRange(from, to + 1, static_cast<u32>(end - start + 1), static_cast<u32>(start));
    buffer.videoDriver()->drawPrimitives(streams.get(), buffer.currentRange());
  }
}

// Draws one closed batch per call, in the order in which they were closed. False means nothing was
// drawn.
bool CDynamicBufferPool::drawPending(s32 entry, u32 sub) {
  SLockScope lock(mLock);
  SDynamicBufferEntry* held = entryAt(entry, sub, "draw");
  if (!held) return false;
  const u32 k = held->drawnBatchCount;
  if (k >= held->batchVertexEnds.size()) {
    os::logf(ELL_ERROR, "dynamic buffer pool: entry %d has no batch %u to draw.", entry, k);
    return false;
  }
  // Counted before the checks below, so a batch that cannot be drawn is passed over and the next
  // call moves on to the following one.
  ++held->drawnBatchCount;
  // With batch ends 119 and 299, batch 0 covers vertices 0 to 119 and batch 1 covers 120 to 299.
  // The indices follow the same rule.
  const u32 firstVertex = k > 0 ? held->batchVertexEnds[k - 1] + 1 : 0;
  const u32 lastVertex = held->batchVertexEnds[k];
  const u32 firstIndex = k > 0 ? held->batchIndexEnds[k - 1] + 1 : 0;
  const u32 lastIndex = held->batchIndexEnds[k];
  const video::CMaterialPtr material = held->batchMaterials[k];
  CDynamicBuffer& buffer = *mBuffers[entry];
  video::IVideoDriver* driver = buffer.videoDriver();
  if (!driver || !material || firstVertex >= lastVertex || firstIndex >= lastIndex ||
      lastVertex == 0xFFFFFFFFu || lastIndex == 0xFFFFFFFFu) {
    if (!material || firstVertex >= lastVertex || firstIndex >= lastIndex)
      os::logf(ELL_ERROR, "dynamic buffer pool: batch %u of entry %d is empty (vertices %u-%u, indices %u-%u).", k,
               entry, firstVertex, lastVertex, firstIndex, lastIndex);
    return false;
  }

  // A texture with a linked texture draws with that one.
  const video::CMaterialRendererPtr& renderer = material->getMaterialRenderer();
  const u16 textureParameter =
      renderer ? renderer->findParameterOfType(video::ESPT_TEXTURE) : video::CMaterialRenderer::INVALID_PARAMETER_ID;
  video::ITexturePtr texture;
  bool swapped = false;
  if (textureParameter != video::CMaterialRenderer::INVALID_PARAMETER_ID &&
      material->getParameter(textureParameter, 0, texture) && texture && texture->getLinkedTexture())
    swapped = material->setParameter(textureParameter, 0, texture->getLinkedTexture());

  // Batching is off for these draws and put back afterwards. The world transform and the material
  // set on the driver are not restored.
  const bool batching = driver->getOption(video::EVDO_BATCHING);
  driver->setOption(video::EVDO_BATCHING, false);
  driver->setTransform(video::ETS_WORLD, core::matrix4());
  driver->setMaterial(material);
  // drawRange overwrites the current range, whose index count currentEnds and totalEnds read as
  // the amount written so far. Without restoring it, later batches would end in the wrong place.
  const video::CPrimitiveStream kept = buffer.currentRange();
  drawRange(buffer, firstVertex, lastVertex, firstIndex, lastIndex);
  buffer.currentRange() = kept;
  // The material may be shared with other users, so its own texture goes back in once the draw
  // calls are made.
  if (swapped) material->setParameter(textureParameter, 0, texture);
  driver->setOption(video::EVDO_BATCHING, batching);
  return true;
}

// Meant to be called for each system; it does nothing until the last registered one has submitted.
// Batches not drawn by then are dropped, so drawing has to come first.
void CDynamicBufferPool::finishSystem(s32 entry, u32 sub) {
  SLockScope lock(mLock);
  SDynamicBufferEntry* held = entryAt(entry, sub, "finish");
  if (!held) return;
  // With no registration both counts are 0 and would compare as equal, and the reset would switch
  // the buffer's slot for nothing.
  if (held->registeredCount == 0) {
    os::logf(ELL_ERROR, "dynamic buffer pool: entry %d finished without a registration; refused.", entry);
    return;
  }
  if (held->registeredCount != held->submittedCount) return;
  held->batchVertexEnds.clear();
  held->batchIndexEnds.clear();
  held->batchMaterials.clear();
  held->vertexDemand = held->indexDemand = held->drawnBatchCount = 0;
  held->vertexMark = held->indexMark = 0;
  held->submittedCount = held->registeredCount = 0;
  mBuffers[entry]->resetFrame();
}

// Fits the storage to the frame's demand. It has to run after the addDemand calls and before
// geometry is written, because finishSystem zeroes the demand and a resize empties the index
// ranges.
void CDynamicBufferPool::update(f32 frameMilliseconds) {
  SLockScope lock(mLock);
  for (size_t i = 0; i < mEntries.size(); ++i) {
    SDynamicBufferEntry& entry = mEntries[i];
    if (entry.vertexDemand == 0 || entry.indexDemand == 0) continue;
    const u64 need = u64(mBuffers[i]->stride()) * entry.vertexDemand;
    // 1 means no change, 2 grown and 0 shrunk.
    u8 kind = 1;
    if (entry.vertexCapacity < need) {
      entry.vertexCapacity = static_cast<u32>(grownTo(entry.vertexCapacity, need, kMaximumVertexBytes));
      kind = 2;
    } else if (static_cast<f64>(need) < entry.vertexCapacity * 0.5) {
      if (entry.shrinkTimer >= kShrinkDelay) {
        entry.vertexCapacity = std::max<u32>(SDynamicBufferEntry::kMinimumVertexBytes,
                                             static_cast<u32>(static_cast<f32>(entry.vertexCapacity) * kTwoThirds));
        kind = 0;
      } else {
        entry.shrinkTimer += frameMilliseconds;
      }
    }
    const u64 indexNeed = u64(entry.indexDemand) * 2;
    if (entry.indexCapacity < indexNeed) {
      entry.indexCapacity = static_cast<u32>(grownTo(entry.indexCapacity, indexNeed, kMaximumIndexBytes));
      // Index storage has no timer of its own and shrinks only in a step in which the vertex
      // storage shrank.
      kind = 2;
    } else if (static_cast<f64>(indexNeed) < entry.indexCapacity * 0.5 && kind == 0) {
      entry.indexCapacity = std::max<u32>(SDynamicBufferEntry::kMinimumIndexBytes,
                                          static_cast<u32>(static_cast<f32>(entry.indexCapacity) * kTwoThirds));
    }
    // Reported once per entry, since the condition would otherwise fill the log frame after frame.
    if ((need > kMaximumVertexBytes || indexNeed > kMaximumIndexBytes) && !entry.capReported) {
      entry.capReported = true;
      os::logf(ELL_ERROR,
               "dynamic buffer pool: a frame's %u vertices of format 0x%x need more storage than %llu bytes; the rest "
               "are not drawn.",
               entry.vertexDemand, mBuffers[i]->attributeMask(), static_cast<unsigned long long>(kMaximumVertexBytes));
    }
    if (kind == 1) continue;
    mLastResizeKind = kind;
    entry.shrinkTimer = 0.0f;
    mBuffers[i]->resize(entry.vertexCapacity, entry.indexCapacity);
  }
}

// The lock covers the lookup, not the use of the result. The pointer holds until release removes
// the entry.
CDynamicBuffer* CDynamicBufferPool::getDynamicBuffer(s32 entry) const {
  SLockScope lock(mLock);
  return entry >= 0 && static_cast<size_t>(entry) < mBuffers.size() ? mBuffers[entry] : nullptr;
}

// Takes no lock of its own, as getDynamicBuffer does so. The result is the live range, so writes
// through it change what submit later reads as the index count.
video::CPrimitiveStream* CDynamicBufferPool::currentRange(s32 entry) const {
  CDynamicBuffer* buffer = getDynamicBuffer(entry);
  return buffer ? &buffer->currentRange() : nullptr;
}

video::CVertexStreamsPtr CDynamicBufferPool::currentSegmentStreams(s32 entry) const {
  CDynamicBuffer* buffer = getDynamicBuffer(entry);
  return buffer ? buffer->currentSegmentStreams() : nullptr;
}

u32 CDynamicBufferPool::getSubmittedCount(s32 entry, u32 sub) const {
  SLockScope lock(mLock);
  const SDynamicBufferEntry* held = entryAt(entry, sub, "submitted count");
  return held ? held->submittedCount : 0;
}

bool CDynamicBufferPool::distributeItems(s32 entry, u32 usedVertices, u32 itemCount, u32 verticesPerItem) {
  CDynamicBuffer* buffer = getDynamicBuffer(entry);
  return buffer && buffer->distributeItems(usedVertices, itemCount, verticesPerItem);
}

u32 CDynamicBufferPool::getEntryCount() const {
  SLockScope lock(mLock);
  return static_cast<u32>(mEntries.size());
}

// Unlike entryAt, this returns null for a bad index without logging. The pointer leads into
// mEntries and goes stale when acquire adds an entry or release erases one.
const SDynamicBufferEntry* CDynamicBufferPool::getEntry(s32 entry) const {
  SLockScope lock(mLock);
  return entry >= 0 && static_cast<size_t>(entry) < mEntries.size() ? &mEntries[entry] : nullptr;
}

u32 CDynamicBufferPool::getEntryUsers(s32 entry) const {
  const SDynamicBufferEntry* held = getEntry(entry);
  return held ? held->userCount : 0;
}

}  // namespace orvane::scene
