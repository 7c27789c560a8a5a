// The resource-file manager: the cache, the container rules and the version
// check, loading with conversion of outdated archives, and the preparation of
// a document loaded for the first time.
#include "orvane/collada/CColladaResFileManager.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "colladaProfiler.h"
#include "nodeWalk.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaOnDemandReader.h"
#include "orvane/collada/CTrackHandler.h"
#include "orvane/collada/SCollada.h"
#include "orvane/collada/colladaConverter.h"
#include "orvane/io/CZipReader.h"
#include "orvane/os.h"
#include "orvane/scene/CNodeBindingsManager.h"
#include "tbx/core/assert.h"
#include "tbx/debugger/profiler.h"

namespace orvane::collada {
namespace {

// Holds the manager built last. A manager destroyed after a newer one has taken the slot leaves it
// as it is, because the destructor clears it only when it still points to itself.
std::atomic<CResFileManager*> sResFileManagerInstance{nullptr};

constexpr const char* kQuantizedMember = "little_endian_quantized.bdae";
constexpr const char* kNotQuantizedMember = "little_endian_not_quantized.bdae";
constexpr const char* kVersionMember = "version.nfo";
// 4 shifted left by 20 is 4,194,304 bytes; postLoad hands it to its on-demand reader as the
// read-ahead size.
constexpr u32 kPreloadWindow = 4u << 20;

// Stores the target as a signed byte distance measured from the field itself. A field at 0x1000
// with its target at 0x1040 gets 64, and with its target at 0x0FF0 it gets -16 in two's
// complement. A null target is stored as 0.
void writeReference(u8* field, const u8* target) {
  // Both lie in the arena, at most 2 GiB apart.
  const auto distance = target ? static_cast<s32>(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(field)) : 0;
  res::write32(field, static_cast<u32>(distance));
}

// The paths the calling thread is loading, outermost first: loading one of
// them again from inside its own load (a file linking itself) stops there.
// Another thread waits for the write lock (or for the conversion) instead.
thread_local std::set<std::string> tLoading;

// Marks a path as being loaded by this thread for one scope.
class CLoadingMark {
 public:
  // Keeps a reference to the set, so the set must outlive the mark. The mark is built and
  // destroyed on the thread that owns the set.
  CLoadingMark(std::set<std::string>& loading, const std::string& path) : mLoading(loading) { add(path); }
  ~CLoadingMark() {
    for (const std::string& path : mPaths) mLoading.erase(path);
  }
  void add(const std::string& path) {
    // Only paths this mark really inserted are remembered. A path already marked further out stays
    // marked when this scope ends, and adding the same path twice is harmless.
    if (mLoading.insert(path).second) mPaths.push_back(path);
  }

 private:
  std::set<std::string>& mLoading;
  std::vector<std::string> mPaths;
};

}  // namespace

// The write lock for one scope; the outermost hold can be let go around a
// converter run so other threads load other files meanwhile.
class CResFileManager::CWriteScope {
 public:
  // Scopes may nest on one thread: mWriteDepth counts the holds, and each scope gives back just
  // its own.
  explicit CWriteScope(CResFileManager& manager) : mManager(manager) { mManager.lockWrite(); }
  ~CWriteScope() {
    if (mHeld) mManager.unlockWrite();
  }
  CWriteScope(const CWriteScope&) = delete;
  CWriteScope& operator=(const CWriteScope&) = delete;

  // False when this thread holds the lock further out too: it then keeps it.
  bool suspend() {
    // At depth 2 or more, releasing this hold would still leave the thread owning the lock, so
    // nothing is released and the caller must not call resume on account of it.
    if (!mHeld || mManager.mWriteDepth != 1) return false;
    mManager.unlockWrite();
    mHeld = false;
    return true;
  }
  void resume() {
    // Does nothing when the lock was kept, so the destructor's single unlock still matches a
    // single hold.
    if (mHeld) return;
    mManager.lockWrite();
    mHeld = true;
  }

 private:
  CResFileManager& mManager;
  bool mHeld = true;
};

// The acquire load pairs with the release store in the constructor, so a thread that sees the
// pointer also sees what was written before it was stored. Null until a manager exists.
CResFileManager* CResFileManager::getInst() { return sResFileManagerInstance.load(std::memory_order_acquire); }

CResFileManager::CResFileManager(const io::IFileSystemPtr& fileSystem) : mFileSystem(fileSystem) {
  TBX_ASSERT(fileSystem);
  sResFileManagerInstance.store(this, std::memory_order_release);
}

CResFileManager::~CResFileManager() {
  // One at a time: a file going may unload the files it depends on through
  // this manager.
  for (;;) {
    // The scope is renewed for each file, so the cache is checked for emptiness afresh after
    // whatever the previous file's destruction removed.
    CWriteScope scope(*this);
    if (mFiles.empty()) break;
    // The entry leaves the map before its reference is dropped, so a nested unload works on a
    // consistent map and cannot meet the file that is going.
    CResFilePtr file = std::move(mFiles.begin()->second);
    mFiles.erase(mFiles.begin());
    file = nullptr;
  }
  CResFileManager* self = this;
  // Clears the slot only if it still names this manager; the exchange fails without effect when
  // another one replaced it.
  sResFileManagerInstance.compare_exchange_strong(self, nullptr);
}

void CResFileManager::lockWrite() {
  mLock.WriteLock(0);
  // The depth is changed only while the write lock is held, here after taking it and in
  // unlockWrite before giving it back, so it needs no atomic of its own.
  ++mWriteDepth;
}

void CResFileManager::unlockWrite() {
  --mWriteDepth;
  mLock.WriteUnlock();
}

u32 CResFileManager::getCachedCount() {
  mLock.ReadLock(0);
  const auto count = static_cast<u32>(mFiles.size());
  mLock.ReadUnlock();
  return count;
}

// Returns a copy whose pointers stay valid after the lock is released. Each one counts as a
// reference, so unload without force answers 2 for these files while the list is alive.
std::vector<CResFilePtr> CResFileManager::getFiles() {
  mLock.ReadLock(0);
  std::vector<CResFilePtr> files;
  files.reserve(mFiles.size());
  for (const auto& entry : mFiles) files.push_back(entry.second);
  mLock.ReadUnlock();
  return files;
}

// The caller must hold the lock, for reading or writing. Keys are compared exactly, so the path
// has to be in the form the cache was filled with.
CResFilePtr CResFileManager::findLocked(const std::string& path) {
  // Relocation resolves offsets into a shared file against the file's own
  // linked image, so a cache hit has no slot to take.
  auto found = mFiles.find(path);
  return found == mFiles.end() ? nullptr : found->second;
}

// Takes the read lock itself and returns a counted pointer, which keeps the file alive even if
// another thread unloads it right afterwards.
CResFilePtr CResFileManager::find(const char* absolutePath) {
  if (!absolutePath) return nullptr;
  mLock.ReadLock(0);
  CResFilePtr file = findLocked(absolutePath);
  mLock.ReadUnlock();
  return file;
}

// Looks in the cache twice: first under the read lock, so that hits stay cheap, then under the
// write lock, because another thread may have loaded the file in between. The flags matter only
// for a file loaded here; a cached one is returned without preloading anything more.
CResFilePtr CResFileManager::load(const char* name, u32 flags) {
  if (!name || !mFileSystem) return nullptr;
  const std::string path = mFileSystem->getAbsolutePath(name);
  if (CResFilePtr hit = find(path.c_str())) return hit;

  CWriteScope scope(*this);
  if (CResFilePtr hit = findLocked(path)) return hit;
  CColladaProfileScope profile("[Orvane] CResFileManager::load", "File: %s", path.c_str());
  // Tested after the second lookup, so a file that arrived while this thread waited for the lock
  // is still returned.
  if (flags & ELF_CACHED_ONLY) return nullptr;
  return loadLocked(path, flags, scope);
}

// Runs under the write lock. The path is taken by value because it is replaced by the name the
// opened file reports, and the scope is passed along so that convert can let the lock go.
CResFilePtr CResFileManager::loadLocked(std::string path, u32 flags, CWriteScope& scope) {
  if (tLoading.count(path)) {
    os::logf(ELL_ERROR, "Cannot load \"%s\": it is being loaded already (a file that links itself)", path.c_str());
    return nullptr;
  }
  CLoadingMark loading(tLoading, path);
  // Captures the path by reference, so the later calls open the name the file reported rather than
  // the one first asked for.
  const auto open = [this, &path]() -> io::IReadFilePtr {
    io::IReadFilePtr opened = mFileSystem->createAndOpenFile(path.c_str());
    if (!opened) os::logf(ELL_WARNING, "File not found: %s", path.c_str());
    return opened;
  };

  io::IReadFilePtr file = open();
  if (!file) return nullptr;
  // The file's own name becomes the cache key. Two spellings that open the same file thus share
  // one entry, which is why the mark is extended and the cache searched again below.
  if (const char* own = file->getFileName(); own && *own) path = own;
  loading.add(path);
  if (CResFilePtr hit = findLocked(path)) return hit;

  if (checkVersion(path.c_str()) == EV_OUTDATED) {
    // Our handle is dropped before the conversion, since the converter reads from and writes to
    // this same path.
    file = nullptr;
    convert(path, scope);
    // The write lock may have been free during the conversion, so another thread can have loaded
    // the file meanwhile. Its entry is used instead of making a second one.
    if (CResFilePtr hit = findLocked(path)) return hit;
    // convert reports no result, so success is judged by reading the version again.
    if (const int after = checkVersion(path.c_str()); after == EV_OUTDATED) {
      const std::string converter = getColladaConverterPath();
      TBX_ASSERT_MSG(after != EV_OUTDATED,
                     "Error: ColladaConverter failed to update the BDAE to the requested version\nProssible "
                     "reasons:\n1. There's no source.dae inside the BDAE\n2. You ran setup.exe in another "
                     "location/version of orvane than the one you are currently using\n3. The "
                     "ColladaConverter.exe is outdated\n4. The .bdae you are converting is opened with another "
                     "program\nUsed converter: %s\nPress CONTINUE for more details.\n",
                     converter.c_str());
    }
    if (!(file = open())) return nullptr;
  }

  // A null stream here means a zip archive with neither the quantized nor the other document in
  // it. Such a file gets one conversion and is then opened again.
  if (!getReadFile(file).first) {
    file = nullptr;
    convert(path, scope);
    if (CResFilePtr hit = findLocked(path)) return hit;
    if (!(file = open())) return nullptr;
    TBX_ASSERT_MSG(getReadFile(file).first,
                   "File is not compatible and conversion didn't occurs.\nPossible reason: \n* The source.dae is not "
                   "available in the archive.\n* You ran setup.exe in another location/version of orvane than the "
                   "one you are currently using.\n\t-> Rerun setup.exe.\n* If you are on the trunk, the collada "
                   "converter may be outdated.\n\t-> Recompile the collada converter.\n\nFilename: %s\n",
                   path.c_str());
  }

  CResFilePtr resFile = new CResFile(path.c_str(), file, false);
  // An invalid file is dropped before it reaches the cache, so a later load of the same path tries
  // again from the start.
  if (!resFile->isValid()) return nullptr;
  // The entry is made before postLoad runs, so a lookup of this path during the preparation finds
  // this file instead of starting another load.
  mFiles[path] = resFile;
  // Data with a non-zero base offset is returned as it stands: postLoad is skipped, and with it
  // any preloading the flags ask for.
  if (resFile->getData().baseOffset() != 0) return resFile;
  if (postLoad(resFile, flags, file) != 0) {
    unload(path.c_str(), false);
    return nullptr;
  }
  return resFile;
}

// Lets one thread at a time convert a given path, while different paths may be converted side by
// side. mConverting is touched only under mConvertMutex. That mutex is always released before
// resume, so no thread here waits for the write lock while holding it; keep that order, or two
// threads can block each other.
void CResFileManager::convert(const std::string& path, CWriteScope& scope) {
  std::unique_lock<std::mutex> converting(mConvertMutex);
  if (mConverting.count(path)) {
    // Another thread converts this file: wait for it, then look again.
    converting.unlock();
    // The wait is done without the write lock where possible, so that other files can be loaded
    // meanwhile. When a scope further out holds it too, the thread keeps it and waits all the
    // same.
    const bool suspended = scope.suspend();
    converting.lock();
    // The condition is shared by all paths, so a wake-up may concern another file; the predicate
    // checks that this path is done.
    mConvertDone.wait(converting, [this, &path] { return mConverting.count(path) == 0; });
    converting.unlock();
    if (suspended) scope.resume();
    // Nothing is converted or reported here. The caller searches the cache and checks the file
    // again.
    return;
  }
  mConverting.insert(path);
  converting.unlock();

  const bool suspended = scope.suspend();
  // Source and destination are the same path: the archive is converted in place.
  convertColladaFile(path.c_str(), path.c_str(), nullptr, false);
  converting.lock();
  // The path must be gone from the set before the waiters are notified, otherwise they would test
  // it, find it and go back to sleep.
  mConverting.erase(path);
  converting.unlock();
  mConvertDone.notify_all();
  if (suspended) scope.resume();
}

// Mounts the parent's folder for the length of one load, so that names relative to the parent can
// be found. The scope here makes the one in load the second hold, so a conversion inside it does
// not let the write lock go while the folder is mounted. Without a parent this is a plain load.
CResFilePtr CResFileManager::loadRelativeTo(const CResFilePtr& parent, const char* name, u32 flags) {
  if (!name || !mFileSystem) return nullptr;
  CWriteScope scope(*this);
  std::string folder = parent ? mFileSystem->getFileDir(parent->getName()) : std::string();
  bool mounted = false;
  if (!folder.empty()) {
    // Either kind of slash counts as a separator: "data/models" becomes "data/models/", and
    // "data\models\" is left alone.
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    mounted = mFileSystem->addFolderFileArchive(folder.c_str(), true, true);
  }
  CResFilePtr file = load(name, flags);
  // Removed only if the mount above succeeded.
  if (mounted) mFileSystem->removeFileArchive(folder.c_str());
  return file;
}

// Answers 3 when the path is null or not cached, 2 when the file is in use and stays, 1 when it
// was forced out while in use, and 0 when the cache held the last reference.
int CResFileManager::unload(const char* absolutePath, bool force) {
  if (!absolutePath) return 3;
  CWriteScope scope(*this);
  auto found = mFiles.find(absolutePath);
  if (found == mFiles.end()) return 3;
  const s32 count = found->second->getReferenceCount();
  // A count of 1 is the cache's own reference. With one more holder it is 2: the call answers 2
  // without force and 1 with it. A forced file lives on for its holders, but a later load of the
  // path builds a new one.
  if (count > 1 && !force) return 2;
  // Taken out first: the file going may unload its dependencies, which
  // changes the cache.
  CResFilePtr file = std::move(found->second);
  mFiles.erase(found);
  file = nullptr;
  return count > 1 ? 1 : 0;
}

int CResFileManager::unloadAll() {
  CWriteScope scope(*this);
  // The paths are copied because unload erases entries, possibly several at a time, which would
  // invalidate an iterator over the map.
  std::vector<std::string> paths;
  paths.reserve(mFiles.size());
  for (const auto& entry : mFiles) paths.push_back(entry.first);
  int unloaded = 0;
  // Files unloaded as another file's dependencies are gone when their turn
  // comes.
  for (const std::string& path : paths)
    if (mFiles.count(path) && unload(path.c_str(), false) == 0) ++unloaded;
  // Counts direct unloads only. Files that left as dependencies of others are not included, and
  // files still in use stay cached.
  return unloaded;
}

// Finds the stream that holds the document, together with its position in the archive. Plain files
// come back unchanged at position 0; an archive without a known member gives a null stream, which
// loadLocked takes as a reason to convert.
std::pair<io::IReadFilePtr, u32> CResFileManager::getReadFile(const io::IReadFilePtr& file) {
  if (!file) return {nullptr, 0};
  if (!mArchiveMode) return {file, 0};
  if (!io::CZipReader::isZipFile(file.get())) {
    // With automatic disabling on, one plain file turns archive mode off for the whole manager:
    // later calls return before the zip test, and archives too are handed back unopened.
    if (mAutoDisableArchiveMode) mArchiveMode = false;
    return {file, 0};
  }
  file->seek(0);
  io::CZipReader archive(file, false, false);
  u32 position = 0;
  // The preferred variant is tried first and the other one is the fallback, so an archive with
  // just one of them still loads whatever the preference is.
  io::IReadFilePtr inner = archive.openFile(mPreferQuantized ? kQuantizedMember : kNotQuantizedMember, &position);
  if (!inner) inner = archive.openFile(mPreferQuantized ? kNotQuantizedMember : kQuantizedMember, &position);
  return {inner, inner ? position : 0};
}

int CResFileManager::checkVersion(const char* path) {
  if (!path || !mFileSystem) return EV_NOT_ARCHIVE;
  return checkVersion(mFileSystem->createAndOpenFile(path));
}

// Classifies a file without caching it. Only an archive whose version member differs gives
// EV_OUTDATED, the one result that makes loadLocked convert; a plain file gives EV_NOT_ARCHIVE.
int CResFileManager::checkVersion(const io::IReadFilePtr& file) {
  if (!file || !io::CZipReader::isZipFile(file.get())) return EV_NOT_ARCHIVE;
  file->seek(0);
  io::CZipReader archive(file, false, false);
  if (io::IReadFilePtr version = archive.openFile(kVersionMember)) {
    // Only the bytes read count, up to a zero: "0,0,0,911" with nothing or a
    // zero after it is current, a line break after it is not.
    char bytes[10];
    // The version has 9 characters and the buffer 10, so the tenth byte shows whether something
    // follows. A failed or empty read gives an empty string, which counts as outdated.
    const s32 got = version->read(bytes, sizeof(bytes));
    const size_t length = got > 0 ? strnlen(bytes, static_cast<size_t>(got)) : 0;
    return std::string(bytes, length) == COLLADA_BINARY_VERSION ? EV_CURRENT : EV_OUTDATED;
  }
  // An archive without a version member is judged by the document itself, through a temporary file
  // object that never enters the cache.
  CResFilePtr resFile = new CResFile("", file, false);
  return checkVersion(resFile);
}

int CResFileManager::checkVersion(const CResFilePtr& resFile) {
  if (!resFile || !resFile->isValid()) return EV_UNREADABLE;
  // This second reference, added to the caller's one, makes the count of 2 the assertion demands.
  // It also outlives the database below, whose block ends first.
  const CResFilePtr own = resFile;
  TBX_ASSERT_MSG(resFile->getReferenceCount() == 2,
                 "[Orvane] - CResFileManager::checkVersion\nCResFilePtr::getReferenceCount() must be at least of "
                 "two to avoid some TBX_ASSERT while calling CColladaDatabase destructor");
  int result;
  {
    CColladaDatabase database(resFile, nullptr);
    // A non-zero mark means postLoad has already prepared this image, so it counts as current
    // without comparing the version text.
    if (res::read32(reinterpret_cast<const u8*>(database.getCollada()) + SCollada::kPrepared) != 0) {
      result = EV_CURRENT;
    } else {
      const char* version = database.getVersion();
      // A mismatch found in the document is EV_OTHER_VERSION rather than EV_OUTDATED, so
      // loadLocked does not start a conversion for it.
      result = version && std::strcmp(version, COLLADA_BINARY_VERSION) == 0 ? EV_CURRENT : EV_OTHER_VERSION;
    }
  }
  return result;
}

// Prepares a fresh image in place, turning indices, names and urls into references. It must run
// once per image: the effect fields, for instance, hold an index before it and a distance after
// it, and a second run would take the distance for an index. The kPrepared mark guards against
// that.
int CResFileManager::postLoad(const CResFilePtr& resFile, u32 flags, const io::IReadFilePtr& file) {
  if (!resFile || !resFile->isValid()) return 0;
  auto* root = reinterpret_cast<u8*>(resFile->getRoot());
  if (res::read32(root + SCollada::kPrepared) != 0) return 0;
  CColladaDatabase database(resFile, nullptr);

  const char* version = database.getVersion();
  TBX_ASSERT_MSG(version && std::strcmp(version, COLLADA_BINARY_VERSION) == 0,
                 "Error: Collada binary version check failed\nExpected version: 0,0,0,911\n\nFile: %s\nVersion: %s\n",
                 resFile->getName(), version ? version : "");

  CResFile* owner = resFile.get();
  // A plain pointer that adds no reference, so it is good only as long as the file object lives.
  // It is copied bytewise, which asks no alignment of the field.
  std::memcpy(root + SCollada::kResFile, &owner, sizeof(owner));

  // Handlers of the channels. Each channel is checked once here, so that
  // sampling reads its keys without checks: one that fails gets no handler.
  {
    const res::view view = resFile->getView();
    const res::array channels = view.arrayOf(root + SLibraryAnimations::kChannels, SAnimationChannel::kSize);
    for (u32 i = 0; i < channels.count; ++i) {
      auto* channel = const_cast<u8*>(channels.at(i, SAnimationChannel::kSize));
      // The order matters: the records are checked before a handler is chosen from them, and the
      // keys are checked last because that needs the handler.
      const char* fault = checkChannelRecords(view, channel);
      CTrackHandler* handler = fault ? nullptr : getTrackHandler(channel);
      // No handler and no fault yet means the layout is one that is not animated. If
      // unanimatedLayout gives a reason it is logged below; otherwise the channel just stays
      // without a handler.
      if (!fault && !handler) fault = unanimatedLayout(channel);
      if (handler) fault = checkChannelKeys(view, channel, *handler);
      if (fault) {
        handler = nullptr;
        const u8* target = view.reference(channel + SAnimationChannel::kTarget, SChannelTarget::kSize);
        const char* name = target ? view.text(target + SChannelTarget::kName) : nullptr;
        os::logf(ELL_WARNING, "Animation channel of \"%s\" on \"%s\" is not animated: %s", resFile->getName(),
                 name ? name : "", fault);
      }
      // Written for failed channels as well, so the field holds either a checked handler or null,
      // whatever was stored in it before.
      std::memcpy(channel + SAnimationChannel::kHandler, &handler, sizeof(handler));
    }
  }

  // Another document named by a record: its database, found by the name or
  // by the name in this file's folder; recorded as a dependency.
  const auto openOther = [this, &resFile](const char* name, CColladaDatabase& other) -> bool {
    // The name is tried as given first. For "b.bdae" named by a file in "data/a", the second try
    // is "data/a/b.bdae".
    other = CColladaDatabase(name, nullptr);
    if (!other.getResFile()) {
      const std::string joined = mFileSystem->getFileDir(resFile->getName()) + "/" + name;
      other = CColladaDatabase(joined.c_str(), nullptr);
    }
    if (!other.getResFile()) {
      os::logf(ELL_ERROR, "File : [%s] not found", name);
      return false;
    }
    // A refused dependency means the documents refer to each other. False makes the caller leave
    // its reference empty, although the other database was opened.
    if (!resFile->addDependency(other)) {
      os::logf(ELL_ERROR, "File : [%s] refers back to [%s]", name, resFile->getName());
      return false;
    }
    return true;
  };

  // Materials to their effects.
  {
    const res::array materials = resFile->getView().arrayOf(root + SCollada::kMaterials, SMaterial::kSize);
    const res::array effects = resFile->getView().arrayOf(root + SCollada::kEffects, SEffect::kSize);
    for (u32 i = 0; i < materials.count; ++i) {
      auto* material = const_cast<u8*>(materials.at(i, SMaterial::kSize));
      u8* field = material + SMaterial::kEffect;
      // Read before writeReference overwrites the same field. With 5 effects, index 2 selects the
      // third one, -1 looks in the other document named by the material, and 7 or -3 ends as a
      // null reference.
      const s32 index = res::readS32(field);
      const u8* effect = nullptr;
      if (index >= 0 && static_cast<u32>(index) < effects.count) {
        effect = effects.at(static_cast<u32>(index), SEffect::kSize);
      } else if (index == -1) {
        const char* otherFile = resFile->getView().text(material + SMaterial::kEffectFile);
        CColladaDatabase other(CResFilePtr(), nullptr);
        if (otherFile && *otherFile && openOther(otherFile, other))
          effect = other.findEffect(idOfUrl(resFile->getView().text(material + SMaterial::kEffectUrl)));
      }
      writeReference(field, effect);
    }
  }

  // Particle systems to the nodes they follow.
  {
    const res::view view = resFile->getView();
    const res::array systems = view.arrayOf(root + SCollada::kParticleSystems, SParticleSystem::kSize);
    for (u32 i = 0; i < systems.count; ++i) {
      const u8* system = systems.at(i, SParticleSystem::kSize);
      // Systems of other kinds are left untouched.
      if (system[SParticleSystem::kKind] != 1) continue;
      auto* record = const_cast<u8*>(view.reference(system + SParticleSystem::kNodeRecord, 8));
      const char* nodeId = record ? idOfUrl(view.text(record)) : nullptr;
      const u8* node = nodeId ? database.findNode(nodeId) : nullptr;
      // An unknown node gives an empty array here, so no instance is found and the record keeps
      // its content.
      const res::array instances = node ? view.arrayOf(node + SNode::kInstances, SInstance::kSize) : res::array{};
      const u8* instance = instances.count ? view.reference(instances.first + SInstance::kRecord, 16) : nullptr;
      if (instance) res::write32(record, res::read32(instance + SInstance::kUrl));
    }
  }

  // LOD groups to the selectors of other documents.
  walkSceneRecords(
      resFile->getView(), root, nodeBudget(resFile->getData().imageSize()), [](const u8*) {},
      [&](const u8* record) {
        const res::view view = resFile->getView();
        auto* group = const_cast<u8*>(record);
        const char* otherFile = view.text(group + SInstanceLODGroup::kFile);
        // A group that names no other document keeps the selector it was stored with.
        if (!otherFile || !*otherFile) return;
        CColladaDatabase other(CResFilePtr(), nullptr);
        // Stays null when the document cannot be opened or refers back to this one. The null is
        // written too, so the field then holds 0.
        const u8* controller = nullptr;
        if (openOther(otherFile, other))
          controller = other.findController(idOfUrl(view.text(group + SInstanceLODGroup::kUrl)));
        writeReference(group + SInstanceLODGroup::kSelector, controller);
      });

  // Node bindings.
  {
    const res::view view = resFile->getView();
    const res::array bindings = view.arrayOf(root + SCollada::kNodeBindings, SNodeBinding::kSize);
    for (u32 i = 0; i < bindings.count; ++i) {
      const u8* binding = bindings.at(i, SNodeBinding::kSize);
      const char* nodeId = idOfUrl(view.text(binding + SNodeBinding::kNodeId));
      const res::array anchors = view.arrayOf(binding + SNodeBinding::kAnchors, SNodeBindingAnchor::kSize);
      for (u32 a = 0; a < anchors.count; ++a) {
        const u8* anchor = anchors.at(a, SNodeBindingAnchor::kSize);
        const char* anchorId = idOfUrl(view.text(anchor + SNodeBindingAnchor::kId));
        if (!nodeId || !anchorId) continue;
        // The call goes through the class, not through this file: the bindings of the documents
        // prepared here are handed to one common place.
        scene::CNodeBindingsManager::addBinding(nodeId, anchorId, res::readF32(anchor + SNodeBindingAnchor::kWeight),
                                                res::read32(anchor + SNodeBindingAnchor::kFlag) != 0);
      }
    }
  }

  // Preloading.
  const res::view own = resFile->getView();
  const u8* clipTable = own.reference(root + SLibraryAnimations::kClipTable, 8);
  const res::array clips = clipTable ? own.arrayOf(clipTable, SAnimationClip::kSize) : res::array{};
  const bool hasChannels = own.arrayOf(root + SLibraryAnimations::kChannels, SAnimationChannel::kSize).count > 0;
  // Decides where clip data comes from. Dynamic data is read through the on-demand reader, and
  // only if ELF_ANIMATIONS asks for it; otherwise it is already in the image and is attached near
  // the end, whatever the flags say.
  const bool dynamic = (res::read32(root + SLibraryAnimations::kFlags) & SLibraryAnimations::EF_DYNAMIC) != 0;
  if (flags & (ELF_ANIMATIONS | ELF_MESHES | ELF_SKINS | ELF_MORPHS)) {
    CColladaOnDemandReader reader(resFile, file);
    // The chunks lie in the dynamic area in about the order they are met.
    reader.setReadAhead(kPreloadWindow);
    // Gives null when the image does not hold the whole on-demand record, so callers test it
    // before loading.
    const auto record = [&own](const u8* field) -> u8* {
      return const_cast<u8*>(own.reference(field, res::ondemand::kRecordSize));
    };
    if ((flags & ELF_ANIMATIONS) && dynamic && hasChannels)
      for (u32 i = 0; i < clips.count; ++i)
        res::load(const_cast<u8*>(clips.at(i, SAnimationClip::kSize)) + SAnimationClip::kData, reader, 1,
                  res::onDemandTraits<SAnimationData>::type);
    if (flags & ELF_MESHES) {
      const res::array geometries = own.arrayOf(root + SCollada::kGeometries, SGeometry::kSize);
      for (u32 i = 0; i < geometries.count; ++i) {
        const u8* geometry = geometries.at(i, SGeometry::kSize);
        if (res::read32(geometry + SGeometry::kNonMesh) != 0) continue;
        // Loading goes in two steps: the mesh chunk first, then the vertex and index data, whose
        // records lie inside that chunk and cannot be reached before it is in memory.
        u8* meshRecord = record(geometry + SGeometry::kMesh);
        if (meshRecord) res::load(meshRecord, reader, 0, res::onDemandTraits<SMesh>::type);
        const res::span mesh = res::dataSpan(meshRecord);
        TBX_ASSERT_MSG(mesh.begin, "something is corrupt (be it code logic or data) when preloading mesh \"%s\"",
                       own.text(geometry + SGeometry::kId) ? own.text(geometry + SGeometry::kId) : "");
        if (!mesh.begin) continue;
        // The offsets in the chunk are checked against the chunk's own bytes, not against the file
        // image.
        const res::view chunk(&mesh, 1);
        auto* meshBytes = const_cast<u8*>(mesh.begin);
        if (chunk.holds(meshBytes + SMesh::kVertexData, res::ondemand::kRecordSize))
          res::load(meshBytes + SMesh::kVertexData, reader, 1, res::onDemandTraits<SRawData>::type);
        const res::array groups = chunk.arrayOf(meshBytes + SMesh::kGroups, SPrimitiveGroup::kSize);
        for (u32 g = 0; g < groups.count; ++g)
          res::load(const_cast<u8*>(groups.at(g, SPrimitiveGroup::kSize)) + SPrimitiveGroup::kIndexData, reader, 1,
                    res::onDemandTraits<SRawData>::type);
      }
    }
    if (flags & (ELF_SKINS | ELF_MORPHS)) {
      const res::array controllers = own.arrayOf(root + SCollada::kControllers, SController::kSize);
      for (u32 i = 0; i < controllers.count; ++i) {
        const u8* controller = controllers.at(i, SController::kSize);
        const s32 type = res::readS32(controller + SController::kType);
        u8* dataRecord = record(controller + SController::kData);
        if (type == SController::ESkin && (flags & ELF_SKINS)) {
          if (dataRecord) res::load(dataRecord, reader, 0, res::onDemandTraits<SSkin>::type);
          const res::span skin = res::dataSpan(dataRecord);
          TBX_ASSERT_MSG(skin.begin,
                         "something is corrupt (be it code logic or data) when preloading skin controller \"%s\"",
                         own.text(controller + SController::kId) ? own.text(controller + SController::kId) : "");
          // Both records read below lie inside the skin header, so a chunk shorter than that
          // header is skipped.
          if (skin.size() < SSkin::kSize) continue;
          auto* skinBytes = const_cast<u8*>(skin.begin);
          res::load(skinBytes + SSkin::kSkinningData, reader, 1, res::onDemandTraits<SRawData>::type);
          res::load(skinBytes + SSkin::kSecondBlock, reader, 1, res::onDemandTraits<SRawData>::type);
        } else if (type == SController::EMorph && (flags & ELF_MORPHS) && dataRecord) {
          res::load(dataRecord, reader, 0, res::onDemandTraits<SMorph>::type);
        }
      }
    }
  }

  // Animation data the converter left in the image.
  if (!dynamic && hasChannels)
    for (u32 i = 0; i < clips.count; ++i)
      res::attachEmbedded(const_cast<u8*>(clips.at(i, SAnimationClip::kSize)) + SAnimationClip::kData, own);

  // Set last, once the references are written. From here on postLoad returns at once for this
  // image and checkVersion reports it as current.
  res::write32(root + SCollada::kPrepared, 1);
  return 0;
}

}  // namespace orvane::collada
