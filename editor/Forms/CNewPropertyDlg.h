// The dialog form that asks for a new property of the components editor: a
// name, a type chosen from a list, OK and Cancel. The new-property dialog
// derives from it and fills the type list.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

class wxButton;
class wxChoice;
class wxStaticText;
class wxStdDialogButtonSizer;
class wxTextCtrl;

class CNewPropertyDlg : public wxDialog {
 public:
  CNewPropertyDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Create New Property",
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxDEFAULT_DIALOG_STYLE);

 protected:
  virtual void OnActivate(wxActivateEvent& event) { event.Skip(); }
  virtual void OnOkClick(wxCommandEvent& event) { event.Skip(); }

  wxStaticText* m_staticTextName;
  wxTextCtrl* m_textCtrlName;
  wxStaticText* m_staticTextType;
  wxChoice* m_choiceType;
  wxStdDialogButtonSizer* m_sizerButtons;
  wxButton* m_buttonOk;
  wxButton* m_buttonCancel;

  CFormConnections m_connections;
};
