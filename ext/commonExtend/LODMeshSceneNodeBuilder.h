// Level-of-detail set-up of models: a model node whose direct children are
// named with a level prefix ("lod_00", "lod_01", ...) becomes one LOD mesh node
// switching between them. This build has no LOD mesh scene node yet: the
// builder checks its arguments, keeps the request for inspection, leaves the
// models as they are and says so in the engine log.
#pragma once

#include <string>
#include <vector>

#include "orvane/core/orvaneTypes.h"
#include "orvane/scene/ISceneNode.h"

namespace comext {

// The arguments of the last BuildLODMeshSceneNode call.
struct SLODRequest {
  std::vector<orvane::scene::ISceneNodePtr> nodes;
  orvane::u32 selectorType = 0;
  std::vector<orvane::f32> firstThresholds;
  std::vector<orvane::f32> secondThresholds;
  std::string prefix;
  orvane::s32 maxLevels = 0;
};

// selectorType: the four-character code "rang" (distance ranges) or "proj"
// (projected size); the two lists must have the same length.
void BuildLODMeshSceneNode(const std::vector<orvane::scene::ISceneNodePtr>& nodes, orvane::u32 selectorType,
                           const std::vector<orvane::f32>& firstThresholds,
                           const std::vector<orvane::f32>& secondThresholds, const char* prefix,
                           orvane::s32 maxLevels);

const SLODRequest& GetLastLODRequest();
void ClearLastLODRequest();

}  // namespace comext
