// The navigation-mesh tile builder of the level exports: one instance, made on
// first use.
#pragma once

class CNavMeshManager {
 public:
  static CNavMeshManager* GetInstance();

  // Builds and writes the navigation-mesh tiles of the loaded level. The
  // tile builder is not part of this editor yet: it says so and answers false.
  bool BuildNavMesh();
  // The level load's export flag; answers whether tiles were reloaded.
  bool LoadLevelTiles(bool exportFlag);

 private:
  CNavMeshManager() = default;
  bool m_exportFlag = false;
};
