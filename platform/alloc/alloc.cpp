// The C heap with a process-wide count of live blocks and bytes.
#include "platform/alloc.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>

#include <malloc.h>

namespace platform::alloc {
namespace {

// Every allocation and release updates the counts, so they must cost next to
// nothing: each thread (while slots last) has counters that only it writes,
// with plain loads and stores instead of locked read-modify-writes; readers
// add all of them up. A block freed on another thread than the one that
// allocated it makes one thread's counts negative and the other's too high;
// the sums stay right.
struct Counters {
  std::atomic<int64_t> blocks{0};
  std::atomic<int64_t> bytes{0};
};

constexpr int kThreadSlots = 256;
Counters sThreadSlots[kThreadSlots];
std::atomic<int> sSlotsTaken{0};
// Threads that came after the slots ran out share these, with atomic adds.
Counters sShared;

thread_local Counters* tCounters = nullptr;
thread_local bool tOwnsCounters = false;

void Count(int64_t blocks, int64_t bytes) {
  if (!tCounters) {
    const int slot = sSlotsTaken.fetch_add(1, std::memory_order_relaxed);
    tOwnsCounters = slot < kThreadSlots;
    tCounters = tOwnsCounters ? &sThreadSlots[slot] : &sShared;
  }
  Counters& counters = *tCounters;
  if (tOwnsCounters) {
    counters.blocks.store(counters.blocks.load(std::memory_order_relaxed) + blocks,
                          std::memory_order_relaxed);
    counters.bytes.store(counters.bytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
  } else {
    counters.blocks.fetch_add(blocks, std::memory_order_relaxed);
    counters.bytes.fetch_add(bytes, std::memory_order_relaxed);
  }
}

void* Counted(void* block) {
  if (block) Count(1, static_cast<int64_t>(malloc_usable_size(block)));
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
  Count(-1, -static_cast<int64_t>(malloc_usable_size(block)));
  std::free(block);
}

size_t CHeapBlockSize(void* block) { return block ? malloc_usable_size(block) : 0; }

Stats GetStats() {
  int64_t blocks = sShared.blocks.load(std::memory_order_relaxed);
  int64_t bytes = sShared.bytes.load(std::memory_order_relaxed);
  const int used = std::min(sSlotsTaken.load(std::memory_order_relaxed), kThreadSlots);
  for (int i = 0; i < used; ++i) {
    blocks += sThreadSlots[i].blocks.load(std::memory_order_relaxed);
    bytes += sThreadSlots[i].bytes.load(std::memory_order_relaxed);
  }
  return Stats{static_cast<size_t>(std::max<int64_t>(blocks, 0)),
               static_cast<size_t>(std::max<int64_t>(bytes, 0))};
}

}  // namespace platform::alloc
