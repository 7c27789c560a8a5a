// Names of the vertex attributes.
#include "orvane/video/CVertexStreams.h"

namespace orvane::video {

const char* getVertexAttributeName(u8 attribute) {
  static const char* const NAMES[EVA_COUNT] = {
      "position",   "texcoord0",  "texcoord1",    "texcoord2",    "texcoord3", "texcoord4",
      "texcoord5",  "texcoord6",  "texcoord7",    "texcoord8",    "texcoord9", "texcoord10",
      "texcoord11", "texcoord12", "texcoord13",   "normal",       "color0",    "color1",
      "tangent0",   "tangent1",   "tangent2",     "tangent3",     "binormal0", "binormal1",
      "binormal2",  "binormal3",  "skin_weights", "skin_indices", "custom",    "instance_id"};
  return attribute < EVA_COUNT ? NAMES[attribute] : "unknown";
}

}  // namespace orvane::video
