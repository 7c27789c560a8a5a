// Terrain tile geometry: the vertex layouts of plain, split and face tiles
// with their UV corners, normals and lighting, the index winding, grid
// lines, overlays and the brush cursor's corner highlight, written into
// plain arrays the way the scene node's mapped buffers receive them.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "TerrainBuilder/TerrainRenderList.h"
#include "terrainFixture.h"

namespace terrainGeometryTest {
namespace {

using lanthorn::test::CTerrainFixture;
using orvane::core::vector2df;
using orvane::core::vector3df;
using orvane::video::SColor;

class TerrainGeometryTest : public CTerrainFixture {
 protected:
  TerrainGeometryTest() {
    m_grass = AddTileType("Grass", 0, 0, {{15, 1}});
    // The square's corners, top-left, top-right, bottom-right, bottom-left,
    // told apart by their values.
    CTileBase* base = m_grass->m_Bases[15][0];
    base->m_UV[0] = vector2df(0.0f, 0.0f);
    base->m_UV[1] = vector2df(0.5f, 0.0f);
    base->m_UV[2] = vector2df(0.5f, 0.25f);
    base->m_UV[3] = vector2df(0.0f, 0.25f);
    m_terrain->SelectTileSet(&m_tileSet);
    Resize(5, 5);
  }

  // Every tile's geometry into a buffer of the pool's size.
  void BuildAll() {
    m_vertices.assign(m_terrain->GetTilePool()->GetCapacity() * 6, STerrainTileVertex{});
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) ASSERT_TRUE(Tile(c, r)->BuildGeometry(m_vertices.data()));
  }
  const STerrainTileVertex& Vertex(const CTerrainTile* tile, int k) const {
    return m_vertices[tile->GetVertexBase() + static_cast<uint32_t>(k)];
  }
  // The corner (3, 6, 12 or 9) of the tile nearest to the point in x and
  // y; level offsets move corners by much less than a third of a tile.
  static int CornerAt(const CTerrainTile* tile, const vector3df& point) {
    const float s = tile->GetTerrain()->GetTileSize();
    const float x = (point.X - tile->GetOriginX()) / s;
    const float y = (point.Y - tile->GetOriginY()) / s;
    const bool right = std::fabs(x - 1.0f) < 0.3f;
    const bool lower = std::fabs(y + 1.0f) < 0.3f;
    if (!right && std::fabs(x) >= 0.3f) return -1;
    if (!lower && std::fabs(y) >= 0.3f) return -1;
    return right ? (lower ? 12 : 6) : (lower ? 9 : 3);
  }
  // Where a vertex of the tile at a corner and level stands: the tile's
  // origin, the corner's owner's base and its offset at that level.
  static vector3df At(const CTerrainTile* tile, int corner, int level) {
    const int direction = tile->GetCornerOwnerDirection(corner);
    return vector3df(tile->GetOriginX(), tile->GetOriginY(), 0) + tile->GetCornerBase(direction) +
           *tile->GetLevelOffset(direction, level);
  }
  void SetProperty(const char* name, const char* type, const char* value) {
    std::unique_ptr<CBaseProperty> property(CreateProperty(name, type, value, "", "", "", ""));
    m_terrain->OnPropertyChanged(property.get());
  }

  CTile* m_grass = nullptr;
  std::vector<STerrainTileVertex> m_vertices;
};

TEST_F(TerrainGeometryTest, PlainAndSplitTilesPlaceTheirCornersLevelsAndUvCorners) {
  struct SCase {
    const char* name;
    int quadrant;  // of the raised tile; 0: none
    int diagonal;  // the side expected to hold faces; -1: none
    int corners[6];
    int uvCorners[6];
  };
  const SCase cases[] = {
      {"plain", 0, -1, {3, 6, 12, 9}, {0, 1, 2, 3}},
      {"split 3-12", 9, 2, {3, 6, 12, 12, 9, 3}, {0, 1, 2, 2, 3, 0}},
      {"split 3-12, the other half", 6, 2, {3, 6, 12, 12, 9, 3}, {0, 1, 2, 2, 3, 0}},
      {"split 9-6", 3, 3, {3, 6, 9, 9, 6, 12}, {0, 1, 3, 3, 1, 2}},
      {"split 9-6, the other half", 12, 3, {3, 6, 9, 9, 6, 12}, {0, 1, 3, 3, 1, 2}},
  };
  const vector2df* uvs = m_grass->m_Bases[15][0]->m_UV;
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    m_terrain = std::make_unique<CTerrain>(7);
    m_terrain->SelectTileSet(&m_tileSet);
    Resize(5, 5);
    CTerrainTile* tile = Tile(3, 3);
    tile->SetLayer(m_grass, 15, 0, 0, 0);
    if (test.quadrant != 0) {
      ASSERT_TRUE(tile->RaiseCliffs(SideMaskFromBrushQuadrant(test.quadrant), 1));
    }
    BuildAll();
    const int count = test.diagonal < 0 ? 4 : 6;
    ASSERT_EQ(tile->GetUsedVertexCount(), count);
    if (test.diagonal >= 0) {
      ASSERT_GT(tile->GetSide(test.diagonal)->GetCount(), 0);
    }
    // The two halves of a split tile stand at the diagonal side's top and
    // base, the other way round when the tile's high sides say so.
    int upper = tile->GetLevel();
    int lower = tile->GetLevel();
    if (test.diagonal >= 0) {
      const CTerrainTileSide* side = tile->GetSide(test.diagonal);
      const bool swapped = (tile->GetHighSides() & (test.diagonal == 2 ? 0x11 : 0x30)) != 0;
      upper = swapped ? side->GetBase() : side->GetTop();
      lower = swapped ? side->GetTop() : side->GetBase();
    }
    for (int k = 0; k < count; ++k) {
      SCOPED_TRACE(testing::Message() << "vertex " << k);
      const STerrainTileVertex& vertex = Vertex(tile, k);
      EXPECT_EQ(CornerAt(tile, vertex.Pos), test.corners[k]);
      EXPECT_EQ(vertex.Pos, At(tile, test.corners[k], k < 3 || count == 4 ? upper : lower));
      EXPECT_EQ(vertex.UV[0], uvs[test.uvCorners[k]]);
    }
  }
}

TEST_F(TerrainGeometryTest, FaceQuadsRunFromEndBToEndAAndFlipWithTheHighSides) {
  // Both halves of the 3-12 diagonal: the faces stand on side 2 either way,
  // with the owner's high sides telling which way they face.
  bool sawFlipped = false;
  bool sawPlain = false;
  for (int quadrant : {9, 6}) {
    SCOPED_TRACE(quadrant);
    m_terrain = std::make_unique<CTerrain>(7);
    Resize(5, 5);
    CTerrainTile* tile = Tile(3, 3);
    ASSERT_TRUE(tile->RaiseCliffs(SideMaskFromBrushQuadrant(quadrant), 1));
    BuildAll();
    ASSERT_GT(tile->GetSide(2)->GetCount(), 0);
    const CTerrainTile* face = tile->GetSide(2)->GetFaceAt(0);
    const bool flipped = (tile->GetHighSides() & 0x22) != 0;
    (flipped ? sawFlipped : sawPlain) = true;
    // Side 2's ends: b at direction 12 (corner 12), a at direction 0 (corner 3).
    const int endB = flipped ? 3 : 12;
    const int endA = flipped ? 12 : 3;
    const int level = face->GetLevel();
    const int corners[4] = {endB, endA, endA, endB};
    const int levels[4] = {level + 1, level + 1, level, level};
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(testing::Message() << "vertex " << k);
      EXPECT_EQ(CornerAt(tile, Vertex(face, k).Pos), corners[k]);
      EXPECT_EQ(Vertex(face, k).Pos, At(tile, corners[k], levels[k]));
    }
  }
  EXPECT_TRUE(sawFlipped && sawPlain) << "both facings are covered";
}

TEST_F(TerrainGeometryTest, FlatTilesFaceDownAndAreLitByTheLightAmbientAndDiffuse) {
  struct SCase {
    const char* light;
    SColor expected;
  };
  const SCase cases[] = {
      {"0, 0, -1", SColor(255, 255, 255, 255)},
      {"0, 0, 1", SColor(255, 10, 10, 10)},
      {"0, 0, 0", SColor(255, 255, 255, 255)},
  };
  SetProperty("Ambient color", "color", "10, 10, 10, 255");
  SetProperty("Diffuse color", "color", "255, 255, 255, 255");
  ASSERT_EQ(m_terrain->GetAmbientColor(), SColor(255, 10, 10, 10));
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.light);
    SetProperty("Light direction", "vector3d", test.light);
    BuildAll();
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) Tile(c, r)->ComputeLighting();
    for (int c = 1; c <= 5; ++c) {
      for (int r = 1; r <= 5; ++r) {
        const CTerrainTile* tile = Tile(c, r);
        for (int k = 0; k < 4; ++k) {
          const vector3df normal = tile->GetNormal(k);
          EXPECT_NEAR(normal.X, 0.0f, 1e-6f);
          EXPECT_NEAR(normal.Y, 0.0f, 1e-6f);
          EXPECT_NEAR(normal.Z, -1.0f, 1e-6f);
          EXPECT_EQ(Vertex(tile, k).Color, test.expected) << "(" << c << ", " << r << ") vertex " << k;
        }
        EXPECT_EQ(tile->GetLitVertices() & 15, 15);
      }
    }
  }
}

// The lit colours the lighting rule gives, worked out the plain way over a
// terrain's current vertices. In the pass's order (a ground tile's faces
// before its own vertices), each used vertex not lit yet gathers every used
// vertex standing exactly where it stands on its ground tile, that tile's
// eight neighbours (directions 1, 3, 2, 6, 4, 12, 8, 9) and their faces; the
// sum of the gathered tiles' first normals, normalised, against the light
// gives the factor each gathered vertex is lit with.
class CPlainLighting {
 public:
  using Key = std::pair<const CTerrainTile*, int>;
  CPlainLighting(const CTerrain& terrain, const std::vector<STerrainTileVertex>& vertices)
      : m_terrain(terrain), m_vertices(vertices) {}

  // Vertices already lit keep the colour they have in the buffer.
  void MarkLit(const CTerrainTile* tile) {
    for (int k = 0; k < tile->GetUsedVertexCount(); ++k) m_lit[{tile, k}] = true;
    ForFaces(tile, [&](const CTerrainTile* face) {
      for (int k = 0; k < 4; ++k) m_lit[{face, k}] = true;
    });
  }
  void Light(const std::vector<CTerrainTile*>& order) {
    for (const CTerrainTile* tile : order) {
      ForFaces(tile, [&](const CTerrainTile* face) { LightTile(face, tile); });
      LightTile(tile, tile);
    }
  }
  const std::map<Key, SColor>& Colours() const { return m_colours; }

 private:
  template <typename F>
  static void ForFaces(const CTerrainTile* tile, F&& f) {
    for (int s = 0; s < 6; ++s)
      for (int i = 0; i < tile->GetSide(s)->GetCount(); ++i) f(tile->GetSide(s)->GetFaceAt(i));
  }
  const vector3df& Pos(const CTerrainTile* tile, int k) const {
    return m_vertices[tile->GetVertexBase() + static_cast<uint32_t>(k)].Pos;
  }
  void Gather(const CTerrainTile* tile, const vector3df& at, std::vector<Key>& out) const {
    if (!tile->IsReal() || !tile->HasGeometry()) return;
    for (int k = 0; k < tile->GetUsedVertexCount(); ++k)
      if (Pos(tile, k) == at) out.emplace_back(tile, k);
    ForFaces(tile, [&](const CTerrainTile* face) {
      for (int k = 0; k < 4; ++k)
        if (Pos(face, k) == at) out.emplace_back(face, k);
    });
  }
  static orvane::u32 Component(orvane::u32 c, orvane::u32 d, orvane::u32 a, float f) {
    const orvane::u32 m = std::min<orvane::u32>(255, static_cast<orvane::u32>(d / 255.0f * c));
    const orvane::u32 s = std::min<orvane::u32>(255, static_cast<orvane::u32>(m * f));
    return std::min<orvane::u32>(255, s + a);
  }
  void LightTile(const CTerrainTile* tile, const CTerrainTile* owner) {
    const vector3df& light = m_terrain.GetLightDirection();
    const SColor d = m_terrain.GetDiffuseColor();
    const SColor a = m_terrain.GetAmbientColor();
    for (int v = 0; v < tile->GetUsedVertexCount(); ++v) {
      if (m_lit[{tile, v}]) continue;
      const vector3df at = Pos(tile, v);
      std::vector<Key> shared;
      Gather(owner, at, shared);
      for (int direction : {1, 3, 2, 6, 4, 12, 8, 9})
        if (owner->GetNeighbour(direction) != owner) Gather(owner->GetNeighbour(direction), at, shared);
      vector3df normal(0, 0, 0);
      for (const Key& key : shared) normal += key.first->GetNormal(0);
      normal.normalize();
      const float f = std::max(0.0f, normal.dotProduct(light));
      for (const Key& key : shared) {
        const SColor c = key.first->GetFaceColour(key.second);
        m_colours[key] = SColor(Component(c.getAlpha(), d.getAlpha(), a.getAlpha(), f),
                                Component(c.getRed(), d.getRed(), a.getRed(), f),
                                Component(c.getGreen(), d.getGreen(), a.getGreen(), f),
                                Component(c.getBlue(), d.getBlue(), a.getBlue(), f));
        m_lit[key] = true;
      }
    }
  }

  const CTerrain& m_terrain;
  const std::vector<STerrainTileVertex>& m_vertices;
  std::map<Key, bool> m_lit;
  std::map<Key, SColor> m_colours;
};

// A 9 x 9 terrain of rolling ground under an oblique light, with a plateau
// whose corners split both diagonals, a two-level cliff, ramps and corner
// colours of their own; every slot of its buffer starts out holding the
// place of one real vertex, as a slot another tile gave back does.
class TerrainLightingTest : public TerrainGeometryTest {
 protected:
  TerrainLightingTest() {
    m_terrain = std::make_unique<CTerrain>(7);
    Resize(9, 9);
    SetProperty("Light direction", "vector3d", "0.3, -0.5, -0.8");
    SetProperty("Ambient color", "color", "12, 20, 31, 40");
    SetProperty("Diffuse color", "color", "230, 180, 140, 255");
    for (int c = 0; c <= 9; ++c)
      for (int r = 0; r <= 9; ++r)
        *m_terrain->GetHeightCell(c, r) = static_cast<float>((c * 7 + r * 13) % 11) * 3.5f;
    EXPECT_TRUE(Tile(4, 4)->RaiseCliffs(63, 1));
    EXPECT_TRUE(Tile(5, 4)->RaiseCliffs(SideMaskFromBrushQuadrant(9), 1));
    EXPECT_TRUE(Tile(4, 5)->RaiseCliffs(SideMaskFromBrushQuadrant(3), 1));
    EXPECT_TRUE(Tile(7, 7)->RaiseCliffs(63, 2));
    EXPECT_GT(Tile(5, 4)->GetSide(2)->GetCount() + Tile(4, 5)->GetSide(3)->GetCount(), 0) << "a split tile";
    Tile(2, 7)->SetRamp(0, 1);
    Tile(3, 7)->SetRamp(0, 1);
    for (int c = 1; c <= 9; ++c)
      for (int r = 1; r <= 9; ++r)
        for (int level = -1; level <= 3; ++level)
          Tile(c, r)->SetOwnLevelColour(
              level, SColor(200 + (c + level) % 5 * 10, 90 + r * 15, 255 - c * 20, 60 + level * 30));
    STerrainTileVertex stale{};
    stale.Pos = At(Tile(5, 5), 3, Tile(5, 5)->GetLevel());
    m_vertices.assign(m_terrain->GetTilePool()->GetCapacity() * 6, stale);
    for (int c = 1; c <= 9; ++c)
      for (int r = 1; r <= 9; ++r) m_grid.push_back(Tile(c, r));
  }

  // The terrain's pass over the tiles queued in that order, checked against
  // the rule worked out the plain way.
  void Pass(const std::vector<CTerrainTile*>& tiles) {
    m_terrain->ClearRebuildList();
    for (CTerrainTile* tile : tiles) m_terrain->AddToRebuildList(tile);
    ASSERT_TRUE(m_terrain->BuildQueuedGeometry(m_vertices.data()));
    m_terrain->ClearRebuildList();
    CPlainLighting expected(*m_terrain, m_vertices);
    for (const CTerrainTile* tile : m_grid)
      if (std::find(tiles.begin(), tiles.end(), tile) == tiles.end()) expected.MarkLit(tile);
    expected.Light(tiles);
    ASSERT_FALSE(expected.Colours().empty());
    for (const auto& [key, colour] : expected.Colours())
      EXPECT_EQ(Vertex(key.first, key.second).Color, colour)
          << "tile (" << key.first->GetColumn() << ", " << key.first->GetRow() << ")"
          << (key.first->IsFace() ? " face" : "") << " vertex " << key.second;
  }

  std::vector<CTerrainTile*> m_grid;  // in grid order
};

TEST_F(TerrainLightingTest, CoincidentVerticesShareTheSumOfTheirTilesNormalsInAnyQueueOrder) {
  Pass(m_grid);
  // Later frames rebuild a few tiles: the vertices their untouched
  // neighbours share are lit again with them.
  Tile(5, 5)->SetOwnLevelColour(Tile(5, 5)->GetLevel(), SColor(255, 0, 255, 0));
  Pass({Tile(5, 5), Tile(4, 4), Tile(6, 6)});
  std::vector<CTerrainTile*> block;
  for (int c = 3; c <= 6; ++c)
    for (int r = 3; r <= 6; ++r) block.push_back(Tile(c, r));
  Pass(block);
  Pass(std::vector<CTerrainTile*>(m_grid.rbegin(), m_grid.rend()));
  // In grid order but for a tile queued last, moved since the last frame.
  std::vector<CTerrainTile*> late;
  for (CTerrainTile* tile : m_grid)
    if (tile != Tile(2, 2)) late.push_back(tile);
  late.push_back(Tile(2, 2));
  *m_terrain->GetHeightCell(2, 2) += 40.0f;
  *m_terrain->GetHeightCell(3, 2) -= 25.0f;
  Pass(late);
}

TEST_F(TerrainLightingTest, AnOffsetReachingTheNextGridVertexJoinsItsVertices) {
  // Tile (3, 2)'s own grid vertex moved one tile along y, onto the one of
  // (3, 3): the same height and no offset there, so the places are equal.
  *m_terrain->GetHeightCell(3, 2) = 10.0f;
  *m_terrain->GetHeightCell(3, 3) = 10.0f;
  ASSERT_EQ(Tile(3, 2)->GetLevel(), 0);
  ASSERT_EQ(Tile(3, 3)->GetLevel(), 0);
  *Tile(3, 2)->GetLevelOffset(0, 0) = vector3df(0, m_terrain->GetTileSize(), 0);
  ASSERT_EQ(*Tile(3, 3)->GetLevelOffset(0, 0), vector3df(0, 0, 0));
  EXPECT_FALSE(m_terrain->HasLooseVertexOffsets());
  Pass(m_grid);
  EXPECT_TRUE(m_terrain->HasLooseVertexOffsets());
  EXPECT_EQ(Vertex(Tile(3, 2), 0).Pos, Vertex(Tile(3, 3), 0).Pos);
  // Tile (2, 3) rebuilt alone: its corner 6 stands there too, and the
  // moved vertices of (3, 2) and (2, 2), on its other side, count.
  Pass({Tile(2, 3)});
}

// What a tile's pass writes does not hang on the order its tiles were
// queued in: every grid tile in grid order (as a whole terrain is queued)
// and the same tiles backwards write the same vertices, normals, lit marks
// and corner colours, layers and faces included, into slots the tiles hold
// already and into new ones.
TEST_F(TerrainLightingTest, TheWholeGridInGridOrderWritesWhatAnyOtherOrderWrites) {
  CTile* sand = AddTileType("Sand", 1, 0, {{15, 1}, {3, 1}, {12, 1}, {6, 1}, {9, 1}});
  int made = 0;
  for (auto& group : sand->m_Bases)
    for (CTileBase* base : group) {
      ++made;
      for (int k = 0; k < 4; ++k)
        base->m_UV[k] = vector2df(0.01f * made + 0.1f * k, 0.02f * made - 0.07f * k);
    }
  for (int c = 1; c <= 9; ++c)
    for (int r = 1; r <= 9; ++r)
      if ((c + r) % 3 == 0) Tile(c, r)->PaintLayer(sand, (c * r) % 16, 1);
  // Each grid tile's slot, normals, corner colours and lit marks.
  struct STileState {
    std::vector<STerrainTileVertex> vertices;
    std::vector<vector3df> normals;
    std::vector<SColor> colours;
    int lit;
  };
  auto state = [&] {
    std::vector<STileState> tiles;
    for (const CTerrainTile* tile : m_grid) {
      STileState s{{}, {}, {}, tile->GetLitVertices()};
      for (int k = 0; k < 6; ++k) {
        s.vertices.push_back(Vertex(tile, k));
        s.normals.push_back(tile->GetNormal(k));
        s.colours.push_back(tile->GetFaceColour(k));
      }
      tiles.push_back(s);
    }
    return tiles;
  };
  auto same = [](const STerrainTileVertex& a, const STerrainTileVertex& b) {
    return a.Pos == b.Pos && a.Color == b.Color && a.UV[0] == b.UV[0] && a.UV[1] == b.UV[1] &&
           a.UV[2] == b.UV[2] && a.UV[3] == b.UV[3];
  };
  const std::vector<CTerrainTile*> backwards(m_grid.rbegin(), m_grid.rend());
  Pass(m_grid);
  const std::vector<STerrainTileVertex> start = m_vertices;
  for (const bool newSlots : {false, true}) {
    SCOPED_TRACE(newSlots ? "new slots" : "slots kept");
    auto passFromStart = [&](const std::vector<CTerrainTile*>& order) {
      // New slots are handed out in queue order, so every slot starts out
      // the same: what a pass leaves unwritten (the UV corners of layers a
      // tile lacks) is then the same too.
      if (newSlots) {
        m_terrain->ResizeTilePool(0);
        m_terrain->ClearRebuildList();
        m_terrain->ClearGridList();
        m_vertices.assign(m_terrain->GetTilePool()->GetCapacity() * 6, start.front());
      } else {
        m_vertices = start;
      }
      Pass(order);
    };
    passFromStart(backwards);
    const std::vector<STerrainTileVertex> backwardsBuffer = m_vertices;
    const std::vector<STileState> backwardsTiles = state();
    passFromStart(m_grid);
    ASSERT_FALSE(m_terrain->HasLooseVertexOffsets());
    const std::vector<STileState> forwardTiles = state();
    for (size_t t = 0; t < m_grid.size(); ++t) {
      SCOPED_TRACE(testing::Message()
                   << "tile (" << m_grid[t]->GetColumn() << ", " << m_grid[t]->GetRow() << ")");
      EXPECT_EQ(forwardTiles[t].lit, backwardsTiles[t].lit);
      EXPECT_EQ(forwardTiles[t].normals, backwardsTiles[t].normals);
      EXPECT_EQ(forwardTiles[t].colours, backwardsTiles[t].colours);
      for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(same(forwardTiles[t].vertices[k], backwardsTiles[t].vertices[k])) << "vertex " << k;
    }
    // With the slots kept, every slot is where it was: faces' too.
    if (!newSlots) {
      ASSERT_EQ(m_vertices.size(), backwardsBuffer.size());
      for (size_t i = 0; i < m_vertices.size(); ++i)
        EXPECT_TRUE(same(m_vertices[i], backwardsBuffer[i])) << "buffer vertex " << i;
    }
  }
}

TEST_F(TerrainGeometryTest, IndicesFollowTheWindingFlag) {
  BuildAll();
  const CTerrainTile* tile = Tile(2, 4);
  const uint32_t i = tile->GetVertexBase();
  uint32_t indices[12] = {};
  int32_t count = 0;
  tile->WriteIndices(indices, count);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(std::vector<uint32_t>(indices, indices + 6),
            (std::vector<uint32_t>{i, i + 2, i + 1, i + 3, i, i + 2}));
  m_terrain->SetNormalWinding(false);
  tile->WriteIndices(indices, count);
  EXPECT_EQ(count, 12);
  EXPECT_EQ(std::vector<uint32_t>(indices + 6, indices + 12),
            (std::vector<uint32_t>{i, i + 1, i + 2, i + 2, i + 3, i}));
}

TEST_F(TerrainGeometryTest, GridLinesSitOnTheEdgesLiftedInTheirDetailColours) {
  m_terrain->SetGridColour(1, SColor(255, 1, 1, 1));
  m_terrain->SetGridColour(2, SColor(255, 2, 2, 2));
  m_terrain->SetGridColour(3, SColor(255, 3, 3, 3));
  const uint32_t base = (5 + 2) * (5 + 2) * 4;
  std::vector<STerrainLineVertex> lines(base + 12 * 25);
  std::vector<uint32_t> indices(lines.size());
  const float lift = m_terrain->GetTileSize() * 0.05f;
  for (int detail : {1, 3}) {
    SCOPED_TRACE(detail);
    m_terrain->SetGridDetail(detail);
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) Tile(c, r)->BuildGridLines(lines.data(), indices.data());
    // Tile (2, 3): t = (3 - 1) x 5 + 2 - 1 = 11. Column 1 is not on the
    // step of 4; row 3 is not either.
    const CTerrainTile* tile = Tile(2, 3);
    const uint32_t t = 11;
    const vector3df p3 = tile->GetCornerPosition(3, true);
    const vector3df p6 = tile->GetCornerPosition(6, true);
    const vector3df p9 = tile->GetCornerPosition(9, true);
    const vector3df p12 = tile->GetCornerPosition(12, true);
    const SColor minor = detail >= 2 ? SColor(255, 2, 2, 2) : SColor(0, 0, 0, 0);
    EXPECT_EQ(lines[4 * t].Pos, p3 + vector3df(0, 0, lift));
    EXPECT_EQ(lines[4 * t + 1].Pos, p9 + vector3df(0, 0, lift));
    EXPECT_EQ(lines[4 * t + 2].Pos, p3 + vector3df(0, 0, lift));
    EXPECT_EQ(lines[4 * t + 3].Pos, p6 + vector3df(0, 0, lift));
    EXPECT_EQ(lines[4 * t].Color, minor);
    EXPECT_EQ(lines[4 * t + 2].Color, minor);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(indices[4 * t + k], 4 * t + k);
    // Tile (1, 4): column 1 and row 4 are on the step.
    EXPECT_EQ(lines[4 * 15].Color, SColor(255, 1, 1, 1));
    EXPECT_EQ(lines[4 * 15 + 2].Color, SColor(255, 1, 1, 1));
    // The detail lines: the second of each kind runs through the middle.
    const uint32_t u = base + 12 * t;
    EXPECT_EQ(lines[u + 4].Pos, p3 + (p6 - p3) * 0.5f + vector3df(0, 0, lift));
    EXPECT_EQ(lines[u + 5].Pos, p9 + (p12 - p9) * 0.5f + vector3df(0, 0, lift));
    EXPECT_EQ(lines[u + 6].Pos, p3 + (p9 - p3) * 0.5f + vector3df(0, 0, lift));
    EXPECT_EQ(lines[u + 7].Pos, p6 + (p12 - p6) * 0.5f + vector3df(0, 0, lift));
    EXPECT_EQ(lines[u + 4].Color, SColor(255, 3, 3, 3));
    EXPECT_FALSE(tile->IsQueuedForGrid());
  }
}

TEST_F(TerrainGeometryTest, PlayableAreaEdgesAreRedInsideTheAreaAndLiftedHigher) {
  std::unique_ptr<CBaseProperty> playable(CreateProperty("Playable size", "vector2di", "", "", "", "", ""));
  m_terrain = std::make_unique<CTerrain>(7);
  Resize(8, 8);
  playable->AsVector2di()->SetValue({4, 4});
  m_terrain->OnPropertyChanged(playable.get());
  ASSERT_EQ(m_terrain->GetPlayableSize(), orvane::core::vector2di(4, 4));
  const uint32_t base = (8 + 2) * (8 + 2) * 4;
  std::vector<STerrainLineVertex> lines(base + 12 * 64);
  std::vector<uint32_t> indices(lines.size());
  for (int c = 1; c <= 8; ++c)
    for (int r = 1; r <= 8; ++r) Tile(c, r)->BuildGridLines(lines.data(), indices.data());
  const SColor red(255, 255, 0, 0);
  const float lift = 4 * m_terrain->GetTileSize() * 0.05f;
  // Margins of (8 - 4) / 2 = 2: the left edge of column 3, the right one
  // as the left edge of column 7; red in rows 4..7.
  int red3 = 0;
  int red7 = 0;
  for (const STerrainLineVertex& vertex : lines) {
    if (vertex.Color != red) continue;
    const float x = vertex.Pos.X;
    if (x == Tile(3, 5)->GetCornerPosition(3, true).X) ++red3;
    if (x == Tile(7, 5)->GetCornerPosition(3, true).X) ++red7;
  }
  // Both ends of the four left (right) edges, and one end of each red top
  // edge of rows 2 and 6 that meets that line.
  EXPECT_EQ(red3, 2 * 4 + 2);
  EXPECT_EQ(red7, 2 * 4 + 2);
  const vector3df p3 = Tile(3, 5)->GetCornerPosition(3, true);
  bool found = false;
  for (const STerrainLineVertex& vertex : lines)
    if (vertex.Color == red && vertex.Pos == p3 + vector3df(0, 0, lift)) found = true;
  EXPECT_TRUE(found) << "the edge of tile (3, 5), lifted by 4 x 0.05 tiles";
}

TEST_F(TerrainGeometryTest, OverlaysShowFlagsAndLeftOutFacesUnlessForced) {
  // Tile overlay: collision red, otherwise green, alpha 70.
  std::vector<STerrainLineVertex> quads(4 * 25);
  std::vector<uint32_t> indices(6 * 25);
  Tile(2, 1)->SetTileFlag(0);
  Tile(2, 1)->BuildTileOverlay(quads.data(), indices.data());
  Tile(3, 1)->BuildTileOverlay(quads.data(), indices.data());
  EXPECT_EQ(quads[4 * 1].Color, SColor(70, 255, 0, 0));
  EXPECT_EQ(quads[4 * 2].Color, SColor(70, 0, 255, 0));
  EXPECT_EQ(quads[4 * 1 + 2].Pos, Tile(2, 1)->GetCornerPosition(12, true));
  EXPECT_EQ(std::vector<uint32_t>(indices.begin() + 6, indices.begin() + 12),
            (std::vector<uint32_t>{4, 6, 5, 7, 6, 4}));

  // Face overlay: faces of side 5 are left out (red) unless forced.
  CTerrainTile* raised = Tile(3, 3);
  ASSERT_TRUE(raised->RaiseCliffs(63, 1));
  const int faces = m_terrain->AssignOverlayIndices();
  ASSERT_GT(faces, 0);
  std::vector<STerrainLineVertex> faceQuads(4 * static_cast<size_t>(faces));
  std::vector<uint32_t> faceIndices(6 * static_cast<size_t>(faces));
  CTerrainTile* side5 = raised->GetSide(5)->GetFaceAt(0);
  CTerrainTile* side0 = raised->GetSide(0)->GetFaceAt(0);
  ASSERT_NE(side5, nullptr);
  raised->BuildFaceOverlay(faceQuads.data(), faceIndices.data());
  EXPECT_EQ(faceQuads[4 * static_cast<size_t>(side5->GetOverlayIndex())].Color, SColor(70, 255, 0, 0));
  EXPECT_EQ(faceQuads[4 * static_cast<size_t>(side0->GetOverlayIndex())].Color, SColor(70, 0, 255, 0));
  side5->SetExportFlag(0);
  raised->BuildFaceOverlay(faceQuads.data(), faceIndices.data());
  EXPECT_EQ(faceQuads[4 * static_cast<size_t>(side5->GetOverlayIndex())].Color, SColor(70, 0, 255, 0));
}

TEST_F(TerrainGeometryTest, AggressiveExportLeavesOutDiagonalFacesOfHighTiles) {
  // A split 9-6 tile whose high sides hold a bit of 0x03: its side-3 faces
  // are left out only with the aggressive export.
  CTerrainTile* tile = nullptr;
  for (int quadrant : {3, 12}) {
    m_terrain = std::make_unique<CTerrain>(7);
    Resize(5, 5);
    CTerrainTile* candidate = Tile(3, 3);
    ASSERT_TRUE(candidate->RaiseCliffs(SideMaskFromBrushQuadrant(quadrant), 1));
    if (candidate->GetSide(3)->GetCount() > 0 && (candidate->GetHighSides() & 0x03) != 0) {
      tile = candidate;
      break;
    }
  }
  ASSERT_NE(tile, nullptr) << "no raised quadrant gave a high 9-6 diagonal";
  const int faces = m_terrain->AssignOverlayIndices();
  std::vector<STerrainLineVertex> quads(4 * static_cast<size_t>(faces));
  std::vector<uint32_t> indices(6 * static_cast<size_t>(faces));
  const CTerrainTile* face = tile->GetSide(3)->GetFaceAt(0);
  const size_t at = 4 * static_cast<size_t>(face->GetOverlayIndex());
  for (bool aggressive : {true, false}) {
    std::unique_ptr<CBaseProperty> property(
        CreateProperty("Aggresive export optimizations", "bool", "", "", "", "", ""));
    property->AsBool()->SetValue(aggressive);
    m_terrain->OnPropertyChanged(property.get());
    tile->BuildFaceOverlay(quads.data(), indices.data());
    EXPECT_EQ(quads[at].Color, aggressive ? SColor(70, 255, 0, 0) : SColor(70, 0, 255, 0)) << aggressive;
  }
}

TEST_F(TerrainGeometryTest, CornerHighlightIsTwoTrianglesFromTheCornerToTheMiddle) {
  BuildAll();
  const CTerrainTile* tile = Tile(2, 2);
  std::vector<STerrainLineVertex> vertices(12);
  std::vector<uint16_t> indices(12);
  uint32_t vertexCount = 3;
  uint32_t indexCount = 0;
  tile->BuildCornerHighlight(vertices.data(), vertexCount, indices.data(), indexCount, 6);
  EXPECT_EQ(vertexCount, 9u);
  EXPECT_EQ(indexCount, 6u);
  EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 6),
            (std::vector<uint16_t>{3, 5, 4, 6, 8, 7}));
  const vector3df a = tile->GetCornerPosition(6, true);
  const vector3df middle = (tile->GetCornerPosition(3, true) + tile->GetCornerPosition(12, true)) * 0.5f;
  EXPECT_EQ(vertices[3].Pos, a);
  EXPECT_EQ(vertices[4].Pos, (a + tile->GetCornerPosition(12, true)) * 0.5f) << "towards the next corner, 12";
  EXPECT_EQ(vertices[5].Pos, middle);
  EXPECT_EQ(vertices[6].Pos, a);
  EXPECT_EQ(vertices[7].Pos, middle);
  EXPECT_EQ(vertices[8].Pos, (a + tile->GetCornerPosition(3, true)) * 0.5f)
      << "towards the previous corner, 3";
}

TEST_F(TerrainGeometryTest, OverlayLayerUvsCoverItsCellAndTurnAboutTheSquaresCentre) {
  CTile* overlay = AddTileType("Decal", 1, 0, {{0, 1}});
  overlay->m_Overlay = 1;
  CTileBase* square = overlay->m_Bases[0][0];
  square->m_UV[0] = vector2df(0.0f, 0.0f);
  square->m_UV[1] = vector2df(1.0f, 0.0f);
  square->m_UV[2] = vector2df(1.0f, 1.0f);
  square->m_UV[3] = vector2df(0.0f, 1.0f);
  struct SCase {
    int rotation;
    vector2df corner0;  // UV corners 0 and 2 of cell (0, 0) of a 2 x 2 overlay
    vector2df corner2;
  };
  // Cell (0, 0): u from 0, v from (2 - 0 - 1) x 0.5 = 0.5, a cell of 0.5;
  // turned counter-clockwise about the square's centre (0.5, 0.5).
  const SCase cases[] = {
      {0, {0.0f, 0.5f}, {0.5f, 1.0f}},
      {90, {0.5f, 0.0f}, {0.0f, 0.5f}},
      {180, {1.0f, 0.5f}, {0.5f, 0.0f}},
  };
  BuildAll();
  CTerrainTile* tile = Tile(2, 2);
  for (size_t n = 0; n < std::size(cases); ++n) {
    SCOPED_TRACE(cases[n].rotation);
    tile->SetLayer(overlay, 0, 2 << 4 | 2, 1, cases[n].rotation);
    tile->SetLayerUvs(m_vertices.data(), tile->GetVertexBase(), 0, 0);
    tile->SetLayerUvs(m_vertices.data(), tile->GetVertexBase(), 2, 2);
    EXPECT_NEAR(Vertex(tile, 0).UV[1].X, cases[n].corner0.X, 1e-5f);
    EXPECT_NEAR(Vertex(tile, 0).UV[1].Y, cases[n].corner0.Y, 1e-5f);
    EXPECT_NEAR(Vertex(tile, 2).UV[1].X, cases[n].corner2.X, 1e-5f);
    EXPECT_NEAR(Vertex(tile, 2).UV[1].Y, cases[n].corner2.Y, 1e-5f);
  }
  // An overlay without cells divides by nothing: it shows its whole square.
  tile->SetLayer(overlay, 0, 0, 1, 0);
  tile->SetLayerUvs(m_vertices.data(), tile->GetVertexBase(), 2, 2);
  EXPECT_EQ(Vertex(tile, 2).UV[1], vector2df(1.0f, 1.0f));
}

TEST_F(TerrainGeometryTest, AnExhaustedPoolFailsTheBuildOnlyForTilesWithoutASlot) {
  BuildAll();
  m_terrain->ResizeTilePool(25);
  const orvane::u32 capacity = m_terrain->GetTilePool()->GetCapacity();
  std::vector<STerrainTileVertex> vertices(capacity * 6);
  int built = 0;
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 5; ++r) built += Tile(c, r)->BuildGeometry(vertices.data()) ? 1 : 0;
  EXPECT_EQ(built, 25);
  // Eight faces; the pool has five slots to spare.
  ASSERT_TRUE(Tile(3, 3)->RaiseCliffs(63, 2));
  EXPECT_FALSE(Tile(3, 3)->BuildGeometry(vertices.data())) << "its faces need slots the pool no longer has";
}

TEST_F(TerrainGeometryTest, AWholeGridPassFailsOnAShortPoolAndLightsEveryTileOnceThePoolGrows) {
  SetProperty("Ambient color", "color", "10, 10, 10, 255");
  SetProperty("Diffuse color", "color", "255, 255, 255, 255");
  SetProperty("Light direction", "vector3d", "0, 0, 1");
  // Fifteen slots and a fifth of the grid's 25: five too few. The pool's
  // rebuild queues every tile, in grid order.
  m_terrain->ClearRebuildList();
  m_terrain->ResizeTilePool(15);
  ASSERT_EQ(m_terrain->GetTilePool()->GetCapacity(), 20u);
  ASSERT_EQ(m_terrain->GetRebuildTiles().size(), 25u);
  m_vertices.assign(m_terrain->GetTilePool()->GetCapacity() * 6, STerrainTileVertex{});
  EXPECT_FALSE(m_terrain->BuildQueuedGeometry(m_vertices.data()));
  // As the scene node goes on: the list emptied, the pool grown by a fifth
  // of the grid, every tile queued again by the growth.
  m_terrain->ClearRebuildList();
  m_terrain->ResizeTilePool(0);
  ASSERT_EQ(m_terrain->GetTilePool()->GetCapacity(), 25u);
  m_vertices.assign(m_terrain->GetTilePool()->GetCapacity() * 6, STerrainTileVertex{});
  ASSERT_TRUE(m_terrain->BuildQueuedGeometry(m_vertices.data()));
  std::vector<uint32_t> bases;
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 5; ++r) {
      const CTerrainTile* tile = Tile(c, r);
      ASSERT_TRUE(tile->HasGeometry());
      bases.push_back(tile->GetVertexBase());
      EXPECT_EQ(tile->GetLitVertices() & 15, 15);
      // Lit from behind: the ambient colour.
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Vertex(tile, k).Color, SColor(255, 10, 10, 10))
            << "(" << c << ", " << r << ") vertex " << k;
    }
  std::sort(bases.begin(), bases.end());
  EXPECT_EQ(std::unique(bases.begin(), bases.end()), bases.end()) << "a slot of its own for every tile";
}

}  // namespace
}  // namespace terrainGeometryTest
