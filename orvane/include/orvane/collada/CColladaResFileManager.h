// The one place where ".bdae" files are opened: a cache of loaded resource
// files by absolute path, the container rules and version check of the
// archive, the converter run for outdated archives, and the preparation of a
// document loaded for the first time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orvane/IReferenceCounted.h"
#include "orvane/collada/CResFile.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/io/IReadFile.h"
#include "tbx/core/readWriteMutexLock.h"

namespace orvane::collada {

// The current format version, as "version.nfo" and the document root hold it.
constexpr const char* COLLADA_BINARY_VERSION = "0,0,0,911";

class CResFileManager : public IReferenceCounted {
 public:
  // Load flags.
  enum ELoadFlags : u32 {
    ELF_CACHED_ONLY = 0x01,      // only a file already cached; never open or convert
    ELF_ANIMATIONS = 0x02,       // preload the animation data of a dynamic animation library
    ELF_MESHES = 0x04,           // preload every mesh of the geometry library with its blocks
    ELF_SKINS = 0x08,            // preload every skin controller with its blocks
    ELF_MORPHS = 0x10,           // preload every morph controller
    ELF_PRELOAD = 0x1c,          // meshes, skins and morphs: what databases and linked files ask for
  };

  // checkVersion's answers.
  enum EVersion : int {
    EV_CURRENT = 0,
    EV_OUTDATED = 1,        // "version.nfo" differs: the file must be converted
    EV_NOT_ARCHIVE = 2,     // a bare document: nothing is known
    EV_OTHER_VERSION = 3,   // no "version.nfo", the document's own version differs
    EV_UNREADABLE = 4,      // no "version.nfo", the document cannot be read
  };

  // The instance, null before the engine device made it.
  static CResFileManager* getInst();

  // Publishes the instance. Every path goes through this file system.
  explicit CResFileManager(const io::IFileSystemPtr& fileSystem);
  ~CResFileManager() override;
  CResFileManager(const CResFileManager&) = delete;
  CResFileManager& operator=(const CResFileManager&) = delete;

  // The file under the absolute path of `name`, loaded, converted and
  // prepared as needed; null on failure (logged).
  CResFilePtr load(const char* name, u32 flags);
  // The same, with the folder of `parent`'s file searched too.
  CResFilePtr loadRelativeTo(const CResFilePtr& parent, const char* name, u32 flags);
  CResFilePtr find(const char* absolutePath);
  // 0 unloaded; 1 removed from the cache although others still hold it (only
  // with force); 2 still held elsewhere, kept; 3 not in the cache.
  int unload(const char* absolutePath, bool force);
  // Unloads every file nobody else holds; the number unloaded.
  int unloadAll();

  // The inner document of an opened ".bdae" and where its data begins in the
  // file (0 for a bare document). The first is null when an archive holds
  // neither inner document.
  std::pair<io::IReadFilePtr, u32> getReadFile(const io::IReadFilePtr& file);
  int checkVersion(const char* path);
  int checkVersion(const io::IReadFilePtr& file);
  // 0, 3 or 4. Apart from the reference it takes itself, the caller's must be
  // the only one.
  int checkVersion(const CResFilePtr& resFile);

  // The preparation of a document loaded for the first time; 0.
  int postLoad(const CResFilePtr& resFile, u32 flags, const io::IReadFilePtr& file);

  bool getArchiveMode() const { return mArchiveMode; }
  void setArchiveMode(bool on) { mArchiveMode = on; }
  bool getAutoDisableArchiveMode() const { return mAutoDisableArchiveMode; }
  void setAutoDisableArchiveMode(bool on) { mAutoDisableArchiveMode = on; }
  bool getPreferQuantized() const { return mPreferQuantized; }
  void setPreferQuantized(bool on) { mPreferQuantized = on; }

  io::IFileSystem* getFileSystem() const { return mFileSystem.get(); }
  // The number of cached files.
  u32 getCachedCount();
  // The loaded files in the manager's order (by path).
  std::vector<CResFilePtr> getFiles();

 private:
  class CWriteScope;
  CResFilePtr findLocked(const std::string& path);
  CResFilePtr loadLocked(std::string path, u32 flags, CWriteScope& scope);
  // Runs the converter on the path, or waits while another thread does.
  void convert(const std::string& path, CWriteScope& scope);
  void lockWrite();
  void unlockWrite();

  std::map<std::string, CResFilePtr> mFiles;
  io::IFileSystemPtr mFileSystem;
  std::atomic<bool> mArchiveMode{true};
  std::atomic<bool> mAutoDisableArchiveMode{false};
  std::atomic<bool> mPreferQuantized{false};
  tbx::ReadWriteMutexLock mLock;
  // Changed only by the thread holding the write lock.
  int mWriteDepth = 0;
  // Paths being converted, and the waiters for the end of a conversion.
  std::mutex mConvertMutex;
  std::condition_variable mConvertDone;
  std::set<std::string> mConverting;
};

}  // namespace orvane::collada
