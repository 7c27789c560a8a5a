// Entry points to the calling thread's process-buffer scratch memory:
// short-lived blocks, released on the thread that took them.
#pragma once

#include <cstddef>
#include <type_traits>

#include "orvane/core/orvaneTypes.h"

namespace orvane::core {

// A scratch block of at least size bytes; null when it cannot be had and the
// thread's fallback flag is off.
void* allocProcessBuffer(u32 size);
// Gives a block of allocProcessBuffer back (null is ignored).
void releaseProcessBuffer(void* block);
// Whether a request the thread's heap cannot hold goes to the general
// allocator; true until changed. Callers set it around large requests and
// restore the previous value.
bool getProcessBufferFallback();
void setProcessBufferFallback(bool fallback);

// A scratch array of `count` uninitialised elements from the calling thread's
// process buffer, taken with the fall-back flag set and given back, with the
// previous flag, when the object goes. get() is null when no memory was had.
template <typename T>
class CProcessBufferArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "process-buffer arrays hold plain values");

 public:
  explicit CProcessBufferArray(size_t count) : mFallback(getProcessBufferFallback()) {
    setProcessBufferFallback(true);
    const size_t bytes = count * sizeof(T);
    mData = bytes <= 0xFFFFFFFFu ? static_cast<T*>(allocProcessBuffer(static_cast<u32>(bytes))) : nullptr;
  }
  ~CProcessBufferArray() {
    releaseProcessBuffer(mData);
    setProcessBufferFallback(mFallback);
  }
  CProcessBufferArray(const CProcessBufferArray&) = delete;
  CProcessBufferArray& operator=(const CProcessBufferArray&) = delete;

  T* get() const { return mData; }
  T& operator[](size_t i) const { return mData[i]; }

 private:
  bool mFallback;
  T* mData;
};

}  // namespace orvane::core
