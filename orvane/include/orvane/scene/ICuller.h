// The cullers of a scene manager: they register the visible nodes of the
// scene, may take over its per-frame node update, and hear when nodes,
// visibility or the active camera change. ICullerBase holds the counters and
// the default operations every culler inherits.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {

class CSceneManager;
class ISceneNode;
using ISceneNodePtr = boost::intrusive_ptr<ISceneNode>;
// Nodes drawn or culled as a unit.
using SSceneNodeArray = std::vector<ISceneNodePtr>;

class ICuller : public IReferenceCounted {
 public:
  // True when the culler performed the scene manager's node update itself;
  // the flag tells which of the manager's two update passes is meant.
  virtual bool updateNodes(CSceneManager* sceneManager, bool flag) = 0;
  // cullNodes for each start node in order; the counters then hold the sums.
  virtual void cullNodeList(CSceneManager* sceneManager, const SSceneNodeArray& startNodes) = 0;
  // Registers the visible nodes below start (the manager's root when null)
  // and stores its own three counts.
  virtual void cullNodes(CSceneManager* sceneManager, ISceneNode* start) = 0;
  // A child was attached to or detached from parent; or, with a null parent,
  // the node's animators changed.
  virtual void onNodeChanged(ISceneNode* parent, ISceneNode* node) = 0;
  // The node's truly-visible state changed, or that of a child attached to it.
  virtual void onNodeVisibilityChanged(ISceneNode* node) = 0;
  virtual void onActiveCameraChanged(CSceneManager* sceneManager) = 0;
  // The node and its subtree were given this scene manager.
  virtual void onNodeEnteredScene(CSceneManager* sceneManager, ISceneNode* node) = 0;
  virtual u32 getTraversedNodeCount() const = 0;
  virtual u32 getCullingTestCount() const = 0;
  virtual u32 getCulledNodeCount() const = 0;
  // Nodes updated by the last updateNodes that answered true.
  virtual u32 getUpdatedNodeCount() const = 0;
};

using ICullerPtr = boost::intrusive_ptr<ICuller>;

class ICullerBase : public ICuller {
 public:
  bool updateNodes(CSceneManager*, bool) override { return false; }
  void onNodeChanged(ISceneNode*, ISceneNode*) override {}
  void onNodeVisibilityChanged(ISceneNode*) override {}
  void onActiveCameraChanged(CSceneManager*) override {}
  void onNodeEnteredScene(CSceneManager*, ISceneNode*) override {}
  u32 getTraversedNodeCount() const override { return TraversedNodes; }
  u32 getCullingTestCount() const override { return CullingTests; }
  u32 getCulledNodeCount() const override { return CulledNodes; }
  u32 getUpdatedNodeCount() const override { return 0; }

 protected:
  // What the last culling call counted: the nodes it visited, the tests it
  // made and the nodes it rejected.
  u32 TraversedNodes = 0;
  u32 CullingTests = 0;
  u32 CulledNodes = 0;
};

}  // namespace orvane::scene
