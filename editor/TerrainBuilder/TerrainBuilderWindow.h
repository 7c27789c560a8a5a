// The "Terrain Builder" pane of the main window. Its brush and tile pages
// are not built yet: the pane says so.
#pragma once

#include "WxEx/PendingPanel.h"

class CTerrainBuilderWindow : public CPendingPanel {
 public:
  CTerrainBuilderWindow(wxWindow* parent, wxWindowID id, long style = wxTAB_TRAVERSAL)
      : CPendingPanel(parent, id, "Terrain Builder", style) {}
};
