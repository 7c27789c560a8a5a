// How many primitives and triangles a number of indices draws, and how many
// indices a number of primitives takes, for each primitive type
// (E_PRIMITIVE_TYPE: points 0 ... quads 8). Drivers count what they draw with
// them; batching and mesh building size their buffers with them.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

// Primitives formed by n indices: points n, line strip n - 1, line loop n,
// lines n / 2, strip and fan n - 2, triangles n / 3, quad strip (n - 2) / 2,
// quads n / 4, never below 0.
u32 getPrimitiveCount(u32 primitiveType, u32 indexCount);
// Indices that p primitives take: points p, line strip p + 1, line loop p,
// lines 2p, strip and fan p + 2, triangles 3p, quad strip 2p + 2, quads 4p.
u32 getIndexCount(u32 primitiveType, u32 primitiveCount);
// Triangles that n indices fill: 0 for points and lines, two per quad.
u32 getTriangleCount(u32 primitiveType, u32 indexCount);

// A type above EPT_QUADS is reported by each of them and counts 0.

}  // namespace orvane::video
