// Level-of-detail set-up of model nodes.
#include "commonExtend/LodBuilder.h"

#include "orvane/os.h"

namespace comext {

namespace {
SLodRequest& LastRequest() {
  // A function-local static, made on first use. GetLastLodRequest returns a reference to this one
  // object, so a later build or clear changes what its holder sees.
  static SLodRequest request;
  return request;
}
}  // namespace

const SLodRequest& GetLastLodRequest() { return LastRequest(); }

void ClearLastLodRequest() { LastRequest() = SLodRequest(); }

bool BuildLodNodes(const std::vector<orvane::scene::ISceneNodePtr>& nodes, orvane::u32 kind,
                   const std::vector<float>& first, const std::vector<float>& second, const char* prefix,
                   int count) {
  // Recorded before the checks, so refused calls show up here too. A null prefix is stored as an
  // empty string, because std::string cannot be made from null.
  LastRequest() = SLodRequest{nodes, kind, first, second, prefix ? prefix : "", count};
  if (kind != LOD_SELECT_RANGES && kind != LOD_SELECT_PROJECTED) {
    orvane::os::log("BuildLodNodes: unknown selection kind", orvane::ELL_ERROR);
    return false;
  }
  if (first.size() != second.size()) {
    orvane::os::log("BuildLodNodes: the two distance lists differ in length", orvane::ELL_ERROR);
    return false;
  }
  // An empty list gets no log line, unlike the other refusals.
  if (nodes.empty()) return false;
  orvane::os::log("BuildLodNodes: level-of-detail switching is not available; the nodes keep every level",
                  orvane::ELL_WARNING);
  return false;
}

}  // namespace comext
