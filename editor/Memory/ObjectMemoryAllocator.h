// Fixed-size block pools for editor classes with many instances: each such
// class owns one static ObjectMemoryAllocator and hands its objects to it
// through class-specific operators new and delete (OBJECT_POOL_DECLARE).
#pragma once

#include <cstddef>

class MemoryAllocator;

// One contiguous array of equal blocks. Freed blocks are linked through their
// first pointer-sized word and handed out again first, last freed first;
// blocks never handed out follow in address order, counted by an index, so a
// new chunk touches none of its memory. A chunk whose every block is free again
// starts over as new: its blocks go out in address order, the way a reload
// after a clear walks them, rather than in the scattered order of the frees.
class CMemoryChunk {
 public:
  // Leaves the chunk empty (no free block) when the array cannot be obtained.
  CMemoryChunk(unsigned int blockSize, unsigned int blockCount);
  ~CMemoryChunk();
  CMemoryChunk(const CMemoryChunk&) = delete;
  CMemoryChunk& operator=(const CMemoryChunk&) = delete;

  // The first free block; null when the chunk is full.
  void* Alloc();
  void Free(void* block);
  bool Contains(const void* block) const;

  unsigned int GetFreeCount() const { return m_freeCount; }
  unsigned int GetBlockCount() const { return m_blockCount; }
  bool IsEmpty() const { return m_pBlocks == nullptr; }

 private:
  friend class ObjectMemoryAllocator;

  unsigned char* m_pBlocks;
  void* m_pFreeHead;
  unsigned int m_blockSize;
  unsigned int m_blockCount;
  unsigned int m_freeCount;
  // Blocks from this index on were never handed out.
  unsigned int m_untouched;
  CMemoryChunk* m_pNext;
  CMemoryChunk* m_pPrevious;
};

// A pool of blocks of one size, taken from the heap in chunks and given back
// only when the pool is killed at exit. Constructed as a static object: it
// takes no memory and registers nowhere until its first allocation.
class ObjectMemoryAllocator {
 public:
  // `name` is borrowed (a text constant); `size` is raised to a multiple of 16.
  constexpr ObjectMemoryAllocator(const char* name, unsigned int size, unsigned int count)
      : m_pCurrent(nullptr),
        m_pLast(nullptr),
        m_pFirst(nullptr),
        m_size((size + 15) & ~15u),
        m_count(count),
        m_free(0),
        m_registered(0),
        m_blocks(0),
        m_pName(name) {}
  // Warns through the debugger output when chunks are still held.
  ~ObjectMemoryAllocator();
  ObjectMemoryAllocator(const ObjectMemoryAllocator&) = delete;
  ObjectMemoryAllocator& operator=(const ObjectMemoryAllocator&) = delete;

  // One uninitialised block of m_size bytes; null when no memory was obtained,
  // the registry cannot be created, or `size` does not belong to this pool.
  void* Alloc(size_t size);
  // Gives back a block of this pool; null is ignored, a foreign block refused.
  void Free(void* block);
  // Writes the statistics line and releases every chunk.
  void Kill();

  // The registry of every pool that ever allocated, created on first call;
  // null when it cannot be created.
  static MemoryAllocator* GetPoolList();
  // The registry when it exists, without creating it.
  static MemoryAllocator* FindPoolList();

  // Where the statistics and warning lines go (the debugger output unless
  // replaced, e.g. by a test); null restores the debugger output.
  using OutputFunction = void (*)(const char* line);
  static void SetOutput(OutputFunction output);

  const char* GetName() const { return m_pName; }
  unsigned int GetSize() const { return m_size; }
  unsigned int GetCount() const { return m_count; }
  unsigned int GetFree() const { return m_free; }
  unsigned int GetBlocks() const { return m_blocks; }
  bool IsRegistered() const { return m_registered != 0; }

 private:
  void ReleaseChunks();

  CMemoryChunk* m_pCurrent;
  CMemoryChunk* m_pLast;
  CMemoryChunk* m_pFirst;
  unsigned int m_size;
  unsigned int m_count;
  unsigned int m_free;
  unsigned int m_registered : 1;
  unsigned int m_blocks : 31;
  const char* m_pName;
};

// Placed in the public section of a pooled class: its static pool and the
// operators that hand its objects to it. The operators are noexcept so that a
// new expression yields null, rather than constructing into nothing, when the
// pool has no memory. Classes derived from a pooled class need their own pool.
#define OBJECT_POOL_DECLARE()                                                  \
  static ObjectMemoryAllocator s_objectPool;                                   \
  static void* operator new(size_t size) noexcept;                             \
  static void* operator new(size_t size, const char* file, int line) noexcept; \
  static void operator delete(void* block) noexcept;                           \
  static void operator delete(void* block, const char* file, int line) noexcept

// In the class's source file: its pool of 1000 blocks a chunk, named after it.
#define OBJECT_POOL_IMPLEMENT(ClassName)                                                                     \
  ObjectMemoryAllocator ClassName::s_objectPool(#ClassName, sizeof(ClassName), 1000);                        \
  void* ClassName::operator new(size_t size) noexcept { return s_objectPool.Alloc(size); }                   \
  void* ClassName::operator new(size_t size, const char*, int) noexcept { return s_objectPool.Alloc(size); } \
  void ClassName::operator delete(void* block) noexcept { s_objectPool.Free(block); }                        \
  void ClassName::operator delete(void* block, const char*, int) noexcept { s_objectPool.Free(block); }
