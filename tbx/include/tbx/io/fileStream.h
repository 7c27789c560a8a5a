// The file stream every client of the io layer uses, registered with the file
// stream manager, which may close its handle while it is unused and reopen it
// on its next use; and the whole-file helpers LoadFile and SaveFile.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "tbx/io/fileStreamImpl.h"
#include "tbx/io/stream.h"

namespace tbx {

class FileStreamMgr;

class FileStream : public SeekableStream {
 public:
  enum State : int32_t {
    STATE_OPENED = 1,
    STATE_CLOSED = 2,
    STATE_SUSPENDED = 3,  // the manager closed the handle; the stream still counts as open
  };

  FileStream() = default;
  // Callers test IsOpened afterwards.
  FileStream(const char* path, uint32_t flags);
  // Waits for its asynchronous reads, then closes.
  ~FileStream() override;

  // An open stream is closed first.
  bool Open(const char* path, uint32_t flags);
  // Waits until no asynchronous read of this stream is pending, then closes.
  void Close() override;
  bool IsOpened() override;

  // The file's size when it was opened; later writes do not change it.
  uint32_t GetSize() override { return mCachedSize; }

  int32_t Read(void* buffer, uint32_t size) override;
  int32_t ReadAt(void* buffer, uint32_t size, uint32_t offset) override;
  int32_t Write(const void* buffer, uint32_t size) override;
  bool Seek(int32_t offset, int origin) override;
  uint32_t Tell() override;
  int32_t Peek(void* buffer, uint32_t size) override;
  bool IsEof();
  // The whole file, taken without a read (see FileStreamImpl::TakeContents);
  // not while an asynchronous read of the stream is in flight, which may be
  // served from the bytes taken.
  HeapBytes TakeContents(uint32_t& size);

  // Queued for the reader thread, which reads through this stream's ReadAt and
  // calls the callback on the reader thread with this stream as the owner.
  bool ReadASync(void* buffer, uint32_t size, uint32_t offset, AsyncReadCallback callback,
                 void* userData) override;
  static bool CancelASync(AsyncReadCallback callback, void* userData) {
    return FileStreamImpl::CancelASync(callback, userData);
  }
  bool WaitASync(int32_t timeout) { return mImpl.WaitASync(timeout); }

  bool CanRead() override { return mImpl.CanRead(); }
  bool CanWrite() override { return mImpl.CanWrite(); }
  bool CanSeek() override { return mImpl.CanSeek(); }
  bool IsBusy() const { return mImpl.IsBusy(); }

  // The resolved path (copied into buffer, `length` bytes with the
  // terminator) and the location bits of the flags.
  uint32_t GetPath(char* buffer, uint32_t length) const { return mImpl.GetPath(buffer, length); }
  const char* GetPath(uint32_t* location) const { return mImpl.GetPath(location); }
  const char* GetPath() const { return mImpl.GetPath(); }

  State GetState() const { return static_cast<State>(mState.load()); }

 private:
  friend class FileStreamMgr;

  // Marks the stream in use for one operation and lets the manager reopen it
  // when it is suspended. The manager never suspends a stream in use, so the
  // handle stays open until the operation is done.
  class Use {
   public:
    explicit Use(FileStream& stream);
    ~Use() { mStream.mUsers.fetch_sub(1); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    FileStream& mStream;
  };

  FileStreamImpl mImpl;
  uint32_t mCachedSize = 0;
  std::string mOpenPath;  // the path as given to Open
  uint32_t mOpenFlags = 0;
  uint32_t mSavedPosition = 0;  // where a suspended stream resumes
  uint64_t mUseStamp = 0;       // written and read under the manager's lock
  std::atomic<int32_t> mState{STATE_CLOSED};
  std::atomic<int32_t> mUsers{0};  // operations in progress, from any thread
};

// Reads a whole file and appends its bytes to `output`. The file's size, or
// -1 when it cannot be opened or read whole (then nothing is written).
int32_t LoadFile(const char* path, uint32_t flags, std::iostream& output);
// Writes the text as the whole file (created or emptied). The text's length,
// or -1 when the file cannot be opened or the text not written whole.
int32_t SaveFile(const char* path, uint32_t flags, const std::string& text);

}  // namespace tbx
