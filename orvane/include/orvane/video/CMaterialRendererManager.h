// The video driver's registry of material renderers: renderer ids, material
// creation, the per-renderer scratch materials of batching and the technique
// maps (modifiers and groups) that remap a material's technique.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "tbx/core/synchronization.h"

namespace orvane::video {

class IVideoDriver;

class CMaterialRendererManager : public IReferenceCounted {
 public:
  // Built-in renderer ids.
  static constexpr u16 TEXTURE_COMMIT_RENDERER = 16;
  static constexpr u16 ERROR_RENDERER = 17;

  // One renderer id's entry. TechniqueRemap is empty or holds
  // (technique count >> M) x group count x modifier count bytes.
  struct SEntry {
    CMaterialRendererPtr Renderer;
    std::vector<u8> TechniqueRemap;
    CMaterialPtr Scratch;
  };

  explicit CMaterialRendererManager(u32 initialCapacity = 32);

  // Registers a renderer under the first free id that is not a built-in one
  // and gives it that id; 0xFFFF for a null renderer.
  u16 addRenderer(const CMaterialRendererPtr& renderer);
  // Registers a renderer under a fixed id (the built-in ones), replacing the
  // slot's renderer and its remap table.
  bool setRenderer(u16 id, const CMaterialRendererPtr& renderer);
  // Empty for an id without a renderer.
  CMaterialRendererPtr getRenderer(u16 id) const;
  CMaterialRendererPtr getRenderer(const char* name) const;
  // The size of the id table (filled and empty slots).
  u32 getRendererSlotCount() const;

  // A new material of the renderer; empty (after an assertion report) when
  // the id has no renderer or the technique is out of range.
  CMaterialPtr createMaterialInstance(IVideoDriver* driver, u16 rendererId, u8 technique, const char* name);
  // The renderer's scratch material (made on first use) loaded with the
  // material's technique and parameters: the batching snapshot.
  CMaterialPtr getSnapshotMaterial(const CMaterialPtr& material);
  // Drops the cached scratch materials and the renderers only this manager
  // still holds.
  void removeUnused();

  // Technique maps: the modifiers that remap techniques, and the groups.
  u32 addTechniqueModifier(const char* name);
  u32 getTechniqueModifierCount() const { return static_cast<u32>(mModifierNames.size()); }
  const std::vector<std::string>& getTechniqueModifierNames() const { return mModifierNames; }
  u32 addGroup(const char* name);
  u32 getGroupCount() const { return static_cast<u32>(mGroupNames.size()); }
  const std::vector<std::string>& getGroupNames() const { return mGroupNames; }
  // Sets the renderer's remap table: the byte at
  // B x (G x modifier + group) + base technique is the remapped base
  // technique (B base techniques, G groups). False when the size is wrong or
  // the id has no renderer.
  bool setTechniqueRemapTable(u16 rendererId, std::vector<u8> table);

  // The id's entry, read under the entry table's lock; null (after an
  // assertion report) for an id outside the table or an empty slot. The entry
  // stays valid while the renderer stays registered.
  const SEntry* getRendererEntry(u16 id) const;
  // The effective technique: with a modifier (not -1) and a remap table, the
  // remapped base technique with the technique's own modifier bits kept.
  u8 getModifiedTechnique(const CMaterialRenderer& renderer, s32 modifier, u8 group, u8 technique) const;

 protected:
  ~CMaterialRendererManager() override;

 private:
  mutable tbx::SpinLock mEntriesLock;
  std::vector<std::unique_ptr<SEntry>> mEntries;
  std::vector<std::string> mModifierNames;
  std::vector<std::string> mGroupNames;
};

using CMaterialRendererManagerPtr = boost::intrusive_ptr<CMaterialRendererManager>;

}  // namespace orvane::video
