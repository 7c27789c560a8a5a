// The modular mesh: its categories read from the document record, the
// module chosen per slot and built through the module-loading factory, the
// target buffers per material, the box over the modules and the per-frame
// protocol handed on to the modules. The groups are CModularMeshMerge.cpp's.
#include "orvane/collada/CModularMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "orvane/collada/CModuleLoadingFactory.h"
#include "orvane/collada/SCollada.h"
#include "orvane/os.h"
#include "orvane/video/materialCompatibility.h"
#include "resAccess.h"
#include "tbx/core/assert.h"

namespace orvane::collada {
namespace {

// A box is empty when its maximum lies below its minimum on at least one axis. A box of a single
// point, with equal corners, does not count as empty.
bool isEmptyBox(const core::aabbox3df& box) {
  return box.MaxCorner.X < box.MinCorner.X || box.MaxCorner.Y < box.MinCorner.Y ||
         box.MaxCorner.Z < box.MinCorner.Z;
}

// Comparisons with NaN are false, so isEmptyBox would take a box of NaNs for a filled one.
// computeBoundingBox therefore asks this question first.
bool isFiniteBox(const core::aabbox3df& box) {
  return std::isfinite(box.MinCorner.X) && std::isfinite(box.MinCorner.Y) && std::isfinite(box.MinCorner.Z) &&
         std::isfinite(box.MaxCorner.X) && std::isfinite(box.MaxCorner.Y) && std::isfinite(box.MaxCorner.Z);
}

// The corners are the wrong way round at the limits of a float, so isEmptyBox holds for it.
// computeBoundingBox starts from this value and leaves it in place when no module contributes a
// box.
const core::aabbox3df kEmptyBox(3.4028235e38f, 3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f,
                                -3.4028235e38f);

}  // namespace

// The order matters: the record gives the categories, the categories give the slot count, and
// setModule needs both. The default modules are set without rebuilding, so the groups are built
// once, at the end, when all slots are filled.
CModularMesh::CModularMesh(CColladaDatabase& database, video::IVideoDriver* driver, const u8* record,
                           CRootSceneNode* skeletonRoot, bool processBuffer, const SBufferParams& settings,
                           bool paletteLimit)
    : CColladaMeshBase(database),
      mFileName(database.getFileName() ? database.getFileName() : ""),
      mDriver(driver),
      mRecord(record),
      mSkeletonRoot(skeletonRoot),
      mModuleFactory(std::make_unique<CModuleLoadingFactory>(
          database.getFactory() ? database.getFactory() : CColladaFactory::getDefault())),
      mBox(kEmptyBox),
      mSettings(settings) {
  readRecord(record);
  // Skinned drawing starts on.
  mStateFlags = 0x3;
  // There is one slot per category, hidden ones included, and a slot and its category share an
  // index.
  setSlotCount(static_cast<u32>(mCategories.size()), false);
  // findModule answers -1 for a hidden category, for a missing default name and for a name that
  // matches nothing. Such a slot starts empty.
  for (u32 c = 0; c < mCategories.size(); ++c)
    setModule(c, findModule(c, mCategories[c].DefaultModule), false);
  mStateFlags = paletteLimit ? mStateFlags | EMF_PALETTE_LIMIT : mStateFlags & ~EMF_PALETTE_LIMIT;
  mStateFlags = processBuffer ? mStateFlags | EMF_PROCESS_BUFFER : mStateFlags & ~EMF_PROCESS_BUFFER;
  // rebuild returns at once without EMF_REBUILD. Setting it here makes the first rebuild run even
  // if no default module was set above.
  mStateFlags |= EMF_REBUILD | EMF_BOX_DIRTY;
  rebuild(processBuffer);
}

// releaseGroups must run while mKey is still filled, because the key is what gives back this
// mesh's use of the cached buffers.
CModularMesh::~CModularMesh() {
  releaseGroups();
  mKey.clear();
  mGroups.clear();
  mSlots.clear();
}

// Each check that fails on the record as a whole leaves the mesh with no categories and a visible
// count of 0, which the other methods treat as a valid, empty mesh. Names and instances are stored
// as the pointers the view returns, not as copies, so they depend on the document's memory.
void CModularMesh::readRecord(const u8* record) {
  mCategories.clear();
  mVisibleCount = 0;
  const res::view view = mDatabase.getView();
  if (!record || !view.holds(record, SModularMesh::kSize)) {
    os::logf(ELL_ERROR, "database %s: a modular mesh record lies outside the document; it has no categories",
             mFileName.c_str());
    return;
  }
  const s32 visible = res::readS32(record + SModularMesh::kVisibleCategoryCount);
  const s32 hidden = res::readS32(record + SModularMesh::kHiddenCategoryCount);
  // The sum is taken in 64 bits because two large positive counts could overflow an s32. A total
  // of 65535 is the most that is accepted.
  if (visible < 0 || hidden < 0 || static_cast<s64>(visible) + hidden > 0xFFFF) {
    os::logf(ELL_ERROR, "database %s: a modular mesh counts %d visible and %d hidden categories; it has none",
             mFileName.c_str(), visible, hidden);
    return;
  }
  const u32 total = static_cast<u32>(visible) + static_cast<u32>(hidden);
  if (total == 0) return;
  // The whole array is checked in one request, which is why the loop below can step from entry to
  // entry without checking each one.
  const u8* first =
      view.reference(record + SModularMesh::kCategories, size_t(total) * SModuleCategory::kSize);
  if (!first) {
    os::logf(ELL_ERROR, "database %s: the categories of a modular mesh lie outside the document; it has none",
             mFileName.c_str());
    return;
  }
  // The visible categories come first: with 3 visible and 2 hidden ones, indices 0 to 2 are
  // visible and 3 to 4 hidden. The count is stored after the checks, so it does not exceed the
  // size of mCategories.
  mVisibleCount = static_cast<u32>(visible);
  mCategories.resize(total);
  for (u32 c = 0; c < total; ++c) {
    const u8* entry = first + size_t(c) * SModuleCategory::kSize;
    SCategory& category = mCategories[c];
    category.Name = view.text(entry + SModuleCategory::kName);
    category.DefaultModule = view.text(entry + SModuleCategory::kDefaultModule);
    // A category without modules is allowed and stays empty.
    const res::array modules = view.arrayOf(entry + SModuleCategory::kModules, SModuleCategory::kModuleSize);
    for (u32 m = 0; m < modules.count; ++m) {
      const u8* instance = modules.at(m, SModuleCategory::kModuleSize);
      const u8* geometry = view.reference(instance + SInstance::kRecord, SInstanceGeometry::kSize);
      const char* name = geometry ? view.text(geometry + SInstance::kUrl) : nullptr;
      // An unusable module is logged but still takes an entry, with a null instance. This keeps
      // Instances and Names the same length and the module indices equal to the document's order.
      // buildModule returns null for such an entry.
      if (res::readS32(instance + SInstance::kKind) != EIK_CONTROLLER || !geometry || !name) {
        os::logf(ELL_ERROR,
                 "database %s: module %u of modular-mesh category %s is not a controller instance; it cannot "
                 "be chosen",
                 mFileName.c_str(), m, category.Name ? category.Name : "");
        geometry = nullptr;
      }
      category.Instances.push_back(geometry);
      category.Names.push_back(name);
    }
  }
}

// ---- categories and modules ----

const char* CModularMesh::getCategoryName(u32 category) const {
  // Hidden categories have no name here, whereas getModuleCount and getModuleName also accept
  // their indices.
  return category < mVisibleCount ? mCategories[category].Name : nullptr;
}

u32 CModularMesh::getModuleCount(u32 category) const {
  return category < mCategories.size() ? static_cast<u32>(mCategories[category].Instances.size()) : 0;
}

const char* CModularMesh::getModuleName(u32 category, s32 module) const {
  // The result can also be null for a valid index, when the document gave that module no readable
  // name.
  if (category >= mCategories.size() || module < 0 || static_cast<u32>(module) >= getModuleCount(category))
    return nullptr;
  return mCategories[category].Names[static_cast<u32>(module)];
}

// The search covers visible categories and compares names exactly, including case. If two modules
// have the same name, the first one is found.
s32 CModularMesh::findModule(u32 category, const char* name) const {
  if (category >= mVisibleCount || !name) return -1;
  const std::vector<const char*>& names = mCategories[category].Names;
  for (u32 m = 0; m < names.size(); ++m)
    if (names[m] && std::strcmp(names[m], name) == 0) return static_cast<s32>(m);
  return -1;
}

// The answer -1 stands both for an empty slot and for an index past the last slot.
s32 CModularMesh::getModule(u32 category) const {
  return category < mSlots.size() ? mSlots[category].ModuleIndex : -1;
}

// The slot keeps the reference, so the raw pointer should not be held across a change of the
// slot's module.
CSkinnedMesh* CModularMesh::getModuleMesh(u32 slot) const {
  return slot < mSlots.size() ? mSlots[slot].Module.get() : nullptr;
}

scene::CMeshBuffer* CModularMesh::getModuleTargetBuffer(u32 slot) const {
  return slot < mSlots.size() ? mSlots[slot].TargetBuffer.get() : nullptr;
}

// Builds a new module from an instance record through a temporary database on the same resource
// file, using the mesh's own module factory and skeleton root. Null is returned for a null
// instance, for a url that does not start with '#', for a failed construction and for a mesh that
// is not skinned. Nothing is stored in a slot here, so getModuleBufferRequirements can also use it
// for modules it drops again.
CSkinnedMeshPtr CModularMesh::buildModule(const u8* instance) {
  if (!instance) return nullptr;
  const res::view view = mDatabase.getView();
  const char* url = view.text(instance + SInstance::kUrl);
  if (!url || url[0] != '#') return nullptr;
  CColladaDatabase modules(mDatabase.getResFile(), mModuleFactory.get());
  const IMeshHandle mesh = modules.constructControllerInstance(mDriver, instance, mSkeletonRoot);
  if (!mesh) {
    os::logf(ELL_ERROR, "database %s: module %s of a modular mesh could not be built; its slot stays empty",
             mFileName.c_str(), url);
    return nullptr;
  }
  auto* skinned = dynamic_cast<CSkinnedMesh*>(mesh.get());
  if (!skinned || mesh->getKind() != ECMT_SKINNED) {
    os::logf(ELL_ERROR,
             "database %s: module %s of a modular mesh is not a skinned mesh; its slot stays empty",
             mFileName.c_str(), url);
    return nullptr;
  }
  // The returned pointer is made from the raw one before the local handle goes away, so the mesh
  // stays alive through the change of owner.
  return skinned;
}

// Module -1 empties the slot. The result is false for a category or module index that does not
// exist, in which case nothing has changed. True means that the request was valid: when
// buildModule fails, the slot is left empty and the result is still true, so getModuleMesh tells
// whether a module is there.
bool CModularMesh::setModule(u32 category, s32 module, bool rebuildNow) {
  if (category >= mSlots.size() || module < -1 ||
      (module >= 0 && static_cast<u32>(module) >= getModuleCount(category))) {
    os::logf(ELL_ERROR, "database %s: modular mesh: module %d of category %u does not exist; nothing changed",
             mFileName.c_str(), module, category);
    return false;
  }
  SModuleSlot& slot = mSlots[category];
  // Choosing the current module again returns here, before any flag is set, and so causes no
  // rebuild even with rebuildNow.
  if (module == slot.ModuleIndex) return true;
  // The old module is let go before the new one is built, so a failed build does not bring it
  // back.
  if (slot.Module || slot.ModuleIndex != -1) slot.reset();
  if (module != -1) {
    const CSkinnedMeshPtr built = buildModule(mCategories[category].Instances[static_cast<u32>(module)]);
    if (built) {
      slot.Module = built;
      slot.ModuleIndex = module;
      if (mSkeletonRoot) mSkeletonRoot->addSkin(built);
      const video::CMaterialPtr material = built->getMaterial(0);
      // Target buffers are looked up by the address of the module's first material. A different
      // material object with equal contents does not match.
      const auto target = slot.TargetMap.find(material.get());
      if (target != slot.TargetMap.end()) slot.TargetBuffer = target->second;
    }
  }
  // Without rebuildNow the change waits: the flag stays set until prepareBuffer,
  // onRegisterForRendering or another caller of rebuild acts on it.
  mStateFlags |= EMF_REBUILD | EMF_BOX_DIRTY;
  if (rebuildNow) onRegisterForRendering();
  updateStateFlags(true);
  return true;
}

// Slots that are cut off are reset before the vector shrinks, and new ones are reset after it
// grows. A rebuild follows when rebuildNow is set and slots were removed, and its error code is
// returned. In the other cases the result is 0.
u32 CModularMesh::setSlotCount(u32 count, bool rebuildNow) {
  const size_t old = mSlots.size();
  for (size_t s = count; s < old; ++s) mSlots[s].reset();
  mSlots.resize(count);
  for (size_t s = old; s < count; ++s) mSlots[s].reset();
  if (rebuildNow && count < old) {
    mStateFlags |= EMF_REBUILD;
    if (needsTechniqueUpdate()) mStateFlags |= EMF_REBUILD;
    return rebuild((mStateFlags & EMF_PROCESS_BUFFER) != 0);
  }
  return 0;
}

// Builds each module of the category for a moment to measure its buffers, which makes this a
// costly call. Results are added to what `out` already holds, so calls for several categories can
// gather into one list. The compatibility test dereferences the material of each entry, so entries
// passed in need one.
void CModularMesh::getModuleBufferRequirements(u32 category, std::vector<SModuleBufferRequirement>& out) {
  if (category >= mVisibleCount) {
    os::logf(ELL_ERROR, "modular mesh: category %u is not a visible category; no requirements", category);
    return;
  }
  for (const u8* instance : mCategories[category].Instances) {
    const CSkinnedMeshPtr module = buildModule(instance);
    if (!module) continue;
    for (u32 b = 0; b < module->getMeshBufferCount(); ++b) {
      const video::CMaterialPtr material = module->getMaterial(b);
      const scene::CMeshBuffer* buffer = module->getMeshBuffer(b);
      if (!material || !buffer) continue;
      const u32 vertices = buffer->getVertexCount();
      const u32 indices = buffer->getPrimitiveStream().getIndexCount();
      auto entry = std::find_if(out.begin(), out.end(), [&](const SModuleBufferRequirement& r) {
        return video::areMaterialsCompatible(r.Material.get(), r.Material->getTechnique(), material.get(),
                                             material->getTechnique(), video::EMCO_IGNORE_SKINNING);
      });
      if (entry == out.end()) {
        out.push_back({material, vertices, indices});
      } else {
        // The larger value is kept, not the sum, because a slot holds one module at a time.
        // Modules of 300 vertices with 900 indices and 500 vertices with 600 indices need 500 and
        // 900.
        entry->VertexCount = std::max(entry->VertexCount, vertices);
        entry->IndexCount = std::max(entry->IndexCount, indices);
      }
    }
  }
}

void CModularMesh::setModuleTargetBuffer(u32 category, const video::CMaterial* material,
                                         const scene::CMeshBufferPtr& buffer) {
  if (category >= mVisibleCount) {
    os::logf(ELL_ERROR, "modular mesh: category %u is not a visible category; no target buffer set",
             category);
    return;
  }
  // This records the choice. The slot's current target changes at the next refreshModuleTargets,
  // or when setModule fills the slot.
  mSlots[category].TargetMap[material] = buffer;
}

// Applies the recorded target maps to the modules now in the slots. A rebuild is requested because
// a target with an attachment takes its module out of the merged copies.
void CModularMesh::refreshModuleTargets() {
  mStateFlags |= EMF_REBUILD;
  for (u32 c = 0; c < mVisibleCount && c < mSlots.size(); ++c) {
    SModuleSlot& slot = mSlots[c];
    // The target is cleared before the lookup so that a module whose material is not in the map
    // does not keep an earlier target.
    slot.TargetBuffer = nullptr;
    if (!slot.Module) continue;
    const video::CMaterialPtr material = slot.Module->getMaterial(0);
    const auto target = slot.TargetMap.find(material.get());
    if (target != slot.TargetMap.end()) slot.TargetBuffer = target->second;
  }
}

void CModularMesh::releaseWarmUpBuffer(const scene::CMeshBufferPtr&) {
  // The warm-up's buffers are not kept: the reference handed back is dropped.
}

// A module's buffers may be spread over several groups, and the material of the first such group
// is returned. The groups are those of the last rebuild, so a module set since then may give null.
video::CMaterialPtr CModularMesh::getMaterialOfModule(u32 slot) const {
  for (const SBufferGroup& group : mGroups)
    for (const SGroupMember& member : group.Members)
      if (member.Slot == static_cast<s32>(slot)) return group.Material;
  return nullptr;
}

// This is more than a query: it updates the technique of each module buffer and reports whether
// anything changed. The loops do not stop at the first change, because the remaining buffers need
// their update too.
bool CModularMesh::needsTechniqueUpdate() {
  bool any = false;
  for (SModuleSlot& slot : mSlots) {
    if (!slot.Module) continue;
    for (u32 b = 0; b < slot.Module->getMeshBufferCount(); ++b) {
      // The value 255 stands in when there is no material. It is not compared in that case, since
      // the test below asks for a material first.
      const u8 before = slot.Module->getMaterial(b) ? slot.Module->getMaterial(b)->getTechnique() : 255;
      detail::ISkinTechnique* technique = slot.Module->getBufferTechnique(b);
      slot.Module->updateBufferTechnique(b);
      any = any || technique != slot.Module->getBufferTechnique(b) ||
            (slot.Module->getMaterial(b) && before != slot.Module->getMaterial(b)->getTechnique());
    }
  }
  return any;
}

// ---- mesh ----

scene::CMeshBuffer* CModularMesh::getMeshBuffer(u32 index) const {
  if (index >= mGroups.size()) return nullptr;
  const SBufferGroup& group = mGroups[index];
  // An unmerged group has one member, because buildGroups adds further members to merged groups
  // alone. It is drawn from the buffer of that member's module.
  if (group.isMerged()) return group.MeshBuffer.get();
  if (group.Members.empty()) return nullptr;
  const SGroupMember& member = group.Members.front();
  const CSkinnedMesh* module = getModuleMesh(static_cast<u32>(member.Slot));
  return module ? module->getMeshBuffer(static_cast<u32>(member.Buffer)) : nullptr;
}

video::CMaterialPtr CModularMesh::getMaterial(u32 index) const {
  return index < mGroups.size() ? mGroups[index].Material : nullptr;
}

video::CMaterialVertexAttributeMapPtr CModularMesh::getMaterialVertexAttributeMap(u32 index) const {
  if (index >= mGroups.size()) return nullptr;
  const SBufferGroup& group = mGroups[index];
  if (group.isMerged() || group.Members.empty()) return group.AttributeMap;
  const SGroupMember& member = group.Members.front();
  const CSkinnedMesh* module = getModuleMesh(static_cast<u32>(member.Slot));
  return module ? module->getMaterialVertexAttributeMap(static_cast<u32>(member.Buffer)) : nullptr;
}

// The change applies to the group and leaves the modules' own materials alone. It lasts until the
// next rebuild, which makes the groups anew from the modules' materials.
void CModularMesh::setMaterial(u32 index, const video::CMaterialPtr& material,
                               const video::CMaterialVertexAttributeMapPtr& map) {
  if (index >= mGroups.size()) return;
  if (map) {
    TBX_ASSERT_MSG(material, "an attribute map needs its material");
    TBX_ASSERT_MSG(!material || material->getMaterialRenderer() == map->getMaterialRenderer(),
                   "the attribute map was made for another material renderer");
  }
  mGroups[index].Material = material;
  mGroups[index].AttributeMap = map;
}

void CModularMesh::setBoundingBox(const core::aabbox3df&) {
  TBX_ASSERT_MSG(false, "CModularMesh::setBoundingBox is not supported; the box follows the modules");
}

IColladaMeshPtr CModularMesh::clone() {
  TBX_ASSERT_MSG(false, "CModularMesh::clone is not supported");
  return nullptr;
}

// The box is computed on demand. The first call after a change writes mBox and the flags although
// the method is const, and the returned reference shows later changes.
const core::aabbox3df& CModularMesh::getBoundingBox() const {
  if (mStateFlags & EMF_BOX_DIRTY) computeBoundingBox();
  return mBox;
}

void CModularMesh::computeBoundingBox() const {
  mBox = kEmptyBox;
  bool any = false;
  for (const SModuleSlot& slot : mSlots) {
    if (!slot.Module) continue;
    const core::aabbox3df& box = slot.Module->getBoundingBox();
    // A single infinite or NaN corner would spoil the box of the whole mesh, so that module is
    // left out and the others still count.
    if (!isFiniteBox(box)) {
      os::logf(ELL_WARNING, "database %s: module %s of a modular mesh has a box that is not finite; left out",
               mFileName.c_str(), slot.Module->getObjectId());
      continue;
    }
    if (isEmptyBox(box)) continue;
    // The first usable box is copied and later ones extend it by both corners. Boxes from 0 to 1
    // and from 3 to 5 on an axis give 0 to 5.
    if (!any) {
      mBox = box;
      any = true;
    } else {
      mBox.addInternalPoint(box.MaxCorner);
      mBox.addInternalPoint(box.MinCorner);
    }
  }
  const_cast<CModularMesh*>(this)->mStateFlags = (mStateFlags & ~EMF_BOX_DIRTY) | 0x100;
}

void CModularMesh::onAnimate(f32 time) {
  updateStateFlags((mStateFlags & EMF_DYNAMIC_MODULES) != 0);
  // Bit 0 is the skinned-drawing state. While it is on, the pose may change with each frame, so
  // the box is marked for a new computation.
  if (mStateFlags & 1u) mStateFlags |= EMF_BOX_DIRTY;
  for (SModuleSlot& slot : mSlots)
    if (slot.Module) slot.Module->onAnimate(time);
}

// Techniques are settled before the rebuild because grouping compares them and the merged
// attributes depend on them.
void CModularMesh::onRegisterForRendering() {
  if (needsTechniqueUpdate()) mStateFlags |= EMF_REBUILD;
  rebuild((mStateFlags & EMF_PROCESS_BUFFER) != 0);
}

// A null driver keeps the present one. The rebuild flag is set even if no module changed, so the
// groups are put together again.
void CModularMesh::initRenderBuffers(video::IVideoDriver* driver, bool processBuffer,
                                     const SBufferParams& settings) {
  if (driver) mDriver = driver;
  mSettings = settings;
  mStateFlags = processBuffer ? mStateFlags | EMF_PROCESS_BUFFER : mStateFlags & ~EMF_PROCESS_BUFFER;
  mStateFlags |= EMF_REBUILD | EMF_BOX_DIRTY;
  rebuild(processBuffer);
}

// The index names a group, not a module buffer. The call is passed on to each module buffer that
// the group contains.
void CModularMesh::updateBufferTechnique(u32 index) {
  if (index >= mGroups.size()) return;
  for (const SGroupMember& member : mGroups[index].Members)
    if (CSkinnedMesh* module = getModuleMesh(static_cast<u32>(member.Slot)))
      module->updateBufferTechnique(static_cast<u32>(member.Buffer));
}

// The question is put to each member's module as a whole, not to the single buffer in the group.
bool CModularMesh::bufferUsesOwnStreams(u32 index) {
  if (index >= mGroups.size()) return false;
  bool any = false;
  for (const SGroupMember& member : mGroups[index].Members)
    if (CSkinnedMesh* module = getModuleMesh(static_cast<u32>(member.Slot)))
      any = module->anyBufferUsesOwnStreams() || any;
  return any;
}

// The state goes to the modules present now and to the mesh's own bit 0, which prepareBuffer and
// onAnimate read. The box is marked because the modules' boxes may differ between the two modes.
void CModularMesh::setSkinnedDrawing(bool on) {
  for (SModuleSlot& slot : mSlots)
    if (slot.Module) slot.Module->setSkinnedDrawing(on);
  setStateBit0(on);
  mStateFlags |= EMF_BOX_DIRTY;
}

// Another skeleton can move the modules, so their boxes are gathered again at the next request.
void CModularMesh::bindSkin(CRootSceneNode* root, u32 flags) {
  for (SModuleSlot& slot : mSlots)
    if (slot.Module) slot.Module->bindSkin(root, flags);
  mStateFlags |= EMF_BOX_DIRTY;
}

}  // namespace orvane::collada
