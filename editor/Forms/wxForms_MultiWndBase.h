// The frame form of the multi-window: the editors as pages of one notebook
// above a camera toolbar with the far-clipping-plane slider, the same
// distance as a number and a camera-settings button. The multi-window
// derives from it, adds its editors as pages and overrides the handlers.
#pragma once

#include <wx/frame.h>

#include "Forms/FormBase.h"

class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxBitmapButton;
class wxSlider;
class wxTextCtrl;
class wxToolBar;

class wxForms_MultiWndBase : public wxFrame {
 public:
  wxForms_MultiWndBase(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                       long style = wxDEFAULT_FRAME_STYLE);

 protected:
  // The frame's own key-downs and the notebook's.
  virtual void OnKeyDown(wxKeyEvent& event) { event.Skip(); }
  virtual void OnPageChanged(wxAuiNotebookEvent& event);
  // Every one of the slider's nine scroll events.
  virtual void OnFarClipScroll(wxScrollEvent& event) { event.Skip(); }
  virtual void OnFarClipEnter(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCameraSettingsClick(wxCommandEvent& event) { event.Skip(); }

  wxToolBar* m_toolBarCamera;
  wxSlider* m_sliderFarClip;
  wxTextCtrl* m_textCtrlFarClip;
  wxBitmapButton* m_bitmapButtonCameraSettings;
  wxAuiNotebook* m_notebookEditors;

  CFormConnections m_connections;
};
