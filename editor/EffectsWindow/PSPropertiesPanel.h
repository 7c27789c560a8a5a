// The effects editor's property notebook: its pages, created once, edit the
// emitter it is handed. With an emitter every page is given it and enabled;
// without one the pages are disabled and go on showing the emitter they
// last had.
#pragma once

#include "EffectsWindow/PSPanel.h"
#include "ParticlesSystem/EmitterInstance.h"

class IEffectInterface;
class PSPropertiesAffector;
class PSPropertiesEmitter;
class PSPropertiesEmitterShape;
class PSPropertiesMaterial;
class PSPropertiesParticle;

class PSPropertiesPanel : public PSPanel {
 public:
  // Creates the pages "EmitterShape", "Emitter", "Particle", "Force Fields"
  // and "Material" in this order; the first three start disabled.
  explicit PSPropertiesPanel(wxWindow* parent);

  void SetEffect(IEffectInterface* effect) { m_effect = effect; }
  IEffectInterface* GetEffect() const { return m_effect; }
  // A new reference to the emitter being edited; empty when none.
  cindel::CEmitterInstancePtr GetEmitter() const { return m_emitter; }
  // With an emitter, gives it to every page in tab order, then enables them
  // all; without one, disables them all. Keeps it as the emitter being
  // edited.
  void SetEmitter(const cindel::CEmitterInstancePtr& emitter);
  bool ArePagesEnabled() const { return m_pagesEnabled; }

  // The emitter last selected in the project tree; the panel never reads it.
  void SetSelectedEmitter(cindel::CEmitterInstance* emitter) { m_selectedEmitter = emitter; }
  cindel::CEmitterInstance* GetSelectedEmitter() const { return m_selectedEmitter; }

  PSPropertiesEmitterShape* GetShapePage() const { return m_shapePage; }
  PSPropertiesEmitter* GetEmitterPage() const { return m_emitterPage; }
  PSPropertiesParticle* GetParticlePage() const { return m_particlePage; }
  PSPropertiesAffector* GetForceFieldsPage() const { return m_forceFieldsPage; }
  PSPropertiesMaterial* GetMaterialPage() const { return m_materialPage; }

 private:
  IEffectInterface* m_effect = nullptr;  // not owned
  cindel::CEmitterInstancePtr m_emitter;
  cindel::CEmitterInstance* m_selectedEmitter = nullptr;  // not owned
  // Owned by the notebook.
  PSPropertiesEmitterShape* m_shapePage = nullptr;
  PSPropertiesEmitter* m_emitterPage = nullptr;
  PSPropertiesParticle* m_particlePage = nullptr;
  PSPropertiesAffector* m_forceFieldsPage = nullptr;
  PSPropertiesMaterial* m_materialPage = nullptr;
  bool m_pagesEnabled = false;
};
