// Builds the scene-node tree of a collada file (".bdae"); the collada factory
// extension implements it. Together with the material factory it is the
// extension's asset factory.
#pragma once

#include "commonExtend/IMaterialCreater.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::scene {
class CSceneManager;
}

namespace comext {

class ISceneCreater {
 public:
  virtual ~ISceneCreater() = default;
  // The root of the file's scene, built for the owner (its video driver)
  // with the options as load and construction flags; empty when the file
  // cannot be built.
  virtual orvane::scene::ISceneNodePtr ConstructScene(orvane::scene::CSceneManager* owner, const char* fileName,
                                                      orvane::u32 options) = 0;
  // Kept for the interface's order; answers an empty node.
  virtual orvane::scene::ISceneNodePtr reservedSceneNode() { return nullptr; }
};

class IAssetCreater : public IMaterialCreater, public ISceneCreater {};

}  // namespace comext
