// The "Solution Browser" pane of the main window. Its solution tree is not
// built yet: the pane says so.
#pragma once

#include "WxEx/PendingPanel.h"

class CSolutionWindow : public CPendingPanel {
 public:
  CSolutionWindow(wxWindow* parent, wxWindowID id, long style = wxTAB_TRAVERSAL)
      : CPendingPanel(parent, id, "Solution Browser", style) {}
};
