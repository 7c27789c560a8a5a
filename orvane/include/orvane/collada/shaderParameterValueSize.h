// The byte size of one value of a shader-parameter type code, for the
// animated shader-parameter setter that copies values as raw bytes.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::collada {

// Codes 0 to 60 have a size; any other code (archive data can hold one)
// answers 0, so a caller copies nothing.
u8 getShaderParameterValueSize(u32 typeCode);

}  // namespace orvane::collada
