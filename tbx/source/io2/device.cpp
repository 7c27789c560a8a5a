// io2 devices: mapping of arbitrary ranges over aligned views, peeking, the
// asynchronous operations of devices without asynchronous support, the
// per-thread last error, the open-mode table and the profiler traces.
#include "tbx/io2/device.h"

#include <cstring>

#include "../fs2/perThread.h"
#include "platform/files.h"
#include "tbx/core/assert.h"
#include "tbx/fs2/fileSystem.h"
#include "tbx/io2/fileMgr.h"

namespace tbx::io2 {

// ---------------------------------------------------------------------------
// Device

Device::Device() : mRecordId(fs2::detail::NewRecordId()) {}

// Error records are kept per thread under this id, outside the object, so they have to be dropped
// explicitly when the device goes.
Device::~Device() { fs2::detail::ForgetRecords(mRecordId); }

intrusive_ptr<Device> Device::Clone(bool) { return nullptr; }

// Fallback for a device without its own asynchronous read: it asserts, then reads synchronously.
// The callback runs on the calling thread before this returns, and a failed read reaches it as the
// negative count, with 0 as the third argument.
uint32_t Device::ReadAsync(void* buffer, int64_t count, uint32_t extra, AsyncCallback callback, void* user) {
  TBX_ASSERT(false);
  const int64_t n = Read(buffer, count, extra);
  if (callback) callback(this, n, 0, user);
  return 0;
}

uint32_t Device::WriteAsync(const void* buffer, int64_t count, uint32_t extra, AsyncCallback callback,
                            void* user) {
  TBX_ASSERT(false);
  const int64_t n = Write(buffer, count, extra);
  if (callback) callback(this, n, 0, user);
  return 0;
}

bool Device::IsEOF() { return Tell() == GetSize(); }

// The record belongs to the calling thread and this device, so a failure on one thread does not
// replace what another sees. The category is kept by address and must outlive the record.
void Device::SetLastError(int32_t code, const fs2::ErrorCategory& category, const char* operation) {
  fs2::detail::PerThread* state = fs2::detail::GetPerThread();
  if (!state) return;
  fs2::LastError& record = state->errors[mRecordId];
  record.code = code;
  record.category = &category;
  record.operation = operation;
}

// Call this right after the failing platform call, before another one can replace the system's
// error code.
void Device::SetLastSystemError(const char* operation) {
  SetLastError(platform::files::GetLastErrorCode(), fs2::GetSystemCategory(), operation);
}

fs2::LastError Device::GetLastError() const {
  fs2::detail::PerThread* state = fs2::detail::GetPerThread();
  if (!state) return fs2::LastError();
  // Looked up with find, so that asking for an error does not create a record for a device that
  // has had none.
  const auto found = state->errors.find(mRecordId);
  return found == state->errors.end() ? fs2::LastError() : found->second;
}

// ---------------------------------------------------------------------------
// MappableDevice

int64_t MappableDevice::Peek(void* buffer, int64_t count, uint32_t extra) {
  const int64_t n = Read(buffer, count, extra);
  // A failed read moved nothing: seeking back by -1 would.
  if (n > 0) Seek(-n, 1);
  return n;
}

// Maps a range that need not be aligned by mapping an aligned view around it. With an offset
// alignment of 4096 and a size alignment of 1, offset 5000 and size 100 become a view at 4096 of
// 1004 bytes, and the caller gets base + 904. Both alignments must be nonzero.
void* MappableDevice::Map(uint64_t offset, uint64_t size, uint32_t access) {
  const uint64_t a = GetMapOffsetAlignment();
  const uint64_t s = GetMapSizeAlignment();
  if (size == ~uint64_t{0}) {
    const int64_t whole = GetSize();
    if (whole < 0) return nullptr;
    size = static_cast<uint64_t>(whole);
  }
  MappedView view;
  view.offset = offset;
  view.size = size;
  if (offset % a != 0 || size % s != 0) {
    view.offset = AlignDown(offset, a);
    view.size = AlignUp(offset + size - view.offset, s);
  }
  void* base = MapView(view.offset, view.size, access);
  if (!base) return nullptr;
  // Both pointers are kept: the caller hands back the address, while UnmapView needs the base and
  // the widened size.
  view.base = base;
  view.address = static_cast<char*>(base) + (offset - view.offset);
  mViews.push_back(view);
  return view.address;
}

bool MappableDevice::Unmap(void* address) {
  for (auto it = mViews.begin(); it != mViews.end(); ++it) {
    if (it->address != address) continue;
    // Copied first, because erasing the entry invalidates the iterator. The entry goes even when
    // UnmapView fails, which is what lets UnmapAll finish.
    const MappedView view = *it;
    mViews.erase(it);
    return UnmapView(view.base, view.size);
  }
  return false;
}

void MappableDevice::UnmapAll() {
  while (!mViews.empty()) Unmap(mViews.back().address);
}

// ---------------------------------------------------------------------------
// File

File::File(fs2::FileSystem* owner) : mOwner(owner) {}

File::~File() = default;

std::string File::GetPath() {
  if (!mOwner) return mPath;
  return mOwner->MakeCanonical(fs2::Path(mPath)).GetString();
}

void File::Register() { FileMgr::Get().Add(this); }
void File::Unregister() { FileMgr::Get().Remove(this); }
// May call back into this file: Activate resumes it when it is suspended, so the caller must not
// hold a lock that Resume takes.
void File::Touch() { FileMgr::Get().Activate(this); }

// ---------------------------------------------------------------------------
// Open modes

namespace {

// One open mode in its three notations: the C text, the io2 mode and the standard stream bits. The
// alternative is a second bit combination accepted for the same row; lookups that return bits give
// the first one.
struct ModeRow {
  const char* text;
  uint32_t mode;
  uint32_t bits;
  uint32_t alternative;
};

// Row order matters, because the first match wins. "w" and "a" share mode 0x12, and "wb" and "ab"
// share 0x02, so a lookup by mode gives "w" and "wb" for them.
const ModeRow kOpenModeTable[] = {
    {"r", 0x11, 0x01, 0},     {"w", 0x12, 0x02, 0x12},  {"a", 0x12, 0x08, 0x0A},  {"r+", 0x13, 0x03, 0},
    {"w+", 0x1B, 0x13, 0},    {"a+", 0x17, 0x0B, 0x09}, {"rb", 0x01, 0x21, 0},    {"wb", 0x02, 0x22, 0x32},
    {"ab", 0x02, 0x28, 0x2A}, {"r+b", 0x03, 0x23, 0},   {"w+b", 0x0B, 0x33, 0},   {"a+b", 0x07, 0x2B, 0x29},
};

}  // namespace

uint32_t ModeFromStdOpenMode(uint32_t bits) {
  for (const ModeRow& row : kOpenModeTable)
    if (row.bits == bits || row.alternative == bits) return row.mode;
  return 0;
}

// The text must match a row exactly: "r+b" is found, while "rb+" gives 0, as does null.
uint32_t ModeFromString(const char* text) {
  for (const ModeRow& row : kOpenModeTable)
    if (text && std::strcmp(row.text, text) == 0) return row.mode;
  return 0;
}

uint32_t StdOpenModeFromString(const char* text) {
  for (const ModeRow& row : kOpenModeTable)
    if (text && std::strcmp(row.text, text) == 0) return row.bits;
  return 0;
}

uint32_t StdOpenModeFromMode(uint32_t mode) {
  for (const ModeRow& row : kOpenModeTable)
    if (row.mode == mode) return row.bits;
  return 0;
}

const char* StringFromStdOpenMode(uint32_t bits) {
  // The at-end bit is cleared before the search, so a combination gives the same text with or
  // without it.
  bits &= ~uint32_t{kStdAtEnd};
  for (const ModeRow& row : kOpenModeTable)
    if (row.bits == bits || row.alternative == bits) return row.text;
  return nullptr;
}

const char* StringFromMode(uint32_t mode) {
  for (const ModeRow& row : kOpenModeTable)
    if (row.mode == mode) return row.text;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Traces

using fs2::detail::Trace;
using fs2::detail::TraceLabel;

void TraceOpen(const char* path, bool ok) { Trace("[tbx/io2] Open", "%s: %s", path, ok ? "success" : "failed"); }
void TraceClose(const char* path) { Trace("[tbx/io2] Close", "%s", path); }
void TraceRead(const char* path, int64_t count) {
  Trace("[tbx/io2] Read", "%s: read %lld bytes", path, static_cast<long long>(count));
}
void TraceWrite(const char* path, int64_t count) {
  Trace("[tbx/io2] Write", "%s: write %lld bytes", path, static_cast<long long>(count));
}
void TraceSeek(const char*) { TraceLabel("[tbx/io2] Seek"); }
void TraceTell(const char*) { TraceLabel("[tbx/io2] Tell"); }
void TraceGetSize(const char*) { TraceLabel("[tbx/io2] GetSize"); }

}  // namespace tbx::io2
