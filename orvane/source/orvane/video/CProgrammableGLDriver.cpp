// Restoring the programmable driver's state after OpenGL was changed behind
// its back, and loading its program entry points.
#include "CProgrammableGLDriver.h"

#include <algorithm>

#include "CGLSLShaderManager.h"

#include "tbx/debugger/profiler.h"

namespace orvane::video {

CProgrammableGLDriver::CProgrammableGLDriver(IDevice* device, IGLInfoSource* info)
    // The manager keeps the pointer only; nothing reaches the driver before
    // it is built.
    : CCommonGLDriver(device, info, new CGLSLShaderManager(this)) {}

CProgrammableGLDriver::~CProgrammableGLDriver() { mCurrentProgram = nullptr; }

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
    const auto* glsl = dynamic_cast<const CGLSLShader*>(mCurrentProgram.get());
    gl.pGlUseProgram(glsl ? glsl->getProgram() : 0);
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

bool CProgrammableGLDriver::useProgram(const IShader* program) {
  const auto* glsl = dynamic_cast<const CGLSLShader*>(program);
  if (program && (!glsl || !glsl->isLinked() || glsl->getProgram() == 0)) return false;
  if (program == mCurrentProgram.get()) return true;
  if (!mShaderHandler.pGlUseProgram) return false;
  mShaderHandler.pGlUseProgram(glsl ? glsl->getProgram() : 0);
  assertGLContext();
  // Held while current: the program cannot go away under OpenGL's binding.
  mCurrentProgram = const_cast<IShader*>(program);
  return true;
}

void CProgrammableGLDriver::onMaterialUnset() {
  // Programs are released only while no material is set: the driver lets
  // go of its program then, so that the release is not kept from it.
  useProgram(nullptr);
  mCurrentProgram = nullptr;
  mCommittedPass = 0;
}

bool CProgrammableGLDriver::drawPixels(const core::rect<s32>& area, u8 pixelFormat, s32 pitch, u32 flipMode,
                                       const void* pixels) {
  const CGLSLShaderHandler& gl = mShaderHandler;
  if (gl.pGlUseProgram) {
    gl.pGlUseProgram(0);
    assertGLContext();
  }
  const bool drawn = CCommonGLDriver::drawPixels(area, pixelFormat, pitch, flipMode, pixels);
  if (gl.pGlUseProgram) {
    const auto* glsl = dynamic_cast<const CGLSLShader*>(mCurrentProgram.get());
    gl.pGlUseProgram(glsl ? glsl->getProgram() : 0);
    assertGLContext();
  }
  return drawn;
}

}  // namespace orvane::video
