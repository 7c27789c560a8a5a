// The debugger's view options: no debugger view exists in this engine yet,
// so none is ever active; the variant selector is a plain global value.
#include "orvane/debugger/viewOptions.h"

#include <atomic>

namespace orvane::debugger {

namespace {
std::atomic<u32> sShaderVariantSelector{0};
}  // namespace

const u8* getViewOptions() { return nullptr; }

u32 getShaderVariantSelector() { return sShaderVariantSelector.load(std::memory_order_relaxed); }

void setShaderVariantSelector(u32 selector) { sShaderVariantSelector.store(selector, std::memory_order_relaxed); }

video::ITexture* getTextureOverride(u32) { return nullptr; }

}  // namespace orvane::debugger
