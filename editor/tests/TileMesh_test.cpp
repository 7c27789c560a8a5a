// The Recast tile builder: its configuration, the tiles it refuses, polygon
// areas and flags, the tile data it returns in the tile files' layout, and
// its own navigation mesh built whole or tile by tile through its tool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "LogManager/LogManager.h"
#include "NavMeshTileBuilder/InputGeometry.h"
#include "NavMeshTileBuilder/NavMeshTileTool.h"
#include "NavMeshTileBuilder/NavTileData.h"
#include "NavMeshTileBuilder/SampleTool.h"
#include "NavMeshTileBuilder/Sample_TileMesh.h"
#include "navTileFixture.h"
#include "testSupport.h"

namespace {

using navtest::AddQuad;
using navtest::BuildTile;
using navtest::TileBounds;

int32_t I32At(const unsigned char* data, int offset) {
  int32_t v;
  std::memcpy(&v, data + offset, 4);
  return v;
}
float F32At(const unsigned char* data, int offset) {
  float v;
  std::memcpy(&v, data + offset, 4);
  return v;
}

// A path from the lower floor (160, 0, 100) to the upper one (240, 1, 100)
// of navtest::TwoFloorsAcrossATileBorder: complete, through two tiles, and
// ending on the upper floor.
void ExpectPathBetweenTheFloors(const dtNavMesh& mesh) {
  dtNavMeshQuery query;
  ASSERT_TRUE(dtStatusSucceed(query.init(&mesh, 2048)));
  dtQueryFilter filter;
  const float extents[3] = {2, 4, 2};
  const float start[3] = {160, 0, 100}, end[3] = {240, 1, 100};
  dtPolyRef startRef = 0, endRef = 0;
  float startPos[3], endPos[3];
  ASSERT_TRUE(dtStatusSucceed(query.findNearestPoly(start, extents, &filter, &startRef, startPos)));
  ASSERT_TRUE(dtStatusSucceed(query.findNearestPoly(end, extents, &filter, &endRef, endPos)));
  ASSERT_NE(startRef, 0u);
  ASSERT_NE(endRef, 0u);
  EXPECT_NE(mesh.decodePolyIdTile(startRef), mesh.decodePolyIdTile(endRef));

  dtPolyRef path[256];
  int pathCount = 0;
  const dtStatus status = query.findPath(startRef, endRef, startPos, endPos, &filter, path, &pathCount, 256);
  ASSERT_TRUE(dtStatusSucceed(status));
  EXPECT_FALSE(dtStatusDetail(status, DT_PARTIAL_RESULT));
  ASSERT_GT(pathCount, 1);
  EXPECT_EQ(path[pathCount - 1], endRef);
  std::set<unsigned> crossed;
  for (int i = 0; i < pathCount; ++i) crossed.insert(mesh.decodePolyIdTile(path[i]));
  EXPECT_EQ(crossed, (std::set<unsigned>{mesh.decodePolyIdTile(startRef), mesh.decodePolyIdTile(endRef)}));

  float straight[3 * 64];
  int straightCount = 0;
  ASSERT_TRUE(dtStatusSucceed(query.findStraightPath(startPos, endPos, path, pathCount, straight, nullptr, nullptr,
                                                     &straightCount, 64)));
  ASSERT_GE(straightCount, 2);
  EXPECT_NEAR(straight[3 * (straightCount - 1)], 240.0f, 0.5f);
  EXPECT_NEAR(straight[3 * (straightCount - 1) + 1], 1.0f, 0.3f);
}

class TileMesh : public ::testing::Test {
 protected:
  void SetUp() override { m_log.EnableConsole(false); }

  // A floor of 20 x 20 units in the middle of tile (3, 7).
  InputMesh FloorOfTile37() const {
    float bmin[3], bmax[3];
    TileBounds(3, 7, bmin, bmax);
    InputMesh soup;
    AddQuad(soup, bmin[0] + 90, bmin[2] + 90, bmin[0] + 110, bmin[2] + 110, 1.0f, 1.0f);
    return soup;
  }

  CLogManager m_log;
  Sample_TileMesh m_builder;
};

TEST_F(TileMesh, DerivesTheRecastConfiguration) {
  int size = -1;
  ASSERT_NE(BuildTile(m_builder, FloorOfTile37(), 3, 7, size), nullptr);
  const rcConfig& cfg = m_builder.GetConfig();
  EXPECT_EQ(cfg.walkableHeight, 9);
  EXPECT_EQ(cfg.walkableClimb, 2);
  EXPECT_EQ(cfg.walkableRadius, 1);
  EXPECT_EQ(cfg.maxEdgeLen, 59);
  EXPECT_EQ(cfg.minRegionArea, 25);
  EXPECT_EQ(cfg.mergeRegionArea, 400);
  EXPECT_EQ(cfg.maxVertsPerPoly, 6);
  EXPECT_EQ(cfg.tileSize, 1000);
  EXPECT_EQ(cfg.borderSize, 4);
  EXPECT_EQ(cfg.width, 1008);
  EXPECT_EQ(cfg.height, 1008);
  EXPECT_FLOAT_EQ(cfg.cs, 0.2f);
  EXPECT_FLOAT_EQ(cfg.ch, 0.2f);
  EXPECT_FLOAT_EQ(cfg.walkableSlopeAngle, 55.0f);
  EXPECT_FLOAT_EQ(cfg.maxSimplificationError, 1.3f);
  EXPECT_FLOAT_EQ(cfg.detailSampleDist, 1.2f);
  EXPECT_FLOAT_EQ(cfg.detailSampleMaxError, 0.2f);
  // X and Z widened by the 4-cell border, Y as given.
  float bmin[3], bmax[3];
  TileBounds(3, 7, bmin, bmax);
  EXPECT_FLOAT_EQ(cfg.bmin[0], bmin[0] - 0.8f);
  EXPECT_FLOAT_EQ(cfg.bmin[1], -500.0f);
  EXPECT_FLOAT_EQ(cfg.bmin[2], bmin[2] - 0.8f);
  EXPECT_FLOAT_EQ(cfg.bmax[0], bmax[0] + 0.8f);
  EXPECT_FLOAT_EQ(cfg.bmax[1], 5000.0f);
  EXPECT_FLOAT_EQ(cfg.bmax[2], bmax[2] + 0.8f);
}

// On rolling ground, sampling adds detail vertices inside the polygons; a
// distance below 0.9 turns it off.
TEST_F(TileMesh, FineDetailSamplingIsSwitchedOff) {
  float bmin[3], bmax[3];
  TileBounds(3, 7, bmin, bmax);
  InputMesh rolling;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      const auto h = [](int k) { return 0.3f * std::sin(static_cast<float>(k)); };
      AddQuad(rolling, bmin[0] + 50 + 2 * i, bmin[2] + 50 + 2 * j, bmin[0] + 52 + 2 * i, bmin[2] + 52 + 2 * j, h(i),
              h(i + 1));
    }
  struct SCase {
    float sampleDist;
    float configured;
    bool detailVertices;
  };
  for (const SCase& c : {SCase{6.0f, 1.2f, true}, SCase{0.5f, 0.0f, false}}) {
    m_builder.GetSettings().detailSampleDist = c.sampleDist;
    int size = -1;
    const auto data = BuildTile(m_builder, rolling, 3, 7, size);
    ASSERT_NE(data, nullptr) << c.sampleDist;
    EXPECT_FLOAT_EQ(m_builder.GetConfig().detailSampleDist, c.configured);
    EXPECT_EQ(I32At(data.get(), 36) > 0, c.detailVertices) << c.sampleDist;
  }
}

TEST_F(TileMesh, TilesWithoutDataAreNull) {
  struct SCase {
    const char* what;
    int tx, ty;
    float vertsPerPoly;
  };
  const SCase cases[] = {
      {"no chunk meets the tile", 4, 7, 6.0f},
      {"seven vertices per polygon", 3, 7, 7.0f},
  };
  for (const SCase& c : cases) {
    m_builder.ResetSettings();
    m_builder.GetSettings().vertsPerPoly = c.vertsPerPoly;
    int size = -1;
    EXPECT_EQ(BuildTile(m_builder, FloorOfTile37(), c.tx, c.ty, size), nullptr) << c.what;
    EXPECT_EQ(size, 0) << c.what;
  }
  // Without geometry at all.
  float bmin[3], bmax[3];
  TileBounds(3, 7, bmin, bmax);
  int size = -1;
  EXPECT_EQ(m_builder.BuildTileData(3, 7, bmin, bmax, size), nullptr);
  EXPECT_EQ(size, 0);
}

TEST_F(TileMesh, AreasAndFlagsFollowTheGameTable) {
  struct SCase {
    unsigned char area;
    unsigned char expectedArea;
    unsigned short expectedFlags;
  };
  const SCase cases[] = {{255, 0, 1}, {RC_WALKABLE_AREA, 0, 1}, {0, 0, 1}, {2, 2, 1}, {4, 4, 1},
                         {1, 1, 2},   {3, 3, 5},                {7, 7, 0x40}};
  for (const SCase& c : cases) {
    unsigned char area = c.area;
    unsigned short flags = 0x40;
    SetPolyAreasAndFlags(&area, &flags, 1);
    EXPECT_EQ(area, c.expectedArea) << int{c.area};
    EXPECT_EQ(flags, c.expectedFlags) << int{c.area};
  }
}

TEST_F(TileMesh, TileDataIsVersionFourWithColumnRowAndGroundPolygons) {
  int size = 0;
  const auto data = BuildTile(m_builder, FloorOfTile37(), 3, 7, size);
  ASSERT_NE(data, nullptr);
  ASSERT_GT(size, kNavTileFileHeaderSize);
  EXPECT_EQ(std::memcmp(data.get(), "VAND", 4), 0);
  EXPECT_EQ(I32At(data.get(), 4), 4);
  EXPECT_EQ(I32At(data.get(), 8), 3);
  EXPECT_EQ(I32At(data.get(), 12), 7);
  const int polyCount = I32At(data.get(), 20);
  const int vertCount = I32At(data.get(), 24);
  ASSERT_GT(polyCount, 0);
  // Header bounds are the tile's, not widened.
  float bmin[3], bmax[3];
  TileBounds(3, 7, bmin, bmax);
  EXPECT_EQ(F32At(data.get(), 68), bmin[0]);
  EXPECT_EQ(F32At(data.get(), 76), bmin[2]);
  EXPECT_EQ(F32At(data.get(), 80), bmax[0]);
  // Vertices stay on the floor (x, z 90..110 into the tile), shrunk by the
  // agent's radius, never shifted by the border.
  for (int v = 0; v < vertCount; ++v) {
    const float x = F32At(data.get(), 96 + v * 12) - bmin[0];
    const float y = F32At(data.get(), 96 + v * 12 + 4);
    const float z = F32At(data.get(), 96 + v * 12 + 8) - bmin[2];
    EXPECT_GE(x, 90.0f);
    EXPECT_LE(x, 110.0f);
    EXPECT_GE(z, 90.0f);
    EXPECT_LE(z, 110.0f);
    EXPECT_NEAR(y, 1.0f, 0.3f);
  }
  // Polygons: flags at byte 28 and area/type at 31 of each 32-byte record.
  const int polys = 96 + vertCount * 12;
  for (int p = 0; p < polyCount; ++p) {
    const unsigned char* poly = data.get() + polys + p * 32;
    unsigned short flags;
    std::memcpy(&flags, poly + 28, 2);
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(poly[31], 0);
  }
}

// A floor of tiny triangles covering the tile makes far more than 512 chunks
// meet it: all of them go into the heightfield.
TEST_F(TileMesh, EveryChunkMeetingTheTileIsRasterised) {
  float bmin[3], bmax[3];
  TileBounds(60, 40, bmin, bmax);
  InputMesh soup;
  const int cells = 280;  // 156,800 triangles, over 600 chunks
  const float step = navtest::kTileEdge / cells;
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j)
      AddQuad(soup, bmin[0] + i * step, bmin[2] + j * step, bmin[0] + (i + 1) * step, bmin[2] + (j + 1) * step, 0, 0);
  InputGeometry geometry;
  ASSERT_TRUE(geometry.SetMesh(std::make_unique<InputMesh>(soup)));
  ASSERT_GT(geometry.GetChunkyMesh()->GetLeafCount(), 512);

  int size = 0;
  const auto data = BuildTile(m_builder, soup, 60, 40, size);
  ASSERT_NE(data, nullptr);
  dtNavMesh mesh;
  const float origin[3] = {navtest::kGridOrigin, 0, navtest::kGridOrigin};
  ASSERT_TRUE(InitTileNavMesh(mesh, origin, navtest::kTileEdge));
  ASSERT_NE(AddNavTileFromFile(mesh, data.get(), size, "floor"), 0u);
  // The polygons' area covers the whole floor but the agent's rim.
  const dtMeshTile* tile = mesh.getTileAt(60, 40, 0);
  ASSERT_NE(tile, nullptr);
  double area = 0;
  for (int p = 0; p < tile->header->polyCount; ++p) {
    const dtPoly& poly = tile->polys[p];
    for (int k = 1; k + 1 < poly.vertCount; ++k) {
      const float* a = &tile->verts[poly.verts[0] * 3];
      const float* b = &tile->verts[poly.verts[k] * 3];
      const float* c = &tile->verts[poly.verts[k + 1] * 3];
      area += 0.5 * std::abs((b[0] - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (b[2] - a[2]));
    }
  }
  EXPECT_GT(area, 0.98 * navtest::kTileEdge * navtest::kTileEdge);
}

TEST_F(TileMesh, SoupsNamingMissingVerticesAreRefused) {
  InputMesh soup;
  soup.AddVertex(0, 0, 0);
  soup.AddVertex(1, 0, 0);
  soup.AddVertex(0, 0, 1);
  soup.AddTriangle(0, 2, 3);
  InputGeometry geometry;
  EXPECT_FALSE(geometry.SetMesh(std::make_unique<InputMesh>(soup)));
  EXPECT_EQ(geometry.GetMesh(), nullptr);
  ASSERT_EQ(m_log.GetEntries().size(), 1u);
  EXPECT_EQ(m_log.GetEntries()[0]->m_kind, SLogEntry::KIND_ERROR);
}

// Two floors at different heights joined by a ramp that crosses the border
// of tiles (50, 50) and (51, 50): the tiles are written in the files'
// layout, read back into a navigation mesh, and a path leads from one floor
// to the other.
TEST_F(TileMesh, PathLeadsAcrossATileBorderBetweenTwoFloors) {
  const InputMesh level = navtest::TwoFloorsAcrossATileBorder();
  lanthorn::test::ScopedTempDir folder("lanthorn-navtiles");
  std::vector<std::filesystem::path> files;
  for (int tx : {50, 51}) {
    int size = 0;
    const auto data = BuildTile(m_builder, level, tx, 50, size);
    ASSERT_NE(data, nullptr) << tx;
    files.push_back(folder.path() / ("Town_" + std::to_string(tx) + "x50.nav"));
    lanthorn::test::WriteAll(files.back(), std::string(reinterpret_cast<const char*>(data.get()), size));
  }

  dtNavMesh mesh;
  const float origin[3] = {navtest::kGridOrigin, 0, navtest::kGridOrigin};
  ASSERT_TRUE(InitTileNavMesh(mesh, origin, navtest::kTileEdge));
  for (const auto& file : files) {
    const std::string bytes = lanthorn::test::ReadAll(file);
    const dtTileRef ref = AddNavTileFromFile(mesh, reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<int>(bytes.size()), file.string());
    ASSERT_NE(ref, 0u) << file;
  }
  ASSERT_NE(mesh.getTileAt(50, 50, 0), nullptr);
  ASSERT_NE(mesh.getTileAt(51, 50, 0), nullptr);
  ExpectPathBetweenTheFloors(mesh);
}

// The builder's own navigation mesh: its size follows the geometry's grid of
// 200-unit tiles (1000 cells of 0.2), laid from the geometry's lower corner.
class TileMeshBuild : public TileMesh {
 protected:
  // Hands the builder a geometry over `soup` (kept by the fixture).
  void UseGeometry(const InputMesh& soup) {
    m_geometry = std::make_unique<InputGeometry>();
    ASSERT_TRUE(m_geometry->SetMesh(std::make_unique<InputMesh>(soup)));
    m_builder.HandleMeshChanged(m_geometry.get());
  }

  int Errors() const { return lanthorn::test::CountLogEntries(m_log, SLogEntry::KIND_ERROR); }

  std::unique_ptr<InputGeometry> m_geometry;
};

TEST_F(TileMeshBuild, SettingsChangedSizesTheMeshForTheGeometrysTiles) {
  struct SCase {
    float x0, z0, x1, z1;
    int maxTiles;
    int maxPolysPerTile;
  };
  // Tiles = columns x rows of 200 units, rounded up to a power of two (2^t,
  // t at most 14); polygons 2^(22 - t).
  const SCase cases[] = {
      {0, 0, 200, 200, 1, 4194304},          // one tile
      {0, 0, 400, 200, 2, 2097152},          // 2 x 1
      {-300, 0, 100, 200, 2, 2097152},       // 2 x 1, below the origin
      {0, 0, 201, 200, 2, 2097152},          // a little over one tile is two
      {0, 0, 200.09f, 200, 2, 2097152},      // under half a cell over is two as well
      {0, 0, 600, 200, 4, 1048576},          // 3 x 1, up to 4
      {0, 0, 1000, 600, 16, 262144},         // 5 x 3 = 15, up to 16
      {0, 0, 6400, 6400, 1024, 4096},        // 32 x 32
      {0, 0, 40000, 40000, 16384, 256},      // 200 x 200 = 40000: 2^16, held at 2^14
  };
  for (const SCase& c : cases) {
    InputMesh soup;
    AddQuad(soup, c.x0, c.z0, c.x1, c.z1, 0, 0);
    UseGeometry(soup);
    m_builder.HandleSettingsChanged();
    EXPECT_EQ(m_builder.GetMaxTiles(), c.maxTiles) << c.x1 - c.x0 << " x " << c.z1 - c.z0;
    EXPECT_EQ(m_builder.GetMaxPolysPerTile(), c.maxPolysPerTile) << c.x1 - c.x0 << " x " << c.z1 - c.z0;
  }
  m_builder.HandleMeshChanged(nullptr);
  m_builder.HandleSettingsChanged();
  EXPECT_EQ(m_builder.GetMaxTiles(), 0);
  EXPECT_EQ(m_builder.GetMaxPolysPerTile(), 0);
}

TEST_F(TileMeshBuild, WholeBuildLetsAPathCrossATileBorder) {
  UseGeometry(navtest::TwoFloorsAcrossATileBorder());
  ASSERT_TRUE(m_builder.HandleBuild());
  const dtNavMesh* mesh = m_builder.GetNavMesh();
  ASSERT_NE(mesh, nullptr);
  // 250 x 20 units: two tiles of one row, from the geometry's corner (0, 90).
  EXPECT_EQ(mesh->getParams()->maxTiles, 2);
  EXPECT_EQ(mesh->getParams()->maxPolys, 2097152);
  EXPECT_EQ(mesh->getParams()->orig[0], 0.0f);
  EXPECT_EQ(mesh->getParams()->orig[2], 90.0f);
  EXPECT_EQ(mesh->getParams()->tileWidth, 200.0f);
  ASSERT_NE(mesh->getTileAt(0, 0, 0), nullptr);
  ASSERT_NE(mesh->getTileAt(1, 0, 0), nullptr);
  ExpectPathBetweenTheFloors(*mesh);
  EXPECT_EQ(Errors(), 0);
}

TEST_F(TileMeshBuild, ClickBuildsTheTileUnderThePointShiftClickRemovesIt) {
  UseGeometry(navtest::TwoFloorsAcrossATileBorder());
  m_builder.SetTool(std::make_unique<NavMeshTileTool>());
  ASSERT_EQ(m_builder.GetTool()->Type(), 1);
  const float lower[3] = {160, 0, 100}, upper[3] = {240, 1, 100};

  // The first click sets the mesh up and builds only the tile it hit.
  m_builder.HandleClick(upper, false);
  const dtNavMesh* mesh = m_builder.GetNavMesh();
  ASSERT_NE(mesh, nullptr);
  const dtTileRef upperTile = mesh->getTileRefAt(1, 0, 0);
  EXPECT_NE(upperTile, 0u);
  EXPECT_EQ(mesh->getTileAt(0, 0, 0), nullptr);

  m_builder.HandleClick(lower, false);
  ASSERT_NE(mesh->getTileAt(0, 0, 0), nullptr);
  ExpectPathBetweenTheFloors(*mesh);

  // Clicking a built tile builds it again in its place.
  m_builder.HandleClick(upper, false);
  const dtTileRef rebuilt = mesh->getTileRefAt(1, 0, 0);
  EXPECT_NE(rebuilt, 0u);
  EXPECT_NE(rebuilt, upperTile);
  ExpectPathBetweenTheFloors(*mesh);

  m_builder.HandleClick(upper, true);
  EXPECT_EQ(mesh->getTileAt(1, 0, 0), nullptr);
  EXPECT_NE(mesh->getTileAt(0, 0, 0), nullptr);
  m_builder.HandleClick(upper, true);  // nothing left there
  EXPECT_NE(mesh->getTileAt(0, 0, 0), nullptr);
  EXPECT_EQ(Errors(), 0);
}

TEST_F(TileMeshBuild, AClickAfterTheGeometryOrCellSizeChangedBuildsOnTheirGrid) {
  m_builder.SetTool(std::make_unique<NavMeshTileTool>());
  UseGeometry(navtest::TwoFloorsAcrossATileBorder());
  const float upper[3] = {240, 1, 100};
  m_builder.HandleClick(upper, false);
  ASSERT_NE(m_builder.GetNavMesh(), nullptr);
  ASSERT_NE(m_builder.GetNavMesh()->getTileAt(1, 0, 0), nullptr);

  // A floor far off: the mesh is laid from its corner (1000, 0, 0), the
  // click's tile is that grid's first.
  InputMesh away;
  AddQuad(away, 1000, 0, 1100, 100, 0, 0);
  UseGeometry(away);
  const float onAway[3] = {1050, 0, 50};
  m_builder.HandleClick(onAway, false);
  const dtNavMesh* mesh = m_builder.GetNavMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->getParams()->orig[0], 1000.0f);
  EXPECT_EQ(mesh->getParams()->orig[2], 0.0f);
  EXPECT_EQ(mesh->getTileAt(1, 0, 0), nullptr);
  const dtMeshTile* tile = mesh->getTileAt(0, 0, 0);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->header->bmin[0], 1000.0f);
  EXPECT_EQ(tile->header->bmin[2], 0.0f);

  // Cells of 0.4: tiles of 1000 cells are 400 units wide.
  m_builder.GetSettings().cellSize = 0.4f;
  m_builder.HandleClick(onAway, false);
  mesh = m_builder.GetNavMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_FLOAT_EQ(mesh->getParams()->tileWidth, 400.0f);
  tile = mesh->getTileAt(0, 0, 0);
  ASSERT_NE(tile, nullptr);
  EXPECT_FLOAT_EQ(tile->header->bmax[0], 1400.0f);
  EXPECT_EQ(Errors(), 0);
}

TEST_F(TileMeshBuild, AFailedRebuildKeepsTheTileAPlaceWithoutGroundIsEmptied) {
  m_builder.SetTool(std::make_unique<NavMeshTileTool>());
  UseGeometry(navtest::TwoFloorsAcrossATileBorder());
  const float lower[3] = {160, 0, 100}, upper[3] = {240, 1, 100};
  m_builder.HandleClick(lower, false);
  m_builder.HandleClick(upper, false);
  const dtNavMesh* mesh = m_builder.GetNavMesh();
  ASSERT_NE(mesh, nullptr);
  const dtTileRef upperTile = mesh->getTileRefAt(1, 0, 0);
  ASSERT_NE(upperTile, 0u);

  // Seven vertices per polygon: no tile can be built; the one there stays.
  m_builder.GetSettings().vertsPerPoly = 7;
  m_builder.HandleClick(upper, false);
  EXPECT_EQ(m_builder.GetNavMesh(), mesh);
  EXPECT_EQ(mesh->getTileRefAt(1, 0, 0), upperTile);
  EXPECT_EQ(Errors(), 1);
  ExpectPathBetweenTheFloors(*mesh);

  // The same corner without the upper floor: its tile has no ground left.
  m_builder.GetSettings().vertsPerPoly = 6;
  InputMesh lowerOnly;
  AddQuad(lowerOnly, 0, 90, 196, 110, 0, 0);
  UseGeometry(lowerOnly);
  m_builder.HandleClick(upper, false);
  ASSERT_EQ(m_builder.GetNavMesh(), mesh);
  EXPECT_EQ(mesh->getTileAt(1, 0, 0), nullptr);
  EXPECT_NE(mesh->getTileAt(0, 0, 0), nullptr);
  EXPECT_EQ(Errors(), 1);
}

TEST_F(TileMeshBuild, WithoutGeometryTheGettersAreNullAndNothingIsBuilt) {
  const Sample_TileMesh& builder = m_builder;
  EXPECT_EQ(builder.GetInputGeom(), nullptr);
  EXPECT_EQ(builder.GetNavMesh(), nullptr);
  EXPECT_EQ(m_builder.GetNavMesh(), nullptr);
  EXPECT_EQ(builder.GetBoundsMin(), nullptr);
  EXPECT_EQ(builder.GetBoundsMax(), nullptr);
  EXPECT_FLOAT_EQ(builder.GetAgentRadius(), 0.1f);
  EXPECT_FLOAT_EQ(builder.GetAgentHeight(), 1.8f);
  EXPECT_FLOAT_EQ(builder.GetAgentClimb(), 0.5f);

  EXPECT_FALSE(m_builder.HandleBuild());
  EXPECT_EQ(Errors(), 1);
  m_builder.SetTool(std::make_unique<NavMeshTileTool>());
  const float pos[3] = {0, 0, 0};
  m_builder.HandleClick(pos, false);
  EXPECT_EQ(Errors(), 2);  // the click says so as the build does
  m_builder.HandleClick(pos, true);
  EXPECT_EQ(m_builder.GetNavMesh(), nullptr);

  // With geometry the bounds are its own; the plain builder builds nothing
  // and says it succeeded.
  UseGeometry(navtest::TwoFloorsAcrossATileBorder());
  ASSERT_NE(builder.GetBoundsMin(), nullptr);
  EXPECT_EQ(builder.GetBoundsMin()[0], 0.0f);
  EXPECT_EQ(builder.GetBoundsMax()[0], 250.0f);
  EXPECT_EQ(builder.GetInputGeom(), m_geometry.get());
  Sample plain;
  EXPECT_TRUE(plain.HandleBuild());
  EXPECT_EQ(plain.GetNavMesh(), nullptr);
}

// A tool that records what reaches it.
class CRecordingTool : public SampleTool {
 public:
  int Type() override { return SAMPLE_TOOL_NONE; }
  void Init(Sample* sample) override {
    ++inits;
    bound = sample;
  }
  void Reset() override { ++resets; }
  void HandleClick(const float* pos, bool shift) override {
    ++clicks;
    clickX = pos[0];
    clickShift = shift;
  }
  void HandleStep() override { ++steps; }
  void HandleUpdate(float) override {}
  void HandleRender() override {}
  void HandleRenderOverlay() override {}

  Sample* bound = nullptr;
  int inits = 0, resets = 0, clicks = 0, steps = 0;
  float clickX = 0;
  bool clickShift = false;
};

TEST(SampleTools, ClicksStepsAndToolChangesReachTheTool) {
  Sample plain;
  Sample_TileMesh tiled;
  struct SCase {
    const char* what;
    Sample* sample;
    int initsAfterToolsChanged;
    int resetsAfterToolsChanged;
  };
  // Only the tile builder lets the tool start again when tools change.
  for (const SCase& c : {SCase{"plain", &plain, 1, 0}, SCase{"tile mesh", &tiled, 2, 1}}) {
    auto owned = std::make_unique<CRecordingTool>();
    CRecordingTool* tool = owned.get();
    c.sample->SetTool(std::move(owned));
    EXPECT_EQ(tool->bound, c.sample) << c.what;
    EXPECT_EQ(tool->inits, 1) << c.what;

    const float pos[3] = {12, 0, 3};
    c.sample->HandleClick(pos, true);
    EXPECT_EQ(tool->clicks, 1) << c.what;
    EXPECT_EQ(tool->clickX, 12.0f) << c.what;
    EXPECT_TRUE(tool->clickShift) << c.what;
    c.sample->HandleStep();
    c.sample->HandleStep();
    EXPECT_EQ(tool->steps, 2) << c.what;

    c.sample->HandleToolsChanged();
    EXPECT_EQ(tool->inits, c.initsAfterToolsChanged) << c.what;
    EXPECT_EQ(tool->resets, c.resetsAfterToolsChanged) << c.what;
  }
  // Without a tool, clicks and steps go nowhere.
  Sample_TileMesh bare;
  const float pos[3] = {0, 0, 0};
  bare.HandleClick(pos, false);
  bare.HandleStep();
  bare.HandleToolsChanged();
  EXPECT_EQ(bare.GetTool(), nullptr);
}

}  // namespace
