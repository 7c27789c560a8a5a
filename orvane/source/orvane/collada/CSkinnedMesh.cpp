// The skinned mesh: its skin read from a skin controller (bones, inverse bind
// matrices, bone boxes, influence data), its source mesh, the choice of skin
// technique per buffer, skinned drawing switched on and off, the posed box
// and the skeleton root.
#include "orvane/collada/CSkinnedMesh.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "controllerNesting.h"
#include "detail/CColladaSoftwareSkinTechnique.h"
#include "detail/ISkinTechnique.h"
#include "orvane/CLanFactory.h"
#include "orvane/collada/CColladaOnDemandReader.h"
#include "orvane/collada/SCollada.h"
#include "orvane/os.h"
#include "orvane/video/CStreamBufferProvider.h"
#include "orvane/video/IVideoDriver.h"
#include "resOnDemand.h"
#include "skinData.h"
#include "tbx/core/assert.h"

namespace orvane::collada {

// Which instance skinned a shared skinned buffer last, and what the
// registering instance's check of the buffer's influences found: every
// instance of the configuration reads the same influences.
class CSkinnedOutputMark : public IReferenceCounted {
 public:
  // Compared with `this` for identity and not dereferenced, so it may name an instance that is
  // gone.
  const void* SkinnedBy = nullptr;
  bool InfluencesChecked = false;
  // Has a meaning only while InfluencesChecked is true.
  bool Skinnable = false;
};
namespace {

// Guards the first load of every skin record.
std::mutex& skinRecordMutex() {
  static std::mutex mutex;
  return mutex;
}

core::matrix4 readMatrix(const u8* at) {
  // Copied bytewise, so the source bytes need no float alignment.
  f32 values[16];
  std::memcpy(values, at, sizeof(values));
  return core::matrix4(values);
}

video::IBufferPtr influenceBuffer(video::IVideoDriver* driver, const res::span& bytes) {
  // The size has to fit the 32-bit Size field, and an empty span or a null driver gives no buffer.
  if (!driver || bytes.size() == 0 || bytes.size() > 0xFFFFFFFFu) return nullptr;
  video::SBufferDescription description;
  description.Kind = video::EBK_VERTEX_DATA;
  description.Usage = video::EBU_NONE;
  description.Size = static_cast<u32>(bytes.size());
  auto* copy = new u8[bytes.size()];
  std::memcpy(copy, bytes.begin, bytes.size());
  description.ClientData = copy;
  description.TakeOwnership = 1;
  video::IBufferPtr buffer;
  if (!driver->createBuffer(buffer, description) || !buffer) {
    // The copy is freed here only when no buffer came back. A buffer that does exist was given
    // ownership through TakeOwnership, and freeing the copy as well would release it twice.
    if (!buffer) delete[] copy;
    return nullptr;
  }
  return buffer;
}

}  // namespace

CSkinnedMesh::CSkinnedMesh(CColladaDatabase& database, video::IVideoDriver* driver, const u8* controller,
                           CRootSceneNode* owner, u8 flag)
    : CColladaMeshBase(database),
      FileName(database.getFileName() ? database.getFileName() : ""),
      Skin(std::make_unique<SSkinControllerData>()),
      Binding(std::make_unique<SBoneBinding>()),
      Settings(std::make_unique<detail::SDynamicBufferSettings>()),
      Driver(driver),
      ControllerRecord(controller) {
  // Each failure below ends in refuse() and a return: the object still exists, but without a
  // source and with zero buffers. Callers see that as an empty mesh and not as an exception.
  const res::view view = database.getView();
  if (!controller || !view.holds(controller, SController::kSize)) {
    refuse("its controller lies outside the document");
    return;
  }
  if (const char* id = view.text(controller + SController::kId)) ObjectId = id;
  mObjectId = ObjectId.c_str();
  mObjectName = view.text(controller + SController::kName);
  // The const is cast away because loading the record on demand takes it as writable.
  auto* record = const_cast<u8*>(view.reference(controller + SController::kData, res::ondemand::kRecordSize));
  if (!record || !res::isRecord(record)) {
    refuse("it has no skin data");
    return;
  }
  res::onDemandPointer<SSkin> handle(record);
  if (!res::data(record)) {
    const std::lock_guard<std::mutex> lock(skinRecordMutex());
    // Tested again under the lock, since another thread may have loaded the record after the first
    // test.
    if (!res::data(record)) {
      CColladaOnDemandReader reader(database.getCollada());
      res::load(record, reader, 0, res::onDemandTraits<SSkin>::type);
    }
  }
  // From here on, references are checked against the loaded chunk and no longer against the
  // document view.
  const res::span chunk = res::dataSpan(record);
  const res::view within(&chunk, 1);
  const u8* skin = chunk.begin;
  if (!skin || !within.holds(skin, SSkin::kSize)) {
    refuse("its skin data could not be loaded");
    return;
  }
  const char* source = within.text(skin + SSkin::kSource);
  if (!source || source[0] != '#') {
    refuse("its source is not a local reference ('#' and an id)");
    return;
  }
  Skin->SourceId = source;
  const res::array joints = within.arrayOf(skin + SSkin::kJoints, SSkin::kJointSize);
  // The stored count is compared with the one arrayOf() granted, so a list that was not accepted
  // in full is refused and not cut short. The upper limit keeps the count within the signed
  // BoneCount.
  if (res::read32(skin + SSkin::kJoints) != joints.count || joints.count > 0x7FFFFFFF) {
    refuse("its bone list lies outside its data");
    return;
  }
  Skin->BoneCount = static_cast<s32>(joints.count);
  for (u32 j = 0; j < joints.count; ++j) {
    const char* name = within.text(joints.at(j, SSkin::kJointSize));
    if (!name) {
      refuse("a bone name lies outside its data");
      return;
    }
    Skin->BoneNames.emplace_back(name);
  }
  // A matrix takes 64 bytes, 16 floats of 4, so three bones need 192. A skin without bones has no
  // matrices to find, and null is no error then.
  const u8* inverse =
      joints.count ? within.reference(skin + SSkin::kInverseBindMatrices, joints.count * 64u) : nullptr;
  if (joints.count && !inverse) {
    refuse("its inverse bind matrices lie outside its data");
    return;
  }
  for (u32 j = 0; j < joints.count; ++j) Skin->InverseBindMatrices.push_back(readMatrix(inverse + j * 64u));
  Skin->BindShapeMatrix = readMatrix(skin + SSkin::kBindShapeMatrix);
  // Boxes are optional and their count is not compared with the bones. Without them
  // computeBoundingBox() falls back to the bone positions.
  const res::array boxes = within.arrayOf(skin + SSkin::kJointBoxes, SSkin::kJointBoxSize);
  for (u32 b = 0; b < boxes.count; ++b) {
    // Six floats per box: the minimum corner, then the maximum corner.
    f32 v[6];
    std::memcpy(v, boxes.at(b, SSkin::kJointBoxSize), sizeof(v));
    core::aabbox3df box;
    box.MinCorner.set(v[0], v[1], v[2]);
    box.MaxCorner.set(v[3], v[4], v[5]);
    Skin->BoneBoxes.push_back(box);
  }
  Skin->WeightsPerVertex = skin[SSkin::kMaxInfluences];

  // The influence data is a second on-demand record, embedded in the skin data just loaded, and
  // gets the same test, lock and test again.
  auto* influences = const_cast<u8*>(skin + SSkin::kSkinningData);
  if (res::isRecord(influences)) {
    res::onDemandPointer<SRawData> data(influences);
    if (!res::data(influences)) {
      const std::lock_guard<std::mutex> lock(skinRecordMutex());
      if (!res::data(influences)) {
        CColladaOnDemandReader reader(database.getCollada());
        res::load(influences, reader, 1, res::onDemandTraits<SRawData>::type);
      }
    }
    // Stays null without a driver, so this constructor refuses the skin in that case too.
    Skin->InfluenceBuffer = influenceBuffer(driver, res::dataSpan(influences));
  }
  if (!Skin->InfluenceBuffer) {
    refuse("its influence data could not be loaded");
    return;
  }

  // The source may itself be a controller, whose construction can nest further. The depth is
  // tested before this level opens its own scope, and that scope lasts until the constructor
  // returns, so it covers the construction of the source.
  if (SControllerNestingScope::isTooDeep()) {
    refuse("its source is a chain of controllers too deep, or one that leads back to itself");
    return;
  }
  SControllerNestingScope nesting;
  // The id is looked up without its '#'. A geometry is tried first; a controller is tried only
  // when there is an owner to build it for.
  scene::IMeshPtr mesh = database.constructGeometryById(driver, source + 1);
  if (!mesh && owner) mesh = database.constructControllerById(driver, source + 1, owner);
  if (!mesh) {
    refuse("its source mesh could not be built");
    return;
  }
  Source = mesh;
  finishConstruction(flag);
}

CSkinnedMesh::CSkinnedMesh(const CColladaDatabase& database, const char* objectId,
                           const scene::IMeshPtr& source, const SSkinControllerData& skin, u8 flag)
    : CColladaMeshBase(database),
      ObjectId(objectId ? objectId : ""),
      FileName(database.getFileName() ? database.getFileName() : ""),
      Source(source),
      Skin(std::make_unique<SSkinControllerData>(skin)),
      Binding(std::make_unique<SBoneBinding>()),
      Settings(std::make_unique<detail::SDynamicBufferSettings>()) {
  // Points into ObjectId, so that string must not change while the mesh lives. The skin data was
  // copied and no driver is taken here; initRenderBuffers() can supply one.
  mObjectId = ObjectId.c_str();
  if (!Source) {
    refuse("it has no source mesh");
    return;
  }
  finishConstruction(flag);
}

void CSkinnedMesh::finishConstruction(u8 flag) {
  const u32 buffers = Source->getMeshBufferCount();
  // mBufferFlags holds one bit per buffer, set with 1u << index, so an index must stay below the
  // width of the flags.
  if (buffers > MAX_BUFFERS) {
    char why[96];
    std::snprintf(why, sizeof(why), "its source has %u buffers; a skin draws at most %u", buffers,
                  MAX_BUFFERS);
    refuse(why);
    return;
  }
  // Matters for a skin handed over ready-made: reading one from a document makes the two counts
  // equal.
  if (Skin->BoneCount < 0 || static_cast<size_t>(Skin->BoneCount) > Skin->BoneNames.size()) {
    refuse("it names fewer bones than it counts");
    return;
  }
  Entries.clear();
  for (u32 i = 0; i < buffers; ++i) {
    Entries.push_back(std::make_unique<detail::SSkinEntry>());
    Entries.back()->Material = Source->getMaterial(i);
    Entries.back()->AttributeMap = Source->getMaterialVertexAttributeMap(i);
  }
  CLanFactory& factory = *CLanFactory::getInstance();
  // One technique of each kind serves all entries, which refer to it by plain pointer. Both are
  // given the same skin and binding objects, so bones bound through one can be read from Binding
  // afterwards.
  Hardware = factory.createHardwareMatrixSkinTechnique(*Skin, *Binding);
  Software = factory.createSoftwareSkinTechnique(*Skin, *Binding);
  if (auto* software = dynamic_cast<detail::CColladaSoftwareSkinTechnique*>(Software.get()))
    software->setFlag(flag);
  // Skinned drawing starts on.
  mStateFlags = 0x3;
}

CSkinnedMesh::~CSkinnedMesh() {
  // A key without a Resource means that the instance is no user of the table. The entries are
  // cleared before the techniques they point to.
  if (SharedKey.Resource) CSharedProcessBufferCache::instance().release(SharedKey);
  Entries.clear();
  Hardware.reset();
  Software.reset();
  Source = nullptr;
}

void CSkinnedMesh::refuse(const char* why) {
  os::logf(ELL_ERROR, "database %s: skin controller %s is refused: %s", FileName.c_str(), ObjectId.c_str(),
           why);
  // Source and Entries are emptied together. Methods that have checked inRange() rely on this:
  // where there is an entry, there is a source.
  Source = nullptr;
  Entries.clear();
}

// ---- mesh ----

u32 CSkinnedMesh::getMeshBufferCount() const { return static_cast<u32>(Entries.size()); }

scene::CMeshBuffer* CSkinnedMesh::getMeshBuffer(u32 index) const {
  return inRange(index) ? Entries[index]->Output.Buffer.get() : nullptr;
}

void CSkinnedMesh::setBoundingBox(const core::aabbox3df&) {
  TBX_ASSERT_MSG(false, "CSkinnedMesh::setBoundingBox is not supported; the box follows the bones");
}

IColladaMeshPtr CSkinnedMesh::clone() {
  TBX_ASSERT_MSG(false, "CSkinnedMesh::clone is not supported");
  return nullptr;
}

video::CMaterialPtr CSkinnedMesh::getMaterial(u32 index) const {
  return inRange(index) ? Entries[index]->Material : nullptr;
}

video::CMaterialVertexAttributeMapPtr CSkinnedMesh::getMaterialVertexAttributeMap(u32 index) const {
  return inRange(index) ? Entries[index]->AttributeMap : nullptr;
}

void CSkinnedMesh::setMaterial(u32 index, const video::CMaterialPtr& material,
                               const video::CMaterialVertexAttributeMapPtr& map) {
  if (!inRange(index)) return;
  if (map) {
    TBX_ASSERT_MSG(material, "an attribute map needs its material");
    TBX_ASSERT_MSG(!material || material->getMaterialRenderer() == map->getMaterialRenderer(),
                   "the attribute map was made for another material renderer");
  }
  detail::SSkinEntry& entry = *Entries[index];
  entry.Material = material;
  entry.AttributeMap = map;
  // 255 stands for "nothing chosen, nothing built". It makes chooseTechnique() look again and the
  // next updateBufferTechnique() rebuild the output. Until then the entry keeps its old technique
  // and buffer.
  entry.TechniqueIndex = 255;
  entry.PreviousTechniqueIndex = 255;
  Source->setMaterial(index, material, map);
}

const u8* CSkinnedMesh::getMeshRecord() const {
  // The source can be any kind of mesh, and one that is not a collada mesh has no record to give.
  const auto* mesh = dynamic_cast<const IColladaMesh*>(Source.get());
  return mesh ? mesh->getMeshRecord() : nullptr;
}

void CSkinnedMesh::onAnimate(f32 time) {
  if (!Source) return;
  Source->onAnimate(time);
  for (const auto& entry : Entries) {
    // Clearing DoneMask lets every buffer be skinned again for the new pose; the previous mask is
    // kept beside it.
    entry->PreviousDoneMask = entry->DoneMask;
    entry->DoneMask = 0;
  }
  BoxDirty = true;
}

void CSkinnedMesh::onRegisterForRendering() {
  // An update may join or leave shared buffers for all entries at once. An instance that is still
  // unshared afterwards tries again at each registration, for instance once its last buffer has
  // been built.
  for (u32 i = 0; i < Entries.size(); ++i) updateBufferTechnique(i);
  if (SharingProcessBuffers && !SharedKey.Resource) shareBuffers();
}

u32 CSkinnedMesh::prepareBuffer(u32 pass, video::IVideoDriver* driver, u32 index) {
  if (!inRange(index)) return 16;
  // The source is prepared even when skinned drawing is off, and its status is the answer whenever
  // the technique does not run or returns 16.
  const u32 d = Source->prepareBuffer(pass, driver, index);
  detail::SSkinEntry& entry = *Entries[index];
  const scene::CMeshBuffer* source = Source->getMeshBuffer(index);
  if (!entry.Technique || !entry.Output.Buffer || !source) return d;
  if (!isSkinnedDrawing()) return d;
  CSkinnedOutputMark* mark = nullptr;
  if (SharedKey.Resource && entry.Technique->usesOwnStreams() && index < OutputMarks.size()) {
    // Other instances skin into the same streams: once another one did,
    // this one skins its own pose again.
    mark = static_cast<CSkinnedOutputMark*>(OutputMarks[index].get());
    // With A and B sharing, A skins and leaves its mark. B finds A there, clears its DoneMask and
    // skins its own pose. When A draws again it finds B and skins once more, although its own
    // DoneMask said the work was done.
    if (mark && mark->SkinnedBy != this) entry.DoneMask = 0;
  }
  const u32 status = entry.Technique->prepareBuffer(pass, index, driver, entry, *source);
  if (mark) mark->SkinnedBy = this;
  return status == 16 ? d : status;
}

void CSkinnedMesh::releaseBuffer(video::IVideoDriver* driver, u32 index) {
  if (Source && inRange(index)) Source->releaseBuffer(driver, index);
}

// ---- skinning ----

void CSkinnedMesh::initRenderBuffers(video::IVideoDriver* driver, bool hardwareOnly, u32 usage, u32 copies) {
  // A null driver keeps the one the mesh already has.
  if (driver) Driver = driver;
  HardwareOnly = hardwareOnly;
  Settings->Usage = usage;
  Settings->Copies = copies;
  for (u32 i = 0; i < Entries.size(); ++i) {
    // Without this, chooseTechnique() would return early for an unchanged technique number.
    Entries[i]->TechniqueIndex = 255;
    chooseTechnique(i);
  }
  // A configuration that other instances hold already: their buffers are
  // taken as they are, without building any of this instance's own first.
  if (SharingProcessBuffers && joinSharedBuffers()) {
    BoxDirty = true;
    return;
  }
  // Does nothing for an instance that shares nothing. For one that does, it rebuilds all entries,
  // and the loop below then passes over those that got their output.
  unshareBuffers();
  for (u32 i = 0; i < Entries.size(); ++i) updateBufferTechnique(i);
  if (SharingProcessBuffers) shareBuffers();
  BoxDirty = true;
}

bool CSkinnedMesh::describeSharedRecords(std::vector<SProcessBufferRecord>& records) const {
  // Fills in just what the key is made from. The shared objects First, Second and Fourth are added
  // by shareBuffers(), since a lookup does not need them.
  records.assign(Entries.size(), SProcessBufferRecord());
  for (u32 i = 0; i < Entries.size(); ++i) {
    const detail::SSkinEntry& entry = *Entries[i];
    const scene::CMeshBuffer* source = Source->getMeshBuffer(i);
    if (!source) return false;
    records[i].Material = entry.Material;
    records[i].AttributeMask =
        source->getVertexStreams() ? source->getVertexStreams()->getAttributeMask() : 0;
    records[i].AttributeMap = entry.AttributeMap;
  }
  return true;
}

SSharedProcessBufferKey CSkinnedMesh::makeSharedKey(const void* resource,
                                                    const std::vector<SProcessBufferRecord>& records) const {
  std::vector<SProcessBufferTarget> bones(Skin->BoneNames.size());
  for (size_t j = 0; j < bones.size(); ++j) {
    // A bone without a node keeps its default target. Binding->Nodes may also be shorter than the
    // list of names, for example before the bones are bound.
    if (j >= Binding->Nodes.size() || !Binding->Nodes[j]) continue;
    bones[j].Index = static_cast<s32>(j);
    // Points into BoneNames; the key stores just a hash of the name, so nothing refers to it after
    // the return.
    bones[j].Name = Skin->BoneNames[j].c_str();
  }
  // The skin controller's record; a mesh made from parts shares with none.
  const void* mesh = ControllerRecord ? static_cast<const void*>(ControllerRecord) : this;
  return CSharedProcessBufferCache::makeKey(resource, mesh, records, bones);
}

bool CSkinnedMesh::joinSharedBuffers() {
  // The bind pose drawn with skinned drawing off goes into buffers of the
  // instance's own.
  if (!Source || Entries.empty() || !isSkinnedDrawing()) return false;
  const void* resource = getDatabase().getResFile().get();
  if (!resource) return false;
  std::vector<SProcessBufferRecord> records;
  if (!describeSharedRecords(records)) return false;
  SSharedProcessBufferKey key = makeSharedKey(resource, records);
  CSharedProcessBufferCache& cache = CSharedProcessBufferCache::instance();
  // Adds this instance as a user before the old key is released. For a sole user whose key is
  // unchanged the count goes 1, 2, 1; the other order would reach 0 and destroy the buffers about
  // to be taken.
  const CSharedProcessBufferCache::Buffers* shared = cache.acquire(key, records.size());
  if (!shared) return false;
  // Released after the new entry was acquired, so that an unchanged
  // configuration keeps its entry.
  if (SharedKey.Resource) cache.release(SharedKey);
  SharedKey = std::move(key);
  for (u32 i = 0; i < Entries.size(); ++i) {
    chooseTechnique(i);
    detail::SSkinEntry& entry = *Entries[i];
    // The cast relies on shareBuffers(), which stores the entry's output mesh buffer in First.
    entry.Output.Buffer = static_cast<scene::CMeshBuffer*>((*shared)[i].First.get());
    // The registering instance has already examined these influences, so its finding is taken over
    // before adoptEntry() runs.
    if (const auto* mark = static_cast<const CSkinnedOutputMark*>((*shared)[i].Fourth.get());
        mark && mark->InfluencesChecked && !entry.InfluencesChecked) {
      entry.InfluencesChecked = true;
      entry.Skinnable = mark->Skinnable;
    }
    const bool written = entry.Technique->adoptEntry(entry, *Source->getMeshBuffer(i), HardwareOnly,
                                                     (*shared)[i].Second.get());
    mBufferFlags = written ? mBufferFlags | (1u << i) : mBufferFlags & ~(1u << i);
    // Marks the configuration as built, so that updateBufferTechnique() leaves the adopted buffer
    // alone.
    entry.PreviousTechniqueIndex = entry.TechniqueIndex;
  }
  takeSharedBuffers(*shared);
  return true;
}

void CSkinnedMesh::shareBuffers() {
  if (!Source || Entries.empty() || SharedKey.Resource) return;
  const void* resource = getDatabase().getResFile().get();
  if (!resource) return;
  std::vector<SProcessBufferRecord> records;
  if (!describeSharedRecords(records)) return;
  // All or nothing: one entry without output ends the attempt before anything is put into the
  // table.
  for (u32 i = 0; i < Entries.size(); ++i) {
    const detail::SSkinEntry& entry = *Entries[i];
    // A buffer not skinned yet cannot be shared.
    if (!entry.Output.Buffer) return;
    records[i].First = entry.Output.Buffer;
    if (entry.Storage) records[i].Second = entry.Storage->getBuffer();
    auto* mark = new CSkinnedOutputMark;
    mark->InfluencesChecked = entry.InfluencesChecked;
    mark->Skinnable = entry.Skinnable;
    records[i].Fourth = mark;
  }
  CSharedProcessBufferCache& cache = CSharedProcessBufferCache::instance();
  SSharedProcessBufferKey key = makeSharedKey(resource, records);
  const CSharedProcessBufferCache::Buffers* shared = cache.acquire(key, records.size());
  // The table's buffers are taken even after an insert, because another instance may have entered
  // the key first. This instance's own outputs are then replaced by that one's.
  if (!shared) shared = cache.insert(key, records);
  if (!shared) return;
  SharedKey = std::move(key);
  for (u32 i = 0; i < Entries.size(); ++i)
    Entries[i]->Output.Buffer = static_cast<scene::CMeshBuffer*>((*shared)[i].First.get());
  takeSharedBuffers(*shared);
}

void CSkinnedMesh::takeSharedBuffers(const CSharedProcessBufferCache::Buffers& shared) {
  // Expects the instance to be counted as a user already, and `shared` to hold one item per entry.
  OutputMarks.resize(Entries.size());
  for (u32 i = 0; i < Entries.size(); ++i) {
    detail::SSkinEntry& entry = *Entries[i];
    OutputMarks[i] = shared[i].Fourth;
    // Not prepared once per frame any more: the node asks again before each
    // draw, when this instance skins its pose into the shared streams.
    if (entry.Technique && entry.Technique->usesOwnStreams()) mBufferFlags &= ~(1u << i);
    // The storage's buffer is the entry's; this instance's own goes.
    entry.Storage.reset();
  }
}

void CSkinnedMesh::unshareBuffers() {
  if (!SharedKey.Resource) return;
  CSharedProcessBufferCache::instance().release(SharedKey);
  // Cleared before the rebuild, so the instance counts as unshared from here and cannot release
  // the same key twice.
  SharedKey = {};
  OutputMarks.clear();
  // The shared objects stay as they are for the other users: every buffer
  // is made anew.
  for (u32 i = 0; i < Entries.size(); ++i) {
    detail::SSkinEntry& entry = *Entries[i];
    // Only this instance's reference is dropped. With the pointer empty, the rebuild cannot write
    // into a buffer that others draw.
    entry.Output.Buffer = nullptr;
    entry.Storage.reset();
    entry.PreviousTechniqueIndex = 255;
    entry.DoneMask = 0;
    rebuildEntry(i);
  }
}

void CSkinnedMesh::chooseTechnique(u32 index) {
  detail::SSkinEntry& entry = *Entries[index];
  // An entry without a material counts as technique 0 and, having no renderer, ends up with the
  // software technique. After this call the entry has a technique either way.
  const u8 technique = entry.Material ? entry.Material->getTechnique() : 0;
  if (entry.Technique && entry.TechniqueIndex == technique) return;
  entry.TechniqueIndex = technique;
  const video::CMaterialRenderer* renderer =
      entry.Material ? entry.Material->getMaterialRenderer().get() : nullptr;
  entry.Technique = renderer && Hardware->supports(*renderer, technique) ? Hardware.get() : Software.get();
}

void CSkinnedMesh::updateBufferTechnique(u32 index) {
  if (!inRange(index) || !Source) return;
  chooseTechnique(index);
  const detail::SSkinEntry& entry = *Entries[index];
  // Both conditions are needed: an equal index says nothing about an output that was not built or
  // was dropped.
  if (entry.PreviousTechniqueIndex == entry.TechniqueIndex && entry.Output.Buffer) return;
  // A new configuration: taken from the table when other instances hold it,
  // else the shared buffers are left to the others and built anew.
  if (SharedKey.Resource) {
    // Either call deals with all entries, this one included, so nothing remains to be done for the
    // single index.
    if (!SharingProcessBuffers || !joinSharedBuffers()) unshareBuffers();
    return;
  }
  rebuildEntry(index);
}

void CSkinnedMesh::rebuildEntry(u32 index) {
  chooseTechnique(index);
  detail::SSkinEntry& entry = *Entries[index];
  const scene::CMeshBuffer* source = Source->getMeshBuffer(index);
  if (!source) return;
  // The result decides the buffer's bit in mBufferFlags. For index 2 the mask is 4, and the bits
  // of the other buffers stay as they are.
  const bool skinned = entry.Technique->updateEntry(entry, *source, Driver, HardwareOnly, *Settings);
  mBufferFlags = skinned ? mBufferFlags | (1u << index) : mBufferFlags & ~(1u << index);
  entry.PreviousTechniqueIndex = entry.TechniqueIndex;
  // Drawing switched off meanwhile: the new output shares the source again.
  if (!isSkinnedDrawing() && entry.Technique->usesOwnStreams() && entry.Output.Buffer)
    entry.Output.Buffer->getVertexStreams()->copyStreams(*source->getVertexStreams(),
                                                         detail::SKINNABLE_ATTRIBUTES, 0);
}

void CSkinnedMesh::skinBuffer(u32 index, const video::CMaterialPtr& material) {
  if (!inRange(index) || !Entries[index]->Technique || !Source->getMeshBuffer(index)) return;
  Entries[index]->Technique->skin(index, *Entries[index], *Source->getMeshBuffer(index), material);
}

void CSkinnedMesh::skinBuffer(u32 index) {
  if (!inRange(index) || !Entries[index]->Technique || !Source->getMeshBuffer(index)) return;
  Entries[index]->Technique->skin(index, *Entries[index], *Source->getMeshBuffer(index));
}

bool CSkinnedMesh::bufferUsesOwnStreams(u32 index) {
  if (!inRange(index)) return false;
  // The technique is brought up to date first, so the answer fits the current material even before
  // any buffer is built.
  chooseTechnique(index);
  return Entries[index]->Technique->usesOwnStreams();
}

bool CSkinnedMesh::anyBufferUsesOwnStreams() {
  bool any = false;
  // The call stands before `|| any` on purpose: the other way round, the first true would cut the
  // calls short and later entries would keep an outdated technique.
  for (u32 i = 0; i < Entries.size(); ++i) any = bufferUsesOwnStreams(i) || any;
  return any;
}

void CSkinnedMesh::setSkinnedDrawing(bool on) {
  if (isSkinnedDrawing() == on || !Source) return;
  // The bind pose goes into the buffers: never into shared ones.
  unshareBuffers();
  BoxDirty = true;
  // The state changes before the loop because rebuildEntry() asks isSkinnedDrawing(). Were it
  // still off while switching on, the rebuilt output would be given the source's streams again.
  setStateBit0(on);
  setStateBits2And4(on);
  for (u32 i = 0; i < Entries.size(); ++i) {
    detail::SSkinEntry& entry = *Entries[i];
    // Entries whose technique has no streams of its own have nothing to switch here.
    if (!bufferUsesOwnStreams(i) || !entry.Output.Buffer) continue;
    const scene::CMeshBuffer* source = Source->getMeshBuffer(i);
    if (!source) continue;
    if (on) {
      // The technique lays its own streams out again.
      entry.PreviousTechniqueIndex = 255;
      updateBufferTechnique(i);
    } else {
      entry.Output.Buffer->getVertexStreams()->copyStreams(*source->getVertexStreams(),
                                                           detail::SKINNABLE_ATTRIBUTES, 0);
      // Cleared so that no skinning counts as required or done for a buffer that now shows the
      // bind pose.
      entry.RequiredMask = 0;
      entry.DoneMask = 0;
    }
  }
}

core::matrix4 CSkinnedMesh::getRootTransformation() const {
  // The source's unskinned vertices need the bind shape matrix while skinning is off. With
  // skinning on, the caller gets the identity.
  return isSkinnedDrawing() ? core::matrix4() : Skin->BindShapeMatrix;
}

u8 CSkinnedMesh::getPaletteBase(u32 index) const { return inRange(index) ? Entries[index]->PaletteBase : 0; }
void CSkinnedMesh::setPaletteBase(u32 index, u8 base) {
  if (inRange(index)) Entries[index]->PaletteBase = base;
}
u8 CSkinnedMesh::getInfluenceOverride(u32 index) const {
  return inRange(index) ? Entries[index]->InfluenceOverride : 0xFF;
}
void CSkinnedMesh::setInfluenceOverride(u32 index, u8 count) {
  if (inRange(index)) Entries[index]->InfluenceOverride = count;
}
detail::ISkinTechnique* CSkinnedMesh::getBufferTechnique(u32 index) const {
  return inRange(index) ? Entries[index]->Technique : nullptr;
}
const detail::SDynamicBufferSettings& CSkinnedMesh::getDynamicBufferSettings() const { return *Settings; }

// ---- box ----

const core::aabbox3df& CSkinnedMesh::getBoundingBox() const {
  // The box is computed on demand: a new pose or root just marks it dirty, and repeated queries in
  // between cost nothing.
  if (BoxDirty) computeBoundingBox();
  return Box;
}

void CSkinnedMesh::computeBoundingBox() const {
  BoxDirty = false;
  // The minimum of 1 lies above the maximum of -1, which marks a box that contains nothing.
  static const core::aabbox3df empty(1, 1, 1, -1, -1, -1);
  if (!Source) {
    Box = empty;
    return;
  }
  if (!isSkinnedDrawing() || !Root) {
    Box = Source->getBoundingBox();
    return;
  }
  // Has to run before Binding->Nodes is read, because setRootNode() merely flags a rebind. The
  // software technique is used even if all buffers are skinned in hardware, as both share the
  // binding.
  Software->bindBones();
  bool any = false;
  const auto merge = [&](const core::vector3df& point) {
    // A point with a NaN or infinite coordinate is left out, as it would spoil the whole box. The
    // first accepted point replaces the old box and later ones extend it.
    if (!std::isfinite(point.X) || !std::isfinite(point.Y) || !std::isfinite(point.Z)) return;
    if (any)
      Box.addInternalPoint(point);
    else
      Box.reset(point);
    any = true;
  };
  const std::vector<const core::matrix4*>& joints = Binding->Nodes;
  if (!Skin->BoneBoxes.empty()) {
    for (size_t j = 0; j < Skin->BoneBoxes.size() && j < joints.size(); ++j) {
      const core::aabbox3df& local = Skin->BoneBoxes[j];
      // Boxes and bones are paired by index. A box inverted on one axis, such as X from 1 to -1,
      // is skipped, since transforming it would turn "empty" into real extent.
      if (!joints[j] || local.MaxCorner.X < local.MinCorner.X || local.MaxCorner.Y < local.MinCorner.Y ||
          local.MaxCorner.Z < local.MinCorner.Z)
        continue;
      core::aabbox3df posed = local;
      joints[j]->transformBoxEx(posed);
      // The posed box is again aligned to the axes, so its two extreme corners are enough to cover
      // it.
      merge(posed.MinCorner);
      merge(posed.MaxCorner);
    }
  } else {
    // Without bone boxes just the joint positions are enclosed, not the surface around them.
    for (const core::matrix4* joint : joints)
      if (joint) merge(joint->getTranslation());
  }
  if (!any) Box = empty;
}

// ---- skeleton ----

void CSkinnedMesh::setRootNode(scene::ISceneNode* root, bool remap) {
  Binding->NameMap.clear();
  // Must run while Root is still the old root: it notes the UID of the node each bone had there,
  // so the bone can be matched under the new root. A bone without a node gets an empty name.
  if (Root && remap && root != Root) {
    for (const core::stringc& name : Skin->BoneNames) {
      const scene::ISceneNodePtr node = Root->findNodeByScopeID(name.c_str());
      Binding->NameMap[name] = node ? node->getUID() : "";
    }
  }
  Root = root;
  // The nodes are not looked up here; the flag asks for that at the next binding.
  Binding->Flags |= SBoneBinding::EF_REBIND;
  if (Hardware) Hardware->setRootNode(root);
  if (Software) Software->setRootNode(root);
  BoxDirty = true;
}

void CSkinnedMesh::bindSkin(CRootSceneNode* root, u32 flags) {
  setRootNode(root, flags != 0);
  // A map filled by the remap in setRootNode() is kept, as it carries over the previous
  // assignment. It is empty when there was no earlier root, the root is unchanged or no remap was
  // asked for.
  if (!root || !Binding->NameMap.empty()) return;
  // The nodes of a collada scene answer their document id as their UID,
  // which is what a skin's bones name: a bone no node knows by scope id is
  // looked up by UID.
  for (const core::stringc& name : Skin->BoneNames) {
    const scene::ISceneNodePtr node = root->findNodeByScopeID(name.c_str());
    // A bone with no node, or whose node has no UID, maps to its own name: an unmatched "hip"
    // stays "hip" and can still be found by UID.
    Binding->NameMap[name] = node && node->getUID() ? core::stringc(node->getUID()) : name;
  }
}

}  // namespace orvane::collada
