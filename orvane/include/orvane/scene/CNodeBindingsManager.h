// Node bindings: a scene node follows a weighted set of other nodes, its
// anchors. Once per frame every bound node is placed at the weighted average
// of its anchors' positions, turned by the weighted average of their
// rotations. Bindings requested by ids wait in a pending list until both
// nodes are found below the root of a registered scene manager. An animation
// track that drives an anchor the node does not have yet waits as an
// animation binding until the anchor exists.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CTrackHandler.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::collada {
class CAnimationTarget;
}

namespace orvane::scene {

class CSceneManager;

class CNodeBindingsManager {
 public:
  using NodePtr = boost::intrusive_ptr<ISceneNode>;

  // One bound node; the four sequences are indexed by the anchor index.
  struct SNodeBinding {
    std::vector<NodePtr> Anchors;
    std::vector<f32> Weights;
    // The anchor takes part in the average.
    std::vector<bool> EnabledBinds;
    // The anchor was found; only valid anchors accept a new weight.
    std::vector<bool> ValidBinds;
  };

  // A binding requested by ids, waiting for both nodes to be found.
  struct SPendingNodeBinding {
    std::string NodeId;
    std::string AnchorId;
    f32 Weight;
    bool Enabled;
    NodePtr Anchor;
  };

  // An animation track waiting for an anchor of its node: once the node's
  // anchors reach past the anchor index of Info, the owner's track Track
  // targets the node with Info.
  struct SAnimationBinding {
    // Not referenced: the owner removes its bindings when it is destroyed.
    collada::CAnimationTarget* Owner;
    NodePtr Target;
    s32 Track;
    // A copy of the information the track's target is given.
    collada::STrackTargetBinding Info;
  };

  // Queues a binding of an anchor to a node; both ids are required.
  static void addBinding(const char* nodeId, const char* anchorId, f32 weight, bool enabled);
  // The bindings still waiting, in the order of the requests.
  static std::vector<SPendingNodeBinding> getPendingBindings();
  // Queues an animation binding of the owner's track animIndex to the node;
  // every argument is required and animIndex must not be negative.
  static void addAnimationBinding(collada::CAnimationTarget* target, NodePtr node, s32 animIndex,
                                  const collada::STrackTargetBinding* animInfo);
  // The animation bindings still waiting, in the order of the requests.
  static std::vector<SAnimationBinding> getAnimationBindings();
  // Forgets every animation binding of the owner.
  static void removeAnimationBindings(const collada::CAnimationTarget* owner);
  // Drops every pending, animation and live binding.
  static void clearBindings();

  // The number of anchors of a bound node; 0 for an unbound node.
  static u32 getAnchorCount(NodePtr node);
  // 0 for an unbound node or an index outside its anchors.
  static f32 getBindWeight(NodePtr node, s32 index);
  // Only a valid anchor of a bound node takes the weight.
  static void setBindWeight(NodePtr node, s32 index, f32 weight);
  // A track's value for an anchor: stored as its weight when the node is
  // bound, the index is below its anchors and the anchor is enabled;
  // otherwise reported, nothing stored, and false.
  static bool setAnchorValue(NodePtr node, s32 index, f32 value);

  // The scene managers whose nodes the bindings refer to; a manager leaves
  // the list when it is destroyed.
  static void setSceneManager(CSceneManager* sceneManager);
  static void removeSceneManager(CSceneManager* sceneManager);
  static bool isSceneManagerRegistered(const CSceneManager* sceneManager);
  // The first node with that UID below the root of a registered scene
  // manager, the managers taken in the order they registered; null for none.
  static NodePtr findNodeByUID(const char* uid);

  // Once per frame after the scene's animation: resolves the pending
  // bindings it can, hands each waiting animation track whose anchor now
  // exists to its owner, drops bindings whose node left its scene, and
  // places every bound node that has contributing anchors.
  static void update();

  // The transformation a binding gives its node: translation the weighted
  // average of the contributing anchors' positions, rotation their weighted
  // average rotation. All zero when no anchor contributes any weight.
  static core::matrix4 computeBoundTransform(const SNodeBinding& binding);
};

}  // namespace orvane::scene
