// The C heap with a process-wide count of live blocks and bytes.
#include "platform/alloc.h"

#include <atomic>
#include <cstdlib>

#include <malloc.h>

namespace platform::alloc {
namespace {

// Plain counters only: the order of other memory operations does not depend
// on them, so relaxed increments keep the hot path cheap on every thread.
std::atomic<size_t> sLiveBlocks{0};
std::atomic<size_t> sLiveBytes{0};

void* Counted(void* block) {
  if (block) {
    sLiveBlocks.fetch_add(1, std::memory_order_relaxed);
    sLiveBytes.fetch_add(malloc_usable_size(block), std::memory_order_relaxed);
  }
  return block;
}

}  // namespace

void* Allocate(size_t size) { return Counted(std::malloc(size ? size : 1)); }

void* AllocateAligned(size_t size, size_t alignment) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) return nullptr;
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  void* block = nullptr;
  if (posix_memalign(&block, alignment, size ? size : 1) != 0) return nullptr;
  return Counted(block);
}

void Free(void* block) {
  if (!block) return;
  sLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
  sLiveBytes.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
  std::free(block);
}

Stats GetStats() {
  return Stats{sLiveBlocks.load(std::memory_order_relaxed), sLiveBytes.load(std::memory_order_relaxed)};
}

}  // namespace platform::alloc
