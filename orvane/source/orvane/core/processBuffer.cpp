// The calling thread's process-buffer entry points. The thread's stack-like
// heap region is not built yet, so every request is served by the general
// allocator when the thread's fallback flag allows it, as a heap without a
// region does.
#include "orvane/core/processBuffer.h"

#include <cstdlib>

namespace orvane::core {
namespace {

thread_local bool tFallback = true;

}  // namespace

void* allocProcessBuffer(u32 size) {
  if (!tFallback) return nullptr;
  return std::malloc(size != 0 ? size : 1);
}

void releaseProcessBuffer(void* block) { std::free(block); }

bool getProcessBufferFallback() { return tFallback; }

void setProcessBufferFallback(bool fallback) { tFallback = fallback; }

}  // namespace orvane::core
