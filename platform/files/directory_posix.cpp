// Folder listing and removal over POSIX calls. Removal works relative to open
// folder descriptors, so a link swapped in during the walk is never followed.
#include <cerrno>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/directory.h"

namespace platform::files {
namespace {

// Fills the kind, size and times from statx relative to a folder descriptor
// (AT_FDCWD for a plain path).
bool Describe(int folder, const char* name, int flags, EntryInfo& info) {
  struct statx data;
  if (statx(folder, name, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &data) != 0)
    return false;
  info.isDirectory = S_ISDIR(data.stx_mode);
  info.isLink = S_ISLNK(data.stx_mode);
  info.isWritable = (data.stx_mode & 0222) != 0;
  info.size = data.stx_size;
  // Not every file system records a birth time: stx_mask tells whether it was filled in, and the
  // inode change time stands in otherwise.
  info.creationTime = (data.stx_mask & STATX_BTIME) ? data.stx_btime.tv_sec : data.stx_ctime.tv_sec;
  info.lastWriteTime = data.stx_mtime.tv_sec;
  info.lastAccessTime = data.stx_atime.tv_sec;
  return true;
}

bool IsDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Empties the folder open as `folder`; the descriptor is closed here.
bool RemoveContentsAt(int folder) {
  // On success the stream owns the descriptor and closedir releases it; only when fdopendir fails
  // must it be closed by hand.
  DIR* listing = fdopendir(folder);
  if (listing == nullptr) {
    close(folder);
    return false;
  }
  bool removedAll = true;
  while (dirent* entry = readdir(listing)) {
    const char* name = entry->d_name;
    if (IsDotEntry(name)) continue;
    struct stat data;
    if (fstatat(folder, name, &data, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry that cannot be removed does not end the walk: the rest is still emptied and the
      // result reports the failure.
      removedAll = false;
      continue;
    }
    if (S_ISDIR(data.st_mode)) {
      const int child = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // The order matters: the recursive call empties the child and closes its descriptor before
      // unlinkat, which removes only an empty folder.
      if (child < 0 || !RemoveContentsAt(child) || unlinkat(folder, name, AT_REMOVEDIR) != 0)
        removedAll = false;
    } else if (unlinkat(folder, name, 0) != 0) {
      removedAll = false;
    }
  }
  closedir(listing);
  return removedAll;
}

}  // namespace

bool GetEntryInfo(const std::string& path, EntryInfo& info, bool followLinks) {
  if (path.empty()) return false;
  // Filled apart from the caller's info, which stays untouched when the call fails.
  EntryInfo found;
  if (!Describe(AT_FDCWD, path.c_str(), followLinks ? 0 : AT_SYMLINK_NOFOLLOW, found)) return false;
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t slash = trimmed.rfind('/');
  // For "/a/b/", trimmed is "/a/b", the last slash is at index 2 and the name is "b"; "/" keeps
  // itself as its name rather than ending up empty.
  found.name = slash == std::string::npos || trimmed.size() == 1 ? trimmed : trimmed.substr(slash + 1);
  found.isHidden = found.name.size() > 1 && found.name[0] == '.' && found.name != "..";
  info = found;
  return true;
}

bool DirectoryListing::Open(const std::string& path, bool followLinks) {
  Close();
  mFollowLinks = followLinks;
  if (path.empty()) return false;
  mHandle = opendir(path.c_str());
  return mHandle != nullptr;
}

// Unlike NextName, this hands out "." and ".." too. An entry that cannot be described, such as one
// deleted since readdir, still answers true, with its name and hidden flag set and the other
// fields at their defaults.
bool DirectoryListing::Next(EntryInfo& info) {
  DIR* listing = static_cast<DIR*>(mHandle);
  if (listing == nullptr) return false;
  dirent* entry = readdir(listing);
  if (entry == nullptr) return false;
  info = EntryInfo();
  info.name = entry->d_name;
  info.isHidden = info.name[0] == '.' && !IsDotEntry(entry->d_name);
  // A dangling link has no target to describe: it is described as itself.
  if (!mFollowLinks || !Describe(dirfd(listing), entry->d_name, 0, info))
    Describe(dirfd(listing), entry->d_name, AT_SYMLINK_NOFOLLOW, info);
  return true;
}

bool DirectoryListing::NextName(std::string& name, bool& isDirectory) {
  DIR* listing = static_cast<DIR*>(mHandle);
  if (listing == nullptr) return false;
  while (dirent* entry = readdir(listing)) {
    if (IsDotEntry(entry->d_name)) continue;
    name.assign(entry->d_name);
    // The type from readdir spares a status call, except when the file system gives none or a link
    // is to be followed; a dangling link then counts as no folder.
    if (entry->d_type == DT_UNKNOWN || (entry->d_type == DT_LNK && mFollowLinks)) {
      struct stat data;
      isDirectory = fstatat(dirfd(listing), entry->d_name, &data, mFollowLinks ? 0 : AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISDIR(data.st_mode);
    } else {
      isDirectory = entry->d_type == DT_DIR;
    }
    return true;
  }
  return false;
}

void DirectoryListing::Close() {
  if (mHandle) closedir(static_cast<DIR*>(mHandle));
  // Cleared so that a second Close, or a Next after Close, finds no stream instead of a freed one.
  mHandle = nullptr;
}

bool RemoveDirectory(const std::string& path) { return !path.empty() && rmdir(path.c_str()) == 0; }

bool RemoveDirectoryContents(const std::string& path) {
  if (path.empty()) return false;
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  // RemoveContentsAt takes over the descriptor; the folder itself stays, even once emptied.
  return RemoveContentsAt(folder);
}

}  // namespace platform::files
