// Keeps the number of file handles held by file streams bounded: every open
// stream is registered as active, and when too many are, the least recently
// used one is suspended (its handle closed, its position kept) until its next
// use reopens it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tbx/core/synchronization.h"

namespace tbx {

class FileStream;

class FileStreamMgr {
 public:
  // Registering a stream while this many are active suspends one first.
  static constexpr size_t kMaxActive = 224;

  FileStreamMgr() = default;
  // Every stream must have been closed.
  ~FileStreamMgr();
  FileStreamMgr(const FileStreamMgr&) = delete;
  FileStreamMgr& operator=(const FileStreamMgr&) = delete;

  // Stores path and flags in the stream and opens it; on success the stream
  // is registered as active.
  bool Open(FileStream& stream, const char* path, uint32_t flags);
  // Unregisters the stream and closes its handle; it is closed afterwards.
  void Close(FileStream& stream);
  // Reopens a suspended stream at its position, and stamps the stream as
  // used now.
  void Touch(FileStream& stream);
  // Suspends every active stream that no operation is using.
  void SuspendAll();

  size_t GetActiveCount();
  size_t GetInactiveCount();

 private:
  // The callers hold the lock. Registering may suspend the least recently
  // used active stream that no operation is using.
  void Register(FileStream& stream);
  void Suspend(FileStream& stream);
  void Stamp(FileStream& stream);

  std::vector<FileStream*> mActiveList;
  std::vector<FileStream*> mInactiveList;
  RecursiveSpinLock mLock;
  uint64_t mUseCounter = 0;
};

// The framework globals' manager; null when no globals exist.
FileStreamMgr* GetFileStreamMgr();

// Per-frame hook of the file-stream layer, called from the application's
// frame update; it has nothing to do on this platform.
inline void UpdateFileStreams() {}

}  // namespace tbx
