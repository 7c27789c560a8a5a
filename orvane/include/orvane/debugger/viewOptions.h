// What the in-app debugger's current view asks of the video driver: the
// option bytes (byte 0 set skips draw calls, byte 1 set asks for a one-pixel
// viewport, byte 2 binds 1 x 1 textures), the shader-variant selector, the
// texture override and the camera's view override.
#pragma once

#include "orvane/core/SColor.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/debugger/CGPUAnalyzer.h"

namespace orvane::video {
class CMaterial;
class ITexture;
}  // namespace orvane::video

namespace orvane::debugger {

constexpr u32 VIEW_OPTION_SKIP_DRAWS = 0;
constexpr u32 VIEW_OPTION_ONE_PIXEL_VIEWPORT = 1;
constexpr u32 VIEW_OPTION_NO_TEXTURE_FETCH = 2;

// Null while no debugger view is active.
const u8* getViewOptions();
// The debugger's GPU view that becomes active for the draws that follow
// hands its three option bytes (null: none active); they must outlive the
// view.
void setViewOptions(const u8* options);

// The debug view mode the driver combines with a program's variant bits:
// 0 draws every program as it is. The debugger's active GPU view sets its
// mode here (the GPU analyzer sets its own around its passes).
u32 getShaderVariantSelector();
void setShaderVariantSelector(u32 selector);

struct SDebugView;
// The debugger view that governs the draw being made now; null while none
// does (every switch off). The debugger moves it; it must outlive its use.
const SDebugView* getActiveView();
void setActiveView(const SDebugView* view);

// What the driver binds in place of `texture` (which may be null: an empty
// sampler) in a sampler of that texture type: the debugger's 1 x 1 texture
// of the type while the active view switches texture fetches off, else the
// texture's own replacement; null when it binds the texture itself. The
// driver hands the texture's sampler state to what it binds instead.
video::ITexture* getTextureOverride(const video::ITexture* texture, u32 textureType);

// The client's view of the scene in place of the camera's: while
// `enabled` is on, the camera renders with (its view x `matrix`), copying
// its view into `savedView` first while `follow` is on, or with
// (`savedView` x `matrix`) while it is off, so the view stays where it was
// whatever the camera does. Read and set on the thread that draws.
struct SCameraOverride {
  bool enabled = false;
  bool follow = true;
  core::matrix4 matrix;
  core::matrix4 savedView;
};
SCameraOverride& getCameraOverride();
// The view a camera of view matrix `view` hands the driver: `view` itself
// while the override is off.
core::matrix4 applyCameraOverride(const core::matrix4& view);

// The debugger's visualisation of the scene: mode 1 to 8 tints every draw
// (any other value: none), limit is the reference count of modes 6 to 8.
struct SDebugViewState {
  u32 mode = 0;
  s32 limit = 0;
};
namespace detail {
// Read around every draw: kept where the read is one load.
inline SDebugViewState sDebugViewState;
}  // namespace detail
// No visualisation until the debugger (or a test) sets one; read and set on
// the thread that draws.
inline const SDebugViewState& getDebugViewState() { return detail::sDebugViewState; }
inline void setDebugViewState(const SDebugViewState& state) { detail::sDebugViewState = state; }

// True while the driver replays a frame the debugger captured: its draws
// keep their own state. The engine captures nothing yet: false unless a
// test sets it.
bool isReplayingCapturedFrame();
void setReplayingCapturedFrame(bool replaying);

// The debugger's statistics record of one material renderer and technique.
struct SDrawStatistics {
  u32 counts[3] = {0, 0, 0};
};
// Null when the debugger keeps no record for the pair; the engine keeps
// none yet, so null unless a test installs a source.
const SDrawStatistics* findDrawStatistics(u32 rendererId, u8 technique);
using DrawStatisticsSource = const SDrawStatistics* (*)(u32 rendererId, u8 technique);
void setDrawStatisticsSource(DrawStatisticsSource source);

// The GPU analyzer's part in tinted draws (enterOverlay, leaveOverlay,
// getMaterialColourId, colourFallback) is declared with the analyzer.

}  // namespace orvane::debugger
