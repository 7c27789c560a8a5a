// The dialog forms of the keyboard shortcut set-up: the set-up dialog with
// the list of one context's shortcuts, the modifier boxes, the key label and
// "Assign shortcut", and the small error dialog that names the command
// holding a combination. The shortcuts window and its error dialog derive
// from them.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxStaticText;

class CShortcutsWindowForm : public wxDialog {
 public:
  CShortcutsWindowForm(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Shortcuts set up",
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxDEFAULT_DIALOG_STYLE);

 protected:
  virtual void OnShortcutSelected(wxListEvent& event);
  virtual void OnAssignShortcutClick(wxCommandEvent& event) { event.Skip(); }

  // Empty here; the derived window adds its context choice, above the list.
  wxBoxSizer* m_sizerContext;
  wxListCtrl* m_listCtrlShortcuts;
  // The modifier boxes and "Key"; the derived window appends its key choice.
  wxBoxSizer* m_sizerKeys;
  wxCheckBox* m_checkBoxCtrl;
  wxCheckBox* m_checkBoxAlt;
  wxCheckBox* m_checkBoxShift;
  wxStaticText* m_staticTextKey;
  wxButton* m_buttonAssignShortcut;

  CFormConnections m_connections;
};

class CShortcutSetErrorForm : public wxDialog {
 public:
  CShortcutSetErrorForm(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Error",
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(471, 106),
                        long style = wxDEFAULT_DIALOG_STYLE);

 protected:
  wxStaticText* m_staticTextMessage;
  // The name of the command that holds the combination.
  wxStaticText* m_staticTextCommand;
};
