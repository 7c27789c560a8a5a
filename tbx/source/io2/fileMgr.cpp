// The file manager's lists of active and suspended files and the balancing
// that keeps the active ones under the limit.
#include "tbx/io2/fileMgr.h"

#include <algorithm>

#include "tbx/core/assert.h"
#include "tbx/io2/device.h"

namespace tbx::io2 {

// Never destroyed: files released by static destructors still unregister.
FileMgr& FileMgr::Get() {
  static FileMgr* manager = new FileMgr();
  return *manager;
}

FileMgr::FileMgr() : mLock(1) {}

FileMgr::~FileMgr() {
  mMax.store(0);
  Balance();
}

void FileMgr::Add(File* file) {
  LockScope<Mutex> lock(mLock);
  if (std::find(mActive.begin(), mActive.end(), file) != mActive.end()) return;
  if (std::find(mInactive.begin(), mInactive.end(), file) != mInactive.end()) return;
  mActive.push_front(file);
  Balance(file);
}

// A file suspended by its owner rather than by Balance stays in the active
// list: both lists are searched, the expected one first.
void FileMgr::Remove(File* file) {
  LockScope<Mutex> lock(mLock);
  std::list<File*>& expected = file->IsSuspended() ? mInactive : mActive;
  std::list<File*>& other = file->IsSuspended() ? mActive : mInactive;
  auto it = std::find(expected.begin(), expected.end(), file);
  if (it != expected.end()) {
    expected.erase(it);
    return;
  }
  it = std::find(other.begin(), other.end(), file);
  TBX_ASSERT(it != other.end());
  if (it != other.end()) other.erase(it);
}

void FileMgr::Activate(File* file) {
  LockScope<Mutex> lock(mLock);
  auto it = std::find(mInactive.begin(), mInactive.end(), file);
  if (it != mInactive.end()) {
    mInactive.erase(it);
    mActive.push_front(file);
  } else {
    it = std::find(mActive.begin(), mActive.end(), file);
    TBX_ASSERT(it != mActive.end());
    if (it == mActive.end()) return;
    mActive.splice(mActive.begin(), mActive, it);
  }
  if (file->IsSuspended()) {
    Balance(file);
    file->Resume();
  }
}

void FileMgr::Balance(File* keep) {
  LockScope<Mutex> lock(mLock);
  const int32_t max = mMax.load();
  const int32_t limit = max - std::min(mReserved.load(), max);
  auto it = mActive.end();
  while (it != mActive.begin() && static_cast<int32_t>(mActive.size()) > limit) {
    --it;
    File* file = *it;
    if (file != keep && file->IsSuspendable() && file->Suspend()) {
      mInactive.push_front(file);
      it = mActive.erase(it);
    }
  }
}

void FileMgr::SetMaxActive(int32_t count) {
  mMax.store(count);
  Balance();
}

int32_t FileMgr::GetActiveCount() {
  LockScope<Mutex> lock(mLock);
  return static_cast<int32_t>(mActive.size()) + mReserved.load();
}

int32_t FileMgr::GetSuspendedCount() {
  LockScope<Mutex> lock(mLock);
  return static_cast<int32_t>(mInactive.size());
}

void FileMgr::Reserve(int32_t count) {
  mReserved.fetch_add(count);
  Balance();
}

void FileMgr::Unreserve(int32_t count) { mReserved.fetch_sub(count); }

}  // namespace tbx::io2
