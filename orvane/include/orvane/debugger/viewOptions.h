// The option bytes of the in-app debugger's current view, which the video
// driver consults: byte 0 set skips draw calls, byte 1 set asks for a
// one-pixel viewport.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::debugger {

constexpr u32 VIEW_OPTION_SKIP_DRAWS = 0;
constexpr u32 VIEW_OPTION_ONE_PIXEL_VIEWPORT = 1;

// Null while no debugger view is active.
const u8* getViewOptions();
// The view that becomes active hands its option bytes (null: none active);
// they must outlive the view.
void setViewOptions(const u8* options);

}  // namespace orvane::debugger
