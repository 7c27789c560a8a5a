// Read files over the framework's file streams, and the pool of asynchronous
// read requests they share.
#include "orvane/io/CTbxReadFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "orvane/os.h"
#include "tbx/core/synchronization.h"
#include "tbx/io/fileStream.h"

namespace orvane::io {

// One asynchronous read in flight. Records are never freed: the pool grows
// in blocks and keeps what it made.
struct CTbxReadFile::SAsyncRequest {
  CTbxReadFile* file = nullptr;
  AsyncCallback callback = nullptr;
  void* buffer = nullptr;
  u32 size = 0;
  u32 offset = 0;
  void* userData = nullptr;
  SAsyncRequest* nextFree = nullptr;
};

namespace {

constexpr int kRequestBlockSize = 32;
// Files up to this size are read whole at their first read (textures, small
// meshes and data files); larger ones are read as they are asked for.
constexpr u32 kHeldContentsLimit = 256 * 1024;

struct SRequestPool {
  tbx::SpinLock lock;
  CTbxReadFile::SAsyncRequest* freeList = nullptr;
  int inUse = 0;
};

SRequestPool& getRequestPool() {
  // Never destroyed: a completion may still return its record at exit.
  static SRequestPool* pool = new SRequestPool();
  return *pool;
}

}  // namespace

CTbxReadFile::CTbxReadFile(const char* name) : mFileName(name ? name : "") {
  if (mFileName.empty()) return;
  auto stream = std::make_unique<tbx::FileStream>();
  // Read ahead: a small file is read whole as it opens, and holdContents
  // takes its bytes without a further read.
  if (!stream->Open(mFileName.c_str(), tbx::Read | tbx::VerifyChecksum | tbx::ReadAhead)) {
    os::logf(ELL_ERROR, "Cannot open file %s", mFileName.c_str());
    return;
  }
  const char* fullPath = stream->GetPath();
  if (mFileName == fullPath)
    mFullPathIsName = true;
  else
    mFullPath = fullPath;
  mStream = std::move(stream);
}

void CTbxReadFile::setFileName(const char* name) {
  // The full path stays what the file was opened as.
  if (mFullPathIsName) {
    mFullPath = mFileName;
    mFullPathIsName = false;
  }
  mFileName = name ? name : "";
}

CTbxReadFile::~CTbxReadFile() { close(); }

void CTbxReadFile::onPreDelete() {
  if (mStream) mStream->WaitASync(-1);
}

void CTbxReadFile::close() {
  mStream.reset();
  mContents.reset();
  mContentsSize = 0;
  mPosition = 0;
}

bool CTbxReadFile::holdContents() {
  if (mContentsTried) return mContents != nullptr;
  mContentsTried = true;
  const u32 size = mStream->GetSize();
  if (size == 0 || size > kHeldContentsLimit) return false;
  // Read whole as the file opened: its bytes are taken as they are, and the
  // position stays the stream's.
  u32 taken = 0;
  if (tbx::HeapBytes contents = mStream->TakeContents(taken); contents && taken == size) {
    mContents = std::move(contents);
    mContentsSize = size;
    mPosition = mStream->Tell();
    return true;
  }
  // Not cleared: the read below fills it, or it is dropped.
  tbx::HeapBytes contents(static_cast<u8*>(std::malloc(size)));
  if (!contents) return false;
  // Through the stream's own reads, from the start: what they undo (a
  // scrambled header) is undone in the held copy too. From then on the
  // position is kept here; the stream's is put back only when this fails.
  const u32 position = mStream->Tell();
  mStream->Seek(0, 0);
  const s32 n = mStream->Read(contents.get(), size);
  if (n != static_cast<s32>(size)) {
    mStream->Seek(static_cast<s32>(position), 0);
    return false;
  }
  mContents = std::move(contents);
  mContentsSize = size;
  mPosition = position;
  return true;
}

// Whether reads and seeks are served from the held contents. The contents
// are not taken while an asynchronous read is in flight: the stream answers
// that file's reads itself until they are.
bool CTbxReadFile::servesFromContents() {
  return mContents || (!isAsyncPending() && holdContents());
}

s32 CTbxReadFile::read(void* buffer, u32 size) {
  if (!mStream || size == 0) return 0;
  if (servesFromContents()) {
    const u32 count = mPosition >= mContentsSize ? 0 : std::min(mContentsSize - mPosition, size);
    if (count == 0) return 0;
    std::memcpy(buffer, mContents.get() + mPosition, count);
    mPosition += count;
    return static_cast<s32>(count);
  }
  const s32 n = mStream->Read(buffer, size);
  return n > 0 ? n : 0;
}

const u8* CTbxReadFile::viewContents(u32& size) {
  size = 0;
  if (!mStream || !servesFromContents()) return nullptr;
  size = mContentsSize;
  return mContents.get();
}

bool CTbxReadFile::readAsync(void* buffer, u32 size, u32 offset, AsyncCallback callback, void* userData) {
  if (!mStream) return false;
  SRequestPool& pool = getRequestPool();
  SAsyncRequest* request;
  pool.lock.Lock();
  if (pool.freeList == nullptr) {
    SAsyncRequest* block = new SAsyncRequest[kRequestBlockSize];
    for (int i = 0; i < kRequestBlockSize; ++i) {
      block[i].nextFree = pool.freeList;
      pool.freeList = &block[i];
    }
  }
  request = pool.freeList;
  pool.freeList = request->nextFree;
  ++pool.inUse;
  pool.lock.Unlock();

  request->file = this;
  request->callback = callback;
  request->buffer = buffer;
  request->size = size;
  request->offset = offset;
  request->userData = userData;
  request->nextFree = nullptr;
  mAsyncPending.store(true, std::memory_order_release);

  if (mStream->ReadASync(buffer, size, offset, &CTbxReadFile::onAsyncReadDone, request)) return true;
  // Not queued: nothing will complete it.
  mAsyncPending.store(false, std::memory_order_release);
  pool.lock.Lock();
  request->nextFree = pool.freeList;
  pool.freeList = request;
  --pool.inUse;
  pool.lock.Unlock();
  return false;
}

void CTbxReadFile::onAsyncReadDone(s32 result, tbx::Stream*, void* userData) {
  SAsyncRequest* request = static_cast<SAsyncRequest*>(userData);
  // A failed read counts as nothing read.
  const u32 bytesRead = result > 0 ? static_cast<u32>(result) : 0;
  request->file->mAsyncPending.store(false, std::memory_order_release);
  if (request->callback)
    request->callback(bytesRead, bytesRead != request->size, request->file, request->userData);
  SRequestPool& pool = getRequestPool();
  pool.lock.Lock();
  request->nextFree = pool.freeList;
  pool.freeList = request;
  --pool.inUse;
  pool.lock.Unlock();
}

bool CTbxReadFile::seek(s32 position, bool relative) {
  if (!mStream) return false;
  if (!mContents) return mStream->Seek(position, relative ? 1 : 0);
  // As the stream seeks: clamped to the 32-bit range, never refused.
  const s64 target = static_cast<s64>(position) + (relative ? static_cast<s64>(mPosition) : 0);
  mPosition = static_cast<u32>(std::clamp<s64>(target, 0, 0xFFFFFFFF));
  return true;
}

IReadFilePtr CTbxReadFile::clone(bool keepPosition) {
  boost::intrusive_ptr<CTbxReadFile> copy(new CTbxReadFile(mFileName.c_str()));
  if (!copy->isOpen()) return nullptr;
  if (keepPosition) copy->seek(getPos());
  return copy;
}

s32 CTbxReadFile::getSize() const { return mStream ? static_cast<s32>(mStream->GetSize()) : 0; }

s32 CTbxReadFile::getPos() const {
  if (!mStream) return 0;
  return static_cast<s32>(mContents ? mPosition : mStream->Tell());
}

CFolderReadFile::CFolderReadFile(const char* fullPath, const char* displayName)
    : CTbxReadFile(fullPath), mDisplayName(displayName ? displayName : "") {}

IReadFilePtr createReadFile(const char* name) {
  boost::intrusive_ptr<CTbxReadFile> file(new CTbxReadFile(name));
  if (!file->isOpen()) return nullptr;
  return file;
}

}  // namespace orvane::io
