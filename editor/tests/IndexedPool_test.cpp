// The level model's index-addressed storage: pool reuse and growth, the walk
// over the indices in use, the AA tree's shape and order, and the queue.
#include "Utils/IndexedPool.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "LevelManager/BuiltinObjects/NavSpaceObject.h"
#include "quietAsserts.h"

namespace {

// Freed indices behave as a stack: 3 then 5 are released, so 5 then 3 come back. Only when none
// are left does the pool hand out the next new index, 6.
TEST(IndexedPoolStorage, ReleasedIndicesComeBackLastReleasedFirst) {
  IndexedPool<int> pool(10, 10);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pool.Allocate(), i);
  pool.Release(3);
  pool.Release(5);
  EXPECT_EQ(pool.Allocate(), 5);
  EXPECT_EQ(pool.Allocate(), 3);
  EXPECT_EQ(pool.Allocate(), 6);
}

// Ten allocations fill the pool without growing it. The eleventh adds the largest of 1, the step
// 10 and half of 10, giving 20.
TEST(IndexedPoolStorage, GrowsAtTheEleventhAllocationAndKeepsItems) {
  IndexedPool<int> pool(10, 10);
  for (int i = 0; i < 10; ++i) pool.Get(pool.Allocate()) = 100 + i;
  EXPECT_EQ(pool.GetCapacity(), 10u);
  EXPECT_EQ(pool.Allocate(), 10);
  EXPECT_EQ(pool.GetCapacity(), 20u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(pool.Get(i), 100 + i);
}

// Growth is geometric: each growth adds the largest of one, the step (1) and
// half the capacity, so a pool made for one item reaches 100,000 items in 29
// growths (a fixed step would take 99,999), keeping every item.
TEST(IndexedPoolStorage, GrowsByHalfItsCapacity) {
  // The first growths run 1 + 1 = 2, 2 + 1 = 3, 3 + 1 = 4, and then half the capacity takes over:
  // 4 + 2 = 6, 6 + 3 = 9, 9 + 4 = 13, with halves rounded down.
  IndexedPool<int> pool(1, 1);
  const std::vector<uint32_t> expected = {1,    2,    3,    4,     6,     9,     13,    19,    28,    42,
                                          63,   94,   141,  211,   316,   474,   711,   1066,  1599,  2398,
                                          3597, 5395, 8092, 12138, 18207, 27310, 40965, 61447, 92170, 138255};
  // The list starts with the initial capacity, so the number of growths is its size less one.
  std::vector<uint32_t> capacities = {pool.GetCapacity()};
  for (int i = 0; i < 100000; ++i) {
    pool.Get(pool.Allocate()) = i;
    if (pool.GetCapacity() != capacities.back()) capacities.push_back(pool.GetCapacity());
  }
  EXPECT_EQ(capacities, expected);
  EXPECT_EQ(capacities.size() - 1, 29u);
  for (int i = 0; i < 100000; i += 997) EXPECT_EQ(pool.Get(i), i);
}

// Nine used plus one reserved is exactly 10, which would fit, yet Reserve grows the pool. It grows
// when the sum reaches the capacity, unlike Allocate, which fills the last slot first.
TEST(IndexedPoolStorage, ReserveOneBelowCapacityGrows) {
  IndexedPool<int> pool(10, 10);
  for (int i = 0; i < 9; ++i) pool.Allocate();
  pool.Reserve(1);
  EXPECT_EQ(pool.GetCapacity(), 20u);
}

// Clear resets the indices but not the items. Code that allocates after it must write the item
// before reading it, since index 0 still holds 42.
TEST(IndexedPoolStorage, ClearRewindsButKeepsTheOldContents) {
  IndexedPool<int> pool(10, 10);
  pool.Get(pool.Allocate()) = 42;
  pool.Allocate();
  pool.Clear();
  EXPECT_EQ(pool.GetCount(), 0u);
  EXPECT_EQ(pool.Allocate(), 0);
  EXPECT_EQ(pool.Get(0), 42);
}

// The walk goes up through the indices, skips the released 1 and 3, and ends with -1, which is
// also the first answer for a pool with nothing in use.
TEST(IndexedPoolStorage, WalksTheIndicesInUse) {
  IndexedPool<int> pool(10, 10);
  EXPECT_EQ(pool.FirstUsed(), -1);
  for (int i = 0; i < 5; ++i) pool.Allocate();
  pool.Release(3);
  pool.Release(1);
  std::vector<int32_t> walk;
  for (int32_t i = pool.FirstUsed(); i != -1; i = pool.NextUsed(i)) walk.push_back(i);
  EXPECT_EQ(walk, (std::vector<int32_t>{0, 2, 4}));

  for (int i : {0, 2, 4}) pool.Release(i);
  EXPECT_EQ(pool.FirstUsed(), -1);
}

TEST(IndexedPoolStorage, OutOfRangeIndicesTouchNothingOutside) {
  lanthorn::test::QuietAsserts quiet;
  IndexedPool<int> pool(2, 2);
  pool.Get(pool.Allocate()) = 7;
  pool.Get(5) = 99;  // answered by a scratch item
  pool.Get(-1) = 99;
  // A bad index must not join the released ones, or the Allocate below would return 5 or -1
  // instead of 1.
  pool.Release(5);
  pool.Release(-1);
  EXPECT_EQ(pool.Get(0), 7);
  EXPECT_EQ(pool.Allocate(), 1);
}

// Ascending keys would turn an unbalanced tree into a chain. Here the seven keys form a full tree:
// 4 at the root, 2 and 6 below it, and 1, 3, 5 and 7 as leaves, with levels counted from 1 at the
// leaves up to 3.
TEST(IndexedTreeMap, AscendingKeysGiveABalancedTreeListedInOrder) {
  IndexedTree<int32_t, int> tree(20);
  for (int key = 1; key <= 7; ++key) tree.FindOrInsert(key) = key * 10;
  const auto& root = tree.GetNode(tree.GetRoot());
  EXPECT_EQ(root.key, 4);
  EXPECT_EQ(root.level, 3);

  std::vector<IndexedTree<int32_t, int>::Node*> nodes;
  tree.ListInOrder(nodes);
  ASSERT_EQ(nodes.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(nodes[i]->key, i + 1);
    EXPECT_EQ(nodes[i]->value, (i + 1) * 10);
  }
}

TEST(IndexedTreeMap, SentinelAtZeroAndNodesInCreationOrder) {
  IndexedTree<int32_t, int> tree(20);
  // Inserting and clearing first shows that Clear restores the sentinel at index 0, so the next
  // key again gets index 1.
  tree.FindOrInsert(9);
  tree.Clear();
  EXPECT_EQ(tree.GetNil(), 0);
  EXPECT_EQ(tree.GetNode(0).level, 0);
  int32_t index = -1;
  EXPECT_TRUE(tree.InsertKey(30, index));
  EXPECT_EQ(index, 1);
  tree.Insert(10);
  tree.Insert(20);
  std::vector<int32_t> keys;
  // First and Next follow the node indices, not the keys, so 30 comes first. Sorted order needs
  // ListInOrder.
  for (int32_t i = tree.First(); i != -1; i = tree.Next(i)) keys.push_back(tree.GetNode(i).key);
  EXPECT_EQ(keys, (std::vector<int32_t>{30, 10, 20}));
  EXPECT_EQ(tree.First(), 1);
}

TEST(IndexedTreeMap, SecondInsertionFindsTheExistingNode) {
  IndexedTree<int32_t, int> tree(10);
  EXPECT_TRUE(tree.Insert(5));
  tree.FindOrInsert(5) = 77;
  EXPECT_FALSE(tree.Insert(5));
  EXPECT_EQ(tree.FindOrInsert(5), 77);
  EXPECT_EQ(tree.GetSize(), 1u);
  EXPECT_TRUE(tree.Contains(5));
  EXPECT_FALSE(tree.Contains(6));
}

TEST(IndexedTreeMap, NodesLinkedByIndexSurviveGrowth) {
  IndexedTree<int32_t> set(10);  // grows five nodes at a time
  // Since 101 is prime, key * 3 % 101 maps 1 to 100 onto the same hundred values in a scattered
  // order, without duplicates. With the sentinel that makes 101 nodes.
  for (int key = 100; key > 0; --key) set.Insert(key * 3 % 101);
  EXPECT_GE(set.GetPool().GetCapacity(), 101u);
  std::vector<IndexedTree<int32_t>::Node*> nodes;
  set.ListInOrder(nodes);
  ASSERT_EQ(nodes.size(), 100u);
  for (size_t i = 1; i < nodes.size(); ++i) EXPECT_LT(nodes[i - 1]->key, nodes[i]->key);
}

// The third member of the key weighs most, then the second, then the first. Comparing the first
// member first would list the values as 2, 3, 1 instead of 3, 2, 1.
TEST(IndexedTreeMap, NavCellKeysOrderByLayerThenRowThenColumn) {
  IndexedTree<SNavCellKey, int32_t> cells(40);
  cells.FindOrInsert({5, 0, 1}) = 1;
  cells.FindOrInsert({0, 1, 0}) = 2;
  cells.FindOrInsert({1, 0, 0}) = 3;
  std::vector<IndexedTree<SNavCellKey, int32_t>::Node*> nodes;
  cells.ListInOrder(nodes);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0]->value, 3);
  EXPECT_EQ(nodes[1]->value, 2);
  EXPECT_EQ(nodes[2]->value, 1);
}

TEST(IndexedQueueFifo, PopsInPushOrderAndReusesPoppedSlots) {
  IndexedQueue<int16_t> queue(10, 10);
  for (int16_t value : {7, 8, 9}) queue.Push(value);
  EXPECT_EQ(queue.Pop(), 7);
  const int32_t popped = 0;  // the first entry's slot, released by the pop
  // The value 10 takes slot 0 again but still pops last, so the order of the queue does not depend
  // on slot numbers.
  queue.Push(10);
  EXPECT_EQ(queue.GetTail(), popped);
  EXPECT_EQ(queue.Pop(), 8);
  EXPECT_EQ(queue.Pop(), 9);
  EXPECT_EQ(queue.Pop(), 10);
  EXPECT_TRUE(queue.IsEmpty());
  EXPECT_EQ(queue.GetHead(), -1);
  EXPECT_EQ(queue.GetTail(), -1);
}

TEST(IndexedQueueFifo, PopOfAnEmptyQueueIsRefused) {
  lanthorn::test::QuietAsserts quiet;
  IndexedQueue<int32_t> queue(10, 10);
  // A refused pop answers 0, which a queue can also hold as a real value, so callers must ask
  // IsEmpty to tell the two apart.
  EXPECT_EQ(queue.Pop(), 0);
  EXPECT_TRUE(queue.IsEmpty());
}

}  // namespace
