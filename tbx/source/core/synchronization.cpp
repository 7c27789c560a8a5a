// Spin locks, re-entrant mutexes and the condition bound to a mutex, over the
// platform layer's locks, semaphores and events.
#include "tbx/core/synchronization.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "platform/threads.h"
#include "tbx/core/alloc.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/debugger/profiler.h"

namespace tbx {
namespace {

// A lock without its memory cannot protect anything; going on would corrupt
// whatever it guards, so running out here ends the program.
template <typename T, typename... Args>
T* NewFromFramework(const char* what, Args&&... args) {
  void* memory = Alloc(sizeof(T));
  if (!memory) {
    std::fprintf(stderr, "[tbx] out of memory for a %s\n", what);
    std::abort();
  }
  return new (memory) T(std::forward<Args>(args)...);
}

template <typename T>
void DeleteFromFramework(T* object) {
  if (!object) return;
  object->~T();
  Free(object);
}

using debugger::ConditionCategory;
using debugger::MutexCategory;

// Outcomes of a wait, named as the assertions of the condition report them.
enum WaitResult { WAIT_OBJECT_0 = 0, WAIT_TIMEOUT = 0x102 };

}  // namespace

// ---------------------------------------------------------------------------
// SpinLock

SpinLock::SpinLock() : mWord(NewFromFramework<std::atomic<int32_t>>("spin lock", 0)) {}

SpinLock::~SpinLock() { DeleteFromFramework(mWord); }

void SpinLock::Lock() {
  int32_t expected = 0;
  while (!mWord->compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
    expected = 0;
    Sleep(0);
  }
}

bool SpinLock::TryLock() {
  int32_t expected = 0;
  return mWord->compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

// A releasing store publishes the section's writes to the next taker; a full
// exchange would add a locked instruction to every short section.
void SpinLock::Unlock() { mWord->store(0, std::memory_order_release); }

// ---------------------------------------------------------------------------
// RecursiveSpinLock

bool RecursiveSpinLock::Lock() {
  const uint64_t self = platform::threads::CurrentThreadId();
  // Another thread's id is never ours, so a stale read cannot match.
  if (mOwner.load(std::memory_order_relaxed) == self) {
    ++mCount;
    return true;
  }
  mLock.Lock();
  mOwner.store(self, std::memory_order_relaxed);
  mCount = 1;
  return true;
}

void RecursiveSpinLock::Unlock() {
  if (--mCount == 0) {
    mOwner.store(0, std::memory_order_relaxed);
    mLock.Unlock();
  }
}

// ---------------------------------------------------------------------------
// Mutex and RawMutex

struct MutexHolder {
  platform::threads::RecursiveMutex mutex;
};

Mutex::Mutex(int) : mHolder(NewFromFramework<MutexHolder>("mutex")) {}

Mutex::~Mutex() { DeleteFromFramework(mHolder); }

void Mutex::Lock() {
  // The event spans the wait, so the profiler shows the time spent blocked.
  debugger::ProfilerScope scope(MutexCategory(), "[tbx] Mutex::Lock", this);
  mHolder->mutex.Lock();
}

bool Mutex::TryLock() {
  if (!mHolder->mutex.TryLock(1)) return false;
  debugger::ProfilerScope scope(MutexCategory(), "[tbx] Mutex::Lock", this);
  return true;
}

void Mutex::Unlock() {
  debugger::ProfilerScope scope(MutexCategory(), "[tbx] Mutex::Unlock", this);
  mHolder->mutex.Unlock();
}

struct RawMutex::Impl {
  platform::threads::RecursiveMutex mutex;
};

RawMutex::RawMutex(int) {
  static_assert(sizeof(Impl) <= kStorageSize, "s <= maxSize");
  static_assert(alignof(Impl) <= 16);
  mImpl = new (mStorage) Impl;
}

RawMutex::~RawMutex() { mImpl->~Impl(); }

void RawMutex::Lock() { mImpl->mutex.Lock(); }

bool RawMutex::TryLock() { return mImpl->mutex.TryLock(1); }

void RawMutex::Unlock() { mImpl->mutex.Unlock(); }

// ---------------------------------------------------------------------------
// Condition
//
// The counter-and-semaphore construction: a waiter counts itself in, lets go
// of the bound mutex and waits on the semaphore; Signal releases the
// semaphore once per waiter it wakes, Broadcast once for every waiter and
// then waits until the last of them has taken its wake-up.
//
// Releasing the mutex and starting the wait are two steps here, not one. No
// wake-up is lost in between: the waiter is counted before it lets go of the
// mutex, so a Signal sent under the mutex right after sees it and releases
// the semaphore, and the semaphore keeps that count until the waiter arrives.

struct ConditionImpl {
  explicit ConditionImpl(MutexHolder* holder) : mutex(holder) {}

  MutexHolder* mutex;
  platform::threads::Semaphore semaphore{0, INT_MAX};
  platform::threads::Event waitersDone{true};
  platform::threads::Mutex counters;  // guards the two counts below
  int32_t waiters = 0;                // inside Wait and not yet released
  int32_t mBroadcast = 0;             // released by a broadcast and not yet woken
};

Condition::Condition(Mutex& mutex) : mImpl(NewFromFramework<ConditionImpl>("condition", mutex.mHolder)) {}

Condition::~Condition() { DeleteFromFramework(mImpl); }

int Condition::Signal() {
  debugger::ProfilerScope scope(ConditionCategory(), "[tbx] Condition::Signal", this);
  mImpl->counters.Lock();
  if (mImpl->waiters > 0) {
    mImpl->semaphore.Release(1);
    --mImpl->waiters;
  }
  mImpl->counters.Unlock();
  return 1;
}

int Condition::Broadcast() {
  debugger::ProfilerScope scope(ConditionCategory(), "[tbx] Condition::Broadcast", this);
  mImpl->counters.Lock();
  const int32_t count = mImpl->waiters;
  if (count == 0) {
    mImpl->counters.Unlock();
    return 0;
  }
  mImpl->mBroadcast += count;
  mImpl->semaphore.Release(count);
  mImpl->waiters = 0;
  mImpl->counters.Unlock();
  mImpl->waitersDone.Wait();
  mImpl->waitersDone.Reset();
  return 1;
}

bool Condition::Wait(uint32_t timeoutMs) {
  debugger::ProfilerScope scope(ConditionCategory(), "[tbx] Condition::Wait", this);
  ConditionImpl* impl = mImpl;

  impl->counters.Lock();
  ++impl->waiters;
  impl->counters.Unlock();

  // Callers hold the bound mutex once; one unlock lets other threads in.
  impl->mutex->mutex.Unlock();
  WaitResult waitResult = impl->semaphore.Wait(timeoutMs == 0 ? platform::threads::kInfinite : timeoutMs)
                              ? WAIT_OBJECT_0
                              : WAIT_TIMEOUT;

  impl->counters.Lock();
  if (waitResult == WAIT_TIMEOUT) {
    // A Signal may have come between the time-out and this lock: then it
    // counted this thread out already and its release is ours to take.
    if (impl->semaphore.TryWait())
      waitResult = WAIT_OBJECT_0;
    else
      --impl->waiters;
    const int32_t mBroadcast = impl->mBroadcast;
    TBX_ASSERT(mBroadcast == 0 || waitResult == WAIT_OBJECT_0);
  }
  const bool woken = waitResult == WAIT_OBJECT_0;
  bool lastBroadcastWaiter = false;
  if (woken && impl->mBroadcast > 0) lastBroadcastWaiter = --impl->mBroadcast == 0;
  impl->counters.Unlock();

  if (lastBroadcastWaiter) impl->waitersDone.Set();
  impl->mutex->mutex.Lock();
  return woken;
}

}  // namespace tbx
