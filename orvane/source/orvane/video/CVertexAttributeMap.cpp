// The stream of each vertex attribute of a vertex-stream set.
#include "orvane/video/CVertexAttributeMap.h"

#include "orvane/os.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::video {

CVertexAttributeMap::CVertexAttributeMap(const CVertexStreams& streams) {
  mStreams.fill(NO_STREAM);
  s8 index = 0;
  for (const SVertexStreamEntry& entry : streams) {
    if (entry.AttributeId < EVA_COUNT) mStreams[entry.AttributeId] = index;
    ++index;
  }
}

CVertexAttributeMap::CVertexAttributeMap(const CVertexStreams* streams, u32 pairCount,
                                         const SAttributeStreamPair* pairs, bool sequential) {
  mStreams.fill(NO_STREAM);
  if (streams) fill(streams, pairCount, pairs, sequential);
}

bool CVertexAttributeMap::fill(const CVertexStreams* streams, u32 pairCount, const SAttributeStreamPair* pairs,
                               bool sequential) {
  if (!streams || (pairCount && !pairs)) {
    os::log("CVertexAttributeMap::fill: no stream set or no pairs, nothing mapped", ELL_ERROR);
    return false;
  }
  for (u32 i = 0; i < pairCount; ++i) {
    if (pairs[i].Attribute >= EVA_COUNT || pairs[i].Semantic >= EVA_COUNT) {
      os::logf(ELL_ERROR, "CVertexAttributeMap::fill: pair %u (attribute %u, semantic %u) is out of range, nothing mapped",
               i, pairs[i].Attribute, pairs[i].Semantic);
      return false;
    }
  }
  const SVertexStreamEntry* first = streams->begin();
  const SVertexStreamEntry* cursor = first;
  for (u32 i = 0; i < pairCount; ++i) {
    const SVertexStreamEntry* at = cursor;
    while (at != streams->end() && at->AttributeId < pairs[i].Semantic) ++at;
    if (at == streams->end() || at->AttributeId != pairs[i].Semantic) continue;
    mStreams[pairs[i].Attribute] = static_cast<s8>(at - first);
    if (sequential) cursor = at;
  }
  return true;
}

}  // namespace orvane::video
