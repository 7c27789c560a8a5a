// The shortcut set-up window: the list of one context's shortcuts, the
// combination of the selected one and its assignment.
#include "ShortcutsWindow.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gdicmn.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ShortcutManager.h"

// Shows the shortcut table one context at a time and writes the user's choice back to it. FillList
// builds the rows and stores each entry's table index in its row, and FillShortcuts then writes
// the key column. Selecting a row loads its entry into the check boxes and the key choice;
// assigning reads them back, looks for another holder and either stores the keys or shows the
// error dialog.
CShortcutAddError::CShortcutAddError(wxWindow* parent) : CShortcutSetErrorForm(parent) {}

void CShortcutAddError::SetUsedBy(int index) {
  const SShortcut* entry = GetShortcut(index);
  m_staticTextCommand->SetLabel(entry != nullptr ? wxString(entry->name) : wxString());
}

CShortcutsWindow::CShortcutsWindow(wxWindow* parent, wxWindowID id, const wxString&)
    : CShortcutsWindowForm(parent, id, "Shortcuts set up", wxDefaultPosition, wxDefaultSize,
                           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
  wxArrayString contexts;
  for (int i = 0; i < GetShortcutContextCount(); ++i) contexts.Add(GetShortcutContextName(i));
  m_pContextChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, contexts);
  // Agrees with the initial m_context of 0, which FillList below uses.
  m_pContextChoice->SetSelection(0);
  FormAdd(m_sizerContext, m_pContextChoice, 0, wxALL, 5);

  wxArrayString keys;
  // Added in key list order, so a selection in this control is a position for GetShortcutKeyCode.
  for (int i = 0; i < kShortcutKeyCount; ++i) keys.Add(GetShortcutKeyName(i));
  m_pKeyChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, keys);
  FormAdd(m_sizerKeys, m_pKeyChoice, 0, wxALL, 5);

  m_connections.Connect(m_pContextChoice, wxEVT_COMMAND_CHOICE_SELECTED,
                        wxCommandEventHandler(CShortcutsWindow::OnContextChanged), this);
  m_connections.Connect(m_pKeyChoice, wxEVT_COMMAND_CHOICE_SELECTED,
                        wxCommandEventHandler(CShortcutsWindow::OnKeyChanged), this);

  m_pError = new CShortcutAddError(this);
  FillList();
  Layout();
  Fit();
  // The lower row's proportions ask for a width beyond small screens: keep
  // the window on the screen.
  const wxRect screen = wxGetClientDisplayRect();
  SetSize(std::min(GetSize().GetWidth(), screen.GetWidth()), std::min(GetSize().GetHeight(), screen.GetHeight()));
  Centre();
}

void CShortcutsWindow::RefreshShortcuts() { FillShortcuts(); }

void CShortcutsWindow::FillList() {
  m_listCtrlShortcuts->ClearAll();
  m_listCtrlShortcuts->AppendColumn("Description", wxLIST_FORMAT_LEFT, 300);
  m_listCtrlShortcuts->AppendColumn("Shortcut", wxLIST_FORMAT_LEFT, 150);
  long row = 0;
  for (int i = 0; i < GetShortcutCount(); ++i) {
    const SShortcut* entry = GetShortcut(i);
    if (entry->context != m_context) continue;
    m_listCtrlShortcuts->InsertItem(row, entry->name);
    // Rows count only the entries of the shown context, so a row number is not a table index.
    // OnShortcutSelected reads the index from here.
    m_listCtrlShortcuts->SetItemData(row, i);
    ++row;
  }
}

// Counts rows with the same filter and order as FillList; if the two differed, keys would appear
// beside the wrong descriptions.
void CShortcutsWindow::FillShortcuts() {
  int row = 0;
  for (int i = 0; i < GetShortcutCount(); ++i) {
    if (GetShortcut(i)->context != m_context) continue;
    SetRowShortcut(i, row++);
  }
  if (row > 0) m_listCtrlShortcuts->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void CShortcutsWindow::SetRowShortcut(int index, int row) {
  const SShortcut* entry = GetShortcut(index);
  if (entry == nullptr || row < 0 || row >= m_listCtrlShortcuts->GetItemCount()) return;
  wxString text;
  // Modifiers of an entry without a key are left out, so the row reads just "NO SHORTCUT".
  if (entry->key != -2) {
    if (entry->ctrl) text += "Ctrl+";
    if (entry->alt) text += "Alt+";
    if (entry->shift) text += "Shift+";
  }
  // A code outside the list gives position 125, whose name is "BAD KEY".
  text += GetShortcutKeyName(GetShortcutKeyIndex(entry->key));
  m_listCtrlShortcuts->SetItem(row, 1, text);
}

void CShortcutsWindow::OnShortcutSelected(wxListEvent& event) {
  m_selectedRow = event.GetIndex();
  m_selectedShortcut = static_cast<int>(m_listCtrlShortcuts->GetItemData(m_selectedRow));
  const SShortcut* entry = GetShortcut(m_selectedShortcut);
  if (entry == nullptr) return;
  m_checkBoxCtrl->SetValue(entry->ctrl);
  m_checkBoxAlt->SetValue(entry->alt);
  m_checkBoxShift->SetValue(entry->shift);
  // A key outside the list selects nothing.
  const int key = GetShortcutKeyIndex(entry->key);
  m_pKeyChoice->SetSelection(key < kShortcutKeyCount ? key : wxNOT_FOUND);
}

void CShortcutsWindow::OnAssignShortcutClick(wxCommandEvent&) {
  const int keyIndex = m_pKeyChoice->GetSelection();
  // With nothing selected the control answers wxNOT_FOUND, -1, and the click does nothing.
  if (keyIndex < 0 || keyIndex >= kShortcutKeyCount) return;
  const bool ctrl = m_checkBoxCtrl->GetValue();
  const bool alt = m_checkBoxAlt->GetValue();
  const bool shift = m_checkBoxShift->GetValue();
  const int key = GetShortcutKeyCode(keyIndex);
  // Having no shortcut never collides: other entries without one would
  // otherwise refuse every removal.
  const int holder = key == -2 ? -1 : FindShortcutByKeys(ctrl, alt, shift, key);
  if (holder < 0) {
    // The table is written first, since SetRowShortcut builds the row's text from the entry.
    SetShortcutKeys(m_selectedShortcut, ctrl, alt, shift, key);
    SetRowShortcut(m_selectedShortcut, static_cast<int>(m_selectedRow));
    return;
  }
  m_pError->SetUsedBy(holder);
  // Show does not block as a modal call would: the handler returns while the dialog stays open.
  m_pError->Show();
  m_pError->SetFocus();
}

void CShortcutsWindow::OnContextChanged(wxCommandEvent& event) {
  // The choice was filled in context order, so its selection is the context number itself.
  m_context = event.GetSelection();
  // The rows must exist before FillShortcuts, because SetRowShortcut ignores a row the list does
  // not have.
  FillList();
  FillShortcuts();
}

void CShortcutsWindow::OnKeyChanged(wxCommandEvent&) {}
