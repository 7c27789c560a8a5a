// The level-view fixture under a display: a level window that cannot be made
// fails the test instead of skipping it as though there were no display.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "levelViewFixture.h"
#include "platform/dialogs.h"

namespace {

class LevelViewFixtureGui : public lanthorn::test::CLevelViewFixture {};

TEST_F(LevelViewFixtureGui, AWindowThatCouldNotBeMadeUnderADisplayFails) {
  ASSERT_TRUE(platform::dialogs::HasDisplay());
  testing::TestPartResultArray results;
  {
    const testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    CLevelWindow* made = mWindow;
    mWindow = nullptr;
    SetUp();
    mWindow = made;
  }
  ASSERT_EQ(results.size(), 1);
  EXPECT_EQ(results.GetTestPartResult(0).type(), testing::TestPartResult::kFatalFailure)
      << results.GetTestPartResult(0).message();
}

}  // namespace
