// Locks and conditions of the framework: spin locks for a few instructions,
// re-entrant mutexes (with and without profiler events), a condition bound to
// a mutex, and the scope guard over all of them.
#pragma once

#include <atomic>
#include <cstdint>

namespace tbx {

// Busy-wait lock over one separately allocated word; a waiter yields its time
// slice between attempts.
class SpinLock {
 public:
  SpinLock();
  ~SpinLock();
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

  void Lock();
  bool TryLock();
  void Unlock();

 private:
  std::atomic<int32_t>* mWord;  // 0 free, 1 taken; null when its allocation failed
};

// A SpinLock that its owning thread may take again.
class RecursiveSpinLock {
 public:
  RecursiveSpinLock() = default;
  RecursiveSpinLock(const RecursiveSpinLock&) = delete;
  RecursiveSpinLock& operator=(const RecursiveSpinLock&) = delete;

  bool Lock();
  void Unlock();

 private:
  // Only the holder writes the owner; others only compare it with their own id.
  std::atomic<uint64_t> mOwner{0};
  int32_t mCount = 0;
  SpinLock mLock;
};

struct MutexHolder;

// Blocking, re-entrant mutex whose lock and unlock are reported to the profiler.
class Mutex {
 public:
  explicit Mutex(int flag = 0);  // the flag has no effect on this platform
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock();
  bool TryLock();  // waits at most 1 ms
  void Unlock();

 private:
  friend class Condition;
  MutexHolder* mHolder;  // stable address: conditions keep a pointer to it
};

// The same mutex without profiler events, for code the profiler depends on.
class RawMutex {
 public:
  explicit RawMutex(int flag = 0);
  ~RawMutex();
  RawMutex(const RawMutex&) = delete;
  RawMutex& operator=(const RawMutex&) = delete;

  void Lock();
  bool TryLock();
  void Unlock();

 private:
  static constexpr int kStorageSize = 80;
  alignas(16) unsigned char mStorage[kStorageSize];
  struct Impl;
  Impl* mImpl;
};

struct ConditionImpl;

// Condition variable bound to one Mutex. Wait is called with the mutex held
// and returns with it held again.
class Condition {
 public:
  explicit Condition(Mutex& mutex);
  ~Condition();
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  int Signal();     // always 1
  int Broadcast();  // 0 when nobody waited; returns after every woken waiter took its wake-up
  bool Wait(uint32_t timeoutMs = 0);  // 0: no limit; false on time-out

 private:
  ConditionImpl* mImpl;
};

template <typename LockT>
class LockScope {
 public:
  explicit LockScope(LockT& lock) : mLock(&lock) { mLock->Lock(); }
  ~LockScope() { mLock->Unlock(); }
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;

 private:
  LockT* mLock;
};

}  // namespace tbx
