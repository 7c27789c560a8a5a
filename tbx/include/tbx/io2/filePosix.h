// The io2 file over a POSIX descriptor: reads and writes at its own 64-bit
// position, memory-mapped views, and suspension (the descriptor given back
// while the file stays logically open) for the file manager.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "tbx/fs2/fileSystem.h"
#include "tbx/io2/device.h"

namespace tbx::io2 {

class FilePosix : public File {
 public:
  static constexpr int kClosed = -1;
  static constexpr int kSuspended = -2;

  explicit FilePosix(fs2::FileSystem* owner);
  // Over an open descriptor: registered with the file manager.
  FilePosix(fs2::FileSystem* owner, const std::string& path, int handle, uint32_t mode);
  ~FilePosix() override;

  // Opens the file the way the mode asks: read opens an existing file, write
  // alone creates or empties it, read and write open an existing file, 8
  // empties it after opening. -1 on failure. When the exact name does not
  // exist and the mode creates nothing, a single case-insensitive match is
  // opened instead. kModeReopen in the mode never creates nor empties anything.
  static int OpenHandle(const std::string& name, uint32_t mode);
  // Reports a letter-case difference between the requested and the opened
  // path (option bit 2: standard output, bit 1: assertion).
  static void CheckFinalPathCase(int handle, fs2::FileSystem* fs, const std::string& name);

  bool Open(const std::string& path, uint32_t mode) override;
  bool Seek(int64_t offset, int origin) override;
  int64_t Tell() override;
  void Close() override;
  int64_t Read(void* buffer, int64_t count, uint32_t extra = 0) override;
  int64_t Write(const void* buffer, int64_t count, uint32_t extra = 0) override;
  intrusive_ptr<Device> Clone(bool keepPosition) override;
  int64_t GetSize() override;
  bool IsOpen() override;
  uint32_t GetMapOffsetAlignment() override;
  void* MapView(uint64_t alignedOffset, uint64_t alignedSize, uint32_t access) override;
  bool UnmapView(void* base, uint64_t size) override;
  bool IsSuspended() override;
  // False while an operation runs on the file (its descriptor is in use) and
  // once the file has had a mapping.
  bool Suspend() override;
  void Resume() override;
  bool IsOpenAndUsable();

 private:
  // The descriptor to use, the file marked busy; kClosed when closed.
  int BeginOperation();
  void EndOperation() { mBusy.fetch_sub(1); }
  fs2::FileSystemStats* OwnerStats();

  std::mutex mStateLock;  // the descriptor against suspension
  std::atomic<int> mHandle{kClosed};
  bool mHasMapping = false;
  std::atomic<int32_t> mBusy{0};
  int64_t mPosition = 0;
};

}  // namespace tbx::io2
