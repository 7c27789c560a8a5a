// The attribute form of a parameter block, shared by the dumps of materials
// (their values) and of renderers (their default values).
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::io {
class CAttributes;
}

namespace orvane::video {
class CMaterialRenderer;
}

namespace orvane::video::detail {

// One group per parameter of the renderer, named after it: "Id", "Type",
// "Value Type", "Array Size" and its values from the block ("value", or
// "[0]", "[1]" ... for arrays). With showPlaceholders an empty sampler shows
// the driver's default texture of its kind.
void writeParameterAttributes(io::CAttributes* attributes, const CMaterialRenderer& renderer, const u8* block,
                              bool showPlaceholders);

}  // namespace orvane::video::detail
