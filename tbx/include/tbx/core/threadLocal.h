// Per-thread values made on a thread's first access and freed when it ends.
// Every instance is listed in one registry so the thread manager can free a
// finished thread's values and release every key at shut-down.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tbx {

class RawMutex;

class ThreadLocal {
 public:
  using CreateFn = void (*)(void* value);
  using DestroyFn = void (*)(void* value);

  ThreadLocal(CreateFn create, DestroyFn destroy, size_t size);
  ~ThreadLocal();
  ThreadLocal(const ThreadLocal&) = delete;
  ThreadLocal& operator=(const ThreadLocal&) = delete;

  // The calling thread's value; with `create`, made when missing.
  void* Get(bool create = true);
  void Set(void* value);
  void FreeThreadValue();
  void AllocateKey();
  void FreeKey();
  ThreadLocal* GetNext() const { return mNext; }

 protected:
  ThreadLocal(const void* initialValue, size_t size);

 private:
  void Register();
  void* Create();

  ThreadLocal* mNext = nullptr;
  size_t mSize;
  // The platform key plus one; 0 while none is allocated. Read by every
  // thread, changed only when the key is allocated or freed.
  std::atomic<uint64_t> mKey{0};
  const void* mInitialValue = nullptr;
  CreateFn mCreate = nullptr;
  DestroyFn mDestroy = nullptr;
  std::vector<void*> mValues;
};

namespace thread_local_detail {
// Holds the initial value; a base placed before ThreadLocal, so the value
// exists before the ThreadLocal part keeps its address.
template <typename T>
struct Initial {
  T mInitial;
};
}  // namespace thread_local_detail

// Typed form: every thread starts with a copy of the initial value.
template <typename T>
class ThreadLocalValue : private thread_local_detail::Initial<T>, public ThreadLocal {
 public:
  explicit ThreadLocalValue(const T& initial = T())
      : thread_local_detail::Initial<T>{initial}, ThreadLocal(&this->mInitial, sizeof(T)) {}
  T* get(bool create = true) { return static_cast<T*>(Get(create)); }
};

ThreadLocal* GetThreadLocalList();
RawMutex& GetThreadLocalLock();

}  // namespace tbx
