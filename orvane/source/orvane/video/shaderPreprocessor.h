// The shader preprocessor: every use of ORVANE_UNIFORM_PROPERTIES in a GLSL
// source becomes a #define that renames the uniform so that its name carries
// the engine properties behind "_orvaneprops".
#pragma once

#include <vector>

#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

struct SShaderSourceReplacement {
  // The first character of the macro use, and one past its closing ")".
  const char* Start = nullptr;
  const char* End = nullptr;
  char* Expansion = nullptr;
  // The expansion came from the process buffer and goes back with the list.
  bool Owned = false;
};

// Clears the list, then appends one replacement per macro use in source
// order. False on the first error (logged); the list then holds the
// replacements made before it. The source text is not changed.
bool preprocessShaderSource(const char* source, std::vector<SShaderSourceReplacement>& replacements);

// Gives the owned expansions back (in reverse order) and clears the list.
void releaseShaderSourceReplacements(std::vector<SShaderSourceReplacement>& replacements);

}  // namespace orvane::video
