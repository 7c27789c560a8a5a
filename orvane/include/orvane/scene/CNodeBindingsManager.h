// Node bindings: anchors of a scene node bound to other nodes with a weight.
// The table only stores the bindings documents register and the scene
// managers whose nodes they bind; applying them to scene nodes is not part of
// this engine build yet, so the per-frame update changes nothing.
#pragma once

#include <string>
#include <vector>

#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {

class CSceneManager;

class CNodeBindingsManager {
 public:
  struct SBinding {
    std::string nodeId;
    std::string anchorId;
    f32 weight;
    bool flag;
  };

  // Registers a binding of an anchor to a node; both ids are required.
  static void addBinding(const char* nodeId, const char* anchorId, f32 weight, bool flag);
  // The bindings registered so far, in order.
  static std::vector<SBinding> getBindings();
  static void clearBindings();

  // The scene managers whose nodes the bindings refer to; a manager leaves
  // the list when it is destroyed.
  static void setSceneManager(CSceneManager* sceneManager);
  static void removeSceneManager(CSceneManager* sceneManager);
  static bool isSceneManagerRegistered(const CSceneManager* sceneManager);
  // Once per frame after the scene's animation: would reapply the bound
  // nodes' transformations; nothing is bound in this build.
  static void update() {}
};

}  // namespace orvane::scene
