// The renderer registry: a name table (power-of-two buckets, doubled as it
// fills) and the entries by id, both under one spin lock; the shared
// materials, the built-in id cache and the technique maps that remap a
// material's technique.
#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "orvane/core/CNameTable.h"
#include "orvane/core/makeRandomName.h"
#include "orvane/core/matchesPattern.h"
#include "orvane/core/orvaneAlloc.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "tbx/core/assert.h"
#include "tbx/core/synchronization.h"

namespace orvane::video {

namespace {
// One past the last valid index, so a single comparison tells whether an entry has a built-in
// index.
constexpr u16 NO_BUILTIN = CMaterialRendererManager::BUILTIN_RENDERER_COUNT;
}  // namespace

// One registered renderer; a block of the engine allocator.
struct CMaterialRendererManager::SEntry : public core::CNameTableHook {
  // The shared material holds a reference to the renderer too, so as long as it exists the
  // renderer's count is at least 2.
  CMaterialPtr SharedMaterial;
  // One row of base technique indices for each pair of modifier and group; empty when the
  // renderer's techniques are not remapped.
  std::vector<u8> TechniqueRemap;
  u16 BuiltinIndex = NO_BUILTIN;
  // The registry's own reference. A count of 1 on the renderer therefore means that nobody else
  // uses it.
  CMaterialRendererPtr Renderer;
  // The renderer's own name, the key of the name table.
  const char* Name = nullptr;
  // Computed once from Name by makeEntry, before the entry goes into the table.
  u32 Hash = 0;
  u16 ID = INVALID_ID;
};

// The state behind the manager, guarded by Lock. Methods ending in Locked expect the caller to
// hold it. A registered entry is found both by name in Names and at Entries[ID], so the two are
// changed together in placeLocked and unlinkLocked; making and destroying entries is kept outside
// the lock.
struct CMaterialRendererManager::SRegistry {
  using Scope = tbx::LockScope<tbx::SpinLock>;

  // The id table starts with room for as many renderers as the name table
  // has buckets.
  explicit SRegistry(u32 bucketCount) : Names(bucketCount) { Entries.reserve(bucketCount); }

  // Under the lock.
  SEntry* findLocked(const char* name) const { return name ? Names.find(name) : nullptr; }
  // An id past the end and an id whose slot has been emptied both give null.
  SEntry* entryLocked(u16 id) const { return id < Entries.size() ? Entries[id] : nullptr; }

  // The lowest empty slot from `from` on.
  u16 nextFreeIdLocked(size_t from) const {
    // With slots A, B, empty, C a search from 0 returns 2; with no gap it returns the size, which
    // is the slot to append. INVALID_ID itself is not handed out, so reaching it means that the
    // table is full.
    size_t id = from;
    while (id < Entries.size() && Entries[id]) ++id;
    return id < INVALID_ID ? static_cast<u16>(id) : INVALID_ID;
  }

  // Links the entry into slot id (appending empty slots up to it).
  void placeLocked(SEntry* entry, u16 id) {
    entry->ID = id;
    // The insertion stands outside the assert so that it also happens in builds without asserts.
    // The caller has checked that the name is free.
    const bool inserted = Names.insert(*entry);
    TBX_ASSERT(inserted);
    if (id >= Entries.size()) Entries.resize(size_t(id) + 1, nullptr);
    Entries[id] = entry;
    // Slots below id are all taken, because id was the lowest free one, so the search need not
    // start again from 0.
    if (id == FirstFreeId) FirstFreeId = nextFreeIdLocked(id);
  }

  // Takes the entry out of the table; it is destroyed by the caller, outside
  // the lock.
  void unlinkLocked(SEntry* entry) {
    if (entry->BuiltinIndex < NO_BUILTIN) BuiltinIds[entry->BuiltinIndex] = INVALID_ID;
    Names.erase(*entry);
    Entries[entry->ID] = nullptr;
    // The lowest free id is used next, so an id kept after its renderer was removed may later name
    // a different renderer. Empty slots at the end are trimmed below; gaps in the middle stay,
    // since moving entries would change their ids.
    if (entry->ID < FirstFreeId) FirstFreeId = entry->ID;
    while (!Entries.empty() && !Entries.back()) Entries.pop_back();
    if (FirstFreeId > Entries.size()) FirstFreeId = nextFreeIdLocked(Entries.size());
  }

  // The entry of a renderer, a block of the engine allocator; null when the
  // block cannot be had.
  static SEntry* makeEntry(const CMaterialRendererPtr& renderer) {
    void* block = OrvaneAlloc(sizeof(SEntry), 0);
    if (!block) return nullptr;
    auto* entry = new (block) SEntry();
    entry->Renderer = renderer;
    // The text belongs to the renderer, and the reference stored just above keeps it alive as long
    // as the entry.
    entry->Name = renderer->getName();
    entry->Hash = core::CNameTable<SEntry>::hashOf(entry->Name);
    return entry;
  }
  // Releases the renderer, its shared material and its remap table; never
  // under the lock, as their destruction may call back into the registry.
  static void destroyEntry(SEntry* entry) {
    if (!entry) return;
    // The material goes before the renderer reference that the entry holds, so the renderer is
    // still there while its material is torn down.
    entry->SharedMaterial = nullptr;
    entry->~SEntry();
    // The entry was built in place in an allocator block, so destructor and release are two
    // separate steps.
    FreeMemory(entry);
  }

  // Mutable so that const look-ups can take it.
  mutable tbx::SpinLock Lock;
  core::CNameTable<SEntry> Names;
  std::vector<SEntry*> Entries;
  // The lowest empty slot, equal to the size of Entries when there is no gap, or INVALID_ID when
  // no id is left.
  u16 FirstFreeId = 0;
  u16 BuiltinIds[BUILTIN_RENDERER_COUNT];
};

CMaterialRendererManager::CMaterialRendererManager(u32 bucketCount) {
  mRegistry = std::make_unique<SRegistry>(bucketCount);
  // The array has no initializer of its own, so its values are undefined until this loop has run.
  for (u16& id : mRegistry->BuiltinIds) id = INVALID_ID;
}

CMaterialRendererManager::~CMaterialRendererManager() {
  // The entries are gathered under the lock and destroyed after it is released, because a
  // destructor may call back into the registry and would then wait for a lock its own thread
  // holds.
  std::vector<SEntry*> entries;
  {
    SRegistry::Scope scope(mRegistry->Lock);
    for (SEntry* entry : mRegistry->Entries)
      if (entry) entries.push_back(entry);
    // The table links entries through a hook inside them, so it must let go of them before they
    // are freed.
    mRegistry->Names.clear();
    mRegistry->Entries.clear();
  }
  // Shared materials hold their renderers: they go first.
  for (SEntry* entry : entries) entry->SharedMaterial = nullptr;
  for (SEntry* entry : entries) SRegistry::destroyEntry(entry);
}

// ---- registration and look-ups ------------------------------------------------

u16 CMaterialRendererManager::registerMaterialRenderer(const CMaterialRendererPtr& renderer) {
  if (!renderer) return INVALID_ID;
  // Allocated before the lock is taken, which keeps the time under the spin lock short.
  SEntry* entry = SRegistry::makeEntry(renderer);
  if (!entry) return INVALID_ID;
  u16 id = INVALID_ID;
  {
    SRegistry::Scope scope(mRegistry->Lock);
    SRegistry& registry = *mRegistry;
    // The check for the name and the insertion happen under one hold of the lock, so two threads
    // cannot both register the same name.
    const bool taken = registry.findLocked(entry->Name) != nullptr;
    TBX_ASSERT_MSG(!taken, "material renderer \"%s\" is registered already", entry->Name);
    if (!taken && registry.FirstFreeId != INVALID_ID) {
      id = registry.FirstFreeId;
      registry.placeLocked(entry, id);
      // Set before the lock is released, so a thread that finds the renderer through the registry
      // sees its id already in place.
      renderer->setID(id);
    }
  }
  // INVALID_ID also marks failure here: the name was taken or no id was left. The unused entry is
  // destroyed and the caller's reference is untouched.
  if (id == INVALID_ID) SRegistry::destroyEntry(entry);
  return id;
}

u16 CMaterialRendererManager::getMaterialRendererID(const char* name) const {
  if (!name) return INVALID_ID;
  // Read under the lock: another thread may be registering and rehashing.
  SRegistry::Scope scope(mRegistry->Lock);
  const SEntry* entry = mRegistry->findLocked(name);
  return entry ? entry->ID : INVALID_ID;
}

CMaterialRendererPtr CMaterialRendererManager::getMaterialRenderer(u16 id) const {
  SRegistry::Scope scope(mRegistry->Lock);
  const SEntry* entry = mRegistry->entryLocked(id);
  // The reference is copied while the lock is held, so the renderer stays alive for the caller
  // even if it is removed right afterwards.
  return entry ? entry->Renderer : nullptr;
}

CMaterialRendererPtr CMaterialRendererManager::getMaterialRenderer(const char* name) const {
  if (!name) return nullptr;
  SRegistry::Scope scope(mRegistry->Lock);
  const SEntry* entry = mRegistry->findLocked(name);
  return entry ? entry->Renderer : nullptr;
}

u32 CMaterialRendererManager::getRendererSlotCount() const {
  SRegistry::Scope scope(mRegistry->Lock);
  // Gaps count as slots: A, empty, C gives 3, so ids below this number may still have no renderer.
  return static_cast<u32>(mRegistry->Entries.size());
}

u32 CMaterialRendererManager::getBucketCount() const {
  SRegistry::Scope scope(mRegistry->Lock);
  return static_cast<u32>(mRegistry->Names.bucketCount());
}

core::stringc CMaterialRendererManager::createUniqueMaterialRendererName(const char* prefix) const {
  core::stringc name;
  // Draws again until the name is free. The name is not reserved by this; it is claimed by
  // registering a renderer under it.
  do {
    name = prefix ? prefix : "";
    name += "_";
    name += core::makeRandomName(10);
  } while (getMaterialRendererID(name.c_str()) != INVALID_ID);
  return name;
}

// ---- removal ---------------------------------------------------------------

bool CMaterialRendererManager::removeMaterialRenderer(u16 id, bool force) {
  SEntry* removed = nullptr;
  {
    SRegistry::Scope scope(mRegistry->Lock);
    SEntry* entry = mRegistry->entryLocked(id);
    // With a count of 1 the entry holds the last reference. Forcing skips that test: the registry
    // then lets go, and other holders keep the renderer alive without an id that leads to it.
    if (entry && (force || entry->Renderer->getReferenceCount() == 1)) {
      mRegistry->unlinkLocked(entry);
      removed = entry;
    }
  }
  if (!removed) return false;
  // Runs after the lock is released, since the last reference may go here and destroy the
  // renderer.
  SRegistry::destroyEntry(removed);
  return true;
}

u16 CMaterialRendererManager::removeUnreferencedMaterialRenderers(bool force) {
  u16 removed = 0;
  // Goes down from the top because removals may trim the end of the table, which leaves lower ids
  // unaffected. The test precedes the decrement: 3 slots visit 2, 1, 0, and an empty table visits
  // none.
  for (u32 id = getRendererSlotCount(); id-- > 0;)
    if (removeMaterialRenderer(static_cast<u16>(id), force)) ++removed;
  return removed;
}

// ---- shared materials ---------------------------------------------------------

CMaterialPtr CMaterialRendererManager::getSharedMaterial(u16 id, bool reset) {
  if (id == INVALID_ID) return nullptr;
  CMaterialRendererPtr renderer;
  CMaterialPtr shared;
  {
    SRegistry::Scope scope(mRegistry->Lock);
    SEntry* entry = mRegistry->entryLocked(id);
    TBX_ASSERT_MSG(entry != nullptr, "no material renderer entry for id %d", id);
    if (!entry) return nullptr;
    // Both references are copied so that the work below can go on without the lock.
    renderer = entry->Renderer;
    shared = entry->SharedMaterial;
  }
  if (shared) {
    // Resets the one material that all users share, so they see the change as well.
    if (reset) shared->reset();
    return shared;
  }
  // Made outside the lock, so another thread may do the same at the same time; the check below
  // decides which one is kept.
  CMaterialPtr made = CMaterial::allocate(renderer, nullptr, 0);
  if (!made) return nullptr;
  SRegistry::Scope scope(mRegistry->Lock);
  SEntry* entry = mRegistry->entryLocked(id);
  // The renderer was removed or its id reused in the meantime. The caller still gets a working
  // material, but it is not shared.
  if (!entry || entry->Renderer != renderer) return made;
  // The first material stored wins. A losing one is released after the lock, because it was
  // declared before the scope.
  if (!entry->SharedMaterial) entry->SharedMaterial = made;
  return entry->SharedMaterial;
}

CMaterialPtr CMaterialRendererManager::updateSharedMaterial(const CMaterialPtr& material) {
  if (!material) return nullptr;
  const CMaterialRendererPtr& renderer = material->getMaterialRenderer();
  const u16 id = renderer->getID();
  CMaterialPtr shared;
  {
    SRegistry::Scope scope(mRegistry->Lock);
    const SEntry* entry = mRegistry->entryLocked(id);
    // The id alone is not enough, as it may belong to another renderer; only the registered
    // renderer itself has a shared material to update.
    if (!entry || entry->Renderer != renderer) return nullptr;
    shared = entry->SharedMaterial;
  }
  if (shared) {
    // Assigns into the existing object, so holders of the shared material keep their pointer and
    // see the new values.
    shared->assign(material);
    return shared;
  }
  CMaterialPtr copy = material->clone();
  if (!copy) return nullptr;
  SRegistry::Scope scope(mRegistry->Lock);
  SEntry* entry = mRegistry->entryLocked(id);
  // As in getSharedMaterial, the entry has to be looked up again after the lock was released; if
  // it is gone, the caller receives an unshared copy.
  if (!entry || entry->Renderer != renderer) return copy;
  if (entry->SharedMaterial) {
    entry->SharedMaterial->assign(material);
  } else {
    entry->SharedMaterial = copy;
  }
  return entry->SharedMaterial;
}

void CMaterialRendererManager::releaseSharedMaterial(u16 id) {
  CMaterialPtr released;
  {
    SRegistry::Scope scope(mRegistry->Lock);
    SEntry* entry = mRegistry->entryLocked(id);
    if (!entry) return;
    // The renderer is held by the registry and by its shared material only.
    if (entry->SharedMaterial && entry->Renderer->getReferenceCount() == 2 &&
        entry->SharedMaterial->getReferenceCount() == 1)
      released = std::move(entry->SharedMaterial);
  }
  // Dropping the material also drops its reference to the renderer, which has to happen without
  // the lock.
  released = nullptr;
  SRegistry::Scope scope(mRegistry->Lock);
  const SEntry* entry = mRegistry->entryLocked(id);
  TBX_ASSERT(!entry || entry->Renderer->getReferenceCount() != 1 || !entry->SharedMaterial);
}

void CMaterialRendererManager::releaseUnreferencedSharedMaterials() {
  // Declared outside the locked scope so that it outlives the lock. Unlike releaseSharedMaterial,
  // this pass looks only at the material's own count, so it also releases materials whose renderer
  // is in use elsewhere.
  std::vector<CMaterialPtr> released;
  {
    SRegistry::Scope scope(mRegistry->Lock);
    for (SEntry* entry : mRegistry->Entries)
      if (entry && entry->SharedMaterial && entry->SharedMaterial->getReferenceCount() == 1)
        released.push_back(std::move(entry->SharedMaterial));
  }
  // Dropped here, after the lock: a material's last reference releases its
  // values and its renderer.
}

void CMaterialRendererManager::releaseSharedMaterials() {
  // Releasing a material empties no slot, so the ids stay put during the walk; gaps are skipped
  // inside the call.
  for (u32 id = 0; id < getRendererSlotCount(); ++id) releaseSharedMaterial(static_cast<u16>(id));
}

void CMaterialRendererManager::removeUnused() {
  // Materials have to go first: a shared material keeps its renderer's count above 1, and the
  // removal at the end spares such a renderer.
  releaseSharedMaterials();
  releaseUnreferencedSharedMaterials();
  removeUnreferencedMaterialRenderers(false);
}

// ---- built-in ids ----------------------------------------------------

u16 CMaterialRendererManager::getBuiltinMaterialRendererID(u8 index) const {
  if (index >= BUILTIN_RENDERER_COUNT) return INVALID_ID;
  SRegistry::Scope scope(mRegistry->Lock);
  // Gives INVALID_ID until an id has been set for this index.
  return mRegistry->BuiltinIds[index];
}

bool CMaterialRendererManager::setBuiltinMaterialRendererID(u8 index, u16 id) {
  if (index >= BUILTIN_RENDERER_COUNT) return false;
  SRegistry::Scope scope(mRegistry->Lock);
  SEntry* entry = mRegistry->entryLocked(id);
  if (!entry) return false;
  entry->BuiltinIndex = index;
  mRegistry->BuiltinIds[index] = id;
  return true;
}

bool CMaterialRendererManager::setBuiltinMaterialRenderer(u8 index, const CMaterialRendererPtr& renderer) {
  if (!renderer || index >= BUILTIN_RENDERER_COUNT) return false;
  // Looked up by name: an unknown renderer is registered on the way, while a name held by a
  // different renderer makes the call fail and leaves that one in place.
  u16 id = getMaterialRendererID(renderer->getName());
  if (id == INVALID_ID) {
    id = registerMaterialRenderer(renderer);
  } else if (getMaterialRenderer(id) != renderer) {
    return false;
  }
  return id != INVALID_ID && setBuiltinMaterialRendererID(index, id);
}

// The driver argument is the renderer's own driver; renderers are made before
// their materials, so it is not needed to build one here.
CMaterialPtr CMaterialRendererManager::createMaterialInstance(IVideoDriver* /*driver*/, u16 rendererId,
                                                              u8 technique, const char* name) {
  // The local reference keeps the renderer alive while the material is being built, even if
  // another thread removes it.
  const CMaterialRendererPtr renderer = getMaterialRenderer(rendererId);
  TBX_ASSERT_MSG(renderer != nullptr, "no material renderer with id %d", rendererId);
  if (!renderer) return nullptr;
  SMaterialState state;
  state.Technique = technique;
  return CMaterial::create(renderer, name, state, nullptr, nullptr);
}

// ---- technique maps ------------------------------------------------------------

u32 CMaterialRendererManager::addTechniqueModifier(const char* name) {
  // The returned position is the modifier number used to pick a row in the remap tables. Modifiers
  // and groups must all be added before tables are built, since the number of both goes into a
  // table's size and row positions.
  mModifierNames.emplace_back(name ? name : "");
  return static_cast<u32>(mModifierNames.size() - 1);
}

u32 CMaterialRendererManager::addGroup(const char* name) {
  mGroupNames.emplace_back(name ? name : "");
  return static_cast<u32>(mGroupNames.size() - 1);
}

bool CMaterialRendererManager::setTechniqueRemapTable(u16 rendererId, std::vector<u8> table) {
  // Declared before the scope so that the previous table is freed after the lock is released.
  std::vector<u8> old;
  SRegistry::Scope scope(mRegistry->Lock);
  SEntry* entry = mRegistry->entryLocked(rendererId);
  if (!entry) return false;
  const size_t expected =
      size_t(entry->Renderer->getBaseTechniqueCount()) * getGroupCount() * getTechniqueModifierCount();
  // With 4 base techniques, 3 groups and 2 modifiers a table needs 24 entries. An empty table is
  // accepted as well and switches remapping off.
  if (!table.empty() && table.size() != expected) return false;
  old.swap(entry->TechniqueRemap);
  entry->TechniqueRemap = std::move(table);
  return true;
}

bool CMaterialRendererManager::buildTechniqueMapTable(const CMaterialRenderer& renderer) {
  const u32 baseCount = renderer.getBaseTechniqueCount();
  const u32 maps = getTechniqueModifierCount();
  const u32 groups = getGroupCount();
  // A renderer with a single base technique has nothing to be mapped to.
  if (baseCount <= 1 || maps == 0 || groups == 0) return false;
  std::vector<u8> table;
  std::vector<u8> mapping(baseCount);
  // Rule sets are applied in order, and rows written later replace earlier ones.
  for (const STechniqueMapRuleSet& ruleSet : mRuleSets) {
    if (!core::matchesPattern(ruleSet.RendererPattern.c_str(), renderer.getName())) continue;
    for (const STechniqueMapEntry& entry : ruleSet.Entries) {
      for (const STechniqueMapSubEntry& subEntry : entry.SubEntries) {
        // Each sub-entry starts again from the identity, so its rows carry its own rules alone and
        // do not build on those of an earlier sub-entry.
        for (u32 b = 0; b < baseCount; ++b) mapping[b] = static_cast<u8>(b);
        bool applied = false;
        for (const STechniqueMapRule& rule : subEntry.Rules) {
          const u8 target = renderer.getBaseTechniqueId(rule.Target.c_str());
          // A target that this renderer lacks is skipped, so one rule set can serve renderers with
          // different techniques.
          if (target == CMaterialRenderer::INVALID_TECHNIQUE) continue;
          applied = true;
          for (u32 b = 0; b < baseCount; ++b) {
            // The pattern is matched against the name of the variant without modifiers: with 2
            // modifiers, base 3 is technique 3 << 2 = 12. When several rules match the same base,
            // the last one wins.
            const u8 technique = static_cast<u8>(b << renderer.getTechniqueModifierCount());
            if (rule.SourcePattern.empty() ||
                core::matchesPattern(rule.SourcePattern.c_str(), renderer.getTechniqueName(technique)))
              mapping[b] = target;
          }
        }
        // A sub-entry without a usable target must not write identity rows over those set earlier.
        if (!applied) continue;
        if (table.empty()) {
          table.resize(size_t(baseCount) * groups * maps);
          // Fills all rows with the identity, so combinations of modifier and group that no rule
          // mentions leave the technique as it is.
          for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<u8>(i % baseCount);
        }
        // The rows of every listed group under every listed map (none: all).
        for (u32 g = 0; g < groups; ++g) {
          if (!entry.Groups.empty() && std::find(entry.Groups.begin(), entry.Groups.end(), g) == entry.Groups.end())
            continue;
          for (u32 m = 0; m < maps; ++m) {
            if (!subEntry.Maps.empty() &&
                std::find(subEntry.Maps.begin(), subEntry.Maps.end(), m) == subEntry.Maps.end())
              continue;
            // Groups run fastest: with 4 bases and 3 groups, modifier 1 and group 2 start at 4 *
            // (3 * 1 + 2) = 20. getModifiedTechnique computes the same position, so the two must
            // change together.
            std::copy(mapping.begin(), mapping.end(), table.begin() + size_t(baseCount) * (groups * m + g));
          }
        }
      }
    }
  }
  // No rule applied, so nothing is stored and a table set earlier stays in force.
  if (table.empty()) return false;
  return setTechniqueRemapTable(renderer.getID(), std::move(table));
}

u8 CMaterialRendererManager::getModifiedTechnique(const CMaterialRenderer& renderer, s32 modifier, u8 group,
                                                  u8 technique) const {
  // A negative modifier means that no remapping is wanted.
  if (modifier < 0) return technique;
  TBX_ASSERT(static_cast<u32>(modifier) < getTechniqueModifierCount());
  TBX_ASSERT(group < getGroupCount());
  TBX_ASSERT(technique < renderer.getTechniqueCount());
  if (static_cast<u32>(modifier) >= getTechniqueModifierCount() || group >= getGroupCount() ||
      technique >= renderer.getTechniqueCount())
    return technique;

  const u32 m = renderer.getTechniqueModifierCount();
  const u32 baseCount = renderer.getBaseTechniqueCount();
  // Drops the modifier bits to get the base index. With 2 modifier bits, technique 13 is base 3,
  // so modifier 1 and group 2 of a renderer with 4 bases and 3 groups read entry 20 + 3 = 23.
  const size_t index =
      size_t(baseCount) * (getGroupCount() * static_cast<u32>(modifier) + group) + (technique >> m);
  SRegistry::Scope scope(mRegistry->Lock);
  const SEntry* entry = mRegistry->entryLocked(renderer.getID());
  // Ids are reused, so the entry must belong to this very renderer before its table is applied.
  if (!entry || entry->Renderer.get() != &renderer) return technique;
  const std::vector<u8>& remap = entry->TechniqueRemap;
  // Covers a renderer without a table, whose remap vector is empty.
  if (index >= remap.size()) return technique;
  // Puts the original modifier bits back on the new base: if entry 23 holds 1, technique 13
  // becomes (1 << 2) | 1 = 5.
  return static_cast<u8>((remap[index] << m) | (technique & ((1u << m) - 1)));
}

}  // namespace orvane::video
