// The dialog form of the single-comment editor: one multi-line text field
// with OK and Cancel. The comment list dialog uses it as it is.
#pragma once

#include <wx/dialog.h>

class wxButton;
class wxStdDialogButtonSizer;
class wxTextCtrl;

class wxEditComment : public wxDialog {
 public:
  wxEditComment(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Edit text",
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(600, 300),
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX);

 protected:
  wxStdDialogButtonSizer* m_sizerButtons;
  wxButton* m_buttonOk;
  wxButton* m_buttonCancel;
  wxTextCtrl* m_textCtrlComment;
};
