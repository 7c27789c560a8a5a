// Copying parameter values from one material into another, one parameter or
// every shader parameter of a technique's first pass.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

class CMaterial;

// Copies the elements both parameters have (the smaller array size) by the
// source's value type; types without a copy rule ("ubyte".."ubyte4",
// "float2x2", "float3x3") and unknown indices copy nothing. Always true.
bool copyMaterialParameter(CMaterial& destination, u16 destinationIndex, const CMaterial& source, u16 sourceIndex);

// Walks the binding lists of the first pass of both techniques side by side
// and copies every position where both name a material parameter of the same
// value type. Nothing happens when a technique is missing or has no pass.
void copyMaterialTechniqueParameters(CMaterial& destination, u8 destinationTechnique, const CMaterial& source,
                                     u8 sourceTechnique);

}  // namespace orvane::video
