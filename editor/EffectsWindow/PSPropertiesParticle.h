// The particle property page: the single page holding the emitter whose
// particle settings the effects editor shows. It edits the particles' type,
// size, rotation, start colours, life, rendering layer, texture animation,
// mesh and the emitter's sounds, writing every edit straight into the
// emitter, and opens the keyframe dialogs that edit that emitter.
#pragma once

#include "EffectsWindow/Particle.h"
#include "ParticlesSystem/EmitterInstance.h"

class PSPropertiesParticle : public Particle {
 public:
  explicit PSPropertiesParticle(wxWindow* parent);
  ~PSPropertiesParticle() override;

  // The page, or null while none exists.
  static PSPropertiesParticle* GetSingleton();

  // A new reference to the current emitter; empty when the page has none.
  cindel::CEmitterInstancePtr GetEmitter() const { return m_emitter; }
  // Keeps the emitter and fills every control from it; writes nothing back.
  void SetEmitter(const cindel::CEmitterInstancePtr& emitter);
  // Shows the radius, fades and loop flag of the sound chosen in the sound
  // choice; with none chosen the fields are empty and disabled.
  void UpdateSoundFields();

 protected:
  // Texts apply when they lose the focus (some also on Enter), sliders when
  // a movement ends. A text that does not begin with a number leaves the
  // emitter as it was.
  void OnTypeChoice(wxCommandEvent& event) override;
  void OnAlignChoice(wxCommandEvent& event) override;
  void OnWidthKillFocus(wxFocusEvent& event) override;
  void OnHeightKillFocus(wxFocusEvent& event) override;
  void OnInitialRotationXKillFocus(wxFocusEvent& event) override;
  void OnInitialRotationYKillFocus(wxFocusEvent& event) override;
  void OnInitialRotationZKillFocus(wxFocusEvent& event) override;
  void OnSizeVariationChanged(wxScrollEvent& event) override;
  void OnSizeVariationKillFocus(wxFocusEvent& event) override;
  void OnMinColourChanged(wxColourPickerEvent& event) override;
  void OnMinAlphaChanged(wxScrollEvent& event) override;
  void OnMinAlphaKillFocus(wxFocusEvent& event) override;
  void OnMaxColourChanged(wxColourPickerEvent& event) override;
  void OnMaxAlphaChanged(wxScrollEvent& event) override;
  void OnMaxAlphaKillFocus(wxFocusEvent& event) override;
  void OnMinLifeTimeKillFocus(wxFocusEvent& event) override;
  void OnMaxLifeTimeKillFocus(wxFocusEvent& event) override;
  void OnMinRotationChanged(wxScrollEvent& event) override;
  void OnMinRotationKillFocus(wxFocusEvent& event) override;
  void OnMaxRotationChanged(wxScrollEvent& event) override;
  void OnMaxRotationKillFocus(wxFocusEvent& event) override;
  void OnDirectionalRotation(wxCommandEvent& event) override;
  void OnLayerKillFocus(wxFocusEvent& event) override;
  void OnTextureAnimation(wxCommandEvent& event) override;
  void OnFramesXTextEnter(wxCommandEvent& event) override;
  void OnFramesXKillFocus(wxFocusEvent& event) override;
  void OnFramesYTextEnter(wxCommandEvent& event) override;
  void OnFramesYKillFocus(wxFocusEvent& event) override;
  void OnAnimationLengthTextEnter(wxCommandEvent& event) override;
  void OnAnimationLengthKillFocus(wxFocusEvent& event) override;
  // Each opens its dialog modally over the page while the page has an
  // emitter, then lets the event go on.
  void OnColorAnimation(wxCommandEvent& event) override;
  void OnSizeAnimation(wxCommandEvent& event) override;
  // The UV mapper is prepared from the emitter, then shown full screen.
  void OnUVMapping(wxCommandEvent& event) override;
  void OnCSInfluences(wxCommandEvent& event) override;
  // A non-empty picked path becomes the mesh file as picked.
  void OnMeshFileChanged(wxFileDirPickerEvent& event) override;
  // Adds the picked sound under the file system's full name of it, when the
  // file system finds it.
  void OnAddSound(wxCommandEvent& event) override;
  // Removes the sounds selected in the list; the sound choice keeps a valid
  // selection.
  void OnRemoveSound(wxCommandEvent& event) override;
  void OnSoundChoice(wxCommandEvent& event) override;
  // The sound texts apply only when the whole text is a whole number.
  void OnSoundRadiusTextEnter(wxCommandEvent& event) override;
  void OnSoundRadiusKillFocus(wxFocusEvent& event) override;
  void OnSoundFadeInTextEnter(wxCommandEvent& event) override;
  void OnSoundFadeInKillFocus(wxFocusEvent& event) override;
  void OnSoundFadeOutTextEnter(wxCommandEvent& event) override;
  void OnSoundFadeOutKillFocus(wxFocusEvent& event) override;
  void OnLoopable(wxCommandEvent& event) override;

 private:
  using FloatSetter = void (cindel::CEmitterInstance::*)(float);
  using SoundSetter = void (cindel::CEmitterInstance::*)(int32_t, int32_t);
  // Enables, shows and labels the controls the particle type uses.
  void ApplyTypeRules(int32_t type);
  void ApplyFloat(wxTextCtrl* field, FloatSetter set);
  void ApplyAlphaText(wxTextCtrl* field, wxSlider* slider, bool minimum);
  void ApplyAlphaSlider(wxSlider* slider, wxTextCtrl* field, bool minimum);
  void ApplyColour(const wxColour& colour, bool minimum);
  void ApplyRotationText(wxTextCtrl* field, wxSlider* slider, bool minimum);
  void ApplyRotationSlider(wxSlider* slider, wxTextCtrl* field, bool minimum);
  void ApplyLifeTime(wxTextCtrl* field, bool minimum);
  // Both tile counts together, each only when it is 1 to 255.
  void ApplyFrames();
  void ApplyAnimationLength();
  void ApplySoundField(wxTextCtrl* field, SoundSetter set);

  cindel::CEmitterInstancePtr m_emitter;
  // The rules ApplyTypeRules last laid the page out for (axis-aligned,
  // free, mesh as bits 0-2); -1 before the first.
  int m_typeRulesShown = -1;
};
