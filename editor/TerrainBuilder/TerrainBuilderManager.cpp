// The terrain builder manager, as far as it exists: the single instance.
#include "TerrainBuilder/TerrainBuilderManager.h"

#include "tbx/core/assert.h"

namespace {
CTerrainBuilderManager* sTerrainBuilderManager = nullptr;
}

CTerrainBuilderManager::CTerrainBuilderManager() {
  TBX_ASSERT_MSG(sTerrainBuilderManager == nullptr, "0 == Singleton");
  sTerrainBuilderManager = this;
}

CTerrainBuilderManager::~CTerrainBuilderManager() {
  TBX_ASSERT_MSG(sTerrainBuilderManager != nullptr, "Singleton");
  if (sTerrainBuilderManager == this) sTerrainBuilderManager = nullptr;
}

CTerrainBuilderManager* CTerrainBuilderManager::GetSingleton() { return sTerrainBuilderManager; }

void CTerrainBuilderManager::Init() {}

void CTerrainBuilderManager::Activate() {
  m_active = true;
  ++m_activations;
}

void CTerrainBuilderManager::Deactivate() { m_active = false; }
