// The tool frame form of the lightmap display options: whether lightmaps are
// used and their resolution shown, the texel density and lowest-LOD texel
// scale, a lightmap scale slider and the classic material channel shown.
// The lightmap options window derives from it.
#pragma once

#include <wx/frame.h>

#include "Forms/FormBase.h"

class wxCheckBox;
class wxRadioBox;
class wxSlider;
class wxStaticText;
class wxTextCtrl;

class FrameLightmapOptions : public wxFrame {
 public:
  FrameLightmapOptions(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Lightmap Options",
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP | wxTAB_TRAVERSAL);

 protected:
  virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
  virtual void OnUseLightmapChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnShowResolutionChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnTexelDensityChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnLowestLodScaleChanged(wxCommandEvent& event) { event.Skip(); }
  // Every one of the slider's nine scroll events.
  virtual void OnLightmapScaleScroll(wxScrollEvent& event) { event.Skip(); }
  virtual void OnMaterialViewSelected(wxCommandEvent& event) { event.Skip(); }

  wxCheckBox* m_checkBoxUseLightmap;
  wxCheckBox* m_checkBoxShowResolution;
  wxStaticText* m_staticTextTexelDensity;
  wxTextCtrl* m_textCtrlTexelDensity;
  wxStaticText* m_staticTextLowestLodScale;
  wxTextCtrl* m_textCtrlLowestLodScale;
  wxStaticText* m_staticTextLightmapScale;
  wxSlider* m_sliderLightmapScale;
  wxRadioBox* m_radioBoxMaterialView;

  CFormConnections m_connections;
};
