// The components tree's property-grid manager.
#include "EditComponentsWindow/CEditComponentsPropertiesGridManager.h"

#include "EditComponentsWindow/CEditComponentsPropertiesGrid.h"

// Keeps the library's tree as a single page inside a property-grid manager: Rebuild swaps the
// whole page for a freshly filled one, and GetComponentsPage finds nothing until that has run.
wxIMPLEMENT_CLASS(CEditComponentsPropertiesGridManager, wxPropertyGridManager);

CEditComponentsPropertiesGridManager::CEditComponentsPropertiesGridManager(wxWindow* parent, wxWindowID,
                                                                           const wxPoint&, const wxSize&,
                                                                           long style, const wxString&)
    : wxPropertyGridManager(parent, 6334, wxDefaultPosition, wxDefaultSize,
                            style | wxPG_TOOLBAR | wxPG_DESCRIPTION, "wxPropertyGridManager") {
  SetExtraStyle(wxPG_EX_MODE_BUTTONS);
}

void CEditComponentsPropertiesGridManager::Rebuild() {
  Freeze();
  // Frees the old page with its rows, so row pointers held by callers end here; rows have to be
  // found again by name.
  Clear();
  // Adding the page runs its Init, which fills it.
  AddPage("Components", wxNullBitmap, new CEditComponentsPropertiesGrid());
  Thaw();
  Refresh();
}

CEditComponentsPropertiesGrid* CEditComponentsPropertiesGridManager::GetComponentsPage() const {
  if (GetPageCount() == 0) return nullptr;
  return dynamic_cast<CEditComponentsPropertiesGrid*>(GetPage(0));
}
