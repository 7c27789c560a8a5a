// The engine's handle on one loaded ".bdae" document: cheap to copy, it shares
// the cached resource file and names the factory engine objects are built
// with; the last database on a file unloads it. Lookups find library entries
// by id and by index, nodes of the scene and animation clips by key.
#pragma once

#include <atomic>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CResFile.h"
#include "orvane/collada/SCollada.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {
class ILodSelector;
struct SLODTreeNode;
}  // namespace orvane::scene

namespace orvane::collada {

class IColladaParticleSystemSceneNode;

class CColladaDatabase {
 public:
  // Loads the file with the preload flags 0x1c. A null factory is the
  // engine's default factory.
  explicit CColladaDatabase(const char* fileName, CColladaFactory* factory = nullptr);
  // The caller's load flags; "only cached" (bit 0) is always cleared.
  CColladaDatabase(const char* fileName, u32 flags, CColladaFactory* factory);
  // A file named relative to the folder of `base`'s file.
  CColladaDatabase(const CColladaDatabase& base, const char* fileName, CColladaFactory* factory);
  // A file already loaded.
  CColladaDatabase(const CResFilePtr& file, CColladaFactory* factory);
  CColladaDatabase(const CColladaDatabase& other);
  // Shares the other's file and factory; the held objects stay.
  CColladaDatabase& operator=(const CColladaDatabase& other);
  // The last database on a file (the file then has only this database's
  // reference and the manager's) unloads it.
  ~CColladaDatabase();

  const CResFilePtr& getResFile() const { return resFile; }
  CColladaFactory* getFactory() const { return factory; }
  // Null when the database has no file.
  const char* getFileName() const;
  SCollada* getCollada() const;
  // The document's version text ("0,0,0,911" for the current format).
  const char* getVersion() const;
  // Where the document's records may lead (its image and those it depends on).
  res::view getView() const;

  // The first entry of the library (a root field of SCollada, entries of
  // `entrySize` bytes) whose id (the text at `idOffset`) equals `id`; ids are
  // given without the '#' of a URL.
  const u8* findInLibrary(u32 library, u32 entrySize, u32 idOffset, const char* id) const;
  // Entry `index` of a library, null past its end; and its count.
  const u8* getLibraryEntry(u32 library, u32 entrySize, s32 index) const;
  u32 getLibraryCount(u32 library, u32 entrySize) const;

  const u8* findAnimationChannel(const char* id) const;
  // The first channel whose target matches: the object `name` and the kind
  // (kinds 1 to 4 match each other, as do 5 and 9, and 119 to 123); for
  // kind 118 `extra` points to the parameter name's text pointer, for the
  // other kinds outside those groups to the sub-id byte that must match.
  const u8* findChannelByTarget(const char* name, s32 kind, const void* extra) const;
  // The channel of a target record (SChannelTarget); null for none.
  const u8* findChannel(const u8* target) const;
  const u8* findImage(const char* id) const;
  const u8* findEffect(const char* id) const;
  const u8* findMaterial(const char* id) const;
  const u8* findGeometry(const char* id) const;
  const u8* findController(const char* id) const;
  const u8* findCamera(const char* id) const;
  const u8* findLight(const char* id) const;
  const u8* findVisualScene(const char* id) const;
  const u8* findParticleSystem(const char* id) const;
  const u8* getGeometry(s32 index) const;
  u32 getGeometryCount() const;
  const u8* getMaterial(s32 index) const;
  u32 getMaterialCount() const;
  const u8* getEffect(s32 index) const;
  u32 getEffectCount() const;
  const u8* getController(s32 index) const;
  u32 getControllerCount() const;
  // Null when there is no visual scene.
  const u8* getVisualScene(s32 index) const;
  u32 getVisualSceneCount() const;

  // The up axis of the document's asset information (0 X, 1 Y, 2 Z); -1
  // when the document has none.
  s32 getUpAxis() const;
  const u8* getIKSolver(s32 index) const;
  u32 getIKSolverCount() const;
  // The direction record {kind 1, x, y, z} the IK description gives for the
  // joint's axis; null when it gives none (or one of another kind).
  const u8* findIKAxisDirection(const u8* description, u32 joint, u32 axis) const;

  // Searches the libraries the mask selects, in order: bit 0 animation
  // channels, 1 the library at 84, 2 images, 3 effects, 4 materials, 5
  // geometries, 6 controllers, 7 visual scenes. On a hit the mask keeps only
  // the bit of the library that held the id.
  const u8* findEntry(const char* id, u32& mask) const;
  // The node of the first visual scene with the id, depth first (a node's
  // children before its next sibling).
  const u8* findNode(const char* id) const;
  // The last clip whose key is not above `key` (entry 0 for keys below entry
  // 1's); null for an empty table.
  const u8* findAnimationClip(s32 key) const;
  // Puts a record at the head of the document's runtime list.
  void linkRuntimeRecord(u8* record);

  // ---- animation targets ----
  // The address of the default (unanimated) value an animation target
  // drives: `id` names the document entry, `kind` the target kind, `subId`
  // the first byte of the sub-id (kind 18: the morph weight's number) or, for
  // kind 118, the parameter's name text. `*out` is always written; it is
  // null when the target has no value (kinds 0 and 124 never have one; a
  // material parameter without a value answers true with null).
  bool resolveAnimationTarget(const char* id, int kind, const void** out, const void* subId);
  // The same for a channel's target record (SChannelTarget).
  bool resolveChannelTarget(const u8* target, const void** out);

  // ---- construction of scenes ----
  // The document's scene under a new root from the factory; null without a
  // file. Flags: 0x80 builds every image first (into `images`, one slot per
  // image, when given; the caller then owns those references), 0x40 gives the
  // root the document's animator.
  boost::intrusive_ptr<CRootSceneNode> constructScene(video::IVideoDriver* driver, u32 flags = 0,
                                                      video::ITexture** images = nullptr);
  // The nodes of a visual scene (SVisualScene) under `root`, which takes its
  // name; `root` itself, also for an unknown id.
  CRootSceneNode* constructVisualSceneById(video::IVideoDriver* driver, const char* id, CRootSceneNode* root);
  CRootSceneNode* constructVisualScene(video::IVideoDriver* driver, const u8* visualScene, CRootSceneNode* root);
  // The scene node of a node record (SNode) with its instances and subtree.
  ISceneNodeHandle constructNode(video::IVideoDriver* driver, const u8* node, CRootSceneNode* root);
  // A separate finished root holding the subtree of the node `nodeId`; null
  // when the first visual scene has no such node.
  boost::intrusive_ptr<CRootSceneNode> constructNodeScene(video::IVideoDriver* driver, const char* nodeId,
                                                          CRootSceneNode* root);
  // The same for a node of another file; null when it does not load.
  boost::intrusive_ptr<CRootSceneNode> constructExternalNode(video::IVideoDriver* driver, const char* fileName,
                                                             const char* nodeId);
  // Camera and light nodes by library id; lights join the root's list.
  ISceneNodeHandle constructCameraById(const char* id, CRootSceneNode* root);
  ISceneNodeHandle constructLightById(const char* id, CRootSceneNode* root);
  // Grafts the scenes of the document's external files into `root`: each
  // external scene is built, its bound nodes move under their partners below
  // `root`, and the rest hangs hidden under `root`. A missing file ends the
  // binding (logged); a failed binding is logged and skipped.
  void bindExternalFiles(CRootSceneNode& root, video::IVideoDriver* driver, u32 flags);
  // ---- end of construction of scenes ----

  // ---- construction of geometries and controllers ----
  // The mesh of a geometry instance (SInstanceGeometry) with its materials
  // bound; the instance may name another file.
  IMeshHandle constructGeometry(video::IVideoDriver* driver, const u8* instance, CRootSceneNode* root);
  // Null for an unknown id or an entry that is not a mesh of this document.
  IMeshHandle constructGeometryById(video::IVideoDriver* driver, const char* id);
  IMeshHandle constructExternalGeometry(video::IVideoDriver* driver, const char* fileName, const char* id,
                                        u32 flags);
  // The material entry of another file (named relative to this one); that
  // file becomes a dependency of this one, so the entry stays valid.
  const u8* findExternalMaterial(const char* fileName, const char* id);
  IMeshHandle constructControllerInstance(video::IVideoDriver* driver, const u8* instance, CRootSceneNode* root);
  IMeshHandle constructControllerById(video::IVideoDriver* driver, const char* id, CRootSceneNode* root);
  // By the controller's type: skin, morph, or a LOD selector cached in the
  // root (which builds no mesh).
  IMeshHandle constructController(video::IVideoDriver* driver, const u8* controller, CRootSceneNode* root);
  IMeshHandle constructSkin(video::IVideoDriver* driver, const u8* controller, CRootSceneNode* root);
  IMeshHandle constructMorph(video::IVideoDriver* driver, const u8* controller, CRootSceneNode* root);
  IReferenceCountedPtr constructLODSelector(const u8* controller, CRootSceneNode* root);
  // The selector of a LOD instance: the one the root caches under the
  // controller's id, or, when `mask` leaves some of its levels out, its subset
  // of the levels kept (`truncate` as createSubset takes it), which the root
  // caches under "id_mask_truncate" (the kept levels' mask and 0 or 1, in
  // decimal). Null when the root caches no selector under the id.
  boost::intrusive_ptr<scene::ILodSelector> constructLODMeshSelector(s32 mask, bool truncate, const char* controllerId,
                                                                     CRootSceneNode* root);

  // ---- construction of effects, images, materials and animators ----
  // A null effect gives the factory's default renderer.
  CMaterialRendererHandle constructEffect(video::IVideoDriver* driver, const u8* effect, s32* option);
  CMaterialRendererHandle constructEffectByIndex(video::IVideoDriver* driver, s32 index, s32* option);
  CMaterialRendererHandle constructEffectById(video::IVideoDriver* driver, const char* id, s32* option);
  ITextureHandle constructImage(video::IVideoDriver* driver, const u8* image);
  ITextureHandle constructImageByIndex(video::IVideoDriver* driver, s32 index);
  // Builds every image; slot i of `images` (getImageCount() slots), when
  // given, takes image i's texture.
  void constructAllImages(video::IVideoDriver* driver, video::ITexture** images);
  // The folder of this file is mounted while the factory builds it, so
  // textures named relative to the document are found.
  CMaterialHandle constructMaterial(video::IVideoDriver* driver, const u8* material, CRootSceneNode* root);
  // The texture of the first sampler value of an SMaterial entry that names
  // an image of this document: the material's own values first, then its
  // effect's defaults. It needs no renderer, so it answers on a driver whose
  // materials keep no parameters (the null driver). Null when there is none.
  ITextureHandle constructMaterialImage(video::IVideoDriver* driver, const u8* material);
  // Null when the document has neither animation channels nor a clip table.
  ISceneNodeAnimatorPtr constructAnimator();
  ISceneNodeAnimatorPtr constructExternalAnimator(const char* fileName, CColladaFactory* factory);
  // The named parameter set of a parameter-driven mesh's record.
  IReferenceCountedPtr constructParameterSet(video::IVideoDriver* driver, const u8* record);

  const u8* getImage(s32 index) const;
  u32 getImageCount() const;

 private:
  // The material entry a binding (SInstanceMaterial) names, in this document
  // or another file.
  const u8* bindingMaterial(const u8* binding);
  // Gives a particle-system instance's node (SInstanceParticleSystem) its
  // bound materials, its texture parameter and its emitter's buffer choices.
  void setUpParticleSystem(IColladaParticleSystemSceneNode& system, video::IVideoDriver* driver,
                           const u8* instance, CRootSceneNode* root);
  // Weight `weight` of a morph controller's default weights; null past its
  // weight count. The morph's data stays loaded while this database lives
  // (a held object), so the address stays valid as long as the caller keeps
  // the database.
  const f32* resolveMorphWeight(const char* controllerId, u32 weight);
  // The node of a LOD mesh instance (its record: the selector controller's
  // URL, then its levels as an array of SInstance) and of a LOD group
  // instance (SInstanceLODGroup); null when nothing is built.
  ISceneNodeHandle constructLODMesh(video::IVideoDriver* driver, const u8* node, const u8* instance,
                                    CRootSceneNode* root);
  ISceneNodeHandle constructLODGroup(video::IVideoDriver* driver, const u8* node, const u8* instance,
                                     CRootSceneNode* root);
  // Fills `tree` from a group record (SInstanceLODGroup): its base node, its
  // level nodes and a child tree node per child group, recursively.
  void constructLODTree(video::IVideoDriver* driver, const u8* group, scene::SLODTreeNode& tree,
                        scene::SLODTreeNode* parent, CRootSceneNode* root);

  CResFilePtr resFile;
  CColladaFactory* factory;
  std::vector<boost::intrusive_ptr<IReferenceCounted>> heldObjects;
};

// The scope of one scene construction: reports the framework assertion when
// scenes are constructed on the main thread and on a worker at once.
class SConstructionThreadGuard {
 public:
  SConstructionThreadGuard();
  ~SConstructionThreadGuard();
  SConstructionThreadGuard(const SConstructionThreadGuard&) = delete;
  SConstructionThreadGuard& operator=(const SConstructionThreadGuard&) = delete;

  static std::atomic<s32> ConstructingSceneOnRenderContextOwner;
  static std::atomic<s32> ConstructingSceneOnWorkerThread;

 private:
  bool RenderContextOwner;
};

}  // namespace orvane::collada
