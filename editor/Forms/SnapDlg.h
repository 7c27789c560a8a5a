// The dialog form of the snap settings: a toggle that switches snapping on,
// the kinds of snap targets as check boxes, the grid subdivision and OK. The
// snap dialog derives from it.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxStdDialogButtonSizer;
class wxToggleButton;

class SnapDlg : public wxDialog {
 public:
  SnapDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Snap",
          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(289, 341),
          long style = wxDEFAULT_DIALOG_STYLE | wxSTAY_ON_TOP | wxCLIP_CHILDREN);

 protected:
  // The toggle and every check box.
  virtual void OnSnapChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnGridSubdivisionSelected(wxCommandEvent& event) { event.Skip(); }

  wxToggleButton* m_toggleBtnEnableSnap;
  wxCheckBox* m_checkBoxVertex;
  wxCheckBox* m_checkBoxEdge;
  wxCheckBox* m_checkBoxEdgeMidpoint;
  wxCheckBox* m_checkBoxEdgeEndpoint;
  wxCheckBox* m_checkBoxFace;
  wxCheckBox* m_checkBoxFaceCenter;
  wxCheckBox* m_checkBoxPivot;
  wxCheckBox* m_checkBoxBoundingBox;
  wxCheckBox* m_checkBoxGridPoint;
  wxChoice* m_choiceGridSubdivision;
  wxStdDialogButtonSizer* m_sizerButtons;
  wxButton* m_buttonOk;

  CFormConnections m_connections;
};
