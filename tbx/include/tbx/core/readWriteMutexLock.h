// Many readers or one writer, over a Mutex and two Conditions. The writer may
// take the lock again and may also read; writers are not preferred, so a
// steady stream of readers keeps a writer waiting.
#pragma once

#include <cstdint>

#include "tbx/core/synchronization.h"

namespace tbx {

class ReadWriteMutexLock {
 public:
  ReadWriteMutexLock();
  ~ReadWriteMutexLock();
  ReadWriteMutexLock(const ReadWriteMutexLock&) = delete;
  ReadWriteMutexLock& operator=(const ReadWriteMutexLock&) = delete;

  // Time-outs in ms, each applying to one wait (0: no limit); false on
  // time-out, with nothing taken.
  bool ReadLock(uint32_t timeoutMs = 0);
  bool WriteLock(uint32_t timeoutMs = 0);
  bool TryReadLock();
  bool TryWriteLock();
  bool ReadUnlock();   // always true
  bool WriteUnlock();  // always true

 private:
  Mutex mMutex{0};
  Condition mReadCondition{mMutex};
  Condition mWriteCondition{mMutex};
  int32_t Readers = 0;            // read holds
  int32_t Writers = 0;            // nesting depth of the single writer
  uint64_t WriteAccessOwner = 0;  // the writer's thread id, 0 when none
};

}  // namespace tbx
