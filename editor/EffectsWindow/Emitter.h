// The form of the emitter property page: direction and speed, emission
// rate, life, restart and delay times, diffusion angles, the attached node
// and the entry to the direction-animation dialog, in a scrolled window.
// The emitter page derives from it and overrides every handler; here each
// handler lets its event go on.
#pragma once

#include <wx/panel.h>

#include "Forms/FormBase.h"

// Declares the emitter form as a base class with one virtual handler per connected event. The
// constructor creates the controls, stores their addresses in the protected members and connects
// the events, so a derived page can read and fill the controls as soon as the base constructor has
// returned. Sliders and text fields for the same quantity have separate handlers, and nothing here
// keeps the two in step. Forward declarations are enough for the control classes because only
// pointers to them are held.
class wxButton;
class wxCheckBox;
class wxFileDirPickerEvent;
class wxFilePickerCtrl;
class wxScrolledWindow;
class wxSlider;
class wxStaticText;
class wxTextCtrl;

class Emitter : public wxPanel {
 public:
  // The defaults let a page be made from a parent alone. wxTAB_TRAVERSAL lets the Tab key move
  // between the controls, which also triggers the focus handlers below.
  Emitter(wxWindow* parent, wxWindowID id = 1005, const wxPoint& pos = wxDefaultPosition,
          const wxSize& size = wxSize(740, 561), long style = wxTAB_TRAVERSAL);

 protected:
  // A focus handler should skip its event, also in an override: wxWidgets needs the native control
  // to see the focus change.
  virtual void OnDirectionXKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnDirectionYKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnDirectionZKillFocus(wxFocusEvent& event) { event.Skip(); }
  // Runs when a slider movement is finished, not for each step of a drag.
  virtual void OnSpeedVariationChanged(wxScrollEvent& event) { event.Skip(); }
  virtual void OnSpeedVariationKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnMinParticlesKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnMaxParticlesKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnMinLifeTimeKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnMaxLifeTimeKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnMinRestartTimeKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnMaxRestartTimeKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnStartDelayKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnDiffusionXChanged(wxScrollEvent& event) { event.Skip(); }
  virtual void OnDiffusionXKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnDiffusionYChanged(wxScrollEvent& event) { event.Skip(); }
  virtual void OnDiffusionYKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnDiffusionZChanged(wxScrollEvent& event) { event.Skip(); }
  virtual void OnDiffusionZKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnInterpolatedPos(wxCommandEvent& event) { event.Skip(); }
  virtual void OnDirectionAnimation(wxCommandEvent& event) { event.Skip(); }
  // Defined in the source file because the event class is only declared here, and calling Skip
  // needs its full definition.
  virtual void OnAttachedNodeFileChanged(wxFileDirPickerEvent& event);
  virtual void OnClearAttachedNode(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCoronas(wxCommandEvent& event) { event.Skip(); }

  // These pointers have no initialisers and are valid only once the constructor has assigned them.
  // The windows belong to their parent window, so they must not be deleted through these members.
  wxScrolledWindow* m_scrolledWindow;
  wxStaticText* m_staticTextDirection;
  wxStaticText* m_staticTextDirectionX;
  wxTextCtrl* m_textDirectionX;
  wxStaticText* m_staticTextDirectionY;
  wxTextCtrl* m_textDirectionY;
  wxStaticText* m_staticTextDirectionZ;
  wxTextCtrl* m_textDirectionZ;
  wxStaticText* m_staticTextSpeedVariation;
  wxSlider* m_sliderSpeedVariation;
  wxTextCtrl* m_textSpeedVariation;
  wxStaticText* m_staticTextMinParticles;
  wxTextCtrl* m_textMinParticles;
  wxStaticText* m_staticTextMaxParticles;
  wxTextCtrl* m_textMaxParticles;
  wxStaticText* m_staticTextMinLifeTime;
  wxTextCtrl* m_textMinLifeTime;
  wxStaticText* m_staticTextMaxLifeTime;
  wxTextCtrl* m_textMaxLifeTime;
  wxStaticText* m_staticTextMinRestartTime;
  wxTextCtrl* m_textMinRestartTime;
  wxStaticText* m_staticTextMaxRestartTime;
  wxTextCtrl* m_textMaxRestartTime;
  wxStaticText* m_staticTextStartDelay;
  wxTextCtrl* m_textStartDelay;
  wxStaticText* m_staticTextDiffusionX;
  wxSlider* m_sliderDiffusionX;
  wxTextCtrl* m_textDiffusionX;
  wxStaticText* m_staticTextDiffusionY;
  wxSlider* m_sliderDiffusionY;
  wxTextCtrl* m_textDiffusionY;
  wxStaticText* m_staticTextDiffusionZ;
  wxSlider* m_sliderDiffusionZ;
  wxTextCtrl* m_textDiffusionZ;
  wxCheckBox* m_checkBoxInterpolatedPos;
  wxButton* m_buttonDirectionAnimation;
  wxStaticText* m_staticTextAttachedNode;
  wxFilePickerCtrl* m_filePickerAttachedNode;
  wxButton* m_buttonClearAttachedNode;
  wxCheckBox* m_checkBoxCoronas;

  // Filled by the constructor's last step, with this object as the receiver of the events.
  CFormConnections m_connections;
};
