// The "Console" pane's panel.
#include "LogManager/LogWindow.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

CLogWindow::CLogWindow(wxWindow* parent, wxWindowID id, long)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(-1, 60), wxNO_BORDER | wxTAB_TRAVERSAL, "panel") {
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  m_pTextCtrl = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxTE_READONLY | wxTE_MULTILINE | wxTE_RICH, wxDefaultValidator, "text");
  m_pTextCtrl->SetBackgroundColour(wxColour(210, 210, 210));
  // Expanded over the whole pane; a centring flag beside wxEXPAND would only
  // raise the toolkit's sizer-flag assertion.
  sizer->Add(m_pTextCtrl, 1, wxEXPAND, 0);
  SetSizer(sizer);
}
