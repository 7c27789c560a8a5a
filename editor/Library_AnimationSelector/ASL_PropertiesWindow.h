// An animation-selector property window: the pane around one property grid.
#pragma once

#include <wx/panel.h>

class CASL_PropertiesGridManager;

class CASL_PropertiesWindow : public wxPanel {
 public:
  CASL_PropertiesWindow(wxWindow* parent, wxWindowID id = wxID_ANY, long style = wxTAB_TRAVERSAL);
  ~CASL_PropertiesWindow() override;
  CASL_PropertiesGridManager* GetGridManager() const { return m_pGrid; }

 private:
  CASL_PropertiesGridManager* m_pGrid = nullptr;
};
