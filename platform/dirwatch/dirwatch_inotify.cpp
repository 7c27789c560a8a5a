// Directory-change notification over inotify: one inotify instance for the
// whole process (the system allows only a few per user, 128 by default on
// Debian, and an editor watches every texture it loads), one inotify watch per
// folder shared by every watch that covers it, and per watch a queue of the
// events read for it.
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dirwatch.h"

namespace platform::dirwatch {

class Watch;

namespace {

// An event as read, kept until the watch it concerns is polled.
struct RawEvent {
  int wd;
  uint32_t mask;
  std::string name;
};

// Events held for a watch that is not polled are dropped past this count.
constexpr size_t kMaxPendingEvents = 65536;

// The process's inotify instance. inotify hands out one descriptor per folder
// whatever the number of callers, so each folder keeps the set of watches
// that use it and is released with the last of them.
class Hub {
 public:
  // Never destroyed: watches may be closed by other objects' destructors at
  // exit, in any order.
  static Hub& Get() {
    static Hub* hub = new Hub;
    return *hub;
  }

  // The inotify watch of a folder for `watch`; -1 when it cannot be had.
  int Add(const std::string& path, uint32_t mask, Watch* watch) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mFd < 0) mFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (mFd < 0) return -1;
    // Added to what other watches of the folder asked for: each watch picks
    // its own events.
    const int wd = inotify_add_watch(mFd, path.c_str(), mask | IN_MASK_ADD);
    if (wd >= 0) mUsers[wd].insert(watch);
    return wd;
  }

  void Remove(int wd, Watch* watch) {
    std::lock_guard<std::mutex> lock(mMutex);
    const auto users = mUsers.find(wd);
    if (users == mUsers.end()) return;
    users->second.erase(watch);
    if (users->second.empty()) {
      inotify_rm_watch(mFd, wd);
      mUsers.erase(users);
    }
  }

  // Reads what the system has and hands each event to the watches of its
  // folder; then moves the events of `watch` out.
  std::deque<RawEvent> Take(Watch* watch);

  // Forgets a watch that is being closed, with its held events.
  void Drop(Watch* watch) {
    std::lock_guard<std::mutex> lock(mMutex);
    mPending.erase(watch);
  }

 private:
  void Read();

  std::mutex mMutex;
  int mFd = -1;
  std::unordered_map<int, std::unordered_set<Watch*>> mUsers;
  std::unordered_map<Watch*, std::deque<RawEvent>> mPending;
};

}  // namespace

class Watch {
 public:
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
    const int wd = Hub::Get().Add(fullPath(relative), mask, this);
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
        Hub::Get().Remove(it->first, this);
        it = folders.erase(it);
      } else {
        ++it;
      }
    }
  }

  void handle(const RawEvent& event, std::vector<Change>& changes) {
    if (event.mask & IN_IGNORED) {
      // The folder is gone; the hub forgot it too.
      folders.erase(event.wd);
      return;
    }
    const auto folder = folders.find(event.wd);
    if (folder == folders.end()) return;
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
      if (folder->second.empty()) rootGone = true;
      return;
    }
    if (event.name.empty()) return;
    const std::string name = join(folder->second, event.name.c_str());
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
  // Handled outside the hub's lock: a new sub-folder adds watches.
  for (const RawEvent& event : Hub::Get().Take(watch)) watch->handle(event, changes);
  return !watch->rootGone;
}

void Close(Watch* watch) {
  if (!watch) return;
  for (const auto& [wd, relative] : watch->folders) Hub::Get().Remove(wd, watch);
  Hub::Get().Drop(watch);
  delete watch;
}

namespace {

std::deque<RawEvent> Hub::Take(Watch* watch) {
  std::lock_guard<std::mutex> lock(mMutex);
  Read();
  const auto pending = mPending.find(watch);
  if (pending == mPending.end()) return {};
  std::deque<RawEvent> events = std::move(pending->second);
  mPending.erase(pending);
  return events;
}

void Hub::Read() {
  if (mFd < 0) return;
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t size = read(mFd, buffer, sizeof buffer);
    if (size < 0 && errno == EINTR) continue;
    if (size <= 0) break;
    for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= size;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += sizeof(inotify_event) + event->len;
      const auto users = mUsers.find(event->wd);
      if (users == mUsers.end()) continue;
      const RawEvent raw{event->wd, event->mask, event->len ? std::string(event->name) : std::string()};
      for (Watch* user : users->second) {
        std::deque<RawEvent>& queue = mPending[user];
        if (queue.size() < kMaxPendingEvents) queue.push_back(raw);
      }
      // The system dropped the folder (deleted, or its file system went).
      if (event->mask & IN_IGNORED) mUsers.erase(users);
    }
  }
}

}  // namespace

}  // namespace platform::dirwatch
