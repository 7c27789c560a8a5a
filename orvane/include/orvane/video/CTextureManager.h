// The engine's texture cache: names textures and gives them 16-bit ids, loads
// them from files through its image loaders, hands out default textures and
// policies, and reloads textures in place when their files change.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/SColor.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/position2d.h"
#include "orvane/io/DirectoryWatcher.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/io/IReadFile.h"
#include "orvane/video/CImage.h"
#include "orvane/video/IImageLoader.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/ITextureLookup.h"
#include "orvane/video/ITexturePolicy.h"
#include "tbx/core/synchronization.h"

namespace tbx {
class TaskManager;
}

namespace orvane::video {

class IVideoDriver;
class CTextureManager;

// One registered texture.
struct STextureEntry {
  std::string SourcePath;
  tbx::WatchId WatchId = tbx::WatchInvalid;
  // Ring of entries sharing one watch; points to itself when alone.
  STextureEntry* NextSharer = this;
  ITexturePtr Texture;
  std::string Key;
  u16 Id = ITexture::INVALID_ID;
};

}  // namespace orvane::video

namespace orvane::core {

// Entries by name and by id, under one spin lock so that single look-ups and
// inserts are safe from any thread. Ids are reused lowest first.
class CIdTable {
 public:
  CIdTable() = default;
  ~CIdTable();
  CIdTable(const CIdTable&) = delete;
  CIdTable& operator=(const CIdTable&) = delete;

  // INVALID_ID when the name is taken.
  u16 insert(const char* key, const video::ITexturePtr& texture);
  // The texture (with a reference taken under the lock), or null.
  video::ITexturePtr get(u16 id) const;
  video::ITexturePtr get(const char* key) const;
  u16 getId(const char* key) const;
  bool contains(const char* key) const;
  // Runs f(entry) under the lock; false when the id holds no entry.
  template <typename F>
  bool withEntry(u16 id, F&& f) {
    tbx::LockScope scope(mLock);
    if (id >= mById.size() || !mById[id]) return false;
    f(*mById[id]);
    return true;
  }
  // Removes the entry when its texture holds exactly `references` references
  // (or with force); hands the entry to the caller, null when kept.
  std::unique_ptr<video::STextureEntry> remove(u16 id, s32 references, bool force);
  std::vector<video::ITexturePtr> getAll() const;
  u32 size() const;

 private:
  // Names are looked up as given, without a string made for each look-up.
  struct SNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };

  mutable tbx::SpinLock mLock;
  std::unordered_map<std::string, video::STextureEntry*, SNameHash, std::equal_to<>> mByName;
  std::vector<video::STextureEntry*> mById;
  u16 mNextFreeId = 0;
};

}  // namespace orvane::core

namespace orvane::video {

// Options of the texture manager.
enum E_TEXTURE_MANAGER_OPTION : u32 {
  ETMO_NO_RECOMMIT = 0x001,
  ETMO_COMMIT_ON_LOAD = 0x002,
  ETMO_NAME_RESOLVED_PATH = 0x004,
  ETMO_NAME_FILE_NAME = 0x008,
  ETMO_USAGE_DYNAMIC = 0x010,
  ETMO_USAGE_SYSTEM = 0x020,
  ETMO_FILE_MIPMAPS = 0x040,
  ETMO_ARCHIVES = 0x080,
  ETMO_DEFER_DATA = 0x100,
  ETMO_LOAD_ON_LOCK = 0x200,
};

// The reference string forms over a driver's texture manager; null or empty
// without a driver.
ITexturePtr getTextureFromReference(const char* text, IVideoDriver* driver);
void formatTextureReference(std::string& out, const ITexture* texture, IVideoDriver* driver);

class CTextureManager : public ITextureLookup {
 public:
  // The file system opens texture files; null leaves every file unfound.
  explicit CTextureManager(IVideoDriver* driver, io::IFileSystemPtr fileSystem = nullptr);
  ~CTextureManager() override;
  CTextureManager(const CTextureManager&) = delete;
  CTextureManager& operator=(const CTextureManager&) = delete;

  IVideoDriver* getDriver() const { return mDriver; }
  const io::IFileSystemPtr& getFileSystem() const { return mFileSystem; }
  void setFileSystem(io::IFileSystemPtr fileSystem) { mFileSystem = std::move(fileSystem); }

  // Loading tasks started on the main thread go to this queue, served by
  // `workerCount` workers; without a queue (or workers) they run at once.
  void setTaskQueue(tbx::TaskManager* queue, int workerCount);

  // Look-ups.
  u16 getTextureId(const char* name) const;
  ITexturePtr getTexture(u16 id) const;
  // Every registered texture, in id order.
  std::vector<ITexturePtr> getAllTextures() const { return mTable.getAll(); }
  ITexturePtr getTexture(const char* name) const;
  ITexturePtr getTexture(const std::string& name) const { return getTexture(name.c_str()); }
  std::string getTextureFileName(u16 id) const override;
  // The texture registered under the name (or the name derived from the
  // path), loaded from the path on a miss. Null when the file is missing or
  // unreadable.
  ITexturePtr getTexture(const char* path, const char* name) override;

  // Adding and removing. `isNew` tells whether the texture was created.
  ITexturePtr addTexture(const char* name, const STextureDesc& desc, bool returnExisting,
                         bool* isNew = nullptr);
  ITexturePtr addTexture(u32 width, u32 height, const char* name, u32 pixelFormat, bool returnExisting,
                         bool* isNew = nullptr);
  // A texture of the image's texels (createTextureFromImage), registered
  // under the name as the other forms register theirs.
  ITexturePtr addTexture(const char* name, const CImagePtr& image, u32 layoutOverride = 0,
                         bool returnExisting = false, bool* isNew = nullptr);
  // A texture that stands for the width x height rectangle at (x, y) of the
  // base texture (a CSubTexture sharing its storage), registered under the
  // name or, when that is taken, a free variant of it; with lookUp an existing
  // texture of the name is returned instead. Null without a base or for a
  // rectangle that leaves the base.
  ITexturePtr createVirtualTexture(const char* name, const ITexturePtr& base, s32 x, s32 y, s32 width, s32 height,
                                   bool lookUp = false);
  u16 registerTexture(const ITexturePtr& texture, const char* sourcePath, const ITexturePtr& existing);
  bool removeTexture(ITexture* texture);
  // A holder hands its reference back: the holder's pointer is cleared, and
  // a registered texture that nobody else holds leaves the table (its video
  // data goes with it). Nothing for an empty pointer.
  void releaseTexture(ITexturePtr& texture);
  void removeAll();
  // Kind 0 stands for a texture that was not found, 1 for one that failed to bind.
  ITexturePtr getDefaultTexture(u32 kind, u32 type);
  void releaseAllVideoData();
  void commitIfNeeded(ITexture* texture);

  // Colour keys on textures whose 16- or 32-bit texels have an alpha channel
  // ("A8R8G8B8", "A1R5G5B5", "R8G8B8A8", "A4R4G4B4" and the like): texels of
  // the key colour become fully transparent black, all others opaque. The
  // key is a colour, or the texel at a position. Other formats are refused
  // with an error line.
  void makeColorKeyTexture(ITexture* texture, SColor color);
  void makeColorKeyTexture(ITexture* texture, core::position2d<s32> position);

  // Loading.
  // Puts a loader before the others: its content and extension tests run first.
  void addLoader(const IImageLoaderPtr& loader);
  IImageLoaderPtr findLoader(io::IReadFile* file) const;
  io::IReadFilePtr openSourceFile(ITexture* texture) const;
  bool loadTextureData(ITexture* texture);
  // The texture of an opened file; with option 0x080 also of a split
  // archive (with its "-alpha" companion) or a multi archive.
  ITexturePtr loadTexture(io::IReadFile* file, const char* name, const ITexturePtr& existing,
                          const ITexturePtr& existingAlpha = nullptr);
  ITexturePtr createTextureFromFile(io::IReadFile* file, const char* name, const char* sourcePath,
                                    s32 sourceOffset, const ITexturePtr& existing);
  bool loadData(ITexture* texture, io::IReadFile* file, const char* sourcePath, s32 sourceOffset);
  // What a driver draws while the texture's data is not resident; starts
  // loading it. Null when there is nothing smaller to draw.
  ITexturePtr getProxyTexture(ITexture* texture);
  // A texture of the image's texels: it borrows them (keeping the image
  // alive) when formats and pitches agree, else converts them.
  ITexturePtr createTextureFromImage(const char* name, const CImagePtr& image, u32 layoutOverride,
                                     const ITexturePtr& existing);
  // The image of a file (not a texture); null when it cannot be read.
  CImagePtr getTextureFromFile(const char* path);
  // The image of an opened file, by the loader findLoader picks; null when
  // no loader takes the file or it cannot be read.
  CImagePtr createImageFromFile(io::IReadFile* file) const;
  // A DXT1 or DXT5 copy of an uncompressed 2D texture made by the outside
  // texture converter through the local conversion cache; the source is left
  // as it is. targetFormat EPF_UNKNOWN (62) picks DXT5 for a format with
  // alpha, DXT1 otherwise. Empty with the reason in `error` (untouched when
  // only the local cache is disabled). The new texture is not registered.
  ITexturePtr compressTexture(std::string& error, const ITexturePtr& source, u32 targetFormat);
  // Reloads the texture, and its "-alpha" companion with it, from the path.
  bool reloadTexture(ITexture* texture, const char* path);
  // Frees the texture's client data and its driver copy; a texture with a
  // source is loaded from it again before its next upload. With background
  // off the main thread this runs later as a task on the queue (holding the
  // texture), when there is one. A locked texture, one whose load is pending
  // and one being destroyed are left as they are.
  void unloadTexture(ITexture* texture, bool background);
  // Loading tasks queued or running.
  u32 getTasksInFlight() const;

  // Whether drivers try to compress textures as they upload them.
  bool getAutomaticCompression() const { return mAutomaticCompression.load(std::memory_order_relaxed); }
  void setAutomaticCompression(bool on) { mAutomaticCompression.store(on, std::memory_order_relaxed); }

  u32 getOptions() const { return mOptions.load(std::memory_order_relaxed); }
  void setOptions(u32 options) { mOptions.store(options, std::memory_order_relaxed); }
  bool getOption(u32 bits) const { return (getOptions() & bits) != 0; }
  // Sets (on) or clears the bits, leaving the others.
  void setFlag(u32 bits, bool on) {
    if (on) {
      mOptions.fetch_or(bits, std::memory_order_relaxed);
    } else {
      mOptions.fetch_and(~bits, std::memory_order_relaxed);
    }
  }
  // A texture loaded by path is then named after the file the file system
  // opened for the path (ETMO_NAME_FILE_NAME).
  void setResolveNamesThroughFileSystem(bool on) { setFlag(ETMO_NAME_FILE_NAME, on); }

  const ITexturePolicySelectorPtr& getPolicySelector() const { return mPolicySelector; }
  void setPolicySelector(ITexturePolicySelectorPtr selector) { mPolicySelector = std::move(selector); }
  // A new memory pool of the capacity whose evictions this manager hears of;
  // the caller owns it.
  CTextureMemoryPool* createMemoryPool(u64 capacity);
  const std::vector<IImageLoaderPtr>& getLoaders() const { return mLoaders; }
  const std::vector<IImageWriterPtr>& getWriters() const { return mWriters; }
  // Saves the image under the name: every writer whose extension test
  // accepts the name writes a new file of that name, in list order, until
  // one succeeds; false when none does.
  bool writeImage(const char* fileName, const CImagePtr& image, u32 param = 0);

  // Directory watching of the loaded textures' files.
  tbx::DirectoryWatcher& getWatcher() { return *mWatcher; }
  void setFileWatchingEnabled(bool on) { mFileWatchingEnabled = on; }
  bool isFileWatchingEnabled() const { return mFileWatchingEnabled; }
  // The watch of a registered texture's file; WatchInvalid when none.
  tbx::WatchId getWatchId(u16 textureId) const;
  // The reload entry of the watch listener.
  void handleFileAction(tbx::WatchId id, const std::string& directory, const std::string& fileName,
                        u32 action);

  // A name free in the table, "tex", "texA" ... "texZ", "texAA" ...; empty
  // when none fits.
  std::string makeUniqueName(const char* name) const;

 private:
  class CWatchListener : public tbx::WatchListener {
   public:
    CWatchListener(tbx::DirectoryWatcher* watcher, CTextureManager* manager)
        : tbx::WatchListener(watcher), mManager(manager) {}
    void handleFileAction(tbx::WatchId id, const std::string& directory, const std::string& fileName,
                          uint32_t action) override {
      mManager->handleFileAction(id, directory, fileName, action);
    }
    std::multimap<tbx::WatchId, u16> Textures;

   private:
    CTextureManager* mManager;
  };

  std::string getNameFromPath(const char* path) const;
  // The name a new texture takes (the name, or a free variant of it); the
  // existing texture when that is what the caller gets instead (asked for,
  // or no free name left). Under the manager mutex.
  ITexturePtr chooseNewName(const char* name, bool returnExisting, std::string& unique) const;
  // registerTexture and loadTexture for a caller holding the manager mutex.
  u16 registerTextureLocked(const ITexturePtr& texture, const char* sourcePath, const ITexturePtr& existing);
  ITexturePtr loadTextureLocked(io::IReadFile* file, const char* name, const ITexturePtr& existing,
                                const ITexturePtr& existingAlpha);
  // opened: the path is that of a disk file the caller holds open, which
  // therefore exists. Under the manager mutex.
  void watchFile(u16 id, std::string fullPath, bool opened = false);
  // The alpha texture's entry joins the main texture's watch. Under the
  // manager mutex.
  void shareWatch(u16 mainId, u16 alphaId);
  void releaseWatch(STextureEntry& entry);
  // loadData with the loader and header already found, when given.
  bool loadDataWith(ITexture* texture, io::IReadFile* file, const char* sourcePath, s32 sourceOffset,
                    IImageLoaderPtr loader, const STextureDesc* knownHeader);
  ITexturePtr createTextureFromFileImpl(io::IReadFile* file, const char* name, const char* sourcePath,
                                        s32 sourceOffset, const ITexturePtr& existing, bool canDefer);
  // Makes and fills the linked low-resolution texture from the file's
  // smallest levels; false when the data could not be loaded.
  bool buildProxy(ITexture* texture, io::IReadFile* file, const IImageLoaderPtr& loader,
                  const STextureDesc& header, const ITexturePolicyPtr& policy, const std::string& proxyName);
  void startLoadingTask(ITexture* texture, io::IReadFilePtr file, IImageLoaderPtr loader);
  static void runLoadingTask(CTextureManager* manager, ITexture* texture, io::IReadFilePtr file,
                             IImageLoaderPtr loader, bool commitBit0, bool upload);
  void taskFinished();
  void unloadTextureNow(ITexture* texture);
  // Until the texture's pending load (if any) has finished.
  void waitForPendingLoad(ITexture* texture);
  ITexturePtr createTexture(const char* name, const STextureDesc& desc);
  bool reinitializeTexture(ITexture* texture, const STextureDesc& desc);

  core::CIdTable mTable;
  IVideoDriver* mDriver;
  io::IFileSystemPtr mFileSystem;
  std::vector<IImageLoaderPtr> mLoaders;
  std::vector<IImageWriterPtr> mWriters;
  ITexturePtr mDefaultTextures[2][ETT_COUNT];
  std::vector<ITexture*> mListedTextures;
  std::atomic<u32> mOptions{0x42};
  std::atomic<bool> mAutomaticCompression{false};
  ITexturePolicySelectorPtr mPolicySelector;
  mutable tbx::Mutex mMutex;
  std::unique_ptr<tbx::DirectoryWatcher> mWatcher;
  std::unique_ptr<CWatchListener> mListener;
  bool mFileWatchingEnabled = true;
  tbx::TaskManager* mTaskQueue = nullptr;
  // Written under the manager mutex; a load reads it without.
  std::atomic<int> mWorkerCount{0};
  // Tasks hold the manager: it waits for them before it goes.
  mutable std::mutex mTaskLock;
  std::condition_variable mTaskDone;
  u32 mTasksInFlight = 0;
};

using CTextureManagerPtr = boost::intrusive_ptr<CTextureManager>;

}  // namespace orvane::video
