// The debugger's allocator: memory for reference-counted framework objects,
// counted in bytes and blocks so the debugger can publish what it holds.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tbx::debugger {

// Bytes and blocks currently held through Alloc; zero at start-up.
extern std::atomic<int64_t> AllocSize;
extern std::atomic<int64_t> AllocCount;

// Memory from the C heap; null on failure.
void* Alloc(size_t size);
// Returns memory taken with Alloc; a null pointer is ignored.
void Free(void* p);

}  // namespace tbx::debugger
