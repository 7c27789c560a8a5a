// The collada database handle: opening, copying and the unloading rule of
// the last handle on a file, the lookups by id, index and key, and the thread
// guard of scene construction.
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CTrackHandler.h"

#include <cstring>
#include <iterator>
#include <string>

#include "nodeWalk.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"

namespace orvane::collada {
namespace {

// Where a library lies and how to search it: field is the offset of its array in the root record,
// entrySize the stride between entries, and idOffset the place of the id text within an entry.
// These are the first three arguments of findInLibrary, in the same order.
struct SLibrary {
  u32 field;
  u32 entrySize;
  u32 idOffset;
};

// findEntry's libraries, by mask bit.
constexpr SLibrary kEntryLibraries[] = {
    {SLibraryAnimations::kChannels, SAnimationChannel::kSize, SAnimationChannel::kId},
    {SCollada::kLibrary84, 24, 0},
    {SCollada::kImages, SImage::kSize, SImage::kId},
    {SCollada::kEffects, SEffect::kSize, SEffect::kId},
    {SCollada::kMaterials, SMaterial::kSize, SMaterial::kId},
    {SCollada::kGeometries, SGeometry::kSize, SGeometry::kId},
    {SCollada::kControllers, SController::kSize, SController::kId},
    {SCollada::kVisualScenes, SVisualScene::kSize, SVisualScene::kId},
};

// A null result is not an error here: without a manager or a file name the database is simply
// built with no file, and its getters then answer null, zero or an empty view. The cached-only
// flag is stripped from whatever the caller passes, so that flag never reaches the manager from
// here.
CResFilePtr loadFile(const char* fileName, u32 flags) {
  CResFileManager* manager = CResFileManager::getInst();
  return manager && fileName ? manager->load(fileName, flags & ~u32{CResFileManager::ELF_CACHED_ONLY}) : nullptr;
}

}  // namespace

CColladaDatabase::CColladaDatabase(const char* fileName, CColladaFactory* factory_)
    : CColladaDatabase(fileName, CResFileManager::ELF_PRELOAD, factory_) {}

CColladaDatabase::CColladaDatabase(const char* fileName, u32 flags, CColladaFactory* factory_)
    : resFile(loadFile(fileName, flags)), factory(factory_ ? factory_ : CColladaFactory::getDefault()) {}

// The name is resolved against the file of base. resFile is left out of the initialiser list and
// stays empty when there is no manager.
CColladaDatabase::CColladaDatabase(const CColladaDatabase& base, const char* fileName, CColladaFactory* factory_)
    : factory(factory_ ? factory_ : CColladaFactory::getDefault()) {
  if (CResFileManager* manager = CResFileManager::getInst())
    resFile = manager->loadRelativeTo(base.getResFile(), fileName, CResFileManager::ELF_PRELOAD);
}

// Shares a file that is already loaded. The handle adds its own reference, so a caller that wants
// this handle to be the last one must drop its own pointer first, as constructExternalGeometry
// does.
CColladaDatabase::CColladaDatabase(const CResFilePtr& file, CColladaFactory* factory_)
    : resFile(file), factory(factory_ ? factory_ : CColladaFactory::getDefault()) {}

// Only the file and the factory are shared. heldObjects is not copied, so data kept loaded through
// the other handle is not kept by this one.
CColladaDatabase::CColladaDatabase(const CColladaDatabase& other) : resFile(other.resFile), factory(other.factory) {}

// Copy and swap: the previous file ends up in the local copy, whose destructor applies the
// last-handle rule to it on return. Self-assignment works, because the copy holds a further
// reference throughout.
CColladaDatabase& CColladaDatabase::operator=(const CColladaDatabase& other) {
  CColladaDatabase copy(other);
  std::swap(resFile, copy.resFile);
  std::swap(factory, copy.factory);
  return *this;
}

// The reference count decides whether the file unloads. With two handles on one file the count is
// 3: the first destructor only drops its reference, the second finds 2 and unloads. Any other
// pointer to the file raises the count and so puts off the unloading in the same way.
CColladaDatabase::~CColladaDatabase() {
  // Held objects may keep records of the file loaded: they go before the
  // file can unload.
  heldObjects.clear();
  if (resFile) {
    const s32 count = resFile->getReferenceCount();
    // The manager's reference and this one at least.
    if (count < 2) tbx::BreakIntoDebugger();
    if (count == 2) {
      CColladaAnimationStreamingManager* streaming = CColladaAnimationStreamingManager::getInst();
      if (!streaming) tbx::BreakIntoDebugger();
      // The name is copied because it is needed after resFile has been released, when text owned
      // by the file may be gone.
      const std::string name = resFile->getName();
      if (streaming) streaming->removeFileData(name);
      // Our reference goes before unload is called, so that this handle no longer holds the file
      // when the manager is asked to let go of it.
      resFile = nullptr;
      if (CResFileManager* manager = CResFileManager::getInst()) manager->unload(name.c_str(), false);
    }
  }
  resFile = nullptr;
}

// Null when no file is loaded, so callers that print the name have to allow for that.
const char* CColladaDatabase::getFileName() const { return resFile ? resFile->getName() : nullptr; }

SCollada* CColladaDatabase::getCollada() const { return resFile ? resFile->getRoot() : nullptr; }

const char* CColladaDatabase::getVersion() const {
  const SCollada* root = getCollada();
  return root ? getView().text(reinterpret_cast<const u8*>(root) + SCollada::kVersion) : nullptr;
}

// Without a file this is a default view, which lets callers ask for a view before they know
// whether anything was loaded.
res::view CColladaDatabase::getView() const { return resFile ? resFile->getView() : res::view(); }

const u8* CColladaDatabase::getLibraryEntry(u32 library, u32 entrySize, s32 index) const {
  const SCollada* root = getCollada();
  // Negative indices are refused before the cast to unsigned below, where -1 would become
  // 4294967295.
  if (!root || index < 0) return nullptr;
  return getView().arrayOf(reinterpret_cast<const u8*>(root) + library, entrySize).at(static_cast<u32>(index), entrySize);
}

// A database without a root counts zero entries, so loops over a library need no check of their
// own.
u32 CColladaDatabase::getLibraryCount(u32 library, u32 entrySize) const {
  const SCollada* root = getCollada();
  return root ? getView().arrayOf(reinterpret_cast<const u8*>(root) + library, entrySize).count : 0;
}

// A linear scan comparing whole ids, case included. Entries without id text are passed over, and
// when two entries share an id the first in document order wins. The cost grows with the library,
// so repeated lookups are better kept by the caller.
const u8* CColladaDatabase::findInLibrary(u32 library, u32 entrySize, u32 idOffset, const char* id) const {
  if (!id) return nullptr;
  // Ids are looked up without the '#' of a URL. A document's URL can carry a
  // second '#': reported, and nothing is found for it (stopping here would
  // end the program on a broken file).
  TBX_ASSERT_MSG(id[0] != '#', "collada: an id is looked up with its URL's '#': %s", id);
  if (id[0] == '#') return nullptr;
  const SCollada* root = getCollada();
  if (!root) return nullptr;
  const res::view view = getView();
  const res::array entries = view.arrayOf(reinterpret_cast<const u8*>(root) + library, entrySize);
  for (u32 i = 0; i < entries.count; ++i) {
    const u8* entry = entries.at(i, entrySize);
    const char* text = view.text(entry + idOffset);
    if (text && std::strcmp(text, id) == 0) return entry;
  }
  return nullptr;
}

const u8* CColladaDatabase::findAnimationChannel(const char* id) const {
  return findInLibrary(SLibraryAnimations::kChannels, SAnimationChannel::kSize, SAnimationChannel::kId, id);
}
// Returns the first channel, in document order, whose target has the same name, a kind of the same
// group and, for the kinds that need it, the same extra value. What extra points to depends on
// kind: for 118 it is the address of a text pointer, for the other kinds that use it the address
// of a single byte.
const u8* CColladaDatabase::findChannelByTarget(const char* name, s32 kind, const void* extra) const {
  if (!name) return nullptr;
  const res::view view = getView();
  const res::array channels = view.arrayOf(reinterpret_cast<const u8*>(getCollada()) + SLibraryAnimations::kChannels,
                                           SAnimationChannel::kSize);
  // Kinds in one group match each other: a search for kind 3 accepts a channel of kind 1, since
  // both map to 1, and 9 accepts 5. Any kind outside these ranges matches only itself, so 6 does
  // not find 5.
  const auto group = [](s32 k) {
    if (k >= 1 && k <= 4) return 1;
    if (k == 5 || k == 9) return 5;
    if (k >= 119 && k <= 123) return 119;
    return k;
  };
  for (u32 i = 0; i < channels.count; ++i) {
    const u8* channel = channels.at(i, SAnimationChannel::kSize);
    const u8* target = view.reference(channel + SAnimationChannel::kTarget, SChannelTarget::kSize);
    if (!target) continue;
    const s32 own = res::readS32(target + SChannelTarget::kKind);
    const char* ownName = view.text(target + SChannelTarget::kName);
    if (!ownName || std::strcmp(ownName, name) != 0 || group(own) != group(kind)) continue;
    // The parameter is compared by its text. A null at either level of extra, or a channel without
    // a parameter name, is a mismatch and the scan goes on.
    if (kind == 118) {
      const char* const* parameter = static_cast<const char* const*>(extra);
      const char* ownParameter = view.text(target + SChannelTarget::kParameterName);
      if (!parameter || !*parameter || !ownParameter || std::strcmp(ownParameter, *parameter) != 0) continue;
    } else if (!((kind >= 1 && kind <= 5) || kind == 9 || (kind >= 119 && kind <= 123))) {
      // Reached only by kinds outside the groups above and other than 118. They need the sub-id
      // byte as well, so a null extra finds nothing for them; the grouped kinds ignore extra
      // altogether.
      if (!extra || target[SChannelTarget::kSubId] != *static_cast<const u8*>(extra)) continue;
    }
    return channel;
  }
  return nullptr;
}

// Unpacks a target record into the arguments of findChannelByTarget, so both searches follow the
// same matching rules. A record without a name finds nothing, because the search refuses a null
// name.
const u8* CColladaDatabase::findChannel(const u8* target) const {
  if (!target) return nullptr;
  const res::view view = getView();
  const s32 kind = res::readS32(target + SChannelTarget::kKind);
  // A parameter name is a text field of the record; the search takes its text.
  const char* parameter = kind == 118 ? view.text(target + SChannelTarget::kParameterName) : nullptr;
  // The address of the local parameter pointer may be passed because the search only reads it
  // during the call.
  return findChannelByTarget(view.text(target + SChannelTarget::kName), kind,
                             kind == 118 ? static_cast<const void*>(&parameter) : target + SChannelTarget::kSubId);
}

const u8* CColladaDatabase::findImage(const char* id) const {
  return findInLibrary(SCollada::kImages, SImage::kSize, SImage::kId, id);
}
const u8* CColladaDatabase::findEffect(const char* id) const {
  return findInLibrary(SCollada::kEffects, SEffect::kSize, SEffect::kId, id);
}
const u8* CColladaDatabase::findMaterial(const char* id) const {
  return findInLibrary(SCollada::kMaterials, SMaterial::kSize, SMaterial::kId, id);
}
const u8* CColladaDatabase::findGeometry(const char* id) const {
  return findInLibrary(SCollada::kGeometries, SGeometry::kSize, SGeometry::kId, id);
}
const u8* CColladaDatabase::findController(const char* id) const {
  return findInLibrary(SCollada::kControllers, SController::kSize, SController::kId, id);
}
const u8* CColladaDatabase::findCamera(const char* id) const {
  return findInLibrary(SCollada::kCameras, SCamera::kSize, SCamera::kId, id);
}
const u8* CColladaDatabase::findLight(const char* id) const {
  return findInLibrary(SCollada::kLights, SLight::kSize, SLight::kId, id);
}
const u8* CColladaDatabase::findVisualScene(const char* id) const {
  return findInLibrary(SCollada::kVisualScenes, SVisualScene::kSize, SVisualScene::kId, id);
}
const u8* CColladaDatabase::findParticleSystem(const char* id) const {
  return findInLibrary(SCollada::kParticleSystems, SParticleSystem::kSize, SParticleSystem::kId, id);
}

// Gives -1 when there is no file or no asset record, so callers must treat that value as unknown
// and not as an axis.
s32 CColladaDatabase::getUpAxis() const {
  const auto* root = reinterpret_cast<const u8*>(getCollada());
  const u8* asset = root ? getView().reference(root + SCollada::kAsset, SAssetInfo::kSize) : nullptr;
  return asset ? res::readS32(asset + SAssetInfo::kUpAxis) : -1;
}

const u8* CColladaDatabase::getIKSolver(s32 index) const {
  return getLibraryEntry(SCollada::kIKSolvers, SIKSolver::kSize, index);
}
u32 CColladaDatabase::getIKSolverCount() const { return getLibraryCount(SCollada::kIKSolvers, SIKSolver::kSize); }

// The first entry with this joint and axis settles the answer. Both are stored as single bytes, so
// a joint or axis above 255 can never match.
const u8* CColladaDatabase::findIKAxisDirection(const u8* description, u32 joint, u32 axis) const {
  if (!description) return nullptr;
  const res::array axes = getView().arrayOf(description + SIKDescription::kAxes, SIKAxisDirection::kSize);
  for (u32 i = 0; i < axes.count; ++i) {
    const u8* entry = axes.at(i, SIKAxisDirection::kSize);
    if (entry[SIKAxisDirection::kJoint] != joint || entry[SIKAxisDirection::kAxis] != axis) continue;
    const u8* direction = entry + SIKAxisDirection::kDirection;
    // The direction counts only if its leading word is 1. Otherwise the result is null at once,
    // and later entries for the same joint and axis are not considered.
    return res::read32(direction) == 1 ? direction : nullptr;
  }
  return nullptr;
}

const u8* CColladaDatabase::getGeometry(s32 index) const {
  return getLibraryEntry(SCollada::kGeometries, SGeometry::kSize, index);
}
u32 CColladaDatabase::getGeometryCount() const { return getLibraryCount(SCollada::kGeometries, SGeometry::kSize); }
const u8* CColladaDatabase::getMaterial(s32 index) const {
  return getLibraryEntry(SCollada::kMaterials, SMaterial::kSize, index);
}
u32 CColladaDatabase::getMaterialCount() const { return getLibraryCount(SCollada::kMaterials, SMaterial::kSize); }
const u8* CColladaDatabase::getEffect(s32 index) const {
  return getLibraryEntry(SCollada::kEffects, SEffect::kSize, index);
}
u32 CColladaDatabase::getEffectCount() const { return getLibraryCount(SCollada::kEffects, SEffect::kSize); }
const u8* CColladaDatabase::getController(s32 index) const {
  return getLibraryEntry(SCollada::kControllers, SController::kSize, index);
}
u32 CColladaDatabase::getControllerCount() const {
  return getLibraryCount(SCollada::kControllers, SController::kSize);
}
const u8* CColladaDatabase::getVisualScene(s32 index) const {
  return getLibraryEntry(SCollada::kVisualScenes, SVisualScene::kSize, index);
}
u32 CColladaDatabase::getVisualSceneCount() const {
  return getLibraryCount(SCollada::kVisualScenes, SVisualScene::kSize);
}

// Tries the libraries whose bits are set, from bit 0 upward, and on success narrows mask to the
// one that matched. With mask 0x18, effects (bit 3) are searched before materials (bit 4), and a
// hit in effects leaves 0x08. On failure mask is unchanged. Bits beyond the table are ignored, and
// reordering kEntryLibraries changes the meaning of every caller's mask.
const u8* CColladaDatabase::findEntry(const char* id, u32& mask) const {
  for (u32 bit = 0; bit < std::size(kEntryLibraries); ++bit) {
    if (!(mask & (1u << bit))) continue;
    const SLibrary& library = kEntryLibraries[bit];
    if (const u8* entry = findInLibrary(library.field, library.entrySize, library.idOffset, id)) {
      mask = 1u << bit;
      return entry;
    }
  }
  return nullptr;
}

const u8* CColladaDatabase::findNode(const char* id) const {
  // Only the first visual scene is searched; a node that exists solely in a later scene is not
  // found.
  const u8* scene = getVisualScene(0);
  if (!scene || !id) return nullptr;
  const res::view view = getView();
  const res::array nodes = view.arrayOf(scene + SVisualScene::kNodes, SNode::kSize);
  // resFile can be used without a check because a scene was found, which needs a loaded file. The
  // walk is given a budget computed from the size of the file's image.
  return walkNodes(view, nodes, nodeBudget(resFile->getData().imageSize()), [&view, id](const u8* node) {
    const char* text = view.text(node + SNode::kId);
    return text && std::strcmp(text, id) == 0;
  });
}

// Finds the last clip whose key is not above the given one, by binary search; the table must be
// sorted by ascending key. With keys 0, 10, 20 and key 15, mid 1 moves lo to 2, mid 2 moves hi to
// 1, and clip 1 is returned. Of clips with equal keys the last is found.
const u8* CColladaDatabase::findAnimationClip(s32 key) const {
  const SCollada* root = getCollada();
  if (!root) return nullptr;
  const res::view view = getView();
  const u8* table = view.reference(reinterpret_cast<const u8*>(root) + SLibraryAnimations::kClipTable, 8);
  TBX_ASSERT_MSG(table, "findAnimationClip: the document has no clip table");
  if (!table) return nullptr;
  const res::array clips = view.arrayOf(table, SAnimationClip::kSize);
  if (clips.count == 0) return nullptr;
  // The search starts at 1 because clip 0 is the fallback: a key below that of clip 1 leaves hi at
  // 0, even if it is also below the key of clip 0. With a single clip the loop does not run.
  s64 lo = 1;
  s64 hi = static_cast<s64>(clips.count) - 1;
  while (lo <= hi) {
    const s64 mid = (lo + hi) / 2;
    if (key >= res::readS32(clips.at(static_cast<u32>(mid), SAnimationClip::kSize) + SAnimationClip::kKey))
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return clips.at(static_cast<u32>(hi), SAnimationClip::kSize);
}

// Puts the record at the front of a list kept inside the loaded image. A null record empties the
// list by writing 0 to its head.
void CColladaDatabase::linkRuntimeRecord(u8* record) {
  auto* root = reinterpret_cast<u8*>(getCollada());
  if (!root) return;
  const res::view view = getView();
  u8* head = root + SCollada::kRuntimeList;
  // Links are signed 32-bit distances from the field that holds them, with 0 for no target. A
  // field at 0x100 pointing to 0x180 stores 0x80; pointing to 0x80 it stores 0xFFFFFF80. The old
  // head value therefore cannot be copied into the new record: its target is resolved and measured
  // again from the new field.
  const auto distance = [](const u8* from, const u8* to) {
    return to ? static_cast<u32>(static_cast<s32>(reinterpret_cast<intptr_t>(to) - reinterpret_cast<intptr_t>(from)))
              : 0u;
  };
  // A record outside the file's view is ignored and the list stays as it was.
  if (record && !view.holds(record, SRuntimeRecord::kSize)) return;
  // The link has to be written before the head: it reads the present first record through the
  // head, which the last write replaces.
  if (record)
    res::write32(record + SRuntimeRecord::kLink, distance(record + SRuntimeRecord::kLink,
                                                          view.reference(head, SRuntimeRecord::kSize)));
  res::write32(head, distance(head, record));
}

// These count the guards now alive on each side, for the whole process, so nested constructions on
// one side simply add up.
std::atomic<s32> SConstructionThreadGuard::ConstructingSceneOnRenderContextOwner{0};
std::atomic<s32> SConstructionThreadGuard::ConstructingSceneOnWorkerThread{0};

// The own counter is raised before the other is examined. If both sides enter at the same moment,
// at least one of them then sees the other; checking first would let both pass unnoticed.
SConstructionThreadGuard::SConstructionThreadGuard() : RenderContextOwner(tbx::IsMainThread()) {
  (RenderContextOwner ? ConstructingSceneOnRenderContextOwner : ConstructingSceneOnWorkerThread).fetch_add(1);
  TBX_ASSERT_MSG((RenderContextOwner && ConstructingSceneOnWorkerThread == 0) ||
                     (!RenderContextOwner && ConstructingSceneOnRenderContextOwner == 0),
                 "[ORVANE: Error]\nBDAEs are under construction on worker thread and render context owner thread "
                 "simultanously.\n\nTHIS IS NOT SUPPORTED.\n\nMost reported problems are dead locks since resources "
                 "are locked by another thread while that other thread ask for the main thread to create GPU "
                 "resources.\n\nIf you want to easily dispatch constructScene process from a render context owner "
                 "thread to another thread, override bool "
                 "CColladaFactory::allowConstructSceneOnRenderContextOwnerThread() and return false instead of "
                 "true.");
}

// Uses the side remembered at construction instead of asking for the thread again, so the counter
// that was raised is the one lowered.
SConstructionThreadGuard::~SConstructionThreadGuard() {
  (RenderContextOwner ? ConstructingSceneOnRenderContextOwner : ConstructingSceneOnWorkerThread).fetch_sub(1);
}

}  // namespace orvane::collada
