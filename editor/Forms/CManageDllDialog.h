// The dialog form of the plug-in manager: the libraries that can be chosen
// on the left, the chosen ones on the right, and ">>", "<<" and "Apply"
// between them. The plug-in manager window derives from it and fills the
// lists when the dialog is initialised.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

class wxButton;
class wxListBox;

class CManageDllDialog : public wxDialog {
 public:
  CManageDllDialog(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(613, 486),
                   long style = wxDEFAULT_DIALOG_STYLE);

 protected:
  virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
  virtual void OnMoveRightClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnMoveLeftClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnApplyClick(wxCommandEvent& event) { event.Skip(); }

  wxListBox* m_listBoxAvailable;
  wxButton* m_buttonMoveRight;
  wxButton* m_buttonMoveLeft;
  wxButton* m_buttonApply;
  wxListBox* m_listBoxActive;

  CFormConnections m_connections;
};
