// The per-thread process-buffer heap: stack order, out-of-order releases,
// resets, the fallback to the general allocator, the dump and the end of a
// thread. Each case runs on a thread of its own, so it starts with a fresh heap.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "orvane/core/processBuffer.h"
#include "quietAsserts.h"

namespace {

using orvane::u32;
using orvane::core::CProcessBufferHeap;

// The join makes the call synchronous: the body may capture the caller's locals by reference, and
// the thread's heap has been destroyed by the time this returns. A failing ASSERT inside a body
// leaves only that body, not the test.
template <typename Body>
void OnFreshThread(Body body) {
  std::thread(body).join();
}

// The heap's top, in words from the region's start.
long TopWords() {
  // The pointers are to s32, so their difference counts words of 4 bytes.
  const CProcessBufferHeap& heap = orvane::core::getProcessBufferHeap();
  return heap.getTop() - heap.getBegin();
}

struct Step {
  char op;         // 'a' allocate `value` bytes as block `name`, 'r' release `name`
  char name;
  u32 value;
  long topAfter;   // words from the region's start
};

struct HeapCase {
  const char* name;
  std::vector<Step> steps;
};

class ProcessBufferHeapCases : public testing::TestWithParam<HeapCase> {};

TEST_P(ProcessBufferHeapCases, TopFollowsAllocationsAndReleases) {
  // The lambda needs no capture, because GetParam is a static member and works from the other
  // thread as well.
  OnFreshThread([] {
    ASSERT_EQ(orvane::core::initProcessBufferHeap(1024), 0);
    std::map<char, void*> blocks;
    for (const Step& step : GetParam().steps) {
      if (step.op == 'a') {
        blocks[step.name] = orvane::core::allocProcessBuffer(step.value);
        ASSERT_NE(blocks[step.name], nullptr);
      } else {
        orvane::core::releaseProcessBuffer(blocks[step.name]);
      }
      // The top is compared after every step, because a release below another block must leave it
      // where it is until the block above goes too. In the first case, releasing B keeps 13, and
      // releasing C then drops it to 4.
      EXPECT_EQ(TopWords(), step.topAfter) << step.op << ' ' << step.name;
    }
  });
}

// Block lengths in words: (size + 3) / 4 + 2; 8 bytes take 4 words, 12 take 5.
INSTANTIATE_TEST_SUITE_P(
    Heap, ProcessBufferHeapCases,
    testing::Values(
        HeapCase{"OutOfOrderReleaseIsReclaimedWithTheBlockAbove",
                 {{'a', 'A', 8, 4}, {'a', 'B', 12, 9}, {'a', 'C', 8, 13}, {'r', 'B', 0, 13}, {'r', 'C', 0, 4}}},
        HeapCase{"ReleasingInAllocationOrderEmptiesTheHeap",
                 {{'a', 'A', 8, 4}, {'a', 'B', 8, 8}, {'r', 'A', 0, 8}, {'r', 'B', 0, 0}}},
        HeapCase{"ZeroBytesTakeAHeaderAndATrailer", {{'a', 'Z', 0, 2}, {'r', 'Z', 0, 0}}},
        HeapCase{"FreeNeighboursMergeAndGoTogether",
                 {{'a', 'A', 4, 3},
                  {'a', 'B', 4, 6},
                  {'a', 'C', 4, 9},
                  {'a', 'D', 4, 12},
                  {'r', 'B', 0, 12},
                  {'r', 'C', 0, 12},
                  {'r', 'D', 0, 3},
                  {'r', 'A', 0, 0}}},
        HeapCase{"AFreedFirstBlockMergesWithTheOneAboveIt",
                 {{'a', 'A', 4, 3}, {'a', 'B', 4, 6}, {'a', 'C', 4, 9}, {'r', 'B', 0, 9}, {'r', 'A', 0, 9},
                  {'r', 'C', 0, 0}}}),
    [](const testing::TestParamInfo<HeapCase>& info) { return info.param.name; });

TEST(ProcessBufferHeap, ResetKeepsARegionOfTheSameSizeAndRefusesAnotherWhileBlocksAreInUse) {
  OnFreshThread([] {
    CProcessBufferHeap& heap = orvane::core::getProcessBufferHeap();
    EXPECT_EQ(heap.reset(256, false), CProcessBufferHeap::EPRR_DONE);
    void* block = heap.allocate(16);
    const orvane::s32* top = heap.getTop();
    // Asking for the size the region already has succeeds even with a block in use, and the block
    // stays where it is.
    EXPECT_EQ(heap.reset(256, false), CProcessBufferHeap::EPRR_DONE);
    // 255 bytes round up to 64 words, the same as 256.
    EXPECT_EQ(heap.reset(255, false), CProcessBufferHeap::EPRR_DONE);  // the same number of words
    EXPECT_EQ(heap.getTop(), top);
    // Another size needs a new region, which would leave the block dangling, so the call is
    // refused and the heap keeps its state.
    EXPECT_EQ(heap.reset(512, false), CProcessBufferHeap::EPRR_IN_USE);
    EXPECT_EQ(heap.getTop(), top);
    heap.release(block);
    EXPECT_EQ(heap.reset(512, false), CProcessBufferHeap::EPRR_DONE);
    // The free size is what one request could get: the region less the 8 bytes of a header and a
    // trailer.
    EXPECT_EQ(heap.getFreeSize(), 512u - 8u);
    // This block is left in use on purpose, to show that passing true drops the region regardless.
    heap.allocate(1);
    EXPECT_EQ(heap.reset(0, true), CProcessBufferHeap::EPRR_DONE);
    EXPECT_EQ(heap.getBegin(), nullptr);
  });
}

TEST(ProcessBufferHeap, AFullRegionFallsBackToTheGeneralAllocatorOnlyWhenAllowed) {
  OnFreshThread([] {
    ASSERT_EQ(orvane::core::initProcessBufferHeap(64), 0);
    EXPECT_EQ(orvane::core::getProcessBufferFreeSize(), 56u);
    // With the fallback off, a request that does not fit returns null instead of a block from
    // elsewhere.
    orvane::core::setProcessBufferFallback(false);
    EXPECT_EQ(orvane::core::allocProcessBuffer(57), nullptr);
    // A size near 4 GiB must not wrap to a block that fits.
    EXPECT_EQ(orvane::core::allocProcessBuffer(0xFFFFFFFFu), nullptr);
    // The two sizes wrap at different steps. 0xFFFFFFFF + 3 already wraps to 2. 0xFFFFFFF9 + 3
    // does not, but its 0x40000001 words come to only 4 bytes once cut to 32 bits.
    EXPECT_EQ(orvane::core::allocProcessBuffer(0xFFFFFFF9u), nullptr);
    EXPECT_EQ(TopWords(), 0);
    // 56 bytes make 14 words, and 2 more for header and trailer fill all 16 words of the region.
    void* fits = orvane::core::allocProcessBuffer(56);
    EXPECT_NE(fits, nullptr);
    EXPECT_EQ(orvane::core::getProcessBufferFreeSize(), 0u);

    orvane::core::setProcessBufferFallback(true);
    auto* general = static_cast<char*>(orvane::core::allocProcessBuffer(100));
    ASSERT_NE(general, nullptr);
    const CProcessBufferHeap& heap = orvane::core::getProcessBufferHeap();
    // The whole block must lie before the region or after it; an overlap would mean that it was
    // carved from the full heap.
    EXPECT_TRUE(general + 100 <= reinterpret_cast<const char*>(heap.getBegin()) ||
                general >= reinterpret_cast<const char*>(heap.getEnd()));
    general[99] = 1;
    // Both kinds of block go back through the same call, so callers need not know where a block
    // came from.
    orvane::core::releaseProcessBuffer(general);  // through the general allocator
    orvane::core::releaseProcessBuffer(fits);
    EXPECT_EQ(TopWords(), 0);
  });
}

TEST(ProcessBufferHeap, AHeapWithoutARegionServesEveryRequestFromTheGeneralAllocator) {
  OnFreshThread([] {
    // No region was set up and the fallback was not turned off, so the request still succeeds, and
    // it does not create a region either.
    void* block = orvane::core::allocProcessBuffer(32);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(orvane::core::getProcessBufferHeap().getBegin(), nullptr);
    orvane::core::releaseProcessBuffer(block);
  });
}

TEST(ProcessBufferHeap, ReleasingABlockTwiceIsRefusedAndLeavesTheHeapAsItWas) {
  OnFreshThread([] {
    lanthorn::test::QuietAsserts quiet;
    ASSERT_EQ(orvane::core::initProcessBufferHeap(128), 0);
    void* a = orvane::core::allocProcessBuffer(8);
    void* b = orvane::core::allocProcessBuffer(8);
    orvane::core::releaseProcessBuffer(a);
    // The first release marks A free, but B above it keeps it in the region. The second one
    // therefore meets a block that is still there and already free.
    orvane::core::releaseProcessBuffer(a);
    // This address lies inside B's payload and is not the start of a block, so it must not free
    // anything.
    orvane::core::releaseProcessBuffer(static_cast<char*>(b) + 4);
    EXPECT_EQ(TopWords(), 8);
    orvane::core::releaseProcessBuffer(b);
    EXPECT_EQ(TopWords(), 0);
  });
}

std::string DumpLine(const void* payload, int bytes) {
  char line[64];
  // The address is cast to unsigned long to match the format, and the size is right-aligned in
  // eight columns, so the text must agree with the dump to the character.
  std::snprintf(line, sizeof(line), "0x%08lx: %8d", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(payload)),
                bytes);
  return line;
}

TEST(ProcessBufferHeap, DumpListsTheBlocksInUseWithAddressAndPayloadSize) {
  OnFreshThread([] {
    orvane::test::LogCapture log;
    ASSERT_EQ(orvane::core::initProcessBufferHeap(256), 0);
    void* a = orvane::core::allocProcessBuffer(10);  // 5 words: 12 payload bytes
    void* b = orvane::core::allocProcessBuffer(4);
    void* c = orvane::core::allocProcessBuffer(0);
    // C lies above B, so B stays in the region as a free block, and the dump has to pass over it.
    orvane::core::releaseProcessBuffer(b);
    // Without a logger the dump still returns the number of blocks in use and writes no lines.
    EXPECT_EQ(orvane::core::dumpProcessBuffers(nullptr, orvane::ELL_INFORMATION), 2);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(orvane::core::dumpProcessBuffers(log.recorder(), orvane::ELL_WARNING), 2);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    // A is listed with 12 bytes although 10 were asked for, because payloads are rounded up to
    // whole words.
    EXPECT_EQ(lines[0].text, DumpLine(a, 12));
    EXPECT_EQ(lines[1].text, DumpLine(c, 0));
    EXPECT_EQ(lines[0].level, orvane::ELL_WARNING);
    orvane::core::releaseProcessBuffer(c);
    orvane::core::releaseProcessBuffer(a);
  });
}

TEST(ProcessBufferHeap, AThreadEndingWithABlockInUseLogsItAndFreesTheRegion) {
  orvane::test::LogCapture log;
  // The address is kept only to build the expected line. The region is gone once the thread has
  // ended, so it must not be read through.
  void* kept = nullptr;
  OnFreshThread([&kept] {
    ASSERT_EQ(orvane::core::initProcessBufferHeap(1024), 0);
    kept = orvane::core::allocProcessBuffer(16);
  });
  EXPECT_EQ(log.count("Destroying process buffer heap with allocated blocks:", orvane::ELL_ERROR), 1);
  EXPECT_EQ(log.count(DumpLine(kept, 16), orvane::ELL_ERROR), 1);

  // The counterpart: a thread that gives its block back ends without a line. The log is cleared
  // first so that the earlier lines do not count.
  log.clear();
  OnFreshThread([] {
    ASSERT_EQ(orvane::core::initProcessBufferHeap(1024), 0);
    orvane::core::releaseProcessBuffer(orvane::core::allocProcessBuffer(16));
  });
  EXPECT_TRUE(log.lines().empty());
}

TEST(ProcessBufferHeap, EngineStartGivesTheThread64KiBAndEngineEndFreesItWhateverIsInUse) {
  OnFreshThread([] {
    orvane::test::LogCapture log;
    orvane::core::initDefaultProcessBufferHeap();
    EXPECT_EQ(orvane::core::getProcessBufferFreeSize(), 0x10000u - 8u);
    void* block = orvane::core::allocProcessBuffer(40);
    // The region is freed although the block is in use. From here on the pointer only serves to
    // format its address.
    orvane::core::freeProcessBufferHeapAtExit();
    EXPECT_EQ(orvane::core::getProcessBufferHeap().getBegin(), nullptr);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Freeing process buffer heap would fail due to the following allocated blocks:");
    EXPECT_EQ(lines[1].text, DumpLine(block, 40));
    EXPECT_EQ(lines[2].text, "Freeing anyways (at Orvane exit)");
    for (const auto& line : lines) EXPECT_EQ(line.level, orvane::ELL_ERROR);
  });
}

TEST(ProcessBufferHeap, HoldersGiveTheirBlocksBack) {
  OnFreshThread([] {
    ASSERT_EQ(orvane::core::initProcessBufferHeap(256), 0);
    {
      // 20 bytes are 5 words, and with header and trailer 7.
      orvane::core::SProcessBufferPtr bytes(20);
      EXPECT_NE(bytes.get(), nullptr);
      EXPECT_EQ(TopWords(), 7);
      orvane::core::SProcessBufferArrayPtr words(3);  // 12 bytes
      EXPECT_EQ(TopWords(), 12);
      words[2] = 7;
      // A reset to 0 releases the block and leaves the holder null. It does not allocate an empty
      // block, which would still take 2 words.
      words.reset(0);
      EXPECT_EQ(words.get(), nullptr);
      EXPECT_EQ(TopWords(), 7);
      bytes.reset(0);
      EXPECT_EQ(bytes.get(), nullptr);
      EXPECT_EQ(TopWords(), 0);
      // The holder gets a block again so that its destructor has something to release at the end
      // of the scope.
      bytes.reset(4);
    }
    EXPECT_EQ(TopWords(), 0);
  });
}

}  // namespace
