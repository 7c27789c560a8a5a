// The engine vertex attribute a GLSL program's attribute name stands for.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

// The engine vertex attribute (0 to 29) of the name, whatever its case; 255
// for a name not in the table.
u8 findVertexAttribute(const char* name);

}  // namespace orvane::video
