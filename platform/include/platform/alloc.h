// The general-purpose heap behind the editor's allocation entry points: the C
// heap, with a count of the live blocks and their bytes. Every thread may call
// it; blocks from either allocation form are released with Free.
#pragma once

#include <cstddef>

namespace platform::alloc {

// A block of at least `size` bytes aligned for any fundamental type; a size of
// 0 still gives a unique block. Null when the heap is exhausted.
void* Allocate(size_t size);
// A block of at least `size` bytes at a multiple of `alignment`, a power of
// two (smaller alignments are raised to the pointer size). Null when the heap
// is exhausted or the alignment is not a power of two.
void* AllocateAligned(size_t size, size_t alignment);
// Returns a block of either form to the heap; null is ignored.
void Free(void* block);

// The bytes a block taken straight from the C heap (malloc) really holds, at
// least the bytes asked for; 0 for null.
size_t CHeapBlockSize(void* block);

struct Stats {
  size_t liveBlocks;
  // The usable bytes of the live blocks, at least the bytes asked for.
  size_t liveBytes;
};
// The blocks handed out and not yet freed, process-wide.
Stats GetStats();

}  // namespace platform::alloc
