// The engine vertex attribute of a GLSL attribute name: a sorted table of
// the lower-case names GLSL programs give their vertex inputs.
#include "vertexAttributeNames.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "orvane/core/processBuffer.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// Looks up a vertex attribute by name without regard to case: the name is copied in lower case
// into a block from the process buffer, then searched for by binary search in a table sorted by
// strcmp. The table order and the comparison in the search must stay the same, and the keys must
// stay lower case, or existing names are no longer found. A null name, a failed allocation and an
// unknown name all give 255, so a caller can't tell them apart.
struct SAttributeName {
  const char* Name;
  u8 Attribute;
};

// Sorted by the bytes of the name (strcmp order).
constexpr SAttributeName ATTRIBUTE_NAMES[] = {
    {"alternatecolor", 17}, {"binormal", 22}, {"binormal0", 22}, {"binormal1", 23}, {"binormal2", 24},
    {"binormal3", 25}, {"binormals", 22}, {"color", 16}, {"color0", 16}, {"color1", 17}, {"coord", 1},
    {"coord0", 1}, {"coord1", 2}, {"coord10", 11}, {"coord11", 12}, {"coord12", 13}, {"coord13", 14},
    {"coord2", 3}, {"coord3", 4}, {"coord4", 5}, {"coord5", 6}, {"coord6", 7}, {"coord7", 8}, {"coord8", 9},
    {"coord9", 10}, {"custom", 28}, {"customattr", 28}, {"customattrib", 28}, {"customattribute", 28},
    {"customvxattribute", 28}, {"diffuse", 16}, {"instance_id", 29}, {"instanceid", 29}, {"normal", 15},
    {"normals", 15}, {"pos", 0}, {"position", 0}, {"secondarycolor", 17}, {"skin_indices", 27},
    {"skin_weights", 26}, {"skinindex", 27}, {"skinindices", 27}, {"skinweight", 26}, {"skinweights", 26},
    {"sv_instanceid", 29}, {"sv_position", 0}, {"tangent", 18}, {"tangent0", 18}, {"tangent1", 19},
    {"tangent2", 20}, {"tangent3", 21}, {"tangents", 18}, {"texcoord", 1}, {"texcoord0", 1}, {"texcoord1", 2},
    {"texcoord10", 11}, {"texcoord11", 12}, {"texcoord12", 13}, {"texcoord13", 14}, {"texcoord2", 3},
    {"texcoord3", 4}, {"texcoord4", 5}, {"texcoord5", 6}, {"texcoord6", 7}, {"texcoord7", 8},
    {"texcoord8", 9}, {"texcoord9", 10}, {"vertex", 0}, {"vertices", 0},
};
// Catches an entry added or dropped by accident. It doesn't check the order: "texcoord10" has to
// stand before "texcoord2", because strcmp compares '1' with '2' and not the numbers.
static_assert(sizeof(ATTRIBUTE_NAMES) / sizeof(ATTRIBUTE_NAMES[0]) == 69);

}  // namespace

// "Color1" is lowered to "color1" and gives 17; "foo" lands on an entry that differs and gives
// 255.
u8 findVertexAttribute(const char* name) {
  TBX_ASSERT(name != nullptr);
  if (!name) return 255;
  const size_t length = std::strlen(name);
  // The fallback setting is switched on for this one allocation and put back before the null
  // check, so the early return also leaves the caller's setting in place.
  const bool fallback = core::getProcessBufferFallback();
  core::setProcessBufferFallback(true);
  char* lowered = static_cast<char*>(core::allocProcessBuffer(static_cast<u32>(length + 1)));
  core::setProcessBufferFallback(fallback);
  if (!lowered) return 255;
  // Running up to and including length copies the terminator too. The cast to unsigned char is
  // needed because tolower is undefined for negative values other than EOF.
  for (size_t i = 0; i <= length; ++i)
    lowered[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  const auto end = std::end(ATTRIBUTE_NAMES);
  const auto found = std::lower_bound(std::begin(ATTRIBUTE_NAMES), end, lowered,
                                      [](const SAttributeName& entry, const char* key) {
                                        return std::strcmp(entry.Name, key) < 0;
                                      });
  // lower_bound gives the first entry not less than the key, which may be the end or a different
  // name, so both are ruled out before the attribute is read. This has to happen before the
  // release, as it still reads the lowered copy.
  const u8 result = found != end && std::strcmp(found->Name, lowered) == 0 ? found->Attribute : 255;
  core::releaseProcessBuffer(lowered);
  return result;
}

}  // namespace orvane::video
