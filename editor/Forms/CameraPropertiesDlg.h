// The forms of the camera-properties dialog: the dialog with one notebook
// page per camera record and OK and Cancel; the page with the camera style
// and six value panels; the value panel with a slider, the minimum, current
// and maximum as texts and a logarithmic-scale switch. The dialog creates
// its pages, and the page its value panels, as the level view's classes that
// bind them to the camera records.
#pragma once

#include <wx/dialog.h>
#include <wx/panel.h>

#include "Forms/FormBase.h"

class CCameraPropertiesPanel;
class CPanelSliderCamera;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxNotebook;
class wxScrollEvent;
class wxSlider;
class wxStaticBoxSizer;
class wxStaticText;
class wxStdDialogButtonSizer;
class wxTextCtrl;

class CameraPropertiesDlg : public wxDialog {
 public:
  CameraPropertiesDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Camera Properties",
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(557, 674),
                      long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);

 protected:
  virtual void OnCancelClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnOkClick(wxCommandEvent& event) { event.Skip(); }

  wxNotebook* m_notebookCameras;
  CCameraPropertiesPanel* m_panelLevel;
  CCameraPropertiesPanel* m_panelGOL;
  CCameraPropertiesPanel* m_panelEffects;
  wxStdDialogButtonSizer* m_sizerButtons;
  wxButton* m_buttonOk;
  wxButton* m_buttonCancel;

  CFormConnections m_connections;
};

class CPanelCamera : public wxPanel {
 public:
  CPanelCamera(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

 protected:
  virtual void OnCameraStyleSelected(wxCommandEvent& event) { event.Skip(); }

  wxStaticText* m_staticTextCameraStyle;
  wxChoice* m_choiceCameraStyle;
  CPanelSliderCamera* m_panelFarClip;
  CPanelSliderCamera* m_panelFOV;
  CPanelSliderCamera* m_panelZNear;
  CPanelSliderCamera* m_panelPanSensitivity;
  CPanelSliderCamera* m_panelZoomSensitivity;
  CPanelSliderCamera* m_panelRotateSensitivity;

  CFormConnections m_connections;
};

class CPanelSlider : public wxPanel {
 public:
  CPanelSlider(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

 protected:
  // Every thumb movement and the final position.
  virtual void OnValueScroll(wxScrollEvent& event);
  virtual void OnMinEnter(wxCommandEvent& event) { event.Skip(); }
  virtual void OnLogScaleChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnValueEnter(wxCommandEvent& event) { event.Skip(); }
  virtual void OnMaxEnter(wxCommandEvent& event) { event.Skip(); }
  // The minimum, value or maximum text lost the keyboard focus (Tab, a
  // click elsewhere).
  virtual void OnTextKillFocus(wxFocusEvent& event) { event.Skip(); }

  wxStaticBoxSizer* m_sizerBox;
  wxSlider* m_sliderValue;
  wxTextCtrl* m_textCtrlMin;
  wxCheckBox* m_checkBoxLogScale;
  wxTextCtrl* m_textCtrlValue;
  wxTextCtrl* m_textCtrlMax;

  CFormConnections m_connections;
};
