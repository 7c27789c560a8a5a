// The option bytes of the in-app debugger's current view, which the video
// driver consults: byte 0 set skips draw calls, byte 1 set asks for a
// one-pixel viewport.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::debugger {

constexpr u32 VIEW_OPTION_SKIP_DRAWS = 0;
constexpr u32 VIEW_OPTION_ONE_PIXEL_VIEWPORT = 1;

// Null while no debugger view is active; the engine has no debugger views
// yet, so it is always null.
const u8* getViewOptions();

}  // namespace orvane::debugger
