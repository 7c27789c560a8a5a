// Index-addressed storage of the level model: IndexedPool (items of one type in
// one growable array, handed out by index, released indices reused last first),
// and the two containers whose nodes live in one: IndexedTree, an ordered map or
// set as an AA tree linked by indices, and IndexedQueue, a first-in first-out
// queue chained by indices. Links are indices, so growing the array never
// needs a fix-up.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "Memory/Memory.h"
#include "tbx/core/assert.h"

template <typename T>
class IndexedPool {
 public:
  IndexedPool(uint32_t capacity, uint32_t growStep)
      : m_pItems(new ("utils/IndexedPool", 53) T[capacity]),
        m_capacity(capacity),
        // A step of 0 could never grow the array: one item at a time then.
        m_growStep(std::max<uint32_t>(growStep, 1)),
        m_count(0) {}
  ~IndexedPool() { delete[] m_pItems; }
  IndexedPool(const IndexedPool&) = delete;
  IndexedPool& operator=(const IndexedPool&) = delete;

  int32_t Allocate() {
    if (!m_freeIndices.empty()) {
      const int32_t index = m_freeIndices.back();
      m_freeIndices.pop_back();
      return index;
    }
    // A pool that cannot grow (its indices would pass INT32_MAX) answers -1.
    if (m_count >= m_capacity && !Grow(m_growStep)) return -1;
    return static_cast<int32_t>(m_count++);
  }

  // The item keeps its contents until the index is handed out again. An
  // index in use is not checked for; one at or past the count is refused.
  void Release(int32_t index) {
    if (!IsHandedOut(index)) return;
    m_freeIndices.push_back(index);
  }

  // n further allocations that find no released index will not move the
  // items (the test is "at least", so one spare slot is always left).
  void Reserve(uint32_t n) {
    if (m_count + n >= m_capacity) Grow(std::max(n, m_growStep));
  }

  // Invalidated by any call that may grow the array. An index at or past the
  // count is a caller's error: it is reported and a scratch item is answered,
  // so nothing outside the array is ever touched.
  T& Get(int32_t index) {
    if (!IsHandedOut(index)) return Scratch();
    return m_pItems[index];
  }
  const T& Get(int32_t index) const {
    if (!IsHandedOut(index)) return Scratch();
    return m_pItems[index];
  }

  // Forgets every item; the array, its capacity and the items' contents stay.
  void Clear() {
    m_count = 0;
    m_freeIndices.clear();
  }

  // The lowest index in use, -1 when none. Sorts the released indices, which
  // NextUsed needs (until the next allocation or release).
  int32_t FirstUsed() {
    std::sort(m_freeIndices.begin(), m_freeIndices.end());
    return NextUsed(-1);
  }
  // The lowest index above i in use, -1 when none.
  int32_t NextUsed(int32_t i) const {
    for (int64_t j = static_cast<int64_t>(i) + 1; j < static_cast<int64_t>(m_count); ++j) {
      if (!std::binary_search(m_freeIndices.begin(), m_freeIndices.end(), static_cast<int32_t>(j)))
        return static_cast<int32_t>(j);
    }
    return -1;
  }

  uint32_t GetCount() const { return m_count; }
  uint32_t GetCapacity() const { return m_capacity; }
  uint32_t GetGrowStep() const { return m_growStep; }

 private:
  bool IsHandedOut(int32_t index) const {
    // A negative index, taken as unsigned, counts as very large.
    const bool valid = static_cast<uint32_t>(index) < m_count;
    TBX_ASSERT_MSG(valid, "index %d outside the %u handed-out items", static_cast<int>(index),
                   static_cast<unsigned>(m_count));
    return valid;
  }
  static T& Scratch() {
    static T scratch{};
    scratch = T{};
    return scratch;
  }

  // By the largest of n, the grow step and half the capacity: growing by a
  // fixed step alone copies the items once per step, which is quadratic in
  // the count; growing by a share of the capacity copies each item a bounded
  // number of times on average. Indices are int32_t, so the capacity stops
  // at INT32_MAX; a growth that would leave no room above the count is
  // refused (false) and nothing moves.
  bool Grow(uint32_t n) {
    const uint64_t step = std::max({n, m_growStep, m_capacity / 2});
    const uint32_t capacity = static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t{m_capacity} + step, std::numeric_limits<int32_t>::max()));
    if (capacity <= m_count) {
      TBX_ASSERT_MSG(false, "pool full at %u items", static_cast<unsigned>(m_count));
      return false;
    }
    T* items = new ("utils/IndexedPool", 166) T[capacity];
    std::copy(m_pItems, m_pItems + m_count, items);
    delete[] m_pItems;
    m_pItems = items;
    m_capacity = capacity;
    return true;
  }

  T* m_pItems;
  uint32_t m_capacity;
  uint32_t m_growStep;
  uint32_t m_count;
  std::vector<int32_t> m_freeIndices;
};

// The value of a tree that is a set.
struct SIndexedTreeNoValue {};

// An ordered map (or, with SIndexedTreeNoValue, a set) as an AA tree whose
// nodes sit in an IndexedPool. The sentinel is the first node of the pool
// (index 0); there is no removal of single keys, only Clear. Key needs
// operator<.
template <typename Key, typename Value = SIndexedTreeNoValue, typename Less = std::less<Key>>
class IndexedTree {
 public:
  struct Node {
    Key key{};
    Value value{};
    int32_t level = 0;  // 0 only for the sentinel
    int32_t left = 0;
    int32_t right = 0;
  };

  // The pool grows by half its capacity.
  explicit IndexedTree(uint32_t capacity) : m_root(0), m_nil(0), m_pool(capacity, capacity >> 1) { Clear(); }
  IndexedTree(const IndexedTree&) = delete;
  IndexedTree& operator=(const IndexedTree&) = delete;

  // Only the sentinel is left, at index 0.
  void Clear() {
    m_pool.Clear();
    m_nil = m_pool.Allocate();
    Node& nil = m_pool.Get(m_nil);
    nil.level = 0;
    nil.left = m_nil;
    nil.right = m_nil;
    m_root = m_nil;
    m_inserted = false;
    m_lastIndex = -1;
  }

  // True when the key was new.
  bool Insert(const Key& key) {
    InsertStep(key);
    return m_inserted;
  }
  // As Insert; index receives the key's node, new or not.
  bool InsertKey(const Key& key, int32_t& index) {
    InsertStep(key);
    index = m_lastIndex;
    return m_inserted;
  }
  // The value of the key's node; a new node's value is what its slot held
  // last, for the caller to set.
  Value& FindOrInsert(const Key& key) {
    InsertStep(key);
    return m_pool.Get(m_lastIndex).value;
  }

  // The key's node, -1 when absent.
  int32_t Find(const Key& key) const {
    int32_t n = m_root;
    while (n != m_nil) {
      const Node& node = m_pool.Get(n);
      const int order = Order(key, node.key);
      if (order < 0)
        n = node.left;
      else if (order > 0)
        n = node.right;
      else
        return n;
    }
    return -1;
  }
  bool Contains(const Key& key) const { return Find(key) != -1; }

  // Appends every node in ascending key order; the pointers hold until the
  // pool grows.
  void ListInOrder(std::vector<Node*>& out) {
    // An explicit stack: a tree of a few thousand nodes is shallow, but the
    // walk needs no recursion at all.
    std::vector<int32_t> stack;
    int32_t n = m_root;
    while (n != m_nil || !stack.empty()) {
      while (n != m_nil) {
        stack.push_back(n);
        n = m_pool.Get(n).left;
      }
      n = stack.back();
      stack.pop_back();
      out.push_back(&m_pool.Get(n));
      n = m_pool.Get(n).right;
    }
  }

  // The nodes in creation order (pool order), the sentinel left out; -1 past
  // the last. First checks that the lowest slot is the sentinel.
  int32_t First() {
    const int32_t first = m_pool.FirstUsed();
    TBX_ASSERT_MSG(first == m_nil, "the tree's first slot is not its sentinel");
    if (first != m_nil) return -1;
    return m_pool.NextUsed(first);
  }
  int32_t Next(int32_t index) const { return m_pool.NextUsed(index); }

  Node& GetNode(int32_t index) { return m_pool.Get(index); }
  const Node& GetNode(int32_t index) const { return m_pool.Get(index); }
  Value& GetValue(int32_t index) { return m_pool.Get(index).value; }

  int32_t GetRoot() const { return m_root; }
  int32_t GetNil() const { return m_nil; }
  // The number of keys.
  uint32_t GetSize() const { return m_pool.GetCount() - 1; }
  bool IsEmpty() const { return m_root == m_nil; }
  const IndexedPool<Node>& GetPool() const { return m_pool; }

 private:
  void InsertStep(const Key& key) {
    m_inserted = false;
    m_lastIndex = -1;
    // The descent holds references to nodes: its one allocation must not move them.
    m_pool.Reserve(1);
    m_root = InsertInto(m_root, key);
  }

  int32_t InsertInto(int32_t t, const Key& key) {
    Node& node = m_pool.Get(t);
    if (node.level == 0) {
      const int32_t created = m_pool.Allocate();
      Node& fresh = m_pool.Get(created);
      fresh.key = key;
      fresh.level = 1;
      fresh.left = m_nil;
      fresh.right = m_nil;
      m_inserted = true;
      m_lastIndex = created;
      return created;
    }
    const int order = Order(key, node.key);
    if (order < 0) {
      node.left = InsertInto(node.left, key);
    } else if (order > 0) {
      node.right = InsertInto(node.right, key);
    } else {
      m_inserted = false;
      m_lastIndex = t;
      return t;
    }
    return Split(Skew(t));
  }

  // Negative, zero or positive as a stands before, with or after b: one call
  // when the ordering offers a three-way compare (a text compare costs the
  // same either way), else the two questions to the ordering.
  int Order(const Key& a, const Key& b) const {
    if constexpr (requires { m_less.compare(a, b); })
      return m_less.compare(a, b);
    else
      return m_less(a, b) ? -1 : (m_less(b, a) ? 1 : 0);
  }

  int32_t Skew(int32_t t) {
    Node& node = m_pool.Get(t);
    const int32_t l = node.left;
    Node& left = m_pool.Get(l);
    if (node.level != left.level) return t;
    node.left = left.right;
    left.right = t;
    return l;
  }

  int32_t Split(int32_t t) {
    Node& node = m_pool.Get(t);
    const int32_t r = node.right;
    Node& right = m_pool.Get(r);
    if (node.level != m_pool.Get(right.right).level) return t;
    node.right = right.left;
    right.left = t;
    ++right.level;
    return r;
  }

  int32_t m_root;
  int32_t m_nil;
  IndexedPool<Node> m_pool;
  bool m_inserted = false;
  int32_t m_lastIndex = -1;
  Less m_less;
};

// A first-in first-out queue whose entries sit in an IndexedPool, chained by
// index; popped entries are released at once and their slots reused.
template <typename V>
class IndexedQueue {
 public:
  struct Entry {
    int32_t next = -1;
    V value{};
  };

  IndexedQueue(uint32_t capacity, uint32_t growStep) : m_head(-1), m_tail(-1), m_pool(capacity, growStep) {}
  IndexedQueue(const IndexedQueue&) = delete;
  IndexedQueue& operator=(const IndexedQueue&) = delete;

  void Push(const V& value) {
    const int32_t index = m_pool.Allocate();
    Entry& entry = m_pool.Get(index);
    entry.next = -1;
    entry.value = value;
    if (m_head == -1) {
      m_head = index;
    } else {
      m_pool.Get(m_tail).next = index;
    }
    m_tail = index;
  }

  // The front value. Popping an empty queue is a caller's error: it is
  // reported and a default value answered.
  V Pop() {
    TBX_ASSERT_MSG(m_head != -1, "pop from an empty queue");
    if (m_head == -1) return V{};
    const int32_t index = m_head;
    const Entry entry = m_pool.Get(index);
    m_pool.Release(index);
    m_head = entry.next;
    if (m_head == -1) m_tail = -1;
    return entry.value;
  }

  void Clear() {
    m_pool.Clear();
    m_head = -1;
    m_tail = -1;
  }
  bool IsEmpty() const { return m_head == -1; }
  int32_t GetHead() const { return m_head; }
  int32_t GetTail() const { return m_tail; }
  const IndexedPool<Entry>& GetPool() const { return m_pool; }

 private:
  int32_t m_head;
  int32_t m_tail;
  IndexedPool<Entry> m_pool;
};
