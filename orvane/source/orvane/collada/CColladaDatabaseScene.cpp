// Scene construction of the collada database: the document's visual scenes
// become a tree of scene nodes under a root from the factory, one node per
// document node and one object per instance, every object made through a
// factory hook. Construction on the main thread can be handed to the engine's
// worker, and is bounded against documents whose node trees lead back into
// themselves.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "colladaProfiler.h"
#include "nodeWalk.h"
#include "orvane/CTaskHandler.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSceneNodeAnimatorBase.h"
#include "orvane/collada/CTimelineControllerProxy.h"
#include "orvane/collada/IColladaParticleSystemSceneNode.h"
#include "orvane/collada/particlesystem/CForceSceneNode.h"
#include "orvane/os.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLODGroupSceneNode.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/IMesh.h"
#include "orvane/video/ITexture.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/task/task.h"
#include "tbx/task/taskManager.h"

namespace orvane::collada {
namespace {

// Nodes one construction may build, per node record its document can hold:
// node instances and external files may build a subtree several times, but a
// document whose trees lead back into themselves must not build forever.
constexpr size_t kNodeBuildsPerRecord = 16;
// Entries of the external-file table (a file name) and of an external file's
// binding table (the id of its node, then the id of the partner node).
constexpr u32 kExternalFileSize = 8;
constexpr u32 kExternalBindingSize = 16;

// The construction running on this thread, shared by the nested
// constructions of node instances and external files.
struct SBuildState {
  u32 scenes = 0;                   // nested scene and node-scene constructions
  size_t budget = 0;                // nodes that may still be built
  std::vector<const u8*> ancestors; // node records being built, outermost first
  bool reported = false;
};
thread_local SBuildState tBuild;
// The files whose scenes are being built on this thread, outermost first: an
// external file among them would build its scene again without end.
thread_local std::vector<const CResFile*> tSceneFiles;

class SSceneFileScope {
 public:
  explicit SSceneFileScope(const CResFile* file) { tSceneFiles.push_back(file); }
  ~SSceneFileScope() { tSceneFiles.pop_back(); }
  SSceneFileScope(const SSceneFileScope&) = delete;
  SSceneFileScope& operator=(const SSceneFileScope&) = delete;
};

bool isSceneBeingBuilt(const CResFile* file) {
  for (const CResFile* building : tSceneFiles)
    if (building == file) return true;
  return false;
}
// Set on the worker while it runs a construction handed over by the main
// thread (so an inline run does not hand it over again).
thread_local bool tHandedOver = false;

// Opens the shared state for the outermost construction on this thread.
class SBuildScope {
 public:
  explicit SBuildScope(const CColladaDatabase& database) {
    if (tBuild.scenes++ == 0) {
      const CResFilePtr& file = database.getResFile();
      tBuild.budget = kNodeBuildsPerRecord * nodeBudget(file ? file->getData().imageSize() : 0);
      tBuild.ancestors.clear();
      tBuild.reported = false;
    }
  }
  ~SBuildScope() { --tBuild.scenes; }
  SBuildScope(const SBuildScope&) = delete;
  SBuildScope& operator=(const SBuildScope&) = delete;
};

// Whether one more node may be built below the current ones; logs once per
// construction when not.
bool mayBuild(const u8* node) {
  const char* refusal = nullptr;
  if (tBuild.budget == 0)
    refusal = "too many nodes";
  else if (tBuild.ancestors.size() >= kMaxNodeDepth)
    refusal = "nodes nested too deeply";
  else
    for (const u8* ancestor : tBuild.ancestors)
      if (ancestor == node) refusal = "a node contains itself";
  if (!refusal) return true;
  if (!tBuild.reported) {
    tBuild.reported = true;
    os::logf(ELL_ERROR, "constructScene: %s; the rest of that branch is left out", refusal);
  }
  return false;
}


// The record of a LOD mesh instance: the URL of its selector controller, then
// its levels, one instance (SInstance) of a controller or geometry each.
constexpr u32 kLODMeshUrl = 0;
constexpr u32 kLODMeshLevels = 8;
constexpr u32 kLODMeshSize = 16;

// All levels of a selector of `count` levels, as far as a 32-bit mask reaches.
u32 fullLevelMask(u32 count) { return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1; }

// The folder of a file name ("." without one), as the engine file system
// gives it.
std::string folderOf(const char* fileName) {
  CResFileManager* manager = CResFileManager::getInst();
  io::IFileSystem* fileSystem = manager ? manager->getFileSystem() : nullptr;
  return fileSystem ? fileSystem->getFileDir(fileName) : std::string(".");
}

// A local URL must begin with '#'.
const char* localId(const char* url) {
  TBX_ASSERT_MSG(url && url[0] == '#', "collada: a local URL must begin with '#'");
  return url && url[0] == '#' ? url + 1 : nullptr;
}

// Runs the queued tasks of one manager for at most `budgetMicroseconds`.
u32 runQueuedTasks(tbx::TaskManager& (*manager)(), u32 budgetMicroseconds) {
  CTaskHandler handler(manager, budgetMicroseconds);
  handler.bindToCurrentThread();
  return handler.run();
}

}  // namespace

boost::intrusive_ptr<CRootSceneNode> CColladaDatabase::constructScene(video::IVideoDriver* driver, u32 flags,
                                                                      video::ITexture** images) {
  // A factory that does not allow construction on the render-context owner
  // has it run on the worker while the main thread keeps serving the tasks
  // the construction may post back to it (GPU resources and the like).
  if (factory && !factory->allowConstructSceneOnRenderContextOwnerThread() && tbx::IsMainThread() && !tHandedOver) {
    boost::intrusive_ptr<CRootSceneNode> result;
    tbx::TaskGroupScope group;
    group.Push();
    auto* task = new tbx::Task(
        [this, driver, flags, images, &result] {
          tHandedOver = true;
          result = constructScene(driver, flags, images);
          tHandedOver = false;
        },
        false);
    if (task) pushTask(getBackgroundTaskManager(), task);
    group.Pop();
    while (group.IsBusy()) {
      const u32 ran = runQueuedTasks(&getRenderTaskManager, 5) + runQueuedTasks(&getExtensionTaskManager, 500);
      if (ran == 0) tbx::YieldThread();
    }
    if (task) {
      task->Wait();
      delete task;
    }
    return result;
  }

  SConstructionThreadGuard guard;
  const char* fileName = getFileName();
  CColladaProfileScope profile("[Orvane] CColladaDatabase::constructScene", "File: %s", fileName ? fileName : "");
  if (!resFile) return nullptr;
  SBuildScope build(*this);
  SSceneFileScope building(resFile.get());

  std::vector<video::ITexture*> temporary;
  if (flags & 0x80) {
    video::ITexture** slots = images;
    if (!slots) {
      temporary.assign(getImageCount(), nullptr);
      slots = temporary.data();
    }
    constructAllImages(driver, slots);
  }

  boost::intrusive_ptr<CRootSceneNode> root = factory->createRootSceneNode(*this);
  if (root) {
    const res::view view = getView();
    const res::array scene = view.arrayOf(reinterpret_cast<const u8*>(getCollada()) + SCollada::kScene, SInstance::kSize);
    for (u32 i = 0; i < scene.count; ++i) {
      const u8* instance = scene.at(i, SInstance::kSize);
      if (res::readS32(instance + SInstance::kKind) != EIK_VISUAL_SCENE) continue;
      const u8* record = view.reference(instance + SInstance::kRecord, SInstance::kUrl + 8);
      const char* id = record ? localId(view.text(record + SInstance::kUrl)) : nullptr;
      if (!id) continue;
      CRootSceneNode* built = constructVisualSceneById(driver, id, root.get());
      TBX_ASSERT_MSG(built == root.get(), "constructScene: a visual scene was built under another root");
    }
    root->finalizeConstruction();
    root->resolveLightParameters();
    if (flags & 0x40) {
      if (ISceneNodeAnimatorPtr animator = constructAnimator()) root->addAnimator(animator);
    }
    bindExternalFiles(*root, driver, flags);
  }

  for (video::ITexture*& texture : temporary)
    if (texture) {
      intrusive_ptr_release(texture);
      texture = nullptr;
    }
  return root;
}

CRootSceneNode* CColladaDatabase::constructVisualSceneById(video::IVideoDriver* driver, const char* id,
                                                           CRootSceneNode* root) {
  return constructVisualScene(driver, findVisualScene(id), root);
}

CRootSceneNode* CColladaDatabase::constructVisualScene(video::IVideoDriver* driver, const u8* visualScene,
                                                       CRootSceneNode* root) {
  if (!visualScene || !root) return root;
  const res::view view = getView();
  root->setName(view.text(visualScene + SVisualScene::kName));
  const res::array nodes = view.arrayOf(visualScene + SVisualScene::kNodes, SNode::kSize);
  for (u32 i = 0; i < nodes.count; ++i)
    if (ISceneNodeHandle child = constructNode(driver, nodes.at(i, SNode::kSize), root)) root->addChild(child.get());
  return root;
}

ISceneNodeHandle CColladaDatabase::constructNode(video::IVideoDriver* driver, const u8* node, CRootSceneNode* root) {
  const res::view view = getView();
  if (!node || !root || !view.holds(node, SNode::kSize)) return nullptr;
  SBuildScope build(*this);
  if (!mayBuild(node)) return nullptr;
  --tBuild.budget;

  const res::array instances = view.arrayOf(node + SNode::kInstances, SInstance::kSize);
  const u8* extraData = view.reference(node + SNode::kExtraData, 1);
  bool collapse = false;
  ISceneNodeHandle self;
  if (view.reference(node + SNode::kBillboard, 1)) {
    self = factory->createBillboardSceneNode(*this, node);
  } else {
    if (instances.count <= 1) collapse = factory->collapseNode(*this, node);
    self = factory->createNodeSceneNode(*this, node);
  }
  if (!self) return nullptr;

  const char* nodeId = view.text(node + SNode::kId);
  // A collapsed node is replaced by its instance's object, which is
  // registered under the node's id.
  const auto attach = [&](const ISceneNodeHandle& object) {
    if (!object) return;
    if (collapse) {
      root->addConstructedNode(nodeId, object);
      self = object;
    } else {
      self->addChild(object.get());
    }
  };

  tBuild.ancestors.push_back(node);
  for (u32 i = 0; i < instances.count; ++i) {
    const u8* instance = instances.at(i, SInstance::kSize);
    const s32 kind = res::readS32(instance + SInstance::kKind);
    const bool supported = (kind >= EIK_CAMERA && kind <= EIK_LIGHT) || (kind >= EIK_PARTICLE_SYSTEM && kind <= EIK_PARAMETER_MESH);
    if (!supported) {
      TBX_ASSERT_MSG(false, "constructNode: instance kind %d is not supported in a node; skipped", kind);
      continue;
    }
    const u8* record = view.reference(instance + SInstance::kRecord, 4);
    if (!record) continue;
    // The fields each kind reads must lie in the document.
    const u32 size = kind == EIK_LIBRARY228             ? 4
                     : kind == EIK_CONTROLLER || kind == EIK_GEOMETRY ? SInstanceGeometry::kSize
                     : kind == EIK_LOD_MESH             ? kLODMeshSize
                     : kind == EIK_LOD_GROUP            ? SInstanceLODGroup::kSize
                     : kind == EIK_PARTICLE_SYSTEM      ? SInstanceParticleSystem::kHookData
                     : kind == EIK_LIGHT || kind == EIK_MODULAR_MESH ? SInstanceLight::kLayer + 4
                                                        : SInstance::kUrl + 8;
    if (!view.holds(record, size)) continue;
    const char* url = size >= SInstance::kUrl + 8 ? view.text(record + SInstance::kUrl) : nullptr;
    switch (kind) {
      case EIK_CAMERA:
        attach(constructCameraById(idOfUrl(url), root));
        break;
      case EIK_CONTROLLER:
      case EIK_GEOMETRY: {
        const IMeshHandle mesh = kind == EIK_GEOMETRY ? constructGeometry(driver, record, root)
                                                      : constructControllerInstance(driver, record, root);
        if (!mesh) break;
        const bool skinned = kind == EIK_CONTROLLER && (mesh->getKind() == 2 || mesh->getKind() == 3);
        ISceneNodeHandle object = skinned ? factory->createSkinnedMeshSceneNode(*this, mesh, extraData)
                                          : factory->createMeshSceneNode(*this, mesh, extraData);
        if (!object) break;
        object->setVisible(res::read32(record + SInstanceGeometry::kVisible) != 0);
        object->setRenderingLayer(res::readS32(record + SInstanceGeometry::kLayer), false);
        if (kind == EIK_CONTROLLER) object->setAutomaticCulling(nullptr, 2);
        attach(object);
        break;
      }
      case EIK_LIGHT:
        if (ISceneNodeHandle light = constructLightById(idOfUrl(url), root)) {
          light->setRenderingLayer(res::readS32(record + SInstanceLight::kLayer), false);
          attach(light);
        }
        break;
      case EIK_PARTICLE_SYSTEM: {
        const char* id = localId(url);
        const u8* entry = id ? findParticleSystem(id) : nullptr;
        if (!entry) break;
        if (ISceneNodeHandle system =
                factory->createParticleSystemSceneNode(*this, entry, driver, record + SInstanceParticleSystem::kHookData,
                                                      root)) {
          if (auto* particles = dynamic_cast<IColladaParticleSystemSceneNode*>(system.get()))
            setUpParticleSystem(*particles, driver, record, root);
          system->setRenderingLayer(res::readS32(record + SInstanceParticleSystem::kLayer), false);
          attach(system);
        }
        break;
      }
      case EIK_NODE: {
        const char* id = idOfUrl(url);
        const char* file = view.text(record + SInstanceNode::kFile);
        boost::intrusive_ptr<CRootSceneNode> scene;
        if (file && file[0]) {
          const std::string path = folderOf(getFileName()) + "/" + file;
          scene = constructExternalNode(driver, path.c_str(), id);
          if (scene && factory->isExternalAnimatorUsed())
            if (ISceneNodeAnimatorPtr animator = constructExternalAnimator(path.c_str(), factory))
              scene->addAnimator(animator);
        } else {
          scene = constructNodeScene(driver, id, root);
        }
        if (scene) {
          root->takeConstructedNodes(*scene);
          attach(scene);
        }
        break;
      }
      case EIK_LIBRARY196: {
        const char* id = localId(url);
        const u8* entry = id ? findInLibrary(SCollada::kLibrary196, 48, 0, id) : nullptr;
        if (entry) attach(factory->createLibrary196Node(*this, entry, root, nullptr));
        break;
      }
      case EIK_LIBRARY188: {
        const char* id = localId(url);
        const u8* entry = id ? findInLibrary(SCollada::kLibrary188, ps::SForceDescription::kSize,
                                             ps::SForceDescription::kId, id)
                             : nullptr;
        if (!entry) break;
        ISceneNodeHandle force;
        switch (res::readS32(entry + ps::SForceDescription::kKind)) {
          case 0: force = factory->createLibrary188NodeType0(*this, entry); break;
          case 1: force = factory->createLibrary188NodeType1(*this, entry); break;
          case 2: force = factory->createLibrary188NodeType2(*this, entry); break;
          case 3: force = factory->createLibrary188NodeType3(*this, entry); break;
          default: break;
        }
        if (!force) break;
        attach(force);
        // Attached, the node reads its parent's transformation.
        if (auto* node = dynamic_cast<ps::CForceSceneNode*>(force.get())) node->setAbsolute(node->isAbsolute());
        break;
      }
      case EIK_MODULAR_MESH: {
        const IMeshHandle mesh = factory->createModularMesh(*this, driver, record, root);
        if (!mesh) break;
        TBX_ASSERT_MSG(mesh->getKind() == 3, "constructNode: a modular mesh instance built a mesh of another kind");
        if (ISceneNodeHandle object = factory->createModularMeshSceneNode(*this, mesh, extraData)) {
          object->setRenderingLayer(res::readS32(record + SInstanceModularMesh::kLayer), false);
          object->setAutomaticCulling(nullptr, 2);
          attach(object);
        }
        break;
      }
      case EIK_LOD_MESH:
        attach(constructLODMesh(driver, node, record, root));
        break;
      case EIK_LOD_GROUP:
        attach(constructLODGroup(driver, node, record, root));
        break;
      case EIK_LIBRARY228: {
        const u8* entry = getLibraryEntry(SCollada::kLibrary228, 64, res::readS32(record));
        // Added as a child even when the node collapses.
        if (ISceneNodeHandle object = entry ? factory->createLibrary228Node(*this, entry) : nullptr)
          self->addChild(object.get());
        break;
      }
      case EIK_PARAMETER_MESH:
        // Parameter-driven mesh nodes are not part of this engine build.
        os::log("constructNode: parameter-driven mesh nodes are not available in this engine build, nothing created",
                ELL_WARNING);
        break;
      default:
        break;
    }
  }

  const char* name = view.text(node + SNode::kName);
  self->setName(name);
  if (name && name[0]) root->addNode(self);
  const SNodeTransform transform = readNodeTransform(node);
  self->setPosition(transform.Position);
  self->setRotation(transform.Rotation);
  self->setScale(transform.Scale);
  self->setVisible(transform.Visible);

  const res::array children = view.arrayOf(node + SNode::kChildren, SNode::kSize);
  for (u32 i = 0; i < children.count; ++i)
    if (ISceneNodeHandle child = constructNode(driver, children.at(i, SNode::kSize), root))
      self->addChild(child.get());
  tBuild.ancestors.pop_back();
  return self;
}

scene::ILodSelectorPtr CColladaDatabase::constructLODMeshSelector(s32 mask, bool truncate, const char* controllerId,
                                                                 CRootSceneNode* root) {
  if (!controllerId || !root) return nullptr;
  const IReferenceCountedPtr cached = root->findLODSelector(controllerId);
  auto* selector = dynamic_cast<scene::ILodSelector*>(cached.get());
  TBX_ASSERT_MSG(selector, "constructLODMeshSelector: the root holds no LOD selector \"%s\"", controllerId);
  if (!selector) return nullptr;
  const u32 full = fullLevelMask(selector->getLodCount());
  const u32 kept = static_cast<u32>(mask) & full;
  if (kept == full) return selector;
  // A subset is made once per root for each mask and truncation.
  const std::string key = std::string(controllerId) + "_" + std::to_string(kept) + "_" + (truncate ? "1" : "0");
  if (auto* subset = dynamic_cast<scene::ILodSelector*>(root->findLODSelector(key.c_str()).get())) return subset;
  scene::ILodSelectorPtr subset = selector->createSubset(kept, truncate);
  root->addLODSelector(key.c_str(), subset);
  return subset;
}

ISceneNodeHandle CColladaDatabase::constructLODMesh(video::IVideoDriver* driver, const u8* node, const u8* instance,
                                                    CRootSceneNode* root) {
  const res::view view = getView();
  if (!view.holds(instance, kLODMeshSize)) return nullptr;
  const char* url = view.text(instance + kLODMeshUrl);
  const u8* controller = url ? findController(idOfUrl(url)) : nullptr;
  if (!controller) return nullptr;
  const SLODLevels levels = factory->getLODMeshLevels(*this, node, instance);
  // The controller's construction caches its selector in the root.
  constructController(driver, controller, root);
  const scene::ILodSelectorPtr selector =
      constructLODMeshSelector(levels.mask, levels.flag, view.text(controller + SController::kId), root);
  if (!selector) return nullptr;
  boost::intrusive_ptr<scene::CLodMeshSceneNode> lod(
      new scene::CLodMeshSceneNode(selector, nullptr, -1, core::vector3df(0.0f, 0.0f, 0.0f),
                                   core::quaternion(0.0f, 0.0f, 0.0f, 1.0f), core::vector3df(1.0f, 1.0f, 1.0f)));
  // Entry i stands for level i of the document; the node's levels count
  // only the entries the mask keeps.
  const res::array entries = view.arrayOf(instance + kLODMeshLevels, SInstance::kSize);
  const u32 count = selector->getLodCount();
  u32 level = 0;
  for (u32 i = 0; i < entries.count && i < 32; ++i) {
    if (((static_cast<u32>(levels.mask) >> i) & 1) == 0) continue;
    const u32 index = level++;
    const u8* entry = entries.at(i, SInstance::kSize);
    const s32 kind = res::readS32(entry + SInstance::kKind);
    if (kind != EIK_CONTROLLER && kind != EIK_GEOMETRY) {
      TBX_ASSERT_MSG(false, "constructNode: level %u of a LOD mesh is an instance of kind %d", unsigned(i), kind);
      continue;
    }
    const u8* record = view.reference(entry + SInstance::kRecord, SInstanceGeometry::kSize);
    if (!record) continue;
    const IMeshHandle mesh = kind == EIK_GEOMETRY ? constructGeometry(driver, record, root)
                                                  : constructControllerInstance(driver, record, root);
    if (!mesh) continue;
    if (index >= count) {
      os::logf(ELL_ERROR, "constructNode: a LOD mesh has more levels than its selector's %u; level %u left out",
               unsigned(count), unsigned(index));
      continue;
    }
    lod->getLodMeshes(index).push_back(mesh);
  }
  return lod;
}

void CColladaDatabase::constructLODTree(video::IVideoDriver* driver, const u8* group, scene::SLODTreeNode& tree,
                                        scene::SLODTreeNode* parent, CRootSceneNode* root) {
  const res::view view = getView();
  // A group record among its own ancestors, a tree deeper than any node tree
  // may be, or a spent node budget ends the branch.
  struct SFrame {
    const u8* group;
    scene::SLODTreeNode* tree;
    u32 depth;
  };
  std::vector<const u8*> ancestors;
  std::vector<SFrame> stack{{group, &tree, 0}};
  tree.parent = parent;
  // Depth first: a frame is filled when first met and taken off the stack
  // once its child groups are all filled.
  std::vector<u32> nextChild{0};
  while (!stack.empty()) {
    SFrame& frame = stack.back();
    u32& next = nextChild.back();
    if (next == 0 && ancestors.size() < stack.size()) {
      ancestors.push_back(frame.group);
      frame.tree->baseNode = constructNode(driver, frame.group + SInstanceLODGroup::kBaseNode, root);
      const res::array levelNodes = view.arrayOf(frame.group + SInstanceLODGroup::kLevelNodes, SNode::kSize);
      for (u32 i = 0; i < levelNodes.count; ++i)
        if (ISceneNodeHandle levelNode = constructNode(driver, levelNodes.at(i, SNode::kSize), root))
          frame.tree->levelNodes.push_back(levelNode);
    }
    const res::array childGroups =
        view.arrayOf(frame.group + SInstanceLODGroup::kChildGroups, SInstanceLODGroup::kChildGroupSize);
    if (next >= childGroups.count || frame.depth + 1 >= kMaxNodeDepth || tBuild.budget == 0) {
      stack.pop_back();
      nextChild.pop_back();
      ancestors.pop_back();
      continue;
    }
    const u8* entry = childGroups.at(next++, SInstanceLODGroup::kChildGroupSize);
    const u8* child = view.reference(entry + SInstanceLODGroup::kChildGroupRecord, SInstanceLODGroup::kSize);
    if (!child) continue;
    bool cycle = false;
    for (const u8* ancestor : ancestors) cycle = cycle || ancestor == child;
    if (cycle) {
      os::log("constructNode: a LOD group contains itself; that branch is left out", ELL_ERROR);
      continue;
    }
    const u32 depth = frame.depth + 1;
    scene::SLODTreeNode* childTree = frame.tree->newChild();
    stack.push_back({child, childTree, depth});
    nextChild.push_back(0);
  }
}

ISceneNodeHandle CColladaDatabase::constructLODGroup(video::IVideoDriver* driver, const u8* node, const u8* instance,
                                                     CRootSceneNode* root) {
  const res::view view = getView();
  if (!view.holds(instance, SInstanceLODGroup::kSize)) return nullptr;
  const SLODLevels levels = factory->getLODGroupLevels(*this, node, instance);
  const u8* controller = view.reference(instance + SInstanceLODGroup::kSelector, SController::kSize);
  if (!controller) return nullptr;
  constructController(driver, controller, root);
  const char* id = view.text(controller + SController::kId);
  const scene::ILodSelectorPtr selector = constructLODMeshSelector(-1, false, id, root);
  if (!selector) return nullptr;
  const scene::ILodSelectorPtr kept = constructLODMeshSelector(levels.mask, levels.flag, id, root);
  const scene::CLODGroupSceneNodePtr group(new scene::CLODGroupSceneNode(selector));
  constructLODTree(driver, instance, group->getTree(), nullptr, root);
  group->finishTree();

  const s32 count = static_cast<s32>(selector->getLodCount());
  const u32 mask = static_cast<u32>(levels.mask) & fullLevelMask(static_cast<u32>(count));
  if (kept == selector) return group;
  // No level kept: nothing to show.
  if (mask == 0) return nullptr;
  // A group over the levels kept: a chain whose tree node k holds, under one
  // empty node, what the first tree shows at the k-th kept level from the
  // coarsest. A node that an earlier kept level already took is cloned.
  const scene::CLODGroupSceneNodePtr chain(new scene::CLODGroupSceneNode(kept));
  scene::SLODTreeNode* current = &chain->getTree();
  std::vector<const scene::ISceneNode*> taken;
  for (s32 level = std::min(count, 32) - 1; level >= 0; --level) {
    if (((mask >> level) & 1) == 0) continue;
    std::vector<scene::ISceneNodePtr> shown;
    scene::collectLODLevel(group->getTree(), count - 1, level, shown);
    const scene::CEmptySceneNodePtr holder(new scene::CEmptySceneNode);
    for (const scene::ISceneNodePtr& part : shown) {
      if (std::find(taken.begin(), taken.end(), part.get()) == taken.end()) {
        taken.push_back(part.get());
        holder->addChild(part.get());
      } else if (const scene::ISceneNodePtr copy = part->clone()) {
        holder->addChild(copy.get());
      }
    }
    current->baseNode = holder;
    current = current->newChild();
  }
  // The last tree node received nothing.
  if (current->parent) current->parent->releaseLastChild();
  chain->finishTree();
  return chain;
}

void CColladaDatabase::setUpParticleSystem(IColladaParticleSystemSceneNode& system, video::IVideoDriver* driver,
                                            const u8* instance, CRootSceneNode* root) {
  const res::view view = getView();
  const res::array bindings = view.arrayOf(instance + SInstanceParticleSystem::kMaterials, SInstanceMaterial::kSize);
  for (u32 i = 0; i < bindings.count; ++i) {
    const u8* binding = bindings.at(i, SInstanceMaterial::kSize);
    const u8* material = getMaterial(res::readS32(binding + SInstanceMaterial::kMaterialIndex));
    TBX_ASSERT_MSG(material, "constructNode: a particle system's material binding names no material");
    system.setMaterial(i, material ? root->getMaterial(material, driver) : nullptr);
  }
  system.setTextureParameterById(IColladaParticleSystemSceneNode::kTextureParameter, system.getTexture());
  const u8* emitter = view.reference(instance + SInstanceParticleSystem::kEmitter, 1);
  system.setBufferParams(factory->getParticleBufferParams(*this, emitter),
                         factory->isSharingProcessBufferForParticles(*this, emitter));
}

namespace {

// The first animator of the node when it is one of the engine's (with a
// timeline controller slot), else null.
CSceneNodeAnimatorBase* firstEngineAnimator(const scene::ISceneNode& node) {
  const scene::ISceneNode::AnimatorList& animators = node.getAnimators();
  return animators.empty() ? nullptr : dynamic_cast<CSceneNodeAnimatorBase*>(animators.front().get());
}

// A table of `entrySize`-byte entries at `field`; a count the file cannot
// hold is reported and gives no entries.
res::array tableOf(const res::view& view, const u8* field, size_t entrySize, const char* what,
                   const char* file) {
  const res::array table = view.arrayOf(field, entrySize);
  if (table.count == 0 && view.holds(field, 8) && res::read32(field) != 0)
    os::logf(ELL_ERROR, "The %s table of [%s] lists %u entries past the end of the file: none is read", what,
             file ? file : "", res::read32(field));
  return table;
}

// The nodes below a root by UID (the ASCII letters ignoring case), kept up
// to date as subtrees come below the root, so that each binding finds its
// partner without walking the whole scene. Of several nodes of one UID the
// first in walk order (depth first, in child order) is the one found, as a
// walk from the root finds it.
class CUidIndex {
 public:
  explicit CUidIndex(scene::ISceneNode& root) : mRoot(root), mSlots(kFirstSlots) { add(root); }

  void add(scene::ISceneNode& subtree) {
    if (const char* uid = subtree.getUID()) insert(uid, subtree);
    for (scene::ISceneNode& child : subtree.getChildren()) add(child);
  }

  scene::ISceneNode* find(const char* uid) const {
    size_t length = 0;
    const size_t hash = hashOf(uid, length);
    const SSlot* slot = &mSlots[probe(hash, uid, length)];
    if (!slot->first) return nullptr;
    scene::ISceneNode* best = slot->first;
    if (slot->more)
      for (scene::ISceneNode* other : mMore[slot->more - 1])
        if (precedes(*other, *best)) best = other;
    return best;
  }

 private:
  // An open-addressed table (linear probing, at most half full): one
  // allocation for all the slots instead of one a node.
  static constexpr size_t kFirstSlots = 64;
  struct SSlot {
    // The node's own UID text, which outlives the index.
    const char* uid = nullptr;
    size_t length = 0;
    size_t hash = 0;
    scene::ISceneNode* first = nullptr;
    // 1 + the index of the later nodes of this UID in mMore; 0: none.
    u32 more = 0;
  };

  static unsigned char lower(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
  }
  static size_t hashOf(const char* text, size_t& length) {
    size_t h = 14695981039346656037ull;
    const char* c = text;
    for (; *c; ++c) h = (h ^ lower(*c)) * 1099511628211ull;
    length = static_cast<size_t>(c - text);
    return h;
  }
  static bool equalIgnoringCase(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; ++i)
      if (lower(a[i]) != lower(b[i])) return false;
    return true;
  }
  // The slot holding the UID, or the empty slot where it would go.
  size_t probe(size_t hash, const char* uid, size_t length) const {
    const size_t mask = mSlots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const SSlot& slot = mSlots[at];
      if (!slot.first) return at;
      if (slot.hash == hash && slot.length == length && equalIgnoringCase(slot.uid, uid, length)) return at;
    }
  }

  void insert(const char* uid, scene::ISceneNode& node) {
    size_t length = 0;
    const size_t hash = hashOf(uid, length);
    SSlot& slot = mSlots[probe(hash, uid, length)];
    if (slot.first) {
      // The first node of a UID added, and the others in the order they came.
      if (!slot.more) {
        mMore.emplace_back();
        slot.more = static_cast<u32>(mMore.size());
      }
      mMore[slot.more - 1].push_back(&node);
      return;
    }
    slot = {uid, length, hash, &node, 0};
    if (++mUsed * 2 > mSlots.size()) grow();
  }

  void grow() {
    std::vector<SSlot> old(mSlots.size() * 2);
    old.swap(mSlots);
    const size_t mask = mSlots.size() - 1;
    for (const SSlot& slot : old) {
      if (!slot.first) continue;
      size_t at = slot.hash & mask;
      while (mSlots[at].first) at = (at + 1) & mask;
      mSlots[at] = slot;
    }
  }

  // The node and its ancestors up to the root, the root last.
  std::vector<const scene::ISceneNode*> chain(const scene::ISceneNode& node) const {
    std::vector<const scene::ISceneNode*> out;
    for (const scene::ISceneNode* n = &node; n; n = n == &mRoot ? nullptr : n->getParent()) out.push_back(n);
    return out;
  }
  // Whether a walk from the root reaches a before b.
  bool precedes(const scene::ISceneNode& a, const scene::ISceneNode& b) const {
    const std::vector<const scene::ISceneNode*> ca = chain(a), cb = chain(b);
    size_t i = ca.size(), j = cb.size();
    while (i > 0 && j > 0 && ca[i - 1] == cb[j - 1]) --i, --j;
    if (i == 0) return true;   // a is an ancestor of b
    if (j == 0) return false;  // b is an ancestor of a
    // ca[i] is the nearest common ancestor: of its children, the one leading
    // to a or the one leading to b comes first.
    for (const scene::ISceneNode& child : ca[i]->getChildren()) {
      if (&child == ca[i - 1]) return true;
      if (&child == cb[j - 1]) return false;
    }
    return false;
  }

  scene::ISceneNode& mRoot;
  std::vector<SSlot> mSlots;
  size_t mUsed = 0;
  std::vector<std::vector<scene::ISceneNode*>> mMore;
};

}  // namespace

void CColladaDatabase::bindExternalFiles(CRootSceneNode& root, video::IVideoDriver* driver, u32 flags) {
  if (!factory->acceptsNode(this)) return;
  const res::view view = getView();
  const u8* collada = reinterpret_cast<const u8*>(getCollada());
  const res::array files =
      tableOf(view, collada + SCollada::kLibrary212, kExternalFileSize, "external-file", getFileName());
  std::optional<CUidIndex> partners;
  for (u32 i = 0; i < files.count; ++i) {
    const char* name = view.text(files.at(i, kExternalFileSize));
    if (!name) {
      os::logf(ELL_ERROR, "External file %u of [%s] has no name inside the file: it is skipped", i,
               getFileName() ? getFileName() : "");
      continue;
    }
    const u32 openFlags = factory->filterFlags(this, const_cast<char*>(name), flags);
    CColladaDatabase external(name, openFlags, factory);
    if (!external.getResFile()) {
      const std::string beside = folderOf(getFileName()) + "/" + name;
      external = CColladaDatabase(beside.c_str(), openFlags, factory);
    }
    // A missing file leaves out only itself: the files after it are bound.
    if (!external.getResFile()) {
      os::logf(ELL_ERROR, "External file [%s] not found", name);
      continue;
    }
    if (isSceneBeingBuilt(external.getResFile().get())) {
      os::logf(ELL_ERROR, "External file [%s] leads back into a scene being built; it is not bound again", name);
      continue;
    }
    resFile->addDependency(external.getResFile());
    const u32 sceneFlags = factory->addFlag40(this, &external, flags);
    const boost::intrusive_ptr<CRootSceneNode> scene = external.constructScene(driver, sceneFlags);
    if (!scene) continue;

    const res::view externalView = external.getView();
    const res::array bindings =
        tableOf(externalView, reinterpret_cast<const u8*>(external.getCollada()) + SCollada::kLibrary220,
                kExternalBindingSize, "binding", name);
    for (u32 b = 0; b < bindings.count; ++b) {
      const u8* binding = bindings.at(b, kExternalBindingSize);
      const char* source = externalView.text(binding);
      const char* target = externalView.text(binding + 8);
      if (!source || !target) {
        os::logf(ELL_ERROR, "Binding %u of [%s] names a node outside the file: it is skipped", b, name);
        continue;
      }
      const scene::ISceneNodePtr moved = scene->findNodeByUID(source);
      if (!partners) partners.emplace(root);
      const scene::ISceneNodePtr partner(partners->find(target));
      if (!moved || !partner) {
        os::logf(ELL_ERROR, "Binding [%s] to [%s] failed, one of those 2 nodes was not found.", source,
                 target);
        continue;
      }
      // Moved in one step: out of the external scene and under its partner.
      partner->addChild(moved.get());
      partners->add(*moved);
    }
    // Asked for on both sides, the external scene plays on this root's
    // timeline: its first animator follows the first animator's controller.
    if ((flags & 0x40) && (sceneFlags & 0x40)) {
      CSceneNodeAnimatorBase* host = firstEngineAnimator(root);
      CSceneNodeAnimatorBase* follower = firstEngineAnimator(*scene);
      if (host && follower && host->getTimelineController())
        follower->setTimelineController(new CTimelineControllerProxy(host->getTimelineController()));
    }
    scene->setVisible(false);
    scene->setFlags(scene::ESNF_SKIP_HIDDEN, false);
    root.addChild(scene.get());
    if (partners) partners->add(*scene);
  }
}

boost::intrusive_ptr<CRootSceneNode> CColladaDatabase::constructNodeScene(video::IVideoDriver* driver,
                                                                          const char* nodeId, CRootSceneNode* root) {
  (void)root;
  const u8* node = findNode(nodeId);
  if (!node) return nullptr;
  SBuildScope build(*this);
  boost::intrusive_ptr<CRootSceneNode> scene = factory->createRootSceneNode(*this);
  if (!scene) return nullptr;
  if (ISceneNodeHandle child = constructNode(driver, node, scene.get())) scene->addChild(child.get());
  scene->finalizeConstruction();
  scene->resolveLightParameters();
  return scene;
}

boost::intrusive_ptr<CRootSceneNode> CColladaDatabase::constructExternalNode(video::IVideoDriver* driver,
                                                                             const char* fileName,
                                                                             const char* nodeId) {
  CResFileManager* manager = CResFileManager::getInst();
  CResFilePtr file = manager && fileName ? manager->load(fileName, CResFileManager::ELF_PRELOAD) : nullptr;
  if (!file) return nullptr;
  CColladaDatabase other(file, factory);
  return other.constructNodeScene(driver, nodeId, nullptr);
}

ISceneNodeHandle CColladaDatabase::constructCameraById(const char* id, CRootSceneNode* root) {
  const u8* entry = findCamera(id);
  ISceneNodeHandle camera = entry ? factory->createCameraSceneNode(*this, entry) : nullptr;
  if (root) root->addCamera(dynamic_cast<CColladaCameraSceneNode*>(camera.get()));
  return camera;
}

ISceneNodeHandle CColladaDatabase::constructLightById(const char* id, CRootSceneNode* root) {
  const u8* entry = findLight(id);
  ISceneNodeHandle light = entry ? factory->createLightSceneNode(*this, entry) : nullptr;
  if (light && root) root->addLight(light);
  return light;
}

}  // namespace orvane::collada
