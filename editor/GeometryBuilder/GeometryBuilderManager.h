// The geometry builder manager of the level view. Its tools arrive with the
// level view; until then it is only the single instance.
#pragma once

class CGeometryBuilderManager {
 public:
  CGeometryBuilderManager();
  ~CGeometryBuilderManager();
  CGeometryBuilderManager(const CGeometryBuilderManager&) = delete;
  CGeometryBuilderManager& operator=(const CGeometryBuilderManager&) = delete;

  static CGeometryBuilderManager* GetSingleton();
};
