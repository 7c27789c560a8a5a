// The replays of one analysed draw call. In the colour mode the call is
// drawn with shader variant 4 and no depth test (samples generated), with
// the depth test (processed), with the real shaders (passed), then, after
// the saved contents were written back, for real inside the queries. The
// stencil mode marks the three stages in stencil bits 1, 2 and 4 and reads
// them back once. Queries-only frame buffers draw once, inside the queries.
#include "orvane/debugger/CGPUAnalyzer.h"

namespace orvane::debugger {

namespace {

constexpr s32 REPLAY_SHADER_VARIANT = 4;
// The replays with shader variant 4 draw the driver's trivial program, which
// paints opaque white: their target is cleared to transparent black, which
// that program never writes. The replay with the real shaders is measured
// against a colour they are unlikely to write.
constexpr u32 CLEAR_REPLAY = 0x00000000;
constexpr u32 CLEAR_MARK = 0xCDCDCDCD;
constexpr u32 CLEAR_COLOUR = 0x1;   // ECB_COLOR
constexpr u32 CLEAR_STENCIL = 0x4;  // ECB_STENCIL
const char* const FB_SAMPLE_GENERATED[] = {"fb_sample_generated"};
const char* const FB_SAMPLE_PROCESSED[] = {"fb_sample_processed"};
const char* const FB_SAMPLE_PASSED[] = {"fb_sample_passed"};
const char* const FB_SAMPLE_STAGES[] = {"fb_sample_generated", "fb_sample_processed", "fb_sample_passed"};

}  // namespace

bool CGPUAnalyzer::analysisPass(u32 step, IReplayDriver& replay) {
  CDrawCall* drawCall = mCurrentDrawCall.get();
  if (!drawCall) return step == 0;
  CFrameBuffer* fb = drawCall->getFrameBuffer();
  const u32 mode = fb ? fb->getMode() : 1;
  drawCall->setValue(registerCounter("fb_enable"), mode == 2 || mode == 3 ? 1 : 0);
  const core::rect<s32> viewport = drawCall->getViewport();
  const auto pushState = [this] {
    if (mDriver) pushRenderState(mDriver->getFramebufferState(), &mDriver->getRenderState());
  };
  // The four queries around the measured draw, in counter order.
  const auto beginMeasuredDraw = [&] {
    drawCall->addQuery(registerCounter("gpu_sample_passed"), video::EQT_SAMPLES_PASSED);
    drawCall->addQuery(registerCounter("gpu_primitive_generated"), video::EQT_EMITTED_VERTEX);
    drawCall->addQuery(registerCounter("gpu_primitive_written"), video::EQT_PRIMITIVES_WRITTEN);
    drawCall->addQuery(registerCounter("gpu_time_elapsed"), video::EQT_ELAPSED_SERVER_TIME);
    drawCall->beginQueries();
  };
  const auto endMeasuredDraw = [&] {
    replay.endTransformFeedback(*drawCall);
    drawCall->endQueries();
    return false;
  };
  // Before the first replay: the contents saved into plane 2, the state
  // saved, the replay shaders without the depth test.
  const auto beginReplays = [&](u32 type) {
    fb->readPixels(type, 2, drawCall);
    pushState();
    overrideShaderVariant(REPLAY_SHADER_VARIANT);
    overrideDepthTest(false);
    fb->clearTouchedMask();
  };
  // After the last: the owners of the pixels passed (`bit`), the contents
  // and the state put back, and the real draw measured.
  const auto endReplays = [&](u8 bit) {
    fb->markOwner(bit, drawCall);
    fb->writeBack(2, drawCall);
    popRenderState();
    beginMeasuredDraw();
    replay.beginTransformFeedback(*drawCall);
  };

  if (mode != 2 && mode != 3) {
    if (step != 0) {
      drawCall->endQueries();
      return false;
    }
    beginMeasuredDraw();
    return true;
  }

  if (mode == 2) {
    switch (step) {
      case 0:
        beginReplays(CFrameBuffer::EFBT_COLOUR);
        replay.setReplayState(0);
        replay.clearViewport(CLEAR_COLOUR, CLEAR_REPLAY, viewport);
        return true;
      case 1:
        fb->readPixels(CFrameBuffer::EFBT_COLOUR, 1, drawCall);
        fb->computeTouched(1, &CLEAR_REPLAY, drawCall);
        addFrameBufferCounters(FB_SAMPLE_GENERATED, 1, drawCall);
        restoreDepthTest();
        fb->clearTouchedMask();
        replay.clearViewport(CLEAR_COLOUR, CLEAR_REPLAY, viewport);
        return true;
      case 2:
        fb->readPixels(CFrameBuffer::EFBT_COLOUR, 1, drawCall);
        fb->computeTouched(1, &CLEAR_REPLAY, drawCall);
        addFrameBufferCounters(FB_SAMPLE_PROCESSED, 1, drawCall);
        pushState();
        restoreShaderVariant();
        popRenderState();
        fb->clearTouchedMask();
        replay.clearViewport(CLEAR_COLOUR, CLEAR_MARK, viewport);
        return true;
      case 3:
        fb->readPixels(CFrameBuffer::EFBT_COLOUR, 1, drawCall);
        fb->computeTouched(1, &CLEAR_MARK, drawCall);
        addFrameBufferCounters(FB_SAMPLE_PASSED, 1, drawCall);
        endReplays(1);
        return true;
      default:
        return endMeasuredDraw();
    }
  }

  switch (step) {
    case 0:
      beginReplays(CFrameBuffer::EFBT_STENCIL);
      replay.setReplayState(1);
      replay.clearViewport(CLEAR_STENCIL, 0, viewport);
      return true;
    case 1:
      restoreDepthTest();
      replay.setReplayState(2);
      return true;
    case 2:
      pushState();
      restoreShaderVariant();
      popRenderState();
      replay.setReplayState(4);
      return true;
    case 3: {
      fb->readPixels(CFrameBuffer::EFBT_STENCIL, 1, drawCall);
      const u8 unused = 0;
      fb->computeTouched(1, &unused, drawCall);
      addFrameBufferCounters(FB_SAMPLE_STAGES, 3, drawCall);
      endReplays(4);
      return true;
    }
    default:
      return endMeasuredDraw();
  }
}

}  // namespace orvane::debugger
