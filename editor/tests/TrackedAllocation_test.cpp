// The editor's allocation entry points: every form of global new and delete,
// the labelled forms and the engine, framework and sound-engine hooks end in
// one heap, whose live blocks are counted.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Memory/Memory.h"
#include "platform/alloc.h"
#include "sanitizers.h"
#include "tbx/core/alloc.h"

namespace {

// Reads the count afresh on each call. The test runner holds blocks of its own, so the tests
// compare with a count taken at their start and never expect zero.
size_t LiveBlocks() { return platform::alloc::GetStats().liveBlocks; }

// Lets a block escape, so the compiler cannot elide a new and delete pair.
template <typename T>
T* Keep(T* block) {
  // Emits no instruction. Naming the pointer as an input makes its value needed, and the memory
  // clobber makes the compiler assume the block is read and written here.
  asm volatile("" : : "g"(block) : "memory");
  return block;
}

// The 40 bytes are padded to 256, since a type's size is a multiple of its alignment. That
// alignment is beyond what plain new promises, so new and delete pick their std::align_val_t
// forms.
struct alignas(256) OverAligned {
  char bytes[40];
};

}  // namespace

TEST(TrackedAllocation, RequestsDifferingOnlyInLabelsBehaveTheSame) {
  const struct {
    unsigned int hint;
    unsigned int flags;
    const char* tag;
    int line;
  } requests[] = {
      {0, 0, "new", 0}, {0x400, 0, "Orvane", 0}, {0x3000, 0, "Orvane", 0},
      {0, 0, "TBX", 0}, {0, 7, nullptr, 0},      {0, 0, ".\\MainWindow\\TerrainWindow.cpp", 812},
  };
  const size_t before = LiveBlocks();
  // One slot for each request. All blocks stay live until the loop below, so the count climbs from
  // before + 1 to before + 6. A failed ASSERT returns early, so unfilled slots are never freed.
  void* blocks[std::size(requests)];
  size_t count = 0;
  for (const auto& r : requests) {
    void* block = AllocateMemory(100, r.hint, r.flags, r.tag, r.line);
    ASSERT_NE(block, nullptr) << r.tag;
    std::memset(block, 0xAB, 100);  // the whole size is usable
    blocks[count++] = block;
    EXPECT_EQ(LiveBlocks(), before + count);
  }
  for (void* block : blocks) FreeMemory(block);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST(TrackedAllocation, LiveBytesCoverTheRequestsAndReturnOnFree) {
  const platform::alloc::Stats before = platform::alloc::GetStats();
  void* block = AllocateMemory(1000, 0, 0, "new", 0);
  ASSERT_NE(block, nullptr);
  // At least, not exactly: the heap may count more than the 1000 bytes asked for. After the free
  // the figure must match exactly.
  EXPECT_GE(platform::alloc::GetStats().liveBytes, before.liveBytes + 1000);
  FreeMemory(block);
  EXPECT_EQ(platform::alloc::GetStats().liveBytes, before.liveBytes);
}

TEST(TrackedAllocation, ZeroSizedRequestsGiveDistinctBlocks) {
  void* a = AllocateMemory(0, 0, 0, "new", 0);
  // Made while the first block is still live; had that one been freed, the heap could rightly hand
  // out the same address again.
  void* b = AllocateMemory(0, 0, 0, "new", 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  FreeMemory(a);
  FreeMemory(b);
}

TEST(TrackedAllocation, GlobalNewAndDeleteFormsGoThroughTheHeap) {
  const size_t before = LiveBlocks();

  // Each block is freed before the next form is tried, so before + 1 stays the right figure
  // throughout, and one leak would upset every later check.
  int* one = Keep(new int(5));
  EXPECT_EQ(LiveBlocks(), before + 1);
  delete one;
  EXPECT_EQ(LiveBlocks(), before);

  int* many = Keep(new int[16]);
  EXPECT_EQ(LiveBlocks(), before + 1);
  delete[] many;

  // int has no destructor to run, so calling operator delete directly is enough to end this block.
  int* quiet = Keep(new (std::nothrow) int(1));
  ASSERT_NE(quiet, nullptr);
  EXPECT_EQ(LiveBlocks(), before + 1);
  ::operator delete(quiet, std::nothrow);

  void* sized = Keep(::operator new(48));
  EXPECT_EQ(LiveBlocks(), before + 1);
  ::operator delete (sized, size_t{48});

  void* sizedArray = Keep(::operator new[](48));
  ::operator delete[](sizedArray, size_t{48});

  int* labelled = Keep(EDITOR_NEW int(3));
  EXPECT_EQ(LiveBlocks(), before + 1);
  delete labelled;

  int* labelledArray = Keep(EDITOR_NEW int[8]);
  EXPECT_EQ(LiveBlocks(), before + 1);
  delete[] labelledArray;

  // Standard containers take their nodes from the same heap.
  {
    // One buffer holds all 100 values, hence one block. The inner scope destroys the vector before
    // the last count.
    std::vector<int> values(100);
    Keep(values.data());
    EXPECT_EQ(LiveBlocks(), before + 1);
  }
  EXPECT_EQ(LiveBlocks(), before);
}

TEST(TrackedAllocation, AlignedNewHonoursTheAlignment) {
  const size_t before = LiveBlocks();
  for (int i = 0; i < 8; ++i) {
    auto* object = Keep(new OverAligned());
    // Zero only for a multiple of 256: 0x1300 passes, while 0x1340 leaves 64.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 256, 0u);
    EXPECT_EQ(LiveBlocks(), before + 1);
    delete object;

    auto* array = Keep(new OverAligned[3]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array) % 256, 0u);
    delete[] array;

    // nothrow changes only how failure is reported, so the ordinary delete takes the block back.
    auto* quiet = Keep(new (std::nothrow) OverAligned());
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(quiet) % 256, 0u);
    delete quiet;
  }
  // Alignments below, above and far above the 10 bytes asked for. Every address divides by 1, so
  // that case checks only that the request works.
  for (size_t alignment : {size_t{1}, size_t{64}, size_t{4096}}) {
    void* block = Keep(::operator new(10, std::align_val_t(alignment)));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << alignment;
    ::operator delete (block, size_t{10}, std::align_val_t(alignment));
  }
  EXPECT_EQ(LiveBlocks(), before);
}

TEST(TrackedAllocation, AnyFreeEntryPointReleasesAnyBlock) {
  const size_t before = LiveBlocks();

  ::operator delete(TbxAllocEx(2048, 3));
  TbxFree(::operator new(16));
  FreeMemory(OrvaneAlloc(64, 0x1000));
  BrumFree(BrumAlloc(32, 0, "BrumMemory.h", "brum::Allocator<Node>::allocate", 41));
  ::operator delete[](AllocateMemory(8, 0, 0, "new[]", 0));
  FreeMemory(TbxAlloc(2048));
  FreeMemory(tbx::Alloc(24));
  // Nothing tells this call about the alignment of 128; it has only the pointer to find the block
  // by.
  tbx::Free(::operator new(10, std::align_val_t(128)));

  EXPECT_EQ(LiveBlocks(), before);
}

TEST(TrackedAllocation, NullIsIgnoredByEveryFreeForm) {
  const size_t before = LiveBlocks();
  FreeMemory(nullptr);
  TbxFree(nullptr);
  BrumFree(nullptr);
  ::operator delete(nullptr);
  ::operator delete[](nullptr);
  ::operator delete (nullptr, size_t{4});
  ::operator delete(nullptr, std::nothrow);
  ::operator delete(nullptr, std::align_val_t(64));
  ::operator delete(nullptr, "file.cpp", 1);
  ::operator delete[](nullptr, "file.cpp", 1);
  // A delete expression on null may skip the operator altogether, which is why the forms above are
  // called by name.
  delete static_cast<int*>(nullptr);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST(TrackedAllocation, LabelledDeleteRunsWhenAConstructorThrows) {
  struct Throws {
    Throws() { throw 42; }
  };
  const size_t before = LiveBlocks();
  // When a constructor throws, the language frees the memory with the delete whose extra
  // parameters match those of the new. Without a match the block would stay live and the count
  // below would be one too high.
  EXPECT_THROW(EDITOR_NEW Throws(), int);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST(TrackedAllocation, ExhaustionAsksTheNewHandlerThenThrowsOrGivesNull) {
  if (lanthorn::test::kAddressSanitizer || lanthorn::test::kThreadSanitizer)
    GTEST_SKIP() << "a sanitizer's heap ends the process on a request larger than it can ever give";
  // More than any heap can give.
  const size_t impossible = SIZE_MAX / 2;
  // Static, so the handler can reach it without a capture and still convert to a plain function
  // pointer. It outlives the test body, hence the reset.
  static int handlerCalls;
  handlerCalls = 0;
  // operator new calls the handler and tries again for as long as one is set. This one removes
  // itself, so the second failure throws and the count stops at 1; otherwise the loop would never
  // end.
  std::set_new_handler([] {
    ++handlerCalls;
    std::set_new_handler(nullptr);
  });
  // The blocks escape: an allocation whose result is unused may be removed
  // by the optimiser, and then nothing throws.
  EXPECT_THROW(Keep(::operator new(impossible)), std::bad_alloc);
  EXPECT_EQ(handlerCalls, 1);
  EXPECT_THROW(Keep(::operator new[](impossible, std::align_val_t(64))), std::bad_alloc);
  EXPECT_EQ(::operator new(impossible, std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](impossible, std::align_val_t(64), std::nothrow), nullptr);
  EXPECT_EQ(AllocateMemory(impossible, 0, 0, "new", 0), nullptr);
}

TEST(TrackedAllocation, ThreadsAllocateAndFreeConcurrently) {
  const size_t before = LiveBlocks();
  {
    // The scope ends before the last count, so the vector's own buffer is gone by then.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([] {
        std::vector<int*> blocks;
        for (int round = 0; round < 20; ++round) {
          // Each thread holds 100 blocks at once and makes 2000 in all. The clear below matters:
          // the next round would otherwise delete the old pointers again.
          for (int i = 0; i < 100; ++i) blocks.push_back(Keep(new int(i)));
          for (int* block : blocks) delete block;
          blocks.clear();
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(LiveBlocks(), before);
}

TEST(TrackedAllocation, BlocksFreedOnAnotherThreadLeaveTheCountsRight) {
  std::vector<void*> blocks;
  // Reserved before the counts are taken, so the pushes never make the vector allocate and exactly
  // 100 blocks are added.
  blocks.reserve(100);
  const platform::alloc::Stats before = platform::alloc::GetStats();
  std::thread producer([&blocks] {
    for (int i = 0; i < 100; ++i) blocks.push_back(platform::alloc::Allocate(64));
  });
  // Joining orders the producer's writes before the reads that follow, so the vector needs no
  // lock.
  producer.join();
  EXPECT_EQ(LiveBlocks(), before.liveBlocks + 100);
  std::thread consumer([&blocks] {
    for (void* block : blocks) platform::alloc::Free(block);
  });
  consumer.join();
  EXPECT_EQ(LiveBlocks(), before.liveBlocks);
  EXPECT_EQ(platform::alloc::GetStats().liveBytes, before.liveBytes);
}
