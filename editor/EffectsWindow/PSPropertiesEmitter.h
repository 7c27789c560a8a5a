// The emitter property page: the selected emitter's direction and speed,
// emission rate, life, restart and delay times, diffusion angles, flags and
// attached animated node. Every edit goes straight into the emitter; the
// page keeps no copy of the values.
#pragma once

#include "EffectsWindow/Emitter.h"
#include "ParticlesSystem/EmitterInstance.h"

class PSPropertiesEmitter : public Emitter {
 public:
  explicit PSPropertiesEmitter(wxWindow* parent);

  // Keeps the emitter and fills every control from it; writes nothing back.
  void SetEmitter(const cindel::CEmitterInstancePtr& emitter);
  cindel::CEmitterInstancePtr GetEmitter() const { return m_emitter; }

 protected:
  // Text fields apply when they lose the focus, sliders when a scroll ends.
  // A text that does not begin with a number leaves the emitter as it was.
  void OnDirectionXKillFocus(wxFocusEvent& event) override;
  void OnDirectionYKillFocus(wxFocusEvent& event) override;
  void OnDirectionZKillFocus(wxFocusEvent& event) override;
  void OnSpeedVariationChanged(wxScrollEvent& event) override;
  void OnSpeedVariationKillFocus(wxFocusEvent& event) override;
  void OnMinParticlesKillFocus(wxFocusEvent& event) override;
  void OnMaxParticlesKillFocus(wxFocusEvent& event) override;
  void OnMinLifeTimeKillFocus(wxFocusEvent& event) override;
  void OnMaxLifeTimeKillFocus(wxFocusEvent& event) override;
  void OnMinRestartTimeKillFocus(wxFocusEvent& event) override;
  void OnMaxRestartTimeKillFocus(wxFocusEvent& event) override;
  void OnStartDelayKillFocus(wxFocusEvent& event) override;
  void OnDiffusionXChanged(wxScrollEvent& event) override;
  void OnDiffusionXKillFocus(wxFocusEvent& event) override;
  void OnDiffusionYChanged(wxScrollEvent& event) override;
  void OnDiffusionYKillFocus(wxFocusEvent& event) override;
  void OnDiffusionZChanged(wxScrollEvent& event) override;
  void OnDiffusionZKillFocus(wxFocusEvent& event) override;
  void OnInterpolatedPos(wxCommandEvent& event) override;
  // Opens the direction-animation dialog modally over the page while the
  // particle page has an emitter, then lets the event go on.
  void OnDirectionAnimation(wxCommandEvent& event) override;
  // Loads the chosen ".bdae" under its path relative to the engine's
  // working directory and attaches its scene; an empty path changes nothing.
  void OnAttachedNodeFileChanged(wxFileDirPickerEvent& event) override;
  // Detaches the emitter's node and empties the picker.
  void OnClearAttachedNode(wxCommandEvent& event) override;
  void OnCoronas(wxCommandEvent& event) override;

 private:
  using AngleSetter = void (cindel::CEmitterInstance::*)(int32_t);
  using TimeSetter = void (cindel::CEmitterInstance::*)(int32_t);
  using RateSetter = void (cindel::CEmitterInstance::*)(uint32_t);
  void ApplyDirection(wxTextCtrl* field, int component);
  void ApplyTime(wxTextCtrl* field, TimeSetter set);
  void ApplyRate(wxTextCtrl* field, RateSetter set);
  void ApplyAngleSlider(wxSlider* slider, wxTextCtrl* field, AngleSetter set);
  void ApplyAngleText(wxTextCtrl* field, wxSlider* slider, AngleSetter set);

  cindel::CEmitterInstancePtr m_emitter;
};
