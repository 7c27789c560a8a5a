// The Recast steps of one tile, from the chunks of the input geometry that
// meet the tile to Detour's tile data, then to the tile files' layout.
#include "NavMeshTileBuilder/Sample_TileMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>

#include "LogManager/LogManager.h"
#include "NavMeshTileBuilder/InputGeometry.h"
#include "NavMeshTileBuilder/NavTileData.h"
#include "NavMeshTileBuilder/SampleTool.h"

namespace {

// Recast's own errors reach the editor's log; its progress lines and timers
// stay off.
class CTileBuildContext : public rcContext {
 public:
  // Passing true switches on both logging and timers in rcContext, so the timers are switched off
  // again here.
  CTileBuildContext() : rcContext(true) { enableTimer(false); }

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_ERROR) return;
    EditorLogError(wxString::FromUTF8(msg, static_cast<size_t>(len)));
  }
};

// Recast's rcAlloc functions create these objects, so each deleter calls the matching rcFree
// function instead of delete.
struct SHeightfieldFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct SCompactHeightfieldFree {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct SContourSetFree {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct SPolyMeshFree {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct SPolyMeshDetailFree {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

std::string TileName(int tx, int ty) {
  char name[64];
  std::snprintf(name, sizeof(name), "tile %d x %d", tx, ty);
  return name;
}

// Longer than any tile's polygon: no point of a polygon's edges or inside is
// sampled.
constexpr float kNoDetailSampling = 1e6f;

}  // namespace

// Working data of one tile build, with each stage made from the ones before it. BuildDetourTile
// drops the large stages once they have been used; after a successful build the polygon mesh and
// its detail mesh remain until the next Cleanup.
struct Sample_TileMesh::SIntermediate {
  std::vector<unsigned char> triangleAreas;
  std::unique_ptr<rcHeightfield, SHeightfieldFree> solid;
  std::unique_ptr<rcCompactHeightfield, SCompactHeightfieldFree> chf;
  std::unique_ptr<rcContourSet, SContourSetFree> cset;
  std::unique_ptr<rcPolyMesh, SPolyMeshFree> pmesh;
  std::unique_ptr<rcPolyMeshDetail, SPolyMeshDetailFree> dmesh;
};

// The area is rewritten before the switch, so a walkable polygon falls into case 0: area 63
// becomes 0 with flag 1. Area 3 ends with flag 5, and an area such as 7 leaves its flag entry as
// it was.
void SetPolyAreasAndFlags(unsigned char* areas, unsigned short* flags, int count) {
  for (int i = 0; i < count; ++i) {
    // Recast marks walkable spans 63 (older releases used 255): both are the
    // plain ground area 0.
    if (areas[i] == RC_WALKABLE_AREA || areas[i] == 255) areas[i] = 0;
    switch (areas[i]) {
      case 0:
      case 2:
      case 4:
        flags[i] = 1;
        break;
      case 1:
        flags[i] = 2;
        break;
      case 3:
        flags[i] = 1 | 4;
        break;
      default:
        break;
    }
  }
}

// Both objects exist for the builder's whole life, which lets Cleanup and BuildDetourTile
// dereference them without a null check.
Sample_TileMesh::Sample_TileMesh()
    : m_ctx(std::make_unique<CTileBuildContext>()), m_intermediate(std::make_unique<SIntermediate>()) {}

Sample_TileMesh::~Sample_TileMesh() { Cleanup(); }

// Assigning an empty set frees each stage still held through its deleter, while the SIntermediate
// object itself stays in place.
void Sample_TileMesh::Cleanup() { *m_intermediate = SIntermediate{}; }

void Sample_TileMesh::ComputeConfig(const float* bmin, const float* bmax) {
  const SSampleSettings& s = m_settings;
  std::memset(&m_cfg, 0, sizeof(m_cfg));
  m_cfg.cs = s.cellSize;
  m_cfg.ch = s.cellHeight;
  m_cfg.walkableSlopeAngle = s.agentMaxSlope;
  m_cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / m_cfg.ch));
  m_cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / m_cfg.ch));
  m_cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / m_cfg.cs));
  // In double precision: 12 / 0.2f is just below 60 and truncates to 59,
  // where the single-precision quotient would round up to 60.
  m_cfg.maxEdgeLen = static_cast<int>(static_cast<double>(s.edgeMaxLen) / static_cast<double>(s.cellSize));
  m_cfg.maxSimplificationError = s.edgeMaxError;
  m_cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  m_cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
  m_cfg.maxVertsPerPoly = static_cast<int>(s.vertsPerPoly);
  m_cfg.tileSize = static_cast<int>(m_tileSize);
  // The border brings in geometry from around the tile, so erosion and regions at its edge take
  // the neighbouring ground into account. A radius of 1 cell gives a border of 4, and a 1000-cell
  // tile becomes a grid of 1008 x 1008.
  m_cfg.borderSize = m_cfg.walkableRadius + 3;
  m_cfg.width = m_cfg.tileSize + m_cfg.borderSize * 2;
  m_cfg.height = m_cfg.tileSize + m_cfg.borderSize * 2;
  // A setting below 0.9 turns sampling off and is stored as 0, which BuildDetourTile replaces
  // before it calls Recast. The default 6 gives 0.2 * 6 = 1.2 units.
  m_cfg.detailSampleDist = s.detailSampleDist < 0.9f ? 0 : s.cellSize * s.detailSampleDist;
  m_cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
  rcVcopy(m_cfg.bmin, bmin);
  rcVcopy(m_cfg.bmax, bmax);
  // The bounds grow sideways only, by 4 * 0.2 = 0.8 units on each side with the default settings,
  // to match the widened grid. Y is the height axis and has no border.
  m_cfg.bmin[0] -= m_cfg.borderSize * m_cfg.cs;
  m_cfg.bmin[2] -= m_cfg.borderSize * m_cfg.cs;
  m_cfg.bmax[0] += m_cfg.borderSize * m_cfg.cs;
  m_cfg.bmax[2] += m_cfg.borderSize * m_cfg.cs;
}

// The reason for an empty result is dropped here: a tile without ground and a failed step both
// give null. The intermediate Detour data is freed on return, and the caller owns only the
// converted copy.
std::unique_ptr<unsigned char[]> Sample_TileMesh::BuildTileData(int tx, int ty, const float* bmin, const float* bmax,
                                                                int& dataSize) {
  dataSize = 0;
  int detourSize = 0;
  bool noGround = false;
  const DetourTileData tile = BuildDetourTile(tx, ty, bmin, bmax, detourSize, noGround);
  if (!tile) return nullptr;
  return ConvertNavTileToVersion4(tile.get(), detourSize, dataSize, TileName(tx, ty));
}

// Runs the Recast stages in order, each reading the result of the one before, and hands the final
// meshes to Detour. Any early return leaves `dataSize` at 0; `noGround` is set only when no chunk
// meets the tile or no contour comes out, which BuildTileAt relies on to decide whether the old
// tile may be removed.
DetourTileData Sample_TileMesh::BuildDetourTile(int tx, int ty, const float* bmin, const float* bmax, int& dataSize,
                                                bool& noGround) {
  dataSize = 0;
  noGround = false;
  if (!HasInput()) return nullptr;

  Cleanup();
  ComputeConfig(bmin, bmax);
  rcContext* ctx = m_ctx.get();
  SIntermediate& r = *m_intermediate;
  const InputMesh& mesh = *m_geom->GetMesh();
  const ChunkyTriMesh& chunky = *m_geom->GetChunkyMesh();

  r.solid.reset(rcAllocHeightfield());
  if (!r.solid || !rcCreateHeightfield(ctx, *r.solid, m_cfg.width, m_cfg.height, m_cfg.bmin, m_cfg.bmax, m_cfg.cs,
                                       m_cfg.ch))
    return nullptr;

  // Every chunk that meets the tile is rasterised, however many there are.
  std::vector<int> chunkIds;
  try {
    // Both buffers are sized for the worst case: the area buffer for the largest chunk, since it
    // is reused for each one, and the id list for every leaf.
    r.triangleAreas.resize(static_cast<size_t>(chunky.GetMaxTrianglesPerChunk()));
    chunkIds.resize(static_cast<size_t>(chunky.GetLeafCount()));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Chunks are searched in the XZ plane with the widened bounds, so a chunk that touches only the
  // border is rasterised too.
  const float tbmin[2] = {m_cfg.bmin[0], m_cfg.bmin[2]};
  const float tbmax[2] = {m_cfg.bmax[0], m_cfg.bmax[2]};
  const int chunkCount = chunky.FindChunksInRect(tbmin, tbmax, chunkIds.data(), static_cast<int>(chunkIds.size()));
  if (chunkCount == 0) {
    noGround = true;
    return nullptr;
  }

  const float* verts = mesh.GetVertices();
  const int vertexCount = mesh.GetVertexCount();
  for (int k = 0; k < chunkCount; ++k) {
    const ChunkyTriMeshNode& node = chunky.GetNodes()[chunkIds[k]];
    // Each triangle takes three vertex indices, so a chunk whose first triangle is 10 starts at
    // index 30.
    const int* tris = &chunky.GetTriangles()[node.i * 3];
    // rcMarkWalkableTriangles writes only the entries of walkable triangles. Without the clear,
    // steep triangles would keep the marks of the previous chunk.
    std::memset(r.triangleAreas.data(), 0, static_cast<size_t>(node.n));
    rcMarkWalkableTriangles(ctx, m_cfg.walkableSlopeAngle, verts, vertexCount, tris, node.n, r.triangleAreas.data());
    if (!rcRasterizeTriangles(ctx, verts, vertexCount, tris, r.triangleAreas.data(), node.n, *r.solid,
                              m_cfg.walkableClimb))
      return nullptr;
  }
  r.triangleAreas = {};

  // The order matters: the first filter makes low obstacles walkable again, and the next two then
  // take away ledges and spans with too little headroom. Run later, it could undo the ledge
  // filter.
  rcFilterLowHangingWalkableObstacles(ctx, m_cfg.walkableClimb, *r.solid);
  rcFilterLedgeSpans(ctx, m_cfg.walkableHeight, m_cfg.walkableClimb, *r.solid);
  rcFilterWalkableLowHeightSpans(ctx, m_cfg.walkableHeight, *r.solid);

  r.chf.reset(rcAllocCompactHeightfield());
  if (!r.chf || !rcBuildCompactHeightfield(ctx, m_cfg.walkableHeight, m_cfg.walkableClimb, *r.solid, *r.chf))
    return nullptr;
  // The compact heightfield replaces the solid one for all later steps, so the memory can go
  // before the next stages allocate theirs.
  r.solid.reset();

  // Erosion comes first so that the distance field is measured from the eroded edge, and
  // rcBuildRegions needs that distance field. The border size keeps the border cells out of the
  // tile's regions.
  if (!rcErodeWalkableArea(ctx, m_cfg.walkableRadius, *r.chf)) return nullptr;
  if (!rcBuildDistanceField(ctx, *r.chf)) return nullptr;
  if (!rcBuildRegions(ctx, *r.chf, m_cfg.borderSize, m_cfg.minRegionArea, m_cfg.mergeRegionArea)) return nullptr;

  r.cset.reset(rcAllocContourSet());
  if (!r.cset || !rcBuildContours(ctx, *r.chf, m_cfg.maxSimplificationError, m_cfg.maxEdgeLen, *r.cset))
    return nullptr;
  // Triangles were present but none left walkable ground, for example when all are too steep. This
  // is reported as an empty place, not as a failure.
  if (r.cset->nconts == 0) {
    noGround = true;
    return nullptr;
  }

  r.pmesh.reset(rcAllocPolyMesh());
  if (!r.pmesh || !rcBuildPolyMesh(ctx, *r.cset, m_cfg.maxVertsPerPoly, *r.pmesh)) return nullptr;
  // The installed Recast crashes on a sample distance of 0 (its hull stays
  // empty); a distance longer than any polygon samples nothing as well.
  const float sampleDist = m_cfg.detailSampleDist > 0 ? m_cfg.detailSampleDist : kNoDetailSampling;
  r.dmesh.reset(rcAllocPolyMeshDetail());
  if (!r.dmesh ||
      !rcBuildPolyMeshDetail(ctx, *r.pmesh, *r.chf, sampleDist, m_cfg.detailSampleMaxError, *r.dmesh))
    return nullptr;
  // The detail mesh was the last step to read the compact heightfield. The two polygon meshes must
  // stay, because the Detour parameters below point into them.
  r.chf.reset();
  r.cset.reset();

  // Detour polygons hold at most DT_VERTS_PER_POLYGON (6) vertices, so a setting of 6 passes and 7
  // ends the build here.
  if (m_cfg.maxVertsPerPoly > DT_VERTS_PER_POLYGON) return nullptr;
  rcPolyMesh& pmesh = *r.pmesh;
  // The border is already off the vertices: the contours leave Recast
  // relative to the tile's own corner.
  if (pmesh.nverts >= 0xffff) return nullptr;
  // Detour copies areas and flags into the tile, so they must be final before dtCreateNavMeshData
  // runs.
  SetPolyAreasAndFlags(pmesh.areas, pmesh.flags, pmesh.npolys);

  dtNavMeshCreateParams params;
  // Zeroing leaves the fields not set below empty: the tile gets no off-mesh connections and goes
  // to layer 0, the layer TileUnder looks in.
  std::memset(&params, 0, sizeof(params));
  params.verts = pmesh.verts;
  params.vertCount = pmesh.nverts;
  params.polys = pmesh.polys;
  params.polyAreas = pmesh.areas;
  params.polyFlags = pmesh.flags;
  params.polyCount = pmesh.npolys;
  params.nvp = pmesh.nvp;
  params.detailMeshes = r.dmesh->meshes;
  params.detailVerts = r.dmesh->verts;
  params.detailVertsCount = r.dmesh->nverts;
  params.detailTris = r.dmesh->tris;
  params.detailTriCount = r.dmesh->ntris;
  params.tileX = tx;
  params.tileY = ty;
  // These are the tile's own bounds, not the widened ones in m_cfg. The vertices count cells from
  // the tile's corner, so the widened corner would shift the whole tile by the border.
  rcVcopy(params.bmin, bmin);
  rcVcopy(params.bmax, bmax);
  // Detour takes the agent's sizes in navigation units, so they come from the settings and not
  // from the cell counts in m_cfg.
  params.walkableHeight = m_settings.agentHeight;
  params.walkableRadius = m_settings.agentRadius;
  params.walkableClimb = m_settings.agentMaxClimb;
  params.cs = m_cfg.cs;
  params.ch = m_cfg.ch;
  params.buildBvTree = true;

  unsigned char* detourData = nullptr;
  int detourSize = 0;
  if (!dtCreateNavMeshData(&params, &detourData, &detourSize)) return nullptr;
  dataSize = detourSize;
  // The buffer comes from Detour's allocator, and wrapping it here makes sure that dtFree releases
  // it.
  return DetourTileData(detourData);
}

// The chunky mesh is required as well as the mesh. Code that reads m_geom without a check, such as
// InitNavMesh, depends on a caller having passed this test.
bool Sample_TileMesh::HasInput(bool report) const {
  if (m_geom != nullptr && m_geom->GetMesh() != nullptr && m_geom->GetChunkyMesh() != nullptr) return true;
  if (report) EditorLogError("The navigation mesh cannot be built: there is no input geometry.");
  return false;
}

// With 1000 cells of 0.2 units a tile is 200 units wide.
float Sample_TileMesh::TileWidth() const { return m_tileSize * m_settings.cellSize; }

bool Sample_TileMesh::TileGridSize(int& tilesX, int& tilesZ) const {
  tilesX = tilesZ = 0;
  if (!HasInput()) return false;
  const float* bmin = m_geom->GetMeshBoundsMin();
  const float* bmax = m_geom->GetMeshBoundsMax();
  const double width = TileWidth();
  // Every bit of geometry past a tile's border needs the next tile; bounds
  // without extent still lie in one tile.
  const auto tiles = [width](float lo, float hi) {
    // For tiles 200 units wide, an extent of 450 gives 2.25 and so 3 tiles, an extent of 400 gives
    // exactly 2, and an extent of 0 is raised to 1.
    return std::max(1, static_cast<int>(std::ceil((static_cast<double>(hi) - lo) / width)));
  };
  tilesX = tiles(bmin[0], bmax[0]);
  tilesZ = tiles(bmin[2], bmax[2]);
  return true;
}

void Sample_TileMesh::HandleSettingsChanged() {
  int tilesX = 0, tilesZ = 0;
  if (!TileGridSize(tilesX, tilesZ)) {
    m_maxTiles = 0;
    m_maxPolysPerTile = 0;
    return;
  }
  // The product is taken in 64 bits because two large int counts could overflow 32.
  const int64_t tiles = int64_t{tilesX} * tilesZ;
  int tileBits = 0;
  while (tileBits < kMaxTileBits && (int64_t{1} << tileBits) < tiles) ++tileBits;
  // A grid of 3 x 2 = 6 tiles needs 3 bits: room for 8 tiles of 2^19 = 524288 polygons each. With
  // 20000 tiles the loop stops at 14 bits, giving 16384 tiles of 256 polygons.
  m_maxTiles = 1 << tileBits;
  m_maxPolysPerTile = 1 << (kTileAndPolyBits - tileBits);
}

void Sample_TileMesh::HandleToolsChanged() {
  if (!m_tool) return;
  m_tool->Reset();
  m_tool->Init(this);
}

// Exact float comparison works because InitNavMesh passes on the same corner and the same
// TileWidth() result, so unchanged input gives identical values. With a mesh present m_geom is
// read unchecked; BuildTile calls HasInput first.
bool Sample_TileMesh::NavMeshFitsGeometry() const {
  if (!m_navMesh) return false;
  const dtNavMeshParams& grid = *m_navMesh->getParams();
  const float* bmin = m_geom->GetMeshBoundsMin();
  return grid.orig[0] == bmin[0] && grid.orig[1] == bmin[1] && grid.orig[2] == bmin[2] &&
         grid.tileWidth == TileWidth() && grid.tileHeight == TileWidth();
}

bool Sample_TileMesh::InitNavMesh() {
  // The counts follow the geometry the mesh is built over.
  HandleSettingsChanged();
  std::unique_ptr<dtNavMesh, SNavMeshFree> mesh(dtAllocNavMesh());
  if (!mesh) {
    EditorLogError("The navigation mesh cannot be allocated.");
    return false;
  }
  if (!InitTileNavMesh(*mesh, m_geom->GetMeshBoundsMin(), TileWidth(), m_maxTiles, m_maxPolysPerTile))
    return false;
  // The member is replaced only after setup has succeeded. The old mesh is freed here with all its
  // tiles, so tile references taken from it must not be used any more.
  m_navMesh = std::move(mesh);
  return true;
}

// Needs a navigation mesh. The position is divided by the tile width and rounded down: 450 units
// from the origin with 200-unit tiles is tile 2, and 10 units below the origin is tile -1.
dtTileRef Sample_TileMesh::TileUnder(const float* pos, int& tx, int& ty) const {
  m_navMesh->calcTileLoc(pos, &tx, &ty);
  return m_navMesh->getTileRefAt(tx, ty, 0);
}

// X and Z bounds come from the mesh's grid, so neighbouring tiles share their edges; the height
// range comes from the geometry. With origin 0 and 200-unit tiles, tile 2 spans 400 to 600.
bool Sample_TileMesh::BuildTileAt(int tx, int ty, dtTileRef old) {
  const dtNavMeshParams& grid = *m_navMesh->getParams();
  float bmin[3], bmax[3];
  bmin[0] = grid.orig[0] + static_cast<float>(tx) * grid.tileWidth;
  bmin[1] = m_geom->GetMeshBoundsMin()[1];
  bmin[2] = grid.orig[2] + static_cast<float>(ty) * grid.tileHeight;
  bmax[0] = bmin[0] + grid.tileWidth;
  bmax[1] = m_geom->GetMeshBoundsMax()[1];
  bmax[2] = bmin[2] + grid.tileHeight;

  int size = 0;
  bool noGround = false;
  DetourTileData tile = BuildDetourTile(tx, ty, bmin, bmax, size, noGround);
  // A failed build keeps the tile that stands there; only a place without
  // ground is emptied.
  if (!tile && !noGround) {
    EditorLogError(wxString::Format("The navigation mesh's %s cannot be built.", TileName(tx, ty).c_str()));
    return false;
  }
  // The old tile has to go before AddNavTile, which refuses a place that is taken. A place without
  // ground ends here too, returning false although the old tile has been removed.
  if (old != 0) m_navMesh->removeTile(old, nullptr, nullptr);
  if (!tile) return false;
  return AddNavTile(*m_navMesh, std::move(tile), size, TileName(tx, ty)) != 0;
}

// The result tells whether the mesh was set up, not whether each tile was built: a tile that fails
// is logged by BuildTileAt and the loop goes on. The new mesh starts empty, so there is no old
// tile to pass.
bool Sample_TileMesh::HandleBuild() {
  if (!HasInput(true) || !InitNavMesh()) return false;
  int tilesX = 0, tilesZ = 0;
  TileGridSize(tilesX, tilesZ);
  for (int ty = 0; ty < tilesZ; ++ty)
    for (int tx = 0; tx < tilesX; ++tx) BuildTileAt(tx, ty, 0);
  return true;
}

bool Sample_TileMesh::BuildTile(const float* pos) {
  if (!HasInput(true)) return false;
  // A mesh laid over other geometry or another cell size is set up again.
  if (!NavMeshFitsGeometry() && !InitNavMesh()) return false;
  int tx = 0, ty = 0;
  // The lookup has to follow the setup above, because a new mesh changes the grid and makes
  // earlier references invalid.
  const dtTileRef old = TileUnder(pos, tx, ty);
  return BuildTileAt(tx, ty, old);
}

// Works without geometry, since the tile is found through the grid the mesh was set up with. A
// position outside the built tiles gives reference 0 and changes nothing.
bool Sample_TileMesh::RemoveTile(const float* pos) {
  if (!m_navMesh) return false;
  int tx = 0, ty = 0;
  const dtTileRef ref = TileUnder(pos, tx, ty);
  if (ref == 0) return false;
  return dtStatusSucceed(m_navMesh->removeTile(ref, nullptr, nullptr));
}
