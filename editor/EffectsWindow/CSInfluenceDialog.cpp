// The influence dialog's form: the three grids and the key buttons over the
// bottom row.
#include "EffectsWindow/CSInfluenceDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "EffectsWindow/EffectsPageForm.h"

// Lays out a dialog with one key grid each for position, rotation and scale, of which only the
// position grid is visible at first. A column of key buttons stands beside the grids, and the row
// below holds the transform choice, the "Edit all grids" box and the closing buttons. The
// constructor creates all controls first and connects their events at the end. A changed cell in
// any grid arrives at this one handler, which just lets the event go on.
void CSInfluenceDialog::OnGridCellChange(wxGridEvent& event) { event.Skip(); }

// The order of the FormAdd calls decides the places: the three grids and the key column fill the
// first row, and the bottom row follows.
CSInfluenceDialog::CSInfluenceDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  wxFlexGridSizer* main = EffectsPageGrid(3, 4);
  // Lets the columns take different widths, so the wide grids do not force their width on the
  // button column.
  main->SetFlexibleDirection(wxHORIZONTAL);
  // Makes one grid with the shared column titles and adds it to the main sizer even when it is
  // hidden. All three grids thus exist from the start, and showing another one needs no new
  // controls.
  auto grid = [&](bool shown) {
    wxGrid* made = EffectsKeyGrid(this, 6, {"Time (%)", "Local space weight (%)", "World space weight (%)"},
                                  {60, 140, 140}, -1, false, true);
    if (!shown) {
      // A hidden grid is disabled as well, so whoever shows it must also enable it.
      made->Enable(false);
      made->Hide();
    }
    FormAdd(main, made, 0, wxALL, 5);
    return made;
  };
  m_gridPosition = grid(true);
  m_gridRotation = grid(false);
  m_gridScale = grid(false);
  auto* keys = new wxBoxSizer(wxVERTICAL);
  // Serves the key column and the bottom row alike; the sizer passed in decides where the button
  // goes.
  auto button = [&](wxSizer* sizer, const wxString& label, const wxString& tip) {
    wxButton* made = EffectsDialogButton(this, sizer, label, wxALL);
    made->SetToolTip(tip);
    return made;
  };
  m_buttonMoveUp = button(keys, "Move Up", "Move selected key up");
  m_buttonMoveDown = button(keys, "Move Down", "Move selected key down");
  m_buttonClone = button(keys, "Clone", "Clone selected key(s)");
  m_buttonDelete = button(keys, "Delete", "Delete selected key(s)");
  FormAdd(main, keys, 1, wxEXPAND, 5);
  wxFlexGridSizer* bottom = EffectsPageGrid(1, 5);
  const wxString transforms[] = {"Position", "Rotation", "Scale"};
  m_choiceTransform = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, transforms, 0);
  // Index 0 is "Position" and must agree with the grid created visible above. Setting it from code
  // sends no choice event, so nothing would bring the two into line here.
  m_choiceTransform->SetSelection(0);
  FormAdd(bottom, m_choiceTransform, 0, wxALL, 5);
  m_checkBoxEditAll = new wxCheckBox(this, wxID_ANY, "Edit all grids", wxDefaultPosition, wxSize(90, -1), 0);
  // Starts checked, again without an event, so code that depends on the box has to read its state.
  m_checkBoxEditAll->SetValue(true);
  FormAdd(bottom, m_checkBoxEditAll, 0, wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 5);
  m_buttonApply = button(bottom, "Apply", "Apply changes and continue editing");
  // Enter triggers the default button, which is the one that keeps the dialog open.
  m_buttonApply->SetDefault();
  m_buttonOk = button(bottom, "Ok", "Apply changes and close this dialog");
  m_buttonCancel = button(bottom, "Cancel", "Discard all changes and close this dialog");
  FormAdd(main, bottom, 1, wxEXPAND, 5);
  FormAdd(sizerTop, main, 1, wxEXPAND, 5);
  FormSetSizer(this, sizerTop, false, true);

  // The close and init events are sent to the dialog itself, so no child control is named here.
  // The init event comes when the dialog is about to be shown, after the constructor has finished.
  m_connections.ConnectOwn(this, wxEVT_CLOSE_WINDOW, wxCloseEventHandler(CSInfluenceDialog::OnClose));
  m_connections.ConnectOwn(this, wxEVT_INIT_DIALOG,
                           wxInitDialogEventHandler(CSInfluenceDialog::OnInitDialog));
  // The hidden grids are connected too, so switching grids needs no reconnecting. The event
  // reports edits made by the user; values set with SetCellValue do not raise it.
  m_connections.Connect(m_gridPosition, wxEVT_GRID_CELL_CHANGED,
                        wxGridEventHandler(CSInfluenceDialog::OnGridCellChange), this);
  m_connections.Connect(m_gridRotation, wxEVT_GRID_CELL_CHANGED,
                        wxGridEventHandler(CSInfluenceDialog::OnGridCellChange), this);
  m_connections.Connect(m_gridScale, wxEVT_GRID_CELL_CHANGED,
                        wxGridEventHandler(CSInfluenceDialog::OnGridCellChange), this);
  m_connections.Connect(m_buttonMoveUp, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CSInfluenceDialog::OnMoveUp), this);
  m_connections.Connect(m_buttonMoveDown, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CSInfluenceDialog::OnMoveDown), this);
  m_connections.Connect(m_buttonClone, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CSInfluenceDialog::OnClone), this);
  m_connections.Connect(m_buttonDelete, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CSInfluenceDialog::OnDelete), this);
  // This event comes only from a choice made by the user.
  m_connections.Connect(m_choiceTransform, wxEVT_COMMAND_CHOICE_SELECTED,
                        wxCommandEventHandler(CSInfluenceDialog::OnTransformChoice), this);
  m_connections.Connect(m_checkBoxEditAll, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(CSInfluenceDialog::OnEditAllGrids), this);
  m_connections.Connect(m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CSInfluenceDialog::OnApply), this);
  m_connections.Connect(m_buttonOk, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CSInfluenceDialog::OnOk), this);
  m_connections.Connect(m_buttonCancel, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CSInfluenceDialog::OnCancel), this);
}
