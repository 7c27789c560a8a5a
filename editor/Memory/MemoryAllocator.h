// The registry of object pools: every ObjectMemoryAllocator that has handed
// out a block, in the order of their first allocation. Deleting it at exit
// kills them all, each writing its statistics line.
#pragma once

#include <cstddef>
#include <vector>

class ObjectMemoryAllocator;

class MemoryAllocator {
 public:
  MemoryAllocator();
  // Kills every held pool in order, then clears the process-wide pointer
  // through which ObjectMemoryAllocator::GetPoolList finds the registry.
  ~MemoryAllocator();
  MemoryAllocator(const MemoryAllocator&) = delete;
  MemoryAllocator& operator=(const MemoryAllocator&) = delete;

  // False when the array cannot grow.
  bool Add(ObjectMemoryAllocator* pool);
  // A pool that ends before the registry leaves an empty slot, skipped at exit.
  void Remove(ObjectMemoryAllocator* pool);

  size_t GetCount() const { return m_pools.size(); }
  ObjectMemoryAllocator* GetPool(size_t index) const { return m_pools[index]; }

 private:
  std::vector<ObjectMemoryAllocator*> m_pools;
};
