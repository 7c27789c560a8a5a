// The level view's frame through the solution's post-process, on a null
// driver that records its calls, with the render-target manager and the
// compositor set: with the output "Scene" the scene is drawn into it, the
// driver goes back to the canvas's target, the define's chain runs there and
// the manager ends its scene pass, in that order; without "Scene" the scene
// is drawn straight to the canvas and nothing else runs.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "LevelWindow/LevelCanvas.h"
#include "bloomChain.h"
#include "commonExtend/CRTMgr.h"
#include "commonExtend/CXMLCompositorSet.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/video/IRenderTarget.h"
#include "testSupport.h"
#include "videoDriverTestSupport.h"

namespace level_canvas_post_process {

using orvane::video::IRenderTarget;

// What happened, in order, and the render target that was current then.
struct SStep {
  std::string what;
  const IRenderTarget* target;
};

// The parameter-set file of the body, as the engine reads one.
orvane::io::IReadFilePtr SetFileOf(const std::string& body, const char* name) {
  const std::string bytes = lanthorn::test::ParamSetFile(body);
  auto* memory = new orvane::u8[bytes.size()];
  std::memcpy(memory, bytes.data(), bytes.size());
  return orvane::io::createMemoryReadFile(memory, static_cast<orvane::u32>(bytes.size()), name, true);
}

// The manager, which notes the end of its scene pass: every temporary
// output is free again then.
class CNotingRenderTargets : public comext::CRTMgr {
 public:
  CNotingRenderTargets(orvane::video::IVideoDriver* driver, std::vector<SStep>& steps)
      : CRTMgr(driver), mSteps(steps) {}
  void releaseAllTempRTOs() override {
    mSteps.push_back({"end of the scene pass", getDriver()->getCurrentRenderTarget()});
    CRTMgr::releaseAllTempRTOs();
  }

 private:
  std::vector<SStep>& mSteps;
};

// The pass of the chain "Look": it notes that it ran and takes a temporary
// output of 32 x 32, as a blit into a temporary does.
struct SChainRun {
  std::vector<SStep>* steps = nullptr;
  FixedString temporary;
};
void NoteLookPass(orvane::video::IVideoDriver* driver, comext::CXMLCompositorSet* set, const FixedString&,
                  void* user) {
  auto* run = static_cast<SChainRun*>(user);
  run->steps->push_back({"chain", driver->getCurrentRenderTarget()});
  set->getRenderTargets()->acquireTempRTO(orvane::core::dimension2d<orvane::s32>(32, 32), 1, 10, 0, 62,
                                          run->temporary);
}

// A recording driver drawing into a canvas target of 320 x 240, the manager
// with the screen of that size, and the compositor set over the chain
// "Look".
class LevelCanvasPostProcess : public testing::Test {
 protected:
  LevelCanvasPostProcess() { mRun.steps = &mSteps; }
  ~LevelCanvasPostProcess() override { MakeNone(); }
  // The set and the manager are single instances: they go before the next
  // ones are made, and before their driver.
  void MakeNone() {
    mCompositors.reset();
    mRenderTargets.reset();
    if (mDriver) mDriver->popRenderTarget();
    mCanvas = nullptr;
    mDriver = nullptr;
    mSteps.clear();
  }

  // A new driver drawing into the canvas's target; a manager with the
  // screen's size reads a configuration declaring "Scene" (or, when asked,
  // only another output); the compositor set reads the pass file with the
  // chain "Look" and is enabled.
  void Prepare(bool withScene) {
    MakeNone();
    mDriver = new orvane::video::test::CRecordingDriver();
    mCanvas = mDriver->makeTarget(320, 240);
    mDriver->pushRenderTarget(mCanvas);
    mRenderTargets = std::make_unique<CNotingRenderTargets>(mDriver.get(), mSteps);
    mRenderTargets->setScreenSize(320, 240);
    const std::string targets =
        withScene ? lanthorn::test::bloom::TargetsBody()
                  : lanthorn::test::bloom::Group(
                        "RTA_OtherColor", lanthorn::test::bloom::Text("RTA_SizeLayout", "EST_ScreenSize") +
                                              lanthorn::test::bloom::Text("RTA_PixelFormat", "EPF_R8G8B8A8") +
                                              lanthorn::test::bloom::Text("RTA_Type", "ERTAT_TEXTURE")) +
                        lanthorn::test::bloom::Group(
                            "RTO_Other", lanthorn::test::bloom::Text("RTO_ColorName", "RTA(OtherColor)"));
    ASSERT_TRUE(mRenderTargets->loadConfiguration(SetFileOf(targets, "Targets.xml")));
    ASSERT_EQ(static_cast<bool>(mRenderTargets->getRenderTarget("Scene")), withScene);
    mCompositors = std::make_unique<comext::CXMLCompositorSet>();
    cpputils::IParamHandlerDelegate* delegates[] = {mRenderTargets.get(), nullptr};
    const std::string passes =
        lanthorn::test::bloom::Text("Look", "STR_TOKENS(look)") +
        lanthorn::test::bloom::Group("look", lanthorn::test::bloom::Text("Delegate", "NoteLook"));
    ASSERT_TRUE(mCompositors->init(SetFileOf(passes, "Look.xml"), mRenderTargets.get(), nullptr, delegates));
    mCompositors->registerPassDelegate("NoteLook", &NoteLookPass, &mRun);
    mCompositors->enable();
  }

  // One frame: the scene is what the render device draws, inside a scene of
  // the driver's own, cleared first.
  void DrawFrame(comext::CRTMgr* renderTargets, const wxString& define) {
    CLevelCanvas::DrawThroughPostProcess(mDriver.get(), renderTargets, mCompositors.get(), define, [this] {
      mDriver->beginScene(0);
      mDriver->clearBuffers(orvane::video::ECB_COLOR);
      mSteps.push_back({"scene", mDriver->getCurrentRenderTarget()});
      mDriver->endScene();
    });
  }

  // The steps as text, each with the target it happened in.
  std::vector<std::string> Steps() {
    const IRenderTarget* scene = mRenderTargets ? mRenderTargets->getRenderTarget("Scene").get() : nullptr;
    std::vector<std::string> out;
    for (const SStep& step : mSteps)
      out.push_back(step.what + (step.target == mCanvas.get()    ? " on the canvas"
                                 : scene && step.target == scene ? " into Scene"
                                                                 : " elsewhere"));
    return out;
  }

  boost::intrusive_ptr<orvane::video::test::CRecordingDriver> mDriver;
  orvane::video::IRenderTargetPtr mCanvas;
  std::vector<SStep> mSteps;
  std::unique_ptr<CNotingRenderTargets> mRenderTargets;
  std::unique_ptr<comext::CXMLCompositorSet> mCompositors;
  SChainRun mRun;
};

// Push "Scene", draw the scene into it, pop it, run the define's chain on
// the canvas's target, end the scene pass: the chain's temporary is free
// again after the frame. The define may name the chain, or the pass file
// the chain is named after.
TEST_F(LevelCanvasPostProcess, TheSceneGoesIntoSceneThenTheChainRunsOnTheCanvasThenTheScenePassEnds) {
  for (const char* define : {"Look", "post\\Look.xml"}) {
    SCOPED_TRACE(define);
    ASSERT_NO_FATAL_FAILURE(Prepare(true));
    DrawFrame(mRenderTargets.get(), define);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"scene into Scene", "chain on the canvas",
                                                 "end of the scene pass on the canvas"}));
    EXPECT_EQ(mDriver->getCurrentRenderTarget(), mCanvas.get()) << "every target pushed is popped";
    // The pass's temporary went back to the pool with the scene pass's end:
    // the next one of its kind is the same output.
    FixedString again;
    mRenderTargets->acquireTempRTO(orvane::core::dimension2d<orvane::s32>(32, 32), 1, 10, 0, 62, again);
    EXPECT_FALSE(mRun.temporary.IsEmpty());
    EXPECT_EQ(again, mRun.temporary);
  }
}

// A define naming no chain of the pass file: the scene still goes into
// "Scene", the driver still returns to the canvas and the pass ends; only no
// chain runs.
TEST_F(LevelCanvasPostProcess, ADefineWithoutItsChainStillReturnsToTheCanvasAndEndsThePass) {
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  DrawFrame(mRenderTargets.get(), "Glow");
  EXPECT_EQ(Steps(), (std::vector<std::string>{"scene into Scene", "end of the scene pass on the canvas"}));
  EXPECT_EQ(mDriver->getCurrentRenderTarget(), mCanvas.get());
}

// Without the output "Scene", or without a manager (the solution names no
// render-target configuration), the scene is drawn straight to the canvas,
// and neither a chain nor the end of a scene pass follows.
TEST_F(LevelCanvasPostProcess, WithoutSceneTheSceneIsDrawnStraightToTheCanvas) {
  struct SCase {
    const char* name;
    bool withScene;
    bool withManager;
  };
  for (const SCase& c : {SCase{"no output Scene", false, true}, SCase{"no manager", true, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Prepare(c.withScene));
    DrawFrame(c.withManager ? mRenderTargets.get() : nullptr, "Look");
    EXPECT_EQ(Steps(), (std::vector<std::string>{"scene on the canvas"}));
    EXPECT_EQ(mDriver->getCurrentRenderTarget(), mCanvas.get());
  }
}

}  // namespace level_canvas_post_process
