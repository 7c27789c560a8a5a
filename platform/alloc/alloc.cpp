// The C heap with a process-wide count of live blocks and bytes.
#include "platform/alloc.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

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

// Large pages for the main heap. A level of many thousand objects fills tens
// of megabytes with blocks of a few hundred kilobytes (the object pools'
// chunk arrays); the C heap would map each of those on its own and the
// kernel fault them in 4 KiB at a time. Where the kernel gives transparent
// large pages on request, the heap keeps blocks up to a large page in its
// main range, grows that range in long steps, and the range is advised for
// large pages as it grows, so a few faults fill megabytes. Blocks stay the
// heap's own, each freed alone; where large pages are off, the heap is left
// as it is.
constexpr uintptr_t kSmallPage = 4096;
// Blocks larger than this still get a mapping of their own.
constexpr int kOwnMappingAbove = 2 << 20;
// The main range grows by at least this much beyond the request (and the
// heap keeps this much at its top when it gives memory back). The break
// seldom ends on a large-page boundary, so each step leaves its last large
// page to fault in 4 KiB pieces; longer steps save more of those faults but
// keep more of the heap resident in whole large pages.
constexpr int kGrowthStep = 6 << 20;

// The end of the main range last advised; 0 while large pages are off or not
// yet set up.
std::atomic<uintptr_t> sAdvisedEnd{0};

// The kernel's setting names its mode in brackets: "always [madvise] never".
bool LargePagesOnRequest() {
  const int file = ::open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  char text[128] = {};
  const ssize_t got = ::read(file, text, sizeof text - 1);
  ::close(file);
  if (got <= 0) return false;
  return std::strstr(text, "[always]") != nullptr || std::strstr(text, "[madvise]") != nullptr;
}

bool SetUpMainHeap() {
  if (!LargePagesOnRequest()) return false;
  if (mallopt(M_MMAP_THRESHOLD, kOwnMappingAbove) != 1 || mallopt(M_TOP_PAD, kGrowthStep) != 1) return false;
  sAdvisedEnd.store(reinterpret_cast<uintptr_t>(sbrk(0)), std::memory_order_relaxed);
  return true;
}

bool MainHeapAdvised() {
  static const bool advised = SetUpMainHeap();
  return advised;
}

// Advises the part of the main range that grew since the last look (the
// break is a cached read). After the heap gave memory back, only the range
// that is left counts as advised.
void FollowBreak() {
  const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
  uintptr_t advised = sAdvisedEnd.load(std::memory_order_relaxed);
  if (end == advised) return;
  if (!sAdvisedEnd.compare_exchange_strong(advised, end, std::memory_order_relaxed)) return;
  if (end < advised) return;
  const uintptr_t from = advised & ~(kSmallPage - 1);
  madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
}

void* Counted(void* block) {
  if (block) {
    Count(1, static_cast<int64_t>(malloc_usable_size(block)));
    if (MainHeapAdvised()) FollowBreak();
  }
  return block;
}

}  // namespace

void* Allocate(size_t size) {
  MainHeapAdvised();
  return Counted(std::malloc(size ? size : 1));
}

void* AllocateAligned(size_t size, size_t alignment) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) return nullptr;
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  MainHeapAdvised();
  void* block = nullptr;
  if (posix_memalign(&block, alignment, size ? size : 1) != 0) return nullptr;
  return Counted(block);
}

void Free(void* block) {
  if (!block) return;
  Count(-1, -static_cast<int64_t>(malloc_usable_size(block)));
  std::free(block);
  if (MainHeapAdvised()) FollowBreak();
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
