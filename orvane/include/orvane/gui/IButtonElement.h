// The push button's interface under the name its first callers know it by.
#pragma once

#include "orvane/gui/IGUIButton.h"

namespace orvane::gui {

using IButtonElement = IGUIButton;
using IButtonElementPtr = IGUIButtonPtr;

}  // namespace orvane::gui
