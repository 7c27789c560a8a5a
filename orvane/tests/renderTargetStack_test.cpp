// The video driver's render-target stack: deferred binds and clears, their
// order and state, the stack's limits, window resizing and multisampling
// validation, on a null driver that records the concrete calls.
#include <gtest/gtest.h>

#include "../../tests/support/quietAsserts.h"
#include "videoDriverTestSupport.h"

namespace orvane::video::test {
namespace {

using lanthorn::test::QuietAsserts;

// Fixture for the stack tests. Each test gets its own recording driver, and SetUp resizes its
// window to 800 x 600. The stack already holds the window target at that point, so its size starts
// at one. Binds and clears are deferred, so a test acts on the driver first and then inspects the
// recorded calls, either by name or in the order they came.
class RenderTargetStack : public ::testing::Test {
 protected:
  void SetUp() override {
    driver = new CRecordingDriver();
    driver->onResize(core::dimension2d<s32>(800, 600));
  }
  boost::intrusive_ptr<CRecordingDriver> driver;
};

TEST_F(RenderTargetStack, PushClearClearPopClearsTwiceInOrder) {
  IRenderTargetPtr target = driver->makeTarget();
  driver->pushRenderTarget(target);
  driver->setClearColor(SColor(0xFF0000FFu));
  driver->clearBuffers(ECB_COLOR | ECB_DEPTH);
  // Turning the scissor on between the two clears tells their states apart: the first record must
  // show no scissor and the second must carry the rectangle. If state were read when the queue
  // runs, both records would look the same.
  target->setScissorTest(true);
  target->setScissor(core::rect<s32>(1, 2, 10, 20));
  driver->setClearColor(SColor(0xFF00FF00u));
  driver->clearBuffers(ECB_STENCIL);
  EXPECT_TRUE(driver->callsNamed("clear").empty()) << "clears wait for a draw or the pop";

  // This third colour belongs to neither clear. It is current while the pop runs the queue, so it
  // would show up in the records if a clear took its colour late. It must also be current again
  // once the pop is done.
  driver->setClearColor(SColor(0x12345678u));
  EXPECT_EQ(target, driver->popRenderTarget());

  const std::vector<SRecordedCall> calls = driver->callsNamed("clear");
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(ECB_COLOR | ECB_DEPTH, calls[0].Mask);
  EXPECT_EQ(target.get(), calls[0].Target);
  EXPECT_EQ(0xFF0000FFu, calls[0].ClearColor.color);
  EXPECT_FALSE(calls[0].ScissorTest);
  EXPECT_EQ(ECB_STENCIL, calls[1].Mask);
  EXPECT_EQ(target.get(), calls[1].Target);
  EXPECT_EQ(0xFF00FF00u, calls[1].ClearColor.color);
  EXPECT_TRUE(calls[1].ScissorTest);
  EXPECT_EQ(core::rect<s32>(1, 2, 10, 20), calls[1].Scissor);

  // Other recorded calls are filtered out, so the comparison covers the order of binds and clears
  // alone. Nothing was drawn, so the pop itself has to bind the target, once, before both clears.
  const std::vector<std::string> order = driver->callNames();
  const std::vector<std::string> expected = {"bind", "clear", "clear"};
  std::vector<std::string> relevant;
  for (const std::string& name : order)
    if (name == "bind" || name == "clear") relevant.push_back(name);
  EXPECT_EQ(expected, relevant);
  // The state each clear ran with is gone again afterwards.
  EXPECT_EQ(0x12345678u, driver->getFramebufferState()->ClearColor.color);
  EXPECT_TRUE(target->getScissorTest());
}

TEST_F(RenderTargetStack, ClearWithEmptyMaskQueuesNothing) {
  IRenderTargetPtr target = driver->makeTarget();
  driver->pushRenderTarget(target);
  driver->clearBuffers(0);
  driver->popRenderTarget();
  EXPECT_TRUE(driver->callsNamed("clear").empty());
  EXPECT_TRUE(driver->callsNamed("bind").empty()) << "a pop without clears binds nothing";
}

TEST_F(RenderTargetStack, DrawBindsTopTargetOnceAndRunsItsClears) {
  IRenderTargetPtr target = driver->makeTarget();
  driver->pushRenderTarget(target);
  driver->clearBuffers(ECB_COLOR);
  driver->drawTriangle();
  // The second draw must add nothing: the target is still bound, and the first draw has emptied
  // its queue of clears.
  driver->drawTriangle();
  EXPECT_EQ(1u, driver->callsNamed("bind").size());
  ASSERT_EQ(1u, driver->callsNamed("clear").size());

  // Records return to the free list and are used again.
  driver->clearBuffers(ECB_DEPTH);
  driver->drawTriangle();
  ASSERT_EQ(2u, driver->callsNamed("clear").size());
  EXPECT_EQ(ECB_DEPTH, driver->callsNamed("clear")[1].Mask);
}

TEST_F(RenderTargetStack, SwitchingTargetsUnbindsThePreviousButNeverTheWindowTarget) {
  IRenderTargetPtr first = driver->makeTarget();
  IRenderTargetPtr second = driver->makeTarget();
  driver->drawTriangle();  // binds the window target
  driver->pushRenderTarget(first);
  driver->drawTriangle();
  driver->pushRenderTarget(second);
  driver->drawTriangle();
  driver->popRenderTarget();
  driver->popRenderTarget();
  driver->drawTriangle();

  // Popping twice in a row makes no bind by itself, so `first` is not bound again on the way down;
  // the next draw goes straight from `second` to the window target. An off-screen target is
  // unbound before its successor is bound, while leaving the window target records no unbind.
  std::vector<std::pair<std::string, const IRenderTarget*>> seen;
  for (const SRecordedCall& call : driver->Calls)
    if (call.Name == "bind" || call.Name == "unbind") seen.emplace_back(call.Name, call.Target);
  IRenderTarget* window = driver->getWindowRenderTarget(0);
  const std::vector<std::pair<std::string, const IRenderTarget*>> expected = {
      {"bind", window},       {"bind", first.get()},    {"unbind", first.get()},
      {"bind", second.get()}, {"unbind", second.get()}, {"bind", window}};
  EXPECT_EQ(expected, seen);
}

TEST_F(RenderTargetStack, TargetAskingForRebindIsBoundAgain) {
  driver->drawTriangle();
  // Without this request the second draw would find the window target already bound, and one bind
  // would be recorded instead of two.
  driver->getWindowRenderTarget(0)->setRebind(true);
  driver->drawTriangle();
  EXPECT_EQ(2u, driver->callsNamed("bind").size());
}

TEST_F(RenderTargetStack, PoppingAnEmptyStackAnswersNull) {
  EXPECT_EQ(1u, driver->getRenderTargetStackSize());
  // The window target is an ordinary bottom entry and can be popped like any other. After that the
  // stack is really empty: a further pop answers null and the size stays at 0 instead of wrapping
  // below it.
  EXPECT_NE(nullptr, driver->popRenderTarget());
  EXPECT_EQ(nullptr, driver->popRenderTarget());
  EXPECT_EQ(nullptr, driver->getCurrentRenderTarget());
  EXPECT_EQ(0u, driver->getRenderTargetStackSize());
}

TEST_F(RenderTargetStack, RefusesNinthNullAnd2DPushes) {
  QuietAsserts quiet;
  // Counting starts at 1 because the window target takes the first of the eight places; seven
  // pushes fill the rest.
  for (u32 i = 1; i < IVideoDriver::RENDER_TARGET_STACK_SIZE; ++i)
    driver->pushRenderTarget(driver->makeTarget());
  ASSERT_EQ(8u, driver->getRenderTargetStackSize());
  IRenderTarget* top = driver->getCurrentRenderTarget();
  driver->pushRenderTarget(driver->makeTarget());
  EXPECT_EQ(8u, driver->getRenderTargetStackSize());
  EXPECT_EQ(top, driver->getCurrentRenderTarget());

  // One place is freed first, so the null push is refused for being null and not because the stack
  // is full. The same free place serves the 2D case below, where the mode must be the reason.
  driver->popRenderTarget();
  driver->pushRenderTarget(nullptr);
  EXPECT_EQ(7u, driver->getRenderTargetStackSize());

  ASSERT_TRUE(driver->beginScene(0));
  driver->begin2D();
  driver->pushRenderTarget(driver->makeTarget());
  EXPECT_EQ(7u, driver->getRenderTargetStackSize());
  driver->end2D();
  driver->endScene();
}

TEST_F(RenderTargetStack, PushClearAndPopInASceneFlushThePendingBatch) {
  ASSERT_TRUE(driver->beginScene(0));
  // Drops what beginScene recorded, so the first three names belong to the push, the clear and the
  // pop. The queued clear runs after the pop's flush and therefore lies beyond them.
  driver->Calls.clear();
  driver->pushRenderTarget(driver->makeTarget());
  driver->clearBuffers(ECB_COLOR);
  driver->popRenderTarget();
  driver->endScene();
  const std::vector<std::string> names = driver->callNames();
  // Each operation draws what was batched for the old target before it acts.
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ("flush", names[0]);
  EXPECT_EQ("flush", names[1]);
  EXPECT_EQ("flush", names[2]);
  EXPECT_EQ(1u, driver->callsNamed("clear").size());
}

TEST_F(RenderTargetStack, ResizeKeepsAWholeViewportWholeAndClampsAPartialOne) {
  IRenderTarget* window = driver->getWindowRenderTarget(0);
  EXPECT_EQ(core::dimension2d<s32>(800, 600), window->getSize());
  EXPECT_EQ(core::rect<s32>(0, 0, 800, 600), window->getViewport());

  // The viewport covers the whole target before the resize, so it is taken to mean "everything"
  // and grows from 800 x 600 to 1024 x 768 along with the scissor.
  driver->onResize(core::dimension2d<s32>(1024, 768));
  EXPECT_EQ(core::rect<s32>(0, 0, 1024, 768), window->getViewport());
  EXPECT_EQ(core::rect<s32>(0, 0, 1024, 768), window->getScissor());

  // Set through the driver, this reaches the window target because that is the current one. It
  // covers only part of 1024 x 768, so the resize keeps its near corner at (100, 100) and cuts the
  // far one from (900, 700) to (640, 480). The scissor was still whole and follows the new size.
  driver->setViewPort(core::rect<s32>(100, 100, 900, 700));
  driver->onResize(core::dimension2d<s32>(640, 480));
  EXPECT_EQ(core::rect<s32>(100, 100, 640, 480), window->getViewport());
  EXPECT_EQ(core::rect<s32>(0, 0, 640, 480), window->getScissor());
}

TEST_F(RenderTargetStack, ResizeOfASubRectangleKeepsItsMargins) {
  IRenderTarget* window = driver->getWindowRenderTarget(0);
  // An 800 x 600 window whose target leaves 100 pixels right and 50 below.
  window->setSurfacePlacement(core::position2d<s32>(0, 0), core::dimension2d<s32>(100, 50));
  // 700 + 100 and 550 + 50 make up the 800 x 600 window. In a window of 600 x 500 the far corner
  // at (700, 550) lies outside, so the size is cut to 600 x 500 and no margin remains.
  window->setSize(core::dimension2d<s32>(700, 550));
  driver->onResize(core::dimension2d<s32>(600, 500));
  EXPECT_EQ(core::dimension2d<s32>(600, 500), window->getSize())
      << "the far corner is clamped into the window";
  EXPECT_EQ(core::dimension2d<s32>(0, 0), window->getSurfaceMargins());

  window->setSurfacePlacement(core::position2d<s32>(0, 0), core::dimension2d<s32>(100, 50));
  // The window is 600 x 500 by now, and 500 + 100 by 450 + 50 fills it again. Growing to 1000 x
  // 800 leaves the size alone and gives the added room to the margins: 1000 - 500 = 500 and 800 -
  // 450 = 350.
  window->setSize(core::dimension2d<s32>(500, 450));
  driver->onResize(core::dimension2d<s32>(1000, 800));
  EXPECT_EQ(core::dimension2d<s32>(500, 450), window->getSize());
  EXPECT_EQ(core::dimension2d<s32>(500, 350), window->getSurfaceMargins());
}

TEST_F(RenderTargetStack, ValidateMultisampling) {
  CLogCapture log;
  // Inherited resolves to None without a warning, since nothing that was asked for is being
  // withheld.
  EXPECT_EQ(EMM_NONE, driver->validateMultisampling(EMM_INHERITED));
  EXPECT_EQ(EMM_NONE, driver->validateMultisampling(EMM_NONE));
  EXPECT_TRUE(log.lines().empty());

  EXPECT_EQ(EMM_NONE, driver->validateMultisampling(EMM_4X));
  ASSERT_EQ(1u, log.lines().size());
  EXPECT_EQ("render target multisampling not supported, using None instead of 4X", log.lines()[0].text);
  EXPECT_EQ(ELL_WARNING, log.lines()[0].level);

  driver->setFeature(EVDF_RENDER_TARGET_MULTISAMPLING, true);
  EXPECT_EQ(EMM_4X, driver->validateMultisampling(EMM_4X));
  EXPECT_EQ(EMM_NONE, driver->validateMultisampling(EMM_INHERITED));
  // Still the one warning from the unsupported 4X: a granted mode and an inherited one add no
  // line.
  EXPECT_EQ(1u, log.lines().size());
}

TEST_F(RenderTargetStack, CreatedTargetsUseTheValidatedMode) {
  CLogCapture log;
  IRenderTargetPtr target;
  // The feature is off on a new driver, so the requested 8X falls back to None and creation still
  // succeeds.
  ASSERT_TRUE(driver->createRenderTarget(target, core::dimension2d<s32>(128, 64), 13, EMM_8X));
  EXPECT_EQ(EMM_NONE, target->getMultisamplingMode());
  EXPECT_EQ(core::dimension2d<s32>(128, 64), target->getSize());
  // This overload takes no size, and the target reports (-1, -1) for it.
  ASSERT_TRUE(driver->createRenderTarget(target, EMM_INHERITED));
  EXPECT_EQ(core::dimension2d<s32>(-1, -1), target->getSize());
}

TEST_F(RenderTargetStack, ScissorQueriesFollowTheTopTarget) {
  IRenderTargetPtr target = driver->makeTarget(64, 32);
  driver->pushRenderTarget(target);
  target->setScissorTest(true);
  // The far corner lies outside the 64 x 32 target, so the query below answers (4, 4, 64, 32) and
  // not the rectangle given here.
  target->setScissor(core::rect<s32>(4, 4, 100, 100));
  core::rect<s32> scissor;
  bool test = false;
  ASSERT_TRUE(driver->getCurrentScissor(scissor));
  ASSERT_TRUE(driver->getCurrentScissorTest(test));
  EXPECT_EQ(core::rect<s32>(4, 4, 64, 32), scissor);
  EXPECT_TRUE(test);
  driver->popRenderTarget();
  // The second pop removes the window target as well. With no target on top, both queries return
  // false, which callers must check before using the out parameter.
  driver->popRenderTarget();
  EXPECT_FALSE(driver->getCurrentScissor(scissor));
  EXPECT_FALSE(driver->getCurrentScissorTest(test));
}

}  // namespace
}  // namespace orvane::video::test
