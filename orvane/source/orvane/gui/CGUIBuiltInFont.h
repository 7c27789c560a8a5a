// The image of the GUI's built-in font, embedded in the program: a 4-bit
// Windows BMP whose glyphs are marked for CGUIFont.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::gui {

constexpr u32 BUILT_IN_FONT_DATA_SIZE = 8266;
extern const u8 BUILT_IN_FONT_DATA[BUILT_IN_FONT_DATA_SIZE];

}  // namespace orvane::gui
