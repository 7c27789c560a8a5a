// The terrain's block of the level export, read back field by field: the
// page plan and texture names, the height-map grid and its placement, the
// collision map with the regions the markers reach, the records and vertex
// lists, the face materials, and the terrains that are refused.
#include "TerrainBuilder/TerrainExport.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "TerrainBuilder/TerrainRenderList.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileBase.h"
#include "orvane/video/CNullTexture.h"
#include "terrainFixture.h"
#include "testSupport.h"

namespace terrainExportTest {
namespace {

using lanthorn::test::CTerrainFixture;
using orvane::core::vector2di;
using orvane::core::vector3df;

// The block as the game reads it.
struct SExportRecord {
  int material = 0;
  int faceCount = 0;
  int firstFace = 0;
  std::array<int, 6> indices{};
};
struct SExportedBlock {
  int zero = -1, GX = 0, GY = 0;
  std::vector<float> heights;
  std::vector<int> cells;
  int blockEdge = 0, BX = 0, BY = 0;
  std::vector<float> boxes;
  int materialCount = 0, L = 0;
  std::vector<std::array<int, 4>> materials;
  std::vector<std::string> names;
  std::vector<SExportRecord> ground;
  std::vector<SExportRecord> faces;
  int NG = 0, NF = 0;
  std::vector<float> groundVertices;  // 6 floats a vertex with the colour's bytes as one float slot
  bool complete = false;
};

SExportedBlock ReadBlock(CMemoryStream& stream, int width, int height) {
  SExportedBlock b;
  stream.Seek(0);
  auto u16 = [&] { return static_cast<int>(static_cast<uint16_t>(stream.ReadShort())); };
  auto u8 = [&] {
    unsigned char c = 0;
    stream.ReadUChar(c);
    return static_cast<int>(c);
  };
  auto record = [&] {
    SExportRecord r;
    r.material = u16();
    r.faceCount = u8();
    r.firstFace = stream.ReadInt();
    for (int& index : r.indices) index = u16();
    return r;
  };
  b.zero = u16();
  b.GX = u16();
  b.GY = u16();
  for (int i = 0; i < (b.GX + 1) * (b.GY + 1); ++i) b.heights.push_back(stream.ReadFloat());
  for (int i = 0; i < b.GX * b.GY; ++i) b.cells.push_back(u8());
  b.blockEdge = u8();
  b.BX = u8();
  b.BY = u8();
  for (int i = 0; i < b.BX * b.BY * 6; ++i) b.boxes.push_back(stream.ReadFloat());
  b.materialCount = u16();
  b.L = u16();
  for (int m = 0; m < b.materialCount; ++m) b.materials.push_back({u16(), u16(), u16(), u16()});
  const int names = u16();
  for (int n = 0; n < names; ++n) {
    std::string name;
    stream.ReadString(name);
    b.names.push_back(name);
  }
  const int faceRecords = u16();
  for (int i = 0; i < width * height; ++i) b.ground.push_back(record());
  for (int i = 0; i < faceRecords; ++i) b.faces.push_back(record());
  b.NG = stream.ReadInt();
  for (int i = 0; i < b.NG; ++i) {
    for (int k = 0; k < 3; ++k) b.groundVertices.push_back(stream.ReadFloat());
    stream.ReadInt();  // colour
    for (int k = 0; k < 2; ++k) b.groundVertices.push_back(stream.ReadFloat());
  }
  b.NF = stream.ReadInt();
  for (int i = 0; i < b.NF * 12; ++i) stream.ReadFloat();
  b.complete = !stream.HasError() && stream.GetPosition() == stream.GetSize();
  return b;
}

class TerrainExportTest : public CTerrainFixture {
 protected:
  TerrainExportTest() {
    m_grass = AddTileType("Grass", 0, 0, {{15, 1}});
    m_place.folder = m_folder.path().string();
    m_place.levelName = "harbour";
    m_place.renderTextures = false;
  }

  void Make(int width, int height, vector2di playable) {
    m_terrain = std::make_unique<CTerrain>(7);
    m_terrain->SelectTileSet(&m_tileSet);
    Resize(width, height);
    m_terrain->SetPlayableSize(playable);
    // Pages on disk are taken as they are.
    m_terrain->ClearRttDirty();
  }
  // The export into a fresh stream; the block read back.
  SExportedBlock Export(bool expectWritten = true) {
    m_stream = std::make_unique<CMemoryStream>(1024);
    EXPECT_EQ(m_terrain->ExportTo(*m_stream, m_place), expectWritten);
    if (!expectWritten) return {};
    SExportedBlock block = ReadBlock(*m_stream, m_terrain->GetWidth(), m_terrain->GetHeight());
    EXPECT_TRUE(block.complete);
    return block;
  }
  // The world position of a tile's middle.
  vector3df Middle(int column, int row) const {
    const float s = m_terrain->GetTileSize();
    return vector3df(Tile(column, row)->GetOriginX() + s / 2, Tile(column, row)->GetOriginY() - s / 2, 0);
  }

  // The block of a raised tile, its faces and a ramp, with the faces
  // painted (a cliff tile and a decal) or not.
  void CheckCliffBlock(bool painted);

  CTile* m_grass = nullptr;
  lanthorn::test::ScopedTempDir m_folder{"lanthorn-terrain-export"};
  STerrainExportPlace m_place;
  std::unique_ptr<CMemoryStream> m_stream;
};

TEST_F(TerrainExportTest, PagePlanAndTextureNamesFollowTheTerrainsSize) {
  struct SCase {
    int width, height;
    int S, I, R, J, L;
    std::vector<std::string> names;
  };
  const SCase cases[] = {
      {32, 32, 96, 0, 96, 512, 2, {"harbour_RTT_0_0.tga", "harbour_RTT_1.tga"}},
      {64, 40, 896, 0, 896, 1024, 3, {"harbour_RTT_0_0.tga", "harbour_RTT_1_0.tga", "harbour_RTT_2.tga"}},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(testing::Message() << test.width << " x " << test.height);
    Make(test.width, test.height, {8, 8});
    const SExportedBlock block = Export();
    const STerrainExportPlace::SPlan& plan = m_place.plan;
    EXPECT_EQ(plan.S, test.S);
    EXPECT_EQ(plan.I, test.I);
    EXPECT_EQ(plan.R, test.R);
    EXPECT_EQ(plan.J, test.J);
    EXPECT_EQ(plan.L, test.L);
    EXPECT_TRUE(plan.repack);
    EXPECT_EQ(block.L, test.L);
    EXPECT_EQ(block.materialCount, test.L);
    EXPECT_EQ(block.names, test.names);
    for (int m = 0; m < test.L; ++m)
      EXPECT_EQ(block.materials[static_cast<size_t>(m)], (std::array<int, 4>{m, 0xFFFF, 0xFFFF, 0xFFFF}));
    // No faces: no face records and no face vertices.
    EXPECT_TRUE(block.faces.empty());
    EXPECT_EQ(block.NF, 0);
    EXPECT_EQ(block.blockEdge, 16);
    EXPECT_EQ(block.BX, test.width / 16 + 1);
    EXPECT_EQ(block.BY, test.height / 16 + 1);
  }
}

TEST_F(TerrainExportTest, GridSidesComeFromThePlayableSize) {
  struct SCase {
    int playable;
    int side;
  };
  for (const SCase& test : {SCase{17, 32}, {16, 16}, {255, 256}, {4, 4}}) {
    EXPECT_EQ(TerrainGridSide(test.playable), test.side) << test.playable;
    Make(test.playable, 4, {test.playable, 4});
    const SExportedBlock block = Export();
    EXPECT_EQ(block.GX, test.side) << test.playable;
    EXPECT_EQ(block.GY, 4);
  }
}

TEST_F(TerrainExportTest, ALargerTerrainIsCutToTheGridAndASmallerOneCentred) {
  // 40 x 40 with playable 32: grid points 0..31 take tiles 5..36; point 32
  // is 0; every cell lies on a tile.
  Make(40, 40, {32, 32});
  for (int c = 0; c <= 41; ++c)
    for (int r = 0; r <= 41; ++r) *m_terrain->GetHeightCell(c, r) = static_cast<float>(c * 100 + r);
  SExportedBlock block = Export();
  ASSERT_EQ(block.GX, 32);
  EXPECT_EQ(m_place.grid.firstTile, 5);
  for (int y = 0; y <= 32; ++y)
    for (int x = 0; x <= 32; ++x) {
      const float expected = x < 32 && y < 32 ? Tile(5 + x, 5 + y)->GetExportHeight() : 0.0f;
      ASSERT_EQ(block.heights[static_cast<size_t>(33 * y + x)], expected) << x << ", " << y;
    }
  // The height of tile (5 + x, 5 + y) is its corner 9's cell.
  EXPECT_EQ(block.heights[0], 5 * 100 + 4.0f);
  for (int cell : block.cells) EXPECT_NE(cell & 3, 3);

  // 10 x 10 with playable 10: a grid of 16, the tiles from column 3; cells
  // outside 3..12 are 3.
  Make(10, 10, {10, 10});
  Tile(1, 1)->SetTileFlag(1);
  block = Export();
  ASSERT_EQ(block.GX, 16);
  EXPECT_EQ(m_place.grid.firstX, 3);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool outside = x < 3 || x >= 13 || y < 3 || y >= 13;
      const int cell = block.cells[static_cast<size_t>(16 * y + x)];
      if (outside)
        EXPECT_EQ(cell, 3) << x << ", " << y;
      else if (x == 3 && y == 3)
        EXPECT_EQ(cell, 2);  // the build flag, no regions without markers
      else
        EXPECT_EQ(cell, 0) << x << ", " << y;
    }
  EXPECT_TRUE(
      Logged(SLogEntry::KIND_WARNING, "Couldn't find Vrelmarker object - skipping collision map fill step."));
}

TEST_F(TerrainExportTest, MarkersFillTheirWalledRegions) {
  // A 16 x 16 terrain split by a wall of blocking tiles in column 8; a
  // closed pocket at (14, 14) walled off on its own; a build-only tile.
  Make(16, 16, {16, 16});
  for (int r = 1; r <= 16; ++r) Tile(8, r)->SetTileFlag(0);
  for (const auto& [c, r] :
       {std::pair{13, 14}, {15, 14}, {14, 13}, {14, 15}, {13, 13}, {15, 15}, {13, 15}, {15, 13}})
    Tile(c, r)->SetTileFlag(0);
  Tile(3, 3)->SetTileFlag(1);
  m_place.markers = {Middle(2, 5), Middle(12, 5)};
  const SExportedBlock block = Export();
  ASSERT_EQ(block.GX, 16);
  auto cell = [&](int c, int r) { return block.cells[static_cast<size_t>(16 * (r - 1) + (c - 1))]; };
  EXPECT_EQ(cell(2, 5), 4);
  EXPECT_EQ(cell(1, 16), 4);
  EXPECT_EQ(cell(3, 3), 6);
  EXPECT_EQ(cell(12, 5), 8);
  EXPECT_EQ(cell(16, 1), 8);
  // Blocked and unreached cells: 3.
  EXPECT_EQ(cell(8, 5), 3);
  EXPECT_EQ(cell(14, 14), 3);
}

TEST_F(TerrainExportTest, MarkersPastTheSixtyThirdAreIgnoredWithOneLine) {
  Make(16, 16, {16, 16});
  for (int k = 0; k < 70; ++k) m_place.markers.push_back(Middle(1 + k % 16, 1 + k / 16));
  const SExportedBlock block = Export();
  // Every region number fits bits 2 to 7.
  for (int value : block.cells) EXPECT_LE(value >> 2, 63);
  EXPECT_EQ(CountLogged(SLogEntry::KIND_WARNING, "only the first 63"), 1);
  EXPECT_FALSE(Logged(SLogEntry::KIND_WARNING, "Couldn't find Vrelmarker"));
}

TEST_F(TerrainExportTest, GroundRecordsShareTheirVerticesAndIndexTheWrittenList) {
  // 4 x 3 on one page: the grid's 5 x 4 vertices are written once each.
  Make(4, 3, {4, 3});
  const SExportedBlock block = Export();
  EXPECT_EQ(block.NG, 5 * 4);
  ASSERT_EQ(block.ground.size(), 12u);
  for (const SExportRecord& record : block.ground) {
    EXPECT_EQ(record.material, 0);
    EXPECT_EQ(record.faceCount, 0);
    for (int index : record.indices) EXPECT_LT(index, block.NG);
  }
  // The page does not fill 1024 pixels: the tiles are packed into one page
  // of 512 (16 slots a side) after the corner's edge row, tile (1, 1) into
  // slot (0, 1). The first index is the tile's corner 3, at (0, 2 / 16).
  EXPECT_TRUE(m_place.plan.repack);
  EXPECT_EQ(m_place.plan.J, 512);
  EXPECT_EQ(block.names, (std::vector<std::string>{"harbour_RTT_0.tga"}));
  const SExportRecord& first = block.ground[0];  // tile (1, 1)
  const float* corner3 = &block.groundVertices[static_cast<size_t>(first.indices[0]) * 5];
  EXPECT_EQ(corner3[0], Tile(1, 1)->GetOriginX());
  EXPECT_EQ(corner3[3], 0.0f);
  EXPECT_EQ(corner3[4], 2.0f / 16);
}

// Terrains whose tiles all lie on full pages, repacked with empty strips:
// each page's grid vertices are written once, except along a border between
// two pages. There the tiles across the border have other page coordinates,
// so the rules that would share the near page's border vertices with them
// share nothing: the 31 inner points of the border are written for both
// near-page tiles that touch them, and the far page's tiles write the
// border's 33 points again. Every record names its tile's page and its
// corner 3, the tile's own grid vertex, at the tile's origin and its slot's
// corner.
TEST_F(TerrainExportTest, TilesOnFullPagesWriteEachPagesGridVerticesOnce) {
  struct SCase {
    int width;
    int height;
    int L;
    int NG;
    std::vector<std::string> names;
  };
  const SCase cases[] = {
      {32, 32, 2, 33 * 33, {"harbour_RTT_0_0.tga", "harbour_RTT_1.tga"}},
      {64, 32, 3, 2 * 33 * 33 + 31, {"harbour_RTT_0_0.tga", "harbour_RTT_1_0.tga", "harbour_RTT_2.tga"}},
      {32, 64, 3, 2 * 33 * 33 + 31, {"harbour_RTT_0_0.tga", "harbour_RTT_0_1.tga", "harbour_RTT_2.tga"}},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(std::to_string(test.width) + " x " + std::to_string(test.height));
    Make(test.width, test.height, {test.width, test.height});
    const SExportedBlock block = Export();
    EXPECT_TRUE(m_place.plan.repack);
    EXPECT_EQ(block.L, test.L);
    EXPECT_EQ(block.names, test.names);
    EXPECT_EQ(block.NG, test.NG);
    ASSERT_EQ(block.ground.size(), static_cast<size_t>(test.width * test.height));
    const int F = test.height / 32;
    for (int r = 1; r <= test.height; ++r)
      for (int c = 1; c <= test.width; ++c) {
        const SExportRecord& record = block.ground[static_cast<size_t>((c - 1) + (r - 1) * test.width)];
        ASSERT_EQ(record.material, ((c - 1) / 32) * F + (r - 1) / 32) << c << ", " << r;
        for (int index : record.indices) ASSERT_LT(index, block.NG);
        const float* corner3 = &block.groundVertices[static_cast<size_t>(record.indices[0]) * 5];
        ASSERT_EQ(corner3[0], Tile(c, r)->GetOriginX()) << c << ", " << r;
        ASSERT_EQ(corner3[1], Tile(c, r)->GetOriginY()) << c << ", " << r;
        ASSERT_EQ(corner3[3], static_cast<float>((c - 1) % 32) * (1.0f / 32)) << c << ", " << r;
        ASSERT_EQ(corner3[4], static_cast<float>((r - 1) % 32 + 1) * (1.0f / 32)) << c << ", " << r;
      }
  }
}

TEST_F(TerrainExportTest, FaceTexturesMoveToTheFirstSlotsAndEqualTuplesShareAMaterial) {
  Make(5, 5, {5, 5});
  ASSERT_TRUE(Tile(3, 3)->RaiseCliffs(63, 1));
  std::vector<STerrainTileVertex> vertices(m_terrain->GetTilePool()->GetCapacity() * 6);
  ASSERT_TRUE(Tile(3, 3)->BuildGeometry(vertices.data()));
  CTerrainTile* a = Tile(3, 3)->GetSide(0)->GetFaceAt(0);
  CTerrainTile* b = Tile(3, 3)->GetSide(1)->GetFaceAt(0);
  // UV set n of the face's vertices told apart by their value n.
  for (CTerrainTile* face : {a, b})
    for (uint32_t k = 0; k < 4; ++k)
      for (int n = 0; n < 4; ++n)
        vertices[face->GetVertexBase() + k].UV[n] = orvane::core::vector2df(static_cast<float>(n), 0);
  // Records: a (-1, 5, 7, -1), b (5, 7, -1, -1), b again (9, -1, -1, -1).
  STerrainExportBuffer buffer;
  const std::array<int32_t, 4> slots[3] = {{-1, 5, 7, -1}, {5, 7, -1, -1}, {9, -1, -1, -1}};
  const CTerrainTile* owners[3] = {a, b, b};
  for (size_t i = 0; i < 3; ++i) {
    STerrainExportRecord record;
    record.m_Tile = const_cast<CTerrainTile*>(owners[i]);
    std::copy(slots[i].begin(), slots[i].end(), record.m_Textures);
    buffer.m_Faces.push_back(record);
  }
  CompactFaceTextures(buffer);
  EXPECT_EQ(std::vector<int>(buffer.m_Faces[0].m_Textures, buffer.m_Faces[0].m_Textures + 4),
            (std::vector<int>{5, 7, -1, -1}));
  // The UV sets followed their ids: set 0 holds the former set 1, set 1
  // the former set 2.
  EXPECT_EQ(vertices[a->GetVertexBase()].UV[0].X, 1.0f);
  EXPECT_EQ(vertices[a->GetVertexBase()].UV[1].X, 2.0f);
  EXPECT_EQ(vertices[b->GetVertexBase()].UV[0].X, 0.0f);

  const std::vector<std::array<int32_t, 4>> tuples = AssignFaceMaterials(buffer, 3);
  ASSERT_EQ(tuples.size(), 2u);
  EXPECT_EQ(buffer.m_Faces[0].m_Material, 3);
  EXPECT_EQ(buffer.m_Faces[1].m_Material, 3);
  EXPECT_EQ(buffer.m_Faces[2].m_Material, 4);
}

// The whole block of a 16 x 16 terrain, byte for byte, against a stream put
// together here from the block's layout: heights in every cell, a blocking
// wall between two markers, a walled pocket no marker reaches and a
// build-only tile; one page, no faces. With the light off every vertex is
// opaque white.
TEST_F(TerrainExportTest, TheBlockOfASixteenBySixteenTerrainIsTheLayoutsBytes) {
  Make(16, 16, {16, 16});
  std::unique_ptr<CBaseProperty> light(
      CreateProperty("Light direction", "vector3d", "0, 0, 0", "", "", "", ""));
  m_terrain->OnPropertyChanged(light.get());
  m_terrain->ClearRttDirty();
  auto cellHeight = [](int c, int r) { return static_cast<float>(c * 10) + static_cast<float>(r) * 0.5f; };
  for (int c = 0; c <= 18; ++c)
    for (int r = 0; r <= 18; ++r) *m_terrain->GetHeightCell(c, r) = cellHeight(c, r);
  for (int r = 1; r <= 16; ++r) Tile(8, r)->SetTileFlag(0);
  for (const auto& [c, r] :
       {std::pair{13, 13}, {14, 13}, {15, 13}, {13, 14}, {15, 14}, {13, 15}, {14, 15}, {15, 15}})
    Tile(c, r)->SetTileFlag(0);
  Tile(3, 3)->SetTileFlag(1);
  m_place.markers = {Middle(2, 5), Middle(12, 5)};
  m_stream = std::make_unique<CMemoryStream>(1024);
  ASSERT_TRUE(m_terrain->ExportTo(*m_stream, m_place));

  CMemoryStream expected(1024);
  // Grid 16 x 16 with the terrain at its origin; point (x, y) is the height
  // cell of tile (x + 1, y + 1)'s corner 9, cell [x + 1][y]; the last row and
  // column are 0.
  expected.WriteShort(0);
  expected.WriteShort(16);
  expected.WriteShort(16);
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) expected.WriteFloat(x < 16 && y < 16 ? cellHeight(x + 1, y) : 0.0f);
  // Cells: left of the wall the first marker's region (4, and 4 | 2 on the
  // build tile), right of it the second's (8); the wall and the pocket are
  // blocked (1) and unreached: 3.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int c = x + 1, r = y + 1;
      const bool pocket = c >= 13 && c <= 15 && r >= 13 && r <= 15;  // its middle open but walled in
      int value = c < 8 ? 4 : 8;
      if (c == 8 || pocket) value = 3;
      if (c == 3 && r == 3) value = 6;
      expected.WriteUChar(static_cast<unsigned char>(value));
    }
  // Blocks: 16 x 16 tiles each, 2 x 2 of them, rows outer.
  expected.WriteUChar(16);
  expected.WriteUChar(2);
  expected.WriteUChar(2);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const orvane::core::aabbox3df& box = m_terrain->GetBlockBox(i, j);
      for (float v : {box.MinCorner.X, box.MinCorner.Y, box.MinCorner.Z, box.MaxCorner.X, box.MaxCorner.Y,
                      box.MaxCorner.Z})
        expected.WriteFloat(v);
    }
  // 16 x 16 tiles fit one 1024 page of 32 x 32 tiles exactly as rendered:
  // no repacking, one page material, one name, no face tuples.
  expected.WriteShort(1);
  expected.WriteShort(1);
  for (int v : {0, 0xFFFF, 0xFFFF, 0xFFFF}) expected.WriteShort(static_cast<short>(v));
  expected.WriteShort(1);
  expected.WriteString(std::string("harbour_RTT_0_0.tga"));
  expected.WriteShort(0);
  // Vertex references are added columns outer, rows inner, four a tile
  // (corners 3, 6, 12, 9). Sharing keeps each grid vertex once: corner 3 of
  // every tile, corner 6 in the last column, corner 12 in the first row and
  // corner 9 of tile (1, 1). The written index counts the kept entries.
  auto kept = [](int c, int r, int k) {
    return k == 0 || (k == 1 && c == 16) || (k == 2 && r == 1) || (k == 3 && c == 1 && r == 1);
  };
  // The grid vertex (a, b) a tile's vertex k stands on (the tile owning it).
  auto owner = [](int c, int r, int k) {
    const int da[4] = {0, 1, 1, 0}, db[4] = {0, 0, -1, -1};
    return std::pair{c + da[k], r + db[k]};
  };
  std::map<std::pair<int, int>, int> indexOf;
  std::vector<std::pair<int, int>> written;
  for (int c = 1; c <= 16; ++c)
    for (int r = 1; r <= 16; ++r)
      for (int k = 0; k < 4; ++k)
        if (kept(c, r, k)) {
          indexOf[owner(c, r, k)] = static_cast<int>(written.size());
          written.push_back(owner(c, r, k));
        }
  ASSERT_EQ(written.size(), 17u * 17u);
  // Records, rows outer: page 0, no faces, triangles (0, 2, 1) and (3, 2, 0)
  // of the tile's vertices.
  for (int r = 1; r <= 16; ++r)
    for (int c = 1; c <= 16; ++c) {
      expected.WriteShort(0);
      expected.WriteUChar(0);
      expected.WriteInt(0);
      for (int k : {0, 2, 1, 3, 2, 0}) expected.WriteShort(static_cast<short>(indexOf.at(owner(c, r, k))));
    }
  // Grid vertex (a, b): x = (a - 1 - 8) * 200, y = (b - 8) * 200, its height
  // cell; white; page coordinates ((a - 1) / 32, b / 32).
  expected.WriteInt(17 * 17);
  for (const auto& [a, b] : written) {
    expected.WriteFloat(static_cast<float>((a - 9) * 200));
    expected.WriteFloat(static_cast<float>((b - 8) * 200));
    expected.WriteFloat(cellHeight(a, b));
    for (int i = 0; i < 4; ++i) expected.WriteUChar(0xFF);
    expected.WriteFloat(static_cast<float>(a - 1) / 32);
    expected.WriteFloat(static_cast<float>(b) / 32);
  }
  expected.WriteInt(0);

  ASSERT_EQ(m_stream->GetSize(), expected.GetSize());
  const unsigned char* got = m_stream->GetBuffer();
  const unsigned char* want = expected.GetBuffer();
  for (int i = 0; i < expected.GetSize(); ++i) ASSERT_EQ(got[i], want[i]) << "byte " << i;
}

// The whole block of a 16 x 16 terrain with a raised tile, its cliff faces
// and a ramp beside it, byte for byte, against a stream put together here
// from the block's layout. Tile R = (6, 6) stands at level 1 with one face
// on each edge; (7, 6) owns a ramp from level 0 (R's corner 6). Every tile's
// level offsets are straightened, so a vertex owned by tile o stands at its
// grid point plus, at level L: (0, 0, 0) on a level of o's ramp (0 to 2),
// (0, 0, 80 L) on o's own level, else (8, 8, 80 L + 8). A wall in column 10
// parts the two markers' regions. The light is off: every colour is white.
// Painted, the set has a cliff tile, which paints the faces, and a decal
// on one face: the faces' layers are moved to an atlas page.
void TerrainExportTest::CheckCliffBlock(bool painted) {
  CTile* cliff = nullptr;
  CTile* decal = nullptr;
  if (painted) {
    // Textures of 256 pixels; the cliff's square is the texture's top left
    // quarter, the decal's 64 pixels at (128, 0).
    orvane::video::STextureDesc desc;
    desc.PixelFormat = 13;
    desc.Width = desc.Height = 256;
    cliff = AddTileType("Cliff", 0, 1, {{15, 1}});
    cliff->m_Texture = new orvane::video::CNullTexture("cliff", nullptr, desc);
    CTileBase* rock = cliff->m_Bases[15][0];
    const orvane::core::vector2df rockUv[4] = {{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}};
    std::copy(rockUv, rockUv + 4, rock->m_UV);
    rock->m_Width = rock->m_Height = 128;
    decal = AddTileType("Decal", 1, 0, {{0, 1}});
    decal->m_Overlay = 1;
    decal->m_Texture = new orvane::video::CNullTexture("decal", nullptr, desc);
    CTileBase* stain = decal->m_Bases[0][0];
    const orvane::core::vector2df stainUv[4] = {{0.5f, 0}, {0.75f, 0}, {0.75f, 0.25f}, {0.5f, 0.25f}};
    std::copy(stainUv, stainUv + 4, stain->m_UV);
    stain->m_Position = {128, 0};
    stain->m_Width = stain->m_Height = 64;
  }
  Make(16, 16, {16, 16});
  std::unique_ptr<CBaseProperty> light(
      CreateProperty("Light direction", "vector3d", "0, 0, 0", "", "", "", ""));
  m_terrain->OnPropertyChanged(light.get());
  auto cellHeight = [](int c, int r) { return static_cast<float>(c * 10) + static_cast<float>(r) * 0.5f; };
  for (int c = 0; c <= 18; ++c)
    for (int r = 0; r <= 18; ++r) *m_terrain->GetHeightCell(c, r) = cellHeight(c, r);
  const std::pair<int, int> raised{6, 6};
  const std::pair<int, int> ramp{7, 6};
  ASSERT_TRUE(Tile(6, 6)->RaiseCliffs(63, 1));
  Tile(7, 6)->SetRamp(0, 1);
  for (int c = 1; c <= 16; ++c)
    for (int r = 1; r <= 16; ++r) Tile(c, r)->RebuildLevelOffsets(-10, 9, true);
  ASSERT_EQ(Tile(6, 6)->GetLevel(), 1);
  ASSERT_EQ(Tile(6, 6)->GetSideMask(), 0x33) << "faces on the four edges";
  ASSERT_TRUE(Tile(7, 6)->HasRamp());
  if (painted) {
    // The cliff paints the faces; the decal goes on layer 1 of side 1's face.
    for (int side : {0, 1, 4}) ASSERT_EQ(Tile(6, 6)->GetSide(side)->GetFaceAt(0)->GetLayerTile(0), cliff);
    Tile(6, 6)->GetSide(1)->GetFaceAt(0)->SetLayer(decal, 0, 0, 1, 0);
  }
  for (int r = 1; r <= 16; ++r) Tile(10, r)->SetTileFlag(0);
  Tile(3, 3)->SetTileFlag(1);
  m_place.markers = {Middle(2, 5), Middle(12, 5)};
  m_terrain->ClearRttDirty();
  m_stream = std::make_unique<CMemoryStream>(1024);
  ASSERT_TRUE(m_terrain->ExportTo(*m_stream, m_place));

  using SPoint = std::pair<int, int>;
  auto levelOf = [&](SPoint tile) { return tile == raised ? 1 : 0; };
  // The vertex owned by tile o at level L, and its page coordinates.
  auto position = [&](SPoint o, int level) {
    float dx = 0, dy = 0, dz = 0;
    const bool onRamp = o == ramp && level >= 0 && level <= 2;
    if (!onRamp && level == levelOf(o)) {
      dz = 80.0f * static_cast<float>(level);
    } else if (!onRamp) {
      dx = dy = 8;
      dz = 80.0f * static_cast<float>(level) + 8;
    }
    return vector3df(static_cast<float>((o.first - 9) * 200) + dx,
                     static_cast<float>((o.second - 8) * 200) + dy, cellHeight(o.first, o.second) + dz);
  };
  auto page = [](SPoint o) {
    return orvane::core::vector2df(static_cast<float>(o.first - 1) / 32, static_cast<float>(o.second) / 32);
  };
  // A tile's vertex k (corners 3, 6, 12, 9) and the tile owning it.
  auto owner = [](SPoint t, int k) {
    const int da[4] = {0, 1, 1, 0}, db[4] = {0, 0, -1, -1};
    return SPoint{t.first + da[k], t.second + db[k]};
  };
  auto same = [&](SPoint a, int i, SPoint b, int j) {
    return position(owner(a, i), levelOf(a)) == position(owner(b, j), levelOf(b)) &&
           page(owner(a, i)) == page(owner(b, j));
  };

  // Ground references: four a tile, columns outer, rows inner; a record's
  // slots name vertices 0, 2, 1, 3, 2, 0. Sharing redirects slots to the
  // entry of another tile's vertex and drops the slot's own entry.
  struct SEntry {
    SPoint tile;
    int vertex;
    bool kept = true;
  };
  std::vector<SEntry> entries;
  std::map<SPoint, std::array<int, 6>> slots;
  const int slotVertex[6] = {0, 2, 1, 3, 2, 0};
  for (int c = 1; c <= 16; ++c)
    for (int r = 1; r <= 16; ++r) {
      const int b = static_cast<int>(entries.size());
      for (int k = 0; k < 4; ++k) entries.push_back({{c, r}, k});
      for (int n = 0; n < 6; ++n) slots[{c, r}][static_cast<size_t>(n)] = b + slotVertex[n];
    }
  auto redirect = [&](SPoint x, std::initializer_list<int> which, int to) {
    for (int n : which) {
      entries[static_cast<size_t>(slots[x][static_cast<size_t>(n)])].kept = false;
      slots[x][static_cast<size_t>(n)] = to;
    }
  };
  auto real = [](SPoint t) { return t.first >= 1 && t.first <= 16 && t.second >= 1 && t.second <= 16; };
  // No tile has faces on a diagonal.
  for (int c = 1; c <= 16; ++c)
    for (int r = 1; r <= 16; ++r) {
      const SPoint t{c, r};
      const int b = slots[t][0];
      if (const SPoint l{c - 1, r}; real(l) && same(t, 0, l, 1)) redirect(l, {2}, b);
      if (const SPoint u{c, r + 1}; real(u) && same(t, 0, u, 3)) redirect(u, {3}, b);
      if (const SPoint ul{c - 1, r + 1}; real(ul) && same(t, 0, ul, 2)) redirect(ul, {1, 4}, b);
      if (const SPoint u{c, r + 1}; c == 16 && real(u) && same(t, 1, u, 2)) redirect(u, {1, 4}, slots[t][2]);
      if (const SPoint right{c + 1, r}; r == 1 && real(right) && same(t, 2, right, 3))
        redirect(right, {3}, slots[t][1]);
    }
  std::vector<int> indexOf(entries.size());
  std::vector<const SEntry*> written;
  for (size_t e = 0; e < entries.size(); ++e) {
    indexOf[e] = static_cast<int>(written.size());
    if (entries[e].kept) written.push_back(&entries[e]);
  }
  // The sharing the cliff leaves undone: R's own vertices and the three
  // ground vertices at R's corner 3 stay apart; R's corner 6 lies on the
  // ramp's level and is shared.
  ASSERT_EQ(written.size(), 17u * 17u + 5u);

  CMemoryStream expected(1024);
  expected.WriteShort(0);
  expected.WriteShort(16);
  expected.WriteShort(16);
  // Point (x, y): the cell of tile t = (x + 1, y + 1)'s corner 9 plus the
  // height of that vertex's offset at the deciding tile's level. Every
  // deciding tile is at level 0; the vertex is owned by (x + 1, y), which is
  // R for t = (6, 7): R's level 0 is no longer its own, 8 above the cell.
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) expected.WriteFloat(x < 16 && y < 16 ? position({x + 1, y}, 0).Z : 0.0f);
  // Blocked: R by its own faces; (7, 6) and (6, 7) by R's faces along
  // their edge, whose ends differ in ramp low; the wall. Blocked and
  // unreached cells are 3.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const SPoint t{x + 1, y + 1};
      int value = t.first < 10 ? 4 : 8;
      if (t.first == 10 || t == raised || t == SPoint{7, 6} || t == SPoint{6, 7}) value = 3;
      if (t == SPoint{3, 3}) value = 6;
      expected.WriteUChar(static_cast<unsigned char>(value));
    }
  expected.WriteUChar(16);
  expected.WriteUChar(2);
  expected.WriteUChar(2);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const orvane::core::aabbox3df& box = m_terrain->GetBlockBox(i, j);
      for (float v : {box.MinCorner.X, box.MinCorner.Y, box.MinCorner.Z, box.MaxCorner.X, box.MaxCorner.Y,
                      box.MaxCorner.Z})
        expected.WriteFloat(v);
    }
  // Unpainted: one page material and one face material without textures,
  // no atlas page. Painted: the cliff's square (a quarter of 256 x 256,
  // area 0.25, width and height 0.5) and the decal's 64 x 64 ask for
  // 1024 x 1024 x 0.25 + 1024 x 1024 x (0.5 x 0.5 / 2) + 64 x 64 = 397312
  // pixels: more than a quarter of a 1024 page, and the quarter is not
  // larger than the cliff's pixels, so one page of 1024, texture 1. Its
  // faces' tuples: (1) for the plain faces, (1, 1) for the decal's face.
  expected.WriteShort(painted ? 3 : 2);
  expected.WriteShort(1);
  for (int v : {0, 0xFFFF, 0xFFFF, 0xFFFF}) expected.WriteShort(static_cast<short>(v));
  if (painted) {
    for (int v : {1, 0xFFFF, 0xFFFF, 0xFFFF}) expected.WriteShort(static_cast<short>(v));
    for (int v : {1, 1, 0xFFFF, 0xFFFF}) expected.WriteShort(static_cast<short>(v));
  } else {
    for (int v : {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}) expected.WriteShort(static_cast<short>(v));
  }
  expected.WriteShort(painted ? 2 : 1);
  expected.WriteString(std::string("harbour_RTT_0_0.tga"));
  if (painted) expected.WriteString(std::string("harbour_RTTE_0.tga"));
  // R's faces of sides 0, 1 and 4; side 5's are left out.
  expected.WriteShort(3);
  for (int r = 1; r <= 16; ++r)
    for (int c = 1; c <= 16; ++c) {
      const SPoint t{c, r};
      expected.WriteShort(0);
      expected.WriteUChar(t == raised ? 3 : 0);
      expected.WriteInt(0);
      for (int n = 0; n < 6; ++n)
        expected.WriteShort(static_cast<short>(indexOf[static_cast<size_t>(slots[t][n])]));
    }
  for (int j = 0; j < 3; ++j) {
    expected.WriteShort(static_cast<short>(painted && j == 1 ? 2 : 1));
    expected.WriteUChar(0);
    expected.WriteInt(0);
    for (int k : {0, 2, 1, 3, 2, 0}) expected.WriteShort(static_cast<short>(4 * j + k));
  }
  auto writeVertex = [&expected](const vector3df& at, int uvSets, orvane::core::vector2df uv,
                                 orvane::core::vector2df second = {0, 0}) {
    expected.WriteFloat(at.X);
    expected.WriteFloat(at.Y);
    expected.WriteFloat(at.Z);
    for (int i = 0; i < 4; ++i) expected.WriteUChar(0xFF);
    for (int n = 0; n < uvSets; ++n) {
      const orvane::core::vector2df set = n == 0 ? uv : n == 1 ? second : orvane::core::vector2df(0, 0);
      expected.WriteFloat(set.X);
      expected.WriteFloat(set.Y);
    }
  };
  expected.WriteInt(static_cast<int>(written.size()));
  for (const SEntry* entry : written) {
    const SPoint o = owner(entry->tile, entry->vertex);
    writeVertex(position(o, levelOf(entry->tile)), 1, page(o));
  }
  // A face's vertices: end b at the top (level 1), end a at the top, end a
  // and end b at the bottom (level 0); (b, a) are the corners (3, 9), (6,
  // 3) and (9, 12) of sides 0, 1 and 4. Unpainted, its layers' coordinates
  // are 0. Painted, vertex k takes corner k of the cliff's square on layer
  // 0 (and of the decal's on layer 1), moved to the atlas page: a
  // coordinate u of a 256-pixel texture lands at (256 u - origin +
  // destination) / 1024, the cliff's square from (0, 0) to (0, 0) and the
  // decal's from (128, 0) to (128, 0) (beside the cliff's 128 pixels).
  expected.WriteInt(12);
  const int ends[3][2] = {{0, 3}, {1, 0}, {3, 2}};
  const orvane::core::vector2df rockCorner[4] = {{0, 0}, {0.125f, 0}, {0.125f, 0.125f}, {0, 0.125f}};
  const orvane::core::vector2df stainCorner[4] = {
      {0.125f, 0}, {0.1875f, 0}, {0.1875f, 0.0625f}, {0.125f, 0.0625f}};
  for (int face = 0; face < 3; ++face) {
    const auto& [b, a] = ends[face];
    int k = 0;
    for (const auto& [corner, level] : {std::pair{b, 1}, {a, 1}, {a, 0}, {b, 0}}) {
      const orvane::core::vector2df first = painted ? rockCorner[k] : orvane::core::vector2df(0, 0);
      const orvane::core::vector2df second =
          painted && face == 1 ? stainCorner[k] : orvane::core::vector2df(0, 0);
      writeVertex(position(owner(raised, corner), level), 4, first, second);
      ++k;
    }
  }

  ASSERT_EQ(m_stream->GetSize(), expected.GetSize());
  const unsigned char* got = m_stream->GetBuffer();
  const unsigned char* want = expected.GetBuffer();
  for (int i = 0; i < expected.GetSize(); ++i) ASSERT_EQ(got[i], want[i]) << "byte " << i;
}

TEST_F(TerrainExportTest, TheBlockOfATerrainWithACliffAndARampIsTheLayoutsBytes) { CheckCliffBlock(false); }

TEST_F(TerrainExportTest, TheBlockOfAPaintedCliffWithADecalNamesItsAtlas) { CheckCliffBlock(true); }

TEST_F(TerrainExportTest, RefusedTerrainsWriteNothingAndKeepTheirGeometry) {
  struct SCase {
    const char* name;
    int width, height;
    vector2di playable;
    const char* error;
  };
  const SCase cases[] = {
      {"playable 256", 256, 4, {256, 4}, "playable size of 256 x 4"},
      {"more than 65535 ground vertices", 256, 256, {8, 8}, "Too many verteces - optimize the export"},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    Make(test.width, test.height, test.playable);
    Export(false);
    EXPECT_EQ(m_stream->GetSize(), 0);
    EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, test.error));
    // The tiles are queued to rebuild the editor's geometry.
    for (int c = 1; c <= test.width; c += 17)
      for (int r = 1; r <= test.height; r += 3) ASSERT_TRUE(Tile(c, r)->IsQueuedForRebuild());
  }
}

}  // namespace
}  // namespace terrainExportTest
