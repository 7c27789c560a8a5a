// File streams: open and close through the file stream manager, every
// transfer preceded by the manager's touch, and the whole-file helpers.
#include <climits>
#include <istream>
#include <vector>

#include "tbx/core/assert.h"
#include "developerCheck.h"
#include "tbx/io/fileStream.h"
#include "tbx/io/fileStreamMgr.h"
#include "tbx/fs2/path.h"
#include "tbx/io/fs.h"
#include "tbx/std/filebuf.h"

namespace tbx {

FileStream::Use::Use(FileStream& stream) : mStream(stream) {
  // Counted before the touch: a manager choosing a stream to suspend either
  // sees the count, or suspends first and the touch below reopens.
  mStream.mUsers.fetch_add(1);
  if (FileStreamMgr* mgr = GetFileStreamMgr()) mgr->Touch(mStream);
}

FileStream::FileStream(const char* path, uint32_t flags) { Open(path, flags); }

FileStream::~FileStream() { Close(); }

bool FileStream::Open(const char* path, uint32_t flags) {
  TBX_ASSERT_IO_DEVELOPER_CHECK();
  // The manager must never list one stream twice.
  if (IsOpened()) Close();
  bool opened;
  if (FileStreamMgr* mgr = GetFileStreamMgr()) {
    opened = mgr->Open(*this, path, flags);
  } else {
    // Without framework globals there is no manager: the stream keeps its
    // handle until it is closed.
    mOpenPath = path ? path : "";
    mOpenFlags = flags;
    opened = mImpl.Open(path, flags);
    if (opened) mState.store(STATE_OPENED);
  }
  mError = mImpl.GetLastError();
  if (opened) mCachedSize = mImpl.GetSize();
  return opened;
}

void FileStream::Close() {
  mImpl.WaitASync(-1);
  if (IsOpened()) {
    if (FileStreamMgr* mgr = GetFileStreamMgr()) {
      mgr->Close(*this);
    } else {
      if (mState.load() == STATE_OPENED) mImpl.Close();
      mState.store(STATE_CLOSED);
      mOpenPath.clear();
      mSavedPosition = 0;
    }
  }
  mCachedSize = 0;
}

bool FileStream::IsOpened() {
  const int32_t state = mState.load();
  return state == STATE_OPENED || state == STATE_SUSPENDED;
}

int32_t FileStream::Read(void* buffer, uint32_t size) {
  Use use(*this);
  const int32_t n = mImpl.Read(buffer, size);
  mError = mImpl.GetLastError();
  return n;
}

// Called by the reader thread too: it leaves the error code alone.
int32_t FileStream::ReadAt(void* buffer, uint32_t size, uint32_t offset) {
  Use use(*this);
  return mImpl.ReadAt(buffer, size, offset);
}

int32_t FileStream::Write(const void* buffer, uint32_t size) {
  Use use(*this);
  const int32_t n = mImpl.Write(buffer, size);
  mError = mImpl.GetLastError();
  return n;
}

bool FileStream::Seek(int32_t offset, int origin) {
  Use use(*this);
  const bool ok = mImpl.Seek(offset, origin);
  mError = mImpl.GetLastError();
  return ok;
}

uint32_t FileStream::Tell() {
  Use use(*this);
  return mImpl.Tell();
}

int32_t FileStream::Peek(void* buffer, uint32_t size) {
  Use use(*this);
  const int32_t n = mImpl.Peek(buffer, size);
  mError = mImpl.GetLastError();
  return n;
}

bool FileStream::IsEof() {
  Use use(*this);
  return mImpl.IsEof();
}

HeapBytes FileStream::TakeContents(uint32_t& size) {
  Use use(*this);
  return mImpl.TakeContents(size);
}

bool FileStream::ReadASync(void* buffer, uint32_t size, uint32_t offset, AsyncReadCallback callback,
                           void* userData) {
  return mImpl.ReadASync(this, buffer, size, offset, callback, userData);
}

// ---------------------------------------------------------------------------
// Whole files

namespace {

// The path of the fs2 road: the location's root joined with the path.
fs2::Path Fs2Path(const char* path, uint32_t flags) {
  Fs* fs = GetFs();
  fs2::Path full(fs ? fs->GetRoot(flags) : "");
  full.Append(fs2::Path(path ? path : ""));
  return full;
}

int32_t LoadFileFs2(const char* path, uint32_t flags, std::iostream& output) {
  // Input only: a file that may only be read still loads.
  FileIOStream stream(Fs2Path(path, flags).c_str(), std::ios_base::in | std::ios_base::binary);
  if (!stream.is_open()) return -1;
  const std::streamoff size = stream.GetSize();
  if (size < 0 || size > INT32_MAX) return -1;
  if (size == 0) return 0;
  std::vector<char> bytes(static_cast<size_t>(size));
  stream.read(bytes.data(), size);
  if (stream.gcount() != size) return -1;
  output.write(bytes.data(), size);
  return static_cast<int32_t>(size);
}

int32_t SaveFileFs2(const char* path, uint32_t flags, const std::string& text) {
  FileIOStream stream(Fs2Path(path, flags).c_str(),
                      std::ios_base::out | std::ios_base::trunc | std::ios_base::binary);
  if (!stream.is_open()) return -1;
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!stream) return -1;
  return static_cast<int32_t>(text.size());
}

}  // namespace

int32_t LoadFile(const char* path, uint32_t flags, std::iostream& output) {
  if (fs2::IsInit()) return LoadFileFs2(path, flags, output);
  FileStream stream(path, flags | Read);
  if (!stream.IsOpened()) return -1;
  const uint32_t size = stream.GetSize();
  if (size == 0) return 0;
  std::vector<char> bytes(size);
  // A file that cannot be read whole gives nothing rather than a buffer
  // partly filled.
  if (stream.Read(bytes.data(), size) != static_cast<int32_t>(size)) return -1;
  output.write(bytes.data(), static_cast<std::streamsize>(size));
  return static_cast<int32_t>(size);
}

int32_t SaveFile(const char* path, uint32_t flags, const std::string& text) {
  if (fs2::IsInit()) return SaveFileFs2(path, flags, text);
  FileStream stream(path, flags | Create | Truncate | Write);
  if (!stream.IsOpened()) return -1;
  const int32_t length = static_cast<int32_t>(text.size());
  if (stream.Write(text.data(), static_cast<uint32_t>(text.size())) != length) return -1;
  return length;
}

}  // namespace tbx
