// Index, primitive and triangle counts of the primitive types.
#include "orvane/video/primitiveCounts.h"

#include "orvane/video/CPrimitiveStream.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// A difference that may go below 0 counts 0 there.
u32 atLeastZero(s64 value) { return value > 0 ? static_cast<u32>(value) : 0u; }

// (n - 2) / 2 truncated toward zero, then never below 0.
u32 quadStripPrimitives(u32 n) { return atLeastZero((s64(n) - 2) / 2); }

// Shared default of the three switches below. Where the assertion does not stop the program, an
// unknown type counts as 0, so a loop over the result does nothing.
u32 unknownType(u32 primitiveType) {
  TBX_ASSERT_MSG(false, "unknown primitive type %u", primitiveType);
  return 0;
}

}  // namespace

// Indices that do not fill a whole primitive are dropped by the integer division: 8 indices as
// triangles give 2. A line loop has one segment per index because its last index joins back to the
// first.
u32 getPrimitiveCount(u32 primitiveType, u32 n) {
  switch (primitiveType) {
    case EPT_POINTS:
    case EPT_LINE_LOOP:
      return n;
    case EPT_LINE_STRIP:
      // Subtracting in signed 64 bits lets n = 0 reach -1 and become 0; in u32 it would wrap to
      // 4294967295.
      return atLeastZero(s64(n) - 1);
    case EPT_LINES:
      return n / 2;
    case EPT_TRIANGLE_STRIP:
    case EPT_TRIANGLE_FAN:
      return atLeastZero(s64(n) - 2);
    case EPT_TRIANGLES:
      return n / 3;
    case EPT_QUAD_STRIP:
      return quadStripPrimitives(n);
    case EPT_QUADS:
      return n / 4;
    default:
      return unknownType(primitiveType);
  }
}

// The fewest indices that give p primitives. With p = 0 the strips and the fan still return their
// 1 or 2 starting indices. Products are 32-bit, so quads need p below 2^30.
u32 getIndexCount(u32 primitiveType, u32 p) {
  switch (primitiveType) {
    case EPT_POINTS:
    case EPT_LINE_LOOP:
      return p;
    case EPT_LINE_STRIP:
      return p + 1;
    case EPT_LINES:
      return 2 * p;
    case EPT_TRIANGLE_STRIP:
    case EPT_TRIANGLE_FAN:
      return p + 2;
    case EPT_TRIANGLES:
      return 3 * p;
    case EPT_QUAD_STRIP:
      return 2 * p + 2;
    case EPT_QUADS:
      return 4 * p;
    default:
      return unknownType(primitiveType);
  }
}

// Quads count as two triangles each: 10 indices as quads give 2 * (10 / 4) = 4.
u32 getTriangleCount(u32 primitiveType, u32 n) {
  switch (primitiveType) {
    case EPT_POINTS:
    case EPT_LINE_STRIP:
    case EPT_LINE_LOOP:
    case EPT_LINES:
      return 0;
    case EPT_TRIANGLE_STRIP:
    case EPT_TRIANGLE_FAN:
      return atLeastZero(s64(n) - 2);
    case EPT_TRIANGLES:
      return n / 3;
    case EPT_QUAD_STRIP:
      return 2 * quadStripPrimitives(n);
    case EPT_QUADS:
      return 2 * (n / 4);
    default:
      return unknownType(primitiveType);
  }
}

}  // namespace orvane::video
