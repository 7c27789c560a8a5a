// The file stream implementation: opening through path resolution, the
// alternate data directories and the checksum check; header unscrambling;
// and the asynchronous reads, queued here and served by one reader thread.
#include "tbx/io/fileStreamImpl.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "tbx/app/app.h"
#include "tbx/core/synchronization.h"
#include "tbx/core/thread.h"
#include "tbx/core/time.h"
#include "tbx/debug/console.h"
#include "tbx/debugger/profiler.h"
#include "developerCheck.h"
#include "tbx/io/archiveRegistry.h"
#include "tbx/io/checksumRegistry.h"
#include "tbx/io/fs.h"
#include "tbx/io/paths.h"

namespace tbx {

namespace {

using debugger::StreamCategory;

constexpr size_t kResolveBufferSize = 2048;
// Asynchronous requests are read in pieces of at most this many bytes, so one
// large request does not hold the reader in a single transfer.
constexpr uint32_t kAsyncChunkSize = 16384;
// The stack size the reader is created with. The thread layer never makes a
// stack smaller than 1 MiB (what Windows reserved behind such a thread), so
// the callbacks that run on the reader get an ordinary stack; 4096 bytes alone
// would be below the POSIX minimum.
constexpr uint32_t kAsyncReadStackSize = 4096;
constexpr uint32_t kReaderIdleWaitMs = 1000;
constexpr uint32_t kWaitASyncPollMs = 5;

bool HasSeparator(const char* path) { return std::strpbrk(path, "/\\") != nullptr; }

const char* BareName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

}  // namespace

// ---------------------------------------------------------------------------
// Asynchronous reads
//
// Callbacks run on the reader thread, right after their bytes are read. (The
// Windows reader waited for each overlapped transfer itself, so no completion
// routine was ever queued to the main thread's alertable sleep.) Close, and so
// the destructor, waits until a stream's requests are done, from any thread.

struct AsyncReadRequest {
  Stream* owner;                   // reads through its ReadAt; handed to the callback
  FileStreamImpl* implementation;  // whose pending count the request holds
  AsyncReadCallback callback;
  uint8_t* buffer;
  uint32_t offset;
  uint32_t size;
  void* userData;
  bool taken;  // the reader has begun it: it stays at the head until its callback ran
};

class AsyncReadThread : public Thread {
 public:
  AsyncReadThread() : Thread(kAsyncReadStackSize) {}
  void Run() override;
};

namespace {

struct AsyncReader {
  Mutex queueMutex;
  std::deque<AsyncReadRequest*> queue;
  // The reader sleeps on the condition under the wait mutex. A producer
  // queues first and signals under the wait mutex, and the reader looks at
  // the queue again under that mutex before it sleeps, so no wake-up is lost.
  Mutex waitMutex;
  Condition wakeUp{waitMutex};
  AsyncReadThread thread;
  bool started = false;  // under the queue mutex; the thread never ends once started
};

// Made on first use and never destroyed: the reader thread never ends and
// may still sleep on these while static destructors run at exit.
AsyncReader& GetAsyncReader() {
  static AsyncReader* reader = new AsyncReader();
  return *reader;
}

bool IsQueueEmpty(AsyncReader& reader) {
  LockScope<Mutex> lock(reader.queueMutex);
  return reader.queue.empty();
}

}  // namespace

void AsyncReadThread::Run() {
  // This thread never ends. The thread manager joins the threads it lists when
  // it is destroyed, which would then wait forever: leave its list.
  if (ThreadMgr* mgr = ThreadMgr::Get()) mgr->RemoveThread(this);

  AsyncReader& reader = GetAsyncReader();
  for (;;) {
    AsyncReadRequest* request = nullptr;
    {
      LockScope<Mutex> lock(reader.queueMutex);
      if (!reader.queue.empty()) {
        request = reader.queue.front();
        request->taken = true;
      }
    }
    if (request == nullptr) {
      LockScope<Mutex> lock(reader.waitMutex);
      if (IsQueueEmpty(reader)) reader.wakeUp.Wait(kReaderIdleWaitMs);
      continue;
    }

    const bool trace = App::IsTraceEnabled();
    if (trace) debugger::BeginNamedTrace("read");
    int32_t result = 0;
    uint32_t done = 0;
    while (done < request->size) {
      const uint32_t chunk = std::min(request->size - done, kAsyncChunkSize);
      const int32_t n = request->owner->ReadAt(request->buffer + done, chunk, request->offset + done);
      if (n <= 0) {
        result = -1;
        break;
      }
      result += n;
      done += static_cast<uint32_t>(n);
      if (done < request->size) YieldThread();
    }
    if (trace) debugger::EndNamedTrace();

    if (request->callback) {
      if (trace) debugger::BeginNamedTrace("callback");
      request->callback(result, request->owner, request->userData);
      if (trace) debugger::EndNamedTrace();
    }
    // The last touch of the stream: after this its owner may close and free it.
    request->implementation->mPending.fetch_sub(1);
    {
      LockScope<Mutex> lock(reader.queueMutex);
      reader.queue.pop_front();
    }
    delete request;
  }
}

bool FileStreamImpl::ReadASync(Stream* owner, void* buffer, uint32_t size, uint32_t offset,
                               AsyncReadCallback callback, void* userData) {
  mPending.fetch_add(1);
  AsyncReader& reader = GetAsyncReader();
  bool signal = true;
  {
    debugger::ProfilerScope scope("[tbx] FileStreamImpl::ReadASync", nullptr, StreamCategory());
    AsyncReadRequest* request = new AsyncReadRequest{owner,  this, callback, static_cast<uint8_t*>(buffer),
                                                     offset, size, userData, false};
    LockScope<Mutex> lock(reader.queueMutex);
    reader.queue.push_back(request);
    // Started under the queue mutex, so two first requests do not both start
    // the thread.
    if (!reader.started) {
      reader.started = reader.thread.Start(Thread::GetDefaultPriority() + 1);
      if (!reader.started) {
        // Nothing would ever serve the request: refuse it.
        reader.queue.pop_back();
        delete request;
        mPending.fetch_sub(1);
        return false;
      }
      signal = false;
    }
  }
  if (signal) {
    LockScope<Mutex> lock(reader.waitMutex);
    reader.wakeUp.Signal();
  }
  return true;
}

bool FileStreamImpl::CancelASync(AsyncReadCallback callback, void* userData) {
  AsyncReader& reader = GetAsyncReader();
  AsyncReadRequest* removed = nullptr;
  {
    LockScope<Mutex> lock(reader.queueMutex);
    for (auto it = reader.queue.begin(); it != reader.queue.end(); ++it) {
      AsyncReadRequest* request = *it;
      if (!request->taken && request->callback == callback && request->userData == userData) {
        removed = request;
        reader.queue.erase(it);
        break;
      }
    }
  }
  if (removed == nullptr) return false;
  removed->implementation->mPending.fetch_sub(1);
  delete removed;
  return true;
}

bool FileStreamImpl::WaitASync(int32_t timeout) {
  if (mPending.load() == 0) return true;
  AsyncReader& reader = GetAsyncReader();
  const uint64_t start = GetMilliseconds();
  for (;;) {
    {
      LockScope<Mutex> lock(reader.queueMutex);
      const bool queued =
          std::any_of(reader.queue.begin(), reader.queue.end(),
                      [this](const AsyncReadRequest* r) { return r->implementation == this; });
      if (!queued) return true;
    }
    Sleep(kWaitASyncPollMs);
    if (timeout >= 0 && GetMilliseconds() - start >= static_cast<uint64_t>(timeout)) return false;
  }
}

// ---------------------------------------------------------------------------
// Opening and transfers

FileStreamImpl::FileStreamImpl() : mImpl(CreateFileStreamBackEnd(this)) {}

FileStreamImpl::FileStreamImpl(const char* path, uint32_t flags) : FileStreamImpl() { Open(path, flags); }

FileStreamImpl::~FileStreamImpl() {
  Close();
  delete mImpl;
}

bool FileStreamImpl::Open(const char* path, uint32_t flags) {
  if (path == nullptr) path = "";
  if (GetArchiveRegistry().IsFlat(flags) && HasSeparator(path) && OpenResolved(BareName(path), flags)) return true;
  return OpenResolved(path, flags);
}

bool FileStreamImpl::OpenResolved(const char* path, uint32_t flags) {
  if (mBusy) {
    mError = ErrorBusy;
    return false;
  }
  Close();
  mFlags = flags;
  debugger::ProfilerScope scope("[tbx] FileStreamImpl::Open", path, StreamCategory());

  char resolved[kResolveBufferSize];
  resolved[0] = '\0';
  const uint32_t resolvedFlags = ResolveLocation(path, flags, resolved, sizeof(resolved));
  const char* stored = resolved;
  while (std::strlen(stored) > 1 && stored[0] == '.' && (stored[1] == '/' || stored[1] == '\\')) stored += 2;
  mPath = stored;
  mFlags |= resolvedFlags & (ScrambledHeader | VerifyChecksum);
  TBX_ASSERT_IO_DEVELOPER_CHECK();

  // Data is looked for in the alternate data directories first. An absolute
  // path names one file wherever the program runs, so it is not joined under
  // them (on Windows a drive path joined so never opened either).
  if (!mPath.empty() && mPath[0] != '/') {
    for (int i = 0; i < GetAlternateDataDirCount(); ++i) {
      const char* dir = GetAlternateDataDir(i);
      if (dir == nullptr || dir[0] == '\0') continue;
      if (mImpl->Open(JoinPath(dir, mPath).c_str(), resolvedFlags)) {
        mOpened = true;
        return PassesChecksum(path);
      }
    }
  }

  mOpened = !mPath.empty() && mImpl->Open(mPath.c_str(), resolvedFlags);
  if (mOpened && !PassesChecksum(path)) return false;
  mError = ErrorNone;
  return mOpened;
}

bool FileStreamImpl::PassesChecksum(const char* key) {
  if ((mFlags & VerifyChecksum) == 0 || !ChecksumRegistry::Contains(key)) return true;
  const uint32_t size = GetSize();
  if (size < 1) {
    Console::PrintLine("Empty file. No crc check to do : %s", key);
    return true;
  }
  std::vector<uint8_t> bytes(size);
  const uint32_t position = Tell();
  Seek(0, 0);
  const int32_t read = Read(bytes.data(), size);
  Seek(static_cast<int32_t>(position), 0);
  // A file that cannot be read whole cannot match its checksum.
  if (read != static_cast<int32_t>(size) || !ChecksumRegistry::Verify(key, bytes.data(), size)) {
    Console::PrintLine("Corrupted file : %s", key);
    mError = ErrorCorrupted;
    Close();
    return false;
  }
  return true;
}

void FileStreamImpl::Close() {
  debugger::ProfilerScope scope("[tbx] FileStreamImpl::Close", nullptr, StreamCategory());
  mImpl->Close();
  mOpened = false;
}

int32_t FileStreamImpl::Read(void* buffer, uint32_t size) {
  if (mBusy) {
    mError = ErrorBusy;
    return -1;
  }
  debugger::ProfilerScope scope("[tbx] FileStreamImpl::Read", nullptr, StreamCategory());
  const bool scrambled = (mFlags & ScrambledHeader) != 0;
  const uint32_t position = scrambled ? Tell() : 0;
  const int32_t n = mImpl->Read(buffer, size);
  RecordRead(n);
  mError = ErrorNone;
  if (scrambled && position < 4 && n > 0) {
    // Only the bytes actually read are unscrambled.
    const uint32_t count = std::min({4 - position, size, static_cast<uint32_t>(n)});
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < count; ++i)
      bytes[i] = static_cast<uint8_t>(bytes[i] - kHeaderScrambleAmounts[position + i]);
  }
  return n;
}

HeapBytes FileStreamImpl::TakeContents(uint32_t& size) {
  size = 0;
  if (mBusy) {
    mError = ErrorBusy;
    return nullptr;
  }
  uint32_t count = 0;
  HeapBytes bytes = mImpl->TakeContents(count);
  if (!bytes) return nullptr;
  if (mFlags & ScrambledHeader)
    for (uint32_t i = 0; i < std::min(count, 4u); ++i)
      bytes[i] = static_cast<uint8_t>(bytes[i] - kHeaderScrambleAmounts[i]);
  size = count;
  return bytes;
}

int32_t FileStreamImpl::ReadAt(void* buffer, uint32_t size, uint32_t offset) {
  return mImpl->ReadAt(buffer, size, offset);
}

int32_t FileStreamImpl::Write(const void* buffer, uint32_t size) {
  if (mBusy) {
    mError = ErrorBusy;
    return -1;
  }
  debugger::ProfilerScope scope("[tbx] FileStreamImpl::Write", nullptr, StreamCategory());
  const int32_t n = mImpl->Write(buffer, size);
  RecordWrite(n);
  mError = ErrorNone;
  return n;
}

bool FileStreamImpl::Seek(int32_t offset, int origin) {
  if (mBusy) {
    mError = ErrorBusy;
    return false;
  }
  RecordSeek(offset, origin);
  const bool ok = mImpl->Seek(offset, origin);
  mError = ErrorNone;
  return ok;
}

uint32_t FileStreamImpl::Tell() { return mImpl->Tell(); }

int32_t FileStreamImpl::Peek(void* buffer, uint32_t size) {
  if (mBusy) {
    mError = ErrorBusy;
    return -1;
  }
  const uint32_t position = Tell();
  const int32_t n = Read(buffer, size);
  Seek(static_cast<int32_t>(position), 0);
  mError = ErrorNone;
  return n;
}

uint32_t FileStreamImpl::GetPath(char* buffer, uint32_t length) const {
  if (buffer && length > 0) {
    const size_t count = std::min<size_t>(mPath.size(), length - 1);
    std::memcpy(buffer, mPath.data(), count);
    buffer[count] = '\0';
  }
  return mFlags & LocationMask;
}

const char* FileStreamImpl::GetPath(uint32_t* location) const {
  if (location) *location = mFlags & LocationMask;
  return mPath.c_str();
}

// ---------------------------------------------------------------------------
// The back end's defaults

bool FileStreamImpl::Impl::Open(const char*, uint32_t) { return false; }

bool FileStreamImpl::Impl::Seek(int32_t, int) { return false; }

int32_t FileStreamImpl::Impl::Read(void*, uint32_t) { return 0; }

int32_t FileStreamImpl::Impl::ReadAt(void*, uint32_t, uint32_t) { return 0; }

int32_t FileStreamImpl::Impl::Write(const void*, uint32_t) { return 0; }

HeapBytes FileStreamImpl::Impl::TakeContents(uint32_t& size) {
  size = 0;
  return nullptr;
}

}  // namespace tbx
