// The navigation-space built-in: the column scan, the largest free region,
// portal cells and geometry over portals, generation from an area's level
// objects, the "navspace_data" element in both directions with hostile input,
// the export block and the limits of the grid.
#include "LevelManager/BuiltinObjects/NavSpaceObject.h"

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "IO/MemoryStream.h"
#include "levelObjectFixture.h"
#include "meshNode.h"

using lanthorn::test::MeshNode;
using orvane::core::matrix4;
using orvane::core::quaternion;
using orvane::core::triangle3df;
using orvane::core::vector3df;

namespace {

// Two triangles a, b, c and a, c, d: counter-clockwise seen from the side the
// quad faces.
std::vector<triangle3df> Quad(const vector3df& a, const vector3df& b, const vector3df& c, const vector3df& d) {
  // Both triangles start at a and share the diagonal a-c, so they wind the same way and face the
  // same side.
  return {triangle3df(a, b, c), triangle3df(a, c, d)};
}
// A horizontal quad over [x0, x1] x [y0, y1] at height z, facing up or down.
std::vector<triangle3df> Level(float x0, float x1, float y0, float y1, float z, bool up) {
  const vector3df a(x0, y0, z), b(x1, y0, z), c(x1, y1, z), d(x0, y1, z);
  // Going round the corners backwards flips the winding. The direction matters to the column scan,
  // which tells a floor from a ceiling by the side it faces.
  return up ? Quad(a, b, c, d) : Quad(a, d, c, b);
}
// An upright quad in the plane x = const over [y0, y1] x [z0, z1].
std::vector<triangle3df> Wall(float x, float y0, float y1, float z0, float z1) {
  return Quad(vector3df(x, y0, z0), vector3df(x, y1, z0), vector3df(x, y1, z1), vector3df(x, y0, z1));
}
// A portal of 0.8 x 0.8 in the plane x, kept clear of the cell borders: with cell size 1 and the
// origin at 0 it touches only row y = 0 in layer z = 1.
SNavSpacePortal PortalAt(float x, int32_t farId) {
  SNavSpacePortal portal;
  portal.farAreaId = farId;
  const std::vector<triangle3df> wall = Wall(x, 0.1f, 0.9f, 1.1f, 1.9f);
  portal.corners[0] = wall[0].pointA;
  portal.corners[1] = wall[0].pointB;
  portal.corners[2] = wall[0].pointC;
  // The first triangle holds a, b and c; the fourth corner d is found only as the last point of
  // the second one.
  portal.corners[3] = wall[1].pointC;
  return portal;
}

std::string PrintedSpace(const pugi::xml_node& node) {
  std::ostringstream out;
  // Raw format writes no indentation or line breaks, so two elements compare equal when their
  // content does, however they were laid out.
  node.print(out, "", pugi::format_raw);
  return out.str();
}

class NavSpaceTest : public lanthorn::test::LevelObjectFixture {
 protected:
  // The id 7 shows up again in the warning text and in the scene node's id. The object has no
  // owner; tests feed it geometry directly.
  NavSpaceTest() : mSpace(std::make_unique<CNavSpaceObject>(7)) { mSpace->SetCellSize(1.0f); }

  void AddGeometry(const std::vector<triangle3df>& triangles) { mSpace->AddCollisionTriangles(triangles, matrix4()); }
  // The bounds come first, because the grid is laid over them.
  void Build() {
    mSpace->ComputeBounds();
    mSpace->BuildGrid();
  }
  // The cells of the column (x, y), bottom up.
  std::vector<int> Column(uint16_t x, uint16_t y = 0) const {
    std::vector<int> cells;
    for (uint16_t z = 0; z < mSpace->GetSizeZ(); ++z) cells.push_back(mSpace->GetCell(x, y, z));
    return cells;
  }
  // The cells of the row (y, z), left to right.
  std::vector<int> Row(uint16_t y, uint16_t z) const {
    std::vector<int> cells;
    for (uint16_t x = 0; x < mSpace->GetSizeX(); ++x) cells.push_back(mSpace->GetCell(x, y, z));
    return cells;
  }
  // The parse is checked separately, so a false result means the reader refused the element and
  // not that the XML in the test was broken.
  bool Read(const char* xml) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(xml));
    return mSpace->ReadNavSpaceData(document.first_child());
  }

  std::unique_ptr<CNavSpaceObject> mSpace;
};

TEST_F(NavSpaceTest, ColumnScanClosesBelowTheFloorAndAboveTheCeiling) {
  AddGeometry(Level(0, 1, 0, 1, 2.5f, true));
  AddGeometry(Level(0, 1, 0, 1, 4.5f, false));
  AddGeometry(Wall(3.5f, 0.2f, 0.8f, 0, 6));  // a column of blocked cells that widens the grid
  Build();
  ASSERT_EQ(mSpace->GetSizeX(), 4);
  ASSERT_EQ(mSpace->GetSizeY(), 1);
  ASSERT_EQ(mSpace->GetSizeZ(), 6);
  // From the bottom: 0 and 1 lie below the floor and are closed (2), the floor at 2.5 blocks cell
  // 2 (1), cell 3 is free (0), the ceiling at 4.5 blocks cell 4, and cell 5 above it is closed.
  // The height of 6 comes from the wall, not from the floor or ceiling.
  EXPECT_EQ(Column(0), (std::vector<int>{2, 2, 1, 0, 1, 2}));
  // Columns without blocked cells are closed throughout.
  EXPECT_EQ(Column(1), (std::vector<int>(6, 2)));
  EXPECT_EQ(Column(2), (std::vector<int>(6, 2)));
  EXPECT_EQ(Column(3), (std::vector<int>(6, 1)));
}

TEST_F(NavSpaceTest, OnlyTheLargestFreeRegionStaysOpen) {
  struct Case {
    float wall;
    std::vector<int> row;
  } cases[] = {
      {1.5f, {1, 1, 0, 0, 0}},  // the larger pocket stays open
      {2.5f, {1, 1, 1, 0, 0}},  // of equal pockets, the one met first from the highest cell
  };
  for (const Case& c : cases) {
    // A new object for each case, since triangles are added to those already there and the first
    // wall would otherwise remain.
    mSpace = std::make_unique<CNavSpaceObject>(7);
    mSpace->SetCellSize(1.0f);
    AddGeometry(Level(0, 5, 0, 1, 0.5f, true));
    AddGeometry(Wall(c.wall, 0.2f, 0.8f, 1.2f, 1.8f));
    Build();
    ASSERT_EQ(mSpace->GetSizeZ(), 2);
    EXPECT_EQ(Row(0, 0), (std::vector<int>(5, 1))) << c.wall;
    // In the layer above the floor, the wall at 1.5 blocks cell 1 and leaves pockets of one cell
    // (0) and three cells (2 to 4). The wall at 2.5 leaves two and two, and the search from the
    // highest cell meets 3 and 4 first. The losing pocket turns into blocked cells.
    EXPECT_EQ(Row(0, 1), c.row) << c.wall;
  }
}

TEST_F(NavSpaceTest, PortalsMarkFreeCellsAndGeometryWins) {
  AddGeometry(Level(0, 4, 0, 1, 0.5f, true));
  AddGeometry(Wall(1.5f, 0.2f, 0.8f, 1.2f, 1.8f));
  mSpace->AddPortal(PortalAt(2.5f, 77));
  mSpace->AddPortal(PortalAt(1.5f, 88));  // over the wall
  mSpace->AddPortal(PortalAt(2.5f, 99));  // reaches the cell first: portals go from the last
  Build();
  // Portal 99 is handled first and takes cell 2. Portal 88 then finds cell 1 blocked by the wall
  // and is dropped, and 77 finds cell 2 already taken. Cell 0 is cut off by the wall and gets
  // blocked, cell 3 stays open.
  EXPECT_EQ(Row(0, 1), (std::vector<int>{1, 1, 3, 0}));
  const std::vector<std::pair<SNavCellKey, int32_t>> portals = mSpace->GetPortalCells();
  ASSERT_EQ(portals.size(), 1u);
  EXPECT_EQ(portals[0].first.x, 2);
  EXPECT_EQ(portals[0].first.y, 0);
  EXPECT_EQ(portals[0].first.z, 1);
  EXPECT_EQ(portals[0].second, 99);

  // Builds the block by hand: origin, three sizes, cell size, the cells at two bits each, the
  // number of portals, then each portal's cell and far area. The order and the width of each write
  // are part of the format.
  CMemoryStream expected(64);
  expected.WriteVector3(vector3df(0, 0, 0));
  expected.WriteInt(4);
  expected.WriteInt(1);
  expected.WriteInt(2);
  expected.WriteFloat(1.0f);
  // Four cells fill a byte, the first in the lowest bits and x running fastest. The floor layer 1,
  // 1, 1, 1 gives 85, and the layer above, 1, 1, 3, 0, gives 1 + 4 + 48 = 53.
  expected.WriteUChar(1 | 1 << 2 | 1 << 4 | 1 << 6);  // the floor
  expected.WriteUChar(1 | 1 << 2 | 3 << 4 | 0 << 6);
  expected.WriteUShort(1);
  expected.WriteUShort(2);
  expected.WriteUShort(0);
  expected.WriteUShort(1);
  expected.WriteUInt(99);
  CMemoryStream stream(64);
  ASSERT_TRUE(mSpace->ExportNavSpace(stream));
  // Must be an ASSERT: with unequal sizes the memcmp below could read past the shorter buffer.
  ASSERT_EQ(stream.GetSize(), expected.GetSize());
  EXPECT_EQ(std::memcmp(stream.GetBuffer(), expected.GetBuffer(), static_cast<size_t>(expected.GetSize())), 0);
}

TEST_F(NavSpaceTest, FiveCellsExportAsTwoBytes) {
  ASSERT_TRUE(Read("<navspace_data><pos_offs>0.5 -1 2</pos_offs><grid_size>5 1 1</grid_size><grid_div>0.25</grid_div>"
                   "<grid_data><r>32103</r></grid_data><space_portals_map count=\"0\"/></navspace_data>"));
  CMemoryStream expected(64);
  expected.WriteVector3(vector3df(0.5f, -1, 2));
  expected.WriteInt(5);
  expected.WriteInt(1);
  expected.WriteInt(1);
  expected.WriteFloat(0.25f);
  // Cells 3, 2, 1, 0 give 3 + 8 + 16 + 0 = 27. The fifth cell starts a second byte whose upper six
  // bits stay zero, so the byte count is rounded up.
  expected.WriteUChar(3 | 2 << 2 | 1 << 4 | 0 << 6);
  expected.WriteUChar(3);  // only cell 4, in the two low bits
  expected.WriteUShort(0);
  CMemoryStream stream(64);
  ASSERT_TRUE(mSpace->ExportNavSpace(stream));
  ASSERT_EQ(stream.GetSize(), expected.GetSize());
  EXPECT_EQ(std::memcmp(stream.GetBuffer(), expected.GetBuffer(), static_cast<size_t>(expected.GetSize())), 0);
}

// Three cells along x and two rows along y. Each portal entry is x, y, z and the far area's id.
// The text is also the expected output, so even the space after the last entry counts.
const char kThreeByTwo[] =
    "<navspace_data><pos_offs>1 2 3</pos_offs><grid_size>3 2 1</grid_size><grid_div>0.5</grid_div>"
    "<grid_data><r>012</r><r>301</r></grid_data>"
    "<space_portals_map count=\"2\">2 1 0 7 0 0 0 5 </space_portals_map></navspace_data>";

TEST_F(NavSpaceTest, ElementWritesOneRowPerLineAndReadsBack) {
  ASSERT_TRUE(Read(kThreeByTwo));
  // Row y = 0 comes first, so cell (x, y) is at x + 3y: the second row's 3 lands at index 3.
  EXPECT_EQ(mSpace->GetCells(), (std::vector<uint8_t>{0, 1, 2, 3, 0, 1}));
  EXPECT_EQ(mSpace->GetCellSize(), 0.5f);
  EXPECT_EQ(mSpace->GetOrigin(), vector3df(1, 2, 3));
  ASSERT_EQ(mSpace->GetPortalCells().size(), 2u);
  // GetPortalCells returns the entry for cell (0, 0, 0) first although the text names it second.
  // The written element must still list (2, 1, 0) first, as the comparison below shows.
  EXPECT_EQ(mSpace->GetPortalCells()[0].second, 5);

  pugi::xml_document document;
  pugi::xml_node object = document.append_child("object");
  mSpace->WriteNavSpaceData(object);
  pugi::xml_document expected;
  ASSERT_TRUE(expected.load_string(kThreeByTwo));
  EXPECT_EQ(PrintedSpace(object.first_child()), PrintedSpace(expected.first_child()));

  auto node = boost::static_pointer_cast<CNavSpaceSceneNode>(mSpace->GetSceneNode());
  // The scene node does not share the object's id: object 7 gets node 107.
  EXPECT_EQ(node->getID(), 107);
  EXPECT_EQ(node->GetLineColor(), orvane::video::SColor(255, 63, 0, 0));
  EXPECT_EQ(node->getType(), orvane::scene::MakeNodeType('n', 'n', 's', 'p'));
}

TEST_F(NavSpaceTest, MisplacedElementStopsTheReadingWithTheFormatError) {
  // The children have a fixed order, and here grid_div stands where grid_size is due. What was
  // read before that point is kept, so the origin is already (4, 5, 6), while no cells exist yet.
  EXPECT_FALSE(Read("<navspace_data><pos_offs>4 5 6</pos_offs><grid_div>1</grid_div><grid_size>1 1 1</grid_size>"
                    "</navspace_data>"));
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "LOAD : 'navspace_data' format error!!!"));
  EXPECT_EQ(mSpace->GetOrigin(), vector3df(4, 5, 6));
  EXPECT_TRUE(mSpace->GetCells().empty());
}

// Pieces of XML put into an otherwise valid element: sizes is the text of grid_size, rows the
// content of grid_data, and portals the whole map element, or nothing.
struct HostileSpace {
  const char* name;
  const char* sizes;
  const char* rows;
  const char* portals;
};

// Lets GoogleTest print a failing case by its name. It has to be in the namespace of the type to
// be found.
std::ostream& operator<<(std::ostream& out, const HostileSpace& c) { return out << c.name; }

class NavSpaceHostileElement : public NavSpaceTest, public testing::WithParamInterface<HostileSpace> {};

// The element may be refused early or late, so no particular size is expected afterwards, only
// that cells and sizes agree. The first factor is widened to size_t because three 16-bit sizes
// multiplied as int could overflow.
TEST_P(NavSpaceHostileElement, IsRefusedWithTheFormatError) {
  const HostileSpace& c = GetParam();
  const std::string xml = std::string("<navspace_data><pos_offs>0 0 0</pos_offs><grid_size>") + c.sizes +
                          "</grid_size><grid_div>1</grid_div><grid_data>" + c.rows + "</grid_data>" + c.portals +
                          "</navspace_data>";
  EXPECT_FALSE(Read(xml.c_str()));
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "LOAD : 'navspace_data' format error!!!"));
  // Whatever was read, the cells always match the sizes.
  EXPECT_EQ(mSpace->GetCells().size(),
            static_cast<size_t>(mSpace->GetSizeX()) * mSpace->GetSizeY() * mSpace->GetSizeZ());
}

// Joins neighbouring string literals, so both arguments must be literals themselves.
#define MAP(count, text) "<space_portals_map count=\"" count "\">" text "</space_portals_map>"

// Each case has one defect. ShortRow has two digits for three cells, MissingRow one row for two,
// and FewerEntriesThanCounted one entry of four numbers where three entries are announced.
// PortalCellOutsideTheGrid names x = 5 in a grid with x from 0 to 2. NoPortalMap has a complete
// grid, which shows that the map is required even when there are no portals.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavSpaceHostileElement,
    testing::Values(HostileSpace{"HugeGrid", "65535 65535 65535", "", MAP("0", "")},
                    HostileSpace{"NegativeSize", "-1 2 1", "<r>0</r>", MAP("0", "")},
                    HostileSpace{"TwoSizes", "3 2", "", MAP("0", "")},
                    HostileSpace{"ShortRow", "3 1 1", "<r>01</r>", MAP("0", "")},
                    HostileSpace{"MissingRow", "3 2 1", "<r>012</r>", MAP("0", "")},
                    HostileSpace{"LetterInARow", "3 1 1", "<r>0a2</r>", MAP("0", "")},
                    HostileSpace{"FewerEntriesThanCounted", "3 1 1", "<r>000</r>", MAP("3", "0 0 0 4 ")},
                    HostileSpace{"PortalCellOutsideTheGrid", "3 1 1", "<r>000</r>", MAP("1", "5 0 0 4 ")},
                    HostileSpace{"NoPortalMap", "1 1 1", "<r>0</r>", ""}),
    [](const testing::TestParamInfo<HostileSpace>& info) { return std::string(info.param.name); });

#undef MAP

TEST_F(NavSpaceTest, NoGridWithoutACellSizeOrAnythingToCover) {
  AddGeometry(Level(0, 2, 0, 2, 0.5f, true));
  // Replaces the size 1 set by the fixture. There is geometry to cover, so the missing cell size
  // alone prevents the grid.
  mSpace->SetCellSize(0.0f);
  Build();
  EXPECT_TRUE(mSpace->GetCells().empty());
  EXPECT_EQ(mSpace->GetSizeX(), 0);

  // The opposite case: a usable cell size but no triangles, so the bounds have nothing to enclose.
  CNavSpaceObject empty(8);
  empty.SetCellSize(1.0f);
  empty.ComputeBounds();
  empty.BuildGrid();
  EXPECT_TRUE(empty.GetCells().empty());
}

TEST_F(NavSpaceTest, RegionsPastTheLimitAreBlocked) {
  // 65 single free cells between blocked ones: only 62 can be numbered.
  std::string row;
  // Gives 130 cells with the free ones at the even indices 0 to 128. No two of them touch, so each
  // is a region of its own.
  for (int i = 0; i < 65; ++i) row += "01";
  const std::string xml = "<navspace_data><pos_offs>0 0 0</pos_offs><grid_size>130 1 1</grid_size><grid_div>1"
                          "</grid_div><grid_data><r>" +
                          row + "</r></grid_data><space_portals_map count=\"0\"/></navspace_data>";
  ASSERT_TRUE(Read(xml.c_str()));
  // Called directly because the cells were read, not built; this grid has no geometry behind it.
  mSpace->KeepLargestRegion();
  std::vector<size_t> open;
  for (size_t i = 0; i < mSpace->GetCells().size(); ++i)
    if (mSpace->GetCells()[i] == CNavSpaceObject::CELL_OPEN) open.push_back(i);
  // All regions are one cell large, so the first one met from the top wins: 128. Numbering ends
  // after 62 regions, at index 6, and the three cells left over, 4, 2 and 0, are blocked as well.
  EXPECT_EQ(open, std::vector<size_t>{128});
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING,
                     "OBJECT(7): the navigation space has more than 62 separate free regions; the free cells past "
                     "them are blocked."));
}

// ---------------------------------------------------------------------------
// Generation from the level

class NavSpaceLevelTest : public NavSpaceTest {
 protected:
  NavSpaceLevelTest() {
    mArea = AddTemplate("Area", "ALLOW_CHILDREN", lanthorn::test::PARTS_NONE);
    mHolder = AddTemplate("SpaceHolder", "", lanthorn::test::PARTS_NONE);
    mFloor = AddTemplate("Floor", "", lanthorn::test::PARTS_COLLISION);
    mHidden = AddTemplate("Hidden", "", lanthorn::test::PARTS_COLLISION);
    // Takes the collision of this template out of the generation. Its floor lies at x = 10 to 11
    // and would stretch the grid to 11 cells if it were counted.
    AddComponentProperty(mHidden, "NavMeshGen", "bool", "false", "Collision");
    mPortal = AddTemplate("Portal", "", lanthorn::test::PARTS_NONE);
    AddComponentProperty(mPortal, "vrel1", "object", "-1", "VrelsLink");
    AddComponentProperty(mPortal, "vrel2", "object", "-1", "VrelsLink");
    AddComponentProperty(mPortal, "Size", "vector2d", "1, 1", "BuiltinPlane");

    // The tree is root, area, then the owner and both floors side by side. Generation starts from
    // the owner and has to find the area above it to reach the floors.
    mRoot = mLevel.CreateRoot();
    mAreaObject = mLevel.CreateObject(mRoot, mArea);
    mOwner = mLevel.CreateObject(mAreaObject, mHolder);
    mSpace = std::make_unique<CNavSpaceObject>(mOwner->GetId());
    AddCollidable(mFloor, Level(0, 3, 0, 1, 0.5f, true));
    AddCollidable(mHidden, Level(10, 11, 0, 1, 0.5f, true));
  }

  static void AddComponentProperty(CGameObjectTemplate* tmpl, const char* name, const char* type, const char* value,
                                   const char* component) {
    CBaseProperty* property = CreateProperty(name, type, value, "", "", "", "");
    // The component is set before the property joins the template, since properties are looked up
    // by name and component together.
    property->SetComponentName(component);
    tmpl->AddProperty(property);
  }

  void AddCollidable(CGameObjectTemplate* tmpl, const std::vector<triangle3df>& triangles) {
    CLevelObject* object = mLevel.CreateObject(mAreaObject, tmpl);
    orvane::scene::ISceneNodePtr mesh(new MeshNode("floor"));
    static_cast<MeshNode*>(mesh.get())->AddTriangles(triangles);
    // The parts have to be collected from the mesh before BuildTriangles can turn them into
    // triangles.
    object->CollectCollisionParts(mesh.get(), nullptr, true);
    object->BuildTriangles();
  }

  void Set(const char* name, const char* type, const char* value) {
    // The property exists only for the length of the call, so the object must take what it needs
    // from it before OnPropertyChanged returns.
    std::unique_ptr<CBaseProperty> property(CreateProperty(name, type, value, "", "", "", ""));
    mSpace->OnPropertyChanged(property.get());
  }

  CGameObjectTemplate* mArea = nullptr;
  CGameObjectTemplate* mHolder = nullptr;
  CGameObjectTemplate* mFloor = nullptr;
  CGameObjectTemplate* mHidden = nullptr;
  CGameObjectTemplate* mPortal = nullptr;
  CLevelObject* mRoot = nullptr;
  CLevelObject* mAreaObject = nullptr;
  CLevelObject* mOwner = nullptr;
};

TEST_F(NavSpaceLevelTest, GenerateCollectsTheAreaAndItsPortals) {
  // The portal hangs below the root, outside the area. It is found through its two links to the
  // area, not through its place in the tree.
  CLevelObject* portal = mLevel.CreateObject(mRoot, mPortal);
  for (const char* name : {"vrel1", "vrel2"})
    portal->GetTemplate()->FindProperty(name, "VrelsLink")->AsObject()->SetValue(mAreaObject->GetId());
  matrix4 upright;
  // The rows are the unit axes in cyclic order, with determinant 1: a pure rotation without
  // mirroring, so a quaternion can hold it.
  upright.setRow(0, vector3df(0, 1, 0));
  upright.setRow(1, vector3df(0, 0, 1));
  upright.setRow(2, vector3df(1, 0, 0));
  portal->SetRotation(quaternion(upright), true, false);
  // The middle of cell (2, 0, 1). The plane is 1 x 1, so standing upright it reaches half a unit
  // to each side and stays within this cell.
  portal->SetPosition(vector3df(2.5f, 0.5f, 1.5f), true, false);

  Set("DivSize", "float", "1");
  Set("Generate", "bool", "true");
  EXPECT_TRUE(mSpace->GetCells().empty());  // not before Init

  mSpace->SetOwner(mOwner);
  mSpace->Init();
  // The value does not matter: the change itself starts the generation, here with false and in the
  // tests below with true.
  Set("Generate", "bool", "false");
  // The hidden floor far away stays out of the grid.
  ASSERT_EQ(mSpace->GetSizeX(), 3);
  ASSERT_EQ(mSpace->GetSizeZ(), 2);
  EXPECT_EQ(Row(0, 0), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(Row(0, 1), (std::vector<int>{0, 0, 3}));
  const std::vector<std::pair<SNavCellKey, int32_t>> portals = mSpace->GetPortalCells();
  ASSERT_EQ(portals.size(), 1u);
  // Both sides name this area: the area is its own far side.
  EXPECT_EQ(portals[0].second, mAreaObject->GetId());
}

TEST_F(NavSpaceLevelTest, OwnerOutsideEveryAreaClearsTheGrid) {
  Set("DivSize", "float", "1");
  mSpace->SetOwner(mOwner);
  mSpace->Init();
  // Generates a real grid first, so the empty one at the end proves that it was cleared and not
  // just never made.
  Set("Generate", "bool", "true");
  ASSERT_FALSE(mSpace->GetCells().empty());

  CLevelObject* stray = mLevel.CreateObject(mRoot, mHolder);  // directly below the root, not an area
  mSpace->SetOwner(stray);
  Set("Generate", "bool", "false");
  EXPECT_TRUE(mSpace->GetCells().empty());
  // The cell size goes back to zero along with the cells, although DivSize was set to 1 and not
  // changed since.
  EXPECT_EQ(mSpace->GetCellSize(), 0.0f);
}

TEST_F(NavSpaceLevelTest, BoundObjectLimitsTheGrid) {
  CLevelObject* bound = mLevel.CreateObject(mAreaObject, mHolder);
  bound->SetPosition(vector3df(1.5f, 0.5f, 1.0f), true, false);  // no node: its box is the point
  Set("DivSize", "float", "1");
  Set("AgentRadius", "float", "0.5");
  const std::string id = std::to_string(bound->GetId());
  // The reference travels as the id in text form. It is stored even before Init, as the check
  // below shows, and used when the grid is generated.
  Set("BoundObject", "object", id.c_str());
  EXPECT_EQ(mSpace->GetBoundObjectId(), bound->GetId());
  mSpace->SetOwner(mOwner);
  mSpace->Init();
  Set("Generate", "bool", "true");
  // The point grown by the agent radius: one cell wide, one high.
  EXPECT_EQ(mSpace->GetOrigin(), vector3df(1, 0, 0));
  EXPECT_EQ(mSpace->GetSizeX(), 1);
  EXPECT_EQ(mSpace->GetSizeY(), 1);
  EXPECT_EQ(mSpace->GetSizeZ(), 2);
}

}  // namespace
