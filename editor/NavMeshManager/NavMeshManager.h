// The navigation-mesh tile builder of the level exports: one instance, made on
// first use.
#pragma once

class CNavMeshManager {
 public:
  static CNavMeshManager* GetSingleton();

  // Builds and writes the navigation-mesh tiles of the loaded level. The
  // tile builder is not part of this editor yet: it says so and answers false.
  bool BuildNavMesh();

 private:
  CNavMeshManager() = default;
};
