// An ordered set of pointed-to values as an AA tree whose nodes live in an
// IndexedPool: every element is known by its node's index, which never changes
// while the set lives (there is no removal, only Reset).
#pragma once

#include <cstdint>

#include "Utils/IndexedPool.h"

template <typename T>
class IndexedSet {
 public:
  struct Node {
    T* element = nullptr;
    int32_t level = 0;  // 0 only for the sentinel
    int32_t left = 0;
    int32_t right = 0;
  };

  explicit IndexedSet(int32_t capacity = 100) : m_root(0), m_nil(0), m_nodes(capacity, capacity / 2) {
    Reset();
  }
  IndexedSet(const IndexedSet&) = delete;
  IndexedSet& operator=(const IndexedSet&) = delete;

  // Empties the set: only the sentinel remains, at index 0.
  void Reset() {
    m_nodes.Clear();
    m_nil = m_nodes.Alloc();
    Node& nil = m_nodes.Item(m_nil);
    nil.element = nullptr;
    nil.level = 0;
    nil.left = m_nil;
    nil.right = m_nil;
    m_root = m_nil;
    m_inserted = false;
    m_lastIndex = -1;
  }

  // True when a node was created; `index` is the element's node, new or not.
  // The set keeps the pointer, not a copy of the value.
  bool Insert(T* element, int32_t& index) {
    m_inserted = false;
    m_lastIndex = -1;
    // No node may move while the descent holds references.
    m_nodes.Reserve(1);
    m_root = InsertInto(m_root, element);
    index = m_lastIndex;
    return m_inserted;
  }

  // The node of an element equal to `value`; -1 when there is none.
  int32_t Find(const T& value) const {
    int32_t n = m_root;
    while (n != m_nil) {
      const Node& node = m_nodes.Item(n);
      if (value < *node.element)
        n = node.left;
      else if (*node.element < value)
        n = node.right;
      else
        return n;
    }
    return -1;
  }

  const IndexedPool<Node>& GetNodes() const { return m_nodes; }
  int32_t GetRoot() const { return m_root; }
  int32_t GetNil() const { return m_nil; }

 private:
  int32_t InsertInto(int32_t n, T* element) {
    if (m_nodes.Item(n).level == 0) {
      const int32_t created = m_nodes.Alloc();
      Node& node = m_nodes.Item(created);
      node.element = element;
      node.level = 1;
      node.left = m_nil;
      node.right = m_nil;
      m_inserted = true;
      m_lastIndex = created;
      return created;
    }
    const T& value = *m_nodes.Item(n).element;
    if (*element < value) {
      const int32_t left = InsertInto(m_nodes.Item(n).left, element);
      m_nodes.Item(n).left = left;
    } else if (value < *element) {
      const int32_t right = InsertInto(m_nodes.Item(n).right, element);
      m_nodes.Item(n).right = right;
    } else {
      m_lastIndex = n;
      return n;
    }
    return Split(Skew(n));
  }

  int32_t Skew(int32_t n) {
    Node& node = m_nodes.Item(n);
    const int32_t l = node.left;
    Node& left = m_nodes.Item(l);
    if (left.level != node.level) return n;
    node.left = left.right;
    left.right = n;
    return l;
  }

  int32_t Split(int32_t n) {
    Node& node = m_nodes.Item(n);
    const int32_t r = node.right;
    Node& right = m_nodes.Item(r);
    if (m_nodes.Item(right.right).level != node.level) return n;
    node.right = right.left;
    right.left = n;
    ++right.level;
    return r;
  }

  int32_t m_root;
  int32_t m_nil;
  IndexedPool<Node> m_nodes;
  bool m_inserted = false;
  int32_t m_lastIndex = -1;
};
