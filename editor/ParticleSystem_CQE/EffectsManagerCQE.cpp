// The effects editor's manager, as far as it exists: the single instance and
// the project's named effects.
#include "ParticleSystem_CQE/EffectsManagerCQE.h"

#include "ParticleSystem_CQE/ProjectEffect.h"
#include "tbx/core/assert.h"

namespace {
CEffectsManagerCQE* sSingleton = nullptr;
}

CEffectsManagerCQE::CEffectsManagerCQE() {
  TBX_ASSERT_MSG(sSingleton == nullptr, "0 == Singleton");
  sSingleton = this;
}

CEffectsManagerCQE::~CEffectsManagerCQE() {
  TBX_ASSERT_MSG(sSingleton != nullptr, "Singleton");
  if (sSingleton == this) sSingleton = nullptr;
}

CEffectsManagerCQE* CEffectsManagerCQE::GetSingleton() { return sSingleton; }

IEffectInterface* CEffectsManagerCQE::CreateEffect(const std::string& name) {
  if (m_projectEffects.count(name) == 0) return nullptr;
  return new CProjectEffect(name);
}
