// A skinned mesh assembled from parts: its document record (SModularMesh)
// lists categories, each offering modules (instances of skin controllers of
// the same document). The mesh keeps one chosen module per category, builds
// it as a skinned mesh bound to a common skeleton root, and shows the
// modules' buffers as buffer groups: buffers with compatible materials are
// merged into one group (one vertex, index and mesh buffer) whose skin
// attributes are rewritten so that one bone palette serves every member.
// Merged buffers are shared through the process-wide cache.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CColladaMeshBase.h"
#include "orvane/collada/CModularMeshBufferCache.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSkinnedMesh.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::collada {

class CModuleLoadingFactory;

// The instance record of a modular mesh (instance kind 13).
struct SModularMesh {
  static constexpr u32 kVisibleCategoryCount = 0;  // s32
  static constexpr u32 kCategories = 4;            // self-relative offset of visible + hidden SModuleCategory
  static constexpr u32 kHiddenCategoryCount = 8;   // s32
  static constexpr u32 kLayer = 16;
  static constexpr u32 kSize = 20;
};

struct SModuleCategory {
  static constexpr u32 kName = 0;           // text
  static constexpr u32 kDefaultModule = 8;  // text: the module chosen at construction
  static constexpr u32 kModules = 16;       // array of SInstance (8 bytes: kind, reference)
  static constexpr u32 kSize = 24;
  static constexpr u32 kModuleSize = 8;
};

class CModularMesh : public CColladaMeshBase, public ISkeletonBinding {
 public:
  // Flag bits of the state word above the skinned-mesh ones.
  enum E_MODULAR_FLAG : u32 {
    EMF_PROCESS_BUFFER = 0x200,
    EMF_SOFTWARE_MERGED = 0x400,
    EMF_DYNAMIC_MODULES = 0x800,
    EMF_PALETTE_LIMIT = 0x1000,
    EMF_TARGET_WRITTEN = 0x2000,
    EMF_MERGED_COPY = 0x4000,
    EMF_REBUILD = 0x8000,
    EMF_BOX_DIRTY = 0x10000,
  };

  struct SModuleSlot {
    s32 ModuleIndex = -1;
    CSkinnedMeshPtr Module;
    scene::CMeshBufferPtr TargetBuffer;
    std::map<const video::CMaterial*, scene::CMeshBufferPtr> TargetMap;
    // Module released, index -1, target buffer released; the map stays.
    void reset() {
      ModuleIndex = -1;
      Module = nullptr;
      TargetBuffer = nullptr;
    }
  };

  struct SModuleBufferRequirement {
    video::CMaterialPtr Material;
    u32 VertexCount = 0;
    u32 IndexCount = 0;
  };

  // `record` is the SModularMesh of the database's document; every module is
  // built with `driver` and bound to `skeletonRoot`. `settings` are the
  // dynamic-buffer settings; with `paletteLimit` hardware-skinned buffers
  // merge as far as their material's bone palette holds.
  CModularMesh(CColladaDatabase& database, video::IVideoDriver* driver, const u8* record,
               CRootSceneNode* skeletonRoot, bool processBuffer, const SBufferParams& settings,
               bool paletteLimit);
  ~CModularMesh() override;

  // ---- mesh ----
  u32 getKind() const override { return ECMT_MODULAR; }
  // The number of buffer groups.
  u32 getMeshBufferCount() const override { return static_cast<u32>(mGroups.size()); }
  // A merged group's own mesh buffer, else its member's; null past the count.
  scene::CMeshBuffer* getMeshBuffer(u32 index) const override;
  video::CMaterialPtr getMaterial(u32 index) const override;
  video::CMaterialVertexAttributeMapPtr getMaterialVertexAttributeMap(u32 index) const override;
  // Ignored past the count; a map must belong to the material's renderer.
  void setMaterial(u32 index, const video::CMaterialPtr& material,
                   const video::CMaterialVertexAttributeMapPtr& map) override;
  const core::aabbox3df& getBoundingBox() const override;
  // Not supported: reported, nothing stored.
  void setBoundingBox(const core::aabbox3df& box) override;
  // Not supported: reported, null.
  IColladaMeshPtr clone() override;
  const u8* getMeshRecord() const override { return nullptr; }
  void onAnimate(f32 time) override;
  // Rebuilds the groups when a module or a technique changed.
  void onRegisterForRendering() override;
  u32 prepareBuffer(u32 pass, video::IVideoDriver* driver, u32 index) override;
  void releaseBuffer(video::IVideoDriver*, u32) override {}

  // ---- skinning ----
  void initRenderBuffers(video::IVideoDriver* driver, bool processBuffer, const SBufferParams& settings);
  void updateBufferTechnique(u32 index);
  bool bufferUsesOwnStreams(u32 index);
  // Some group is merged in software mode.
  bool anyBufferUsesOwnStreams() const { return (mStateFlags & EMF_SOFTWARE_MERGED) != 0; }
  void setSkinnedDrawing(bool on);
  bool isSkinnedDrawing() const { return (mStateFlags & 1u) != 0; }
  // The modules carry their own bind-shape matrices: the mesh's is the
  // identity, and so is its root transformation.
  core::matrix4 getBindShapeMatrix() const { return core::matrix4(); }
  core::matrix4 getRootTransformation() const { return core::matrix4(); }
  const SBufferParams& getDynamicBufferSettings() const { return mSettings; }
  // The material of the first group with a member from slot k; null when none.
  video::CMaterialPtr getMaterialOfModule(u32 slot) const;
  bool needsTechniqueUpdate();

  // ---- categories and modules ----
  // The visible categories.
  u32 getCategoryCount() const { return mVisibleCount; }
  // Visible and hidden categories.
  u32 getSlotCount() const { return static_cast<u32>(mSlots.size()); }
  // Null past the visible categories.
  const char* getCategoryName(u32 category) const;
  // 0 past the categories.
  u32 getModuleCount(u32 category) const;
  // Null when either index is past its count.
  const char* getModuleName(u32 category, s32 module) const;
  // The first module of that exact name; -1 for none or past the visible categories.
  s32 findModule(u32 category, const char* name) const;
  // -1 past the slots.
  s32 getModule(u32 category) const;
  // Chooses module `module` (-1: none) of the category; refused (false,
  // reported) past the slots or the category's modules. The groups are
  // rebuilt at once with `rebuildNow`, else on the next frame.
  bool setModule(u32 category, s32 module, bool rebuildNow);
  // The slot's module; null when none or past the slots.
  CSkinnedMesh* getModuleMesh(u32 slot) const;
  scene::CMeshBuffer* getModuleTargetBuffer(u32 slot) const;
  // Resizes the slot list; with `rebuild` a list that shrank is rebuilt at
  // once (the rebuild's answer).
  u32 setSlotCount(u32 count, bool rebuild);
  // Appends per distinct (compatible) material of the category's modules the
  // largest vertex and index counts of its buffers. Nothing past the visible
  // categories.
  void getModuleBufferRequirements(u32 category, std::vector<SModuleBufferRequirement>& out);
  // The slot takes `buffer` as its target for modules drawn with `material`;
  // nothing past the visible categories.
  void setModuleTargetBuffer(u32 category, const video::CMaterial* material,
                             const scene::CMeshBufferPtr& buffer);
  void refreshModuleTargets();
  // Hands back a buffer lent by the material warm-up.
  void releaseWarmUpBuffer(const scene::CMeshBufferPtr& buffer);

  // ---- groups ----
  // Forms the groups anew when a rebuild is pending; 0 or the merge's error.
  u32 rebuild(bool processBuffer);
  const std::vector<SBufferGroup>& getGroups() const { return mGroups; }
  const SModularMeshKey& getCacheKey() const { return mKey; }
  // How many rebuilds formed the groups.
  u32 getRebuildCount() const { return mRebuildCount; }
  // Whether the last rebuild found its buffers in the cache.
  bool lastRebuildHitCache() const { return mLastHit; }
  video::IVideoDriver* getDriver() const { return mDriver; }

  // ---- skeleton ----
  void bindSkin(CRootSceneNode* root, u32 flags) override;

 private:
  struct SCategory {
    const char* Name = nullptr;
    const char* DefaultModule = nullptr;
    // Per module its SInstanceGeometry (null when the entry is unusable) and name.
    std::vector<const u8*> Instances;
    std::vector<const char*> Names;
  };

  void readRecord(const u8* record);
  CSkinnedMeshPtr buildModule(const u8* instance);
  void computeBoundingBox() const;

  // Merging (the groups, the buffers and the skinning of merged groups).
  void releaseGroups();
  void buildGroups();
  void makeKey(SModularMeshKey& key) const;
  u32 mergeGroup(SBufferGroup& group, u32 copyMask, u32 fillMask);
  void assignPaletteBases(SBufferGroup& group, u32 copyMask);
  void skinGroup(u32 index, u32 pass, bool targetsOnly);
  bool hasDynamicTarget(s32 slot) const;
  u32 jointCount(const CSkinnedMesh& module) const;

  std::string mFileName;
  video::IVideoDriver* mDriver = nullptr;
  const u8* mRecord = nullptr;
  // Not counted: the root owns the node that owns this mesh.
  CRootSceneNode* mSkeletonRoot = nullptr;
  std::unique_ptr<CModuleLoadingFactory> mModuleFactory;
  std::vector<SCategory> mCategories;
  u32 mVisibleCount = 0;
  std::vector<SModuleSlot> mSlots;
  std::vector<SBufferGroup> mGroups;
  SModularMeshKey mKey;
  mutable core::aabbox3df mBox;
  SBufferParams mSettings;
  u32 mRebuildCount = 0;
  bool mLastHit = false;
  bool mWarnedDynamicGroups = false;
};

using CModularMeshPtr = boost::intrusive_ptr<CModularMesh>;

}  // namespace orvane::collada
