// The form of the direction-animation dialog: the grid of emitter-direction
// keys (time, X, Y, Z), the key buttons, a note and Ok, Cancel and Apply.
// The direction-animation dialog derives from it and overrides every
// handler; here each handler lets its event go on.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

class wxButton;
class wxGrid;
class wxGridEvent;
class wxStaticText;

class EmtDirectionAnimDialog : public wxDialog {
 public:
  EmtDirectionAnimDialog(wxWindow* parent, wxWindowID id = wxID_ANY,
                         const wxString& title = "Direction Animation",
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(524, 313),
                         long style = wxDEFAULT_DIALOG_STYLE);

 protected:
  virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
  virtual void OnGridCellChange(wxGridEvent& event);
  virtual void OnMoveUp(wxCommandEvent& event) { event.Skip(); }
  virtual void OnMoveDown(wxCommandEvent& event) { event.Skip(); }
  virtual void OnDeleteKey(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCloneKey(wxCommandEvent& event) { event.Skip(); }
  virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
  virtual void OnApply(wxCommandEvent& event) { event.Skip(); }

  wxGrid* m_grid;
  wxButton* m_buttonMoveUp;
  wxButton* m_buttonMoveDown;
  wxButton* m_buttonDeleteKey;
  wxButton* m_buttonCloneKey;
  wxStaticText* m_staticTextNote;
  wxButton* m_buttonOk;
  wxButton* m_buttonCancel;
  wxButton* m_buttonApply;

  CFormConnections m_connections;
};
