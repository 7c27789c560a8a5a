// The components tree's property-grid manager.
#include "EditComponentsWindow/CEditComponentsPropertiesGridManager.h"

wxIMPLEMENT_CLASS(CEditComponentsPropertiesGridManager, wxPropertyGridManager);

CEditComponentsPropertiesGridManager::CEditComponentsPropertiesGridManager(wxWindow* parent, wxWindowID,
                                                                           const wxPoint&, const wxSize&,
                                                                           long style, const wxString&)
    : wxPropertyGridManager(parent, 6334, wxDefaultPosition, wxDefaultSize,
                            style | wxPG_TOOLBAR | wxPG_DESCRIPTION, "wxPropertyGridManager") {
  SetExtraStyle(wxPG_EX_MODE_BUTTONS);
}
