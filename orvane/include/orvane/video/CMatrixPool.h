// The process-wide pool of 64-byte blocks of 16 floats that material matrix
// parameters, light transformations and other engine users take matrices from.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

// Blocks are named by 32-bit handles (0 = none) so that a parameter block
// keeps a 4-byte slot for a matrix. The pool first grows by 32 blocks and
// doubles its growth each time; freed blocks go back to its free list and its
// memory is returned only when the process ends. All calls are thread-safe
// (one spin lock); resolving a handle takes no lock, and neither do most
// allocations and releases: each thread keeps up to 64 of the blocks it gave
// back for its own next allocations, and returns them when it ends.

// A block's handle; 0 when the pool cannot grow. The contents are undefined.
u32 allocateMatrixHandle();
// The same, with the block's 16 floats in `block` (null with handle 0).
u32 allocateMatrixHandle(f32** block);
// Gives the block back. 0 is ignored.
void releaseMatrixHandle(u32 handle);
// The same for a holder that keeps the handle's block (as getMatrixBlock or
// allocateMatrixHandle gave it): the block is not looked up again.
void releaseMatrixHandle(u32 handle, f32* block);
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
