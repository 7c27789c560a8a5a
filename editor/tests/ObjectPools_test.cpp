// The fixed-size block pools of pooled editor classes with their registry,
// and the pool templates: ObjPool, IndexedPool and the AA-tree IndexedSet.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Memory/MemoryAllocator.h"
#include "Memory/ObjectMemoryAllocator.h"
#include "Utils/IndexedPool.h"
#include "Utils/IndexedSet.h"
#include "Utils/ObjPool.h"
#include "quietAsserts.h"
#include "tbx/core/assert.h"

namespace {

using lanthorn::test::QuietAsserts;

std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}

void CollectLine(const char* line) { Lines().push_back(line); }

// Pool lines go to Lines() for the duration of a test.
class ObjectMemoryAllocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Lines().clear();
    ObjectMemoryAllocator::SetOutput(&CollectLine);
  }
  void TearDown() override { ObjectMemoryAllocator::SetOutput(nullptr); }

  // Kills whatever other tests left registered and starts from no registry.
  static void StartWithoutRegistry() {
    ObjectMemoryAllocator::SetOutput(nullptr);
    delete ObjectMemoryAllocator::FindPoolList();
    ObjectMemoryAllocator::SetOutput(&CollectLine);
  }
};

bool IsRegistered(ObjectMemoryAllocator* pool) {
  MemoryAllocator* list = ObjectMemoryAllocator::FindPoolList();
  if (!list) return false;
  for (size_t i = 0; i < list->GetCount(); ++i)
    if (list->GetPool(i) == pool) return true;
  return false;
}

// A class that takes its objects from its own pool.
class CPooledThing {
 public:
  OBJECT_POOL_DECLARE();
  explicit CPooledThing(int value) : m_value(value) {}
  int m_value;
  char m_padding[36] = {};
};

OBJECT_POOL_IMPLEMENT(CPooledThing)

TEST_F(ObjectMemoryAllocatorTest, RoundsBlockSizeUpToMultipleOfSixteen) {
  const struct { unsigned int size, expected; } cases[] = {{1, 16}, {12, 16}, {16, 16}, {17, 32}, {416, 416}};
  for (const auto& c : cases) {
    ObjectMemoryAllocator pool("Pool", c.size, 1000);
    EXPECT_EQ(pool.GetSize(), c.expected) << c.size;
  }
}

TEST_F(ObjectMemoryAllocatorTest, FirstAllocationRegistersAndChunksHoldAThousandBlocks) {
  ObjectMemoryAllocator pool("Counted", 24, 1000);
  EXPECT_FALSE(pool.IsRegistered());
  EXPECT_EQ(pool.GetBlocks(), 0u);

  std::vector<void*> blocks{pool.Alloc(24)};
  ASSERT_NE(blocks[0], nullptr);
  EXPECT_TRUE(pool.IsRegistered());
  EXPECT_TRUE(IsRegistered(&pool));
  EXPECT_EQ(pool.GetBlocks(), 1u);
  EXPECT_EQ(pool.GetFree(), 999u);

  while (blocks.size() < 1001) blocks.push_back(pool.Alloc(32));
  EXPECT_EQ(pool.GetBlocks(), 2u);
  EXPECT_EQ(pool.GetFree(), 999u);

  // Every object given back: the chunks stay, all of their blocks free.
  for (void* block : blocks) pool.Free(block);
  pool.Kill();
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0], "Counted  :   m_size 32, m_blocks 2, m_count 1000, m_free 2000 \n");
  EXPECT_EQ(pool.GetBlocks(), 0u);
  EXPECT_EQ(pool.GetFree(), 0u);
  EXPECT_TRUE(pool.IsRegistered());
}

TEST_F(ObjectMemoryAllocatorTest, HandsOutAscendingBlocksAndReusesTheLastFreed) {
  ObjectMemoryAllocator pool("Blocks", 40, 1000);
  char* a = static_cast<char*>(pool.Alloc(40));
  char* b = static_cast<char*>(pool.Alloc(40));
  char* c = static_cast<char*>(pool.Alloc(40));
  EXPECT_EQ(b - a, 48);
  EXPECT_EQ(c - b, 48);
  pool.Free(b);
  EXPECT_EQ(pool.Alloc(40), b);
  pool.Free(a);
  pool.Free(c);
  pool.Free(b);
  pool.Kill();
}

TEST_F(ObjectMemoryAllocatorTest, WhollyFreedChunkHandsOutItsBlocksInAddressOrderAgain) {
  ObjectMemoryAllocator pool("Reload", 16, 4);
  void* first[3] = {pool.Alloc(16), pool.Alloc(16), pool.Alloc(16)};
  // Freed out of order, as a clear deletes templates by name.
  pool.Free(first[1]);
  pool.Free(first[2]);
  pool.Free(first[0]);
  EXPECT_EQ(pool.GetFree(), 4u);
  void* again[4] = {pool.Alloc(16), pool.Alloc(16), pool.Alloc(16), pool.Alloc(16)};
  EXPECT_EQ(again[0], first[0]);
  EXPECT_EQ(again[1], first[1]);
  EXPECT_EQ(again[2], first[2]);
  EXPECT_EQ(static_cast<char*>(again[3]) - static_cast<char*>(again[2]), 16);
  EXPECT_EQ(pool.GetBlocks(), 1u);
  EXPECT_EQ(pool.GetFree(), 0u);
  // A chunk with a block still out keeps handing out the last freed first.
  pool.Free(again[3]);
  pool.Free(again[0]);
  EXPECT_EQ(pool.Alloc(16), again[0]);
  EXPECT_EQ(pool.Alloc(16), again[3]);
  pool.Kill();
  EXPECT_EQ(Lines().back(), "Reload  :   m_size 16, m_blocks 1, m_count 4, m_free 0 \n");
}

TEST_F(ObjectMemoryAllocatorTest, FreeingIntoAnEarlierChunkMakesItCurrent) {
  ObjectMemoryAllocator pool("Chunks", 16, 4);
  std::vector<void*> blocks;
  for (int i = 0; i < 5; ++i) blocks.push_back(pool.Alloc(16));
  EXPECT_EQ(pool.GetBlocks(), 2u);
  pool.Free(blocks[1]);
  EXPECT_EQ(pool.Alloc(16), blocks[1]);
  // A full current chunk sends the search back to the first chunk with room.
  pool.Free(blocks[2]);
  void* more[3] = {pool.Alloc(16), pool.Alloc(16), pool.Alloc(16)};
  EXPECT_EQ(more[0], blocks[2]);
  EXPECT_EQ(pool.GetBlocks(), 2u);
  EXPECT_EQ(pool.GetFree(), 1u);
  pool.Kill();
  EXPECT_EQ(Lines().back(), "Chunks  :   m_size 16, m_blocks 2, m_count 4, m_free 1 \n");
}

TEST_F(ObjectMemoryAllocatorTest, RefusesForeignSizesAndBlocks) {
  QuietAsserts quiet;
  ObjectMemoryAllocator pool("Strict", 16, 8);
  EXPECT_EQ(pool.Alloc(17), nullptr);
  EXPECT_FALSE(pool.IsRegistered());

  void* block = pool.Alloc(16);
  int foreign = 0;
  pool.Free(&foreign);
  pool.Free(nullptr);
  EXPECT_EQ(pool.GetFree(), 7u);
  pool.Free(block);
  pool.Kill();
  // After the kill the pool holds nothing a block could belong to.
  pool.Free(block);
  EXPECT_EQ(pool.GetFree(), 0u);
}

TEST_F(ObjectMemoryAllocatorTest, RegistryKillsPoolsInOrderOfFirstAllocation) {
  StartWithoutRegistry();
  ObjectMemoryAllocator first("First", 16, 10);
  ObjectMemoryAllocator second("Second", 32, 10);
  ObjectMemoryAllocator unused("Unused", 16, 10);
  void* s = second.Alloc(32);
  void* f1 = first.Alloc(16);
  first.Alloc(16);
  second.Free(s);
  first.Free(f1);

  MemoryAllocator* list = ObjectMemoryAllocator::FindPoolList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 2u);
  delete list;
  EXPECT_EQ(ObjectMemoryAllocator::FindPoolList(), nullptr);
  const std::vector<std::string> expected = {
      "Second  :   m_size 32, m_blocks 1, m_count 10, m_free 10 \n",
      "First  :   m_size 16, m_blocks 1, m_count 10, m_free 9 \n",
  };
  EXPECT_EQ(Lines(), expected);
}

TEST_F(ObjectMemoryAllocatorTest, DestructorWarnsOnlyWhenChunksAreStillHeld) {
  StartWithoutRegistry();
  { ObjectMemoryAllocator never("Never", 16, 10); }
  {
    ObjectMemoryAllocator killed("Killed", 16, 10);
    killed.Alloc(16);
    killed.Kill();
  }
  EXPECT_EQ(Lines().size(), 1u);  // the kill's statistics line only

  Lines().clear();
  {
    // Used again after its kill: it stays out of the registry and warns.
    ObjectMemoryAllocator reused("Reused", 16, 10);
    reused.Alloc(16);
    delete ObjectMemoryAllocator::FindPoolList();
    reused.Alloc(16);
    EXPECT_EQ(ObjectMemoryAllocator::FindPoolList(), nullptr);
  }
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Lines()[1], "Warning: ObjectMemoryAllocator::Kill() not called !!!\n");
}

TEST_F(ObjectMemoryAllocatorTest, PoolThatEndsBeforeTheRegistryIsNotKilledThroughIt) {
  StartWithoutRegistry();
  {
    ObjectMemoryAllocator shortLived("ShortLived", 16, 10);
    shortLived.Alloc(16);
  }
  Lines().clear();
  delete ObjectMemoryAllocator::FindPoolList();
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ObjectMemoryAllocatorTest, PooledClassTakesItsObjectsFromItsPool) {
  ObjectMemoryAllocator& pool = CPooledThing::s_objectPool;
  EXPECT_STREQ(pool.GetName(), "CPooledThing");
  EXPECT_EQ(pool.GetSize(), 48u);

  CPooledThing* a = new CPooledThing(1);
  CPooledThing* b = EDITOR_NEW CPooledThing(2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_value, 2);
  const unsigned int free = pool.GetFree();
  delete b;
  EXPECT_EQ(pool.GetFree(), free + 1);
  CPooledThing* c = new CPooledThing(3);
  EXPECT_EQ(c, b);
  delete c;
  delete a;
}

TEST(ObjPool, CreatesBlocksOnDemandAndRecyclesLastInFirstOut) {
  ObjPool<std::string> pool(50);
  std::string* first = pool.Alloc();
  std::string* second = pool.Alloc();
  EXPECT_EQ(second, first + 1);
  *first = "kept";
  pool.Free(first);
  std::string* again = pool.Alloc();
  EXPECT_EQ(again, first);
  EXPECT_EQ(*again, "kept");

  // The 51st object in use needs a second block.
  std::vector<std::string*> objects;
  for (int i = 0; i < 49; ++i) objects.push_back(pool.Alloc());
  std::string* fromSecondBlock = pool.Alloc();
  EXPECT_TRUE(fromSecondBlock < first || fromSecondBlock >= first + 50);
}

TEST(IndexedPool, HandsOutFreedIndicesLastFreedFirst) {
  IndexedPool<int> pool(4, 2);
  for (int i = 0; i < 10; ++i) {
    const int32_t index = pool.Allocate();
    EXPECT_EQ(index, i);
    pool.Get(index) = i * 10;
  }
  // 4, then 6 (the step), 9 and 13 (half the capacity each time).
  EXPECT_EQ(pool.GetCapacity(), 13u);
  pool.Release(7);
  pool.Release(3);
  EXPECT_EQ(pool.Allocate(), 3);
  EXPECT_EQ(pool.Allocate(), 7);
  EXPECT_EQ(pool.Allocate(), 10);
  // Items survive the growth, and a freed item keeps its contents.
  EXPECT_EQ(pool.Get(9), 90);
  EXPECT_EQ(pool.Get(7), 70);
}

TEST(IndexedPool, ReserveLeavesOneSpareSlotAndClearKeepsCapacity) {
  IndexedPool<int> pool(4, 2);
  pool.Allocate();
  pool.Allocate();
  pool.Reserve(1);  // 2 + 1 < 4
  EXPECT_EQ(pool.GetCapacity(), 4u);
  pool.Allocate();
  pool.Reserve(1);  // 3 + 1 >= 4: grows by the largest of 1, the step 2 and half of 4
  EXPECT_EQ(pool.GetCapacity(), 6u);
  pool.Reserve(5);  // grows by the largest of 5, the step 2 and half of 6
  EXPECT_EQ(pool.GetCapacity(), 11u);
  pool.Release(0);
  pool.Clear();
  EXPECT_EQ(pool.GetCount(), 0u);
  EXPECT_EQ(pool.GetCapacity(), 11u);
  EXPECT_EQ(pool.Allocate(), 0);
  EXPECT_EQ(pool.Allocate(), 1);
}

// Checks the AA-tree invariants below node n and returns its depth.
int CheckSubtree(const IndexedSet<int>& set, int32_t n) {
  if (n == set.GetNil()) return 0;
  const auto& node = set.GetNodes().Get(n);
  const auto& left = set.GetNodes().Get(node.left);
  const auto& right = set.GetNodes().Get(node.right);
  EXPECT_LT(left.level, node.level);
  EXPECT_LE(right.level, node.level);
  EXPECT_LT(set.GetNodes().Get(right.right).level, node.level);
  if (node.left == set.GetNil() && node.right == set.GetNil()) {
    EXPECT_EQ(node.level, 1);
  }
  if (node.left != set.GetNil()) {
    EXPECT_LT(*left.key, *node.key);
  }
  if (node.right != set.GetNil()) {
    EXPECT_LT(*node.key, *right.key);
  }
  return 1 + std::max(CheckSubtree(set, node.left), CheckSubtree(set, node.right));
}

TEST(IndexedSet, NodeIndicesFollowFirstInsertion) {
  std::string b = "b", a = "a", c = "c", a2 = "a";
  IndexedSet<std::string> set;
  int32_t index = -1;
  EXPECT_TRUE(set.Insert(&b, index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(set.Insert(&a, index));
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(set.Insert(&c, index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(set.Insert(&a2, index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(set.Find("c"), 3);
  EXPECT_EQ(set.Find("d"), -1);

  set.Reset();
  EXPECT_EQ(set.Find("b"), -1);
  EXPECT_TRUE(set.Insert(&c, index));
  EXPECT_EQ(index, 1);
}

TEST(IndexedSet, StaysBalancedAndGrowsAtTheNinetyNinthInsertionThenByHalf) {
  std::vector<int> values(1000);
  for (int i = 0; i < 1000; ++i) values[i] = i;
  IndexedSet<int> set(100);
  int32_t index = -1;
  // The 99th insertion (i == 98) first grows the node array, by the step of
  // 50 (the sentinel and this node would fill it); each later growth comes
  // when the array is full again and adds half its capacity.
  const std::vector<std::pair<int, uint32_t>> growths = {{98, 150},  {148, 225}, {223, 337},
                                                         {335, 505}, {503, 757}, {755, 1135}};
  std::vector<std::pair<int, uint32_t>> seen;
  for (int i = 0; i < 1000; ++i) {
    const uint32_t capacity = set.GetNodes().GetCapacity();
    ASSERT_TRUE(set.Insert(&values[i], index));
    EXPECT_EQ(index, i + 1);
    if (set.GetNodes().GetCapacity() != capacity) seen.emplace_back(i, set.GetNodes().GetCapacity());
  }
  EXPECT_EQ(seen, growths);
  const int depth = CheckSubtree(set, set.GetRoot());
  EXPECT_LE(depth, 2 * static_cast<int>(std::ceil(std::log2(1001.0))));
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(set.Find(i), i + 1);
}

}  // namespace
