// The direction-animation dialog's form: grid and key buttons, the note,
// dialog buttons.
#include "EffectsWindow/EmtDirectionAnimDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "EffectsWindow/EffectsPageForm.h"

// Lays out the key grid, its row buttons, the note and the dialog buttons, then routes their
// events to virtual handlers that a derived dialog replaces. The constructor creates the controls
// first and connects them afterwards, since each connection takes a control that must already
// exist. The grid handler's body stands here and not in the header because Skip needs the full
// wxGridEvent type, which the header only declares.
void EmtDirectionAnimDialog::OnGridCellChange(wxGridEvent& event) { event.Skip(); }

EmtDirectionAnimDialog::EmtDirectionAnimDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                               const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  // The dialog cannot be made smaller than 439 by 289; wxDefaultSize sets no upper limit.
  SetSizeHints(wxSize(439, 289), wxDefaultSize);
  wxFlexGridSizer* outer = EffectsPageGrid(3, 2);
  // The order of the headings fixes the column numbers: time is column 0, and X, Y and Z are
  // columns 1 to 3.
  m_grid = EffectsKeyGrid(this, 10, {"Time(%)", "X", "Y", "Z"}, {}, 17, true, false);
  FormAdd(outer, m_grid, 0, wxALL, 5);
  auto* keys = new wxGridSizer(4, 1, 0, 0);
  EffectsKeyButtons(this, keys, m_buttonMoveUp, m_buttonMoveDown, m_buttonDeleteKey, m_buttonCloneKey);
  FormAdd(outer, keys, 1, wxALIGN_RIGHT, 5);
  m_staticTextNote =
      EffectsPageLabel(this, "NOTE: Directional animation is incompatible with Gravity when reversing.");
  FormAdd(outer, m_staticTextNote, 0, wxALL | wxALIGN_RIGHT, 5);
  // A grid sizer fills its cells in the order items are added, so the spacer takes the cell after
  // the note and the buttons start one cell later.
  FormAddSpacer(outer, 0, 0, 1, wxEXPAND, 5);
  EffectsDialogButtons(this, outer, m_buttonOk, m_buttonCancel, m_buttonApply);
  FormSetSizer(this, outer, false, true);

  // The dialog itself receives this event, when it is shown and so after a derived constructor has
  // finished; an override can rely on its own members.
  m_connections.ConnectOwn(this, wxEVT_INIT_DIALOG,
                           wxInitDialogEventHandler(EmtDirectionAnimDialog::OnInitDialog));
  // This event comes after the new text is in the grid, so a handler can read the cell and correct
  // it.
  m_connections.Connect(m_grid, wxEVT_GRID_CELL_CHANGED,
                        wxGridEventHandler(EmtDirectionAnimDialog::OnGridCellChange), this);
  m_connections.Connect(m_buttonMoveUp, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(EmtDirectionAnimDialog::OnMoveUp), this);
  m_connections.Connect(m_buttonMoveDown, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(EmtDirectionAnimDialog::OnMoveDown), this);
  m_connections.Connect(m_buttonDeleteKey, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(EmtDirectionAnimDialog::OnDeleteKey), this);
  m_connections.Connect(m_buttonCloneKey, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(EmtDirectionAnimDialog::OnCloneKey), this);
  m_connections.Connect(m_buttonOk, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(EmtDirectionAnimDialog::OnOk), this);
  m_connections.Connect(m_buttonCancel, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(EmtDirectionAnimDialog::OnCancel), this);
  m_connections.Connect(m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(EmtDirectionAnimDialog::OnApply), this);
}
