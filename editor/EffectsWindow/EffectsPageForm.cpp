// The effects page forms' building blocks.
#include "EffectsWindow/EffectsPageForm.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EffectsWindow/KeyGridCells.h"
#include "Forms/FormBase.h"

wxScrolledWindow* EffectsPageScrolledWindow(wxPanel* page) {
  auto* scrolled =
      new wxScrolledWindow(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
  scrolled->SetScrollRate(5, 5);
  return scrolled;
}

void EffectsPageFinish(wxPanel* page, wxScrolledWindow* scrolled, wxSizer* grid) {
  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  scrolled->SetSizer(grid);
  scrolled->Layout();
  grid->Fit(scrolled);
  FormAdd(sizerTop, scrolled, 1, wxEXPAND | wxALL, 5);
  FormSetSizer(page, sizerTop, false, false);
}

wxFlexGridSizer* EffectsPageGrid(int rows, int cols) {
  auto* grid = new wxFlexGridSizer(rows, cols, 0, 0);
  grid->SetFlexibleDirection(wxBOTH);
  grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
  return grid;
}

wxStaticText* EffectsPageLabel(wxWindow* parent, const wxString& label, long style) {
  auto* text = new wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, style);
  text->Wrap(-1);
  return text;
}

wxTextCtrl* EffectsPageText(wxWindow* parent, const wxString& text, long style, bool narrow, int id) {
  auto* field = new wxTextCtrl(parent, id, text, wxDefaultPosition, wxDefaultSize, style);
  if (narrow) field->SetMinSize(wxSize(60, -1));
  return field;
}

wxSlider* EffectsPageSlider(wxWindow* parent, int value, int min, int max, int width) {
  return new wxSlider(parent, wxID_ANY, value, min, max, wxDefaultPosition, wxSize(width, -1),
                      wxSL_HORIZONTAL);
}

void EffectsPageAxes(wxWindow* parent, wxSizer* group, wxStaticText*& labelX, wxTextCtrl*& x,
                     wxStaticText*& labelY, wxTextCtrl*& y, wxStaticText*& labelZ, wxTextCtrl*& z) {
  wxStaticText** labels[] = {&labelX, &labelY, &labelZ};
  wxTextCtrl** fields[] = {&x, &y, &z};
  const wxString names[] = {"X:", "Y:", "Z:"};
  for (int i = 0; i < 3; ++i) {
    *labels[i] = EffectsPageLabel(parent, names[i]);
    FormAdd(group, *labels[i], 0, wxALL, 5);
    *fields[i] = EffectsPageText(parent, wxEmptyString, wxTE_RIGHT);
    FormAdd(group, *fields[i], 0, wxALL, 5);
  }
}

void EffectsPageStartEnd(wxWindow* parent, wxSizer* outer, wxStaticText*& startLabel, wxSlider*& start,
                         wxStaticText*& endLabel, wxSlider*& end) {
  startLabel = EffectsPageLabel(parent, "Start");
  FormAdd(outer, startLabel, 0, wxALL, 5);
  start = EffectsPageSlider(parent, 50, 0, 100, 350);
  FormAdd(outer, start, 0, wxALL, 5);
  endLabel = EffectsPageLabel(parent, "End");
  FormAdd(outer, endLabel, 0, wxALL, 5);
  end = EffectsPageSlider(parent, 50, 0, 100, 350);
  FormAdd(outer, end, 0, wxALL, 5);
}

wxButton* EffectsDialogButton(wxWindow* parent, wxSizer* sizer, const wxString& label, int flags) {
  auto* button = new wxButton(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizer, button, 0, flags, 5);
  return button;
}

wxGrid* EffectsKeyGrid(wxWindow* parent, int rows, const std::vector<wxString>& labels,
                       const std::vector<int>& widths, int rowHeight, bool dragColumnSize, bool dragRowSize) {
  auto* grid = new wxGrid(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
  grid->SetTable(new CKeyGridTable(rows, static_cast<int>(labels.size())), true);
  grid->EnableEditing(true);
  grid->EnableGridLines(true);
  grid->EnableDragGridSize(false);
  grid->SetMargins(0, 0);
  for (size_t col = 0; col < widths.size(); ++col) grid->SetColSize(static_cast<int>(col), widths[col]);
  grid->EnableDragColMove(false);
  grid->EnableDragColSize(dragColumnSize);
  grid->SetColLabelSize(30);
  for (size_t col = 0; col < labels.size(); ++col) grid->SetColLabelValue(static_cast<int>(col), labels[col]);
  grid->SetColLabelAlignment(wxALIGN_CENTER, wxALIGN_CENTER);
  if (rowHeight > 0)
    for (int row = 0; row < rows; ++row) grid->SetRowSize(row, rowHeight);
  grid->EnableDragRowSize(dragRowSize);
  grid->SetRowLabelSize(80);
  grid->SetRowLabelAlignment(wxALIGN_CENTER, wxALIGN_CENTER);
  grid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_TOP);
  return grid;
}

void EffectsKeyButtons(wxWindow* parent, wxSizer* sizer, wxButton*& up, wxButton*& down, wxButton*& remove,
                       wxButton*& clone) {
  up = EffectsDialogButton(parent, sizer, "Move Up", wxALL);
  down = EffectsDialogButton(parent, sizer, "Move Down", wxALL);
  remove = EffectsDialogButton(parent, sizer, "Delete Key", wxALL);
  clone = EffectsDialogButton(parent, sizer, "Clone Key", wxALL);
}

void EffectsDialogButtons(wxWindow* parent, wxSizer* outer, wxButton*& ok, wxButton*& cancel,
                          wxButton*& apply) {
  auto* buttons = new wxGridSizer(1, 3, 0, 0);
  ok = EffectsDialogButton(parent, buttons, "Ok", wxALL | wxALIGN_RIGHT);
  cancel = EffectsDialogButton(parent, buttons, "Cancel", wxALL | wxALIGN_RIGHT);
  apply = EffectsDialogButton(parent, buttons, "Apply", wxALL | wxALIGN_RIGHT);
  FormAdd(outer, buttons, 1, wxALIGN_RIGHT, 5);
}
