// The texture cache: id table, naming, registration and removal, default
// textures, loading from files (at once, deferred, or by a task on the
// engine's worker) and reloading when a watched file changes.
#include "orvane/video/CTextureManager.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <new>
#include <utility>

#include "orvane/io/CLimitReadFile.h"
#include "orvane/io/CTbxReadFile.h"
#include "orvane/io/CZipReader.h"
#include "orvane/os.h"
#include "orvane/video/CSubTexture.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/task/task.h"
#include "tbx/task/taskManager.h"
#include "imageLevelReader.h"
#include "textureDriverAccess.h"
#include "texturePixelConversion.h"
#include "texturePixelFormat.h"

namespace orvane::core {

// Registers textures under an id and a name and fills them from files, archives or decoded images.
// A request by path asks the table first, then goes through loader choice, header and texture
// creation to a deferred read, an immediate read, or a small substitute followed by a loading
// task. mMutex covers table changes and watch bookkeeping across whole operations, while mTaskLock
// guards the count of tasks in flight, which the destructor waits out. When a watched file
// changes, its data is loaded again into the texture object already registered, so holders keep
// their pointers.
CIdTable::~CIdTable() {
  for (video::STextureEntry* entry : mById) delete entry;
}

// Gives the texture the lowest free id. A name already present or a used-up id range answers
// INVALID_ID and leaves the table as it was.
u16 CIdTable::insert(const char* key, const video::ITexturePtr& texture) {
  tbx::LockScope scope(mLock);
  // The last id stays free: it is the "not registered" mark.
  if (mNextFreeId >= video::ITexture::INVALID_ID) return video::ITexture::INVALID_ID;
  // The name is hashed once: the slot it takes is the one the entry fills.
  const auto [slot, added] = mByName.try_emplace(key, nullptr);
  if (!added) return video::ITexture::INVALID_ID;
  std::unique_ptr<video::STextureEntry> entry;
  try {
    entry = std::make_unique<video::STextureEntry>();
    entry->Key = slot->first;
    // mNextFreeId is at most the array's size. When equal there is no gap and the array grows by
    // one; when smaller, the entry fills a slot freed earlier.
    if (mNextFreeId == mById.size()) mById.push_back(nullptr);
  } catch (...) {
    // No name is left without its entry.
    mByName.erase(slot);
    throw;
  }
  // The allocations are behind at this point, so the entry can be tied into both maps and its
  // ownership given up without a half-made registration.
  entry->Texture = texture;
  entry->Id = mNextFreeId;
  mById[mNextFreeId] = entry.get();
  slot->second = entry.release();
  // Kept before the mark moves on to the next gap: with ids 0, 1 and 3 in use, the new entry takes
  // 2 and the scan stops at 4.
  const u16 id = mNextFreeId;
  while (mNextFreeId < mById.size() && mById[mNextFreeId]) ++mNextFreeId;
  return id;
}

// The reference is copied while the lock is held, so the texture stays alive for the caller even
// if another thread removes the entry right after.
video::ITexturePtr CIdTable::get(u16 id) const {
  tbx::LockScope scope(mLock);
  return id < mById.size() && mById[id] ? mById[id]->Texture : nullptr;
}

video::ITexturePtr CIdTable::get(const char* key) const {
  tbx::LockScope scope(mLock);
  const auto it = mByName.find(std::string_view(key));
  return it == mByName.end() ? nullptr : it->second->Texture;
}

u16 CIdTable::getId(const char* key) const {
  tbx::LockScope scope(mLock);
  const auto it = mByName.find(std::string_view(key));
  return it == mByName.end() ? video::ITexture::INVALID_ID : it->second->Id;
}

bool CIdTable::contains(const char* key) const {
  tbx::LockScope scope(mLock);
  return mByName.find(std::string_view(key)) != mByName.end();
}

// Takes an entry out of both maps and hands it to the caller. Unless forced, it does so just when
// the texture's reference count equals the number the caller accounts for. The entry is destroyed
// by the caller, after this lock is released, so a texture's destructor does not run under it.
std::unique_ptr<video::STextureEntry> CIdTable::remove(u16 id, s32 references, bool force) {
  tbx::LockScope scope(mLock);
  if (id >= mById.size() || !mById[id]) return nullptr;
  video::STextureEntry* entry = mById[id];
  if (!force && (!entry->Texture || entry->Texture->getReferenceCount() != references)) return nullptr;
  mByName.erase(entry->Key);
  mById[id] = nullptr;
  // The lowest free id must stay the lowest: if 5 was next and 2 is freed, 2 is handed out next.
  // Trimming the empty tail afterwards cannot go below this mark, since the slots under it are in
  // use.
  mNextFreeId = std::min(mNextFreeId, id);
  while (!mById.empty() && !mById.back()) mById.pop_back();
  return std::unique_ptr<video::STextureEntry>(entry);
}

// A snapshot with its own references: callers can remove entries while they walk it, as removeAll
// does, and each texture lives at least until the snapshot goes.
std::vector<video::ITexturePtr> CIdTable::getAll() const {
  tbx::LockScope scope(mLock);
  std::vector<video::ITexturePtr> textures;
  for (video::STextureEntry* entry : mById)
    if (entry) textures.push_back(entry->Texture);
  return textures;
}

u32 CIdTable::size() const {
  tbx::LockScope scope(mLock);
  return static_cast<u32>(mByName.size());
}

}  // namespace orvane::core

namespace orvane::video {

namespace {

constexpr u64 kTexturePoolCapacity = 268435456;  // 256 MiB
constexpr size_t kUniqueNameBuffer = 1016;

STextureDesc defaultFileDescription() {
  STextureDesc desc;
  desc.Type = ETT_2D;
  desc.PixelFormat = pixel_format::EPF_A8R8G8B8;
  return desc;
}

// Textures marked for notification that left a pool of the manager: their
// data go.
void onTextureEvicted(ITexture* texture, bool background, void* context) {
  static_cast<CTextureManager*>(context)->unloadTexture(texture, background);
}

// Makes sure a texture has a client buffer before a loader locks it, so that
// the lock does not ask the manager to load the same data again.
// cleared: the new storage starts as zero texels; without, the caller
// writes every byte of it (or clears it when it could not).
bool ensureClientData(ITexture* texture, bool cleared = true) {
  // Existing data is kept as it is, whatever cleared says; the choice matters just for storage
  // allocated here.
  if (texture->getClientData()) return true;
  u8* data = cleared ? new (std::nothrow) u8[texture->getDataSize()]() : new (std::nothrow) u8[texture->getDataSize()];
  if (!data) return false;
  texture->setClientData(data, true, (texture->getFlags() & ETF_CLIENT_LEVEL0_ONLY) != 0);
  return true;
}

// Whether loading the file's level writes every byte of the texture's
// client data: one 2D level of the file's own size, uncompressed, its rows
// without padding. The level is converted (or copied) row by row whole.
bool loadFillsClientData(const STextureDesc& file, const ITexture* texture) {
  if (texture->getType() != ETT_2D || texture->getMipmapCount() != 1) return false;
  const u32 format = texture->getPixelFormat();
  const u32 width = u32(texture->getWidth());
  const u32 height = u32(texture->getHeight());
  // A size that differs from the file's, as after dropped top levels, means the load does not map
  // one to one onto the storage, so it has to start cleared.
  if (pixel_format::isCompressed(format) || file.Width != width || file.Height != height) return false;
  // Rows must touch: 100 texels of 4 bytes need a pitch of 400. A pitch of 512 would leave 112
  // bytes per row that no load writes, and they would show whatever the allocation held.
  const u32 pitch = texture->getPitch(0);
  return pitch == pixel_format::computePitch(format, width) && u64(pitch) * height == texture->getDataSize();
}

}  // namespace

CTextureManager::CTextureManager(IVideoDriver* driver, io::IFileSystemPtr fileSystem)
    : mDriver(driver), mFileSystem(std::move(fileSystem)) {
  if (!mFileSystem) mFileSystem = textureDriverGetFileSystem(driver);
  // findLoader asks the loaders in this order and takes the first that accepts the content, so the
  // order decides when two of them accept the same file.
  mLoaders = {createImageLoaderPVR(), createImageLoaderDDS(), createImageLoaderKTX(), createImageLoaderBMP(),
              createImageLoaderJPG(), createImageLoaderTGA(), createImageLoaderPNG()};
  mWriters = {createImageWriterJPG(), createImageWriterTGA(), createImageWriterPNG(), createImageWriterDDS(),
              createImageWriterPVR()};
  mWatcher = std::make_unique<tbx::DirectoryWatcher>();
  mListener = std::make_unique<CWatchListener>(mWatcher.get(), this);
  ITexturePolicyPtr policy = new CDefaultTexturePolicy(createMemoryPool(kTexturePoolCapacity));
  mPolicySelector = new CDefaultTexturePolicySelector(policy);
}

// The pool gets this manager as its callback context, and eviction ends in unloadTexture. The
// manager must therefore outlive evictions from the pools it makes.
CTextureMemoryPool* CTextureManager::createMemoryPool(u64 capacity) {
  return new CTextureMemoryPool(capacity, &onTextureEvicted, this);
}

CTextureManager::~CTextureManager() {
  // Queued loading tasks use the manager: they finish first.
  {
    std::unique_lock<std::mutex> lock(mTaskLock);
    mTaskDone.wait(lock, [&] { return mTasksInFlight == 0; });
  }
  // Releasing the entries also gives back their file watches, which needs the listener and the
  // watcher, so both are dropped after it. The listener goes first because it was built with a
  // pointer to the watcher.
  removeAll();
  mListener.reset();
  mWatcher.reset();
  mPolicySelector = nullptr;
  mLoaders.clear();
  mWriters.clear();
  mFileSystem = nullptr;
}

// Without a queue or with a worker count of zero, loading runs on the calling thread. The count is
// also read without this lock when data is loaded.
void CTextureManager::setTaskQueue(tbx::TaskManager* queue, int workerCount) {
  tbx::LockScope scope(mMutex);
  mTaskQueue = queue;
  mWorkerCount = workerCount;
}

ITexturePtr CTextureManager::createTexture(const char* name, const STextureDesc& desc) {
  return textureDriverCreateTexture(mDriver, name, desc);
}

bool CTextureManager::reinitializeTexture(ITexture* texture, const STextureDesc& desc) {
  return textureDriverReinitializeTexture(mDriver, texture, desc);
}

// Look-ups

u16 CTextureManager::getTextureId(const char* name) const {
  if (!name) return ITexture::INVALID_ID;
  tbx::LockScope scope(mMutex);
  return mTable.getId(name);
}

ITexturePtr CTextureManager::getTexture(u16 id) const {
  tbx::LockScope scope(mMutex);
  return mTable.get(id);
}

ITexturePtr CTextureManager::getTexture(const char* name) const {
  if (!name) return nullptr;
  tbx::LockScope scope(mMutex);
  return mTable.get(name);
}

std::string CTextureManager::getTextureFileName(u16 id) const {
  tbx::LockScope scope(mMutex);
  std::string path;
  // withEntry is not const, hence the cast; the callback just copies the path out. An id without
  // an entry leaves the path empty.
  const bool found =
      const_cast<core::CIdTable&>(mTable).withEntry(id, [&](STextureEntry& entry) { path = entry.SourcePath; });
  TBX_ASSERT_MSG(found, "texture id %u has no entry", id);
  return path;
}

// Derives the registered name of a texture from its path. The file-name option wins over the
// resolved-path option when both are set, and a file that cannot be opened is named by the path as
// given.
std::string CTextureManager::getNameFromPath(const char* path) const {
  if (getOption(ETMO_NAME_FILE_NAME) && mFileSystem) {
    if (io::IReadFilePtr file = mFileSystem->createAndOpenFile(path)) return file->getFileName();
    return path;
  }
  if (getOption(ETMO_NAME_RESOLVED_PATH) && mFileSystem) return mFileSystem->getAbsolutePath(path);
  return path;
}

// Returns the registered texture of that name or loads the file under it. A given name beats the
// path as key, so a name already registered is returned without looking at the path. With a name
// and no path this is a plain look-up that logs an error when nothing is found.
ITexturePtr CTextureManager::getTexture(const char* path, const char* name) {
  if ((!path || !*path) && (!name || !*name)) return nullptr;
  // Without an option that names textures otherwise, the path is the name as
  // it is given.
  const bool named = name && *name;
  std::string derived;
  const char* key = named ? name : path;
  if (!named && mFileSystem && (getOption(ETMO_NAME_FILE_NAME) || getOption(ETMO_NAME_RESOLVED_PATH))) {
    // derived owns the characters key points to, so it has to live until the load below is done.
    derived = getNameFromPath(path);
    key = derived.c_str();
  }
  // Held from the look-up on, so that two requests for one file make one
  // texture.
  tbx::LockScope scope(mMutex);
  if (ITexturePtr texture = mTable.get(key)) return texture;
  io::IReadFilePtr file = mFileSystem && path && *path ? mFileSystem->createAndOpenFile(path) : nullptr;
  if (!file) {
    os::logWithHint("Could not find texture file", path ? path : "", ELL_ERROR);
    return nullptr;
  }
  return loadTextureLocked(file.get(), key, nullptr, nullptr);
}

// Adding and removing

std::string CTextureManager::makeUniqueName(const char* name) const {
  std::string buffer(name ? name : "");
  // Leaves room for at least one generated letter: a name of 1015 or more characters is cut to
  // 1014, and the cut name is used as it is if nobody has it.
  if (buffer.size() >= kUniqueNameBuffer - 1) buffer.resize(kUniqueNameBuffer - 2);
  if (!mTable.contains(buffer.c_str())) return buffer;
  const size_t base = buffer.size();
  // Letters are tried from A upwards: with "tex" and "texA" taken, the answer is "texB". When
  // "texZ" is taken too, the generated part grows and the search goes on at "texAA".
  buffer.push_back('A');
  size_t position = base;
  while (mTable.contains(buffer.c_str())) {
    if (buffer[position] != 'Z') {
      ++buffer[position];
      continue;
    }
    // The length limit ends the search with an empty string, which chooseNewName takes as failure.
    // For a name cut to 1014 characters this comes after the 26 single letters.
    if (position + 1 >= kUniqueNameBuffer - 1) return std::string();
    buffer.push_back('A');
    // Carry: trailing Zs of the generated part roll over to A, the first
    // letter before them goes up by one.
    for (size_t i = position + 1; i-- > base;) {
      if (buffer[i] == 'Z') {
        buffer[i] = 'A';
        continue;
      }
      ++buffer[i];
      break;
    }
    ++position;
  }
  return buffer;
}

// Decides between an existing texture and a new name. Null means that the caller should create a
// texture called unique; otherwise the returned texture is the answer. The caller holds mMutex, so
// the name found free here is still free when it is registered.
ITexturePtr CTextureManager::chooseNewName(const char* name, bool returnExisting, std::string& unique) const {
  unique = name;
  ITexturePtr existing = mTable.get(name);
  if (!existing) return nullptr;
  if (returnExisting) {
    os::logf(ELL_INFORMATION, "adding texture %s: name exists already", name);
    return existing;
  }
  unique = makeUniqueName(name);
  if (unique.empty()) {
    os::logf(ELL_ERROR, "adding texture %s: Could not generate a unique name", name);
    // When no free name is left, the existing texture is returned even though the caller did not
    // ask for it, so a caller that must tell the two apart has to look at isNew.
    return existing;
  }
  return nullptr;
}

// Creates and registers an empty texture under mMutex, from the choice of the name to its
// registration. isNew is cleared first and set just on full success, so it is false both on
// failure and when an existing texture is returned.
ITexturePtr CTextureManager::addTexture(const char* name, const STextureDesc& desc, bool returnExisting,
                                        bool* isNew) {
  if (isNew) *isNew = false;
  if (!name) return nullptr;
  tbx::LockScope scope(mMutex);
  std::string unique;
  if (ITexturePtr existing = chooseNewName(name, returnExisting, unique)) return existing;
  ITexturePtr texture = createTexture(unique.c_str(), desc);
  if (!texture) return nullptr;
  if (registerTexture(texture, nullptr, nullptr) == ITexture::INVALID_ID) return nullptr;
  // The list holds plain pointers without references. removeTexture and removeAll take them out
  // again, and a new way of removing textures must do so too.
  if (desc.Listed) mListedTextures.push_back(texture.get());
  if (isNew) *isNew = true;
  return texture;
}

ITexturePtr CTextureManager::addTexture(u32 width, u32 height, const char* name, u32 pixelFormat,
                                        bool returnExisting, bool* isNew) {
  STextureDesc desc;
  desc.Type = ETT_2D;
  desc.PixelFormat = pixelFormat;
  desc.Width = width;
  desc.Height = height;
  desc.Depth = 1;
  // The system option wins over the dynamic one when both are set, and static is used when neither
  // is.
  desc.Usage = getOption(ETMO_USAGE_SYSTEM)    ? ETU_SYSTEM
               : getOption(ETMO_USAGE_DYNAMIC) ? ETU_DYNAMIC
                                               : ETU_STATIC;
  desc.HasMipmaps = textureDriverHasOption(mDriver, 0x1);
  return addTexture(name, desc, returnExisting, isNew);
}

ITexturePtr CTextureManager::addTexture(const char* name, const CImagePtr& image, u32 layoutOverride,
                                        bool returnExisting, bool* isNew) {
  if (isNew) *isNew = false;
  if (!name || !image) return nullptr;
  tbx::LockScope scope(mMutex);
  std::string unique;
  if (ITexturePtr existing = chooseNewName(name, returnExisting, unique)) return existing;
  ITexturePtr texture = createTextureFromImage(unique.c_str(), image, layoutOverride, nullptr);
  // The texture is filled before it is registered, so no look-up by name can find it without its
  // texels.
  if (!texture || registerTexture(texture, nullptr, nullptr) == ITexture::INVALID_ID) return nullptr;
  if (isNew) *isNew = true;
  return texture;
}

ITexturePtr CTextureManager::createVirtualTexture(const char* name, const ITexturePtr& base, s32 x, s32 y, s32 width,
                                                  s32 height, bool lookUp) {
  if (!name || !base) return nullptr;
  // The far edge is tested by subtracting, since x + width could overflow. For a base 256 wide and
  // a region 64 wide, x may be at most 192. The tests for sizes below 1 come first and keep the
  // subtraction in range.
  if (x < 0 || y < 0 || width < 1 || height < 1 || x > base->getWidth() - width || y > base->getHeight() - height) {
    os::logf(ELL_ERROR, "adding texture %s: region %dx%d at (%d, %d) outside of %s", name, width, height, x, y,
             base->getName().c_str());
    return nullptr;
  }
  tbx::LockScope scope(mMutex);
  std::string unique;
  if (ITexturePtr existing = chooseNewName(name, lookUp, unique)) return existing;
  // The region shares the texels of its base and keeps the base as its parent. It is registered
  // like any other texture, but without a source path, so no watch is set on it here.
  ITexturePtr texture = new CSubTexture(unique, base, x, y, 0, width, height, 1);
  if (registerTexture(texture, nullptr, nullptr) == ITexture::INVALID_ID) return nullptr;
  return texture;
}

// Takes mMutex again although addTexture and createVirtualTexture already hold it here, so the
// lock must allow the same thread to enter it more than once.
u16 CTextureManager::registerTexture(const ITexturePtr& texture, const char* sourcePath,
                                     const ITexturePtr& existing) {
  tbx::LockScope scope(mMutex);
  return registerTextureLocked(texture, sourcePath, existing);
}

u16 CTextureManager::registerTextureLocked(const ITexturePtr& texture, const char* sourcePath,
                                           const ITexturePtr& existing) {
  if (!texture) return ITexture::INVALID_ID;
  u16 id = ITexture::INVALID_ID;
  // A texture that is loaded again keeps its id, and its table entry is not made anew. Inserting
  // it would be refused because its name is already there.
  if (existing && existing->getID() != ITexture::INVALID_ID) {
    id = existing->getID();
  } else {
    id = mTable.insert(texture->getName().c_str(), texture);
    TBX_ASSERT_MSG(id != ITexture::INVALID_ID, "registering texture %s: name taken",
                   texture->getName().c_str());
    if (id == ITexture::INVALID_ID) return id;
  }
  texture->setID(id);
  // A null path leaves the recorded one alone; textures made in memory keep it empty.
  if (sourcePath) mTable.withEntry(id, [&](STextureEntry& entry) { entry.SourcePath = sourcePath; });
  return id;
}

void CTextureManager::releaseTexture(ITexturePtr& texture) {
  if (!texture) return;
  // The table's reference and the holder's: nobody else uses it.
  if (texture->getID() != ITexture::INVALID_ID && texture->getReferenceCount() == 2) removeTexture(texture.get());
  texture = nullptr;
}

// Unregisters a texture that nobody but the table and the caller holds, and answers false when it
// is unregistered or still in use. One listed as a default texture has a further reference in its
// slot, so it fails the count of 2 as well.
bool CTextureManager::removeTexture(ITexture* texture) {
  if (!texture) return false;
  const u16 id = texture->getID();
  if (id == ITexture::INVALID_ID) return false;
  tbx::LockScope scope(mMutex);
  // The reference returned by this look-up is a temporary that ends with the condition; kept in a
  // variable, it would raise the count and the removal below would refuse.
  if (!mTable.get(id)) {
    TBX_ASSERT_MSG(false, "removing texture %s: id %u has no entry", texture->getName().c_str(), id);
    return false;
  }
  // The entry's reference and the caller's; the table checks it under its lock.
  std::unique_ptr<STextureEntry> entry = mTable.remove(id, 2, false);
  if (!entry) return false;
  // Done after the entry has left the table: a refused removal must leave the list and the file
  // watch untouched.
  mListedTextures.erase(std::remove(mListedTextures.begin(), mListedTextures.end(), texture),
                        mListedTextures.end());
  // Unregistered before the entry's reference goes, so that dropping it does
  // not come back here.
  texture->setID(ITexture::INVALID_ID);
  releaseWatch(*entry);
  for (auto& slots : mDefaultTextures) {
    const u32 type = texture->getType();
    if (type < ETT_COUNT && slots[type].get() == texture) slots[type] = nullptr;
  }
  entry.reset();
  return true;
}

// Unregisters every texture without regard to its reference count. Textures still held elsewhere
// live on with INVALID_ID and are no longer found by name or id.
void CTextureManager::removeAll() {
  tbx::LockScope scope(mMutex);
  for (auto& slots : mDefaultTextures)
    for (ITexturePtr& slot : slots) slot = nullptr;
  for (const ITexturePtr& texture : mTable.getAll()) {
    // The id is read for the removal before it is reset on the next line. The snapshot's reference
    // keeps the texture alive until then, even if the entry held the last other one.
    std::unique_ptr<STextureEntry> entry = mTable.remove(texture->getID(), 0, true);
    texture->setID(ITexture::INVALID_ID);
    if (entry) releaseWatch(*entry);
  }
  mListedTextures.clear();
}

ITexturePtr CTextureManager::getDefaultTexture(u32 kind, u32 type) {
  TBX_ASSERT_MSG(kind <= 1 && type < ETT_COUNT, "default texture of kind %u type %u", kind, type);
  if (kind > 1 || type >= ETT_COUNT) return nullptr;
  tbx::LockScope scope(mMutex);
  if (mDefaultTextures[kind][type]) return mDefaultTextures[kind][type];

  std::string name = kind == 0 ? "orvane::texture-not-found-" : "orvane::texture-bind-failed-";
  // Type names become part of the texture name in lower case with dashes for spaces, so a type
  // called "Cube Map" would end the name in "cube-map".
  for (const char* c = TextureTypeNames[type]; *c; ++c)
    name += *c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));

  STextureDesc desc;
  desc.Type = type;
  desc.PixelFormat = pixel_format::EPF_R8G8B8A8;
  desc.Layout = ETL_LINEAR;
  desc.Usage = ETU_STATIC;
  desc.Width = desc.Height = desc.Depth = 1;
  desc.HasMipmaps = 0;

  // Raised so that making the texture is not logged.
  const ELOG_LEVEL level = os::getLogLevel();
  os::setLogLevel(ELL_NONE);
  bool isNew = false;
  // An existing texture of that name is taken over as it is, so texels and filters are set just
  // for a new one. The log level is put back before the null test, so a failure does not leave
  // logging off.
  ITexturePtr texture = addTexture(name.c_str(), desc, true, &isNew);
  os::setLogLevel(level);
  if (!texture) return nullptr;
  TBX_ASSERT(texture->getPixelFormat() == pixel_format::EPF_R8G8B8A8);
  if (isNew) {
    static const u8 kTexels[2][4] = {{255, 0, 128, 255}, {55, 215, 55, 255}};
    // Each face is filled separately, so a texture with six faces shows the colour from all sides.
    // A face that cannot be locked is skipped.
    for (u32 face = 0; face < texture->getFaceCount(); ++face) {
      if (u8* texel = static_cast<u8*>(texture->lock(1, face, 0))) {
        std::memcpy(texel, kTexels[kind], 4);
        texture->unlock();
      }
    }
    texture->setMinFilter(ETFT_NEAREST);
    texture->setMagFilter(ETFT_NEAREST);
  }
  mDefaultTextures[kind][type] = texture;
  return texture;
}

// Works on a snapshot of the table and leaves the entries, ids and names registered.
void CTextureManager::releaseAllVideoData() {
  tbx::LockScope scope(mMutex);
  for (const ITexturePtr& texture : mTable.getAll()) texture->releaseVideoData(6, 0);
}

// Commits freshly loaded data. A bound texture is committed again if it has client data and
// recommitting is not turned off; an unbound one just when committing on load is asked for.
// Otherwise nothing happens here.
void CTextureManager::commitIfNeeded(ITexture* texture) {
  if (!texture) return;
  const u32 options = getOptions();
  const u32 request = ((texture->getFlags() & ETF_OWNS_CLIENT_DATA) ? 0u : 0x02u) |
                      ((options & ETMO_NO_RECOMMIT) ? 0u : 0x01u);
  if (texture->isBound()) {
    if (texture->getClientData() && !(options & ETMO_NO_RECOMMIT)) texture->commit(request, 0);
  } else if (options & ETMO_COMMIT_ON_LOAD) {
    texture->commit(request, 0);
  }
}

// Colour keys

namespace {

// Where a keyed texel keeps its colour and its alpha: the masks of red,
// green, blue and alpha within its 16- or 32-bit little-endian word.
struct SColorKeyLayout {
  // Zero stands for a format that cannot be keyed, and lockForColorKey refuses it before touching
  // the texture.
  u32 bytes = 0;
  u32 masks[4] = {};
};

// "A8R8G8B8" texels are keyed as 0xAARRGGBB words and "A1R5G5B5" texels as
// words with alpha in the top bit; every other uncompressed format with an
// alpha channel in a 16- or 32-bit texel as its descriptor lays the word out.
// Zero bytes for a format without such a layout.
SColorKeyLayout colorKeyLayout(u32 format) {
  if (format == pixel_format::EPF_A8R8G8B8) return {4, {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u}};
  if (format == pixel_format::EPF_A1R5G5B5) return {2, {0x7C00u, 0x3E0u, 0x1Fu, 0x8000u}};
  const SPixelFormatDesc& desc = pixel_format::getDesc(format);
  const u32 refused = EPFF_FLOAT | EPFF_LUMINANCE | EPFF_COMPRESSED | EPFF_DEPTH | EPFF_STENCIL;
  if (!(desc.flags & EPFF_ALPHA) || (desc.flags & refused) || (desc.bytesPerUnit != 2 && desc.bytesPerUnit != 4))
    return {};
  SColorKeyLayout layout{desc.bytesPerUnit, {desc.masks[0], desc.masks[1], desc.masks[2], desc.masks[3]}};
  // A component without bits would give packComponent an empty mask, for which its shifts have no
  // sensible value, so such a format is refused whole.
  for (const u32 mask : layout.masks)
    if (mask == 0) return {};
  return layout;
}

// An 8-bit component in the bits of the mask: the top bits of the value, or
// the value repeated downwards into a wider field.
u32 packComponent(u32 value, u32 mask) {
  // The width and position of the field come from the mask, which has to be one run of bits. With
  // 0x7C00 there are 5 bits at shift 10, so 200 becomes 200 >> 3 = 25, placed as 0x6400. In a
  // 10-bit field, 255 becomes 1020 | 3 = 1023, so full stays full.
  const u32 bits = static_cast<u32>(std::popcount(mask));
  const u32 shift = static_cast<u32>(std::countr_zero(mask));
  const u32 field = bits <= 8 ? value >> (8 - bits) : (value << (bits - 8)) | (value >> (16 - bits));
  return (field << shift) & mask;
}

// On success the texture stays locked, and the caller has to unlock it on each path.
// applyColorKeyWord does that at its end.
bool lockForColorKey(ITexture* texture, void*& texels) {
  if (!texture) return false;
  if (colorKeyLayout(texture->getPixelFormat()).bytes == 0) {
    os::log("Error: Unsupported texture color format for making color key channel.", ELL_ERROR);
    return false;
  }
  texels = texture->lock(1, 0, 0);
  if (!texels) {
    os::log("Could not lock texture for making color key channel.", ELL_ERROR);
    return false;
  }
  return true;
}

template <typename T>
void applyColorKeyTo(ITexture* texture, void* texels, T key, T alpha) {
  const u32 pitch = texture->getPitch(0);
  // Rows are stepped by the pitch, which may be larger than width times texel size; the bytes
  // between rows are left alone.
  u8* row = static_cast<u8*>(texels);
  for (s32 y = 0; y < texture->getHeight(); ++y, row += pitch) {
    for (s32 x = 0; x < texture->getWidth(); ++x) {
      T value;
      // Copied through memcpy, since the row pointer carries no promise of alignment for the wider
      // type.
      std::memcpy(&value, row + static_cast<size_t>(x) * sizeof(T), sizeof(T));
      // Alpha is set before comparing, so the texel's old alpha has no say. In A1R5G5B5, 0x7C1F
      // becomes 0xFC1F, equals a key of 0x7C1F with its alpha set, and is cleared to 0. A texel
      // that differs keeps its colour and becomes opaque.
      value = T(value | alpha);
      if (value == key) value = T(0);
      std::memcpy(row + static_cast<size_t>(x) * sizeof(T), &value, sizeof(T));
    }
  }
}

// Every texel gets its alpha set and is cleared when it then equals the key
// (whose alpha is set too); the texture is unlocked afterwards.
void applyColorKeyWord(ITexture* texture, void* texels, u32 key) {
  const SColorKeyLayout layout = colorKeyLayout(texture->getPixelFormat());
  const u32 alpha = layout.masks[3];
  if (layout.bytes == 4)
    applyColorKeyTo<u32>(texture, texels, key | alpha, alpha);
  else
    applyColorKeyTo<u16>(texture, texels, u16(key | alpha), u16(alpha));
  texture->unlock();
}

// The colour in the texture's texel form.
u32 colorKeyWord(const ITexture* texture, SColor color) {
  // No alpha bits are packed, because applyColorKeyWord adds them to the key itself.
  const SColorKeyLayout layout = colorKeyLayout(texture->getPixelFormat());
  return packComponent(color.getRed(), layout.masks[0]) | packComponent(color.getGreen(), layout.masks[1]) |
         packComponent(color.getBlue(), layout.masks[2]);
}

}  // namespace

// Makes the texels of one colour transparent. The colour is first reduced to the texture's format,
// so in a 16-bit format all shades that fall on the same 5-bit values are keyed together.
void CTextureManager::makeColorKeyTexture(ITexture* texture, SColor color) {
  void* texels = nullptr;
  if (!lockForColorKey(texture, texels)) return;
  applyColorKeyWord(texture, texels, colorKeyWord(texture, color));
}

void CTextureManager::makeColorKeyTexture(ITexture* texture, core::position2d<s32> position) {
  void* texels = nullptr;
  if (!lockForColorKey(texture, texels)) return;
  const s64 index = static_cast<s64>(position.X) + static_cast<s64>(position.Y) * texture->getWidth();
  if (position.X < 0 || position.Y < 0 ||
      index >= static_cast<s64>(texture->getWidth()) * texture->getHeight()) {
    // A position outside the texture names no key.
    texture->unlock();
    return;
  }
  // The texel at x + y x width from the start, as the keyed texels are.
  const u32 bytes = colorKeyLayout(texture->getPixelFormat()).bytes;
  u32 key = 0;
  // Copying 2 bytes into a zeroed word leaves the texel in the low half on a little-endian
  // machine, which is where the 16-bit masks expect it. The key is taken out before any texel is
  // changed.
  std::memcpy(&key, static_cast<const u8*>(texels) + static_cast<size_t>(index) * bytes, bytes);
  applyColorKeyWord(texture, texels, key);
}

// Saving

bool CTextureManager::writeImage(const char* fileName, const CImagePtr& image, u32 param) {
  if (!fileName || !image || !mFileSystem) return false;
  for (const IImageWriterPtr& writer : mWriters) {
    if (!writer->canWriteFileExtension(fileName)) continue;
    io::IWriteFilePtr file = mFileSystem->createAndWriteFile(fileName, false);
    // A writer that fails does not end the search: the next one that accepts the extension opens
    // the file again and tries.
    if (file && writer->writeImage(file.get(), image, param)) return true;
  }
  return false;
}

// Loading

namespace {

constexpr u32 kZipLocalHeaderSignature = 0x04034B50;

// Counts the halvings down to 1: 256 gives 8, 300 also gives 8, and both 0 and 1 give 0.
u32 floorLog2(u32 value) {
  u32 log = 0;
  while (value > 1) {
    value >>= 1;
    ++log;
  }
  return log;
}

// The description with `drop` top levels dropped: each halves the size,
// never below the format's block nor below 1, so at most as many levels go
// as the smaller side has halvings.
STextureDesc dropLevels(const STextureDesc& desc, u32 drop) {
  // An unknown format has no block: one texel then.
  const SPixelFormatDesc& format = pixel_format::getDesc(desc.PixelFormat);
  const u32 blockWidth = std::max<u32>(format.blockWidth, 1), blockHeight = std::max<u32>(format.blockHeight, 1);
  STextureDesc limited = desc;
  for (u32 i = 0; i < drop; ++i) {
    const u32 w = limited.Width >> 1, h = limited.Height >> 1;
    // Both sides must survive the halving. With 4x4 blocks, 256x64 can drop four levels to 16x4; a
    // fifth would make the height 2, so asking for ten still ends there. HasMipmaps is left for
    // the caller to set.
    if (w < blockWidth || h < blockHeight || w == 0 || h == 0) break;
    limited.Width = w;
    limited.Height = h;
  }
  return limited;
}

// The description of only the `levels` smallest levels of the file.
STextureDesc smallestLevels(const STextureDesc& desc, u32 levels) {
  // A 1024x1024 file has 11 levels, so keeping 2 drops 9 and leaves 2x2, while with 4x4 blocks it
  // stops at 4x4. A request for 0 levels counts as 1.
  const u32 fileLevels = 1 + floorLog2(std::max(desc.Width, desc.Height));
  levels = std::max(1u, levels);
  STextureDesc limited = dropLevels(desc, fileLevels > levels ? fileLevels - levels : 0);
  limited.HasMipmaps = desc.HasMipmaps && levels > 1;
  return limited;
}

bool isPowerOfTwo(u32 v) { return v && (v & (v - 1)) == 0; }

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

void CTextureManager::addLoader(const IImageLoaderPtr& loader) {
  // Put in front, so an added loader is asked before the built-in ones and can take over a format
  // they also accept.
  if (loader) mLoaders.insert(mLoaders.begin(), loader);
}

// Picks a loader by content first and by file extension second, so a file with a wrong extension
// still finds its loader. Null when neither test finds one or there is no file.
IImageLoaderPtr CTextureManager::findLoader(io::IReadFile* file) const {
  if (!file) return nullptr;
  const s32 position = file->getPos();
  for (const IImageLoaderPtr& loader : mLoaders) {
    const bool accepts = loader->canLoadFileFormat(file);
    // The check may have read from the file. The position is restored after each loader, so the
    // next one and the later load start from the same place.
    file->seek(position);
    if (accepts) return loader;
  }
  for (const IImageLoaderPtr& loader : mLoaders)
    if (loader->canLoadFileExtension(file->getFileName())) return loader;
  return nullptr;
}

// Opens the place a texture's data came from, as recorded by setSource. With an offset of 1 or
// more, the result is a window into the file, as for a stored member of an archive.
io::IReadFilePtr CTextureManager::openSourceFile(ITexture* texture) const {
  if (!texture || !mFileSystem || texture->getSourcePath().empty()) return nullptr;
  io::IReadFilePtr file = mFileSystem->createAndOpenFile(texture->getSourcePath().c_str());
  if (!file || texture->getSourceOffset() < 1) return file;
  if (!file->seek(texture->getSourceOffset())) return nullptr;
  // A negative recorded size means the rest of the file after the offset.
  const s32 size =
      texture->getSourceSize() < 0 ? file->getSize() - texture->getSourceOffset() : texture->getSourceSize();
  // Added in 64 bits so that a large offset and size cannot wrap. A file that has become shorter
  // than the recorded range is refused here rather than read past its end.
  if (size < 0 || s64(texture->getSourceOffset()) + size > file->getSize()) return nullptr;
  return new io::CLimitReadFile(file, static_cast<u32>(size), texture->getName().c_str());
}

// Fills a texture from its recorded source, which is the second half of a deferred load. It reads
// the header again because the texture keeps just the path, offset and size. On failure the
// load-before-upload mark stays set.
bool CTextureManager::loadTextureData(ITexture* texture) {
  io::IReadFilePtr file = openSourceFile(texture);
  if (!file) return false;
  IImageLoaderPtr loader = findLoader(file.get());
  if (!loader) {
    os::logf(ELL_ERROR, "loading %s: no available loader", file->getFileName());
    return false;
  }
  STextureDesc desc = defaultFileDescription();
  if (!loader->loadTextureHeader(file.get(), desc)) {
    os::logf(ELL_ERROR, "loading %s: corrupt header", file->getFileName());
    return false;
  }
  // The storage must exist before the loader locks the texture, and the order of the two tests
  // ensures it.
  if (!ensureClientData(texture) || !loader->loadTextureData(file.get(), desc, texture)) {
    os::logf(ELL_ERROR, "loading %s: failed to load data", file->getFileName());
    return false;
  }
  texture->setDirtyFlags(ETDF_LOAD_BEFORE_UPLOAD, false);
  texture->setUploadTick(os::getTickCount());
  texture->setFlags(ETF_RESIDENT, true);
  return true;
}

// Loads a file under a name, into an existing texture object if one is given. The locked form does
// the work, for callers that already hold mMutex.
ITexturePtr CTextureManager::loadTexture(io::IReadFile* file, const char* name, const ITexturePtr& existing,
                                         const ITexturePtr& existingAlpha) {
  tbx::LockScope scope(mMutex);
  return loadTextureLocked(file, name, existing, existingAlpha);
}

ITexturePtr CTextureManager::loadTextureLocked(io::IReadFile* file, const char* name, const ITexturePtr& existing,
                                               const ITexturePtr& existingAlpha) {
  if (!file || !name) return nullptr;
  std::string previousPath;
  const bool hadEntry =
      existing && existing->getID() != ITexture::INVALID_ID &&
      mTable.withEntry(existing->getID(), [&](STextureEntry& e) { previousPath = e.SourcePath; });

  // An archive: a split texture (colour and alpha apart) or a multi archive.
  io::IReadFilePtr member;
  io::IReadFilePtr alphaMember;
  std::string memberName;
  std::string alphaName;
  s32 memberOffset = 0;
  bool memberStored = true;
  u32 alphaChannel = 0;
  // Archives come in two kinds, told apart by a marker entry. One with "split" holds an rgb and an
  // alpha image, and one with "multi" holds many textures picked by name. An archive with neither
  // is passed on whole to the loaders.
  if (getOption(ETMO_ARCHIVES)) {
    const s32 position = file->getPos();
    u8 signature[4] = {};
    const bool read = file->seek(0) && file->read(signature, 4) == 4;
    // Restored whether or not the signature could be read, since an ordinary file goes on to the
    // loaders from here.
    file->seek(position);
    if (read && (signature[0] | signature[1] << 8 | signature[2] << 16 | u32(signature[3]) << 24) ==
                    kZipLocalHeaderSignature) {
      io::IReadFilePtr held(file);
      boost::intrusive_ptr<io::CZipReader> archive = new io::CZipReader(held, true, true);
      const s32 split = archive->findFile("split");
      if (split >= 0) {
        io::IReadFilePtr splitFile = archive->openFile(split);
        u8 bytes[4];
        // The split file is exactly one 32-bit little-endian number, the channel of the second
        // image that supplies alpha: the bytes 3, 0, 0, 0 name channel 3. Values outside 0 to 3
        // are refused below.
        if (!splitFile || splitFile->getSize() != 4 || splitFile->read(bytes, 4) != 4) {
          os::logf(ELL_ERROR, "loading %s: corrupt SPLIT file", file->getFileName());
          return nullptr;
        }
        const s32 channel = s32(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | u32(bytes[3]) << 24);
        if (channel < 0 || channel >= 4) {
          os::logf(ELL_ERROR, "loading %s: invalid alpha channel: %d", file->getFileName(), channel);
          return nullptr;
        }
        alphaChannel = u32(channel);
        s32 rgb = -1, alpha = -1;
        // The first entry with each prefix wins, and both are needed: a lone colour image is
        // reported as an incomplete texture.
        for (u32 i = 0; i < archive->getFileCount(); ++i) {
          const std::string& entryName = archive->getEntry(i).lookupName;
          if (rgb < 0 && startsWith(entryName, "rgb")) rgb = s32(i);
          if (alpha < 0 && startsWith(entryName, "alpha")) alpha = s32(i);
        }
        if (rgb < 0 || alpha < 0) {
          os::logf(ELL_ERROR, "loading %s: incomplete split texture (no %s)", file->getFileName(),
                   rgb < 0 && alpha < 0 ? "rgb and no alpha" : rgb < 0 ? "rgb" : "alpha");
          return nullptr;
        }
        memberName = archive->getEntry(u32(rgb)).fullName;
        alphaName = archive->getEntry(u32(alpha)).fullName;
        member = archive->openFile(rgb);
        alphaMember = archive->openFile(alpha);
        // Offset and compression method are kept because a stored member can later be read
        // straight from the archive file at its offset.
        memberOffset = s32(archive->getEntry(u32(rgb)).dataOffset);
        memberStored = archive->getEntry(u32(rgb)).header.CompressionMethod == 0;
      } else if (archive->findFile("multi") >= 0) {
        // The requested texture name is also the name looked up inside the archive.
        const s32 index = archive->findFile(name);
        if (index >= 0) {
          memberName = archive->getEntry(u32(index)).fullName;
          member = archive->openFile(index);
          memberOffset = s32(archive->getEntry(u32(index)).dataOffset);
          memberStored = archive->getEntry(u32(index)).header.CompressionMethod == 0;
        }
        if (!member) {
          os::logf(ELL_ERROR, "Could not load texture: %s/%s", file->getFileName(), name);
          return nullptr;
        }
      }
    }
  }

  io::IReadFile* source = member ? member.get() : file;
  const char* separator = member ? "/" : "";
  // A compressed member has no offset to read it from later: it loads now.
  ITexturePtr texture = createTextureFromFileImpl(source, name, file->getFileName(), member ? memberOffset : 0,
                                                  existing, memberStored);
  if (!texture) {
    os::logf(ELL_ERROR, "Could not load texture: %s%s%s", file->getFileName(), separator, memberName.c_str());
    return nullptr;
  }
  os::logf(ELL_INFORMATION, "Loaded texture: %s%s%s", file->getFileName(), separator, memberName.c_str());
  const u16 id = registerTextureLocked(texture, file->getFileName(), existing);
  // A watch is set for a new registration or a changed path. Loading the same path again keeps the
  // watch it has, so a reload caused by that watch does not take it down.
  if (id != ITexture::INVALID_ID && (!hadEntry || previousPath != file->getFileName()))
    watchFile(id, file->getFullPath() ? file->getFullPath() : file->getFileName(),
              dynamic_cast<io::CTbxReadFile*>(file) != nullptr && file->getFullPath() != nullptr);

  if (alphaMember) {
    const std::string companionName = std::string(name) + "-alpha";
    // On a reload the companion is handed in; otherwise one registered earlier under the same name
    // is taken over, since a second texture of that name would be refused by the table.
    ITexturePtr reuse = existingAlpha ? existingAlpha : mTable.get(companionName.c_str());
    ITexturePtr alpha = createTextureFromFileImpl(alphaMember.get(), companionName.c_str(), file->getFileName(),
                                                  0, reuse, false);
    // A failed alpha image is logged, but the colour texture is still returned, without a
    // companion.
    if (alpha) {
      os::logf(ELL_INFORMATION, "Loaded texture: %s/%s", file->getFileName(), alphaName.c_str());
      const u16 alphaId = registerTextureLocked(alpha, file->getFileName(), reuse);
      // Both images come from one archive, so they share one watch instead of each setting its own
      // on the same file.
      if (alphaId != ITexture::INVALID_ID && id != ITexture::INVALID_ID) shareWatch(id, alphaId);
      texture->setAlphaTexture(alpha, alphaChannel);
    } else {
      os::logf(ELL_ERROR, "Could not load texture: %s/%s", file->getFileName(), alphaName.c_str());
    }
  }
  return texture;
}

ITexturePtr CTextureManager::createTextureFromFile(io::IReadFile* file, const char* name, const char* sourcePath,
                                                   s32 sourceOffset, const ITexturePtr& existing) {
  return createTextureFromFileImpl(file, name, sourcePath, sourceOffset, existing, true);
}

// Chooses between three ways. A loader that can just decode images goes through
// createTextureFromImage at once, even if deferring is on. A texture loader either records the
// source for later or goes on to loadDataWith. In each case an existing texture is made over
// instead of a new one being created.
ITexturePtr CTextureManager::createTextureFromFileImpl(io::IReadFile* file, const char* name,
                                                       const char* sourcePath, s32 sourceOffset,
                                                       const ITexturePtr& existing, bool canDefer) {
  IImageLoaderPtr loader = findLoader(file);
  if (!loader || (!loader->canLoadTexture() && !loader->canLoadImage())) {
    os::logf(ELL_ERROR, "loading %s: no available loader", file->getFileName());
    return nullptr;
  }
  if (!loader->canLoadTexture()) {
    CImagePtr image = loader->loadImage(file);
    if (!image) {
      os::logf(ELL_ERROR, "loading %s: failed to load data", file->getFileName());
      return nullptr;
    }
    ITexturePtr texture = createTextureFromImage(name, image, 0, existing);
    if (texture) {
      texture->setUploadTick(os::getTickCount());
      texture->setFlags(ETF_RESIDENT, true);
    }
    return texture;
  }
  STextureDesc desc = defaultFileDescription();
  if (!loader->loadTextureHeader(file, desc)) {
    os::logf(ELL_ERROR, "loading %s: corrupt header", file->getFileName());
    return nullptr;
  }
  // The file's header as read: loadData reads no second one.
  const STextureDesc header = desc;
  // The file's mipmaps are used just when it has some and the option is on. Space for a chain can
  // still be asked for by the driver option, and then the client data covers level 0 alone.
  const bool useFileMipmaps = desc.HasMipmaps && getOption(ETMO_FILE_MIPMAPS);
  desc.HasMipmaps = textureDriverHasOption(mDriver, 0x1) || useFileMipmaps;
  desc.Usage = getOption(ETMO_USAGE_SYSTEM)    ? ETU_SYSTEM
               : getOption(ETMO_USAGE_DYNAMIC) ? ETU_DYNAMIC
                                               : ETU_STATIC;

  ITexturePtr texture;
  if (existing) {
    if (!reinitializeTexture(existing.get(), desc)) return nullptr;
    texture = existing;
  } else {
    texture = createTexture(name, desc);
    if (!texture) return nullptr;
  }
  // Drops old data without allocating new storage. The last argument notes whether client data
  // will hold level 0 alone or the whole chain, and ensureClientData later passes that flag on.
  texture->setClientData(nullptr, true, !useFileMipmaps);

  // Just the header has been read so far. The texture gets its final size now, and its texels are
  // read from the recorded source when they are needed.
  if (getOption(ETMO_DEFER_DATA) && canDefer) {
    texture->setSource(sourcePath, sourceOffset, file->getSize());
    texture->setDirtyFlags(ETDF_LOAD_BEFORE_UPLOAD, true);
    if (mPolicySelector) texture->setPolicy(mPolicySelector->getPolicy(texture.get()));
    return texture;
  }
  if (!loadDataWith(texture.get(), file, sourcePath, sourceOffset, loader, &header)) return nullptr;
  return texture;
}

bool CTextureManager::loadData(ITexture* texture, io::IReadFile* file, const char* sourcePath, s32 sourceOffset) {
  return loadDataWith(texture, file, sourcePath, sourceOffset, nullptr, nullptr);
}

// Reads a texture's data by the route its policy chooses: at once, through a small substitute, or
// through a substitute with the full data loaded by a task. A null file means that the recorded
// source is opened; a null loader or header is found or read here.
bool CTextureManager::loadDataWith(ITexture* texture, io::IReadFile* file, const char* sourcePath, s32 sourceOffset,
                                   IImageLoaderPtr loader, const STextureDesc* knownHeader) {
  if (!texture) return false;
  io::IReadFilePtr opened;
  if (file) {
    // The caller has usually read the header already, so the file stands somewhere behind it.
    file->seek(0);
    texture->setSource(sourcePath, sourceOffset, file->getSize());
  } else {
    opened = openSourceFile(texture);
    if (!opened) return false;
    // opened keeps the file alive for the rest of the function, as file is a plain pointer.
    file = opened.get();
  }
  if (!loader) loader = findLoader(file);
  if (!loader) {
    os::logf(ELL_ERROR, "loading %s: no available loader", file->getFileName());
    return false;
  }
  STextureDesc header = defaultFileDescription();
  if (knownHeader) {
    header = *knownHeader;
  } else if (!loader->loadTextureHeader(file, header)) {
    os::logf(ELL_ERROR, "loading %s: corrupt header", file->getFileName());
    return false;
  }
  header.Usage = getOption(ETMO_USAGE_SYSTEM)    ? ETU_SYSTEM
                 : getOption(ETMO_USAGE_DYNAMIC) ? ETU_DYNAMIC
                                                 : header.Usage;
  // Reads the full data into the target on this thread. It is marked resident just after success.
  const auto loadNow = [&](ITexture* target) {
    file->seek(0);
    // Storage the load fills whole is not cleared first; a failed load
    // clears it, leaving what cleared storage would have held.
    const bool fresh = !target->getClientData();
    const bool filled = fresh && loadFillsClientData(header, target);
    if (!ensureClientData(target, !filled) || !loader->loadTextureData(file, header, target)) {
      // The loader may have stopped halfway into storage that was not cleared, and the rest would
      // be leftover memory. Storage that was there before the load is not touched here.
      if (filled && target->getClientData()) std::memset(target->getClientData(), 0, target->getDataSize());
      os::logf(ELL_ERROR, "loading %s: failed to load data", file->getFileName());
      return false;
    }
    target->setUploadTick(os::getTickCount());
    target->setFlags(ETF_RESIDENT, true);
    return true;
  };

  // Textures of this layout take neither policy, dropped levels nor a substitute; they are read at
  // once, and an older linked texture is let go.
  if (header.Layout == ETL_PSP2_RAW) {
    if (!loadNow(texture)) return false;
    texture->setLinkedTexture(nullptr);
    return true;
  }

  ITexturePolicyPtr policy = mPolicySelector ? mPolicySelector->getPolicy(texture) : nullptr;
  texture->setPolicy(policy);
  const bool refuseMipmaps = policy && policy->useOnlyOneMipmap(texture);
  const u32 drop = policy ? policy->getMipmapCountToSkip(texture) : 0;
  // The texture is made smaller before its storage exists, so dropped levels cost no client
  // memory. The header still describes the whole file, because the loader has to find its way
  // through it.
  if (header.HasMipmaps && (drop || refuseMipmaps)) {
    STextureDesc limited = dropLevels(header, drop);
    limited.HasMipmaps = !refuseMipmaps && texture->getMipmapCount() > 1;
    reinitializeTexture(texture, limited);
  }
  // Asked again after the texture may have been made over: one left with a single level has no use
  // for the file's chain.
  const bool useFileMipmaps = header.HasMipmaps && getOption(ETMO_FILE_MIPMAPS) && texture->getMipmapCount() > 1;
  texture->setClientData(nullptr, true, !useFileMipmaps);
  texture->setDirtyFlags(ETDF_LOAD_BEFORE_UPLOAD, false);

  const u32 options = getOptions();
  if (textureDriverHasFeature(mDriver, 14) && (options & ETMO_COMMIT_ON_LOAD) && !(options & ETMO_NO_RECOMMIT) &&
      (!pixel_format::isCompressed(texture->getPixelFormat()) || (texture->getFlags() & ETF_CLIENT_LEVEL0_ONLY) ||
       (textureDriverHasFeature(mDriver, 15) && texture->getLayout() == ETL_LINEAR_UNIFORM_PITCH) ||
       texture->isPowerOfTwo()))
    texture->commit(0x0A, 0);

  bool proxied = false;
  // Read once, so that the decision below rests on one value even if setTaskQueue changes it
  // meanwhile.
  const int workers = mWorkerCount.load(std::memory_order_relaxed);
  if (policy && policy->useTextureStreaming(texture) && workers > 0) {
    // A substitute supplied by the policy is linked as it is and saves reading the file here.
    if (ITexturePtr custom = policy->getCustomSubstitute(texture)) {
      texture->setLinkedTexture(custom);
      // A substitute from the file itself needs a mipmap chain to take the small levels from, and
      // both sides must be powers of two. Otherwise the texture goes on to the tests below and may
      // be loaded at once.
      proxied = true;
    } else if (header.HasMipmaps && useFileMipmaps && isPowerOfTwo(header.Width) && isPowerOfTwo(header.Height)) {
      if (!buildProxy(texture, file, loader, header, policy, getNameFromPath(sourcePath ? sourcePath : "")))
        return false;
      proxied = true;
    }
  }
  // This route does not depend on workers: the policy wants the small levels and no full load
  // after them.
  if (!proxied && policy && policy->useOnlySmallSubstitute(texture) && header.HasMipmaps) {
    if (!buildProxy(texture, file, loader, header, policy, getNameFromPath(sourcePath ? sourcePath : "")))
      return false;
    proxied = true;
  }
  // Without a substitute there would be nothing to draw, so the full data is loaded before
  // returning.
  if (!proxied) {
    texture->setLinkedTexture(nullptr);
    if (!loadNow(texture)) return false;
    commitIfNeeded(texture);
    return true;
  }
  // The task gets neither file nor loader and opens the recorded source itself, since the file in
  // use here belongs to the caller and may be gone when the task runs.
  if (!(policy && policy->useOnlySmallSubstitute(texture)) && policy && policy->addToStreamingQueueOnLoad(texture))
    startLoadingTask(texture, nullptr, nullptr);
  return true;
}

// Makes a small texture from the lowest levels of the file and links it to the texture it stands
// for. The substitute is not registered in the table, so its name may equal that of another
// texture.
bool CTextureManager::buildProxy(ITexture* texture, io::IReadFile* file, const IImageLoaderPtr& loader,
                                 const STextureDesc& header, const ITexturePolicyPtr& policy,
                                 const std::string& proxyName) {
  // Two levels are kept when no policy says otherwise.
  const STextureDesc limited = smallestLevels(header, policy ? policy->getMipmapCountForSubstitute(texture) : 2);
  ITexturePtr proxy = createTexture(proxyName.c_str(), limited);
  if (!proxy) return false;
  proxy->setClientData(nullptr, true, false);
  file->seek(0);
  if (!ensureClientData(proxy.get()) || !loader->loadTextureData(file, header, proxy.get())) {
    os::logf(ELL_ERROR, "loading %s: failed to load data", file->getFileName());
    return false;
  }
  proxy->setUploadTick(os::getTickCount());
  proxy->setFlags(ETF_RESIDENT, true);
  // Linked once its data is in; a failure above leaves the earlier linked texture in place.
  texture->setLinkedTexture(proxy);
  commitIfNeeded(proxy.get());
  return true;
}

// Loads a texture's full data on a worker when called from the main thread with a queue and
// workers, and otherwise right here before returning. A caller can tell the second case by the
// resident flag.
void CTextureManager::startLoadingTask(ITexture* texture, io::IReadFilePtr file, IImageLoaderPtr loader) {
  os::logf(ELL_DEBUG, "- TASK: creating loading task for texture: %s", texture->getName().c_str());
  // Set before the task is queued, so that getProxyTexture does not start a second one and
  // unloadTextureNow leaves the texture alone.
  texture->setDirtyFlags(ETDF_LOADING_PENDING, true);
  // Options are read now and carried along, so a change made before the task runs does not affect
  // it.
  const bool commitBit0 = !getOption(ETMO_NO_RECOMMIT);
  const bool upload = getOption(ETMO_COMMIT_ON_LOAD);
  tbx::TaskManager* queue = nullptr;
  {
    tbx::LockScope scope(mMutex);
    if (mWorkerCount > 0) queue = mTaskQueue;
  }
  {
    std::lock_guard<std::mutex> lock(mTaskLock);
    // Counted before the task is pushed: a worker could finish first and bring the count below
    // zero. The direct call at the end is counted too, because it also ends in taskFinished.
    ++mTasksInFlight;
  }
  if (queue && tbx::IsMainThread()) {
    // The task's own reference keeps the texture alive until the load is over, even if every other
    // holder lets go.
    ITexturePtr held(texture);
    auto* task = new tbx::Task(
        [this, held, file, loader, commitBit0, upload]() mutable {
          runLoadingTask(this, held.get(), file, loader, commitBit0, upload);
          // Released while the manager is still there: a last reference
          // leaves the manager, which may go once the task is counted out.
          held = nullptr;
          file = nullptr;
          loader = nullptr;
          taskFinished();
        },
        true);
    if (task) {
      queue->Push(task, true);
      return;
    }
  }
  runLoadingTask(this, texture, std::move(file), std::move(loader), commitBit0, upload);
  taskFinished();
}

// Drops a texture's data, by a queued task when background is asked for outside the main thread
// and workers exist, and directly otherwise.
void CTextureManager::unloadTexture(ITexture* texture, bool background) {
  // A texture leaves its pool from its destructor too: it has nothing left to
  // unload then, and no reference may be taken to it.
  if (!texture || texture->getReferenceCount() <= 0) return;
  tbx::TaskManager* queue = nullptr;
  if (background && !tbx::IsMainThread()) {
    tbx::LockScope scope(mMutex);
    if (mWorkerCount > 0) queue = mTaskQueue;
  }
  if (queue) {
    {
      std::lock_guard<std::mutex> lock(mTaskLock);
      ++mTasksInFlight;
    }
    ITexturePtr held(texture);
    auto* task = new tbx::Task(
        [this, held]() mutable {
          // The reference is released before the task is counted out, because the destructor may
          // go on as soon as the count is zero.
          unloadTextureNow(held.get());
          held = nullptr;
          taskFinished();
        },
        true);
    if (task) {
      queue->Push(task, true);
      return;
    }
    taskFinished();
  }
  unloadTextureNow(texture);
}

// Releases the video and client data while the texture stays registered. It does nothing to a
// locked or loading texture, so the data may still be there after the call.
void CTextureManager::unloadTextureNow(ITexture* texture) {
  // A loader writing the data, or a caller holding it locked, keeps it.
  if (texture->isLocked() || (texture->getDirtyFlags() & ETDF_LOADING_PENDING)) return;
  texture->releaseVideoData(6, 0);
  texture->setClientData(nullptr, true, (texture->getFlags() & ETF_CLIENT_LEVEL0_ONLY) != 0);
  texture->setFlags(ETF_RESIDENT, false);
  // A texture with a recorded source can be read again when next needed. One made in memory is not
  // marked, as there is nothing to read it from.
  if (!texture->getSourcePath().empty()) texture->setDirtyFlags(ETDF_LOAD_BEFORE_UPLOAD, true);
}

void CTextureManager::taskFinished() {
  // Notifying with the lock held keeps a waiting destructor from going on, and destroying the
  // condition variable, before notify_all has returned.
  std::lock_guard<std::mutex> lock(mTaskLock);
  --mTasksInFlight;
  mTaskDone.notify_all();
}

u32 CTextureManager::getTasksInFlight() const {
  std::lock_guard<std::mutex> lock(mTaskLock);
  return mTasksInFlight;
}

// Blocks until the texture's load is over. The condition is tested again each time a task is
// counted out, and a count of zero also ends the wait, so a pending flag without a task behind it
// cannot block for ever.
void CTextureManager::waitForPendingLoad(ITexture* texture) {
  if (!texture) return;
  std::unique_lock<std::mutex> lock(mTaskLock);
  mTaskDone.wait(lock, [&] { return !(texture->getDirtyFlags() & ETDF_LOADING_PENDING) || mTasksInFlight == 0; });
}

void CTextureManager::runLoadingTask(CTextureManager* manager, ITexture* texture, io::IReadFilePtr file,
                                     IImageLoaderPtr loader, bool commitBit0, bool upload) {
  // The pool must have room for the texture before any file is opened. If it has none, the load is
  // given up quietly and the load-before-upload mark stays as it was.
  const ITexturePolicyPtr& policy = texture->getPolicy();
  if (policy &&
      (!policy->makeRoomInMemoryPool(texture->getDataSize()) || !policy->addToMemoryPool(texture))) {
    os::logf(ELL_DEBUG, "- TASK: not enough memory to load texture: %s", texture->getSourcePath().c_str());
    texture->setDirtyFlags(ETDF_LOADING_PENDING, false);
    return;
  }
  // What the caller did not hand over is found here, on the thread that runs the load.
  if (!file) file = manager->openSourceFile(texture);
  if (file && !loader) loader = manager->findLoader(file.get());
  STextureDesc desc = defaultFileDescription();
  if (!file || !loader || !loader->loadTextureHeader(file.get(), desc)) {
    os::logf(ELL_ERROR, "loading %s: corrupt header",
             file ? file->getFileName() : texture->getSourcePath().c_str());
    // Cleared on failure as well, or the texture would count as loading for good and could be
    // neither unloaded nor requested again.
    texture->setDirtyFlags(ETDF_LOADING_PENDING, false);
    return;
  }
  os::logf(ELL_DEBUG, "- TASK: loading texture: %s", texture->getSourcePath().c_str());
  if (ensureClientData(texture) && loader->loadTextureData(file.get(), desc, texture)) {
    texture->setDirtyFlags(ETDF_LOAD_BEFORE_UPLOAD, false);
    texture->setUploadTick(os::getTickCount());
    texture->setFlags(ETF_RESIDENT, true);
    const u32 request = commitBit0 ? 5 : 4;
    // A bound texture is committed just if its client data is still marked as changed; an upload
    // may already have taken it. An unbound one follows the option read when the task was made.
    if (texture->isBound()) {
      if (texture->getClientData() && (texture->getDirtyFlags() & ETDF_CLIENT_DATA)) texture->commit(request, 0);
    } else if (upload) {
      texture->commit(request, 0);
    }
  } else {
    os::logf(ELL_ERROR, "loading %s: failed to load data", file->getFileName());
  }
  // Last: whoever sees the flag gone sees the data.
  texture->setDirtyFlags(ETDF_LOADING_PENDING, false);
}

// Answers what to draw for a texture now: the texture itself when its data is resident, otherwise
// a bound substitute, otherwise a small one built on the spot. Asking also starts the full load if
// none is running. Null means that there is nothing fit to draw yet.
ITexturePtr CTextureManager::getProxyTexture(ITexture* texture) {
  if (!texture) return nullptr;
  if (texture->getFlags() & ETF_RESIDENT) return texture;
  if (!texture->getClientData() && !(texture->getDirtyFlags() & ETDF_LOADING_PENDING))
    startLoadingTask(texture, nullptr, nullptr);
  if (texture->getFlags() & ETF_RESIDENT) return texture;  // loaded at once, without a worker
  // A substitute that is linked but not bound is not returned; the code below builds a new one in
  // its place.
  const ITexturePtr& linked = texture->getLinkedTexture();
  if (linked && linked->isBound()) return linked;

  // Opened separately from the loading task, which may be reading the same source on a worker at
  // this moment.
  io::IReadFilePtr file = openSourceFile(texture);
  IImageLoaderPtr loader = file ? findLoader(file.get()) : nullptr;
  if (!loader) return nullptr;
  STextureDesc header = defaultFileDescription();
  if (!loader->loadTextureHeader(file.get(), header)) {
    os::logf(ELL_ERROR, "loading %s: corrupt header", file->getFileName());
    return nullptr;
  }
  // A file without mipmaps has nothing smaller than the texture itself to
  // draw meanwhile: the caller draws its default texture until the data is in.
  if (!header.HasMipmaps) return nullptr;
  const ITexturePolicyPtr& policy = texture->getPolicy();
  if (!buildProxy(texture, file.get(), loader, header, policy, texture->getName())) return nullptr;
  ITexturePtr proxy = texture->getLinkedTexture();
  // The substitute is drawn in the texture's place, so it takes over the texture's sampling
  // settings.
  proxy->copySamplingState(*texture);
  return proxy;
}

// Turns a decoded image into a texture, new or made over from an existing one. The image's memory
// is borrowed when format and row layout match and the data can be committed at once; otherwise
// the texels are converted or repacked into storage the texture owns.
ITexturePtr CTextureManager::createTextureFromImage(const char* name, const CImagePtr& image, u32 layoutOverride,
                                                    const ITexturePtr& existing) {
  // An image whose memory could not be had holds no level to take texels from.
  if (!image || !name || image->getLevelCount() == 0) return nullptr;
  STextureDesc desc = getImageDescription(*image);
  desc.HasMipmaps = textureDriverHasOption(mDriver, 0x1) || (image->hasMipmaps() && getOption(ETMO_FILE_MIPMAPS));
  desc.Usage = getOption(ETMO_USAGE_SYSTEM)    ? ETU_SYSTEM
               : getOption(ETMO_USAGE_DYNAMIC) ? ETU_DYNAMIC
                                               : ETU_STATIC;
  const u32 format = image->getPixelFormat();
  // Used in the warnings alone; the range test keeps an unknown override from reading past the
  // name table.
  const char* overrideName = layoutOverride < ETL_COUNT ? TextureLayoutNames[layoutOverride] : "unknown";
  // Images in these formats keep the swizzled layout whatever was asked for. For others the
  // uniform linear pitch is honoured when the image has no mipmaps, and any other nonzero override
  // is ignored with a warning.
  if (format >= pixel_format::EPF_COMPRESSED_RGB_PVRTC_2BPP &&
      format <= pixel_format::EPF_COMPRESSED_SRGB_ALPHA_PVRTC2_4BPP) {
    if (layoutOverride != ETL_SWIZZLED)
      os::logf(ELL_WARNING,
               "adding texture %s: ignore layout override %s (not supported when creating textures from images in "
               "some PVRTC format)",
               name, overrideName);
    desc.Layout = ETL_SWIZZLED;
  } else if (layoutOverride == ETL_LINEAR_UNIFORM_PITCH && image->hasMipmaps()) {
    os::logf(ELL_WARNING,
             "adding texture %s: ignoring layout override %s (not supported when creating textures from images with "
             "mipmaps)",
             name, overrideName);
  } else if (layoutOverride == ETL_LINEAR_UNIFORM_PITCH) {
    desc.Layout = ETL_LINEAR_UNIFORM_PITCH;
  } else if (layoutOverride != 0) {
    os::logf(ELL_WARNING,
             "adding texture %s: ignoring layout override %s (not supported when creating textures from images)",
             name, overrideName);
  }

  ITexturePtr texture;
  if (existing) {
    if (!reinitializeTexture(existing.get(), desc)) return nullptr;
    texture = existing;
  } else {
    texture = createTexture(name, desc);
    if (!texture) return nullptr;
  }

  const u32 options = getOptions();
  const u32 levels = texture->getMipmapCount();
  // The slice pitch matters just when there are further levels. For a single level, equal row
  // pitches are enough to use the image's memory directly.
  const bool samePitch = texture->getPitch(0) == image->getPitch() &&
                         (levels < 2 || texture->getSlicePitch(0) == image->getSlicePitch());
  if (texture->getPixelFormat() == format && !(options & ETMO_NO_RECOMMIT) && (options & ETMO_COMMIT_ON_LOAD) &&
      samePitch && textureDriverHasContext(mDriver)) {
    // Borrowed: the texture keeps the image alive as long as it uses its texels.
    texture->setClientData(image->getData(), false, image->getLevelCount() < levels);
    texture->setClientDataOwner(image.get());
    texture->commit(0x02 | 0x01, 0);
  } else {
    // An image with fewer levels than the texture fills level 0 alone, and storage is allocated
    // for that level alone. With 1 image level and 9 texture levels, one level is converted.
    const bool allLevels = image->getLevelCount() >= levels;
    const u32 size = allLevels ? texture->getDataSize() : texture->getLevelDataSize(0);
    // Starts as zeros, so padding between rows has a defined content; a size of 0 still allocates
    // one byte to give a non-null pointer.
    texture->setClientData(new (std::nothrow) u8[size ? size : 1](), true, !allLevels);
    if (!texture->getClientData()) return nullptr;
    if (texture->getPixelFormat() != format)
      os::logf(ELL_WARNING, "adding texture %s: slow path pixel format conversion from %s to %s", name,
               pixel_format::getName(format), pixel_format::getName(texture->getPixelFormat()));
    else if (!samePitch)
      os::logf(ELL_WARNING, "adding texture %s: repacking", name);
    const u32 fill = allLevels ? levels : 1;
    for (u32 level = 0; level < fill; ++level) {
      u8* target = static_cast<u8*>(texture->lock(1, 0, level));
      if (!target) return nullptr;
      // Copies row by row with separate pitches for source and target, so the same call serves
      // format changes and plain repacking.
      const bool converted = pixel_format::convert(
          format, image->getLevelData(level), static_cast<s32>(image->getLevelPitch(level)),
          texture->getPixelFormat(), target, static_cast<s32>(texture->getPitch(level)), image->getLevelWidth(level),
          image->getLevelHeight(level));
      // Unlocked before the result is tested, so a failed conversion does not leave the texture
      // locked.
      texture->unlock();
      if (!converted) return nullptr;
    }
  }
  if (getOption(ETMO_COMMIT_ON_LOAD)) texture->commit(0x01, 0);
  texture->setUploadTick(os::getTickCount());
  texture->setFlags(ETF_RESIDENT, true);
  return texture;
}

CImagePtr CTextureManager::getTextureFromFile(const char* path) {
  if (!path) return nullptr;
  io::IReadFilePtr file = mFileSystem ? mFileSystem->createAndOpenFile(path) : nullptr;
  if (!file) {
    os::logWithHint("Could not open file of image", path, ELL_WARNING);
    return nullptr;
  }
  return createImageFromFile(file.get());
}

CImagePtr CTextureManager::createImageFromFile(io::IReadFile* file) const {
  IImageLoaderPtr loader = findLoader(file);
  // Loaders that can just fill textures give no image, so a file of such a format answers null
  // here although getTexture may be able to load it.
  return loader && loader->canLoadImage() ? loader->loadImage(file) : nullptr;
}

// Loads a changed file into the same texture objects. A colour texture and its "-alpha" companion
// are treated as a pair, whichever of them is passed in. False if the file cannot be opened, if
// one of the two is locked, or if the load fails.
bool CTextureManager::reloadTexture(ITexture* texture, const char* path) {
  if (!texture || !path || !mFileSystem) return false;
  // Opened before anything is dropped, so a missing file leaves the texture as it is.
  io::IReadFilePtr file = mFileSystem->createAndOpenFile(path);
  if (!file) return false;
  tbx::LockScope scope(mMutex);
  ITexturePtr main(texture);
  ITexturePtr companion;
  const std::string& name = texture->getName();
  static const char kAlpha[] = "-alpha";
  // At least 7 characters, so that something is left before the 6 of "-alpha": "wall-alpha" leads
  // to "wall". If no texture of that name is registered, this one is reloaded by itself.
  if (name.size() >= 7 && name.compare(name.size() - 6, 6, kAlpha) == 0) {
    if (ITexturePtr owner = mTable.get(name.substr(0, name.size() - 6).c_str())) {
      main = owner;
      companion = texture;
    }
  } else if (const ITexturePtr& alpha = texture->getAlphaTexture(); alpha && alpha->getName() == name + kAlpha) {
    companion = alpha;
  }
  // Detached for the time of the reload; loadTextureLocked attaches the companion again once its
  // image has loaded.
  if (companion && main->getAlphaTexture() == companion) main->setAlphaTexture(nullptr, 3);
  // The worker would otherwise write into data freed here (and lock the
  // texture while it does).
  for (ITexture* t : {main.get(), companion.get()}) waitForPendingLoad(t);
  // Both are tested before either is emptied, so a lock on one does not leave the pair with just
  // half its data.
  for (ITexture* t : {main.get(), companion.get()})
    if (t && t->isLocked()) return false;
  for (ITexture* t : {main.get(), companion.get()}) {
    if (!t) continue;
    t->setClientData(nullptr, true, false);
    t->setDirtyFlags(ETDF_LOADING_PENDING, false);
    t->releaseVideoData(4, 0);
  }
  // Passing the existing objects keeps their ids and table entries, and everyone holding them sees
  // the new data.
  return loadTexture(file.get(), main->getName().c_str(), main, companion) != nullptr;
}

// File watches

void CTextureManager::watchFile(u16 id, std::string fullPath, bool opened) {
  STextureEntry* entry = nullptr;
  // The entry's address is used after the callback. That holds because the caller has mMutex, and
  // because entries are separate heap objects that do not move when the table grows.
  mTable.withEntry(id, [&](STextureEntry& e) { entry = &e; });
  if (!entry) return;
  // An earlier watch goes first, since an entry has room for one watch id.
  releaseWatch(*entry);
  const tbx::WatchId watch = opened ? mWatcher->addOpenedFileWatch(std::move(fullPath), mListener.get())
                                    : mWatcher->addFileWatch(fullPath, mListener.get());
  entry->WatchId = watch;
  // The listener's map leads from a watch back to texture ids, and one watch may have several.
  if (watch != tbx::WatchInvalid) mListener->Textures.emplace(watch, id);
}

// Takes one entry off its watch, and ends the watch itself when no other entry shares it. The
// sharers form a ring through NextSharer; an entry alone points to itself.
void CTextureManager::releaseWatch(STextureEntry& entry) {
  if (entry.WatchId == tbx::WatchInvalid) return;
  auto range = mListener->Textures.equal_range(entry.WatchId);
  // Sharers appear under the same watch id, so the pair is picked by texture id and the others
  // stay.
  auto it = std::find_if(range.first, range.second, [&](const auto& node) { return node.second == entry.Id; });
  TBX_ASSERT_MSG(it != mListener->Textures.end() && it != range.second,
                 "watch id/texture management error, @orvane: fix your logic/buf");
  if (it != range.second) mListener->Textures.erase(it);
  if (entry.NextSharer == &entry) {
    mWatcher->removeWatch(entry.WatchId);
  } else {
    // Others still share the watch: only this entry leaves the ring.
    STextureEntry* previous = entry.NextSharer;
    while (previous->NextSharer != &entry) previous = previous->NextSharer;
    // Closes the ring around the leaving entry: A to B to C to A without B becomes A to C to A.
    // The walk above needs an unbroken ring to find the predecessor.
    previous->NextSharer = entry.NextSharer;
    entry.NextSharer = &entry;
  }
  entry.WatchId = tbx::WatchInvalid;
}

// Puts the alpha entry on the main entry's watch. Nothing happens if either is missing, the main
// one has no watch, or both are already on the same one.
void CTextureManager::shareWatch(u16 mainId, u16 alphaId) {
  STextureEntry* main = nullptr;
  STextureEntry* alpha = nullptr;
  mTable.withEntry(mainId, [&](STextureEntry& e) { main = &e; });
  mTable.withEntry(alphaId, [&](STextureEntry& e) { alpha = &e; });
  if (!main || !alpha || main == alpha || main->WatchId == tbx::WatchInvalid || alpha->WatchId == main->WatchId)
    return;
  // The alpha entry may still sit in another ring; it has to leave that before its NextSharer is
  // overwritten.
  releaseWatch(*alpha);
  alpha->WatchId = main->WatchId;
  // Inserted right behind main: a ring of main alone becomes main to alpha to main. The new entry
  // is pointed onwards first, or main's old successor would be lost.
  alpha->NextSharer = main->NextSharer;
  main->NextSharer = alpha;
  mListener->Textures.emplace(main->WatchId, alphaId);
}

tbx::WatchId CTextureManager::getWatchId(u16 textureId) const {
  tbx::LockScope scope(mMutex);
  tbx::WatchId watch = tbx::WatchInvalid;
  const_cast<core::CIdTable&>(mTable).withEntry(textureId,
                                                [&](STextureEntry& entry) { watch = entry.WatchId; });
  return watch;
}

// Called when a watched file changes. Deletions are ignored, so a file replaced by delete and
// create is loaded again when the new one is reported.
void CTextureManager::handleFileAction(tbx::WatchId id, const std::string& directory,
                                       const std::string& fileName, u32 action) {
  if (action == tbx::WatchActionDeleted || !mFileWatchingEnabled) return;
  tbx::LockScope scope(mMutex);
  const auto it = mListener->Textures.find(id);
  TBX_ASSERT_MSG(it != mListener->Textures.end(),
                 "watch id/texture management error, @orvane: fix your logic/buf");
  if (it == mListener->Textures.end()) return;
  // One texture per watch is enough: if it is one half of a colour and alpha pair, reloadTexture
  // finds the other half by name. The reference held here keeps it alive through the reload.
  ITexturePtr texture = mTable.get(it->second);
  if (!texture) return;
  const std::string path = directory + "/" + fileName;
  reloadTexture(texture.get(), path.c_str());
}

// Reference strings

ITexturePtr getTextureFromReference(const char* text, ITextureLookup* textures) {
  if (!textures || !text || !*text) return nullptr;
  const char* separator = std::strchr(text, ';');
  // The text has the form "path;name": "walls/brick.png;brick" asks for the name brick and falls
  // back to the path. Without a semicolon the whole text serves as both.
  const std::string path = separator ? std::string(text, separator) : std::string(text);
  ITexturePtr texture = textures->getTexture(path.c_str(), separator ? separator + 1 : text);
  // The manager said why ("Could not find texture file").
  if (!texture) tbx::BreakIntoDebugger();
  return texture;
}

// Writes the form getTextureFromReference reads. The output is cleared first, so it is empty when
// the texture or the look-up is missing.
void formatTextureReference(std::string& out, const ITexture* texture, const ITextureLookup* textures) {
  out.clear();
  if (!texture || !textures) return;
  // An unregistered texture has no entry to ask for.
  const std::string path =
      texture->getID() != ITexture::INVALID_ID ? textures->getTextureFileName(texture->getID()) : std::string();
  // A texture without a source path, such as one made in memory, is written as "<null>;name",
  // which can still be resolved by name while it is registered.
  out = path.empty() ? "<null>" : path;
  out += ';';
  out += texture->getName();
}

ITexturePtr getTextureFromReference(const char* text, IVideoDriver* driver) {
  // A null driver becomes a null look-up, which the other overload answers with null.
  return getTextureFromReference(text, driver ? static_cast<ITextureLookup*>(textureDriverGetManager(driver)) : nullptr);
}

void formatTextureReference(std::string& out, const ITexture* texture, IVideoDriver* driver) {
  formatTextureReference(out, texture,
                         driver ? static_cast<const ITextureLookup*>(textureDriverGetManager(driver)) : nullptr);
}

}  // namespace orvane::video
