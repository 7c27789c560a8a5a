// The scene manager: construction, lookups, the frame (update and drawAll),
// the render passes with their lists, sort orders and render window, the
// shadow receivers, and compile.
#include "orvane/scene/CSceneManager.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>

#include "orvane/core/profilerCategories.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/os.h"
#include "orvane/scene/CDynamicBufferPool.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CNodeBindingsManager.h"
#include "orvane/scene/CSceneNodeFactory.h"
#include "orvane/scene/CSceneUpdateManager.h"
#include "orvane/scene/IBatchCompiler.h"
#include "orvane/scene/IShadowReceiverTarget.h"
#include "orvane/scene/sceneTreeWalk.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/IShader.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/debugger/profiler.h"
#include "tbx/task/task.h"
#include "tbx/task/taskManager.h"

namespace orvane::scene {

using tbx::debugger::ProfilerScope;

namespace {

// Runs a frame in two halves: nodes are first collected into one list per render pass, then the
// lists are sorted and rendered in a fixed order. Cullers or a subtree walk make the nodes
// register, registerNode picks the list, and renderList hands each entry's argument back to its
// node. CameraPosition must be set before registration, since sort distances are taken from it.
// Entries hold raw pointers, so nodes and materials must outlive the lists they are in. Animation
// runs apart from drawing, in update, and compile sends the same lists through another driver.
constexpr u32 MANAGER_BOTH_VISIBILITY_BITS = ESNF_VISIBLE | ESNF_ANCESTORS_VISIBLE;

// The render window's key of an entry.
s32 keyOf(const SRenderNodeEntry&) { return 0; }
// The null check serves the empty entry that renderList appends, whose key is read like any other.
s32 keyOf(const SRenderLightEntry& entry) { return entry.Node != nullptr ? entry.Node->getRenderingLayer() : 0; }
s32 keyOf(const SRenderMaterialEntry& entry) { return entry.Layer; }

bool isLightEntryBefore(const SRenderLightEntry& a, const SRenderLightEntry& b) {
  const s32 layerA = keyOf(a);
  const s32 layerB = keyOf(b);
  // Lights go from the lowest layer up, then nearest first. The material orders below run the
  // other way and put the highest layer first.
  if (layerA != layerB) return layerA < layerB;
  return a.Distance < b.Distance;
}

bool isArgumentBefore(const SRenderNodeEntry& a, const SRenderNodeEntry& b) { return a.Argument < b.Argument; }

// Whether the technique has a first pass to look at.
bool hasFirstPass(const video::CMaterial& material, u8 technique) {
  const video::CMaterialRenderer* renderer = material.getMaterialRenderer().get();
  return renderer != nullptr && technique < renderer->getTechniqueCount() && renderer->getPassCount(technique) > 0;
}

// Two materials that draw with one render state: the same technique passes,
// with equal shaders and render states, and equal parameters.
// The techniques are the ones the materials draw with (getTechnique).
bool shareRenderState(const video::CMaterial& a, u8 techniqueA, const video::CMaterial& b, u8 techniqueB) {
  // A material shares state with itself even when it has no pass to compare; two different
  // materials without a first pass never do.
  if (&a == &b) return true;
  if (!hasFirstPass(a, techniqueA) || !hasFirstPass(b, techniqueB)) return false;
  const video::CMaterialRenderer& rendererA = *a.getMaterialRenderer();
  const video::CMaterialRenderer& rendererB = *b.getMaterialRenderer();
  const u8 passCount = rendererA.getPassCount(techniqueA);
  if (passCount != rendererB.getPassCount(techniqueB)) return false;
  for (u8 p = 0; p < passCount; ++p) {
    const video::SRenderPass& passA = rendererA.getPass(techniqueA, p);
    const video::SRenderPass& passB = rendererB.getPass(techniqueB, p);
    if (passA.Shader != passB.Shader || !(passA.RenderState == passB.RenderState)) return false;
  }
  return a.hasSameParameters(techniqueA, passCount, b, techniqueB, 0, false);
}

bool shareRenderState(const video::CMaterial& a, const video::CMaterial& b) {
  if (&a == &b) return true;
  return shareRenderState(a, a.getTechnique(), b, b.getTechnique());
}

// The materials' own order: renderer and technique, then pass count, then
// the passes.
bool isMaterialBefore(const video::CMaterial& a, u8 techniqueA, const video::CMaterial& b, u8 techniqueB) {
  // The renderer's ID weighs more than the technique: ID 3 with technique 2 gives 770, which comes
  // after ID 2 with technique 255, or 767.
  const u64 keyA = (static_cast<u64>(a.getMaterialRenderer()->getID()) << 8) | techniqueA;
  const u64 keyB = (static_cast<u64>(b.getMaterialRenderer()->getID()) << 8) | techniqueB;
  if (keyA != keyB) return keyA < keyB;
  // A material without a pass ties with others of the same renderer and technique, as isLessThan
  // has nothing to look at.
  if (!hasFirstPass(a, techniqueA) || !hasFirstPass(b, techniqueB)) return false;
  const u8 passCountA = a.getMaterialRenderer()->getPassCount(techniqueA);
  const u8 passCountB = b.getMaterialRenderer()->getPassCount(techniqueB);
  if (passCountA != passCountB) return passCountA < passCountB;
  return a.isLessThan(techniqueA, passCountA, b, techniqueB);
}

bool isMaterialBefore(const video::CMaterial& a, const video::CMaterial& b) {
  return isMaterialBefore(a, a.getTechnique(), b, b.getTechnique());
}

// The material part of the solid, alpha-test and transparent orders. With
// argumentTie, entries of one render state and one reserved index are
// ordered by their render arguments.
bool isMaterialPartBefore(const SRenderMaterialEntry& a, const SRenderMaterialEntry& b, bool argumentTie) {
  if (a.Material != nullptr && b.Material != nullptr) {
    // Entries of one render state are kept together and ordered by reserved index inside the
    // group. The material order is asked only when the states differ, so two material objects with
    // equal state do not split a group.
    if (shareRenderState(*a.Material, *b.Material)) {
      const s32 indexA = a.Node->reservedIndexQuery(a.Argument);
      const s32 indexB = b.Node->reservedIndexQuery(b.Argument);
      if (argumentTie && indexA == indexB) return a.Argument < b.Argument;
      return indexA < indexB;
    }
    return isMaterialBefore(*a.Material, *b.Material);
  }
  // Reached when at least one material is missing. Entries that both lack one fall through to the
  // node addresses, which gives a repeatable order while the nodes live but says nothing about the
  // scene.
  if (a.Material != b.Material) return std::less<const video::CMaterial*>()(a.Material, b.Material);
  return std::less<const ISceneNode*>()(a.Node, b.Node);
}

bool isDistanceEntryBefore(const SRenderDistanceEntry& a, const SRenderDistanceEntry& b) {
  // Highest layer first, then farthest first, so that blended surfaces are drawn from back to
  // front. Material matters only at exactly equal distance.
  if (a.Layer != b.Layer) return a.Layer > b.Layer;
  if (a.Distance > b.Distance) return true;
  if (b.Distance > a.Distance) return false;
  // Distances that do not compare (NaN) count as not before.
  if (!(a.Distance == b.Distance)) return false;
  return isMaterialPartBefore(a, b, true);
}

// In place, ascending: a max-heap is built and its top moved to the end
// until it is empty. Lists of fewer than two entries are left alone.
template <class Entry, class Before>
void heapSort(std::vector<Entry>& list, Before before) {
  if (list.size() < 2) return;
  // The heap sort is not stable: entries that tie under the order may change places, so an order
  // that must be repeatable has to break its own ties.
  std::make_heap(list.begin(), list.end(), before);
  std::sort_heap(list.begin(), list.end(), before);
}

// Nobody serves this queue but the thread that animates: it executes the
// tasks itself while it waits for the group.
tbx::TaskManager& animationTaskManager() {
  static tbx::TaskManager manager;
  return manager;
}

}  // namespace

// ---- root node ----

CSceneManagerRootNode::CSceneManagerRootNode(CSceneManager* sceneManager) : CEmptySceneNode(-1), mOwner(sceneManager) {
  setName("Scene Manager Root");
}

// ---- construction ----

CSceneManager::CSceneManager(const ICullerPtr& culler, video::IVideoDriver* driver, io::IFileSystem* fileSystem)
    : CurrentDriver(driver),
      Driver(driver),
      FileSystem(fileSystem),
      NodeRegisterer(this),
      Time(static_cast<f32>(os::getTime())),
      OwnerThreadId(static_cast<s32>(tbx::GetCurrentThreadIdentifier())) {
  // A null culler leaves the list empty. update then animates the tree itself, but
  // registerSceneNodes has nobody to collect nodes until addCuller is called.
  if (culler) Cullers.push_back(culler);
  if (Driver) Driver->setClearStencil(127);
  Root = new CSceneManagerRootNode(this);
  RootList.push_back(*Root);
  Root->setSceneManager(this);
  CollisionManager = new CScenePicker(this, Driver.get());
  SceneNodeFactories.push_back(new CSceneNodeFactory(this, FileSystem.get()));
  for (video::SColor& colour : ShadowColors) colour = video::SColor(150, 0, 0, 0);
  CNodeBindingsManager::setSceneManager(this);
}

CSceneManager::~CSceneManager() {
  // Objects still queued get their callback first, while the root, the factories and the driver
  // are in place.
  runEndOfRenderQueue();
  CollisionManager = nullptr;
  ActiveCamera = nullptr;
  SceneNodeFactories.clear();
  // The nodes outlive the manager only through outside references: they
  // must not call back into it.
  Root->setSceneManager(nullptr);
  RootList.clear();
  Root = nullptr;
  // Checked after the root is released, so that nodes which unregister while they are destroyed
  // with the tree are already off the list.
  TBX_ASSERT_MSG(RegisterableMeshSceneNodes.size() == 0,
                 "Some IRegistrableMeshSceneNode have not been removed from the SceneManager.");
  CNodeBindingsManager::removeSceneManager(this);
  Driver = nullptr;
}

// ---- registration ----

bool CSceneManager::registerNode(ISceneNode* node, void*, boost::intrusive_ptr<video::CMaterial>& material,
                                 u32 argument, u32 pass, const core::vector3df* sortPosition, s32 layerOverride) {
  // Passes past the last known one are refused. The result tells whether an entry was stored.
  if (pass > ESNRP_PRE_VIEW) return false;
  // A null entry would read as the end of its list.
  TBX_ASSERT_MSG(node != nullptr, "registerNode: a null node is not stored (pass %u)", pass);
  if (node == nullptr) return false;

  // The entry keeps the bare material pointer and takes no reference, so the material must stay
  // alive until the list is rendered, and longer if the lists are kept for reuse.
  const auto materialEntry = [&] {
    return SRenderMaterialEntry{node, argument, material.get(), node->getRenderingLayer()};
  };
  const auto distanceEntry = [&] {
    SRenderDistanceEntry entry;
    static_cast<SRenderMaterialEntry&>(entry) = materialEntry();
    // The override reaches only entries with a distance. Entries that end up in the solid or
    // alpha-test list keep the node's own rendering layer.
    if (layerOverride != NO_LAYER_OVERRIDE) entry.Layer = layerOverride;
    const core::vector3df position = sortPosition != nullptr ? *sortPosition : node->getAbsolutePosition();
    // The camera offset is added to a squared distance, so its effect shrinks with range: at
    // distance 10 an offset of 50 gives 150, as if the node were about 12.2 away; at distance 100
    // it gives 10050, or about 100.2.
    entry.Distance = position.getDistanceFromSQ(CameraPosition) + node->getCameraOffset();
    return entry;
  };

  // Material entries drawn without depth test go last, over what the other
  // lists draw.
  if ((node->getRenderStateOverride() & video::ERSO_NO_DEPTH_TEST) != 0 &&
      (pass == ESNRP_BY_MATERIAL || pass == ESNRP_SOLID || pass == ESNRP_ALPHA_TEST || pass == ESNRP_TRANSPARENT)) {
    // This comes before the switch and so holds even while TransparentAsSolid is set: such entries
    // are still sorted by distance.
    TransparentList.push_back(distanceEntry());
    return true;
  }

  switch (pass) {
    case ESNRP_VIEW:
      // A view node is stored once. A second request returns false and leaves the first entry's
      // argument as it was.
      for (const SRenderNodeEntry& entry : ViewList)
        if (entry.Node == node) return false;
      ViewList.push_back({node, argument});
      return true;
    case ESNRP_LIGHT: {
      const core::aabbox3df& box = node->getBoundingBox();
      // Large lights count as nearer: half the squared length of the box diagonal is taken off the
      // squared distance. A light 10 away with a diagonal of 8 gets 100 - 32 = 68, and the value
      // may fall below zero, which the sort accepts.
      const f64 distance = static_cast<f64>(node->getAbsolutePosition().getDistanceFromSQ(CameraPosition)) -
                           0.5 * static_cast<f64>(box.getExtent().getLengthSQ());
      LightList.push_back({node, argument, distance});
      return true;
    }
    case ESNRP_SKY_BOX:
      SkyBoxList.push_back({node, argument});
      return true;
    case ESNRP_BY_MATERIAL: {
      // Only the first pass of the current technique decides. Blending is tested before alpha
      // test, so a pass with both goes to the transparent list; with TransparentAsSolid set it
      // goes on to the alpha-test check. Entries with no material or no pass end up in the solid
      // list.
      const video::CMaterial* chosen = material.get();
      const u8 technique = chosen != nullptr ? chosen->getTechnique() : 0;
      if (chosen != nullptr && hasFirstPass(*chosen, technique)) {
        const video::SRenderPass& first = chosen->getMaterialRenderer()->getPass(technique, 0);
        if (first.RenderState.BlendEnable && !TransparentAsSolid) {
          TransparentList.push_back(distanceEntry());
          return true;
        }
        if (first.Shader && first.Shader->hasAlphaTest()) {
          AlphaTestList.push_back(materialEntry());
          return true;
        }
      }
      SolidList.push_back(materialEntry());
      return true;
    }
    case ESNRP_SOLID:
      SolidList.push_back(materialEntry());
      return true;
    case ESNRP_ALPHA_TEST:
      AlphaTestList.push_back(materialEntry());
      return true;
    case ESNRP_SHADOW_VOLUME:
      ShadowVolumeList.push_back({node, argument});
      return true;
    case ESNRP_SHADOW:
      ShadowList.push_back({node, argument});
      return true;
    case ESNRP_SHADOW_RECEIVER:
      ShadowReceiverList.push_back({node, argument});
      return true;
    case ESNRP_TRANSPARENT:
      // An explicit transparent request obeys TransparentAsSolid as well, but goes straight to the
      // solid list with no look at alpha test.
      if (TransparentAsSolid)
        SolidList.push_back(materialEntry());
      else
        TransparentList.push_back(distanceEntry());
      return true;
    case ESNRP_PRE_VIEW:
      PreViewList.push_back({node, argument});
      return true;
    default:
      return false;
  }
}

bool CSceneManager::registerNodeSecondary(ISceneNode*, void*, boost::intrusive_ptr<video::CMaterial>&, u32, u32,
                                          const core::vector3df*, s32) {
  return false;
}

bool CSceneManager::drawNodeBuffer(ISceneNode* node, void* context, boost::intrusive_ptr<video::CMaterial>& material,
                                   u32 argument, u32 pass, const core::vector3df* sortPosition, s32 layerOverride) {
  // NodeRegisterer starts out as the manager itself, so a node's request lands in registerNode
  // above unless another registerer is put in its place.
  TBX_ASSERT(NodeRegisterer);
  if (!NodeRegisterer) return false;
  return NodeRegisterer->registerNode(node, context, material, argument, pass, sortPosition, layerOverride);
}

// ---- lookups ----

ISceneNodePtr CSceneManager::findNodeById(s32 id, ISceneNode* start) {
  // A null start means the whole scene. The other lookups below follow the same rule, and a
  // missing root gives null, or zero for the count.
  ISceneNode* from = start != nullptr ? start : Root.get();
  return from != nullptr ? from->findNodeById(id) : nullptr;
}

ISceneNodePtr CSceneManager::findNodeByUID(const char* uid, ISceneNode* start) {
  ISceneNode* from = start != nullptr ? start : Root.get();
  return from != nullptr ? from->findNodeByUID(uid) : nullptr;
}

ISceneNodePtr CSceneManager::findNodeByName(const char* name, ISceneNode* start) {
  ISceneNode* from = start != nullptr ? start : Root.get();
  return from != nullptr ? from->findNodeByName(name) : nullptr;
}

ISceneNodePtr CSceneManager::findNodeByType(u32 type, ISceneNode* start) {
  ISceneNode* from = start != nullptr ? start : Root.get();
  return from != nullptr ? from->findNodeByType(type) : nullptr;
}

u32 CSceneManager::collectNodesOfType(u32 type, std::vector<ISceneNodePtr>& out, ISceneNode* start) {
  ISceneNode* from = start != nullptr ? start : Root.get();
  return from != nullptr ? from->collectNodesOfType(type, out) : 0;
}

// ---- registration passes of one frame ----

void CSceneManager::addCullerStatistics(const ICuller& culler) {
  // Sums over the cullers of one frame; drawInit sets the totals back to zero.
  CullerStatisticA += culler.getTraversedNodeCount();
  CullerStatisticB += culler.getCullingTestCount();
  CullerStatisticC += culler.getCulledNodeCount();
}

void CSceneManager::updateDynamicBufferPool() {
  if (CurrentDriver == nullptr) return;
  CDynamicBufferPool::getInstance().update(CDynamicBufferPool::millisecondsPerFrame(CurrentDriver->getFPS()));
}

void CSceneManager::registerSceneNodes(ISceneNode* start) {
  ProfilerScope scope("[Orvane] CSceneManager::registerSceneNodes", nullptr, SceneCategory());
  // Without an active camera nothing is collected and the lists stay as they are.
  if (!ActiveCamera) return;
  // The loop runs over a copy that holds its own references, so a culler may change the Cullers
  // list during the call without breaking the iteration. The other culler loops do the same.
  for (const ICullerPtr& culler : std::vector<ICullerPtr>(Cullers)) {
    culler->cullNodes(this, start);
    addCullerStatistics(*culler);
  }
  updateDynamicBufferPool();
}

void CSceneManager::registerSceneNodes(const SSceneNodeArray& startNodes) {
  if (!ActiveCamera) return;
  for (const ICullerPtr& culler : std::vector<ICullerPtr>(Cullers)) {
    culler->cullNodeList(this, startNodes);
    addCullerStatistics(*culler);
  }
  updateDynamicBufferPool();
}

void CSceneManager::registerSubtrees(const SSceneNodeArray& nodes) {
  // A null element is not skipped: registerSubtree takes it as the root and registers the whole
  // scene. An empty array registers nothing.
  for (const ISceneNodePtr& node : nodes) registerSubtree(node.get());
}

void CSceneManager::registerSubtree(ISceneNode* node) {
  // This way in needs neither camera nor culler. compile uses it to reach nodes that a culler
  // might leave out.
  ISceneNode* start = node != nullptr ? node : Root.get();
  if (start != nullptr) {
    struct SRegisterVisitor : SSceneTreeVisitor {
      bool visit(ISceneNode& visited) {
        // Both bits are required: a node that is visible itself but sits under a hidden ancestor
        // is not registered.
        if ((visited.getFlags() & MANAGER_BOTH_VISIBILITY_BITS) != MANAGER_BOTH_VISIBILITY_BITS) return false;
        IRenderable* renderable = visited.getRenderable();
        TBX_ASSERT_MSG(renderable != nullptr, "node \"%s\" has no render delegate: not registered", visited.getName());
        return renderable != nullptr && renderable->onRegisterThroughDelegate(nullptr);
      }
    } visitor;
    walkSceneTree(*start, visitor);
  }
  updateDynamicBufferPool();
}

void CSceneManager::drawInit(video::IVideoDriver* driver) {
  ProfilerScope scope("[Orvane] CSceneManager::drawInit", nullptr, SceneCategory());
  // From here on the frame draws through this driver. compile passes the compiler's driver and
  // puts the manager's own back at its end.
  CurrentDriver = driver;
  CullerStatisticA = CullerStatisticB = CullerStatisticC = 0;
  TimedAnimationCount = AnimationCount = 0;
  // The size is read again in each round, so a node that adds another one from onDrawInit does not
  // break the loop, and the new node is called as well.
  for (size_t i = 0; i < RegisterableMeshSceneNodes.size(); ++i) RegisterableMeshSceneNodes[i]->onDrawInit();
}

void CSceneManager::setupCamera() {
  ProfilerScope scope("[Orvane] CSceneManager::setupCamera", nullptr, SceneCategory());
  // The origin stands in when there is no camera, so a distance is not measured from the last
  // frame's position.
  CameraPosition = core::vector3df(0.0f, 0.0f, 0.0f);
  if (!ActiveCamera) return;
  // The camera registers before its position is read, so a transform it refreshes on the way is
  // the one that counts for sorting.
  if (IRenderable* renderable = ActiveCamera->getRenderable()) renderable->onRegisterSceneNode(nullptr);
  CameraPosition = ActiveCamera->getAbsolutePosition();
}

void CSceneManager::drawAll(ISceneNode* start, bool reuseLists, bool clearLists) {
  ProfilerScope scope("[Orvane] CSceneManager::drawAll", nullptr, SceneCategory());
  TBX_ASSERT(Driver);
  if (!Driver) return;
  drawInit(Driver.get());
  // Reusing lists skips the camera setup too, so the entries keep the distances they were given at
  // registration. For that to draw anything, the earlier call must have left its lists with
  // clearLists false.
  if (!reuseLists) {
    setupCamera();
    registerSceneNodes(start);
  }
  // Shadow receivers go before the main lists: they switch the active camera and draw into targets
  // of their own, and put camera and clear color back before the visible passes start.
  drawShadowReceivers();
  renderLists(Driver.get(), clearLists);
  CurrentRenderPass = ESNRP_COUNT;
}

void CSceneManager::drawAll(const SSceneNodeArray& startNodes, bool reuseLists, bool clearLists) {
  ProfilerScope scope("[Orvane] CSceneManager::drawAll SSceneNodeArray&", nullptr, SceneCategory());
  TBX_ASSERT(CurrentDriver);
  if (CurrentDriver == nullptr) return;
  // This overload stays with the driver of the last drawInit, while the other one goes back to the
  // manager's own Driver.
  drawInit(CurrentDriver);
  if (!reuseLists) {
    setupCamera();
    registerSceneNodes(startNodes);
  }
  drawShadowReceivers();
  renderLists(CurrentDriver, clearLists);
  CurrentRenderPass = ESNRP_COUNT;
}

// ---- render lists ----

template <class Entry>
void CSceneManager::renderList(u32 pass, std::vector<Entry>& list, bool clearLists, bool throughDelegate) {
  CurrentRenderPass = static_cast<s32>(pass);
  // The driver the nodes draw through.
  video::IVideoDriver* driver = getVideoDriver();
  // The count is taken before an empty entry is added at the end. That entry gives the last real
  // node a next entry with a null node, and the loop below does not visit it.
  const size_t count = list.size();
  list.push_back(Entry());
  const auto advance = [this, &list](size_t index) {
    CurrentEntry = NextEntry;
    NextEntry = {list[index].Node, list[index].Argument, keyOf(list[index])};
  };
  // Fills NextEntry ahead of the loop; each later step moves it into CurrentEntry. With two
  // entries, the first round has entry 0 as current and entry 1 as next, the second has entry 1
  // and the empty one.
  advance(0);
  // Sorted lists visit nodes out of their memory order: a node a few
  // entries ahead is fetched while this one renders, so that large scenes
  // do not wait on memory for each node. The whole base node is asked for
  // (its render delegate lies past the first lines) and the first lines of
  // a derived node's own members, which its render reads.
  // Material entries name their material, which the node's render hands to
  // the driver: its first lines (count, renderer, technique) come along. A
  // mesh node's mesh, buffer entry and buffer follow in steps, each a draw
  // or two after the one it reads.
  constexpr size_t FETCH_AHEAD = 6;
  for (size_t i = 0; i < count; ++i) {
    if (i + FETCH_AHEAD < count) {
      const Entry& ahead = list[i + FETCH_AHEAD];
      if (ahead.Node != nullptr) prefetchSceneNode(ahead.Node, 2);
      if constexpr (std::is_base_of_v<SRenderMaterialEntry, Entry>) {
        if (const char* material = reinterpret_cast<const char*>(ahead.Material)) {
          __builtin_prefetch(material);
          __builtin_prefetch(material + 64);
          __builtin_prefetch(material + 128);
        }
      }
    }
    // An entry passes the three steps in turn: entry 10 gets step 0 at i = 6, step 1 at i = 8 and
    // step 2 at i = 9. The order matters because a later step reads what an earlier one fetched.
    static constexpr size_t STEP_AHEAD[3] = {4, 2, 1};
    for (u32 step = 0; step < 3; ++step)
      if (i + STEP_AHEAD[step] < count)
        CMeshSceneNode::prefetchBufferData(list[i + STEP_AHEAD[step]].Node,
                                           list[i + STEP_AHEAD[step]].Argument, step);
    // The window moves before any skip below, so current and next stay in step with the list even
    // when a node is passed over.
    advance(i + 1);
    ISceneNode* node = CurrentEntry.Node;
    if (node == nullptr) continue;
    IRenderable* renderable = node->getRenderable();
    TBX_ASSERT_MSG(renderable != nullptr, "node \"%s\" has no render delegate: not rendered", node->getName());
    if (renderable == nullptr) continue;
    // Each node's render-state override holds over its own draws only.
    if (driver != nullptr && node->getRenderStateOverride() != driver->getRenderStateOverride())
      driver->setRenderStateOverride(node->getRenderStateOverride());
    // The argument travels inside the context pointer, which is not an address to follow. The node
    // gets the number back with renderArgumentFromContext.
    void* context = renderArgumentToContext(CurrentEntry.Argument);
    if (throughDelegate)
      renderable->renderThroughDelegate(context);
    else
      renderable->render(context);
  }
  // Leaves both window entries empty, so getCurrentRenderedNode and getNextRenderedNode return
  // null between lists.
  advance(count);
  // Without this the last node's override would stay in force for whatever draws next.
  if (driver != nullptr) driver->setRenderStateOverride(video::ERSO_NONE);
  if (clearLists)
    list.clear();
  else
    list.pop_back();
}

void CSceneManager::sortSolidList(std::vector<SRenderMaterialEntry>& list) {
  // A sorter of its own, so the buffers that the frame's lists share through MaterialEntrySorter
  // are not touched.
  CMaterialEntrySorter sorter;
  sorter.sort(list);
}

// ---- the material entries' keyed sort ----

u32 CMaterialEntrySorter::distinctIndex(video::CMaterial* material) {
  // The mask works because the table size is a power of two. Probing ends because sort keeps the
  // table at most half full, so an empty slot is always met.
  const u32 mask = static_cast<u32>(Slots.size()) - 1;
  u32 slot = static_cast<u32>((reinterpret_cast<std::uintptr_t>(material) >> 4) * 0x9E3779B97F4A7C15ull >> 40) & mask;
  while (Slots[slot] != nullptr && Slots[slot] != material) slot = (slot + 1) & mask;
  if (Slots[slot] == nullptr) {
    Slots[slot] = material;
    SlotIndices[slot] = static_cast<u32>(Distinct.size());
    Distinct.push_back(material);
  }
  return SlotIndices[slot];
}

void CMaterialEntrySorter::sort(std::vector<SRenderMaterialEntry>& list) {
  const size_t count = list.size();
  // Works in stages: number the distinct materials, group those of one render state, rank the
  // groups, build a 96-bit key per entry, radix sort the keys, then move the entries once. The
  // result must match isMaterialEntryBefore, so a change to either order has to be made in both
  // places. The work buffers are members, so their storage serves later calls.
  if (count < 2) return;

  // The distinct materials, each once, in a table at most half full.
  size_t slots = 16;
  while (slots < 2 * count) slots *= 2;
  // Slots is wiped, but SlotIndices may keep old numbers, since an index is read only for a slot
  // filled in this call. For 20 entries the size goes 16, 32, 64.
  Slots.assign(slots, nullptr);
  SlotIndices.resize(slots);
  Distinct.clear();
  EntryMaterials.resize(count);
  video::CMaterial* last = nullptr;
  u32 lastIndex = 0;
  for (size_t i = 0; i < count; ++i) {
    video::CMaterial* material = list[i].Material;
    // The entry's number stays unset here; the key loop checks for a null material before it would
    // read it.
    if (material == nullptr) continue;
    // Runs of one material are common when a node registers several buffers, and they skip the
    // hash table.
    if (material != last) {
      last = material;
      lastIndex = distinctIndex(material);
    }
    EntryMaterials[i] = lastIndex;
  }

  // Materials that share one render state form a class. Each distinct
  // material's technique and state signature (kept by the material until it
  // changes) are read once; a material joins the class of equal signature
  // whose first material shares its render state, so the full comparison
  // runs once per material rather than once per comparison of a sort.
  const size_t distinct = Distinct.size();
  Techniques.resize(distinct);
  MaterialClasses.resize(distinct);
  ClassFirsts.clear();
  ClassSignatures.clear();
  size_t classSlots = 16;
  while (classSlots < 2 * distinct) classSlots *= 2;
  ClassSlots.assign(classSlots, NO_CLASS);
  const u32 classMask = static_cast<u32>(classSlots) - 1;
  // Each material is read here first in the frame: fetch a few ahead, its
  // technique's and its signature's lines alike.
  constexpr u32 FETCH_AHEAD = 8;
  for (u32 m = 0; m < distinct; ++m) {
    if (m + FETCH_AHEAD < distinct) {
      const char* ahead = reinterpret_cast<const char*>(Distinct[m + FETCH_AHEAD]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
      __builtin_prefetch(ahead + 128);
    }
    const video::CMaterial& material = *Distinct[m];
    const u8 technique = material.getTechnique();
    Techniques[m] = technique;
    const u64 signature = material.getStateSignature(technique);
    // Both halves of the signature are folded together, so differences in the upper bits also
    // spread the slots.
    u32 slot = static_cast<u32>(signature ^ (signature >> 32)) & classMask;
    u32 found = NO_CLASS;
    for (; ClassSlots[slot] != NO_CLASS; slot = (slot + 1) & classMask) {
      const u32 candidate = ClassSlots[slot];
      // Another class may sit in the slot by chance, so probing goes on. An equal signature alone
      // is not proof either: the full comparison below decides.
      if (ClassSignatures[candidate] != signature) continue;
      const u32 first = ClassFirsts[candidate];
      if (shareRenderState(*Distinct[first], Techniques[first], material, technique)) {
        found = candidate;
        break;
      }
    }
    if (found == NO_CLASS) {
      found = static_cast<u32>(ClassFirsts.size());
      ClassFirsts.push_back(m);
      ClassSignatures.push_back(signature);
      // The probe stopped at the first empty slot, which is just where the new class belongs, so
      // no second search is needed.
      ClassSlots[slot] = found;
    }
    MaterialClasses[m] = found;
  }

  // Ranks from 1 in the materials' order; classes that share one render
  // state share a rank, so that their entries go by reserved index.
  const size_t classes = ClassFirsts.size();
  Order.resize(classes);
  // Order holds each class's first material as an index into Distinct; that one material stands
  // for its class in the comparisons.
  for (u32 c = 0; c < classes; ++c) Order[c] = ClassFirsts[c];
  const auto share = [this](u32 a, u32 b) {
    return shareRenderState(*Distinct[a], Techniques[a], *Distinct[b], Techniques[b]);
  };
  heapSort(Order, [this, &share](u32 a, u32 b) {
    // Classes of one render state can still be separate when their signatures differ. The share
    // test makes them tie here, which lets the rank loop join them.
    return !share(a, b) && isMaterialBefore(*Distinct[a], Techniques[a], *Distinct[b], Techniques[b]);
  });
  Ranks.resize(distinct);
  // Rank 0 is left to entries without a material. If the first two of three ordered classes share
  // a state, the ranks are 1, 1, 2.
  u32 rank = 0;
  for (size_t c = 0; c < classes; ++c) {
    if (c == 0 || !share(Order[c - 1], Order[c])) ++rank;
    Ranks[Order[c]] = rank;
  }
  // Copies the rank from a class's first material to its members. Writing in place works because a
  // first material reads its own rank and no rank it needs is overwritten.
  for (u32 m = 0; m < distinct; ++m) Ranks[m] = Ranks[ClassFirsts[MaterialClasses[m]]];

  // The reserved index is the node's answer (a mesh node reads its mesh, the
  // mesh's entry and the buffer): what it reads is fetched in steps, a few
  // entries ahead.
  constexpr size_t NODE_AHEAD = 16;
  Keys.resize(count);
  for (size_t i = 0; i < count; ++i) {
    if (i + NODE_AHEAD < count && list[i + NODE_AHEAD].Node != nullptr &&
        list[i + NODE_AHEAD].Material != nullptr)
      CMeshSceneNode::prefetchNode(list[i + NODE_AHEAD].Node);
    // The steps run at 12, 8 and 4 entries ahead, after the node itself at 16. Entry 20 has its
    // node fetched at i = 4 and its buffer data at i = 8, 12 and 16, before it is asked for its
    // reserved index.
    for (u32 step = 0; step < 3; ++step)
      if (const size_t ahead = i + NODE_AHEAD - 4 * (step + 1);
          ahead < count && list[ahead].Material != nullptr)
        CMeshSceneNode::prefetchBufferData(list[ahead].Node, list[ahead].Argument, step);
    const SRenderMaterialEntry& entry = list[i];
    // Flipping the sign bit makes signed layers compare as unsigned, and the inversion puts the
    // highest first: layer 1 becomes 0x7FFFFFFE, layer 0 becomes 0x7FFFFFFF and layer -1 becomes
    // 0x80000000.
    const u32 layer = ~(static_cast<u32>(entry.Layer) ^ 0x80000000u);
    SKeyed& key = Keys[i];
    key.Index = static_cast<u32>(i);
    if (entry.Material == nullptr) {
      // With the rank bits at zero, entries without a material lead their layer, as real ranks
      // start at 1.
      key.High = static_cast<u64>(layer) << 32;
      key.Low = 0;
    } else {
      key.High = (static_cast<u64>(layer) << 32) | Ranks[EntryMaterials[i]];
      // The sign bit is flipped without inversion, so reserved indices run upward: -1 becomes
      // 0x7FFFFFFF and 0 becomes 0x80000000.
      key.Low = static_cast<u32>(entry.Node->reservedIndexQuery(entry.Argument)) ^ 0x80000000u;
    }
  }

  // Least significant byte first: the four of Low, then the eight of High.
  // A byte every key shares needs no pass.
  constexpr int DIGITS = 12;
  const auto digitOf = [](const SKeyed& key, int digit) -> u32 {
    return digit < 4 ? (key.Low >> (8 * digit)) & 0xFF : static_cast<u32>(key.High >> (8 * (digit - 4))) & 0xFF;
  };
  // The histograms of the twelve bytes are gathered in one go. They stay right for the later
  // passes, since moving keys around does not change how often a byte value occurs.
  std::array<std::array<u32, 256>, DIGITS> counts{};
  for (const SKeyed& key : Keys)
    for (int digit = 0; digit < DIGITS; ++digit) ++counts[digit][digitOf(key, digit)];
  Scratch.resize(count);
  for (int digit = 0; digit < DIGITS; ++digit) {
    std::array<u32, 256>& digitCounts = counts[digit];
    // If the first key's bucket holds the full count, the byte is the same in all keys and the
    // pass would only copy them.
    if (digitCounts[digitOf(Keys[0], digit)] == count) continue;
    u32 start = 0;
    // Turns bucket sizes into start positions: sizes 3, 0, 2 become 0, 3, 3.
    for (u32& bucket : digitCounts) {
      const u32 size = bucket;
      bucket = start;
      start += size;
    }
    // Keys are placed in their present order, so ties keep the order of the earlier, less
    // significant passes. The sort depends on this, and entries with fully equal keys stay in
    // registration order because of it.
    for (const SKeyed& key : Keys) Scratch[digitCounts[digitOf(key, digit)]++] = key;
    Keys.swap(Scratch);
  }

  Sorted.resize(count);
  // Only now do the entries move, once each, through the index that travelled with the key.
  for (size_t i = 0; i < count; ++i) Sorted[i] = list[Keys[i].Index];
  // Entries without a material go by their node's address.
  for (size_t begin = 0; begin < count;) {
    size_t end = begin + 1;
    while (end < count && Keys[end].High == Keys[begin].High) ++end;
    // A zero in the lower half of High marks a run without material inside one layer. The runs are
    // found by equal High, so the address sort cannot mix layers.
    if (static_cast<u32>(Keys[begin].High) == 0 && end - begin > 1)
      std::stable_sort(Sorted.begin() + static_cast<std::ptrdiff_t>(begin),
                       Sorted.begin() + static_cast<std::ptrdiff_t>(end),
                       [](const SRenderMaterialEntry& a, const SRenderMaterialEntry& b) {
                         return std::less<const ISceneNode*>()(a.Node, b.Node);
                       });
    begin = end;
  }
  // The swap hands the list its sorted entries and leaves the old storage in Sorted for the next
  // call.
  list.swap(Sorted);
}

bool CSceneManager::isMaterialEntryBefore(const SRenderMaterialEntry& a, const SRenderMaterialEntry& b) {
  if (a.Layer != b.Layer) return a.Layer > b.Layer;
  // Without the argument tie, entries with one state and one reserved index count as equal. The
  // transparent order passes true and compares their render arguments instead.
  return isMaterialPartBefore(a, b, false);
}

void CSceneManager::setupLights(video::IVideoDriver* driver, bool clearLists, bool throughDelegate) {
  // Lights of the previous frame are dropped first; the nodes in the light list then add theirs as
  // they render.
  driver->clearDynamicLights();
  const u16 ambientId = driver->getSceneAmbientLightId();
  video::CGlobalMaterialParameterManager* globals = driver->getGlobalMaterialParameterManager();
  // An id of 0xFFFF counts as having no ambient parameter. Lights are still set up when the value
  // could not be passed on.
  const bool ambientSet = ambientId != 0xFFFF && globals != nullptr && globals->setParameter(ambientId, 0, AmbientLight);
  TBX_ASSERT_MSG(ambientSet, "the driver has no scene ambient light parameter or refused its value");

  // Sorting has to come before the cut, so that the lights kept are those of the lowest layers and
  // nearest to the camera. With 10 lights and a limit of 8, the last two of the order go.
  heapSort(LightList, isLightEntryBefore);
  const size_t allowed = driver->getDriverCaps().maxDynamicLights;
  if (LightList.size() > allowed) LightList.resize(allowed);
  std::optional<ProfilerScope> scope;
  if (!throughDelegate) scope.emplace("[Orvane] renderList ESNRP_LIGHT", nullptr, SceneCategory());
  renderList(ESNRP_LIGHT, LightList, clearLists, throughDelegate);
}

void CSceneManager::renderShadowVolumes(video::IVideoDriver* driver, bool clearLists, bool throughDelegate) {
  // Color writes are off while the volumes render, so they leave no visible trace. They must be on
  // again before the quad, which paints the shadow color over the screen.
  driver->setColorMask(0);
  heapSort(ShadowVolumeList, isArgumentBefore);
  renderList(ESNRP_SHADOW_VOLUME, ShadowVolumeList, clearLists, throughDelegate);
  driver->setColorMask(0xF);

  const boost::intrusive_ptr<video::CMaterial> material = stencilShadowMaterial();
  TBX_ASSERT_MSG(material, "shadow volumes were drawn but no stencil-shadow material is set: no overlay");
  // The volumes have been rendered by now, and without a material only the overlay is left out.
  if (!material) return;
  // Set again before each overlay, because the technique is kept apart from the material and may
  // have been changed since.
  material->setBaseTechnique(stencilShadowTechnique());
  driver->setMaterial(material);
  driver->drawScreenQuad(ShadowColors, true);
}

template <class Entry, class Before>
void CSceneManager::sortAndRenderList(u32 pass, std::vector<Entry>& list, Before before, bool clearLists,
                                      bool throughDelegate, const char* profilerLabel) {
  std::optional<ProfilerScope> scope;
  // Callers that pass no label, as the compile path does, run without a profiler scope.
  if (profilerLabel != nullptr) scope.emplace(profilerLabel, nullptr, SceneCategory());
  // Solid and alpha-test lists grow with the scene: their order comes from
  // the keyed sort, which gives what `before` orders.
  if constexpr (std::is_same_v<Entry, SRenderMaterialEntry>)
    MaterialEntrySorter.sort(list);
  else
    heapSort(list, before);
  renderList(pass, list, clearLists, throughDelegate);
}

void CSceneManager::renderLists(video::IVideoDriver* driver, bool clearLists) {
  ProfilerScope scope("[Orvane] CSceneManager::renderLists", nullptr, SceneCategory());
  // The order of the passes matters. The view entries render before anything that is seen through
  // them, lights are set before the surfaces they light, and the transparent list comes last
  // because it blends over what the others drew.
  renderList(ESNRP_PRE_VIEW, PreViewList, clearLists, false);
  renderList(ESNRP_VIEW, ViewList, clearLists, false);
  setupLights(driver, clearLists, false);
  sortAndRenderList(ESNRP_SOLID, SolidList, isMaterialEntryBefore, clearLists, false,
                    "[Orvane] renderList ESNRP_SOLID");
  sortAndRenderList(ESNRP_ALPHA_TEST, AlphaTestList, isMaterialEntryBefore, clearLists, false,
                    "[Orvane] renderList ESNRP_ALPHA_TEST");
  {
    ProfilerScope list("[Orvane] renderList ESNRP_SKY_BOX", nullptr, SceneCategory());
    if (!SkyBoxList.empty()) renderList(ESNRP_SKY_BOX, SkyBoxList, clearLists, false);
  }
  if (!ShadowVolumeList.empty()) {
    ProfilerScope list("[Orvane] renderList ESNRP_SHADOW_VOLUME", nullptr, SceneCategory());
    renderShadowVolumes(driver, clearLists, false);
  }
  sortAndRenderList(ESNRP_SHADOW, ShadowList, isArgumentBefore, clearLists, false,
                    "[Orvane] renderList ESNRP_SHADOW");
  sortAndRenderList(ESNRP_TRANSPARENT, TransparentList, isDistanceEntryBefore, clearLists, false,
                    "[Orvane] renderList ESNRP_TRANSPARENT");
  runEndOfRenderQueue();
}

void CSceneManager::renderListsForCompile(video::IVideoDriver* driver) {
  // Follows the order of renderLists without the pre-view pass, and empties each list it renders,
  // so that nothing compiled here shows up in the next frame.
  renderList(ESNRP_VIEW, ViewList, true, true);
  setupLights(driver, true, true);
  sortAndRenderList(ESNRP_SOLID, SolidList, isMaterialEntryBefore, true, true, nullptr);
  // The alpha-test list renders as it does on screen.
  sortAndRenderList(ESNRP_ALPHA_TEST, AlphaTestList, isMaterialEntryBefore, true, false, nullptr);
  renderList(ESNRP_SKY_BOX, SkyBoxList, true, true);
  if (!ShadowVolumeList.empty()) renderShadowVolumes(driver, true, true);
  sortAndRenderList(ESNRP_SHADOW, ShadowList, isArgumentBefore, true, true, nullptr);
  sortAndRenderList(ESNRP_TRANSPARENT, TransparentList, isDistanceEntryBefore, true, true, nullptr);
  runEndOfRenderQueue();
}

void CSceneManager::runEndOfRenderQueue() {
  // The size is read again in each round: an object queued by a callback still runs in this same
  // loop before the queue is emptied. The post-animate queue differs and leaves newcomers for the
  // next update.
  for (size_t i = 0; i < EndOfRenderQueue.size(); ++i) EndOfRenderQueue[i]->onEndOfRender();
  EndOfRenderQueue.clear();
}

void CSceneManager::drawShadowReceivers() {
  ProfilerScope scope("[Orvane] CSceneManager::drawShadowReceivers", nullptr, SceneCategory());
  if (ShadowReceiverTargets.empty() || ShadowReceiverList.empty() || CurrentDriver == nullptr) return;
  video::IVideoDriver* driver = CurrentDriver;
  // The reference keeps the camera alive while the targets' cameras take its place, and it is set
  // again at the end along with the clear color.
  const CCameraSceneNodePtr keptCamera = ActiveCamera;
  const video::SColor keptClearColor = driver->getFramebufferState()->ClearColor;

  // A copy again, so a target may add or remove targets from its callbacks without breaking the
  // loop.
  for (IShadowReceiverTarget* target : std::vector<IShadowReceiverTarget*>(ShadowReceiverTargets)) {
    if (target == nullptr) continue;
    driver->setClearColor(target->ClearColor);
    const u8 kind = target->getKind();
    if (kind == IShadowReceiverTarget::SKIP) continue;
    TBX_ASSERT_MSG(kind <= 3, "shadow-receiver target of unknown kind %u skipped", kind);
    if (kind > 3) continue;
    CCameraSceneNode* camera = target->Camera.get();

    // Kinds 0 and 1 render with a mirrored projection. Kinds 2 and 3, further down, draw into the
    // current render target with the camera's projection as it is.
    if (kind <= 1) {
      setActiveCamera(target->Camera);
      target->begin(driver);
      const s32 passes = target->getPassCount();
      if (passes <= 0) continue;
      // Each pass mirrors a copy of the camera's own projection, which the
      // camera gets back afterwards.
      core::matrix4 ownProjection;
      const bool orthogonal = camera != nullptr && camera->isOrthogonal();
      if (camera != nullptr) ownProjection = camera->getProjectionMatrix();
      for (s32 pass = 0; pass < passes; ++pass) {
        target->beginPass(pass);
        if (camera != nullptr) {
          // Done in each pass after beginPass, so the view follows whatever the pass changed on
          // the camera.
          camera->updateAbsoluteTransformation();
          camera->updateViewAndFrustum();
          // Starts from the untouched projection each time. Negating the previous pass's matrix
          // would undo the mirroring in every second pass.
          core::matrix4 mirrored = ownProjection;
          for (u32 index : {0u, 4u, 8u, 12u}) mirrored[index] = -mirrored[index];
          camera->setProjectionMatrix(mirrored, false);
          if (IRenderable* renderable = camera->getRenderable()) renderable->render(nullptr);
        }
        target->setup(driver);
        driver->clearBuffers(video::ECB_COLOR | video::ECB_DEPTH);
        renderList(ESNRP_SHADOW_RECEIVER, ShadowReceiverList, pass == passes - 1, false);
      }
      // The orthogonal flag was read before the first pass, because setting the mirrored matrix
      // passes false for it.
      if (camera != nullptr) camera->setProjectionMatrix(ownProjection, orthogonal);
      target->end(driver);
      continue;
    }

    TBX_ASSERT_MSG(driver->getCurrentRenderTarget() != nullptr,
                   "shadow-receiver target of kind %u needs a current render target", kind);
    if (driver->getCurrentRenderTarget() == nullptr) continue;
    // Kept because the target may set its own viewport; it is put back once the target has ended.
    const core::rect<s32> viewport = driver->getViewPort();
    target->begin(driver);
    target->setup(driver);
    driver->setClearColor(video::SColor(255, 0, 0, 0));
    driver->clearBuffers(video::ECB_COLOR | video::ECB_DEPTH);
    // Kind 3 has a single pass whatever getPassCount says.
    const s32 passes = kind == 3 ? 1 : target->getPassCount();
    for (s32 pass = 0; pass < passes; ++pass) {
      target->beginPass(pass);
      // Comes after beginPass and is repeated in each pass. It costs little when the camera stays
      // the same, as setActiveCamera then returns at once.
      setActiveCamera(target->Camera);
      if (camera != nullptr)
        if (IRenderable* renderable = camera->getRenderable()) renderable->render(nullptr);
      renderList(ESNRP_SHADOW_RECEIVER, ShadowReceiverList, pass == passes - 1, false);
    }
    target->end(driver);
    driver->setViewPort(viewport);
  }
  driver->setClearColor(keptClearColor);
  setActiveCamera(keptCamera);
}

// ---- animation ----

void CSceneManager::update(f32 delta, bool timedAnimation) {
  ++FrameCount;
  if (delta != MEASURE_DELTA) {
    // A delta given by the caller is taken as it is; the limits below hold only for measured time.
    Time += delta;
    DeltaTime = delta;
  } else {
    const f32 now = static_cast<f32>(os::getTime());
    // Keeps a long stall or a clock that runs backwards out of the animation. From Time 1000, a
    // reading of 1016 gives 16 and a reading of 9000 gives 5000, yet Time still moves to 9000, so
    // the lost part is not made up later.
    DeltaTime = std::clamp(now - Time, 0.0f, 5000.0f);
    Time = now;
  }

  bool animatedByCuller = false;
  for (const ICullerPtr& culler : std::vector<ICullerPtr>(Cullers)) {
    // A culler that returns true has animated the nodes itself. One is enough to skip the tree
    // walk below, which would otherwise animate them a second time.
    if (!culler->updateNodes(this, timedAnimation)) continue;
    animatedByCuller = true;
    (timedAnimation ? TimedAnimationCount : AnimationCount) += culler->getUpdatedNodeCount();
  }
  if (!animatedByCuller) {
    // The timed walk gets the absolute Time, the other walks the step since the last update. Timed
    // updates do not use the parallel path.
    if (timedAnimation)
      TimedAnimationCount += advanceSceneTree(*Root, Time);
    else if (ParallelAnimation)
      animateInParallel();
    else
      AnimationCount += animateSceneTree(*Root, DeltaTime, false, QuietSubtreesSkipped);
  }
  // Runs after the nodes have moved, so queued objects see this frame's state, and ahead of the
  // bindings update.
  runPostAnimateQueue();
  CNodeBindingsManager::update();
  CSceneUpdateManager::getInstance().setSimulatedUpdateTimeStep(0.0f);
}

void CSceneManager::runPostAnimateQueue() {
  // Objects queued while the queue runs wait for the next update.
  const size_t count = PostAnimateQueue.size();
  // Goes by index, since an object may queue another one and make the vector move its storage. The
  // erase then takes off just the first count entries.
  for (size_t i = 0; i < count; ++i) PostAnimateQueue[i]->animate(nullptr, DeltaTime);
  PostAnimateQueue.erase(PostAnimateQueue.begin(), PostAnimateQueue.begin() + static_cast<std::ptrdiff_t>(count));
}

void CSceneManager::animateInParallel() {
  tbx::TaskManager& manager = animationTaskManager();
  // Tasks get their own copy of the delta and a plain node pointer, so the root's children must
  // stay in place until the wait at the end is over.
  const f32 delta = DeltaTime;
  tbx::TaskGroupScope group;
  group.Push();
  manager.WakeAll();
  for (ISceneNode& child : Root->getChildren()) {
    ISceneNode* node = &child;
    tbx::Task* task = new tbx::Task([node, delta] { animateSceneTree(*node, delta, false); }, true);
    if (task == nullptr) {
      animateSceneTree(*node, delta, false);
      continue;
    }
    // The group has to be set before the task runs or is queued, otherwise IsBusy would not
    // account for it and the wait could end too soon.
    task->SetGroup(tbx::task_detail::GrabGroup());
    // An immediate manager keeps no queue: the task runs on the spot and is deleted here. In the
    // other case the waiting loop below runs it and deletes it if it is managed.
    if (manager.IsImmediate()) {
      task->Execute();
      delete task;
    } else {
      manager.Push(task, false);
    }
  }
  manager.WakeAll();
  group.Pop();
  ProfilerScope wait("[Orvane] updateTaskGroup::Wait", nullptr, SceneCategory());
  // The queue may be empty while the group is still busy, so the loop gives up its time slice and
  // looks again.
  while (group.IsBusy()) {
    while (tbx::Task* task = manager.Pop()) {
      task->Execute();
      if (task->IsManaged()) delete task;
    }
    tbx::Sleep(0);
  }
}

// ---- scene content ----

void CSceneManager::clear() {
  // Empties the scene below the root; the root itself, the cullers and the factories stay in use.
  Root->removeAllImmediate();
  ShadowReceiverTargets.clear();
}

ISceneNodePtr CSceneManager::addSceneNode(const char* typeName, ISceneNode* parent) {
  ISceneNode* attachTo = parent != nullptr ? parent : Root.get();
  // Factories are asked from the newest to the oldest, so one added later can take over a type
  // name from the built-in factory, which the constructor put first. getTypeName searches the same
  // way.
  for (auto factory = SceneNodeFactories.rbegin(); factory != SceneNodeFactories.rend(); ++factory)
    if (ISceneNodePtr node = (*factory)->createNodeByName(typeName, attachTo)) return node;
  return nullptr;
}

const char* CSceneManager::getTypeName(u32 type) const {
  for (auto factory = SceneNodeFactories.rbegin(); factory != SceneNodeFactories.rend(); ++factory)
    if (const char* name = (*factory)->getTypeName(type)) return name;
  return nullptr;
}

void CSceneManager::addSceneNodeFactory(const ISceneNodeFactoryPtr& factory) {
  if (factory) SceneNodeFactories.push_back(factory);
}

void CSceneManager::addRegistrableMeshSceneNode(IRegistrableMeshSceneNode* node) {
  TBX_ASSERT_MSG(node, "You need to add only a valid RegisterMeshSceneNode.");
  // drawInit would call it.
  if (node == nullptr) return;
  // Stored as a bare pointer that drawInit calls in each frame, so the node must be removed before
  // it is destroyed.
  RegisterableMeshSceneNodes.push_back(node);
}

void CSceneManager::removeRegistrableMeshSceneNode(IRegistrableMeshSceneNode* node) {
  TBX_ASSERT_MSG(node, "You need to remove only a valid RegisterMeshSceneNode.");
  // Takes off one entry per call, so a node added twice must be removed twice. An unknown node
  // changes nothing.
  const auto found = std::find(RegisterableMeshSceneNodes.begin(), RegisterableMeshSceneNodes.end(), node);
  if (found != RegisterableMeshSceneNodes.end()) RegisterableMeshSceneNodes.erase(found);
}

// ---- compile ----

void CSceneManager::clearRenderLists() {
  ShadowReceiverList.clear();
  ViewList.clear();
  LightList.clear();
  ShadowVolumeList.clear();
  ShadowList.clear();
  SkyBoxList.clear();
  PreViewList.clear();
  SolidList.clear();
  AlphaTestList.clear();
  TransparentList.clear();
}

void CSceneManager::compile(const SSceneNodeArray& nodes, IBatchCompiler* compiler) {
  TBX_ASSERT(compiler);
  if (compiler == nullptr) return;
  // Entries left over from an unfinished frame must not be compiled, so the lists are emptied
  // before anything registers.
  clearRenderLists();
  ShadowReceiverTargets.clear();
  PostAnimateQueue.clear();
  video::IVideoDriver* driver = compiler->getVideoDriver();
  TBX_ASSERT(driver);
  if (driver == nullptr) return;
  driver->beginScene(0);
  drawInit(driver);
  const bool transparentAsSolid = TransparentAsSolid;
  // Blended materials then join the solid or alpha-test list and are ordered by state rather than
  // by distance. The flag matters only during registration and is put back before the lists
  // render.
  TransparentAsSolid = true;
  registerSubtrees(nodes);
  TransparentAsSolid = transparentAsSolid;
  renderListsForCompile(driver);
  // The nodes' draws may have closed the scene; a flush is made only while it is still open.
  if (driver->getFlags(video::EDF_IN_SCENE)) driver->flush(1);
  compiler->finalize();
  driver->endScene();
  // drawInit had switched to the compiler's driver. Without this line the overload of drawAll that
  // takes an array would go on drawing through it.
  CurrentDriver = Driver.get();
  CurrentRenderPass = ESNRP_COUNT;
}

// ---- camera, cullers, window, queues ----

void CSceneManager::setActiveCamera(const CCameraSceneNodePtr& camera) {
  // Setting the same camera again does not notify the cullers. On a change the member is assigned
  // first, so cullers that ask the manager see the new camera.
  if (camera == ActiveCamera) return;
  ActiveCamera = camera;
  notifyCameraChanged();
}

void CSceneManager::notifyCameraChanged() {
  for (const ICullerPtr& culler : std::vector<ICullerPtr>(Cullers)) culler->onActiveCameraChanged(this);
}

bool CSceneManager::setCuller(u32 index, const ICullerPtr& culler) {
  // Replaces an existing culler only: an index equal to the size is refused, and adding one is
  // left to addCuller.
  if (!culler || index >= Cullers.size()) return false;
  Cullers[index] = culler;
  return true;
}

void CSceneManager::addCuller(const ICullerPtr& culler) {
  if (culler) Cullers.push_back(culler);
}

ISceneNode* CSceneManager::getCurrentRenderedNode(u32* argument, s32* key) const {
  if (argument != nullptr) *argument = CurrentEntry.Argument;
  // The key is the layer for light and material entries and 0 for the plain lists. Together with
  // getNextRenderedNode it lets a node see, while it renders, whether the following entry belongs
  // with it.
  if (key != nullptr) *key = CurrentEntry.Key;
  return CurrentEntry.Node;
}

ISceneNode* CSceneManager::getNextRenderedNode(u32* argument, s32* key) const {
  if (argument != nullptr) *argument = NextEntry.Argument;
  if (key != nullptr) *key = NextEntry.Key;
  return NextEntry.Node;
}

void CSceneManager::queuePostAnimate(const boost::intrusive_ptr<IPostAnimateObject>& object) {
  // Null objects are dropped here, so the loop that runs the queue needs no check.
  if (object) PostAnimateQueue.push_back(object);
}

void CSceneManager::queueEndOfRender(const boost::intrusive_ptr<IEndOfRenderObject>& object) {
  if (object) EndOfRenderQueue.push_back(object);
}

void CSceneManager::setShadowColors(const video::SColor colours[4]) {
  for (u32 i = 0; i < 4; ++i) ShadowColors[i] = colours[i];
}

boost::intrusive_ptr<video::CMaterial>& CSceneManager::stencilShadowMaterial() {
  // One material for the whole program, shared by all scene managers and returned by reference so
  // that it can be set from outside. The same holds for the technique below.
  static boost::intrusive_ptr<video::CMaterial> material;
  return material;
}

u8& CSceneManager::stencilShadowTechnique() {
  static u8 technique = 255;
  return technique;
}

// ---- attributes ----

void CSceneManager::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions*) const {
  if (out == nullptr) return;
  // The root's name and id stand for the manager's own; its transform is not written.
  out->addString("Name", Root->getName());
  out->addInt("Id", Root->getID());
  out->addColorf("AmbientLight", AmbientLight);
}

void CSceneManager::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions*) {
  if (in == nullptr) return;
  Root->setName(in->getAttributeAsString("Name").c_str());
  Root->setID(in->getAttributeAsInt("Id"));
  AmbientLight = in->getAttributeAsColorf("AmbientLight");
  // The root is put back to an identity transform, visible and without culling, whatever it was
  // before loading, so the nodes below it are not shifted by an old state. The refresh at the end
  // has to follow these changes.
  Root->setPosition(core::vector3df(0.0f, 0.0f, 0.0f));
  Root->setRotation(core::quaternion(0.0f, 0.0f, 0.0f, 1.0f));
  Root->setScale(core::vector3df(1.0f, 1.0f, 1.0f));
  Root->setVisible(true);
  Root->setAutomaticCulling(nullptr, 0);
  Root->setIsDebugObject(false);
  Root->refreshAbsoluteTransformation();
}

}  // namespace orvane::scene
