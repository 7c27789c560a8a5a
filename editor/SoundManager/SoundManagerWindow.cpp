// The sound browser form and the main window's sound browser.
#include "SoundManager/SoundManagerWindow.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

CSoundsWindowForm::CSoundsWindowForm(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_textCtrl = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY);
  sizer->Add(m_textCtrl, 1, wxEXPAND | wxALL, 5);
  SetSizer(sizer);
  Layout();
}

CSoundManagerWindow::CSoundManagerWindow(wxWindow* parent)
    : CSoundsWindowForm(parent, wxID_ANY, "Sounds", wxDefaultPosition, wxSize(1019, 445),
                        wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER) {
  m_textCtrl->SetValue(kText);
}
