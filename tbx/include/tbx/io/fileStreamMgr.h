// Keeps the number of open file handles of the framework's file streams
// bounded. File streams do not exist yet, so this manager never holds one.
#pragma once

namespace tbx {

class FileStreamMgr {
 public:
  FileStreamMgr() = default;
  ~FileStreamMgr() = default;
  FileStreamMgr(const FileStreamMgr&) = delete;
  FileStreamMgr& operator=(const FileStreamMgr&) = delete;

  // Suspends every active stream; there are none yet.
  void SuspendAll() {}
};

// Per-frame hook of the file-stream layer, called from the application's
// frame update; it has nothing to do on this platform.
inline void UpdateFileStreams() {}

}  // namespace tbx
