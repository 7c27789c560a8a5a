// The debugger's view options: the option bytes of the active debugger view
// (none until a view hands its own), the camera override; the variant
// selector is a plain global value.
#include "orvane/debugger/viewOptions.h"

#include <atomic>

namespace orvane::debugger {

namespace {
std::atomic<const u8*> sViewOptions{nullptr};
std::atomic<u32> sShaderVariantSelector{0};
const SDebugView* sActiveView = nullptr;
bool sReplaying = false;
DrawStatisticsSource sStatisticsSource = nullptr;
u32 sOverlayState = 0;
CGPUAnalyzer::SHooks sAnalyzerHooks;
SCameraOverride sCameraOverride;

// R[4r + c] = sum over k of a[4r + k] * b[4k + c]: the row-major product.
core::matrix4 rowProduct(const core::matrix4& a, const core::matrix4& b) {
  core::matrix4 result;
  for (u32 r = 0; r < 4; ++r)
    for (u32 c = 0; c < 4; ++c) {
      f32 sum = 0.0f;
      for (u32 k = 0; k < 4; ++k) sum += a[4 * r + k] * b[4 * k + c];
      result[4 * r + c] = sum;
    }
  return result;
}
}  // namespace

const u8* getViewOptions() { return sViewOptions.load(std::memory_order_acquire); }

void setViewOptions(const u8* options) { sViewOptions.store(options, std::memory_order_release); }

u32 getShaderVariantSelector() { return sShaderVariantSelector.load(std::memory_order_relaxed); }

void setShaderVariantSelector(u32 selector) {
  sShaderVariantSelector.store(selector, std::memory_order_relaxed);
}

SCameraOverride& getCameraOverride() { return sCameraOverride; }

core::matrix4 applyCameraOverride(const core::matrix4& view) {
  SCameraOverride& state = sCameraOverride;
  if (!state.enabled) return view;
  if (state.follow) state.savedView = view;
  return rowProduct(state.savedView, state.matrix);
}

// The states below are read and set on the thread that draws.

const SDebugView* getActiveView() { return sActiveView; }
void setActiveView(const SDebugView* view) { sActiveView = view; }

bool isReplayingCapturedFrame() { return sReplaying; }
void setReplayingCapturedFrame(bool replaying) { sReplaying = replaying; }

const SDrawStatistics* findDrawStatistics(u32 rendererId, u8 technique) {
  return sStatisticsSource != nullptr ? sStatisticsSource(rendererId, technique) : nullptr;
}
void setDrawStatisticsSource(DrawStatisticsSource source) { sStatisticsSource = source; }

void CGPUAnalyzer::enterOverlay(u32 state) { sOverlayState = state; }
void CGPUAnalyzer::leaveOverlay() { sOverlayState = 0; }
u32 CGPUAnalyzer::getOverlayState() { return sOverlayState; }
u16 CGPUAnalyzer::getMaterialColourId(const video::CMaterial* material, u8 technique) {
  return sAnalyzerHooks.materialColourId != nullptr ? sAnalyzerHooks.materialColourId(material, technique)
                                                    : 0;
}
void CGPUAnalyzer::colourFallback(video::SColor& colour) {
  if (sAnalyzerHooks.colourFallback != nullptr) sAnalyzerHooks.colourFallback(colour);
}
void CGPUAnalyzer::setHooks(const SHooks& hooks) { sAnalyzerHooks = hooks; }

}  // namespace orvane::debugger
