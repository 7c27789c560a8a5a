// The cinematic editor's event-properties pane.
#include "CinematicEditor/CINED_PropertiesWindow.h"

#include <wx/sizer.h>

#include "CinematicEditor/CINED_PropertiesGridManager.h"

// Fills the panel with the event grid, which takes all the space as the sizer's only, stretching
// item; as a child window it is destroyed with the panel.
CCINED_PropertiesWindow::CCINED_PropertiesWindow(wxWindow* parent, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(180, -1), style, wxT("panel")) {
  m_grid = new CCINED_PropertiesGridManager(this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_grid, 1, wxEXPAND);
  SetSizer(sizer);
}
