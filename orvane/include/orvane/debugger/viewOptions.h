// What the in-app debugger's current view asks of the video driver: the
// option bytes (byte 0 set skips draw calls, byte 1 set asks for a one-pixel
// viewport), the shader-variant selector and the texture override.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::video {
class ITexture;
}

namespace orvane::debugger {

constexpr u32 VIEW_OPTION_SKIP_DRAWS = 0;
constexpr u32 VIEW_OPTION_ONE_PIXEL_VIEWPORT = 1;

// Null while no debugger view is active.
const u8* getViewOptions();
// The view that becomes active hands its option bytes (null: none active);
// they must outlive the view.
void setViewOptions(const u8* options);

// The debug view mode the driver combines with a program's variant bits:
// 0 draws every program as it is. Set by the debugger's tweakables and by
// GPU analysis; the engine has neither yet, so only tests change it.
u32 getShaderVariantSelector();
void setShaderVariantSelector(u32 selector);

// The texture every sampler of that texture type draws with while the
// debugger's texture override is on; null while it is off. The engine has
// no texture override yet: always null.
video::ITexture* getTextureOverride(u32 textureType);

}  // namespace orvane::debugger
