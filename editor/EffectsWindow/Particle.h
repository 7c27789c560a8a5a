// The form of the particle property page: particle type and alignment,
// size, rotation, start colours and alpha, life times, rendering layer,
// texture animation, the entries to the UV-mapping and keyframe dialogs,
// the mesh file and the emitter's sounds, in a scrolled window. The particle
// page derives from it and overrides every handler; here each handler lets
// its event go on.
#pragma once

#include <wx/panel.h>

#include "Forms/FormBase.h"

// Declares a wxPanel that holds one set of particle controls and one virtual handler for each
// event they raise. The controls and handlers are protected, so a derived page reads its input
// from the control pointers and reacts by overriding handlers. A handler left alone calls Skip,
// which lets wxWidgets go on looking for another handler and do the control's own processing. No
// value is stored here apart from what the controls themselves show, so the page's state is the
// state of its widgets.
class wxButton;
class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxFileDirPickerEvent;
class wxFilePickerCtrl;
class wxListBox;
class wxScrolledWindow;
class wxSlider;
class wxStaticText;
class wxTextCtrl;

// The class can be created as it stands, since no handler is pure virtual, but its controls then
// change nothing. A new control needs a pointer here, and a handler too if the page must hear of
// its changes at once.
class Particle : public wxPanel {
 public:
  // Only the parent has no default. While this constructor runs, virtual calls still end in this
  // class's own handlers, so an event raised during construction does not reach a derived page's
  // override.
  Particle(wxWindow* parent, wxWindowID id = 1006, const wxPoint& pos = wxDefaultPosition,
           const wxSize& size = wxSize(954, 702), long style = wxTAB_TRAVERSAL);

 protected:
  virtual void OnTypeChoice(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAlignChoice(wxCommandEvent& event) { event.Skip(); }
  virtual void OnWidthKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnHeightKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnInitialRotationXKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnInitialRotationYKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnInitialRotationZKillFocus(wxFocusEvent& event) { event.Skip(); }
  // Size variation has two controls for one value, a slider and a text field, and so two handlers.
  // Nothing in this class keeps the two in step; that falls to the overrides. The alpha and
  // rotation limits are paired in the same way.
  virtual void OnSizeVariationChanged(wxScrollEvent& event) { event.Skip(); }
  virtual void OnSizeVariationKillFocus(wxFocusEvent& event) { event.Skip(); }
  // Declared without a body because wxColourPickerEvent is only forward declared above, and
  // calling Skip needs the complete type. OnMaxColourChanged and OnMeshFileChanged are left
  // without a body for the same reason.
  virtual void OnMinColourChanged(wxColourPickerEvent& event);
  virtual void OnMinAlphaChanged(wxScrollEvent& event) { event.Skip(); }
  virtual void OnMinAlphaKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnMaxColourChanged(wxColourPickerEvent& event);
  virtual void OnMaxAlphaChanged(wxScrollEvent& event) { event.Skip(); }
  virtual void OnMaxAlphaKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnMinLifeTimeKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnMaxLifeTimeKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnMinRotationChanged(wxScrollEvent& event) { event.Skip(); }
  virtual void OnMinRotationKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnMaxRotationChanged(wxScrollEvent& event) { event.Skip(); }
  virtual void OnMaxRotationKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnDirectionalRotation(wxCommandEvent& event) { event.Skip(); }
  virtual void OnLayerKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnTextureAnimation(wxCommandEvent& event) { event.Skip(); }
  // This field has a handler for Enter and one for losing the focus. Enter need not move the
  // focus, so one edit can reach both handlers, and an override must bear running twice on the
  // same text. wxWidgets sends the Enter event only for a text control that has the
  // wxTE_PROCESS_ENTER style.
  virtual void OnFramesXTextEnter(wxCommandEvent& event) { event.Skip(); }
  virtual void OnFramesXKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnFramesYTextEnter(wxCommandEvent& event) { event.Skip(); }
  virtual void OnFramesYKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnAnimationLengthTextEnter(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAnimationLengthKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnUVMapping(wxCommandEvent& event) { event.Skip(); }
  virtual void OnColorAnimation(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSizeAnimation(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCSInfluences(wxCommandEvent& event) { event.Skip(); }
  virtual void OnMeshFileChanged(wxFileDirPickerEvent& event);
  virtual void OnAddSound(wxCommandEvent& event) { event.Skip(); }
  virtual void OnRemoveSound(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSoundChoice(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSoundRadiusTextEnter(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSoundRadiusKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnSoundFadeInTextEnter(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSoundFadeInKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnSoundFadeOutTextEnter(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSoundFadeOutKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnLoopable(wxCommandEvent& event) { event.Skip(); }

  // None of these pointers has an initializer, so each is indeterminate until a control is stored
  // in it and must not be read before that. Child windows are deleted by their wx parent, so the
  // class holds the pointers without owning the controls.
  wxScrolledWindow* m_scrolledWindow;
  wxStaticText* m_staticTextType;
  wxChoice* m_choiceType;
  wxStaticText* m_staticTextAlign;
  wxChoice* m_choiceAlign;
  wxStaticText* m_staticTextWidth;
  wxTextCtrl* m_textWidth;
  wxStaticText* m_staticTextHeight;
  wxTextCtrl* m_textHeight;
  wxStaticText* m_staticTextInitialRotation;
  wxTextCtrl* m_textInitialRotationX;
  wxTextCtrl* m_textInitialRotationY;
  wxTextCtrl* m_textInitialRotationZ;
  wxStaticText* m_staticTextSizeVariation;
  wxSlider* m_sliderSizeVariation;
  wxTextCtrl* m_textSizeVariation;
  wxStaticText* m_staticTextMinColor;
  wxColourPickerCtrl* m_colourPickerMin;
  wxStaticText* m_staticTextMinAlpha;
  wxSlider* m_sliderMinAlpha;
  wxTextCtrl* m_textMinAlpha;
  wxStaticText* m_staticTextMaxColor;
  wxColourPickerCtrl* m_colourPickerMax;
  wxStaticText* m_staticTextMaxAlpha;
  wxSlider* m_sliderMaxAlpha;
  wxTextCtrl* m_textMaxAlpha;
  wxStaticText* m_staticTextMinLifeTime;
  wxTextCtrl* m_textMinLifeTime;
  wxStaticText* m_staticTextMaxLifeTime;
  wxTextCtrl* m_textMaxLifeTime;
  wxStaticText* m_staticTextMinRotation;
  wxSlider* m_sliderMinRotation;
  wxTextCtrl* m_textMinRotation;
  wxStaticText* m_staticTextMaxRotation;
  wxSlider* m_sliderMaxRotation;
  wxTextCtrl* m_textMaxRotation;
  wxCheckBox* m_checkBoxDirectionalRotation;
  wxStaticText* m_staticTextLayer;
  wxTextCtrl* m_textLayer;
  wxCheckBox* m_checkBoxTextureAnimation;
  wxStaticText* m_staticTextFrames;
  wxTextCtrl* m_textFramesX;
  wxTextCtrl* m_textFramesY;
  wxStaticText* m_staticTextAnimationLength;
  wxTextCtrl* m_textAnimationLength;
  wxButton* m_buttonUVMapping;
  wxButton* m_buttonColorAnimation;
  wxButton* m_buttonSizeAnimation;
  wxButton* m_buttonCSInfluences;
  wxStaticText* m_staticTextMesh;
  wxFilePickerCtrl* m_filePickerMesh;
  wxStaticText* m_staticTextSounds;
  wxListBox* m_listBoxSounds;
  // No handler is declared for this picker, unlike the one for the mesh. A chosen path stays in
  // the control until another handler, such as OnAddSound, reads it.
  wxFilePickerCtrl* m_filePickerSound;
  wxButton* m_buttonAddSound;
  wxButton* m_buttonRemoveSound;
  wxStaticText* m_staticTextSoundParams;
  // One radius field and one pair of fade fields stand beside this choice, so they can show the
  // values of one sound at a time.
  wxChoice* m_choiceSound;
  wxTextCtrl* m_textSoundRadius;
  wxTextCtrl* m_textSoundFadeIn;
  wxTextCtrl* m_textSoundFadeOut;
  wxCheckBox* m_checkBoxLoopable;

  // Declared last, so it is destroyed first, before the wxPanel base deletes the child windows.
  // Its destructor therefore runs while the controls still exist.
  CFormConnections m_connections;
};
