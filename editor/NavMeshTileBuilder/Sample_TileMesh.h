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
  // up; tiles without walkable ground are left empty. The new mesh replaces
  // the old one: a pointer from GetNavMesh is invalid afterwards.
  bool HandleBuild() override;

  // Builds the tile under `pos` (navigation space) into the navigation mesh,
  // replacing the tile there once the new one is built (a failed build, which
  // is logged, keeps it; a place without ground is emptied). The mesh is set
  // up over the geometry first when there is none or when it lies over other
  // bounds or another tile width (the geometry or the cell size changed),
  // which invalidates a pointer from GetNavMesh. True when a new tile now
  // stands there; false, logged, without geometry.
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
  // `noGround` tells a tile without walkable ground from a failed build.
  DetourTileData BuildDetourTile(int tx, int ty, const float* bmin, const float* bmax, int& dataSize,
                                 bool& noGround);
  // Whether there is geometry with its mesh and chunky mesh to build from;
  // logs the missing geometry when `report` (a user's build or click).
  bool HasInput(bool report = false) const;
  // A tile's edge in navigation units: tile size x cell size.
  float TileWidth() const;
  // Tiles along X and Z covering the geometry's bounds; false without
  // geometry.
  bool TileGridSize(int& tilesX, int& tilesZ) const;
  // Whether the navigation mesh lies over the geometry: its origin at the
  // geometry's lower corner, its tiles TileWidth() wide.
  bool NavMeshFitsGeometry() const;
  // A fresh navigation mesh with its origin at the geometry's lower corner;
  // the mesh held before stays when it cannot be set up. Needs HasInput().
  bool InitNavMesh();
  // The navigation mesh's tile (tx, ty) under `pos` and the tile standing
  // there (0 for none).
  dtTileRef TileUnder(const float* pos, int& tx, int& ty) const;
  // Builds tile (tx, ty) of the navigation mesh's grid into it, then
  // replaces `old` (0 for none) with it.
  bool BuildTileAt(int tx, int ty, dtTileRef old);

  float m_tileSize = kTileSize;
  int m_maxTiles = 0;
  int m_maxPolysPerTile = 0;
  rcConfig m_cfg{};
  std::unique_ptr<rcContext> m_ctx;
  std::unique_ptr<SIntermediate> m_intermediate;
};
