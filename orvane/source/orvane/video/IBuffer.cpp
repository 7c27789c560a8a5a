// Buffers: client data rules, usages, nested mappings with the range the
// driver uploads on unmapping, and the dirty-range sets.
#include "orvane/video/IBuffer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "orvane/debugger/CDebugger.h"
#include "orvane/os.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// Driver feature bits buffers read.
constexpr u32 BUFFER_FEATURE_MAP = 10;
constexpr u32 BUFFER_FEATURE_MAP_READ = 11;
constexpr u32 FEATURE_MARK_READ_BACK = 14;

// A missing driver counts as one without the feature, so usages that need mapping then call for
// client data.
bool driverHas(const IVideoDriver* driver, u32 feature) { return driver && driver->queryFeature(feature); }

// Client data the buffer makes itself is zeroed: nothing stale from the heap
// ever reaches the driver copy.
u8* allocateData(u32 size) { return new (std::nothrow) u8[size ? size : 1](); }

// Picked by the low three bits of a usage.
const char* const kUsageKinds[] = {"Static", "Dynamic", "Stream", "System", "None"};
// Picked by the next three bits, where 1 adds R, 2 adds W and 4 adds W+: a value of 5 reads as
// (R,W+).
const char* const kUsageHints[] = {"", " (R)", " (W)", " (R,W)", " (W+)", " (R,W+)", " (W,W+)", " (R,W,W+)"};

}  // namespace

// A release function is remembered only when ownership of real client data is taken over. In the
// other cases freeOwnedData falls back to delete[], which fits the blocks the buffer allocates for
// itself.
IBuffer::IBuffer(IVideoDriver* driver, const SBufferDescription& description)
    : mDriver(driver),
      mClientData(static_cast<u8*>(description.ClientData)),
      mReleaseData(description.TakeOwnership && description.ClientData ? description.ReleaseClientData : nullptr),
      mSize(description.Size),
      mUsage(description.Usage) {
  const u8 requested = description.HostBufferCount;
  const u8 count = std::clamp<u8>(requested, 1, ORVANE_MAX_HOST_BUFFER_COUNT);
  // The host buffer count is stored less one from bit 4 up, so a count of 3 adds 0x20. The clamp
  // above keeps it from being zero, which would wrap here.
  mFlags = static_cast<u16>(((count - 1) << 4) | (description.TakeOwnership ? EBF_OWNS_CLIENT_DATA : 0) |
                            (description.Kind & EBF_KIND_MASK));
  if (count != requested)
    os::logf(ELL_WARNING, "buffer count %d clamped between 1 and ORVANE_MAX_HOST_BUFFER_COUNT (= %d)",
             requested, ORVANE_MAX_HOST_BUFFER_COUNT);
  TBX_ASSERT_MSG(!mClientData || mSize != 0, "buffer with client data but no size");
  // Nothing has reached the driver yet, so the buffer starts out dirty and the first bind does its
  // work.
  setDirty(0);
  // Comes last so that the debugger is handed a buffer whose fields are already set.
  if (debugger::CDebugger* engineDebugger = debugger::CDebugger::getInstance()) engineDebugger->registerBuffer(this);
}

IBuffer::~IBuffer() {
  if (debugger::CDebugger* engineDebugger = debugger::CDebugger::getInstance())
    engineDebugger->unregisterBuffer(this);
  TBX_ASSERT_MSG(!isMapped(), "buffer destroyed while mapped");
  if (ownsData()) freeOwnedData();
}

// Uses the caller's release function if there is one, else delete[]. The data pointer is not
// cleared, so whoever calls this must replace it at once, as installData does, or be destroying
// the buffer.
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
    // The highest usage with a valid kind is 7 * 8 + 4 = 60, hence 61 places. The table is built
    // on first use and never freed, so the pointers handed out stay valid. A usage of 10 is kind 2
    // with hint 1: "Stream (R)".
    auto* table = new std::array<std::string, 61>;
    for (u32 usage = 0; usage < table->size(); ++usage)
      if ((usage & 0x7) <= EBU_NONE)
        (*table)[usage] = std::string(kUsageKinds[usage & 0x7]) + kUsageHints[(usage >> 3) & 0x7];
    return table;
  }();
  // Kinds 5 to 7 were left empty while building the table and are reported the same way as values
  // beyond it.
  if (usage >= names->size() || (*names)[usage].empty()) return "unknown";
  return (*names)[usage].c_str();
}

// Answers the first hint the driver copy alone cannot serve, or 0 when the buffer can do without
// client data. Syncing host buffers is a reason only when there is more than one.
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

// Usage None never becomes dirty. The data bit is set only if there is client data to upload or no
// driver copy yet: a bound buffer without client data holds its content in the driver alone, with
// nothing to send.
void IBuffer::setDirty(u16 bits) {
  if ((mUsage & EBU_KIND_MASK) == EBU_NONE) return;
  mFlags |= bits;
  if (mClientData || !isBound()) mFlags |= EBF_DATA_DIRTY;
}

void IBuffer::setData(void* data, bool takeOwnership) { installData(data, takeOwnership, mSize); }

// Decides which block becomes the client data. mSize must already be the new size, while
// previousSize tells how much the old block holds. A given block is installed as it is. Null is
// accepted when no usage hint calls for client data; otherwise the old content is copied, kept, or
// replaced by zeros.
void IBuffer::installData(void* data, bool takeOwnership, u32 previousSize) {
  TBX_ASSERT_MSG(!data || mSize != 0, "client data for a buffer of size 0");
  u8* result = static_cast<u8*>(data);
  bool owned = takeOwnership;
  // A buffer of size 0 has no content, so it is never forced to have client data.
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
      // Bounded by both sizes: growing from 64 to 100 bytes copies 64 and leaves 36 zero,
      // shrinking from 100 to 64 copies 64.
      if (result) std::memcpy(result, mClientData, std::min(mSize, previousSize));
      note = "created a copy of current client data for safety";
    } else if (mClientData) {
      // Keeping the same pointer makes the comparison below skip the release, so the block and its
      // release function both survive.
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
  // Runs after the copies above, which still read the old block. Installing the pointer already
  // held frees nothing.
  if (result != mClientData) {
    if (ownsData()) freeOwnedData();
    // Whatever is installed now was made with new[] or stays the caller's.
    mReleaseData = nullptr;
  }
  mClientData = result;
  // Null counts as owned. Freeing it later does nothing, and the flag then never suggests that the
  // caller still has a block in use here.
  setFlags(EBF_OWNS_CLIENT_DATA, !result || owned);
  setDirty(0);
}

// The bound flag must be cleared before setDirty, which looks at it: a buffer without client data
// would otherwise not get its data bit.
void IBuffer::releaseDriverCopy() {
  unbindImpl(UNBIND_RESIZED, 0);
  setFlags(EBF_BOUND | EBF_DRIVER_STATE, false);
  setDirty(0);
}

// Answers true only when the size changed. With an equal size it is just setData. With null data
// the old content is dropped unless the usage calls for client data, in which case as much as fits
// is carried over.
bool IBuffer::reset(u32 size, void* data, bool takeOwnership) {
  TBX_ASSERT_MSG(!isMapped(), "buffer reset while mapped");
  if (isMapped()) return false;
  if (size == mSize) {
    setData(data, takeOwnership);
    return false;
  }
  TBX_ASSERT_MSG(size != 0 || !data, "client data for a buffer of size 0");
  // The driver copy was made for the old size and cannot serve the new one, so it goes before the
  // size changes.
  if (isBound()) releaseDriverCopy();
  // Kept for installData, which must not read the old block past its end.
  const u32 previous = mSize;
  mSize = size;
  installData(data, takeOwnership, previous);
  return true;
}

// Treats the kind and the hints separately and answers the hints now in force. A new kind discards
// the driver copy; new hints may force client data into being.
u8 IBuffer::setUsage(u8 usage) {
  if ((usage & EBU_KIND_MASK) != (mUsage & EBU_KIND_MASK)) {
    TBX_ASSERT_MSG(!isMapped(), "buffer usage changed while mapped");
    if (isMapped()) return mUsage & EBU_HINT_MASK;
    if (isBound()) releaseDriverCopy();
    // Only the kind is exchanged here. The old hints stay, so the comparison below still sees
    // whether they change too.
    mUsage = static_cast<u8>((usage & EBU_KIND_MASK) | (mUsage & EBU_HINT_MASK));
    setDirty(0);
  }
  if ((usage & EBU_HINT_MASK) == (mUsage & EBU_HINT_MASK)) return usage & EBU_HINT_MASK;
  // Judged by the usage asked for, not the present one, so the client data exists before the new
  // hints take effect.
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
  // A bound buffer with nothing dirty is already up to date, and usage None is never given to the
  // driver.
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

// Dropping the driver copy leaves the buffer dirty, so the next bind goes through the driver
// again. Without a driver copy there is nothing to do.
void IBuffer::unbind(u32 reason, u32 b) {
  TBX_ASSERT_MSG(!isMapped(), "buffer unbound while mapped");
  if (isMapped() || !isBound()) return;
  unbindImpl(reason, b);
  setFlags(EBF_BOUND | EBF_DRIVER_STATE, false);
  setDirty(0);
}

// Starts a mapping or nests one in the mapping already open. Client data is preferred: the pointer
// then leads into it and the driver gets the range on unmapping. Without client data the driver
// maps its own copy. Null means the request was refused or neither copy exists.
void* IBuffer::mapOther(E_BUFFER_ACCESS access, u32 offset, u32 size, u32 flags) {
  // The sum is taken in 64 bits, so a huge offset cannot wrap back into range. Uploading now and
  // marking the range dirty exclude each other.
  const bool valid = access <= EBA_READ_WRITE && u64(offset) + size <= mSize &&
                     (flags & (EBMF_UPLOAD_NOW | EBMF_RANGE_DIRTY)) != (EBMF_UPLOAD_NOW | EBMF_RANGE_DIRTY);
  TBX_ASSERT_MSG(valid, "buffer mapping out of range (%u + %u of %u) or with exclusive flags 0x%x", offset, size,
                 mSize, flags);
  if (!valid) return nullptr;

  // A nested mapping only raises the count and answers an address inside the open one, so it must
  // ask for no more than that already grants. With 200 bytes mapped from offset 100, a nested
  // request at 150 gets the open pointer plus 50.
  if (isMapped()) {
    const E_BUFFER_ACCESS current = getMapAccess();
    // Read and write each fit their own kind or a read-write mapping, while read-write fits only
    // read-write.
    const bool accessFits = access == EBA_READ    ? current != EBA_WRITE
                            : access == EBA_WRITE ? current != EBA_READ
                                                  : current == EBA_READ_WRITE;
    const bool readBackFits = ((flags & EBMF_READ_BACK) != 0) == ((mFlags & EBF_READ_BACK) != 0);
    const bool inside = offset >= mMapOffset && u64(offset) + size <= u64(mMapOffset) + mMapSize;
    const bool nestable = accessFits && readBackFits && inside && getMapNesting() < MAX_MAP_NESTING;
    TBX_ASSERT_MSG(nestable, "incompatible nested buffer mapping");
    if (!nestable) return nullptr;
    // The count shares this byte with the access mode, which starts at bit 5. The nesting limit
    // tested above keeps it from running over into the mode.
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
    // Leaves before any flag is set, so a failed driver mapping does not alter the buffer's state.
    if (!pointer) return nullptr;
    if (flags & EBMF_UPLOAD_NOW)
      mFlags |= EBF_MAPPED_UPLOAD_NOW;
    else if (flags & EBMF_RANGE_DIRTY)
      mFlags |= EBF_MAPPED_RANGE_DIRTY;
    // Tells unmapOther to end the mapping through the driver rather than upload client data, and
    // lets flushMappedRange pass flushes on.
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

// Ends the mapping altogether, whatever the nesting count, so nested mappings must have been
// counted down before it is called. A driver mapping is closed by the driver. Written client data
// is uploaded, but only the mapped range and only if a driver copy exists.
void IBuffer::unmapOther() {
  TBX_ASSERT_MSG(isMapped(), "unmap of a buffer that is not mapped");
  if (!isMapped()) return;
  if (mFlags & EBF_DRIVER_MAPPING) {
    unmapImpl();
  } else if (getMapAccess() != EBA_READ && isBound()) {
    // Turns the flags remembered by mapOther back into the form the upload takes, since the caller
    // of unmap passes none.
    const u32 uploadFlags = (mFlags & EBF_MAPPED_UPLOAD_NOW)    ? u32(EBMF_UPLOAD_NOW)
                            : (mFlags & EBF_MAPPED_RANGE_DIRTY) ? u32(EBMF_RANGE_DIRTY)
                                                                : 0u;
    uploadRangeImpl(mMapOffset, mMapSize, mMappedPointer, uploadFlags, 0);
  }
  // Whatever the mapping was, its flags end with it.
  setFlags(EBF_DRIVER_MAPPING | EBF_READ_BACK | EBF_MAPPED_UPLOAD_NOW | EBF_MAPPED_RANGE_DIRTY, false);
  // Cleared last, because the upload above still needs the offset, size and pointer.
  mMapState = 0;
  mMapOffset = 0;
  mMapSize = 0;
  mMappedPointer = nullptr;
}

// The offset counts from the start of the mapping, not of the buffer, so a mapping of 50 bytes at
// 150 accepts 0 to 50. Over client data there is nothing to flush, as unmapping uploads the whole
// range.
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
  // Data already in its place is not copied. memmove is used because the source may be another,
  // overlapping part of the same client data.
  if (mClientData && static_cast<const u8*>(data) != mClientData + offset)
    std::memmove(mClientData + offset, data, size);
  uploadRangeImpl(offset, size, mClientData ? mClientData + offset : data, flags, 0);
}

// Makes a buffer with the same description that points at the same client data without owning it.
// That block must outlive the new buffer's use of it unless setData replaces it, as cloneOver and
// clone do.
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

// With null data and a usage that calls for client data, setData makes a copy of the shared block,
// since the new buffer does not own it.
IBufferPtr IBuffer::cloneOver(void* data, bool takeOwnership) const {
  IBufferPtr copy = createLike();
  if (copy) copy->setData(data, takeOwnership);
  return copy;
}

// Client data this buffer owns is duplicated, so neither buffer depends on the other's lifetime.
// Data that belongs to the caller stays shared. Content held only by the driver is not copied
// here.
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

// Records held by the sets' blocks, and their cap.
std::atomic<u32> gRecordsInUse{0};
std::atomic<u32> gRecordLimit{IBuffer::CDirtyRangeSet::NO_RECORD_LIMIT};

// Counts `count` records as held; false when the cap does not allow them.
bool takeRecords(u32 count) {
  // Without a cap there is nothing to compare, so a single addition does.
  if (gRecordLimit.load(std::memory_order_relaxed) == IBuffer::CDirtyRangeSet::NO_RECORD_LIMIT) {
    gRecordsInUse.fetch_add(count, std::memory_order_relaxed);
    return true;
  }
  // Checked and counted in one step, so that threads together never pass
  // the cap.
  u32 inUse = gRecordsInUse.load(std::memory_order_relaxed);
  do {
    const u32 limit = gRecordLimit.load(std::memory_order_relaxed);
    // Added in 64 bits, so that a large request cannot wrap and slip under the cap. A failed
    // exchange reloads inUse, and the limit is read anew on each round.
    if (u64(inUse) + count > limit) return false;
  } while (!gRecordsInUse.compare_exchange_weak(inUse, inUse + count, std::memory_order_relaxed));
  return true;
}

// Must be given the same number that takeRecords counted, which for a block is its full capacity,
// not the records used.
void giveRecords(u32 count) { gRecordsInUse.fetch_sub(count, std::memory_order_relaxed); }

// A block grows to twice its records, and to at least this many.
constexpr u32 FIRST_BLOCK_RANGES = 32;

using SRange = IBuffer::CDirtyRangeSet::SRange;

// Ties go by size so that equal starts sort the same way each time; joinSorted itself needs only
// ascending starts.
bool rangeLess(const SRange& a, const SRange& b) { return a.Start != b.Start ? a.Start < b.Start : a.Size < b.Size; }

// Joins sorted ranges into runs, in place: a range starting at most `gap`
// bytes after the run's end extends the run. Answers the number of runs.
u32 joinSorted(SRange* ranges, u32 count, u32 gap) {
  // With a gap of 4, the ranges 0 + 10, 12 + 8 and 40 + 4 become 0 + 20 and 40 + 4: 12 lies within
  // 10 + 4, but 40 is beyond 20 + 4. The two clean bytes between the first ranges are covered too.
  // Writing in place works because runs never gets ahead of i.
  u32 runs = 0;
  u32 i = 0;
  while (i < count) {
    const u64 runStart = ranges[i].Start;
    // Held in 64 bits, since start plus size, and the gap added to it, may pass the 32-bit limit.
    u64 runEnd = runStart + ranges[i].Size;
    // The maximum matters when a range lies inside the run, whose end must not move back.
    for (++i; i < count && ranges[i].Start <= runEnd + gap; ++i)
      runEnd = std::max<u64>(runEnd, u64(ranges[i].Start) + ranges[i].Size);
    ranges[runs++] = {static_cast<u32>(runStart), static_cast<u32>(runEnd - runStart)};
  }
  return runs;
}

// The ranges of several sets, each sorted ascending newest first (stored
// descending), in one ascending sequence: by start, the larger size first on
// equal starts.
std::vector<SRange> mergeSorted(const SRange* const* sets, const u32* counts, u32 setCount) {
  std::vector<SRange> out;
  u32 left[ORVANE_MAX_HOST_BUFFER_COUNT] = {};
  u32 total = 0;
  for (u32 i = 0; i < setCount; ++i) total += left[i] = counts[i];
  out.reserve(total);
  for (;;) {
    const SRange* best = nullptr;
    u32 bestSet = 0;
    for (u32 i = 0; i < setCount; ++i) {
      if (left[i] == 0) continue;
      // Sets are stored with the highest start first, so the last one not yet taken has the lowest
      // start. Taking the smallest of these each round yields one ascending sequence.
      const SRange& at = sets[i][left[i] - 1];
      if (!best || at.Start < best->Start || (at.Start == best->Start && at.Size > best->Size)) {
        best = &at;
        bestSet = i;
      }
    }
    if (!best) return out;
    out.push_back(*best);
    --left[bestSet];
  }
}

}  // namespace

// Applies to later growth only. Blocks already held stay, even if together they exceed the new
// cap.
void IBuffer::CDirtyRangeSet::setRecordLimit(u32 limit) { gRecordLimit.store(limit, std::memory_order_relaxed); }

// Counts the full capacity of allocated blocks; the records a set holds inside itself are not
// included.
u32 IBuffer::CDirtyRangeSet::getRecordsInUse() { return gRecordsInUse.load(std::memory_order_relaxed); }

// Makes room for count records, keeping the present ones, or answers false with the set unchanged
// when the cap or memory does not allow it.
bool IBuffer::CDirtyRangeSet::grow(u32 count) {
  if (count <= mCapacity) return true;
  // Doubling keeps repeated growth cheap: 33 records over a block of 32 take 64, while 200 over 64
  // take exactly 200. The doubling is done in 64 bits and capped, as it could wrap.
  const u32 capacity = std::max({count, FIRST_BLOCK_RANGES, u32(std::min<u64>(u64(mCapacity) * 2, UINT32_MAX))});
  // The new block is counted before the old one is given back, so for a moment both weigh against
  // the cap.
  if (!takeRecords(capacity)) return false;
  SRange* block = new (std::nothrow) SRange[capacity];
  if (!block) {
    giveRecords(capacity);
    return false;
  }
  std::copy(mRanges, mRanges + mCount, block);
  // The inline records are part of the set itself: they were never counted and must not be
  // deleted.
  if (hasBlock()) {
    delete[] mRanges;
    giveRecords(mCapacity);
  }
  mRanges = block;
  mCapacity = capacity;
  return true;
}

// Stretches the newest range over the new one instead of adding a record: 100 + 20 widened by 150
// + 10 becomes 100 + 60. The bytes between are covered without being dirty, but no dirty byte is
// lost.
void IBuffer::CDirtyRangeSet::widenNewest(u32 start, u32 size) {
  // Only called with the records full, so there is a newest range.
  SRange& newest = mRanges[mCount - 1];
  const u64 end = u64(start) + size;
  const u64 newestEnd = u64(newest.Start) + newest.Size;
  const u64 first = std::min<u64>(start, newest.Start);
  newest.Size = static_cast<u32>(std::max(end, newestEnd) - first);
  newest.Start = static_cast<u32>(first);
}

void IBuffer::CDirtyRangeSet::clear() {
  // The inline array has to be in place again before the set is used, as the block is gone after
  // this.
  if (hasBlock()) {
    delete[] mRanges;
    giveRecords(mCapacity);
    mRanges = mInline;
    mCapacity = INLINE_RANGES;
  }
  reset();
}

void IBuffer::CDirtyRangeSet::coalesce(u32 gap) {
  // A set marked whole already covers everything, and fewer than two ranges have nothing to join.
  if (mWhole || mCount < 2) return;
  std::sort(mRanges, mRanges + mCount, rangeLess);
  mCount = joinSorted(mRanges, mCount, gap);
  // Newest first is ascending: the runs are stored the other way round.
  std::reverse(mRanges, mRanges + mCount);
  // Added up again, because joining removes overlaps and takes in gaps, so the old sum no longer
  // fits.
  mTotal = 0;
  for (u32 i = 0; i < mCount; ++i) mTotal += mRanges[i].Size;
}

// Both sets must already be stored in descending order, as coalesce leaves them, because
// mergeSorted reads them from the back. The result is stored the same way.
void IBuffer::CDirtyRangeSet::merge(u32 gap, const CDirtyRangeSet& other) {
  if (&other == this || mWhole) return;
  // Nothing can be added to a whole buffer, so single ranges are given up for the mark.
  if (other.mWhole) {
    clear();
    mWhole = true;
    return;
  }
  const SRange* sets[2] = {mRanges, other.mRanges};
  const u32 counts[2] = {mCount, other.mCount};
  // Built in separate memory, since the result is written over mRanges, one of the two inputs.
  std::vector<SRange> runs = mergeSorted(sets, counts, 2);
  const u32 count = joinSorted(runs.data(), static_cast<u32>(runs.size()), gap);
  reset();
  // Without room for the runs the set falls back to the whole buffer. That may upload more than
  // needed but drops no change.
  if (!grow(count)) {
    clear();
    mWhole = true;
    return;
  }
  std::reverse_copy(runs.begin(), runs.begin() + count, mRanges);
  mCount = count;
  for (u32 i = 0; i < count; ++i) mTotal += mRanges[i].Size;
}

// Hands the ranges over in reverse of stored order, which is ascending after coalesce, and leaves
// the set empty. A whole set yields one WHOLE_BUFFER range, an empty one a null array and 0.
u32 IBuffer::CDirtyRangeSet::drain(std::unique_ptr<SRange[]>& out) {
  const u32 count = getRangeCount();
  out.reset(count ? new SRange[count] : nullptr);
  if (mWhole)
    out[0] = WHOLE_BUFFER;
  else
    std::reverse_copy(mRanges, mRanges + mCount, out.get());
  clear();
  return count;
}

// Combines several sets into one ascending list without changing them. Null and empty sets are
// passed over, and each set must be in descending order as for merge.
u32 IBuffer::CDirtyRangeSet::gather(const CDirtyRangeSet* const* sets, u32 count, u32 gap,
                                    std::unique_ptr<SRange[]>& out) {
  TBX_ASSERT_MSG(count <= ORVANE_MAX_HOST_BUFFER_COUNT, "gathering %u dirty-range sets", count);
  count = std::min<u32>(count, ORVANE_MAX_HOST_BUFFER_COUNT);
  const SRange* ranges[ORVANE_MAX_HOST_BUFFER_COUNT] = {};
  u32 counts[ORVANE_MAX_HOST_BUFFER_COUNT] = {};
  u32 nonEmpty = 0;
  for (u32 i = 0; i < count; ++i) {
    if (!sets[i] || sets[i]->isEmpty()) continue;
    // One whole set outweighs all the rest, including those already collected.
    if (sets[i]->mWhole) {
      out.reset(new SRange[1]);
      out[0] = WHOLE_BUFFER;
      return 1;
    }
    ranges[nonEmpty] = sets[i]->mRanges;
    counts[nonEmpty++] = sets[i]->mCount;
  }
  if (nonEmpty == 0) {
    out.reset();
    return 0;
  }
  // A lone set needs no merging, only its order turned round. Its ranges are handed out as they
  // are, without the gap being applied again.
  if (nonEmpty == 1) {
    out.reset(new SRange[counts[0]]);
    std::reverse_copy(ranges[0], ranges[0] + counts[0], out.get());
    return counts[0];
  }
  std::vector<SRange> merged = mergeSorted(ranges, counts, nonEmpty);
  const u32 runs = joinSorted(merged.data(), static_cast<u32>(merged.size()), gap);
  // Sized by the runs left after joining, which may be far fewer than the ranges merged.
  out.reset(new SRange[runs]);
  std::copy(merged.begin(), merged.begin() + runs, out.get());
  return runs;
}

}  // namespace orvane::video
