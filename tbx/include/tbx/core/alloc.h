// Framework memory. The host program provides the three allocation hooks
// (the editor routes them to its tracked allocator); hosts without an
// allocator of their own link tbx_default_alloc.
#pragma once

#include <cstddef>

void* TbxAlloc(size_t size);
void* TbxAllocEx(size_t size, int hint);
void TbxFree(void* p);

namespace tbx {

// Framework memory; null when exhausted. The hint is passed on and ignored.
inline void* Alloc(size_t size, int hint = 0) { return TbxAllocEx(size, hint); }
inline void Free(void* p) { TbxFree(p); }

}  // namespace tbx
