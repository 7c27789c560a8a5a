// The directory watcher over the platform's directory-change notification:
// reported changes wait in a queue until their file has been quiet long
// enough, then go to the listener of their watch, all from update(). Flat
// watches of one directory (the textures of a folder) share one platform
// watch.
#include "orvane/io/DirectoryWatcher.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/directory.h"
#include "platform/dirwatch.h"
#include "tbx/core/synchronization.h"
#include "tbx/core/time.h"

namespace tbx {

namespace {

namespace dw = platform::dirwatch;

// File names, sizes and creations: what a texture edit shows.
constexpr uint32_t kNotifyFilter = dw::kFileName | dw::kSize | dw::kCreation;

using Lock = LockScope<Mutex>;

uint32_t toListenerAction(uint32_t code) {
  switch (code) {
    case dw::kAdded:
    case dw::kRenamedNewName:
      return WatchActionAdded;
    case dw::kRemoved:
    case dw::kRenamedOldName:
      return WatchActionDeleted;
    default:
      return WatchActionModified;
  }
}

// Whether a change of `name` (relative to the watched directory) is the
// watched file: the path must end with the name as whole path components.
bool isWatchedFile(const std::string& filePath, const std::string& name) {
  if (name.empty() || filePath.size() < name.size()) return false;
  const size_t start = filePath.size() - name.size();
  if (filePath.compare(start, name.size(), name) != 0) return false;
  return start == 0 || filePath[start - 1] == '/' || filePath[start - 1] == '\\';
}

// A platform watch with the watches that use it and what its last poll of
// an update found, which each of them is handed.
struct PlatformWatch {
  dw::Watch* handle = nullptr;
  std::string directory;  // where it is listed among the shared ones; empty when recursive
  uint32_t users = 0;
  uint32_t listeners = 0;  // users that listen
  uint64_t pollStamp = 0;
  bool alive = true;  // the last poll worked
  std::vector<dw::Change> polled;
};

struct DirectoryWatch {
  PlatformWatch* platform = nullptr;
  bool listening = false;  // started by update
  bool silent = false;     // the watched directory is gone
  WatchListener* listener = nullptr;
  std::string directory;
  WatchId id = WatchInvalid;
  bool recursive = false;
  std::string filePath;  // empty for a directory watch
};

struct WatchChange {
  DirectoryWatch* watch;
  std::string name;
  uint32_t action;
  uint64_t time;
};

class DirectoryWatcherImpl : public DirectoryWatcherBase {
 public:
  DirectoryWatcherImpl(DirectoryWatcher* owner, uint32_t quietTimeMs)
      : mOwner(owner), mQuietTimeMs(quietTimeMs) {}

  ~DirectoryWatcherImpl() override {
    Lock tableLock(mTableMutex);
    for (auto& [id, watch] : mTable) {
      // The listener outlives us only if it forgets the id; otherwise its
      // destructor would call into a watcher that is gone.
      watch->listener->removeWatchId(id);
      if (watch->listener->getWatchIds().empty() && watch->listener->getWatcher() == mOwner)
        watch->listener->setWatcher(nullptr);
      destroy(watch);
    }
    for (DirectoryWatch* watch : mDestroyList) destroy(watch);
  }

  WatchId addFileWatch(const std::string& filePath, WatchListener* listener) override {
    if (!listener || !fileExists(filePath)) return WatchInvalid;
    return addOpenedFileWatch(filePath, listener);
  }

  WatchId addOpenedFileWatch(std::string filePath, WatchListener* listener) override {
    if (!listener) return WatchInvalid;
    size_t slash = filePath.rfind('/');
    if (slash == std::string::npos) slash = filePath.rfind('\\');
    std::string directory = ".";
    if (slash == 0)
      directory = filePath.substr(0, 1);
    else if (slash != std::string::npos)
      directory = filePath.substr(0, slash);
    return add(std::move(directory), listener, false, std::move(filePath));
  }

  WatchId addWatch(const std::string& directory, WatchListener* listener, bool recursive) override {
    if (!listener) return WatchInvalid;
    return add(directory, listener, recursive, std::string());
  }

  void removeWatch(WatchId id) override {
    Lock tableLock(mTableMutex);
    const auto it = mTable.find(id);
    if (it == mTable.end()) return;
    DirectoryWatch* watch = it->second;
    dropChanges(watch);
    watch->listener->removeWatchId(id);
    mTable.erase(it);
    mStartList.erase(std::remove(mStartList.begin(), mStartList.end(), watch), mStartList.end());
    mDestroyList.push_back(watch);
  }

  void removeWatch(const std::string& directory) override {
    Lock tableLock(mTableMutex);
    for (const auto& [id, watch] : mTable) {
      if (watch->directory == directory) {
        removeWatch(id);
        return;
      }
    }
  }

  void update() override {
    collectChanges();
    dispatchQuietChanges();

    Lock tableLock(mTableMutex);
    while (!mStartList.empty()) {
      DirectoryWatch* watch = mStartList.back();
      mStartList.pop_back();
      // A watch listens from its first update on: what happened before is not
      // news. A platform watch that others listen to has just been polled; a
      // folder gone meanwhile leaves the watch silent, as one that goes later
      // does.
      PlatformWatch* platform = watch->platform;
      if (platform->listeners == 0 && platform->alive) {
        std::vector<dw::Change> ignored;
        platform->alive = dw::Poll(platform->handle, ignored);
      }
      watch->silent = !platform->alive;
      watch->listening = true;
      ++platform->listeners;
    }
    Lock queueLock(mQueueMutex);
    while (!mDestroyList.empty()) {
      DirectoryWatch* watch = mDestroyList.back();
      mDestroyList.pop_back();
      dropChanges(watch);
      destroy(watch);
    }
  }

 private:
  static bool fileExists(const std::string& path) {
    platform::files::EntryInfo info;
    return platform::files::GetEntryInfo(path, info);
  }

  static bool isFolder(const std::string& path) {
    platform::files::EntryInfo info;
    return platform::files::GetEntryInfo(path, info) && info.isDirectory;
  }

  // The platform watch is opened here, whatever kind of watch asks: a folder
  // the system cannot watch gives no id, rather than one that never hears.
  WatchId add(std::string directory, WatchListener* listener, bool recursive, std::string filePath) {
    Lock tableLock(mTableMutex);
    PlatformWatch* platform = acquire(directory, recursive);
    if (!platform) return WatchInvalid;
    auto* watch = new DirectoryWatch;
    watch->platform = platform;
    watch->listener = listener;
    watch->directory = std::move(directory);
    watch->recursive = recursive;
    watch->filePath = std::move(filePath);
    // Ids count up from 2, skipping 0 when the counter wraps (and ids still in use).
    do {
      ++mLastId;
    } while (mLastId == WatchInvalid || mTable.count(mLastId) != 0);
    watch->id = mLastId;
    listener->addWatchId(watch->id);
    if (!listener->getWatcher()) listener->setWatcher(mOwner);
    mTable[watch->id] = watch;
    mStartList.push_back(watch);
    return watch->id;
  }

  // A flat platform watch of the directory shared with the watches that have
  // one already (unless its directory went away, which its last poll may not
  // have seen yet), or a new one; null when the system cannot watch it.
  PlatformWatch* acquire(const std::string& directory, bool recursive) {
    if (!recursive) {
      const auto shared = mShared.find(directory);
      if (shared != mShared.end() && shared->second->alive && isFolder(directory)) {
        ++shared->second->users;
        return shared->second;
      }
    }
    dw::Watch* handle = dw::Open(directory, recursive, kNotifyFilter);
    if (!handle) return nullptr;
    auto* platform = new PlatformWatch;
    platform->handle = handle;
    platform->users = 1;
    if (!recursive) {
      platform->directory = directory;
      mShared[directory] = platform;
    }
    return platform;
  }

  void release(PlatformWatch* platform, bool listening) {
    if (listening) --platform->listeners;
    if (--platform->users != 0) return;
    const auto shared = mShared.find(platform->directory);
    if (shared != mShared.end() && shared->second == platform) mShared.erase(shared);
    dw::Close(platform->handle);
    delete platform;
  }

  // Takes what the platform reported for every listening watch into the
  // queue, polling each platform watch once.
  void collectChanges() {
    Lock tableLock(mTableMutex);
    ++mPollStamp;
    for (auto& [id, watch] : mTable) {
      if (!watch->listening || watch->silent) continue;
      PlatformWatch* platform = watch->platform;
      if (platform->pollStamp != mPollStamp) {
        platform->pollStamp = mPollStamp;
        platform->polled.clear();
        platform->alive = dw::Poll(platform->handle, platform->polled);
      }
      watch->silent = !platform->alive;
      for (const dw::Change& change : platform->polled) queueChange(watch, change.name, change.action);
    }
  }

  // Repeated reports of one file restart its quiet time.
  void queueChange(DirectoryWatch* watch, const std::string& name, uint32_t action) {
    Lock queueLock(mQueueMutex);
    const uint64_t now = GetMilliseconds();
    for (WatchChange& queued : mQueue) {
      if (queued.watch->id == watch->id && queued.name == name && queued.action == action) {
        queued.time = now;
        return;
      }
    }
    mQueue.push_back({watch, name, action, now});
  }

  // Listeners run with no queue entry in hand, so that they may add and remove
  // watches (their own included) freely; each change is checked against the
  // table right before it is handed on.
  void dispatchQuietChanges() {
    std::vector<WatchChange> due;
    {
      Lock queueLock(mQueueMutex);
      const uint64_t now = GetMilliseconds();
      for (size_t i = 0; i < mQueue.size();) {
        if (now - mQueue[i].time > mQuietTimeMs) {
          due.push_back(std::move(mQueue[i]));
          mQueue[i] = std::move(mQueue.back());
          mQueue.pop_back();
        } else {
          ++i;
        }
      }
    }
    for (const WatchChange& change : due) {
      Lock tableLock(mTableMutex);
      const auto it = mTable.find(change.watch->id);
      if (it == mTable.end() || it->second != change.watch) continue;  // removed meanwhile
      DirectoryWatch* watch = change.watch;
      if (!watch->filePath.empty() && !isWatchedFile(watch->filePath, change.name)) continue;
      const std::string directory = watch->directory;
      watch->listener->handleFileAction(watch->id, directory, change.name, toListenerAction(change.action));
    }
  }

  void dropChanges(const DirectoryWatch* watch) {
    Lock queueLock(mQueueMutex);
    mQueue.erase(std::remove_if(mQueue.begin(), mQueue.end(),
                                [watch](const WatchChange& change) { return change.watch == watch; }),
                 mQueue.end());
  }

  void destroy(DirectoryWatch* watch) {
    release(watch->platform, watch->listening);
    delete watch;
  }

  DirectoryWatcher* mOwner;
  uint32_t mQuietTimeMs;
  std::vector<DirectoryWatch*> mStartList;
  std::vector<DirectoryWatch*> mDestroyList;
  std::vector<WatchChange> mQueue;
  Mutex mQueueMutex;  // guards mQueue; taken after mTableMutex
  std::map<WatchId, DirectoryWatch*> mTable;
  std::map<std::string, PlatformWatch*> mShared;
  uint64_t mPollStamp = 0;
  Mutex mTableMutex;  // guards mTable, mShared, mStartList, mDestroyList and the platform watches
  WatchId mLastId = 1;
};

}  // namespace

WatchListener::~WatchListener() {
  if (!mWatcher) return;
  const std::vector<WatchId> ids = mWatchIds;
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) mWatcher->removeWatch(*it);
}

size_t WatchListener::removeWatchId(WatchId id) {
  const auto it = std::find(mWatchIds.begin(), mWatchIds.end(), id);
  if (it != mWatchIds.end()) mWatchIds.erase(it);
  return mWatchIds.size();
}

DirectoryWatcher::DirectoryWatcher(uint32_t quietTimeMs)
    : mImpl(new DirectoryWatcherImpl(this, quietTimeMs)) {}

DirectoryWatcher::~DirectoryWatcher() { delete mImpl; }

WatchId DirectoryWatcher::addFileWatch(const std::string& filePath, WatchListener* listener) {
  return mImpl->addFileWatch(filePath, listener);
}

WatchId DirectoryWatcher::addOpenedFileWatch(std::string filePath, WatchListener* listener) {
  return mImpl->addOpenedFileWatch(std::move(filePath), listener);
}

WatchId DirectoryWatcher::addWatch(const std::string& directory, WatchListener* listener, bool recursive) {
  return mImpl->addWatch(directory, listener, recursive);
}

void DirectoryWatcher::removeWatch(WatchId id) { mImpl->removeWatch(id); }

void DirectoryWatcher::removeWatch(const std::string& directory) { mImpl->removeWatch(directory); }

void DirectoryWatcher::update() { mImpl->update(); }

}  // namespace tbx
