// The C heap behind the allocation entry points: every block its own,
// freed alone, with exact counts of live blocks and bytes, whatever its size
// and wherever the heap takes its memory from.
#include "platform/alloc.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "sanitizers.h"

namespace {

using platform::alloc::Allocate;
using platform::alloc::CHeapBlockSize;
using platform::alloc::Free;
using platform::alloc::GetStats;
using platform::alloc::Stats;

// A pool's chunk array of 1000 blocks of 144 bytes, the size a level object
// takes; the heap would map such a block on its own.
constexpr size_t kChunkArray = 144 * 1000;

void Fill(void* block, size_t size, unsigned char value) { std::memset(block, value, size); }

bool Holds(const void* block, size_t size, unsigned char value) {
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (size_t i = 0; i < size; ++i)
    if (bytes[i] != value) return false;
  return true;
}

TEST(HeapBlocks, EachSizeIsCountedExactlyAndFreedAlone) {
  const size_t sizes[] = {0, 1, 100, 4096, kChunkArray, 1u << 20, (2u << 20) - 64, 3u << 20, 40u << 20};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    const Stats before = GetStats();
    void* block = Allocate(size);
    ASSERT_NE(block, nullptr);
    const size_t usable = CHeapBlockSize(block);
    EXPECT_GE(usable, size);
    Fill(block, usable, 0x5a);
    EXPECT_EQ(GetStats().liveBlocks, before.liveBlocks + 1);
    EXPECT_EQ(GetStats().liveBytes, before.liveBytes + usable);
    Free(block);
    EXPECT_EQ(GetStats().liveBlocks, before.liveBlocks);
    EXPECT_EQ(GetStats().liveBytes, before.liveBytes);
  }
}

TEST(HeapBlocks, ChunkArraysFreedOneByOneLeaveTheOthersIntact) {
  const Stats before = GetStats();
  std::vector<void*> blocks;
  size_t bytes = 0;
  for (int i = 0; i < 200; ++i) {
    void* block = Allocate(kChunkArray);
    ASSERT_NE(block, nullptr);
    Fill(block, kChunkArray, static_cast<unsigned char>(i));
    bytes += CHeapBlockSize(block);
    blocks.push_back(block);
  }
  EXPECT_EQ(GetStats().liveBlocks, before.liveBlocks + blocks.size());
  EXPECT_EQ(GetStats().liveBytes, before.liveBytes + bytes);

  // Every other one back, then a small block and a new array in the holes.
  for (size_t i = 0; i < blocks.size(); i += 2) {
    bytes -= CHeapBlockSize(blocks[i]);
    Free(blocks[i]);
    blocks[i] = nullptr;
  }
  EXPECT_EQ(GetStats().liveBlocks, before.liveBlocks + blocks.size() / 2);
  EXPECT_EQ(GetStats().liveBytes, before.liveBytes + bytes);
  void* small = Allocate(48);
  void* again = Allocate(kChunkArray);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(again, nullptr);
  Fill(small, 48, 0xee);
  Fill(again, kChunkArray, 0xdd);
  for (size_t i = 1; i < blocks.size(); i += 2)
    EXPECT_TRUE(Holds(blocks[i], kChunkArray, static_cast<unsigned char>(i)));
  Free(small);
  Free(again);

  for (void* block : blocks) Free(block);
  EXPECT_EQ(GetStats().liveBlocks, before.liveBlocks);
  EXPECT_EQ(GetStats().liveBytes, before.liveBytes);
}

TEST(HeapBlocks, CountsStayExactAcrossThreads) {
  const Stats before = GetStats();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      std::vector<void*> blocks;
      for (int i = 0; i < 300; ++i) {
        const size_t size = (i % 3 == 0) ? kChunkArray : static_cast<size_t>(16 + 8 * i + t);
        void* block = Allocate(size);
        if (!block) continue;
        Fill(block, size, static_cast<unsigned char>(t));
        blocks.push_back(block);
      }
      for (void* block : blocks) Free(block);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(GetStats().liveBlocks, before.liveBlocks);
  EXPECT_EQ(GetStats().liveBytes, before.liveBytes);
}

// The kernel's mode of transparent large pages: "always", "madvise" or
// "never" (empty when it has none).
std::string LargePageMode() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(in, text);
  const size_t open = text.find('[');
  const size_t close = text.find(']', open);
  return open == std::string::npos || close == std::string::npos ? ""
                                                                 : text.substr(open + 1, close - open - 1);
}

// The flags ("VmFlags") of the mapping that holds the address.
std::string MappingFlags(const void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::ifstream in("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    uintptr_t start = 0, end = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> start >> dash >> end && dash == '-' && line.find(':') > line.find(' ')) {
      inside = start <= at && at < end;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line.substr(8);
  }
  return "";
}

TEST(HeapBlocks, ChunkArraysLieInARangeAdvisedForLargePages) {
  const std::string mode = LargePageMode();
  if (mode != "madvise" && mode != "always") GTEST_SKIP() << "no transparent large pages on request here";
  // A sanitizer's heap takes the place of the C heap's, with memory of its own.
  if (lanthorn::test::kAddressSanitizer || lanthorn::test::kThreadSanitizer)
    GTEST_SKIP() << "the sanitizer's heap replaces the C heap";
  const Stats before = GetStats();
  std::vector<void*> blocks;
  for (int i = 0; i < 160; ++i) blocks.push_back(Allocate(kChunkArray));
  for (void* block : blocks) ASSERT_NE(block, nullptr);
  // The main range is the one below the break; the last arrays lie in what
  // it grew by.
  const auto brk = reinterpret_cast<uintptr_t>(sbrk(0));
  const void* last = blocks.back();
  ASSERT_LT(reinterpret_cast<uintptr_t>(last), brk);
  EXPECT_NE(MappingFlags(last).find(" hg"), std::string::npos) << MappingFlags(last);
  for (void* block : blocks) Free(block);
  EXPECT_EQ(GetStats().liveBlocks, before.liveBlocks);
  EXPECT_EQ(GetStats().liveBytes, before.liveBytes);
}

}  // namespace
