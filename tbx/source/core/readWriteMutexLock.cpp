// The readers/writer lock: every operation runs under the lock's own mutex.
#include "tbx/core/readWriteMutexLock.h"

#include "tbx/core/assert.h"
#include "tbx/core/thread.h"

namespace tbx {
namespace {

uint64_t GetCurrentThreadId() { return GetCurrentThreadIdentifier(); }

}  // namespace

ReadWriteMutexLock::ReadWriteMutexLock() = default;

ReadWriteMutexLock::~ReadWriteMutexLock() {
  TBX_ASSERT(Readers == 0);
  TBX_ASSERT(Writers == 0);
}

bool ReadWriteMutexLock::ReadLock(uint32_t timeoutMs) {
  LockScope<Mutex> lock(mMutex);
  if (WriteAccessOwner != GetCurrentThreadId()) {
    while (Writers != 0)
      if (!mReadCondition.Wait(timeoutMs)) return false;
  }
  ++Readers;
  return true;
}

bool ReadWriteMutexLock::WriteLock(uint32_t timeoutMs) {
  LockScope<Mutex> lock(mMutex);
  if (WriteAccessOwner != GetCurrentThreadId()) {
    while (Readers != 0 || Writers != 0)
      if (!mWriteCondition.Wait(timeoutMs)) return false;
    WriteAccessOwner = GetCurrentThreadId();
  }
  ++Writers;
  return true;
}

bool ReadWriteMutexLock::TryReadLock() {
  LockScope<Mutex> lock(mMutex);
  if (WriteAccessOwner != GetCurrentThreadId() && Writers != 0) return false;
  ++Readers;
  return true;
}

bool ReadWriteMutexLock::TryWriteLock() {
  LockScope<Mutex> lock(mMutex);
  if (WriteAccessOwner != GetCurrentThreadId()) {
    if (Readers != 0 || Writers != 0) return false;
    WriteAccessOwner = GetCurrentThreadId();
  }
  ++Writers;
  return true;
}

bool ReadWriteMutexLock::ReadUnlock() {
  LockScope<Mutex> lock(mMutex);
  TBX_ASSERT(Readers > 0);
  // An unmatched unlock is reported and not counted: a negative count would
  // keep every writer out for good.
  if (Readers <= 0) return true;
  --Readers;
  if (Readers == 0 && Writers == 0) mWriteCondition.Signal();
  return true;
}

bool ReadWriteMutexLock::WriteUnlock() {
  LockScope<Mutex> lock(mMutex);
  TBX_ASSERT(Writers > 0);
  TBX_ASSERT(WriteAccessOwner == GetCurrentThreadId());
  // Another thread's unlock still counts (the writer's hold goes), but one
  // without any hold is not counted, for the same reason as above.
  if (Writers <= 0) return true;
  if (--Writers == 0) {
    WriteAccessOwner = 0;
    mWriteCondition.Signal();
    mReadCondition.Broadcast();
  }
  return true;
}

}  // namespace tbx
