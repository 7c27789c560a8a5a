// The editor's general allocator: every allocation entry point of the program
// ends in AllocateMemory and FreeMemory.
#pragma once

#include <cstddef>

// A block of at least `size` bytes labelled with `tag`; null when memory is
// exhausted.
void* AllocateMemory(size_t size, const char* tag);
// Releases a block that AllocateMemory returned; null is ignored.
void FreeMemory(void* p);
