// The ephemeral allocator: spacing and alignment of allocations, the largest
// request, blocks going back to the pool and coming out again, and frees from
// other threads while owners carve.
#include "tbx/mem/ephemeralAlloc.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "functionThread.h"
#include "recordingLogOutput.h"
#include "tbx/core/thread.h"

namespace {

using tbx::kEphemeralAlignment;
using tbx::kEphemeralMaxRequest;
using tbx::MemoryBlock;

// Reads the block pointer stored just before the allocation. p must be non-null and come from
// EphemeralAlloc. EphemeralFree clears that pointer, so take the block before freeing.
MemoryBlock* BlockOf(const void* p) {
  return *reinterpret_cast<MemoryBlock* const*>(static_cast<const unsigned char*>(p) -
                                                tbx::kEphemeralHeaderSize);
}

// As integers, addresses can be tested for alignment and subtracted even when they lie in
// different allocations.
uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Fills the rest of the calling thread's block, or a whole new one, so that
// the next allocation starts a fresh block.
void StartFreshBlock() { tbx::EphemeralFree(tbx::EphemeralAlloc(kEphemeralMaxRequest)); }

// Its exit processing frees the allocator state among its thread-local values.
using AllocatingThread = tbx_test::FunctionThread;

}  // namespace

TEST(EphemeralAlloc, BlockKeepsThePartsSizeAndLeavesRoomForHeaders) {
  EXPECT_EQ(tbx::GetMemoryBlockPool().GetBlockSize(), 4096u);
  EXPECT_EQ(kEphemeralAlignment, 16u);
  // The block's own 24 bytes and one 8-byte allocation header leave 4064 bytes for a single
  // request.
  EXPECT_EQ(kEphemeralMaxRequest, 4096u - 24u - 8u);
}

TEST(EphemeralAlloc, ConsecutiveAllocationsAreHeaderPlusSizeRoundedToSixteenApart) {
  struct Case {
    size_t size;
    uintptr_t distance;
  };
  // Each distance is the 8-byte header plus the size, rounded up to 16. Size 8 gives 16 and stays
  // at 16, while 9 gives 17 and moves to 32; 100 gives 108, then 112.
  const Case cases[] = {{0, 16}, {1, 16}, {8, 16}, {9, 32}, {24, 32}, {25, 48}, {100, 112}};
  for (const Case& c : cases) {
    // Without a fresh block, the second allocation could land in another block and the distance
    // would mean nothing.
    StartFreshBlock();
    void* first = tbx::EphemeralAlloc(c.size);
    void* second = tbx::EphemeralAlloc(c.size);
    EXPECT_EQ(Address(second) - Address(first), c.distance) << "size " << c.size;
    EXPECT_EQ(BlockOf(first), BlockOf(second));
    tbx::EphemeralFree(first);
    tbx::EphemeralFree(second);
  }
}

TEST(EphemeralAlloc, EveryAllocationAndEveryBlockIsSixteenByteAligned) {
  std::vector<void*> live;
  for (size_t i = 0; i < 2000; ++i) {
    // 37 and 301 share no factor, so the first 301 rounds go through every size from 0 to 300.
    // Keeping the allocations live forces the test across many blocks.
    void* p = tbx::EphemeralAlloc((i * 37) % 301);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Address(p) % kEphemeralAlignment, 0u);
    EXPECT_EQ(Address(BlockOf(p)) % kEphemeralAlignment, 0u);
    live.push_back(p);
  }
  for (void* p : live) tbx::EphemeralFree(p);
}

TEST(EphemeralAlloc, LargestRequestFitsAFreshBlockAndOneByteMoreIsReported) {
  tbx_test::LogCapture log;
  void* largest = tbx::EphemeralAlloc(kEphemeralMaxRequest);
  ASSERT_NE(largest, nullptr);
  std::memset(largest, 0xAB, kEphemeralMaxRequest);
  // The data starts 32 bytes into the block, and 32 + 4064 is 4096, so the request ends exactly at
  // the block's end.
  EXPECT_EQ(Address(largest) + kEphemeralMaxRequest, Address(BlockOf(largest)) + 4096);
  EXPECT_FALSE(log.AssertLogged("Add support for allocation with size higher than the block size"));

  EXPECT_EQ(tbx::EphemeralAlloc(kEphemeralMaxRequest + 1), nullptr);
  EXPECT_TRUE(log.AssertLogged("Add support for allocation with size higher than the block size"));
  // Adding the 8-byte header to SIZE_MAX would wrap to 7, so this catches a size check that is
  // made only after the addition.
  EXPECT_EQ(tbx::EphemeralAlloc(SIZE_MAX), nullptr);
  tbx::EphemeralFree(largest);
}

TEST(EphemeralAlloc, BlockFreedElsewhereAfterItsOwnerMovedOnIsReusedFromThePool) {
  // Emptying the pool first lets the later checks use exact counts.
  tbx::EphemeralReleaseIdleBlocks();
  ASSERT_EQ(tbx::GetMemoryBlockPool().GetFreeCount(), 0);

  StartFreshBlock();
  std::vector<void*> inFirstBlock;
  inFirstBlock.push_back(tbx::EphemeralAlloc(64));
  MemoryBlock* first = BlockOf(inFirstBlock[0]);
  void* inNextBlock = nullptr;
  while (!inNextBlock) {
    void* p = tbx::EphemeralAlloc(64);
    if (BlockOf(p) == first)
      inFirstBlock.push_back(p);
    else
      inNextBlock = p;
  }
  // Moving to the next block gave up the thread's own reference, leaving one for each live
  // allocation.
  EXPECT_EQ(first->GetReferenceCount(), static_cast<int32_t>(inFirstBlock.size()));

  // The last of these frees drops the count to zero, so the block enters the pool from a thread
  // that never carved it.
  std::thread other([&] {
    for (void* p : inFirstBlock) tbx::EphemeralFree(p);
  });
  other.join();
  EXPECT_EQ(tbx::GetMemoryBlockPool().GetFreeCount(), 1);

  // Moving on from the current block takes the idle one instead of a new one.
  void* reused = tbx::EphemeralAlloc(kEphemeralMaxRequest);
  // inNextBlock is still live, so the block being left cannot go back to the pool and be handed
  // out here instead.
  EXPECT_EQ(BlockOf(reused), first);
  EXPECT_EQ(tbx::GetMemoryBlockPool().GetFreeCount(), 0);
  tbx::EphemeralFree(reused);
  tbx::EphemeralFree(inNextBlock);
}

TEST(EphemeralAlloc, BlockStaysWithItsThreadWhileItIsStillCarved) {
  StartFreshBlock();
  void* a = tbx::EphemeralAlloc(8);
  void* b = tbx::EphemeralAlloc(8);
  MemoryBlock* block = BlockOf(b);
  // Earlier tests may have left idle blocks in the shared pool, so the count is compared with this
  // starting value.
  const int32_t idle = tbx::GetMemoryBlockPool().GetFreeCount();
  tbx::EphemeralFree(a);
  tbx::EphemeralFree(b);
  EXPECT_EQ(BlockOf(b), nullptr);  // a freed allocation's header is cleared
  EXPECT_EQ(tbx::GetMemoryBlockPool().GetFreeCount(), idle);
  EXPECT_EQ(block->GetReferenceCount(), 1);  // the thread's own
  void* c = tbx::EphemeralAlloc(8);
  // Freeing does not move the carving position back. The new allocation follows b by 8 header
  // bytes plus 8 data bytes, although both earlier ones are free.
  EXPECT_EQ(Address(c), Address(b) + 16);
  tbx::EphemeralFree(c);
}

TEST(EphemeralAlloc, EndingThreadGivesItsBlockBackOnceItsAllocationsAreFreed) {
  tbx::EphemeralReleaseIdleBlocks();
  void* survivor = nullptr;
  {
    AllocatingThread thread([&] {
      // This allocation is already freed when the thread ends, so only the survivor and the thread
      // itself hold the block.
      tbx::EphemeralFree(tbx::EphemeralAlloc(100));
      survivor = tbx::EphemeralAlloc(100);
    });
    thread.Start(0);
    thread.Join();
  }
  // The survivor still holds the block after its thread ended.
  EXPECT_EQ(tbx::GetMemoryBlockPool().GetFreeCount(), 0);
  // With the thread's reference gone at its exit, this free releases the last one and the block
  // becomes idle.
  tbx::EphemeralFree(survivor);
  EXPECT_EQ(tbx::GetMemoryBlockPool().GetFreeCount(), 1);
}

TEST(EphemeralAlloc, ReserveAddsBlocksAndReleaseIdleBlocksEmptiesThePool) {
  tbx::EphemeralReleaseIdleBlocks();
  tbx::EphemeralReserve(3 * 4096);
  EXPECT_EQ(tbx::GetMemoryBlockPool().GetFreeCount(), 3);
  // A single byte still costs a whole block, and the reservation adds to the idle blocks already
  // there: 3 + 1 is 4.
  tbx::EphemeralReserve(1);
  EXPECT_EQ(tbx::GetMemoryBlockPool().GetFreeCount(), 4);
  tbx::EphemeralReleaseIdleBlocks();
  EXPECT_EQ(tbx::GetMemoryBlockPool().GetFreeCount(), 0);
}

TEST(EphemeralAlloc, FreeingNullDoesNothing) {
  const int32_t idle = tbx::GetMemoryBlockPool().GetFreeCount();
  tbx::EphemeralFree(nullptr);
  EXPECT_EQ(tbx::GetMemoryBlockPool().GetFreeCount(), idle);
}

// Producers carve and fill allocations, consumers check and free them: any
// overlap of two live allocations, or a block recycled too early, shows up as
// a damaged fill.
TEST(EphemeralAlloc, AllocationsFreedOnOtherThreadsWhileOwnersCarveStayIntact) {
  constexpr int kProducers = 4;
  constexpr int kConsumers = 2;
  constexpr int kPerProducer = 4000;
  struct Item {
    unsigned char* data;
    size_t size;
    unsigned char fill;
  };
  std::mutex mutex;
  std::deque<Item> queue;
  // Starting at the full number keeps consumers, which run before any producer is started, from
  // taking an empty queue for the end of the work.
  std::atomic<int> producersLeft{kProducers};
  std::atomic<int> damaged{0};
  std::atomic<int> freed{0};

  std::vector<std::unique_ptr<AllocatingThread>> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.push_back(std::make_unique<AllocatingThread>([&, p] {
      for (int i = 0; i < kPerProducer; ++i) {
        // Sizes run from 1 to 200, so there is always a byte to check. For i = 10 and p = 1 the
        // size is 1 + 137, or 138.
        const size_t size = 1 + (i * 13 + p * 7) % 200;
        auto* data = static_cast<unsigned char*>(tbx::EphemeralAlloc(size));
        // The value wraps at 256: i = 10 and p = 1 give 311, stored as 55. Successive allocations
        // of one producer differ by 31, so neighbours never share a fill.
        const auto fill = static_cast<unsigned char>(i * 31 + p);
        std::memset(data, fill, size);
        // The fill is written before the lock is taken, so producers carve in parallel. Passing
        // the item through the mutex makes the filled bytes visible to the consumer.
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back({data, size, fill});
      }
      // Counted down only after the last push, so zero means that nothing more will be queued.
      producersLeft.fetch_sub(1);
    }));
  }
  std::vector<std::thread> consumers;
  for (int c = 0; c < kConsumers; ++c) {
    consumers.emplace_back([&] {
      for (;;) {
        // Null data after the locked section means the queue was empty.
        Item item{};
        {
          std::lock_guard<std::mutex> lock(mutex);
          if (!queue.empty()) {
            item = queue.front();
            queue.pop_front();
          }
        }
        if (!item.data) {
          if (producersLeft.load() == 0) {
            std::lock_guard<std::mutex> lock(mutex);
            // A second look is needed: the last producer may have pushed and counted down between
            // the first look and the load of producersLeft. Returning without it could strand
            // items.
            if (queue.empty()) return;
          }
          std::this_thread::yield();
          continue;
        }
        for (size_t i = 0; i < item.size; ++i)
          if (item.data[i] != item.fill) {
            damaged.fetch_add(1);
            break;
          }
        // The check must come first, because once freed the block may be recycled and overwritten
        // by another thread.
        tbx::EphemeralFree(item.data);
        freed.fetch_add(1);
      }
    });
  }
  for (auto& producer : producers) producer->Start(0);
  for (auto& producer : producers) producer->Join();
  for (std::thread& consumer : consumers) consumer.join();
  EXPECT_EQ(damaged.load(), 0);
  // All 4 * 4000 = 16000 allocations must arrive, which also shows that no consumer left early.
  EXPECT_EQ(freed.load(), kProducers * kPerProducer);
}

TEST(MemoryBlockPool, QueueCountIsDerivedThroughTheSquareRootAndStaysAPowerOfTwo) {
  EXPECT_EQ(tbx::MemoryBlockPool::kQueueCount, 16);
  // With a square root, 16 satisfies this, since its root is 4 and 1 << 4 is 16. A count of 64
  // would not: 1 << 8 is 256.
  EXPECT_EQ(tbx::MemoryBlockPool::kRequestedQueues, 1 << tbx::Sqrt(tbx::MemoryBlockPool::kRequestedQueues));
  // The capture has to exist before the pool so that a message logged during construction is seen.
  tbx_test::LogCapture capture;
  tbx::MemoryBlockPool pool;
  EXPECT_FALSE(capture.AssertLogged("Must be power of 2"));
}

TEST(MemoryBlockPool, QueuePopsNullWhenNewAndPushedBlocksInReverseOrder) {
  tbx::MemoryBlockPool::Queue queue;
  EXPECT_EQ(queue.mNextTicket.Load(), 0);
  EXPECT_EQ(queue.mNowServing.Load(), 0);
  EXPECT_EQ(queue.Pop(), nullptr);
  // One lock and unlock: both counters moved on together, so it is unlocked.
  EXPECT_EQ(queue.mNextTicket.Load(), 1);
  EXPECT_EQ(queue.mNowServing.Load(), 1);

  MemoryBlock* first = MemoryBlock::Create();
  MemoryBlock* second = MemoryBlock::Create();
  queue.Push(first);
  queue.Push(second);
  // The queue works as a stack, so the block pushed last comes out first.
  EXPECT_EQ(queue.Pop(), second);
  EXPECT_EQ(queue.Pop(), first);
  EXPECT_EQ(queue.Pop(), nullptr);
  // Both blocks were popped before this point, so the queue no longer refers to memory being
  // destroyed.
  MemoryBlock::Destroy(first);
  MemoryBlock::Destroy(second);
}

TEST(EphemeralAlloc, EachThreadKeepsOneAllocatorRecordOfItsOwn) {
  tbx::EphemeralAllocator* mine = tbx::GetEphemeralAllocator();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(tbx::GetEphemeralAllocator(), mine);
  tbx::EphemeralAllocator* theirs = nullptr;
  tbx::EphemeralAllocator* theirsAgain = nullptr;
  {
    AllocatingThread thread([&] {
      theirs = tbx::GetEphemeralAllocator();
      theirsAgain = tbx::GetEphemeralAllocator();
    });
    thread.Start(0);
    thread.Join();
  }
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(theirsAgain, theirs);
  // Only the addresses are compared, as the other record may be gone with its thread. This
  // thread's record existed throughout, so the two could not have shared an address.
  EXPECT_NE(theirs, mine);
}
