// The description of a pass whose shader program is still to be made: its
// render state and what the code shader manager builds the program from.
// Generated techniques keep one per pass and hand a copy to the renderer
// factory for each modifier set.
#pragma once

#include "orvane/video/ICodeShaderManager.h"
#include "orvane/video/SRenderState.h"

namespace orvane::video {

struct SRenderPassDesc {
  SRenderState RenderState;
  // The vertex and fragment stages: source file, second name (the extra text)
  // and options.
  ICodeShaderManager::SCodeDescription VertexStage;
  ICodeShaderManager::SCodeDescription FragmentStage;
  // Passed to the code shader manager with the stages: the alpha-test flag
  // and the alpha function (E_COMPARE_FUNC; 7 "always").
  u8 AlphaTest = 0;
  u32 AlphaFunc = 7;
  // The two values an archive's render-state record carries for the code that
  // uses the pass, beside the render state: a flag and a 32-bit value.
  bool ExtraFlag = false;
  u32 ExtraValue = 0;
};

}  // namespace orvane::video
