// Names of the vertex attributes.
#include "orvane/video/CVertexStreams.h"

namespace orvane::video {

namespace {
const char* const kVertexAttributeNames[EVA_COUNT + 1] = {
    "position",   "texcoord0",  "texcoord1",    "texcoord2",    "texcoord3", "texcoord4",
    "texcoord5",  "texcoord6",  "texcoord7",    "texcoord8",    "texcoord9", "texcoord10",
    "texcoord11", "texcoord12", "texcoord13",   "normal",       "color0",    "color1",
    "tangent0",   "tangent1",   "tangent2",     "tangent3",     "binormal0", "binormal1",
    "binormal2",  "binormal3",  "skin_weights", "skin_indices", "custom",    "instance_id",
    nullptr};
}  // namespace

const char* getVertexAttributeName(u8 attribute) {
  return attribute < EVA_COUNT ? kVertexAttributeNames[attribute] : "unknown";
}

const char* const* getVertexAttributeNames() { return kVertexAttributeNames; }

}  // namespace orvane::video
