// Process-wide tables that give live engine objects 32-bit handles, so that
// the 4-byte slots of material parameter blocks keep their size on 64-bit
// builds while still naming a texture or a light.
#pragma once

#include <atomic>
#include <cstdint>
#include <unordered_map>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/orvaneTypes.h"
#include "tbx/core/assert.h"
#include "tbx/core/synchronization.h"

namespace orvane::video {

class ITexture;
struct SLight;

// One handle per live object: storing the same object twice gives the same
// handle, so slots that hold the same object hold the same bytes (parameter
// blocks are compared and hashed byte by byte). Every reference to a handle
// also holds one reference to its object; the handle is freed with its last
// reference, before the object's reference is dropped, so an address is never
// reused while a handle still names it.
//
// Reading a handle takes no lock: entries live in chunks that never move and
// are never freed.
template <class T>
class CHandleTable {
 public:
  static constexpr u32 NULL_HANDLE = 0;
  static constexpr u32 CHUNK_SIZE = 4096;
  static constexpr u32 CHUNK_COUNT = 16384;

  CHandleTable() = default;
  // Frees the chunks: no handle of a table outlives it.
  ~CHandleTable() {
    for (auto& chunk : mChunks) delete[] chunk.load(std::memory_order_relaxed);
  }
  CHandleTable(const CHandleTable&) = delete;
  CHandleTable& operator=(const CHandleTable&) = delete;

  // The object's handle with one more reference to both; 0 for null, and 0
  // (with an assertion report) when the table is full.
  u32 acquire(T* object) {
    if (!object) return NULL_HANDLE;
    u32 handle = NULL_HANDLE;
    {
      tbx::LockScope<tbx::SpinLock> scope(mLock);
      const auto found = mHandles.find(object);
      if (found != mHandles.end()) {
        handle = found->second;
        ++entry(handle).Count;
      } else {
        handle = takeFreeHandle();
        if (handle == NULL_HANDLE) return NULL_HANDLE;
        SEntry& e = entry(handle);
        e.Object.store(object, std::memory_order_release);
        e.Count = 1;
        mHandles.emplace(object, handle);
      }
    }
    intrusive_ptr_add_ref(object);
    return handle;
  }

  // One more reference to the handle and its object.
  void retain(u32 handle) {
    if (handle == NULL_HANDLE) return;
    T* object;
    {
      tbx::LockScope<tbx::SpinLock> scope(mLock);
      SEntry& e = entry(handle);
      object = e.Object.load(std::memory_order_relaxed);
      if (!object) return;
      ++e.Count;
    }
    intrusive_ptr_add_ref(object);
  }

  // Drops one reference to the handle and one to its object.
  void release(u32 handle) {
    if (handle == NULL_HANDLE) return;
    T* object;
    {
      tbx::LockScope<tbx::SpinLock> scope(mLock);
      SEntry& e = entry(handle);
      object = e.Object.load(std::memory_order_relaxed);
      TBX_ASSERT(object != nullptr);
      if (!object) return;
      if (--e.Count == 0) {
        mHandles.erase(object);
        e.Object.store(nullptr, std::memory_order_relaxed);
        e.NextFree = mFirstFree;
        mFirstFree = handle;
      }
    }
    intrusive_ptr_release(object);
  }

  // The object a live handle names; null for 0.
  T* get(u32 handle) const {
    if (handle == NULL_HANDLE) return nullptr;
    const u32 index = handle - 1;
    const SEntry* chunk = mChunks[index / CHUNK_SIZE].load(std::memory_order_acquire);
    return chunk ? chunk[index % CHUNK_SIZE].Object.load(std::memory_order_acquire) : nullptr;
  }

  // Live handles, for tests and leak checks.
  u32 getLiveCount() const {
    tbx::LockScope<tbx::SpinLock> scope(mLock);
    return static_cast<u32>(mHandles.size());
  }

 private:
  struct SEntry {
    std::atomic<T*> Object{nullptr};
    u32 Count = 0;
    u32 NextFree = NULL_HANDLE;
  };

  SEntry& entry(u32 handle) {
    const u32 index = handle - 1;
    return mChunks[index / CHUNK_SIZE].load(std::memory_order_relaxed)[index % CHUNK_SIZE];
  }

  // Called under the lock.
  u32 takeFreeHandle() {
    if (mFirstFree != NULL_HANDLE) {
      const u32 handle = mFirstFree;
      mFirstFree = entry(handle).NextFree;
      return handle;
    }
    const u32 index = mUsed;
    if (index / CHUNK_SIZE >= CHUNK_COUNT) {
      TBX_ASSERT_MSG(false, "handle table is full (%u handles)", index);
      return NULL_HANDLE;
    }
    if (index % CHUNK_SIZE == 0) {
      // Chunks are never freed: readers may hold addresses into them.
      mChunks[index / CHUNK_SIZE].store(new SEntry[CHUNK_SIZE], std::memory_order_release);
    }
    ++mUsed;
    return index + 1;
  }

  mutable tbx::SpinLock mLock;
  std::unordered_map<const T*, u32> mHandles;
  u32 mFirstFree = NULL_HANDLE;
  u32 mUsed = 0;
  std::atomic<SEntry*> mChunks[CHUNK_COUNT] = {};
};

// The tables of the object kinds that parameter blocks hold. They live until
// the process ends.
CHandleTable<ITexture>& getTextureHandleTable();
CHandleTable<SLight>& getLightHandleTable();

}  // namespace orvane::video
