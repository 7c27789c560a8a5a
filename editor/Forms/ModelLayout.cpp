// The model layout tool's frame form: its controls, their layout and
// connections.
#include "Forms/ModelLayout.h"

#include <wx/button.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/propgrid/propgrid.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Builds a frame of two columns: the input controls and action buttons on the left, the property
// grid on the right. The left column has proportion 0 and the right one 1, so a wider window gives
// its extra width to the grid. The controls are made and laid out first, and the event rows are
// added last. Those rows cover the double click on the prefix list and the four buttons; the file
// picker, the placer field and the grid have no row here, so their contents are there for the
// handlers to read.
ModelLayout::ModelLayout(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

  auto* sizerTop = new wxBoxSizer(wxHORIZONTAL);
  auto* sizerLeft = new wxBoxSizer(wxVERTICAL);

  auto* sizerModel = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextModel = new wxStaticText(this, wxID_ANY, "Layout Model", wxDefaultPosition, wxDefaultSize, 0);
  m_staticTextModel->Wrap(-1);
  FormAdd(sizerModel, m_staticTextModel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  // The text field beside the browse button on every platform, as the
  // default style gives it where the tool was first made.
  m_filePickerModel =
      new wxFilePickerCtrl(this, wxID_ANY, wxEmptyString, "Select a file", "*.bdae", wxDefaultPosition,
                           wxDefaultSize, wxFLP_USE_TEXTCTRL | wxFLP_OPEN | wxFLP_FILE_MUST_EXIST);
  FormAdd(sizerModel, m_filePickerModel, 0, wxALL, 5);
  FormAdd(sizerLeft, sizerModel, 0, wxEXPAND, 5);

  auto* sizerPlacers = new wxBoxSizer(wxVERTICAL);
  auto* sizerPrefix = new wxBoxSizer(wxVERTICAL);
  m_staticTextPlacerPrefix =
      new wxStaticText(this, wxID_ANY, "Placer Prefix", wxDefaultPosition, wxDefaultSize, 0);
  m_staticTextPlacerPrefix->Wrap(-1);
  FormAdd(sizerPrefix, m_staticTextPlacerPrefix, 0, wxALL, 5);
  m_listBoxPlacerPrefix = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  // Index 0 is "StaticObject" and index 1 "DockPoint". Nothing is selected at the start, so code
  // that asks for the selection must be ready for wxNOT_FOUND.
  m_listBoxPlacerPrefix->Append("StaticObject");
  m_listBoxPlacerPrefix->Append("DockPoint");
  FormAdd(sizerPrefix, m_listBoxPlacerPrefix, 1, wxALL | wxEXPAND, 5);
  // The list grows with the window only because each level passes the height on: the list in this
  // sizer, this sizer in the placers' sizer and that one in the left column all have proportion 1.
  // A 0 at one of these levels would stop it.
  FormAdd(sizerPlacers, sizerPrefix, 1, wxEXPAND, 5);

  auto* sizerPlacer = new wxBoxSizer(wxVERTICAL);
  auto* sizerPlacerRow = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextPlacer = new wxStaticText(this, wxID_ANY, "Placer", wxDefaultPosition, wxDefaultSize, 0);
  m_staticTextPlacer->Wrap(-1);
  FormAdd(sizerPlacerRow, m_staticTextPlacer, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_textCtrlPlacer = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerPlacerRow, m_textCtrlPlacer, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_buttonAddPlacer = new wxButton(this, wxID_ANY, "Add", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerPlacerRow, m_buttonAddPlacer, 0, wxALL, 5);
  // The 1 gives this row no extra height in practice, since the sizer around it is added with
  // proportion 0 and gets no more than it needs.
  FormAdd(sizerPlacer, sizerPlacerRow, 1, wxEXPAND, 5);
  FormAdd(sizerPlacers, sizerPlacer, 0, wxEXPAND, 5);
  FormAdd(sizerLeft, sizerPlacers, 1, wxEXPAND, 5);

  auto* sizerRun = new wxBoxSizer(wxHORIZONTAL);
  m_buttonAnalyze = new wxButton(this, wxID_ANY, "Analyze", wxDefaultPosition, wxDefaultSize, 0);
  // A horizontal sizer ignores wxALIGN_RIGHT, so "Analyze" stays at the left. The spacer after it
  // is what pushes "Layout" and "Apply" to the right edge.
  FormAdd(sizerRun, m_buttonAnalyze, 0, wxALL | wxALIGN_RIGHT, 5);
  FormAddSpacer(sizerRun, 0, 0, 1, wxEXPAND, 5);
  m_buttonLayout = new wxButton(this, wxID_ANY, "Layout", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerRun, m_buttonLayout, 0, wxALL, 5);
  m_buttonApply = new wxButton(this, wxID_ANY, "Apply", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerRun, m_buttonApply, 0, wxALL, 5);
  FormAdd(sizerLeft, sizerRun, 0, wxEXPAND, 5);
  FormAdd(sizerTop, sizerLeft, 0, wxEXPAND, 5);

  auto* sizerRight = new wxBoxSizer(wxVERTICAL);
  m_staticTextPlacers = new wxStaticText(this, wxID_ANY, "Placers", wxDefaultPosition, wxDefaultSize, 0);
  m_staticTextPlacers->Wrap(-1);
  FormAdd(sizerRight, m_staticTextPlacers, 0, wxALL, 5);
  // The grid starts without properties; its share of the width and height doesn't depend on how
  // many are added later.
  m_propertyGridPlacers = new wxPropertyGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerRight, m_propertyGridPlacers, 1, wxALL | wxEXPAND, 5);
  FormAdd(sizerTop, sizerRight, 1, wxEXPAND, 5);

  // Not fitted to the controls: the frame keeps the size given to the constructor, 600 by 300 by
  // default, and is centred.
  FormSetSizer(this, sizerTop, false, true);

  // Just the double click is connected; a single click changes the selection without calling a
  // handler of the form.
  m_connections.Connect(m_listBoxPlacerPrefix, wxEVT_COMMAND_LISTBOX_DOUBLECLICKED,
                        wxCommandEventHandler(ModelLayout::OnPlacerPrefixDClick), this);
  // The four buttons are made with wxID_ANY, so each row is tied to its button by the control it
  // is connected on. Their ids differ from run to run and can't be used to tell them apart.
  m_connections.Connect(m_buttonAddPlacer, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ModelLayout::OnAddPlacerClick), this);
  m_connections.Connect(m_buttonAnalyze, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ModelLayout::OnAnalyzeClick), this);
  m_connections.Connect(m_buttonLayout, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ModelLayout::OnLayoutClick), this);
  m_connections.Connect(m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ModelLayout::OnApplyClick), this);
}
