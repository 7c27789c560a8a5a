// The table interface under the name the engine's first GUI users know.
#pragma once

#include "orvane/gui/IGUITable.h"

namespace orvane::gui {

using ITableElement = IGUITable;
using ITableElementPtr = IGUITablePtr;

}  // namespace orvane::gui
