// The new-property dialog form: its controls, layout and connections.
#include "Forms/CNewPropertyDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// Stacks a name row, a type row and the OK and Cancel row with equal shares of the height, then
// connects window activation and the OK click to virtual handlers that a derived class can
// override.
CNewPropertyDlg::CNewPropertyDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);

  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  FormAdd(sizerTop, FormNameRow(this, m_staticTextName, m_textCtrlName), 1, wxEXPAND, 5);
  auto* sizerType = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextType = FormStaticText(this, "Type:");
  FormAdd(sizerType, m_staticTextType, 1, wxALL | wxALIGN_CENTER, 5);
  m_choiceType = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  m_choiceType->SetSelection(0);
  // The label and the choice split the width 1 to 5, so 300 pixels become 50 and 250.
  FormAdd(sizerType, m_choiceType, 5, wxALL, 5);
  FormAdd(sizerTop, sizerType, 1, wxEXPAND, 5);
  m_sizerButtons = FormOkCancel(this, m_buttonOk, m_buttonCancel);
  FormAdd(sizerTop, m_sizerButtons, 1, wxEXPAND, 5);

  FormSetSizer(this, sizerTop, true, true);

  // This event comes both when the window becomes active and when it stops being so, and again
  // after each switch of windows. An override has to check GetActive() and must not add the same
  // entries twice.
  m_connections.ConnectOwn(this, wxEVT_ACTIVATE, wxActivateEventHandler(CNewPropertyDlg::OnActivate));
  m_connections.Connect(m_buttonOk, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CNewPropertyDlg::OnOkClick), this);
}
