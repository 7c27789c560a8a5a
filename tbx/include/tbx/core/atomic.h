// 32-bit integer changed with full-barrier atomic operations, and a full
// memory barrier. Thread status, task counters and queue counters use them.
#pragma once

#include <atomic>
#include <cstdint>

namespace tbx {

class AtomicInt {
 public:
  AtomicInt() : mValue(0) {}
  explicit AtomicInt(int32_t value) { mValue.exchange(value); }
  AtomicInt(const AtomicInt&) = delete;
  AtomicInt& operator=(int32_t value) {
    mValue.exchange(value);
    return *this;
  }

  int32_t Load() const { return mValue.load(); }
  // Stores `value` and returns the previous value.
  int32_t Exchange(int32_t value) { return mValue.exchange(value); }
  // Stores `value` when the current value is `expected`; returns the previous value.
  int32_t CompareExchange(int32_t value, int32_t expected) {
    mValue.compare_exchange_strong(expected, value);
    return expected;
  }
  // Return the new value.
  int32_t Increment() { return mValue.fetch_add(1) + 1; }
  int32_t Decrement() { return mValue.fetch_sub(1) - 1; }
  int32_t Add(int32_t delta) { return mValue.fetch_add(delta) + delta; }

 private:
  std::atomic<int32_t> mValue;
};

// ThreadSanitizer does not follow fences: code that publishes through an
// atomic orders by that atomic's own operations instead.
inline void MemoryBarrier() { std::atomic_thread_fence(std::memory_order_seq_cst); }

}  // namespace tbx
