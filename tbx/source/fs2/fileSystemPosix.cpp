// The virtual file system's POSIX back end: the seven platform operations with
// their last-error records, the directory listing, Init and the program's
// folders.
#include "tbx/fs2/fileSystemPosix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "tbx/core/assert.h"
#include "tbx/core/threadLocal.h"
#include "tbx/debug/logger.h"
#include "tbx/fs2/path.h"
#include "tbx/io2/filePosix.h"

namespace tbx::fs2 {
namespace {

namespace pf = platform::files;

// Describes a path; links are described as themselves, never as folders.
bool Describe(const std::string& path, pf::EntryInfo& info) { return pf::GetEntryInfo(path, info, false); }

// Folders report size 0 whatever the system says. Permissions are 3 for a writable entry and 1
// otherwise, and the three times are converted from Unix time to file time, matching timeKind.
void FillStatus(const pf::EntryInfo& info, FileStatus& status) {
  status.type = info.isDirectory ? kTypeDirectory : kTypeRegular;
  status.size = info.isDirectory ? 0 : static_cast<int64_t>(info.size);
  status.permissions = info.isWritable ? 3 : 1;
  status.timeKind = kTimeFileTime;
  status.creationTime = ConvertTime(info.creationTime, kTimeUnix, kTimeFileTime);
  status.lastWriteTime = ConvertTime(info.lastWriteTime, kTimeUnix, kTimeFileTime);
  status.lastAccessTime = ConvertTime(info.lastAccessTime, kTimeUnix, kTimeFileTime);
}

}  // namespace

// Root-relative paths reach the system joined with the root, so a file
// system works whatever the working directory (Init makes them the same).
std::string FileSystemPosix::OsPath(const Path& path) const {
  // Rooted paths skip the join, as do all paths when there is no root; an empty path then becomes
  // ".". With root /data, "a/b.txt" becomes "/data/a/b.txt" while "/etc/x" stays as it is.
  if (IsRooted(path) || mRoot.IsEmpty()) return path.IsEmpty() ? "." : path.GetString();
  return (mRoot / path).GetString();
}

// Reads the platform's current error code, so it must run before any other call that could change
// that code. It runs after successes too, which is why some callers store 0 first.
void FileSystemPosix::RecordSystemError(const char* operation) {
  SetLastError(pf::GetLastErrorCode(), GetSystemCategory(), operation);
}

// Creates missing parents by recursion, outermost first: "a/b/c" makes "a", then "a/b", then
// itself. A path that already exists gives false with EEXIST, even when it is a folder.
bool FileSystemPosix::Mkdir(const Path& path) {
  if (path.IsEmpty()) return false;
  if (Exists(path)) {
    pf::SetLastErrorCode(EEXIST);
    RecordSystemError("tbx::fs2::FileSystemPosix::Mkdir");
    return false;
  }
  const Path parent = path.GetParentPath();
  // The comparison stops the recursion at a path that is its own parent. The nested result is
  // ignored because an existing parent also returns false; MakeDirectory below decides the
  // outcome.
  if (!parent.IsEmpty() && parent.Compare(path) != 0) Mkdir(parent);
  const bool ok = pf::MakeDirectory(OsPath(path));
  // The nested call leaves EEXIST behind when the parent already existed, and without this reset a
  // success would be recorded with that code.
  if (ok) pf::SetLastErrorCode(0);
  RecordSystemError("tbx::fs2::FileSystemPosix::Mkdir");
  return ok;
}

// The error is recorded before the trace call, so tracing cannot disturb the code first.
bool FileSystemPosix::Move(const Path& from, const Path& to) {
  const bool ok = pf::RenameNoReplace(OsPath(from), OsPath(to));
  RecordSystemError("tbx::fs2::FileSystemPosix::Move");
  TraceMove(from.c_str(), to.c_str(), ok);
  return ok;
}

// Deletes depth first, since a folder must be empty before RemoveDirectory can succeed. A link is
// removed itself and its target is left alone, because Describe never reports it as a folder.
bool FileSystemPosix::Remove(const Path& path, bool recursive) {
  pf::EntryInfo info;
  bool ok = false;
  if (!Describe(OsPath(path), info)) {
    pf::SetLastErrorCode(ENOENT);
  } else if (info.isDirectory) {
    ok = true;
    if (recursive) {
      intrusive_ptr<Dir> dir = OpenDirV(path, kDirDirectories | kDirFiles, 0);
      // The first failure ends the loop and keeps the folder; entries deleted before it stay
      // deleted. A null listing skips the loop and leaves the verdict to RemoveDirectory.
      while (ok && dir && dir->IsValid()) {
        ok = Remove(path / Path(dir->GetEntry()->name), recursive);
        dir->Advance();
      }
    }
    if (ok) ok = pf::RemoveDirectory(OsPath(path));
  } else {
    ok = pf::RemoveFile(OsPath(path));
  }
  if (ok) pf::SetLastErrorCode(0);
  RecordSystemError("tbx::fs2::FileSystemPosix::Remove");
  TraceRemove(path.c_str(), ok);
  return ok;
}

bool FileSystemPosix::Copy(const Path& from, const Path& to, bool recursive) {
  pf::EntryInfo info;
  bool ok = false;
  if (!Describe(OsPath(from), info) || info.isLink) {
    // A link is neither copied nor followed.
    pf::SetLastErrorCode(ENOENT);
  } else if (info.isDirectory) {
    ok = pf::MakeDirectory(OsPath(to));
    // Without the recursive flag, copying a folder yields just the new empty folder.
    if (ok && recursive) {
      intrusive_ptr<Dir> dir = OpenDirV(from, kDirDirectories | kDirFiles, 0);
      while (dir && dir->IsValid()) {
        const Path name(dir->GetEntry()->name);
        Copy(from / name, to / name, recursive);
        dir->Advance();
      }
    }
  } else {
    ok = pf::CopyFile(OsPath(from), OsPath(to), true);
  }
  RecordSystemError("tbx::fs2::FileSystemPosix::Copy");
  return ok;
}

FileStatus FileSystemPosix::GetStatusV(const Path& path) {
  mStats.Add(FileSystemStats::kStatQueries);
  pf::EntryInfo info;
  const bool ok = pf::GetEntryInfo(OsPath(path), info);
  RecordSystemError("tbx::fs2::FileSystemPosix::GetStatusV");
  FileStatus status;
  // Preset so that a failed query returns "not found" whatever the cause; the actual code is in
  // the last-error record.
  status.type = kTypeNotFound;
  if (ok) {
    mStats.Add(FileSystemStats::kStatFound);
    FillStatus(info, status);
  }
  TraceStat(path.c_str(), ok);
  return status;
}

intrusive_ptr<io2::File> FileSystemPosix::OpenV(const Path& path, uint32_t mode) {
  const std::string osPath = OsPath(path);
  const int handle = io2::FilePosix::OpenHandle(osPath, mode);
  RecordSystemError("tbx::fs2::FileSystemPosix::OpenV");
  if (handle < 0) return nullptr;
  return intrusive_ptr<io2::File>(new io2::FilePosix(this, osPath, handle, mode));
}

// Null means the path is not a folder. A non-null listing may still hold no valid entry, so
// callers test both the pointer and IsValid, as Remove and Copy do.
intrusive_ptr<Dir> FileSystemPosix::OpenDirV(const Path& path, uint32_t flags, uint32_t tag) {
  if (!IsDirectory(path)) return nullptr;
  return intrusive_ptr<Dir>(new DirPosix(this, path, flags, tag));
}

// ---------------------------------------------------------------------------
// DirPosix

DirPosix::DirPosix(FileSystem* owner, const Path& path, uint32_t flags, uint32_t extra)
    : Dir(owner, path, flags, extra) {
  // The cast requires an owner that is a FileSystemPosix, which OpenDirV ensures by passing
  // itself. The first entry is loaded here, so a folder without a usable one starts out invalid.
  mValid = mListing.Open(static_cast<FileSystemPosix*>(owner)->OsPath(path), false) && NextUsable();
  TraceOpenDir(path.c_str(), mValid);
  SkipFiltered();
}

DirPosix::~DirPosix() {
  if (mListing.IsOpen()) TraceCloseDir(mPath.c_str());
}

void DirPosix::MoveNext() {
  // Once invalid, the listing stays invalid and is not read again.
  mValid = mValid && NextUsable();
  TraceFindNextDir(mPath.c_str(), mValid);
}

// An entry whose name does not fit a DirEntry would be listed under a cut
// name: it is skipped and logged.
bool DirPosix::NextUsable() {
  while (mListing.Next(mInfo)) {
    // The strict comparison leaves room for the terminating zero: were kNameSize 256, a name of
    // 255 bytes would pass and one of 256 would be skipped.
    if (mInfo.name.size() < DirEntry::kNameSize) return true;
    Log("fs2", 2, "%s: skipped an entry whose name is too long", mPath.c_str());
  }
  return false;
}

// Clearing comes first, so an invalid listing yields a cleared entry and not the previous one.
void DirPosix::FetchEntry() {
  ClearEntry();
  if (!mValid) return;
  std::snprintf(mEntry.name, sizeof(mEntry.name), "%s", mInfo.name.c_str());
  FillStatus(mInfo, mEntry.status);
  // A listing does not compute permissions.
  mEntry.status.permissions = 0xFFFF;
}

// ---------------------------------------------------------------------------
// Init and the program's folders

Path GetExecutablePath() { return Normalize(fs2::MakeAbsolute(Path(pf::GetExecutablePath()), Path())); }

Path GetExecutableDir() { return GetExecutablePath().RemoveFilename(); }

Path GetCurrentDir() { return Path(pf::GetCurrentDirectory()); }

Path ChangeCurrentDir(const Path& path) {
  const Path target = path.MakeCanonicalAgainst(GetCurrentDir());
  const bool result = pf::SetCurrentDirectory(target.GetString());
  TBX_ASSERT_MSG(result != 0, "unable to change cwd to %s\n", path.c_str());
  // Read back from the system, not taken from target: if the change failed and the assertion lets
  // execution continue, the caller gets the unchanged folder.
  return GetCurrentDir();
}

std::string GetProgramName(const Path& executable) {
  const std::string name = executable.GetFilename().GetString();
  // Cuts at the first ".exe" wherever it stands, case-sensitively: "tool.exe" gives "tool",
  // "tool.exe.old" also gives "tool", and "tool.EXE" is kept whole.
  const size_t exe = name.find(".exe");
  return exe == std::string::npos ? name : name.substr(0, exe);
}

Path GetAppDataRoot() {
  const std::string folder = pf::GetAppDataFolder();
  if (folder.empty()) return Path();
  return Path(folder) / Path("hollenby") / Path(GetProgramName(GetExecutablePath()));
}

// The temporary root of Fs::SetUpDefaultRoots: one folder per program and
// user, so users sharing /tmp never share files.
Path GetTempRoot() {
  const std::string folder = pf::GetTempFolder();
  if (folder.empty()) return Path();
  const std::string program = GetProgramName(GetExecutablePath());
  const char* user = std::getenv("USER");
  // With folder /tmp, program "tool" and user "u1" this gives /tmp/tool-u1. An unset or empty USER
  // falls back to /tmp/tool, as does one containing a slash, which would add a path level.
  return Path(folder) / Path(user && user[0] && !std::strchr(user, '/') ? program + "-" + user : program);
}

intrusive_ptr<FileSystem> CreateFileSystemPosix(const Path& root) {
  return intrusive_ptr<FileSystem>(new FileSystemPosix(root));
}

// A second call only logs and returns, leaving both the working directory and the global file
// system as they were.
void Init(const Path& root) {
  GetThreadLocalLock();
  if (IsInit()) {
    Log("fs2", 1, "fs2 is already initialized");
    return;
  }
  // The directory changes first, and the resulting path becomes the root: "data" given from /srv
  // makes /srv/data both. Later changes of the working directory do not move the root.
  const Path directory = ChangeCurrentDir(root);
  SetGlobalFileSystem(CreateFileSystemPosix(directory));
}

}  // namespace tbx::fs2
