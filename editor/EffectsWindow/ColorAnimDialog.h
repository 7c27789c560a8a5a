// The form of the colour-animation dialog: a colour picker, the grid of
// colour keys (time, then alpha, red, green and blue), the key buttons and
// Ok, Cancel and Apply. The colour-animation dialog derives from it and
// overrides every handler; here each handler lets its event go on.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

class wxButton;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxGrid;
class wxGridEvent;
class wxStaticText;

class ColorAnimDialog : public wxDialog {
 public:
  ColorAnimDialog(wxWindow* parent, wxWindowID id = 1015, const wxString& title = "Color Animation",
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(608, 330),
                  long style = wxDEFAULT_DIALOG_STYLE);

 protected:
  virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
  virtual void OnColourChanged(wxColourPickerEvent& event);
  virtual void OnGridCellChange(wxGridEvent& event);
  virtual void OnGridSelectCell(wxGridEvent& event);
  virtual void OnMoveUp(wxCommandEvent& event) { event.Skip(); }
  virtual void OnMoveDown(wxCommandEvent& event) { event.Skip(); }
  virtual void OnDeleteKey(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCloneKey(wxCommandEvent& event) { event.Skip(); }
  virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
  virtual void OnApply(wxCommandEvent& event) { event.Skip(); }

  wxStaticText* m_staticTextColor;
  wxColourPickerCtrl* m_colourPicker;
  wxGrid* m_grid;
  wxButton* m_buttonMoveUp;
  wxButton* m_buttonMoveDown;
  wxButton* m_buttonDeleteKey;
  wxButton* m_buttonCloneKey;
  wxButton* m_buttonOk;
  wxButton* m_buttonCancel;
  wxButton* m_buttonApply;

  CFormConnections m_connections;
};
