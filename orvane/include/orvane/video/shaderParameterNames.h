// Text names of the shader-parameter codes (the semantic of a parameter and
// its value type), and what a uniform's name says about the parameter: its
// type, the light it belongs to and the light, plane, fog or frame buffer it
// refers to. Each name table ends with a null entry, so it serves directly as
// the literal list of an enumeration attribute.
#pragma once

#include <cstdint>
#include <string_view>

#include "orvane/core/SSharedString.h"
#include "orvane/video/SShaderParameterDef.h"

namespace orvane::video {

// Number of named codes in each table. Code 255 means "no code" in both
// families and has no entry: callers print it as "unknown".
constexpr uint32_t SHADER_PARAMETER_SEMANTIC_COUNT = 115;
constexpr uint32_t SHADER_PARAMETER_VALUE_TYPE_COUNT = 23;

// The same static arrays on every call; callers neither copy nor free them.
const char* const* getShaderParameterSemanticNames();
const char* const* getShaderParameterTypeNames();

// The parameter type a name gives, or 255. A leading "orvane_" is skipped;
// what stands in square brackets (they nest) and every digit outside them are
// dropped, and letters compare in lower case (LightPosition[2] and
// lightposition2 both read lightposition). Unless wholeNameOnly is set, the
// text after the last underscore (not the first character) is tried first as
// a suffix ("size", "scale", ...). A "]" without its "[" makes the name
// unknown.
u8 getShaderParameterTypeFromName(std::string_view name, bool wholeNameOnly = false);
u8 getShaderParameterTypeFromName(const char* name, bool wholeNameOnly = false);

// The description's type; when it is still unset, it is decided from the hint
// name (when given), then from the description's own name, else "texture" for
// sampler value types and "constant" for the others, and stored.
u8 guessShaderParameterType(SShaderParameterDef& def, const char* hintName = nullptr);

// The light a parameter belongs to: "light" followed by the first run of
// digits after the word light (u_LightDir_1 gives light1), "light" when no
// digit follows, the null handle when the name holds no "light". Case is
// ignored.
core::SSharedString getParameterLightName(const char* name);

// The light, clip plane, fog or frame buffer number in a parameter's name,
// for the per-light, clip-plane, fog and frame-buffer types (0 when the name
// gives none); 255 for every other type.
u8 getParameterSubID(const char* name, u8 type);

}  // namespace orvane::video
