// Restoring the programmable driver's state after OpenGL was changed behind
// its back, and loading its program entry points.
#include "CProgrammableGLDriver.h"

#include <algorithm>

#include "tbx/debugger/profiler.h"

namespace orvane::video {

u32 CProgrammableGLDriver::loadProgramFunctions() {
  mShaderHandler.loadProgramFunctions(getContextFacts(), getInfo());
  return static_cast<u32>(std::max(mShaderHandler.maxVertexAttribs, 0));
}

void CProgrammableGLDriver::restoreShadowState() {
  static const tbx::debugger::ProfilerCategory category("orvane/Driver", false);
  tbx::debugger::ProfilerScope scope("[Orvane] CProgrammableGLDriver : restoreShadowState", nullptr, category);
  applyShadowState();

  const CGLSLShaderHandler& gl = mShaderHandler;
  if (mCurrentProgram && gl.pGlUseProgram) {
    // A program without an OpenGL name of its own leaves none bound.
    gl.pGlUseProgram(0);
    assertGLContext();
  }
  const u32 attributes = getMaxVertexAttributes();
  for (u32 index = 0; index < attributes; ++index) {
    const bool enabled = index < 32 && ((mEnabledVertexAttributes >> index) & 1u);
    const auto call = enabled ? gl.pGlEnableVertexAttribArray : gl.pGlDisableVertexAttribArray;
    if (!call) continue;
    call(index);
    assertGLContext();
  }
}

}  // namespace orvane::video
