// The Recast tile builder: the triangles of one tile's input geometry become
// the tile's Detour data, written in the version-4 layout of the tile files.
#pragma once

#include <memory>

#include <recastnavigation/Recast.h>

#include "NavMeshTileBuilder/Sample.h"

// Walkable polygons (Recast's walkable area) become area 0; areas 0, 2 and 4
// get the flag 1, area 1 the flag 2, area 3 the flags 1 | 4; other areas keep
// their flags.
void SetPolyAreasAndFlags(unsigned char* areas, unsigned short* flags, int count);

class Sample_TileMesh : public Sample {
 public:
  // Cells along a tile's edge.
  static constexpr float kTileSize = 1000.0f;

  Sample_TileMesh();
  ~Sample_TileMesh() override;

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

  float m_tileSize = kTileSize;
  rcConfig m_cfg{};
  std::unique_ptr<rcContext> m_ctx;
  std::unique_ptr<SIntermediate> m_intermediate;
};
