// The packed render-state block shared by a material pass and the video
// driver: the driver copies a pass's block into its own when it binds it.
#pragma once

#include <cstring>

#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

// Two packed words of switches and functions (blend, depth, stencil, culling),
// three words of stencil reference, masks and blend colour, then the float
// values (polygon offset and line width among them). Only the concrete driver
// decodes the bits; the video core copies and compares whole blocks.
struct SRenderState {
  u32 Packed[2] = {0xFF000101u, 0xC0000EC0u};
  u32 Values[3] = {0, 0, 0};
  f32 FloatValues[5] = {1.0f, 1.0f, 0.0f, 1.0f, 1.0f};

  bool operator==(const SRenderState& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
  bool operator!=(const SRenderState& other) const { return !(*this == other); }
};

static_assert(sizeof(SRenderState) == 40, "the render-state block is ten words");

}  // namespace orvane::video
