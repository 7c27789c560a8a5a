// Base of every shared engine object: an intrusive reference count changed
// with atomic operations, and the hooks boost::intrusive_ptr uses.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include <boost/intrusive_ptr.hpp>

namespace orvane {

class IReferenceCounted {
 public:
  IReferenceCounted() = default;
  // A copied object starts with its own count, not its source's.
  IReferenceCounted(const IReferenceCounted&) : mReferenceCounter(0) {}
  IReferenceCounted& operator=(const IReferenceCounted&) { return *this; }

  void grab() const { mReferenceCounter.fetch_add(1, std::memory_order_relaxed); }

  // Drops one reference; at zero runs the pre-delete hook and deletes the
  // object. Returns true when the object was deleted. A count below zero is
  // a fatal error: the object was released more often than it was taken.
  bool drop() const {
    const int32_t count = mReferenceCounter.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) {
      const_cast<IReferenceCounted*>(this)->onPreDelete();
      delete this;
      return true;
    }
    if (count < 0) std::abort();
    return false;
  }

  int32_t getReferenceCount() const { return mReferenceCounter.load(std::memory_order_relaxed); }

 protected:
  virtual ~IReferenceCounted() = default;
  // Runs once, just before the last drop deletes the object.
  virtual void onPreDelete() {}

 private:
  mutable std::atomic<int32_t> mReferenceCounter{0};
};

inline void intrusive_ptr_add_ref(const IReferenceCounted* object) { object->grab(); }
inline void intrusive_ptr_release(const IReferenceCounted* object) { object->drop(); }

}  // namespace orvane
