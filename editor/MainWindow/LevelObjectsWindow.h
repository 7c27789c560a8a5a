// The "Level Objects" pane of the main window. Its object tree and filters
// are not built yet: the pane says so.
#pragma once

#include "WxEx/PendingPanel.h"

class CLevelObjectsWindow : public CPendingPanel {
 public:
  CLevelObjectsWindow(wxWindow* parent, wxWindowID id, long style = wxTAB_TRAVERSAL)
      : CPendingPanel(parent, id, "Level Objects", style) {}
};
