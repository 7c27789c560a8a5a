// The terrain builder manager: it will hold the terrain brushes and pages.
// Terrains cannot be edited yet, so it holds no working objects.
// It also keeps the tile sets loaded so far, one per file, shared by every
// terrain that names them; it is made in every run, batch runs included.
#pragma once

#include <string>
#include <vector>

class CTileSet;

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

  // Entering and leaving the terrain edit mode. Without brushes and pages
  // there is nothing to arm yet: the manager only knows whether it is active
  // and how often it was made so.
  void Activate();
  void Deactivate();
  bool IsActive() const { return m_active; }
  int GetActivationCount() const { return m_activations; }

  // The tile set of that ".bdae" file, loaded on the first request (with
  // textures forced on) and kept until the manager goes; null for an empty
  // path or a file that does not load, which is tried again next time.
  CTileSet* GetTileSet(const std::string& path);

 private:
  std::vector<CTileSet*> m_TileSets;
  bool m_active = false;
  int m_activations = 0;
};
