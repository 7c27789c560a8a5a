// io2 devices: the abstract device, the device whose ranges map into memory
// over aligned views, and the file opened through a virtual file system, plus
// the table between fopen strings, standard-library open modes and io2 modes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tbx/fs2/errorCategory.h"
#include "tbx/intrusive_ptr.h"
#include "tbx/refCounted.h"

namespace tbx::fs2 {
class FileSystem;
}

namespace tbx::io2 {

// Open mode bits.
enum OpenMode : uint32_t {
  kModeRead = 1,
  kModeWrite = 2,
  kModeReadWrite = 3,
  kModeAppend = 4,
  kModeTruncate = 8,
  kModeText = 16,
  // Create a new file and fail when one exists (temporary files).
  kModeExclusive = 0x100,
  // Open again a file opened before: nothing is created or emptied.
  kModeReopen = 0x200,
};

class Device;
using AsyncCallback = void (*)(Device* device, int64_t result, uint32_t status, void* user);

class Device : public RefCounted {
 public:
  Device();
  ~Device() override;

  // origin 0 from the start, 1 from the current position, 2 from the end.
  virtual bool Seek(int64_t offset, int origin) = 0;
  virtual int64_t Tell() = 0;
  virtual void Close() = 0;
  virtual int64_t Peek(void* buffer, int64_t count, uint32_t extra = 0) = 0;
  // The count transferred, -1 on failure.
  virtual int64_t Read(void* buffer, int64_t count, uint32_t extra = 0) = 0;
  virtual int64_t Write(const void* buffer, int64_t count, uint32_t extra = 0) = 0;
  virtual intrusive_ptr<Device> Clone(bool keepPosition);
  // Without asynchronous support these complete at once on the caller's thread.
  virtual uint32_t ReadAsync(void* buffer, int64_t count, uint32_t extra, AsyncCallback callback, void* user);
  virtual uint32_t WriteAsync(const void* buffer, int64_t count, uint32_t extra, AsyncCallback callback,
                              void* user);
  virtual bool IsEOF();
  virtual int64_t GetSize() = 0;
  virtual bool IsOpen() = 0;

  uint32_t GetMode() const { return mMode; }
  void SetLastError(int32_t code, const fs2::ErrorCategory& category, const char* operation);
  // The record the system's errno left.
  void SetLastSystemError(const char* operation);
  fs2::LastError GetLastError() const;

 protected:
  uint32_t mMode = 0;

 private:
  uint64_t mRecordId;
};

struct MappedView {
  uint64_t offset = 0;
  uint64_t size = 0;
  void* base = nullptr;
  void* address = nullptr;
};

class MappableDevice : public Device {
 public:
  void Close() override { UnmapAll(); }
  int64_t Peek(void* buffer, int64_t count, uint32_t extra = 0) override;

  // A size of -1 stands for the whole file's size. Null when the view cannot
  // be made; nothing is remembered then.
  virtual void* Map(uint64_t offset, uint64_t size, uint32_t access = 0);
  virtual uint32_t GetMapOffsetAlignment() { return 1; }
  virtual uint32_t GetMapSizeAlignment() { return 1; }
  virtual std::string GetPath() { return mPath; }
  virtual void* MapView(uint64_t alignedOffset, uint64_t alignedSize, uint32_t access) = 0;
  virtual bool UnmapView(void* base, uint64_t size) = 0;

  bool Unmap(void* address);
  void UnmapAll();
  size_t GetViewCount() const { return mViews.size(); }

 protected:
  std::string mPath;
  std::vector<MappedView> mViews;
};

class File : public MappableDevice {
 public:
  explicit File(fs2::FileSystem* owner);
  ~File() override;

  std::string GetPath() override;
  virtual bool Open(const std::string& path, uint32_t mode) = 0;
  virtual bool IsSuspended() = 0;
  virtual bool Suspend() = 0;
  virtual void Resume() = 0;

  void Register();
  void Unregister();
  void Touch();
  void SetSuspendable(bool suspendable) { mSuspendable = suspendable; }
  bool IsSuspendable() const { return mSuspendable; }
  fs2::FileSystem* GetOwner() const { return mOwner.get(); }

 protected:
  intrusive_ptr<fs2::FileSystem> mOwner;
  int64_t mSavedPosition = 0;
  bool mSuspendable = true;
};

// Standard-library open-mode bits.
enum StdOpenMode : uint32_t {
  kStdIn = 0x01,
  kStdOut = 0x02,
  kStdAtEnd = 0x04,
  kStdAppend = 0x08,
  kStdTruncate = 0x10,
  kStdBinary = 0x20,
};

uint32_t ModeFromStdOpenMode(uint32_t bits);
uint32_t ModeFromString(const char* text);
uint32_t StdOpenModeFromString(const char* text);
uint32_t StdOpenModeFromMode(uint32_t mode);
const char* StringFromStdOpenMode(uint32_t bits);
const char* StringFromMode(uint32_t mode);

inline uint64_t AlignDown(uint64_t value, uint64_t alignment) { return value & ~(alignment - 1); }
inline uint64_t AlignUp(uint64_t value, uint64_t alignment) {
  return value == 0 ? 0 : (value + alignment - 1) & ~(alignment - 1);
}

void TraceOpen(const char* path, bool ok);
void TraceClose(const char* path);
void TraceRead(const char* path, int64_t count);
void TraceWrite(const char* path, int64_t count);
void TraceSeek(const char* path);
void TraceTell(const char* path);
void TraceGetSize(const char* path);

}  // namespace tbx::io2
