// The virtual file system: a file system answers status, open and directory
// requests for paths looked up through its search paths, its directory
// indexes and its mount points before its back end; directory handles list
// what it holds. One file system may be installed as the global one.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tbx/core/synchronization.h"
#include "tbx/fs2/errorCategory.h"
#include "tbx/fs2/path.h"
#include "tbx/intrusive_ptr.h"
#include "tbx/io2/device.h"
#include "tbx/refCounted.h"

namespace tbx::fs2 {

class FileSystem;
class IndexData;
class Dir;

enum FileType : int32_t {
  kTypeNone = 0,
  kTypeNotFound = 1,
  kTypeRegular = 2,
  kTypeDirectory = 3,
};

enum TimeKind : int32_t {
  kTimeNone = -1,
  kTimeUnix = 1,     // seconds since 1970-01-01
  kTimeFileTime = 2  // 100-nanosecond ticks since 1601-01-01 (0 counts as 2)
};

struct FileStatus {
  int32_t type = kTypeNone;
  int32_t permissions = 0xFFFF;
  int64_t size = -1;
  int32_t timeKind = kTimeNone;
  int64_t creationTime = -1;
  int64_t lastWriteTime = -1;
  int64_t lastAccessTime = -1;

  bool Exists() const { return type != kTypeNone && type != kTypeNotFound; }
};

int64_t ConvertTime(int64_t value, int32_t from, int32_t to);

// Counters of the back ends. Statistics: relaxed atomics, never a lock.
class FileSystemStats {
 public:
  static constexpr int kCount = 13;
  enum Counter {
    kStatQueries = 0,
    kStatFound = 1,
    kOpens = 2,
    kOpensSucceeded = 3,
    kSizeQueries = 4,
    kReads = 6,
    kBytesRead = 7,
    kWrites = 8,
    kBytesWritten = 9,
    kSeeks = 10,
    kTells = 11,
  };

  FileSystemStats() { Reset(); }
  FileSystemStats(const FileSystemStats& other) { *this = other; }
  FileSystemStats& operator=(const FileSystemStats& other) {
    for (int i = 0; i < kCount; ++i) mCounters[i].store(other.Get(i), std::memory_order_relaxed);
    return *this;
  }

  void Add(int counter, uint32_t amount = 1) { mCounters[counter].fetch_add(amount, std::memory_order_relaxed); }
  uint32_t Get(int counter) const { return mCounters[counter].load(std::memory_order_relaxed); }
  void Reset() {
    for (auto& c : mCounters) c.store(0, std::memory_order_relaxed);
  }
  FileSystemStats operator-(const FileSystemStats& other) const {
    FileSystemStats result;
    for (int i = 0; i < kCount; ++i) result.mCounters[i].store(Get(i) - other.Get(i), std::memory_order_relaxed);
    return result;
  }

 private:
  std::array<std::atomic<uint32_t>, kCount> mCounters;
};

// A mount point (alias -> path of a file system) or a search path (a
// directory of a file system, no alias).
struct MountPoint {
  Path path;
  intrusive_ptr<FileSystem> fs;
  std::string alias;
  int32_t id;

  MountPoint();
  // The holder is the global file system's answer; none when it lacks the path.
  explicit MountPoint(const Path& path);
  // `fs` is kept only when it has the path.
  MountPoint(const Path& path, FileSystem* fs);
  MountPoint(const Path& path, FileSystem* fs, const std::string& alias);
  explicit MountPoint(FileSystem* fs);

  bool IsValid() const { return fs.get() != nullptr; }
  bool operator==(const MountPoint& other) const;
};

using MountPointList = std::vector<MountPoint>;

// Access to one search-path list; the shared list stays locked while the
// accessor lives.
class SearchPathList : public RefCounted {
 public:
  SearchPathList(MountPointList* list, Mutex* lock);
  ~SearchPathList() override;

  bool PushBack(const MountPoint& record);
  bool PushFront(const MountPoint& record);
  void PopBack();
  void PopFront();
  bool Remove(const Path& path, bool firstOnly);
  bool RemoveById(int32_t id, bool firstOnly);
  bool Remove(const MountPoint& record, bool firstOnly) { return RemoveById(record.id, firstOnly); }
  size_t Size() const { return mList->size(); }
  void Clear() { mList->clear(); }
  const MountPoint& operator[](size_t i) const { return (*mList)[i]; }

 private:
  MountPointList* mList;
  Mutex* mLock;
};

struct DirEntry {
  static constexpr size_t kNameSize = 1024;
  char name[kNameSize] = {};
  FileStatus status;
};

// Directory flags.
enum DirFlags : uint32_t {
  kDirDirectories = 1,
  kDirFiles = 2,
  kDirRecursive = 16,
  kDirMerged = 32,
  kDirDot = 0x2000,
  kDirDotDot = 0x4000,
};

// A directory listing: test IsValid, read GetEntry, Advance.
class Dir : public RefCounted {
 public:
  Dir(FileSystem* owner, const Path& path, uint32_t flags, uint32_t extra);
  ~Dir() override;

  virtual const DirEntry* GetEntry() { return &mEntry; }
  virtual bool IsValid() = 0;
  virtual Path GetPath() { return mPath; }
  virtual FileSystem* GetFileSystem() { return mOwner; }
  virtual void MoveNext() = 0;
  virtual void FetchEntry() = 0;

  void Advance();
  void SkipFiltered();
  uint32_t GetFlags() const { return mFlags; }
  uint32_t GetExtra() const { return mExtra; }

 protected:
  void ClearEntry();

  FileSystem* mOwner;
  Path mPath;
  uint32_t mFlags;
  uint32_t mExtra;
  DirEntry mEntry;
};

class FileSystem : public RefCounted {
 public:
  using PathHook = void (*)(Path& path);

  explicit FileSystem(const Path& root = Path());
  ~FileSystem() override;

  virtual Path GetName() const { return mRoot; }
  virtual bool Mkdir(const Path& path);
  virtual bool Move(const Path& from, const Path& to);
  virtual bool Remove(const Path& path, bool recursive);
  virtual bool Copy(const Path& from, const Path& to, bool recursive);
  virtual intrusive_ptr<IndexData> BuildIndex(uint32_t flags);
  virtual intrusive_ptr<IndexData> CreateIndex(const Path& path, uint32_t flags);
  virtual FileStatus GetStatusV(const Path& path);
  virtual intrusive_ptr<io2::File> OpenV(const Path& path, uint32_t mode);
  virtual intrusive_ptr<Dir> OpenDirV(const Path& path, uint32_t flags, uint32_t tag);

  static intrusive_ptr<FileSystem> Get();

  // Resolving operations.
  FileStatus GetStatus(const Path& path);
  FileStatus GetStatus(const Path& path, intrusive_ptr<FileSystem>& holder);
  bool Exists(const Path& path) { return GetStatus(path).Exists(); }
  bool IsRegularFile(const Path& path) { return GetStatus(path).type == kTypeRegular; }
  bool IsDirectory(const Path& path) { return GetStatus(path).type == kTypeDirectory; }
  int32_t GetFileType(const Path& path) { return GetStatus(path).type; }
  int32_t GetPermissions(const Path& path) { return GetStatus(path).permissions; }
  int64_t GetFileSize(const Path& path) { return GetStatus(path).size; }
  intrusive_ptr<io2::File> Open(const Path& path, uint32_t mode);
  intrusive_ptr<Dir> OpenDir(const Path& path, uint32_t flags, uint32_t tag = 0);
  intrusive_ptr<io2::File> OpenTemp(uint32_t mode, const char* prefix, const char* suffix);
  // The file system that holds the path and the path to use there; a null
  // holder when none does.
  intrusive_ptr<FileSystem> Locate(const Path& path, bool includeThread, Path& located);
  Path FindInSearchPaths(const Path& path);
  Path GetCanonicalPath(const Path& path);
  Path MakeAbsolute(const Path& path) const;
  Path MakeCanonical(const Path& path) const;
  Path MakeRootRelative(const Path& path) const;
  Path MakeRelative(const Path& base, const Path& target) const;
  Path PreprocessPath(const Path& path) const;
  void ListDirectory(const Path& path, uint32_t flags, std::vector<DirEntry>& directories,
                     std::vector<DirEntry>& files);

  bool AddMountPoint(const std::string& alias, FileSystem* fs, const Path& target);
  bool RemoveMountPoint(const std::string& alias);
  FileSystem* FindMountPoint(const Path& path, Path& mapped);
  const MountPointList& GetMountPoints() const { return mMountPoints; }

  void AddIndex(const intrusive_ptr<IndexData>& index);
  void RemoveIndex(IndexData* index);
  bool AddIndexFromFile(const Path& path, FileSystem* fs);
  const std::vector<intrusive_ptr<IndexData>>& GetIndexes() const { return mIndexes; }

  intrusive_ptr<SearchPathList> GetSharedSearchPaths();
  intrusive_ptr<SearchPathList> GetThreadSearchPaths();
  // Thread list first, then a copy of the shared list taken under its lock.
  MountPointList GetEffectiveSearchPaths(bool includeThread = true);

  LastError GetLastError() const;
  void SetLastError(int32_t code, const ErrorCategory& category, const char* operation);

  FileSystemStats& GetStats() { return mStats; }
  void ResetStats() { mStats.Reset(); }
  const Path& GetRoot() const { return mRoot; }
  void SetPathHook(PathHook hook) { mPathHook = hook; }
  PathHook GetPathHook() const { return mPathHook; }
  void SetLowerCasePaths(bool lower) { mLowerCase = lower; }
  bool GetLowerCasePaths() const { return mLowerCase; }

  // The inner lookups (this file system only, no search paths).
  FileStatus InnerGetStatus(const Path& path, intrusive_ptr<FileSystem>& holder);
  intrusive_ptr<io2::File> InnerOpen(const Path& path, uint32_t mode);
  intrusive_ptr<Dir> InnerOpenDir(const Path& path, uint32_t flags, uint32_t tag);

 protected:
  // Records "not supported" for the operation.
  void NotSupported(const char* operation);
  // The entry of the first index that holds the path, or -1.
  int32_t FindInIndex(const Path& relative, IndexData*& index);
  bool MatchMountPoint(const MountPoint& mp, const std::string& text, Path& mapped) const;

  std::vector<intrusive_ptr<IndexData>> mIndexes;
  FileSystemStats mStats;
  MountPointList mMountPoints;
  uint64_t mRecordId;
  MountPointList mSharedSearchPaths;
  Mutex mSearchPathLock;
  Path mRoot;
  PathHook mPathHook = nullptr;
  bool mLowerCase = false;

  friend class IndexData;
};

bool IsInit();
// The global file system, or null without the message of FileSystem::Get.
intrusive_ptr<FileSystem> GetGlobalIfInit();
void Shutdown();
intrusive_ptr<FileSystem> FindFileSystem(const std::string& name);
uint32_t SetOptions(uint32_t bits);
uint32_t AddOptions(uint32_t bits);
uint32_t RemoveOptions(uint32_t bits);
uint32_t GetOptions();
bool HasAnyOption(uint32_t bits);
bool HasAllOptions(uint32_t bits);
void SetGlobalPaths(const char* a, const char* b, const char* c);
// Installs `fs` as the global file system (the back end's Init does).
void SetGlobalFileSystem(const intrusive_ptr<FileSystem>& fs);

void TraceStat(const char* path, bool ok);
void TraceMove(const char* from, const char* to, bool ok);
void TraceRemove(const char* path, bool ok);
void TraceOpenDir(const char* path, bool ok);
void TraceFindNextDir(const char* path, bool ok);
void TraceCloseDir(const char* path);

}  // namespace tbx::fs2
