// Which animation track kinds may share one track of an animation set: every
// kind with itself, and the kinds of a few groups (the parts of a position,
// of a rotation, of a scale, and the like) with each other.
#pragma once

#include <bitset>

#include "orvane/core/orvaneTypes.h"

namespace orvane::collada {

// Track kinds run from 0 to 124.
inline constexpr s32 kTrackKindCount = 125;

using CTrackKindRow = std::bitset<kTrackKindCount>;

// Row r, bit c: kind c may share a track with kind r. The same table every
// time it is built.
const CTrackKindRow* buildTrackKindCompatibility();

// Whether tracks of kinds a and b may be one track. A kind outside 0 to 124
// matches nothing (a file's kind is data, not a programming error).
bool areTrackKindsCompatible(s32 a, s32 b);

}  // namespace orvane::collada
