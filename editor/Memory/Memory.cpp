// The editor's allocation entry points, including the framework's hooks.
// Blocks come from the C heap; the tag is accepted but not yet recorded
// (tracked allocation by tag comes with the memory tracker).
#include "Memory/Memory.h"

#include <cstdlib>

#include "tbx/core/alloc.h"

void* AllocateMemory(size_t size, const char* tag) {
  (void)tag;
  return std::malloc(size);
}

void FreeMemory(void* p) { std::free(p); }

void* TbxAlloc(size_t size) { return AllocateMemory(size, "TBX"); }

void* TbxAllocEx(size_t size, int hint) {
  (void)hint;
  return AllocateMemory(size, "TBX");
}

void TbxFree(void* p) { FreeMemory(p); }
