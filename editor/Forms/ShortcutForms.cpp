// The shortcut set-up forms: their controls, their layout and connections.
#include "Forms/ShortcutForms.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// Builds two dialogs in the same order: controls, layout, then event rows where there are any. The
// set-up dialog stacks a context area, the shortcut list and a lower row with the modifier boxes
// and the assign button. Its context and key sizers are kept as members so that a derived window
// can add to them. This constructor fits the dialog before that happens, so later additions need
// another layout and fit.
CShortcutsWindowForm::CShortcutsWindowForm(wxWindow* parent, wxWindowID id, const wxString& title,
                                           const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);

  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  m_sizerContext = new wxBoxSizer(wxVERTICAL);
  FormAdd(sizerTop, m_sizerContext, 1, wxEXPAND, 5);

  auto* sizerList = new wxBoxSizer(wxVERTICAL);
  // Report mode shows rows under columns, and none is inserted here: they must be added before the
  // list can show anything. One row at a time can be selected.
  m_listCtrlShortcuts = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
  FormAdd(sizerList, m_listCtrlShortcuts, 100, wxALL | wxEXPAND | wxALIGN_CENTER_HORIZONTAL, 1);
  // The three parts share the height as 1 : 11 : 1 where their minimum sizes allow: of 650 pixels,
  // about 50, 550 and 50.
  FormAdd(sizerTop, sizerList, 11, wxEXPAND, 5);

  auto* sizerLower = new wxBoxSizer(wxHORIZONTAL);
  m_sizerKeys = new wxBoxSizer(wxHORIZONTAL);
  // Items stand from left to right in the order of the calls, so whatever is appended later comes
  // after the "Key" label.
  auto addToKeys = [&](wxWindow* window) { FormAdd(m_sizerKeys, window, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5); };
  m_checkBoxCtrl = new wxCheckBox(this, wxID_ANY, "Ctrl");
  addToKeys(m_checkBoxCtrl);
  m_checkBoxAlt = new wxCheckBox(this, wxID_ANY, "Alt");
  addToKeys(m_checkBoxAlt);
  m_checkBoxShift = new wxCheckBox(this, wxID_ANY, "Shift");
  addToKeys(m_checkBoxShift);
  m_staticTextKey = new wxStaticText(this, wxID_ANY, "Key");
  m_staticTextKey->Wrap(-1);
  addToKeys(m_staticTextKey);
  FormAdd(sizerLower, m_sizerKeys, 10, wxEXPAND, 5);

  auto* sizerButton = new wxBoxSizer(wxVERTICAL);
  m_buttonAssignShortcut = new wxButton(this, wxID_ANY, "Assign shortcut");
  FormAdd(sizerButton, m_buttonAssignShortcut, 1, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  FormAdd(sizerLower, sizerButton, 1, wxEXPAND, 5);
  FormAdd(sizerTop, sizerLower, 1, wxEXPAND, 5);

  FormSetSizer(this, sizerTop, true, true);

  // Selecting a row from code can send this event as well as a click.
  m_connections.Connect(m_listCtrlShortcuts, wxEVT_COMMAND_LIST_ITEM_SELECTED,
                        wxListEventHandler(CShortcutsWindowForm::OnShortcutSelected), this);
  m_connections.Connect(m_buttonAssignShortcut, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CShortcutsWindowForm::OnAssignShortcutClick), this);
}

// Defined here because the header only declares wxListEvent, and Skip needs the full type.
void CShortcutsWindowForm::OnShortcutSelected(wxListEvent& event) { event.Skip(); }

// Shows a fixed message above a line for the command's name. No control has a handler, so the form
// needs no connect table.
CShortcutSetErrorForm::CShortcutSetErrorForm(wxWindow* parent, wxWindowID id, const wxString& title,
                                             const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);

  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  auto* sizerText = new wxBoxSizer(wxVERTICAL);
  m_staticTextMessage = new wxStaticText(this, wxID_ANY, "Shortcut already used by:");
  m_staticTextMessage->Wrap(-1);
  FormAdd(sizerText, m_staticTextMessage, 0, wxALL | wxEXPAND, 5);
  m_staticTextCommand = new wxStaticText(this, wxID_ANY, wxEmptyString);
  m_staticTextCommand->Wrap(-1);
  // The colour sets the name apart from the message; wxEXPAND makes the coloured strip span the
  // dialog even while the text is empty.
  m_staticTextCommand->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVEBORDER));
  FormAdd(sizerText, m_staticTextCommand, 1, wxALL | wxEXPAND, 5);
  FormAdd(sizerTop, sizerText, 2, wxEXPAND, 5);

  FormSetSizer(this, sizerTop, false, true);
}
