// The debugger's view options: the option bytes of the active debugger view
// (none until a view hands its own); the variant selector is a plain global
// value.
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
}  // namespace

const u8* getViewOptions() { return sViewOptions.load(std::memory_order_acquire); }

void setViewOptions(const u8* options) { sViewOptions.store(options, std::memory_order_release); }

u32 getShaderVariantSelector() { return sShaderVariantSelector.load(std::memory_order_relaxed); }

void setShaderVariantSelector(u32 selector) {
  sShaderVariantSelector.store(selector, std::memory_order_relaxed);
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
