// The grid node and the window grid: the fixed grid's lines and colours, the
// view grid that follows the camera and coarsens with distance, settings of
// 0 or 2147483647, and IGrid's creation and removal.
#include "Orvane/SceneNodes/GridSceneNode.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MainWindow/GridInterface.h"
#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "editorSceneFixture.h"
#include "logCapture.h"

namespace {

using orvane::u32;
using orvane::core::aabbox3df;
using orvane::core::vector3df;
using orvane::video::SColor;

// These two are handed to SetGrid below and are also what a grid made by IGrid::CreateGrid must
// report as its defaults. The tests never set the other three; the node has to produce them
// itself.
const SColor kSubdivision(128, 200, 200, 200);
const SColor kGroup(255, 190, 255, 190);
const SColor kCentre(255, 255, 100, 100);
const SColor kCoarseSubdivision(255, 200, 200, 128);
const SColor kCoarseGroup(255, 128, 128, 200);

// One line of a family: where it crosses its axis, its ends and colour.
struct SLine {
  // At, From and To are in the node's own space, so a moved view grid needs its position added
  // before they mean world coordinates.
  float At;
  float From, To;
  SColor Color;
};

class GridSceneNodeTest : public lanthorn::test::CEditorSceneFixture {
 protected:
  // The node hangs under the scene root, so drawAll reaches it, while m_grid keeps a reference of
  // its own for the tests to query.
  GridSceneNodeTest() : m_grid(new CGridSceneNode(-1)) { m_scene->getRootSceneNode()->addChild(m_grid.get()); }

  // Reads the lines back from vertex stream 0 as tightly packed SColoredVertex, so the tests check
  // what is in the buffer. A mapping that yields null gives an empty vector, which the size checks
  // then report.
  std::vector<SColoredVertex> Vertices() const {
    const orvane::video::CVertexStreamsPtr& streams = m_grid->GetVertexStreams();
    const u32 count = streams->getVertexCount();
    orvane::video::SMappedConstBuffer mapping(streams->getStream(0).Buffer, 0, count * sizeof(SColoredVertex));
    const auto* vertices = static_cast<const SColoredVertex*>(mapping.get());
    return vertices ? std::vector<SColoredVertex>(vertices, vertices + count) : std::vector<SColoredVertex>();
  }
  // Family 0: lines parallel to X (their Y); family 1: parallel to Y (their X).
  // The fixed grid lists the X family first, the view grid the Y family.
  std::vector<SLine> Family(int axis) const {
    std::vector<SLine> lines;
    const std::vector<SColoredVertex> vertices = Vertices();
    // Vertices come in pairs, one pair per line. The i + 1 bound drops an odd last vertex and
    // keeps the loop from running on an empty list.
    for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
      const vector3df& a = vertices[i].Position;
      const vector3df& b = vertices[i + 1].Position;
      EXPECT_EQ(vertices[i].Color, vertices[i + 1].Color);
      // A line whose two ends coincide is not parallel to X by this test and lands in family 1.
      // That is why the size-zero test looks at raw vertices instead.
      const bool parallelToX = a.Y == b.Y && a.X != b.X;
      if (axis == 0 && parallelToX) lines.push_back({a.Y, a.X, b.X, vertices[i].Color});
      if (axis == 1 && !parallelToX) lines.push_back({a.X, a.Y, b.Y, vertices[i].Color});
    }
    return lines;
  }

  // Declared before m_grid, so it is constructed first and destroyed after it, and spans the
  // node's whole life.
  orvane::test::LogCapture m_log;
  CGridSceneNodePtr m_grid;
};

// Expected values follow from the inputs: lines is size + 1, or size / group + 1 with small cells
// hidden, and half is cell * size / 2. Size 10000 with group 5 hidden gives 2001 lines, still
// reaching 5000.
struct SFixedCase {
  const char* name;
  u32 cell, size, group;
  bool hide;
  size_t lines;  // each way
  float half;    // the lines run from -half to +half
};

class FixedGrids : public GridSceneNodeTest, public ::testing::WithParamInterface<SFixedCase> {};

TEST_P(FixedGrids, LinesEachWayWithCentreAndGroupColours) {
  const SFixedCase& c = GetParam();
  m_grid->SetGrid(c.cell, c.size, kSubdivision, c.group, kGroup);
  m_grid->SetHideSmallCells(c.hide);
  for (int axis = 0; axis < 2; ++axis) {
    const std::vector<SLine> lines = Family(axis);
    // Must be an ASSERT: front() and back() below are undefined on an empty vector.
    ASSERT_EQ(c.lines, lines.size()) << "axis " << axis;
    EXPECT_FLOAT_EQ(-c.half, lines.front().At);
    EXPECT_FLOAT_EQ(c.half, lines.back().At);
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_FLOAT_EQ(-c.half, lines[i].From);
      EXPECT_FLOAT_EQ(c.half, lines[i].To);
      const SColor expected = lines[i].At == 0.0f                ? kCentre
                              : (!c.hide && i % std::max(1u, c.group) != 0) ? kSubdivision
                                                              : kGroup;
      ASSERT_EQ(expected, lines[i].Color) << "line " << i << " at " << lines[i].At;
    }
  }
  // The box is half a unit thick on either side of the plane, so it isn't flat even though the
  // lines are.
  EXPECT_EQ(aabbox3df(-c.half, -c.half, -0.5f, c.half, c.half, 0.5f), m_grid->getBoundingBox());
  // Two families with two vertices per line: 10001 lines each way make 40004.
  EXPECT_EQ(4 * c.lines, m_grid->GetPrimitiveStream().getCount());
  EXPECT_EQ(orvane::video::EPT_LINES, m_grid->GetPrimitiveStream().getPrimitiveType());
}

// The generator turns each name into part of the test's name, so names must be unique and hold
// nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedGrids,
    ::testing::Values(SFixedCase{"CellOneSizeTenThousand", 1, 10000, 5, false, 10001, 5000.0f},
                      SFixedCase{"CellTwoSpansTwiceAsFar", 2, 10000, 5, false, 10001, 10000.0f},
                      SFixedCase{"HideSmallCellsKeepsGroupLines", 1, 10000, 5, true, 2001, 5000.0f},
                      SFixedCase{"CellZeroCountsAsOne", 0, 10, 5, false, 11, 5.0f},
                      SFixedCase{"GroupZeroCountsAsOne", 1, 10, 0, false, 11, 5.0f},
                      SFixedCase{"HugeCellsStayTenThousandCells", 2147483647u, 10000, 5, false, 10001,
                                 2147483647.0f * 5000.0f}),
    [](const ::testing::TestParamInfo<SFixedCase>& info) { return std::string(info.param.name); });

// Size 2147483647 would need 4 * 2^31 vertices, more than a u32 can count. The size stays too
// large through the next two setters, yet one message covers all three calls. Going back to size
// 100 restores 4 * 101 vertices without logging again.
TEST_F(GridSceneNodeTest, TooManyVerticesKeepTheLinesAndLogOnce) {
  m_grid->SetGrid(1, 100, kSubdivision, 5, kGroup);
  const std::vector<SColoredVertex> before = Vertices();
  m_grid->SetSize(2147483647u);
  m_grid->SetCellSize(2147483647u);
  m_grid->SetGroupSize(0);
  EXPECT_EQ(1u, m_log.lines().size());
  m_grid->SetCellSize(1);
  m_grid->SetSize(100);
  EXPECT_EQ(before.size(), Vertices().size());
  EXPECT_EQ(1u, m_log.lines().size());
}

// Unlike a cell or group of 0, a size of 0 is not raised to 1: one line each way remains, with
// both ends at the origin.
TEST_F(GridSceneNodeTest, SizeZeroLeavesTheCentreLinesAtTheOrigin) {
  m_grid->SetGrid(3, 0, kSubdivision, 5, kGroup);
  const std::vector<SColoredVertex> vertices = Vertices();
  ASSERT_EQ(4u, vertices.size());
  for (const SColoredVertex& vertex : vertices) {
    EXPECT_EQ(vector3df(0.0f, 0.0f, 0.0f), vertex.Position);
    EXPECT_EQ(kCentre, vertex.Color);
  }
}

TEST_F(GridSceneNodeTest, UnitScaleStretchesTheLinesAndMustBePositive) {
  m_grid->SetGrid(1, 10, kSubdivision, 5, kGroup);
  // Half of 10 cells is 5, and 5 * 2.5 gives the 12.5 below. The zero and the NaN that follow must
  // leave 2.5 in place.
  m_grid->SetUnitScale(2.5f);
  EXPECT_FLOAT_EQ(-12.5f, Family(0).front().At);
  m_grid->SetUnitScale(0.0f);
  m_grid->SetUnitScale(std::nanf(""));
  EXPECT_FLOAT_EQ(2.5f, m_grid->GetUnitScale());
  m_grid->SetGrid(1, 10, kSubdivision, 5, kGroup);
  EXPECT_FLOAT_EQ(1.0f, m_grid->GetUnitScale()) << "SetGrid starts again at 1";
}

TEST_F(GridSceneNodeTest, DrawsOneLineListWithItsMaterial) {
  AddCamera(vector3df(0.0f, -50.0f, 50.0f), vector3df(0.0f, 0.0f, 0.0f));
  m_grid->SetGrid(1, 10, kSubdivision, 5, kGroup);
  // Drops whatever the driver recorded during setup, so the single draw counted below comes from
  // this drawAll.
  m_driver->Records.clear();
  m_scene->drawAll();
  std::vector<orvane::test::SSceneRecord> draws;
  for (const orvane::test::SSceneRecord& record : m_driver->recordsOf(orvane::test::SSceneRecord::DRAW))
    if (record.Node == m_grid.get()) draws.push_back(record);
  ASSERT_EQ(1u, draws.size());
  EXPECT_EQ(m_grid->getMaterial(0), draws[0].Material);
  // There is one material, and an index beyond it returns that same one.
  EXPECT_EQ(m_grid->getMaterial(7), draws[0].Material);
  EXPECT_EQ(1u, m_grid->getMaterialCount());
  EXPECT_EQ(orvane::scene::ESNT_UNKNOWN, m_grid->getType());
  EXPECT_EQ(nullptr, m_grid->clone());
}

// The view grid, camera straight above a ground point, looking down.
class ViewGrid : public GridSceneNodeTest {
 protected:
  // The view runs along -Z, so the up vector must not be parallel to Z; Y also makes the picture's
  // height run along world Y. The frame is drawn last, once camera and settings are in place,
  // because the view grid depends on both.
  void LookDownFrom(float x, float y, float height) {
    orvane::scene::CCameraSceneNodePtr camera = AddCamera(vector3df(x, y, height), vector3df(x, y, 0.0f));
    camera->setUpVector(vector3df(0.0f, 1.0f, 0.0f));
    m_grid->SetGrid(1, 10000, kSubdivision, 5, kGroup);
    m_grid->SetShowFull(true);
    m_scene->drawAll();
  }
  // The covered area in world space.
  aabbox3df Covered() {
    aabbox3df box = m_grid->getBoundingBox();
    box.MinCorner += m_grid->getPosition();
    box.MaxCorner += m_grid->getPosition();
    return box;
  }
  // The line of a family at a world coordinate; fails when there is none.
  SColor ColorAt(int axis, float at) {
    const float offset = axis == 0 ? m_grid->getPosition().Y : m_grid->getPosition().X;
    for (const SLine& line : Family(axis))
      if (std::fabs(line.At + offset - at) < 0.001f) return line.Color;
    ADD_FAILURE() << "no line at " << at;
    return SColor(0);
  }
};

// Seen from height h with the default 72-degree field of view on the 800 x
// 600 window, the ground shows h tan 36 degrees up and down, 4/3 of that
// left and right.
TEST_F(ViewGrid, CoversWhatTheCameraSeesAndNoMore) {
  LookDownFrom(0.0f, 0.0f, 100.0f);
  // 0.6283185 is 36 degrees in radians. From height 100 that gives about 72.7 up and down and 96.9
  // to each side; the tolerance of one spacing leaves room for edges that fall on grid lines.
  const float halfHeight = 100.0f * std::tan(0.6283185f);
  const float halfWidth = halfHeight * 800.0f / 600.0f;
  // Level 10 (the first multiple of the group size at this distance): lines
  // 10 subdivisions of 1/5 apart.
  const float spacing = 2.0f;
  const aabbox3df covered = Covered();
  EXPECT_NEAR(-halfWidth, covered.MinCorner.X, spacing);
  EXPECT_NEAR(halfWidth, covered.MaxCorner.X, spacing);
  EXPECT_NEAR(-halfHeight, covered.MinCorner.Y, spacing);
  EXPECT_NEAR(halfHeight, covered.MaxCorner.Y, spacing);
  const std::vector<SLine> lines = Family(1);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NEAR(spacing, lines[1].At - lines[0].At, 0.001f);
  EXPECT_EQ(kCentre, ColorAt(1, 0.0f));
  EXPECT_EQ(kCoarseSubdivision, ColorAt(1, 2.0f));
  // Five lines of spacing 2 make a group, so 10 and -10 are group lines while 2 is not.
  EXPECT_EQ(kCoarseGroup, ColorAt(1, 10.0f));
  EXPECT_EQ(kCoarseGroup, ColorAt(0, -10.0f));
}

TEST_F(ViewGrid, MovingAwayCoarsensByMultiplesOfTheGroupSize) {
  LookDownFrom(0.0f, 0.0f, 1000.0f);
  // Level 145: 145 subdivisions of 1/5.
  const std::vector<SLine> lines = Family(1);
  ASSERT_GE(lines.size(), 2u);
  // 145 / 5 = 29 units between lines, and 5 * 29 = 145 between group lines.
  EXPECT_NEAR(29.0f, lines[1].At - lines[0].At, 0.01f);
  EXPECT_EQ(kCoarseGroup, ColorAt(1, -145.0f));
  EXPECT_EQ(kCoarseSubdivision, ColorAt(1, -29.0f));
}

TEST_F(ViewGrid, CloseUpGroupLinesPassThroughTheOriginOnBothSides) {
  // At 10 units the level stays 1: lines every subdivision (1/5), group
  // lines every unit, in the node's own colours.
  LookDownFrom(-3.1f, -2.3f, 10.0f);
  EXPECT_EQ(kCentre, ColorAt(1, 0.0f));
  EXPECT_EQ(kSubdivision, ColorAt(1, -0.2f));
  EXPECT_EQ(kGroup, ColorAt(1, -1.0f));
  EXPECT_EQ(kGroup, ColorAt(1, -2.0f));
  EXPECT_EQ(kSubdivision, ColorAt(0, -1.4f));
  EXPECT_EQ(kGroup, ColorAt(0, -3.0f));
  EXPECT_EQ(kGroup, ColorAt(0, 1.0f));
}

// The view is pitched up by about 2.9 degrees. The lower corners look about 33 degrees down and
// meet the ground near Y = 153; the upper ones look about 39 degrees up, and their rays extended
// backwards meet it near Y = -124.
TEST_F(ViewGrid, CameraTiltedAboveTheHorizonStillSpansItsCorners) {
  orvane::scene::CCameraSceneNodePtr camera =
      AddCamera(vector3df(0.0f, 0.0f, 100.0f), vector3df(0.0f, 1000.0f, 150.0f));
  m_grid->SetGrid(1, 10000, kSubdivision, 5, kGroup);
  m_grid->SetShowFull(true);
  m_scene->drawAll();
  // The lower corners meet the ground ahead, the upper ones behind.
  const aabbox3df covered = Covered();
  EXPECT_LT(covered.MinCorner.Y, -100.0f);
  EXPECT_GT(covered.MaxCorner.Y, 100.0f);
  EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(ViewGrid, UnboundedAreaKeepsThePreviousLinesAndLogsOnce) {
  LookDownFrom(0.0f, 0.0f, 100.0f);
  const std::vector<SColoredVertex> before = Vertices();
  // Pitched up by half the field of view, less a hair: the lower corners'
  // rays run all but parallel to the ground and meet it ~10^8 units away.
  const float pitch = 0.6283185f - 1e-6f;
  // LookDownFrom left Y as the up vector. With Z up again, the pitch tilts the lower edge of the
  // view towards the horizon.
  m_scene->getActiveCamera()->setUpVector(vector3df(0.0f, 0.0f, 1.0f));
  // The target is the camera's position, at height 100, plus 10000 units along the pitched
  // direction.
  m_scene->getActiveCamera()->setTarget(vector3df(0.0f, 1e4f * std::cos(pitch), 100.0f + 1e4f * std::sin(pitch)));
  m_scene->drawAll();
  // The second frame meets the same unbounded area and must not add a second message.
  m_scene->drawAll();
  EXPECT_EQ(before.size(), Vertices().size());
  EXPECT_EQ(1u, m_log.lines().size());
}

TEST_F(ViewGrid, TurnedOffTheFixedGridIsBackOnTheOrigin) {
  LookDownFrom(-300.0f, 120.0f, 50.0f);
  ASSERT_NE(vector3df(0.0f, 0.0f, 0.0f), m_grid->getPosition());
  // No frame is drawn after this call, so the setter itself has to rebuild the fixed lines and
  // reset the position.
  m_grid->SetShowFull(false);
  EXPECT_EQ(vector3df(0.0f, 0.0f, 0.0f), m_grid->getPosition());
  EXPECT_EQ(10001u, Family(0).size());
  // The fixed lines start at -5000 and are 1 apart, so index 5000 is the one through the origin.
  EXPECT_EQ(kCentre, Family(0)[5000].Color);
  EXPECT_FLOAT_EQ(0.0f, Family(0)[5000].At);
}

// No camera is added, so neither the setter nor the direct call has a view to work from, and the
// fixed 11 lines each way remain.
TEST_F(ViewGrid, WithoutCameraTheLinesStay) {
  m_grid->SetGrid(1, 10, kSubdivision, 5, kGroup);
  m_grid->SetShowFull(true);
  m_grid->BuildViewGrid();
  EXPECT_EQ(4u * 11u, Vertices().size());
}

using WindowGrid = lanthorn::test::CEditorSceneFixture;

TEST_F(WindowGrid, CreateTruncatesTheCellSizeAndRemoveIsSafeTwice) {
  IGrid window;
  EXPECT_EQ(nullptr, window.GetGrid());
  window.CreateGrid(2.9f);
  CGridSceneNode* grid = window.GetGrid();
  ASSERT_NE(nullptr, grid);
  EXPECT_EQ(m_scene->getRootSceneNode(), grid->getParent()) << "the render device's scene";
  EXPECT_EQ(2u, grid->GetCellSize());
  EXPECT_EQ(10000u, grid->GetSize());
  EXPECT_EQ(5u, grid->GetGroupSize());
  EXPECT_EQ(kSubdivision, grid->GetSubdivisionColor());
  EXPECT_EQ(kGroup, grid->GetGroupColor());
  EXPECT_EQ(40004u, grid->GetVertexStreams()->getVertexCount());

  window.RemoveGrid();
  EXPECT_EQ(nullptr, window.GetGrid());
  EXPECT_TRUE(m_scene->getRootSceneNode()->getChildren().empty());
  window.RemoveGrid();
  EXPECT_EQ(nullptr, window.GetGrid());
}

// Clearing the scene detaches the node but must not destroy it, because the window holds its own
// reference. RemoveGrid then has to cope with a node that has no parent.
TEST_F(WindowGrid, GoesIntoTheGivenSceneAndOutlivesItsClearing) {
  CCustomSceneManagerPtr preview(new CCustomSceneManager(m_driver, nullptr, new CEditorCuller()));
  IGrid window;
  window.CreateGrid(1.0f, preview.get());
  ASSERT_NE(nullptr, window.GetGrid());
  EXPECT_EQ(preview->getRootSceneNode(), window.GetGrid()->getParent());
  preview->clear();
  ASSERT_NE(nullptr, window.GetGrid());
  EXPECT_EQ(nullptr, window.GetGrid()->getParent());
  EXPECT_EQ(1u, window.GetGrid()->GetCellSize()) << "still a live node";
  window.RemoveGrid();
  EXPECT_EQ(nullptr, window.GetGrid());
}

}  // namespace
