// Per-thread values over platform thread-local keys, and the registry of every
// instance that lets the thread manager free a finished thread's values.
#include "tbx/core/threadLocal.h"

#include <cstdlib>
#include <cstring>

#include "platform/threads.h"
#include "tbx/core/assert.h"
#include "tbx/core/synchronization.h"

namespace tbx {
namespace {

namespace pt = platform::threads;

// What a refused key allocation reports, as the assertion names it.
constexpr uint64_t TLS_OUT_OF_INDEXES = ~uint64_t{0};

// A plain pointer, ready before any static constructor runs, so instances
// built during static initialisation in any order can link themselves in.
ThreadLocal*& RegistryHead() {
  static ThreadLocal* head = nullptr;
  return head;
}

}  // namespace

RawMutex& GetThreadLocalLock() {
  // Never destroyed: thread-local values owned by objects that outlive the
  // static destructors (singletons freed at exit) still lock it.
  static RawMutex* lock = new RawMutex(0);
  return *lock;
}

ThreadLocal* GetThreadLocalList() {
  GetThreadLocalLock();
  return RegistryHead();
}

ThreadLocal::ThreadLocal(CreateFn create, DestroyFn destroy, size_t size)
    : mSize(size), mCreate(create), mDestroy(destroy) {
  Register();
  AllocateKey();
}

ThreadLocal::ThreadLocal(const void* initialValue, size_t size) : mSize(size), mInitialValue(initialValue) {
  Register();
  AllocateKey();
}

// Linking and unlinking take the registry lock too, so that objects made and
// destroyed on different threads (file systems own one each) never race with
// a walk over the registry.
void ThreadLocal::Register() {
  LockScope<RawMutex> lock(GetThreadLocalLock());
  mNext = RegistryHead();
  RegistryHead() = this;
}

ThreadLocal::~ThreadLocal() {
  FreeKey();
  LockScope<RawMutex> lock(GetThreadLocalLock());
  // Newest first: the values of threads that never ran their exit processing.
  while (!mValues.empty()) {
    void* value = mValues.back();
    if (mDestroy) mDestroy(value);
    std::free(value);
    mValues.pop_back();
  }
  for (ThreadLocal** link = &RegistryHead(); *link; link = &(*link)->mNext) {
    if (*link == this) {
      *link = mNext;
      break;
    }
  }
}

void ThreadLocal::AllocateKey() {
  if (mKey.load() != 0) return;
  pt::TlsKey created = 0;
  const uint64_t key = pt::CreateTlsKey(&created) ? created : TLS_OUT_OF_INDEXES;
  TBX_ASSERT(key != TLS_OUT_OF_INDEXES);
  if (key == TLS_OUT_OF_INDEXES) return;
  uint64_t none = 0;
  if (!mKey.compare_exchange_strong(none, key + 1)) {
    pt::DeleteTlsKey(created);  // another thread was first
    return;
  }
  pt::SetTlsValue(created, nullptr);
}

// The stored key is cleared, so a key is released once only (a second release
// could take the number from whoever obtained it in between), and a value
// asked for later gets a fresh key.
void ThreadLocal::FreeKey() {
  const uint64_t key = mKey.exchange(0);
  if (key != 0) pt::DeleteTlsKey(static_cast<pt::TlsKey>(key - 1));
}

void* ThreadLocal::Get(bool create) {
  uint64_t key = mKey.load();
  if (key == 0) {
    if (!create) return nullptr;
    AllocateKey();
    key = mKey.load();
    if (key == 0) return nullptr;
  }
  void* value = pt::GetTlsValue(static_cast<pt::TlsKey>(key - 1));
  if (!value && create) value = Create();
  return value;
}

void ThreadLocal::Set(void* value) {
  const uint64_t key = mKey.load();
  if (key != 0) pt::SetTlsValue(static_cast<pt::TlsKey>(key - 1), value);
}

void* ThreadLocal::Create() {
  const uint64_t key = mKey.load();
  if (key == 0) return nullptr;
  const auto slot = static_cast<pt::TlsKey>(key - 1);
  if (void* value = pt::GetTlsValue(slot)) return value;

  LockScope<RawMutex> lock(GetThreadLocalLock());
  void* value = std::malloc(mSize ? mSize : 1);
  if (!value) return nullptr;
  mValues.push_back(value);
  if (mCreate)
    mCreate(value);
  else if (mInitialValue)
    std::memcpy(value, mInitialValue, mSize);
  else
    std::memset(value, 0, mSize);
  const bool result = pt::SetTlsValue(slot, value);
  TBX_ASSERT(result != 0);
  return value;
}

void ThreadLocal::FreeThreadValue() {
  const uint64_t key = mKey.load();
  if (key == 0) return;
  const auto slot = static_cast<pt::TlsKey>(key - 1);
  void* value = pt::GetTlsValue(slot);
  if (!value) return;

  LockScope<RawMutex> lock(GetThreadLocalLock());
  if (mDestroy) mDestroy(value);
  std::free(value);
  for (size_t i = 0; i < mValues.size(); ++i) {
    if (mValues[i] == value) {
      mValues[i] = mValues.back();
      mValues.pop_back();
      break;
    }
  }
  pt::SetTlsValue(slot, nullptr);
}

}  // namespace tbx
