// The dialog form that asks for the name of a new component of the
// components editor, with OK and Cancel. The new-component dialog derives
// from it.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

class wxButton;
class wxStaticText;
class wxStdDialogButtonSizer;
class wxTextCtrl;

class CNewComponentDlg : public wxDialog {
 public:
  CNewComponentDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Create New Component",
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxDEFAULT_DIALOG_STYLE);

 protected:
  virtual void OnOkClick(wxCommandEvent& event) { event.Skip(); }

  wxStaticText* m_staticTextName;
  wxStdDialogButtonSizer* m_sizerButtons;
  wxButton* m_buttonOk;
  wxButton* m_buttonCancel;
  wxTextCtrl* m_textCtrlName;

  CFormConnections m_connections;
};
