// The timeline root: a bare root never leaves its range and stays at time 0.
#include <gtest/gtest.h>

#include "orvane/collada/ITimelineBase.h"

namespace orvane::test {
namespace {

TEST(TimelineBase, ABareRootStaysAtTimeZeroAndNeverLeavesItsRange) {
  const collada::ITimelineBasePtr root = new collada::ITimelineBase;
  EXPECT_EQ(root->getCurrentTime(), 0.0f);
  for (f32 delta : {0.0f, 1.0f, -1.0f, 1e30f}) {
    EXPECT_FALSE(root->wouldLeaveRange(delta)) << delta;
    root->update(delta);
    EXPECT_EQ(root->getCurrentTime(), 0.0f) << delta;
  }
}

}  // namespace
}  // namespace orvane::test
