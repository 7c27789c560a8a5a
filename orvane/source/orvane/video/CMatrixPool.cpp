// The process-wide pool of 64-byte matrix blocks: chunks that grow by 32
// blocks first and double each time, a free list threaded through the free
// blocks, and 32-bit handles that name a block by its index.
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

class CPool {
 public:
  u32 allocate() {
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

  void release(u32 handle) {
    if (handle == 0) return;
    tbx::LockScope<tbx::SpinLock> scope(mLock);
    std::memcpy(block(handle), &mFirstFree, sizeof(u32));
    mFirstFree = handle;
    --mLive;
  }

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

  u32 liveCount() {
    tbx::LockScope<tbx::SpinLock> scope(mLock);
    return mLive;
  }

 private:
  tbx::SpinLock mLock;
  std::atomic<SBlock*> mChunks[MAX_CHUNKS] = {};
  u32 mChunkCount = 0;
  u32 mUsed = 0;
  u32 mFirstFree = 0;
  u32 mLive = 0;
};

// Never destroyed: blocks may be given back by objects destroyed at exit.
CPool& pool() {
  static CPool* instance = new CPool();
  return *instance;
}

}  // namespace

u32 allocateMatrixHandle() { return pool().allocate(); }

void releaseMatrixHandle(u32 handle) { pool().release(handle); }

f32* getMatrixBlock(u32 handle) { return handle == 0 ? nullptr : pool().block(handle); }

f32* allocateMatrixBlock() { return getMatrixBlock(pool().allocate()); }

void releaseMatrixBlock(f32* block) {
  if (block) pool().release(pool().handleOf(block));
}

u32 getLiveMatrixBlockCount() { return pool().liveCount(); }

}  // namespace orvane::video
