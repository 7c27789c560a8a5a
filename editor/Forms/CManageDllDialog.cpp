// The plug-in manager's dialog form: its two lists, the button column
// between them and their connections.
#include "Forms/CManageDllDialog.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

// Lays out two lists with a column of buttons between them and routes the dialog's initialisation
// and the three button clicks to virtual handlers. No entries are added and none are moved here:
// the handlers only skip their events, so that work belongs to overrides in a derived class.
CManageDllDialog::CManageDllDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);

  auto* sizerTop = new wxBoxSizer(wxHORIZONTAL);
  m_listBoxAvailable = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  FormAdd(sizerTop, m_listBoxAvailable, 1, wxALL | wxEXPAND, 5);

  auto* sizerButtons = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, wxEmptyString), wxVERTICAL);
  m_buttonMoveRight = new wxButton(this, wxID_ANY, ">>", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerButtons, m_buttonMoveRight, 0, wxALL, 5);
  m_buttonMoveLeft = new wxButton(this, wxID_ANY, "<<", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerButtons, m_buttonMoveLeft, 0, wxALL, 5);
  // The button has a generated id instead of wxID_APPLY, so wxDialog's standard handling of that
  // id does not see its clicks.
  m_buttonApply = new wxButton(this, wxID_ANY, "Apply", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerButtons, m_buttonApply, 0, wxALL, 5);
  FormAdd(sizerTop, sizerButtons, 0, wxEXPAND | wxSHAPED | wxALIGN_CENTER, 5);

  m_listBoxActive = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  // Both lists have proportion 1 and the button column 0, so the lists stay equally wide and share
  // the width that is added.
  FormAdd(sizerTop, m_listBoxActive, 1, wxALL | wxEXPAND, 5);

  FormSetSizer(this, sizerTop, false, true);

  // This event is sent when the dialog is shown, after the derived constructors have finished, so
  // an override can use their members. Skipping it lets the default handler transfer data to the
  // controls.
  m_connections.ConnectOwn(this, wxEVT_INIT_DIALOG, wxInitDialogEventHandler(CManageDllDialog::OnInitDialog));
  m_connections.Connect(m_buttonMoveRight, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CManageDllDialog::OnMoveRightClick), this);
  m_connections.Connect(m_buttonMoveLeft, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CManageDllDialog::OnMoveLeftClick), this);
  m_connections.Connect(m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CManageDllDialog::OnApplyClick), this);
}
