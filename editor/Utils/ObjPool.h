// A recycling pool of objects of one type: objects are created in blocks and
// handed out and taken back through a free list, never destroyed one by one.
#pragma once

#include <cstdint>
#include <vector>

#include "Memory/Memory.h"

template <typename T>
class ObjPool {
 public:
  explicit ObjPool(int32_t growCount) : m_growCount(growCount > 0 ? growCount : 1) {}
  ~ObjPool() {
    for (T* block : m_blocks) delete[] block;
  }
  ObjPool(const ObjPool&) = delete;
  ObjPool& operator=(const ObjPool&) = delete;

  // An object as its previous user left it (default-constructed when new).
  T* Alloc() {
    if (m_free.empty()) {
      T* block = new ("Utils/ObjPool", 83) T[m_growCount];
      m_blocks.push_back(block);
      m_free.reserve(m_free.size() + m_growCount);
      // The block's first object ends on top, so it is handed out first.
      for (int32_t i = m_growCount; i-- > 0;) m_free.push_back(block + i);
    }
    T* object = m_free.back();
    m_free.pop_back();
    return object;
  }

  // Takes back a non-null object of this pool; the last one given back is the
  // next one handed out.
  void Free(T* object) { m_free.push_back(object); }

 private:
  int32_t m_growCount;
  std::vector<T*> m_blocks;
  std::vector<T*> m_free;
};
