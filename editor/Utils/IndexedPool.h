// Items of one type in one growable array, known by index instead of by
// address; freed indices are handed out again, the last freed first.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Memory/Memory.h"
#include "tbx/core/assert.h"

template <typename T>
class IndexedPool {
 public:
  IndexedPool(int32_t capacity, int32_t growStep)
      : m_pItems(new ("utils/IndexedPool", 53) T[std::max(capacity, 0)]),
        m_capacity(std::max(capacity, 0)),
        m_growStep(std::max(growStep, 1)),
        m_count(0) {}
  ~IndexedPool() { delete[] m_pItems; }
  IndexedPool(const IndexedPool&) = delete;
  IndexedPool& operator=(const IndexedPool&) = delete;

  int32_t Alloc() {
    if (!m_freeIndices.empty()) {
      const int32_t index = static_cast<int32_t>(m_freeIndices.back());
      m_freeIndices.pop_back();
      return index;
    }
    if (m_count >= m_capacity) Grow(m_growStep);
    return m_count++;
  }

  // The item keeps its contents until the index is handed out again.
  void Free(int32_t index) {
    TBX_ASSERT(index >= 0 && index < m_count);
    if (index >= 0 && index < m_count) m_freeIndices.push_back(static_cast<uint32_t>(index));
  }

  // n further Alloc calls that find no freed index will not move the items
  // (the test is "at least", so one spare slot is always left).
  void Reserve(int32_t n) {
    if (m_count + n >= m_capacity) Grow(std::max(n, m_growStep));
  }

  // Invalidated by any call that may grow the array.
  T& Item(int32_t index) {
    TBX_ASSERT(index >= 0 && index < m_count);
    return m_pItems[index];
  }
  const T& Item(int32_t index) const {
    TBX_ASSERT(index >= 0 && index < m_count);
    return m_pItems[index];
  }

  // Forgets every item; the array and its capacity stay.
  void Clear() {
    m_count = 0;
    m_freeIndices.clear();
  }

  int32_t GetCount() const { return m_count; }
  int32_t GetCapacity() const { return m_capacity; }

 private:
  void Grow(int32_t n) {
    const int32_t capacity = m_capacity + n;
    T* items = new ("utils/IndexedPool", 166) T[capacity];
    std::copy(m_pItems, m_pItems + m_count, items);
    delete[] m_pItems;
    m_pItems = items;
    m_capacity = capacity;
  }

  T* m_pItems;
  int32_t m_capacity;
  int32_t m_growStep;
  int32_t m_count;
  std::vector<uint32_t> m_freeIndices;
};
