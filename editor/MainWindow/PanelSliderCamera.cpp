#include "MainWindow/PanelSliderCamera.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

CCameraPropertiesDialog::CCameraPropertiesDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Camera Properties", wxDefaultPosition, wxSize(557, 674),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, GetTitle() + ": not built yet"), 0, wxALL, 6);
  SetSizer(sizer);
}
