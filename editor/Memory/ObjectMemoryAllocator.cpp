// The fixed-size block pools of pooled editor classes and the registry that
// kills them at exit.
#include "Memory/ObjectMemoryAllocator.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "Memory/Memory.h"
#include "Memory/MemoryAllocator.h"
#include "Utils/Utils.h"
#include "tbx/core/assert.h"

namespace {

MemoryAllocator* s_pPoolList = nullptr;
ObjectMemoryAllocator::OutputFunction s_output = nullptr;

// The text goes through a "%s" format, so percent signs inside a line are printed and not
// interpreted.
void WriteLine(const char* line) {
  if (s_output)
    s_output(line);
  else
    DebugOutput("%s", line);
}

// The labelled operator new throws when the heap is exhausted; a pool answers
// with null instead, since its callers' operators new are noexcept.
CMemoryChunk* NewChunk(unsigned int size, unsigned int count) {
  try {
    return EDITOR_NEW CMemoryChunk(size, count);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The first word of a block is a link only while the block is free; once handed out, the object's
// own bytes overwrite it.
void*& LinkOf(void* block) { return *static_cast<void**>(block); }

}  // namespace

CMemoryChunk::CMemoryChunk(unsigned int blockSize, unsigned int blockCount)
    : m_pBlocks(nullptr),
      m_pFreeHead(nullptr),
      m_blockSize(blockSize),
      m_blockCount(blockCount),
      m_freeCount(0),
      m_untouched(blockCount),
      m_pNext(nullptr),
      m_pPrevious(nullptr) {
  // A block must have room for the free-list link. Each early return leaves m_freeCount at 0 and
  // m_untouched equal to m_blockCount, so Alloc answers null and never computes an address from
  // the null array.
  if (blockSize < sizeof(void*) || blockCount == 0) return;
  m_pBlocks = static_cast<unsigned char*>(OrvaneAlloc(static_cast<size_t>(blockSize) * blockCount, 0));
  if (!m_pBlocks) return;
  m_freeCount = blockCount;
  m_untouched = 0;
}

CMemoryChunk::~CMemoryChunk() {
  m_pNext = nullptr;
  m_pPrevious = nullptr;
  FreeMemory(m_pBlocks);
}

// Freed blocks go first, then the untouched ones by index. With 48-byte blocks and m_untouched at
// 2, the next fresh block starts at byte 96.
void* CMemoryChunk::Alloc() {
  void* block = m_pFreeHead;
  if (block) {
    m_pFreeHead = LinkOf(block);
  } else {
    if (m_untouched == m_blockCount) return nullptr;
    block = m_pBlocks + static_cast<size_t>(m_untouched) * m_blockSize;
    ++m_untouched;
  }
  --m_freeCount;
  return block;
}

void CMemoryChunk::Free(void* block) {
  LinkOf(block) = m_pFreeHead;
  m_pFreeHead = block;
  // With 3 blocks of which 2 are out, the count goes 1, 2, 3 over the two frees, and the third
  // value triggers the restart below.
  ++m_freeCount;
  // Wholly free: the list is dropped, nothing in it is needed any more.
  if (m_freeCount == m_blockCount) {
    m_pFreeHead = nullptr;
    m_untouched = 0;
  }
}

bool CMemoryChunk::Contains(const void* block) const {
  if (!m_pBlocks) return false;
  // Compared as integers, because the language leaves the ordering of pointers into different
  // arrays unspecified. The end address is excluded, as it may belong to a neighbouring
  // allocation.
  const auto address = reinterpret_cast<uintptr_t>(block);
  const auto begin = reinterpret_cast<uintptr_t>(m_pBlocks);
  return address >= begin && address < begin + static_cast<uintptr_t>(m_blockSize) * m_blockCount;
}

ObjectMemoryAllocator::~ObjectMemoryAllocator() {
  if (m_pFirst) WriteLine("Warning: ObjectMemoryAllocator::Kill() not called !!!\n");
  // Kill has already emptied the list in the normal course, and then this does nothing.
  ReleaseChunks();
  // A pool that ends before the registry must not be killed through it.
  if (m_registered && s_pPoolList) s_pPoolList->Remove(this);
}

void* ObjectMemoryAllocator::Alloc(size_t size) {
  TBX_ASSERT_MSG(((size + 15) & ~static_cast<size_t>(15)) == m_size,
                 "%s: object of %zu bytes in a pool of %u", m_pName, size, m_size);
  // Sizes are compared after rounding to 16: in a pool of 48, a request for 40 passes, while one
  // for 50 becomes 64 and gets null. A class derived from a pooled one without its own pool
  // arrives here with its larger size.
  if (((size + 15) & ~static_cast<size_t>(15)) != m_size) return nullptr;

  // Nearly every call: the current chunk has a free block (a pool that has a
  // chunk is registered).
  if (m_pCurrent != nullptr && m_pCurrent->GetFreeCount() != 0) {
    --m_free;
    return m_pCurrent->Alloc();
  }

  // Registration comes before the first chunk, so a pool never holds memory that the registry does
  // not know of.
  if (!m_registered) {
    MemoryAllocator* list = GetPoolList();
    if (!list) return nullptr;
    if (!list->Add(this)) return nullptr;
    m_registered = 1;
  }

  // m_free is the sum of the free counts of all chunks. Zero means that no chunk can serve the
  // request, so a new one is appended and its count can simply be assigned.
  if (m_free == 0) {
    CMemoryChunk* chunk = NewChunk(m_size, m_count);
    if (!chunk) return nullptr;
    if (!m_pFirst) {
      m_pFirst = chunk;
    } else {
      chunk->m_pPrevious = m_pLast;
      m_pLast->m_pNext = chunk;
    }
    m_pLast = chunk;
    m_pCurrent = chunk;
    m_free = chunk->GetFreeCount();
    ++m_blocks;
    // A chunk without an array stays linked and counted in m_blocks until the release. It adds
    // nothing to m_free, so the next call tries a new chunk again.
    if (chunk->IsEmpty()) return nullptr;
  } else if (m_pCurrent->GetFreeCount() == 0) {
    // Since m_free is not zero here, some chunk has a free block and the search ends with
    // m_pCurrent on it.
    for (CMemoryChunk* chunk = m_pFirst; chunk; chunk = chunk->m_pNext) {
      if (chunk->GetFreeCount() != 0) {
        m_pCurrent = chunk;
        break;
      }
    }
  }

  --m_free;
  return m_pCurrent->Alloc();
}

void ObjectMemoryAllocator::Free(void* block) {
  if (!block) return;
  // The chunk that took the last free becomes the current one, so a run of frees within one chunk
  // skips the list walk and the next Alloc reuses that chunk first.
  if (!m_pCurrent || !m_pCurrent->Contains(block)) {
    CMemoryChunk* owner = m_pFirst;
    while (owner && !owner->Contains(block)) owner = owner->m_pNext;
    TBX_ASSERT_MSG(owner != nullptr, "%s: block %p belongs to no chunk of the pool", m_pName, block);
    if (!owner) return;
    m_pCurrent = owner;
  }
  ++m_free;
  m_pCurrent->Free(block);
}

void ObjectMemoryAllocator::Kill() {
  // Written before the release, which resets the figures. With 2 full-sized chunks of 1000 and
  // m_free at 300, 1700 blocks were still in use. No destructors run for objects in those blocks.
  WriteLine(FormatDebugOutput("%s  :   m_size %d, m_blocks %d, m_count %d, m_free %d \n", m_pName,
                              static_cast<int>(m_size), static_cast<int>(m_blocks), static_cast<int>(m_count),
                              static_cast<int>(m_free))
                .c_str());
  ReleaseChunks();
}

void ObjectMemoryAllocator::ReleaseChunks() {
  CMemoryChunk* chunk = m_pFirst;
  while (chunk) {
    // Read before the delete, because the chunk's destructor clears its links and its memory is
    // gone afterwards.
    CMemoryChunk* next = chunk->m_pNext;
    delete chunk;
    --m_blocks;
    chunk = next;
  }
  m_free = 0;
  m_pFirst = nullptr;
  m_pCurrent = nullptr;
  m_pLast = nullptr;
}

MemoryAllocator* ObjectMemoryAllocator::GetPoolList() {
  if (!s_pPoolList) {
    try {
      // The registry's constructor reserves its array, so the handler covers a failure of either
      // allocation; s_pPoolList is then still null and a later call tries again.
      s_pPoolList = EDITOR_NEW MemoryAllocator;
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return s_pPoolList;
}

MemoryAllocator* ObjectMemoryAllocator::FindPoolList() { return s_pPoolList; }

void ObjectMemoryAllocator::SetOutput(OutputFunction output) { s_output = output; }

MemoryAllocator::MemoryAllocator() { m_pools.reserve(32); }

MemoryAllocator::~MemoryAllocator() {
  for (ObjectMemoryAllocator* pool : m_pools)
    if (pool) pool->Kill();
  m_pools.clear();
  m_pools.shrink_to_fit();
  if (s_pPoolList == this) s_pPoolList = nullptr;
}

bool MemoryAllocator::Add(ObjectMemoryAllocator* pool) {
  try {
    m_pools.push_back(pool);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void MemoryAllocator::Remove(ObjectMemoryAllocator* pool) {
  // The slot is cleared and not erased, which keeps the order and indices of the other pools;
  // GetCount still counts it and GetPool can return null for it.
  std::replace(m_pools.begin(), m_pools.end(), pool, static_cast<ObjectMemoryAllocator*>(nullptr));
}
