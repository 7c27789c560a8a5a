// The dialog form of the align tool: the source objects' anchor, axis,
// normals and bounding-box alignment; the target's, with its object, edit
// and face-picking switches, distance and rotation; and Apply, Apply
// continuously and Close. The align tool window derives from it.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioBox;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;

class AlignDlg : public wxDialog {
 public:
  AlignDlg(wxWindow* parent = nullptr, wxWindowID id = wxID_ANY, const wxString& title = "Align Tool",
           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(416, 412),
           long style = wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX | wxMAXIMIZE_BOX);

 protected:
  virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
  virtual void OnSize(wxSizeEvent& event) { event.Skip(); }
  virtual void OnSourceAnchorSelected(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSourceAxisSelected(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSourceRevertNormalsChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSourceUseSelectionClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnTargetAnchorSelected(wxCommandEvent& event) { event.Skip(); }
  virtual void OnTargetAxisSelected(wxCommandEvent& event) { event.Skip(); }
  virtual void OnTargetRevertNormalsChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnTargetUseSelectionClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnEditToggled(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSelectFaceToggled(wxCommandEvent& event) { event.Skip(); }
  // Both the distance and the rotation text.
  virtual void OnValueEnter(wxCommandEvent& event) { event.Skip(); }
  virtual void OnApplyClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCloseClick(wxCommandEvent& event) { event.Skip(); }

  wxChoice* m_choiceSourceAnchor;
  wxChoice* m_choiceSourceAxis;
  wxCheckBox* m_checkBoxSourceRevertNormals;
  wxChoice* m_choiceSourceObjects;
  wxButton* m_buttonSourceUseSelection;
  wxRadioBox* m_radioBoxSourceAlign;
  wxChoice* m_choiceTargetAnchor;
  wxChoice* m_choiceTargetAxis;
  wxCheckBox* m_checkBoxTargetRevertNormals;
  wxTextCtrl* m_textCtrlTargetObject;
  wxButton* m_buttonTargetUseSelection;
  wxToggleButton* m_toggleBtnEdit;
  wxToggleButton* m_toggleBtnSelectFace;
  wxStaticText* m_staticTextDistance;
  wxTextCtrl* m_textCtrlDistance;
  wxStaticText* m_staticTextRotation;
  wxTextCtrl* m_textCtrlRotation;
  wxRadioBox* m_radioBoxTargetAlign;
  wxButton* m_buttonApply;
  wxToggleButton* m_toggleBtnApplyContinuously;
  wxButton* m_buttonClose;

  CFormConnections m_connections;
};
