// The ephemeral allocator: small, short-lived allocations (tasks, queue nodes,
// scratch buffers) carved by each thread out of its own 4096-byte block. Any
// thread may free them; a block whose allocations are all gone and whose
// thread has moved on goes back to a process-wide pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tbx/core/atomic.h"
#include "tbx/core/inlines.h"

namespace tbx {

// Blocks are this large, header included.
constexpr size_t kEphemeralBlockSize = 4096;
// Every allocation starts on this boundary, like memory from the general
// allocator, so any object that new could hold can live here (atomics,
// pointers, 16-byte vector types).
constexpr size_t kEphemeralAlignment = 16;
// The header in front of every allocation: the address of its block.
constexpr size_t kEphemeralHeaderSize = sizeof(void*);
// Where the data area starts in a block. The block's own fields take 16
// bytes; 8 more put the first allocation's payload, which follows its 8-byte
// header, on a 16-byte boundary.
constexpr size_t kEphemeralBlockHeaderSize = 24;
// Header plus payload of the largest allocation a fresh block can hold.
constexpr size_t kEphemeralDataSize = kEphemeralBlockSize - kEphemeralBlockHeaderSize;
constexpr size_t kEphemeralMaxRequest = kEphemeralDataSize - kEphemeralHeaderSize;

static_assert((kEphemeralBlockHeaderSize + kEphemeralHeaderSize) % kEphemeralAlignment == 0);

// One block of the pool. The object sits at the start of its own memory; the
// data area follows at kEphemeralBlockHeaderSize.
class MemoryBlock {
 public:
  MemoryBlock() : mReferenceCount(0), mDataSize(static_cast<uint32_t>(kEphemeralDataSize)) {}
  MemoryBlock(const MemoryBlock&) = delete;
  MemoryBlock& operator=(const MemoryBlock&) = delete;

  uint32_t GetSize() const { return mDataSize; }
  unsigned char* GetData() { return reinterpret_cast<unsigned char*>(this) + kEphemeralBlockHeaderSize; }
  int32_t GetReferenceCount() const { return mReferenceCount.Load(); }

  void AddReference() { mReferenceCount.Increment(); }
  // Recycles the block into the pool when the last reference goes.
  void Release();

  // Memory for a new block (aligned to kEphemeralAlignment) and its release.
  static MemoryBlock* Create();
  static void Destroy(MemoryBlock* block);

 private:
  friend class MemoryBlockPool;
  MemoryBlock* mNext = nullptr;  // link while the block sits in a pool queue
  AtomicInt mReferenceCount;     // the carving thread's and one per live allocation
  uint32_t mDataSize;
};

static_assert(sizeof(MemoryBlock) <= kEphemeralBlockHeaderSize);

// The header in front of every allocation. It is freed through
// tbx::EphemeralFree only, never deleted through its own type.
struct EphemeralAllocation {
  MemoryBlock* mBlock;
  static void operator delete(void* p);
};

// Blocks that no thread carves and that hold no live allocation. Blocks are
// spread over sixteen queues by ticket, so that threads recycling and
// acquiring at the same time rarely meet on one queue.
class MemoryBlockPool {
 public:
  // Queues asked for; the count is kept a power of two by deriving it with
  // the integer square root (1 << Sqrt(16) = 16).
  static constexpr int kRequestedQueues = 16;
  static constexpr int kQueueCount = 1 << Sqrt(kRequestedQueues);

  MemoryBlockPool();
  MemoryBlockPool(const MemoryBlockPool&) = delete;
  MemoryBlockPool& operator=(const MemoryBlockPool&) = delete;

  // A block from the queues, or a new one when they hold none; null only
  // when the general allocator failed.
  MemoryBlock* Acquire();
  void Recycle(MemoryBlock* block);
  int32_t GetFreeCount() const { return mFreeCount.Load(); }
  uint32_t GetBlockSize() const { return mBlockSize; }

  // A last-in first-out chain under a ticket lock; a new one is unlocked
  // (both counters 0) and empty.
  struct Queue {
    AtomicInt mNextTicket;
    AtomicInt mNowServing;
    MemoryBlock* mHead = nullptr;

    void Lock();
    void Unlock() { mNowServing.Increment(); }
    void Push(MemoryBlock* block);
    // The head, or null when empty.
    MemoryBlock* Pop();
  };

 private:
  uint32_t mBlockSize;
  AtomicInt mFreeCount;
  AtomicInt mPopTicket;
  AtomicInt mPushTicket;
  Queue mQueues[kQueueCount];
};

// The process-wide pool; it lives until the process ends.
MemoryBlockPool& GetMemoryBlockPool();

// A thread's carving state, made on the thread's first use and released (its
// block given back) when the thread ends.
struct EphemeralAllocator;
// The calling thread's record: the same on every call of one thread.
EphemeralAllocator* GetEphemeralAllocator();

// An allocation of `size` bytes aligned to kEphemeralAlignment, from the
// calling thread's block. Null when the general allocator failed, or (after
// an assertion) when `size` exceeds kEphemeralMaxRequest.
void* EphemeralAlloc(size_t size);
// Frees an allocation made by EphemeralAlloc on any thread; null is ignored.
void EphemeralFree(void* p);
// Adds new blocks to the pool until `bytes` are covered.
void EphemeralReserve(size_t bytes);
// Gives every block held in the pool back to the general allocator.
void EphemeralReleaseIdleBlocks();

}  // namespace tbx
