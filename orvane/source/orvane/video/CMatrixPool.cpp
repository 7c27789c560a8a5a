// The process-wide pool of 64-byte matrix blocks: chunks that grow by 32
// blocks first and double each time, a free list threaded through the free
// blocks, 32-bit handles that name a block by its index, and a few blocks
// each thread keeps from its last releases for its next allocations.
#include "orvane/video/CMatrixPool.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <new>

#include "tbx/core/synchronization.h"

namespace orvane::video {
namespace {

constexpr u32 FIRST_GROWTH = 32;
// 32 x (2^26 - 1) blocks: enough for any handle below 2^31.
constexpr u32 MAX_CHUNKS = 26;

struct SBlock {
  f32 M[16];
};
static_assert(sizeof(SBlock) == 64, "a matrix block is 64 bytes");

constexpr u32 chunkSize(u32 chunk) { return FIRST_GROWTH << chunk; }
// Index of the first block of a chunk.
constexpr u32 chunkStart(u32 chunk) { return FIRST_GROWTH * ((1u << chunk) - 1); }

class CPool;

// A thread's kept blocks with the pool's bookkeeping of them. Whatever a
// thread still keeps returns to the pool when it ends.
struct SThreadBlocks : matrix_pool_detail::SKeptBlocks {
  SThreadBlocks(CPool& pool, bool& ended);
  ~SThreadBlocks();
  SThreadBlocks(const SThreadBlocks&) = delete;
  SThreadBlocks& operator=(const SThreadBlocks&) = delete;

  CPool& owner;
  // Set when the thread's blocks have gone back: later releases on the
  // thread (other thread-local objects ending) take the lock.
  bool& ended;
  SThreadBlocks* next = nullptr;
};

// The thread's blocks once made (matrix_pool_detail::tKeptBlocks): the common
// case is one read of a trivially made thread-local, without the guard of
// `kept`.
SThreadBlocks* threadBlocksMade() { return static_cast<SThreadBlocks*>(matrix_pool_detail::tKeptBlocks); }

class CPool {
 public:
  u32 allocate() {
    if (SThreadBlocks* kept = threadBlocks()) {
      const int count = kept->count.load(std::memory_order_relaxed);
      if (count > 0) {
        kept->count.store(count - 1, std::memory_order_relaxed);
        return kept->handles[count - 1];
      }
    }
    return allocateShared();
  }

  // The block is the handle's, or null to be resolved here.
  void release(u32 handle, f32* handleBlock = nullptr) {
    if (handle == 0) return;
    if (SThreadBlocks* kept = threadBlocks()) {
      const int count = kept->count.load(std::memory_order_relaxed);
      if (count < SThreadBlocks::kMost) {
        kept->handles[count] = handle;
        kept->blocks[count] = handleBlock ? handleBlock : block(handle);
        kept->count.store(count + 1, std::memory_order_relaxed);
        return;
      }
    }
    releaseShared(handle);
  }

  void attach(SThreadBlocks& kept) {
    tbx::LockScope<tbx::SpinLock> scope(mLock);
    kept.next = mThreads;
    mThreads = &kept;
  }

  // A thread's end: its kept blocks go back to the free list.
  void detach(SThreadBlocks& kept) {
    tbx::LockScope<tbx::SpinLock> scope(mLock);
    for (SThreadBlocks** at = &mThreads; *at; at = &(*at)->next) {
      if (*at == &kept) {
        *at = kept.next;
        break;
      }
    }
    const int count = kept.count.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
      std::memcpy(block(kept.handles[i]), &mFirstFree, sizeof(u32));
      mFirstFree = kept.handles[i];
      --mLive;
    }
    kept.count.store(0, std::memory_order_relaxed);
  }

 private:
  // Null once the thread's own blocks have gone back.
  SThreadBlocks* threadBlocks();

  u32 allocateShared() {
    tbx::LockScope<tbx::SpinLock> scope(mLock);
    u32 handle = mFirstFree;
    if (handle != 0) {
      // A free block holds the handle of the next free block in its first word.
      std::memcpy(&mFirstFree, block(handle), sizeof(u32));
    } else {
      if (mUsed == chunkStart(mChunkCount)) {
        if (mChunkCount == MAX_CHUNKS) return 0;
        SBlock* chunk = new (std::nothrow) SBlock[chunkSize(mChunkCount)];
        if (!chunk) return 0;
        mChunks[mChunkCount].store(chunk, std::memory_order_release);
        ++mChunkCount;
      }
      handle = ++mUsed;
    }
    ++mLive;
    return handle;
  }

  void releaseShared(u32 handle) {
    tbx::LockScope<tbx::SpinLock> scope(mLock);
    std::memcpy(block(handle), &mFirstFree, sizeof(u32));
    mFirstFree = handle;
    --mLive;
  }

 public:
  // Lock-free: a live handle's chunk was published before the handle was
  // handed out, and chunks never move.
  f32* block(u32 handle) const {
    const u32 index = handle - 1;
    const u32 chunk = static_cast<u32>(std::bit_width(index / FIRST_GROWTH + 1)) - 1;
    SBlock* base = mChunks[chunk].load(std::memory_order_acquire);
    return base[index - chunkStart(chunk)].M;
  }

  u32 handleOf(const f32* pointer) {
    tbx::LockScope<tbx::SpinLock> scope(mLock);
    const auto* target = reinterpret_cast<const SBlock*>(pointer);
    for (u32 chunk = 0; chunk < mChunkCount; ++chunk) {
      const SBlock* base = mChunks[chunk].load(std::memory_order_relaxed);
      if (target >= base && target < base + chunkSize(chunk))
        return chunkStart(chunk) + static_cast<u32>(target - base) + 1;
    }
    return 0;
  }

  // Blocks kept by threads for their next allocations are not live.
  u32 liveCount() {
    tbx::LockScope<tbx::SpinLock> scope(mLock);
    u32 kept = 0;
    for (const SThreadBlocks* thread = mThreads; thread; thread = thread->next)
      kept += static_cast<u32>(thread->count.load(std::memory_order_relaxed));
    return mLive - kept;
  }

 private:
  tbx::SpinLock mLock;
  std::atomic<SBlock*> mChunks[MAX_CHUNKS] = {};
  u32 mChunkCount = 0;
  u32 mUsed = 0;
  u32 mFirstFree = 0;
  // Blocks off the free list: handed out, or kept by a thread.
  u32 mLive = 0;
  SThreadBlocks* mThreads = nullptr;
};

// Never destroyed: blocks may be given back by objects destroyed at exit.
CPool& pool() {
  static CPool* instance = new CPool();
  return *instance;
}

SThreadBlocks::SThreadBlocks(CPool& pool, bool& endedFlag) : owner(pool), ended(endedFlag) { owner.attach(*this); }

SThreadBlocks::~SThreadBlocks() {
  owner.detach(*this);
  ended = true;
  matrix_pool_detail::tKeptBlocks = nullptr;
}

SThreadBlocks* CPool::threadBlocks() {
  if (SThreadBlocks* kept = threadBlocksMade()) return kept;
  // Trivially destroyed, so it can still be read after `kept` has ended.
  thread_local bool ended = false;
  if (ended) return nullptr;
  thread_local SThreadBlocks kept(*this, ended);
  matrix_pool_detail::tKeptBlocks = &kept;
  return &kept;
}

}  // namespace

u32 allocateMatrixHandle() { return pool().allocate(); }

namespace matrix_pool_detail {

constinit thread_local SKeptBlocks* tKeptBlocks __attribute__((tls_model("initial-exec"))) = nullptr;

// The inline paths found no block kept by the thread (or no kept blocks yet).
SHandleBlock allocateFromPool() {
  CPool& blocks = pool();
  const u32 handle = blocks.allocate();
  return {handle, handle == 0 ? nullptr : blocks.block(handle)};
}

// The inline path found the thread's kept blocks full (or not made yet).
void releaseToPool(u32 handle, f32* block) { pool().release(handle, block); }

}  // namespace matrix_pool_detail

void releaseMatrixHandle(u32 handle) { pool().release(handle); }

f32* getMatrixBlock(u32 handle) { return handle == 0 ? nullptr : pool().block(handle); }

void getMatrixBlocks(const u32* handles, u32 count, f32** blocks) {
  const CPool& blocksOf = pool();
  for (u32 i = 0; i < count; ++i) blocks[i] = handles[i] == 0 ? nullptr : blocksOf.block(handles[i]);
}

f32* allocateMatrixBlock() { return getMatrixBlock(pool().allocate()); }

void releaseMatrixBlock(f32* block) {
  if (block) pool().release(pool().handleOf(block));
}

u32 getLiveMatrixBlockCount() { return pool().liveCount(); }

}  // namespace orvane::video
