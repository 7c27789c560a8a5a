// The geometry builder manager, as far as it exists: the single instance.
#include "GeometryBuilder/GeometryBuilderManager.h"

#include "tbx/core/assert.h"

namespace {
CGeometryBuilderManager* sSingleton = nullptr;
}

CGeometryBuilderManager::CGeometryBuilderManager() {
  TBX_ASSERT_MSG(sSingleton == nullptr, "0 == Singleton");
  sSingleton = this;
}

CGeometryBuilderManager::~CGeometryBuilderManager() {
  TBX_ASSERT_MSG(sSingleton != nullptr, "Singleton");
  if (sSingleton == this) sSingleton = nullptr;
}

CGeometryBuilderManager* CGeometryBuilderManager::GetSingleton() { return sSingleton; }
