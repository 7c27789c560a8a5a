// The geometry builder manager, as far as it exists: the single instance.
#include "GeometryBuilder/GeometryBuilderManager.h"

#include "tbx/core/assert.h"

namespace {
CGeometryBuilderManager* sGeometryBuilderManager = nullptr;
}

CGeometryBuilderManager::CGeometryBuilderManager() {
  TBX_ASSERT_MSG(sGeometryBuilderManager == nullptr, "0 == Singleton");
  sGeometryBuilderManager = this;
}

CGeometryBuilderManager::~CGeometryBuilderManager() {
  TBX_ASSERT_MSG(sGeometryBuilderManager != nullptr, "Singleton");
  if (sGeometryBuilderManager == this) sGeometryBuilderManager = nullptr;
}

CGeometryBuilderManager* CGeometryBuilderManager::GetSingleton() { return sGeometryBuilderManager; }
