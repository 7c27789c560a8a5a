// The "Shortcuts set up" window, in which the user assigns keys to the
// commands of the shortcut table, and its error dialog naming the command
// that already holds a combination.
#pragma once

#include "Forms/ShortcutForms.h"

class wxChoice;

class CShortcutAddError : public CShortcutSetErrorForm {
 public:
  explicit CShortcutAddError(wxWindow* parent);
  // Names the entry at this table index.
  void SetUsedBy(int index);
};

class CShortcutsWindow : public CShortcutsWindowForm {
 public:
  // The title given is not used: the window is "Shortcuts set up".
  CShortcutsWindow(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString);

  // The shortcut texts of the list written anew; row 0 selected.
  void RefreshShortcuts();

  CShortcutAddError* GetErrorDialog() { return m_pError; }
  wxChoice* GetContextChoice() { return m_pContextChoice; }
  wxChoice* GetKeyChoice() { return m_pKeyChoice; }
  wxListCtrl* GetList() { return m_listCtrlShortcuts; }

 protected:
  void OnShortcutSelected(wxListEvent& event) override;
  void OnAssignShortcutClick(wxCommandEvent& event) override;
  virtual void OnContextChanged(wxCommandEvent& event);
  virtual void OnKeyChanged(wxCommandEvent& event);

 private:
  void FillList();
  void FillShortcuts();
  void SetRowShortcut(int index, int row);

  CShortcutAddError* m_pError = nullptr;
  int m_selectedShortcut = 0;
  long m_selectedRow = 0;
  int m_context = 0;
  wxChoice* m_pContextChoice = nullptr;
  wxChoice* m_pKeyChoice = nullptr;
};
