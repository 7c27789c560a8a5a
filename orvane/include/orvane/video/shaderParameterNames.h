// Text names of the shader-parameter codes: the semantic of a parameter and
// its value type. Each table ends with a null entry, so it serves directly as
// the literal list of an enumeration attribute.
#pragma once

#include <cstdint>

namespace orvane::video {

// Number of named codes in each table. Code 255 means "no code" in both
// families and has no entry: callers print it as "unknown".
constexpr uint32_t SHADER_PARAMETER_SEMANTIC_COUNT = 115;
constexpr uint32_t SHADER_PARAMETER_VALUE_TYPE_COUNT = 23;

// The same static arrays on every call; callers neither copy nor free them.
const char* const* getShaderParameterSemanticNames();
const char* const* getShaderParameterTypeNames();

}  // namespace orvane::video
