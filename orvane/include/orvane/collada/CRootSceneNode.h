// The root of one scene built from a collada document (type "daer"). While
// the database builds the scene below it, the root is the scene's registry:
// it caches the materials and the objects built once per scene, lists the
// lights, skins, morphs and controller nodes that can only be resolved once
// every node exists, and records the constructed nodes by id. Afterwards it is
// a node that draws nothing, answers material queries and animates.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "orvane/collada/CColladaCameraSceneNode.h"
#include "orvane/collada/CColladaSceneNode.h"
#include "orvane/collada/CParametricControllerBinding.h"
#include "orvane/scene/CNodeLinkSet.h"
#include "orvane/scene/IMesh.h"
#include "orvane/video/CMaterial.h"

namespace orvane::video {
class CMaterialRenderer;
class IVideoDriver;
}  // namespace orvane::video

namespace orvane::collada {

class CRootSceneNode;
class CColladaControllerSceneNode;
class CColladaTargetSceneNode;
class IColladaMesh;

// A mesh bound to the joints of the scene below a root (the skinned meshes).
class ISkeletonBinding {
 public:
  virtual void bindSkin(CRootSceneNode* root, u32 flags) = 0;

 protected:
  ~ISkeletonBinding() = default;
};

// Binds a skin to the scene below `root`; a mesh without a skeleton is left
// as it is.
void bindSkin(scene::IMesh* skin, CRootSceneNode* root, u32 flags);

class CRootSceneNode : public CColladaSceneNode, public video::IMaterialOwner {
 public:
  // A material or material-renderer parameter that waits for a light node.
  struct SLightParameter {
    enum EKind : s32 { EK_MATERIAL = 0, EK_RENDERER = 1 };
    s32 Kind = EK_MATERIAL;
    // "#" and a node id, or a plain name.
    std::string LightId;
    video::CMaterialPtr Material;
    boost::intrusive_ptr<video::CMaterialRenderer> Renderer;
    u16 Parameter = 0;
    u32 Element = 0;
  };
  using MaterialEntry = std::pair<std::string, video::CMaterialPtr>;
  using ConstructedNode = std::pair<std::string, scene::ISceneNodePtr>;

  explicit CRootSceneNode(const CColladaDatabase& database);

  // ---- scene-node operations ----
  bool onRegisterSceneNode(void* context) override;
  // Runs the animators only while the node is active.
  void onAnimate(f32 time) override;
  // The file name of the database; null without a file.
  const char* getName() const override;
  using ISceneNode::setName;
  // The name setName gave the root (the last visual scene built into it).
  const char* getVisualSceneName() const { return m_name.c_str(); }
  // A new reference to cache entry `index`; empty past the end.
  video::CMaterialPtr getMaterial(u32 index) override;
  u32 getMaterialCount() const override;
  // The root keeps the mode in a member of its own.
  void setAutomaticCulling(void* context, u32 mode) override;
  u32 getAutomaticCulling(void* context = nullptr) const override;
  using ISceneNode::setAutomaticCulling;
  u32 getType() const override { return scene::ESNT_COLLADA_ROOT; }
  // The root hands itself to the consumer only while its registration flag
  // is 0.
  void sendCullingData(scene::ICullingDataConsumer& consumer) override;
  // The node's attributes, then "Source" with the database's file name.
  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;

  // 1 after construction; decides whether the root hands itself to culling.
  void setRegistrationFlag(u32 flag) { RegistrationFlag = flag; }
  u32 getRegistrationFlag() const { return RegistrationFlag; }

  // ---- named nodes and cameras ----
  void addNode(const scene::ISceneNodePtr& node);
  // Ignoring case, by the node's name.
  scene::ISceneNode* findNode(const char* name) const;
  const std::vector<scene::ISceneNodePtr>& getNodes() const { return Nodes; }
  void addCamera(CColladaCameraSceneNode* camera);
  // Ignoring case, by the camera's name.
  CColladaCameraSceneNode* findCamera(const char* name) const;
  const std::vector<CColladaCameraSceneNodePtr>& getCameras() const { return Cameras; }
  // Gives every camera the node its target text names ("#" and a UID) in
  // the root's subtree; an empty text leaves the camera's target alone.
  void resolveCameraTargets();

  // ---- the parametric controller binding ----
  // Releases the binding held before; null clears the slot.
  void setControllerBinding(const CParametricControllerBindingPtr& binding) { ControllerBinding = binding; }
  const CParametricControllerBindingPtr& getControllerBinding() const { return ControllerBinding; }

  // ---- node links ----
  void setNodeLinks(const scene::CNodeLinkSetPtr& links) { NodeLinks = links; }
  const scene::CNodeLinkSetPtr& getNodeLinks() const { return NodeLinks; }
  // Destroys the set's records in list order and lets the set go; nothing
  // without a set.
  void releaseNodeLinks();

  // ---- controller nodes, skins, morphs ----
  void addControllerNode(CColladaControllerSceneNode* node);
  // Ignoring case.
  CColladaControllerSceneNode* findControllerNode(const char* name) const;
  // Bound at once when the scene is complete, else kept until then.
  void addSkin(const scene::IMeshPtr& skin);
  // Binds every pending skin to the scene, in order, and empties the list.
  void bindPendingSkins();
  const std::vector<scene::IMeshPtr>& getPendingSkins() const { return PendingSkins; }
  void addMorph(const scene::IMeshPtr& morph);
  // By the morph's object id, exactly.
  IColladaMesh* findMorph(const char* id) const;
  // Nothing when it is not listed.
  void removeMorph(scene::IMesh* morph);
  const std::vector<scene::IMeshPtr>& getMorphs() const { return Morphs; }

  // ---- nodes that name another node as their target ----
  void addTargetNode(CColladaTargetSceneNode* node);
  // Ignoring case, by the node's name.
  CColladaTargetSceneNode* findTargetNode(const char* name) const;

  // ---- lights ----
  void addLight(const scene::ISceneNodePtr& light);
  // Exactly, by the light's name.
  scene::ISceneNode* findLight(const char* name) const;
  const std::vector<scene::ISceneNodePtr>& getLights() const { return Lights; }
  void addMaterialLightParameter(const video::CMaterialPtr& material, const char* lightId, u16 parameter,
                                 u32 element);
  void addRendererLightParameter(video::CMaterialRenderer* renderer, const char* lightId, u16 parameter,
                                 u32 element);
  const std::vector<SLightParameter>& getLightParameters() const { return LightParameters; }

  // ---- materials ----
  // Exactly, by id; empty when absent.
  video::CMaterialPtr findMaterial(const char* id) const;
  // Builds the material of an SMaterial entry through the database with the
  // root as owner and caches it under `id`.
  video::CMaterialPtr constructMaterial(const char* id, const u8* entry, video::IVideoDriver* driver);
  // The cached material; built when absent and an entry and a driver are given.
  video::CMaterialPtr getMaterialById(const char* id, const u8* entry = nullptr,
                                      video::IVideoDriver* driver = nullptr);
  // The material of an SMaterial entry (the key is its id), built once per root.
  video::CMaterialPtr getMaterial(const u8* entry, video::IVideoDriver* driver);
  // By a name that the document's materials hold as an id.
  video::CMaterialPtr constructMaterialByName(const char* name, video::IVideoDriver* driver);
  video::CMaterialPtr getMaterialByName(const char* name, video::IVideoDriver* driver = nullptr);
  // Called by a material of the cache whose last outside reference goes.
  void removeMaterial(video::CMaterial* material) override;
  const std::vector<MaterialEntry>& getMaterials() const { return Materials; }

  // ---- objects built once per scene by id (the LOD selectors, under their
  // controller's id) ----
  boost::intrusive_ptr<IReferenceCounted> findLODSelector(const char* id) const;
  // Keeps the first object cached under an id.
  void addLODSelector(const char* id, const boost::intrusive_ptr<IReferenceCounted>& selector);

  // ---- nodes recorded while constructing ----
  void addConstructedNode(const char* name, const scene::ISceneNodePtr& node);
  const std::vector<ConstructedNode>& getConstructedNodes() const { return ConstructedNodes; }
  // The first recorded node under the id, exactly.
  scene::ISceneNode* findConstructedNode(const char* id) const;
  void clearConstructedNodes() { ConstructedNodes.clear(); }
  // Takes over another root's recorded nodes (a sub-scene built for a node
  // instance), appended in their order.
  void takeConstructedNodes(CRootSceneNode& other);

  void setAnimationCallback(const boost::intrusive_ptr<IReferenceCounted>& callback) { AnimationCallback = callback; }
  const boost::intrusive_ptr<IReferenceCounted>& getAnimationCallback() const { return AnimationCallback; }

  // ---- the end of construction ----
  // Binds the pending skins, gives the target nodes and cameras their
  // targets, binds the controller nodes' sources, refreshes the
  // transformations of the tree and marks the scene complete.
  void finalizeConstruction();
  bool isConstructed() const { return Constructed; }
  // Gives every waiting light parameter its light: found by id ("#id"),
  // else made by the factory, else logged and skipped.
  void resolveLightParameters();

 protected:
  // Node links first, then children, then the cache's owner links, so no
  // material calls back.
  ~CRootSceneNode() override;

 private:
  void bindMeshSources();
  void resolveTargets();
 public:
  // Every particle system node below the root links the forces its emitter
  // names; construction calls it once the whole scene exists.
  void linkForces();

 private:

  std::vector<CColladaControllerSceneNode*> ControllerNodes;
  std::vector<scene::ISceneNodePtr> Nodes;
  std::vector<scene::IMeshPtr> PendingSkins;
  std::vector<scene::IMeshPtr> Morphs;
  std::vector<boost::intrusive_ptr<CColladaTargetSceneNode>> TargetNodes;
  std::vector<MaterialEntry> Materials;
  std::vector<CColladaCameraSceneNodePtr> Cameras;
  std::vector<scene::ISceneNodePtr> Lights;
  scene::CNodeLinkSetPtr NodeLinks;
  u32 RegistrationFlag = 1;
  std::map<std::string, boost::intrusive_ptr<IReferenceCounted>, std::less<>> ObjectCache;
  bool Constructed = false;
  u32 AutomaticCulling = 0;
  CParametricControllerBindingPtr ControllerBinding;
  std::vector<SLightParameter> LightParameters;
  boost::intrusive_ptr<IReferenceCounted> AnimationCallback;
  std::vector<ConstructedNode> ConstructedNodes;
};

using CRootSceneNodePtr = boost::intrusive_ptr<CRootSceneNode>;

}  // namespace orvane::collada
