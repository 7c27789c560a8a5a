// Engine allocation hooks over the C heap, for hosts without an allocator of
// their own (benchmarks, fuzz targets, small tools).
#include <cstdlib>

#include "orvane/core/orvaneAlloc.h"

void* OrvaneAlloc(size_t size, unsigned int) { return std::malloc(size != 0 ? size : 1); }

void FreeMemory(void* block) { std::free(block); }
