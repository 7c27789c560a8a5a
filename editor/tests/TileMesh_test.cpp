// The Recast tile builder: its configuration, the tiles it refuses, polygon
// areas and flags, and the tile data it returns in the tile files' layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "LogManager/LogManager.h"
#include "NavMeshTileBuilder/InputGeometry.h"
#include "NavMeshTileBuilder/NavTileData.h"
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
  InputMesh level;
  AddQuad(level, 150, 90, 196, 110, 0, 0);  // lower floor, tile (50, 50)
  AddQuad(level, 196, 90, 206, 110, 0, 1);  // ramp over x = 200
  AddQuad(level, 206, 90, 250, 110, 1, 1);  // upper floor, tile (51, 50)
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
  std::set<unsigned> tiles;
  for (const auto& file : files) {
    const std::string bytes = lanthorn::test::ReadAll(file);
    const dtTileRef ref = AddNavTileFromFile(mesh, reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<int>(bytes.size()), file.string());
    ASSERT_NE(ref, 0u) << file;
    tiles.insert(mesh.decodePolyIdTile(ref));
  }
  ASSERT_NE(mesh.getTileAt(50, 50, 0), nullptr);
  ASSERT_NE(mesh.getTileAt(51, 50, 0), nullptr);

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
  EXPECT_EQ(crossed, tiles);

  float straight[3 * 64];
  int straightCount = 0;
  ASSERT_TRUE(dtStatusSucceed(query.findStraightPath(startPos, endPos, path, pathCount, straight, nullptr, nullptr,
                                                     &straightCount, 64)));
  ASSERT_GE(straightCount, 2);
  EXPECT_NEAR(straight[3 * (straightCount - 1)], 240.0f, 0.5f);
  EXPECT_NEAR(straight[3 * (straightCount - 1) + 1], 1.0f, 0.3f);
}

}  // namespace
