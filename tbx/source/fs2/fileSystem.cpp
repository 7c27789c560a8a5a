// The virtual file system's resolving layer: search paths, directory indexes
// and mount points in front of the back end, the global file system and the
// registry of every file system alive, the options and the profiler traces.
#include "tbx/fs2/fileSystem.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

#include "perThread.h"
#include "platform/files.h"
#include "tbx/core/assert.h"
#include "tbx/core/threadLocal.h"
#include "tbx/debug/console.h"
#include "tbx/debugger/profiler.h"
#include "tbx/fs2/dirKinds.h"
#include "tbx/fs2/fileSystemPosix.h"
#include "tbx/fs2/indexData.h"
#include "tbx/mem/ephemeralAlloc.h"

namespace tbx::fs2 {

// ---------------------------------------------------------------------------
// Per-thread state

namespace detail {
namespace {

// Builds the state in storage of sizeof(PerThread) bytes supplied by the ThreadLocal, which is why
// DestroyPerThread calls the destructor explicitly and frees nothing.
void CreatePerThread(void* value) { new (value) PerThread(); }
// A thread search path may hold the last reference to a file system (one
// that names itself, say), and a file system that ends forgets its records in
// this same state: the lists are taken out one at a time and released
// outside the maps, which stay whole throughout.
void DestroyPerThread(void* value) {
  auto* state = static_cast<PerThread*>(value);
  while (!state->searchPaths.empty()) {
    // Read afresh each round: the release at the end of the round may destroy a file system whose
    // ForgetRecords erases other entries of this map.
    const auto first = state->searchPaths.begin();
    MountPointList released = std::move(first->second);
    state->searchPaths.erase(first);
  }
  state->~PerThread();
}

// Never destroyed: objects released at exit may still ask for their state.
ThreadLocal& PerThreadKey() {
  static ThreadLocal* key = new ThreadLocal(CreatePerThread, DestroyPerThread, sizeof(PerThread));
  return *key;
}

std::atomic<uint64_t> sNextRecordId{1};

}  // namespace

PerThread* GetPerThread(bool create) { return static_cast<PerThread*>(PerThreadKey().Get(create)); }

// Per-thread records are keyed by this number and not by the file system's address. ForgetRecords
// clears the calling thread only, so entries may remain in other threads, and a new file system at
// a reused address must not find them.
uint64_t NewRecordId() { return sNextRecordId.fetch_add(1, std::memory_order_relaxed); }

// Touches only the calling thread's state and does not create one just to erase from it.
void ForgetRecords(uint64_t id) {
  PerThread* state = GetPerThread(false);
  if (!state) return;
  state->errors.erase(id);
  const auto found = state->searchPaths.find(id);
  if (found == state->searchPaths.end()) return;
  // Moved out first: releasing the records may destroy file systems that
  // forget their own records in this same map.
  MountPointList released = std::move(found->second);
  state->searchPaths.erase(found);
}

}  // namespace detail

namespace detail {
namespace {

debugger::ProfilerCategory* StreamCategory() { return &debugger::StreamCategory(); }

// The event is ended as soon as it has begun, so a trace is a mark in the profile and not a
// measured span.
void Emit(const char* label, const char* description) {
  debugger::ProfilerEvent event;
  event.Set(label, description, 1);
  debugger::Profiler& profiler = debugger::Profiler::GetInstance();
  profiler.BeginEvent(event);
  debugger::Profiler::EndEvent(profiler, &event);
}

}  // namespace

// The category is tested before anything is formatted, so a disabled trace costs one check. Text
// beyond 2047 characters is cut, and when no buffer can be had the trace is dropped silently.
void Trace(const char* label, const char* format, ...) {
  if (!StreamCategory()->IsEnabled()) return;
  constexpr size_t kSize = 2048;
  char* text = static_cast<char*>(EphemeralAlloc(kSize));
  if (!text) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, kSize, format, args);
  va_end(args);
  Emit(label, text);
  EphemeralFree(text);
}

void TraceLabel(const char* label) {
  if (StreamCategory()->IsEnabled()) Emit(label, nullptr);
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Process-wide state

namespace {

// The mutex also guards globalPaths. The atomics are read without it, which lets IsInit and the
// option queries run without waiting.
struct Globals {
  std::mutex lock;  // the registry and the global pointer
  std::vector<FileSystem*> registry;
  intrusive_ptr<FileSystem> global;
  // Whether global is set, for IsInit: every io entry point asks it.
  std::atomic<bool> installed{false};
  std::atomic<uint32_t> options{0};
  std::string globalPaths[3];
  std::atomic<bool> getWarned{false};
};

// Never destroyed: file systems may go after the static destructors ran.
Globals& G() {
  static Globals* globals = new Globals();
  return *globals;
}

std::atomic<int32_t> sNextMountPointId{0};

const char* Outcome(bool ok) { return ok ? "success" : "failed"; }

}  // namespace

void TraceStat(const char* path, bool ok) { detail::Trace("[tbx/fs2] Stat", "%s: %s", path, Outcome(ok)); }
void TraceMove(const char* from, const char* to, bool ok) {
  detail::Trace("[tbx/fs2] Move", "%s -> %s: %s", from, to, Outcome(ok));
}
void TraceRemove(const char* path, bool ok) { detail::Trace("[tbx/fs2] Remove", "%s: %s", path, Outcome(ok)); }
void TraceOpenDir(const char* path, bool ok) { detail::Trace("[tbx/fs2] OpenDir", "%s: %s", path, Outcome(ok)); }
void TraceFindNextDir(const char* path, bool ok) {
  detail::Trace("[tbx/fs2] FindNextDir", "%s: %s", path, Outcome(ok));
}
void TraceCloseDir(const char* path) { detail::Trace("[tbx/fs2] CloseDir", "%s", path); }

// Pairs with the release stores in SetGlobalFileSystem and Shutdown. The answer can be out of date
// at once, so code that needs the object itself takes a reference with GetGlobalIfInit and tests
// that.
bool IsInit() { return G().installed.load(std::memory_order_acquire); }

// The reference is copied under the lock, so the file system stays alive for the caller even if
// Shutdown runs right after. Unlike FileSystem::Get it prints nothing when there is none.
intrusive_ptr<FileSystem> GetGlobalIfInit() {
  std::lock_guard<std::mutex> lock(G().lock);
  return G().global;
}

void SetGlobalFileSystem(const intrusive_ptr<FileSystem>& fs) {
  // Declared outside the locked block so that the old file system is released after the mutex is
  // free. If this was its last reference, ~FileSystem takes the same mutex, which is not
  // recursive, and would deadlock inside the block.
  intrusive_ptr<FileSystem> previous;
  {
    std::lock_guard<std::mutex> lock(G().lock);
    previous = G().global;
    G().global = fs;
    G().installed.store(fs.get() != nullptr, std::memory_order_release);
  }
}

void Shutdown() {
  // Taken out under the lock and released at the end of the function, for the same reason as in
  // SetGlobalFileSystem.
  intrusive_ptr<FileSystem> global;
  {
    std::lock_guard<std::mutex> lock(G().lock);
    global = G().global;
    G().global.reset();
    G().installed.store(false, std::memory_order_release);
  }
  if (!global) return;
  // A mount point onto the global file system itself would keep it for ever.
  MountPointList& mounts = const_cast<MountPointList&>(global->GetMountPoints());
  // Collects the mount points that refer back to the global file system, so that none is released
  // in the middle of the loop over its own list. Being declared after global, it is destroyed
  // before it, and global drops the last reference held here.
  MountPointList released;
  for (auto it = mounts.begin(); it != mounts.end();) {
    if (it->fs.get() == global.get()) {
      released.push_back(std::move(*it));
      it = mounts.erase(it);
    } else {
      ++it;
    }
  }
}

intrusive_ptr<FileSystem> FileSystem::Get() {
  {
    std::lock_guard<std::mutex> lock(G().lock);
    if (G().global) return G().global;
  }
  // The exchange lets exactly one caller print the warning in the life of the process. The lock
  // has already been released by then.
  if (!G().getWarned.exchange(true))
    Console::PrintLine("%s(%d): %s - %s", "source/fs2/fileSystem", 315, "tbx::fs2::FileSystem::Get",
                       "tbx::fs2::Init() must be called before FileSystem::Get() is valid.");
  return nullptr;
}

// The registry holds plain pointers and keeps no file system alive; ~FileSystem needs this same
// lock to take its entry out. When two file systems share a name, the one registered first is
// returned.
intrusive_ptr<FileSystem> FindFileSystem(const std::string& name) {
  std::lock_guard<std::mutex> lock(G().lock);
  for (FileSystem* fs : G().registry) {
    // A file system whose last reference is going is no longer handed out.
    if (fs->GetRefCount() <= 0) continue;
    if (fs->GetName().GetString() == name) return intrusive_ptr<FileSystem>(fs);
  }
  return nullptr;
}

uint32_t SetOptions(uint32_t bits) {
  G().options.store(bits);
  return bits;
}
// fetch_or returns the value before the change, so the bits are applied once more to return the
// new one: options 1 with 4 added gives back 5. RemoveOptions does the same with the complement.
uint32_t AddOptions(uint32_t bits) { return G().options.fetch_or(bits) | bits; }
uint32_t RemoveOptions(uint32_t bits) { return G().options.fetch_and(~bits) & ~bits; }
uint32_t GetOptions() { return G().options.load(); }
bool HasAnyOption(uint32_t bits) { return (GetOptions() & bits) != 0; }
// With bits 0 this is true, while HasAnyOption(0) is false.
bool HasAllOptions(uint32_t bits) { return (GetOptions() & bits) == bits; }

void SetGlobalPaths(const char* a, const char* b, const char* c) {
  std::lock_guard<std::mutex> lock(G().lock);
  G().globalPaths[0] = a ? a : "";
  G().globalPaths[1] = b ? b : "";
  G().globalPaths[2] = c ? c : "";
}

// A kind of 0 counts as kTimeFileTime, and a pair with no conversion returns the value unchanged.
// Unix time 0 becomes 116444736000000000 ticks.
int64_t ConvertTime(int64_t value, int32_t from, int32_t to) {
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
  constexpr int64_t kTicksPerSecond = 10000000LL;
  if (from == 0) from = kTimeFileTime;
  if (to == 0) to = kTimeFileTime;
  if (from == kTimeUnix && to == kTimeFileTime) return (value + kSecondsFrom1601To1970) * kTicksPerSecond;
  // The division drops the part below a second: 116444736015000000 gives 11644473601, and so Unix
  // time 1.
  if (from == kTimeFileTime && to == kTimeUnix) return value / kTicksPerSecond - kSecondsFrom1601To1970;
  return value;
}

// ---------------------------------------------------------------------------
// MountPoint

MountPoint::MountPoint() : id(sNextMountPointId.fetch_add(1, std::memory_order_relaxed)) {}

// Asks the global file system which one holds the path. fs stays unset when there is no global
// file system, in which case Get may print its warning, or when the path does not exist.
MountPoint::MountPoint(const Path& p) : path(p), id(sNextMountPointId.fetch_add(1, std::memory_order_relaxed)) {
  intrusive_ptr<FileSystem> global = FileSystem::Get();
  if (!global) return;
  intrusive_ptr<FileSystem> holder;
  if (global->GetStatus(p, holder).Exists()) fs = holder;
}

// The path must exist on f when the record is made; otherwise fs stays unset. It is not looked at
// again later.
MountPoint::MountPoint(const Path& p, FileSystem* f)
    : path(p), id(sNextMountPointId.fetch_add(1, std::memory_order_relaxed)) {
  if (f && f->Exists(p)) fs = f;
}

MountPoint::MountPoint(const Path& p, FileSystem* f, const std::string& a)
    : path(p), alias(a), id(sNextMountPointId.fetch_add(1, std::memory_order_relaxed)) {
  if (f && f->Exists(p)) fs = f;
}

// Checks no path, unlike the other constructors that take a file system: the record stands for the
// whole of f.
MountPoint::MountPoint(FileSystem* f) : fs(f), id(sNextMountPointId.fetch_add(1, std::memory_order_relaxed)) {}

// The id is left out because each constructor draws a new one; two records made separately for the
// same place still compare equal.
bool MountPoint::operator==(const MountPoint& other) const {
  return path == other.path && fs.get() == other.fs.get() && Path(alias) == Path(other.alias);
}

// ---------------------------------------------------------------------------
// SearchPathList

SearchPathList::SearchPathList(MountPointList* list, Mutex* lock) : mList(list), mLock(lock) {
  // The lock is held for as long as the handle lives, so a caller can make several changes as one
  // step. Other threads that resolve a path through this file system's search paths wait until the
  // handle is released, so it should be kept briefly.
  if (mLock) mLock->Lock();
}

SearchPathList::~SearchPathList() {
  if (mLock) mLock->Unlock();
}

// Records are tried from front to back, so one added here is searched last and one added by
// PushFront first. An invalid record is refused, which the result tells.
bool SearchPathList::PushBack(const MountPoint& record) {
  if (record.IsValid()) mList->push_back(record);
  return record.IsValid();
}

bool SearchPathList::PushFront(const MountPoint& record) {
  if (record.IsValid()) mList->insert(mList->begin(), record);
  return record.IsValid();
}

void SearchPathList::PopBack() {
  if (!mList->empty()) mList->pop_back();
}

void SearchPathList::PopFront() {
  if (!mList->empty()) mList->erase(mList->begin());
}

namespace {

// Returns whether at least one record was taken out. Going on from the iterator that erase returns
// keeps two matching neighbours from being missed.
template <typename Matches>
bool RemoveRecords(MountPointList& list, bool firstOnly, Matches matches) {
  bool removed = false;
  for (auto it = list.begin(); it != list.end();) {
    if (matches(*it)) {
      it = list.erase(it);
      removed = true;
      if (firstOnly) break;
    } else {
      ++it;
    }
  }
  return removed;
}

}  // namespace

bool SearchPathList::Remove(const Path& path, bool firstOnly) {
  return RemoveRecords(*mList, firstOnly, [&path](const MountPoint& r) { return r.path == path; });
}

bool SearchPathList::RemoveById(int32_t id, bool firstOnly) {
  return RemoveRecords(*mList, firstOnly, [id](const MountPoint& r) { return r.id == id; });
}

// ---------------------------------------------------------------------------
// FileSystem

FileSystem::FileSystem(const Path& root) : mRecordId(detail::NewRecordId()), mSearchPathLock(1), mRoot(root) {
  std::lock_guard<std::mutex> lock(G().lock);
  G().registry.push_back(this);
}

// The registry lock is released before ForgetRecords, because dropping this thread's search paths
// may destroy other file systems, whose destructors take that lock too.
FileSystem::~FileSystem() {
  {
    std::lock_guard<std::mutex> lock(G().lock);
    auto& registry = G().registry;
    registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
  }
  detail::ForgetRecords(mRecordId);
}

// The base versions of the operations below end here: they report failure and leave a
// kErrorNotSupported record naming the operation, so a back end overrides just what it can do.
void FileSystem::NotSupported(const char* operation) {
  SetLastError(kErrorNotSupported, GetGenericCategory(), operation);
}

bool FileSystem::Mkdir(const Path&) {
  NotSupported("tbx::fs2::FileSystem::Mkdir");
  return false;
}

bool FileSystem::Move(const Path&, const Path&) {
  NotSupported("tbx::fs2::FileSystem::Move");
  return false;
}

bool FileSystem::Remove(const Path&, bool) {
  NotSupported("tbx::fs2::FileSystem::Remove");
  return false;
}

bool FileSystem::Copy(const Path&, const Path&, bool) {
  NotSupported("tbx::fs2::FileSystem::Copy");
  return false;
}

FileStatus FileSystem::GetStatusV(const Path&) {
  NotSupported("tbx::fs2::FileSystem::GetStatusV");
  return FileStatus();
}

intrusive_ptr<io2::File> FileSystem::OpenV(const Path&, uint32_t) {
  NotSupported("tbx::fs2::FileSystem::OpenV");
  return nullptr;
}

intrusive_ptr<Dir> FileSystem::OpenDirV(const Path&, uint32_t, uint32_t) {
  NotSupported("tbx::fs2::FileSystem::OpenDirV");
  return nullptr;
}

// Errors are kept per thread and per file system, so a failure on another thread does not show up
// here. Without a record, or without thread state, the default LastError is returned.
LastError FileSystem::GetLastError() const {
  detail::PerThread* state = detail::GetPerThread();
  if (!state) return LastError();
  const auto found = state->errors.find(mRecordId);
  return found == state->errors.end() ? LastError() : found->second;
}

void FileSystem::SetLastError(int32_t code, const ErrorCategory& category, const char* operation) {
  detail::PerThread* state = detail::GetPerThread();
  if (!state) return;
  LastError& record = state->errors[mRecordId];
  // Only the address is kept, so a category must outlive the record; the generic and the system
  // category are statics.
  record.category = &category;
  record.operation = operation;
  record.code = code;
}

// The handle points into this object without holding a reference, so the caller has to keep the
// file system alive until the handle is gone. It also owns the search path lock meanwhile.
intrusive_ptr<SearchPathList> FileSystem::GetSharedSearchPaths() {
  return intrusive_ptr<SearchPathList>(new SearchPathList(&mSharedSearchPaths, &mSearchPathLock));
}

// No lock is needed, as the list belongs to the calling thread; for that reason the handle must
// not be passed to another thread. Asking for it creates an empty list if there was none.
intrusive_ptr<SearchPathList> FileSystem::GetThreadSearchPaths() {
  detail::PerThread* state = detail::GetPerThread();
  if (!state) return nullptr;
  return intrusive_ptr<SearchPathList>(new SearchPathList(&state->searchPaths[mRecordId], nullptr));
}

// Puts the thread's own paths before the shared ones, so they win. The result is a copy: callers
// walk it without the lock, may call into other file systems meanwhile, and its references keep
// those alive.
MountPointList FileSystem::GetEffectiveSearchPaths(bool includeThread) {
  MountPointList result;
  if (includeThread) {
    // Passing false keeps a mere lookup from creating state for threads that have set nothing.
    if (detail::PerThread* state = detail::GetPerThread(false)) {
      const auto found = state->searchPaths.find(mRecordId);
      if (found != state->searchPaths.end()) result = found->second;
    }
  }
  LockScope<Mutex> lock(mSearchPathLock);
  result.insert(result.end(), mSharedSearchPaths.begin(), mSharedSearchPaths.end());
  return result;
}

// ---------------------------------------------------------------------------
// Path preparation

Path FileSystem::PreprocessPath(const Path& path) const {
  // The hook sees the path in its original case, and what it returns is lowered afterwards. Open
  // calls this and then InnerOpen calls it again on the result, so a hook has to leave its own
  // output unchanged: one that puts a folder in front would add it twice.
  Path copy(path);
  if (mPathHook) mPathHook(copy);
  if (mLowerCase) {
    const std::string& text = copy.GetString();
    // Both words must occur somewhere in the path for the case to be kept; one alone is not
    // enough.
    const bool keepCase =
        text.find("Documents") != std::string::npos && text.find("Library") != std::string::npos;
    if (!keepCase) copy.ToLower();
  }
  return copy;
}

Path FileSystem::MakeAbsolute(const Path& path) const { return fs2::MakeAbsolute(path, mRoot); }

Path FileSystem::MakeCanonical(const Path& path) const { return Normalize(MakeAbsolute(path)); }

Path FileSystem::MakeRelative(const Path& base, const Path& target) const { return fs2::MakeRelative(base, target); }

// Gives the form that indexes, mount points and the back end are asked with. With the root
// "/base", both "a/b" and "/base/a/b" become "a/b". An absolute path under another root name has
// no form relative to this root and is returned as it is.
Path FileSystem::MakeRootRelative(const Path& path) const {
  if (mRoot.IsEmpty()) return Normalize(path);
  if (path.IsAbsolute() && path.GetRootName().Compare(mRoot.GetRootName()) != 0) return path;
  return fs2::MakeRelative(mRoot, MakeAbsolute(path));
}

// ---------------------------------------------------------------------------
// Lookups

int32_t FileSystem::FindInIndex(const Path& relative, IndexData*& index) {
  // index can be set even when nothing was found, so callers must test the returned entry for
  // being 0 or more before they use it. Without an index the result is -1.
  index = nullptr;
  for (const intrusive_ptr<IndexData>& candidate : mIndexes) {
    if (!candidate) continue;
    index = candidate.get();
    break;
  }
  if (!index) return -1;
  const Path& prefix = index->GetPrefix();
  // Only a prefix at the front, up to an element boundary, is taken off.
  const Path lookup = prefix.IsEmpty() ? relative : relative.StripPrefix(prefix);
  return index->Find(lookup);
}

// mapped is written only when the result is true. The comparison is on the text alone, so path and
// alias must be in the same form, and an empty alias matches nothing.
bool FileSystem::MatchMountPoint(const MountPoint& mp, const std::string& text, Path& mapped) const {
  if (!mp.IsValid()) return false;
  const std::string& alias = mp.alias;
  if (alias.empty() || text.compare(0, alias.size(), alias) != 0) return false;
  // Decided before the boundary test, since no character follows the alias here: the path is the
  // mount point itself.
  if (text.size() == alias.size()) {
    mapped = mp.path;
    return true;
  }
  // The alias must end at an element boundary: "data" does not map "database/x".
  if (!IsSeparator(alias.back()) && !IsSeparator(text[alias.size()])) return false;
  // Takes off the separator as well, so the rest is relative. With "data/x/y" mounted at "pak",
  // the aliases "data" and "data/" both skip 5 characters and give "pak/x/y".
  const size_t skip = IsSeparator(alias.back()) ? alias.size() : alias.size() + 1;
  mapped = mp.path;
  mapped.Append(Path(text.substr(skip)));
  return true;
}

// Looks in the index, then the mount points, then the back end, and leaves out this file system's
// search paths. InnerOpen and InnerOpenDir keep the same order, so that a path resolves alike
// whether it is queried, opened or listed.
FileStatus FileSystem::InnerGetStatus(const Path& path, intrusive_ptr<FileSystem>& holder) {
  const Path q = MakeRootRelative(path);
  IndexData* index = nullptr;
  const int32_t entry = FindInIndex(q, index);
  if (entry >= 0) {
    FileStatus status;
    status.type = index->GetEntryType(static_cast<uint32_t>(entry));
    status.permissions = index->GetEntryPermissions(static_cast<uint32_t>(entry));
    status.size = index->IsFolder(static_cast<uint32_t>(entry)) ? 0 : index->GetEntrySize(static_cast<uint32_t>(entry));
    holder = index->GetSourceFileSystem(static_cast<uint32_t>(entry));
    return status;
  }
  // Walks a copy, so a change to the mount points during a nested lookup cannot invalidate the
  // loop, and the copied references keep the mounted file systems alive.
  const MountPointList mounts = mMountPoints;
  for (const MountPoint& mp : mounts) {
    Path mapped;
    if (!MatchMountPoint(mp, q.GetString(), mapped)) continue;
    intrusive_ptr<FileSystem> inner;
    // The mounted file system does its full lookup, with its own search paths and mount points. A
    // path it does not have goes on to the next match.
    const FileStatus status = mp.fs->GetStatus(mapped, inner);
    if (status.Exists()) {
      holder = mp.fs;
      return status;
    }
  }
  const FileStatus status = GetStatusV(q);
  if (status.Exists()) {
    holder = this;
    return status;
  }
  // Clears whatever the caller had in holder, so a miss never leaves an old file system there.
  holder.reset();
  return FileStatus();
}

// Search paths apply only to paths that are not rooted, and come before this file system's own
// contents.
FileStatus FileSystem::GetStatus(const Path& path, intrusive_ptr<FileSystem>& holder) {
  if (!IsRooted(path)) {
    for (const MountPoint& record : GetEffectiveSearchPaths()) {
      if (!record.IsValid()) continue;
      intrusive_ptr<FileSystem> inner;
      // The inner form is called on purpose: it does not walk the record's own search paths. A
      // file system that names itself in its search paths would otherwise call itself without end.
      const FileStatus status = record.fs->InnerGetStatus(record.path / path, inner);
      if (status.Exists()) {
        holder = record.fs;
        return status;
      }
    }
  }
  return InnerGetStatus(path, holder);
}

FileStatus FileSystem::GetStatus(const Path& path) {
  intrusive_ptr<FileSystem> holder;
  return GetStatus(path, holder);
}

intrusive_ptr<io2::File> FileSystem::InnerOpen(const Path& path, uint32_t mode) {
  const Path q = PreprocessPath(path);
  const Path r = MakeRootRelative(q);
  IndexData* index = nullptr;
  const int32_t entry = FindInIndex(r, index);
  if (entry >= 0) {
    FileSystem* source = index->GetSourceFileSystem(static_cast<uint32_t>(entry));
    // An entry without a source, or one whose source cannot open the file, is no failure yet; the
    // mount points and the back end are still tried.
    if (source) {
      if (intrusive_ptr<io2::File> file =
              source->OpenV(index->GetSourcePath(static_cast<uint32_t>(entry)) / path, mode))
        return file;
    }
  }
  if (!mMountPoints.empty()) {
    // A rooted alias can only match an absolute path, and a relative alias only a root-relative
    // one, so both forms are prepared and each alias is compared with its own kind.
    const Path c = MakeCanonical(r);
    const MountPointList mounts = mMountPoints;
    for (const MountPoint& mp : mounts) {
      if (!mp.IsValid()) continue;
      const std::string& text = IsRooted(Path(mp.alias)) ? c.GetString() : r.GetString();
      Path mapped;
      if (!MatchMountPoint(mp, text, mapped)) continue;
      if (intrusive_ptr<io2::File> file = mp.fs->Open(mapped, mode)) return file;
    }
  }
  return OpenV(r, mode);
}

intrusive_ptr<io2::File> FileSystem::Open(const Path& path, uint32_t mode) {
  const Path q = PreprocessPath(path);
  // Opening for writing passes over the search paths, so a new file goes to this file system and
  // not to the first search path that would take it. Mount points still apply, in InnerOpen.
  if (!IsRooted(q) && (mode & io2::kModeWrite) == 0) {
    for (const MountPoint& record : GetEffectiveSearchPaths()) {
      if (!record.IsValid()) continue;
      if (intrusive_ptr<io2::File> file = record.fs->InnerOpen(record.path / q, mode)) return file;
    }
  }
  return InnerOpen(q, mode);
}

intrusive_ptr<Dir> FileSystem::InnerOpenDir(const Path& path, uint32_t flags, uint32_t tag) {
  const Path q = PreprocessPath(path);
  const Path r = MakeRootRelative(q);
  if (flags & kDirRecursive) {
    // kDirRecursive is taken off because RecursiveDir opens its first directory with these flags
    // through OpenDir and would come back here for ever. A tree without any matching entry at the
    // start gives null, like a directory that cannot be opened.
    intrusive_ptr<Dir> dir(new RecursiveDir(this, r, flags & ~kDirRecursive, tag));
    return dir->IsValid() ? dir : nullptr;
  }
  IndexData* index = nullptr;
  const int32_t entry = FindInIndex(r, index);
  // An entry that is a file falls through to the mount points and the back end.
  if (entry >= 0 && index->IsFolder(static_cast<uint32_t>(entry)))
    return intrusive_ptr<Dir>(new IndexDir(this, index, static_cast<uint16_t>(entry), r, flags, tag));
  const MountPointList mounts = mMountPoints;
  for (const MountPoint& mp : mounts) {
    Path mapped;
    if (!MatchMountPoint(mp, r.GetString(), mapped)) continue;
    if (intrusive_ptr<Dir> dir = mp.fs->OpenDir(mapped, flags, tag)) return dir;
  }
  return OpenDirV(r, flags, tag);
}

intrusive_ptr<Dir> FileSystem::OpenDir(const Path& path, uint32_t flags, uint32_t tag) {
  if (!IsRooted(path)) {
    // Joins the listings of all search paths into one. Without the flag, the first search path
    // that can open the directory supplies the whole listing and the later ones are not looked at.
    if (flags & kDirMerged) {
      intrusive_ptr<Dir> dir(new MergedDir(this, path, flags & ~kDirMerged, tag));
      return dir->IsValid() ? dir : nullptr;
    }
    for (const MountPoint& record : GetEffectiveSearchPaths()) {
      if (!record.IsValid()) continue;
      if (intrusive_ptr<Dir> dir = record.fs->InnerOpenDir(record.path / path, flags, tag)) return dir;
    }
  }
  // The flag is dropped here, since from this point on only one place is listed.
  return InnerOpenDir(path, flags & ~kDirMerged, tag);
}

intrusive_ptr<io2::File> FileSystem::OpenTemp(uint32_t mode, const char* prefix, const char* suffix) {
  static const char kAlphabet[] = "_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const Path tempRoot = GetTempRoot();
  platform::files::MakeDirectories(tempRoot.GetString());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix ? prefix : "";
    // The alphabet has 63 characters, 1 + 10 + 26 + 26, so the remainder runs from 0 to 62 and
    // never picks the terminating zero.
    for (int i = 0; i < 16; ++i) name += kAlphabet[std::rand() % 63];
    name += suffix ? suffix : "";
    const Path candidate = tempRoot / Path(name);
    // Saves an attempt at a name known to be taken. After 100 names that are taken or cannot be
    // opened the function gives up and returns null.
    if (GetStatus(candidate).Exists()) continue;
    // Created exclusively: a file made by someone else since the check above
    // is never opened (and never emptied).
    if (intrusive_ptr<io2::File> file = Open(candidate, mode | io2::kModeExclusive)) return file;
  }
  return nullptr;
}

// Finds the file system a path comes from and puts the path to use there in located, which has a
// meaning only when the result is not null.
intrusive_ptr<FileSystem> FileSystem::Locate(const Path& path, bool includeThread, Path& located) {
  if (!IsRooted(path)) {
    for (const MountPoint& record : GetEffectiveSearchPaths(includeThread)) {
      if (!record.IsValid()) continue;
      intrusive_ptr<FileSystem> holder;
      const Path joined = record.path / path;
      // The search goes on inside the file system that has the path, so the one returned may lie
      // several search paths away.
      if (record.fs->InnerGetStatus(joined, holder).Exists()) return record.fs->Locate(joined, includeThread, located);
    }
  }
  IndexData* index = nullptr;
  const int32_t entry = FindInIndex(MakeRootRelative(path), index);
  if (entry >= 0) {
    located = index->GetSourcePath(static_cast<uint32_t>(entry)) / path;
    return index->GetSourceFileSystem(static_cast<uint32_t>(entry));
  }
  intrusive_ptr<FileSystem> holder;
  // A path found through a mount point is still answered with this file system and the unmapped
  // path; an open through it passes the mount point again.
  if (InnerGetStatus(path, holder).Exists()) {
    located = path;
    return this;
  }
  return nullptr;
}

// Returns a path in each case. When no search path has the file, it is placed under this root
// whether or not it exists there.
Path FileSystem::FindInSearchPaths(const Path& path) {
  if (IsRooted(path)) return path;
  for (const MountPoint& record : GetEffectiveSearchPaths()) {
    if (!record.IsValid()) continue;
    intrusive_ptr<FileSystem> holder;
    const Path joined = record.path / path;
    // A relative record is completed with the root of its own file system: root "/base", record
    // "mods" and path "a.txt" give "/base/mods/a.txt".
    if (record.fs->InnerGetStatus(joined, holder).Exists())
      return IsRooted(joined) ? joined : record.fs->GetRoot() / joined;
  }
  return mRoot / path;
}

// Searching comes first, then normalizing, then making the path root-relative, so that different
// spellings of one file end in one form.
Path FileSystem::GetCanonicalPath(const Path& path) { return MakeRootRelative(Normalize(FindInSearchPaths(path))); }

// Appends to both vectors and clears neither. If the directory cannot be opened they stay as they
// were.
void FileSystem::ListDirectory(const Path& path, uint32_t flags, std::vector<DirEntry>& directories,
                               std::vector<DirEntry>& files) {
  intrusive_ptr<Dir> dir = OpenDir(path, flags, 0);
  // Handles report root-relative paths: the listed path is compared in that
  // form too.
  const Path relativeBase = MakeRootRelative(PreprocessPath(path));
  while (dir && dir->IsValid()) {
    const DirEntry* entry = dir->GetEntry();
    const bool isDirectory = entry->status.type == kTypeDirectory;
    if ((isDirectory && (flags & kDirDirectories)) || (!isDirectory && (flags & kDirFiles))) {
      // The entry belongs to the handle and changes with Advance, so it is copied before its name
      // is rewritten.
      DirEntry copy = *entry;
      const Path directory = dir->GetPath();
      Path relative;
      // Names come out relative to the listed path. When "a" is listed recursively, a file "f"
      // directly in it stays "f", and one in "a/b" becomes "b/f". The root-relative base is taken
      // off where it fits, otherwise the path as it was given.
      if (directory == path || directory == relativeBase)
        relative = Path();
      else if (relativeBase.IsEmpty())
        relative = directory;
      else
        relative = directory.StripPrefix(directory.StripPrefix(relativeBase) != directory ? relativeBase : path);
      const Path name = relative / Path(entry->name);
      std::snprintf(copy.name, sizeof(copy.name), "%s", name.c_str());
      (isDirectory ? directories : files).push_back(copy);
    }
    dir->Advance();
  }
}

// Each alias can be mounted once, compared as a path. The order of adding is the order of
// matching, so of two aliases that both fit a path, the one added earlier is tried first.
bool FileSystem::AddMountPoint(const std::string& alias, FileSystem* fs, const Path& target) {
  for (const MountPoint& mp : mMountPoints) {
    if (Path(mp.alias) == Path(alias)) {
      TBX_ASSERT(false);
      return false;
    }
  }
  // The constructor leaves the record without a file system if the target does not exist on fs, so
  // a mount onto a missing path is refused.
  MountPoint mp(target, fs, alias);
  TBX_ASSERT(mp.IsValid());
  if (!mp.IsValid()) return false;
  mMountPoints.push_back(mp);
  return true;
}

bool FileSystem::RemoveMountPoint(const std::string& alias) {
  for (auto it = mMountPoints.begin(); it != mMountPoints.end(); ++it) {
    if (Path(it->alias) == Path(alias)) {
      mMountPoints.erase(it);
      return true;
    }
  }
  return false;
}

// Goes by the text alone: the first alias that fits is taken, without asking whether the file
// exists behind it, and path is not made root-relative first. The returned pointer carries no
// reference and is good only while something else, such as the mount point, keeps the file system
// alive.
FileSystem* FileSystem::FindMountPoint(const Path& path, Path& mapped) {
  for (const MountPoint& mp : mMountPoints)
    if (MatchMountPoint(mp, path.GetString(), mapped)) return mp.fs.get();
  return nullptr;
}

void FileSystem::AddIndex(const intrusive_ptr<IndexData>& index) { mIndexes.push_back(index); }

// Takes out each entry of this index, so one that was added twice is gone after a single call.
void FileSystem::RemoveIndex(IndexData* index) {
  mIndexes.erase(std::remove_if(mIndexes.begin(), mIndexes.end(),
                                [index](const intrusive_ptr<IndexData>& i) { return i.get() == index; }),
                 mIndexes.end());
}

// An index that cannot be loaded leaves the list unchanged.
bool FileSystem::AddIndexFromFile(const Path& path, FileSystem* fs) {
  intrusive_ptr<IndexData> index = IndexData::LoadFromFile(path, fs);
  if (!index) return false;
  mIndexes.push_back(index);
  return true;
}

}  // namespace tbx::fs2
