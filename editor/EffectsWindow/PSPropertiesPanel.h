// The effects editor's particle property notebook as the project panel uses
// it: the effect and the emitter being edited. With an emitter the notebook's
// pages are enabled, without one they are disabled.
#pragma once

#include "EffectsWindow/PSPanel.h"
#include "ParticlesSystem/EmitterInstance.h"

class IEffectInterface;

class PSPropertiesPanel : public PSPanel {
 public:
  explicit PSPropertiesPanel(wxWindow* parent);

  void SetEffect(IEffectInterface* effect) { m_effect = effect; }
  IEffectInterface* GetEffect() const { return m_effect; }
  // A new reference to the emitter being edited; empty when none.
  cindel::CEmitterInstancePtr GetEmitter() const { return m_emitter; }
  // Enables the pages with an emitter and disables them without one, then
  // keeps it as the emitter being edited.
  void SetEmitter(const cindel::CEmitterInstancePtr& emitter);
  bool ArePagesEnabled() const { return m_pagesEnabled; }

 private:
  IEffectInterface* m_effect = nullptr;  // not owned
  cindel::CEmitterInstancePtr m_emitter;
  bool m_pagesEnabled = false;
};
