// The names of clamp modes, texture filters, pixel formats, render-target
// attachment types and size types that render-target descriptors and
// render-target set files use, and the engine values they stand for. The five
// families share one table, so a name of any family is accepted wherever a
// name is looked up.
#pragma once

#include <string_view>

#include "orvane/core/orvaneTypes.h"

namespace comext {

// The value of the name; 0, with the warning "Unbound Enum-String pair!"
// (the name as its hint), for a name the table does not hold.
orvane::s32 getRenderEnumValue(std::string_view name);
// False (nothing logged) for a name the table does not hold.
bool isRenderEnumName(std::string_view name);

}  // namespace comext
