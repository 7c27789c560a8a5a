// The io layer's stream interface: the open-flag word shared by streams and
// path resolution, the per-stream error codes, the abstract stream and its
// seekable refinement with the logical size and position record.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "tbx/core/assert.h"

namespace tbx {

// One flag word: access mode, location (whose root a relative path is taken
// from) and options. Resolution may add ScrambledHeader and VerifyChecksum.
enum OpenFlags : uint32_t {
  Read = 0x1,
  Write = 0x2,
  Append = 0x4,     // the position starts at the end of the file
  Truncate = 0x8,   // the file's content is dropped when it is opened
  Create = 0x10,    // a missing file is created (without it a missing file fails)
  FlatName = 0x80,  // the bare file name is tried before the full path
  // Opened only for reading, the file's start is read as it opens, a small
  // file whole, and reads of it are served from memory (FileStream's
  // TakeContents hands a whole one over).
  ReadAhead = 0x100,

  LocationData = 0x0000,
  LocationHome = 0x0400,
  LocationTemp = 0x0800,
  Location3 = 0x0C00,
  Location4 = 0x1000,
  LocationCwd = 0x1800,
  LocationMask = 0x1C00,

  ScrambledHeader = 0x40000,  // the first four bytes are stored scrambled
  VerifyChecksum = 0x80000,   // the whole file is checked against the checksum registry
};

constexpr OpenFlags operator|(OpenFlags a, OpenFlags b) {
  return static_cast<OpenFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// The code of a stream's last operation.
enum StreamError : int32_t {
  ErrorNone = 0,
  ErrorCorrupted = 1,  // the checksum check of Open found a mismatch
  ErrorBusy = 11,      // refused because the stream's busy flag is set
};

class Stream;

// Completion of an asynchronous read: the byte count (-1 on failure), the
// stream that asked and the caller's word.
using AsyncReadCallback = void (*)(int32_t result, Stream* owner, void* userData);

class Stream {
 public:
  Stream() = default;
  virtual ~Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  virtual void Close() = 0;
  // Byte counts; -1 on failure.
  virtual int32_t Read(void* buffer, uint32_t size);
  // Reads at an absolute offset without moving the position.
  virtual int32_t ReadAt(void* buffer, uint32_t size, uint32_t offset);
  virtual int32_t Write(const void* buffer, uint32_t size);
  // Queues an asynchronous read; true when queued.
  virtual bool ReadASync(void* buffer, uint32_t size, uint32_t offset, AsyncReadCallback callback,
                         void* userData);
  // Kept for the interface's shape: every stream of this layer answers true
  // and nothing asks them.
  virtual bool ReservedCapability1() { return true; }
  virtual bool ReservedCapability2() { return true; }
  virtual bool ReservedCapability3() { return true; }
  virtual bool CanWrite() = 0;
  virtual bool CanRead() = 0;
  virtual bool IsOpened() { return mOpened; }

  int32_t GetLastError() const { return mError; }
  bool IsBusy() const { return mBusy; }

 protected:
  int32_t mError = ErrorNone;
  bool mOpened = false;
  bool mBusy = false;  // nothing in this layer sets it
};

class SeekableStream : public Stream {
 public:
  virtual uint32_t GetSize() = 0;
  virtual bool CanSeek() = 0;
  // Origin 0 from the start, 1 from the current position, 2 from the end.
  virtual bool Seek(int32_t offset, int origin);
  virtual uint32_t Tell() = 0;
  // Reads without moving the position.
  virtual int32_t Peek(void* buffer, uint32_t size);

  bool IsEof() { return Tell() >= GetSize(); }

  // Reads the whole array; the byte count, or -1.
  template <typename T, size_t N>
  int32_t ReadArray(T (&array)[N]) {
    const int32_t read = Read(array, static_cast<uint32_t>(N * sizeof(T)));
    TBX_ASSERT((read % sizeof(T)) == 0);
    return read;
  }

 protected:
  // The logical size and position record. The asynchronous reader reads the
  // size while the stream's own thread may write, hence the atomics.
  uint32_t GetLogicalSize() const { return mLogicalSize.load(std::memory_order_relaxed); }
  uint32_t GetLogicalPosition() const { return mLogicalPosition.load(std::memory_order_relaxed); }
  void SetLogicalSize(uint32_t size) { mLogicalSize.store(size, std::memory_order_relaxed); }
  void SetLogicalPosition(uint32_t position) { mLogicalPosition.store(position, std::memory_order_relaxed); }
  // A read of n bytes moves the position; a write also raises the size.
  void RecordRead(int32_t n);
  void RecordWrite(int32_t n);
  // Origin 0 starts from 0, 2 from the size, 1 from the position; then the
  // offset is added.
  void RecordSeek(int32_t offset, int origin);

 private:
  std::atomic<uint32_t> mLogicalSize{0};
  std::atomic<uint32_t> mLogicalPosition{0};
};

}  // namespace tbx
