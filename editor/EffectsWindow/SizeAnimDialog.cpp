// The size-animation dialog's form: grid and key column, dialog buttons.
#include "EffectsWindow/SizeAnimDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "EffectsWindow/EffectsPageForm.h"

// Builds a dialog with a key grid, a column of key buttons and an anchor choice, and a row of
// dialog buttons, then connects their events to virtual handlers. The handlers of this form only
// skip their events; SizeAnimDialogImpl overrides them and works on the controls made here. The
// grid's handler has its body here because the header only forward declares wxGridEvent.
void SizeAnimDialog::OnGridCellChange(wxGridEvent& event) { event.Skip(); }

SizeAnimDialog::SizeAnimDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  // The smallest size equals the default opening size, so the dialog can grow but not shrink below
  // it. wxDefaultSize sets no upper limit.
  SetSizeHints(wxSize(439, 289), wxDefaultSize);
  wxFlexGridSizer* outer = EffectsPageGrid(3, 2);
  // The column order is a contract: SizeAnimDialogImpl addresses time as column 0, width as 1 and
  // height as 2.
  m_grid = EffectsKeyGrid(this, 10, {"Time(%)", "Width", "Height"}, {}, 17, true, false);
  FormAdd(outer, m_grid, 0, wxALL, 5);
  // Zero rows with one column lets the sizer add a row for each item, so another control needs no
  // change of count.
  auto* keys = new wxGridSizer(0, 1, 0, 0);
  EffectsKeyButtons(this, keys, m_buttonMoveUp, m_buttonMoveDown, m_buttonDeleteKey, m_buttonCloneKey);
  // The positions matter, not the words: SizeAnimDialogImpl takes index 1 as bottom middle and any
  // other as not. The count passed to wxChoice must match this array.
  const wxString anchors[] = {"center", "botmid"};
  m_choiceAnchor = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, anchors, 0);
  m_choiceAnchor->SetSelection(0);
  FormAdd(keys, m_choiceAnchor, 0, wxALL, 5);
  FormAdd(outer, keys, 1, wxALIGN_RIGHT, 5);
  EffectsDialogButtons(this, outer, m_buttonOk, m_buttonCancel, m_buttonApply);
  FormSetSizer(this, outer, false, true);

  // The event belongs to the dialog itself and comes when it is about to be shown. By then the
  // derived constructor has finished, so the override runs.
  m_connections.ConnectOwn(this, wxEVT_INIT_DIALOG, wxInitDialogEventHandler(SizeAnimDialog::OnInitDialog));
  m_connections.Connect(m_grid, wxEVT_GRID_CELL_CHANGED, wxGridEventHandler(SizeAnimDialog::OnGridCellChange),
                        this);
  m_connections.Connect(m_buttonMoveUp, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(SizeAnimDialog::OnMoveUp), this);
  m_connections.Connect(m_buttonMoveDown, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(SizeAnimDialog::OnMoveDown), this);
  m_connections.Connect(m_buttonDeleteKey, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(SizeAnimDialog::OnDeleteKey), this);
  m_connections.Connect(m_buttonCloneKey, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(SizeAnimDialog::OnCloneKey), this);
  m_connections.Connect(m_choiceAnchor, wxEVT_COMMAND_CHOICE_SELECTED,
                        wxCommandEventHandler(SizeAnimDialog::OnAnchorChoice), this);
  m_connections.Connect(m_buttonOk, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(SizeAnimDialog::OnOk),
                        this);
  m_connections.Connect(m_buttonCancel, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(SizeAnimDialog::OnCancel), this);
  m_connections.Connect(m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(SizeAnimDialog::OnApply), this);
}
