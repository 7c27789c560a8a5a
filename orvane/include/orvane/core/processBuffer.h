// The calling thread's process-buffer heap: a stack of scratch blocks in one
// region per thread, released (normally in reverse order) on the thread that
// took them, with the general allocator behind it when the region is full.
#pragma once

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
  void* allocate(u32 size);
  // Gives a block back; one outside the region goes to the general allocator.
  void release(void* block);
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
  s32* mBegin = nullptr;
  s32* mEnd = nullptr;
  s32* mTop = nullptr;
  u32 mDefaultSize = 0;
  bool mFallback = true;
};

// The calling thread's heap, made on first use; it has no region until some
// code gives it one.
CProcessBufferHeap& getProcessBufferHeap();

// A scratch block of at least size bytes; null when it cannot be had and the
// thread's fallback flag is off.
void* allocProcessBuffer(u32 size);
// Gives a block of allocProcessBuffer back (null is ignored).
void releaseProcessBuffer(void* block);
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

}  // namespace orvane::core
