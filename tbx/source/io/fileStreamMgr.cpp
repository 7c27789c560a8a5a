// The file stream manager: registration of open streams, suspension of the
// least recently used one when too many are open, and resumption on use.
#include "tbx/io/fileStreamMgr.h"

#include <algorithm>
#include <cstdio>

#include "tbx/app/globals.h"
#include "tbx/core/assert.h"
#include "developerCheck.h"
#include "tbx/io/fileStream.h"
#include "tbx/io/fs.h"

namespace tbx {

namespace {

// A resumed stream reopens the file it had: never emptied, never created
// anew, and at its saved position rather than at the end.
constexpr uint32_t kNotOnResume = Truncate | Create | Append;

void Remove(std::vector<FileStream*>& list, FileStream* stream) {
  list.erase(std::remove(list.begin(), list.end(), stream), list.end());
}

bool Contains(const std::vector<FileStream*>& list, const FileStream* stream) {
  return std::find(list.begin(), list.end(), stream) != list.end();
}

}  // namespace

FileStreamMgr::~FileStreamMgr() {
  TBX_ASSERT(mActiveList.size() == 0);
  TBX_ASSERT(mInactiveList.size() == 0);
}

bool FileStreamMgr::Open(FileStream& stream, const char* path, uint32_t flags) {
  TBX_ASSERT_IO_DEVELOPER_CHECK();
  stream.mOpenPath = path ? path : "";
  stream.mOpenFlags = flags;
  if (!stream.mImpl.Open(path, flags)) return false;
  LockScope<RecursiveSpinLock> lock(mLock);
  stream.mState.store(FileStream::STATE_OPENED);
  Register(stream);
  Stamp(stream);
  return true;
}

void FileStreamMgr::Close(FileStream& stream) {
  LockScope<RecursiveSpinLock> lock(mLock);
  Remove(mActiveList, &stream);
  Remove(mInactiveList, &stream);
  // A suspended stream has no handle open.
  if (stream.mState.load() == FileStream::STATE_OPENED) stream.mImpl.Close();
  stream.mState.store(FileStream::STATE_CLOSED);
  stream.mOpenPath.clear();
  stream.mSavedPosition = 0;
}

void FileStreamMgr::Touch(FileStream& stream) {
  LockScope<RecursiveSpinLock> lock(mLock);
  if (stream.mState.load() == FileStream::STATE_SUSPENDED && Contains(mInactiveList, &stream)) {
    Remove(mInactiveList, &stream);
    Register(stream);
    stream.mState.store(FileStream::STATE_OPENED);
    const bool ret = stream.mImpl.Open(stream.mOpenPath.c_str(), stream.mOpenFlags & ~kNotOnResume);
    TBX_ASSERT(ret);
    stream.mImpl.Seek(static_cast<int32_t>(stream.mSavedPosition), 0);
    std::printf("A: %d, I: %d\n", static_cast<int>(mActiveList.size()),
                static_cast<int>(mInactiveList.size()));
  }
  Stamp(stream);
}

void FileStreamMgr::SuspendAll() {
  LockScope<RecursiveSpinLock> lock(mLock);
  std::vector<FileStream*> keep;
  for (FileStream* stream : mActiveList) {
    if (stream->mUsers.load() > 0) {
      keep.push_back(stream);
      continue;
    }
    Suspend(*stream);
    mInactiveList.push_back(stream);
  }
  mActiveList.swap(keep);
}

size_t FileStreamMgr::GetActiveCount() {
  LockScope<RecursiveSpinLock> lock(mLock);
  return mActiveList.size();
}

size_t FileStreamMgr::GetInactiveCount() {
  LockScope<RecursiveSpinLock> lock(mLock);
  return mInactiveList.size();
}

void FileStreamMgr::Register(FileStream& stream) {
  if (mActiveList.size() < kMaxActive) {
    mActiveList.push_back(&stream);
    return;
  }
  std::sort(mActiveList.begin(), mActiveList.end(),
            [](const FileStream* a, const FileStream* b) { return a->mUseStamp > b->mUseStamp; });
  // The least recently used stream that no operation (the reader thread's
  // included) is using: its handle must stay open while it is read. When all
  // are in use the list grows past the limit for a while.
  for (auto it = mActiveList.rbegin(); it != mActiveList.rend(); ++it) {
    FileStream* victim = *it;
    if (victim->mUsers.load() > 0) continue;
    mActiveList.erase(std::next(it).base());
    Suspend(*victim);
    mInactiveList.push_back(victim);
    break;
  }
  mActiveList.push_back(&stream);
}

void FileStreamMgr::Suspend(FileStream& stream) {
  if (stream.mState.load() != FileStream::STATE_OPENED) return;
  stream.mSavedPosition = stream.mImpl.Tell();
  stream.mImpl.Close();
  stream.mState.store(FileStream::STATE_SUSPENDED);
}

void FileStreamMgr::Stamp(FileStream& stream) { stream.mUseStamp = mUseCounter++; }

FileStreamMgr* GetFileStreamMgr() {
  Globals* globals = GetGlobals();
  return globals ? globals->GetFileStreamMgr() : nullptr;
}

}  // namespace tbx
