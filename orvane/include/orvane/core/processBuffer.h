// The calling thread's process-buffer heap: a stack of scratch blocks in one
// region per thread, released (normally in reverse order) on the thread that
// took them, with the general allocator behind it when the region is full.
#pragma once

#include <cstddef>
#include <type_traits>

#include "orvane/ILogger.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::core {

class CProcessBufferHeap {
 public:
  // reset's answers.
  enum EResetResult : s32 {
    EPRR_DONE = 0,
    EPRR_IN_USE = 1,       // refused: blocks are still in use
    EPRR_NO_MEMORY = 2,    // the region could not be allocated
  };

  CProcessBufferHeap() = default;
  // The end of the thread: blocks still in use are logged, then freed anyway.
  ~CProcessBufferHeap();
  CProcessBufferHeap(const CProcessBufferHeap&) = delete;
  CProcessBufferHeap& operator=(const CProcessBufferHeap&) = delete;

  // Gives the heap a region of `size` bytes (rounded up to whole words); 0
  // takes the region away. A region of that size already there is kept with
  // its blocks; another size is refused while blocks are in use, unless
  // forced.
  s32 reset(u32 size, bool force);
  // A block of at least `size` bytes: from the region when it fits, else from
  // the general allocator when the fallback is on, else null.
  void* allocate(u32 size) {
    // 64 bits: a size near 4 GiB must not wrap to a small block.
    const u64 n = (static_cast<u64>(size) + 3) / 4 + 2;
    if (!mBegin || n > static_cast<u64>(mEnd - mTop)) return allocateElsewhere(size);
    mTop[0] = static_cast<s32>(n);
    mTop[n - 1] = static_cast<s32>(n);
    void* payload = mTop + 1;
    mTop += n;
    return payload;
  }
  // Gives a block back; one outside the region goes to the general allocator.
  void release(void* block) {
    // The usual case, the block on top with a block in use (or nothing) below
    // it, is a pop; everything else takes the full road.
    s32* header = static_cast<s32*>(block) - 1;
    if (header >= mBegin && header < mTop && header[0] > 0 && header[0] == mTop - header &&
        mTop[-1] == header[0] && header[-1] >= 0) {
      mTop = header;
      return;
    }
    releaseElsewhere(block);
  }
  // Writes each block in use as "0x%08lx: %8d" (payload address and size) to
  // the logger when one is given; the number of blocks in use.
  s32 dump(ILogger* logger, ELOG_LEVEL level) const;

  // The largest payload that still fits in the region.
  u32 getFreeSize() const;
  bool getFallback() const { return mFallback; }
  void setFallback(bool fallback) { mFallback = fallback; }
  // The region size taken when a block is asked for while there is none.
  void setDefaultSize(u32 size) { mDefaultSize = size; }

  // The region (null while there is none) and its first free word.
  const s32* getBegin() const { return mBegin; }
  const s32* getTop() const { return mTop; }
  const s32* getEnd() const { return mEnd; }

 private:
  void* allocateElsewhere(u32 size);
  void releaseElsewhere(void* block);

  s32* mBegin = nullptr;
  s32* mEnd = nullptr;
  s32* mTop = nullptr;
  u32 mDefaultSize = 0;
  bool mFallback = true;
};

namespace process_buffer_detail {
// The calling thread's heap once made. The engine is linked into programs,
// not loaded later, so the thread's slot is reached without a lookup call.
extern constinit thread_local CProcessBufferHeap* tHeap __attribute__((tls_model("initial-exec")));
CProcessBufferHeap& makeHeap();
}  // namespace process_buffer_detail

// The calling thread's heap, made on first use; it has no region until some
// code gives it one.
inline CProcessBufferHeap& getProcessBufferHeap() {
  if (CProcessBufferHeap* heap = process_buffer_detail::tHeap) return *heap;
  return process_buffer_detail::makeHeap();
}

// A scratch block of at least size bytes; null when it cannot be had and the
// thread's fallback flag is off.
inline void* allocProcessBuffer(u32 size) { return getProcessBufferHeap().allocate(size); }
// Gives a block of allocProcessBuffer back (null is ignored).
inline void releaseProcessBuffer(void* block) {
  if (block) getProcessBufferHeap().release(block);
}
// reset (size, false) of the calling thread's heap.
s32 initProcessBufferHeap(u32 size);
// The largest block the calling thread's region still holds.
u32 getProcessBufferFreeSize();
// Whether a request the thread's heap cannot hold goes to the general
// allocator; true until changed. Callers set it around large requests and
// restore the previous value.
bool getProcessBufferFallback();
void setProcessBufferFallback(bool fallback);
// dump of the calling thread's heap.
s32 dumpProcessBuffers(ILogger* logger, ELOG_LEVEL level);

// Engine start: the calling thread gets a 64 KiB region.
void initDefaultProcessBufferHeap();
// Engine end: the calling thread's region goes, blocks still in use or not
// (those are logged first).
void freeProcessBufferHeapAtExit();

// Holds one block of the calling thread's heap and gives it back when it goes.
class SProcessBufferPtr {
 public:
  SProcessBufferPtr() = default;
  // No block for 0 bytes.
  explicit SProcessBufferPtr(u32 size) { reset(size); }
  ~SProcessBufferPtr() { reset(); }
  SProcessBufferPtr(const SProcessBufferPtr&) = delete;
  SProcessBufferPtr& operator=(const SProcessBufferPtr&) = delete;

  void reset() {
    if (mBlock) releaseProcessBuffer(mBlock);
    mBlock = nullptr;
  }
  // Gives the held block back and takes one of `size` bytes (none for 0).
  void reset(u32 size) {
    reset();
    if (size) mBlock = allocProcessBuffer(size);
  }
  void* get() const { return mBlock; }

 private:
  void* mBlock = nullptr;
};

// The array form: its size counts 4-byte elements.
class SProcessBufferArrayPtr {
 public:
  SProcessBufferArrayPtr() = default;
  explicit SProcessBufferArrayPtr(u32 count) { reset(count); }
  void reset() { mBlock.reset(); }
  // No block for 0 elements, nor for more than a block can hold.
  void reset(u32 count) {
    mBlock.reset();
    if (count <= 0xFFFFFFFFu / 4) mBlock.reset(count * 4);
  }
  u32* get() const { return static_cast<u32*>(mBlock.get()); }
  u32& operator[](u32 index) const { return get()[index]; }

 private:
  SProcessBufferPtr mBlock;
};

// A scratch array of `count` uninitialised elements from the calling thread's
// process buffer, taken with the fall-back flag set and given back, with the
// previous flag, when the object goes. get() is null when no memory was had.
template <typename T>
class CProcessBufferArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "process-buffer arrays hold plain values");

 public:
  explicit CProcessBufferArray(size_t count) : mFallback(getProcessBufferFallback()) {
    setProcessBufferFallback(true);
    const size_t bytes = count * sizeof(T);
    mData = bytes <= 0xFFFFFFFFu ? static_cast<T*>(allocProcessBuffer(static_cast<u32>(bytes))) : nullptr;
  }
  ~CProcessBufferArray() {
    releaseProcessBuffer(mData);
    setProcessBufferFallback(mFallback);
  }
  CProcessBufferArray(const CProcessBufferArray&) = delete;
  CProcessBufferArray& operator=(const CProcessBufferArray&) = delete;

  T* get() const { return mData; }
  T& operator[](size_t i) const { return mData[i]; }

 private:
  bool mFallback;
  T* mData;
};

}  // namespace orvane::core
