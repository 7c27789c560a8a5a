// The scene layout tool's frame form: its controls, their layout and
// connections.
#include "Forms/SceneLayout.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Stacks a tag field, a template combo box and an "Apply" button under their labels in one
// vertical sizer, keeps the size given to the constructor and centres the frame. The button's
// click is the one event connected; the tag and template are there to be read when it comes.
SceneLayout::SceneLayout(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  m_staticTextNodeTag = new wxStaticText(this, wxID_ANY, "Input Node Tag", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerTop, m_staticTextNodeTag, 0, wxALL, 5);
  m_textCtrlNodeTag = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerTop, m_textCtrlNodeTag, 0, wxALL, 5);
  m_staticTextTemplate =
      new wxStaticText(this, wxID_ANY, "Select Object Template", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerTop, m_staticTextTemplate, 0, wxALL, 5);
  // The list starts empty, and without wxCB_READONLY the user can type a text that is not in it,
  // so the value need not match an entry.
  m_comboBoxTemplate = new wxComboBox(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  FormAdd(sizerTop, m_comboBoxTemplate, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_buttonApply = new wxButton(this, wxID_ANY, "Apply", wxDefaultPosition, wxDefaultSize, 0);
  // Right alignment works here because it runs across the vertical sizer.
  FormAdd(sizerTop, m_buttonApply, 0, wxALL | wxALIGN_RIGHT, 5);

  FormSetSizer(this, sizerTop, false, true);

  m_connections.Connect(m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(SceneLayout::OnApplyClick), this);
}
