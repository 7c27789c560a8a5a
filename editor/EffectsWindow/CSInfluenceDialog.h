// The form of the coordinate-system influence dialog: a grid of local and
// world weights over time for each of position, rotation and scale (only
// the chosen one shown), the key buttons, the transform choice, editing of
// all grids at once, and Apply, Ok and Cancel. The influence dialog derives
// from it and overrides every handler; here each handler lets its event go
// on.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxGrid;
class wxGridEvent;

class CSInfluenceDialog : public wxDialog {
 public:
  CSInfluenceDialog(wxWindow* parent, wxWindowID id = wxID_ANY,
                    const wxString& title = "Local/World Coordinate System Influence",
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(564, 235),
                    long style = wxDEFAULT_DIALOG_STYLE);

 protected:
  virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
  virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
  virtual void OnGridCellChange(wxGridEvent& event);
  virtual void OnMoveUp(wxCommandEvent& event) { event.Skip(); }
  virtual void OnMoveDown(wxCommandEvent& event) { event.Skip(); }
  virtual void OnClone(wxCommandEvent& event) { event.Skip(); }
  virtual void OnDelete(wxCommandEvent& event) { event.Skip(); }
  virtual void OnTransformChoice(wxCommandEvent& event) { event.Skip(); }
  virtual void OnEditAllGrids(wxCommandEvent& event) { event.Skip(); }
  virtual void OnApply(wxCommandEvent& event) { event.Skip(); }
  virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

  wxGrid* m_gridPosition;
  wxGrid* m_gridRotation;
  wxGrid* m_gridScale;
  wxButton* m_buttonMoveUp;
  wxButton* m_buttonMoveDown;
  wxButton* m_buttonClone;
  wxButton* m_buttonDelete;
  wxChoice* m_choiceTransform;
  wxCheckBox* m_checkBoxEditAll;
  wxButton* m_buttonApply;
  wxButton* m_buttonOk;
  wxButton* m_buttonCancel;

  CFormConnections m_connections;
};
