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

  // Entering and leaving the terrain edit mode. Without brushes and pages
  // there is nothing to arm yet: the manager only knows whether it is active
  // and how often it was made so.
  void Activate();
  void Deactivate();
  bool IsActive() const { return m_active; }
  int GetActivationCount() const { return m_activations; }

 private:
  bool m_active = false;
  int m_activations = 0;
};
