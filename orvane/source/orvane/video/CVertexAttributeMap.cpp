// The stream of each vertex attribute of a vertex-stream set.
#include "orvane/video/CVertexAttributeMap.h"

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

}  // namespace orvane::video
