// Level-of-detail switching of model nodes: the sub-nodes named with a prefix
// become the levels, chosen by distance ranges ("rang") or projected size
// ("proj").
#pragma once

#include <string>
#include <vector>

#include "orvane/core/orvaneTypes.h"
#include "orvane/scene/ISceneNode.h"

namespace comext {

inline constexpr orvane::u32 LOD_SELECT_RANGES = orvane::scene::MakeNodeType('r', 'a', 'n', 'g');
inline constexpr orvane::u32 LOD_SELECT_PROJECTED = orvane::scene::MakeNodeType('p', 'r', 'o', 'j');

// Another kind, or lists of different lengths, are refused. The switching
// itself is not part of this build yet: every call reports that and answers
// false, leaving the nodes as they are.
bool BuildLodNodes(const std::vector<orvane::scene::ISceneNodePtr>& nodes, orvane::u32 kind,
                   const std::vector<float>& first, const std::vector<float>& second, const char* prefix,
                   int count);

// What the last BuildLodNodes call asked for, kept while the switching
// itself is missing so that callers can be checked.
struct SLodRequest {
  std::vector<orvane::scene::ISceneNodePtr> nodes;
  orvane::u32 kind = 0;
  std::vector<float> first;
  std::vector<float> second;
  std::string prefix;
  int count = 0;
};
const SLodRequest& GetLastLodRequest();
void ClearLastLodRequest();

}  // namespace comext
