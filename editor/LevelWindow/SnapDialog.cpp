#include "LevelWindow/SnapDialog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

CSnapDialog::CSnapDialog(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxSize(289, 341),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP | wxCLIP_CHILDREN) {
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, title + ": not built yet"), 0, wxALL, 6);
  SetSizer(sizer);
}
