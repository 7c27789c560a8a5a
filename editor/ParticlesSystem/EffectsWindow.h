// The effects editor frame that the application keeps from start-up. Its
// editor is not built yet: the frame says so.
#pragma once

#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "WxEx/PendingFrame.h"

class CEffectsWindow : public CPendingFrame {
 public:
  explicit CEffectsWindow(wxWindow* parent)
      : CPendingFrame(parent, wxID_ANY, "Cindel Effects Editor", "Effects window") {}

  // The scene the frame previews. Until the frame has a preview canvas of
  // its own, the scene the effects manager keeps the editor's emitters in;
  // empty without a manager.
  orvane::scene::CSceneManagerPtr GetSceneManager() const {
    const CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton();
    return manager != nullptr ? manager->GetEmitterSceneManager() : orvane::scene::CSceneManagerPtr();
  }
};
