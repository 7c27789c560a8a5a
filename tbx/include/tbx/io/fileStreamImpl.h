// The work behind every file stream: path resolution through Fs, the
// alternate data directories, the checksum check, header unscrambling, the
// platform back end, and asynchronous reads served by one reader thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "tbx/io/stream.h"

namespace tbx {

// What is subtracted from each of the first four bytes of a file opened with
// ScrambledHeader; a tool that writes such files adds the same amounts.
constexpr uint8_t kHeaderScrambleAmounts[4] = {0x5A, 0xC3, 0x27, 0x96};

// Bytes of the C heap: a read-ahead buffer is shrunk in place to what it
// holds before it is handed over.
struct FreeHeapBytes {
  void operator()(uint8_t* bytes) const { std::free(bytes); }
};
using HeapBytes = std::unique_ptr<uint8_t[], FreeHeapBytes>;

// How many bytes a ReadAhead open reads: files of up to this many bytes are
// read whole (a 128 x 128 texture of 32-bit pixels with its header among
// them; below this size without a call to learn the size), and the buffer
// stays below the C library's threshold for fresh mappings (128 KiB), which
// would cost a mapping and its page faults at every open.
constexpr uint32_t kReadAheadSize = 124 * 1024;

class FileStreamImpl : public SeekableStream {
 public:
  // The platform back end: opens and transfers at its own position, which the
  // owner keeps in step with its logical record.
  class Impl {
   public:
    explicit Impl(FileStreamImpl* owner) : mOwner(owner) {}
    virtual ~Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    virtual bool Open(const char* path, uint32_t flags);
    virtual void Close() {}
    virtual bool Seek(int32_t offset, int origin);
    virtual uint32_t Tell() { return 0; }
    virtual int32_t Read(void* buffer, uint32_t size);
    virtual int32_t ReadAt(void* buffer, uint32_t size, uint32_t offset);
    virtual int32_t Write(const void* buffer, uint32_t size);
    // The whole file when a ReadAhead open read all of it and it was not
    // taken yet (`size` its bytes); null otherwise. Reads go on from the file.
    virtual HeapBytes TakeContents(uint32_t& size);

   protected:
    uint32_t GetOwnerSize() const { return mOwner->GetLogicalSize(); }
    void SetOwnerSize(uint32_t size) { mOwner->SetLogicalSize(size); }

    FileStreamImpl* mOwner;
  };

  FileStreamImpl();
  FileStreamImpl(const char* path, uint32_t flags);
  // Closes, then deletes the back end.
  ~FileStreamImpl() override;

  // Tries the bare name first when flat names are asked for, then the path.
  bool Open(const char* path, uint32_t flags);
  void Close() override;

  int32_t Read(void* buffer, uint32_t size) override;
  // The back end's answer as it is: no unscrambling, the error code untouched.
  int32_t ReadAt(void* buffer, uint32_t size, uint32_t offset) override;
  int32_t Write(const void* buffer, uint32_t size) override;
  bool CanWrite() override { return (mFlags & tbx::Write) != 0; }
  bool CanRead() override { return (mFlags & tbx::Read) != 0; }

  uint32_t GetSize() override { return GetLogicalSize(); }
  bool CanSeek() override { return true; }
  bool Seek(int32_t offset, int origin) override;
  uint32_t Tell() override;
  int32_t Peek(void* buffer, uint32_t size) override;
  bool IsEof() { return Tell() == GetLogicalSize(); }
  // The whole file, as Read would give it from its start (a scrambled header
  // unscrambled), when it was opened with ReadAhead, read whole as it opened
  // and not taken before; null otherwise. The position stays where it is.
  HeapBytes TakeContents(uint32_t& size);

  // Queues a read of `size` bytes at `offset` for the reader thread, which
  // reads through owner->ReadAt and then calls the callback, on the reader
  // thread, with (bytes read or -1, owner, userData). Requests are served one
  // at a time in queue order, so a callback must not wait for a request queued
  // behind it (closing a stream waits for that stream's requests).
  virtual bool ReadASync(Stream* owner, void* buffer, uint32_t size, uint32_t offset,
                         AsyncReadCallback callback, void* userData);
  using SeekableStream::ReadASync;
  // Removes the first queued request, of any stream, with this callback and
  // user data, unless the reader has begun it. Its callback is not called.
  static bool CancelASync(AsyncReadCallback callback, void* userData);
  // Waits until no request of this stream is queued; a negative timeout waits
  // without limit. False when `timeout` milliseconds passed first.
  bool WaitASync(int32_t timeout);
  int32_t GetPendingASyncCount() const { return mPending.load(); }

  // Copies the resolved path into buffer (`length` bytes, terminator
  // included; cut to fit) and returns the location bits of the flags.
  uint32_t GetPath(char* buffer, uint32_t length) const;
  const char* GetPath(uint32_t* location) const;
  const char* GetPath() const { return mPath.c_str(); }
  uint32_t GetFlags() const { return mFlags; }

 private:
  friend class AsyncReadThread;

  bool OpenResolved(const char* path, uint32_t flags);
  bool PassesChecksum(const char* key);

  std::string mPath;
  uint32_t mFlags = 0;
  std::atomic<int32_t> mPending{0};
  Impl* mImpl;
};

// The platform's back end; made with every FileStreamImpl.
FileStreamImpl::Impl* CreateFileStreamBackEnd(FileStreamImpl* owner);

}  // namespace tbx
