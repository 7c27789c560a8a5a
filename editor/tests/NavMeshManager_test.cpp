// The navigation-mesh export: which nodes feed which grid tiles, the axis
// change of their triangles, the tile files and their list, the old tiles
// deleted only after a complete build, the reload of a level's own tiles, a
// path found across a tile border, and the area colours.
#include "NavMeshManager/NavMeshManager.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "LogManager/LogManager.h"
#include "NavMeshTileBuilder/InputGeometry.h"
#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "editorSceneFixture.h"
#include "exportSceneFixture.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/SVertexStream.h"

namespace fs = std::filesystem;
using lanthorn::test::ReadAll;
using lanthorn::test::TriangleBuffer;
using lanthorn::test::WriteAll;
using orvane::core::aabbox3df;
using orvane::core::vector3df;

namespace {

// Editor x or y of the lower edge of grid tile i.
float TileStart(int i) { return -1000000.0f + 20000.0f * i; }

// The manager is a singleton that outlives each test, so both ends of the fixture reset it.
// Passing false also turns the export flag off, so a build in these tests loads what it writes
// unless the test calls LoadLevelTiles(true) first.
class NavMeshManagerTest : public lanthorn::test::ExportSceneFixture {
 protected:
  NavMeshManagerTest() { Manager()->LoadLevelTiles(false); }
  ~NavMeshManagerTest() override {
    // No tile of this test's folder stays loaded.
    fs::remove_all(Scene());
    // The folder has to be gone before this call: the reload then finds no tile, and the next test
    // starts with an empty manager and the export flag off.
    Manager()->LoadLevelTiles(false);
  }
  static CNavMeshManager* Manager() { return CNavMeshManager::GetInstance(); }

  // The smart pointer in mNodes keeps the node alive, so the returned raw pointer can be used for
  // the length of the test.
  orvane::scene::ISceneNode* Mesh(const std::string& name, const std::vector<vector3df>& corners,
                                  uint32_t type = orvane::scene::ESNT_COLLADA_MESH) {
    mNodes.push_back(lanthorn::test::TriangleMeshNode(name, corners, type));
    return mNodes.back().get();
  }
  orvane::scene::ISceneNode* Floor(const std::string& name, float x0, float y0, float x1, float y1) {
    return Mesh(name, lanthorn::test::FloorCorners(x0, y0, x1, y1));
  }
  // As a set, the cells compare without regard to the order in which the manager found them.
  // Repeated cells would merge, so this does not show duplicates.
  std::set<std::pair<int, int>> CellsOf(const std::vector<SNavTileCell>& cells) const {
    std::set<std::pair<int, int>> out;
    for (const SNavTileCell& cell : cells) out.insert({cell.x, cell.y});
    return out;
  }
};

// The first field is the test's name in the output; counts tells whether the node should give one
// tile cell or none.
struct SNodeCase {
  const char* name;
  const char* nodeName;
  uint32_t type;
  bool counts;
};

// Lets GoogleTest print a failing case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const SNodeCase& c) { return out << c.name; }

// The base fixture is already a test class, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second one.
class NavNodeTest : public NavMeshManagerTest, public testing::WithParamInterface<SNodeCase> {};

TEST_P(NavNodeTest, OnlyMeshNodesNamedCollideCount) {
  const SNodeCase& c = GetParam();
  // The triangle lies wholly in tile (50, 50), since 1000010 / 20000 gives 50, so a node that
  // counts yields exactly one cell. It is flat in z, which does not make its box empty.
  AddObject(Mesh(c.nodeName, {vector3df(10, 10, 0), vector3df(20, 10, 0), vector3df(20, 20, 0)}, c.type));
  EXPECT_EQ(Manager()->AssignLevelNodes().size(), c.counts ? 1u : 0u);
}

// The prefix must stand at the start of the name, in upper or lower case. The mesh, skin and
// variant kinds count, while a plain node does not, even with the right name.
INSTANTIATE_TEST_SUITE_P(
    Nodes, NavNodeTest,
    testing::Values(SNodeCase{"MixedCase", "Collide_Floor", orvane::scene::ESNT_COLLADA_MESH, true},
                    SNodeCase{"UpperCase", "COLLIDE_x", orvane::scene::ESNT_COLLADA_MESH, true},
                    SNodeCase{"PrefixNotAtStart", "floor_collide_", orvane::scene::ESNT_COLLADA_MESH, false},
                    SNodeCase{"SkinKind", "collide_s", orvane::scene::ESNT_COLLADA_SKIN_MESH, true},
                    SNodeCase{"VariantKind", "collide_v", orvane::scene::ESNT_COLLADA_MESH_VARIANT, true},
                    SNodeCase{"OtherKind", "collide_n", orvane::scene::ESNT_COLLADA_NODE, false}),
    [](const testing::TestParamInfo<SNodeCase>& info) { return std::string(info.param.name); });

TEST_F(NavMeshManagerTest, EmptyBoxIsPassedOverButItsChildrenCount) {
  // Three equal corners give a box without extent in any direction.
  orvane::scene::ISceneNode* flat =
      Mesh("collide_point", {vector3df(5, 5, 5), vector3df(5, 5, 5), vector3df(5, 5, 5)});
  // The child hangs under the empty node and is not added to the level itself, so it is found only
  // if the walk goes on past its parent.
  flat->addChild(Floor("collide_floor", 0, 0, 10, 10));
  AddObject(flat);
  const std::vector<SNavTileCell> cells = Manager()->AssignLevelNodes();
  ASSERT_EQ(cells.size(), 1u);
  ASSERT_EQ(cells[0].entries.size(), 1u);
  EXPECT_STREQ(cells[0].entries[0].node->getName(), "collide_floor");
}

TEST_F(NavMeshManagerTest, NodeAcrossATileBorderGoesWholeIntoEachTile) {
  // x from tile 3 into tile 4, y inside tile 7.
  AddObject(Floor("collide_bridge", TileStart(4) - 500, TileStart(7) + 100, TileStart(4) + 500,
                  TileStart(7) + 900));
  const std::vector<SNavTileCell> cells = Manager()->AssignLevelNodes();
  EXPECT_EQ(CellsOf(cells), (std::set<std::pair<int, int>>{{3, 7}, {4, 7}}));
  for (const SNavTileCell& cell : cells) {
    // A fresh mesh for each cell shows that both tiles receive all 6 vertices of the floor's two
    // triangles: the geometry is not cut at the border.
    InputMesh soup;
    CNavMeshManager::AddNodeGeometry(cell, soup);
    EXPECT_EQ(soup.GetVertexCount(), 6) << cell.x;
  }
  // An object whose template does not collide gives nothing.
  mLevel.DeleteObjectTree(mLevel.GetRoot());
  // The level was emptied just before, so any cell found now would have to come from this floor.
  AddObject(Floor("collide_floor", 0, 0, 10, 10), false);
  EXPECT_TRUE(Manager()->AssignLevelNodes().empty());
}

TEST_F(NavMeshManagerTest, NodeBeyondTheGridIsClampedAndLoggedOnce) {
  AddObject(Floor("collide_huge", 990000, -5000, 1500000, 5000));
  const std::vector<SNavTileCell> cells = Manager()->AssignLevelNodes();
  EXPECT_EQ(CellsOf(cells), (std::set<std::pair<int, int>>{{99, 49}, {99, 50}}));
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING,
                  "Navigation mesh: the node 'collide_huge' reaches beyond the navigation grid (-1000000 to "
                  "1000000); only its tiles inside the grid are built."),
            1)
      << Entries();
}

// The first corner (100, 200, 300) is shifted to (1100, 200, 300), then scaled by 1/100 with y and
// z exchanged, which gives (11, 3, 2).
TEST_F(NavMeshManagerTest, TrianglesChangeAxesAndWinding) {
  orvane::core::matrix4 shift;
  shift.setTranslation(vector3df(1000, 0, 0));
  InputMesh soup;
  // This vertex takes index 0, so the buffer's indices 0, 1, 2 have to become 1, 2, 3. Without it,
  // a missing offset would go unnoticed.
  soup.AddVertex(0, 0, 0);  // the buffer's vertices follow
  CNavMeshManager::AddMeshBufferGeometry(
      *TriangleBuffer({vector3df(100, 200, 300), vector3df(400, 500, 600), vector3df(700, 800, 900)},
                      {0, 1, 2}),
      shift, soup);
  ASSERT_EQ(soup.GetVertexCount(), 4);
  // Steps over the three floats of the vertex added by hand.
  const float* v = soup.GetVertices() + 3;
  const std::vector<float> expected = {11, 3, 2, 14, 6, 5, 17, 9, 8};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(v[i], expected[i]) << i;
  ASSERT_EQ(soup.GetTriangleCount(), 1);
  // Exchanging two axes mirrors the triangle, so its last two corners are swapped to keep it
  // facing the same way: 1, 2, 3 becomes 1, 3, 2.
  EXPECT_EQ(std::vector<int>(soup.GetTriangles(), soup.GetTriangles() + 3), (std::vector<int>{1, 3, 2}));
}

// Index 7 does not exist among three vertices, so the second triangle is left out. The first
// stays, and so do all the vertices.
TEST_F(NavMeshManagerTest, IndexPastTheVerticesDropsOnlyItsTriangle) {
  InputMesh soup;
  CNavMeshManager::AddMeshBufferGeometry(
      *TriangleBuffer({vector3df(0, 0, 0), vector3df(100, 0, 0), vector3df(0, 100, 0)}, {0, 1, 2, 0, 1, 7}),
      orvane::core::matrix4(), soup);
  EXPECT_EQ(soup.GetVertexCount(), 3);
  EXPECT_EQ(soup.GetTriangleCount(), 1);
}

// A file name and a level name go in; matches tells whether the file is taken as one of that
// level's tiles.
struct SFileNameCase {
  const char* name;
  const char* file;
  const char* level;
  bool matches;
};

std::ostream& operator<<(std::ostream& out, const SFileNameCase& c) { return out << c.name; }

// The function under test is static and compares names alone, so no level, folder or manager state
// is set up.
class TileFileNameTest : public testing::TestWithParam<SFileNameCase> {};

TEST_P(TileFileNameTest, OnlyTheLevelsOwnTilesMatch) {
  EXPECT_EQ(CNavMeshManager::IsTileFileOfLevel(GetParam().file, GetParam().level), GetParam().matches);
}

// A tile is named by the level, an underscore, two numbers of at least two digits joined by x, and
// .nav at the very end. Level10_00x00.nav begins with Level1, but a 0 follows where the underscore
// has to be.
INSTANTIATE_TEST_SUITE_P(
    Names, TileFileNameTest,
    testing::Values(SFileNameCase{"OwnTile", "Town_03x07.nav", "Town", true},
                    SFileNameCase{"WideNumbers", "Town_100x07.nav", "Town", true},
                    SFileNameCase{"LongerLevelName", "Level10_00x00.nav", "Level1", false},
                    SFileNameCase{"OneDigit", "Town_3x07.nav", "Town", false},
                    SFileNameCase{"NoCross", "Town_0307.nav", "Town", false},
                    SFileNameCase{"OtherExtension", "Town_03x07.nav.bak", "Town", false},
                    SFileNameCase{"TileList", "Town_NavMesh.xml", "Town", false}),
    [](const testing::TestParamInfo<SFileNameCase>& info) { return std::string(info.param.name); });

// The floor keeps 2000 units away from each edge of the 20000 wide tile, so no other tile is
// touched.
TEST_F(NavMeshManagerTest, TileThreeSevenOfTownIsWrittenAndListed) {
  AddObject(Floor("collide_square", TileStart(3) + 2000, TileStart(7) + 2000, TileStart(3) + 18000,
                  TileStart(7) + 18000));
  // Sets the export flag, so the build below writes its files without loading them.
  Manager()->LoadLevelTiles(true);
  ASSERT_TRUE(Manager()->BuildNavMesh()) << Entries();
  const std::string tile = ReadAll(Scene() / "Town_03x07.nav");
  ASSERT_GE(tile.size(), 96u);
  EXPECT_EQ(tile.substr(0, 4), "VAND");
  // The explicit length is needed because the literal contains zero bytes; without it the string
  // would end after the first byte.
  EXPECT_EQ(tile.substr(4, 4), std::string("\x04\0\0\0", 4));
  const std::string list = ReadAll(Scene() / "Town_NavMesh.xml");
  EXPECT_NE(list.find("<nav_mesh_files>"), std::string::npos) << list;
  EXPECT_NE(list.find("\t<nv_file file_name=\"Town_03x07.nav\" />"), std::string::npos) << list;
  // With the export flag nothing is loaded.
  EXPECT_TRUE(Manager()->GetLoadedTiles().empty());
}

// The build says which list it wrote and how many tiles it names.
TEST_F(NavMeshManagerTest, TheLogTellsTheTileListWrittenAndItsTiles) {
  const wxString list = wxString::FromUTF8((Scene() / "Town_NavMesh.xml").string());
  // Two floors in neighbouring tiles (3, 7) and (4, 7). They share a name, and each still produces
  // its own tile.
  orvane::scene::ISceneNode* floors[] = {
      Floor("collide_square", TileStart(3) + 2000, TileStart(7) + 2000, TileStart(3) + 18000, TileStart(7) + 18000),
      Floor("collide_square", TileStart(4) + 2000, TileStart(7) + 2000, TileStart(4) + 18000, TileStart(7) + 18000)};
  for (orvane::scene::ISceneNode* floor : floors) AddObject(floor);
  Manager()->LoadLevelTiles(true);
  ASSERT_TRUE(Manager()->BuildNavMesh()) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Exported navigation mesh to file \"" + list + "\": 2 tiles"), 1)
      << Entries();

  // Without the prefix the floors no longer count. The build still succeeds and writes a list, now
  // with 0 tiles; the earlier message stays in the log but differs in its number.
  for (orvane::scene::ISceneNode* floor : floors) floor->setName("square");
  ASSERT_TRUE(Manager()->BuildNavMesh()) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Exported navigation mesh to file \"" + list + "\": 0 tiles"), 1)
      << Entries();
}

// A level with nothing to build is a success, not an error: the list is written empty, the tile of
// the previous build is deleted and the manager unloads it.
TEST_F(NavMeshManagerTest, LevelWithoutCollisionMeshesListsNothingAndDropsTheOldTiles) {
  orvane::scene::ISceneNode* floor = Floor("collide_square", TileStart(3) + 2000, TileStart(7) + 2000,
                                           TileStart(3) + 18000, TileStart(7) + 18000);
  AddObject(floor);
  // The export flag is off here, so the build also loads its tile, and the second build has both a
  // file and a loaded tile to drop.
  ASSERT_TRUE(Manager()->BuildNavMesh()) << Entries();
  ASSERT_EQ(Manager()->GetLoadedTiles().size(), 1u);

  floor->setName("square");
  EXPECT_TRUE(Manager()->BuildNavMesh()) << Entries();
  EXPECT_FALSE(fs::exists(Scene() / "Town_03x07.nav"));
  EXPECT_TRUE(Manager()->GetLoadedTiles().empty());
  const std::string list = ReadAll(Scene() / "Town_NavMesh.xml");
  // An empty list is written as a single closed element.
  EXPECT_NE(list.find("<nav_mesh_files />"), std::string::npos) << list;
}

// A build that fails part of the way must leave the files, the list and the loaded tiles as they
// were, including a tile that it had already rebuilt without trouble.
TEST_F(NavMeshManagerTest, FailedBuildKeepsTheLastGoodTiles) {
  orvane::scene::ISceneNode* floor = Floor("collide_square", TileStart(3) + 2000, TileStart(7) + 2000,
                                           TileStart(3) + 18000, TileStart(7) + 18000);
  AddObject(floor);
  ASSERT_TRUE(Manager()->BuildNavMesh()) << Entries();
  const std::string goodTile = ReadAll(Scene() / "Town_03x07.nav");
  const std::string goodList = ReadAll(Scene() / "Town_NavMesh.xml");
  ASSERT_EQ(Manager()->GetLoadedTiles().size(), 1u);
  // Detour normally gives a tile a new reference when it is removed and added again, so an equal
  // reference later shows that the loaded tile was left in place.
  const dtTileRef goodReference = Manager()->GetLoadedTiles().begin()->second.reference;

  // The first floor moves within tile (3, 7), so its tile is built anew; a
  // second floor in tile (5, 7), built later, cannot be written (a folder
  // stands in its place).
  orvane::core::matrix4 move;
  // The floor now covers 3000 to 19000 within its tile, still inside the 20000, but its rebuilt
  // tile would have different bytes. An unchanged file therefore proves that the old one was kept.
  move.setTranslation(vector3df(1000, 1000, 0));
  floor->setRelativeTransformation(move);
  AddObject(Floor("collide_other", TileStart(5) + 2000, TileStart(7) + 2000, TileStart(5) + 18000,
                  TileStart(7) + 18000));
  fs::create_directories(Scene() / "Town_05x07.nav");
  // Cleared so that the error count below covers the failing build alone.
  mLog.Clear();
  EXPECT_FALSE(Manager()->BuildNavMesh());
  EXPECT_EQ(ErrorCount(), 1u) << Entries();
  EXPECT_EQ(ReadAll(Scene() / "Town_03x07.nav"), goodTile);
  EXPECT_EQ(ReadAll(Scene() / "Town_NavMesh.xml"), goodList);
  ASSERT_EQ(Manager()->GetLoadedTiles().size(), 1u);
  EXPECT_EQ(Manager()->GetLoadedTiles().begin()->second.reference, goodReference);
  // Listing the whole folder also catches leftover working files. Town_05x07.nav in the expected
  // set is the folder made above, not a tile.
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(Scene())) files.insert(entry.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"Town_03x07.nav", "Town_05x07.nav", "Town_NavMesh.xml"}));
}

// Files of the scene folder before a build of level Town, and whether the
// build keeps them.
struct SStrayFileCase {
  const char* name;
  const char* fileName;
  // False means that the build must delete the file.
  bool kept;
};

class StrayTileFileTest : public NavMeshManagerTest, public testing::WithParamInterface<SStrayFileCase> {};

TEST_P(StrayTileFileTest, OnlyTheLevelsOwnUnwrittenTilesGo) {
  AddObject(Floor("collide_square", TileStart(3) + 2000, TileStart(7) + 2000, TileStart(3) + 18000,
                  TileStart(7) + 18000));
  // The content is no valid tile and was never loaded by the manager, so a file can be chosen for
  // deletion only by its name.
  WriteAll(Scene() / GetParam().fileName, "not a tile");
  ASSERT_TRUE(Manager()->BuildNavMesh()) << Entries();
  EXPECT_EQ(fs::exists(Scene() / GetParam().fileName), GetParam().kept);
  // The tile just written has the level's name too, and the clearing must spare it.
  EXPECT_TRUE(fs::exists(Scene() / "Town_03x07.nav"));
}

// Town_Old_09x09.nav begins with Town_, but no number follows, so it belongs to another level and
// stays.
INSTANTIATE_TEST_SUITE_P(
    NavMeshManager, StrayTileFileTest,
    testing::Values(SStrayFileCase{"OwnTileNeverLoaded", "Town_09x09.nav", false},
                    SStrayFileCase{"OtherLevelsTile", "Town2_09x09.nav", true},
                    SStrayFileCase{"OtherLevelSharingThePrefix", "Town_Old_09x09.nav", true},
                    SStrayFileCase{"OtherExtension", "Town_09x09.nav.bak", true}),
    [](const testing::TestParamInfo<SStrayFileCase>& info) { return std::string(info.param.name); });

TEST_F(NavMeshManagerTest, LevelLoadTakesOnlyItsOwnTiles) {
  AddObject(Floor("collide_square", TileStart(3) + 2000, TileStart(7) + 2000, TileStart(3) + 18000,
                  TileStart(7) + 18000));
  NameLevel("Level10");
  // Written but not loaded, so a tile seen later in this test can only come from LoadLevelTiles.
  Manager()->LoadLevelTiles(true);
  ASSERT_TRUE(Manager()->BuildNavMesh()) << Entries();
  ASSERT_TRUE(fs::exists(Scene() / "Level10_03x07.nav"));

  NameLevel("Level1");
  // A level without tiles loads successfully, with nothing in the manager. Level1 is a prefix of
  // Level10, so a plain comparison of beginnings would wrongly take the tile.
  EXPECT_TRUE(Manager()->LoadLevelTiles(false));
  EXPECT_TRUE(Manager()->GetLoadedTiles().empty());
  NameLevel("Level10");
  EXPECT_TRUE(Manager()->LoadLevelTiles(false));
  ASSERT_EQ(Manager()->GetLoadedTiles().size(), 1u);
  // The loaded tiles are keyed by path, so the file name is cut out for the comparison.
  EXPECT_EQ(wxFileName(Manager()->GetLoadedTiles().begin()->first).GetFullName(), "Level10_03x07.nav");
  // The manager is itself the Detour mesh, so the tile is also looked up by its grid place, at
  // layer 0.
  EXPECT_NE(Manager()->getTileAt(3, 7, 0), nullptr);
}

TEST_F(NavMeshManagerTest, TruncatedTileFileIsRefused) {
  AddObject(Floor("collide_square", TileStart(3) + 2000, TileStart(7) + 2000, TileStart(3) + 18000,
                  TileStart(7) + 18000));
  // If the build loaded its tile, place (3, 7) would already be filled and the checks at the end
  // would say nothing about the cut file.
  Manager()->LoadLevelTiles(true);
  ASSERT_TRUE(Manager()->BuildNavMesh()) << Entries();
  const std::string tile = ReadAll(Scene() / "Town_03x07.nav");
  WriteAll(Scene() / "Town_03x07.nav", tile.substr(0, tile.size() / 2));
  EXPECT_FALSE(Manager()->LoadTileData(wxString::FromUTF8((Scene() / "Town_03x07.nav").string())));
  EXPECT_TRUE(Manager()->GetLoadedTiles().empty());
  // The refused tile must be missing from the Detour mesh as well as from the manager's own list.
  EXPECT_EQ(Manager()->getTileAt(3, 7, 0), nullptr);
}

TEST_F(NavMeshManagerTest, PathRunsBetweenTwoFloorsAcrossATileBorder) {
  // Two floors overlapping across the border between tiles (3, 7) and
  // (4, 7): each goes whole into both tiles.
  AddObject(Floor("collide_west", TileStart(4) - 8000, TileStart(7) + 2000, TileStart(4) + 1000,
                  TileStart(7) + 8000));
  // West ends 1000 past the border and east begins 1000 before it, so they share a strip 2000 wide
  // around it.
  AddObject(Floor("collide_east", TileStart(4) - 1000, TileStart(7) + 2000, TileStart(4) + 8000,
                  TileStart(7) + 8000));
  ASSERT_TRUE(Manager()->BuildNavMesh()) << Entries();
  ASSERT_EQ(Manager()->GetLoadedTiles().size(), 2u);

  dtNavMeshQuery query;
  ASSERT_TRUE(dtStatusSucceed(query.init(Manager(), 2048)));
  dtQueryFilter filter;
  // Half sizes of the search box in navigation units: 2 stands for 200 editor units to each side.
  const float extents[3] = {2, 4, 2};
  // Navigation points (x / 100, z / 100, y / 100).
  const float start[3] = {(TileStart(4) - 6000) / 100, 0, (TileStart(7) + 5000) / 100};
  // With the border at x = -9200 in navigation units, the path runs from -9260 to -9140 at z =
  // -8550, so start and end lie in different tiles.
  const float end[3] = {(TileStart(4) + 6000) / 100, 0, (TileStart(7) + 5000) / 100};
  dtPolyRef startRef = 0, endRef = 0;
  float nearest[3];
  ASSERT_TRUE(dtStatusSucceed(query.findNearestPoly(start, extents, &filter, &startRef, nearest)));
  ASSERT_TRUE(dtStatusSucceed(query.findNearestPoly(end, extents, &filter, &endRef, nearest)));
  // findNearestPoly reports success even if it finds no polygon and then gives reference 0, so the
  // references need their own check.
  ASSERT_NE(startRef, 0u);
  ASSERT_NE(endRef, 0u);
  dtPolyRef path[64];
  int count = 0;
  const dtStatus status = query.findPath(startRef, endRef, start, end, &filter, path, &count, 64);
  ASSERT_TRUE(dtStatusSucceed(status));
  // findPath also succeeds when it gets only part of the way and marks that in the status. A
  // missing link between the tiles would show here and in the last polygon.
  EXPECT_FALSE(dtStatusDetail(status, DT_PARTIAL_RESULT));
  EXPECT_EQ(path[count - 1], endRef);
}

// Tiles made straight from polygon data and added to the manager's mesh, for
// the display built on a recording driver: `triangles` separate triangles
// with `detailTriangles` detail triangles each (all the polygon's own).
class NavTileDisplayTest : public lanthorn::test::CEditorSceneFixture {
 protected:
  NavTileDisplayTest() { mLog.EnableConsole(false); }
  // The mesh is shared by all tests, so the tile has to be taken out again; 0 means that none was
  // added. Only the last reference is kept, so a test may call AddTile once.
  ~NavTileDisplayTest() override {
    if (mReference != 0) Manager()->removeTile(mReference, nullptr, nullptr);
  }
  static CNavMeshManager* Manager() { return CNavMeshManager::GetInstance(); }

  // Returns the new tile's reference. badCorner replaces the third corner of the first detail
  // triangle: the default 2 leaves it valid, while a value past the polygon's three corners makes
  // the tile faulty. Both counts must be at least 1.
  dtTileRef AddTile(int triangles, int detailTriangles, unsigned char badCorner = 2) {
    std::vector<unsigned short> verts, polys;
    std::vector<unsigned short> flags(triangles, 1);
    std::vector<unsigned char> areas(triangles, 0);
    std::vector<unsigned int> details;
    std::vector<float> detailVerts;
    std::vector<unsigned char> detailTris;
    for (int t = 0; t < triangles; ++t) {
      // Places the triangles in rows of ten, 10 cells apart: number 23 starts at x = 30, z = 20.
      // Their sides are 5 cells long, so they never touch.
      const unsigned short x = static_cast<unsigned short>(t % 10 * 10),
                           z = static_cast<unsigned short>(t / 10 * 10);
      const unsigned short corners[3][3] = {
          {x, 0, z}, {static_cast<unsigned short>(x + 5), 0, z}, {x, 0, static_cast<unsigned short>(z + 5)}};
      for (const auto& corner : corners) {
        verts.insert(verts.end(), corner, corner + 3);
        // The same corner in navigation units, using the cell size of 0.2 set below: 5 cells
        // become 1.0.
        for (int i = 0; i < 3; ++i) detailVerts.push_back(corner[i] * 0.2f);
      }
      // Detour expects the corner indices first and then one neighbour entry for each edge; 0xffff
      // marks an edge without a neighbour.
      for (int i = 0; i < 3; ++i) polys.push_back(static_cast<unsigned short>(3 * t + i));
      for (int i = 0; i < 3; ++i) polys.push_back(0xffff);
      // First vertex, vertex count, first detail triangle and triangle count. For t = 2 with 250
      // detail triangles this is 6, 3, 500, 250.
      details.insert(details.end(),
                     {static_cast<unsigned>(3 * t), 3u, static_cast<unsigned>(detailTriangles * t),
                      static_cast<unsigned>(detailTriangles)});
      for (int d = 0; d < detailTriangles; ++d) detailTris.insert(detailTris.end(), {0, 1, 2, 0x3f});
    }
    detailTris[2] = badCorner;
    // Zeroed first, so fields not set here, such as the off-mesh connections and the lower bounds,
    // stay empty or 0.
    dtNavMeshCreateParams params = {};
    params.verts = verts.data();
    params.vertCount = static_cast<int>(verts.size() / 3);
    params.polys = polys.data();
    params.polyFlags = flags.data();
    params.polyAreas = areas.data();
    params.polyCount = triangles;
    params.nvp = 3;
    params.detailMeshes = details.data();
    params.detailVerts = detailVerts.data();
    params.detailVertsCount = static_cast<int>(detailVerts.size() / 3);
    params.detailTris = detailTris.data();
    params.detailTriCount = static_cast<int>(detailTris.size() / 4);
    params.tileX = 90;
    params.tileY = 90;
    params.bmax[0] = params.bmax[2] = 200;
    params.bmax[1] = 10;
    params.walkableHeight = 1.8f;
    params.walkableRadius = 0.1f;
    params.walkableClimb = 0.5f;
    params.cs = params.ch = 0.2f;
    unsigned char* data = nullptr;
    int size = 0;
    EXPECT_TRUE(dtCreateNavMeshData(&params, &data, &size));
    // DT_TILE_FREE_DATA hands the buffer to the mesh, which frees it when the tile is removed, so
    // nothing is freed here.
    EXPECT_TRUE(dtStatusSucceed(Manager()->addTile(data, size, DT_TILE_FREE_DATA, 0, &mReference)));
    return mReference;
  }

  CLogManager mLog;
  dtTileRef mReference = 0;
};

TEST_F(NavTileDisplayTest, TileOfMoreThan65535VerticesIsShownInParts) {
  // 100 x 250 detail triangles: 75000 vertices.
  std::vector<orvane::scene::CMeshBufferPtr> meshes;
  ASSERT_TRUE(Manager()->BuildTileDisplay(AddTile(100, 250), meshes));
  ASSERT_EQ(meshes.size(), 2u);
  // 65535 is a multiple of 3, so the first part ends after 21845 whole triangles and no triangle
  // is split. The second part takes the remaining 9465 vertices.
  EXPECT_EQ(meshes[0]->getVertexCount(), 65535u);
  EXPECT_EQ(meshes[1]->getVertexCount(), 75000u - 65535u);
  EXPECT_EQ(meshes[1]->getPrimitiveStream().getIndexCount(), 75000u - 65535u);
  orvane::video::SMappedConstBuffer indices(meshes[1]->getPrimitiveStream().getIndexBuffer());
  const auto* index = static_cast<const uint16_t*>(indices.getData());
  ASSERT_NE(index, nullptr);
  // Indices are 16 bits wide and start again at 0 in the second part. The last two corners of each
  // triangle are swapped, because the change of axes turns the winding round.
  EXPECT_EQ(std::vector<uint16_t>(index, index + 6), (std::vector<uint16_t>{0, 2, 1, 3, 5, 4}));
  orvane::video::SMappedConstBuffer vertices(meshes[0]->getVertexStreams()->getPositionStream().getBuffer());
  const auto* vertex = static_cast<const SColoredVertex*>(vertices.getData());
  ASSERT_NE(vertex, nullptr);
  // Navigation (1, 0, 0) shows at (100, 0, 0); the walkable area's colour.
  EXPECT_EQ(vertex[1].Position, vector3df(100, 0, 0));
  // The third corner is navigation (0, 0, 1): its z becomes the editor's y. The vertices keep
  // their order; only the indices are swapped.
  EXPECT_EQ(vertex[2].Position, vector3df(0, 100, 0));
  EXPECT_EQ(vertex[0].Color, orvane::video::SColor(64, 0, 192, 255));
}

TEST_F(NavTileDisplayTest, DetailIndexPastTheTileIsLoggedAndShowsNothing) {
  std::vector<orvane::scene::CMeshBufferPtr> meshes;
  // The polygon has corners 0 to 2 and no further detail vertices, so corner 5 points at nothing.
  // The whole tile is refused, and no partly filled mesh is left in the list.
  EXPECT_FALSE(Manager()->BuildTileDisplay(AddTile(1, 1, 5), meshes));
  EXPECT_TRUE(meshes.empty());
  ASSERT_EQ(mLog.GetEntries().size(), 1u);
  EXPECT_EQ(
      mLog.GetEntries()[0]->m_text,
      "Navigation mesh: the tile (90, 90) names a vertex or detail triangle outside its data; it is not "
      "loaded.");
}

// SColor takes alpha first: both areas are drawn at 64 of 255, about a quarter opaque, so the
// level shows through.
TEST(NavMeshColors, AreasTakeTheirDisplayColours) {
  EXPECT_EQ(CNavMeshManager::AreaColor(0), orvane::video::SColor(64, 0, 192, 255));
  EXPECT_EQ(CNavMeshManager::AreaColor(1), orvane::video::SColor(64, 63, 63, 126));
}

}  // namespace
