// The form of the size-animation dialog: the grid of size keys (time, width
// and height), the key buttons with the anchor choice, and Ok, Cancel and
// Apply. Each handler lets its event go on.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

class wxButton;
class wxChoice;
class wxGrid;
class wxGridEvent;

class SizeAnimDialog : public wxDialog {
 public:
  SizeAnimDialog(wxWindow* parent, wxWindowID id = 1016, const wxString& title = "Size Animation",
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(439, 289),
                 long style = wxDEFAULT_DIALOG_STYLE);

 protected:
  virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
  virtual void OnGridCellChange(wxGridEvent& event);
  virtual void OnMoveUp(wxCommandEvent& event) { event.Skip(); }
  virtual void OnMoveDown(wxCommandEvent& event) { event.Skip(); }
  virtual void OnDeleteKey(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCloneKey(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAnchorChoice(wxCommandEvent& event) { event.Skip(); }
  virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
  virtual void OnApply(wxCommandEvent& event) { event.Skip(); }

  wxGrid* m_grid;
  wxButton* m_buttonMoveUp;
  wxButton* m_buttonMoveDown;
  wxButton* m_buttonDeleteKey;
  wxButton* m_buttonCloneKey;
  wxChoice* m_choiceAnchor;
  wxButton* m_buttonOk;
  wxButton* m_buttonCancel;
  wxButton* m_buttonApply;

  CFormConnections m_connections;
};
