// Base of the framework's shared objects: an intrusive reference count and the
// hooks that run when it falls to one or to zero. Objects live in the
// debugger's counted allocator.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "tbx/core/assert.h"
#include "tbx/debugger/alloc.h"

namespace tbx {

// The count changes atomically, so references may be taken and dropped on
// several threads; the hooks run on the thread whose Release reached them.
class RefCounted {
 public:
  // `start` 1 starts the count at 1, any other value at 0.
  explicit RefCounted(int start = 0) : mRefCount(start == 1 ? 1 : 0) {}
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  virtual ~RefCounted() = default;

  void AddRef() { mRefCount.fetch_add(1); }

  void Release() {
    const int32_t result = mRefCount.fetch_sub(1) - 1;
    TBX_ASSERT(result >= 0);
    if (result == 0) {
      OnLastReference();
      Destroy();
    } else if (result == 1) {
      OnSingleReference();
    }
  }

  int32_t GetRefCount() const { return mRefCount.load(); }

  static void* operator new(size_t size) {
    void* p = debugger::Alloc(size);
    if (!p) throw std::bad_alloc();
    return p;
  }
  static void* operator new(size_t size, const std::nothrow_t&) noexcept { return debugger::Alloc(size); }
  static void operator delete(void* p) noexcept { debugger::Free(p); }
  static void operator delete(void* p, const std::nothrow_t&) noexcept { debugger::Free(p); }

 protected:
  virtual void OnLastReference() {}
  virtual void OnSingleReference() {}
  virtual void Destroy() { delete this; }

 private:
  std::atomic<int32_t> mRefCount;
};

}  // namespace tbx
