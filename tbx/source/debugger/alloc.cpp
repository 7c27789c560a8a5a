// The debugger's counted allocator. Each block carries its size in a header so
// Free can take the bytes off the counter.
#include "tbx/debugger/alloc.h"

#include <cstdlib>

namespace tbx::debugger {

std::atomic<int64_t> AllocSize{0};
std::atomic<int64_t> AllocCount{0};

namespace {
// Keeps the user part aligned for any fundamental type.
constexpr size_t kHeaderSize = alignof(std::max_align_t);
static_assert(kHeaderSize >= sizeof(size_t));
}  // namespace

void* Alloc(size_t size) {
  if (size > SIZE_MAX - kHeaderSize) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeaderSize));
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
  std::free(block);
}

}  // namespace tbx::debugger
