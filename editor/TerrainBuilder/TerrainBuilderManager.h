// The terrain builder manager: it holds the terrain materials and the
// brush settings the terrain nodes draw with.
// It also keeps the tile sets loaded so far, one per file, shared by every
// terrain that names them; it is made in every run, batch runs included.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "orvane/video/CMaterial.h"

class CTerrainBrush;
class CTileSet;

class CTerrainBuilderManager {
 public:
  CTerrainBuilderManager();
  virtual ~CTerrainBuilderManager();
  CTerrainBuilderManager(const CTerrainBuilderManager&) = delete;
  CTerrainBuilderManager& operator=(const CTerrainBuilderManager&) = delete;

  static CTerrainBuilderManager* GetSingleton();

  // Creates the builder's working objects once the main window and the
  // render device exist: the materials of "./TerrainEffects.bdae" and the
  // brush.
  void Init();

  // One material per effect of "./TerrainEffects.bdae" (at least one, the
  // material the terrain and brush nodes draw with). False, with a log
  // line, when the file gives no effect or there is no render device; the
  // materials are then empty.
  bool LoadEffects();
  // A referenced copy of material `index`; empty before LoadEffects or for
  // an index out of range.
  orvane::video::CMaterialPtr GetMaterial(size_t index) const;
  size_t GetMaterialCount() const { return m_Materials.size(); }
  // Materials built elsewhere in place of the file's, for a driver that
  // cannot build the file's shaders (the tests' recording driver).
  void UseMaterials(std::vector<orvane::video::CMaterialPtr> materials) { m_Materials = std::move(materials); }

  // The brush's settings as the scene nodes read them; null before Init.
  CTerrainBrush* GetBrush() const { return m_Brush.get(); }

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
  std::unique_ptr<CTerrainBrush> m_Brush;
  std::vector<CTileSet*> m_TileSets;
  std::vector<orvane::video::CMaterialPtr> m_Materials;
  bool m_active = false;
  int m_activations = 0;
};
