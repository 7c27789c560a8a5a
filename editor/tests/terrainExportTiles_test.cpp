// What terrain tiles give the game's export: whether they block movement,
// their export heights, their records and vertex references, their page
// coordinates and the vertices neighbouring tiles share, on tiles whose
// geometry is written into a plain array.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "TerrainBuilder/TerrainExport.h"
#include "TerrainBuilder/TerrainRenderList.h"
#include "terrainFixture.h"

namespace terrainExportTilesTest {
namespace {

using lanthorn::test::CTerrainFixture;
using orvane::core::vector2df;
using orvane::core::vector3df;

class TerrainExportTilesTest : public CTerrainFixture {
 protected:
  TerrainExportTilesTest() {
    m_grass = AddTileType("Grass", 0, 0, {{15, 1}});
    m_terrain->SelectTileSet(&m_tileSet);
  }

  void Make(int width, int height) {
    m_terrain = std::make_unique<CTerrain>(7);
    m_terrain->SelectTileSet(&m_tileSet);
    Resize(width, height);
  }
  // Every tile's geometry into a buffer of the pool's size.
  void BuildAll() {
    m_vertices.assign(m_terrain->GetTilePool()->GetCapacity() * 6, STerrainTileVertex{});
    for (int c = 1; c <= m_terrain->GetWidth(); ++c)
      for (int r = 1; r <= m_terrain->GetHeight(); ++r)
        ASSERT_TRUE(Tile(c, r)->BuildGeometry(m_vertices.data()));
  }
  STerrainTileVertex& Vertex(const CTerrainTile* tile, int k) {
    return m_vertices[tile->GetVertexBase() + static_cast<uint32_t>(k)];
  }
  // The first vertex of the tile whose layout puts it at the corner.
  int VertexOfCorner(const CTerrainTile* tile, int corner) const {
    return tile->GetCornerVertexIndex(corner, true);
  }
  STerrainExportBuffer NewBuffer() const {
    STerrainExportBuffer buffer;
    buffer.m_Records.resize(static_cast<size_t>(m_terrain->GetWidth() * m_terrain->GetHeight()));
    return buffer;
  }
  STerrainExportRecord& Record(STerrainExportBuffer& buffer, const CTerrainTile* tile) const {
    return buffer.m_Records[static_cast<size_t>((tile->GetColumn() - 1) +
                                                (tile->GetRow() - 1) * m_terrain->GetWidth())];
  }
  // Raises the tile with the brush quadrant until its diagonal side holds
  // faces; the side, or -1.
  static int RaiseDiagonal(CTerrainTile* tile, int quadrant) {
    if (!tile->RaiseCliffs(SideMaskFromBrushQuadrant(quadrant), 1)) return -1;
    return tile->GetSide(2)->GetCount() > 0 ? 2 : tile->GetSide(3)->GetCount() > 0 ? 3 : -1;
  }

  CTile* m_grass = nullptr;
  std::vector<STerrainTileVertex> m_vertices;
};

TEST_F(TerrainExportTilesTest, FlatTilesPassAndTheCollisionFlagCountsUnlessIgnored) {
  Make(5, 5);
  CTerrainTile* tile = Tile(3, 3);
  EXPECT_FALSE(tile->HasCollision(false));
  EXPECT_FALSE(tile->HasCollision(true));
  tile->SetTileFlag(0);
  EXPECT_TRUE(tile->HasCollision(false));
  EXPECT_FALSE(tile->HasCollision(true));
  // The build flag is no collision.
  Tile(2, 2)->SetTileFlag(1);
  EXPECT_FALSE(Tile(2, 2)->HasCollision(false));
}

TEST_F(TerrainExportTilesTest, ARaisedTileBlocksAndItsNeighboursWithoutRampsStayOpen) {
  Make(5, 5);
  CTerrainTile* raised = Tile(3, 3);
  ASSERT_TRUE(raised->RaiseCliffs(63, 1));
  ASSERT_NE(raised->GetSideMask(), 0);
  EXPECT_TRUE(raised->HasCollision(true));
  for (const auto& [c, r] : {std::pair{2, 3}, {4, 3}, {3, 2}, {3, 4}, {2, 2}, {4, 4}}) {
    SCOPED_TRACE(testing::Message() << "tile " << c << ", " << r);
    EXPECT_FALSE(Tile(c, r)->HasCollision(false));
  }
}

TEST_F(TerrainExportTilesTest, ADiagonalWithFacesPassesOnlyBetweenRampsOfTheSameLow) {
  struct SCase {
    const char* name;
    int lowAt12;  // corner 12's ramp low; the other corners have 0
    bool blocked;
  };
  const SCase cases[] = {{"equal lows", 0, false}, {"lows 0 and 1", 1, true}};
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    Make(6, 6);
    CTerrainTile* tile = Tile(3, 3);
    ASSERT_EQ(RaiseDiagonal(tile, 9), 2);
    // The owners of corners 3, 6, 9 and 12.
    Tile(3, 3)->SetRamp(0, 1);
    Tile(4, 3)->SetRamp(0, 1);
    Tile(3, 2)->SetRamp(0, 1);
    Tile(4, 2)->SetRamp(test.lowAt12, test.lowAt12 + 1);
    EXPECT_EQ(tile->HasCollision(true), test.blocked);
  }
}

// A tile without faces of its own: its ramps and its neighbours' faces still
// decide. Tile (3, 3) owns corner 3; corner 12 is owned by (4, 2); the
// vertices across corner 3's diagonal by (2, 2) and (4, 4), across corner
// 12's by (3, 1) and (5, 3).
TEST_F(TerrainExportTilesTest, ATileWithoutFacesBlocksByALoneRampCornerOrANeighboursFaces) {
  struct SRamp {
    int column, row, low;
  };
  struct SCase {
    const char* name;
    std::vector<SRamp> ramps;
    bool raiseLeftNeighbour;
    bool blocked;
  };
  const SCase cases[] = {
      {"corner 3's low differs from the next ramp across and the level", {{3, 3, 1}, {2, 2, 2}}, false, true},
      {"corner 12 likewise", {{4, 2, 1}, {3, 1, 2}}, false, true},
      {"corner 3's low is the tile's level", {{3, 3, 0}, {2, 2, 2}}, false, false},
      {"no ramp across corner 3", {{3, 3, 1}}, false, false},
      {"a second ramp corner on the tile", {{3, 3, 1}, {4, 3, 1}, {2, 2, 2}}, false, false},
      {"the left neighbour's faces along an edge with different lows", {{3, 3, 0}}, true, true},
      {"the left neighbour's faces along an edge without ramps", {}, true, false},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    Make(6, 6);
    if (test.raiseLeftNeighbour) {
      ASSERT_TRUE(Tile(2, 3)->RaiseCliffs(63, 1));
    }
    for (const SRamp& ramp : test.ramps) Tile(ramp.column, ramp.row)->SetRamp(ramp.low, ramp.low + 1);
    ASSERT_EQ(Tile(3, 3)->GetSideMask(), 0);
    EXPECT_EQ(Tile(3, 3)->HasCollision(true), test.blocked);
  }
}

TEST_F(TerrainExportTilesTest, ExportHeightsOfFacesBlockedCornersAndPlateaus) {
  // A face gives 0.
  Make(6, 6);
  ASSERT_TRUE(Tile(3, 3)->RaiseCliffs(63, 1));
  EXPECT_EQ(Tile(3, 3)->GetSide(0)->GetFaceAt(0)->GetExportHeight(), 0.0f);

  // The tile and its neighbours (-1, 0), (0, -1), (-1, -1) all blocked by
  // their own faces: the height cell of corner 9 alone.
  Make(6, 6);
  ASSERT_TRUE(Tile(3, 3)->RaiseCliffs(63, 1));
  ASSERT_TRUE(Tile(2, 2)->RaiseCliffs(63, 1));
  ASSERT_TRUE(Tile(2, 3)->RaiseCliffs(63, 2));
  ASSERT_TRUE(Tile(3, 2)->RaiseCliffs(63, 2));
  for (const auto& [c, r] : {std::pair{3, 3}, {2, 3}, {3, 2}, {2, 2}})
    ASSERT_TRUE(Tile(c, r)->HasCollision(true));
  *m_terrain->GetHeightCell(3, 2) = 37.5f;
  EXPECT_EQ(Tile(3, 3)->GetExportHeight(), 37.5f);

  // An inner tile of a plateau at level 2: the cell plus twice the cliff
  // height.
  Make(6, 6);
  for (int c = 2; c <= 4; ++c)
    for (int r = 2; r <= 4; ++r) ASSERT_TRUE(Tile(c, r)->RaiseCliffs(63, 2));
  ASSERT_EQ(Tile(3, 3)->GetSideMask(), 0);
  *m_terrain->GetHeightCell(3, 2) = 10.0f;
  EXPECT_EQ(Tile(3, 3)->GetExportHeight(), 10.0f + 2 * m_terrain->GetCliffHeight());
}

TEST_F(TerrainExportTilesTest, GroundTilesAddTheirVerticesAndTriangleReferences) {
  struct SCase {
    const char* name;
    int quadrant;  // 0: a plain tile
    std::vector<int> refs;
  };
  const SCase cases[] = {
      {"plain", 0, {100, 102, 101, 103, 102, 100}},
      {"with a diagonal", 9, {100, 102, 101, 103, 105, 104}},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    Make(5, 5);
    CTerrainTile* tile = Tile(3, 3);
    if (test.quadrant != 0) {
      ASSERT_GE(RaiseDiagonal(tile, test.quadrant), 2);
    }
    BuildAll();
    STerrainExportBuffer buffer = NewBuffer();
    buffer.m_GroundVertices.assign(100, 0);
    tile->AddToExport(buffer, 3, nullptr);
    const int n = test.quadrant != 0 ? 6 : 4;
    ASSERT_EQ(buffer.m_GroundVertices.size(), static_cast<size_t>(100 + n));
    for (int k = 0; k < n; ++k)
      EXPECT_EQ(buffer.m_GroundVertices[static_cast<size_t>(100 + k)],
                static_cast<int>(tile->GetVertexBase()) + k);
    const STerrainExportRecord& record = Record(buffer, tile);
    EXPECT_EQ(std::vector<int>(record.m_VertexRefs, record.m_VertexRefs + 6), test.refs);
    EXPECT_EQ(record.m_Material, -1);
  }
}

TEST_F(TerrainExportTilesTest, FacesAreRecordedUnderTheirTileExceptFlatOnesAndUnforcedSideFive) {
  Make(5, 5);
  CTerrainTile* tile = Tile(3, 3);
  ASSERT_TRUE(tile->RaiseCliffs(63, 1));
  ASSERT_EQ(tile->GetSideMask() & 0x33, 0x33);
  BuildAll();
  {
    STerrainExportBuffer buffer = NewBuffer();
    buffer.m_Faces.resize(2);  // earlier faces
    tile->AddToExport(buffer, 0, nullptr);
    const STerrainExportRecord& record = Record(buffer, tile);
    // Sides 0, 1 and 4; side 5 is left out.
    EXPECT_EQ(record.m_FaceCount, 3);
    EXPECT_EQ(record.m_FirstFace, 2);
    ASSERT_EQ(buffer.m_Faces.size(), 5u);
    EXPECT_EQ(buffer.m_Faces[2].m_Tile, tile->GetSide(0)->GetFaceAt(0));
    EXPECT_EQ(buffer.m_FaceVertices.size(), 12u);
    for (const STerrainExportRecord& face : std::vector(buffer.m_Faces.begin() + 2, buffer.m_Faces.end()))
      EXPECT_EQ(std::vector<int>(face.m_Textures, face.m_Textures + 4), (std::vector<int>{-1, -1, -1, -1}));
  }
  // Forced, side 5 is exported too.
  tile->GetSide(5)->GetFaceAt(0)->SetExportFlag(0);
  {
    STerrainExportBuffer buffer = NewBuffer();
    tile->AddToExport(buffer, 0, nullptr);
    EXPECT_EQ(Record(buffer, tile).m_FaceCount, 4);
  }
  // A face whose top meets its bottom at both ends adds nothing.
  CTerrainTile* flat = tile->GetSide(0)->GetFaceAt(0);
  Vertex(flat, 0).Pos = Vertex(flat, 3).Pos;
  Vertex(flat, 1).Pos = Vertex(flat, 2).Pos;
  {
    STerrainExportBuffer buffer = NewBuffer();
    tile->AddToExport(buffer, 0, nullptr);
    EXPECT_EQ(Record(buffer, tile).m_FaceCount, 3);
    EXPECT_EQ(buffer.m_FaceVertices.size(), 12u);
    for (const STerrainExportRecord& face : buffer.m_Faces) EXPECT_NE(face.m_Tile, flat);
  }
}

TEST_F(TerrainExportTilesTest, AggressiveExportLeavesOutSideThreeOfAHighTileUnlessForced) {
  CTerrainTile* tile = nullptr;
  for (int quadrant : {3, 12}) {
    Make(5, 5);
    CTerrainTile* candidate = Tile(3, 3);
    if (RaiseDiagonal(candidate, quadrant) == 3 && (candidate->GetHighSides() & 0x03) != 0) {
      tile = candidate;
      break;
    }
  }
  ASSERT_NE(tile, nullptr) << "no raised quadrant gave a high 9-6 diagonal";
  ASSERT_TRUE(m_terrain->IsAggressiveExport());
  BuildAll();
  CTerrainTile* face = tile->GetSide(3)->GetFaceAt(0);
  auto exported = [&] {
    STerrainExportBuffer buffer = NewBuffer();
    tile->AddToExport(buffer, 0, nullptr);
    for (const STerrainExportRecord& record : buffer.m_Faces)
      if (record.m_Tile == face) return true;
    return false;
  };
  EXPECT_FALSE(exported());
  face->SetExportFlag(0);
  EXPECT_TRUE(exported());
}

TEST_F(TerrainExportTilesTest, PageCoordinatesComeFromTheTilesPlaceOnItsPageAndTurnForRotatedSlots) {
  Make(40, 40);
  BuildAll();
  STerrainExportBuffer buffer = NewBuffer();
  CTerrainTile* tile = Tile(33, 1);
  const float s = 1.0f / 32.0f;
  struct SCorner {
    int corner;
    vector2df plain;
    vector2df rotated;
  };
  // Rotated, each corner takes the coordinates of the next one: 9 of 3,
  // 3 of 6, 6 of 12, 12 of 9.
  const SCorner corners[] = {
      {3, {0, s}, {s, s}}, {6, {s, s}, {s, 0}}, {12, {s, 0}, {0, 0}}, {9, {0, 0}, {0, s}}};
  tile->SetLightmapUvs(buffer, 2, -1, -1, -1, -1, false);
  EXPECT_EQ(Record(buffer, tile).m_Material, 2);
  for (const SCorner& c : corners)
    EXPECT_EQ(Vertex(tile, VertexOfCorner(tile, c.corner)).UV[0], c.plain) << c.corner;
  tile->SetLightmapUvs(buffer, 2, -1, -1, -1, -1, true);
  for (const SCorner& c : corners)
    EXPECT_EQ(Vertex(tile, VertexOfCorner(tile, c.corner)).UV[0], c.rotated) << c.corner;

  // A packed slot: column 3, row 1 of a 256-pixel page of 8 slots a side.
  tile->SetLightmapUvs(buffer, 5, 3, 1, 256, 8, false);
  EXPECT_EQ(Record(buffer, tile).m_Material, 5);
  EXPECT_EQ(Vertex(tile, VertexOfCorner(tile, 9)).UV[0], vector2df(3.0f / 8, 1.0f / 8));
  EXPECT_EQ(Vertex(tile, VertexOfCorner(tile, 6)).UV[0], vector2df(4.0f / 8, 2.0f / 8));
}

TEST_F(TerrainExportTilesTest, SharingLeavesOneReferencePerGridVertexOfAPage) {
  // A flat 6 x 5 terrain on one page: every grid vertex ends up referenced
  // once, through the tile whose corner it is or a border neighbour.
  Make(6, 5);
  BuildAll();
  STerrainExportBuffer buffer = NewBuffer();
  for (int c = 1; c <= 6; ++c)
    for (int r = 1; r <= 5; ++r) Tile(c, r)->AddToExport(buffer, 1, nullptr);
  for (int c = 1; c <= 6; ++c)
    for (int r = 1; r <= 5; ++r) Tile(c, r)->SetLightmapUvs(buffer, 0, -1, -1, -1, -1, false);
  for (int c = 1; c <= 6; ++c)
    for (int r = 1; r <= 5; ++r) Tile(c, r)->ShareExportVertices(buffer);
  int kept = 0;
  for (int32_t ref : buffer.m_GroundVertices) kept += ref >= 0 ? 1 : 0;
  EXPECT_EQ(kept, 7 * 6);
  // Every slot still names a kept vertex at the place the slot's corner
  // stands.
  for (int c = 1; c <= 6; ++c)
    for (int r = 1; r <= 5; ++r) {
      const STerrainExportRecord& record = Record(buffer, Tile(c, r));
      const int original[6] = {0, 2, 1, 3, 2, 0};
      for (int k = 0; k < 6; ++k) {
        const int32_t at = buffer.m_GroundVertices[static_cast<size_t>(record.m_VertexRefs[k])];
        ASSERT_GE(at, 0);
        EXPECT_EQ(m_vertices[static_cast<size_t>(at)].Pos, Vertex(Tile(c, r), original[k]).Pos);
      }
    }
}

TEST_F(TerrainExportTilesTest, TilesOnTwoPagesShareNothing) {
  // Columns 32 and 33 lie on two pages: their common vertices differ in
  // their page coordinates.
  Make(40, 2);
  BuildAll();
  STerrainExportBuffer buffer = NewBuffer();
  for (int c = 32; c <= 33; ++c)
    for (int r = 1; r <= 2; ++r) {
      Tile(c, r)->AddToExport(buffer, 2, nullptr);
      Tile(c, r)->SetLightmapUvs(buffer, (c - 1) / 32, -1, -1, -1, -1, false);
    }
  const STerrainExportRecord left[2] = {Record(buffer, Tile(32, 1)), Record(buffer, Tile(32, 2))};
  Tile(33, 1)->ShareExportVertices(buffer);
  Tile(33, 2)->ShareExportVertices(buffer);
  EXPECT_FALSE(CTerrainTile::SameVertex(Tile(33, 1), 0, Tile(32, 1), 1));
  for (int r = 1; r <= 2; ++r) {
    const STerrainExportRecord& now = Record(buffer, Tile(32, r));
    EXPECT_EQ(std::vector<int>(now.m_VertexRefs, now.m_VertexRefs + 6),
              std::vector<int>(left[r - 1].m_VertexRefs, left[r - 1].m_VertexRefs + 6));
  }
  for (size_t k = 0; k < 8; ++k) EXPECT_GE(buffer.m_GroundVertices[k], 0) << k;
}

TEST_F(TerrainExportTilesTest, TheLastColumnSharesUpwardsOnlyWithoutADiagonalAbove) {
  struct SCase {
    const char* name;
    int quadrant;  // of the upper tile (5, 3); 0: flat
    bool shared;
  };
  const SCase cases[] = {{"flat", 0, true}, {"diagonal faces above", 9, false}};
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    Make(5, 5);
    if (test.quadrant != 0) {
      ASSERT_EQ(RaiseDiagonal(Tile(5, 3), test.quadrant), 2);
    }
    BuildAll();
    STerrainExportBuffer buffer = NewBuffer();
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) Tile(c, r)->AddToExport(buffer, 1, nullptr);
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) Tile(c, r)->SetLightmapUvs(buffer, 0, -1, -1, -1, -1, false);
    const STerrainExportRecord upper = Record(buffer, Tile(5, 3));
    Tile(5, 2)->ShareExportVertices(buffer);
    const int32_t corner6 = Record(buffer, Tile(5, 2)).m_VertexRefs[2];
    const STerrainExportRecord& now = Record(buffer, Tile(5, 3));
    for (int slot : {1, 4}) {
      if (test.shared) {
        EXPECT_EQ(now.m_VertexRefs[slot], corner6) << slot;
      } else {
        EXPECT_EQ(now.m_VertexRefs[slot], upper.m_VertexRefs[slot]) << slot;
      }
    }
    EXPECT_EQ(buffer.m_GroundVertices[static_cast<size_t>(upper.m_VertexRefs[1])] < 0, test.shared);
  }
}

}  // namespace
}  // namespace terrainExportTilesTest
