// The emitter property page: the entry to the direction-animation dialog,
// which edits the particle page's emitter.
#pragma once

#include "EffectsWindow/Emitter.h"

class PSPropertiesEmitter : public Emitter {
 public:
  explicit PSPropertiesEmitter(wxWindow* parent);

 protected:
  // Opens the direction-animation dialog modally over the page while the
  // particle page has an emitter, then lets the event go on.
  void OnDirectionAnimation(wxCommandEvent& event) override;
};
