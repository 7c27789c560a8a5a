// The ephemeral allocator: per-thread carving state, block reference counts
// and the process-wide pool of idle blocks.
#include "tbx/mem/ephemeralAlloc.h"

#include <new>

#include "tbx/core/assert.h"
#include "tbx/core/inlines.h"
#include "tbx/core/thread.h"
#include "tbx/core/threadLocal.h"

namespace tbx {

// The calling thread's carving state. The thread holds one reference on
// mMemoryBlock; every live allocation in it holds one more.
struct EphemeralAllocator {
  MemoryBlock* m_MemoryBlock;
  uintptr_t mCursor;  // where the next allocation's header goes
  uintptr_t mEnd;     // just past the block's data area

  void* Alloc(size_t size);
  bool NextBlock();
};

namespace {

void CreateAllocator(void* value) {
  *static_cast<EphemeralAllocator*>(value) = EphemeralAllocator{nullptr, 0, 0};
}

// An ending thread gives its block back: once its remaining allocations are
// freed the block returns to the pool instead of being lost with the thread.
void DestroyAllocator(void* value) {
  auto* allocator = static_cast<EphemeralAllocator*>(value);
  if (MemoryBlock* block = allocator->m_MemoryBlock) {
    allocator->m_MemoryBlock = nullptr;
    block->Release();
  }
}

// Made on first use and never destroyed: frees may arrive from threads that
// end while static destructors run.
ThreadLocal& AllocatorValue() {
  static auto* value = new ThreadLocal(&CreateAllocator, &DestroyAllocator, sizeof(EphemeralAllocator));
  return *value;
}

EphemeralAllocation* HeaderOf(void* p) {
  return reinterpret_cast<EphemeralAllocation*>(static_cast<unsigned char*>(p) - kEphemeralHeaderSize);
}

// Tickets wrap around; taken as unsigned they keep choosing the same queue
// sequence past the wrap instead of turning into negative indexes.
int QueueIndex(int32_t ticket, int count) { return static_cast<int>(static_cast<uint32_t>(ticket) % count); }

}  // namespace

// ---------------------------------------------------------------------------
// MemoryBlock

MemoryBlock* MemoryBlock::Create() {
  void* memory = ::operator new[](kEphemeralBlockSize, std::align_val_t{kEphemeralAlignment}, std::nothrow);
  return memory ? new (memory) MemoryBlock() : nullptr;
}

void MemoryBlock::Destroy(MemoryBlock* block) {
  block->~MemoryBlock();
  ::operator delete[](static_cast<void*>(block), std::align_val_t{kEphemeralAlignment});
}

void MemoryBlock::Release() {
  if (mReferenceCount.Decrement() == 0) GetMemoryBlockPool().Recycle(this);
}

void EphemeralAllocation::operator delete(void*) {
  TBX_ASSERT_MSG(false, "EphemeralAllocation::operator delete should never be called.");
}

// ---------------------------------------------------------------------------
// MemoryBlockPool

MemoryBlockPool::MemoryBlockPool() : mBlockSize(static_cast<uint32_t>(kEphemeralBlockSize)) {
  TBX_ASSERT_MSG(kRequestedQueues == 1 << Sqrt(kRequestedQueues), "Must be power of 2");
}

void MemoryBlockPool::Queue::Lock() {
  const int32_t myTicket = mNextTicket.Increment() - 1;
  while (mNowServing.Load() != myTicket) Sleep(0);
}

void MemoryBlockPool::Queue::Push(MemoryBlock* block) {
  Lock();
  block->mNext = mHead;
  mHead = block;
  Unlock();
}

MemoryBlock* MemoryBlockPool::Queue::Pop() {
  Lock();
  MemoryBlock* block = mHead;
  if (block) {
    mHead = block->mNext;
    block->mNext = nullptr;
  }
  Unlock();
  return block;
}

MemoryBlock* MemoryBlockPool::Acquire() {
  int32_t available = mFreeCount.Load();
  while (available > 0) {
    const int32_t seen = mFreeCount.CompareExchange(available - 1, available);
    if (seen == available) {
      // The n-th acquisition takes from the queue of the n-th recycle. The
      // block counted may still be on its way into that queue.
      Queue& queue = mQueues[QueueIndex(mPopTicket.Increment(), kQueueCount)];
      for (;;) {
        if (MemoryBlock* block = queue.Pop()) return block;
        Sleep(0);
      }
    }
    available = seen;
  }
  return MemoryBlock::Create();
}

void MemoryBlockPool::Recycle(MemoryBlock* block) {
  mQueues[QueueIndex(mPushTicket.Increment(), kQueueCount)].Push(block);
  mFreeCount.Increment();
}

EphemeralAllocator* GetEphemeralAllocator() { return static_cast<EphemeralAllocator*>(AllocatorValue().Get(true)); }

MemoryBlockPool& GetMemoryBlockPool() {
  // Never destroyed: blocks come back from threads that end at any time,
  // static destructors included. Its idle blocks stay reachable through it.
  static auto* pool = new MemoryBlockPool();
  return *pool;
}

// ---------------------------------------------------------------------------
// Carving

bool EphemeralAllocator::NextBlock() {
  if (m_MemoryBlock) {
    MemoryBlock* previous = m_MemoryBlock;
    m_MemoryBlock = nullptr;
    previous->Release();
  }
  MemoryBlock* block = GetMemoryBlockPool().Acquire();
  if (!block) return false;
  block->AddReference();
  m_MemoryBlock = block;
  mCursor = reinterpret_cast<uintptr_t>(block->GetData());
  mEnd = mCursor + block->GetSize();
  return true;
}

void* EphemeralAllocator::Alloc(size_t size) {
  // Checked before any arithmetic, so that a huge size cannot wrap around.
  const size_t requestedSize =
      size <= kEphemeralMaxRequest ? size + kEphemeralHeaderSize : kEphemeralDataSize + 1;
  TBX_ASSERT_MSG(requestedSize <= kEphemeralDataSize,
                 "Add support for allocation with size higher than the block size");
  if (requestedSize > kEphemeralDataSize) return nullptr;

  // The last allocation of a block only needs its own bytes; the rounding
  // keeps the next payload aligned and may take the cursor past the end.
  if (!m_MemoryBlock || mCursor > mEnd || mEnd - mCursor < requestedSize) {
    if (!NextBlock()) return nullptr;
  }
  auto* header = reinterpret_cast<EphemeralAllocation*>(mCursor);
  header->mBlock = m_MemoryBlock;
  m_MemoryBlock->AddReference();
  mCursor += (requestedSize + kEphemeralAlignment - 1) & ~(kEphemeralAlignment - 1);
  return reinterpret_cast<unsigned char*>(header) + kEphemeralHeaderSize;
}

void* EphemeralAlloc(size_t size) {
  EphemeralAllocator* allocator = GetEphemeralAllocator();
  return allocator ? allocator->Alloc(size) : nullptr;
}

void EphemeralFree(void* p) {
  if (!p) return;
  EphemeralAllocation* header = HeaderOf(p);
  MemoryBlock* block = header->mBlock;
  header->mBlock = nullptr;
  block->Release();
}

void EphemeralReserve(size_t bytes) {
  MemoryBlockPool& pool = GetMemoryBlockPool();
  while (bytes > 0) {
    MemoryBlock* block = MemoryBlock::Create();
    if (!block) return;
    pool.Recycle(block);
    bytes = bytes > pool.GetBlockSize() ? bytes - pool.GetBlockSize() : 0;
  }
}

void EphemeralReleaseIdleBlocks() {
  MemoryBlockPool& pool = GetMemoryBlockPool();
  while (pool.GetFreeCount() != 0) {
    // A block recycled by another thread meanwhile is simply taken too; a
    // new one made because another thread emptied the pool first goes at once.
    MemoryBlock* block = pool.Acquire();
    if (!block) return;
    MemoryBlock::Destroy(block);
  }
}

}  // namespace tbx
