// The "Object Properties" pane of the main window. Its property grid is not
// built yet: the pane says so.
#pragma once

#include "WxEx/PendingPanel.h"

class CObjectPropertiesWindow : public CPendingPanel {
 public:
  CObjectPropertiesWindow(wxWindow* parent, wxWindowID id, long style = wxTAB_TRAVERSAL)
      : CPendingPanel(parent, id, "Object Properties", style) {}
};
