// A standard allocator over DebuggerAlloc, for the debugger's own containers:
// what they hold never goes through the allocators the debugger watches.
#pragma once

#include <cstddef>
#include <new>

#include "tbx/debugger/alloc.h"

namespace tbx::debugger {

template <class T>
class DebuggerAllocator {
 public:
  using value_type = T;

  DebuggerAllocator() noexcept = default;
  template <class U>
  DebuggerAllocator(const DebuggerAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* memory = DebuggerAlloc(n * sizeof(T));
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* p, size_t) noexcept { DebuggerFree(p); }

  template <class U>
  bool operator==(const DebuggerAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace tbx::debugger
