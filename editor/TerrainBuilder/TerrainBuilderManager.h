// The terrain builder manager: it will hold the terrain brushes and pages.
// Terrains cannot be edited yet, so it holds no working objects.
#pragma once

class CTerrainBuilderManager {
 public:
  CTerrainBuilderManager();
  virtual ~CTerrainBuilderManager();
  CTerrainBuilderManager(const CTerrainBuilderManager&) = delete;
  CTerrainBuilderManager& operator=(const CTerrainBuilderManager&) = delete;

  static CTerrainBuilderManager* GetSingleton();

  // Creates the builder's working objects once the main window exists; there
  // are none yet.
  void Init();
};
