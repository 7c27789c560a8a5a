// Loading a resource file's image, the run-time fields it must start with,
// the release of its dynamic data and of the files it depends on.
#include "orvane/collada/CResFile.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "nodeWalk.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/SCollada.h"
#include "orvane/os.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/video/IBuffer.h"

namespace orvane::collada {
namespace {

// The inner document as the image loader reads it.
class CReadFileSource : public res::source {
 public:
  explicit CReadFileSource(const io::IReadFilePtr& file) : mFile(file) {}
  int64_t read(void* buffer, uint32_t size) override {
    const s32 got = mFile->read(buffer, size);
    return got < 0 ? -1 : got;
  }
  bool seek(uint32_t position) override {
    return position <= static_cast<uint32_t>(INT32_MAX) && mFile->seek(static_cast<s32>(position));
  }
  uint64_t size() const override { return mFile->getSize() < 0 ? 0 : static_cast<uint64_t>(mFile->getSize()); }

 private:
  io::IReadFilePtr mFile;
};

// Drops the reference an 8-byte run-time slot holds and clears the slot.
template <typename T>
void releaseSlot(u8* field) {
  setRuntimeSlot<T>(field, nullptr);
}

// The bytes of an image the engine writes once the file is loaded, and what
// it keeps there.
struct SRuntimeField {
  enum EKind : u32 { ERootSlots, EHandler, EOnDemandRecord, EEffect, ENodeUrl, ESelector, EAttributeMap };
  const u8* begin;
  u32 size;
  EKind kind;
  bool operator<(const SRuntimeField& other) const {
    return std::tie(begin, size, kind) < std::tie(other.begin, other.size, other.kind);
  }
  bool operator==(const SRuntimeField& other) const = default;
};

// Every field of the document that loading, preparation and scene
// construction write: the root's slots, the channels' handlers, the on-demand
// records of clips, meshes and controllers, the materials' effects, the node
// records of particle systems, the selectors of LOD groups that name another
// document, and the attribute-map slots of geometry and controller instances'
// material bindings. Found through the whole view, as the writers find them.
std::vector<SRuntimeField> runtimeFields(const res::view& view, const u8* root, size_t budget) {
  std::vector<SRuntimeField> fields;
  const auto add = [&fields](const u8* begin, u32 size, SRuntimeField::EKind kind) {
    if (begin) fields.push_back({begin, size, kind});
  };
  add(root + SCollada::kResFile, 8, SRuntimeField::ERootSlots);
  add(root + SCollada::kRuntimeList, 4, SRuntimeField::ERootSlots);
  add(root + SCollada::kPrepared, 4, SRuntimeField::ERootSlots);

  const res::array channels = view.arrayOf(root + SLibraryAnimations::kChannels, SAnimationChannel::kSize);
  for (u32 i = 0; i < channels.count; ++i)
    add(channels.at(i, SAnimationChannel::kSize) + SAnimationChannel::kHandler, 8, SRuntimeField::EHandler);

  const auto addRecord = [&add](const u8* record) {
    if (res::isRecord(record)) add(record, res::ondemand::kRecordSize, SRuntimeField::EOnDemandRecord);
  };
  if (const u8* table = view.reference(root + SLibraryAnimations::kClipTable, 8)) {
    const res::array clips = view.arrayOf(table, SAnimationClip::kSize);
    for (u32 i = 0; i < clips.count; ++i)
      addRecord(clips.at(i, SAnimationClip::kSize) + SAnimationClip::kData);
  }
  const res::array geometries = view.arrayOf(root + SCollada::kGeometries, SGeometry::kSize);
  for (u32 i = 0; i < geometries.count; ++i) {
    const u8* geometry = geometries.at(i, SGeometry::kSize);
    if (res::read32(geometry + SGeometry::kNonMesh) == 0)
      addRecord(view.reference(geometry + SGeometry::kMesh, res::ondemand::kRecordSize));
  }
  const res::array controllers = view.arrayOf(root + SCollada::kControllers, SController::kSize);
  for (u32 i = 0; i < controllers.count; ++i) {
    const u8* controller = controllers.at(i, SController::kSize);
    const s32 type = res::readS32(controller + SController::kType);
    if (type == SController::ESkin || type == SController::EMorph)
      addRecord(view.reference(controller + SController::kData, res::ondemand::kRecordSize));
  }

  const res::array materials = view.arrayOf(root + SCollada::kMaterials, SMaterial::kSize);
  for (u32 i = 0; i < materials.count; ++i)
    add(materials.at(i, SMaterial::kSize) + SMaterial::kEffect, 4, SRuntimeField::EEffect);
  const res::array systems = view.arrayOf(root + SCollada::kParticleSystems, SParticleSystem::kSize);
  for (u32 i = 0; i < systems.count; ++i) {
    const u8* system = systems.at(i, SParticleSystem::kSize);
    if (system[SParticleSystem::kKind] == 1)
      add(view.reference(system + SParticleSystem::kNodeRecord, 8), 8, SRuntimeField::ENodeUrl);
  }

  walkSceneRecords(
      view, root, budget,
      [&](const u8* node) {
        const res::array instances = view.arrayOf(node + SNode::kInstances, SInstance::kSize);
        for (u32 k = 0; k < instances.count; ++k) {
          const u8* instance = instances.at(k, SInstance::kSize);
          const s32 kind = res::readS32(instance + SInstance::kKind);
          if (kind != EIK_GEOMETRY && kind != EIK_CONTROLLER) continue;
          const u8* record = view.reference(instance + SInstance::kRecord, SInstanceGeometry::kSize);
          const res::array bindings =
              record ? view.arrayOf(record + SInstanceGeometry::kMaterials, SInstanceMaterial::kSize)
                     : res::array{};
          for (u32 b = 0; b < bindings.count; ++b)
            add(bindings.at(b, SInstanceMaterial::kSize) + SVertexInputSections::kRuntimeMap,
                SRuntimeRecord::kSize - SVertexInputSections::kRuntimeMap, SRuntimeField::EAttributeMap);
        }
      },
      [&](const u8* group) {
        const char* otherFile = view.text(group + SInstanceLODGroup::kFile);
        if (otherFile && *otherFile) add(group + SInstanceLODGroup::kSelector, 4, SRuntimeField::ESelector);
      });
  return fields;
}

// Why the fields cannot all be written, or null. Sorts them and drops
// repeats: the same record reached twice is written alike, but any other
// shared byte would let one write clobber another's record (a reference
// count that never comes back to 0, a slot read as another object), and a
// field outside the image would change another file.
const char* faultOf(std::vector<SRuntimeField>& fields, const res::span& image) {
  for (const SRuntimeField& field : fields)
    if (!image.holds(field.begin, field.size)) return "a record the engine fills in lies outside its image";
  std::sort(fields.begin(), fields.end());
  fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
  const u8* end = nullptr;
  for (const SRuntimeField& field : fields) {
    if (end && field.begin < end) return "records the engine fills in overlap each other";
    end = std::max(end, field.begin + field.size);
  }
  return nullptr;
}

// A file must not preset what the engine fills in and reads back as its own:
// the root's slots, the channels' handlers and the state of the on-demand
// records. (The other fields hold the file's values until the engine
// replaces them.)
void clearFileState(const std::vector<SRuntimeField>& fields) {
  for (const SRuntimeField& field : fields) {
    auto* bytes = const_cast<u8*>(field.begin);
    if (field.kind == SRuntimeField::ERootSlots || field.kind == SRuntimeField::EHandler)
      std::memset(bytes, 0, field.size);
    else if (field.kind == SRuntimeField::EOnDemandRecord)
      res::clearRecord(bytes);
  }
}

}  // namespace

namespace records {

void prepareMesh(u8* payload, u32 size) {
  const res::span chunk{payload, payload + size};
  const res::view within(&chunk, 1);
  if (within.holds(payload + SMesh::kVertexData, res::ondemand::kRecordSize))
    res::clearRecord(payload + SMesh::kVertexData);
  if (within.holds(payload + SMesh::kVertexBuffer, 8)) res::write64(payload + SMesh::kVertexBuffer, 0);
  const res::array groups = within.arrayOf(payload + SMesh::kGroups, SPrimitiveGroup::kSize);
  // Groups laid over the mesh's own fields would have their records and slots
  // share bytes with the vertex data record and buffer: the mesh has none.
  if (groups.count && groups.first < payload + SMesh::kSize) {
    os::logf(ELL_ERROR, "A mesh's primitive groups overlap its own fields; they are left out");
    res::write32(payload + SMesh::kGroups, 0);
    return;
  }
  for (u32 i = 0; i < groups.count; ++i) {
    auto* group = const_cast<u8*>(groups.at(i, SPrimitiveGroup::kSize));
    res::clearRecord(group + SPrimitiveGroup::kIndexData);
    res::write64(group + SPrimitiveGroup::kMeshBuffer, 0);
    res::write64(group + SPrimitiveGroup::kIndexBuffer, 0);
  }
}

void cleanupMesh(u8* payload, u32 size) {
  const res::span chunk{payload, payload + size};
  const res::view within(&chunk, 1);
  const res::array groups = within.arrayOf(payload + SMesh::kGroups, SPrimitiveGroup::kSize);
  for (u32 i = 0; i < groups.count; ++i) {
    auto* group = const_cast<u8*>(groups.at(i, SPrimitiveGroup::kSize));
    releaseSlot<video::IBuffer>(group + SPrimitiveGroup::kIndexBuffer);
    releaseSlot<scene::CMeshBuffer>(group + SPrimitiveGroup::kMeshBuffer);
  }
  if (within.holds(payload + SMesh::kVertexBuffer, 8)) releaseSlot<video::IBuffer>(payload + SMesh::kVertexBuffer);
}

void prepareSkin(u8* payload, u32 size) {
  if (size < SSkin::kSize) return;
  res::clearRecord(payload + SSkin::kSkinningData);
  res::clearRecord(payload + SSkin::kSecondBlock);
  res::write64(payload + SSkin::kVertexBuffer, 0);
}

void cleanupSkin(u8* payload, u32 size) {
  if (size >= SSkin::kSize) releaseSlot<video::IBuffer>(payload + SSkin::kVertexBuffer);
}

}  // namespace records

// Loads the file a header links, keeps it as a dependency and hands its image
// to the relocation when it is a shared file.
class CResFile::CLinker : public res::linker {
 public:
  explicit CLinker(CResFile& owner) : mOwner(owner) {}
  const res::fileData* link(const char* name) override {
    CResFileManager* manager = CResFileManager::getInst();
    CResFilePtr linked = manager ? manager->load(name, CResFileManager::ELF_PRELOAD) : nullptr;
    if (!linked) return nullptr;
    mOwner.addDependency(linked);
    return linked->getData().isShared() ? &linked->getData() : nullptr;
  }

 private:
  CResFile& mOwner;
};

CResFile::CResFile(const char* name, const io::IReadFilePtr& file, bool inPlace) : mName(name ? name : "") {
  load(file, inPlace);
}

void CResFile::load(const io::IReadFilePtr& file, bool inPlace) {
  if (!file) return;
  const std::string shown = !mName.empty() ? mName : (file->getFileName() ? file->getFileName() : "");
  if (inPlace && file->isMemoryFile()) {
    // Only an image that was relocated in the arena can be used where it lies;
    // any other is read like a file.
    auto* memory = static_cast<u8*>(file->getMemory());
    const s32 size = file->getSize();
    if (memory && size > 0 && res::arena::instance().contains(memory, static_cast<size_t>(size)) &&
        (res::read16(memory + res::header::kFlags) & res::header::kRelocated) &&
        mData.adopt(memory, static_cast<u32>(size))) {
      mFile = file;
      mInnerSize = static_cast<u32>(size);
      if (findRoot()) {
        rebuildSpans();
        return;
      }
      mData.release();
      mFile = nullptr;
    }
  }

  CResFileManager* manager = CResFileManager::getInst();
  std::pair<io::IReadFilePtr, u32> inner = manager ? manager->getReadFile(file) : std::make_pair(file, 0u);
  if (!inner.first) {
    os::logf(ELL_ERROR, "Cannot load \"%s\": the archive holds no inner document", shown.c_str());
    return;
  }
  mInnerPosition = inner.second;
  mInnerSize = inner.first->getSize() < 0 ? 0 : static_cast<u32>(inner.first->getSize());
  // A member the archive stores compressed comes inflated in memory; chunks
  // are then read from that copy.
  if (inner.first->isMemoryFile()) mInnerFile = inner.first;

  CReadFileSource source(inner.first);
  CLinker linker(*this);
  if (mData.read(source, &linker)) {
    os::logf(ELL_ERROR, "Cannot load \"%s\": %s", shown.c_str(), res::describe(mData.lastStatus()));
    return;
  }
  if (!findRoot()) {
    os::logf(ELL_ERROR, "Cannot load \"%s\": its document root lies outside its image", shown.c_str());
    mData.release();
    return;
  }
  rebuildSpans();
  std::vector<SRuntimeField> fields =
      runtimeFields(getView(), reinterpret_cast<const u8*>(mRoot), nodeBudget(mData.imageSize()));
  if (const char* why = faultOf(fields, mData.imageSpan())) {
    os::logf(ELL_ERROR, "Cannot load \"%s\": %s", shown.c_str(), why);
    mRoot = nullptr;
    mData.release();
    mSpans.clear();
    return;
  }
  clearFileState(fields);
}

bool CResFile::findRoot() {
  const res::span image = mData.imageSpan();
  const res::view own(&image, 1);
  mRoot = reinterpret_cast<SCollada*>(
      const_cast<u8*>(own.pointer(mData.image() + res::header::kDocumentRoot, SCollada::kSize)));
  return mRoot != nullptr;
}

void CResFile::releaseDynamicData() {
  const res::span image = mData.imageSpan();
  const res::view own(&image, 1);
  auto* root = reinterpret_cast<u8*>(mRoot);

  // The list is linked by the engine; the budget only stops a walk that a
  // broken link would send round in circles.
  u32 budget = mData.imageSize() / SRuntimeRecord::kSize + 1;
  for (const u8* record = own.reference(root + SCollada::kRuntimeList, SRuntimeRecord::kSize);
       record && budget > 0; --budget) {
    releaseSlot<IReferenceCounted>(const_cast<u8*>(record) + SRuntimeRecord::kObject);
    record = own.reference(record + SRuntimeRecord::kLink, SRuntimeRecord::kSize);
  }
  res::write32(root + SCollada::kRuntimeList, 0);

  // Taking a handle and dropping it frees loaded data nobody holds.
  const auto releaseUnheld = []<typename T>(const res::view& within, const u8* record, T*) {
    if (record && within.holds(record, res::ondemand::kRecordSize))
      res::onDemandPointer<T>(const_cast<u8*>(record)).reset();
  };
  if (own.arrayOf(root + SLibraryAnimations::kChannels, SAnimationChannel::kSize).count > 0) {
    if (const u8* table = own.reference(root + SLibraryAnimations::kClipTable, 8)) {
      const res::array clips = own.arrayOf(table, SAnimationClip::kSize);
      for (u32 i = 0; i < clips.count; ++i)
        releaseUnheld(own, clips.at(i, SAnimationClip::kSize) + SAnimationClip::kData,
                      static_cast<SAnimationData*>(nullptr));
    }
  }

  const res::array geometries = own.arrayOf(root + SCollada::kGeometries, SGeometry::kSize);
  for (u32 i = 0; i < geometries.count; ++i) {
    const u8* geometry = geometries.at(i, SGeometry::kSize);
    if (res::read32(geometry + SGeometry::kNonMesh) != 0) continue;
    const u8* record = own.reference(geometry + SGeometry::kMesh, res::ondemand::kRecordSize);
    if (!record) continue;
    res::onDemandPointer<SMesh> mesh(const_cast<u8*>(record));
    const res::span loaded = res::dataSpan(record);
    if (loaded.begin) {
      const res::view chunk(&loaded, 1);
      releaseUnheld(chunk, loaded.begin + SMesh::kVertexData, static_cast<SRawData*>(nullptr));
      const res::array groups = chunk.arrayOf(loaded.begin + SMesh::kGroups, SPrimitiveGroup::kSize);
      for (u32 g = 0; g < groups.count; ++g)
        releaseUnheld(chunk, groups.at(g, SPrimitiveGroup::kSize) + SPrimitiveGroup::kIndexData,
                      static_cast<SRawData*>(nullptr));
    }
  }

  const res::array controllers = own.arrayOf(root + SCollada::kControllers, SController::kSize);
  for (u32 i = 0; i < controllers.count; ++i) {
    const u8* controller = controllers.at(i, SController::kSize);
    const s32 type = res::readS32(controller + SController::kType);
    const u8* record = own.reference(controller + SController::kData, res::ondemand::kRecordSize);
    if (!record) continue;
    if (type == SController::EMorph) {
      releaseUnheld(own, record, static_cast<SMorph*>(nullptr));
    } else if (type == SController::ESkin) {
      res::onDemandPointer<SSkin> skin(const_cast<u8*>(record));
      const res::span loaded = res::dataSpan(record);
      const res::view chunk(&loaded, 1);
      if (loaded.size() >= SSkin::kSize) {
        releaseUnheld(chunk, loaded.begin + SSkin::kSkinningData, static_cast<SRawData*>(nullptr));
        releaseUnheld(chunk, loaded.begin + SSkin::kSecondBlock, static_cast<SRawData*>(nullptr));
      }
    }
  }
}

CResFile::~CResFile() {
  if (isValid()) releaseDynamicData();
  mData.release();
  // A file only this one and the cache still hold goes with it.
  CResFileManager* manager = CResFileManager::getInst();
  for (CResFilePtr& dependency : mDependencies) {
    if (dependency->getReferenceCount() != 2 || !manager) continue;
    const std::string name = dependency->getName();
    dependency = nullptr;
    manager->unload(name.c_str(), false);
  }
  mDependencies.clear();
}

bool CResFile::addDependency(const CColladaDatabase& database) { return addDependency(database.getResFile()); }

bool CResFile::addDependency(const CResFilePtr& file) {
  if (!file) return false;
  if (file.get() == this) return true;
  // Listed once: the release above counts on the file holding one reference.
  for (const CResFilePtr& known : mDependencies)
    if (known == file) return true;
  // Two files holding each other would never be freed.
  if (file->dependsOn(this)) return false;
  mDependencies.push_back(file);
  rebuildSpans();
  return true;
}

bool CResFile::dependsOn(const CResFile* file) const {
  for (const CResFilePtr& known : mDependencies)
    if (known.get() == file || known->dependsOn(file)) return true;
  return false;
}

void CResFile::rebuildSpans() {
  mSpans.clear();
  const auto add = [this](const res::fileData& data) {
    if (data.image()) mSpans.push_back(data.imageSpan());
    if (data.textSpan().begin) mSpans.push_back(data.textSpan());
  };
  add(mData);
  for (const CResFilePtr& known : mDependencies) add(known->getData());
}

}  // namespace orvane::collada
