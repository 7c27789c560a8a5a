// The process-wide pool of 64-byte blocks of 16 floats that material matrix
// parameters, light transformations and other engine users take matrices from.
#pragma once

#include <atomic>

#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

// Blocks are named by 32-bit handles (0 = none) so that a parameter block
// keeps a 4-byte slot for a matrix. The pool first grows by 32 blocks and
// doubles its growth each time; freed blocks go back to its free list and its
// memory is returned only when the process ends. All calls are thread-safe
// (one spin lock); resolving a handle takes no lock, and neither do most
// allocations and releases: each thread keeps up to 64 of the blocks it gave
// back for its own next allocations, and returns them when it ends.

namespace matrix_pool_detail {
// The blocks a thread gave back last, kept for its next allocations so that
// a block freed and taken again on one thread passes no lock. The count is
// written only by its thread; the pool reads it (under its lock) to count the
// live blocks.
struct SKeptBlocks {
  static constexpr int kMost = 64;
  std::atomic<int> count{0};
  u32 handles[kMost];
  // The block of each kept handle, so that taking one again resolves nothing.
  f32* blocks[kMost];
};
// The thread's kept blocks once made, null before and after. The engine is
// linked into programs, not loaded later, so the thread's slot is reached
// without a lookup call.
extern constinit thread_local SKeptBlocks* tKeptBlocks __attribute__((tls_model("initial-exec")));
// A handle and its block, returned in registers so that the caller's block
// pointer never has to live in memory.
struct SHandleBlock {
  u32 handle;
  f32* block;
};
// allocateMatrixHandle and releaseMatrixHandle past the thread's kept blocks.
SHandleBlock allocateFromPool();
void releaseToPool(u32 handle, f32* block);
}  // namespace matrix_pool_detail

// A block's handle; 0 when the pool cannot grow. The contents are undefined.
u32 allocateMatrixHandle();
// The same, with the block's 16 floats in `block` (null with handle 0). A
// block this thread gave back is taken without a call.
inline u32 allocateMatrixHandle(f32** block) {
  if (matrix_pool_detail::SKeptBlocks* kept = matrix_pool_detail::tKeptBlocks) {
    const int count = kept->count.load(std::memory_order_relaxed);
    if (count > 0) {
      kept->count.store(count - 1, std::memory_order_relaxed);
      *block = kept->blocks[count - 1];
      return kept->handles[count - 1];
    }
  }
  const matrix_pool_detail::SHandleBlock pooled = matrix_pool_detail::allocateFromPool();
  *block = pooled.block;
  return pooled.handle;
}
// Gives the block back. 0 is ignored.
void releaseMatrixHandle(u32 handle);
// The same for a holder that keeps the handle's block (as getMatrixBlock or
// allocateMatrixHandle gave it): the block is not looked up again, and it is
// kept by the thread without a call while the thread keeps fewer than
// SKeptBlocks::kMost.
inline void releaseMatrixHandle(u32 handle, f32* block) {
  if (handle == 0) return;
  if (matrix_pool_detail::SKeptBlocks* kept = matrix_pool_detail::tKeptBlocks) {
    const int count = kept->count.load(std::memory_order_relaxed);
    if (count < matrix_pool_detail::SKeptBlocks::kMost) {
      kept->handles[count] = handle;
      kept->blocks[count] = block;
      kept->count.store(count + 1, std::memory_order_relaxed);
      return;
    }
  }
  matrix_pool_detail::releaseToPool(handle, block);
}
// The 16 floats of a live handle; null for 0.
f32* getMatrixBlock(u32 handle);
// getMatrixBlock of `count` handles at once, into `blocks`.
void getMatrixBlocks(const u32* handles, u32 count, f32** blocks);

// The same pool for callers that keep plain pointers.
f32* allocateMatrixBlock();
// A block from allocateMatrixBlock or getMatrixBlock; null is ignored.
void releaseMatrixBlock(f32* block);

// Blocks handed out and not given back, for tests and leak checks.
u32 getLiveMatrixBlockCount();

}  // namespace orvane::video
