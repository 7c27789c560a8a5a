/*
 * Provides two name lists ended by nullptr, for column ordering and ordering mode, each sized by
 * its enum's count plus the terminator.
 */
#include "orvane/gui/ITableElement.h"

namespace orvane::gui {

const char* const* getColumnOrderingNameTable() {
  static const char* const names[EGCO_COUNT + 1] = {"none", "custom", "ascend", "descend", "ascend_descend", nullptr};
  return names;
}

const char* const* getOrderingModeNameTable() {
  static const char* const names[EGOM_COUNT + 1] = {"none", "ascending", "descending", nullptr};
  return names;
}

}  // namespace orvane::gui
