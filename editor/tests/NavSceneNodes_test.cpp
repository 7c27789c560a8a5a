// The navigation mesh and navigation space nodes on a recording driver that
// keeps each draw's primitives and polygon mode: their geometry, boxes,
// colours, registration and drawing, and the geometry they refuse.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Orvane/SceneNodes/NavMeshSceneNode.h"
#include "Orvane/SceneNodes/NavSpaceSceneNode.h"
#include "builtinFixture.h"
#include "orvane/video/CMaterialRendererManager.h"

namespace nav_nodes_test {

using orvane::s32;
using orvane::u16;
using orvane::u32;
using orvane::core::aabbox3df;
using orvane::core::triangle3df;
using orvane::core::vector3df;
using orvane::video::SColor;

// Keeps what each draw drew and the front polygon mode it was drawn in.
class CPrimitiveRecordingDriver : public orvane::test::CSceneRecordingDriver {
 public:
  // One draw call as it was issued. argument is the value the scene manager reports for the node
  // being rendered, and it tells the passes of one node apart: the mesh node draws its fill with 1
  // and its lines with 2.
  struct SDrawn {
    const orvane::scene::ISceneNode* node;
    u32 argument;
    const orvane::video::CVertexStreams* streams;
    orvane::video::CPrimitiveStream primitives;
    orvane::video::CMaterialPtr material;
    u32 polygonMode;
  };
  std::vector<SDrawn> Drawn;

 protected:
  // Takes the snapshot first and then hands the draw on, so whatever the base driver records for a
  // draw is still recorded.
  void drawImpl(const orvane::video::CVertexStreams* streams,
                const orvane::video::CPrimitiveStream& primitives, u32 instances,
                const orvane::video::CMaterialVertexAttributeMap* map) override {
    // Material and polygon mode are read at the moment of the draw. The nodes put the polygon mode
    // back after their line pass, so a look at the driver after the frame would show the restored
    // mode and miss the line mode.
    SDrawn drawn{nullptr, 0, streams, primitives, getCurrentMaterial(), getPolygonModeFront()};
    s32 key = 0;
    // Without a scene manager the node stays null, so Frame never counts such a draw as belonging
    // to a node.
    if (SceneManager != nullptr) drawn.node = SceneManager->getCurrentRenderedNode(&drawn.argument, &key);
    Drawn.push_back(drawn);
    orvane::test::CSceneRecordingDriver::drawImpl(streams, primitives, instances, map);
  }
};

class NavNodesTest : public lanthorn::test::CBuiltinFixture {
 protected:
  // The base fixture gets a factory instead of a driver, which makes m_driver a
  // CPrimitiveRecordingDriver from the start. The unchecked cast in Driver() relies on this.
  NavNodesTest()
      : CBuiltinFixture(
            []() -> orvane::test::CSceneRecordingDriver* { return new CPrimitiveRecordingDriver(); }) {
    AddCamera(vector3df(0.0f, -30.0f, 20.0f), vector3df(0.0f, 0.0f, 0.0f));
  }
  CPrimitiveRecordingDriver& Driver() { return static_cast<CPrimitiveRecordingDriver&>(*m_driver); }
  // The draws of that node in one frame.
  std::vector<CPrimitiveRecordingDriver::SDrawn> Frame(const orvane::scene::ISceneNode* node) {
    // Dropping the earlier records limits the result to a single drawAll. The filter below keeps
    // the order of issue, so tests can take element 0 as the first pass and element 1 as the
    // second.
    Driver().Drawn.clear();
    m_scene->drawAll();
    std::vector<CPrimitiveRecordingDriver::SDrawn> out;
    for (const CPrimitiveRecordingDriver::SDrawn& drawn : Driver().Drawn)
      if (drawn.node == node) out.push_back(drawn);
    return out;
  }
  // Counts the warnings of the whole log, not those since the last call. A test that provokes two
  // refusals therefore expects 1 and then 2.
  int Warnings() const {
    int count = 0;
    for (const SLogEntry* entry : mLog.GetEntries())
      count += entry->m_kind == SLogEntry::KIND_WARNING ? 1 : 0;
    return count;
  }
  template <class Node>
  boost::intrusive_ptr<Node> Add(bool translucent) {
    // The id 5 is arbitrary; the mesh node is expected to ignore it and report 22334455. The
    // intrusive pointer holds a reference of its own beside the one of the scene graph, and the
    // node is already a child of the root when Init runs.
    boost::intrusive_ptr<Node> node(new Node(5));
    m_scene->getRootSceneNode()->addChild(node.get());
    node->Init(translucent);
    return node;
  }
  // Gives the manager's renderer for a built-in index, so that tests can compare it by pointer
  // with the one a recorded material used.
  orvane::video::CMaterialRendererPtr Builtin(orvane::video::E_BUILTIN_MATERIAL_RENDERER index) {
    return m_driver->getMaterialRendererManager()->getBuiltinMaterialRenderer(m_driver.get(), index);
  }
};

// ---- Navigation mesh ----

class NavMeshNodeTest : public NavNodesTest {
 protected:
  // Add needs the scene and the driver. Both belong to base classes, which are constructed before
  // this member.
  NavMeshNodeTest() : m_mesh(Add<CNavMeshSceneNode>(true)) {}

  // Two triangles over the square (0, 0, 0)-(2, 1, 0) and a point above.
  void SetSquare() {
    // Four shared vertices and six indices. The last vertex lies at z = 3, so the box reaches (2,
    // 1, 3) although the first triangle is flat.
    m_mesh->SetGeometry({vector3df(0, 0, 0), vector3df(2, 0, 0), vector3df(2, 1, 0), vector3df(0, 1, 3)},
                        {0, 1, 2, 0, 2, 3});
  }
  CNavMeshSceneNodePtr m_mesh;
};

TEST_F(NavMeshNodeTest, CarriesItsOwnIdTypeAndColours) {
  EXPECT_EQ(m_mesh->getID(), 22334455) << "whatever id the owner passed";
  EXPECT_EQ(m_mesh->getType(), orvane::scene::MakeNodeType('n', 'n', 'a', 'v'));
  EXPECT_EQ(m_mesh->GetFillColor(), SColor(127, 127, 127, 127));
  EXPECT_EQ(m_mesh->GetLineColor(), SColor(255, 255, 255, 255));
  EXPECT_EQ(m_mesh->getMaterialCount(), 1u);
  EXPECT_EQ(m_mesh->clone(), nullptr);
  EXPECT_TRUE(m_mesh->getBoundingBox().isEmpty());
}

TEST_F(NavMeshNodeTest, DrawsNothingBeforeGeometryNorWithoutIndices) {
  EXPECT_TRUE(Frame(m_mesh.get()).empty());
  // Vertices alone are not enough: three positions with an empty index list must give neither a
  // fill nor a line draw.
  m_mesh->SetGeometry({vector3df(0, 0, 0), vector3df(1, 0, 0), vector3df(1, 1, 0)}, {});
  EXPECT_TRUE(Frame(m_mesh.get()).empty());
}

TEST_F(NavMeshNodeTest, FillsTranslucentlyThenDrawsTheLinesInLinePolygonMode) {
  SetSquare();
  // Read before the frame, so the fill and the restored state are compared with the mode the
  // driver really had rather than with an assumed default.
  const u32 before = m_driver->getPolygonModeFront();
  const std::vector<CPrimitiveRecordingDriver::SDrawn> draws = Frame(m_mesh.get());
  ASSERT_EQ(draws.size(), 2u);
  // Both passes draw the same two triangles: 2 x 3 = 6 indices, and a vertex end of 4, one past
  // the highest index 3. The lines are not a line list here; they come from the polygon mode
  // alone.
  for (const CPrimitiveRecordingDriver::SDrawn& drawn : draws) {
    EXPECT_EQ(drawn.primitives.getPrimitiveType(), orvane::video::EPT_TRIANGLES);
    EXPECT_EQ(drawn.primitives.getIndexType(), orvane::video::EIT_16BIT);
    EXPECT_EQ(drawn.primitives.getIndexCount(), 6u);
    EXPECT_EQ(drawn.primitives.getVertexEnd(), 4u);
    EXPECT_EQ(drawn.material->getMaterialRenderer(), Builtin(orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND));
  }
  EXPECT_EQ(draws[0].argument, 1u);
  EXPECT_EQ(draws[0].polygonMode, before) << "the fill";
  EXPECT_EQ(draws[1].argument, 2u);
  EXPECT_EQ(draws[1].polygonMode, 1u) << "the lines";
  EXPECT_EQ(m_driver->getPolygonModeFront(), before) << "restored after the line pass";
  // The colour is stored in the vertices, so a fill and a line colour on the same shape need a
  // stream each.
  EXPECT_NE(draws[0].streams, draws[1].streams) << "two copies of the vertices";
  for (const SColoredVertex& vertex : m_mesh->GetFillVertices()) EXPECT_EQ(vertex.Color.getAlpha(), 127u);
  for (const SColoredVertex& vertex : m_mesh->GetLineVertices())
    EXPECT_EQ(vertex.Color, SColor(255, 255, 255, 255));
}

TEST_F(NavMeshNodeTest, OpaqueWhenNotTranslucent) {
  // A second node beside the fixture's m_mesh. Frame filters by node, so the two draws counted are
  // those of the opaque one.
  CNavMeshSceneNodePtr opaque = Add<CNavMeshSceneNode>(false);
  opaque->SetGeometry({vector3df(0, 0, 0), vector3df(1, 0, 0), vector3df(1, 1, 0)}, {0, 1, 2});
  const std::vector<CPrimitiveRecordingDriver::SDrawn> draws = Frame(opaque.get());
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].material->getMaterialRenderer(), Builtin(orvane::video::EBMR_UNLIT_NON_TEXTURED));
  // The alpha stays 127 here too. What makes the node opaque is the renderer without blending, not
  // a change of colour.
  EXPECT_EQ(opaque->GetFillVertices()[0].Color, SColor(127, 127, 127, 127)) << "the same colours";
}

TEST_F(NavMeshNodeTest, TheBoxIsThePositionsBoxAndAddedTrianglesOnlyGrowIt) {
  SetSquare();
  EXPECT_EQ(m_mesh->getBoundingBox(), aabbox3df(0, 0, 0, 2, 1, 3));
  m_mesh->AddTriangles({triangle3df(vector3df(0.5f, 0.5f, 1), vector3df(1, 0.5f, 1), vector3df(1, 0.7f, 1))});
  EXPECT_EQ(m_mesh->getBoundingBox(), aabbox3df(0, 0, 0, 2, 1, 3)) << "inside: unchanged";
  // The corners span (-1, 0, -2) to (0, 5, 0). Joined with the old box, the minimum takes x = -1
  // and z = -2, the maximum takes y = 5, and x = 2 and z = 3 stay from the square.
  m_mesh->AddTriangles({triangle3df(vector3df(-1, 0, 0), vector3df(0, 5, 0), vector3df(0, 0, -2))});
  EXPECT_EQ(m_mesh->getBoundingBox(), aabbox3df(-1, 0, -2, 2, 5, 3));
  // Lies wholly outside the old box, so any remainder of the earlier extent would show in the
  // result.
  m_mesh->SetGeometry({vector3df(4, 4, 4), vector3df(5, 4, 4), vector3df(5, 5, 4)}, {0, 1, 2});
  EXPECT_EQ(m_mesh->getBoundingBox(), aabbox3df(4, 4, 4, 5, 5, 4)) << "a new mesh starts a new box";
}

TEST_F(NavMeshNodeTest, AddedTrianglesKeepTheLineColourOfTheirCall) {
  // The line colour is written into vertices when they are made. Each later change must leave
  // existing vertices alone, which is why the last SetLineColor below, after both calls, may not
  // show anywhere. The navigation space node differs: there a change recolours the built lattice.
  m_mesh->SetLineColor(SColor(255, 0, 0, 255));
  SetSquare();
  m_mesh->SetLineColor(SColor(255, 0, 255, 0));
  m_mesh->AddTriangles({triangle3df(vector3df(0, 0, 1), vector3df(1, 0, 1), vector3df(1, 1, 1))});
  m_mesh->SetLineColor(SColor(255, 0, 0, 255));
  const std::vector<SColoredVertex> lines = m_mesh->GetLineVertices();
  // The square's 4 vertices plus 3 for the added triangle, which brings its own corners and shares
  // none with the mesh.
  ASSERT_EQ(lines.size(), 7u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[i].Color, SColor(255, 0, 0, 255)) << i;
  for (size_t i = 4; i < 7; ++i) EXPECT_EQ(lines[i].Color, SColor(255, 0, 255, 0)) << i;
  // The new indices start at the old vertex count: 0, 1, 2 become 4, 5, 6.
  EXPECT_EQ(m_mesh->GetIndices(), (std::vector<u16>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
  // Vertex 5 is the second corner of the added triangle, 4 + 1. The fill keeps its own colour
  // whatever the line colour was.
  EXPECT_EQ(m_mesh->GetFillVertices()[5].Color, SColor(127, 127, 127, 127));
  EXPECT_EQ(m_mesh->GetFillVertices()[5].Position, vector3df(1, 0, 1));
}

TEST_F(NavMeshNodeTest, CollectsItsTrianglesInItsOwnSpaceOrTheWorlds) {
  SetSquare();
  m_mesh->setPosition(vector3df(10, 0, 0));
  // No frame is drawn in this test, so the absolute transformation is brought up to date by hand
  // before triangles are asked for in world space.
  m_mesh->refreshAbsoluteTransformation(false, true);
  std::vector<triangle3df> local;
  m_mesh->CollectTriangles(local, false);
  EXPECT_EQ(local, (std::vector<triangle3df>{
                       triangle3df(vector3df(0, 0, 0), vector3df(2, 0, 0), vector3df(2, 1, 0)),
                       triangle3df(vector3df(0, 0, 0), vector3df(2, 1, 0), vector3df(0, 1, 3))}));
  // Starts with one default triangle, so a method that cleared the list would leave 2 instead of
  // 3. The collected ones begin at index 1.
  std::vector<triangle3df> world = {triangle3df()};
  m_mesh->CollectTriangles(world, true);
  ASSERT_EQ(world.size(), 3u) << "appended";
  EXPECT_EQ(world[1], triangle3df(vector3df(10, 0, 0), vector3df(12, 0, 0), vector3df(12, 1, 0)));
}

TEST_F(NavMeshNodeTest, TrianglesNamingMissingVerticesAreLeftOutWithOneLine) {
  // Four triples over vertices 0 to 2. (0, 2, 3) fails by one corner and (7, 8, 9) by all three;
  // each is dropped whole, which keeps the index count a multiple of three. The two bad triples
  // share a single warning.
  m_mesh->SetGeometry({vector3df(0, 0, 0), vector3df(1, 0, 0), vector3df(1, 1, 0)},
                      {0, 1, 2, 0, 2, 3, 7, 8, 9, 2, 1, 0});
  EXPECT_EQ(m_mesh->GetIndices(), (std::vector<u16>{0, 1, 2, 2, 1, 0}));
  EXPECT_EQ(Warnings(), 1);
  std::vector<triangle3df> triangles;
  m_mesh->CollectTriangles(triangles, false);
  EXPECT_EQ(triangles.size(), 2u);
}

TEST_F(NavMeshNodeTest, GeometryPast16BitIndicesIsRefusedAndThePreviousKept) {
  SetSquare();
  std::vector<vector3df> many(CNavMeshSceneNode::MAX_VERTICES + 1, vector3df(9, 9, 9));
  // The indices are valid, so the vertex count alone causes the refusal. It must come before
  // anything is replaced: the four vertices and the box of the square are still there afterwards.
  m_mesh->SetGeometry(many, {0, 1, 2});
  EXPECT_EQ(Warnings(), 1);
  EXPECT_EQ(m_mesh->GetVertexCount(), 4);
  EXPECT_EQ(m_mesh->getBoundingBox(), aabbox3df(0, 0, 0, 2, 1, 3));

  // Appending past the limit: a + 3n would wrap the 16-bit indices.
  std::vector<triangle3df> arrows((CNavMeshSceneNode::MAX_VERTICES - 4) / 3 + 1,
                                  triangle3df(vector3df(0, 0, 9), vector3df(1, 0, 9), vector3df(0, 1, 9)));
  // The division gives the triangles that fit beside the 4 vertices, and the + 1 adds one too
  // many. With a limit of 65536 that is 65532 / 3 + 1 = 21845 triangles, or 65539 vertices in all.
  m_mesh->AddTriangles(arrows);
  EXPECT_EQ(Warnings(), 2);
  // The call is refused as a whole: the six old indices remain and no part of the list is
  // appended.
  EXPECT_EQ(m_mesh->GetIndexCount(), 6);
  arrows.pop_back();
  m_mesh->AddTriangles(arrows);
  EXPECT_EQ(Warnings(), 2) << "exactly the most that fit";
  EXPECT_EQ(m_mesh->GetVertexCount(), static_cast<s32>(4 + 3 * arrows.size()));
  EXPECT_LE(m_mesh->GetVertexCount(), 65536);
  // With at most 65536 vertices the highest index is 65535, the largest a u16 holds, so the cast
  // loses nothing and an index that had wrapped would differ.
  EXPECT_EQ(m_mesh->GetIndices().back(), static_cast<u16>(m_mesh->GetVertexCount() - 1));
}

// ---- Navigation space ----

class NavSpaceNodeTest : public NavNodesTest {
 protected:
  NavSpaceNodeTest() : m_space(Add<CNavSpaceSceneNode>(false)) {}
  CNavSpaceSceneNodePtr m_space;
};

TEST_F(NavSpaceNodeTest, OneShownCellIsACubeInsideTheTwelveEdgesOfItsCell) {
  EXPECT_EQ(m_space->getType(), orvane::scene::MakeNodeType('n', 'n', 's', 'p'));
  // Origin (1, 2, 3), cell size 2, one cell with code 2. Its centre is the origin plus half a
  // cell, (2, 3, 4), and the marker's half side is 0.05 x 2 = 0.1.
  ASSERT_TRUE(m_space->Build(vector3df(1, 2, 3), 2.0f, 1, 1, 1, {2}));
  const std::vector<SColoredVertex> markers = m_space->GetMarkerVertices();
  ASSERT_EQ(markers.size(), 8u);
  // A cube a tenth of the cell across (half side 0.05 of it).
  const vector3df m(2, 3, 4);
  EXPECT_EQ(markers[0].Position, m + vector3df(-0.1f, -0.1f, -0.1f));
  EXPECT_EQ(markers[6].Position, m + vector3df(0.1f, 0.1f, 0.1f));
  EXPECT_EQ(markers[3].Position, m + vector3df(-0.1f, 0.1f, -0.1f));
  for (const SColoredVertex& vertex : markers) EXPECT_EQ(vertex.Color, SColor(255, 127, 0, 0));
  // Twelve triangles, two for each face of the cube. The exact order is compared because it also
  // fixes the winding of each triangle.
  EXPECT_EQ(m_space->GetMarkerIndices(),
            (std::vector<u32>{1, 0, 2, 2, 0, 3, 6, 4, 5, 7, 4, 6, 4, 0, 1, 5, 4, 1,
                              5, 1, 2, 6, 5, 2, 6, 2, 3, 7, 6, 3, 4, 3, 0, 7, 3, 4}));
  const std::vector<SColoredVertex> lines = m_space->GetLineVertices();
  // Each direction has 2 x 2 = 4 lines, so the three directions give 12 lines with two vertices
  // each.
  ASSERT_EQ(lines.size(), 24u) << "2 (2 x 4 + 4): the cell's twelve edges";
  EXPECT_EQ(m_space->GetLineIndices().size(), 24u);
  EXPECT_EQ(m_space->GetLineIndices()[23], 23u);
  // Along X first, then Y, then Z.
  EXPECT_EQ(lines[0].Position, vector3df(1, 2, 3));
  EXPECT_EQ(lines[1].Position, vector3df(3, 2, 3));
  // The 4 lines along X take vertices 0 to 7, so those along Y start at 8 and those along Z at 16.
  // Vertex 23 is the last end point, the far corner of the cell.
  EXPECT_EQ(lines[8].Position, vector3df(1, 2, 3));
  EXPECT_EQ(lines[9].Position, vector3df(1, 4, 3));
  EXPECT_EQ(lines[23].Position, vector3df(3, 4, 5));
  // The box follows the cell and not the much smaller marker.
  EXPECT_EQ(m_space->getBoundingBox(), aabbox3df(1, 2, 3, 3, 4, 5));

  const std::vector<CPrimitiveRecordingDriver::SDrawn> draws = Frame(m_space.get());
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].primitives.getPrimitiveType(), orvane::video::EPT_TRIANGLES);
  EXPECT_EQ(draws[0].primitives.getIndexType(), orvane::video::EIT_32BIT);
  EXPECT_EQ(draws[0].primitives.getIndexCount(), 36u);
  EXPECT_EQ(draws[1].primitives.getPrimitiveType(), orvane::video::EPT_LINES);
  EXPECT_EQ(draws[1].primitives.getIndexType(), orvane::video::EIT_32BIT);
  EXPECT_EQ(draws[1].primitives.getIndexCount(), 24u);
  EXPECT_EQ(draws[1].polygonMode, 1u);
  EXPECT_EQ(m_driver->getPolygonModeFront(), draws[0].polygonMode) << "restored";
  EXPECT_EQ(draws[0].material->getMaterialRenderer(), Builtin(orvane::video::EBMR_UNLIT_NON_TEXTURED));
}

// One cell code and what it should look like. For a hidden code, color is a filler that no check
// reads.
struct SCodeCase {
  const char* name;
  uint8_t code;
  bool shown;
  SColor color;
};

class NavSpaceCodes : public NavSpaceNodeTest, public testing::WithParamInterface<SCodeCase> {};

TEST_P(NavSpaceCodes, ShowTheirCellsInTheirColours) {
  const SCodeCase& c = GetParam();
  // A 2 x 1 x 1 grid: the case's code beside a hidden cell.
  ASSERT_TRUE(m_space->Build(vector3df(0, 0, 0), 1.0f, 2, 1, 1, {c.code, 3}));
  // A marker is a cube of 8 vertices; a hidden cell adds none. The second cell has code 3 in each
  // case, so all markers come from the code under test.
  EXPECT_EQ(m_space->GetMarkerVertexCount(), c.shown ? 8u : 0u);
  // For 2 x 1 x 1 cells there are 2 x 2 = 4 lines along X, 3 x 2 = 6 along Y and 6 along Z: 16
  // lines, 32 vertices. Hidden cells do not reduce the lattice.
  EXPECT_EQ(m_space->GetLineVertexCount(), 2u * (2 * 5 + 3 * 2)) << "the lattice over the whole grid";
  EXPECT_EQ(m_space->getBoundingBox(), aabbox3df(0, 0, 0, 2, 1, 1));
  // The condition also guards the access, since without a shown cell there is no vertex 0.
  if (c.shown) EXPECT_EQ(m_space->GetMarkerVertices()[0].Color, c.color);
  EXPECT_EQ(Frame(m_space.get()).size(), c.shown ? 2u : 0u) << "nothing at all without a shown cell";
}

INSTANTIATE_TEST_SUITE_P(Cases, NavSpaceCodes,
                         testing::Values(SCodeCase{"Zero", 0, true, SColor(63, 0, 127, 0)},
                                         SCodeCase{"One", 1, true, SColor(255, 204, 204, 0)},
                                         SCodeCase{"Two", 2, true, SColor(255, 127, 0, 0)},
                                         SCodeCase{"Three", 3, false, SColor(0)},
                                         SCodeCase{"Four", 4, true, SColor(255, 0, 0, 127)},
                                         SCodeCase{"Five", 5, true, SColor(255, 204, 204, 127)},
                                         SCodeCase{"Six", 6, true, SColor(255, 127, 0, 127)},
                                         SCodeCase{"Seven", 7, false, SColor(0)},
                                         SCodeCase{"Top", 255, false, SColor(0)}),
                         [](const testing::TestParamInfo<SCodeCase>& info) {
                           // GoogleTest builds the test's name from this, so each name must be
                           // unique and made of letters, digits or underscores.
                           return std::string(info.param.name);
                         });

TEST_F(NavSpaceNodeTest, CellsAreVisitedFromTheLastToTheFirst) {
  // Codes are stored with x running fastest, so index 3, code 4, is cell (1, 1).
  ASSERT_TRUE(m_space->Build(vector3df(0, 0, 0), 1.0f, 2, 2, 1, {0, 1, 2, 4}));
  const std::vector<SColoredVertex> markers = m_space->GetMarkerVertices();
  ASSERT_EQ(markers.size(), 32u);
  EXPECT_EQ(markers[0].Color, SColor(255, 0, 0, 127)) << "cell (1, 1) first";
  EXPECT_EQ(markers[24].Color, SColor(63, 0, 127, 0)) << "cell (0, 0) last";
  // Each marker has 36 indices and 8 vertices. Element 36 is the first index of the second marker,
  // 1 + 8 = 9.
  EXPECT_EQ(m_space->GetMarkerIndices()[36], 9u) << "the second marker's indices start at its vertices";
}

TEST_F(NavSpaceNodeTest, LineColourRecoloursTheLatticeOnlyOrIsKeptForTheNextBuild) {
  m_space->SetLineColor(SColor(255, 63, 0, 0));
  ASSERT_TRUE(m_space->Build(vector3df(0, 0, 0), 1.0f, 1, 1, 1, {1}));
  for (const SColoredVertex& vertex : m_space->GetLineVertices())
    EXPECT_EQ(vertex.Color, SColor(255, 63, 0, 0));
  // After a build the lattice takes the new colour at once, without another Build, while the
  // markers keep the colour of code 1.
  m_space->SetLineColor(SColor(255, 1, 2, 3));
  for (const SColoredVertex& vertex : m_space->GetLineVertices())
    EXPECT_EQ(vertex.Color, SColor(255, 1, 2, 3));
  for (const SColoredVertex& vertex : m_space->GetMarkerVertices())
    EXPECT_EQ(vertex.Color, SColor(255, 204, 204, 0));
}

// A grid to be refused: its sizes, and a code list given by length and fill value so that millions
// of codes need no table.
struct SHostileGrid {
  const char* name;
  uint32_t nx, ny, nz;
  size_t codes;
  uint8_t code;
};

class NavSpaceHostileGrids : public NavSpaceNodeTest, public testing::WithParamInterface<SHostileGrid> {};

TEST_P(NavSpaceHostileGrids, AreRefusedWithOneLineAndThePreviousGeometryStays) {
  ASSERT_TRUE(m_space->Build(vector3df(0, 0, 0), 1.0f, 1, 1, 1, {2}));
  const SHostileGrid& c = GetParam();
  // The parentheses matter: they ask for c.codes copies of c.code, where braces would ask for a
  // list of two values.
  const std::vector<uint8_t> codes(c.codes, c.code);
  EXPECT_FALSE(m_space->Build(vector3df(0, 0, 0), 1.0f, c.nx, c.ny, c.nz, codes));
  EXPECT_EQ(Warnings(), 1);
  EXPECT_EQ(m_space->GetMarkerVertexCount(), 8u);
  EXPECT_EQ(m_space->GetLineVertexCount(), 24u);
  EXPECT_EQ(m_space->getBoundingBox(), aabbox3df(0, 0, 0, 1, 1, 1));
}

// Each case breaks one bound. 4 x 4 x 4 needs 64 codes and gets 63. 65535 cubed would wrap to
// 196607 in 32 bits. 4096 x 4096 x 5 is 83886080 cells. 128 x 128 x 129 shown cells need 16908288
// marker vertices. The last grid has only hidden cells, so no markers, but its lattice has 2 x
// 8194 + 4097 x 4097 = 16801797 lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavSpaceHostileGrids,
    testing::Values(SHostileGrid{"CodesShorterThanTheGrid", 4, 4, 4, 63, 2},
                    SHostileGrid{"ProductPast32Bits", 65535, 65535, 65535, 16, 2},
                    SHostileGrid{"MoreCellsThanTheSpaceKeeps", 4096, 4096, 5, 0, 2},
                    SHostileGrid{"MarkerVerticesPastTheLimit", 128, 128, 129, 128 * 128 * 129, 2},
                    SHostileGrid{"LatticePastTheLimit", 4096, 4096, 1, 4096 * 4096, 3}),
    [](const testing::TestParamInfo<SHostileGrid>& info) { return std::string(info.param.name); });

}  // namespace nav_nodes_test
