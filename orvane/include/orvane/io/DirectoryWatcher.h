// Tells listeners when files in watched directories change on disk, so that
// the texture manager can reload a texture whose file was edited. Changes are
// held back until a file has been quiet for a while, so that a file written in
// several steps is reported once; everything is reported from update().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tbx {

class DirectoryWatcher;

// A positive number naming one watch; WatchInvalid means no watch.
using WatchId = uint32_t;
constexpr WatchId WatchInvalid = 0;

// Actions handed to listeners.
enum WatchAction : uint32_t {
  WatchActionAdded = 1,
  WatchActionDeleted = 2,
  WatchActionModified = 4,
};

// Whoever wants changes. The listener remembers the ids of its watches and
// removes them from the watcher when it is destroyed.
class WatchListener {
 public:
  explicit WatchListener(DirectoryWatcher* watcher = nullptr) : mWatcher(watcher) {}
  virtual ~WatchListener();
  WatchListener(const WatchListener&) = delete;
  WatchListener& operator=(const WatchListener&) = delete;

  // `directory` is the watched directory as given; `fileName` is the changed
  // name relative to it ("sub/file.png" below a recursive watch).
  virtual void handleFileAction(WatchId id, const std::string& directory, const std::string& fileName,
                                uint32_t action) = 0;

  void addWatchId(WatchId id) { mWatchIds.push_back(id); }
  // Erases the first equal id; answers how many ids remain.
  size_t removeWatchId(WatchId id);
  const std::vector<WatchId>& getWatchIds() const { return mWatchIds; }

  DirectoryWatcher* getWatcher() const { return mWatcher; }
  void setWatcher(DirectoryWatcher* watcher) { mWatcher = watcher; }

 private:
  DirectoryWatcher* mWatcher;
  std::vector<WatchId> mWatchIds;
};

// The operations of a watcher implementation; the defaults do nothing.
class DirectoryWatcherBase {
 public:
  virtual ~DirectoryWatcherBase() = default;
  virtual WatchId addFileWatch(const std::string& filePath, WatchListener* listener) {
    (void)filePath;
    (void)listener;
    return WatchInvalid;
  }
  virtual WatchId addOpenedFileWatch(std::string filePath, WatchListener* listener) {
    return addFileWatch(filePath, listener);
  }
  virtual WatchId addWatch(const std::string& directory, WatchListener* listener, bool recursive) {
    (void)directory;
    (void)listener;
    (void)recursive;
    return WatchInvalid;
  }
  virtual void removeWatch(WatchId id) { (void)id; }
  virtual void removeWatch(const std::string& directory) { (void)directory; }
  virtual void update() {}
};

class DirectoryWatcher {
 public:
  // How long a file must stay quiet before its change is reported.
  static constexpr uint32_t kDefaultQuietTimeMs = 1000;

  explicit DirectoryWatcher(uint32_t quietTimeMs = kDefaultQuietTimeMs);
  virtual ~DirectoryWatcher();
  DirectoryWatcher(const DirectoryWatcher&) = delete;
  DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

  // Watches the directory of an existing file and reports changes of that
  // file only; WatchInvalid when the file does not exist or cannot be watched.
  WatchId addFileWatch(const std::string& filePath, WatchListener* listener);
  // The same for a file the caller holds open under that path: its opening
  // showed that it exists, so it is not looked up again.
  WatchId addOpenedFileWatch(std::string filePath, WatchListener* listener);
  // WatchInvalid when the directory cannot be watched.
  WatchId addWatch(const std::string& directory, WatchListener* listener, bool recursive = false);
  // Unknown ids and directories are ignored. Safe from inside handleFileAction.
  void removeWatch(WatchId id);
  // Removes the first watch, in id order, of exactly this directory text.
  void removeWatch(const std::string& directory);
  // Collects the changes the system reported, hands on those that have been
  // quiet long enough, starts new watches and destroys removed ones. Call it
  // regularly (the engine device does once per frame) from one thread.
  void update();

 private:
  DirectoryWatcherBase* mImpl;
};

}  // namespace tbx
