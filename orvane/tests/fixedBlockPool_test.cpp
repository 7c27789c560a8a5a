// The fixed-block pool: the search for the first clear bit of its bitmap,
// and the release of a block from its block list.
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/scene/CFixedBlockPool.h"

namespace orvane::test {
namespace {

using scene::CFixedBlockPool;
using scene::CFixedBlockPoolPtr;
constexpr u16 NONE = 0xFFFF;

TEST(FixedBlockPool, FindFirstClearSearchesTheRange) {
  struct Case {
    const char* name;
    std::vector<u32> words;
    u32 from, to, expected;
  };
  const std::vector<u32> first40 = {0xFFFFFFFFu, 0x000000FFu};
  // Bits 8 to 15 clear in the first word; the second word full.
  const std::vector<u32> gap = {0xFFFF00FFu, 0xFFFFFFFFu};
  const Case cases[] = {
      {"first 40 set, whole bitmap", first40, 0, 0xFFFFFFFFu, 40},
      {"first 40 set, below 40", first40, 0, 40, 0xFFFFFFFFu},
      {"first 40 set, from 41", first40, 41, 64, 41},
      {"first 40 set, end lowered to 64 bits", first40, 63, 1000, 63},
      {"full", {0xFFFFFFFFu, 0xFFFFFFFFu}, 0, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"empty", {0u, 0u}, 0, 0xFFFFFFFFu, 0},
      {"inside one word, before the gap", gap, 3, 8, 0xFFFFFFFFu},
      {"inside one word, reaching the gap", gap, 3, 9, 8},
      {"inside one word, within the gap", gap, 10, 12, 10},
      {"inside one word, after the gap", gap, 16, 30, 0xFFFFFFFFu},
      {"across words, only full bits", gap, 16, 64, 0xFFFFFFFFu},
      {"last bit of the second word", {0xFFFFFFFFu, 0x7FFFFFFFu}, 0, 0xFFFFFFFFu, 63},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFixedBlockPool::findFirstClear(c.words.data(), static_cast<u32>(c.words.size()), c.from, c.to),
              c.expected)
        << c.name;
}

TEST(FixedBlockPool, AnEmptyRangeIsReportedAndFindsNothing) {
  const std::vector<u32> words = {0u, 0u};
  for (const auto& [from, to] : {std::pair<u32, u32>{5, 5}, {9, 3}, {64, 0xFFFFFFFFu}}) {
    AssertCapture asserts;
    EXPECT_EQ(CFixedBlockPool::findFirstClear(words.data(), 2, from, to), 0xFFFFFFFFu) << from << ", " << to;
    EXPECT_EQ(asserts.reports().size(), 1u) << from << ", " << to;
  }
}

// A pool of `count` blocks of 64 bytes with one list holding `inList` blocks
// of 12-byte elements aligned to 4, allocated in order.
struct SPoolWithList {
  SPoolWithList(u32 count, u32 inList) : Pool(new CFixedBlockPool(64, count)) {
    List = Pool->addBlockList();
    for (u32 i = 0; i < inList; ++i) Data.push_back(Pool->allocateBlock(12, 4, Pool->getBlockList(List)));
  }
  CFixedBlockPool::SBlockList& list() { return Pool->getBlockList(List); }
  CFixedBlockPool::SBlockHeader header(u32 index) const { return Pool->getBlockHeader(index); }

  CFixedBlockPoolPtr Pool;
  u32 List;
  std::vector<void*> Data;
};

TEST(FixedBlockPool, AllocatedBlocksAreAppendedToTheirList) {
  SPoolWithList p(40, 3);
  for (void* data : p.Data) ASSERT_NE(data, nullptr);
  EXPECT_EQ(p.list().First, 0);
  EXPECT_EQ(p.list().Last, 2);
  EXPECT_EQ(p.list().ElementSize, 12);
  EXPECT_EQ(p.list().Alignment, 4);
  EXPECT_EQ(p.header(0).Next, 1);
  EXPECT_EQ(p.header(1).Previous, 0);
  EXPECT_EQ(p.header(1).Next, 2);
  EXPECT_EQ(p.header(2).Next, NONE);
  // Data right after the 8-byte header (the storage is aligned to 4):
  // (64 - 8) / 12 elements.
  EXPECT_EQ(p.Data[1], p.Pool->getBlock(1) + 8);
  EXPECT_EQ(p.header(1).Capacity, 4);
  EXPECT_TRUE(p.Pool->isBlockUsed(2));
  EXPECT_FALSE(p.Pool->isBlockUsed(3));
}

TEST(FixedBlockPool, AFullPoolAllocatesNothingPastItsBlocks) {
  // 40 blocks: the bitmap's second word has 24 bits that are no blocks.
  SPoolWithList p(40, 40);
  EXPECT_EQ(p.Pool->allocateBlock(12, 4, p.list()), nullptr);
  EXPECT_EQ(p.list().Last, 39);
}

TEST(FixedBlockPool, ReleasingABlockUnlinksItFromItsList) {
  struct Case {
    const char* name;
    u32 inList;
    u32 released;
    u16 first, last;
    // Expected links of the blocks left, as {block, previous, next}.
    std::vector<std::vector<u16>> links;
  };
  const Case cases[] = {
      {"the only block", 1, 0, NONE, NONE, {}},
      {"the middle of three", 3, 1, 0, 2, {{0, NONE, 2}, {2, 0, NONE}}},
      {"the last of two", 2, 1, 0, 0, {{0, NONE, NONE}}},
      {"the first of two", 2, 0, 1, 1, {{1, NONE, NONE}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SPoolWithList p(8, c.inList);
    // Any address inside the block names it.
    p.Pool->releaseBlock(static_cast<u8*>(p.Data[c.released]) + 5, p.list());
    EXPECT_EQ(p.list().First, c.first);
    EXPECT_EQ(p.list().Last, c.last);
    for (const std::vector<u16>& link : c.links) {
      EXPECT_EQ(p.header(link[0]).Previous, link[1]) << "block " << link[0];
      EXPECT_EQ(p.header(link[0]).Next, link[2]) << "block " << link[0];
    }
    const CFixedBlockPool::SBlockHeader freed = p.header(c.released);
    EXPECT_EQ(freed.Live, 0);
    EXPECT_EQ(freed.Capacity, 0);
    EXPECT_EQ(freed.Next, NONE);
    EXPECT_EQ(freed.Previous, NONE);
    EXPECT_FALSE(p.Pool->isBlockUsed(c.released));
  }
}

TEST(FixedBlockPool, AReleasedBlockIsFoundAgainAndItsDataIsKept) {
  SPoolWithList p(3, 3);
  EXPECT_EQ(p.Pool->findFirstClear(0, 0xFFFFFFFFu), 3u) << "the bits past the blocks are clear";
  static_cast<u8*>(p.Data[1])[0] = 0xAB;
  p.Pool->releaseBlock(p.Data[1], p.List);
  EXPECT_EQ(p.Pool->findFirstClear(0, 0xFFFFFFFFu), 1u);
  EXPECT_EQ(static_cast<u8*>(p.Data[1])[0], 0xAB) << "element data is not touched";
  EXPECT_EQ(p.Pool->allocateBlock(p.List), p.Data[1]);
  EXPECT_EQ(p.list().Last, 1);
  EXPECT_EQ(p.header(2).Next, 1);
}

TEST(FixedBlockPool, AddressesOutsideThePoolAndUnknownListsChangeNothing) {
  SPoolWithList p(40, 2);
  const u8* storage = p.Pool->getBlock(0);
  u8 elsewhere[64] = {};
  const void* addresses[] = {storage - 1, storage + 64 * 40, storage + 64 * 63, elsewhere, nullptr};
  for (const void* address : addresses) {
    AssertCapture asserts;
    const std::vector<u32> bitmap = p.Pool->getUsedBitmap();
    p.Pool->releaseBlock(address, p.list());
    EXPECT_EQ(asserts.reports().size(), 1u);
    EXPECT_EQ(p.Pool->getUsedBitmap(), bitmap);
    EXPECT_EQ(p.list().First, 0);
    EXPECT_EQ(p.list().Last, 1);
    EXPECT_EQ(p.header(1).Previous, 0);
  }
  AssertCapture asserts;
  p.Pool->releaseBlock(p.Data[0], 1u);
  EXPECT_EQ(asserts.reports().size(), 1u);
  EXPECT_TRUE(p.Pool->isBlockUsed(0));
}

TEST(FixedBlockPool, ACountOf65535IsRefused) {
  AssertCapture asserts;
  const CFixedBlockPoolPtr pool(new CFixedBlockPool(16, 65535));
  EXPECT_EQ(asserts.reports().size(), 1u);
  EXPECT_EQ(pool->getBlockCount(), 0u);
  const u32 list = pool->addBlockList();
  EXPECT_EQ(pool->allocateBlock(list), nullptr);
}

}  // namespace
}  // namespace orvane::test
