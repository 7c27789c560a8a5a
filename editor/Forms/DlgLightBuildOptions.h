// The dialog form that sets up a lightmap bake of the open level and starts
// it: the bake target, the lightmap size, the sky and ambient lights,
// ambient occlusion, the produced textures' names and folder, and a quality
// preset with the action buttons. The light build window derives from it.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

// Declares a dialog whose constructor fills the protected control pointers and whose virtual
// handlers receive the events of those controls. A derived class works with the form through both:
// it overrides a handler to learn of a change and reads or sets the controls directly. The control
// classes are only named here, which is enough for pointers, so code that uses the form without
// touching its controls needs no control headers.
class wxButton;
class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxDirPickerCtrl;
class wxFileDirPickerEvent;
class wxFilePickerCtrl;
class wxRadioBox;
class wxStaticText;
class wxTextCtrl;

// No control pointer has an initial value in the class; each one is set by the constructor in the
// .cpp file, so they may be used only after that constructor has run.
class DlgLightBuildOptions : public wxDialog {
 public:
  DlgLightBuildOptions(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Light Build Options",
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxDEFAULT_DIALOG_STYLE);

 protected:
  // Skipping leaves the closing to the standard handling of the dialog. An override that does not
  // skip has to end or hide the dialog itself.
  virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
  virtual void OnMapSizeChanged(wxCommandEvent& event) { event.Skip(); }
  // The sky and ambient check boxes and text fields alike.
  virtual void OnEnvironmentChanged(wxCommandEvent& event) { event.Skip(); }
  // Called for both the sky and the ambient colour picker.
  virtual void OnLightColourChanged(wxColourPickerEvent& event);
  virtual void OnSkyTextureChanged(wxFileDirPickerEvent& event);
  // Each of the eight ambient-occlusion fields.
  virtual void OnAmbientOcclusionChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnNamePatternChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnQualitySelected(wxCommandEvent& event) { event.Skip(); }
  virtual void OnBuildLightmapClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnStartDrubbleClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCancelClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnDangerClick(wxCommandEvent& event) { event.Skip(); }

  // The controls are owned by the dialog as their parent window, so these are plain pointers that
  // must not be deleted by hand.
  wxRadioBox* m_radioBoxBakeTarget;
  wxStaticText* m_staticTextMapSize;
  wxTextCtrl* m_textCtrlMapSize;
  wxStaticText* m_staticTextDownscale;
  wxTextCtrl* m_textCtrlDownscale;
  wxStaticText* m_staticTextAtlasInfo;
  wxCheckBox* m_checkBoxSkyLight;
  wxStaticText* m_staticTextSkyColour;
  wxColourPickerCtrl* m_colourPickerSky;
  wxStaticText* m_staticTextSkyIntensity;
  wxTextCtrl* m_textCtrlSkyIntensity;
  wxStaticText* m_staticTextSkyDirect;
  wxTextCtrl* m_textCtrlSkyDirect;
  wxStaticText* m_staticTextSkyIndirect;
  wxTextCtrl* m_textCtrlSkyIndirect;
  wxCheckBox* m_checkBoxSkyTexture;
  wxFilePickerCtrl* m_filePickerSkyTexture;
  wxStaticText* m_staticTextFilterWidth;
  wxTextCtrl* m_textCtrlFilterWidth;
  wxCheckBox* m_checkBoxAmbientLight;
  wxStaticText* m_staticTextAmbientColour;
  wxColourPickerCtrl* m_colourPickerAmbient;
  wxStaticText* m_staticTextAmbientIntensity;
  wxTextCtrl* m_textCtrlAmbientIntensity;
  wxStaticText* m_staticTextAmbientDirect;
  wxTextCtrl* m_textCtrlAmbientDirect;
  wxStaticText* m_staticTextAmbientIndirect;
  wxTextCtrl* m_textCtrlAmbientIndirect;
  wxCheckBox* m_checkBoxAO;
  wxStaticText* m_staticTextAOMaxDistance;
  wxTextCtrl* m_textCtrlAOMaxDistance;
  wxStaticText* m_staticTextAOContrast;
  wxTextCtrl* m_textCtrlAOContrast;
  wxStaticText* m_staticTextAOMinRays;
  wxTextCtrl* m_textCtrlAOMinRays;
  wxStaticText* m_staticTextAOAngle;
  wxTextCtrl* m_textCtrlAOAngle;
  wxStaticText* m_staticTextAOScale;
  wxTextCtrl* m_textCtrlAOScale;
  wxStaticText* m_staticTextAOMaxRays;
  wxTextCtrl* m_textCtrlAOMaxRays;
  wxStaticText* m_staticTextAOAccuracy;
  wxTextCtrl* m_textCtrlAOAccuracy;
  wxStaticText* m_staticTextAOSmooth;
  wxTextCtrl* m_textCtrlAOSmooth;
  wxStaticText* m_staticTextNamePattern;
  wxTextCtrl* m_textCtrlNamePattern;
  wxStaticText* m_staticTextOutputDir;
  wxDirPickerCtrl* m_dirPickerOutput;
  wxStaticText* m_staticTextQuality;
  wxChoice* m_choiceQuality;
  wxButton* m_buttonBuildLightmap;
  wxButton* m_buttonStartDrubble;
  wxButton* m_buttonCancel;
  wxButton* m_buttonDanger;

  // As a member it is destroyed before the wxDialog base, and so while the child controls, which
  // the base deletes, still exist.
  CFormConnections m_connections;
};
