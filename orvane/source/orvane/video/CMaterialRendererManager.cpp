// The renderer registry: ids, material creation, batching scratch materials
// and the technique maps that remap a material's technique.
#include "orvane/video/CMaterialRendererManager.h"

#include <cstring>

#include "tbx/core/assert.h"

namespace orvane::video {

namespace {
bool isBuiltInId(size_t id) {
  return id == CMaterialRendererManager::TEXTURE_COMMIT_RENDERER ||
         id == CMaterialRendererManager::ERROR_RENDERER;
}
}  // namespace

CMaterialRendererManager::CMaterialRendererManager(u32 initialCapacity) { mEntries.reserve(initialCapacity); }

// Scratch materials hold their renderers: drop them before the renderers.
CMaterialRendererManager::~CMaterialRendererManager() {
  for (auto& entry : mEntries) {
    if (entry) entry->Scratch.reset();
  }
}

u16 CMaterialRendererManager::addRenderer(const CMaterialRendererPtr& renderer) {
  if (!renderer) return CMaterialRenderer::INVALID_PARAMETER_ID;
  tbx::LockScope<tbx::SpinLock> scope(mEntriesLock);
  // The built-in ids stay for setRenderer.
  size_t id = 0;
  while (id < mEntries.size() && (mEntries[id] || isBuiltInId(id))) ++id;
  while (isBuiltInId(id)) ++id;
  if (id >= 0xFFFF) return 0xFFFF;
  if (id >= mEntries.size()) mEntries.resize(id + 1);
  mEntries[id] = std::make_unique<SEntry>();
  mEntries[id]->Renderer = renderer;
  renderer->setID(static_cast<u16>(id));
  return static_cast<u16>(id);
}

bool CMaterialRendererManager::setRenderer(u16 id, const CMaterialRendererPtr& renderer) {
  if (id == 0xFFFF) return false;
  std::unique_ptr<SEntry> old;
  {
    tbx::LockScope<tbx::SpinLock> scope(mEntriesLock);
    if (id >= mEntries.size()) mEntries.resize(size_t(id) + 1);
    old = std::move(mEntries[id]);
    if (renderer) {
      mEntries[id] = std::make_unique<SEntry>();
      mEntries[id]->Renderer = renderer;
      renderer->setID(id);
    }
  }
  // The old entry's materials and renderer are released outside the lock.
  if (old) old->Scratch.reset();
  return true;
}

CMaterialRendererPtr CMaterialRendererManager::getRenderer(u16 id) const {
  tbx::LockScope<tbx::SpinLock> scope(mEntriesLock);
  return id < mEntries.size() && mEntries[id] ? mEntries[id]->Renderer : nullptr;
}

CMaterialRendererPtr CMaterialRendererManager::getRenderer(const char* name) const {
  if (!name) return nullptr;
  tbx::LockScope<tbx::SpinLock> scope(mEntriesLock);
  for (const auto& entry : mEntries) {
    if (entry && std::strcmp(entry->Renderer->getName(), name) == 0) return entry->Renderer;
  }
  return nullptr;
}

u32 CMaterialRendererManager::getRendererSlotCount() const {
  tbx::LockScope<tbx::SpinLock> scope(mEntriesLock);
  return static_cast<u32>(mEntries.size());
}

// The driver argument is the renderer's own driver; renderers are made before
// their materials, so it is not needed to build one here.
CMaterialPtr CMaterialRendererManager::createMaterialInstance(IVideoDriver* /*driver*/, u16 rendererId,
                                                              u8 technique, const char* name) {
  const CMaterialRendererPtr renderer = getRenderer(rendererId);
  TBX_ASSERT_MSG(renderer != nullptr, "no material renderer with id %d", rendererId);
  if (!renderer) return nullptr;
  SMaterialState state;
  state.Technique = technique;
  return CMaterial::create(renderer, name, state, nullptr, nullptr);
}

CMaterialPtr CMaterialRendererManager::getSnapshotMaterial(const CMaterialPtr& material) {
  if (!material) return nullptr;
  const CMaterialRendererPtr& renderer = material->getMaterialRenderer();
  const u16 id = renderer->getID();
  CMaterialPtr scratch;
  {
    tbx::LockScope<tbx::SpinLock> scope(mEntriesLock);
    if (id >= mEntries.size() || !mEntries[id] || mEntries[id]->Renderer != renderer) return nullptr;
    scratch = mEntries[id]->Scratch;
  }
  if (!scratch) {
    CMaterialPtr made = CMaterial::allocate(renderer, renderer->getName());
    if (!made) return nullptr;
    tbx::LockScope<tbx::SpinLock> scope(mEntriesLock);
    if (id < mEntries.size() && mEntries[id] && mEntries[id]->Renderer == renderer) {
      if (!mEntries[id]->Scratch) mEntries[id]->Scratch = made;
      scratch = mEntries[id]->Scratch;
    } else {
      scratch = made;
    }
  }
  scratch->assign(material);
  return scratch;
}

void CMaterialRendererManager::removeUnused() {
  std::vector<CMaterialPtr> scratches;
  std::vector<std::unique_ptr<SEntry>> unused;
  {
    tbx::LockScope<tbx::SpinLock> scope(mEntriesLock);
    for (auto& entry : mEntries) {
      if (!entry) continue;
      scratches.push_back(std::move(entry->Scratch));
    }
  }
  // Releasing the scratch materials may leave renderers held by this manager alone.
  scratches.clear();
  {
    tbx::LockScope<tbx::SpinLock> scope(mEntriesLock);
    for (auto& entry : mEntries) {
      if (entry && entry->Renderer->getReferenceCount() == 1) unused.push_back(std::move(entry));
    }
    while (!mEntries.empty() && !mEntries.back()) mEntries.pop_back();
  }
}

u32 CMaterialRendererManager::addTechniqueModifier(const char* name) {
  mModifierNames.emplace_back(name ? name : "");
  return static_cast<u32>(mModifierNames.size() - 1);
}

u32 CMaterialRendererManager::addGroup(const char* name) {
  mGroupNames.emplace_back(name ? name : "");
  return static_cast<u32>(mGroupNames.size() - 1);
}

bool CMaterialRendererManager::setTechniqueRemapTable(u16 rendererId, std::vector<u8> table) {
  tbx::LockScope<tbx::SpinLock> scope(mEntriesLock);
  if (rendererId >= mEntries.size() || !mEntries[rendererId]) return false;
  const CMaterialRenderer& renderer = *mEntries[rendererId]->Renderer;
  const size_t expected =
      size_t(renderer.getBaseTechniqueCount()) * getGroupCount() * getTechniqueModifierCount();
  if (!table.empty() && table.size() != expected) return false;
  mEntries[rendererId]->TechniqueRemap = std::move(table);
  return true;
}

const CMaterialRendererManager::SEntry* CMaterialRendererManager::getRendererEntry(u16 id) const {
  const SEntry* entry = nullptr;
  {
    tbx::LockScope<tbx::SpinLock> scope(mEntriesLock);
    if (id < mEntries.size()) entry = mEntries[id].get();
  }
  TBX_ASSERT_MSG(entry != nullptr, "no material renderer entry for id %d", id);
  return entry;
}

u8 CMaterialRendererManager::getModifiedTechnique(const CMaterialRenderer& renderer, s32 modifier, u8 group,
                                                  u8 technique) const {
  if (modifier < 0) return technique;
  TBX_ASSERT(static_cast<u32>(modifier) < getTechniqueModifierCount());
  TBX_ASSERT(group < getGroupCount());
  TBX_ASSERT(technique < renderer.getTechniqueCount());
  if (static_cast<u32>(modifier) >= getTechniqueModifierCount() || group >= getGroupCount() ||
      technique >= renderer.getTechniqueCount())
    return technique;

  const u32 m = renderer.getTechniqueModifierCount();
  const u32 baseCount = renderer.getTechniqueCount() >> m;
  const size_t index =
      size_t(baseCount) * (getGroupCount() * static_cast<u32>(modifier) + group) + (technique >> m);
  tbx::LockScope<tbx::SpinLock> scope(mEntriesLock);
  const u16 id = renderer.getID();
  if (id >= mEntries.size() || !mEntries[id]) return technique;
  const std::vector<u8>& remap = mEntries[id]->TechniqueRemap;
  if (index >= remap.size()) return technique;
  return static_cast<u8>((remap[index] << m) | (technique & ((1u << m) - 1)));
}

}  // namespace orvane::video
