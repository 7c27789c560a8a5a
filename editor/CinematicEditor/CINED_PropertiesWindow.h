// The cinematic editor's event-properties pane: the grid of the selected
// event's properties.
#pragma once

#include <wx/panel.h>

class CCINED_PropertiesGridManager;

class CCINED_PropertiesWindow : public wxPanel {
 public:
  CCINED_PropertiesWindow(wxWindow* parent, wxWindowID id, long style = wxTAB_TRAVERSAL);
  CCINED_PropertiesGridManager* GetGridManager() const { return m_grid; }

 private:
  CCINED_PropertiesGridManager* m_grid = nullptr;
};
