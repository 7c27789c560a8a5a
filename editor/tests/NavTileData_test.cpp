// Navigation tiles between the installed Detour's version 7 and the tile
// files' version 4, and the navigation mesh they are added to.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>

#include "LogManager/LogManager.h"
#include "NavMeshTileBuilder/NavTileData.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the four bytes rather than casting the pointer, so an offset need not be aligned. The
// value is read in the host's byte order, and offset + 4 must lie within the buffer.
int32_t I32At(const Bytes& b, size_t offset) {
  int32_t v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}
void PutI32(Bytes& b, size_t offset, int32_t v) { std::memcpy(b.data() + offset, &v, 4); }
uint16_t U16At(const Bytes& b, size_t offset) {
  uint16_t v;
  std::memcpy(&v, b.data() + offset, 2);
  return v;
}
void PutU16(Bytes& b, size_t offset, uint16_t v) { std::memcpy(b.data() + offset, &v, 2); }

// Where the sections of a version-4 tile start: header 96 bytes, vertices
// 12, polygons 32, links 12, detail meshes 8, detail vertices 12, detail
// triangles 4, BV nodes 16 and off-mesh connections 32 bytes each.
struct SLayout4 {
  // The offsets follow from the counts in the header, so a layout must be taken from an intact
  // tile. The fixture's tile has four ground corners and two connection ends, 6 vertices in all,
  // so its polygons start at 96 + 12 * 6 = 168.
  size_t polys, detailMeshes, detailTris, bvTree, offMeshCons, end;
  explicit SLayout4(const Bytes& b) {
    polys = 96 + 12 * static_cast<size_t>(I32At(b, 24));
    detailMeshes = polys + 32 * static_cast<size_t>(I32At(b, 20)) + 12 * static_cast<size_t>(I32At(b, 28));
    detailTris = detailMeshes + 8 * static_cast<size_t>(I32At(b, 32)) + 12 * static_cast<size_t>(I32At(b, 36));
    bvTree = detailTris + 4 * static_cast<size_t>(I32At(b, 40));
    offMeshCons = bvTree + 16 * static_cast<size_t>(I32At(b, 44));
    end = offMeshCons + 32 * static_cast<size_t>(I32At(b, 48));
  }
};

// Version-7 data from Detour for tile (tx, ty): `quads` ground squares of 2
// x 2 units in a row along x, each with a detail mesh of one extra centre
// vertex and four triangles, and one off-mesh connection on the first.
Bytes DetourTile(int tx, int ty, int quads = 1, int triangles = 0) {
  std::vector<unsigned short> verts, polys, flags;
  std::vector<unsigned char> areas, detailTris;
  std::vector<unsigned int> detailMeshes;
  std::vector<float> detailVerts;
  const float cs = 0.2f, ch = 0.2f;
  // Height 0 in cells over the tile's floor at -500.
  const unsigned short kY0 = 2500;
  // Detail triangle flags: edge 1 (second to third vertex), or all three
  // edges, on the polygon's boundary.
  const unsigned char kOuterEdge1 = DT_DETAIL_EDGE_BOUNDARY << 2;
  // Each edge has two flag bits, so 0x15 (binary 010101) repeats the boundary bit for edges 0, 1
  // and 2.
  const unsigned char kOuterEdges = DT_DETAIL_EDGE_BOUNDARY * 0x15;
  for (int q = 0; q < quads; ++q) {
    const unsigned short x0 = static_cast<unsigned short>(10 * q), x1 = static_cast<unsigned short>(10 * q + 10);
    const unsigned short corners[4][2] = {{x0, 0}, {x0, 10}, {x1, 10}, {x1, 0}};
    const unsigned short base = static_cast<unsigned short>(verts.size() / 3);
    for (const auto& c : corners) verts.insert(verts.end(), {c[0], kY0, c[1]});
    // With an nvp of 6 a polygon takes twelve values: six vertex indices, then six neighbours.
    // 0xffff fills the two unused corners, and as a neighbour it means none, so squares side by
    // side are not linked.
    polys.insert(polys.end(), {base, static_cast<unsigned short>(base + 1), static_cast<unsigned short>(base + 2),
                               static_cast<unsigned short>(base + 3), 0xffff, 0xffff});
    polys.insert(polys.end(), 6, 0xffff);
    flags.push_back(1);
    areas.push_back(0);
    const unsigned vb = static_cast<unsigned>(detailVerts.size() / 3), tb = static_cast<unsigned>(detailTris.size() / 4);
    // Vertex base, vertex count, triangle base, triangle count. The first four detail vertices
    // must repeat the polygon's corners in order, because Detour drops them and stores just the
    // extra centre.
    detailMeshes.insert(detailMeshes.end(), {vb, 5, tb, 4});
    for (const auto& c : corners) detailVerts.insert(detailVerts.end(), {c[0] * cs, 0.0f, c[1] * cs});
    detailVerts.insert(detailVerts.end(), {(x0 + 5) * cs, 0.0f, 5 * cs});
    // A fan around the centre, vertex 4. The remainder closes the ring: k = 3 gives the triangle
    // 4, 3, 0. Edge 1 runs from corner to corner and so is the outer one.
    for (unsigned char k = 0; k < 4; ++k)
      detailTris.insert(detailTris.end(), {4, k, static_cast<unsigned char>((k + 1) % 4), kOuterEdge1});
  }
  // Lone triangles, each with a detail mesh of its own three vertices.
  for (int t = 0; t < triangles; ++t) {
    // Rows of 200 triangles from cell 20 on, clear of the squares, which end at cell 10. With 4097
    // triangles the last has x = 96 and z = 40, and the 12291 vertices still fit 16-bit indices.
    const unsigned short x = static_cast<unsigned short>(t % 200), z = static_cast<unsigned short>(20 + t / 200);
    const unsigned short base = static_cast<unsigned short>(verts.size() / 3);
    verts.insert(verts.end(), {x, kY0, z, x, kY0, static_cast<unsigned short>(z + 1), static_cast<unsigned short>(x + 1), kY0, z});
    polys.insert(polys.end(), {base, static_cast<unsigned short>(base + 1), static_cast<unsigned short>(base + 2),
                               0xffff, 0xffff, 0xffff});
    polys.insert(polys.end(), 6, 0xffff);
    flags.push_back(1);
    areas.push_back(0);
    const unsigned vb = static_cast<unsigned>(detailVerts.size() / 3), tb = static_cast<unsigned>(detailTris.size() / 4);
    detailMeshes.insert(detailMeshes.end(), {vb, 3, tb, 1});
    detailVerts.insert(detailVerts.end(), {x * cs, 0.0f, z * cs, x * cs, 0.0f, (z + 1) * cs, (x + 1) * cs, 0.0f, z * cs});
    detailTris.insert(detailTris.end(), {0, 1, 2, kOuterEdges});
  }
  // ty counts along z, as y is the height: tile (3, 7) starts at x = -9400 and z = -8600.
  const float origin[2] = {-10000.0f + 200.0f * static_cast<float>(tx), -10000.0f + 200.0f * static_cast<float>(ty)};
  // Detour takes polygon vertices in cells from bmin but detail vertices in world units, so just
  // the detail vertices are moved to the tile's corner.
  for (size_t i = 0; i < detailVerts.size(); i += 3) {
    detailVerts[i] += origin[0];
    detailVerts[i + 2] += origin[1];
  }
  // Both ends lie inside the first square. Detour stores a connection in the tile where it starts,
  // so the start must be within the bounds set below.
  const float conVerts[6] = {origin[0] + 0.5f, 0, origin[1] + 0.5f, origin[0] + 1.5f, 0, origin[1] + 1.5f};
  const float conRad = 0.3f;
  const unsigned short conFlags = 1;
  const unsigned char conArea = 0, conDir = 1;
  const unsigned int conUserId = 0;

  dtNavMeshCreateParams params;
  // Fields not set below stay 0 or null: the tile layer and, for a tile without squares, the whole
  // off-mesh group.
  std::memset(&params, 0, sizeof(params));
  params.verts = verts.data();
  params.vertCount = static_cast<int>(verts.size() / 3);
  params.polys = polys.data();
  params.polyFlags = flags.data();
  params.polyAreas = areas.data();
  params.polyCount = static_cast<int>(flags.size());
  params.nvp = 6;
  params.detailMeshes = detailMeshes.data();
  params.detailVerts = detailVerts.data();
  params.detailVertsCount = static_cast<int>(detailVerts.size() / 3);
  params.detailTris = detailTris.data();
  params.detailTriCount = static_cast<int>(detailTris.size() / 4);
  // A connection adds a polygon of its own. Leaving it out makes the polygon count of a tile of
  // lone triangles exactly `triangles`.
  if (quads > 0) {
    params.offMeshConVerts = conVerts;
    params.offMeshConRad = &conRad;
    params.offMeshConFlags = &conFlags;
    params.offMeshConAreas = &conArea;
    params.offMeshConDir = &conDir;
    params.offMeshConUserID = &conUserId;
    params.offMeshConCount = 1;
  }
  params.tileX = tx;
  params.tileY = ty;
  params.bmin[0] = origin[0];
  params.bmin[1] = -500;
  params.bmin[2] = origin[1];
  params.bmax[0] = origin[0] + 200;
  params.bmax[1] = 5000;
  params.bmax[2] = origin[1] + 200;
  params.walkableHeight = 1.8f;
  params.walkableRadius = 0.1f;
  params.walkableClimb = 0.5f;
  params.cs = cs;
  params.ch = ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return {};
  Bytes bytes(data, data + size);
  dtFree(data);
  return bytes;
}

// An empty result stands for a refused conversion, which is what the tests check for.
Bytes ToVersion4(const Bytes& v7) {
  int size = -1;
  auto data = ConvertNavTileToVersion4(v7.data(), static_cast<int>(v7.size()), size, "test");
  return data ? Bytes(data.get(), data.get() + size) : Bytes{};
}

Bytes ToVersion7(const Bytes& v4) {
  int size = -1;
  DetourTileData data = ConvertNavTileToVersion7(v4.data(), static_cast<int>(v4.size()), size, "test");
  return data ? Bytes(data.get(), data.get() + size) : Bytes{};
}

// Gives each test a fresh log and tile (3, 7) with one square in both versions. The version-4
// bytes come from the conversion under test, so if that fails, SetUp stops the test.
class NavTileData : public ::testing::Test {
 protected:
  void SetUp() override {
    m_log.EnableConsole(false);
    m_v7 = DetourTile(3, 7);
    ASSERT_FALSE(m_v7.empty());
    m_v4 = ToVersion4(m_v7);
    ASSERT_FALSE(m_v4.empty());
  }
  // Counts over the whole log since the test began, so a test that provokes several errors
  // compares with the count before each.
  int Errors() const {
    int n = 0;
    for (const SLogEntry* e : m_log.GetEntries()) n += e->m_kind == SLogEntry::KIND_ERROR;
    return n;
  }
  wxString LastLine() const { return m_log.GetEntries().empty() ? wxString() : m_log.GetEntries().back()->m_text; }

  CLogManager m_log;
  Bytes m_v7, m_v4;
};

TEST_F(NavTileData, VersionFourLayout) {
  // Detour's magic is an integer with 'V' in its lowest byte, so a little-endian host stores it as
  // V, A, N, D.
  EXPECT_EQ(std::memcmp(m_v4.data(), "VAND", 4), 0);
  EXPECT_EQ(I32At(m_v4, 4), 4);
  EXPECT_EQ(I32At(m_v4, 8), 3);
  EXPECT_EQ(I32At(m_v4, 12), 7);
  // The counts sit 4 bytes earlier than in version 7 (no layer).
  EXPECT_EQ(I32At(m_v4, 20), 2) << "a ground polygon and an off-mesh one";
  EXPECT_EQ(I32At(m_v4, 20), I32At(m_v7, 24));
  EXPECT_EQ(I32At(m_v4, 36), 1) << "one detail vertex besides the polygon's";
  EXPECT_EQ(I32At(m_v4, 36), I32At(m_v7, 40));
  const SLayout4 layout(m_v4);
  EXPECT_EQ(layout.end, m_v4.size());
  // Header 4, one detail mesh 4 and one off-mesh connection 4 bytes shorter.
  EXPECT_EQ(m_v7.size() - m_v4.size(), 12u);
  // The detail mesh as four u16: vertex base, vertex count, triangle base,
  // triangle count.
  EXPECT_EQ(U16At(m_v4, layout.detailMeshes), 0);
  EXPECT_EQ(U16At(m_v4, layout.detailMeshes + 2), 1);
  EXPECT_EQ(U16At(m_v4, layout.detailMeshes + 4), 0);
  EXPECT_EQ(U16At(m_v4, layout.detailMeshes + 6), 4);
  // The off-mesh connection: both ends, radius, polygon 1, then its flags and side.
  float start[3];
  std::memcpy(start, m_v4.data() + layout.offMeshCons, 12);
  EXPECT_FLOAT_EQ(start[0], -10000.0f + 600.0f + 0.5f);
  float radius;
  std::memcpy(&radius, m_v4.data() + layout.offMeshCons + 24, 4);
  EXPECT_FLOAT_EQ(radius, 0.3f);
  EXPECT_EQ(U16At(m_v4, layout.offMeshCons + 28), 1);
}

// The bytes can match both ways because what version 4 has no room for, such as the layer and the
// connection's user id, is 0 in this tile.
TEST_F(NavTileData, ConversionsRoundTrip) {
  EXPECT_EQ(ToVersion7(m_v4), m_v7);
  EXPECT_EQ(ToVersion4(ToVersion7(m_v4)), m_v4);
  EXPECT_EQ(Errors(), 0);
}

TEST_F(NavTileData, BadVersionFourFilesAreRefused) {
  // Taken from the intact tile, so a spoiled count cannot move the offsets. The cases hold it by
  // reference, and it must outlive them.
  const SLayout4 at(m_v4);
  struct SCase {
    const char* what;
    std::function<void(Bytes&)> spoil;
  };
  // A polygon record has its vertex indices from byte 4, its neighbours from 16 and its type in
  // the top two bits of byte 31. The tile has 6 vertices and 2 polygons, so vertex 200 and
  // neighbour 50 name nothing, and 0x80 is type 2 where Detour knows 0 (ground) and 1 (off-mesh).
  // As floats, 0x7fc00000 is a NaN, while 0x7e967699 is about 1e38: finite, so just its range
  // gives it away. Byte 12 of a BV node starts a polygon index or, when negative, an escape
  // distance.
  const SCase cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"shorter than the header", [](Bytes& b) { b.resize(95); }},
      {"truncated by a byte", [](Bytes& b) { b.pop_back(); }},
      {"a byte too long", [](Bytes& b) { b.push_back(0); }},
      {"wrong magic", [](Bytes& b) { b[0] = 'W'; }},
      {"version 7", [](Bytes& b) { PutI32(b, 4, 7); }},
      {"polygon count past the end", [](Bytes& b) { PutI32(b, 20, 0x7fffffff); }},
      {"negative vertex count", [](Bytes& b) { PutI32(b, 24, -1); }},
      {"detail triangles past the end", [](Bytes& b) { PutI32(b, 40, I32At(b, 40) + 1000000); }},
      {"polygon naming a missing vertex", [&at](Bytes& b) { PutU16(b, at.polys + 4, 200); }},
      {"neighbour past the polygons", [&at](Bytes& b) { PutU16(b, at.polys + 16, 50); }},
      {"unknown polygon type", [&at](Bytes& b) { b[at.polys + 31] = 0x80; }},
      {"detail vertices past the data", [&at](Bytes& b) { PutU16(b, at.detailMeshes, 1000); }},
      {"detail count past 8 bits", [&at](Bytes& b) { PutU16(b, at.detailMeshes + 6, 300); }},
      {"detail triangle naming a missing vertex", [&at](Bytes& b) { b[at.detailTris] = 9; }},
      {"polygon without a boundary edge in its detail",
       [&at](Bytes& b) {
         // Byte 3 of a detail triangle holds its edge flags; clearing it in all four triangles
         // leaves no outer edge marked.
         for (size_t t = 0; t < 4; ++t) b[at.detailTris + 4 * t + 3] = 0;
       }},
      {"vertex not a number", [](Bytes& b) { PutI32(b, 96, 0x7fc00000); }},
      {"vertex far outside the grid", [](Bytes& b) { PutI32(b, 100, 0x7e967699); }},
      {"BV node naming a missing polygon", [&at](Bytes& b) { PutI32(b, at.bvTree + 12, 5); }},
      {"BV escape past the tree", [&at](Bytes& b) { PutI32(b, at.bvTree + 12, -1000); }},
      {"off-mesh connection naming a missing polygon", [&at](Bytes& b) { PutU16(b, at.offMeshCons + 28, 9); }},
  };
  // Without nodes bvTree and offMeshCons would be the same offset, and the two BV cases would
  // spoil the connection instead.
  ASSERT_GE(I32At(m_v4, 44), 1) << "the fixture has a BV tree";
  for (const SCase& c : cases) {
    // A new copy keeps each case to one fault, and asking for exactly one more error catches both
    // a silent refusal and a doubled message.
    Bytes bad = m_v4;
    c.spoil(bad);
    const int before = Errors();
    EXPECT_TRUE(ToVersion7(bad).empty()) << c.what;
    EXPECT_EQ(Errors(), before + 1) << c.what;
    EXPECT_TRUE(LastLine().Contains("'test' refused")) << c.what << ": " << LastLine();
  }
}

TEST_F(NavTileData, DetailBasesPastSixteenBitsAreNotWritten) {
  // Version 7's detail mesh: u32 vertex base at 0, u32 triangle base at 4.
  const size_t detailMeshes = 100 + 12 * I32At(m_v7, 28) + 32 * I32At(m_v7, 24) + 12 * I32At(m_v7, 32);
  // Each base is narrowed on its own, so both are tried. Cut to 16 bits, 70000 would become 4464,
  // a plausible but wrong base, instead of an error.
  for (size_t field : {size_t{0}, size_t{4}}) {
    Bytes big = m_v7;
    const uint32_t base = 70000;
    std::memcpy(big.data() + detailMeshes + field, &base, 4);
    EXPECT_TRUE(ToVersion4(big).empty()) << field;
    EXPECT_TRUE(LastLine().Contains("past 16 bits")) << LastLine();
  }
}

TEST_F(NavTileData, NavigationMeshTakesTilesOfTheGrid) {
  dtNavMesh mesh;
  const float origin[3] = {-10000, 0, -10000};
  ASSERT_TRUE(InitTileNavMesh(mesh, origin, 200));
  // 1024 tiles take 10 bits of a reference and 4096 polygons take 12. With 32-bit references that
  // leaves 10 for the salt, the fewest that Detour's init accepts.
  EXPECT_EQ(mesh.getParams()->maxTiles, 1024);
  EXPECT_EQ(mesh.getParams()->maxPolys, 4096);
  EXPECT_EQ(mesh.getParams()->tileWidth, 200);
  EXPECT_EQ(mesh.getParams()->orig[0], -10000);

  const dtTileRef ref = AddNavTileFromFile(mesh, m_v4.data(), static_cast<int>(m_v4.size()), "Town_03x07.nav");
  ASSERT_NE(ref, 0u);
  EXPECT_EQ(mesh.getTileRefAt(3, 7, 0), ref);
  EXPECT_EQ(Errors(), 0);
  EXPECT_EQ(AddNavTileFromFile(mesh, m_v4.data(), static_cast<int>(m_v4.size()), "again.nav"), 0u);
  EXPECT_TRUE(LastLine().Contains("tile 3 x 7 is already loaded")) << LastLine();
}

TEST_F(NavTileData, TilesThatDoNotFitAreLogged) {
  dtNavMesh mesh;
  EXPECT_EQ(AddNavTileFromFile(mesh, m_v4.data(), static_cast<int>(m_v4.size()), "uninitialised"), 0u)
      << "a navigation mesh never set up takes no tile";
  const float origin[3] = {-10000, 0, -10000};
  ASSERT_TRUE(InitTileNavMesh(mesh, origin, 200));

  const Bytes crowded = ToVersion4(DetourTile(1, 1, 0, 4097));
  ASSERT_EQ(I32At(crowded, 20), 4097);
  EXPECT_EQ(AddNavTileFromFile(mesh, crowded.data(), static_cast<int>(crowded.size()), "crowded"), 0u);
  EXPECT_TRUE(LastLine().Contains("4097 polygons do not fit")) << LastLine();

  Bytes tile = m_v4;
  // The same bytes go in each time with just the grid position in the header changed, since a
  // repeated position would be refused: n = 1023 becomes (23, 10). That all 1024 fit also shows
  // that the crowded tile took no slot.
  for (int n = 0; n < 1024; ++n) {
    PutI32(tile, 8, n % 100);
    PutI32(tile, 12, n / 100);
    ASSERT_NE(AddNavTileFromFile(mesh, tile.data(), static_cast<int>(tile.size()), "tile"), 0u) << n;
  }
  // The loop's second coordinate stops at 10, so (99, 99) is free and the refusal is due to the
  // full mesh, not to a duplicate.
  PutI32(tile, 8, 99);
  PutI32(tile, 12, 99);
  EXPECT_EQ(AddNavTileFromFile(mesh, tile.data(), static_cast<int>(tile.size()), "one more"), 0u);
  EXPECT_TRUE(LastLine().Contains("no more than 1024 tiles")) << LastLine();
}

}  // namespace
