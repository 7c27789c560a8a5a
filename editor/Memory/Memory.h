// The editor's one allocation routine and one free routine. Every global new
// and delete of the program, and the hooks the engine, the framework and the
// sound engine call by name, end in AllocateMemory and FreeMemory.
#pragma once

#include <cstddef>

// A block of at least `size` bytes from the general heap; null when the heap
// is exhausted. The hint (the engine's placement hint), flags, tag (the
// caller's family or source file) and line travel with the request and are
// dropped: only the size reaches the heap.
void* AllocateMemory(size_t size, unsigned int hint, unsigned int flags, const char* tag, int line);
// The short form for callers with a tag alone.
inline void* AllocateMemory(size_t size, const char* tag) { return AllocateMemory(size, 0, 0, tag, 0); }
// Returns a block from any allocation entry point to the heap; null is ignored.
void FreeMemory(void* block);

// The engine's allocation hook (its free hook is FreeMemory itself).
void* OrvaneAlloc(size_t size, unsigned int hint);
// The sound engine's hooks; the allocating function's name is dropped.
void* BrumAlloc(size_t size, int unused, const char* file, const char* function, int line);
void BrumFree(void* block);

// The labelled forms used by editor code, with the source file and line of
// the `new` expression. Write them through EDITOR_NEW.
void* operator new(size_t size, const char* file, int line);
void* operator new[](size_t size, const char* file, int line);
// Run only when a constructor called by a labelled new throws.
void operator delete(void* block, const char* file, int line) noexcept;
void operator delete[](void* block, const char* file, int line) noexcept;

// `EDITOR_NEW CFoo(...)` allocates through the labelled operator new with
// this source file and line; delete it with a plain delete.
#define EDITOR_NEW new (__FILE__, __LINE__)
