// The effects editor's manager, as far as it exists: the single instance and
// the project's named effects.
#include "ParticleSystem_CQE/EffectsManagerCQE.h"

#include "ParticleSystem_CQE/ProjectEffect.h"
#include "tbx/core/assert.h"

namespace {
CEffectsManagerCQE* sEffectsManagerCQE = nullptr;
}

CEffectsManagerCQE::CEffectsManagerCQE() {
  TBX_ASSERT_MSG(sEffectsManagerCQE == nullptr, "0 == Singleton");
  sEffectsManagerCQE = this;
}

CEffectsManagerCQE::~CEffectsManagerCQE() {
  TBX_ASSERT_MSG(sEffectsManagerCQE != nullptr, "Singleton");
  if (sEffectsManagerCQE == this) sEffectsManagerCQE = nullptr;
}

CEffectsManagerCQE* CEffectsManagerCQE::GetSingleton() { return sEffectsManagerCQE; }

IEffectInterface* CEffectsManagerCQE::CreateEffect(const std::string& name) {
  if (m_projectEffects.count(name) == 0) return nullptr;
  return new CProjectEffect(name);
}
