// The fixed-block pool: the search for the first clear bit of its bitmap,
// block classes, taking blocks into a class's list and releasing them, the
// refusals, and what users attach to the pool.
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "logCapture.h"
#include "orvane/scene/CFixedBlockPool.h"

namespace orvane::test {
namespace {

using scene::CFixedBlockPool;
using scene::CFixedBlockPoolPtr;
// The link value that stands for "no block" in headers and in a class's head and tail.
constexpr u16 NONE = 0xFFFF;

// The search covers the bits from `from` up to but not including `to`, with `to` cut to the bits
// the words hold. It returns the bit's number, or 0xFFFFFFFF when all bits in the range are set.
TEST(FixedBlockPool, FindFirstClearSearchesTheRange) {
  struct Case {
    const char* name;
    std::vector<u32> words;
    u32 from, to, expected;
  };
  // 32 bits of the first word and the low 8 of the second are set, so the first clear bit is
  // number 40.
  const std::vector<u32> first40 = {0xFFFFFFFFu, 0x000000FFu};
  // Bits 8 to 15 clear in the first word; the second word full.
  const std::vector<u32> gap = {0xFFFF00FFu, 0xFFFFFFFFu};
  // The gap rows show that the end is exclusive: from 3 to 8 finds nothing, from 3 to 9 finds bit
  // 8. In the row ending at 1000 the two words lower the end to 64, so bit 63 is the last one
  // looked at. The last row has bit 31 of the second word clear: 32 + 31 = 63.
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
  // The third range is empty because its end is lowered to 64, the size of two words, and so meets
  // its start. All bits are clear here, so a search that ran anyway would find one.
  for (const auto& [from, to] : {std::pair<u32, u32>{5, 5}, {9, 3}, {64, 0xFFFFFFFFu}}) {
    AssertCapture asserts;
    EXPECT_EQ(CFixedBlockPool::findFirstClear(words.data(), 2, from, to), 0xFFFFFFFFu) << from << ", " << to;
    EXPECT_EQ(asserts.reports().size(), 1u) << from << ", " << to;
  }
}

// A pool of `count` blocks of 64 bytes with one class holding `inList`
// blocks of 12-byte elements aligned to 4, allocated in order.
struct SPoolWithList {
  // A fresh pool hands out blocks from number 0 upwards, so Data[i] is the data of block i. The
  // struct's class is the first one added and has index 0. Asking for more blocks than there are
  // stores null pointers.
  SPoolWithList(u32 count, u32 inList) : Pool(new CFixedBlockPool(64, count)) {
    List = Pool->addClass(12, 4);
    for (u32 i = 0; i < inList; ++i) Data.push_back(Pool->allocate(List));
  }
  const CFixedBlockPool::SBlockClass& list() const { return Pool->getClass(List); }
  // The header comes back by value: a copy kept from before a release does not change with the
  // block.
  CFixedBlockPool::SBlockHeader header(u32 index) const { return Pool->getBlockHeader(index); }

  CFixedBlockPoolPtr Pool;
  u32 List;
  std::vector<void*> Data;
};

TEST(FixedBlockPool, AllocatedBlocksAreAppendedToTheirList) {
  SPoolWithList p(40, 3);
  for (void* data : p.Data) ASSERT_NE(data, nullptr);
  EXPECT_EQ(p.list().head, 0);
  EXPECT_EQ(p.list().tail, 2);
  EXPECT_EQ(p.list().elementSize, 12);
  EXPECT_EQ(p.list().alignment, 4);
  EXPECT_EQ(p.header(0).Next, 1);
  EXPECT_EQ(p.header(1).Previous, 0);
  EXPECT_EQ(p.header(1).Next, 2);
  EXPECT_EQ(p.header(2).Next, NONE);
  // Data right after the 8-byte header (the storage is aligned to 4):
  // (64 - 8) / 12 elements.
  EXPECT_EQ(p.Data[1], p.Pool->getBlock(1) + 8);
  // 56 bytes behind the header hold four elements of 12; the 8 bytes left over stay unused.
  EXPECT_EQ(p.header(1).Capacity, 4);
  EXPECT_TRUE(p.Pool->isBlockUsed(2));
  EXPECT_FALSE(p.Pool->isBlockUsed(3));
}

TEST(FixedBlockPool, AFullPoolAllocatesNothingPastItsBlocks) {
  // 40 blocks: the bitmap's second word has 24 bits that are no blocks.
  SPoolWithList p(40, 40);
  // The bitmap still has bit 40 clear, but no block belongs to it. Taking the search result
  // without comparing it to the block count would hand out memory past the storage.
  EXPECT_EQ(p.Pool->allocate(p.List), nullptr);
  EXPECT_EQ(p.list().tail, 39);
}

TEST(FixedBlockPool, ReleasingABlockUnlinksItFromItsList) {
  struct Case {
    const char* name;
    u32 inList;
    // Released in this order; the last one's header is checked.
    std::vector<u32> released;
    u16 first, last;
    // Expected links of the blocks left, as {block, previous, next}.
    std::vector<std::vector<u16>> links;
  };
  // Unlinking joins the two neighbours. In "the middle of three" the list 0, 1, 2 loses block 1:
  // block 0 then has 2 as its next and block 2 has 0 as its previous. At an end, where there is
  // one neighbour, the class's head or tail moves instead; with none both become NONE.
  const Case cases[] = {
      {"the only block", 1, {0}, NONE, NONE, {}},
      {"the middle of three", 3, {1}, 0, 2, {{0, NONE, 2}, {2, 0, NONE}}},
      {"the last of two", 2, {1}, 0, 0, {{0, NONE, NONE}}},
      {"the first of two", 2, {0}, 1, 1, {{1, NONE, NONE}}},
      {"the middle, then the tail of three", 3, {1, 2}, 0, 0, {{0, NONE, NONE}}},
      {"the middle, the tail, then the head of three", 3, {1, 2, 0}, NONE, NONE, {}},
      {"the head of three", 3, {0}, 1, 2, {{1, NONE, 2}, {2, 1, NONE}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SPoolWithList p(8, c.inList);
    // A guard block of another class behind them: releasing a tail or a head
    // writes no header but its neighbours'.
    const u32 other = p.Pool->addClass(12, 4);
    ASSERT_NE(p.Pool->allocate(other), nullptr);
    const CFixedBlockPool::SBlockHeader guard = p.header(c.inList);
    // Any address inside the block names it.
    for (u32 released : c.released) p.Pool->release(static_cast<u8*>(p.Data[released]) + 5, p.List);
    EXPECT_EQ(p.list().head, c.first);
    EXPECT_EQ(p.list().tail, c.last);
    EXPECT_EQ(std::memcmp(&guard, p.Pool->getBlock(c.inList), sizeof guard), 0);
    for (const std::vector<u16>& link : c.links) {
      EXPECT_EQ(p.header(link[0]).Previous, link[1]) << "block " << link[0];
      EXPECT_EQ(p.header(link[0]).Next, link[2]) << "block " << link[0];
    }
    // A released block's header looks like one in a new pool, so a stale link cannot lead back
    // into the list.
    const CFixedBlockPool::SBlockHeader freed = p.header(c.released.back());
    EXPECT_EQ(freed.Live, 0);
    EXPECT_EQ(freed.Capacity, 0);
    EXPECT_EQ(freed.Next, NONE);
    EXPECT_EQ(freed.Previous, NONE);
    for (u32 released : c.released) EXPECT_FALSE(p.Pool->isBlockUsed(released));
  }
}

TEST(FixedBlockPool, AReleasedBlockIsFoundAgainAndItsDataIsKept) {
  SPoolWithList p(3, 3);
  // The search knows the bitmap's words and not the block count: with all 3 blocks taken it still
  // answers 3, the first spare bit.
  EXPECT_EQ(p.Pool->findFirstClear(0, 0xFFFFFFFFu), 3u) << "the bits past the blocks are clear";
  static_cast<u8*>(p.Data[1])[0] = 0xAB;
  p.Pool->release(p.Data[1], p.List);
  EXPECT_EQ(p.Pool->findFirstClear(0, 0xFFFFFFFFu), 1u);
  EXPECT_EQ(static_cast<u8*>(p.Data[1])[0], 0xAB) << "element data is not touched";
  EXPECT_EQ(p.Pool->allocate(p.List), p.Data[1]);
  // The block taken again goes to the end of the list, not back to its old place: the order is now
  // 0, 2, 1.
  EXPECT_EQ(p.list().tail, 1);
  EXPECT_EQ(p.header(2).Next, 1);
}

TEST(FixedBlockPool, AddressesOutsideThePoolAndUnknownClassesChangeNothing) {
  SPoolWithList p(40, 2);
  const u8* storage = p.Pool->getBlock(0);
  u8 elsewhere[64] = {};
  // One byte before the storage, the first byte after its 40 blocks, the place where block 63
  // would be, a foreign array, and null. Block 63 matters because its bit exists in the two-word
  // bitmap although the block does not.
  const void* addresses[] = {storage - 1, storage + 64 * 40, storage + 64 * 63, elsewhere, nullptr};
  for (const void* address : addresses) {
    AssertCapture asserts;
    const std::vector<u32> bitmap = p.Pool->getUsedBitmap();
    p.Pool->release(address, p.List);
    EXPECT_EQ(asserts.reports().size(), 1u);
    EXPECT_EQ(p.Pool->getUsedBitmap(), bitmap);
    EXPECT_EQ(p.list().head, 0);
    EXPECT_EQ(p.list().tail, 1);
    EXPECT_EQ(p.header(1).Previous, 0);
  }
  LogCapture log;
  // Class 1 was never added. The release is refused with a log line and the block stays taken,
  // instead of a class entry past the table being used.
  p.Pool->release(p.Data[0], 1u);
  EXPECT_EQ(log.countContaining("is not taken by class 1", ELL_ERROR), 1);
  EXPECT_TRUE(p.Pool->isBlockUsed(0));
  EXPECT_EQ(p.Pool->allocate(7u), nullptr);
  EXPECT_EQ(log.countContaining("no class 7", ELL_ERROR), 1);
}

TEST(FixedBlockPool, ACountOf65535IsRefused) {
  AssertCapture asserts;
  LogCapture log;
  // 65535 is 0xFFFF, the value links use for "no block"; one block fewer is accepted below. The
  // refused pool is still a usable object with no blocks: classes can be added to it, and
  // allocating gives null.
  const CFixedBlockPoolPtr pool(new CFixedBlockPool(16, 65535));
  EXPECT_EQ(asserts.reports().size(), 1u);
  EXPECT_EQ(log.countContaining("65535 blocks of 16 bytes cannot be made", ELL_ERROR), 1);
  EXPECT_EQ(pool->getBlockCount(), 0u);
  const u32 list = pool->addClass(4, 4);
  EXPECT_EQ(pool->allocate(list), nullptr);
  EXPECT_EQ(CFixedBlockPoolPtr(new CFixedBlockPool(16, 65534))->getBlockCount(), 65534u);
}

TEST(FixedBlockPool, AClassOf60ByteElementsAlignedTo16InBlocksOf256) {
  const CFixedBlockPoolPtr pool(new CFixedBlockPool(256, 4));
  const u32 c = pool->addClass(60, 16);
  std::vector<u8*> data;
  for (u32 i = 0; i < 4; ++i) data.push_back(static_cast<u8*>(pool->allocate(c)));
  for (u32 i = 0; i < 4; ++i) {
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(pool->getBlock(i));
    // The data starts at the first multiple of 16 at or after the 8-byte header. The storage
    // address decides how much is lost: a block at a multiple of 16 starts its data at byte 16 and
    // holds (256 - 16) / 60 = 4 elements, while one 12 bytes further on starts at byte 20 and
    // holds 3. So the expected values are worked out from the real address.
    const std::uintptr_t expected = (start + 8 + 15) / 16 * 16;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data[i]), expected) << "block " << i;
    EXPECT_EQ(pool->getBlockHeader(i).Capacity, (256 - (expected - start)) / 60) << "block " << i;
  }
  EXPECT_EQ(pool->allocate(c), nullptr) << "a fifth block of four";
  EXPECT_EQ(pool->getClass(c).tail, 3);
}

TEST(FixedBlockPool, BlocksAreReusedLowestNumberFirst) {
  SPoolWithList p(8, 5);
  // Released in the order 3, 1 and reused in the order 1, 3: the lowest clear bit decides, not
  // which block was freed last.
  p.Pool->release(p.Data[3], p.List);
  p.Pool->release(p.Data[1], p.List);
  EXPECT_EQ(p.Pool->allocate(p.List), p.Data[1]);
  EXPECT_EQ(p.Pool->allocate(p.List), p.Data[3]);
  EXPECT_EQ(p.Pool->allocate(p.List), static_cast<u8*>(p.Pool->getBlock(5)) + 8);
  // The list keeps the order of taking: 0, 2, 4, 1, 3, 5.
  const u16 order[] = {0, 2, 4, 1, 3, 5};
  u16 at = p.list().head;
  for (u16 expected : order) {
    // The assertion also ends the walk if the list is too short, before NONE would be used as a
    // block number on the next step.
    ASSERT_EQ(at, expected);
    at = p.header(at).Next;
  }
  EXPECT_EQ(at, NONE);
}

TEST(FixedBlockPool, ANewPoolIsZeroedAndEveryHeaderFree) {
  // 33 blocks need a second bitmap word for a single bit, and 40-byte blocks leave 32 bytes of
  // data behind each header.
  const CFixedBlockPoolPtr pool(new CFixedBlockPool(40, 33));
  for (u32 i = 0; i < 33; ++i) {
    const CFixedBlockPool::SBlockHeader header = pool->getBlockHeader(i);
    EXPECT_EQ(header.Live, 0);
    EXPECT_EQ(header.Capacity, 0);
    EXPECT_EQ(header.Next, NONE);
    EXPECT_EQ(header.Previous, NONE);
    const u8* block = pool->getBlock(i);
    for (u32 b = 8; b < 40; ++b) ASSERT_EQ(block[b], 0) << "block " << i << " byte " << b;
    EXPECT_FALSE(pool->isBlockUsed(i));
  }
  EXPECT_EQ(pool->getUsedBitmap(), (std::vector<u32>{0u, 0u}));
  EXPECT_EQ(pool->getClassCount(), 0u);
}

TEST(FixedBlockPool, ASecondReleaseOrOneForAnotherClassIsRefused) {
  SPoolWithList p(8, 3);
  const u32 other = p.Pool->addClass(12, 4);
  // The guest sits in block 3, whose bit is set. A release that looked at the bitmap alone would
  // accept it for the wrong class and damage both lists.
  void* guest = p.Pool->allocate(other);
  ASSERT_NE(guest, nullptr);
  LogCapture log;
  p.Pool->release(p.Data[1], p.List);
  p.Pool->release(p.Data[1], p.List);
  // Two releases, one error line: the first is valid and silent, the second finds the block free.
  EXPECT_EQ(log.countContaining("block 1 is not taken by class 0", ELL_ERROR), 1);
  p.Pool->release(guest, p.List);
  EXPECT_EQ(log.countContaining("block 3 is not taken by class 0", ELL_ERROR), 1);
  EXPECT_TRUE(p.Pool->isBlockUsed(3));
  EXPECT_EQ(p.list().head, 0);
  EXPECT_EQ(p.list().tail, 2);
  EXPECT_EQ(p.header(0).Next, 2);
  EXPECT_EQ(p.header(2).Previous, 0);
  EXPECT_EQ(p.Pool->getClass(other).head, 3);
}

TEST(FixedBlockPool, ClassesThatCannotHoldAnElementAreRefused) {
  struct Case {
    const char* name;
    u32 elementSize, alignment;
    u16 keptAlignment;
  };
  // The alignment is kept in 8 bits, so 256 becomes 0. An element of 57 bytes is one more than the
  // 64 - 8 that are there. An element of 48 would fit into those 56, but not once room is set
  // aside for aligning it to 64.
  const Case cases[] = {
      {"alignment 0", 12, 0, 0},
      {"alignment 256, cut to 0", 12, 256, 0},
      {"element size 0", 0, 4, 0},
      {"element larger than the block behind its header", 57, 4, 0},
      {"element fitting only without its alignment", 48, 64, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CFixedBlockPoolPtr pool(new CFixedBlockPool(64, 4));
    LogCapture log;
    const u32 index = pool->addClass(c.elementSize, c.alignment);
    // A refused class still takes its index, so the index alone does not tell success. Allocating
    // from it gives null and marks no block.
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(log.countContaining("does not fit blocks of 64 bytes", ELL_ERROR), 1);
    EXPECT_EQ(pool->allocate(index), nullptr);
    EXPECT_FALSE(pool->isBlockUsed(0));
  }
  // The largest element that fits: 64 - 8.
  const CFixedBlockPoolPtr pool(new CFixedBlockPool(64, 4));
  const u32 index = pool->addClass(56, 8);
  EXPECT_NE(pool->allocate(index), nullptr);
  EXPECT_EQ(pool->getBlockHeader(0).Capacity, 1);
  // Alignment 257 keeps its low bits: 1.
  EXPECT_EQ(pool->getClass(pool->addClass(4, 257)).alignment, 1);
}

TEST(FixedBlockPool, CapacitiesAboveSixteenBitsAreCut) {
  const CFixedBlockPoolPtr pool(new CFixedBlockPool(8 + 70000, 2));
  const u32 index = pool->addClass(1, 1);
  ASSERT_NE(pool->allocate(index), nullptr);
  // 70000 one-byte elements fit, but the header counts in 16 bits. The count stops at 65535;
  // cutting off the high bits would have given 70000 - 65536 = 4464.
  EXPECT_EQ(pool->getBlockHeader(0).Capacity, 0xFFFF);
}

// Counts its own destruction.
class CCountedObject : public IReferenceCounted {
 public:
  // The counter is held by reference and must outlive the object, including one that is destroyed
  // together with the pool.
  explicit CCountedObject(int& destroyed) : mDestroyed(destroyed) {}
  ~CCountedObject() override { ++mDestroyed; }

 private:
  int& mDestroyed;
};

TEST(FixedBlockPool, WhatUsersAttachGoesWithThePool) {
  int destroyed = 0;
  const boost::intrusive_ptr<CCountedObject> kept(new CCountedObject(destroyed));
  {
    const CFixedBlockPoolPtr pool(new CFixedBlockPool(64, 2));
    EXPECT_EQ(pool->getReference(0), nullptr);
    EXPECT_EQ(pool->getReference(1), nullptr);
    EXPECT_EQ(pool->getOwnedMemory(), nullptr);
    pool->setReference(0, kept);
    // The pool holds the only reference to this object, so it is destroyed with the pool. The
    // object in slot 0 survives because `kept` holds another one.
    pool->setReference(1, new CCountedObject(destroyed));
    // Freed with the pool; an address sanitizer run sees a leak otherwise.
    pool->setOwnedMemory(std::malloc(100));
    EXPECT_EQ(pool->getReference(0), kept);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1) << "the pool's second reference went with it";
  EXPECT_EQ(kept->getReferenceCount(), 1) << "and its first one was let go";
}

}  // namespace
}  // namespace orvane::test
