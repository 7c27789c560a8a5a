// The effects editor's property notebook: its pages, created once, edit the
// emitter it is handed. With an emitter every page is given it and enabled;
// without one the pages are disabled and go on showing the emitter they
// last had.
//
// A page is made the first time it is shown or asked for (its tab holds an
// empty panel until then) and is given the emitter the notebook last had.
// The particle page is also made when the first emitter comes, since the
// keyframe dialogs and the effects camera read the emitter through it.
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
  // Creates the tabs "EmitterShape", "Emitter", "Particle", "Force Fields"
  // and "Material" in this order; the first three start disabled.
  explicit PSPropertiesPanel(wxWindow* parent);

  void SetEffect(IEffectInterface* effect) { m_effect = effect; }
  IEffectInterface* GetEffect() const { return m_effect; }
  // A new reference to the emitter being edited; empty when none.
  cindel::CEmitterInstancePtr GetEmitter() const { return m_emitter; }
  // With an emitter, gives it to every page made so far in tab order, then
  // enables them all; without one, disables them all. Keeps it as the
  // emitter being edited.
  void SetEmitter(const cindel::CEmitterInstancePtr& emitter);
  bool ArePagesEnabled() const { return m_pagesEnabled; }

  // The emitter last selected in the project tree; the panel never reads it.
  void SetSelectedEmitter(cindel::CEmitterInstance* emitter) { m_selectedEmitter = emitter; }
  cindel::CEmitterInstance* GetSelectedEmitter() const { return m_selectedEmitter; }

  // The pages, each made when first asked for.
  PSPropertiesEmitterShape* GetShapePage();
  PSPropertiesEmitter* GetEmitterPage();
  PSPropertiesParticle* GetParticlePage();
  PSPropertiesAffector* GetForceFieldsPage();
  PSPropertiesMaterial* GetMaterialPage();
  // Whether the page of the tab (0-4) has been made.
  bool IsPageMade(size_t tab) const;

 private:
  enum ETab : size_t { kShapeTab, kEmitterTab, kParticleTab, kForceFieldsTab, kMaterialTab, kTabCount };
  // Makes the tab's page in its holder, if not made yet, and gives it the
  // last emitter.
  void MakePage(size_t tab);
  void OnPageChanged(class wxAuiNotebookEvent& event);
  void OnHolderPaint(class wxPaintEvent& event);

  IEffectInterface* m_effect = nullptr;  // not owned
  cindel::CEmitterInstancePtr m_emitter;
  // The last emitter handed over, kept while the pages go on showing it.
  cindel::CEmitterInstancePtr m_shownEmitter;
  // The tabs' panels; each page is made in its holder.
  wxWindow* m_holders[kTabCount] = {};
  cindel::CEmitterInstance* m_selectedEmitter = nullptr;  // not owned
  // Owned by the notebook.
  PSPropertiesEmitterShape* m_shapePage = nullptr;
  PSPropertiesEmitter* m_emitterPage = nullptr;
  PSPropertiesParticle* m_particlePage = nullptr;
  PSPropertiesAffector* m_forceFieldsPage = nullptr;
  PSPropertiesMaterial* m_materialPage = nullptr;
  bool m_pagesEnabled = false;
};
