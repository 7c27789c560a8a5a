// The animation-selector property window: a panel the grid fills.
#include "Library_AnimationSelector/ASL_PropertiesWindow.h"

#include <wx/sizer.h>

#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_PropertiesGridManager.h"

// The panel creates one property grid as its child and lets a vertical sizer stretch it over the
// whole pane.
CASL_PropertiesWindow::CASL_PropertiesWindow(wxWindow* parent, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(180, -1), style, wxT("panel")) {
  m_pGrid = new CASL_PropertiesGridManager(this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_pGrid, 1, wxEXPAND);
  SetSizer(sizer);
}

CASL_PropertiesWindow::~CASL_PropertiesWindow() {
  // This body runs before the base class destroys the child windows, so the manager is told while
  // the grid still exists.
  if (CASL_LibraryManager* manager = CASL_LibraryManager::GetSingleton()) manager->ForgetPropertiesWindow(this);
}
