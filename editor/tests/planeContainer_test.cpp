// The plane container on a recording driver: its index counts by face
// mode, the material its colour's alpha picks, its box, and that it draws in
// the world transformation its caller set.
#include <vector>

#include <gtest/gtest.h>

#include "Orvane/SceneNodes/PlaneContainer.h"
#include "editorSceneFixture.h"

namespace {

using orvane::core::aabbox3df;
using orvane::core::vector3df;
using orvane::video::SColor;

// Drives one plane through its setters and checks both what it reports and what reaches the
// recording driver. GoogleTest builds a new fixture for each test, so a mode, colour or size set
// in one never reaches another. Render empties the driver's records before it draws, so they
// describe the latest call alone.
class PlaneContainerTest : public lanthorn::test::CEditorSceneFixture {
 protected:
  PlaneContainerTest() { mPlane.Init(m_driver.get()); }
  // The draws of one Render.
  std::vector<orvane::test::SSceneRecord> Render() {
    m_driver->Records.clear();
    mPlane.Render(m_driver.get());
    return m_driver->recordsOf(orvane::test::SSceneRecord::DRAW);
  }

  CPlaneContainer mPlane;
};

TEST_F(PlaneContainerTest, StartsAsTheNodesBlueSquareFacingUp) {
  // Covers a container before Init and after Init with a null driver: both must leave it without
  // indices, and drawing it must be harmless.
  CPlaneContainer bare;
  EXPECT_EQ(bare.GetSize(), orvane::core::vector2d<float>(0.0f, 0.0f));
  EXPECT_EQ(bare.GetIndexCount(), 0);
  bare.Render(m_driver.get());
  bare.Init(nullptr);
  EXPECT_EQ(bare.GetIndexCount(), 0);

  EXPECT_EQ(mPlane.GetSize(), orvane::core::vector2d<float>(50.0f, 50.0f));
  EXPECT_EQ(mPlane.GetColor(), SColor(255, 0, 0, 255));
  EXPECT_EQ(mPlane.GetFaceMode(), 0);
  EXPECT_EQ(mPlane.GetIndexCount(), 6);
  EXPECT_EQ(mPlane.GetMaterialCount(), 1u);
  // Half of 50 on either side of the origin gives 25, and the thickness of 1 gives 0.5.
  EXPECT_EQ(mPlane.GetBoundingBox(), aabbox3df(-25.0f, -25.0f, -0.5f, 25.0f, 25.0f, 0.5f));
}

TEST_F(PlaneContainerTest, FaceModesGiveTheirIndexCounts) {
  const struct {
    int mode;
    int indices;
    size_t draws;
  } cases[] = {{0, 6, 1}, {1, 6, 1}, {2, 12, 1}, {3, 0, 0}, {-1, 0, 0}, {99, 0, 0}};
  for (const auto& c : cases) {
    mPlane.SetFaceMode(c.mode);
    EXPECT_EQ(mPlane.GetIndexCount(), c.indices) << c.mode;
    EXPECT_EQ(Render().size(), c.draws) << c.mode;
  }
}

TEST_F(PlaneContainerTest, AlphaPicksTheMaterialWithoutRebuildingTheIndices) {
  // Twelve indices differ from the initial six, so a colour change that reset the mode would show.
  mPlane.SetFaceMode(2);
  const orvane::video::CMaterialPtr opaque = mPlane.GetMaterial(0);
  mPlane.SetColor(SColor(100, 50, 100, 50));
  const orvane::video::CMaterialPtr translucent = mPlane.GetMaterial(0);
  // One null pointer would satisfy the inequality below, so both are required first.
  ASSERT_TRUE(opaque);
  ASSERT_TRUE(translucent);
  EXPECT_NE(opaque, translucent);
  // An index past the single material still yields the current one.
  EXPECT_EQ(mPlane.GetMaterial(7), translucent);
  EXPECT_EQ(mPlane.GetIndexCount(), 12);
  std::vector<orvane::test::SSceneRecord> draws = Render();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].Material, translucent);

  // Only alpha differs from the previous colour, so it alone must bring back the very same opaque
  // material.
  mPlane.SetColor(SColor(255, 50, 100, 50));
  EXPECT_EQ(mPlane.GetMaterial(0), opaque);
  EXPECT_EQ(mPlane.GetIndexCount(), 12);
  draws = Render();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].Material, opaque);
}

TEST_F(PlaneContainerTest, SizeZeroKeepsAUnitThickBox) {
  mPlane.SetSize(orvane::core::vector2d<float>(400.0f, 100.0f));
  EXPECT_EQ(mPlane.GetBoundingBox(), aabbox3df(-200.0f, -50.0f, -0.5f, 200.0f, 50.0f, 0.5f));
  // Width and height collapse to zero while the depth stays at 0.5 either way.
  mPlane.SetSize(orvane::core::vector2d<float>(0.0f, 0.0f));
  EXPECT_EQ(mPlane.GetBoundingBox(), aabbox3df(0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.5f));
}

TEST_F(PlaneContainerTest, DrawsInTheCallersWorldTransformAndSetsNone) {
  orvane::core::matrix4 world;
  world.setTranslation(vector3df(10.0f, 20.0f, 30.0f));
  world.setScale(vector3df(2.0f, 2.0f, 2.0f));
  // Set before Render clears the records, so a TRANSFORM found below could only come from the
  // plane itself.
  m_driver->setTransform(orvane::video::ETS_WORLD, world);
  const std::vector<orvane::test::SSceneRecord> draws = Render();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].Matrix, world);
  for (const orvane::test::SSceneRecord& record : m_driver->Records)
    EXPECT_NE(record.Kind, orvane::test::SSceneRecord::TRANSFORM);
}

}  // namespace
