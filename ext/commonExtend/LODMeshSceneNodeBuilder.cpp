// The level-of-detail builder's entry point, without the LOD mesh node.
#include "commonExtend/LODMeshSceneNodeBuilder.h"

#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace comext {

namespace {

SLODRequest& LastRequest() {
  static SLODRequest request;
  return request;
}

}  // namespace

void BuildLODMeshSceneNode(const std::vector<orvane::scene::ISceneNodePtr>& nodes, orvane::u32 selectorType,
                           const std::vector<orvane::f32>& firstThresholds,
                           const std::vector<orvane::f32>& secondThresholds, const char* prefix,
                           orvane::s32 maxLevels) {
  TBX_ASSERT_MSG(firstThresholds.size() == secondThresholds.size(), "threshold lists of equal length");
  TBX_ASSERT_MSG(selectorType == orvane::scene::MakeNodeType('r', 'a', 'n', 'g') || selectorType == orvane::scene::MakeNodeType('p', 'r', 'o', 'j'),
                 "Type not supported");
  SLODRequest& request = LastRequest();
  request.nodes = nodes;
  request.selectorType = selectorType;
  request.firstThresholds = firstThresholds;
  request.secondThresholds = secondThresholds;
  request.prefix = prefix ? prefix : "";
  request.maxLevels = maxLevels;
  orvane::os::logf(orvane::ELL_WARNING,
                   "BuildLODMeshSceneNode: level-of-detail mesh nodes are not available in this build, %u model(s) "
                   "keep their nodes",
                   static_cast<unsigned>(nodes.size()));
}

const SLODRequest& GetLastLODRequest() { return LastRequest(); }

void ClearLastLODRequest() { LastRequest() = SLODRequest(); }

}  // namespace comext
