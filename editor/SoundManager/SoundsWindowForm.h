// The dialog form of the sound browser: a text field over the whole dialog.
// The browser's lists and players are not built yet; the form is a plain
// dialog with its text field.
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

class CSoundsWindowForm : public wxDialog {
 public:
  CSoundsWindowForm(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                    const wxSize& size, long style);

  wxTextCtrl* GetTextField() const { return m_textCtrl; }

 protected:
  wxTextCtrl* m_textCtrl;
};
