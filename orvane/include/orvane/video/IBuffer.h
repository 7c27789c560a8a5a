// A buffer of vertex or index data: an optional host copy (the client data), a
// driver copy made by the concrete driver, a usage saying how it is updated
// and read, and nested mappings of ranges. The base decides when the client
// data must exist, when the driver copy must be rebuilt and which range the
// driver uploads on unmapping; the concrete driver does the API work.
#pragma once

#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

class IVideoDriver;
class IBuffer;
using IBufferPtr = boost::intrusive_ptr<IBuffer>;

enum E_BUFFER_KIND : u16 {
  EBK_VERTEX_DATA = 0,
  EBK_INDEX_DATA = 1,
};

// The usage byte: bits 0-2 the kind, bits 3-5 access hints, bits 6-7 travel
// with the kind.
enum E_BUFFER_USAGE : u8 {
  EBU_STATIC = 0,
  EBU_DYNAMIC = 1,
  EBU_STREAM = 2,
  EBU_SYSTEM = 3,
  EBU_NONE = 4,
  EBU_KIND_MASK = 0xC7,
  // Hints: read "R", write "W", several host buffers kept in step "W+".
  EBU_READ = 0x08,
  EBU_WRITE = 0x10,
  EBU_SYNC_HOST_BUFFERS = 0x20,
  EBU_HINT_MASK = 0x38,
};

enum E_BUFFER_ACCESS : u8 {
  EBA_READ = 0,
  EBA_WRITE = 1,
  EBA_READ_WRITE = 2,
};

// Flags of map. The low ones are hints a driver that maps its own copy may
// follow (OpenGL passes them to glMapBufferRange).
enum E_BUFFER_MAP_FLAG : u32 {
  // The mapped range's old content may be thrown away.
  EBMF_INVALIDATE = 0x01,
  // A driver that serves the mapping from a host block takes it from the
  // engine heap rather than the thread's scratch heap.
  EBMF_HOST_BLOCK_FROM_HEAP = 0x02,
  // No wait for draws that still read the range.
  EBMF_UNSYNCHRONIZED = 0x04,
  EBMF_READ_BACK = 0x08,
  // The written range reaches the driver copy at once when the mapping ends.
  EBMF_UPLOAD_NOW = 0x10,
  // Only the written range is marked dirty, not the whole buffer.
  EBMF_RANGE_DIRTY = 0x100,
  // Written ranges reach the driver copy only through flushMappedRange;
  // unmapping sends nothing more.
  EBMF_EXPLICIT_FLUSH = 0x20,
};

// The buffer's flag word.
enum E_BUFFER_FLAG : u16 {
  EBF_KIND_MASK = 0x000F,
  EBF_HOST_BUFFERS_MASK = 0x0030,  // host buffer count minus 1
  EBF_OWNS_CLIENT_DATA = 0x0040,
  EBF_DATA_DIRTY = 0x0080,
  EBF_BOUND = 0x0100,
  EBF_DRIVER_STATE = 0x0200,  // the driver's own; cleared with EBF_BOUND
  EBF_DRIVER_MAPPING = 0x0400,
  EBF_READ_BACK = 0x0800,
  EBF_MAPPED_UPLOAD_NOW = 0x1000,
  EBF_RANGE_DIRTY = 0x2000,
  EBF_MAPPED_RANGE_DIRTY = 0x4000,
  EBF_DIRTY = EBF_DATA_DIRTY | EBF_RANGE_DIRTY,
};

// The most host buffers a buffer keeps.
constexpr u8 ORVANE_MAX_HOST_BUFFER_COUNT = 3;

// What createBuffer makes a buffer from.
struct SBufferDescription {
  u16 Kind = EBK_VERTEX_DATA;
  u8 Usage = EBU_STATIC;
  u32 Size = 0;
  // Initial host copy, or null for none. Data the buffer owns was allocated
  // with new u8[] and is freed with delete[].
  void* ClientData = nullptr;
  u8 TakeOwnership = 0;
  u8 HostBufferCount = 1;
  // How owned client data is freed when not with delete[]: a block adopted
  // from another allocator names that allocator's release.
  void (*ReleaseClientData)(void* data) = nullptr;
};

class IBuffer : public virtual IReferenceCounted {
 public:
  // A set of byte ranges that changed, one per host buffer in the drivers
  // that upload by ranges. The ranges are kept in the order they were
  // recorded: the first few in the set itself, more in one block that grows
  // and is kept while the set is only emptied, so that a buffer whose ranges
  // are marked and uploaded every frame allocates nothing after the first.
  // The records the blocks hold are counted process-wide.
  class CDirtyRangeSet {
   public:
    struct SRange {
      u32 Start;
      u32 Size;
    };

    CDirtyRangeSet() = default;
    ~CDirtyRangeSet() { clear(); }
    CDirtyRangeSet(const CDirtyRangeSet&) = delete;
    CDirtyRangeSet& operator=(const CDirtyRangeSet&) = delete;

    // Joins the range into the newest one when they lie within `gap` bytes of
    // each other, else records it as a new range. When no block can be had
    // for it the range is not lost: it widens the newest range.
    void add(u32 start, u32 size, u32 gap) {
      if (mWhole) return;
      if (mCount != 0) {
        SRange& newest = mRanges[mCount - 1];
        const u64 end = u64(start) + size;
        const u64 newestEnd = u64(newest.Start) + newest.Size;
        if (newest.Start <= end + gap && start <= newestEnd + gap) {
          const u32 first = start < newest.Start ? start : newest.Start;
          newest.Size = static_cast<u32>((end > newestEnd ? end : newestEnd) - first);
          newest.Start = first;
          return;
        }
      }
      mTotal += size;
      if (mCount == mCapacity && !grow(mCount + 1)) {
        widenNewest(start, size);
        return;
      }
      mRanges[mCount++] = {start, size};
    }
    // Sorts the ranges and joins those within `gap` bytes of each other.
    void coalesce(u32 gap);
    // Both sets coalesced: this set becomes the sorted union of both, ranges
    // within `gap` joined; `other` keeps its ranges.
    void merge(u32 gap, const CDirtyRangeSet& other);
    // Moves the ranges, newest first, into a new `out`; the set is empty
    // afterwards and has given its block back. Answers how many there are.
    u32 drain(std::unique_ptr<SRange[]>& out);
    // The ranges of up to three coalesced sets: one non-empty set's newest
    // first, several merged. Answers how many were written.
    static u32 gather(const CDirtyRangeSet* const* sets, u32 count, u32 gap, std::unique_ptr<SRange[]>& out);
    // The getRangeCount() ranges, oldest first; valid until the set changes.
    const SRange* getRanges() const { return mWhole ? &WHOLE_BUFFER : mRanges; }
    // Empties the set; its block stays for the next ranges.
    void reset() {
      mCount = 0;
      mTotal = 0;
      mWhole = false;
    }
    // Empties the set and gives its block back.
    void clear();

    bool isEmpty() const { return mCount == 0 && !mWhole; }
    // Set once a merge could not be recorded: then every answer is the one
    // range [0, WHOLE_BUFFER_SIZE), which drivers clamp to the buffer.
    bool isWholeBuffer() const { return mWhole; }
    u32 getTotal() const { return mTotal; }
    u32 getRangeCount() const { return mWhole ? 1 : mCount; }

    static constexpr u32 WHOLE_BUFFER_SIZE = 0xFFFFFFFFu;
    // Ranges a set holds before it takes a block.
    static constexpr u32 INLINE_RANGES = 4;
    // Caps the records all blocks hold together, to exercise exhaustion.
    static constexpr u32 NO_RECORD_LIMIT = 0xFFFFFFFFu;
    static void setRecordLimit(u32 limit);
    static u32 getRecordsInUse();

   private:
    static constexpr SRange WHOLE_BUFFER = {0, WHOLE_BUFFER_SIZE};
    // Room for at least `count` ranges, the ranges kept; false (nothing
    // changed) when no block can be had.
    bool grow(u32 count);
    void widenNewest(u32 start, u32 size);
    bool hasBlock() const { return mRanges != mInline; }

    SRange* mRanges = mInline;
    u32 mCount = 0;
    u32 mCapacity = INLINE_RANGES;
    u32 mTotal = 0;
    bool mWhole = false;
    SRange mInline[INLINE_RANGES];
  };

  // Mappings nest at most this deep.
  static constexpr u8 MAX_MAP_NESTING = 31;
  // The reason unbindImpl gets when size or usage kind changes.
  static constexpr u32 UNBIND_RESIZED = 6;

  IBuffer(IVideoDriver* driver, const SBufferDescription& description);
  IBuffer(const IBuffer&) = delete;
  IBuffer& operator=(const IBuffer&) = delete;

  // Installs new client data (null: none, unless the usage needs a host
  // copy). Data owned by the buffer is freed when it is replaced.
  virtual void setData(void* data, bool takeOwnership);
  // Marks the buffer dirty: bits go into the flag word, plus EBF_DATA_DIRTY
  // when there is client data or no driver copy. Nothing for usage "None".
  virtual void setDirty(u16 bits);
  virtual bool isBound() const { return (mFlags & EBF_BOUND) != 0; }

  // A new size (true) or the same size (false) with new client data. The
  // driver copy goes with a new size.
  bool reset(u32 size, void* data, bool takeOwnership);
  // Pointer to the first mapped byte, or null. Offset + size must lie in the
  // buffer; nested mappings must fit the current one.
  // The usual case, a first mapping of host data without flags, is answered
  // here; every other case, and every refusal, by mapOther.
  void* map(E_BUFFER_ACCESS access, u32 offset, u32 size, u32 flags = 0) {
    if (mMapState != 0 || !mClientData || flags != 0 || access > EBA_READ_WRITE || u64(offset) + size > mSize)
      return mapOther(access, offset, size, flags);
    mMapState = static_cast<u8>(1 | (access << 5));
    mMapOffset = offset;
    mMapSize = size;
    mMappedPointer = mClientData + offset;
    return mMappedPointer;
  }
  // The whole buffer.
  void* map(E_BUFFER_ACCESS access, u32 flags) { return map(access, 0, mSize, flags); }
  // A nested mapping, or one of host data that was only read or whose buffer
  // has no driver copy bound, ends here: there is nothing to send. What the
  // mapping's flags asked for ends with it.
  void unmap() {
    const u8 nesting = getMapNesting();
    if (nesting > 1) {
      --mMapState;
      return;
    }
    if (nesting == 0 || (mFlags & EBF_DRIVER_MAPPING) || (getMapAccess() != EBA_READ && isBound())) {
      unmapOther();
      return;
    }
    setFlags(EBF_READ_BACK | EBF_MAPPED_UPLOAD_NOW | EBF_MAPPED_RANGE_DIRTY, false);
    mMapState = 0;
    mMapOffset = 0;
    mMapSize = 0;
    mMappedPointer = nullptr;
  }
  // For a driver mapping opened with EBMF_EXPLICIT_FLUSH: sends
  // [offset, offset + size), counted from the start of the mapping, to the
  // driver copy now. Ranges outside the mapping send nothing.
  void flushMappedRange(u32 offset, u32 size);
  // Writes data into [offset, offset + size): into the client data when the
  // buffer keeps one, then towards the driver copy as flags say
  // (EBMF_UPLOAD_NOW sends it now, EBMF_RANGE_DIRTY only marks the range).
  // A range outside the buffer writes nothing.
  void updateRange(u32 offset, u32 size, const void* data, u32 flags);
  // Creates or refreshes the driver copy when missing or dirty.
  void bind(u32 a = 0, u32 b = 0);
  // Answers the new access hints.
  u8 setUsage(u8 usage);
  void unbind(u32 reason = 0, u32 b = 0);
  IBufferPtr clone() const;
  // A buffer like clone() makes whose client data is `data` (made with new
  // u8[] when takeOwnership), for callers that fill the bytes themselves:
  // nothing is copied. Null when the driver cannot make the buffer; `data`
  // then stays the caller's.
  IBufferPtr cloneOver(void* data, bool takeOwnership) const;

  // 0, or the hint (EBU_READ, EBU_WRITE, EBU_SYNC_HOST_BUFFERS) that the
  // buffer cannot serve without client data under that usage.
  u8 getClientDataReason(u8 usage) const;
  static const char* getClientDataReasonText(u8 reason);
  // "Static" ... "None (R,W,W+)"; "unknown" outside the table (255 included).
  static const char* getUsageName(u8 usage);

  IVideoDriver* getDriver() const { return mDriver; }
  const void* getData() const { return mClientData; }
  void* getData() { return mClientData; }
  u32 getSize() const { return mSize; }
  u8 getUsage() const { return mUsage; }
  E_BUFFER_KIND getType() const { return static_cast<E_BUFFER_KIND>(mFlags & EBF_KIND_MASK); }
  u16 getFlags() const { return mFlags; }
  u8 getHostBufferCount() const { return static_cast<u8>(((mFlags & EBF_HOST_BUFFERS_MASK) >> 4) + 1); }
  bool isDirty() const { return (mFlags & EBF_DIRTY) != 0; }
  bool ownsData() const { return (mFlags & EBF_OWNS_CLIENT_DATA) != 0; }
  bool isMapped() const { return (mMapState & 0x1F) != 0; }
  u8 getMapNesting() const { return mMapState & 0x1F; }
  E_BUFFER_ACCESS getMapAccess() const { return static_cast<E_BUFFER_ACCESS>(mMapState >> 5); }
  u32 getMapOffset() const { return mMapOffset; }
  u32 getMapSize() const { return mMapSize; }

 protected:
  ~IBuffer() override;

  // Flag bits the concrete driver sets and clears (bound, driver state, dirty).
  void setFlags(u16 bits, bool on) { mFlags = on ? u16(mFlags | bits) : u16(mFlags & ~bits); }

  // ---- what the concrete driver supplies ----
  virtual void bindImpl(u32 a, u32 b) = 0;
  virtual void unbindImpl(u32 reason, u32 b) = 0;
  // Maps the driver copy; null on failure.
  virtual void* mapImpl(E_BUFFER_ACCESS access, u32 offset, u32 size, u32 flags) = 0;
  virtual void unmapImpl() = 0;
  // Only reached for driver mappings; drivers without them have nothing to send.
  virtual void flushMappedRangeImpl(u32 offset, u32 size) {
    (void)offset;
    (void)size;
  }
  // A transfer that is valid only while a read-back mapping is open.
  virtual bool transferImpl(u32 a, u32 b) = 0;
  virtual bool createBufferImpl(IBufferPtr& out, const SBufferDescription& description) const = 0;
  // Brings [offset, offset + size) of the driver copy up to date from data.
  virtual void uploadRangeImpl(u32 offset, u32 size, const void* data, u32 uploadFlags, u32 reserved) = 0;
  // Merges the set into the current host buffer's ranges and uploads them.
  virtual void updateImpl(CDirtyRangeSet& ranges, u32 gap, u32 uploadFlags) = 0;

 private:
  void* mapOther(E_BUFFER_ACCESS access, u32 offset, u32 size, u32 flags);
  void unmapOther();
  // setData with the size the current client data was made for (a resize
  // keeps or copies no more than both sizes hold).
  void installData(void* data, bool takeOwnership, u32 previousSize);
  // A new buffer of this one's kind, usage, size and host buffers over this
  // one's client data, not owned; null when the driver cannot make it.
  IBufferPtr createLike() const;
  void releaseDriverCopy();
  void freeOwnedData();

  IVideoDriver* mDriver;
  u8* mClientData = nullptr;
  // Frees the owned client data; null for delete[].
  void (*mReleaseData)(void* data) = nullptr;
  u8* mMappedPointer = nullptr;
  u32 mSize = 0;
  u32 mMapOffset = 0;
  u32 mMapSize = 0;
  u16 mFlags = 0;
  u8 mUsage = EBU_STATIC;
  u8 mMapState = 0;  // bits 0-4 nesting count, bits 5-7 access
};

// A mapping for the lifetime of the object: mapped by the constructor,
// unmapped (and the buffer's reference let go) by the destructor.
class SMappedBuffer {
 public:
  SMappedBuffer(const IBufferPtr& buffer, E_BUFFER_ACCESS access, u32 offset, u32 size, u32 flags = 0)
      : mBuffer(buffer), mData(buffer ? buffer->map(access, offset, size, flags) : nullptr) {}
  // The whole buffer.
  SMappedBuffer(const IBufferPtr& buffer, E_BUFFER_ACCESS access)
      : mBuffer(buffer), mData(buffer ? buffer->map(access, 0u) : nullptr) {}
  ~SMappedBuffer() { release(); }
  SMappedBuffer(const SMappedBuffer&) = delete;
  SMappedBuffer& operator=(const SMappedBuffer&) = delete;

  // Null when the mapping failed.
  void* getData() const { return mData; }
  const IBufferPtr& getBuffer() const { return mBuffer; }

  // Moves the mapping to the whole of another buffer (none for null); the
  // buffer already held keeps its mapping as it is.
  void reset(const IBufferPtr& buffer, E_BUFFER_ACCESS access) {
    if (buffer == mBuffer) return;
    release();
    mBuffer = buffer;
    mData = mBuffer ? mBuffer->map(access, 0u) : nullptr;
  }

 private:
  void release() {
    if (mData) mBuffer->unmap();
    mData = nullptr;
    mBuffer = nullptr;
  }

  IBufferPtr mBuffer;
  void* mData;
};

// The same for reading.
class SMappedConstBuffer {
 public:
  SMappedConstBuffer(const IBufferPtr& buffer, u32 offset, u32 size, u32 flags = 0)
      : mMapping(buffer, EBA_READ, offset, size, flags) {}
  // The whole buffer.
  explicit SMappedConstBuffer(const IBufferPtr& buffer) : mMapping(buffer, EBA_READ) {}
  const void* getData() const { return mMapping.getData(); }
  const IBufferPtr& getBuffer() const { return mMapping.getBuffer(); }
  void reset(const IBufferPtr& buffer) { mMapping.reset(buffer, EBA_READ); }

 private:
  SMappedBuffer mMapping;
};

}  // namespace orvane::video
