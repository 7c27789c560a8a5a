// The debugger's allocators. Alloc and Free are the framework's replaceable
// allocation entry points for reference-counted objects; DebuggerAlloc and
// DebuggerFree hold the debugger's own storage (profiler blocks and the like)
// outside the program's tracked allocator. Both count into the same bytes and
// blocks, which the debugger publishes every frame.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tbx::debugger {

// Bytes and blocks currently held through both pairs; zero at start-up.
extern std::atomic<int64_t> AllocSize;
extern std::atomic<int64_t> AllocCount;

// Memory from the installed allocation callback, else the C heap; null on
// failure.
void* Alloc(size_t size);
// Returns memory taken with Alloc; a null pointer is ignored.
void Free(void* p);

using AllocFunction = void* (*)(size_t size);
using FreeFunction = void (*)(void* p);
// The two callbacks behind Alloc and Free; null for either restores the C
// heap. Install them before anything is allocated.
void SetAllocator(AllocFunction alloc, FreeFunction free);

// A block straight from the C heap, counted with the bytes it really holds.
void* DebuggerAlloc(size_t size);
void DebuggerFree(void* p);

}  // namespace tbx::debugger
