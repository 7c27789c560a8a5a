// A terrain part without a level, under a live undo manager and log, and
// tile sets made in memory (tile types with variation groups of given sizes)
// for the terrain and tile tests.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "LogManager/LogManager.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TerrainTileSide.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileBase.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "UndoRedo/UndoManager.h"

namespace lanthorn::test {

class CTerrainFixture : public ::testing::Test {
 protected:
  CTerrainFixture() : m_undo(1u << 22) {
    m_log.EnableConsole(false);
    ResetTerrainJitter();
    m_terrain = std::make_unique<CTerrain>(7);
  }

  void Resize(int width, int height) { ASSERT_TRUE(m_terrain->Resize({width, height})); }
  CTerrainTile* Tile(int column, int row) const { return m_terrain->GetTile(column, row); }

  // A tile type of the set; `groups` gives (corner mask, variation count) pairs.
  CTile* AddTileType(const char* name, int layer, int cliff, std::initializer_list<std::pair<int, int>> groups,
                     int levels = 0) {
    auto* tile = new CTile();
    tile->m_Name = name;
    tile->m_Layer = layer;
    tile->m_Cliff = cliff;
    for (const auto& [mask, count] : groups) {
      for (int v = 0; v < count; ++v) {
        auto* base = new CTileBase(nullptr, tile, false);
        base->m_Levels = static_cast<orvane::s8>(levels);
        tile->m_Bases[mask].push_back(base);
      }
    }
    m_tileSet.m_Tiles.push_back(tile);
    return tile;
  }

  bool Logged(int kind, const wxString& part) const {
    for (const SLogEntry* entry : m_log.GetEntries())
      if (entry->m_kind == kind && entry->m_text.Contains(part)) return true;
    return false;
  }
  int CountLogged(int kind, const wxString& part) const {
    int count = 0;
    for (const SLogEntry* entry : m_log.GetEntries())
      if (entry->m_kind == kind && entry->m_text.Contains(part)) ++count;
    return count;
  }

  CLogManager m_log;
  CUndoManager m_undo;
  // Declared before the terrain, which keeps pointers into it.
  CTileSet m_tileSet;
  std::unique_ptr<CTerrain> m_terrain;
};

}  // namespace lanthorn::test
