// The engine tests' allocation hooks over the program heap (platform/alloc),
// which keep a record of the requests, and the environment that keeps the
// engine-wide services up for the run.
#include "testEngine.h"

#include <atomic>

#include <gtest/gtest.h>

#include "orvane/core/orvaneAlloc.h"
#include "orvane/engineStartCounting.h"
#include "platform/alloc.h"

namespace {

thread_local orvane::test::SEngineAllocation tLast;
thread_local unsigned long tRequests = 0;
thread_local bool tFailNext = false;
thread_local unsigned int tFailHint = 0;
std::atomic<long> sLive{0};

class CEngineEnvironment : public testing::Environment {
 public:
  void SetUp() override { orvane::startEngine(); }
  void TearDown() override { orvane::stopEngine(); }
};

[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new CEngineEnvironment);

}  // namespace

void* OrvaneAlloc(size_t size, unsigned int hint) {
  tLast = {size, hint};
  ++tRequests;
  if (tFailNext && hint == tFailHint) {
    tFailNext = false;
    return nullptr;
  }
  void* block = platform::alloc::Allocate(size);
  if (block) sLive.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void FreeMemory(void* block) {
  if (!block) return;
  sLive.fetch_sub(1, std::memory_order_relaxed);
  platform::alloc::Free(block);
}

namespace orvane::test {

SEngineAllocation lastEngineAllocation() { return tLast; }

unsigned long engineAllocationRequests() { return tRequests; }

long liveEngineAllocations() { return sLive.load(std::memory_order_relaxed); }

void failNextEngineAllocation(unsigned int hint) {
  tFailNext = true;
  tFailHint = hint;
}

}  // namespace orvane::test
