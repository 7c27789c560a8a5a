// The particle page: its single instance and the keyframe dialogs it opens.
#include "EffectsWindow/PSPropertiesParticle.h"

#include "EffectsWindow/CSInfluenceDialogImpl.h"
#include "EffectsWindow/ColorAnimDialogImpl.h"
#include "EffectsWindow/SizeAnimDialog.h"
#include "tbx/core/assert.h"

namespace {
PSPropertiesParticle* sParticlePage = nullptr;
}  // namespace

PSPropertiesParticle::PSPropertiesParticle(wxWindow* parent) : Particle(parent) {
  TBX_ASSERT_MSG(sParticlePage == nullptr, "0 == Singleton");
  sParticlePage = this;
}

PSPropertiesParticle::~PSPropertiesParticle() {
  TBX_ASSERT_MSG(sParticlePage != nullptr, "Singleton");
  if (sParticlePage == this) sParticlePage = nullptr;
}

PSPropertiesParticle* PSPropertiesParticle::GetSingleton() { return sParticlePage; }

void PSPropertiesParticle::OnColorAnimation(wxCommandEvent& event) {
  if (m_emitter) {
    ColorAnimDialogImpl dialog(this);
    dialog.ShowModal();
  }
  event.Skip();
}

// The size keys are not edited yet: the dialog shows its empty form.
void PSPropertiesParticle::OnSizeAnimation(wxCommandEvent& event) {
  if (m_emitter) {
    SizeAnimDialog dialog(this);
    dialog.ShowModal();
  }
  event.Skip();
}

void PSPropertiesParticle::OnCSInfluences(wxCommandEvent& event) {
  if (m_emitter) {
    cindel::CSInfluenceDialogImpl dialog(this);
    dialog.ShowModal();
  }
  event.Skip();
}
