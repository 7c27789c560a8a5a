// The engine's allocation hooks. The host program supplies them: the editor
// routes them to its tracked allocator, other hosts link orvane_default_alloc.
#pragma once

#include <cstddef>

// A block of at least `size` bytes, or null when memory is exhausted. The
// hint labels the request for the allocator, which may ignore it.
void* OrvaneAlloc(size_t size, unsigned int hint);
// Releases a block of OrvaneAlloc; null is ignored.
void FreeMemory(void* block);
