// A collada node that follows another node of its scene, named by "#" and
// that node's id (the nodes of target cameras and aimed particle emitters
// derive from it). The root resolves the name once its scene is complete.
#pragma once

#include <string>

#include "orvane/collada/CColladaSceneNode.h"

namespace orvane::collada {

class CColladaTargetSceneNode : public CColladaSceneNode {
 public:
  // `targetName` is "#" and the target's id; empty names no target.
  CColladaTargetSceneNode(const CColladaDatabase& database, const u8* description, const char* targetName)
      : CColladaSceneNode(database, description), TargetName(targetName ? targetName : "") {}

  const std::string& getTargetName() const { return TargetName; }
  // The node found for the target name (one reference), or empty.
  void setTarget(const scene::ISceneNodePtr& target) { Target = target; }
  const scene::ISceneNodePtr& getTarget() const { return Target; }

 protected:
  ~CColladaTargetSceneNode() override = default;

 private:
  std::string TargetName;
  scene::ISceneNodePtr Target;
};

using CColladaTargetSceneNodePtr = boost::intrusive_ptr<CColladaTargetSceneNode>;

}  // namespace orvane::collada
