// The new-component dialog form: its controls, layout and connections.
#include "Forms/CNewComponentDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>

// Stacks a name row above OK and Cancel and sends the OK click to a virtual handler.
CNewComponentDlg::CNewComponentDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);

  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  FormAdd(sizerTop, FormNameRow(this, m_staticTextName, m_textCtrlName), 1, wxEXPAND, 5);
  m_sizerButtons = FormOkCancel(this, m_buttonOk, m_buttonCancel);
  FormAdd(sizerTop, m_sizerButtons, 1, wxEXPAND | wxALIGN_CENTER, 5);

  FormSetSizer(this, sizerTop, true, true);

  // The handler runs before the dialog's own handling of the click. The version in this class
  // skips the event and so passes it on, while an override that does not skip holds it back.
  m_connections.Connect(m_buttonOk, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CNewComponentDlg::OnOkClick), this);
}
