// Threads, thread-local keys, locks, events, semaphores and the clock over
// POSIX threads.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "platform/threads.h"

#include <cerrno>

namespace platform::threads {
namespace {

timespec MonotonicNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

timespec AddMs(timespec t, uint32_t ms) {
  t.tv_sec += ms / 1000;
  t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

// Condition variables wait against the monotonic clock so that a change of
// the wall clock cannot stretch or cut a time-out.
void InitMonotonicCond(pthread_cond_t* cond) {
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(cond, &attr);
  pthread_condattr_destroy(&attr);
}

// Waits on `cond` until `done()` or the deadline (null: none). True when done.
template <typename Done>
bool WaitUntil(pthread_cond_t* cond, pthread_mutex_t* mutex, const timespec* deadline, Done done) {
  while (!done()) {
    if (!deadline) {
      pthread_cond_wait(cond, mutex);
    } else if (pthread_cond_timedwait(cond, mutex, deadline) == ETIMEDOUT) {
      return done();
    }
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Threads

namespace {
thread_local ThreadId tCurrentId = 0;
}

ThreadId CurrentThreadId() {
  if (tCurrentId == 0) tCurrentId = static_cast<ThreadId>(syscall(SYS_gettid));
  return tCurrentId;
}

struct ThreadHandle {
  pthread_t thread{};
  std::atomic<ThreadId> id{0};
  bool created = false;  // made by CreateThread, so it can be joined once
  std::atomic<bool> joined{false};
  ThreadFunction function = nullptr;
  void* argument = nullptr;
};

namespace {

void* ThreadEntry(void* p) {
  auto* handle = static_cast<ThreadHandle*>(p);
  const ThreadFunction function = handle->function;
  void* const argument = handle->argument;
  // CreateThread waits for the id; after this store the handle belongs to
  // the creator again.
  handle->id.store(CurrentThreadId());
  handle->id.notify_all();
  function(argument);
  return nullptr;
}

}  // namespace

ThreadHandle* CreateThread(ThreadFunction function, void* argument, size_t stackSize) {
  if (!function) return nullptr;
  auto* handle = new (std::nothrow) ThreadHandle;
  if (!handle) return nullptr;
  handle->function = function;
  handle->argument = argument;
  handle->created = true;

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stackSize != 0) {
    const size_t minimum = PTHREAD_STACK_MIN;
    pthread_attr_setstacksize(&attr, std::max(stackSize, minimum));
  }
  const int result = pthread_create(&handle->thread, &attr, ThreadEntry, handle);
  pthread_attr_destroy(&attr);
  if (result != 0) {
    delete handle;
    return nullptr;
  }
  handle->id.wait(0);
  return handle;
}

ThreadHandle* AttachCurrentThread() {
  auto* handle = new (std::nothrow) ThreadHandle;
  if (!handle) return nullptr;
  handle->thread = pthread_self();
  handle->id.store(CurrentThreadId());
  return handle;
}

bool JoinThread(ThreadHandle* thread) {
  if (!thread || !thread->created) return false;
  if (pthread_equal(thread->thread, pthread_self())) return false;
  if (thread->joined.exchange(true)) return false;
  return pthread_join(thread->thread, nullptr) == 0;
}

void ReleaseThread(ThreadHandle* thread) {
  if (!thread) return;
  if (thread->created && !thread->joined.exchange(true)) pthread_detach(thread->thread);
  delete thread;
}

ThreadId GetThreadId(const ThreadHandle* thread) { return thread ? thread->id.load() : 0; }

bool SetThreadName(ThreadHandle* thread, const char* name) {
  if (!thread || !name) return false;
  if (thread->created && thread->joined.load()) return false;
  // The kernel keeps 15 bytes; cut before a UTF-8 continuation byte so the
  // name stays valid text.
  char cut[16];
  size_t length = std::min<size_t>(std::strlen(name), 15);
  if (length < std::strlen(name))
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  std::memcpy(cut, name, length);
  cut[length] = '\0';
  return pthread_setname_np(thread->thread, cut) == 0;
}

bool SetThreadPriority(ThreadHandle*, int) { return false; }

bool SetThreadAffinity(ThreadHandle* thread, uint64_t mask) {
  if (!thread || mask == 0) return false;
  if (thread->created && thread->joined.load()) return false;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < 64 && cpu < CPU_SETSIZE; ++cpu)
    if (mask & (uint64_t{1} << cpu)) CPU_SET(cpu, &set);
  return pthread_setaffinity_np(thread->thread, sizeof(set), &set) == 0;
}

uint64_t GetProcessAffinityMask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 0;
  uint64_t mask = 0;
  for (int cpu = 0; cpu < 64 && cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= uint64_t{1} << cpu;
  return mask;
}

// ---------------------------------------------------------------------------
// Thread-local keys

bool CreateTlsKey(TlsKey* key) {
  pthread_key_t k;
  if (!key || pthread_key_create(&k, nullptr) != 0) return false;
  *key = static_cast<TlsKey>(k);
  return true;
}

void DeleteTlsKey(TlsKey key) { pthread_key_delete(static_cast<pthread_key_t>(key)); }

void* GetTlsValue(TlsKey key) { return pthread_getspecific(static_cast<pthread_key_t>(key)); }

bool SetTlsValue(TlsKey key, void* value) {
  return pthread_setspecific(static_cast<pthread_key_t>(key), value) == 0;
}

// ---------------------------------------------------------------------------
// Locks

static_assert(sizeof(pthread_mutex_t) <= 64 && alignof(pthread_mutex_t) <= 16);

namespace {
pthread_mutex_t* AsMutex(unsigned char* storage) { return reinterpret_cast<pthread_mutex_t*>(storage); }
}  // namespace

Mutex::Mutex() { pthread_mutex_init(new (mStorage) pthread_mutex_t, nullptr); }
Mutex::~Mutex() { pthread_mutex_destroy(AsMutex(mStorage)); }
void Mutex::Lock() { pthread_mutex_lock(AsMutex(mStorage)); }
bool Mutex::TryLock() { return pthread_mutex_trylock(AsMutex(mStorage)) == 0; }
void Mutex::Unlock() { pthread_mutex_unlock(AsMutex(mStorage)); }

RecursiveMutex::RecursiveMutex() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(new (mStorage) pthread_mutex_t, &attr);
  pthread_mutexattr_destroy(&attr);
}

RecursiveMutex::~RecursiveMutex() { pthread_mutex_destroy(AsMutex(mStorage)); }

void RecursiveMutex::Lock() { pthread_mutex_lock(AsMutex(mStorage)); }

bool RecursiveMutex::TryLock(uint32_t timeoutMs) {
  pthread_mutex_t* mutex = AsMutex(mStorage);
  if (timeoutMs == 0) return pthread_mutex_trylock(mutex) == 0;
  if (timeoutMs == kInfinite) return pthread_mutex_lock(mutex) == 0;
  // pthread_mutex_timedlock only takes a wall-clock deadline, and the wall
  // clock may be slewed or set while we wait: the monotonic clock decides
  // when the time is really up, and an early time-out waits again.
  const timespec start = MonotonicNow();
  const int64_t limitNs = static_cast<int64_t>(timeoutMs) * 1000000;
  int64_t waitedNs = 0;
  while (waitedNs < limitNs) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const uint32_t remainingMs = static_cast<uint32_t>((limitNs - waitedNs + 999999) / 1000000);
    const timespec deadline = AddMs(now, remainingMs);
    const int result = pthread_mutex_timedlock(mutex, &deadline);
    if (result == 0) return true;
    if (result != ETIMEDOUT) return false;
    const timespec after = MonotonicNow();
    waitedNs = (after.tv_sec - start.tv_sec) * 1000000000LL + (after.tv_nsec - start.tv_nsec);
  }
  return false;
}

void RecursiveMutex::Unlock() { pthread_mutex_unlock(AsMutex(mStorage)); }

// ---------------------------------------------------------------------------
// Events
//
// A waiter is released by the Set that finds it waiting, not by looking at
// the event afterwards: Set hands an auto-reset event to the first waiter
// still unreleased (the event then stays clear), so exactly one waiter takes
// each Set, and a manual-reset event releases everyone waiting at that
// moment even if it is reset at once. Lock order: event, then waiter.

namespace {

struct Waiter {
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  int released = -1;  // index of the event that released it; -2 once timed out

  Waiter() {
    pthread_mutex_init(&mutex, nullptr);
    InitMonotonicCond(&cond);
  }
  ~Waiter() {
    pthread_cond_destroy(&cond);
    pthread_mutex_destroy(&mutex);
  }
};

constexpr int kNotReleased = -1;
constexpr int kTimedOut = -2;

}  // namespace

struct Event::Impl {
  struct Entry {
    Waiter* waiter;
    int index;  // the event's index in that waiter's list
  };
  pthread_mutex_t mutex;
  bool manualReset;
  bool set;
  std::vector<Entry> waiters;  // in arrival order
};

Event::Event(bool manualReset, bool initiallySet) : mImpl(new Impl) {
  pthread_mutex_init(&mImpl->mutex, nullptr);
  mImpl->manualReset = manualReset;
  mImpl->set = initiallySet;
}

Event::~Event() {
  pthread_mutex_destroy(&mImpl->mutex);
  delete mImpl;
}

void Event::Set() {
  pthread_mutex_lock(&mImpl->mutex);
  bool handedOver = false;
  for (const Impl::Entry& entry : mImpl->waiters) {
    Waiter* w = entry.waiter;
    pthread_mutex_lock(&w->mutex);
    if (w->released == kNotReleased) {
      w->released = entry.index;
      pthread_cond_signal(&w->cond);
      handedOver = true;
    }
    pthread_mutex_unlock(&w->mutex);
    if (handedOver && !mImpl->manualReset) break;
  }
  if (mImpl->manualReset || !handedOver) mImpl->set = true;
  pthread_mutex_unlock(&mImpl->mutex);
}

void Event::Reset() {
  pthread_mutex_lock(&mImpl->mutex);
  mImpl->set = false;
  pthread_mutex_unlock(&mImpl->mutex);
}

bool Event::Wait(uint32_t timeoutMs) {
  Event* self = this;
  return WaitAny(&self, 1, timeoutMs) == 0;
}

int Event::WaitAny(Event* const* events, int count, uint32_t timeoutMs) {
  if (!events || count <= 0) return -1;
  Waiter waiter;
  int registered = 0;
  // Take an event that is already set, or queue on it. Once queued, a Set on
  // another thread may release the waiter at any moment: its state is read
  // under its lock only.
  bool released = false;
  for (int i = 0; i < count && !released; ++i) {
    Impl* e = events[i]->mImpl;
    pthread_mutex_lock(&e->mutex);
    pthread_mutex_lock(&waiter.mutex);
    if (waiter.released == kNotReleased) {
      if (e->set) {
        waiter.released = i;
        if (!e->manualReset) e->set = false;
      } else {
        e->waiters.push_back({&waiter, i});
        registered = i + 1;
      }
    }
    released = waiter.released != kNotReleased;
    pthread_mutex_unlock(&waiter.mutex);
    pthread_mutex_unlock(&e->mutex);
  }

  pthread_mutex_lock(&waiter.mutex);
  if (waiter.released == kNotReleased) {
    timespec deadline;
    if (timeoutMs != kInfinite) deadline = AddMs(MonotonicNow(), timeoutMs);
    released = WaitUntil(&waiter.cond, &waiter.mutex, timeoutMs == kInfinite ? nullptr : &deadline,
                         [&] { return waiter.released != kNotReleased; });
    // Marked under the waiter's lock, so no Set can hand an event to a
    // waiter that has stopped waiting.
    if (!released) waiter.released = kTimedOut;
  }
  const int result = waiter.released;
  pthread_mutex_unlock(&waiter.mutex);

  for (int i = 0; i < registered; ++i) {
    Impl* e = events[i]->mImpl;
    pthread_mutex_lock(&e->mutex);
    auto& list = e->waiters;
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const Impl::Entry& x) { return x.waiter == &waiter; }),
        list.end());
    pthread_mutex_unlock(&e->mutex);
  }
  return result >= 0 ? result : -1;
}

// ---------------------------------------------------------------------------
// Semaphores

struct Semaphore::Impl {
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  int32_t count;
  int32_t maximum;
};

Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount) : mImpl(new Impl) {
  pthread_mutex_init(&mImpl->mutex, nullptr);
  InitMonotonicCond(&mImpl->cond);
  mImpl->maximum = maximumCount > 0 ? maximumCount : 1;
  mImpl->count = std::clamp(initialCount, 0, mImpl->maximum);
}

Semaphore::~Semaphore() {
  pthread_cond_destroy(&mImpl->cond);
  pthread_mutex_destroy(&mImpl->mutex);
  delete mImpl;
}

bool Semaphore::Release(int32_t count) {
  if (count <= 0) return false;
  pthread_mutex_lock(&mImpl->mutex);
  const bool fits = count <= mImpl->maximum - mImpl->count;
  if (fits) {
    mImpl->count += count;
    if (count == 1)
      pthread_cond_signal(&mImpl->cond);
    else
      pthread_cond_broadcast(&mImpl->cond);
  }
  pthread_mutex_unlock(&mImpl->mutex);
  return fits;
}

bool Semaphore::Wait(uint32_t timeoutMs) {
  pthread_mutex_lock(&mImpl->mutex);
  timespec deadline;
  if (timeoutMs != kInfinite) deadline = AddMs(MonotonicNow(), timeoutMs);
  const bool taken = WaitUntil(&mImpl->cond, &mImpl->mutex, timeoutMs == kInfinite ? nullptr : &deadline,
                               [&] { return mImpl->count > 0; });
  if (taken) --mImpl->count;
  pthread_mutex_unlock(&mImpl->mutex);
  return taken;
}

// ---------------------------------------------------------------------------
// Time

uint64_t GetTicks() {
  const timespec now = MonotonicNow();
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t GetTickFrequency() { return 1000000000ull; }

void Sleep(uint32_t ms) {
  if (ms == 0) {
    sched_yield();
    return;
  }
  timespec request{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&request, &request) != 0 && errno == EINTR) {
  }
}

void Yield() { sched_yield(); }

bool GetCurrentThreadCpuClock(CpuClock& clock) {
  clockid_t id{};
  if (pthread_getcpuclockid(pthread_self(), &id) != 0) return false;
  clock = static_cast<CpuClock>(id);
  return true;
}

bool ReadCpuClockNanoseconds(CpuClock clock, uint64_t& nanoseconds) {
  timespec now{};
  if (clock_gettime(static_cast<clockid_t>(clock), &now) != 0) return false;
  nanoseconds = static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
  return true;
}

}  // namespace platform::threads
