// Around one draw of the OpenGL driver: while the debugger shows one of its
// visualisation modes, the draw's blend state is replaced so that every
// fragment is tinted by a constant colour the mode chooses (a fixed red,
// white, a colour per material, or a green-to-red scale of a statistic),
// and put back when the draw is done.
#pragma once

#include "orvane/core/SColor.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/debugger/viewOptions.h"

namespace orvane::video {

class CMaterial;
class IVideoDriver;

class SDebugViewBlendScope {
 public:
  // colour: the blend colour the modes start from. Without a visualisation
  // (every draw of the engine today) nothing is laid over the draw and
  // nothing is put back: the test is all a draw pays.
  SDebugViewBlendScope(IVideoDriver& driver, SColor colour, const CMaterial* material, u8 technique)
      : mDriver(driver) {
    const u32 mode = debugger::getDebugViewState().mode;
    if (mode >= 1 && mode <= 8) begin(mode, colour, material, technique);
  }
  ~SDebugViewBlendScope() {
    if (mMode != 0) end();
  }
  SDebugViewBlendScope(const SDebugViewBlendScope&) = delete;
  SDebugViewBlendScope& operator=(const SDebugViewBlendScope&) = delete;

  // The tint of a draw in that mode (1 to 8), as construction sets it.
  static SColor tintOf(u32 mode, s32 limit, bool blending, SColor colour, const CMaterial* material,
                       u8 technique);

 private:
  void begin(u32 mode, SColor colour, const CMaterial* material, u8 technique);
  void end();

  IVideoDriver& mDriver;
  u32 mMode = 0;
  u32 mPolygonModeFront = 0, mPolygonModeBack = 0, mBlendEnable = 0, mEquationRGB = 0, mEquationAlpha = 0;
  u32 mFactors[4] = {0, 0, 0, 0};
  SColor mBlendColor;
};

}  // namespace orvane::video
