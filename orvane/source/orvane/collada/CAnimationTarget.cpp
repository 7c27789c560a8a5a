#include "orvane/collada/CAnimationTarget.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "orvane/collada/CColladaCameraSceneNode.h"
#include "orvane/collada/CColladaControllerSceneNode.h"
#include "orvane/collada/CColladaMorphingMesh.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CTrackApplierTable.h"
#include "orvane/os.h"
#include "orvane/scene/CLightSceneNode.h"
#include "orvane/scene/CNodeBindingsManager.h"
#include "orvane/video/CMaterial.h"
#include "tbx/core/assert.h"
#include "tbx/core/strings.h"

namespace orvane::collada {
namespace {

// The root's light of that name, or (lights built from the document carry
// the light's id as their UID) of that id.
scene::ISceneNode* lightOf(const CRootSceneNode& root, const char* name) {
  if (scene::ISceneNode* named = root.findLight(name)) return named;
  for (const scene::ISceneNodePtr& light : root.getLights())
    if (name && light->getUID() && std::strcmp(light->getUID(), name) == 0) return light.get();
  return nullptr;
}

}  // namespace
namespace {

constexpr const char* kMotionNode = "Orvane_MotionNode-node";
constexpr u32 kMaxTracks = 0xFFFF;

// Whether the node is the root of another document's scene, grafted below
// this one: its nodes are that scene's, never this one's targets.
bool isForeignRoot(const CRootSceneNode& root, const scene::ISceneNode& node) {
  const auto* nested = dynamic_cast<const CRootSceneNode*>(&node);
  return nested && nested != &root && nested->getDatabase().getResFile() != root.getDatabase().getResFile();
}

// The named nodes of the root's scene, depth first in child order; a nested
// root of another document is skipped with its subtree.
void collectNodes(const CRootSceneNode& root, scene::ISceneNode& node,
                  std::vector<std::pair<std::string, scene::ISceneNode*>>& out) {
  for (scene::ISceneNode& child : node.getChildren()) {
    if (isForeignRoot(root, child)) continue;
    if (const char* name = child.getName()) out.emplace_back(name, &child);
    collectNodes(root, child, out);
  }
}

// The first node of the root's own scene (the root first, then depth first
// in child order) whose UID equals `uid` ignoring case.
scene::ISceneNode* findOwnNodeByUID(const CRootSceneNode& root, scene::ISceneNode& node, const char* uid) {
  if (node.getUID() && tbx::Stricmp(node.getUID(), uid) == 0) return &node;
  for (scene::ISceneNode& child : node.getChildren()) {
    if (isForeignRoot(root, child)) continue;
    if (scene::ISceneNode* found = findOwnNodeByUID(root, child, uid)) return found;
  }
  return nullptr;
}

// The camera a camera track animates: by the camera node's name, else the
// camera built from the document's camera of that id (its UID), which the
// track names.
scene::CCameraSceneNode* findCamera(const CRootSceneNode& root, const char* name) {
  if (CColladaCameraSceneNode* named = root.findCamera(name)) return named;
  if (!name) return nullptr;
  for (const CColladaCameraSceneNodePtr& camera : root.getCameras())
    if (tbx::Stricmp(camera->getUID(), name) == 0) return camera.get();
  return nullptr;
}

// The controller parameter a track kind writes and the parameter that must
// read 0 for it to be written (-1: none); 92 to 96 guard with a byte.
struct SControllerParameter {
  s32 id = -1;
  s32 guard = -1;
};

SControllerParameter controllerParameterOf(s32 kind) {
  struct SRange {
    s32 first, last, id, guard;
  };
  static constexpr SRange kRanges[] = {{37, 37, 12, -1}, {38, 38, 76, -1}, {39, 39, 77, -1}, {40, 43, 16, -1},
                                       {44, 47, 19, -1}, {48, 51, 21, 23}, {52, 52, 51, -1}, {53, 53, 52, -1},
                                       {54, 54, 54, 56}, {55, 58, 48, -1}, {59, 62, 49, -1}, {63, 63, 57, -1},
                                       {64, 64, 41, -1}, {65, 65, 42, -1}, {66, 66, 43, -1}, {67, 67, 65, -1},
                                       {68, 68, 67, -1}, {69, 69, 59, -1}, {70, 70, 60, -1}, {71, 71, 62, 64},
                                       {72, 75, 74, -1}, {76, 76, 79, -1}, {77, 77, 80, -1}, {78, 78, 81, 83},
                                       {79, 79, 84, 86}, {80, 80, 87, 89}, {92, 96, 31, 33}};
  for (const SRange& r : kRanges)
    if (kind >= r.first && kind <= r.last) return {r.id, r.guard};
  return {};
}

// The storage a controller track writes: with a guard, only while the guard
// reads 0 (a byte for kinds 92 to 96, else 32 bits).
void* controllerStorage(CColladaControllerSceneNode& controller, s32 kind) {
  const SControllerParameter parameter = controllerParameterOf(kind);
  if (parameter.id < 0) return nullptr;
  if (parameter.guard >= 0) {
    const void* guard = controller.getControllerParameter(parameter.guard);
    if (!guard) return nullptr;
    u32 value = 0;
    std::memcpy(&value, guard, kind >= 92 ? 1 : 4);
    if (value != 0) return nullptr;
  }
  return controller.getControllerParameter(parameter.id);
}

}  // namespace

CAnimationTarget::CAnimationTarget(const CAnimationSetPtr& set) : Set(set) { build(); }

CAnimationTarget::CAnimationTarget(CRootSceneNode* root, const CAnimationSetPtr& set,
                                   scene::ISceneNodeAnimator* animator)
    : Set(set) {
  build();
  if (root) resolve(root, animator);
}

// Tracks still waiting for an anchor must not reach a target that is gone.
CAnimationTarget::~CAnimationTarget() { scene::CNodeBindingsManager::removeAnimationBindings(this); }

void CAnimationTarget::build() {
  u32 count = Set ? static_cast<u32>(std::max(Set->TrackCount, 0)) : 0;
  // The track lists name tracks with 16 bits: a larger set gets no tracks.
  if (count > kMaxTracks) {
    os::logf(ELL_ERROR, "An animation target takes at most %u tracks, not %u", kMaxTracks, count);
    count = 0;
  }
  Targets.assign(count, nullptr);
  TargetParams.assign(count, STrackTargetBinding{});
  for (u32 t = 0; t < count; ++t) SampleSize += Set->ValueSizes[t];
  AllTracks = new CTrackIndexList(count);
  MotionTracks = new CTrackIndexList(count);
  SampledTracks = new CTrackIndexList(count);
}

void CAnimationTarget::resolve(CRootSceneNode* root, scene::ISceneNodeAnimator* animator) {
  std::vector<std::pair<std::string, scene::ISceneNode*>> nodes;
  nodes.reserve(128);
  collectNodes(*root, *root, nodes);
  for (const auto& [name, node] : root->getConstructedNodes()) nodes.emplace_back(name, node.get());
  // The first node of each name, as a walk of the list would find it.
  std::unordered_map<std::string_view, scene::ISceneNode*> firstOfName;
  firstOfName.reserve(nodes.size());
  for (const auto& [name, node] : nodes) firstOfName.emplace(name, node);
  const auto byName = [&firstOfName](const char* name) -> scene::ISceneNode* {
    const auto found = name ? firstOfName.find(name) : firstOfName.end();
    return found == firstOfName.end() ? nullptr : found->second;
  };
  for (s32 t = 0; t < getTrackCount(); ++t) {
    const STrackTarget& track = Set->getTrackTarget(t);
    const s32 kind = track.type;
    if (kind < 0 || kind > 124) {
      os::logf(ELL_ERROR, "Animation track %d of kind %d for \"%s\": no such kind", t, kind,
               track.name ? track.name : "");
      continue;
    }
    // Kinds 6 to 8 have no target.
    if ((kind >= 1 && kind <= 5) || (kind >= 9 && kind <= 13) || kind == 28) {
      scene::ISceneNode* node =
          track.name && std::strcmp(track.name, kMotionNode) == 0 ? root : byName(track.name);
      setTarget(t, node);
    } else if (kind >= 14 && kind <= 17) {
      setTarget(t, findCamera(*root, track.name));
    } else if (kind == 18) {
      // Weight `subIndex` of the morph's document is weight subIndex + 1 of
      // its mesh, whose weight 0 is the base's.
      auto* morph = dynamic_cast<CMorphingMesh*>(root->findMorph(track.name));
      if (!morph) continue;
      HeldMorphs.emplace_back(morph);
      STrackTargetBinding weight;
      weight.index = track.subIndex + 1;
      setTarget(t, morph, weight);
    } else if (kind >= 19 && kind <= 24) {
      // The light's data, held while the target lives.
      auto* light = dynamic_cast<scene::CLightSceneNode*>(lightOf(*root, track.name));
      if (!light || !light->getLight()) continue;
      HeldLights.push_back(light->getLight());
      setTarget(t, light->getLight().get());
    } else if (kind == 34 || (kind >= 118 && kind <= 123)) {
      // A material; parameter and texture-transform tracks also need the
      // index of the renderer's parameter they name.
      video::CMaterialPtr material = root->getMaterialByName(track.name);
      if (!material) continue;
      STrackTargetBinding binding;
      if (kind != 34) {
        const u16 id = track.parameter && material->getMaterialRenderer()
                           ? material->getParameterID(track.parameter)
                           : u16(0xFFFF);
        if (id == 0xFFFF) continue;
        binding.parameterId = id;
      }
      HeldMaterials.push_back(material);
      setTarget(t, material.get(), binding);
    } else if (kind == 124) {
      // A bind weight drives anchor `subIndex` of the node of that UID; an
      // anchor the node does not have yet waits with the bindings manager.
      // Only the root's own scene: a grafted scene of another document
      // keeps its nodes to itself.
      const scene::ISceneNodePtr node(track.name ? findOwnNodeByUID(*root, *root, track.name) : nullptr);
      if (!node) continue;
      STrackTargetBinding anchor;
      anchor.index = track.subIndex;
      if (static_cast<u32>(track.subIndex) < scene::CNodeBindingsManager::getAnchorCount(node))
        setTarget(t, node.get(), anchor);
      else
        scene::CNodeBindingsManager::addAnimationBinding(this, node, t, &anchor);
    } else if (kind == 36 || controllerParameterOf(kind).id >= 0) {
      CColladaControllerSceneNode* controller = root->findControllerNode(track.name);
      if (!controller) continue;
      // The controller's own animation: the track itself writes nothing.
      if (kind == 36) {
        if (animator) controller->setControllerAnimator(animator);
        continue;
      }
      setTarget(t, controllerStorage(*controller, kind));
    }
  }
  root->clearConstructedNodes();
}

void CAnimationTarget::setTarget(s32 track, void* target, const STrackTargetBinding& binding) {
  Targets.at(static_cast<size_t>(track)) = target;
  TargetParams.at(static_cast<size_t>(track)) = binding;
}

bool CAnimationTarget::setMask(const CTrackMaskPtr& mask) {
  const bool fits = !mask || mask->getTrackCount() == static_cast<u32>(getTrackCount());
  TBX_ASSERT_MSG(fits, "a mask of %u tracks for a target of %d", mask ? mask->getTrackCount() : 0u,
                 getTrackCount());
  if (!fits) return false;
  if (mask != Mask) ListsDirty = true;
  Mask = mask;
  return true;
}

bool CAnimationTarget::setMotionState(const CAnimationMotionStatePtr& state) {
  const CTrackMask* mask = state ? state->getMask().get() : nullptr;
  const bool fits = !state || (mask && mask->getTrackCount() == static_cast<u32>(getTrackCount()));
  TBX_ASSERT_MSG(fits, "a motion state of %u tracks for a target of %d", mask ? mask->getTrackCount() : 0u,
                 getTrackCount());
  if (!fits) return false;
  if (state != MotionState) ListsDirty = true;
  MotionState = state;
  return true;
}

void CAnimationTarget::setApplyTable(const CTrackApplierTablePtr& table) {
  if (table != ApplyTable) ListsDirty = true;
  ApplyTable = table;
}

void CAnimationTarget::refreshTrackLists() {
  if (!ListsDirty) return;
  const u32 count = static_cast<u32>(getTrackCount());
  // A mask over no tracks plays every track, as isTrackEnabled says.
  const CTrackMask* mask = Mask && Mask->getTrackCount() != 0 ? Mask.get() : nullptr;
  if (mask)
    AllTracks->fill(*mask);
  else
    AllTracks->fillAll(count);
  if (MotionState) {
    const CTrackMask& motion = *MotionState->getMask();
    CTrackMask m(motion);
    if (mask) m.intersect(*mask);
    MotionTracks->fill(m);
    // The rest of the tracks in play; the state's own mask stays as it is.
    m.assign(motion);
    m.invert();
    if (mask) m.intersect(*mask);
    SampledTracks->fill(m);
  }
  ListsDirty = false;
  ++RefreshCount;
}

const std::vector<u16>& CAnimationTarget::getCurrentList() {
  refreshTrackLists();
  if (MotionState && State == ES_DELTA) return MotionTracks->Indices;
  if (MotionState && State == ES_PASS) return SampledTracks->Indices;
  return AllTracks->Indices;
}

}  // namespace orvane::collada
