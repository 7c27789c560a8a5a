// The navigation-mesh built-in: generation from mesh nodes (welding, clean-up,
// neighbours, sections), portal links, the "navmesh_data" element in both
// directions with hostile input, the export block, the limits of its 16-bit
// and one-byte fields, and regeneration from the mesh file.
#include "LevelManager/BuiltinObjects/NavMeshObject.h"

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "IO/MemoryStream.h"
#include "editorSceneFixture.h"
#include "levelObjectFixture.h"
#include "meshNode.h"
#include "testSupport.h"

using lanthorn::test::MeshNode;
using orvane::core::matrix4;
using orvane::core::quaternion;
using orvane::core::triangle3df;
using orvane::core::vector3df;
using orvane::scene::CEmptySceneNode;
using orvane::scene::CEmptySceneNodePtr;
using orvane::scene::ISceneNode;
using orvane::scene::ISceneNodePtr;

namespace {

// The square (0, 0)-(1, 1) as the cells (0,0)(1,0)(1,1) and (0,0)(1,1)(0,1).
const std::vector<triangle3df> kSquare = {
    triangle3df(vector3df(0, 0, 0), vector3df(1, 0, 0), vector3df(1, 1, 0)),
    triangle3df(vector3df(0, 0, 0), vector3df(1, 1, 0), vector3df(0, 1, 0))};

// A scene root with one mesh node per list of triangles.
ISceneNodePtr Scene(const std::vector<std::vector<triangle3df>>& meshes) {
  // Each inner list becomes one mesh node, so a test decides which triangles lie in the same node
  // and which must be joined across nodes.
  CEmptySceneNodePtr root(new CEmptySceneNode());
  for (const std::vector<triangle3df>& triangles : meshes) {
    auto* mesh = new MeshNode("mesh");
    mesh->AddTriangles(triangles);
    root->addChild(mesh);
  }
  return root;
}

// A rotation given by the images of the local X, Y and Z axes.
quaternion Turn(const vector3df& x, const vector3df& y, const vector3df& z) {
  // The images go in as rows. They must be perpendicular unit vectors with z = x cross y, as in
  // Upright() where (0, 1, 0) cross (0, 0, 1) gives (1, 0, 0); otherwise the matrix is no pure
  // rotation and the quaternion does not stand for it.
  matrix4 m;
  m.setRow(0, x);
  m.setRow(1, y);
  m.setRow(2, z);
  return quaternion(m);
}

// Raw format adds no indentation or line breaks, so two elements can be compared as strings. The
// order of attributes and children counts in that comparison.
std::string Printed(const pugi::xml_node& node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

// Sets up a level with two areas below the root and the navigation mesh's owner inside the first.
// The tests add portals with AddPortal, build a node tree with Scene and pass it to Generate on
// mNav, then look at the result.
class NavMeshTest : public lanthorn::test::LevelObjectFixture {
 protected:
  NavMeshTest() {
    mArea = AddTemplate("Area", "ALLOW_CHILDREN", lanthorn::test::PARTS_NONE);
    mHolder = AddTemplate("NavHolder", "", lanthorn::test::PARTS_NONE);
    mPortal = AddTemplate("Portal", "", lanthorn::test::PARTS_NONE);
    // Both ends start as -1 and AddPortal overwrites them with object ids. The tests look
    // properties up by name and component together, so the component given here must match the one
    // used there.
    AddComponentProperty(mPortal, "vrel1", "object", "-1", "VrelsLink");
    AddComponentProperty(mPortal, "vrel2", "object", "-1", "VrelsLink");
    AddComponentProperty(mPortal, "Navigabil", "bool", "true", "VrelsLink");
    AddComponentProperty(mPortal, "Size", "vector2d", "1, 1", "BuiltinPlane");
    mRoot = mLevel.CreateRoot();
    mAreaObject = mLevel.CreateObject(mRoot, mArea);
    mOtherArea = mLevel.CreateObject(mRoot, mArea);
    mOwner = mLevel.CreateObject(mAreaObject, mHolder);
    // The id is given apart from the owner, and it is the number that appears in the "OBJECT(%d)"
    // log messages. An object made with an id alone, as in the reading tests, has no owner.
    mNav = std::make_unique<CNavMeshObject>(mOwner->GetId());
    mNav->SetOwner(mOwner);
  }
  // The scene loader is static and would otherwise stay set for the tests that run after this one.
  ~NavMeshTest() override { CNavMeshObject::SetSceneLoader(nullptr); }

  static void AddComponentProperty(CGameObjectTemplate* tmpl, const char* name, const char* type, const char* value,
                                   const char* component) {
    CBaseProperty* property = CreateProperty(name, type, value, "", "", "", "");
    // The component is set before the property is added, so the template does not get a property
    // that FindProperty could not match by component.
    property->SetComponentName(component);
    tmpl->AddProperty(property);
  }

  // A portal object below the root joining the two areas, placed and turned.
  CLevelObject* AddPortal(const vector3df& position, const quaternion& rotation, float size, bool navigable = true,
                          bool toThisArea = true) {
    CLevelObject* portal = mLevel.CreateObject(mRoot, mPortal);
    CGameObjectTemplate* copy = portal->GetTemplate();
    // With toThisArea false the first end gets 9999 in place of the owner's area. The second end
    // is the other area in both cases, so then neither end names the area the mesh belongs to.
    copy->FindProperty("vrel1", "VrelsLink")->AsObject()->SetValue(toThisArea ? mAreaObject->GetId() : 9999);
    copy->FindProperty("vrel2", "VrelsLink")->AsObject()->SetValue(mOtherArea->GetId());
    copy->FindProperty("Navigabil", "VrelsLink")->AsBool()->SetValue(navigable);
    copy->FindProperty("Size", "BuiltinPlane")->AsVector2d()->SetValue(orvane::core::vector2d<float>(size, size));
    portal->SetPosition(position, true, false);
    portal->SetRotation(rotation, true, false);
    return portal;
  }

  // The portal plane x = 1.1, across the square's right edge.
  static quaternion Upright() { return Turn(vector3df(0, 1, 0), vector3df(0, 0, 1), vector3df(1, 0, 0)); }

  CGameObjectTemplate* mArea = nullptr;
  CGameObjectTemplate* mHolder = nullptr;
  CGameObjectTemplate* mPortal = nullptr;
  CLevelObject* mRoot = nullptr;
  // The parent of mOwner. A portal counts for the mesh through its vrel1 naming this object; with
  // another id there it links nothing.
  CLevelObject* mAreaObject = nullptr;
  CLevelObject* mOtherArea = nullptr;
  CLevelObject* mOwner = nullptr;
  // Members of this class are destroyed before those of its bases, so the navigation mesh goes
  // while the level that holds its owner still exists.
  std::unique_ptr<CNavMeshObject> mNav;
};

TEST_F(NavMeshTest, WeldingJoinsEqualPositionsAcrossBuffersAndDropsDegenerateCells) {
  // The square's two triangles are in different nodes, so the corners (0, 0, 0) and (1, 1, 0) must
  // be welded across them. The extra triangle names (2, 2, 0) twice: its cell is dropped, but its
  // two positions stay in the vertex list, which gives six vertices for two cells.
  ISceneNodePtr scene = Scene({{kSquare[0]},
                               {kSquare[1], triangle3df(vector3df(2, 2, 0), vector3df(2, 2, 0), vector3df(3, 2, 0))}});
  ASSERT_TRUE(mNav->Generate(scene.get(), 100));
  EXPECT_EQ(mNav->GetVertices(), (std::vector<vector3df>{vector3df(0, 0, 0), vector3df(1, 0, 0), vector3df(1, 1, 0),
                                                         vector3df(0, 1, 0), vector3df(2, 2, 0), vector3df(3, 2, 0)}));
  ASSERT_EQ(mNav->GetCells().size(), 2u);
  EXPECT_EQ(mNav->GetCellCount(), 2);
  // The second argument of Generate is kept unchanged as the generation time.
  EXPECT_EQ(mNav->GetGenerateTime(), 100);
  const SNavMeshCell& a = mNav->GetCells()[0];
  const SNavMeshCell& b = mNav->GetCells()[1];
  EXPECT_EQ(std::vector<int>(a.vertices, a.vertices + 3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(std::vector<int>(b.vertices, b.vertices + 3), (std::vector<int>{0, 2, 3}));
  // The shared diagonal: edge 1 of the first cell, edge 2 of the second.
  EXPECT_EQ(std::vector<int>(a.neighbours, a.neighbours + 3), (std::vector<int>{-1, 1, -1}));
  // Edge k lies opposite corner k: edge 0 joins corners 1 and 2, edge 1 joins 2 and 0, edge 2
  // joins 0 and 1. The diagonal runs between vertices 0 and 2, which are corners 2 and 0 of the
  // first cell but corners 0 and 1 of the second, hence the different edge numbers.
  EXPECT_EQ(std::vector<int>(b.neighbours, b.neighbours + 3), (std::vector<int>{-1, -1, 0}));
  EXPECT_EQ(mNav->GetSectionCount(), 1);
}

TEST_F(NavMeshTest, MeshNodesArePlacedByTheirTransformations) {
  CEmptySceneNodePtr root(new CEmptySceneNode());
  auto* group = new CEmptySceneNode(-1, root.get());
  group->setPosition(vector3df(10, 0, 0));
  auto* mesh = new MeshNode("mesh");
  mesh->AddTriangles({kSquare[0]});
  mesh->setPosition(vector3df(0, 5, 0));
  group->addChild(mesh);
  ASSERT_TRUE(mNav->Generate(root.get(), 1));
  // The offsets of both levels add up: the third corner (1, 1, 0) plus the mesh's (0, 5, 0) plus
  // the group's (10, 0, 0) gives (11, 6, 0).
  EXPECT_EQ(mNav->GetVertices()[2], vector3df(11, 6, 0));
}

TEST_F(NavMeshTest, IslandsAreSectionsNumberedFromTheLastCell) {
  ISceneNodePtr scene = Scene({{kSquare[0], triangle3df(vector3df(5, 5, 0), vector3df(6, 5, 0), vector3df(6, 6, 0))}});
  ASSERT_TRUE(mNav->Generate(scene.get(), 1));
  ASSERT_EQ(mNav->GetCells().size(), 2u);
  // Numbering starts at the last cell, so cell 1 gets section 0. Cell 0 shares no edge with it and
  // gets the next id.
  EXPECT_EQ(mNav->GetCells()[1].sectionId, 0);
  EXPECT_EQ(mNav->GetCells()[0].sectionId, 1);
  EXPECT_EQ(mNav->GetSectionCount(), 2);
}

TEST_F(NavMeshTest, PortalAcrossABorderEdgeLinksItAtItsMidpoint) {
  // Upright() turns the portal's local Z to world X, so it stands parallel to the square's right
  // edge and 0.1 beyond it. That edge is edge 0 of cell 0, from (1, 0, 0) to (1, 1, 0), with its
  // midpoint at (1, 0.5, 0).
  CLevelObject* portal = AddPortal(vector3df(1.1f, 0.5f, 0), Upright(), 1.0f);
  ASSERT_TRUE(mNav->Generate(Scene({kSquare}).get(), 1));
  ASSERT_EQ(mNav->GetPortals().size(), 1u);
  EXPECT_EQ(mNav->GetPortals()[0].portalId, portal->GetId());
  const std::vector<SNavMeshLink> links = mNav->GetLinks();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].cellIndex, 0);
  EXPECT_EQ(links[0].edge, 0);
  EXPECT_NEAR(links[0].position.X, 1.0f, 1e-6f);
  EXPECT_NEAR(links[0].position.Y, 0.5f, 1e-6f);
  EXPECT_EQ(links[0].portalId, portal->GetId());
  // A cell with a link carries flag 1, and the export writes the same value into the cell's flags
  // byte.
  EXPECT_EQ(mNav->GetCells()[0].flags, 1);
  EXPECT_EQ(mNav->GetCells()[1].flags, 0);
}

TEST_F(NavMeshTest, PortalsThatDoNotApplyLinkNothing) {
  // Each case differs in one respect from the portal that links in the test above. The last one
  // stands at x = 3, which is 2 away from the right edge at x = 1 and so beyond about 1.414.
  struct Case {
    const char* name;
    vector3df position;
    bool navigable;
    bool toThisArea;
  } cases[] = {{"not navigable", vector3df(1.1f, 0.5f, 0), false, true},
               {"between other areas", vector3df(1.1f, 0.5f, 0), true, false},
               {"farther than the square root of 2", vector3df(3.0f, 0.5f, 0), true, true}};
  for (const Case& c : cases) {
    CLevelObject* portal = AddPortal(c.position, Upright(), 1.0f, c.navigable, c.toThisArea);
    ASSERT_TRUE(mNav->Generate(Scene({kSquare}).get(), 1));
    EXPECT_TRUE(mNav->GetLinks().empty()) << c.name;
    // The portal is removed so that the next round sees only its own.
    mLevel.DeleteObject(portal);
  }
}

TEST_F(NavMeshTest, WithoutAnEdgeAlongThePortalTheNearestIsLinkedAtItsNearerCorner) {
  // A small upright portal facing (1, 1, 0) just beyond the corner (1, 1).
  const float r = 0.70710678f;
  // The portal's plane runs along (-1, 1, 0), at 45 degrees to both border edges that meet in (1,
  // 1), so neither lies along it. Its centre is about 0.1 from that corner (0.07 times the square
  // root of 2).
  AddPortal(vector3df(1.07f, 1.07f, 0), Turn(vector3df(-r, r, 0), vector3df(0, 0, 1), vector3df(r, r, 0)), 0.2f);
  ASSERT_TRUE(mNav->Generate(Scene({kSquare}).get(), 1));
  ASSERT_EQ(mNav->GetPortals().size(), 1u);
  const std::vector<SNavMeshLink> links = mNav->GetLinks();
  ASSERT_EQ(links.size(), 1u);
  // The right edge (cell 0, edge 0) and the top edge (cell 1, edge 0) both end in the nearest
  // corner, so they are equally near. The expected choice is the top edge, and a change in how
  // ties are decided shows up here.
  EXPECT_EQ(links[0].cellIndex, 1);
  EXPECT_EQ(links[0].edge, 0);
  // The link sits on the corner itself, not on the top edge's midpoint (0.5, 1, 0) as it would for
  // an edge along the portal.
  EXPECT_EQ(links[0].position, vector3df(1, 1, 0));
  EXPECT_EQ(mNav->GetCells()[1].flags, 1);
}

// The navigation mesh made over the render device's scene on a recording
// driver, so that its node builds its buffers.
class NavMeshDisplayTest : public NavMeshTest {
 protected:
  // The base constructor made its mNav before mScene existed. This body runs after mScene has been
  // constructed, so the navigation mesh is made again with the scene in place.
  NavMeshDisplayTest() {
    mNav = std::make_unique<CNavMeshObject>(mOwner->GetId());
    mNav->SetOwner(mOwner);
  }
  // The part goes before the scene it is in.
  ~NavMeshDisplayTest() override { mNav.reset(); }
  // This member is destroyed before the members of NavMeshTest. Without the reset in the
  // destructor, mNav would still be alive when the scene goes.
  lanthorn::test::CEditorScene mScene;
};

TEST_F(NavMeshDisplayTest, DisplayShowsTheCellsAndGreenLinkArrows) {
  auto node = boost::static_pointer_cast<CNavMeshSceneNode>(mNav->GetSceneNode());
  ASSERT_TRUE(node);
  EXPECT_EQ(node->getID(), 22334455) << "whatever id the owner passed";
  EXPECT_EQ(node->GetLineColor(), orvane::video::SColor(255, 0, 0, 255));
  AddPortal(vector3df(1.1f, 0.5f, 0), Upright(), 1.0f);
  // The node was fetched before this call, so the checks below also show that Generate refreshes
  // the existing node rather than putting a new one in its place.
  ASSERT_TRUE(mNav->Generate(Scene({kSquare}).get(), 1));
  // The two cells, then the arrow's own three vertices.
  EXPECT_EQ(node->GetIndices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
  const std::vector<SColoredVertex> lines = node->GetLineVertices();
  // Four welded corners shared by both cells, plus three vertices for the single link. Colour is
  // stored per vertex, so the arrow needs vertices of its own to be green beside the blue cells.
  ASSERT_EQ(lines.size(), 7u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[i].Color, orvane::video::SColor(255, 0, 0, 255)) << i;
  for (size_t i = 4; i < 7; ++i) EXPECT_EQ(lines[i].Color, orvane::video::SColor(255, 0, 255, 0)) << i;
  // Adding the green arrow must not leave green behind as the node's line colour.
  EXPECT_EQ(node->GetLineColor(), orvane::video::SColor(255, 0, 0, 255));
  // The arrow points into the cell from the edge's midpoint, raised a little.
  EXPECT_NEAR(lines[4].Position.X, 1.0f, 1e-6f);
  EXPECT_NEAR(lines[4].Position.Z, 0.01f, 1e-6f);
  // The other two points of the arrow both lie 0.6 inside the edge: 1.0 - 0.6 = 0.4.
  EXPECT_NEAR(lines[5].Position.X, 0.4f, 1e-5f);
  EXPECT_NEAR(lines[6].Position.X, 0.4f, 1e-5f);

  std::vector<triangle3df> triangles;
  mNav->GetTriangles(triangles);
  EXPECT_EQ(triangles, kSquare);
  mNav->Clear();
  // The vector still holds the two triangles from the first call, so GetTriangles has to replace
  // its content and not append to it.
  mNav->GetTriangles(triangles);
  EXPECT_TRUE(triangles.empty());
}

TEST_F(NavMeshTest, ExportBlockFollowsTheFormat) {
  AddPortal(vector3df(1.1f, 0.5f, 0), Upright(), 1.0f);
  ASSERT_TRUE(mNav->Generate(Scene({kSquare}).get(), 1));
  // The owner moves after generation, so the export itself has to add the owner's position.
  // Vertices, link position and tree box are all expected 10 further along X than in the generated
  // data.
  mOwner->SetPosition(vector3df(10, 0, 0), true, false);
  const int32_t portalId = mNav->GetLinks().at(0).portalId;

  CMemoryStream expected(1024);
  expected.WriteUShort(4);
  for (const vector3df& v : {vector3df(10, 0, 0), vector3df(11, 0, 0), vector3df(11, 1, 0), vector3df(10, 1, 0)})
    expected.WriteVector3(v);
  expected.WriteUChar(1);  // sections
  expected.WriteUShort(2);
  // Three corners, then the neighbours over edges 0 to 2. A border, -1 in memory, is written as
  // 0xFFFF in the unsigned 16-bit field.
  const unsigned short cells[2][6] = {{0, 1, 2, 0xFFFF, 1, 0xFFFF}, {0, 2, 3, 0xFFFF, 0xFFFF, 0}};
  const unsigned char flags[2] = {1, 0};
  for (int c = 0; c < 2; ++c) {
    for (unsigned short value : cells[c]) expected.WriteUShort(value);
    // The section id comes before the flags; it is 0 for both cells because they form one section.
    expected.WriteUChar(0);
    expected.WriteUChar(flags[c]);
  }
  // The link count, followed by the one link: cell 0 and edge 0, then its position and the
  // portal's id.
  expected.WriteUShort(1);
  expected.WriteUShort(0);
  expected.WriteUChar(0);
  expected.WriteVector3(vector3df(11, 0.5f, 0));
  expected.WriteInt(portalId);
  expected.WriteVector3(vector3df(10, 0, 0));  // the tree box, moved only
  expected.WriteVector3(vector3df(11, 1, 0));
  expected.WriteUShort(2);
  expected.WriteUShort(0xFFFF);
  expected.WriteUShort(0);

  CMemoryStream stream(1024);
  ASSERT_TRUE(mNav->ExportNavMesh(stream));
  // The sizes must be equal before memcmp reads that many bytes from both buffers; a shorter
  // stream would be read past its end.
  ASSERT_EQ(stream.GetSize(), expected.GetSize());
  EXPECT_EQ(std::memcmp(stream.GetBuffer(), expected.GetBuffer(), static_cast<size_t>(expected.GetSize())), 0);
}

TEST_F(NavMeshTest, ElementWritesSixDigitsAndBordersAsMinusOne) {
  // 1.2345678 has more digits than the element keeps and comes out as 1.23457, in the vertex list
  // as well as in the tree box.
  ASSERT_TRUE(mNav->Generate(
      Scene({{triangle3df(vector3df(1.2345678f, 0, 0), vector3df(2, 0, 0), vector3df(2, 1, 0))}}).get(), 100));
  pugi::xml_document document;
  pugi::xml_node object = document.append_child("object");
  mNav->WriteNavMeshData(object);
  pugi::xml_document expected;
  // A single cell makes a tree without nodes, whose root index is written as 65535. Borders are -1
  // here, while the binary export uses 0xFFFF for them.
  ASSERT_TRUE(expected.load_string(
      "<navmesh_data generate_time=\"100\" version=\"1.1\"><vert_pos count=\"3\">1.23457 0 0 2 0 0 2 1 0</vert_pos>"
      "<cells count=\"1\" sections=\"1\"><cell vxInd=\"0 1 2\" neigh=\"-1 -1 -1\" sectId=\"0\" flags=\"0\"/></cells>"
      "<portalsLinks count=\"0\"/><spaceDivTree nodesCount=\"0\" rootNodeIdx=\"65535\" bbox=\"1.23457 0 0 2 1 0\"/>"
      "</navmesh_data>"));
  // Both sides go through the same printer, so only content and order matter and not how the
  // expected text was laid out.
  EXPECT_EQ(Printed(object.first_child()), Printed(expected.first_child()));
}

TEST_F(NavMeshTest, ElementReadsBackWhatWasWritten) {
  AddPortal(vector3df(1.1f, 0.5f, 0), Upright(), 1.0f);
  // Enough cells for tree nodes: a strip of squares.
  std::vector<triangle3df> strip;
  // Square i reaches from y = i to i + 1 and shares its top edge with the next one, which makes
  // twelve connected cells. The portal at y = 0.5 stands beside the first square.
  for (int i = 0; i < 6; ++i)
    for (const triangle3df& t : kSquare)
      strip.emplace_back(t.pointA + vector3df(0, float(i), 0), t.pointB + vector3df(0, float(i), 0),
                         t.pointC + vector3df(0, float(i), 0));
  ASSERT_TRUE(mNav->Generate(Scene({strip}).get(), 42));
  ASSERT_FALSE(mNav->GetTree().GetNodes().empty());
  pugi::xml_document document;
  pugi::xml_node object = document.append_child("object");
  mNav->WriteNavMeshData(object);

  // Reading needs only an id; this object has no owner.
  CNavMeshObject copy(5);
  ASSERT_TRUE(copy.ReadNavMeshData(object.child("navmesh_data")));
  EXPECT_TRUE(copy.IsValid());
  EXPECT_EQ(copy.GetGenerateTime(), 42);
  // The coordinates are small whole numbers, and the link lies at (1, 0.5, 0), so writing six
  // digits loses nothing and exact equality can be asked for.
  EXPECT_EQ(copy.GetVertices(), mNav->GetVertices());
  ASSERT_EQ(copy.GetCells().size(), mNav->GetCells().size());
  for (size_t i = 0; i < copy.GetCells().size(); ++i)
    EXPECT_EQ(std::memcmp(&copy.GetCells()[i], &mNav->GetCells()[i], sizeof(SNavMeshCell)), 0) << i;
  ASSERT_EQ(copy.GetLinks().size(), mNav->GetLinks().size());
  EXPECT_EQ(copy.GetLinks()[0].position, mNav->GetLinks()[0].position);
  EXPECT_EQ(copy.GetTree().GetNodes().size(), mNav->GetTree().GetNodes().size());
  EXPECT_EQ(copy.GetTree().GetRootIndex(), mNav->GetTree().GetRootIndex());
}

// Two cells sharing an edge, stored without their neighbours.
std::string StoredPair(const char* version, bool withTree) {
  // Corners 0 and 2 belong to both cells, yet the neighbours are stored as -1. A neighbour that is
  // worked out again can therefore be told from one that was only read.
  return std::string("<navmesh_data generate_time=\"7\" version=\"") + version +
         "\"><vert_pos count=\"4\">0 0 0 1 0 0 1 1 0 0 1 0</vert_pos><cells count=\"2\" sections=\"1\">"
         "<cell vxInd=\"0 1 2\" neigh=\"-1 -1 -1\" sectId=\"0\" flags=\"0\"/>"
         "<cell vxInd=\"0 2 3\" neigh=\"-1 -1 -1\" sectId=\"0\" flags=\"0\"/></cells><portalsLinks count=\"0\"/>" +
         (withTree ? "<spaceDivTree nodesCount=\"0\" rootNodeIdx=\"65535\" bbox=\"0 0 0 1 1 0\"/>" : "") +
         "</navmesh_data>";
}

TEST_F(NavMeshTest, OnlyValidStoredDataIsRebuiltByInit) {
  for (const char* version : {"1.0", "1.1"}) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(StoredPair(version, false).c_str()));
    CNavMeshObject stored(mOwner->GetId());
    stored.SetOwner(mOwner);
    ASSERT_TRUE(stored.ReadNavMeshData(document.first_child())) << version;
    // Both versions are read successfully, but data of version 1.0 does not count as valid.
    EXPECT_EQ(stored.IsValid(), std::string(version) == "1.1");
    stored.Init();
    // Edge 1 of cell 0 is the shared diagonal, so the recomputed neighbour is cell 1. Init leaves
    // the neighbours of the 1.0 data as they were read.
    const int expected = stored.IsValid() ? 1 : -1;  // the recomputed neighbour, or the stored border
    EXPECT_EQ(stored.GetCells()[0].neighbours[1], expected) << version;
  }
}

// The name also becomes part of the test's name, so it must be unique and consist of letters,
// digits and underscores, as GoogleTest requires.
struct HostileCase {
  const char* name;
  const char* xml;
  bool cleared;  // else the vertices and cells read stay
};

// GoogleTest uses this to print a failing case by its name instead of as raw bytes. It is found
// because it stands in the same namespace as the type.
std::ostream& operator<<(std::ostream& out, const HostileCase& c) { return out << c.name; }

class NavMeshHostileElement : public NavMeshTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(NavMeshHostileElement, IsRefusedWithTheFormatError) {
  const HostileCase& c = GetParam();
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(c.xml));
  CNavMeshObject nav(5);
  EXPECT_FALSE(nav.ReadNavMeshData(document.first_child()));
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "OBJECT(5): LOAD : 'navmesh_data' format error!!!"));
  // When the error lies in the links or the tree, the cells stay although reading failed. Callers
  // must go by the return value or IsValid, not by whether there are cells.
  EXPECT_FALSE(nav.IsValid());
  EXPECT_EQ(nav.GetCells().empty(), c.cleared);
  if (c.cleared) {
    EXPECT_TRUE(nav.GetVertices().empty());
  }
}

// The arguments must be string literals, since neighbouring literals are joined into one. The
// counts are fixed at three vertices and one cell, so a case breaks them by what it passes; the
// version is 1.1, so it is not what makes the data invalid.
#define NAVMESH(vertices, cells, rest)                                                                      \
  "<navmesh_data version=\"1.1\"><vert_pos count=\"3\">" vertices "</vert_pos><cells count=\"1\">" cells \
  "</cells>" rest "</navmesh_data>"
// A well-formed cell for the cases whose error is elsewhere. It has no sectId or flags, and it is
// still accepted: the cases with a bad link or tree keep it.
#define CELL "<cell vxInd=\"0 1 2\" neigh=\"-1 -1 -1\"/>"

// The cases follow the order of the element's children: vertices, cells, links, tree. Errors in
// the first two clear everything, and from ThirdChildNotLinks on the vertices and cells stay.
// Indices go just past their range where possible: corner 3 of three vertices (0 to 2), neighbour
// 1 or link cell 1 with one cell, edge 3 of 0 to 2. The count 65536 is one more than 16 bits hold,
// and eight numbers stand where three vertices need nine.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavMeshHostileElement,
    testing::Values(
        HostileCase{"FirstChildNotVertices", "<navmesh_data><cells count=\"0\"/></navmesh_data>", true},
        HostileCase{"SecondChildNotCells", "<navmesh_data><vert_pos count=\"0\"/><other/></navmesh_data>", true},
        HostileCase{"FewerCellsThanCounted",
                    "<navmesh_data><vert_pos count=\"3\">0 0 0 1 0 0 1 1 0</vert_pos><cells count=\"3\">" CELL CELL
                    "</cells><portalsLinks/></navmesh_data>",
                    true},
        HostileCase{"MoreCellsThanCounted", NAVMESH("0 0 0 1 0 0 1 1 0", CELL CELL, "<portalsLinks/>"), true},
        HostileCase{"FewerNumbersThanVertices", NAVMESH("0 0 0 1 0 0 1 1", CELL, "<portalsLinks/>"), true},
        HostileCase{"VertexCountPast16Bits",
                    "<navmesh_data><vert_pos count=\"65536\">0 0 0</vert_pos><cells count=\"0\"/><portalsLinks/>"
                    "</navmesh_data>",
                    true},
        HostileCase{"CornerPastTheVertices",
                    NAVMESH("0 0 0 1 0 0 1 1 0", "<cell vxInd=\"0 1 3\" neigh=\"-1 -1 -1\"/>", "<portalsLinks/>"),
                    true},
        HostileCase{"NeighbourPastTheCells",
                    NAVMESH("0 0 0 1 0 0 1 1 0", "<cell vxInd=\"0 1 2\" neigh=\"1 -1 -1\"/>", "<portalsLinks/>"), true},
        HostileCase{"ShortCornerList",
                    NAVMESH("0 0 0 1 0 0 1 1 0", "<cell vxInd=\"0 1\" neigh=\"-1 -1 -1\"/>", "<portalsLinks/>"), true},
        HostileCase{"ThirdChildNotLinks", NAVMESH("0 0 0 1 0 0 1 1 0", CELL, "<links/>"), false},
        HostileCase{"LinkPastTheCells",
                    NAVMESH("0 0 0 1 0 0 1 1 0", CELL,
                            "<portalsLinks><link cellId=\"1\" edge=\"0\" pos=\"0 0 0\" portalId=\"3\"/></portalsLinks>"),
                    false},
        HostileCase{"LinkEdgePastTwo",
                    NAVMESH("0 0 0 1 0 0 1 1 0", CELL,
                            "<portalsLinks><link cellId=\"0\" edge=\"3\" pos=\"0 0 0\" portalId=\"3\"/></portalsLinks>"),
                    false},
        HostileCase{"TreeNodeCountUnlikeItsNodes",
                    NAVMESH("0 0 0 1 0 0 1 1 0", CELL,
                            "<portalsLinks/><spaceDivTree nodesCount=\"2\" rootNodeIdx=\"0\" bbox=\"0 0 0 1 1 0\">"
                            "<node vectDivPos=\"0\" axis=\"0\" leftChild=\"65535\" rightChild=\"65535\"/>"
                            "</spaceDivTree>"),
                    false},
        HostileCase{"TreeChildPastTheNodes",
                    NAVMESH("0 0 0 1 0 0 1 1 0", CELL,
                            "<portalsLinks/><spaceDivTree nodesCount=\"1\" rootNodeIdx=\"0\" bbox=\"0 0 0 1 1 0\">"
                            "<node vectDivPos=\"0\" axis=\"0\" leftChild=\"4\" rightChild=\"65535\"/>"
                            "</spaceDivTree>"),
                    false},
        HostileCase{"TreeRootPastTheNodes",
                    NAVMESH("0 0 0 1 0 0 1 1 0", CELL,
                            "<portalsLinks/><spaceDivTree nodesCount=\"0\" rootNodeIdx=\"3\" bbox=\"0 0 0 1 1 0\"/>"),
                    false}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

#undef CELL
#undef NAVMESH

TEST_F(NavMeshTest, ElementWithoutTreeLoads) {
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(StoredPair("1.1", false).c_str()));
  CNavMeshObject nav(5);
  // The tree element may be left out, but one that is present is checked, as the tree cases above
  // show.
  EXPECT_TRUE(nav.ReadNavMeshData(document.first_child()));
  EXPECT_EQ(nav.GetCells().size(), 2u);
  EXPECT_EQ(nav.GetGenerateTime(), 7);
}

TEST_F(NavMeshTest, MeshesBeyondTheirFieldsAreRefused) {
  // 256 separate triangles: a 256th section would need the id that marks
  // "not assigned".
  std::vector<triangle3df> islands;
  // Triangle i covers x from 3i to 3i + 1, which leaves a gap of 2 before the next one, so no
  // corners are welded and each triangle is a section of its own.
  for (int i = 0; i < 256; ++i)
    islands.emplace_back(vector3df(3.0f * i, 0, 0), vector3df(3.0f * i + 1, 0, 0), vector3df(3.0f * i, 1, 0));
  EXPECT_FALSE(mNav->Generate(Scene({islands}).get(), 1));
  EXPECT_TRUE(mNav->GetCells().empty());
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR,
                     wxString::Format("OBJECT(%d): the navigation mesh has more than 255 separate parts. The mesh is "
                                      "cleared.",
                                      mOwner->GetId())));
  // The 255 sections left use the ids 0 to 254, the most that fit. This also shows that a refused
  // mesh does not keep the next Generate from succeeding.
  islands.pop_back();
  EXPECT_TRUE(mNav->Generate(Scene({islands}).get(), 1));
  EXPECT_EQ(mNav->GetSectionCount(), 255);

  // More vertices than 16-bit corners can name.
  std::vector<std::vector<triangle3df>> buffers(4);
  // Each buffer holds 21845 * 3 = 65535 vertices, so only the four together, with 262140
  // positions, exceed 16 bits. The three corners of a triangle lie on one line but differ in Z, so
  // welding joins none of them.
  for (int b = 0; b < 4; ++b)
    for (int i = 0; i < 21845; ++i)
      buffers[b].emplace_back(vector3df(float(i), float(b), 0), vector3df(float(i), float(b), 1),
                              vector3df(float(i), float(b), 2));
  EXPECT_FALSE(mNav->Generate(Scene(buffers).get(), 1));
  EXPECT_TRUE(mNav->GetCells().empty());
  EXPECT_TRUE(mNav->GetVertices().empty());
}

// ---------------------------------------------------------------------------
// Regeneration from the mesh file

std::vector<triangle3df> sLoadedMesh;
// Counts the calls of LoadTestScene, which is how the test tells whether a mesh was loaded. Like
// sLoadedMesh it outlives a test, so it is set before use.
int sLoads = 0;

// The path is ignored and the scene is built from sLoadedMesh, so a test changes the "file" by
// assigning that variable. Setting available tells the caller that loading is possible.
ISceneNodePtr LoadTestScene(const wxString&, bool& available) {
  available = true;
  ++sLoads;
  return Scene({sLoadedMesh});
}

TEST_F(NavMeshTest, MeshFileGeneratesOnInitAndAgainWhenChanged) {
  lanthorn::test::ScopedTempDir dir("lanthorn-navmesh-file");
  const std::filesystem::path file = dir.path() / "area.bdae";
  // The file has to exist for its time to be compared with the data's, but its content does not
  // matter because LoadTestScene does not read it.
  lanthorn::test::WriteAll(file, "mesh");
  AddComponentProperty(mOwner->GetTemplate(), "meshFile", "string", "", "BuiltinNavMesh");
  CBaseProperty* meshFile = mOwner->GetTemplate()->FindProperty("meshFile", "BuiltinNavMesh");
  meshFile->SetValueString(wxString::FromUTF8(file.string()));

  // Without a way to load mesh files nothing is generated, and it is said.
  mNav->Init();
  EXPECT_TRUE(mNav->GetCells().empty());

  CNavMeshObject::SetSceneLoader(LoadTestScene);
  sLoadedMesh = kSquare;
  sLoads = 0;
  mNav->OnPropertyChanged(meshFile);  // before the first generation: nothing
  EXPECT_EQ(sLoads, 0);
  mNav->Init();
  EXPECT_EQ(sLoads, 1);
  EXPECT_EQ(mNav->GetCells().size(), 2u);
  const int32_t modified = mNav->GetGenerateTime();
  EXPECT_GT(modified, 0);

  // Only the loader's result changes; the file on disk is untouched. The second load below
  // therefore shows that OnPropertyChanged generates again without regard to the file's age,
  // unlike Init.
  sLoadedMesh = {kSquare[0]};
  mNav->OnPropertyChanged(meshFile);
  EXPECT_EQ(sLoads, 2);
  EXPECT_EQ(mNav->GetCells().size(), 1u);
  // The data is as new as the file: Init loads nothing.
  mNav->Init();
  EXPECT_EQ(sLoads, 2);
}

}  // namespace
