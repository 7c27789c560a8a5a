// The io2 file over a POSIX descriptor: opening with the io2 modes and the
// letter-case checks, transfers at the file's own position, mapped views,
// and the suspension the file manager asks for.
#include "tbx/io2/filePosix.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/directory.h"
#include "platform/files.h"
#include "tbx/core/assert.h"
#include "tbx/core/strings.h"
#include "tbx/fs2/fileSystem.h"

namespace tbx::io2 {
namespace {

namespace pf = platform::files;

// A space at either end counts, not just a trailing one; an empty name has none.
bool HasTrailingSpaces(const std::string& name) {
  return !name.empty() && (name.front() == ' ' || name.back() == ' ');
}

// The one entry per element that matches ignoring letter case, where the
// exact name is missing; empty when an element has no match or several.
std::string FindSingleCaseMatch(const std::string& name) {
  // Rebuilds the name element by element, keeping those that exist as written. For "Data/map.bin"
  // where the disk has "data/map.bin", "Data" is missing, so "." is listed and gives "data";
  // "data/map.bin" then exists and is returned.
  std::string current = !name.empty() && name[0] == '/' ? "/" : "";
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string element = name.substr(start, end - start);
    start = end + 1;
    if (element.empty()) continue;
    const std::string joined = current.empty() ? element : (current.back() == '/' ? current : current + "/") + element;
    if (element == "." || element == ".." || pf::Exists(joined)) {
      current = joined;
      continue;
    }
    pf::DirectoryListing listing;
    if (!listing.Open(current.empty() ? "." : current)) return "";
    std::string match;
    int matches = 0;
    pf::EntryInfo info;
    while (listing.Next(info)) {
      if (info.name == "." || info.name == "..") continue;
      if (Stricmp(info.name.c_str(), element.c_str()) == 0) {
        match = info.name;
        ++matches;
      }
    }
    // Two entries that differ only in case, such as "Map" and "MAP", make the choice ambiguous, so
    // none is taken.
    if (matches != 1) return "";
    current = current.empty() ? match : (current.back() == '/' ? current : current + "/") + match;
  }
  return current;
}

}  // namespace

FilePosix::FilePosix(fs2::FileSystem* owner) : File(owner) {}

// Takes over a descriptor that is already open. Registration comes last, because from then on a
// Balance on another thread may suspend the file and needs its handle, path and mode in place.
FilePosix::FilePosix(fs2::FileSystem* owner, const std::string& path, int handle, uint32_t mode) : File(owner) {
  mPath = path;
  mMode = mode & ~uint32_t{kModeReopen | kModeExclusive};
  mHandle.store(handle);
  Register();
}

// The base destructors can no longer reach this class's UnmapView, so views and descriptor have to
// be released here.
FilePosix::~FilePosix() { Close(); }

int FilePosix::OpenHandle(const std::string& name, uint32_t mode) {
  const bool read = (mode & kModeRead) != 0;
  const bool write = (mode & kModeWrite) != 0;
  uint32_t flags = (read ? uint32_t{pf::kOpenRead} : 0u) | (write ? uint32_t{pf::kOpenWrite} : 0u);
  const bool reopen = (mode & kModeReopen) != 0;
  // Write without read creates or empties the file, while read with write expects an existing one
  // unless the mode is exclusive. A reopen adds none of these flags, so resuming a write-only file
  // keeps what was already written.
  if (!reopen) {
    if (mode & kModeExclusive)
      flags |= pf::kOpenCreate | pf::kOpenExclusive;
    else if (write && !read)
      flags |= pf::kOpenCreate | pf::kOpenTruncate;
  }
  intrusive_ptr<fs2::FileSystem> global = fs2::GetGlobalIfInit();
  if (global) global->GetStats().Add(fs2::FileSystemStats::kOpens);
  TBX_ASSERT_MSG(!HasTrailingSpaces(name),
                 "%s: \"%s\" has trailing spaces. this might work on windows, but will most likely fail on device",
                 "tbx::io2::FilePosix::OpenHandle", name.c_str());
  int handle = pf::OpenFile(name, flags);
  // Retry with a differently cased name only when the file was not found and the open would not
  // have created it. The search and second open can change the error code, so the first one is put
  // back if no handle results.
  if (handle < 0 && pf::GetLastErrorCode() == ENOENT && !(flags & pf::kOpenCreate)) {
    const int error = pf::GetLastErrorCode();
    const std::string match = FindSingleCaseMatch(name);
    if (!match.empty()) handle = pf::OpenFile(match, flags);
    if (handle < 0) pf::SetLastErrorCode(error);
  }
  if (handle >= 0) {
    if (global) global->GetStats().Add(fs2::FileSystemStats::kOpensSucceeded);
    if ((mode & kModeTruncate) && !reopen) pf::TruncateFile(handle, 0);
    // The mask 3 covers both report options: CheckFinalPathCase prints for bit 2 and asserts for
    // bit 1.
    if (fs2::HasAnyOption(3)) CheckFinalPathCase(handle, global.get(), name);
  }
  TraceOpen(name.c_str(), handle >= 0);
  return handle;
}

void FilePosix::CheckFinalPathCase(int handle, fs2::FileSystem* fs, const std::string& name) {
  const std::string actual = pf::GetOpenFilePath(handle);
  if (actual.empty()) return;
  const std::string requested =
      fs ? fs->MakeCanonical(fs2::Path(name)).GetString()
         : fs2::Path(name).MakeCanonicalAgainst(fs2::Path(pf::GetCurrentDirectory())).GetString();
  // The comparison starts at index 1, so a difference in the first character alone is ignored. The
  // size tests come first because compare throws when its start lies past the end of a string.
  if (requested.size() < 1 || actual.size() < 1 || requested.compare(1, std::string::npos, actual, 1) == 0) return;
  // Only a difference of letter case is reported: a path through a link
  // differs from the real one for other reasons.
  if (requested.size() != actual.size() || Stricmp(requested.c_str(), actual.c_str()) != 0) return;
  std::string report = "wrong case opening file. normalized file is different from original:\n";
  report += "\"" + requested + "\"\n";
  report += "\"" + actual + "\"\n  ";
  // Marks the differing characters under the second path. The two spaces already added stand below
  // the opening quote and character 0, so the mark for index 1 falls in the right column.
  for (size_t i = 1; i < requested.size(); ++i)
    report += (i < actual.size() && actual[i] == requested[i]) ? ' ' : '^';
  report += "\n";
  if (fs2::HasAllOptions(2)) {
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
  }
  if (fs2::HasAllOptions(1)) TBX_ASSERT_MSG(false, "%s", report.c_str());
}

bool FilePosix::Open(const std::string& path, uint32_t mode) {
  // A suspended file counts as open too, and has to be closed before it can be opened again.
  if (IsOpen()) return false;
  // Registering before the open lets the manager suspend other files first, so a descriptor can be
  // freed before this one is taken. A failed open has to undo it.
  Register();
  const int handle = OpenHandle(path, mode);
  if (handle < 0) {
    Unregister();
    return false;
  }
  std::lock_guard<std::mutex> lock(mStateLock);
  mHandle.store(handle);
  mMode = mode & ~uint32_t{kModeReopen | kModeExclusive};
  mPath = path;
  mPosition = 0;
  mHasMapping = false;
  return true;
}

fs2::FileSystemStats* FilePosix::OwnerStats() { return mOwner ? &mOwner->GetStats() : nullptr; }

// Pins the descriptor for one operation: the raised busy count makes Suspend refuse until
// EndOperation. Each result other than kClosed must be paired with EndOperation, and after kClosed
// it must not be called.
int FilePosix::BeginOperation() {
  for (int attempt = 0; attempt < 8; ++attempt) {
    {
      // The lock covers the check and the count together, so Suspend cannot close the handle
      // between them. It is released before Touch, because Resume locks the same non-recursive
      // mutex.
      std::lock_guard<std::mutex> lock(mStateLock);
      const int handle = mHandle.load();
      if (handle == kClosed) return kClosed;
      if (handle >= 0) {
        mBusy.fetch_add(1);
        return handle;
      }
    }
    // Suspended: the manager resumes the file (or drops it when the reopen
    // fails, leaving it closed).
    Touch();
  }
  // Other threads suspended it again every time: the operation fails.
  return kClosed;
}

// Only mPosition changes, since transfers pass their offset explicitly. Origin 0 is the start, 1
// the current position, and other values the end: in a 100-byte file, offset -20 from the end
// gives 80. A negative or overflowing target fails and leaves the position as it was; one past the
// end is accepted.
bool FilePosix::Seek(int64_t offset, int origin) {
  const int handle = BeginOperation();
  if (handle == kClosed) return false;
  if (auto* stats = OwnerStats()) stats->Add(fs2::FileSystemStats::kSeeks);
  int64_t base = 0;
  if (origin == 1) {
    base = mPosition;
  } else if (origin != 0) {
    base = pf::GetFileSize(handle);
  }
  bool ok = base >= 0;
  int64_t target = 0;
  if (ok) ok = !__builtin_add_overflow(base, offset, &target) && target >= 0;
  if (ok) mPosition = target;
  TraceSeek(mPath.c_str());
  EndOperation();
  return ok;
}

int64_t FilePosix::Tell() {
  const int handle = mHandle.load();
  if (handle == kClosed) return -1;
  // A suspended file answers from its saved position without reopening.
  if (handle >= 0) {
    if (auto* stats = OwnerStats()) stats->Add(fs2::FileSystemStats::kTells);
    TraceTell(mPath.c_str());
  }
  return mPosition;
}

int64_t FilePosix::Read(void* buffer, int64_t count, uint32_t) {
  const int handle = BeginOperation();
  if (handle == kClosed) return -1;
  auto* stats = OwnerStats();
  if (stats) stats->Add(fs2::FileSystemStats::kReads);
  int64_t n = -1;
  // A negative count is refused here, since the cast to size_t would turn it into a huge one. The
  // result then stays -1 and the position does not move.
  if (count >= 0) n = pf::ReadFileAt(handle, buffer, static_cast<size_t>(count), static_cast<uint64_t>(mPosition));
  TraceRead(mPath.c_str(), n < 0 ? 0 : n);
  if (n > 0) {
    mPosition += n;
    if (stats) stats->Add(fs2::FileSystemStats::kBytesRead, static_cast<uint32_t>(n));
  }
  EndOperation();
  return n;
}

int64_t FilePosix::Write(const void* buffer, int64_t count, uint32_t) {
  const int handle = BeginOperation();
  if (handle == kClosed) return -1;
  auto* stats = OwnerStats();
  if (stats) stats->Add(fs2::FileSystemStats::kWrites);
  int64_t n = -1;
  if (count >= 0)
    n = pf::WriteFileAt(handle, buffer, static_cast<size_t>(count), static_cast<uint64_t>(mPosition));
  TraceWrite(mPath.c_str(), n < 0 ? 0 : n);
  if (n > 0) {
    mPosition += n;
    if (stats) stats->Add(fs2::FileSystemStats::kBytesWritten, static_cast<uint32_t>(n));
  }
  EndOperation();
  return n;
}

intrusive_ptr<Device> FilePosix::Clone(bool keepPosition) {
  if (!IsOpen() || !mOwner) return nullptr;
  // Never through the creating or emptying open the file was made with.
  intrusive_ptr<File> clone =
      mOwner->Open(fs2::Path(mPath), (mMode & ~uint32_t{kModeTruncate | kModeExclusive}) | kModeReopen);
  if (clone && keepPosition) clone->Seek(Tell(), 0);
  return clone;
}

int64_t FilePosix::GetSize() {
  const int handle = BeginOperation();
  if (handle == kClosed) return -1;
  if (auto* stats = OwnerStats()) stats->Add(fs2::FileSystemStats::kSizeQueries);
  const int64_t size = pf::GetFileSize(handle);
  TraceGetSize(mPath.c_str());
  EndOperation();
  return size;
}

// The handle alone carries the state: zero or more is a live descriptor, and kSuspended and
// kClosed are negative. A suspended file is therefore open but not usable until BeginOperation
// brings it back.
bool FilePosix::IsOpen() { return mHandle.load() != kClosed; }
bool FilePosix::IsOpenAndUsable() { return mHandle.load() >= 0; }
bool FilePosix::IsSuspended() { return mHandle.load() == kSuspended; }

uint32_t FilePosix::GetMapOffsetAlignment() { return static_cast<uint32_t>(pf::GetPageSize()); }

// The access argument is ignored: whether the view is writable follows from the mode the file was
// opened with.
void* FilePosix::MapView(uint64_t offset, uint64_t size, uint32_t) {
  const int handle = BeginOperation();
  if (handle == kClosed) return nullptr;
  TBX_ASSERT(offset % GetMapOffsetAlignment() == 0);
  TBX_ASSERT(size % GetMapSizeAlignment() == 0);
  void* view = nullptr;
  if (mMode & kModeReadWrite) {
    {
      // Once mapped, the file keeps its descriptor for good.
      std::lock_guard<std::mutex> lock(mStateLock);
      mHasMapping = true;
    }
    view = pf::MapFile(handle, offset, size, (mMode & kModeWrite) != 0);
  }
  EndOperation();
  return view;
}

bool FilePosix::UnmapView(void* base, uint64_t size) {
  TBX_ASSERT(IsOpen());
  return pf::UnmapFile(base, size);
}

void FilePosix::Close() {
  if (!IsOpen()) return;
  // The order matters. UnmapView asserts that the file is open, and Remove asks IsSuspended which
  // list to search first, so both steps come before the handle is cleared. Unregister also stays
  // outside the state lock, because Balance takes the manager's lock before this one.
  UnmapAll();
  Unregister();
  {
    std::lock_guard<std::mutex> lock(mStateLock);
    const int handle = mHandle.load();
    if (handle >= 0) pf::CloseFile(handle);
    mHandle.store(kClosed);
  }
  mMode = 0;
  mPath.clear();
  mPosition = 0;
  mHasMapping = false;
}

// Called by Balance, which moves the file to the inactive list on true and tries another on false.
// A file that is already suspended reports true, so it is moved as well.
bool FilePosix::Suspend() {
  std::lock_guard<std::mutex> lock(mStateLock);
  const int handle = mHandle.load();
  TBX_ASSERT(handle != kClosed);
  if (handle == kClosed || mHasMapping) return false;
  if (handle == kSuspended) return true;
  // A descriptor in use must not be closed: the next open could take its
  // number and the running transfer would reach another file.
  if (mBusy.load() > 0) return false;
  mSavedPosition = mPosition;
  pf::CloseFile(handle);
  mHandle.store(kSuspended);
  return true;
}

void FilePosix::Resume() {
  bool failed = false;
  {
    std::lock_guard<std::mutex> lock(mStateLock);
    if (mHandle.load() != kSuspended) return;
    // Runs under the state lock, so other threads see the file either still suspended or with both
    // handle and position restored.
    const int handle = OpenHandle(mPath, mMode | kModeReopen);
    if (handle >= 0) {
      mHandle.store(handle);
      mPosition = mSavedPosition;
    } else {
      // BeginOperation, which got here through Touch, then finds the file closed and gives up
      // instead of trying again.
      mHandle.store(kClosed);
      failed = true;
    }
  }
  TBX_ASSERT(!failed);
  // The manager must not keep a file that holds nothing.
  if (failed) Unregister();
}

}  // namespace tbx::io2
