// The editor's box node on a recording driver: its index lists by face
// colour and mode, its box, what it queues and draws in a frame (wireframe
// included), and the triangles it hands to collision and snapping.
#include "Orvane/SceneNodes/BoxSceneNode.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "editorSceneFixture.h"

namespace {

using orvane::u16;
using orvane::core::aabbox3df;
using orvane::core::triangle3df;
using orvane::core::vector3df;
using orvane::video::SColor;

// A box node initialised under the root of the render device's scene, seen
// by a camera; the wireframe option on.
class BoxSceneNodeTest : public lanthorn::test::CEditorSceneFixture {
 protected:
  // The camera is needed before anything is drawn: DrawFrame goes through drawAll, which renders
  // what a camera sees. It looks along the x axis at half the height of the fresh box, (0, 0, 25).
  BoxSceneNodeTest() : m_box(new CBoxSceneNode(7)) {
    AddCamera(vector3df(200.0f, 0.0f, 25.0f), vector3df(0.0f, 0.0f, 25.0f));
    m_scene->getRootSceneNode()->addChild(m_box.get());
    m_box->Init();
    // This switch is static, shared by every wireframe box in the process, so the destructor turns
    // it off again. Left on, it would add wireframe draws to tests that run later.
    IWireframeBox::SetShowWireframe(true);
  }
  ~BoxSceneNodeTest() override { IWireframeBox::SetShowWireframe(false); }

  // One frame; answers the draws made while the box was being rendered.
  std::vector<orvane::test::SSceneRecord> DrawFrame() {
    // Records pile up on the driver from frame to frame. Without this a second DrawFrame in the
    // same test would count the first one's draws as well.
    m_driver->Records.clear();
    m_scene->drawAll();
    std::vector<orvane::test::SSceneRecord> draws;
    // Filtering by node keeps draws made for anything else in the scene out of the counts the
    // tests compare.
    for (const orvane::test::SSceneRecord& record : m_driver->recordsOf(orvane::test::SSceneRecord::DRAW))
      if (record.Node == m_box.get()) draws.push_back(record);
    return draws;
  }

  // The forward pair of a face: b, b+1, b+2, b+2, b+3, b.
  static std::vector<u16> Forward(u16 face) {
    // Each face owns four vertices in a row, so face 2 starts at vertex 8 and its pair is 8, 9,
    // 10, 10, 11, 8.
    const u16 b = static_cast<u16>(4 * face);
    // The casts are required: b + 1 is an int, and a braced list of u16 refuses to narrow it.
    return {b, u16(b + 1), u16(b + 2), u16(b + 2), u16(b + 3), b};
  }

  CBoxSceneNodePtr m_box;
};

// Six faces with two triangles each make the 36 indices. The box is centred in x and y but rises
// from z = 0 to 50, so the node's position is the middle of its underside.
TEST_F(BoxSceneNodeTest, FreshBoxIsOpaqueFiftyUnitsStandingOnItsOrigin) {
  std::vector<u16> expected;
  for (u16 face = 0; face < 6; ++face) {
    const std::vector<u16> pair = Forward(face);
    expected.insert(expected.end(), pair.begin(), pair.end());
  }
  EXPECT_EQ(36, m_box->GetIndexCount(CBoxSceneNode::LIST_OPAQUE));
  EXPECT_EQ(expected, m_box->GetIndices(CBoxSceneNode::LIST_OPAQUE));
  EXPECT_EQ(0, m_box->GetIndexCount(CBoxSceneNode::LIST_TRANSLUCENT));
  EXPECT_EQ(aabbox3df(-25.0f, -25.0f, 0.0f, 25.0f, 25.0f, 50.0f), m_box->getBoundingBox());
  EXPECT_EQ(orvane::scene::MakeNodeType('n', 'v', 'b', 'x'), m_box->getType());
  EXPECT_EQ(2u, m_box->getMaterialCount());
  EXPECT_NE(m_box->getMaterial(0), m_box->getMaterial(1));
  // Only two materials exist, yet index 5 is still answered, with the second one.
  EXPECT_EQ(m_box->getMaterial(1), m_box->getMaterial(5));
  EXPECT_EQ(nullptr, m_box->clone()) << "editor nodes are never copied";
  const CBoxSceneNodePtr fresh(new CBoxSceneNode(-1));
  // The mask takes the five lowest flag bits, so 0x18 requires bits 3 and 4 to be set and bits 0
  // to 2 to be clear.
  EXPECT_EQ(0x18u, fresh->getFlags() & 0x1Fu) << "visible in both bits, culling off";
  EXPECT_NE(0u, fresh->getFlags() & orvane::scene::ESNF_ACTIVE);
}

// One row sets one face's mode. The indices are what that face alone should then contribute; they
// go unused when the face number is outside 0 to 5.
struct SModeCase {
  const char* name;
  int face;
  int mode;
  std::vector<u16> indices;  // of that face, in the opaque list
};

class BoxFaceModes : public BoxSceneNodeTest, public ::testing::WithParamInterface<SModeCase> {};

// A face's indices stay at its place in face order, whatever their number: a hidden face closes
// the gap and a two-sided one pushes the later faces back.
TEST_P(BoxFaceModes, WriteTheFaceIndicesInPlace) {
  const SModeCase& c = GetParam();
  m_box->SetFaceMode(c.face, c.mode);
  std::vector<u16> expected;
  for (u16 face = 0; face < 6; ++face) {
    // For faces 6 and -1 this comparison never holds, so the expected list is the untouched
    // forward one and the call must have changed nothing.
    const std::vector<u16> part = face == c.face ? c.indices : Forward(face);
    expected.insert(expected.end(), part.begin(), part.end());
  }
  EXPECT_EQ(expected, m_box->GetIndices(CBoxSceneNode::LIST_OPAQUE));
  EXPECT_EQ(0, m_box->GetIndexCount(CBoxSceneNode::LIST_TRANSLUCENT));
}

// Reversing a triangle swaps its last two indices: 16, 17, 18 becomes 16, 18, 17. Mode 3 writes
// the reversed pair before the forward one, giving that face 12 indices and the list 42. A hidden
// face leaves 30, and an unknown mode such as 7 acts like mode 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxFaceModes,
    ::testing::Values(SModeCase{"TopBothReverseFirst", 0, 3, {0, 2, 1, 2, 0, 3, 0, 1, 2, 2, 3, 0}},
                      SModeCase{"SideThreeReversed", 4, 2, {16, 18, 17, 18, 16, 19}},
                      SModeCase{"BottomHidden", 1, 0, {}},
                      SModeCase{"UnknownModeDrawsNothing", 5, 7, {}},
                      SModeCase{"FaceOutOfRangeIgnored", 6, 0, {}},
                      SModeCase{"NegativeFaceIgnored", -1, 0, {}}),
    [](const ::testing::TestParamInfo<SModeCase>& info) { return std::string(info.param.name); });

TEST_F(BoxSceneNodeTest, TranslucentFaceMovesToTheSecondListAndDrawsTheWireframeTwice) {
  const std::vector<orvane::test::SSceneRecord> opaqueOnly = DrawFrame();
  ASSERT_EQ(2u, opaqueOnly.size()) << "the opaque list and the wireframe";

  // Alpha below 255 moves the face's six indices from one list to the other, so 36 falls to 30.
  // Side 1 is face 2, after top and bottom.
  m_box->SetFaceColor(CBoxSceneNode::FACE_SIDE1, SColor(128, 255, 0, 0));
  EXPECT_EQ(30, m_box->GetIndexCount(CBoxSceneNode::LIST_OPAQUE));
  EXPECT_EQ(Forward(2), m_box->GetIndices(CBoxSceneNode::LIST_TRANSLUCENT));

  const std::vector<orvane::test::SSceneRecord> draws = DrawFrame();
  // The order counts: opaque list, its wireframe, translucent list, its wireframe. That is why the
  // lists are looked for at 0 and 2.
  ASSERT_EQ(4u, draws.size()) << "each list with its own wireframe";
  EXPECT_EQ(1u, draws[0].Argument);
  EXPECT_EQ(m_box->getMaterial(0), draws[0].Material);
  EXPECT_EQ(2u, draws[2].Argument);
  EXPECT_EQ(m_box->getMaterial(1), draws[2].Material);
  for (const orvane::test::SSceneRecord& draw : draws)
    EXPECT_EQ(m_box->getAbsoluteTransformation(), draw.Matrix) << "drawn with the node's transformation";
}

TEST_F(BoxSceneNodeTest, WireframeStandsJustOutsideTheBoxAndFollowsItsSwitches) {
  const orvane::video::CVertexStreamsPtr& streams = m_box->GetWireframeStreams();
  ASSERT_TRUE(streams);
  // The mapping object has to outlive corners, which points into the mapped memory of the eight
  // vertices.
  orvane::video::SMappedConstBuffer mapping(streams->getStream(0).Buffer, 0, 8 * sizeof(SColoredVertex));
  const auto* corners = static_cast<const SColoredVertex*>(mapping.get());
  ASSERT_NE(nullptr, corners);
  // Starting from the first corner keeps any point that is not a corner out of the measured box.
  aabbox3df box(corners[0].Position);
  for (int i = 0; i < 8; ++i) {
    box.includePoint(corners[i].Position);
    EXPECT_EQ(SColor(255, 0, 255, 0), corners[i].Color);
  }
  // Each side lies 0.01 beyond the box, the underside included: z runs from -0.01 to 50.01.
  EXPECT_EQ(aabbox3df(-25.01f, -25.01f, -0.01f, 25.01f, 25.01f, 50.01f), box);
  EXPECT_EQ(vector3df(-25.01f, -25.01f, 50.01f), corners[0].Position);
  EXPECT_EQ(vector3df(25.01f, -25.01f, -0.01f), corners[7].Position);

  IWireframeBox::SetShowWireframe(false);
  EXPECT_EQ(1u, DrawFrame().size()) << "the option is off";
  // The shared option goes back on so that the next count depends on this box's own switch alone.
  IWireframeBox::SetShowWireframe(true);
  // This SetVisible belongs to the wireframe; the node's own setVisible would hide the faces too.
  m_box->IWireframeBox::SetVisible(false);
  EXPECT_EQ(1u, DrawFrame().size()) << "the owner switched it off";
}

TEST_F(BoxSceneNodeTest, BoxWithEveryFaceHiddenQueuesAndDrawsNothing) {
  for (int face = 0; face < 6; ++face) m_box->SetFaceMode(face, 0);
  // The wireframe goes as well, although its option is on: it is drawn only along with a list that
  // has indices.
  EXPECT_TRUE(DrawFrame().empty());
  // One face comes back so that the second empty frame can only be due to the hidden node.
  m_box->SetFaceMode(0, 1);
  m_box->setVisible(false);
  EXPECT_TRUE(DrawFrame().empty()) << "a hidden node queues nothing";
}

TEST_F(BoxSceneNodeTest, CollectsTwelveTrianglesTranslucentOnesReversed) {
  m_box->SetFaceType(CBoxSceneNode::FACE_BOTTOM, 9);
  m_box->SetFaceType(8, 5);  // ignored
  m_box->SetFaceColor(CBoxSceneNode::FACE_SIDE1, SColor(128, 255, 0, 0));
  m_box->setPosition(vector3df(100.0f, 0.0f, 0.0f));
  // No frame is drawn here, so the new position has to be worked into the absolute transformation
  // by hand before world triangles are asked for.
  m_box->refreshAbsoluteTransformation();

  std::vector<triangle3df> triangles;
  std::vector<orvane::u8> faceTypes, boxTypes;
  // With false the triangles stay in the node's own space: x is still -25 to 25 although the node
  // stands at 100.
  m_box->CollectTriangles(triangles, faceTypes, boxTypes, false);
  ASSERT_EQ(12u, triangles.size());
  ASSERT_EQ(12u, faceTypes.size());
  ASSERT_EQ(12u, boxTypes.size());
  EXPECT_EQ(triangle3df(vector3df(-25, -25, 50), vector3df(25, -25, 50), vector3df(25, 25, 50)), triangles[0]);
  // Opaque: top, bottom, sides 2 to 4; then side 1 from the translucent list.
  const std::vector<orvane::u8> expectedTypes = {0, 0, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(expectedTypes, faceTypes);
  EXPECT_EQ(std::vector<orvane::u8>(12, 0), boxTypes);
  // Side 1's first triangle is 8, 9, 10, handed out as 10, 9, 8.
  EXPECT_EQ(triangle3df(vector3df(-25, 25, 50), vector3df(-25, -25, 50), vector3df(-25, -25, 0)), triangles[10]);

  std::vector<triangle3df> world;
  // Only the triangle vector is new. The type vectors still hold the first call's 12 entries and
  // end at 24. With true the node's transformation applies: x = -25 and 25 become 75 and 125.
  m_box->CollectTriangles(world, faceTypes, boxTypes, true);
  ASSERT_EQ(12u, world.size());
  EXPECT_EQ(triangle3df(vector3df(75, -25, 50), vector3df(125, -25, 50), vector3df(125, 25, 50)), world[0]);
  EXPECT_EQ(24u, faceTypes.size()) << "appended";
}

TEST_F(BoxSceneNodeTest, ResizingRewritesGeometryBoxAndWireframe) {
  // Width and depth are split around the origin and height is not: 10 by 20 by 30 gives x -5 to 5,
  // y -10 to 10, z 0 to 30.
  m_box->SetSize(vector3df(10.0f, 20.0f, 30.0f));
  EXPECT_EQ(aabbox3df(-5.0f, -10.0f, 0.0f, 5.0f, 10.0f, 30.0f), m_box->getBoundingBox());
  std::vector<triangle3df> triangles;
  std::vector<orvane::u8> faceTypes, boxTypes;
  m_box->CollectTriangles(triangles, faceTypes, boxTypes, false);
  EXPECT_EQ(triangle3df(vector3df(-5, -10, 30), vector3df(5, -10, 30), vector3df(5, 10, 30)), triangles[0]);
  orvane::video::SMappedConstBuffer mapping(m_box->GetWireframeStreams()->getStream(0).Buffer, 0,
                                            8 * sizeof(SColoredVertex));
  const auto* corners = static_cast<const SColoredVertex*>(mapping.get());
  ASSERT_NE(nullptr, corners);
  // Corner 2 is the one at the positive x and y end of the top, again 0.01 outside: (5, 10, 30)
  // plus 0.01 on each axis.
  EXPECT_EQ(vector3df(5.01f, 10.01f, 30.01f), corners[2].Position);
}

}  // namespace
