// The debugger's counted allocators. Alloc's blocks carry their size in a
// header so Free can take the bytes off the counter; DebuggerAlloc counts the
// size the C heap reports for the block.
#include "tbx/debugger/alloc.h"

#include <cstdlib>

#include "platform/alloc.h"

namespace tbx::debugger {

std::atomic<int64_t> AllocSize{0};
std::atomic<int64_t> AllocCount{0};

namespace {
// Keeps the user part aligned for any fundamental type.
constexpr size_t kHeaderSize = alignof(std::max_align_t);
static_assert(kHeaderSize >= sizeof(size_t));

std::atomic<AllocFunction> sAlloc{nullptr};
std::atomic<FreeFunction> sFree{nullptr};
}  // namespace

void SetAllocator(AllocFunction alloc, FreeFunction free) {
  sAlloc.store(alloc);
  sFree.store(free);
}

void* Alloc(size_t size) {
  if (size > SIZE_MAX - kHeaderSize) return nullptr;
  const AllocFunction alloc = sAlloc.load();
  auto* block = static_cast<unsigned char*>(alloc ? alloc(size + kHeaderSize) : std::malloc(size + kHeaderSize));
  if (!block) return nullptr;
  *reinterpret_cast<size_t*>(block) = size;
  AllocSize.fetch_add(static_cast<int64_t>(size));
  AllocCount.fetch_add(1);
  return block + kHeaderSize;
}

void Free(void* p) {
  if (!p) return;
  unsigned char* block = static_cast<unsigned char*>(p) - kHeaderSize;
  const size_t size = *reinterpret_cast<size_t*>(block);
  AllocSize.fetch_sub(static_cast<int64_t>(size));
  AllocCount.fetch_sub(1);
  const FreeFunction free = sFree.load();
  if (free)
    free(block);
  else
    std::free(block);
}

void* DebuggerAlloc(size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) return nullptr;
  AllocSize.fetch_add(static_cast<int64_t>(platform::alloc::CHeapBlockSize(block)));
  AllocCount.fetch_add(1);
  return block;
}

void DebuggerFree(void* p) {
  if (!p) return;
  AllocSize.fetch_sub(static_cast<int64_t>(platform::alloc::CHeapBlockSize(p)));
  AllocCount.fetch_sub(1);
  std::free(p);
}

}  // namespace tbx::debugger
