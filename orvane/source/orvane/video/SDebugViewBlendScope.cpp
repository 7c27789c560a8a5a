// The debug view's blend override: what each mode tints by, and the blend
// state it saves and puts back.
#include "SDebugViewBlendScope.h"

#include <algorithm>

#include "orvane/debugger/viewOptions.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::video {

namespace {

// The overlay state the GPU analyzer is put in around a tinted draw.
constexpr u32 kTintOverlay = 4;

}  // namespace

// Picks the colour alone and changes no render state; begin decides through the blend factors how
// that colour meets the fragment.
SColor SDebugViewBlendScope::tintOf(u32 mode, s32 limit, bool blending, SColor colour,
                                    const CMaterial* material, u8 technique) {
  // In modes 2 to 4 the colour multiplies what is already in the target. White therefore leaves it
  // unchanged, so mode 3 marks just the draws that were blending, while red 204 keeps 0.8 of the
  // red and removes green and blue.
  if (mode <= 4) return mode == 3 && !blending ? SColor(0, 255, 255, 255) : SColor(0, 204, 0, 0);
  colour = SColor(255, 204, 76, 127);
  if (mode == 5) {
    const u16 id = debugger::CGPUAnalyzer::getMaterialColourId(material, technique);
    // Spreads the 16-bit id over the colour circle: 0 gives hue 0 and 21845 gives 120 degrees.
    return convertHSVToRGBA(id * 360.0f / 65535.0f, 0.8f, 0.95f, 1.0f);
  }
  const CMaterialRenderer* renderer = material != nullptr ? material->getMaterialRenderer().get() : nullptr;
  const debugger::SDrawStatistics* record =
      debugger::findDrawStatistics(renderer != nullptr ? renderer->getID() : 0xFFFFu, technique);
  if (record == nullptr) {
    debugger::CGPUAnalyzer::colourFallback(colour);
    return colour;
  }
  // Widened before the addition, so the sum in mode 7 is formed in 64 bits.
  const u64 count = mode == 6   ? u64{record->counts[0]}
                    : mode == 7 ? u64{record->counts[1]} + record->counts[2]
                                : u64{record->counts[1]};
  // Green for nothing, red at the limit; without a limit, green.
  const f32 share =
      limit <= 0 ? 0.0f : static_cast<f32>(std::min<u64>(count, static_cast<u64>(limit))) / limit;
  // Hue 120 is green and 0 is red. With a limit of 200, a count of 50 gives share 0.25 and hue 90;
  // a count of 500 is cut to 200 and gives red.
  return convertHSVToRGBA((1.0f - share) * 120.0f, 1.0f, 1.0f, 1.0f);
}

void SDebugViewBlendScope::begin(u32 mode, SColor colour, const CMaterial* material, u8 technique) {
  // A captured frame replays with its own state.
  if (debugger::isReplayingCapturedFrame()) return;
  IVideoDriver& driver = mDriver;
  SRenderState& state = driver.getRenderStateForChange();
  mPolygonModeFront = state.PolygonModeFront;
  mPolygonModeBack = state.PolygonModeBack;
  mBlendEnable = state.BlendEnable;
  mEquationRGB = state.BlendEquationRGB;
  mEquationAlpha = state.BlendEquationAlpha;
  mBlendColor = state.BlendColor;
  mFactors[0] = state.BlendFactorSrcRGB;
  mFactors[1] = state.BlendFactorDestRGB;
  mFactors[2] = state.BlendFactorSrcAlpha;
  mFactors[3] = state.BlendFactorDestAlpha;
  // Set once the old state is saved. The destructor calls end for a nonzero mode, so the early
  // return above leaves nothing to restore.
  mMode = mode;
  const s32 limit = debugger::getDebugViewState().limit;
  // Read before blending is forced on below, because tint and factors depend on what the draw
  // itself asked for.
  const bool blending = state.BlendEnable != 0;
  bool changed = false;
  if (mMode <= 4) {
    // Mode 4 tints the polygons' edges.
    if (mMode == 4) {
      changed |= state.PolygonModeFront != EPM_LINE || state.PolygonModeBack != EPM_LINE;
      state.PolygonModeFront = EPM_LINE;
      state.PolygonModeBack = EPM_LINE;
    }
    // The compound assignment does not short-circuit, so the setter runs even when changed is
    // already true.
    changed |= state.setPairedField3(EBE_ADD);
    changed |= state.setPairedByte(mMode == 1 ? EBF_ONE : EBF_ZERO, EBF_CONSTANT_COLOR);
  } else {
    debugger::CGPUAnalyzer::enterOverlay(kTintOverlay);
    changed |= state.setPairedField3(EBE_ADD);
    // The fragment is multiplied by the tint, then added to the target if the draw was blending,
    // or else replaces it.
    changed |= state.setPairedByte(EBF_CONSTANT_COLOR, blending ? EBF_ONE : EBF_ZERO);
  }
  const SColor tint = tintOf(mMode, limit, blending, colour, material, technique);
  changed |= state.BlendColor != tint || state.BlendEnable == 0;
  state.BlendColor = tint;
  state.BlendEnable = 1;
  if (changed) driver.markRenderStateChanged();
}

void SDebugViewBlendScope::end() {
  // Uses the same bound as begin, which enters the overlay for modes above 4, so the two calls
  // stay paired.
  if (mMode >= 5) debugger::CGPUAnalyzer::leaveOverlay();
  SRenderState& state = mDriver.getRenderStateForChange();
  // Compared after the restore, so the driver is told of a change just when a value really
  // differs.
  const SRenderState before = state;
  state.PolygonModeFront = mPolygonModeFront;
  state.PolygonModeBack = mPolygonModeBack;
  state.BlendEnable = mBlendEnable;
  state.BlendEquationRGB = mEquationRGB;
  state.BlendEquationAlpha = mEquationAlpha;
  state.BlendFactorSrcRGB = mFactors[0];
  state.BlendFactorDestRGB = mFactors[1];
  state.BlendFactorSrcAlpha = mFactors[2];
  state.BlendFactorDestAlpha = mFactors[3];
  state.BlendColor = mBlendColor;
  if (state != before) mDriver.markRenderStateChanged();
}

}  // namespace orvane::video
