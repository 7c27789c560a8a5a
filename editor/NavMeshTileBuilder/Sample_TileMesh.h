// The Recast tile builder: the triangles of one tile's input geometry become
// the tile's Detour data, written in the version-4 layout of the tile files;
// it also builds its own Detour navigation mesh over the geometry, whole or
// one tile at a time.
#pragma once

#include <memory>

#include <recastnavigation/Recast.h>

#include "NavMeshTileBuilder/NavTileData.h"
#include "NavMeshTileBuilder/Sample.h"

// Walkable polygons (Recast's walkable area) become area 0; areas 0, 2 and 4
// get the flag 1, area 1 the flag 2, area 3 the flags 1 | 4; other areas keep
// their flags.
void SetPolyAreasAndFlags(unsigned char* areas, unsigned short* flags, int count);

class Sample_TileMesh : public Sample {
 public:
  // Cells along a tile's edge.
  static constexpr float kTileSize = 1000.0f;

  // Largest tile count of the navigation mesh's references; the polygon
  // bits are what is left of 22.
  static constexpr int kMaxTileBits = 14;
  static constexpr int kTileAndPolyBits = 22;

  Sample_TileMesh();
  ~Sample_TileMesh() override;

  // Sizes the navigation mesh for the geometry's grid of tiles: 2^t tiles of
  // 2^(22 - t) polygons, t the bits of the tile count rounded up to a power
  // of two, at most 14. Both 0 without geometry.
  void HandleSettingsChanged() override;
  // Lets the tool reset and bind itself again.
  void HandleToolsChanged() override;
  // Builds a new navigation mesh over the geometry's bounds, every tile of
  // its grid. False, logged, without geometry or when the mesh cannot be set
  // up; tiles without walkable ground are left empty.
  bool HandleBuild() override;

  // Builds the tile under `pos` (navigation space) into the navigation mesh,
  // replacing the tile there; the mesh is set up over the geometry first
  // when there is none. True when a tile now stands there.
  bool BuildTile(const float* pos);
  // Removes the tile under `pos` from the navigation mesh. True when there
  // was one.
  bool RemoveTile(const float* pos);

  int GetMaxTiles() const { return m_maxTiles; }
  int GetMaxPolysPerTile() const { return m_maxPolysPerTile; }

  // Builds tile (tx, ty) over bounds [bmin, bmax] from the input geometry's
  // chunks that meet the tile. Returns the tile data in the version-4 layout
  // (released with delete[]) and its size, or null and size 0 without
  // geometry, without triangles in the tile, when a Recast or Detour step
  // fails, or when more than 6 vertices per polygon are asked for.
  std::unique_ptr<unsigned char[]> BuildTileData(int tx, int ty, const float* bmin, const float* bmax,
                                                 int& dataSize);

  // The Recast configuration of the last build.
  const rcConfig& GetConfig() const { return m_cfg; }
  float GetTileSize() const { return m_tileSize; }

 private:
  struct SIntermediate;

  // Releases what the last build kept.
  void Cleanup();
  void ComputeConfig(const float* bmin, const float* bmax);
  // Tile data in the installed Detour's layout, or null and size 0.
  DetourTileData BuildDetourTile(int tx, int ty, const float* bmin, const float* bmax, int& dataSize);
  // Tiles along X and Z covering the geometry's bounds; false without
  // geometry.
  bool TileGridSize(int& tilesX, int& tilesZ) const;
  // A fresh navigation mesh with its origin at the geometry's lower corner;
  // the mesh held before stays when it cannot be set up.
  bool InitNavMesh();
  // Builds tile (tx, ty) of the navigation mesh's grid into it, replacing
  // the tile there.
  bool BuildTileAt(int tx, int ty);

  float m_tileSize = kTileSize;
  int m_maxTiles = 0;
  int m_maxPolysPerTile = 0;
  rcConfig m_cfg{};
  std::unique_ptr<rcContext> m_ctx;
  std::unique_ptr<SIntermediate> m_intermediate;
};
