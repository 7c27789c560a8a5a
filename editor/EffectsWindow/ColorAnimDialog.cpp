// The colour-animation dialog's form: colour row, grid and key buttons,
// dialog buttons.
#include "EffectsWindow/ColorAnimDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "EffectsWindow/EffectsPageForm.h"

void ColorAnimDialog::OnColourChanged(wxColourPickerEvent& event) { event.Skip(); }
void ColorAnimDialog::OnGridCellChange(wxGridEvent& event) { event.Skip(); }
void ColorAnimDialog::OnGridSelectCell(wxGridEvent& event) { event.Skip(); }

ColorAnimDialog::ColorAnimDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetSizeHints(wxSize(608, 330), wxDefaultSize);
  wxFlexGridSizer* outer = EffectsPageGrid(3, 2);
  auto* colour = new wxGridSizer(1, 4, 0, 0);
  m_staticTextColor = EffectsPageLabel(this, "Color");
  FormAdd(colour, m_staticTextColor, 0, wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 5);
  m_colourPicker = new wxColourPickerCtrl(this, wxID_ANY, wxColour(0, 0, 0, 255), wxDefaultPosition,
                                          wxDefaultSize, wxCLRP_DEFAULT_STYLE);
  FormAdd(colour, m_colourPicker, 0, wxALL, 5);
  FormAdd(outer, colour, 1, wxALIGN_CENTER_HORIZONTAL, 5);
  FormAddSpacer(outer, 0, 0, 1, wxEXPAND, 5);
  m_grid = EffectsKeyGrid(this, 10, {"Time(%)", "A", "R", "G", "B"}, {80, 80, 80, 80, 80}, 17, true, false);
  FormAdd(outer, m_grid, 0, wxALL, 5);
  auto* keys = new wxGridSizer(4, 1, 0, 0);
  EffectsKeyButtons(this, keys, m_buttonMoveUp, m_buttonMoveDown, m_buttonDeleteKey, m_buttonCloneKey);
  FormAdd(outer, keys, 1, 0, 5);
  EffectsDialogButtons(this, outer, m_buttonOk, m_buttonCancel, m_buttonApply);
  FormSetSizer(this, outer, false, true);

  m_connections.ConnectOwn(this, wxEVT_INIT_DIALOG, wxInitDialogEventHandler(ColorAnimDialog::OnInitDialog));
  m_connections.Connect(m_colourPicker, wxEVT_COMMAND_COLOURPICKER_CHANGED,
                        wxColourPickerEventHandler(ColorAnimDialog::OnColourChanged), this);
  m_connections.Connect(m_grid, wxEVT_GRID_CELL_CHANGED,
                        wxGridEventHandler(ColorAnimDialog::OnGridCellChange), this);
  m_connections.Connect(m_grid, wxEVT_GRID_SELECT_CELL, wxGridEventHandler(ColorAnimDialog::OnGridSelectCell),
                        this);
  m_connections.Connect(m_buttonMoveUp, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ColorAnimDialog::OnMoveUp), this);
  m_connections.Connect(m_buttonMoveDown, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ColorAnimDialog::OnMoveDown), this);
  m_connections.Connect(m_buttonDeleteKey, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ColorAnimDialog::OnDeleteKey), this);
  m_connections.Connect(m_buttonCloneKey, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ColorAnimDialog::OnCloneKey), this);
  m_connections.Connect(m_buttonOk, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ColorAnimDialog::OnOk), this);
  m_connections.Connect(m_buttonCancel, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ColorAnimDialog::OnCancel), this);
  m_connections.Connect(m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ColorAnimDialog::OnApply), this);
}
