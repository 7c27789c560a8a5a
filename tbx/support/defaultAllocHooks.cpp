// Framework allocation hooks over the C heap, for hosts without an allocator
// of their own.
#include <cstdlib>

#include "tbx/core/alloc.h"

void* TbxAlloc(size_t size) { return std::malloc(size); }
void* TbxAllocEx(size_t size, int) { return std::malloc(size); }
void TbxFree(void* p) { std::free(p); }
