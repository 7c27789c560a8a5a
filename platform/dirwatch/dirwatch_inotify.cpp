// Directory-change notification over inotify: one inotify instance per watch
// and one inotify watch per folder of the watched tree.
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dirwatch.h"

namespace platform::dirwatch {

class Watch {
 public:
  int fd = -1;
  bool recursive = false;
  uint32_t filter = 0;
  uint32_t mask = 0;
  bool rootGone = false;
  std::string root;
  std::unordered_map<int, std::string> folders;  // inotify watch -> folder relative to root

  std::string fullPath(const std::string& relative) const {
    return relative.empty() ? root : root + "/" + relative;
  }
  static std::string join(const std::string& folder, const char* name) {
    return folder.empty() ? std::string(name) : folder + "/" + name;
  }

  // Watches the folder and, below a recursive watch, its sub-folders. With
  // `reportFiles`, files found in them are reported as added: they appeared
  // together with a new folder before its own watch was in place.
  bool addTree(const std::string& relative, std::vector<Change>* reportFiles) {
    const int wd = inotify_add_watch(fd, fullPath(relative).c_str(), mask);
    if (wd < 0) return false;
    folders[wd] = relative;
    if (!recursive) return true;
    DIR* dir = opendir(fullPath(relative).c_str());
    if (!dir) return true;
    while (const dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      const std::string child = join(relative, entry->d_name);
      struct stat info;
      // lstat: links to folders are not followed, so a link loop cannot recurse.
      if (lstat(fullPath(child).c_str(), &info) != 0) continue;
      if (S_ISDIR(info.st_mode)) {
        if (reportFiles && (filter & kDirectoryName)) reportFiles->push_back({child, kAdded});
        addTree(child, reportFiles);
      } else if (reportFiles && (filter & (kFileName | kCreation))) {
        reportFiles->push_back({child, kAdded});
      }
    }
    closedir(dir);
    return true;
  }

  // Forgets the watches of a folder that left the tree and of everything below it.
  void removeTree(const std::string& relative) {
    const std::string prefix = relative + "/";
    for (auto it = folders.begin(); it != folders.end();) {
      if (it->second == relative || it->second.compare(0, prefix.size(), prefix) == 0) {
        inotify_rm_watch(fd, it->first);
        it = folders.erase(it);
      } else {
        ++it;
      }
    }
  }

  void handle(const inotify_event& event, std::vector<Change>& changes) {
    if (event.mask & IN_IGNORED) {
      folders.erase(event.wd);
      return;
    }
    const auto folder = folders.find(event.wd);
    if (folder == folders.end()) return;
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
      if (folder->second.empty()) rootGone = true;
      return;
    }
    if (event.len == 0) return;
    const std::string name = join(folder->second, event.name);
    const bool isFolder = (event.mask & IN_ISDIR) != 0;

    if (isFolder && recursive) {
      if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
        if (filter & kDirectoryName)
          changes.push_back({name, (event.mask & IN_CREATE) ? kAdded : kRenamedNewName});
        addTree(name, &changes);
        return;
      }
      if (event.mask & IN_MOVED_FROM) removeTree(name);
    }

    if (isFolder ? !(filter & kDirectoryName) : !(filter & (kFileName | kSize | kCreation))) return;
    const bool names = (filter & (isFolder ? kDirectoryName : kFileName)) != 0;
    if (event.mask & IN_CREATE) {
      if (names || (!isFolder && (filter & kCreation))) changes.push_back({name, kAdded});
    } else if (event.mask & IN_DELETE) {
      if (names) changes.push_back({name, kRemoved});
    } else if (event.mask & IN_MOVED_FROM) {
      if (names) changes.push_back({name, kRenamedOldName});
    } else if (event.mask & IN_MOVED_TO) {
      if (names) changes.push_back({name, kRenamedNewName});
    } else if (event.mask & IN_MODIFY) {
      if (!isFolder && (filter & kSize)) changes.push_back({name, kModified});
    }
  }
};

Watch* Open(const std::string& directory, bool recursive, uint32_t filter) {
  struct stat info;
  if (directory.empty() || stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
  auto* watch = new Watch;
  watch->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch->fd < 0) {
    delete watch;
    return nullptr;
  }
  watch->recursive = recursive;
  watch->filter = filter;
  watch->root = directory;
  while (watch->root.size() > 1 && watch->root.back() == '/') watch->root.pop_back();
  watch->mask = IN_ONLYDIR | IN_EXCL_UNLINK | IN_DELETE_SELF | IN_MOVE_SELF;
  if (filter & (kFileName | kDirectoryName))
    watch->mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
  if (filter & kCreation) watch->mask |= IN_CREATE;
  if (filter & kSize) watch->mask |= IN_MODIFY;
  // New and departing sub-folders must be seen to keep the tree watched.
  if (recursive) watch->mask |= IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO;
  if (!watch->addTree("", nullptr)) {
    Close(watch);
    return nullptr;
  }
  return watch;
}

bool Poll(Watch* watch, std::vector<Change>& changes) {
  if (!watch) return false;
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t size = read(watch->fd, buffer, sizeof buffer);
    if (size < 0 && errno == EINTR) continue;
    if (size <= 0) break;
    for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= size;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      watch->handle(*event, changes);
      offset += sizeof(inotify_event) + event->len;
    }
  }
  return !watch->rootGone;
}

void Close(Watch* watch) {
  if (!watch) return;
  if (watch->fd >= 0) close(watch->fd);
  delete watch;
}

}  // namespace platform::dirwatch
