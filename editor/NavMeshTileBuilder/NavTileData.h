// Navigation tiles on disk and in Detour: tiles are written in Detour's
// version-4 layout (96-byte header, 8-byte detail meshes of four u16, 32-byte
// off-mesh connections), while the installed Detour builds and reads version 7
// (100-byte header with a layer, 12-byte detail meshes, 36-byte off-mesh
// connections with a user id). These convert between the two, and set up the
// navigation mesh that the tiles are added to.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>

// Tile data as Detour allocates and frees it (dtAlloc / dtFree).
struct SDetourDataFree {
  void operator()(unsigned char* data) const { dtFree(data); }
};
using DetourTileData = std::unique_ptr<unsigned char[], SDetourDataFree>;

// The version the tile files carry at offset 4.
constexpr int kNavTileFileVersion = 4;
constexpr int kNavTileFileHeaderSize = 96;
// Limits of the navigation mesh the tiles go into: tile and polygon bits of a
// 32-bit reference leave Detour at least 10 bits of salt.
constexpr int kNavMeshMaxTiles = 1024;
constexpr int kNavMeshMaxPolysPerTile = 4096;

// Version-7 tile data (as dtCreateNavMeshData returns it) in the version-4
// layout, or null with a log line naming `name` when the data is not a valid
// version-7 tile or a detail mesh's vertex or triangle base does not fit 16
// bits. `size` gets the byte count (0 with null).
std::unique_ptr<unsigned char[]> ConvertNavTileToVersion4(const unsigned char* data, int dataSize, int& size,
                                                          const std::string& name);

// Version-4 file bytes as version-7 tile data ready for dtNavMesh::addTile,
// or null with a log line naming `name` when the bytes are not a complete,
// consistent version-4 tile: wrong magic or version, truncated, counts or
// indices that point past the data, or a detail mesh whose counts do not fit
// version 7's bytes. Never reads outside [data, data + dataSize).
DetourTileData ConvertNavTileToVersion7(const unsigned char* data, int dataSize, int& size, const std::string& name);

// Initialises `mesh` for tiles of `tileSize` units on a grid whose lower
// corner is `origin` (navigation space, Y up), with room for `maxTiles` tiles
// of `maxPolysPerTile` polygons. False, logged, when Detour refuses.
bool InitTileNavMesh(dtNavMesh& mesh, const float origin[3], float tileSize, int maxTiles = kNavMeshMaxTiles,
                     int maxPolysPerTile = kNavMeshMaxPolysPerTile);

// Adds version-7 tile data to `mesh`, which then owns it. Returns the tile's
// reference, or 0 with a log line naming `name` (the data is then freed) when
// the tile has more polygons than the mesh's references hold, its place is
// taken or the mesh is full.
dtTileRef AddNavTile(dtNavMesh& mesh, DetourTileData tile, int size, const std::string& name);

// Converts the version-4 bytes of a tile file and adds them to `mesh`, which
// then owns the converted copy. Returns the tile's reference, or 0 with a log
// line naming `name` when the bytes are refused, the tile has more polygons
// than the mesh's references hold, its place is taken or the mesh is full.
dtTileRef AddNavTileFromFile(dtNavMesh& mesh, const unsigned char* data, int dataSize, const std::string& name);
