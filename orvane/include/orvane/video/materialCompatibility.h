// Whether two materials can draw from one buffer: the same renderer and
// technique, and equal values for every parameter the technique's passes
// read, except those whose shader-parameter type is listed in the option
// bits (bit n: parameters of type n are not compared).
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

class CMaterial;

// The option bits a modular mesh's merging uses: the bone palette (type 12)
// and the weight mask (type 13), which every member sets for itself.
constexpr u32 EMCO_IGNORE_SKINNING = 0x3000;

// A material is compatible with itself; null materials with nothing.
bool areMaterialsCompatible(const CMaterial* a, u8 techniqueA, const CMaterial* b, u8 techniqueB, u32 options,
                            u32 reserved0 = 0, u32 reserved1 = 0);

}  // namespace orvane::video
