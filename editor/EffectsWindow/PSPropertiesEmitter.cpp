// The emitter page and the direction-animation dialog it opens.
#include "EffectsWindow/PSPropertiesEmitter.h"

#include "EffectsWindow/EmtDirectionAnimImpl.h"
#include "EffectsWindow/PSPropertiesParticle.h"

PSPropertiesEmitter::PSPropertiesEmitter(wxWindow* parent) : Emitter(parent) {}

void PSPropertiesEmitter::OnDirectionAnimation(wxCommandEvent& event) {
  PSPropertiesParticle* particles = PSPropertiesParticle::GetSingleton();
  if (particles && particles->GetEmitter()) {
    EmtDirectionAnimImpl dialog(this);
    dialog.ShowModal();
  }
  event.Skip();
}
