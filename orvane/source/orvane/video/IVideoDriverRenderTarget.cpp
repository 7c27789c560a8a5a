// The video driver's render-target stack: deferred binds and clears, window
// surfaces and their resizing, and the creation of render targets.
#include <algorithm>

#include "orvane/debugger/CDebugger.h"
#include "orvane/os.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/app/app.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {
// Event numbers the GPU analyzer knows these steps by.
constexpr u32 ANALYZER_EVENT_BIND_TARGET = 19;

// The match is exact: a rectangle that reaches past the target does not count as covering it.
bool coversWhole(const core::rect<s32>& r, const core::dimension2d<s32>& size) {
  return r.UpperLeftCorner.X == 0 && r.UpperLeftCorner.Y == 0 && r.LowerRightCorner.X == size.Width &&
         r.LowerRightCorner.Y == size.Height;
}

// Samples of the framework window's surface to a multisampling mode.
E_MULTISAMPLING_MODE modeForSamples(u32 samples) {
  // Counts between two modes round down, so 6 samples give EMM_4X.
  if (samples >= 16) return EMM_16X;
  if (samples >= 8) return EMM_8X;
  if (samples >= 4) return EMM_4X;
  if (samples >= 2) return EMM_2X;
  return EMM_NONE;
}
}  // namespace

IRenderTarget* IVideoDriver::getCurrentRenderTarget() const {
  return mStackTop >= 0 ? mStack[mStackTop].Target.get() : nullptr;
}

void IVideoDriver::pushRenderTarget(const IRenderTargetPtr& target) {
  const debugger::SScopedEvent event(debugger::EDE_PUSH_RENDER_TARGET);
  // Batched draws belong to the target that is current now, so they have to go out before the
  // stack changes.
  if (mFlags & EDF_IN_SCENE) flush(1);
  TBX_ASSERT_MSG(mMode2D != 1, "pushRenderTarget in 2D mode");
  TBX_ASSERT_MSG(target, "pushRenderTarget with a null target");
  TBX_ASSERT_MSG(mStackTop + 1 < static_cast<s32>(RENDER_TARGET_STACK_SIZE), "render-target stack overflow");
  // The asserted conditions are tested again, so a refused push leaves the stack untouched even
  // where the asserts do not stop the program.
  if (mMode2D == 1 || !target || mStackTop + 1 >= static_cast<s32>(RENDER_TARGET_STACK_SIZE)) return;
  SRenderTargetEntry& entry = mStack[++mStackTop];
  // Nothing is bound yet. The target is only recorded, and applyRenderTarget() binds it when it is
  // needed. A first clear of -1 means that the entry's list of pending clears is empty.
  entry.Target = target;
  entry.FirstClear = -1;
  entry.LastClear = -1;
}

IRenderTargetPtr IVideoDriver::popRenderTarget() {
  const debugger::SScopedEvent event(debugger::EDE_POP_RENDER_TARGET);
  if (mFlags & EDF_IN_SCENE) flush(1);
  if (mStackTop < 0) return nullptr;

  SRenderTargetEntry& entry = mStack[mStackTop];
  // Pending clears are carried out before the entry goes, or they would be lost and their records
  // would never return to the free list. A target without pending clears is not bound just to be
  // popped.
  if (entry.FirstClear >= 0) {
    mFlags |= EDF_APPLY_TARGET;
    applyRenderTarget();
    mFlags &= ~EDF_APPLY_TARGET;
  }
  IRenderTargetPtr target = std::move(entry.Target);
  // Remembered until the next change of bound target, where it is passed to the old target's
  // unbind().
  if (target && target == mWindowTargets[mCurrentWindow]) mPoppedWindowTarget = 1;
  entry.Target = nullptr;
  entry.FirstClear = -1;
  entry.LastClear = -1;
  --mStackTop;
  return target;
}

// Takes a snapshot of the state a clear depends on, because the clear runs later, when the
// colours, masks or scissor may have changed. applyRenderTarget() also uses it, with mask 0, to
// save the state around each clear.
SClearRecord IVideoDriver::captureClearRecord(u32 mask) const {
  SClearRecord record;
  record.Mask = mask;
  record.ClearColor = mFramebufferState.ClearColor;
  record.ClearDepth = mFramebufferState.ClearDepth;
  const u8 colorMask = mFramebufferState.getColorMask();
  for (u32 i = 0; i < 4; ++i) record.ColorMask[i] = (colorMask >> i) & 1u;
  record.ClearStencil = mFramebufferState.getClearStencil();
  if (const IRenderTarget* top = getCurrentRenderTarget()) {
    record.ScissorTest = top->getScissorTest() ? 1 : 0;
    record.Scissor = top->getScissor();
  }
  record.Next = -1;
  return record;
}

void IVideoDriver::applyClearRecord(const SClearRecord& record) {
  const SFramebufferState before = mFramebufferState;
  mFramebufferState.ClearColor = record.ClearColor;
  mFramebufferState.ClearDepth = record.ClearDepth;
  u8 colorMask = 0;
  // Packs the four channel switches into bits, the first into bit 0: switches 1, 0, 1, 0 give 5.
  for (u32 i = 0; i < 4; ++i) colorMask |= static_cast<u8>((record.ColorMask[i] ? 1u : 0u) << i);
  setColorMask(colorMask);
  setClearStencil(record.ClearStencil);
  // The state is compared with the copy taken at the top, so a record that changes nothing does
  // not mark the frame-buffer state dirty.
  if (!(before == mFramebufferState)) mFramebufferStateDirty = 1;

  if (IRenderTarget* top = getCurrentRenderTarget()) {
    // Out of the scene for a moment, so that the target does not flush the
    // batch for scissor changes the driver makes itself.
    const u32 inScene = mFlags & EDF_IN_SCENE;
    mFlags &= ~EDF_IN_SCENE;
    top->setScissorTest(record.ScissorTest != 0);
    top->setScissor(record.Scissor);
    mFlags |= inScene;
  }
}

// Does the work that pushes and clears put off: binds the top target if needed, then runs its
// clears, oldest first. It does nothing unless the caller has set EDF_APPLY_TARGET.
void IVideoDriver::applyRenderTarget() {
  if (!(mFlags & EDF_APPLY_TARGET) || mStackTop < 0) return;
  SRenderTargetEntry& entry = mStack[mStackTop];
  IRenderTarget* top = entry.Target.get();
  if (!top) return;

  // A target already bound is bound again only if it asks for it, so repeated calls cost little.
  if (mBoundTarget.get() != top || top->needsRebind()) {
    // The bottom target (the window surface) is never told it is unbound.
    if (mBoundTarget && mBoundTarget.get() != top && mBoundTarget != mStack[0].Target)
      mBoundTarget->unbind(mPoppedWindowTarget != 0, top, ANALYZER_EVENT_BIND_TARGET);
    top->bind();
    top->setRebind(false);
    mBoundTarget = entry.Target;
    mPoppedWindowTarget = 0;
  }

  if (entry.FirstClear < 0) return;
  for (s32 index = entry.FirstClear; index >= 0; index = mClearRecords[index].Next) {
    // The state is saved and restored around each clear, so that no clear leaks its colours or
    // scissor into later drawing.
    const SClearRecord saved = captureClearRecord(0);
    // Copied: clearBuffersImpl must not see a record that a nested clear moved.
    const SClearRecord record = mClearRecords[index];
    applyClearRecord(record);
    clearBuffersImpl(record.Mask);
    applyClearRecord(saved);
  }
  // The whole list goes back to the free list in one step, by linking its last record to the old
  // head. Clears 3, 5 with free head 1 become the free list 3, 5, 1.
  mClearRecords[entry.LastClear].Next = mFreeClear;
  mFreeClear = entry.FirstClear;
  entry.FirstClear = -1;
  entry.LastClear = -1;
}

// Only queues the clear on the top entry; applyRenderTarget() performs it. A zero mask still
// flushes the batch but queues nothing.
void IVideoDriver::clearBuffers(u32 mask) {
  const debugger::SScopedEvent event(debugger::EDE_CLEAR);
  if (mFlags & EDF_IN_SCENE) flush(1);
  if (mask == 0) return;
  TBX_ASSERT_MSG(mStackTop >= 0, "clearBuffers without a render target");
  if (mStackTop < 0) return;

  // Records are named by index, not by pointer, because emplace_back() may move them all.
  s32 index;
  if (mFreeClear >= 0) {
    index = mFreeClear;
    mFreeClear = mClearRecords[index].Next;
  } else {
    index = static_cast<s32>(mClearRecords.size());
    mClearRecords.emplace_back();
  }
  SRenderTargetEntry& entry = mStack[mStackTop];
  if (entry.FirstClear < 0)
    entry.FirstClear = index;
  else
    mClearRecords[entry.LastClear].Next = index;
  entry.LastClear = index;
  // Overwriting the record also sets its Next to -1, which ends the list. This must come after the
  // free list's head has been moved on, since that reads the old Next.
  mClearRecords[index] = captureClearRecord(mask);
}

void IVideoDriver::present(u32 clearMask) {
  if (tbx::App* app = tbx::GetApp()) app->SwapBuffers(mCurrentWindow);
  // Queued after the swap, so it clears the top target for the coming frame, not the one just
  // shown.
  if (clearMask != 0) clearBuffers(clearMask);
}

void IVideoDriver::onResize(const core::dimension2d<s32>& size, s32 window) {
  // A negative window number means the current window.
  if (window < 0) window = mCurrentWindow;
  if (window >= static_cast<s32>(WINDOW_COUNT)) return;

  IRenderTarget* target = nullptr;
  // For the current window the bottom of the stack is the surface in use, so it takes precedence
  // over the stored window target.
  if (window == mCurrentWindow && mStackTop >= 0)
    target = mStack[0].Target.get();
  else
    target = mWindowTargets[window].get();

  core::dimension2d<s32> targetSize = size;
  if (target) {
    const core::position2d<s32> origin = target->getSurfaceOrigin();
    const core::dimension2d<s32> margins = target->getSurfaceMargins();
    if (margins.Width == 0 && margins.Height == 0) {
      TBX_ASSERT_MSG(origin.X == 0 && origin.Y == 0, "window target with an origin but no margins");
    } else {
      // Keep the sub-rectangle inside the new window and recompute the margins.
      const core::dimension2d<s32> oldSize = target->getSize();
      // The far edge never grows, only shrinks. An 800x600 target in a new 1024x768 window keeps
      // its size and gets margins of 224 and 168; in a 640x480 window it shrinks to 640x480 with
      // no margins.
      s32 farX = std::min(oldSize.Width, size.Width);
      s32 farY = std::min(oldSize.Height, size.Height);
      const core::position2d<s32> clampedOrigin(std::clamp(origin.X, 0, std::max(farX, 0)),
                                                std::clamp(origin.Y, 0, std::max(farY, 0)));
      // This matters only for a negative size: the far edge is then raised to the origin, which
      // has been clamped to 0.
      farX = std::max(farX, clampedOrigin.X);
      farY = std::max(farY, clampedOrigin.Y);
      const core::dimension2d<s32> newMargins(size.Width - farX, size.Height - farY);
      target->setSurfacePlacement(clampedOrigin, newMargins);
      targetSize = core::dimension2d<s32>(size.Width - newMargins.Width, size.Height - newMargins.Height);
    }

    const core::dimension2d<s32> oldSize = target->getSize();
    // Both tests and both copies are made against the old size, before setSize(). A rectangle that
    // covered the whole target follows the new size, while any other is put back as it was,
    // without being clipped.
    const bool viewportWhole = coversWhole(target->getViewport(), oldSize);
    const bool scissorWhole = coversWhole(target->getScissor(), oldSize);
    const core::rect<s32> viewport = target->getViewport();
    const core::rect<s32> scissor = target->getScissor();
    target->setSize(targetSize);
    target->setViewport(viewportWhole ? core::rect<s32>(0, 0, targetSize.Width, targetSize.Height)
                                      : viewport);
    target->setScissor(scissorWhole ? core::rect<s32>(0, 0, targetSize.Width, targetSize.Height) : scissor);
  }
  // Recorded even when the window has no target, but not for window 0.
  if (window > 0) mWindowSizes[window] = targetSize;
}

void IVideoDriver::setViewPort(const core::rect<s32>& area) {
  if (IRenderTarget* top = getCurrentRenderTarget()) top->setViewport(area);
}

core::rect<s32> IVideoDriver::getViewPort() const {
  const IRenderTarget* top = getCurrentRenderTarget();
  return top ? top->getViewport() : core::rect<s32>();
}

bool IVideoDriver::getCurrentScissor(core::rect<s32>& out) const {
  const IRenderTarget* top = getCurrentRenderTarget();
  // On failure `out` is left unchanged, so the result must be checked before it is used.
  if (!top) return false;
  out = top->getScissor();
  return true;
}

bool IVideoDriver::getCurrentScissorTest(bool& out) const {
  const IRenderTarget* top = getCurrentRenderTarget();
  if (!top) return false;
  out = top->getScissorTest();
  return true;
}

// The base implementation offers no window surfaces: it empties `out` and reports failure.
bool IVideoDriver::createWindowRenderTarget(IRenderTargetPtr& out, void*) {
  out = nullptr;
  return false;
}

E_MULTISAMPLING_MODE IVideoDriver::validateMultisampling(E_MULTISAMPLING_MODE mode) const {
  // The framework reports no sample count for its window surface: it is
  // taken as single-sampled.
  if (mode == EMM_INHERITED) mode = modeForSamples(0);
  if (mode != EMM_NONE && !queryFeature(EVDF_RENDER_TARGET_MULTISAMPLING)) {
    os::logf(ELL_WARNING, "render target multisampling not supported, using %s instead of %s",
             getMultisamplingModeName(EMM_NONE), getMultisamplingModeName(mode));
    mode = EMM_NONE;
  }
  return mode;
}

bool IVideoDriver::createRenderTarget(IRenderTargetPtr& out, const core::dimension2d<s32>& size,
                                      u8 colorFormat, E_MULTISAMPLING_MODE mode) {
  return createRenderTargetImpl(out, size, colorFormat, validateMultisampling(mode));
}

bool IVideoDriver::createRenderTarget(IRenderTargetPtr& out, E_MULTISAMPLING_MODE mode) {
  return createEmptyRenderTargetImpl(out, validateMultisampling(mode));
}

}  // namespace orvane::video

namespace orvane::video {

IRenderTarget* IVideoDriver::getWindowTarget() const {
  // The bottom of the stack wins. The stored target of window 0 serves while the stack is empty,
  // and the result may be null.
  if (mStackTop >= 0 && mStack[0].Target) return mStack[0].Target.get();
  return mWindowTargets[0].get();
}

namespace {

// What the conversions between the caller's view and the window surface
// need of the window target; `moves` is false when nothing is to be done.
struct SSurfaceFrame {
  bool moves = false;
  u8 orientation = 0;
  core::position2d<s32> origin{0, 0};
  s32 width = 0;   // right margin + width
  s32 height = 0;  // bottom margin + height
};

SSurfaceFrame surfaceFrameOf(const IRenderTarget* target) {
  SSurfaceFrame frame;
  if (!target) return frame;
  frame.origin = target->getSurfaceOrigin();
  const core::dimension2d<s32>& margins = target->getSurfaceMargins();
  const bool placed = frame.origin.X != 0 || frame.origin.Y != 0 || margins.Width != 0 || margins.Height != 0;
  frame.orientation = target->getOrientation();
  // An unrotated target with neither origin nor margins needs no conversion, and both functions
  // below then return at once.
  frame.moves = frame.orientation != 0 || placed;
  frame.width = margins.Width + target->getSize().Width;
  frame.height = margins.Height + target->getSize().Height;
  return frame;
}

}  // namespace

// Moves a point by the origin first, then rotates it. With orientation 1, no origin and a frame
// width of 800, (10, 20) becomes (20, 790).
void IVideoDriver::toSurface(s32& x, s32& y) const {
  const SSurfaceFrame frame = surfaceFrameOf(getWindowTarget());
  if (!frame.moves) return;
  const s32 px = x + frame.origin.X;
  const s32 py = y + frame.origin.Y;
  switch (frame.orientation) {
    case 1:
      x = py;
      y = frame.width - px;
      break;
    case 2:
      x = frame.width - px;
      y = frame.height - py;
      break;
    case 3:
      x = frame.height - py;
      y = px;
      break;
    default:
      x = px;
      y = py;
      break;
  }
}

// The exact inverse of toSurface(): the rotation is undone first and the origin is taken off last.
// With the same frame, (20, 790) gives x = 800 - 790 = 10 and y = 20. A change to a case in one
// function needs the matching change in the other.
void IVideoDriver::fromSurface(s32& x, s32& y) const {
  const SSurfaceFrame frame = surfaceFrameOf(getWindowTarget());
  if (!frame.moves) return;
  const s32 sx = x;
  const s32 sy = y;
  switch (frame.orientation) {
    case 1:
      x = frame.width - sy;
      y = sx;
      break;
    case 2:
      x = frame.width - sx;
      y = frame.height - sy;
      break;
    case 3:
      x = sy;
      y = frame.height - sx;
      break;
    default:
      break;
  }
  x -= frame.origin.X;
  y -= frame.origin.Y;
}

void IVideoDriver::swapForOrientation(core::rect<s32>& area) const {
  const IRenderTarget* target = getWindowTarget();
  // Orientations 1 and 3 are the odd ones, the quarter turns that exchange the axes. The
  // rectangle's coordinates are swapped but not mirrored: (10, 20, 110, 70) becomes (20, 10, 70,
  // 110).
  if (!target || (target->getOrientation() & 1) == 0) return;
  area = core::rect<s32>(area.UpperLeftCorner.Y, area.UpperLeftCorner.X, area.LowerRightCorner.Y,
                         area.LowerRightCorner.X);
}

void IVideoDriver::prepareReadBack(core::rect<s32>& area, bool apply) {
  // Binds the target and runs its pending clears, so that the pixels read are up to date. The flag
  // is raised only for this call, and when it is already set the step is skipped.
  if (apply && !(mFlags & EDF_APPLY_TARGET)) {
    mFlags |= EDF_APPLY_TARGET;
    applyRenderTarget();
    mFlags &= ~EDF_APPLY_TARGET;
  }
  if (const IRenderTarget* target = getWindowTarget()) {
    const core::rect<s32>& viewport = target->getViewport();
    // The upper left corner is clamped first and then serves as the lower limit for the other
    // corner, so the area cannot turn inside out. With a viewport from 0 to 800, an area from 900
    // to 1000 collapses to 800 to 800, which is empty. std::clamp requires the viewport itself not
    // to be inverted.
    area.UpperLeftCorner.X =
        std::clamp(area.UpperLeftCorner.X, viewport.UpperLeftCorner.X, viewport.LowerRightCorner.X);
    area.UpperLeftCorner.Y =
        std::clamp(area.UpperLeftCorner.Y, viewport.UpperLeftCorner.Y, viewport.LowerRightCorner.Y);
    area.LowerRightCorner.X =
        std::clamp(area.LowerRightCorner.X, area.UpperLeftCorner.X, viewport.LowerRightCorner.X);
    area.LowerRightCorner.Y =
        std::clamp(area.LowerRightCorner.Y, area.UpperLeftCorner.Y, viewport.LowerRightCorner.Y);
  }
}

// Sets an orientation for the length of a scope. The target is remembered, so the old value
// returns to the same one even if the stack changes meanwhile. The pointer is not counted, so the
// target must outlive the scope.
IVideoDriver::SOrientationScope::SOrientationScope(IVideoDriver& driver, u8 orientation)
    : mTarget(driver.getWindowTarget()), mPrevious(mTarget ? mTarget->getOrientation() : 0) {
  if (mTarget) mTarget->setOrientation(orientation);
}

IVideoDriver::SOrientationScope::~SOrientationScope() {
  if (mTarget) mTarget->setOrientation(mPrevious);
}

}  // namespace orvane::video
