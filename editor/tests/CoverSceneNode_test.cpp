// The cover node on a recording driver: the arc's vertex and index walks, the
// marker for low and high cover, the cover area, the gizmo's arrows, what it
// queues and draws, the process-wide switch and its buffers' sizes.
#include "Orvane/SceneNodes/CoverSceneNode.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editorSceneFixture.h"
#include "orvane/scene/CTextSceneNode.h"

namespace cover_node_test {

using orvane::u16;
using orvane::u32;
using orvane::core::aabbox3df;
using orvane::core::vector3df;
using orvane::video::SColor;

// The point of the arc at that angle for a marker of depth 0.05 and height h.
vector3df ArcPoint(float degrees, float h = 0.05f) {
  // Angle 0 points along +Y at radius 0.15, three times the 0.05 marker width, and positive angles
  // turn towards -X: 90 degrees gives (-0.15, 0, h/2).
  vector3df v(0.0f, 0.15f, 0.0f);
  v.rotateAboutZ(degrees);
  // The arc floats at half the marker's height: 0.025 for low cover (h 0.05), 0.075 for high cover
  // (h 0.15).
  v.Z = h / 2;
  return v;
}

// The 1e-5 tolerance absorbs the rounding of sines and cosines; the text names the failing vertex
// when the call sits in a loop.
void ExpectNear(const vector3df& expected, const vector3df& actual, const std::string& what) {
  EXPECT_NEAR(expected.X, actual.X, 1e-5f) << what;
  EXPECT_NEAR(expected.Y, actual.Y, 1e-5f) << what;
  EXPECT_NEAR(expected.Z, actual.Z, 1e-5f) << what;
}

// A cover node initialised under the render device's scene root, seen by a
// camera above it.
class CoverSceneNodeTest : public lanthorn::test::CEditorSceneFixture {
 protected:
  CoverSceneNodeTest() : m_cover(new CCoverSceneNode(-1)) {
    AddCamera(vector3df(0.0f, -2.0f, 1.0f), vector3df(0.0f, 0.0f, 0.0f));
    m_scene->getRootSceneNode()->addChild(m_cover.get());
    // Init runs once the node hangs under the root; the tests below read the vertices, lists and
    // buffers as they stand after it.
    m_cover->Init();
  }
  // ShowCovers is one static switch for the whole process, so it is put back here; otherwise a
  // test that leaves it off would hide the covers from the tests after it.
  ~CoverSceneNodeTest() override { CCoverSceneNode::ShowCovers = true; }

  // The buffer indices the node was drawn with in one frame, in order.
  std::vector<u32> DrawnArguments() {
    // Without this a second call in the same test would return the draws of the earlier frame as
    // well.
    m_driver->Records.clear();
    m_scene->drawAll();
    std::vector<u32> arguments;
    // The driver records the draws of the whole scene; filtering by node keeps those of other
    // nodes out of the result.
    for (const orvane::test::SSceneRecord& record : m_driver->recordsOf(orvane::test::SSceneRecord::DRAW))
      if (record.Node == m_cover.get()) arguments.push_back(record.Argument);
    return arguments;
  }

  CCoverSceneNodePtr m_cover;
};

TEST_F(CoverSceneNodeTest, FreshNodeIsALowCoverWithAnArcFromZeroToAHundredDegrees) {
  EXPECT_EQ(m_cover->getType(), orvane::scene::MakeNodeType('n', 'v', 'c', 'o'));
  // The box reaches 1.5 marker widths to each side (0.075) and from the ground to the marker's
  // height.
  EXPECT_EQ(m_cover->getBoundingBox(), aabbox3df(-0.075f, -0.075f, 0.0f, 0.075f, 0.075f, 0.05f));
  EXPECT_EQ(m_cover->GetGizmoIndexCount(), 14);
  // Line pairs: 0-1 is the facing arrow's shaft, 1-2 to 1-5 the four strokes of its head, 0-6 and
  // 0-7 the two arc limits. Seven lines make 14 indices.
  EXPECT_EQ(m_cover->GetGizmoIndices(), (std::vector<u16>{0, 1, 1, 2, 1, 3, 1, 4, 1, 5, 0, 6, 0, 7}));
  EXPECT_EQ(m_cover->GetIndexCount(CCoverSceneNode::LIST_OPAQUE), 36) << "six opaque faces";
  EXPECT_EQ(m_cover->GetIndexCount(CCoverSceneNode::LIST_TRANSLUCENT), 0);
  EXPECT_EQ(m_cover->getMaterialCount(), 2u);
  EXPECT_EQ(m_cover->clone(), nullptr);

  const std::vector<SColoredVertex> vertices = m_cover->GetVertices();
  // The layout is fixed: 24 marker vertices (six faces of four), 6 for the cover area at 24, the
  // arc's centre at 30 and 74 arc points from 31, together 105. An ASSERT, because the lines below
  // index into the vector.
  ASSERT_EQ(vertices.size(), 105u);
  // The low-cover marker colours, (alpha, red, green, blue): top, side 1, side 2.
  EXPECT_EQ(vertices[0].Color, SColor(255, 120, 255, 120));
  EXPECT_EQ(vertices[8].Color, SColor(255, 0, 255, 0));
  EXPECT_EQ(vertices[12].Color, SColor(255, 0, 120, 120));
  EXPECT_EQ(vertices[24].Color, SColor(120, 0, 20, 120));
  ExpectNear(vector3df(0.0f, 0.0f, 0.025f), vertices[30].Position, "the arc's centre");
  EXPECT_EQ(vertices[30].Color, SColor(200, 255, 0, 0));
  // Vertices 31..53: the start point twice, then every 5 degrees to 105.
  ExpectNear(ArcPoint(0.0f), vertices[31].Position, "first point");
  // Vertex 32 has k - 32 = 0 and repeats the start angle; vertex 53 is 21 steps on, at 105
  // degrees, one step past the end of 100.
  for (int k = 32; k <= 53; ++k)
    ExpectNear(ArcPoint(5.0f * (k - 32)), vertices[k].Position, std::to_string(k));
  EXPECT_EQ(vertices[54].Color, SColor(0)) << "nothing written past the arc";
}

// One arc and what the two walks make of it. The vertex walk writes one point past the end and the
// index walk leaves that point out, so a finished arc has two triangles fewer than angles: 23
// angles from 0 to 105 give 21 triangles, the last ending on vertex 52 at 100 degrees.
struct SArcCase {
  const char* name;
  float start, end;
  std::vector<float> angles;  // of vertices 31 on; empty: all 74 written
  size_t triangles;
  std::vector<u16> last;  // the fan's last triangle
};

class CoverArcs : public CoverSceneNodeTest, public testing::WithParamInterface<SArcCase> {};

// EndNeverFound is the longest walk: from 2 degrees no step counts as past 1, so it runs out of
// room at vertex 104, 72 steps of 5 degrees or a full turn after vertex 32, and lists 73
// triangles.
TEST_P(CoverArcs, VertexAndIndexWalksStopAtTheFirstStepPastTheEnd) {
  const SArcCase& c = GetParam();
  m_cover->SetStartCoverAngle(c.start);
  m_cover->SetEndCoverAngle(c.end);
  const std::vector<SColoredVertex> vertices = m_cover->GetVertices();
  // The start angle stands twice at the head of the list, at vertices 31 and 32, which is why the
  // first triangle has no area.
  for (size_t i = 0; i < c.angles.size(); ++i)
    ExpectNear(ArcPoint(c.angles[i]), vertices[31 + i].Position, "vertex " + std::to_string(31 + i));
  // With no angles given, a non-zero colour on the last vertex stands for the whole walk: an arc
  // that ends earlier leaves its tail at zero.
  if (c.angles.empty()) EXPECT_NE(vertices[104].Color, SColor(0)) << "every vertex written";
  const std::vector<u16> arc = m_cover->GetIndices(CCoverSceneNode::LIST_ARC);
  // Stops the test on a wrong size, since begin() + 3 and end() - 3 below would leave an empty
  // list.
  ASSERT_EQ(arc.size(), 3 * c.triangles);
  EXPECT_EQ(std::vector<u16>(arc.begin(), arc.begin() + 3), (std::vector<u16>{30, 31, 32}))
      << "degenerate first triangle";
  EXPECT_EQ(std::vector<u16>(arc.end() - 3, arc.end()), c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoverArcs,
    testing::Values(SArcCase{"ZeroToHundred",
                             0,
                             100,
                             {0,  0,  5,  10, 15, 20, 25, 30, 35, 40,  45, 50,
                              55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 105},
                             21,
                             {30, 51, 52}},
                    SArcCase{"AcrossZero", 350, 10, {350, 350, 355, 0, 5, 10, 15}, 5, {30, 35, 36}},
                    SArcCase{"EndNeverFound", 2, 1, {}, 73, {30, 103, 104}},
                    SArcCase{"ReducedFromAbove", 370, 20, {10, 10, 15, 20, 25}, 3, {30, 33, 34}},
                    SArcCase{"ReducedFromBelow", -10, 5, {350, 350, 355, 0, 5, 10}, 4, {30, 34, 35}}),
    [](const testing::TestParamInfo<SArcCase>& info) { return std::string(info.param.name); });

struct SAngleCase {
  const char* name;
  float given;
  float kept;  // negative: any value in [0, 360)
};

class CoverAngles : public CoverSceneNodeTest, public testing::WithParamInterface<SAngleCase> {};

// Angles are brought into the half-open range [0, 360): 360 becomes 0, 730 becomes 730 - 720 = 10
// and -90 becomes 270. At 1e30 neighbouring floats lie far more than a turn apart, so the exact
// remainder means nothing and just the range is checked.
TEST_P(CoverAngles, AreKeptInAFullTurnAndNonFiniteOnesBecomeZero) {
  const SAngleCase& c = GetParam();
  m_cover->SetStartCoverAngle(c.given);
  m_cover->SetEndCoverAngle(c.given);
  for (float kept : {m_cover->GetStartCoverAngle(), m_cover->GetEndCoverAngle()}) {
    if (c.kept >= 0.0f) {
      EXPECT_EQ(kept, c.kept);
    } else {
      EXPECT_GE(kept, 0.0f);
      EXPECT_LT(kept, 360.0f);
    }
  }
  // 222 indices are 74 triangles, the room in the arc's index buffer. Start and end are equal
  // here, and even the longest walk of 73 triangles needs no more than 219.
  EXPECT_LE(m_cover->GetIndexCount(CCoverSceneNode::LIST_ARC), 222);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoverAngles,
    testing::Values(SAngleCase{"Inside", 45.0f, 45.0f}, SAngleCase{"FullTurn", 360.0f, 0.0f},
                    SAngleCase{"TwoTurnsAndTen", 730.0f, 10.0f}, SAngleCase{"Negative", -90.0f, 270.0f},
                    SAngleCase{"Enormous", 1e30f, -1.0f}, SAngleCase{"EnormousNegative", -1e30f, -1.0f},
                    SAngleCase{"NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f},
                    SAngleCase{"Infinite", std::numeric_limits<float>::infinity(), 0.0f}),
    [](const testing::TestParamInfo<SAngleCase>& info) { return std::string(info.param.name); });

TEST_F(CoverSceneNodeTest, HighCoverRaisesTheMarkerAndTheArrowsWithTheHighCoverColours) {
  m_cover->SetLeanLeft(true);
  m_cover->SetLeanRight(true);
  m_cover->SetIsJumpLowCover(true);
  // The height changes last, after the arrows are switched on, so the test also shows that arrows
  // already there move up with the new top.
  m_cover->SetIsLowCover(false);
  EXPECT_EQ(m_cover->GetSize(), vector3df(0.05f, 0.05f, 0.15f));
  EXPECT_EQ(m_cover->getBoundingBox(), aabbox3df(-0.075f, -0.075f, 0.0f, 0.075f, 0.075f, 0.15f));
  const std::vector<SColoredVertex> vertices = m_cover->GetVertices();
  EXPECT_EQ(vertices[0].Color, SColor(255, 120, 120, 255));
  EXPECT_EQ(vertices[8].Color, SColor(255, 0, 255, 99));
  EXPECT_EQ(vertices[12].Color, SColor(255, 0, 120, 255));
  EXPECT_FLOAT_EQ(vertices[0].Position.Z, 0.15f) << "the top face";
  ExpectNear(ArcPoint(0.0f, 0.15f), vertices[31].Position, "the arc at half the height");

  const std::vector<SColoredVertex> gizmo = m_cover->GetGizmoVertices();
  // Vertices 0 to 7 hold the facing arrow and the arc limits; then come three arrows of seven
  // (start, bend, tip, four head points) at 8, 15 and 22: 8 + 21 = 29.
  ASSERT_EQ(gizmo.size(), 29u);
  // Lean right, lean left and jump start at the new top.
  for (int start : {8, 15, 22})
    ExpectNear(vector3df(0.0f, 0.0f, 0.15f), gizmo[start].Position, std::to_string(start));
  // Jump: straight up by 3w, then back (against the facing) and up.
  ExpectNear(vector3df(0.0f, 0.0f, 0.3f), gizmo[23].Position, "jump's bend");
  ExpectNear(vector3df(0.0f, -0.15f, 0.45f), gizmo[24].Position, "jump's tip");
  EXPECT_EQ(gizmo[22].Color, SColor(255, 255, 120, 120));
  EXPECT_EQ(gizmo[8].Color, SColor(255, 255, 0, 255));
  // Lean right: 3w to the right of the facing (+X for a facing of +Y), then
  // turned a further eighth clockwise.
  ExpectNear(vector3df(0.15f, 0.0f, 0.15f), gizmo[9].Position, "lean right's bend");
  // The stroke from bend to tip is 0.15 long at 45 degrees, so each axis gets 0.15 * sqrt(0.5),
  // about 0.106. Lean right ends near (0.256, -0.106), lean left at its mirror image in X.
  const float step = 0.15f * std::sqrt(0.5f);
  ExpectNear(vector3df(0.15f + step, -step, 0.15f), gizmo[10].Position, "lean right's tip");
  ExpectNear(vector3df(-0.15f, 0.0f, 0.15f), gizmo[16].Position, "lean left's bend");
  ExpectNear(vector3df(-0.15f - step, -step, 0.15f), gizmo[17].Position, "lean left's tip");

  // Every arrow listed: right, left, then jump, 12 indices each.
  const std::vector<u16> lines = m_cover->GetGizmoIndices();
  // 14 indices for the facing arrow and limits plus 12 for each of the three arrows: start to
  // bend, bend to tip and four head strokes are six lines.
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(std::vector<u16>(lines.begin() + 14, lines.begin() + 26),
            (std::vector<u16>{8, 9, 9, 10, 10, 11, 10, 12, 10, 13, 10, 14}));
  EXPECT_EQ(std::vector<u16>(lines.begin() + 26, lines.begin() + 38),
            (std::vector<u16>{15, 16, 16, 17, 17, 18, 17, 19, 17, 20, 17, 21}));
  EXPECT_EQ(std::vector<u16>(lines.begin() + 38, lines.end()),
            (std::vector<u16>{22, 23, 23, 24, 24, 25, 24, 26, 24, 27, 24, 28}));
}

// The facing arrow is four marker widths long (0.2); its head strokes go back to 0.15 and spread
// 0.05 to each side. The arc limits reach out to 0.8.
TEST_F(CoverSceneNodeTest, TheFacingArrowAndTheArcLimitsTurnWithTheAngles) {
  const std::vector<SColoredVertex> gizmo = m_cover->GetGizmoVertices();
  ExpectNear(vector3df(0.0f, 0.0f, 0.025f), gizmo[0].Position, "tail");
  EXPECT_EQ(gizmo[0].Color, SColor(255, 255, 255, 245));
  ExpectNear(vector3df(0.0f, 0.2f, 0.025f), gizmo[1].Position, "tip");
  ExpectNear(vector3df(0.0f, 0.15f, -0.025f), gizmo[2].Position, "head below");
  ExpectNear(vector3df(0.0f, 0.15f, 0.075f), gizmo[3].Position, "head above");
  ExpectNear(vector3df(-0.05f, 0.15f, 0.025f), gizmo[4].Position, "head left");
  ExpectNear(vector3df(0.05f, 0.15f, 0.025f), gizmo[5].Position, "head right");
  ExpectNear(vector3df(0.0f, 0.8f, 0.025f), gizmo[6].Position, "start limit");
  EXPECT_EQ(gizmo[6].Color, SColor(255, 255, 0, 0));

  m_cover->SetNormalAngle(90.0f);
  // The facing and the arc's end are both 90 and both must point along -X. The limit is thus
  // measured from +Y and not from the facing; added to the facing it would land on -Y.
  m_cover->SetEndCoverAngle(90.0f);
  const std::vector<SColoredVertex> turned = m_cover->GetGizmoVertices();
  ExpectNear(vector3df(-0.2f, 0.0f, 0.025f), turned[1].Position, "tip a quarter turn on");
  ExpectNear(vector3df(-0.8f, 0.0f, 0.025f), turned[7].Position, "end limit at 90 degrees");
}

TEST_F(CoverSceneNodeTest, TheCoverAreaLiesBehindThePointAndStartsCollapsedOnIt) {
  std::vector<SColoredVertex> vertices = m_cover->GetVertices();
  for (int i = 24; i < 30; ++i)
    ExpectNear(vector3df(0.0f, 0.0f, 0.1f), vertices[i].Position, std::to_string(i));
  m_cover->SetDistToCover(2.0f);
  m_cover->SetDistToLeftCorner(1.0f);
  m_cover->SetDistToRightCorner(3.0f);
  vertices = m_cover->GetVertices();
  // Vertex 24 is the point itself and 25 lies straight behind it; 26 and 27 close the left side,
  // 28 and 29 the right. Distance 2 gives Y = -2, the left corner at 1 gives X = -1, the right one
  // at 3 gives X = 3.
  const vector3df expected[6] = {{0, 0, 0.1f},  {0, -2, 0.1f}, {-1, -2, 0.1f},
                                 {-1, 0, 0.1f}, {3, -2, 0.1f}, {3, 0, 0.1f}};
  for (int i = 0; i < 6; ++i) ExpectNear(expected[i], vertices[24 + i].Position, std::to_string(24 + i));
}

TEST_F(CoverSceneNodeTest, LeaningAddsTranslucentQuadsAndTheTranslucentPassDrawsThemWithTheArc) {
  EXPECT_EQ(DrawnArguments(), (std::vector<u32>{1, 1, 2})) << "opaque faces and gizmo; then the arc";
  m_cover->SetLeanLeft(true);
  m_cover->SetLeanRight(true);
  // Six indices a side, the left quad first. Both quads share the edge from 24 to 25.
  EXPECT_EQ(m_cover->GetIndices(CCoverSceneNode::LIST_TRANSLUCENT),
            (std::vector<u16>{24, 27, 26, 26, 25, 24, 24, 28, 29, 24, 25, 28}));
  EXPECT_EQ(m_cover->GetIndexCount(CCoverSceneNode::LIST_OPAQUE), 36);
  EXPECT_EQ(DrawnArguments(), (std::vector<u32>{1, 1, 2, 2})) << "the quads, then the arc";
  // With the left side off, the right quad's indices move to the front of the list and leave no
  // gap.
  m_cover->SetLeanLeft(false);
  EXPECT_EQ(m_cover->GetIndices(CCoverSceneNode::LIST_TRANSLUCENT),
            (std::vector<u16>{24, 28, 29, 24, 25, 28}));
}

TEST_F(CoverSceneNodeTest, TheSwitchOffHidesTheLabelsAndRegistersNothing) {
  orvane::scene::CTextSceneNodePtr label(new orvane::scene::CTextSceneNode(
      -1, nullptr, nullptr, vector3df(0.0f, 0.0f, 0.3f), L"0", SColor(255, 255, 0, 0)));
  m_cover->addChild(label.get());
  CCoverSceneNode::ShowCovers = false;
  // The label's visibility is read after DrawnArguments, which has by then drawn a frame under the
  // new setting of the switch.
  EXPECT_TRUE(DrawnArguments().empty());
  EXPECT_FALSE(label->isVisible());
  CCoverSceneNode::ShowCovers = true;
  EXPECT_FALSE(DrawnArguments().empty());
  EXPECT_TRUE(label->isVisible());
}

TEST_F(CoverSceneNodeTest, BuffersKeepTheirSizes) {
  // Bytes: 105 vertices of 16 are 1680, 222 arc indices of 2 are 444, 29 gizmo vertices are 464
  // and 50 gizmo indices are 100.
  const std::vector<u32> sizes = {1680, 168, 168, 444, 464, 100};
  const auto measure = [this] {
    std::vector<u32> out;
    // A missing buffer counts as 0 and so shows up as a wrong size instead of a null dereference.
    for (const orvane::video::IBufferPtr& buffer : m_cover->GetBuffers())
      out.push_back(buffer ? buffer->getSize() : 0);
    return out;
  };
  EXPECT_EQ(measure(), sizes);
  // The fullest node there is: an arc without an end, both leans, the jump arrow and high cover.
  // The sizes must already have room for all of it.
  m_cover->SetStartCoverAngle(2.0f);
  m_cover->SetEndCoverAngle(1.0f);
  m_cover->SetLeanLeft(true);
  m_cover->SetLeanRight(true);
  m_cover->SetIsJumpLowCover(true);
  m_cover->SetIsLowCover(false);
  EXPECT_EQ(measure(), sizes);
}

}  // namespace cover_node_test
