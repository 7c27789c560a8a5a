// Terrain tiles: neighbours and corners, level offsets and ramps, paint
// layers, cliffs with their sides and faces, and the tile record.
#include "TerrainBuilder/TerrainTile.h"

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IO/MemoryStream.h"
#include "terrainFixture.h"

namespace terrainTileTest {
namespace {

using lanthorn::test::CTerrainFixture;
using orvane::core::vector3df;

using TileRecordBytes = std::vector<unsigned char>;

// Copies the bytes out before the local stream goes, so a test can compare, alter or cut a record
// without touching the tile it came from.
TileRecordBytes WriteRecord(const CTerrainTile* tile, uint32_t flags) {
  CMemoryStream stream(64);
  tile->Write(stream, flags);
  return {stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()};
}

// Reads a record straight from the vector's memory; the cast is there because the stream takes a
// non-const pointer. The tests below rely on the result: 1 for the tile alone, one more for each
// cliff face read with it, and -1 for a refused record.
int ReadRecord(CTerrainTile* tile, const TileRecordBytes& bytes) {
  CMemoryStream stream(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), false);
  return tile->Read(stream);
}

class TerrainTileTest : public CTerrainFixture {
 protected:
  // Tiles are addressed from 1, so the grid runs from Tile(1, 1) to Tile(5, 5) and Tile(3, 3) has
  // real neighbours on every edge.
  TerrainTileTest() { Resize(5, 5); }
};

// ---- Grid, corners, levels ----

TEST_F(TerrainTileTest, FirstTilesLowerAndLeftNeighboursAndCornersAreTheBorderTile) {
  CTerrainTile* border = m_terrain->GetBorderTile();
  CTerrainTile* tile = Tile(1, 1);
  // Directions are bits: 1 is left, 2 up, 4 right and 8 down, and a corner is the sum of two. 9 is
  // therefore the lower left corner and 12 the lower right one. A tile owns only its upper left
  // corner, 3; the other three belong to neighbours, which is why corner 6 answers Tile(2, 1).
  for (int direction : {1, 8, 9}) EXPECT_EQ(tile->GetNeighbour(direction), border) << direction;
  EXPECT_EQ(tile->GetNeighbour(4), Tile(2, 1));
  EXPECT_EQ(tile->GetNeighbour(2), Tile(1, 2));
  EXPECT_EQ(tile->GetCornerOwner(9), border);
  EXPECT_EQ(tile->GetCornerOwner(12), border);
  EXPECT_EQ(tile->GetCornerOwner(3), tile);
  EXPECT_EQ(tile->GetCornerOwner(6), Tile(2, 1));
  // Row 0's vertices share the border tile's offsets but keep their own heights.
  EXPECT_EQ(tile->GetLevelOffset(8, 3), Tile(2, 1)->GetLevelOffset(8, -2));
  // The cells are pointers, so this compares addresses: two cells that both hold 0 still count as
  // different.
  EXPECT_NE(tile->GetHeightCell(8), Tile(2, 1)->GetHeightCell(8));
  // The border tile answers itself.
  EXPECT_EQ(border->GetNeighbour(4), border);
  EXPECT_EQ(border->GetCornerPosition(3, true), vector3df(0, 0, 0));
}

TEST_F(TerrainTileTest, CornerPositionsFollowTheGridAroundTheOwnersOrigin) {
  // 5 x 5 tiles of 200 units (halves of 2): tile (2, 4) spans x -200..0 and y 200..400.
  CTerrainTile* tile = Tile(2, 4);
  *tile->GetHeightCell(0) = 7.0f;
  // The origin is the upper left corner: x = (2 - 1 - 2) * 200 = -200 and y = (4 - 2) * 200 = 400.
  // Only that corner shows the height 7 set above, because the heights of the other three are kept
  // by the tiles that own them.
  EXPECT_EQ(tile->GetOriginX(), -200.0f);
  EXPECT_EQ(tile->GetOriginY(), 400.0f);
  EXPECT_EQ(tile->GetCornerPosition(3, false), vector3df(-200, 400, 7));
  EXPECT_EQ(tile->GetCornerPosition(6, false), vector3df(0, 400, 0));
  EXPECT_EQ(tile->GetCornerPosition(9, false), vector3df(-200, 200, 0));
  EXPECT_EQ(tile->GetCornerPosition(12, false), vector3df(0, 200, 0));
}

TEST_F(TerrainTileTest, StraightenedOffsetsSitATwentyFifthOfATileOffTheirLevel) {
  CTerrainTile* tile = Tile(3, 3);
  tile->RebuildLevelOffsets(-10, 9, true);
  // q is 8 and h is 80, so level 2 is expected at (8, 8, 168) and level -1 at (8, 8, -72). Level 0
  // is the exception and stays at zero on all three axes.
  const float q = 200.0f / 25.0f;
  const float h = 200.0f * 0.4f;
  for (int level = -10; level <= 9; ++level) {
    SCOPED_TRACE(level);
    const vector3df expected = level == 0 ? vector3df(0, 0, 0) : vector3df(q, q, level * h + q);
    EXPECT_EQ(tile->GetOwnLevelOffset(level), expected);
  }
}

TEST_F(TerrainTileTest, JitterRepeatsItsSequenceAndStaysInRange) {
  ResetTerrainJitter();
  // The reference uses the same engine, seed and range as the jitter. The values are compared
  // exactly, so one draw too many or too few on either side would shift all the later ones. The
  // standard leaves the distribution's algorithm to the library, hence a live reference instead of
  // a table of numbers.
  std::mt19937 engine(5489u);
  std::uniform_real_distribution<float> range(-4.5f, 4.5f);
  for (int i = 0; i < 1000; ++i) {
    const float value = NextTerrainJitter();
    EXPECT_EQ(value, range(engine));
    EXPECT_GE(value, -4.5f);
    // The distribution's range is half open: -4.5 may occur, 4.5 is left out.
    EXPECT_LT(value, 4.5f);
  }
  // A rebuild draws the height's jitter first, then y, then x.
  ResetTerrainJitter();
  // The three draws are taken in advance and the sequence is then restarted, so the rebuild gets
  // the same three. Drawing them in another order would swap the axes and fail the comparison.
  const float e = NextTerrainJitter();
  const float f = NextTerrainJitter();
  const float g = NextTerrainJitter();
  ResetTerrainJitter();
  Tile(2, 2)->RebuildLevelOffsets(4, 4, false);
  // The jitter is scaled by 8, so an offset moves by at most 36 units. Levels are 80 apart, which
  // leaves more than 8 units between two neighbouring levels even when they are pushed towards
  // each other.
  EXPECT_EQ(Tile(2, 2)->GetOwnLevelOffset(4), vector3df(8 * g, 8 * f, 4 * 80.0f + 8 * e));
}

TEST_F(TerrainTileTest, RampCollapsesItsLevelsOntoItsLowLevel) {
  CTerrainTile* tile = Tile(3, 3);
  tile->RebuildLevelOffsets(-10, 9, true);
  tile->SetRamp(1, 2);
  EXPECT_TRUE(tile->HasRamp());
  // Both levels of the ramp get the height of the lower one, 1 * 80, with no sideways offset. That
  // makes levels 1 and 2 meet in a single point at this corner.
  EXPECT_EQ(tile->GetOwnLevelOffset(1), vector3df(0, 0, 80));
  EXPECT_EQ(tile->GetOwnLevelOffset(2), vector3df(0, 0, 80));
  // Level 3 waits for a rebuild that covers it.
  EXPECT_EQ(tile->GetOwnLevelOffset(3), vector3df(8, 8, 3 * 80.0f + 8));
  tile->ClearRamp();
  EXPECT_FALSE(tile->HasRamp());
  // The ramp holds X at exactly 0 on levels 1 and 2, so a non-zero X shows that their offsets were
  // built again. The new values themselves are not compared.
  for (int level : {1, 2, 3}) EXPECT_NE(tile->GetOwnLevelOffset(level).X, 0.0f) << level;
}

TEST_F(TerrainTileTest, RampReachingTheTopLevelStaysInsideTheOffsets) {
  CTerrainTile* tile = Tile(3, 3);
  // Level 9 is the last of the twenty levels -10..9. Code that goes on to the level above a ramp's
  // top has to stop here, as there is no offset for level 10.
  tile->SetRamp(8, 9);
  tile->ClearRamp();
  EXPECT_FALSE(tile->HasRamp());
  EXPECT_NE(tile->GetOwnLevelOffset(9).X, 0.0f);
}

TEST_F(TerrainTileTest, SamePartRecordedTwiceInOneGroupIsWrittenOnce) {
  CTerrainTile* tile = Tile(2, 2);
  tile->RecordUndo(TILE_RECORD_ROTATED_LAYERS);
  ASSERT_NE(m_terrain->GetUndoStream(), nullptr);
  // The size is taken after the first record, so a second copy of the same part would show as
  // growth. The tile must also appear just once in the group's list of tiles.
  const int size = m_terrain->GetUndoStream()->GetSize();
  tile->RecordUndo(TILE_RECORD_ROTATED_LAYERS);
  EXPECT_EQ(m_terrain->GetUndoStream()->GetSize(), size);
  EXPECT_EQ(m_terrain->GetUndoTiles().size(), 1u);
  m_terrain->DiscardUndoRecord();
}

// ---- Paint layers ----

TEST_F(TerrainTileTest, PaintingATypeAgainCyclesItsVariationsWrapping) {
  CTile* grass = AddTileType("Grass", 0, 0, {{15, 3}});
  CTerrainTile* tile = Tile(2, 2);
  tile->PaintLayer(grass, 15, 0);
  ASSERT_EQ(tile->GetLayerTile(0), grass);
  const int first = tile->GetLayerVariation(0);
  // Four steps over three variations pass the wrap wherever the cycle starts: from 2 they give 0,
  // 1, 2, 0.
  for (int step = 1; step <= 4; ++step) {
    tile->PaintLayer(grass, 15, 0);
    EXPECT_EQ(tile->GetLayerVariation(0), (first + step) % 3) << step;
  }
}

TEST_F(TerrainTileTest, EmptyGroupFallsBackToFullThenToTheFirstNonEmpty) {
  // The pairs are a corner mask and its number of variations. None of the three types has group 6:
  // Sand falls back to the full group 15, Rock has no 15 and takes 4, its first group that is not
  // empty, and Bare has nothing to offer, so the layer stays unset.
  CTile* withFull = AddTileType("Sand", 0, 0, {{15, 2}, {3, 1}});
  CTile* withoutFull = AddTileType("Rock", 0, 0, {{4, 1}, {9, 2}});
  CTile* bare = AddTileType("Bare", 0, 0, {});
  Tile(1, 1)->PaintLayer(withFull, 6, 0);
  EXPECT_EQ(Tile(1, 1)->GetLayerMask(0), 15);
  Tile(1, 2)->PaintLayer(withoutFull, 6, 0);
  EXPECT_EQ(Tile(1, 2)->GetLayerMask(0), 4);
  Tile(1, 3)->PaintLayer(bare, 6, 0);
  EXPECT_EQ(Tile(1, 3)->GetLayerTile(0), nullptr);
  EXPECT_EQ(Tile(1, 3)->GetLayerCount(), 0);
}

TEST_F(TerrainTileTest, ErasingAbsentCornersChangesNothingAndTheLastCornerClearsTheLayer) {
  CTile* mud = AddTileType("Mud", 1, 0, {{1, 1}, {3, 2}, {15, 1}});
  CTerrainTile* tile = Tile(3, 3);
  tile->PaintLayer(mud, 3, 1);
  ASSERT_EQ(tile->GetLayerMask(1), 3);
  // Group 3 has two variations, so a repaint with an unchanged mask would step to the other one.
  // Comparing the variation shows that erasing 12 from 3 is no repaint at all.
  const int variation = tile->GetLayerVariation(1);
  tile->PaintLayer(nullptr, 12, 1);
  EXPECT_EQ(tile->GetLayerMask(1), 3);
  EXPECT_EQ(tile->GetLayerVariation(1), variation);
  tile->PaintLayer(nullptr, 2, 1);
  EXPECT_EQ(tile->GetLayerTile(1), mud);
  EXPECT_EQ(tile->GetLayerMask(1), 1);
  tile->PaintLayer(nullptr, 1, 1);
  EXPECT_EQ(tile->GetLayerTile(1), nullptr);
  EXPECT_EQ(tile->GetLayerMask(1), 0);
  // The count drops by one from layer 1's.
  EXPECT_EQ(tile->GetLayerCount(), 1);
}

TEST_F(TerrainTileTest, LayerCountFollowsTheHighestPaintedLayer) {
  CTile* grass = AddTileType("Grass", 0, 0, {{15, 1}});
  CTile* mud = AddTileType("Mud", 1, 0, {{15, 1}});
  CTerrainTile* tile = Tile(2, 3);
  tile->PaintLayer(grass, 15, 0);
  tile->PaintLayer(mud, 15, 2);
  EXPECT_EQ(tile->GetLayerCount(), 3);
  tile->PaintLayer(nullptr, 15, 2);
  // Clearing the top layer lowers the count from 3 to 2 without looking further down, even though
  // layer 1 is empty. Clearing layer 0 afterwards leaves the count alone, because it is not the
  // top layer.
  EXPECT_EQ(tile->GetLayerCount(), 2);
  tile->PaintLayer(nullptr, 15, 0);
  EXPECT_EQ(tile->GetLayerCount(), 2);
}

TEST_F(TerrainTileTest, OverlayReachingPastTheGridIsClearedInsideIt) {
  CTile* road = AddTileType("Road", 1, 0, {{0, 1}});
  road->m_Overlay = 1;
  // Cell (0, 0) of an overlay of 7 x 7 tiles laid at the grid's corner.
  Tile(4, 4)->SetLayer(road, 0x00, 0x77, 1, 90);
  // For an overlay the mask holds the cell and the variation holds the size, one hex digit for
  // each axis: 0x11 is cell (1, 1) of 7 x 7. Started at (4, 4), the overlay would reach tile (10,
  // 10), so clearing has to skip the cells beyond column and row 5.
  Tile(5, 5)->SetLayer(road, 0x11, 0x77, 1, 90);
  Tile(4, 4)->ClearCellLayer(1);
  EXPECT_EQ(Tile(4, 4)->GetLayerTile(1), nullptr);
  EXPECT_EQ(Tile(5, 5)->GetLayerTile(1), nullptr);
}

// ---- Cliffs ----

TEST_F(TerrainTileTest, RaisingOneTileGivesTwoFacesOnEachEdge) {
  CTerrainTile* tile = Tile(3, 3);
  // 63 sets the bits of all six sides. Sides 0, 1, 4 and 5 are the left, upper, lower and right
  // edges; 2 and 3 are the diagonals, which get no faces when a whole tile is raised.
  EXPECT_TRUE(tile->RaiseCliffs(63, 2));
  EXPECT_EQ(tile->GetLevel(), 2);
  EXPECT_EQ(tile->GetHighSides(), 0);
  EXPECT_TRUE(tile->GetCliffsNotLower());
  for (int side : {0, 1, 4, 5}) {
    SCOPED_TRACE(side);
    EXPECT_EQ(tile->GetSide(side)->GetCount(), 2);
    EXPECT_EQ(tile->GetSide(side)->GetBase(), 0);
    EXPECT_EQ(tile->GetFace(side, 0)->GetLevel(), 0);
    EXPECT_EQ(tile->GetFace(side, 1)->GetLevel(), 1);
    CTerrainTile* neighbour = tile->GetSideNeighbour(side);
    // An edge is side s on one tile and 5 - s on the other. The faces belong to the higher tile
    // alone, so the neighbour's matching side stays empty.
    EXPECT_EQ(neighbour->GetSide(5 - side)->GetCount(), 0);
    EXPECT_EQ(neighbour->GetLevel(), 0);
  }
  for (int side : {2, 3}) EXPECT_EQ(tile->GetSide(side)->GetCount(), 0) << side;
  // 0x33 is bits 0, 1, 4 and 5, the sides that have faces.
  EXPECT_EQ(tile->GetSideMask(), 0x33);
  EXPECT_TRUE(m_terrain->GetOverflowSides().empty());
}

TEST_F(TerrainTileTest, TileOnTheRimGetsFacesDownToTheBorder) {
  CTerrainTile* tile = Tile(1, 3);
  tile->RaiseCliffs(63, 1);
  EXPECT_EQ(tile->GetSide(0)->GetCount(), 1);
  EXPECT_EQ(tile->GetSide(0)->GetBase(), 0);
  // Every tile on the rim shares the one border tile, so the faces have to be kept by the raised
  // tile.
  EXPECT_EQ(m_terrain->GetBorderTile()->GetSide(5)->GetCount(), 0);
}

TEST_F(TerrainTileTest, StepAboveTheMaximumIsResolvedByRaisingOrLowering) {
  for (const bool raiseLower : {true, false}) {
    SCOPED_TRACE(raiseLower);
    // Each case needs its own terrain, since resolving changes the levels of the tile or its
    // neighbours.
    m_terrain = std::make_unique<CTerrain>(9);
    Resize(5, 5);
    ASSERT_EQ(m_terrain->GetMaxCliffLevels(), 4);
    CTerrainTile* tile = Tile(3, 3);
    tile->RaiseCliffs(63, 6);
    ASSERT_EQ(m_terrain->GetOverflowSides().size(), 4u);
    for (const CTerrainTileSide* side : m_terrain->GetOverflowSides()) {
      // The step is 6 levels and the maximum 4, which leaves 2 too many on each of the four edges.
      EXPECT_EQ(side->GetOverflow(), 2);
      EXPECT_EQ(side->GetOwner(), tile);
    }
    while (!m_terrain->GetOverflowSides().empty()) m_terrain->GetOverflowSides().front()->ResolveOverflow(raiseLower);
    // Resolving changes the list of overflowing sides, which is why the loop takes the front anew
    // each time. Raising lifts each neighbour to 6 - 4 = 2; lowering brings the tile down to 0 + 4
    // = 4. Either way four faces remain on each edge.
    if (raiseLower) {
      EXPECT_EQ(tile->GetLevel(), 6);
      for (int side : {0, 1, 4, 5}) EXPECT_EQ(tile->GetSideNeighbour(side)->GetLevel(), 2) << side;
    } else {
      EXPECT_EQ(tile->GetLevel(), 4);
      EXPECT_EQ(Tile(2, 3)->GetLevel(), 0);
    }
    for (int side : {0, 1, 4, 5}) EXPECT_EQ(tile->GetSide(side)->GetCount(), 4) << side;
  }
}

TEST_F(TerrainTileTest, LoweringTheMaximumResolvesTheSidesAbove) {
  m_terrain->SetMaxCliffLevels(9);
  Tile(3, 3)->RaiseCliffs(63, 6);
  EXPECT_TRUE(m_terrain->GetOverflowSides().empty());
  // Nothing calls ResolveOverflow here: lowering the maximum has to settle the sides itself and
  // leave the list empty.
  m_terrain->SetMaxCliffLevels(4);
  EXPECT_TRUE(m_terrain->GetOverflowSides().empty());
  for (int side : {0, 1, 4, 5}) EXPECT_LE(Tile(3, 3)->GetSide(side)->GetCount(), 4) << side;
}

TEST(TerrainSideMask, BrushQuadrantsGiveTheirEdgesAndOneDiagonal) {
  struct SCase {
    int quadrant;
    int mask;
  };
  // Quadrant bits 1, 2, 4 and 8 map to side bits 0x01, 0x02, 0x20 and 0x10. Two adjoining edges
  // add the diagonal between them: 1 | 2 gives 0x01 + 0x02 + 0x08 = 11. Opposite edges, such as 1
  // | 4, add none.
  const SCase cases[] = {{1 | 2, 11}, {1 | 8, 0x15}, {4 | 2, 0x26}, {4 | 8, 0x38}, {1, 0x01},
                         {2, 0x02},   {4, 0x20},     {8, 0x10},     {0, 0},       {1 | 4, 0x21}};
  for (const SCase& test : cases) EXPECT_EQ(SideMaskFromBrushQuadrant(test.quadrant), test.mask) << test.quadrant;
}

TEST_F(TerrainTileTest, ChangedBaseRepaintsEveryFaceWithTheCliffType) {
  CTile* grass = AddTileType("Grass", 0, 0, {{15, 1}});
  CTile* cliff = AddTileType("CliffDetail", 0, 1, {{15, 2}});
  m_terrain->SelectTileSet(&m_tileSet);
  CTerrainTile* tile = Tile(3, 3);
  tile->RaiseCliffs(63, 3);
  CTerrainTileSide* side = tile->GetSide(0);
  ASSERT_EQ(side->GetCount(), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(side->GetFaceAt(k)->GetLayerTile(0), cliff) << k;
  side->GetFaceAt(0)->SetLayer(grass, 15, 0, 0, 0);
  side->GetFaceAt(2)->SetLayer(grass, 15, 0, 0, 0);
  // The count stays 3 and only the base moves from 0 to 1, so the number of faces alone would not
  // reveal the change. The two faces painted with grass must return to the cliff type, and the
  // levels become 1, 2 and 3.
  EXPECT_TRUE(side->SetLevels(1, 3));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(side->GetFaceAt(k)->GetLayerTile(0), cliff) << k;
    EXPECT_EQ(side->GetFaceAt(k)->GetLevel(), 1 + k);
  }
}

TEST_F(TerrainTileTest, CliffsOnACliffFaceAreRefusedOnceInTheLog) {
  Tile(3, 3)->RaiseCliffs(63, 2);
  // A face is a CTerrainTile too, so cliffs can be asked for on it. The call has to return false
  // and leave the face's level at 1.
  CTerrainTile* face = Tile(3, 3)->GetFace(0, 1);
  EXPECT_FALSE(face->RaiseCliffs(63, 4));
  EXPECT_FALSE(face->RaiseCliffs(63, 4));
  EXPECT_LE(CountLogged(SLogEntry::KIND_ERROR, L"can't put cliffs on cliffs"), 1);
  EXPECT_EQ(face->GetLevel(), 1);
}

TEST_F(TerrainTileTest, FacesAreLinkedAlongTheCliff) {
  CTerrainTile* tile = Tile(3, 3);
  tile->RaiseCliffs(63, 2);
  tile->RelinkFaces();
  CTerrainTile* low = tile->GetFace(0, 0);
  CTerrainTile* high = tile->GetFace(0, 1);
  // On a face, slot 4 leads down the wall and slot 1 up it. The chain from bottom to top is
  // Tile(2, 3), low, high, tile, and each link is stored in both faces.
  EXPECT_EQ(low->GetCachedSlot(4), Tile(2, 3));
  EXPECT_EQ(low->GetCachedSlot(1), high);
  EXPECT_EQ(high->GetCachedSlot(4), low);
  EXPECT_EQ(high->GetCachedSlot(1), tile);
  // Around the corners the cliff turns onto the neighbouring edges.
  EXPECT_EQ(low->GetCachedSlot(0), tile->GetFace(1, 0));
  EXPECT_EQ(low->GetCachedSlot(5), tile->GetFace(4, 0));
}

// ---- Record ----

class TerrainTileRecordTest : public TerrainTileTest {
 protected:
  // A second terrain of the same size to read records into.
  CTerrain& Target() {
    // The terrain is made on first use, after the test has added its tile types.
    if (!m_target) {
      m_target = std::make_unique<CTerrain>(11);
      // A fatal assertion needs a function that returns void, so this helper can only use EXPECT.
      EXPECT_TRUE(m_target->Resize({5, 5}));
      // Both terrains share one tile set, so a layer read back can be compared with the original
      // by pointer.
      m_target->SelectTileSet(&m_tileSet);
    }
    return *m_target;
  }
  std::unique_ptr<CTerrain> m_target;
};

TEST_F(TerrainTileRecordTest, GroundFaceAndSideRecordsHaveTheirByteLayout) {
  CTerrainTile* tile = Tile(2, 3);
  *tile->GetHeightCell(0) = 1.5f;
  tile->SetTileFlag(0);
  // Numbers are stored low byte first: 02 00 is column 2 and 05 02 00 00 is 0x205. Each side takes
  // three bytes, its index, face count and base. The two bytes of 0x80 are -128 as signed bytes,
  // which no level in -10..9 can equal.
  const TileRecordBytes ground = {0x02, 0x00, 0x03, 0x00, 0x05, 0x02, 0x00, 0x00,  // column, row, flags
                                  0x00, 0x00,                                      // level, high sides
                                  0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00,  // sides 0..2
                                  0x03, 0x00, 0x00, 0x04, 0x00, 0x00, 0x05, 0x00, 0x00,  // sides 3..5
                                  0x00, 0x00, 0xC0, 0x3F,                          // height 1.5
                                  0x80, 0x80,                                      // no ramp
                                  0x01};                                           // tile flags
  EXPECT_EQ(WriteRecord(tile, 0x205), ground);

  CTerrainTile* raised = Tile(4, 2);
  raised->RaiseCliffs(63, 2);
  raised->GetFace(0, 1)->SetExportFlag(0);
  // Asked for 0x805, the face stores 00 08 00 01, which is 0x01000800: 0x800 is kept, the bits of
  // 0x005 are dropped and 0x01000000 is added. The last three bytes are level 1, a zero and the
  // export flags, where flag 0 is the value 1.
  const TileRecordBytes face = {0x04, 0x00, 0x02, 0x00, 0x00, 0x08, 0x00, 0x01, 0x01, 0x00, 0x01};
  EXPECT_EQ(WriteRecord(raised->GetFace(0, 1), 0x805), face);

  CMemoryStream stream(64);
  raised->GetSide(0)->Write(stream, 0x805);
  // The faces follow the side's three bytes as complete records with their own headers, lowest
  // level first.
  const TileRecordBytes side = {0x00, 0x02, 0x00,                                            // index, count, base
                                0x04, 0x00, 0x02, 0x00, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00,  // face 0
                                0x04, 0x00, 0x02, 0x00, 0x00, 0x08, 0x00, 0x01, 0x01, 0x00, 0x01};  // face 1
  EXPECT_EQ(TileRecordBytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()), side);
}

TEST_F(TerrainTileRecordTest, NegativeLevelIsAByteOfAllOnesAndNoRampRoundTrips) {
  CTerrainTile* tile = Tile(3, 3);
  tile->RaiseCliffs(63, -1);
  ASSERT_EQ(tile->GetLevel(), -1);
  const TileRecordBytes bytes = WriteRecord(tile, TILE_RECORD_LEVELS);
  EXPECT_EQ(bytes[8], 0xFF);
  EXPECT_EQ(bytes[bytes.size() - 2], 0x80);
  EXPECT_EQ(bytes[bytes.size() - 1], 0x80);
  CTerrainTile* copy = Target().GetTile(3, 3);
  // The copy starts with a ramp, so reading the "no ramp" bytes has to remove it and not merely
  // leave it alone.
  copy->SetRamp(1, 2);
  EXPECT_GE(ReadRecord(copy, bytes), 1);
  EXPECT_EQ(copy->GetLevel(), -1);
  EXPECT_FALSE(copy->HasRamp());
  EXPECT_EQ(WriteRecord(copy, TILE_RECORD_LEVELS), bytes);
}

TEST_F(TerrainTileRecordTest, UpperAndLowerOffsetsTogetherCarryTheLowerRange) {
  m_terrain->SetMaxCliffLevels(9);
  // The tile above (2, 3) stands at 3: the own corner spans 0..3, the lower corner 0..0.
  Tile(2, 4)->RaiseCliffs(63, 3);
  CTerrainTile* tile = Tile(2, 3);
  ASSERT_EQ(tile->GetMaxCornerLevel(), 3);
  ASSERT_EQ(tile->GetMaxLowerCornerLevel(), 0);
  const TileRecordBytes upper = WriteRecord(tile, TILE_RECORD_UPPER_OFFSETS);
  // A stored range low..high is followed by high - low + 2 offsets of 12 bytes: 0..3 gives 5 and
  // 0..0 gives 2.
  EXPECT_EQ(upper.size(), 8u + 2u + 5u * 12u);
  const TileRecordBytes both = WriteRecord(tile, TILE_RECORD_UPPER_OFFSETS | TILE_RECORD_LOWER_OFFSETS);
  // With both flags there are two blocks of 2 + 2 * 12 = 26 bytes, starting at bytes 8 and 34.
  // Both carry the range 0..0, so the own corner's levels up to 3 are not in this record.
  ASSERT_EQ(both.size(), 8u + 2u * (2u + 2u * 12u));
  EXPECT_EQ(both[8], 0x00);
  EXPECT_EQ(both[9], 0x00);
  EXPECT_EQ(both[8 + 26], 0x00);
  EXPECT_EQ(both[9 + 26], 0x00);
}

TEST_F(TerrainTileRecordTest, OnlyPaintedLayersAreStoredWithTheirIndices) {
  CTile* grass = AddTileType("Grass", 0, 0, {{15, 1}});
  CTile* mud = AddTileType("Mud", 1, 0, {{15, 1}});
  CTerrainTile* tile = Tile(2, 2);
  tile->PaintLayer(grass, 15, 0);
  tile->PaintLayer(mud, 15, 3);
  const TileRecordBytes bytes = WriteRecord(tile, TILE_RECORD_LAYERS);
  // Count, then index 0 with "Grass" as a wide block, mask 15, variation 0.
  ASSERT_GE(bytes.size(), 8u + 1u + 1u + 4u + 10u + 2u + 1u);
  EXPECT_EQ(bytes[8], 2);
  EXPECT_EQ(bytes[9], 0);
  // A name takes four bytes and then two for each character, 4 + 10 for "Grass" and 4 + 6 for
  // "Mud". The second layer therefore starts at byte 26 and the record ends at 39.
  const size_t second = 8 + 1 + 1 + 4 + 10 + 2;
  EXPECT_EQ(bytes[second], 3);
  EXPECT_EQ(bytes.size(), second + 1 + 4 + 6 + 2);

  CTerrainTile* copy = Target().GetTile(2, 2);
  EXPECT_EQ(ReadRecord(copy, bytes), 1);
  EXPECT_EQ(copy->GetLayerTile(0), grass);
  EXPECT_EQ(copy->GetLayerTile(3), mud);
  // Two layers were stored, but the highest index is 3, so the count becomes 4.
  EXPECT_EQ(copy->GetLayerCount(), 4);
}

TEST_F(TerrainTileRecordTest, LostCornerGroupOrVariationLoadsInsideTheSetWithOneWarning) {
  CTile* rock = AddTileType("Rock", 0, 0, {{5, 3}, {9, 1}, {15, 4}});
  Tile(1, 1)->SetLayer(rock, 5, 2, 0, 0);
  // Group 15 has four variations, 0 to 3, so 9 stands for one that the set has since lost.
  Tile(1, 2)->SetLayer(rock, 15, 9, 0, 0);
  const TileRecordBytes lostGroup = WriteRecord(Tile(1, 1), TILE_RECORD_LAYERS);
  const TileRecordBytes lostVariation = WriteRecord(Tile(1, 2), TILE_RECORD_LAYERS);
  // The group holds raw pointers, so its bases are deleted before the list is cleared. Both
  // records were written earlier and still name group 5 and variation 9.
  for (CTileBase* base : rock->m_Bases[5]) delete base;
  rock->m_Bases[5].clear();

  CTerrainTile* copy = Target().GetTile(1, 1);
  EXPECT_EQ(ReadRecord(copy, lostGroup), 1);
  // Loading takes the first group that is not empty, 9, although the full group 15 exists.
  // Painting would have chosen 15.
  EXPECT_EQ(copy->GetLayerMask(0), 9);
  EXPECT_EQ(copy->GetLayerVariation(0), 0);
  EXPECT_EQ(CountLogged(SLogEntry::KIND_WARNING,
                        L"Load terrain: Trying to set a tile corner that's no longer in the tileset for tile \"Rock\"."),
            1);
  copy = Target().GetTile(1, 2);
  EXPECT_EQ(ReadRecord(copy, lostVariation), 1);
  EXPECT_EQ(copy->GetLayerMask(0), 15);
  EXPECT_EQ(copy->GetLayerVariation(0), 0);
  EXPECT_EQ(
      CountLogged(SLogEntry::KIND_WARNING,
                  L"Load terrain: Trying to set a tile variation that's no longer in the tileset for tile \"Rock\"."),
      1);
}

TEST_F(TerrainTileRecordTest, HeightsTooSmallTooLargeOrNotANumberLoadAsZero) {
  struct SCase {
    float stored;
    float loaded;
  };
  // A value out of range becomes 0 and is not clamped to the limit; 100000 itself is still
  // accepted. NaN has to be replaced as well, since it compares unequal even to itself.
  const SCase cases[] = {{1e-7f, 0.0f},
                         {200000.0f, 0.0f},
                         {-200000.0f, 0.0f},
                         {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                         {-3.25f, -3.25f},
                         {100000.0f, 100000.0f}};
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.stored);
    *Tile(2, 2)->GetHeightCell(0) = test.stored;
    CTerrainTile* copy = Target().GetTile(2, 2);
    EXPECT_EQ(ReadRecord(copy, WriteRecord(Tile(2, 2), TILE_RECORD_HEIGHT)), 1);
    EXPECT_EQ(*copy->GetHeightCell(0), test.loaded);
  }
}

TEST_F(TerrainTileRecordTest, WholeRecordOfARaisedPaintedTileRoundTrips) {
  AddTileType("Grass", 0, 0, {{15, 2}});
  AddTileType("CliffDetail", 0, 1, {{15, 2}});
  m_terrain->SelectTileSet(&m_tileSet);
  CTerrainTile* tile = Tile(3, 3);
  tile->RaiseCliffs(63, 2);
  tile->SetRamp(2, 2);
  tile->SetTileFlag(1);
  tile->GetFace(4, 0)->SetExportFlag(0);
  tile->SetOwnLevelColour(2, orvane::video::SColor(200, 10, 20, 30));
  const TileRecordBytes bytes = WriteRecord(tile, 0xF85);
  CTerrainTile* copy = Target().GetTile(3, 3);
  // One for the tile and eight for its faces, two on each of the four edges.
  EXPECT_EQ(ReadRecord(copy, bytes), 1 + 8);
  // Writing the copy again compares every part the flags select in one go. The face's flag is also
  // checked directly below, as the byte comparison doesn't say which value was stored.
  EXPECT_EQ(WriteRecord(copy, 0xF85), bytes);
  EXPECT_EQ(copy->GetFace(4, 0)->GetExportFlags(), 1);
}

TEST_F(TerrainTileRecordTest, FaultyRecordsAreRefusedWithoutReadingPastThem) {
  AddTileType("Grass", 0, 0, {{15, 1}});
  Tile(2, 2)->PaintLayer(m_tileSet.m_Tiles[0], 15, 0);
  Tile(3, 3)->RaiseCliffs(63, 2);
  const TileRecordBytes layered = WriteRecord(Tile(2, 2), TILE_RECORD_LAYERS);
  const TileRecordBytes sided = WriteRecord(Tile(3, 3), TILE_RECORD_LEVELS);
  const TileRecordBytes ranged = WriteRecord(Tile(3, 3), TILE_RECORD_UPPER_OFFSETS);

  struct SCase {
    const char* name;
    TileRecordBytes bytes;
    const char* logged;
  };
  std::vector<SCase> cases;
  TileRecordBytes bytes = layered;
  // Byte 8 is the number of layers and byte 9 the first layer's index. Indices run from 0 to 3, so
  // 4 is the first one refused.
  bytes[9] = 4;
  cases.push_back({"layer index 4", bytes, "names paint layer 4"});
  bytes = layered;
  // Byte 24 is the first layer's mask, after the header, count, index and the name "Grass". Four
  // corner bits allow 0 to 15.
  bytes[8 + 1 + 1 + 4 + 10] = 16;
  cases.push_back({"mask 16", bytes, "has corner mask 16"});
  bytes = sided;
  // Bytes 8 and 9 are the level and the high sides, so side 0 begins at byte 10 with its own
  // index, followed by its face count.
  bytes[10] = 1;
  cases.push_back({"side stored as another", bytes, "is stored as side 1"});
  bytes = sided;
  bytes[11] = 255;
  cases.push_back({"255 faces", bytes, "holds 255 faces"});
  bytes = ranged;
  // By the rule high - low + 2, the range 5..1 would ask for -2 offsets.
  bytes[8] = 5;
  bytes[9] = 1;
  cases.push_back({"negative range count", bytes, "has a level range 5..1"});
  // Covers every shorter length, from no bytes at all up to a record that lacks just its last
  // byte.
  for (size_t cut = 0; cut < sided.size(); ++cut)
    cases.push_back({"cut short", TileRecordBytes(sided.begin(), sided.begin() + static_cast<long>(cut)), "cut short"});

  for (const SCase& test : cases) {
    SCOPED_TRACE(testing::Message() << test.name << " (" << test.bytes.size() << " bytes)");
    // Without clearing, a message from an earlier case could satisfy the check for this one.
    m_log.Clear();
    EXPECT_EQ(ReadRecord(Target().GetTile(3, 3), test.bytes), -1);
    EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, test.logged));
  }
}

TEST_F(TerrainTileRecordTest, OddValuesAreReadAndSkipped) {
  CTerrainTile* copy = Target().GetTile(2, 2);
  // A level of 50, a ramp of 40..41 and offsets that are not numbers.
  CMemoryStream stream(512);
  stream.WriteUShort(2);
  stream.WriteUShort(2);
  stream.WriteUInt(TILE_RECORD_LEVELS | TILE_RECORD_OFFSETS);
  stream.WriteSChar(50);
  stream.WriteUChar(0);
  // The six sides must come in order with their own indices, or the record would be refused for
  // that reason before the odd values count.
  for (int side = 0; side < 6; ++side) {
    stream.WriteUChar(static_cast<unsigned char>(side));
    stream.WriteUChar(0);
    stream.WriteSChar(0);
  }
  stream.WriteSChar(40);
  stream.WriteSChar(41);
  // One offset for each level from -10 to 9; this form has no range bytes in front.
  for (int level = 0; level < 20; ++level)
    stream.WriteVector3(vector3df(std::numeric_limits<float>::quiet_NaN(), 1.0f, std::numeric_limits<float>::infinity()));
  const TileRecordBytes bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
  // Odd values still use up their bytes, so the parts after them are read from the right place and
  // the record is accepted.
  EXPECT_EQ(ReadRecord(copy, bytes), 1);
  EXPECT_EQ(copy->GetLevel(), 0);
  EXPECT_FALSE(copy->HasRamp());
  // Each component is judged by itself: NaN and infinity become 0 while the valid 1 is kept.
  EXPECT_EQ(copy->GetOwnLevelOffset(3), vector3df(0, 1, 0));
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, L"has level 50 outside -10..9"));
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, L"has a ramp 40..41 outside -10..9"));
}

TEST_F(TerrainTileRecordTest, LongUnknownTileNameSkipsItsLayer) {
  AddTileType("Grass", 0, 0, {{15, 1}});
  CMemoryStream stream(1 << 21);
  stream.WriteUShort(2);
  stream.WriteUShort(2);
  stream.WriteUInt(TILE_RECORD_LAYERS);
  stream.WriteUChar(1);
  stream.WriteUChar(0);
  // A name of 1,048,576 characters that no tile type has. The mask and variation written after it
  // belong to the skipped layer and still have to be read past.
  stream.WriteString(std::string(1 << 20, 'x'));
  stream.WriteUChar(15);
  stream.WriteUChar(0);
  const TileRecordBytes bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
  CTerrainTile* copy = Target().GetTile(2, 2);
  EXPECT_EQ(ReadRecord(copy, bytes), 1);
  EXPECT_EQ(copy->GetLayerTile(0), nullptr);
}

}  // namespace
}  // namespace terrainTileTest
