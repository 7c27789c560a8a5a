// libFuzzer target for the terrain's ".terr" reader: any bytes are loaded
// into an 8 x 8 terrain over a small tile set, and the tiles written back;
// nothing may read or write out of bounds, and a refused file must leave
// the tiles as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileBase.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "UndoRedo/UndoManager.h"
#include "tbx/core/assert.h"

namespace {

struct STerrainFuzzWorld {
  STerrainFuzzWorld() : undo(1u << 20) {
    tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
    log.EnableConsole(false);
    // "Grass" with one variation per corner mask, "Rock" with two full ones,
    // and an overlay "Road".
    const char* names[] = {"Grass", "Rock", "Road"};
    for (int t = 0; t < 3; ++t) {
      auto* type = new CTile();
      type->m_Name = names[t];
      type->m_Layer = t;
      type->m_Overlay = t == 2 ? 1 : 0;
      for (int mask = t == 2 ? 0 : 1; mask < (t == 2 ? 1 : 16); ++mask)
        for (int v = 0; v < (t == 1 ? 2 : 1); ++v)
          type->m_Bases[mask].push_back(new CTileBase(nullptr, type, false));
      tileSet.m_Tiles.push_back(type);
    }
  }
  CLogManager log;
  CUndoManager undo;
  CTileSet tileSet;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static STerrainFuzzWorld* world = new STerrainFuzzWorld();
  CTerrain terrain(3);
  if (!terrain.Resize({8, 8})) std::abort();
  terrain.SelectTileSet(&world->tileSet);
  CMemoryStream before(1024);
  terrain.WriteTerrainBytes(before);
  const bool loaded = terrain.LoadTerrainBytes(data, size, "fuzz.terr");
  CMemoryStream after(1024);
  terrain.WriteTerrainBytes(after);
  if (!loaded &&
      (before.GetSize() != after.GetSize() ||
       std::memcmp(before.GetBuffer(), after.GetBuffer(), static_cast<size_t>(before.GetSize())) != 0))
    std::abort();
  terrain.SelectTileSet(nullptr);
  world->log.Clear();
  return 0;
}
