// The panel of the main window's "Console" pane: one read-only rich text
// control that the log manager writes into.
#pragma once

#include <wx/panel.h>

class wxTextCtrl;

class CLogWindow : public wxPanel {
 public:
  // The style is accepted for the pane's sake and not used. The panel can be
  // built inside a hidden parent.
  CLogWindow(wxWindow* parent, wxWindowID id, long style = 0);

  wxTextCtrl* GetTextCtrl() const { return m_pTextCtrl; }

 private:
  wxTextCtrl* m_pTextCtrl;
};
