// The effects editor's property notebook: its pages and the emitter they
// edit.
#include "EffectsWindow/PSPropertiesPanel.h"

#include <wx/aui/auibook.h>

#include "EffectsWindow/PSPropertiesAffector.h"
#include "EffectsWindow/PSPropertiesEmitter.h"
#include "EffectsWindow/PSPropertiesEmitterShape.h"
#include "EffectsWindow/PSPropertiesMaterial.h"
#include "EffectsWindow/PSPropertiesParticle.h"

PSPropertiesPanel::PSPropertiesPanel(wxWindow* parent) : PSPanel(parent) {
  m_shapePage = new PSPropertiesEmitterShape(m_notebook);
  m_notebook->AddPage(m_shapePage, "EmitterShape", false);
  m_emitterPage = new PSPropertiesEmitter(m_notebook);
  m_notebook->AddPage(m_emitterPage, "Emitter", false);
  m_particlePage = new PSPropertiesParticle(m_notebook);
  m_notebook->AddPage(m_particlePage, "Particle", false);
  m_forceFieldsPage = new PSPropertiesAffector(m_notebook);
  m_notebook->AddPage(m_forceFieldsPage, "Force Fields", false);
  m_materialPage = new PSPropertiesMaterial(m_notebook);
  m_notebook->AddPage(m_materialPage, "Material", false);
  // The force-field and material pages stay enabled; they change nothing
  // until they have an emitter.
  for (size_t page = 0; page < 3; ++page) m_notebook->GetPage(page)->Enable(false);
}

void PSPropertiesPanel::SetEmitter(const cindel::CEmitterInstancePtr& emitter) {
  m_pagesEnabled = static_cast<bool>(emitter);
  if (emitter) {
    m_shapePage->SetEmitter(emitter);
    m_emitterPage->SetEmitter(emitter);
    m_particlePage->SetEmitter(emitter);
    m_forceFieldsPage->SetEmitter(emitter);
    m_materialPage->SetEmitter(emitter);
  }
  for (size_t page = 0; page < m_notebook->GetPageCount(); ++page)
    m_notebook->GetPage(page)->Enable(m_pagesEnabled);
  m_emitter = emitter;
}
