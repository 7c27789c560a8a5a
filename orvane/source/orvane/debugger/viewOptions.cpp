// The debugger's view options: the option bytes of the active debugger view
// (none until a view hands its own); the variant selector is a plain global
// value.
#include "orvane/debugger/viewOptions.h"

#include <atomic>

namespace orvane::debugger {

namespace {
std::atomic<const u8*> sViewOptions{nullptr};
std::atomic<u32> sShaderVariantSelector{0};
}  // namespace

const u8* getViewOptions() { return sViewOptions.load(std::memory_order_acquire); }

void setViewOptions(const u8* options) { sViewOptions.store(options, std::memory_order_release); }

u32 getShaderVariantSelector() { return sShaderVariantSelector.load(std::memory_order_relaxed); }

void setShaderVariantSelector(u32 selector) { sShaderVariantSelector.store(selector, std::memory_order_relaxed); }

video::ITexture* getTextureOverride(u32) { return nullptr; }

}  // namespace orvane::debugger
