// The editor's cylinder and plane nodes on a recording driver: their index
// lists by sector count, enabled sectors, closing walls, modes and colours,
// their boxes and the triangles they hand to the collision code.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Orvane/SceneNodes/CylinderSceneNode.h"
#include "Orvane/SceneNodes/PlaneSceneNode.h"
#include "editorSceneFixture.h"

namespace {

using orvane::u8;
using orvane::core::aabbox3df;
using orvane::core::triangle3df;
using orvane::core::vector3df;
using orvane::video::SColor;

class ShapeNodeTest : public lanthorn::test::CEditorSceneFixture {
 protected:
  ShapeNodeTest() : m_cylinder(new CCylinderSceneNode(7)), m_plane(new CPlaneSceneNode(8)) {
    m_scene->getRootSceneNode()->addChild(m_cylinder.get());
    m_scene->getRootSceneNode()->addChild(m_plane.get());
    m_cylinder->Init();
    m_plane->Init();
    AddCamera(vector3df(400.0f, 0.0f, 50.0f), vector3df(0.0f, 0.0f, 50.0f));
    IWireframeBox::SetShowWireframe(true);
  }
  ~ShapeNodeTest() override { IWireframeBox::SetShowWireframe(false); }
  // One frame; the draws made while that node was being rendered.
  std::vector<orvane::test::SSceneRecord> DrawFrame(const orvane::scene::ISceneNode* node) {
    m_driver->Records.clear();
    m_scene->drawAll();
    std::vector<orvane::test::SSceneRecord> draws;
    for (const orvane::test::SSceneRecord& record : m_driver->recordsOf(orvane::test::SSceneRecord::DRAW))
      if (record.Node == node) draws.push_back(record);
    return draws;
  }
  int Opaque() const { return m_cylinder->GetIndexCount(CCylinderSceneNode::LIST_OPAQUE); }
  int Translucent() const { return m_cylinder->GetIndexCount(CCylinderSceneNode::LIST_TRANSLUCENT); }

  CCylinderSceneNodePtr m_cylinder;
  CPlaneSceneNodePtr m_plane;
};

TEST_F(ShapeNodeTest, DefaultCylinderIsEightOpaqueSectors) {
  EXPECT_EQ(m_cylinder->GetSectors(), 8);
  EXPECT_EQ(m_cylinder->GetVertexCount(), 50);
  EXPECT_EQ(Opaque(), 96);
  EXPECT_EQ(Translucent(), 0);
  EXPECT_EQ(m_cylinder->getBoundingBox(), aabbox3df(-50.0f, -50.0f, 0.0f, 50.0f, 50.0f, 100.0f));
}

TEST_F(ShapeNodeTest, TranslucentOddSidesMoveOnlyTheOddSectors) {
  m_cylinder->SetOddSidesColor(SColor(128, 0, 255, 255));
  // Four odd sectors of two side triangles each.
  EXPECT_EQ(Translucent(), 4 * 2 * 3);
  EXPECT_EQ(Opaque(), 96 - 24);
  const std::vector<orvane::u16> translucent = m_cylinder->GetIndices(CCylinderSceneNode::LIST_TRANSLUCENT);
  // The first translucent triangle is sector 1's: b = 2 S + 2 + 4 = 22.
  EXPECT_EQ(std::vector<orvane::u16>(translucent.begin(), translucent.begin() + 3),
            (std::vector<orvane::u16>{22, 24, 23}));
}

TEST_F(ShapeNodeTest, CylinderQueuesItsNonEmptyListsAndDrawsItsWireframeWithEach) {
  ASSERT_EQ(DrawFrame(m_cylinder.get()).size(), 2u) << "the opaque list and the wireframe";
  m_cylinder->SetOddSidesColor(SColor(128, 0, 255, 255));
  const std::vector<orvane::test::SSceneRecord> draws = DrawFrame(m_cylinder.get());
  ASSERT_EQ(draws.size(), 4u);
  EXPECT_EQ(draws[0].Argument, 1u);
  EXPECT_EQ(draws[0].Material, m_cylinder->getMaterial(0));
  EXPECT_EQ(draws[2].Argument, 2u);
  EXPECT_EQ(draws[2].Material, m_cylinder->getMaterial(1));

  m_cylinder->SetTopMode(0);
  m_cylinder->SetBottomMode(0);
  m_cylinder->SetSidesMode(0);
  EXPECT_TRUE(DrawFrame(m_cylinder.get()).empty()) << "nothing to queue";
}

TEST_F(ShapeNodeTest, PlaneDrawsOnceWithTheMaterialItsAlphaPicks) {
  std::vector<orvane::test::SSceneRecord> draws = DrawFrame(m_plane.get());
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].Material, m_plane->getMaterial(0));
  m_plane->SetColor(SColor(100, 0, 0, 255));
  draws = DrawFrame(m_plane.get());
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].Material, m_plane->getMaterial(0));
  EXPECT_EQ(draws[0].Matrix, m_plane->getAbsoluteTransformation());
}

struct SWedgeCase {
  const char* label;
  int enabled;
  bool closed;
  int opaqueTriangles;
};

class CylinderWedgeTest : public ShapeNodeTest, public testing::WithParamInterface<SWedgeCase> {};

TEST_P(CylinderWedgeTest, EnabledSectorsAndWalls) {
  m_cylinder->SetClosed(GetParam().closed);
  m_cylinder->SetEnabledSectors(GetParam().enabled);
  EXPECT_EQ(Opaque(), 3 * GetParam().opaqueTriangles);
  EXPECT_EQ(Translucent(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sectors, CylinderWedgeTest,
                         testing::Values(SWedgeCase{"ThreeClosed", 3, true, 3 + 3 + 6 + 4},
                                         SWedgeCase{"ThreeOpen", 3, false, 3 + 3 + 6},
                                         SWedgeCase{"NoneClosed", 0, true, 0},
                                         SWedgeCase{"AllClosed", 8, true, 32},
                                         SWedgeCase{"NegativeIsNone", -4, false, 0},
                                         SWedgeCase{"AboveCountIsAll", 99, false, 32}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ShapeNodeTest, ClosingWallsStandAtTheWedgesEdges) {
  m_cylinder->SetClosed(true);
  m_cylinder->SetEnabledSectors(3);
  const std::vector<orvane::u16> opaque = m_cylinder->GetIndices(CCylinderSceneNode::LIST_OPAQUE);
  ASSERT_EQ(opaque.size(), 48u);
  // The leading wall of sector 2 (b = 26), then the trailing wall of sector 0
  // (b = 18), outward only.
  EXPECT_EQ(std::vector<orvane::u16>(opaque.end() - 12, opaque.end()),
            (std::vector<orvane::u16>{27, 28, 0, 0, 28, 9, 18, 0, 21, 0, 9, 21}));
}

TEST_F(ShapeNodeTest, CylinderModesDoubleOrHideTheirParts) {
  m_cylinder->SetTopMode(3);
  EXPECT_EQ(Opaque(), 96 + 24);
  m_cylinder->SetTopMode(0);
  m_cylinder->SetBottomMode(0);
  m_cylinder->SetSidesMode(0);
  EXPECT_EQ(Opaque(), 0);
  EXPECT_EQ(Translucent(), 0);
}

TEST_F(ShapeNodeTest, SectorCountBelowOneLeavesBothListsEmpty) {
  m_cylinder->SetSectors(0);
  EXPECT_EQ(Opaque(), 0);
  EXPECT_EQ(Translucent(), 0);
  m_cylinder->SetSectors(5);
  EXPECT_EQ(m_cylinder->GetEnabledSectors(), 0);
  m_cylinder->SetEnabledSectors(5);
  EXPECT_EQ(m_cylinder->GetVertexCount(), 32);
  EXPECT_EQ(Opaque(), 5 * 4 * 3);
}

TEST_F(ShapeNodeTest, CylinderTrianglesCarryBothTypeBytesAndFollowTheNode) {
  m_cylinder->setPosition(vector3df(10.0f, 0.0f, 0.0f));
  m_cylinder->refreshAbsoluteTransformation(true);
  std::vector<triangle3df> triangles;
  std::vector<u8> types, sounds;
  m_cylinder->CollectTriangles(triangles, types, sounds, true);
  ASSERT_EQ(triangles.size(), 32u);
  EXPECT_EQ(types, std::vector<u8>(32, 1));
  EXPECT_EQ(sounds, std::vector<u8>(32, 0));
  // The first top triangle starts at the top centre.
  EXPECT_EQ(triangles[0].pointA, vector3df(10.0f, 0.0f, 100.0f));
}

struct SPlaneModeCase {
  const char* label;
  int mode;
  int indices;
};

class PlaneModeTest : public ShapeNodeTest, public testing::WithParamInterface<SPlaneModeCase> {};

TEST_P(PlaneModeTest, IndexCount) {
  m_plane->SetFaceMode(GetParam().mode);
  EXPECT_EQ(m_plane->GetIndexCount(), GetParam().indices);
}

INSTANTIATE_TEST_SUITE_P(Modes, PlaneModeTest,
                         testing::Values(SPlaneModeCase{"Up", 0, 6}, SPlaneModeCase{"Down", 1, 6},
                                         SPlaneModeCase{"Both", 2, 12}, SPlaneModeCase{"Other", 3, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ShapeNodeTest, PlaneAlphaPicksItsMaterial) {
  const orvane::video::CMaterialPtr opaque = m_plane->getMaterial(0);
  m_plane->SetColor(SColor(100, 255, 0, 0));
  const orvane::video::CMaterialPtr translucent = m_plane->getMaterial(0);
  EXPECT_NE(opaque, translucent);
  EXPECT_EQ(m_plane->getMaterial(5), translucent);
  m_plane->SetColor(SColor(255, 255, 0, 0));
  EXPECT_EQ(m_plane->getMaterial(0), opaque);
  EXPECT_EQ(m_plane->GetIndexCount(), 6);
}

TEST_F(ShapeNodeTest, PlaneOfSizeZeroKeepsAUnitThickBox) {
  EXPECT_EQ(m_plane->getBoundingBox(), aabbox3df(-25.0f, -25.0f, -0.5f, 25.0f, 25.0f, 0.5f));
  m_plane->SetSize(orvane::core::vector2d<float>(0.0f, 0.0f));
  EXPECT_EQ(m_plane->getBoundingBox(), aabbox3df(0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.5f));
}

TEST_F(ShapeNodeTest, PlaneTrianglesCarryItsCollisionType) {
  m_plane->SetCollisionType(3);
  std::vector<triangle3df> triangles;
  std::vector<u8> types, sounds;
  m_plane->CollectTriangles(triangles, types, sounds, false);
  ASSERT_EQ(triangles.size(), 2u);
  EXPECT_EQ(types, (std::vector<u8>{3, 3}));
  EXPECT_EQ(sounds, (std::vector<u8>{0, 0}));
  EXPECT_EQ(triangles[0], triangle3df(vector3df(-25, -25, 0), vector3df(25, -25, 0), vector3df(25, 25, 0)));
}

}  // namespace
