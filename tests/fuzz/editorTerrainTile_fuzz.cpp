// libFuzzer target for the terrain tile record's reader: any bytes are read
// as one tile record into a tile in the middle of a small terrain with a
// tile set, then as an undo payload of that terrain. Whatever is read must
// stay inside the tile's arrays and write back without fault.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileBase.h"
#include "TerrainBuilder/TileSet/TileSet.h"

namespace {

CTile* AddFuzzTileType(CTileSet& set, const char* name, int layer, int cliff, int overlay) {
  auto* tile = new CTile();
  tile->m_Name = name;
  tile->m_Layer = layer;
  tile->m_Cliff = cliff;
  tile->m_Overlay = overlay;
  for (int mask : {0, 3, 15})
    for (int v = 0; v < 2; ++v) tile->m_Bases[mask].push_back(new CTileBase(nullptr, tile, false));
  set.m_Tiles.push_back(tile);
  return tile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CLogManager* log = [] {
    auto* manager = new CLogManager();
    manager->EnableConsole(false);
    return manager;
  }();
  static CTileSet* tileSet = [] {
    auto* set = new CTileSet();
    AddFuzzTileType(*set, "Grass", 0, 0, 0);
    AddFuzzTileType(*set, "CliffDetail", 0, 1, 0);
    AddFuzzTileType(*set, "Road", 1, 0, 1);
    return set;
  }();
  if (size > (1u << 20)) return 0;
  log->Clear();

  CTerrain terrain(1);
  terrain.Resize({4, 4});
  terrain.SelectTileSet(tileSet);
  std::vector<uint8_t> bytes(data, data + size);
  CMemoryStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
  CTerrainTile* tile = terrain.GetTile(2, 2);
  if (tile->Read(stream) > 0) {
    CMemoryStream back(256);
    tile->Write(back, 0xF85);
  }
  terrain.ApplyUndoRedo(1, bytes.data(), static_cast<int>(bytes.size()));
  return 0;
}
