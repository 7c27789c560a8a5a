// The terrain part: resizing its grid about anchors, its properties, ray
// picking over its blocks and one undo record per brush stroke.
#include "TerrainBuilder/Terrain.h"

#include <cfloat>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "IO/MemoryStream.h"
#include "builtinFixture.h"
#include "terrainFixture.h"

namespace terrainTest {
namespace {

using lanthorn::test::CTerrainFixture;
using orvane::core::line3df;
using orvane::core::triangle3df;
using orvane::core::vector2di;
using orvane::core::vector3df;

using TerrainGridSnapshot = std::map<std::pair<int, int>, CTerrainTile*>;

// Cells are counted from 1, so both loops include the last column and row. The map holds tile
// pointers, not copies: two snapshots are equal when the same tile objects sit in the same cells,
// whatever was changed inside them.
TerrainGridSnapshot SnapshotOf(const CTerrain& terrain) {
  TerrainGridSnapshot tiles;
  for (int c = 1; c <= terrain.GetWidth(); ++c)
    for (int r = 1; r <= terrain.GetHeight(); ++r) tiles[{c, r}] = terrain.GetTile(c, r);
  return tiles;
}

// The set folds repeated pointers into one, so its size tells how many distinct tiles a grid
// holds.
std::set<CTerrainTile*> TilesOf(const TerrainGridSnapshot& snapshot) {
  std::set<CTerrainTile*> tiles;
  for (const auto& entry : snapshot) tiles.insert(entry.second);
  return tiles;
}

class TerrainTest : public CTerrainFixture {
 protected:
  // Every tile of the kept block sits at its old cell moved by (dc, dr), and
  // knows its new place.
  void ExpectMoved(const TerrainGridSnapshot& before, int firstColumn, int lastColumn, int firstRow, int lastRow,
                   int dc, int dr) {
    // The ranges name cells of the old grid and include both ends; the new cell is found by adding
    // the shift. A cell missing from the snapshot makes at() throw, so the ranges must lie inside
    // the old size.
    for (int c = firstColumn; c <= lastColumn; ++c) {
      for (int r = firstRow; r <= lastRow; ++r) {
        CTerrainTile* tile = Tile(c + dc, r + dr);
        EXPECT_EQ(tile, before.at({c, r})) << "old tile (" << c << ", " << r << ")";
        EXPECT_EQ(tile->GetColumn(), c + dc);
        EXPECT_EQ(tile->GetRow(), r + dr);
      }
    }
  }
};

// The default anchors share growth and loss between both sides. From 10 to 16 columns adds 3 on
// the left, so column 1 becomes 4; from 10 to 6 rows drops 2 at each end, so row 3 becomes 1.
TEST_F(TerrainTest, CentreAnchorsKeepTheMiddleBlockBothWays) {
  Resize(10, 10);
  const TerrainGridSnapshot square = SnapshotOf(*m_terrain);
  Resize(16, 6);
  ExpectMoved(square, 1, 10, 3, 8, 3, -2);
  // Cells next to the grid give the shared border tile and not null. Columns 0 and 17 flank the 16
  // columns, and row 7 follows the last of the 6 rows.
  EXPECT_EQ(m_terrain->GetTile(0, 3), m_terrain->GetBorderTile());
  EXPECT_EQ(m_terrain->GetTile(17, 3), m_terrain->GetBorderTile());
  EXPECT_EQ(m_terrain->GetTile(5, 7), m_terrain->GetBorderTile());

  const TerrainGridSnapshot wide = SnapshotOf(*m_terrain);
  // The way back mirrors the first resize: columns 1 to 3 and 14 to 16 go, and two rows are added
  // at each end, so the kept rows 1 to 6 become 3 to 8.
  Resize(10, 10);
  ExpectMoved(wide, 4, 13, 1, 6, -3, 2);
  // The wide grid had 96 tiles, of which 60 are kept. Checking against all 96 also shows that none
  // of the 36 dropped tiles comes back as one of the new ones.
  const std::set<CTerrainTile*> earlier = TilesOf(wide);
  for (int c = 1; c <= 10; ++c) {
    for (int r : {1, 2, 9, 10}) {
      EXPECT_EQ(earlier.count(Tile(c, r)), 0u) << "(" << c << ", " << r << ") should be new";
      EXPECT_TRUE(Tile(c, r)->IsReal());
      EXPECT_EQ(Tile(c, r)->GetColumn(), c);
      EXPECT_EQ(Tile(c, r)->GetRow(), r);
    }
  }
}

TEST_F(TerrainTest, EdgeAnchorsGrowAwayFromTheAnchor) {
  struct SCase {
    int anchor;
    int shift;
  };
  // Anchor 0 holds the low edge, so tiles stay where they are; anchor 2 holds the high edge, so
  // growing from 4 to 6 moves them by the full 2 cells.
  for (const SCase& test : {SCase{0, 0}, SCase{2, 2}}) {
    SCOPED_TRACE(test.anchor);
    // A new terrain for each pass keeps the grid and anchors of the pass before out of the result.
    m_terrain = std::make_unique<CTerrain>(8);
    m_terrain->SetResizeAnchors(test.anchor, test.anchor);
    Resize(4, 4);
    const TerrainGridSnapshot before = SnapshotOf(*m_terrain);
    Resize(6, 6);
    ExpectMoved(before, 1, 4, 1, 4, test.shift, test.shift);
    // 36 different pointers for 6 x 6 cells mean that no cell shares its tile with another.
    EXPECT_EQ(TilesOf(SnapshotOf(*m_terrain)).size(), 36u);
  }
}

TEST_F(TerrainTest, HeightsFollowTheirTilesAndThePoolHasAFifthSpare) {
  Resize(10, 10);
  // With rows up to 10, c * 100 + r differs for every cell, so a height that ends up in the wrong
  // tile can be told from the right one.
  for (int c = 1; c <= 10; ++c)
    for (int r = 1; r <= 10; ++r) *m_terrain->GetHeightCell(c, r) = static_cast<float>(c * 100 + r);
  Resize(16, 6);
  // The division is done in whole numbers: 96 * 20 / 100 is 19, giving a capacity of 115.
  EXPECT_EQ(m_terrain->GetTilePool()->GetCapacity(), 96u + 96u * 20u / 100u);
  // Undoes the shift of (3, -2) to find the height written earlier: tile (4, 1) was (1, 3) and
  // must still carry 103.
  for (int c = 4; c <= 13; ++c)
    for (int r = 1; r <= 6; ++r)
      EXPECT_EQ(*Tile(c, r)->GetHeightCell(0), static_cast<float>((c - 3) * 100 + r + 2)) << c << ", " << r;
  EXPECT_EQ(*m_terrain->GetHeightCell(2, 3), 0.0f);
  // Blocks of 16 x 16 tiles over a grid centred on the owner.
  ASSERT_EQ(m_terrain->GetBlockColumns(), 2);
  // Sixteen columns already give two block columns, while six rows give one. Both counts are
  // asserted because the box of block (0, 0) is read next.
  ASSERT_EQ(m_terrain->GetBlockRows(), 1);
  const orvane::core::aabbox3df& box = m_terrain->GetBlockBox(0, 0);
  // Half of 16 columns is 8 and half of 6 rows is 3, which puts the corner at (-1600, -600). The
  // box spans a full 16 tiles even where the grid has fewer rows, hence -3 + 16 = 13. Z is
  // compared with itself and so left open.
  EXPECT_EQ(box.MinCorner, vector3df(-8 * 200.0f, -3 * 200.0f, box.MinCorner.Z));
  EXPECT_EQ(box.MaxCorner, vector3df(8 * 200.0f, 13 * 200.0f, box.MaxCorner.Z));
}

TEST_F(TerrainTest, ResizingToThePresentSizeDoesNothing) {
  Resize(5, 4);
  const TerrainGridSnapshot before = SnapshotOf(*m_terrain);
  const unsigned pool = m_terrain->GetTilePool()->GetCapacity();
  m_terrain->ClearRebuildList();
  // One tile is put on the emptied rebuild list beforehand. A resize that did any work would add
  // tiles to the list or drop this one; the call still reports success.
  Tile(2, 2)->ForceMarkDirty();
  EXPECT_TRUE(m_terrain->Resize({5, 4}));
  EXPECT_EQ(SnapshotOf(*m_terrain), before);
  EXPECT_EQ(m_terrain->GetTilePool()->GetCapacity(), pool);
  EXPECT_EQ(m_terrain->GetRebuildTiles(), std::vector<CTerrainTile*>{Tile(2, 2)});
}

TEST_F(TerrainTest, SizesOutsideTheDialogsRangeAreRefusedAndTheGridKept) {
  Resize(4, 4);
  const TerrainGridSnapshot before = SnapshotOf(*m_terrain);
  // One bad side is enough for a refusal, even when the other is the present 4.
  for (const vector2di size : {vector2di(-1, 4), vector2di(4, -1), vector2di(100000, 4), vector2di(513, 513)}) {
    SCOPED_TRACE(testing::Message() << size.X << " x " << size.Y);
    // Without clearing, the message of an earlier size would satisfy the check for a later one.
    m_log.Clear();
    EXPECT_FALSE(m_terrain->Resize(size));
    EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, L"is refused"));
    EXPECT_EQ(SnapshotOf(*m_terrain), before);
  }
  // An empty grid is a size like any other.
  EXPECT_TRUE(m_terrain->Resize({0, 0}));
  EXPECT_EQ(m_terrain->GetWidth(), 0);
  // With no tiles the pick has to report a miss, even for a ray straight through the owner's
  // position.
  vector3df hit;
  triangle3df triangle;
  EXPECT_FALSE(m_terrain->RayPick({0, 0, 100}, {0, 0, -100}, hit, triangle));
}

// ---- Properties ----

class TerrainPropertiesTest : public CTerrainFixture {
 protected:
  // The unique_ptr takes over the property that CreateProperty returns, so it is freed when the
  // test ends.
  std::unique_ptr<CBaseProperty> Property(const char* name, const char* type) {
    return std::unique_ptr<CBaseProperty>(CreateProperty(name, type, "", "", "", "", ""));
  }
};

TEST_F(TerrainPropertiesTest, SizePropertyResizesAndABadSizeIsWrittenBack) {
  auto size = Property("Size", "vector2di");
  size->AsVector2di()->SetValue({6, 8});
  // Setting the value touches the property alone; the terrain takes it over in this call.
  m_terrain->OnPropertyChanged(size.get());
  EXPECT_EQ(m_terrain->GetWidth(), 6);
  EXPECT_EQ(m_terrain->GetHeight(), 8);
  // After a refusal the property would still show the bad size, so the terrain writes its own 6 x
  // 8 back into it.
  for (const vector2di bad : {vector2di(-1, 8), vector2di(100000, 100000)}) {
    size->AsVector2di()->SetValue(bad);
    m_terrain->OnPropertyChanged(size.get());
    EXPECT_EQ(m_terrain->GetWidth(), 6);
    EXPECT_EQ(size->AsVector2di()->GetValue(), vector2di(6, 8));
  }
}

TEST_F(TerrainPropertiesTest, PlayableSizeIsClampedToTheGridAndWrittenBack) {
  struct SCase {
    vector2di grid;
    vector2di asked;
    vector2di kept;
  };
  // An axis is moved by one bound at most. Width 5 on a 3-wide grid falls to 3 and stays there,
  // while width 2 rises to the minimum of 4 although the grid has only 3 columns.
  const SCase cases[] = {
      {{6, 8}, {10, 2}, {6, 4}},
      {{3, 8}, {5, 6}, {3, 6}},
      {{3, 8}, {2, 6}, {4, 6}},
  };
  auto playable = Property("Playable size", "vector2di");
  for (const SCase& test : cases) {
    SCOPED_TRACE(testing::Message() << test.asked.X << ", " << test.asked.Y);
    Resize(test.grid.X, test.grid.Y);
    playable->AsVector2di()->SetValue(test.asked);
    m_terrain->OnPropertyChanged(playable.get());
    EXPECT_EQ(m_terrain->GetPlayableSize(), test.kept);
    // The property must show what was kept, not what was asked, so both sides are compared with
    // the same value.
    EXPECT_EQ(playable->AsVector2di()->GetValue(), test.kept);
  }
}

TEST_F(TerrainPropertiesTest, TilesetBeforeTheLevelHasANameChangesNothing) {
  auto tileset = Property("Tileset", "string");
  tileset->SetValueString(L"tiles/ground.bdae");
  m_terrain->OnPropertyChanged(tileset.get());
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, L"Please save the level BEFORE adding a terrain object."));
  EXPECT_EQ(m_terrain->GetTileSet(), nullptr);
  // The text goes back to the tile set in use: none.
  wxString text;
  tileset->GetValueString(text);
  EXPECT_EQ(text, L"");
}

TEST_F(TerrainPropertiesTest, LightColourAndRttPropertiesMarkTheRttDirty) {
  Resize(3, 2);
  struct SCase {
    const char* name;
    const char* type;
  };
  // The dirty flag is cleared in each pass, so every property has to set it by itself.
  for (const SCase& test : {SCase{"Light direction", "vector3d"}, SCase{"Ambient color", "color"},
                            SCase{"Diffuse color", "color"}, SCase{"RTT tile size", "int"},
                            SCase{"RTT texture size", "int"}}) {
    SCOPED_TRACE(test.name);
    m_terrain->ClearRttDirty();
    auto property = Property(test.name, test.type);
    // The As... calls give null for a property of another type, so one of the three setters runs
    // in each pass.
    if (property->AsVector3d()) property->AsVector3d()->SetValue({0, 0, 2});
    if (property->AsColor()) property->AsColor()->SetValue({255, 1, 2, 3});
    if (property->AsInt()) property->AsInt()->SetValue(64);
    m_terrain->OnPropertyChanged(property.get());
    EXPECT_TRUE(m_terrain->IsRttDirty());
  }
  // The direction is stored at unit length: (0, 0, 2) becomes (0, 0, 1).
  EXPECT_EQ(m_terrain->GetLightDirection(), vector3df(0, 0, 1));
  EXPECT_EQ(m_terrain->GetAmbientColor(), orvane::video::SColor(255, 1, 2, 3));
  EXPECT_EQ(m_terrain->GetRttTileSize(), 64);
  EXPECT_EQ(m_terrain->GetRttTextureSize(), 64);
}

TEST_F(TerrainPropertiesTest, RttSizesOfZeroAreRefused) {
  for (const char* name : {"RTT texture size", "RTT tile size"}) {
    SCOPED_TRACE(name);
    m_log.Clear();
    auto property = Property(name, "int");
    property->AsInt()->SetValue(0);
    m_terrain->ClearRttDirty();
    m_terrain->OnPropertyChanged(property.get());
    EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, L"is refused"));
    // A refused value must not trigger a redraw, so the flag cleared before the call stays clear.
    EXPECT_FALSE(m_terrain->IsRttDirty());
  }
  // The sizes from before the two attempts are still in force, and the tiles per page agree with
  // them: 1024 / 32 = 32.
  EXPECT_EQ(m_terrain->GetRttTextureSize(), 1024);
  EXPECT_EQ(m_terrain->GetRttTileSize(), 32);
  EXPECT_EQ(m_terrain->GetRttTilesPerPage(), 32);
}

// ---- Picking ----

class TerrainPickTest : public CTerrainFixture {
 protected:
  // A straight-down ray over world point (x, y).
  bool PickAt(float x, float y, vector3df& hit, bool snapAllowed = true) {
    // RayPick reads this triangle as well as filling it. Left as constructed it allows snapping;
    // with the extreme corners set below it asks for the exact point. FLT_MIN is the smallest
    // positive normal float, not the most negative one.
    triangle3df triangle;
    if (!snapAllowed)
      triangle = triangle3df(vector3df(FLT_MAX, FLT_MAX, FLT_MAX), vector3df(FLT_MIN, FLT_MIN, FLT_MIN),
                             vector3df(FLT_MAX, FLT_MIN, FLT_MAX));
    return m_terrain->RayPick({x, y, 1000}, {x, y, -1000}, hit, triangle);
  }
};

TEST_F(TerrainPickTest, RayMissingEveryBlockGivesNoTile) {
  Resize(4, 4);
  // Starts away from zero so that the last check can show that a miss resets the point.
  vector3df hit(1, 2, 3);
  // The 4 x 4 grid begins at -400, and a full block of 16 tiles from there ends at 2800, so 5000
  // is outside the block as well as the grid.
  EXPECT_FALSE(PickAt(5000, 5000, hit));
  EXPECT_EQ(m_terrain->GetPickedTile(), nullptr);
  EXPECT_EQ(hit, vector3df(0, 0, 0));
}

TEST_F(TerrainPickTest, RayHitsTheTileUnderItAndSnapsToItsCentreWhenAsked) {
  Resize(4, 4);
  // Tile (3, 2) spans x 0..200 and y -200..0 on a 4 x 4 grid of 200-unit tiles.
  vector3df hit;
  ASSERT_TRUE(PickAt(30, -170, hit));
  // From the grid's edge at -400, x = 30 is 430 / 200 = 2.15 tiles in, the third column, and y =
  // -170 is 1.15 tiles in, the second row.
  EXPECT_EQ(m_terrain->GetPickedTile(), Tile(3, 2));
  EXPECT_NEAR(hit.X, 30, 1e-3);
  EXPECT_NEAR(hit.Y, -170, 1e-3);
  EXPECT_NEAR(hit.Z, 0, 1e-3);

  m_terrain->SetSnapToGrid(true);
  ASSERT_TRUE(PickAt(30, -170, hit));
  EXPECT_NEAR(hit.X, 100, 1e-3);
  EXPECT_NEAR(hit.Y, -100, 1e-3);
  // The brushes' picks never snap.
  ASSERT_TRUE(PickAt(30, -170, hit, false));
  EXPECT_NEAR(hit.X, 30, 1e-3);
}

TEST_F(TerrainPickTest, PickTileGivesTheNearestCornerKeepingTheEarlierOnTies) {
  Resize(4, 4);
  // Snapping is on, yet the hit below keeps its own x: PickTile works with the exact point, since
  // a snapped one would lie equally far from all corners.
  m_terrain->SetSnapToGrid(true);
  struct SCase {
    float x;
    float y;
    int corner;
  };
  // Tile (3, 2): corner 3 at (0, 0), 6 at (200, 0), 9 at (0, -200), 12 at (200, -200).
  const SCase cases[] = {
      {20, -30, 3}, {180, -10, 6}, {10, -190, 9}, {150, -160, 12},
      // Equally far from all four corners: the first of 3, 6, 9, 12.
      {100, -100, 3},
      // Between 6 and 12 only.
      {190, -100, 6},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(testing::Message() << test.x << ", " << test.y);
    // Set to -1 in each pass so that a corner left unwritten cannot pass for an answer.
    int corner = -1;
    vector3df hit;
    CTerrainTile* tile = m_terrain->PickTile(line3df({test.x, test.y, 500}, {test.x, test.y, -500}), corner, hit);
    ASSERT_EQ(tile, Tile(3, 2));
    // For (190, -100) corners 6 and 12 are both 10 * 10 + 100 * 100 = 10100 away, squared. The
    // earlier one wins, so a later corner has to be strictly nearer to replace it.
    EXPECT_EQ(corner, test.corner);
    EXPECT_NEAR(hit.X, test.x, 1e-3);
  }
}

TEST_F(TerrainPickTest, RaisedTileIsHitAtItsLevel) {
  Resize(4, 4);
  m_terrain->SetMaxCliffLevels(9);
  Tile(3, 2)->RaiseCliffs(63, 2);
  // Near its own corner, which stands exactly at level 2; the corners it
  // shares with lower tiles are jittered by at most 4.5 / 25 of a tile.
  vector3df hit;
  ASSERT_TRUE(PickAt(2, -3, hit));
  EXPECT_EQ(m_terrain->GetPickedTile(), Tile(3, 2));
  // A level is 80 units high, so level 2 stands at 160. The jitter allows 200 * 4.5 / 25 = 36
  // either way, that is 124 to 196.
  EXPECT_NEAR(hit.Z, 2 * 80.0f, 200.0f * 4.5f / 25.0f);
  EXPECT_GT(hit.Z, 80.0f);
}

// ---- Undo of strokes ----

class TerrainUndoTest : public CTerrainFixture {
 protected:
  // Uses the tile's own record writer, so equal bytes mean equal state for the kinds named in
  // flags. The bytes are copied out before the local stream goes away.
  std::vector<unsigned char> RecordBytes(CTerrainTile* tile, uint32_t flags) {
    CMemoryStream stream(256);
    tile->Write(stream, flags);
    return {stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()};
  }
};

TEST_F(TerrainUndoTest, OneKindOfChangeToTwoTilesTwiceGivesOneRecordOfTwoTiles) {
  Resize(4, 4);
  m_terrain->StartStroke();
  m_terrain->UpdateStroke();
  for (int pass = 0; pass < 2; ++pass) {
    for (CTerrainTile* tile : {Tile(1, 1), Tile(2, 3)}) {
      // The record takes the tile's present state, so it must come before the change. In the
      // second pass this kind is already recorded and nothing is added; otherwise the state from
      // before the stroke would be lost.
      tile->RecordUndo(TILE_RECORD_TILE_FLAGS);
      // The argument is a bit number: passes 0 and 1 set 1 and 2, which makes 3.
      tile->SetTileFlag(pass);
    }
  }
  EXPECT_EQ(m_terrain->GetUndoTiles(), (std::vector<CTerrainTile*>{Tile(1, 1), Tile(2, 3)}));
  ASSERT_NE(m_terrain->GetUndoStream(), nullptr);
  // Flags word, then two records of 8 + 1 bytes.
  CMemoryStream& before = *m_terrain->GetUndoStream();
  ASSERT_EQ(before.GetSize(), 4 + 2 * 9);
  // The flags word 0x200 is stored low byte first, as 00 02 00 00.
  EXPECT_EQ(before.GetBuffer()[0], 0x00);
  EXPECT_EQ(before.GetBuffer()[1], 0x02);
  EXPECT_EQ(before.GetBuffer()[12], 0x00);  // tile (1, 1)'s flags before the stroke
  m_terrain->EndStroke();
  m_terrain->UpdateStroke();
  // Once the stroke is closed the stream is gone and the tiles' undo flags are back to 0, so the
  // next stroke records them afresh.
  EXPECT_EQ(m_terrain->GetUndoStream(), nullptr);
  EXPECT_EQ(Tile(1, 1)->GetUndoFlags(), 0);

  // A single undo brings back both tiles, and the redo goes straight to the final 3 without
  // stopping at the first pass's 1.
  ASSERT_TRUE(m_undo.Undo());
  EXPECT_EQ(Tile(1, 1)->GetTileFlags(), 0);
  EXPECT_EQ(Tile(2, 3)->GetTileFlags(), 0);
  ASSERT_TRUE(m_undo.Redo());
  EXPECT_EQ(Tile(1, 1)->GetTileFlags(), 3);
  EXPECT_EQ(Tile(2, 3)->GetTileFlags(), 3);
}

TEST_F(TerrainUndoTest, SecondKindOfChangeListsTheTileTwiceAndItsSecondAfterEntryIsEmpty) {
  Resize(4, 4);
  m_terrain->StartStroke();
  m_terrain->UpdateStroke();
  Tile(2, 2)->RecordUndo(TILE_RECORD_TILE_FLAGS);
  Tile(2, 2)->SetTileFlag(1);
  Tile(2, 2)->RecordUndo(TILE_RECORD_EXPORT_FLAGS);
  Tile(2, 2)->SetExportFlag(0);
  // The list has one entry per record, not per tile, and so runs in step with the stream of before
  // records.
  EXPECT_EQ(m_terrain->GetUndoTiles(), (std::vector<CTerrainTile*>{Tile(2, 2), Tile(2, 2)}));
  const CMemoryStream& before = *m_terrain->GetUndoStream();
  // Flags 0x200, then the tile-flags record and the export-flags record.
  ASSERT_EQ(before.GetSize(), 4 + 9 + 9);
  // Offset 4 skips the leading flags word, the next 4 bytes are column and row, and 1 more reaches
  // the second byte of the record's flags. The second record starts at 4 + 9 = 13.
  EXPECT_EQ(before.GetBuffer()[4 + 4 + 1], 0x02);
  EXPECT_EQ(before.GetBuffer()[13 + 4 + 1], 0x08);

  // The after payload: both kinds for the first entry, flags 0 for the second.
  CMemoryStream after(64);
  after.WriteInt(0x200);
  for (CTerrainTile* tile : m_terrain->GetUndoTiles()) {
    const uint32_t flags = static_cast<uint32_t>(tile->GetUndoFlags());
    tile->Write(after, flags);
    // Resetting right after writing is what leaves flags 0 for the tile's second entry; without it
    // both kinds would be written twice.
    tile->ResetUndoFlags();
  }
  // The first record is 8 bytes of header plus one byte for each of the two kinds; the second is
  // the header alone. Its flags, 0x200 | 0x800 = 0xA00, show 0x0A in the second byte.
  ASSERT_EQ(after.GetSize(), 4 + 10 + 8);
  EXPECT_EQ(after.GetBuffer()[4 + 4 + 1], 0x0A);
  EXPECT_EQ(after.GetBuffer()[14 + 4], 0x00);
  EXPECT_EQ(after.GetBuffer()[14 + 5], 0x00);

  m_terrain->DiscardUndoRecord();
  EXPECT_EQ(m_terrain->GetUndoStream(), nullptr);
}

TEST_F(TerrainUndoTest, UndoAndRedoRestoreRaisedTilesByteForByte) {
  Resize(5, 5);
  m_terrain->SetMaxCliffLevels(9);
  // The mask includes the tile flags (0x200) and export flags (0x800) among its kinds.
  const uint32_t all = 0xF85;
  // The whole grid is kept, not just tile (3, 3), because raising a tile also alters corners it
  // shares with its neighbours.
  std::vector<std::vector<unsigned char>> flat;
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 5; ++r) flat.push_back(RecordBytes(Tile(c, r), all));

  m_terrain->StartStroke();
  m_terrain->UpdateStroke();
  Tile(3, 3)->RaiseCliffs(63, 2);
  m_terrain->EndStroke();
  m_terrain->UpdateStroke();
  std::vector<std::vector<unsigned char>> raised;
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 5; ++r) raised.push_back(RecordBytes(Tile(c, r), all));
  // Had the raise changed nothing, the undo and redo checks below would pass without proving
  // anything.
  ASSERT_NE(raised, flat);

  ASSERT_TRUE(m_undo.Undo());
  // The index counts along with the loops, so they must run columns outside and rows inside, as
  // when the records were taken.
  size_t i = 0;
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(RecordBytes(Tile(c, r), all), flat[i++]) << c << ", " << r;
  EXPECT_EQ(Tile(3, 3)->GetSideMask(), 0);

  ASSERT_TRUE(m_undo.Redo());
  i = 0;
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(RecordBytes(Tile(c, r), all), raised[i++]) << c << ", " << r;
  // The faces are linked again: the lowest face of side 0 stands on the tile to the left.
  EXPECT_EQ(Tile(3, 3)->GetFace(0, 0)->GetCachedSlot(4), Tile(2, 3));
}

TEST_F(TerrainUndoTest, StrokeThatRecordedNothingLeavesNoEndFlag) {
  Resize(2, 2);
  m_terrain->StartStroke();
  m_terrain->UpdateStroke();
  m_terrain->EndStroke();
  m_terrain->UpdateStroke();
  // An empty stroke must still use up its end flag, and it leaves nothing on the undo stack.
  EXPECT_FALSE(m_terrain->IsStrokeEnded());
  EXPECT_FALSE(m_undo.Undo());
}

TEST_F(TerrainUndoTest, RecordOutsideThePresentGridIsSkippedWithALogLine) {
  Resize(4, 4);
  CMemoryStream payload(64);
  payload.WriteInt(0x200);
  // The bad record stands between two good ones to show both sides: (2, 2) is applied before the
  // error and stays applied, (1, 1) comes after it. The fields follow the layout that the tiles
  // write: column, row, flags, then the data byte.
  for (const auto& [column, row] : {std::pair{2, 2}, std::pair{9, 1}, std::pair{1, 1}}) {
    payload.WriteShort(static_cast<short>(column));
    payload.WriteShort(static_cast<short>(row));
    payload.WriteInt(0x200);
    payload.WriteUChar(1);
  }
  m_terrain->ApplyUndoRedo(1, payload.GetBuffer(), payload.GetSize());
  EXPECT_EQ(Tile(2, 2)->GetTileFlags(), 1);
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, L"tile (9, 1) lies outside the 4 x 4 grid"));
  // Nothing past the refused record is read.
  EXPECT_EQ(Tile(1, 1)->GetTileFlags(), 0);
}

}  // namespace
}  // namespace terrainTest

// ---- The part of a level object ----

namespace terrainPartTest {
namespace {

using orvane::core::triangle3df;
using orvane::core::vector3df;

class TerrainPartTest : public lanthorn::test::CBuiltinFixture {};

TEST_F(TerrainPartTest, TerrainComponentMakesATerrainWhoseRayTestTheCollisionsUse) {
  CGameObjectTemplate* tmpl = AddTemplate("Ground", "TERRAIN", 0);
  AddComponent(tmpl, "BuiltinTerrain", true);
  // The size is given as text in the template, before the object is made, so the terrain has its
  // grid as soon as the part exists.
  AddProperty(tmpl, Make("Size", "vector2di", "4, 4", "LABELS(width; height)"), "BuiltinTerrain");
  CLevelObject* ground = CreateWithParts(tmpl);
  ASSERT_NE(ground, nullptr);
  auto* terrain = dynamic_cast<CTerrain*>(ground->GetBuiltinObject(BUILTIN_TERRAIN));
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->GetWidth(), 4);
  EXPECT_TRUE(ground->HasTreeQuery());
  ASSERT_TRUE(mCollisions.IsRegistered(ground));

  vector3df hit;
  triangle3df triangle;
  ASSERT_TRUE(mCollisions.GetCollisionPoint({30, -170, 500}, {30, -170, -500}, hit, triangle));
  // The picked tile is the terrain's own state, so finding it set shows that the collision query
  // went through the terrain's RayPick.
  EXPECT_EQ(terrain->GetPickedTile(), terrain->GetTile(3, 2));
  EXPECT_NEAR(hit.Z, 0.0f, 1e-3);
  EXPECT_FALSE(mCollisions.GetCollisionPoint({5000, 5000, 500}, {5000, 5000, -500}, hit, triangle));
  // A miss runs the same ray test and clears the tile picked before.
  EXPECT_EQ(terrain->GetPickedTile(), nullptr);
}

}  // namespace
}  // namespace terrainPartTest
