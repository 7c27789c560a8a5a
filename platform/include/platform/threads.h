// Threads and their synchronisation objects over POSIX threads: thread
// creation with stack size and name, thread ids, thread-local keys, events,
// mutexes, counting semaphores, a monotonic clock, sleep and yield.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::threads {

// Time-out meaning "wait without limit".
constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// ---------------------------------------------------------------------------
// Threads

// Operating-system id of a thread (its kernel thread id); never 0.
using ThreadId = uint64_t;
ThreadId CurrentThreadId();

using ThreadFunction = void (*)(void* argument);

// A thread started here or attached to an existing one.
struct ThreadHandle;

// Starts `function(argument)` on a new thread with at least `stackSize` bytes
// of stack (0: the system default; never below the system minimum). Returns
// once the new thread runs and its id is known; null when it cannot be made.
ThreadHandle* CreateThread(ThreadFunction function, void* argument, size_t stackSize);
// A handle naming the calling thread; it cannot be joined.
ThreadHandle* AttachCurrentThread();
// Waits for the end of a thread made by CreateThread. False for an attached
// handle, a thread already joined, or the calling thread itself.
bool JoinThread(ThreadHandle* thread);
// Frees the handle; a created thread that was never joined is detached.
void ReleaseThread(ThreadHandle* thread);

ThreadId GetThreadId(const ThreadHandle* thread);
// Names the thread for debuggers and process listings; the system keeps the
// first 15 bytes.
bool SetThreadName(ThreadHandle* thread, const char* name);
// Priorities are not applied on Linux (raising a thread's niceness back needs
// privileges); always false.
bool SetThreadPriority(ThreadHandle* thread, int priority);
// Bit i of `mask` allows CPU i. False when no allowed CPU is in the mask.
bool SetThreadAffinity(ThreadHandle* thread, uint64_t mask);
// The CPUs this process's threads may run on, as a bit mask of CPUs 0-63.
uint64_t GetProcessAffinityMask();

// ---------------------------------------------------------------------------
// Thread-local keys: one pointer-sized slot per thread, null until set.

using TlsKey = uint32_t;
bool CreateTlsKey(TlsKey* key);
void DeleteTlsKey(TlsKey key);
void* GetTlsValue(TlsKey key);
bool SetTlsValue(TlsKey key, void* value);

// ---------------------------------------------------------------------------
// Locks

// Non-recursive mutex for short critical sections. Locking it twice on one
// thread deadlocks.
class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock();
  bool TryLock();
  void Unlock();

 private:
  alignas(16) unsigned char mStorage[64];
};

// Mutex its holder may take again; each Lock needs one Unlock.
class RecursiveMutex {
 public:
  RecursiveMutex();
  ~RecursiveMutex();
  RecursiveMutex(const RecursiveMutex&) = delete;
  RecursiveMutex& operator=(const RecursiveMutex&) = delete;

  void Lock();
  // Waits at most `timeoutMs` (0: one attempt); true when taken.
  bool TryLock(uint32_t timeoutMs = 0);
  void Unlock();

 private:
  alignas(16) unsigned char mStorage[64];
};

// ---------------------------------------------------------------------------
// Events and semaphores

// An event is set or not. Setting an auto-reset event releases exactly one
// waiter (the event stays set until one comes); a manual-reset event stays set,
// releasing every waiter, until it is reset.
class Event {
 public:
  explicit Event(bool manualReset, bool initiallySet = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // True when the event released this waiter, false on time-out.
  bool Wait(uint32_t timeoutMs = kInfinite);
  // Waits until one of `count` events releases the caller and returns its
  // index (the lowest when several are set at once), or -1 on time-out. At
  // most one auto-reset event is consumed.
  static int WaitAny(Event* const* events, int count, uint32_t timeoutMs = kInfinite);

 private:
  struct Impl;
  Impl* mImpl;
};

// Counting semaphore between 0 and a maximum.
class Semaphore {
 public:
  Semaphore(int32_t initialCount, int32_t maximumCount);
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Adds `count`; false (and nothing added) when that would pass the maximum.
  bool Release(int32_t count = 1);
  // Takes one; false on time-out.
  bool Wait(uint32_t timeoutMs = kInfinite);
  bool TryWait() { return Wait(0); }

 private:
  struct Impl;
  Impl* mImpl;
};

// ---------------------------------------------------------------------------
// Time

// Monotonic clock: ticks since an arbitrary start, GetTickFrequency() a second.
uint64_t GetTicks();
uint64_t GetTickFrequency();
void Sleep(uint32_t ms);
// Gives the rest of the time slice to another thread.
void Yield();

// The CPU time a thread has used. The clock of the calling thread is taken
// once and read from any thread while that thread lives; reading it after
// the thread ended fails.
using CpuClock = int32_t;
bool GetCurrentThreadCpuClock(CpuClock& clock);
bool ReadCpuClockNanoseconds(CpuClock clock, uint64_t& nanoseconds);

}  // namespace platform::threads
