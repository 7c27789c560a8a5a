// The root scene node of a constructed collada scene: its registries, the
// material cache it owns, the end of construction and light resolution.
#include "orvane/collada/CRootSceneNode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "orvane/collada/CColladaControllerSceneNode.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CColladaTargetSceneNode.h"
#include "orvane/collada/IAnimatorSceneService.h"
#include "orvane/collada/IColladaMesh.h"
#include "orvane/collada/particlesystem/CParticleSystemSceneNode.h"
#include "orvane/core/profilerCategories.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"
#include "orvane/scene/CLightSceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/video/CMaterialRenderer.h"
#include "tbx/core/assert.h"
#include "tbx/core/strings.h"

namespace orvane::collada {

using tbx::debugger::ProfilerScope;

void bindSkin(scene::IMesh* skin, CRootSceneNode* root, u32 flags) {
  // A mesh without the skeleton interface, or a null one, fails the cast and is left alone.
  if (auto* binding = dynamic_cast<ISkeletonBinding*>(skin)) binding->bindSkin(root, flags);
}

namespace {

// The first element of the list whose name equals the text ignoring case.
template <class List>
auto findIgnoringCase(const List& list, const char* name) {
  using Element = decltype(std::to_address(*list.begin()));
  // The null is wrapped in Element so that all the returns deduce the same pointer type.
  if (!name) return Element(nullptr);
  // The first match wins, so insertion order decides between equal names. Elements without a name
  // are skipped. The result is a plain pointer that gives the caller no ownership.
  for (const auto& element : list)
    if (element->getName() && tbx::Stricmp(element->getName(), name) == 0) return std::to_address(element);
  return Element(nullptr);
}

}  // namespace

CRootSceneNode::CRootSceneNode(const CColladaDatabase& database) : CColladaSceneNode(database, nullptr) {}

CRootSceneNode::~CRootSceneNode() {
  ProfilerScope scope("[Orvane] [Orvane] ~CRootSceneNode()", nullptr, SceneCategory());
  // The debugger's watch must not keep the animators of a root that is gone.
  if (IAnimatorSceneService* service = getAnimatorSceneService()) service->unregisterNode(this);
  // Links, targets and camera targets are let go before removeAll, while the nodes they refer to
  // are still attached.
  releaseNodeLinks();
  // A target above its own follower would keep both alive.
  for (const boost::intrusive_ptr<CColladaTargetSceneNode>& node : TargetNodes) node->setTarget(nullptr);
  for (const CColladaCameraSceneNodePtr& camera : Cameras) camera->setTargetNode(nullptr);
  removeAll();
  // The cache's materials must not call back into a dying root.
  for (MaterialEntry& entry : Materials) entry.second->setOwner(nullptr);
}

// ---- scene-node operations ----

bool CRootSceneNode::onRegisterSceneNode(void* context) {
  (void)context;
  ProfilerScope scope("[Orvane] CRootSceneNode::onRegisterSceneNode", nullptr, SceneCategory());
  return true;
}

void CRootSceneNode::onAnimate(f32 time) {
  // An inactive root stops here, so the base class gets no time step for it.
  if (!(getFlags() & scene::ESNF_ACTIVE)) return;
  ProfilerScope scope("[Orvane] CRootSceneNode : onAnimate", nullptr, SceneAnimationCategory());
  ISceneNode::onAnimate(time);
}

// The root answers with its database's file name. bindMeshSources builds expected names from a
// parent's name, so for a mesh directly below the root that file name is the prefix.
const char* CRootSceneNode::getName() const { return Database.getFileName(); }

video::CMaterialPtr CRootSceneNode::getMaterial(u32 index) {
  // The index follows construction order and shifts down when removeMaterial erases an earlier
  // entry, so it should not be kept across a removal.
  return index < Materials.size() ? Materials[index].second : nullptr;
}

u32 CRootSceneNode::getMaterialCount() const { return static_cast<u32>(Materials.size()); }

void CRootSceneNode::setAutomaticCulling(void* context, u32 mode) {
  (void)context;
  // One mode is stored for the whole root; whichever context is passed, the getter returns the
  // last mode set.
  AutomaticCulling = mode;
}

u32 CRootSceneNode::getAutomaticCulling(void* context) const {
  (void)context;
  return AutomaticCulling;
}

void CRootSceneNode::sendCullingData(scene::ICullingDataConsumer& consumer) {
  // The root offers itself only while its registration flag is 0.
  if (RegistrationFlag == 0) consumer.consume(this, 0);
}

void CRootSceneNode::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  CColladaSceneNode::serializeAttributes(out, options);
  if (out) out->addString("Source", Database.getFileName());
}

// ---- named nodes, cameras, node links ----

void CRootSceneNode::addNode(const scene::ISceneNodePtr& node) {
  if (node) Nodes.push_back(node);
}

scene::ISceneNode* CRootSceneNode::findNode(const char* name) const { return findIgnoringCase(Nodes, name); }

void CRootSceneNode::addCamera(CColladaCameraSceneNode* camera) {
  if (camera) Cameras.emplace_back(camera);
}

CColladaCameraSceneNode* CRootSceneNode::findCamera(const char* name) const {
  return findIgnoringCase(Cameras, name);
}

namespace {

// The node a target text ("#" and a UID) names below `root`. The marker
// alone names nothing: searching for the empty UID would bind the first node
// without one.
scene::ISceneNodePtr findTargetByText(CRootSceneNode& root, const std::string& text) {
  // "#lamp" searches for the UID "lamp". The first character is dropped without being compared.
  return text.size() > 1 ? root.findNodeByUID(text.c_str() + 1) : nullptr;
}

}  // namespace

void CRootSceneNode::resolveCameraTargets() {
  // Held while the targets change, so releasing an old target cannot take
  // the root with it.
  TBX_ASSERT(getReferenceCount() > 0);
  // With a count of 0 the guard below would raise it to 1 and bring it back to 0 on leaving,
  // destroying the root inside its own method.
  if (getReferenceCount() == 0) return;
  const CRootSceneNodePtr self(this);
  for (const CColladaCameraSceneNodePtr& camera : Cameras) {
    const std::string& text = camera->getTargetName();
    // A camera without a target text keeps the target it has, while a text that matches no node
    // sets the target to null.
    if (!text.empty()) camera->setTargetNode(findTargetByText(*this, text));
  }
}

void CRootSceneNode::releaseNodeLinks() {
  // Clearing the pointer makes a repeated call harmless, which matters because the destructor
  // calls this too.
  if (!NodeLinks) return;
  NodeLinks->releaseLinks();
  NodeLinks = nullptr;
}

// ---- controller nodes, skins, morphs ----

void CRootSceneNode::addControllerNode(CColladaControllerSceneNode* node) {
  // Unlike cameras and target nodes, controller nodes are kept as plain pointers. The list does
  // not keep them alive, so they must still exist when bindMeshSources walks it or a lookup reads
  // their names.
  if (node) ControllerNodes.push_back(node);
}

CColladaControllerSceneNode* CRootSceneNode::findControllerNode(const char* name) const {
  return findIgnoringCase(ControllerNodes, name);
}

void CRootSceneNode::addSkin(const scene::IMeshPtr& skin) {
  if (!skin) return;
  // Until construction has ended the skin waits in the pending list, which holds a reference to
  // it; finalizeConstruction binds the whole list. Afterwards there is no later pass, so the skin
  // is bound at once.
  if (Constructed)
    bindSkin(skin.get(), this, 0);
  else
    PendingSkins.push_back(skin);
}

void CRootSceneNode::bindPendingSkins() {
  for (const scene::IMeshPtr& skin : PendingSkins) bindSkin(skin.get(), this, 0);
  PendingSkins.clear();
}

void CRootSceneNode::addMorph(const scene::IMeshPtr& morph) {
  if (morph) Morphs.push_back(morph);
}

IColladaMesh* CRootSceneNode::findMorph(const char* id) const {
  if (!id) return nullptr;
  for (const scene::IMeshPtr& morph : Morphs) {
    auto* mesh = dynamic_cast<IColladaMesh*>(morph.get());
    // Ids are compared exactly, case included, unlike the node, camera and controller lookups.
    // Morphs that do not offer the collada mesh interface are passed over.
    if (mesh && std::strcmp(mesh->getObjectId(), id) == 0) return mesh;
  }
  return nullptr;
}

void CRootSceneNode::removeMorph(scene::IMesh* morph) {
  const auto it = std::find_if(Morphs.begin(), Morphs.end(),
                               [morph](const scene::IMeshPtr& held) { return held.get() == morph; });
  // Only the first entry for this pointer goes. Erasing may drop the last reference, so the caller
  // should not use the mesh afterwards unless it holds one.
  if (it != Morphs.end()) Morphs.erase(it);
}

// ---- lights ----

void CRootSceneNode::addLight(const scene::ISceneNodePtr& light) {
  if (light) Lights.push_back(light);
}

scene::ISceneNode* CRootSceneNode::findLight(const char* name) const {
  // This lookup respects case, so a light parameter must spell the name exactly as the light does.
  if (!name) return nullptr;
  for (const scene::ISceneNodePtr& light : Lights)
    if (std::strcmp(light->getName(), name) == 0) return light.get();
  return nullptr;
}

void CRootSceneNode::addMaterialLightParameter(const video::CMaterialPtr& material, const char* lightId,
                                               u16 parameter, u32 element) {
  // Nothing is looked up yet: the request is stored until resolveLightParameters runs, so the
  // light may be added later. A null id is stored as empty text, which sends the request straight
  // to the factory.
  LightParameters.push_back({SLightParameter::EK_MATERIAL, lightId ? lightId : "", material, nullptr, parameter, element});
}

void CRootSceneNode::addRendererLightParameter(video::CMaterialRenderer* renderer, const char* lightId,
                                               u16 parameter, u32 element) {
  // The material slot stays null here; the kind tells the resolver which of the two holders to
  // use.
  LightParameters.push_back({SLightParameter::EK_RENDERER, lightId ? lightId : "", nullptr, renderer, parameter, element});
}

// ---- materials ----

video::CMaterialPtr CRootSceneNode::findMaterial(const char* id) const {
  if (!id) return nullptr;
  for (const MaterialEntry& entry : Materials)
    if (std::strcmp(entry.first.c_str(), id) == 0) return entry.second;
  return nullptr;
}

video::CMaterialPtr CRootSceneNode::constructMaterial(const char* id, const u8* entry, video::IVideoDriver* driver) {
  // The cache is not consulted here. Callers look first, because a second material under the same
  // id would be stored but findMaterial would keep returning the earlier one.
  video::CMaterialPtr material = Database.constructMaterial(driver, entry, this);
  if (!material) return nullptr;
  // The owner is a back link that has to be cleared before the root or the cache entry goes, as
  // the destructor and removeMaterial do.
  material->setOwner(this);
  Materials.emplace_back(id ? id : "", material);
  return material;
}

video::CMaterialPtr CRootSceneNode::getMaterialById(const char* id, const u8* entry, video::IVideoDriver* driver) {
  // A cached material is returned even when entry or driver is null, so those two are needed only
  // for building a new one.
  if (video::CMaterialPtr cached = findMaterial(id)) return cached;
  return entry && driver ? constructMaterial(id, entry, driver) : nullptr;
}

video::CMaterialPtr CRootSceneNode::getMaterial(const u8* entry, video::IVideoDriver* driver) {
  if (!entry) return nullptr;
  const char* id = Database.getView().text(entry + SMaterial::kId);
  return getMaterialById(id ? id : "", entry, driver);
}

video::CMaterialPtr CRootSceneNode::constructMaterialByName(const char* name, video::IVideoDriver* driver) {
  u32 mask = 0x10;  // the materials
  const u8* entry = name ? Database.findEntry(name, mask) : nullptr;
  // The name becomes the cache key, so the next getMaterialByName with the same spelling finds
  // this material instead of building another.
  return entry ? constructMaterial(name, entry, driver) : nullptr;
}

video::CMaterialPtr CRootSceneNode::getMaterialByName(const char* name, video::IVideoDriver* driver) {
  if (video::CMaterialPtr cached = findMaterial(name)) return cached;
  return driver ? constructMaterialByName(name, driver) : nullptr;
}

void CRootSceneNode::removeMaterial(video::CMaterial* material) {
  // The search is by identity, not by id, so another material cached under the same id is
  // untouched.
  const auto it = std::find_if(Materials.begin(), Materials.end(),
                               [material](const MaterialEntry& entry) { return entry.second.get() == material; });
  if (it == Materials.end()) return;
  // The material's count is 2 here (the cache's and the one being dropped),
  // so erasing the entry leaves it to that last reference.
  it->second->setOwner(nullptr);
  Materials.erase(it);
}

// ---- objects built once per scene ----

boost::intrusive_ptr<IReferenceCounted> CRootSceneNode::findLODSelector(const char* id) const {
  // A null id is turned into the end iterator, which the next line reads as not found.
  const auto it = id ? ObjectCache.find(std::string_view(id)) : ObjectCache.end();
  return it != ObjectCache.end() ? it->second : nullptr;
}

void CRootSceneNode::addLODSelector(const char* id, const boost::intrusive_ptr<IReferenceCounted>& selector) {
  // The first selector stored under an id stays; a later one with the same id is ignored.
  if (id && selector) ObjectCache.try_emplace(id, selector);
}

// ---- nodes recorded while constructing ----

void CRootSceneNode::addConstructedNode(const char* name, const scene::ISceneNodePtr& node) {
  ConstructedNodes.emplace_back(name ? name : "", node);
}

scene::ISceneNode* CRootSceneNode::findConstructedNode(const char* id) const {
  if (!id) return nullptr;
  for (const ConstructedNode& entry : ConstructedNodes)
    if (std::strcmp(entry.first.c_str(), id) == 0) return entry.second.get();
  return nullptr;
}

void CRootSceneNode::takeConstructedNodes(CRootSceneNode& other) {
  // The entries go behind those already here, so on equal names this root's own node is still
  // found first. The other root must be a different object, since the loop grows this list while
  // walking the other one.
  for (ConstructedNode& entry : other.ConstructedNodes) ConstructedNodes.push_back(std::move(entry));
  other.ConstructedNodes.clear();
}

// ---- the end of construction ----

void CRootSceneNode::finalizeConstruction() {
  // Links are resolved before the transformations are refreshed, so the refresh sees the final
  // targets and sources. Light parameters are not part of this sequence; resolveLightParameters
  // has to be called separately.
  bindPendingSkins();
  resolveTargets();
  linkForces();
  resolveCameraTargets();
  bindMeshSources();
  refreshAbsoluteTransformation(true, true);
  raiseFlags(scene::ESNF_BOX_DIRTY);
  // Set last: from here on addSkin binds directly instead of queueing.
  Constructed = true;
}

void CRootSceneNode::addTargetNode(CColladaTargetSceneNode* node) {
  if (node) TargetNodes.emplace_back(node);
}

CColladaTargetSceneNode* CRootSceneNode::findTargetNode(const char* name) const {
  return findIgnoringCase(TargetNodes, name);
}

void CRootSceneNode::resolveTargets() {
  for (const boost::intrusive_ptr<CColladaTargetSceneNode>& node : TargetNodes) {
    // As with cameras, an empty name leaves the target alone and an unmatched one clears it.
    const std::string& name = node->getTargetName();
    // The name's first character is the "#" of a URL.
    if (!name.empty()) node->setTarget(findTargetByText(*this, name));
  }
}

void CRootSceneNode::linkForces() {
  // The list holds references, so the systems stay alive while their forces are being linked.
  std::vector<scene::ISceneNodePtr> systems;
  collectNodesOfType(ps::CParticleSystemSceneNode::kType, systems);
  for (const scene::ISceneNodePtr& node : systems)
    if (auto* system = dynamic_cast<ps::CParticleSystemSceneNode*>(node.get())) system->linkForces(*this);
}

void CRootSceneNode::bindMeshSources() {
  constexpr s32 kMeshSourceController = 7;
  for (CColladaControllerSceneNode* node : ControllerNodes) {
    // Done for every controller node, before the kind check below narrows the loop to those that
    // take their source from a mesh.
    node->resolveControllerNodes(this);
    if (node->getControllerKind() != kMeshSourceController) continue;
    const char* source = node->getControllerSourceId();
    const scene::ISceneNodePtr found = findNodeByUID(source);
    // A missing node gets type 0. It then takes the same path as a node that is no mesh: the
    // search by name below.
    const u32 type = found ? found->getType() : 0;
    if (type == scene::ESNT_COLLADA_MESH || type == scene::ESNT_COLLADA_SKIN_MESH) {
      node->setControllerSource(scene::getNodeMesh(found.get()), source);
      continue;
    }
    // Else the mesh node named after its parent, "_" and the source id.
    std::vector<scene::ISceneNodePtr> meshes;
    collectNodesOfType(scene::ESNT_COLLADA_MESH, meshes);
    collectNodesOfType(scene::ESNT_COLLADA_SKIN_MESH, meshes);
    const std::string key = std::string("_") + source;
    bool bound = false;
    for (const scene::ISceneNodePtr& candidate : meshes) {
      const scene::ISceneNode* parent = candidate->getParent();
      if (!parent) continue;
      // With a parent named "hero" and the source id "body", the mesh node must be called
      // "hero_body", case included.
      const std::string expected = std::string(parent->getName()) + key;
      if (expected == candidate->getName()) {
        // The full name is passed on here, whereas a match by UID passes the bare source id.
        node->setControllerSource(scene::getNodeMesh(candidate.get()), expected.c_str());
        bound = true;
        break;
      }
    }
    // When neither search succeeds the source is explicitly set to null, so no earlier source
    // remains.
    if (!bound) node->setControllerSource(nullptr, nullptr);
  }
}

void CRootSceneNode::resolveLightParameters() {
  CColladaFactory* factory = Database.getFactory();
  for (SLightParameter& reference : LightParameters) {
    // A counted pointer, because a light that comes from the factory may have no parent to keep it
    // alive yet.
    scene::ISceneNodePtr light;
    // "#sun" looks for a light named "sun" in this scene. An id without the marker skips this
    // step, and the factory is given the id unchanged, marker included.
    if (!reference.LightId.empty() && reference.LightId[0] == '#') light = findLight(reference.LightId.c_str() + 1);
    if (!light && factory) {
      if (reference.Kind == SLightParameter::EK_MATERIAL)
        light = factory->findLightSceneNodeAlt(Database, reference.Material.get(), reference.Parameter,
                                               reference.Element, reference.LightId.c_str());
      else
        light = factory->findLightSceneNode(Database, reference.Renderer.get(), reference.Parameter,
                                            reference.Element, reference.LightId.c_str());
    }
    if (!light) {
      // The request is not retried: the list is cleared at the end, so an unresolved parameter
      // keeps whatever value it had.
      os::log("failed to resolve light parameter", ELL_ERROR);
      continue;
    }
    // A light without a parent is attached to the root and registered. Later requests in this same
    // loop can then find it by name without asking the factory.
    if (!light->getParent()) {
      addChild(light.get());
      addLight(light);
    }
    // The type check is what makes the static_cast valid. A node of another type yields null, and
    // that null is still written to the parameter.
    video::SLight* data = light->getType() == scene::ESNT_LIGHT
                              ? static_cast<scene::CLightSceneNode*>(light.get())->getLight().get()
                              : nullptr;
    if (reference.Kind == SLightParameter::EK_MATERIAL && reference.Material)
      reference.Material->setParameter(reference.Parameter, reference.Element, video::SLightPtr(data));
    else if (reference.Renderer)
      reference.Renderer->setParameter(reference.Parameter, reference.Element, data);
  }
  // Drops the references to materials and renderers, and makes a second call do nothing until new
  // parameters are added.
  LightParameters.clear();
}

}  // namespace orvane::collada
