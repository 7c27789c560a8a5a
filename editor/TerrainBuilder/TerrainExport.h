// What one export of a terrain collects before it writes the game's data:
// a record per ground tile and per exported cliff face, the vertex
// references of both vertex lists, the render lists the faces use and the
// tile bases their layers are painted with.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orvane/core/vector3d.h"

class CTerrainTile;
class CTileBase;
struct STerrainTileVertex;

struct STerrainExportRecord {
  // Face records owned by this record and the first of them in the faces.
  uint8_t m_FaceCount = 0;
  int32_t m_FirstFace = 0;
  // Positions in the vertex reference list of the two triangles' corners.
  int32_t m_VertexRefs[6] = {};
  // The same corners as indices into the written vertex list.
  uint16_t m_Indices[6] = {};
  // Index into the written material list, -1 until assigned.
  int32_t m_Material = -1;
  // Face records: the texture ids of the four layers, -1 for none.
  int32_t m_Textures[4] = {-1, -1, -1, -1};
  // Face records: the face tile.
  CTerrainTile* m_Tile = nullptr;
};

struct STerrainExportBuffer {
  // A face tile and the index of its record in m_Faces.
  using FaceUse = std::pair<CTerrainTile*, int>;

  // One per grid tile at (column - 1) + (row - 1) x width.
  std::vector<STerrainExportRecord> m_Records;
  std::vector<STerrainExportRecord> m_Faces;
  // Vertex places of the terrain node's vertex buffer; -1 once shared.
  std::vector<int32_t> m_GroundVertices;
  std::vector<int32_t> m_FaceVertices;
  // Positions of the render lists the faces are drawn with.
  std::set<int32_t> m_UsedRenderLists;
  // Every face layer by the base it is painted with, in a fixed order.
  std::map<CTileBase*, std::vector<FaceUse>> m_OverlayUses;
  // A record would own more faces than its count holds.
  bool m_FaceCountOverflow = false;
};

// What vertex sharing reads of the ground tiles, gathered in the walk that
// adds them: per place of the grid with a ring of border places (column and
// row 0 and one past the last), H + 2 places a column.
struct STerrainExportGrid {
  int width = 0;
  int height = 0;
  // The first vertex of a real ground tile's geometry; null elsewhere.
  std::vector<const STerrainTileVertex*> vertices;
  std::vector<uint8_t> sideMasks;
  size_t At(int column, int row) const {
    return static_cast<size_t>(column) * static_cast<size_t>(height + 2) + static_cast<size_t>(row);
  }
  const STerrainTileVertex* Vertices(int column, int row) const { return vertices[At(column, row)]; }
  int SideMask(int column, int row) const { return sideMasks[At(column, row)]; }
};

// CTerrainTile::ShareExportVertices of the ground tile at (column, row), read
// from the grid.
void ShareExportVertices(STerrainExportBuffer& buffer, const STerrainExportGrid& grid, int column, int row);

// Where one export writes and what it learns on the way.
struct STerrainExportPlace {
  // The level's folder (holding "textures" and "sprites") and name.
  std::string folder;
  std::string levelName;
  // The positions of the level's "Vrelmarker" objects in object id order.
  std::vector<orvane::core::vector3df> markers;
  // The position a marker without one of its own takes: the last one read.
  orvane::core::vector3df lastMarker{1000000000.0f, 1000000000.0f, 1000000000.0f};
  // Whether the pages and the minimap are rendered first.
  bool renderTextures = true;

  // The page plan: full pages E x F, strip slots S, full packed pages I and
  // the slots R of a last one of J pixels, page materials L.
  struct SPlan {
    int E = 0, F = 0, S = 0, I = 0, R = 0, J = 0, L = 0;
    bool repack = false;
  } plan;
  // The height-map grid and where the tiles start in it.
  struct SGrid {
    int GX = 0, GY = 0, firstX = 0, firstY = 0, firstTile = 0, firstRow = 0;
  } grid;
};

// Moves every face record's texture ids to its first slots, in their order,
// with the face's UV sets.
void CompactFaceTextures(STerrainExportBuffer& buffer);
// Gives every face record the material of its texture ids, pageMaterials +
// the position of its tuple among the distinct tuples (a tuple whose ids the
// record holds in the same order serves too, the UV sets following); the
// tuples.
std::vector<std::array<int32_t, 4>> AssignFaceMaterials(STerrainExportBuffer& buffer, int pageMaterials);
// The side of the height-map grid for a playable side (1 to 255).
int TerrainGridSide(int playable);
