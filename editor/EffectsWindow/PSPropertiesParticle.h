// The particle property page: the single page holding the emitter whose
// particle settings the effects editor shows, and the entry to the keyframe
// dialogs that edit that emitter.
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
  void SetEmitter(const cindel::CEmitterInstancePtr& emitter) { m_emitter = emitter; }

 protected:
  // Each opens its dialog modally over the page while the page has an
  // emitter, then lets the event go on.
  void OnColorAnimation(wxCommandEvent& event) override;
  void OnSizeAnimation(wxCommandEvent& event) override;
  void OnCSInfluences(wxCommandEvent& event) override;

 private:
  cindel::CEmitterInstancePtr m_emitter;
};
