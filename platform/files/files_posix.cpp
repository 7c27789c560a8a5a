// Files and folders over POSIX calls.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/directory.h"

namespace platform::files {
namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string EnvironmentValue(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? value : "";
}

std::string HomeFolder() {
  std::string home = EnvironmentValue("HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return "";
}

// The folder part of a path ("." when it has none) and the name after it.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kUniqueLength = 6;

// open(2), tried again while a signal interrupts it.
int OpenRetrying(const char* path, int flags, mode_t permissions = 0666) {
  int fd;
  do {
    fd = open(path, flags, permissions);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A folder opens for reading on Linux, but no file operation works on it:
// closes it (errno EISDIR) and answers false; a file's size goes to `size`.
bool KeepIfNotFolder(int fd, int64_t& size) {
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    errno = EISDIR;
    return false;
  }
  size = static_cast<int64_t>(info.st_size);
  return true;
}

// Creates "<folder>/<prefix>" plus six random letters and digits with
// O_CREAT | O_EXCL, trying other names while one is taken.
FileHandle OpenUniqueFile(const std::string& folder, const std::string& prefix, mode_t permissions,
                          std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[kUniqueLength];
    if (getrandom(random, sizeof(random), 0) != static_cast<ssize_t>(sizeof(random))) return kInvalidFile;
    std::string candidate = folder + "/" + prefix;
    for (unsigned char r : random) candidate += kLetters[r % (sizeof(kLetters) - 1)];
    const int fd = OpenRetrying(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
    if (fd >= 0) {
      path = candidate;
      return fd;
    }
    if (errno != EEXIST) return kInvalidFile;
  }
  return kInvalidFile;
}

// Makes a rename in the folder durable; a folder that cannot be flushed
// leaves the rename done all the same.
void FlushFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A save killed between making its new file and renaming it leaves that file
// behind, hidden, for good: the next save of the same file removes every
// regular file named like one of its new files (".<name>." and six letters).
// True when every one found is gone.
bool RemoveStaleNewFiles(const std::string& folder, const std::string& name) {
  const std::string prefix = "." + name + ".";
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return false;
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(listing)) {
    const std::string candidate = entry->d_name;
    if (candidate.size() != prefix.size() + kUniqueLength || candidate.compare(0, prefix.size(), prefix) != 0)
      continue;
    if (candidate.find_first_not_of(kLetters, prefix.size()) != std::string::npos) continue;
    stale.push_back(folder + "/" + candidate);
  }
  closedir(listing);
  bool removed = true;
  for (const std::string& path : stale) {
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && unlink(path.c_str()) != 0) removed = false;
  }
  return removed;
}

// A folder as stat shows it: making, removing or renaming any entry in it
// gives it a newer modification and change time. (Kernels with fine-grained
// timestamps give a change after a stat a newer time even within one clock
// tick; older ones may not, within a few milliseconds.)
struct SFolderState {
  dev_t device;
  ino_t inode;
  timespec modified;
  timespec changed;

  bool operator==(const SFolderState& other) const {
    return device == other.device && inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
  }
};

bool StatFolder(const std::string& folder, SFolderState& state) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) return false;
  state = SFolderState{info.st_dev, info.st_ino, info.st_mtim, info.st_ctim};
  return true;
}

// Listing a folder of thousands of files to look for stale new files costs
// more than the save itself. Each folder this process saves into keeps the
// state its last save here left it in, and the names whose stale new files
// were looked for since the folder last changed otherwise: while it stands
// so, no other process has made anything in it, and this process's own
// saves leave nothing behind, so the listing is skipped for those names.
// (A save of the same file by another process, killed while this process
// saves, may leave its new file until the folder next changes otherwise.)
class CCleanFolders {
 public:
  // Whether the folder, in the state seen before a save, stands as this
  // process's last save into it left it (`unchanged`), and the name's stale
  // new files were looked for since.
  bool CanSkipListing(const std::string& folder, const std::string& name, const SFolderState& before,
                      bool& unchanged) {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_folders.find(folder);
    unchanged = found != m_folders.end() && found->second.state == before;
    return unchanged && found->second.names.count(name) != 0;
  }
  // After a save of the name into the folder; `clean` when no stale new file
  // of it is left.
  void Note(const std::string& folder, const std::string& name, bool saved, bool unchanged, bool clean) {
    SFolderState now;
    const bool known = saved && StatFolder(folder, now);
    std::lock_guard<std::mutex> lock(m_lock);
    if (!known) {
      m_folders.erase(folder);
      return;
    }
    // The folders one process saves into are few; a runaway list is dropped.
    if (m_folders.size() >= kMostFolders && m_folders.count(folder) == 0) m_folders.clear();
    SFolder& entry = m_folders[folder];
    if (!unchanged) entry.names.clear();
    if (clean)
      entry.names.insert(name);
    else
      entry.names.erase(name);
    entry.state = now;
  }

 private:
  struct SFolder {
    SFolderState state{};
    std::unordered_set<std::string> names;
  };
  static constexpr size_t kMostFolders = 256;
  std::mutex m_lock;
  std::unordered_map<std::string, SFolder> m_folders;
};

CCleanFolders& CleanFolders() {
  static CCleanFolders folders;
  return folders;
}

// Writes `source` (or the bytes) to a new file beside `target` and renames it
// into place; the new file is removed when anything fails.
bool WriteBeside(const std::string& target, FileHandle source, const void* data, size_t size,
                 mode_t permissions, bool keepPermissions, bool replace) {
  std::string folder;
  std::string name;
  SplitPath(target, folder, name);
  if (name.empty()) {
    errno = EINVAL;
    return false;
  }
  std::string temporary;
  const FileHandle file = OpenUniqueFile(folder, "." + name + ".", 0666, temporary);
  if (file == kInvalidFile) return false;
  bool ok = !keepPermissions || fchmod(file, permissions) == 0;
  if (ok && source != kInvalidFile) {
    std::vector<char> block(1 << 16);
    for (uint64_t offset = 0;;) {
      const int64_t n = ReadFileAt(source, block.data(), block.size(), offset);
      if (n < 0) ok = false;
      if (n <= 0) break;
      if (WriteFileAt(file, block.data(), static_cast<size_t>(n), offset) != n) {
        ok = false;
        break;
      }
      offset += static_cast<uint64_t>(n);
    }
  } else if (ok && size > 0) {
    ok = WriteFileAt(file, data, size, 0) == static_cast<int64_t>(size);
  }
  ok = ok && FlushFile(file);
  // The first failure's reason is what the caller reports; closing and
  // removing the new file must not replace it.
  int error = ok ? 0 : errno;
  if (!CloseFile(file) && ok) {
    ok = false;
    error = errno;
  }
  if (ok && !(replace ? rename(temporary.c_str(), target.c_str()) == 0 : RenameNoReplace(temporary, target))) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    errno = error;
    return false;
  }
  FlushFolder(folder);
  return true;
}

}  // namespace

std::string GetCurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return "";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

bool SetCurrentDirectory(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }

std::string GetExecutablePath() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return "";
    if (static_cast<size_t>(length) < buffer.size())
      return std::string(buffer.data(), static_cast<size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

std::string GetExecutableFolder() {
  const std::string path = GetExecutablePath();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string GetTempFolder() {
  const std::string folder = EnvironmentValue("TMPDIR");
  return folder.empty() ? "/tmp" : WithoutTrailingSlash(folder);
}

namespace {

// An XDG base folder: the variable's value, or the fallback under the home
// folder. The XDG rules ignore a relative value.
std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
  const std::string folder = EnvironmentValue(variable);
  if (!folder.empty() && folder[0] == '/') return WithoutTrailingSlash(folder);
  const std::string home = HomeFolder();
  if (home.empty()) return "";
  return WithoutTrailingSlash(home) + fallbackUnderHome;
}

}  // namespace

std::string GetAppDataFolder() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }

std::string GetConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

bool Exists(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsWritable(const std::string& path) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0) return false;
  // Write permission for nobody marks a file its owner made read-only, also
  // for a process (root) that the permissions would not stop.
  return (info.st_mode & 0222) != 0 && access(path.c_str(), W_OK) == 0;
}

bool SetReadOnly(const std::string& path, bool readOnly) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0) return false;
  const mode_t mode = readOnly ? (info.st_mode & ~mode_t(0222)) : (info.st_mode | S_IWUSR);
  return chmod(path.c_str(), mode & 07777) == 0;
}

bool GetModificationTime(const std::string& path, int64_t& nanoseconds) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0) return false;
  nanoseconds = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

std::string MakeAbsolutePath(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    const std::string current = GetCurrentDirectory();
    full = current + (current.empty() || current.back() == '/' ? "" : "/") + path;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

bool MakeDirectory(const std::string& path) { return !path.empty() && mkdir(path.c_str(), 0777) == 0; }

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  if (IsDirectory(path)) return true;
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string parent = path.substr(0, slash);
    if (!IsDirectory(parent) && mkdir(parent.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
  return IsDirectory(path);
}

bool RemoveFile(const std::string& path) {
  // unlink refuses folders on Linux (EISDIR).
  return !path.empty() && unlink(path.c_str()) == 0;
}

FileHandle OpenFile(const std::string& path, uint32_t mode) {
  int64_t size = 0;
  return OpenFile(path, mode, size);
}

FileHandle OpenFile(const std::string& path, uint32_t mode, int64_t& size) {
  if (path.empty()) return kInvalidFile;
  return OpenFile(path.c_str(), mode, size);
}

FileHandle OpenFile(const char* path, uint32_t mode, int64_t& size) {
  if (path == nullptr) return kInvalidFile;
  const bool read = (mode & kOpenRead) != 0;
  const bool write = (mode & kOpenWrite) != 0;
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  if (mode & kOpenCreate) flags |= O_CREAT | ((mode & kOpenExclusive) ? O_EXCL : 0);
  // O_TRUNC with read-only access is left undefined by POSIX.
  if ((mode & kOpenTruncate) && write) flags |= O_TRUNC;
  const int fd = OpenRetrying(path, flags);
  if (fd < 0 || !KeepIfNotFolder(fd, size)) return kInvalidFile;
  return fd;
}

FileHandle OpenFileReadingStart(const char* path, void* buffer, size_t capacity, size_t& count, int64_t& size) {
  if (path == nullptr || *path == '\0') return kInvalidFile;
  const int fd = OpenRetrying(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kInvalidFile;
  ssize_t n;
  do {
    n = pread(fd, buffer, capacity, 0);
  } while (n < 0 && errno == EINTR);
  // A folder opens for reading on Linux; reading it tells it apart, in place
  // of the status call OpenFile makes.
  if (n < 0 && errno == EISDIR) {
    close(fd);
    errno = EISDIR;
    return kInvalidFile;
  }
  if (n >= 0 && static_cast<size_t>(n) < capacity) {
    count = static_cast<size_t>(n);
    size = static_cast<int64_t>(n);
    return fd;
  }
  int64_t known = 0;
  if (!KeepIfNotFolder(fd, known)) return kInvalidFile;
  count = n < 0 ? 0 : static_cast<size_t>(n);
  size = known;
  return fd;
}

bool CloseFile(FileHandle file) {
  // Linux releases the descriptor even when close reports EINTR: never retry.
  return file >= 0 && close(file) == 0;
}

int64_t ReadFileAt(FileHandle file, void* buffer, size_t size, uint64_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n =
        pread(file, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t WriteFileAt(FileHandle file, const void* buffer, size_t size, uint64_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n =
        pwrite(file, static_cast<const char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) return -1;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t GetFileSize(FileHandle file) {
  struct stat info;
  if (fstat(file, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

bool TruncateFile(FileHandle file, uint64_t size) {
  int result;
  do {
    result = ftruncate(file, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool FlushFile(FileHandle file) { return fsync(file) == 0; }

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without RENAME_NOREPLACE: a hard link fails when the name
  // is taken; then the old name goes. Folders cannot be moved this way.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

bool RenameReplace(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  if (rename(from.c_str(), to.c_str()) != 0) return false;
  const size_t slash = to.find_last_of('/');
  FlushFolder(slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : to.substr(0, slash));
  return true;
}

bool CopyFile(const std::string& from, const std::string& to, bool overwrite) {
  const FileHandle source = OpenFile(from, kOpenRead);
  if (source == kInvalidFile) return false;
  struct stat info;
  const bool ok =
      fstat(source, &info) == 0 && WriteBeside(to, source, nullptr, 0, info.st_mode & 07777, true, overwrite);
  CloseFile(source);
  return ok;
}

FileHandle CreateTempFile(const std::string& folder, const std::string& prefix, std::string& path) {
  if (folder.empty()) return kInvalidFile;
  return OpenUniqueFile(WithoutTrailingSlash(folder), prefix, 0600, path);
}

int GetLastErrorCode() { return errno; }

void SetLastErrorCode(int code) { errno = code; }

std::string GetErrorText(int code) {
  if (code == 0) return "";
  char buffer[256];
  // The GNU form: the text may be a static string rather than the buffer.
  const char* text = strerror_r(code, buffer, sizeof(buffer));
  return text ? text : "";
}

void* MapFile(FileHandle file, uint64_t offset, uint64_t size, bool writable) {
  if (size == 0 || offset % GetPageSize() != 0) {
    errno = EINVAL;
    return nullptr;
  }
  const int64_t fileSize = GetFileSize(file);
  if (fileSize < 0) return nullptr;
  if (offset > static_cast<uint64_t>(fileSize) || size > static_cast<uint64_t>(fileSize) - offset) {
    errno = EINVAL;
    return nullptr;
  }
  void* view = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE,
                    writable ? MAP_SHARED : MAP_PRIVATE, file, static_cast<off_t>(offset));
  return view == MAP_FAILED ? nullptr : view;
}

bool UnmapFile(void* address, uint64_t size) {
  return address != nullptr && munmap(address, static_cast<size_t>(size)) == 0;
}

std::string GetOpenFilePath(FileHandle file) {
  if (file < 0) return "";
  const std::string link = "/proc/self/fd/" + std::to_string(file);
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
    if (length < 0) return "";
    if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

// The file a link points to, or the path itself when it is no link (or a
// link that leads nowhere).
static std::string LinkTarget(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  }
  return path;
}

bool ReplaceFile(const std::string& path, const void* data, size_t size) {
  if (path.empty() || (data == nullptr && size > 0)) {
    errno = EINVAL;
    return false;
  }
  // A link is kept: the file it points to is the one replaced.
  const std::string target = LinkTarget(path);
  struct stat info {};
  const bool exists = stat(target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  // Renaming over a file needs no permission on the file itself: a file the
  // user made read-only would be replaced all the same.
  if (exists && !IsWritable(target)) {
    errno = EACCES;
    return false;
  }
  std::string folder;
  std::string name;
  SplitPath(target, folder, name);
  SFolderState before{};
  bool unchanged = false;
  const bool skip = StatFolder(folder, before) && CleanFolders().CanSkipListing(folder, name, before, unchanged);
  const bool clean = skip || RemoveStaleNewFiles(folder, name);
  const bool written = WriteBeside(target, kInvalidFile, data, size, info.st_mode & 07777, exists, true);
  // The first failure's reason stays for the caller.
  const int error = errno;
  CleanFolders().Note(folder, name, written, unchanged, clean);
  errno = error;
  return written;
}

bool RemoveInterruptedReplacements(const std::string& path) {
  if (path.empty()) {
    errno = EINVAL;
    return false;
  }
  const std::string target = LinkTarget(path);
  std::string folder;
  std::string name;
  SplitPath(target, folder, name);
  if (name.empty()) {
    errno = EINVAL;
    return false;
  }
  return RemoveStaleNewFiles(folder, name);
}

// ---------------------------------------------------------------------------
// Reserved address space

size_t GetPageSize() {
  static const size_t page = [] {
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<size_t>(size) : size_t{4096};
  }();
  return page;
}

void* ReserveAddressSpace(size_t size) {
  if (size == 0 || size % GetPageSize() != 0) return nullptr;
  // PROT_NONE and no swap reservation: the range costs address space only,
  // also when the system does not overcommit.
  void* address = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return address == MAP_FAILED ? nullptr : address;
}

bool CommitAddressSpace(void* address, size_t size) {
  return size == 0 || mprotect(address, size, PROT_READ | PROT_WRITE) == 0;
}

bool DecommitAddressSpace(void* address, size_t size) {
  if (size == 0) return true;
  // A fresh inaccessible mapping over the range frees its pages and their
  // commit charge in one step; the range stays reserved.
  void* remapped =
      mmap(address, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
  return remapped == address;
}

bool DiscardPages(void* address, size_t size) {
  if (size == 0) return true;
  // MADV_FREE is lazy and cheap; kernels without it take MADV_DONTNEED.
  if (madvise(address, size, MADV_FREE) == 0) return true;
  return madvise(address, size, MADV_DONTNEED) == 0;
}

bool AdviseLargePages(void* address, size_t size) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(address);
  if (address == nullptr || size > UINTPTR_MAX - start) return false;
  const uintptr_t first = (start + kLargePageSize - 1) & ~(uintptr_t{kLargePageSize} - 1);
  const uintptr_t end = (start + size) & ~(uintptr_t{kLargePageSize} - 1);
  if (first >= end) return false;
#ifdef MADV_HUGEPAGE
  return madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) == 0;
#else
  return false;
#endif
}

void ReleaseAddressSpace(void* address, size_t size) {
  if (address && size) munmap(address, size);
}

// ---------------------------------------------------------------------------
// Locks between processes and private folders

bool LockFile(FileHandle file, bool exclusive) {
  if (file == kInvalidFile) return false;
  int result;
  do {
    result = flock(file, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool UnlockFile(FileHandle file) { return file != kInvalidFile && flock(file, LOCK_UN) == 0; }

bool MakePrivateDirectory(const std::string& path) {
  if (path.empty()) return false;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash))) return false;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (lstat(path.c_str(), &info) != 0) return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  if (info.st_uid != geteuid()) {
    errno = EPERM;
    return false;
  }
  // A folder of ours that others may enter: refused, since they may already
  // have read or planted files in it.
  if ((info.st_mode & 077) != 0) {
    errno = EPERM;
    return false;
  }
  return true;
}

}  // namespace platform::files
