// The file manager: keeps the number of io2 files holding a descriptor under
// a limit by suspending the least recently activated ones and resuming a
// suspended file when it is used again.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>

#include "tbx/core/synchronization.h"

namespace tbx::io2 {

class File;

class FileMgr {
 public:
  static FileMgr& Get();

  FileMgr();
  ~FileMgr();
  FileMgr(const FileMgr&) = delete;
  FileMgr& operator=(const FileMgr&) = delete;

  void Add(File* file);
  void Remove(File* file);
  void Activate(File* file);
  void Balance() { Balance(nullptr); }
  void SetMaxActive(int32_t count);
  int32_t GetMaxActive() const { return mMax.load(); }
  int32_t GetActiveCount();
  int32_t GetSuspendedCount();
  void Reserve(int32_t count);
  void Unreserve(int32_t count);

 private:
  // `keep` is the file being activated: never suspended again on its way in.
  void Balance(File* keep);

  Mutex mLock;
  std::list<File*> mActive;
  std::list<File*> mInactive;
  std::atomic<int32_t> mMax{20};
  std::atomic<int32_t> mReserved{0};
};

}  // namespace tbx::io2
