// Small navigation-space soups for the tile builder's tests: quads that are
// floors or ramps, and the bounds of a tile on the editor's 100 x 100 grid.
#pragma once

#include <memory>
#include <string>

#include "NavMeshTileBuilder/InputGeometry.h"
#include "NavMeshTileBuilder/Sample_TileMesh.h"

namespace navtest {

// Lower corner of the grid (editor -1000000 over 100) and a tile's edge.
constexpr float kGridOrigin = -10000.0f;
constexpr float kTileEdge = 200.0f;

// A quad over x0..x1, z0..z1, at height y0 along x0 rising to y1 along x1,
// facing up.
inline void AddQuad(InputMesh& mesh, float x0, float z0, float x1, float z1, float y0, float y1) {
  const int base = mesh.GetVertexCount();
  mesh.AddVertex(x0, y0, z0);
  mesh.AddVertex(x0, y0, z1);
  mesh.AddVertex(x1, y1, z1);
  mesh.AddVertex(x1, y1, z0);
  mesh.AddTriangle(base, base + 1, base + 2);
  mesh.AddTriangle(base, base + 2, base + 3);
}

// The bounds the navigation-mesh export gives tile (tx, ty).
inline void TileBounds(int tx, int ty, float bmin[3], float bmax[3]) {
  bmin[0] = kGridOrigin + kTileEdge * static_cast<float>(tx);
  bmin[1] = -500.0f;
  bmin[2] = kGridOrigin + kTileEdge * static_cast<float>(ty);
  bmax[0] = bmin[0] + kTileEdge;
  bmax[1] = 5000.0f;
  bmax[2] = bmin[2] + kTileEdge;
}

// Two floors at heights 0 and 1 joined by a ramp over x = 196..206, 20 units
// deep (z 90..110). The lower floor starts at x = 0, so the border of tiles
// (50, 50) and (51, 50) at x = 200 crosses the ramp, and so does the first
// tile border of a grid laid from the soup's own lower corner.
inline InputMesh TwoFloorsAcrossATileBorder() {
  InputMesh level;
  AddQuad(level, 0, 90, 196, 110, 0, 0);    // lower floor
  AddQuad(level, 196, 90, 206, 110, 0, 1);  // ramp
  AddQuad(level, 206, 90, 250, 110, 1, 1);  // upper floor
  return level;
}

// Builds tile (tx, ty) from a fresh geometry over a copy of `soup`.
inline std::unique_ptr<unsigned char[]> BuildTile(Sample_TileMesh& builder, const InputMesh& soup, int tx, int ty,
                                                  int& size) {
  InputGeometry geometry;
  if (!geometry.SetMesh(std::make_unique<InputMesh>(soup))) return nullptr;
  builder.HandleMeshChanged(&geometry);
  float bmin[3], bmax[3];
  TileBounds(tx, ty, bmin, bmax);
  auto data = builder.BuildTileData(tx, ty, bmin, bmax, size);
  builder.HandleMeshChanged(nullptr);
  return data;
}

}  // namespace navtest
