// The window surface's placement and orientation: points between the
// caller's view and the surface, the orientation scope, read-back
// preparation, and the GPU analysis request taken by the next scene.
#include <gtest/gtest.h>

#include "orvane/debugger/CGPUAnalyzer.h"
#include "videoDriverTestSupport.h"

namespace orvane::video::test {
namespace {

// Gives each test an initialized recording driver whose main window is 800 x 600. The window
// pointer is borrowed from the driver and is good only while the driver is held.
class WindowSurface : public ::testing::Test {
 protected:
  void SetUp() override {
    driver = new CRecordingDriver();
    driver->onResize(core::dimension2d<s32>(800, 600));
    window = driver->getWindowTarget();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the pointer
    // unchecked.
    ASSERT_NE(window, nullptr);
  }
  boost::intrusive_ptr<CRecordingDriver> driver;
  IRenderTarget* window = nullptr;
};

struct SOrientationCase {
  u8 orientation;
  s32 surfaceX, surfaceY;  // where the caller's (10, 20) lands
};

class WindowSurfaceOrientation : public WindowSurface,
                                 public ::testing::WithParamInterface<SOrientationCase> {};

// Points are converted in place, so the way back starts from the turned point. On the 800 x 600
// surface, (x, y) becomes (y, 600 - x) for orientation 1, (800 - x, 600 - y) for 2 and (800 - y,
// x) for 3; (10, 20) thus lands on (20, 590), (790, 580) and (780, 10).
TEST_P(WindowSurfaceOrientation, PointsTurnOntoTheSurfaceAndBack) {
  const SOrientationCase& c = GetParam();
  window->setOrientation(c.orientation);
  s32 x = 10, y = 20;
  driver->toSurface(x, y);
  EXPECT_EQ(x, c.surfaceX);
  EXPECT_EQ(y, c.surfaceY);
  driver->fromSurface(x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
}

// An 800 x 600 surface: a quarter turn makes the caller's view 600 x 800.
INSTANTIATE_TEST_SUITE_P(Cases, WindowSurfaceOrientation,
                         ::testing::Values(SOrientationCase{0, 10, 20}, SOrientationCase{1, 20, 590},
                                           SOrientationCase{2, 790, 580}, SOrientationCase{3, 780, 10}));

TEST_F(WindowSurface, PlacedTargetAddsItsOriginWithoutTurning) {
  window->setSurfacePlacement(core::position2d<s32>(5, 7), core::dimension2d<s32>(10, 10));
  s32 x = 10, y = 20;
  driver->toSurface(x, y);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 27);
  driver->fromSurface(x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
}

TEST_F(WindowSurface, QuarterTurnsSwapSizeViewportAndRectangles) {
  window->setViewport(core::rect<s32>(0, 0, 400, 300));
  {
    // The scope turns the window when constructed and restores it when destroyed, so the inner
    // braces decide where the checks for the original orientation may begin.
    IVideoDriver::SOrientationScope turned(*driver, 1);
    EXPECT_EQ(window->getOrientation(), 1);
    EXPECT_EQ(window->getSize(), core::dimension2d<s32>(600, 800));
    EXPECT_EQ(window->getViewport(), core::rect<s32>(0, 0, 300, 400));
    core::rect<s32> area(1, 2, 3, 4);
    driver->swapForOrientation(area);
    EXPECT_EQ(area, core::rect<s32>(2, 1, 4, 3));
  }
  EXPECT_EQ(window->getOrientation(), 0);
  EXPECT_EQ(window->getSize(), core::dimension2d<s32>(800, 600));
  EXPECT_EQ(window->getViewport(), core::rect<s32>(0, 0, 400, 300));

  window->setOrientation(2);  // a half turn keeps the axes
  core::rect<s32> area(1, 2, 3, 4);
  driver->swapForOrientation(area);
  EXPECT_EQ(area, core::rect<s32>(1, 2, 3, 4));
  EXPECT_EQ(window->getSize(), core::dimension2d<s32>(800, 600));
}

TEST_F(WindowSurface, ReadBackAppliesPendingClearsAndClampsToTheViewport) {
  driver->clearBuffers(ECB_COLOR);
  // The area overshoots on three sides: left -5 becomes 0, right 900 becomes 800 and bottom 700
  // becomes 600, while the top of 10 already fits and stays.
  core::rect<s32> area(-5, 10, 900, 700);
  driver->prepareReadBack(area, false);
  EXPECT_TRUE(driver->callsNamed("clear").empty()) << "told not to apply";
  EXPECT_EQ(area, core::rect<s32>(0, 10, 800, 600));

  // The clear was only noted by clearBuffers and survived the call with false. This call, which
  // applies by default, issues it once.
  driver->prepareReadBack(area);
  EXPECT_EQ(driver->callsNamed("clear").size(), 1u);
  EXPECT_FALSE(driver->getFlags(EDF_APPLY_TARGET));
}

TEST_F(WindowSurface, AnalysisRequestCapturesTheNextSceneOnly) {
  EXPECT_TRUE(driver->requestGPUAnalysis(debugger::EGAF_TRIANGLES));
  EXPECT_TRUE(driver->isGPUAnalysisRequested());
  EXPECT_FALSE(driver->isGPUAnalyzerCapturing());
  ASSERT_TRUE(driver->beginScene(0));
  // beginScene uses up the request as it starts capturing, which is why a later scene is not
  // captured.
  EXPECT_FALSE(driver->isGPUAnalysisRequested());
  EXPECT_TRUE(driver->isGPUAnalyzerCapturing());
  driver->endScene();
  EXPECT_FALSE(driver->isGPUAnalyzerCapturing());
  debugger::CGPUAnalyzer* analyzer = driver->findGPUAnalyzer();
  ASSERT_NE(analyzer, nullptr);
  // The analyzer reads state 2 once the captured scene has ended; reset() takes it back to 0,
  // where the uncaptured scene leaves it.
  EXPECT_EQ(analyzer->getState(), 2u);
  ASSERT_EQ(analyzer->getFrameBuffers().size(), 1u);
  EXPECT_EQ(analyzer->getFrameBuffers()[0]->getDesc().Name, "FB");
  EXPECT_EQ(analyzer->getFrameBuffers()[0]->getDesc().SubId, 0);
  EXPECT_EQ(analyzer->getFlags(), u32(debugger::EGAF_TRIANGLES));
  // The next scene is not captured again.
  analyzer->reset();
  ASSERT_TRUE(driver->beginScene(0));
  EXPECT_FALSE(driver->isGPUAnalyzerCapturing());
  driver->endScene();
  EXPECT_EQ(analyzer->getState(), 0u);
}

}  // namespace
}  // namespace orvane::video::test
