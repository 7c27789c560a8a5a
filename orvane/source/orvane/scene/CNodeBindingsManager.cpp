// The process-wide node bindings, guarded by one mutex: the pending requests,
// the animation tracks waiting for an anchor, the live bindings and the
// per-frame placement of bound nodes.
#include "orvane/scene/CNodeBindingsManager.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "orvane/collada/CAnimationTarget.h"
#include "orvane/core/quaternion.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/ISceneNode.h"
#include "tbx/core/assert.h"

namespace orvane::scene {

namespace {

using NodePtr = CNodeBindingsManager::NodePtr;
using BindingMap = std::map<NodePtr, CNodeBindingsManager::SNodeBinding>;

// None of the helpers in this namespace lock the mutex. It is not recursive, so a helper that
// locked it again under a method already holding it would deadlock.
std::mutex& tableMutex() {
  static std::mutex mutex;
  return mutex;
}

// Requests stay in the order they were added, which matters because that order decides the anchor
// indices.
std::vector<CNodeBindingsManager::SPendingNodeBinding>& pending() {
  static std::vector<CNodeBindingsManager::SPendingNodeBinding> bindings;
  return bindings;
}

BindingMap& bindings() {
  static BindingMap map;
  return map;
}

std::vector<CNodeBindingsManager::SAnimationBinding>& animationBindings() {
  static std::vector<CNodeBindingsManager::SAnimationBinding> waiting;
  return waiting;
}

// Holds raw pointers without duplicates. update() dereferences them, so a manager has to be taken
// out with removeSceneManager() before it is destroyed.
std::vector<CSceneManager*>& sceneManagers() {
  static std::vector<CSceneManager*> managers;
  return managers;
}

// The binding of a node and the anchor at index, or null (no record is made).
const CNodeBindingsManager::SNodeBinding* findAnchor(const NodePtr& node, s32 index) {
  const auto found = bindings().find(node);
  // The range check on Anchors also covers Weights, EnabledBinds and ValidBinds, because
  // resolvePending() appends to all four lists together.
  if (found == bindings().end() || index < 0 || static_cast<size_t>(index) >= found->second.Anchors.size())
    return nullptr;
  return &found->second;
}

// True while the node hangs below the root of a registered scene manager.
bool isInRegisteredScene(const ISceneNode& node) {
  // A detached node is its own top, so it counts as registered only if it is itself the root of a
  // registered manager.
  const ISceneNode* top = &node;
  while (top->getParent() != nullptr) top = top->getParent();
  for (const CSceneManager* manager : sceneManagers())
    if (manager->getRootSceneNode() == top) return true;
  return false;
}

// Resolves the pending bindings whose node and anchor are both found; the
// others keep waiting.
void resolvePending() {
  auto& waiting = pending();
  // An anchor's index is the order of resolving, not of asking. With requests A, B and C for one
  // node, where B's anchor is not there yet, A gets 0 and C gets 1; B gets 2 once its anchor
  // appears.
  std::erase_if(waiting, [](CNodeBindingsManager::SPendingNodeBinding& request) {
    for (CSceneManager* manager : sceneManagers()) {
      ISceneNode* root = manager->getRootSceneNode();
      if (root == nullptr) continue;
      // Node and anchor must be found under the same root. A node in one scene and an anchor in
      // another do not match, and the search goes on with the next manager.
      const NodePtr node = root->findNodeByUID(request.NodeId.c_str());
      const NodePtr anchor = node ? root->findNodeByUID(request.AnchorId.c_str()) : nullptr;
      if (!node || !anchor) continue;
      // The record is created here on the node's first anchor, after both lookups succeeded, so a
      // failed request leaves no empty record behind.
      CNodeBindingsManager::SNodeBinding& binding = bindings()[node];
      binding.Anchors.push_back(anchor);
      binding.Weights.push_back(request.Weight);
      binding.EnabledBinds.push_back(request.Enabled);
      binding.ValidBinds.push_back(true);
      return true;
    }
    return false;
  });
}

// Hands each waiting animation track whose node now has the anchor to its
// owner; the others keep waiting.
void resolveAnimationBindings() {
  std::erase_if(animationBindings(), [](const CNodeBindingsManager::SAnimationBinding& waiting) {
    const auto found = bindings().find(waiting.Target);
    // The track waits until enough anchors are resolved to reach its index: index 2 needs the
    // node's third anchor.
    if (found == bindings().end() || waiting.Info.index < 0 ||
        static_cast<size_t>(waiting.Info.index) >= found->second.Weights.size())
      return false;
    // A track number the owner does not have is dropped without a call, since waiting longer is
    // not what it lacks; the entry is removed either way.
    if (waiting.Track < waiting.Owner->getTrackCount())
      waiting.Owner->setTarget(waiting.Track, waiting.Target.get(), waiting.Info);
    return true;
  });
}

}  // namespace

void CNodeBindingsManager::setSceneManager(CSceneManager* sceneManager) {
  TBX_ASSERT(sceneManager);
  if (!sceneManager) return;
  std::lock_guard<std::mutex> lock(tableMutex());
  if (std::find(sceneManagers().begin(), sceneManagers().end(), sceneManager) == sceneManagers().end())
    sceneManagers().push_back(sceneManager);
}

void CNodeBindingsManager::removeSceneManager(CSceneManager* sceneManager) {
  std::lock_guard<std::mutex> lock(tableMutex());
  std::erase(sceneManagers(), sceneManager);
}

// Only the pointer value is compared, so the argument is not dereferenced.
bool CNodeBindingsManager::isSceneManagerRegistered(const CSceneManager* sceneManager) {
  std::lock_guard<std::mutex> lock(tableMutex());
  return std::find(sceneManagers().begin(), sceneManagers().end(), sceneManager) != sceneManagers().end();
}

CNodeBindingsManager::NodePtr CNodeBindingsManager::findNodeByUID(const char* uid) {
  if (uid == nullptr) return nullptr;
  std::vector<CSceneManager*> managers;
  {
    std::lock_guard<std::mutex> lock(tableMutex());
    // The list is copied so that the tree searches run without holding the mutex. If several
    // scenes contain the UID, the manager registered first wins.
    managers = sceneManagers();
  }
  for (CSceneManager* manager : managers) {
    ISceneNode* root = manager->getRootSceneNode();
    if (root == nullptr) continue;
    if (NodePtr node = root->findNodeByUID(uid)) return node;
  }
  return nullptr;
}

// Only queues the request. Until update() resolves it, the anchor has no index, getAnchorCount()
// does not count it and the weight setters cannot reach it.
void CNodeBindingsManager::addBinding(const char* nodeId, const char* anchorId, f32 weight, bool enabled) {
  TBX_ASSERT(nodeId && anchorId);
  if (!nodeId || !anchorId) return;
  std::lock_guard<std::mutex> lock(tableMutex());
  pending().push_back({nodeId, anchorId, weight, enabled, nullptr});
}

void CNodeBindingsManager::addAnimationBinding(collada::CAnimationTarget* target, NodePtr node, s32 animIndex,
                                               const collada::STrackTargetBinding* animInfo) {
  // Only a bound node's anchors are looked at: a binding without a node
  // would never resolve.
  TBX_ASSERT_MSG(target && node && animIndex >= 0 && animInfo, "%s", "target && animIndex >= 0 && animInfo");
  if (!target || !node || animIndex < 0 || !animInfo) return;
  animationBindings().push_back({target, std::move(node), animIndex, *animInfo});
}

std::vector<CNodeBindingsManager::SAnimationBinding> CNodeBindingsManager::getAnimationBindings() {
  std::lock_guard<std::mutex> lock(tableMutex());
  return animationBindings();
}

// Drops the tracks still waiting for this owner, so that resolveAnimationBindings() no longer
// calls setTarget() on it. Tracks already handed over are not affected.
void CNodeBindingsManager::removeAnimationBindings(const collada::CAnimationTarget* owner) {
  std::lock_guard<std::mutex> lock(tableMutex());
  std::erase_if(animationBindings(), [owner](const SAnimationBinding& waiting) { return waiting.Owner == owner; });
}

std::vector<CNodeBindingsManager::SPendingNodeBinding> CNodeBindingsManager::getPendingBindings() {
  std::lock_guard<std::mutex> lock(tableMutex());
  return pending();
}

// Scene managers stay registered, and formerly bound nodes keep the transformation they were last
// given.
void CNodeBindingsManager::clearBindings() {
  std::lock_guard<std::mutex> lock(tableMutex());
  pending().clear();
  animationBindings().clear();
  bindings().clear();
}

u32 CNodeBindingsManager::getAnchorCount(NodePtr node) {
  TBX_ASSERT(node);
  std::lock_guard<std::mutex> lock(tableMutex());
  const auto found = bindings().find(node);
  return found == bindings().end() ? 0 : static_cast<u32>(found->second.Weights.size());
}

// An index without an anchor gives 0, which looks the same as a real weight of 0; getAnchorCount()
// tells the two apart.
f32 CNodeBindingsManager::getBindWeight(NodePtr node, s32 index) {
  std::lock_guard<std::mutex> lock(tableMutex());
  const SNodeBinding* binding = findAnchor(node, index);
  TBX_ASSERT(node && binding != nullptr && binding->ValidBinds[index]);
  return binding != nullptr ? binding->Weights[index] : 0.0f;
}

void CNodeBindingsManager::setBindWeight(NodePtr node, s32 index, f32 weight) {
  std::lock_guard<std::mutex> lock(tableMutex());
  const SNodeBinding* binding = findAnchor(node, index);
  TBX_ASSERT(node && binding != nullptr);
  // findAnchor() returns a const record, so the write goes through the map again. The entry is
  // known to exist here, so operator[] adds nothing.
  if (binding != nullptr && binding->ValidBinds[index]) bindings()[node].Weights[index] = weight;
}

// Writes the same weight as setBindWeight(), but depends on the anchor being enabled rather than
// valid, and reports whether the value was taken.
bool CNodeBindingsManager::setAnchorValue(NodePtr node, s32 index, f32 value) {
  std::lock_guard<std::mutex> lock(tableMutex());
  const SNodeBinding* binding = findAnchor(node, index);
  const bool accepted = node && binding != nullptr && binding->EnabledBinds[index];
  TBX_ASSERT_MSG(accepted, "%s",
                 "node && Bindings.find(node) != Bindings.end() && index < Bindings[node].Anchors.size()");
  if (!accepted) return false;
  bindings()[node].Weights[index] = value;
  return true;
}

// Blends the usable anchors into a weighted mean position and rotation; their scale is not summed.
// An all-zero matrix means there is no result, and update() tests for it.
core::matrix4 CNodeBindingsManager::computeBoundTransform(const SNodeBinding& binding) {
  core::vector3df positionSum(0.0f, 0.0f, 0.0f);
  // Starts from all zeros, because an identity rotation would count as one more anchor of weight
  // 1.
  core::quaternion rotationSum(0.0f, 0.0f, 0.0f, 0.0f);
  core::quaternion first;
  bool haveFirst = false;
  f32 total = 0.0f;
  const size_t count = std::min({binding.EnabledBinds.size(), binding.ValidBinds.size(), binding.Weights.size(),
                                 binding.Anchors.size()});
  for (size_t i = 0; i < count; ++i) {
    if (!binding.EnabledBinds[i] || !binding.ValidBinds[i] || !binding.Anchors[i]) continue;
    const f32 weight = binding.Weights[i];
    const ISceneNode& anchor = *binding.Anchors[i];
    positionSum += anchor.getAbsolutePosition() * weight;
    core::quaternion rotation(anchor.getAbsoluteTransformation());
    // q and -q are one rotation: keep every one on the first one's side so
    // they do not cancel out in the sum.
    if (!haveFirst) {
      first = rotation;
      haveFirst = true;
    } else if (first.dotProduct(rotation) < 0.0f) {
      rotation = core::quaternion(-rotation.X, -rotation.Y, -rotation.Z, -rotation.W);
    }
    rotationSum = core::quaternion(rotationSum.X + rotation.X * weight, rotationSum.Y + rotation.Y * weight,
                                   rotationSum.Z + rotation.Z * weight, rotationSum.W + rotation.W * weight);
    total += weight;
  }
  core::matrix4 transform;
  transform.makeZero();
  // Weights such as 1 and -1 add up to 0 and would divide by zero below, and a rotation sum of
  // zero length cannot be normalized.
  if (total == 0.0f || rotationSum.dotProduct(rotationSum) == 0.0f) return transform;
  // Weights need not add up to 1. With weights 1 and 3 at x = 0 and x = 8, the sum is 24 and the
  // total 4, so x becomes 24 * 0.25 = 6.
  const f32 scale = static_cast<f32>(1.0 / static_cast<f64>(total));
  transform = core::matrix4();
  transform.setTranslation(positionSum * scale);
  rotationSum.normalize();
  transform.setRotationRadians(rotationSum.getRotationDegrees() * 0.017453292f);
  return transform;
}

void CNodeBindingsManager::update() {
  std::lock_guard<std::mutex> lock(tableMutex());
  // Requests are resolved before the animation tracks, so a track waiting for an anchor that is
  // found now gets its target in the same call.
  if (!pending().empty()) resolvePending();
  if (!animationBindings().empty()) resolveAnimationBindings();
  BindingMap& map = bindings();
  for (auto entry = map.begin(); entry != map.end();) {
    if (!isInRegisteredScene(*entry->first)) {
      // A node that left its scene loses its record for good: its requests were used up on
      // resolving, so coming back needs new addBinding() calls.
      entry = map.erase(entry);
      continue;
    }
    const core::matrix4 transform = computeBoundTransform(entry->second);
    bool allZero = true;
    // A real transform keeps a 1 in its last element, so sixteen zeros can only be the "no result"
    // matrix; the node then stays where it is.
    for (u32 i = 0; i < 16 && allZero; ++i) allZero = transform[i] == 0.0f;
    if (!allZero) entry->first->setAbsoluteTransformation(transform);
    ++entry;
  }
}

}  // namespace orvane::scene
