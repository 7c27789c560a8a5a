// Buffers: client data rules, usages, nested mappings with the range the
// driver uploads on unmapping, and the dirty-range sets with their node pool.
#include "orvane/video/IBuffer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <boost/pool/pool.hpp>

#include "orvane/os.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"
#include "tbx/core/synchronization.h"

namespace orvane::video {

namespace {

// Driver feature bits buffers read.
constexpr u32 BUFFER_FEATURE_MAP = 10;
constexpr u32 BUFFER_FEATURE_MAP_READ = 11;
constexpr u32 FEATURE_MARK_READ_BACK = 14;

bool driverHas(const IVideoDriver* driver, u32 feature) { return driver && driver->queryFeature(feature); }

// Client data the buffer makes itself is zeroed: nothing stale from the heap
// ever reaches the driver copy.
u8* allocateData(u32 size) { return new (std::nothrow) u8[size ? size : 1](); }

const char* const kUsageKinds[] = {"Static", "Dynamic", "Stream", "System", "None"};
const char* const kUsageHints[] = {"", " (R)", " (W)", " (R,W)", " (W+)", " (R,W+)", " (W,W+)", " (R,W,W+)"};

}  // namespace

IBuffer::IBuffer(IVideoDriver* driver, const SBufferDescription& description)
    : mDriver(driver),
      mClientData(static_cast<u8*>(description.ClientData)),
      mReleaseData(description.TakeOwnership && description.ClientData ? description.ReleaseClientData : nullptr),
      mSize(description.Size),
      mUsage(description.Usage) {
  const u8 requested = description.HostBufferCount;
  const u8 count = std::clamp<u8>(requested, 1, ORVANE_MAX_HOST_BUFFER_COUNT);
  mFlags = static_cast<u16>(((count - 1) << 4) | (description.TakeOwnership ? EBF_OWNS_CLIENT_DATA : 0) |
                            (description.Kind & EBF_KIND_MASK));
  if (count != requested)
    os::logf(ELL_WARNING, "buffer count %d clamped between 1 and ORVANE_MAX_HOST_BUFFER_COUNT (= %d)",
             requested, ORVANE_MAX_HOST_BUFFER_COUNT);
  TBX_ASSERT_MSG(!mClientData || mSize != 0, "buffer with client data but no size");
  setDirty(0);
}

IBuffer::~IBuffer() {
  TBX_ASSERT_MSG(!isMapped(), "buffer destroyed while mapped");
  if (ownsData()) freeOwnedData();
}

void IBuffer::freeOwnedData() {
  if (mReleaseData && mClientData)
    mReleaseData(mClientData);
  else
    delete[] mClientData;
  mReleaseData = nullptr;
}

const char* IBuffer::getUsageName(u8 usage) {
  // Indexed by the whole byte: kinds 0-4 under each of the 8 hint combinations.
  static const auto* names = [] {
    auto* table = new std::array<std::string, 61>;
    for (u32 usage = 0; usage < table->size(); ++usage)
      if ((usage & 0x7) <= EBU_NONE)
        (*table)[usage] = std::string(kUsageKinds[usage & 0x7]) + kUsageHints[(usage >> 3) & 0x7];
    return table;
  }();
  if (usage >= names->size() || (*names)[usage].empty()) return "unknown";
  return (*names)[usage].c_str();
}

u8 IBuffer::getClientDataReason(u8 usage) const {
  if ((usage & EBU_READ) && !driverHas(mDriver, BUFFER_FEATURE_MAP_READ)) return EBU_READ;
  if ((usage & EBU_WRITE) && !driverHas(mDriver, BUFFER_FEATURE_MAP)) return EBU_WRITE;
  if ((usage & EBU_SYNC_HOST_BUFFERS) && getHostBufferCount() > 1) return EBU_SYNC_HOST_BUFFERS;
  return 0;
}

const char* IBuffer::getClientDataReasonText(u8 reason) {
  switch (reason) {
    case EBU_READ:
      return "driver does not support mapping buffers in read mode";
    case EBU_WRITE:
      return "driver does not support mapping buffers";
    case EBU_SYNC_HOST_BUFFERS:
      return "syncing multiple host buffers is currently only possible via client data";
    default:
      return "";
  }
}

void IBuffer::setDirty(u16 bits) {
  if ((mUsage & EBU_KIND_MASK) == EBU_NONE) return;
  mFlags |= bits;
  if (mClientData || !isBound()) mFlags |= EBF_DATA_DIRTY;
}

void IBuffer::setData(void* data, bool takeOwnership) { installData(data, takeOwnership, mSize); }

void IBuffer::installData(void* data, bool takeOwnership, u32 previousSize) {
  TBX_ASSERT_MSG(!data || mSize != 0, "client data for a buffer of size 0");
  u8* result = static_cast<u8*>(data);
  bool owned = takeOwnership;
  const u8 reason = mSize ? getClientDataReason(mUsage) : 0;
  if (!data && reason == 0) {
    owned = true;
    if (isBound() && isDirty())
      os::log("setting data of buffer to NULL but buffer is bound and dirty; did you forget to bind?",
              ELL_WARNING);
  } else if (!data) {
    const char* note = nullptr;
    owned = true;
    if (mClientData && !ownsData()) {
      // A copy of what the caller still owns; bytes beyond it stay zero.
      result = allocateData(mSize);
      if (result) std::memcpy(result, mClientData, std::min(mSize, previousSize));
      note = "created a copy of current client data for safety";
    } else if (mClientData) {
      if (previousSize == mSize) {
        result = mClientData;
      } else {
        // Kept data of another size would be read or written past its end.
        result = allocateData(mSize);
        if (result) std::memcpy(result, mClientData, std::min(mSize, previousSize));
      }
      note = "current data kept";
    } else {
      result = allocateData(mSize);
      note = isBound() ? "new client data allocated but host content is lost" : "forced allocation of client data";
    }
    os::logf(ELL_ERROR, "can not assign null client data to buffer with usage %s because %s; %s",
             getUsageName(mUsage), getClientDataReasonText(reason), note);
  }
  if (result != mClientData) {
    if (ownsData()) freeOwnedData();
    // Whatever is installed now was made with new[] or stays the caller's.
    mReleaseData = nullptr;
  }
  mClientData = result;
  setFlags(EBF_OWNS_CLIENT_DATA, !result || owned);
  setDirty(0);
}

void IBuffer::releaseDriverCopy() {
  unbindImpl(UNBIND_RESIZED, 0);
  setFlags(EBF_BOUND | EBF_DRIVER_STATE, false);
  setDirty(0);
}

bool IBuffer::reset(u32 size, void* data, bool takeOwnership) {
  TBX_ASSERT_MSG(!isMapped(), "buffer reset while mapped");
  if (isMapped()) return false;
  if (size == mSize) {
    setData(data, takeOwnership);
    return false;
  }
  TBX_ASSERT_MSG(size != 0 || !data, "client data for a buffer of size 0");
  if (isBound()) releaseDriverCopy();
  const u32 previous = mSize;
  mSize = size;
  installData(data, takeOwnership, previous);
  return true;
}

u8 IBuffer::setUsage(u8 usage) {
  if ((usage & EBU_KIND_MASK) != (mUsage & EBU_KIND_MASK)) {
    TBX_ASSERT_MSG(!isMapped(), "buffer usage changed while mapped");
    if (isMapped()) return mUsage & EBU_HINT_MASK;
    if (isBound()) releaseDriverCopy();
    mUsage = static_cast<u8>((usage & EBU_KIND_MASK) | (mUsage & EBU_HINT_MASK));
    setDirty(0);
  }
  if ((usage & EBU_HINT_MASK) == (mUsage & EBU_HINT_MASK)) return usage & EBU_HINT_MASK;
  const u8 reason = getClientDataReason(usage);
  if (!mClientData && reason != 0) {
    os::logf(ELL_WARNING, "changing buffer usage from %s to %s forced reallocation of client data because %s%s",
             getUsageName(mUsage), getUsageName(usage), getClientDataReasonText(reason),
             isBound() ? "; host copy content is lost" : "");
    reset(mSize, allocateData(mSize), true);
  }
  mUsage = usage;
  return usage & EBU_HINT_MASK;
}

void IBuffer::bind(u32 a, u32 b) {
  TBX_ASSERT_MSG(!isMapped(), "buffer bound while mapped");
  if (isMapped()) return;
  if ((isBound() && !isDirty()) || (mUsage & EBU_KIND_MASK) == EBU_NONE) return;
  bindImpl(a, b);
  const u8 reason = getClientDataReason(mUsage);
  if (!mClientData && reason != 0) {
    os::logf(ELL_WARNING, "binding buffer with usage %s with no client data forced reallocation of client data %s",
             getUsageName(mUsage), getClientDataReasonText(reason));
    // Owned whatever the flag said before: nobody else would ever free it.
    mClientData = allocateData(mSize);
    mReleaseData = nullptr;
    setFlags(EBF_OWNS_CLIENT_DATA, true);
  }
}

void IBuffer::unbind(u32 reason, u32 b) {
  TBX_ASSERT_MSG(!isMapped(), "buffer unbound while mapped");
  if (isMapped() || !isBound()) return;
  unbindImpl(reason, b);
  setFlags(EBF_BOUND | EBF_DRIVER_STATE, false);
  setDirty(0);
}

void* IBuffer::mapOther(E_BUFFER_ACCESS access, u32 offset, u32 size, u32 flags) {
  const bool valid = access <= EBA_READ_WRITE && u64(offset) + size <= mSize &&
                     (flags & (EBMF_UPLOAD_NOW | EBMF_RANGE_DIRTY)) != (EBMF_UPLOAD_NOW | EBMF_RANGE_DIRTY);
  TBX_ASSERT_MSG(valid, "buffer mapping out of range (%u + %u of %u) or with exclusive flags 0x%x", offset, size,
                 mSize, flags);
  if (!valid) return nullptr;

  if (isMapped()) {
    const E_BUFFER_ACCESS current = getMapAccess();
    const bool accessFits = access == EBA_READ    ? current != EBA_WRITE
                            : access == EBA_WRITE ? current != EBA_READ
                                                  : current == EBA_READ_WRITE;
    const bool readBackFits = ((flags & EBMF_READ_BACK) != 0) == ((mFlags & EBF_READ_BACK) != 0);
    const bool inside = offset >= mMapOffset && u64(offset) + size <= u64(mMapOffset) + mMapSize;
    const bool nestable = accessFits && readBackFits && inside && getMapNesting() < MAX_MAP_NESTING;
    TBX_ASSERT_MSG(nestable, "incompatible nested buffer mapping");
    if (!nestable) return nullptr;
    ++mMapState;
    return mMappedPointer + (offset - mMapOffset);
  }

  u8* pointer = nullptr;
  if (mClientData) {
    pointer = mClientData + offset;
    if (flags & EBMF_UPLOAD_NOW)
      mFlags |= EBF_MAPPED_UPLOAD_NOW;
    else if (flags & EBMF_RANGE_DIRTY)
      mFlags |= EBF_MAPPED_RANGE_DIRTY;
    // The flags first: most mappings are not read-backs and skip the call.
    if ((flags & EBMF_READ_BACK) && isBound()) mFlags |= EBF_READ_BACK;
  } else if (isBound()) {
    pointer = static_cast<u8*>(mapImpl(access, offset, size, flags));
    if (!pointer) return nullptr;
    if (flags & EBMF_UPLOAD_NOW)
      mFlags |= EBF_MAPPED_UPLOAD_NOW;
    else if (flags & EBMF_RANGE_DIRTY)
      mFlags |= EBF_MAPPED_RANGE_DIRTY;
    mFlags |= EBF_DRIVER_MAPPING;
    if ((flags & EBMF_READ_BACK) && driverHas(mDriver, FEATURE_MARK_READ_BACK)) mFlags |= EBF_READ_BACK;
  } else {
    return nullptr;
  }
  mMapState = static_cast<u8>(1 | (access << 5));
  mMapOffset = offset;
  mMapSize = size;
  mMappedPointer = pointer;
  return pointer;
}

void IBuffer::unmapOther() {
  TBX_ASSERT_MSG(isMapped(), "unmap of a buffer that is not mapped");
  if (!isMapped()) return;
  if (mFlags & EBF_DRIVER_MAPPING) {
    unmapImpl();
  } else if (getMapAccess() != EBA_READ && isBound()) {
    const u32 uploadFlags = (mFlags & EBF_MAPPED_UPLOAD_NOW)    ? u32(EBMF_UPLOAD_NOW)
                            : (mFlags & EBF_MAPPED_RANGE_DIRTY) ? u32(EBMF_RANGE_DIRTY)
                                                                : 0u;
    uploadRangeImpl(mMapOffset, mMapSize, mMappedPointer, uploadFlags, 0);
  }
  // Whatever the mapping was, its flags end with it.
  setFlags(EBF_DRIVER_MAPPING | EBF_READ_BACK | EBF_MAPPED_UPLOAD_NOW | EBF_MAPPED_RANGE_DIRTY, false);
  mMapState = 0;
  mMapOffset = 0;
  mMapSize = 0;
  mMappedPointer = nullptr;
}

void IBuffer::flushMappedRange(u32 offset, u32 size) {
  const bool inside = isMapped() && u64(offset) + size <= mMapSize;
  TBX_ASSERT_MSG(inside, "flushing %u + %u of a mapping of %u bytes", offset, size, mMapSize);
  if (!inside || size == 0 || !(mFlags & EBF_DRIVER_MAPPING)) return;
  flushMappedRangeImpl(offset, size);
}

void IBuffer::updateRange(u32 offset, u32 size, const void* data, u32 flags) {
  const bool valid = data && size != 0 && u64(offset) + size <= mSize && !isMapped();
  TBX_ASSERT_MSG(valid, "buffer update of %u + %u of %u bytes", offset, size, mSize);
  if (!valid) return;
  if (mClientData && static_cast<const u8*>(data) != mClientData + offset)
    std::memmove(mClientData + offset, data, size);
  uploadRangeImpl(offset, size, mClientData ? mClientData + offset : data, flags, 0);
}

IBufferPtr IBuffer::createLike() const {
  SBufferDescription description;
  description.Kind = getType();
  description.Usage = mUsage;
  description.Size = mSize;
  description.ClientData = mClientData;
  description.TakeOwnership = 0;
  description.HostBufferCount = getHostBufferCount();
  IBufferPtr copy;
  if (!createBufferImpl(copy, description) || !copy) return nullptr;
  return copy;
}

IBufferPtr IBuffer::cloneOver(void* data, bool takeOwnership) const {
  IBufferPtr copy = createLike();
  if (copy) copy->setData(data, takeOwnership);
  return copy;
}

IBufferPtr IBuffer::clone() const {
  IBufferPtr copy = createLike();
  if (!copy) return nullptr;
  if (ownsData() && mClientData) {
    u8* data = allocateData(mSize);
    if (data) std::memcpy(data, mClientData, mSize);
    copy->setData(data, true);
  }
  return copy;
}

// ---- dirty ranges ----

namespace {

// Each thread keeps the nodes it frees and takes them again, reaching the
// pool under its lock once per batch instead of once per node. A thread's
// record also counts the nodes it took less those it gave back, written by
// that thread alone (no locked instruction per node); the nodes in use are
// the sum over every record. Records are plain data and never freed, so that
// a thread's record stays usable while its other objects are destroyed and
// its count stays in the sum after it ends; a thread that ends gives its
// cached nodes back to the pool.
struct SFreeNode {
  SFreeNode* Next;
};
constexpr u32 NODE_BATCH = 64;
// A thread keeps up to this many free nodes (256 KiB) before giving all but a
// batch back: a buffer whose ranges are marked and uploaded each frame takes
// its nodes again without reaching the pool.
constexpr u32 CACHE_NODE_LIMIT = 16384;
struct SThreadNodes {
  SFreeNode* Head;
  u32 Count;
  // Nodes taken less nodes given back by this thread; a node may be given
  // back on another thread than the one that took it.
  std::atomic<s64> Held;
  SThreadNodes* NextRecord;
};

struct SRangePool {
  tbx::SpinLock Lock;
  boost::pool<boost::default_user_allocator_new_delete> Nodes{16, 32};
  // Every thread's record, under the lock.
  SThreadNodes* Records = nullptr;
  std::atomic<u32> Limit{0};

  // Nodes held by sets (not those waiting in the threads' caches); under the lock.
  u32 heldLocked() const {
    s64 held = 0;
    for (const SThreadNodes* record = Records; record; record = record->NextRecord)
      held += record->Held.load(std::memory_order_relaxed);
    return static_cast<u32>(std::max<s64>(held, 0));
  }
  // Moves up to a batch of nodes into the cache; under the lock.
  void refillLocked(SThreadNodes& cache) {
    for (u32 i = 0; i < NODE_BATCH; ++i) {
      void* memory = Nodes.malloc();
      if (!memory) break;
      cache.Head = new (memory) SFreeNode{cache.Head};
      ++cache.Count;
    }
  }
};

SRangePool& rangePool() {
  // Never destroyed: buffers of other static objects may give nodes back
  // while the program ends.
  static SRangePool* pool = new SRangePool;
  return *pool;
}

thread_local SThreadNodes* tNodes = nullptr;

// Gives the thread's cached nodes back to the pool when the thread ends. The
// record stays: nodes freed by objects of the thread destroyed later still
// go into its cache (and stay there).
struct SThreadNodesRelease {
  SThreadNodes* Record = nullptr;
  ~SThreadNodesRelease() {
    if (!Record) return;
    SRangePool& pool = rangePool();
    pool.Lock.Lock();
    while (Record->Head) {
      SFreeNode* next = Record->Head->Next;
      pool.Nodes.free(Record->Head);
      Record->Head = next;
    }
    Record->Count = 0;
    pool.Lock.Unlock();
  }
};
thread_local SThreadNodesRelease tNodesRelease;

SThreadNodes& threadNodes(SRangePool& pool) {
  if (SThreadNodes* record = tNodes) return *record;
  SThreadNodes* record = new SThreadNodes{nullptr, 0, {0}, nullptr};
  pool.Lock.Lock();
  record->NextRecord = pool.Records;
  pool.Records = record;
  pool.Lock.Unlock();
  tNodes = record;
  tNodesRelease.Record = record;
  return *record;
}

// Counts nodes taken (positive) or given back (negative) by this thread.
void countHeld(SThreadNodes& cache, s64 change) {
  cache.Held.store(cache.Held.load(std::memory_order_relaxed) + change, std::memory_order_relaxed);
}

using SRange = IBuffer::CDirtyRangeSet::SRange;

bool rangeLess(const SRange& a, const SRange& b) { return a.Start != b.Start ? a.Start < b.Start : a.Size < b.Size; }

// Joins sorted ranges into runs: a range starting at most `gap` bytes after
// the run's end extends the run.
std::vector<SRange> joinSorted(const std::vector<SRange>& sorted, u32 gap) {
  std::vector<SRange> runs;
  size_t i = 0;
  while (i < sorted.size()) {
    const u64 runStart = sorted[i].Start;
    u64 runEnd = runStart + sorted[i].Size;
    for (++i; i < sorted.size() && sorted[i].Start <= runEnd + gap; ++i)
      runEnd = std::max<u64>(runEnd, u64(sorted[i].Start) + sorted[i].Size);
    runs.push_back({static_cast<u32>(runStart), static_cast<u32>(runEnd - runStart)});
  }
  return runs;
}

}  // namespace

void IBuffer::CDirtyRangeSet::setPoolNodeLimit(u32 limit) {
  rangePool().Limit.store(limit, std::memory_order_relaxed);
}

u32 IBuffer::CDirtyRangeSet::getPoolNodesInUse() {
  SRangePool& pool = rangePool();
  pool.Lock.Lock();
  const u32 held = pool.heldLocked();
  pool.Lock.Unlock();
  return held;
}

IBuffer::CDirtyRangeSet::SNode* IBuffer::CDirtyRangeSet::allocateNode() {
  static_assert(sizeof(SNode) <= 16, "range nodes are taken from a pool of 16-byte blocks");
  SRangePool& pool = rangePool();
  SThreadNodes& cache = threadNodes(pool);
  SFreeNode* node = cache.Head;
  if (const u32 limit = pool.Limit.load(std::memory_order_relaxed)) {
    // The cap is checked and the node counted under the lock, so that
    // threads together never pass it.
    pool.Lock.Lock();
    if (pool.heldLocked() >= limit) {
      pool.Lock.Unlock();
      return nullptr;
    }
    if (!node) pool.refillLocked(cache);
    node = cache.Head;
    if (node) countHeld(cache, 1);
    pool.Lock.Unlock();
  } else {
    if (!node) {
      pool.Lock.Lock();
      pool.refillLocked(cache);
      pool.Lock.Unlock();
      node = cache.Head;
    }
    if (node) countHeld(cache, 1);
  }
  if (!node) return nullptr;
  cache.Head = node->Next;
  --cache.Count;
  return reinterpret_cast<SNode*>(node);
}

void IBuffer::CDirtyRangeSet::freeList(SNode* head, u32 count, SRange* copyTo) {
  if (!head) return;
  // One walk over the list: each node's range is copied out when asked, then
  // the node goes into the thread's cache, or, when the cache would grow past
  // its limit, all but one batch go back to the pool under one lock.
  SRangePool& pool = rangePool();
  SThreadNodes& cache = threadNodes(pool);
  const bool trim = u64(cache.Count) + count > CACHE_NODE_LIMIT;
  const u32 keep = !trim ? UINT32_MAX : cache.Count < NODE_BATCH ? NODE_BATCH - cache.Count : 0;
  if (trim) pool.Lock.Lock();
  u32 freed = 0;
  while (head) {
    SNode* next = head->Next;
    if (copyTo) copyTo[freed] = {head->Start, head->Size};
    if (freed < keep) {
      cache.Head = new (head) SFreeNode{cache.Head};
      ++cache.Count;
    } else {
      pool.Nodes.free(head);
    }
    ++freed;
    head = next;
  }
  countHeld(cache, -s64(freed));
  if (!trim) return;
  while (cache.Count > NODE_BATCH) {
    SFreeNode* next = cache.Head->Next;
    pool.Nodes.free(cache.Head);
    cache.Head = next;
    --cache.Count;
  }
  pool.Lock.Unlock();
}

void IBuffer::CDirtyRangeSet::clear() {
  freeList(mHead, mCount, nullptr);
  mHead = nullptr;
  mCount = 0;
  mTotal = 0;
  mWhole = false;
}

void IBuffer::CDirtyRangeSet::add(u32 start, u32 size, u32 gap) {
  if (mWhole) return;
  const u64 end = u64(start) + size;
  if (mHead) {
    const u64 headEnd = u64(mHead->Start) + mHead->Size;
    if (mHead->Start <= end + gap && start <= headEnd + gap) {
      const u64 first = std::min<u64>(start, mHead->Start);
      mHead->Size = static_cast<u32>(std::max(end, headEnd) - first);
      mHead->Start = static_cast<u32>(first);
      return;
    }
  }
  mTotal += size;
  SNode* node = allocateNode();
  if (!node) {
    if (!mHead) {
      mWhole = true;
      return;
    }
    const u64 headEnd = u64(mHead->Start) + mHead->Size;
    const u64 first = std::min<u64>(start, mHead->Start);
    mHead->Size = static_cast<u32>(std::max(end, headEnd) - first);
    mHead->Start = static_cast<u32>(first);
    return;
  }
  *node = SNode{mHead, start, size};
  mHead = node;
  ++mCount;
}

bool IBuffer::CDirtyRangeSet::buildRuns(const SRange* ranges, u32 count, SNode*& head) {
  head = nullptr;
  SNode** tail = &head;
  for (u32 i = 0; i < count; ++i) {
    SNode* node = allocateNode();
    if (!node) {
      freeList(head, i, nullptr);
      head = nullptr;
      return false;
    }
    *node = SNode{nullptr, ranges[i].Start, ranges[i].Size};
    *tail = node;
    tail = &node->Next;
  }
  return true;
}

void IBuffer::CDirtyRangeSet::coalesce(u32 gap) {
  if (mWhole || !mHead || !mHead->Next) return;
  std::vector<SRange> ranges;
  for (const SNode* node = mHead; node; node = node->Next) ranges.push_back({node->Start, node->Size});
  std::sort(ranges.begin(), ranges.end(), rangeLess);
  const std::vector<SRange> runs = joinSorted(ranges, gap);
  // The runs go back into the list's first nodes; the rest return to the pool.
  SNode* node = mHead;
  SNode* last = nullptr;
  mTotal = 0;
  for (const SRange& run : runs) {
    node->Start = run.Start;
    node->Size = run.Size;
    mTotal += run.Size;
    last = node;
    node = node->Next;
  }
  last->Next = nullptr;
  freeList(node, mCount - static_cast<u32>(runs.size()), nullptr);
  mCount = static_cast<u32>(runs.size());
}

namespace {

// The ranges of several sorted lists in one sorted sequence: by start, the
// larger size first on equal starts.
template <typename Node>
std::vector<SRange> mergeSorted(const Node* const* heads, u32 count) {
  std::vector<SRange> out;
  const Node* at[3] = {};
  for (u32 i = 0; i < count; ++i) at[i] = heads[i];
  for (;;) {
    int best = -1;
    for (u32 i = 0; i < count; ++i) {
      if (!at[i]) continue;
      if (best < 0 || at[i]->Start < at[best]->Start ||
          (at[i]->Start == at[best]->Start && at[i]->Size > at[best]->Size))
        best = static_cast<int>(i);
    }
    if (best < 0) return out;
    out.push_back({at[best]->Start, at[best]->Size});
    at[best] = at[best]->Next;
  }
}

}  // namespace

void IBuffer::CDirtyRangeSet::merge(u32 gap, const CDirtyRangeSet& other) {
  if (&other == this || mWhole) return;
  if (other.mWhole) {
    clear();
    mWhole = true;
    return;
  }
  const SNode* heads[2] = {mHead, other.mHead};
  const std::vector<SRange> runs = joinSorted(mergeSorted(heads, 2), gap);
  SNode* merged = nullptr;
  const bool built = buildRuns(runs.data(), static_cast<u32>(runs.size()), merged);
  clear();
  if (!built) {
    mWhole = true;
    return;
  }
  mHead = merged;
  mCount = static_cast<u32>(runs.size());
  for (const SNode* node = mHead; node; node = node->Next) mTotal += node->Size;
}

u32 IBuffer::CDirtyRangeSet::drain(std::unique_ptr<SRange[]>& out) {
  const u32 count = getRangeCount();
  out.reset(count ? new SRange[count] : nullptr);
  if (mWhole) {
    out[0] = {0, WHOLE_BUFFER_SIZE};
  } else {
    // The nodes are copied out and given back in the same walk.
    freeList(mHead, mCount, out.get());
    mHead = nullptr;
  }
  clear();
  return count;
}

u32 IBuffer::CDirtyRangeSet::gather(const CDirtyRangeSet* const* sets, u32 count, u32 gap,
                                    std::unique_ptr<SRange[]>& out) {
  TBX_ASSERT_MSG(count <= ORVANE_MAX_HOST_BUFFER_COUNT, "gathering %u dirty-range sets", count);
  count = std::min<u32>(count, ORVANE_MAX_HOST_BUFFER_COUNT);
  const SNode* heads[ORVANE_MAX_HOST_BUFFER_COUNT] = {};
  u32 nonEmpty = 0;
  const CDirtyRangeSet* single = nullptr;
  for (u32 i = 0; i < count; ++i) {
    if (!sets[i] || sets[i]->isEmpty()) continue;
    if (sets[i]->mWhole) {
      out.reset(new SRange[1]);
      out[0] = {0, WHOLE_BUFFER_SIZE};
      return 1;
    }
    heads[nonEmpty++] = sets[i]->mHead;
    single = sets[i];
  }
  if (nonEmpty == 0) {
    out.reset();
    return 0;
  }
  std::vector<SRange> ranges;
  if (nonEmpty == 1) {
    for (const SNode* node = single->mHead; node; node = node->Next) ranges.push_back({node->Start, node->Size});
  } else {
    ranges = joinSorted(mergeSorted(heads, nonEmpty), gap);
  }
  out.reset(new SRange[ranges.size()]);
  std::copy(ranges.begin(), ranges.end(), out.get());
  return static_cast<u32>(ranges.size());
}

}  // namespace orvane::video
