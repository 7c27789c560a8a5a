// How a light holds its transformation, answers its direction and gives its
// matrix block back to the pool when its last reference goes.
#include <thread>

#include <gtest/gtest.h>

#include "orvane/video/CMatrixPool.h"
#include "orvane/video/SLight.h"

namespace orvane::video {
namespace {

TEST(LightRelease, TheLastReferenceReturnsAnOwnedBlockWhichTheNextOwnerReceives) {
  const u32 blocks = getLiveMatrixBlockCount();
  // Kept past the light's life purely as an address to compare; it must not be read through once
  // the block is back in the pool.
  const core::matrix4* first = nullptr;
  {
    const SLightPtr light = SLight::create();
    first = light->Transformation.getWritable();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(getLiveMatrixBlockCount(), blocks + 1);
  }
  EXPECT_EQ(getLiveMatrixBlockCount(), blocks);
  const SLightPtr next = SLight::create();
  // Relies on no other block being taken or returned since the release above.
  EXPECT_EQ(next->Transformation.getWritable(), first) << "the freed block heads the free list";
}

TEST(LightRelease, ABorrowingLightLeavesTheBorrowedMatrixUntouched) {
  core::matrix4 node;
  node.setTranslation(core::vector3df(4, 5, 6));
  const core::matrix4 before = node;
  const u32 blocks = getLiveMatrixBlockCount();
  {
    const SLightPtr light = SLight::create();
    light->Transformation.setShared(&node);
    // Compares addresses: the light reads the caller's matrix in place, so that matrix has to
    // outlive the light.
    EXPECT_EQ(&light->getTransformation(), &node);
    // A borrowing light occupies no pool block, so its release has none to return.
    EXPECT_EQ(getLiveMatrixBlockCount(), blocks);
  }
  EXPECT_EQ(node, before);
  EXPECT_EQ(getLiveMatrixBlockCount(), blocks);
}

// The direction is not normalised: a scale of 2 gives (0, 0, 2) with length 2, so a caller that
// needs a unit vector must normalise it.
TEST(LightRelease, DirectionIsTheLocalZAxisAsItStands) {
  struct Case {
    f32 scale;
    core::vector3df direction;
  };
  const Case cases[] = {{1.0f, core::vector3df(0, 0, 1)}, {2.0f, core::vector3df(0, 0, 2)}};
  for (const Case& c : cases) {
    const SLightPtr light = SLight::create();
    light->Transformation.getWritable()->setScale(core::vector3df(c.scale, c.scale, c.scale));
    EXPECT_EQ(light->getDirection(), c.direction) << c.scale;
    EXPECT_EQ(light->getDirection().getLength(), c.scale);
  }
}

TEST(LightRelease, TwoThreadsCreatingAndReleasingLightsLeaveThePoolBalanced) {
  const u32 blocks = getLiveMatrixBlockCount();
  const auto churn = [] {
    for (int i = 0; i < 100000; ++i) {
      const SLightPtr light = SLight::create();
      light->Transformation.getWritable()->setTranslation(core::vector3df(static_cast<f32>(i), 0, 0));
      // Adds a second reference in every pass; the block may go back only when both are gone.
      const SLightPtr second = light;
    }
  };
  std::thread a(churn);
  std::thread b(churn);
  a.join();
  b.join();
  // Read after both joins, when no thread can still change the count.
  EXPECT_EQ(getLiveMatrixBlockCount(), blocks);
}

}  // namespace
}  // namespace orvane::video
