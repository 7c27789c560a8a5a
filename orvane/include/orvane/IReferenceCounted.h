// Base of every shared engine object: an intrusive reference count changed
// with interlocked operations, and the hooks boost::intrusive_ptr uses.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <boost/intrusive_ptr.hpp>

#include "tbx/core/atomic.h"

namespace orvane {

// The count alone, without a function table: interlocked changes only.
class IReferenceCountedBase {
 public:
  explicit IReferenceCountedBase(int32_t initial = 0) : mReferenceCounter(initial) {}
  IReferenceCountedBase(const IReferenceCountedBase&) = delete;
  IReferenceCountedBase& operator=(const IReferenceCountedBase&) = delete;

  void grab() const { mReferenceCounter.Increment(); }

  // The new count. Below zero the object was released more often than it
  // was taken: a programming error that is reported and ends the program
  // before anything is destroyed twice.
  int32_t decrement() const {
    const int32_t count = mReferenceCounter.Decrement();
    if (count < 0) {
      std::fputs("orvane: reference count dropped below zero\n", stderr);
      std::abort();
    }
    return count;
  }

  // Whether this release took the last reference.
  bool release() const { return decrement() == 0; }

  int32_t getReferenceCount() const { return mReferenceCounter.Load(); }

 private:
  mutable tbx::AtomicInt mReferenceCounter;
};

class IReferenceCounted {
 public:
  // False starts the count at 0 (the first intrusive pointer takes it to 1);
  // true at 1, for a creator that holds its reference without a grab.
  explicit IReferenceCounted(bool startReferenced = false) : mCounter(startReferenced ? 1 : 0) {}
  // A copied object starts with its own count, not its source's.
  IReferenceCounted(const IReferenceCounted&) : mCounter(0) {}
  IReferenceCounted& operator=(const IReferenceCounted&) { return *this; }

  void grab() const { mCounter.grab(); }

  // Drops one reference; at zero runs the pre-delete hook and deletes the
  // object. Returns true when the object was deleted.
  bool drop() const {
    if (!mCounter.release()) return false;
    const_cast<IReferenceCounted*>(this)->onPreDelete();
    delete this;
    return true;
  }

  int32_t getReferenceCount() const { return mCounter.getReferenceCount(); }

 protected:
  virtual ~IReferenceCounted() = default;
  // Runs once, just before the last drop deletes the object.
  virtual void onPreDelete() {}

 private:
  IReferenceCountedBase mCounter;
};

inline void intrusive_ptr_add_ref(const IReferenceCounted* object) { object->grab(); }
inline void intrusive_ptr_release(const IReferenceCounted* object) { object->drop(); }

}  // namespace orvane
