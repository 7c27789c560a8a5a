// A small program for tracing render targets: it starts the OpenGL driver in
// a window and binds and leaves targets scene by scene, each scene between
// debug markers, so that a trace shows which GL calls building, binding,
// winding and resolving made. Every scene starts with the window bound. Exit
// status 0 when every scene ran.
#include "glTraceMarkers.h"
#include "glWindowSupport.h"

namespace {

using namespace orvane::video;
using orvane::s32;

orvane::test::CTraceMarkers sMarkers;

// Binds what is on top of the stack now, with its queued clears, as a draw would.
void apply(COpenGLDriver& driver) {
  orvane::core::rect<s32> none(0, 0, 0, 0);
  driver.prepareReadBack(none);
}

IFramebufferRenderTarget* asFramebufferTarget(const IRenderTargetPtr& target) {
  return static_cast<IFramebufferRenderTarget*>(target.get());
}

IRenderTargetPtr makeTarget(COpenGLDriver& driver, s32 size, E_MULTISAMPLING_MODE mode = EMM_NONE) {
  IRenderTargetPtr target;
  driver.createRenderTarget(target, orvane::core::dimension2d<s32>(size, size), EPF_R8G8B8A8, mode);
  return target;
}

IRenderBufferPtr makeDepth(COpenGLDriver& driver, s32 size) {
  IRenderBufferPtr buffer;
  driver.createRenderBuffer(buffer, EPF_DEPTH24, orvane::core::dimension2d<s32>(size, size));
  return buffer;
}

// Leaves every target pushed since the window was on top.
void backToWindow(COpenGLDriver& driver, int pushed) {
  for (int i = 0; i < pushed; ++i) driver.popRenderTarget();
  apply(driver);
}

}  // namespace

int main() {
  test::CGLWindowWorld world;
  COpenGLDriver* driver = world.driver();
  if (!driver) return 2;
  if (!sMarkers.load()) return 3;
  if (driver->getShadowRenderState().FrontFace != EFF_CCW) return 4;
  apply(*driver);

  // A 128 x 128 colour texture with a depth render buffer, bound twice.
  IRenderTargetPtr built = makeTarget(*driver, 128);
  if (!built || !asFramebufferTarget(built)->setRenderBuffer(EAT_DEPTH, makeDepth(*driver, 128))) return 5;
  sMarkers.scene("first-bind", [&] {
    driver->pushRenderTarget(built);
    apply(*driver);
  });
  backToWindow(*driver, 1);
  sMarkers.scene("next-bind", [&] {
    driver->pushRenderTarget(built);
    apply(*driver);
  });
  backToWindow(*driver, 1);

  // Two texture targets in a row under a counter-clockwise state.
  IRenderTargetPtr first = makeTarget(*driver, 32);
  IRenderTargetPtr second = makeTarget(*driver, 32);
  if (!first || !second) return 6;
  sMarkers.scene("two-targets", [&] {
    driver->pushRenderTarget(first);
    apply(*driver);
    driver->pushRenderTarget(second);
    apply(*driver);
  });
  backToWindow(*driver, 2);

  // Depth alone, no colour attachment.
  IRenderTargetPtr depthOnly;
  if (!driver->createRenderTarget(depthOnly, EMM_NONE)) return 7;
  if (!asFramebufferTarget(depthOnly)->setRenderBuffer(EAT_DEPTH, makeDepth(*driver, 64))) return 8;
  sMarkers.scene("no-color", [&] {
    driver->pushRenderTarget(depthOnly);
    driver->clearBuffers(ECB_DEPTH);
    apply(*driver);
  });
  backToWindow(*driver, 1);

  // 4 samples with a discardable depth, resolved as it is left.
  IRenderTargetPtr multisampled = makeTarget(*driver, 64, EMM_4X);
  if (!multisampled ||
      !asFramebufferTarget(multisampled)->setRenderBuffer(EAT_DEPTH, makeDepth(*driver, 64), 0, true))
    return 9;
  driver->pushRenderTarget(multisampled);
  driver->setClearColor(SColor(0xFFFF0000));
  driver->clearBuffers(ECB_COLOR | ECB_DEPTH);
  apply(*driver);
  sMarkers.scene("resolve", [&] { backToWindow(*driver, 1); });
  glFinish();
  return 0;
}
