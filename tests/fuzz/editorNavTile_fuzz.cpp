// libFuzzer target for the navigation tile files' reader: any bytes are read
// as a version-4 tile and converted to Detour's version 7. What is accepted
// must convert back to the same bytes, go into a navigation mesh and answer a
// query there without reading outside the tile.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "LogManager/LogManager.h"
#include "NavMeshTileBuilder/NavTileData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CLogManager* log = [] {
    auto* manager = new CLogManager();
    manager->EnableConsole(false);
    return manager;
  }();
  static dtNavMesh* mesh = [] {
    auto* navMesh = new dtNavMesh();
    const float origin[3] = {-10000, 0, -10000};
    if (!InitTileNavMesh(*navMesh, origin, 200)) std::abort();
    return navMesh;
  }();
  static dtNavMeshQuery* query = [] {
    auto* q = new dtNavMeshQuery();
    if (dtStatusFailed(q->init(mesh, 256))) std::abort();
    return q;
  }();
  if (size > (1u << 24)) return 0;
  const int length = static_cast<int>(size);

  int size7 = 0;
  DetourTileData tile = ConvertNavTileToVersion7(data, length, size7, "fuzz");
  if (tile) {
    int size4 = 0;
    auto back = ConvertNavTileToVersion4(tile.get(), size7, size4, "fuzz");
    if (!back || size4 != length || std::memcmp(back.get(), data, size) != 0) std::abort();

    const dtTileRef ref = AddNavTileFromFile(*mesh, data, length, "fuzz");
    if (ref != 0) {
      const dtMeshTile* added = mesh->getTileByRef(ref);
      // Queried at the tile's centre, where Detour's own tile arithmetic
      // stays within integers.
      float centre[3];
      bool inRange = true;
      for (int k = 0; k < 3; ++k) {
        centre[k] = added->header->bmin[k] * 0.5f + added->header->bmax[k] * 0.5f;
        inRange = inRange && std::isfinite(centre[k]) && std::fabs(centre[k]) < 1e7f;
      }
      const float extents[3] = {100, 3000, 100};
      dtQueryFilter filter;
      dtPolyRef nearest = 0;
      float point[3];
      if (inRange) query->findNearestPoly(centre, extents, &filter, &nearest, point);
      mesh->removeTile(ref, nullptr, nullptr);
    }
  }
  log->Clear();
  return 0;
}
