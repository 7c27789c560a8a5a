// What the engine tests see of the engine's allocation hooks: the calling
// thread's last request, the blocks alive, and a way to make one request fail.
#pragma once

#include <cstddef>

namespace orvane::test {

struct SEngineAllocation {
  size_t Size = 0;
  unsigned int Hint = 0;
};

// The calling thread's last OrvaneAlloc request (failed ones included).
SEngineAllocation lastEngineAllocation();
// The calling thread's OrvaneAlloc requests so far.
unsigned long engineAllocationRequests();
// OrvaneAlloc blocks not yet given back through FreeMemory, over all threads.
long liveEngineAllocations();
// The calling thread's next OrvaneAlloc request with this hint returns null.
void failNextEngineAllocation(unsigned int hint);

}  // namespace orvane::test
