// The terrain builder manager, as far as it exists: the single instance.
#include "TerrainBuilder/TerrainBuilderManager.h"

#include "tbx/core/assert.h"

namespace {
CTerrainBuilderManager* sSingleton = nullptr;
}

CTerrainBuilderManager::CTerrainBuilderManager() {
  TBX_ASSERT_MSG(sSingleton == nullptr, "0 == Singleton");
  sSingleton = this;
}

CTerrainBuilderManager::~CTerrainBuilderManager() {
  TBX_ASSERT_MSG(sSingleton != nullptr, "Singleton");
  if (sSingleton == this) sSingleton = nullptr;
}

CTerrainBuilderManager* CTerrainBuilderManager::GetSingleton() { return sSingleton; }

void CTerrainBuilderManager::Init() {}

void CTerrainBuilderManager::Activate() {
  m_active = true;
  ++m_activations;
}

void CTerrainBuilderManager::Deactivate() { m_active = false; }
