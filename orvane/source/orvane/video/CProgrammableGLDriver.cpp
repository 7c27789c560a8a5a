// Restoring the programmable driver's state after OpenGL was changed behind
// its back, and loading its program entry points.
#include "CProgrammableGLDriver.h"

#include <algorithm>

#include "CGLSLShader.h"
#include "CGLSLShaderManager.h"

#include "tbx/debugger/profiler.h"

namespace orvane::video {

CProgrammableGLDriver::CProgrammableGLDriver(IDevice* device, IGLInfoSource* info)
    // The manager keeps the pointer only; nothing reaches the driver before
    // it is built.
    : CCommonGLDriver(device, info, new CGLSLShaderManager(this)) {
  forgetAttributeRecords();
}

CProgrammableGLDriver::~CProgrammableGLDriver() { mCurrentProgram = nullptr; }

u32 CProgrammableGLDriver::loadProgramFunctions() {
  mShaderHandler.loadProgramFunctions(getContextFacts(), getInfo());
  const CGLSLShaderHandler& gl = mShaderHandler;
  SGLUniformCalls& calls = mUniformCalls;
  IUniformValueCheck* check = this;
  calls.pGlUniform1iv = {gl.pGlUniform1iv, 1, check};
  calls.pGlUniform2iv = {gl.pGlUniform2iv, 2, check};
  calls.pGlUniform3iv = {gl.pGlUniform3iv, 3, check};
  calls.pGlUniform4iv = {gl.pGlUniform4iv, 4, check};
  calls.pGlUniform1fv = {gl.pGlUniform1fv, 1, check};
  calls.pGlUniform2fv = {gl.pGlUniform2fv, 2, check};
  calls.pGlUniform3fv = {gl.pGlUniform3fv, 3, check};
  calls.pGlUniform4fv = {gl.pGlUniform4fv, 4, check};
  calls.pGlUniformMatrix2fv = {gl.pGlUniformMatrix2fv, 2, check};
  calls.pGlUniformMatrix3fv = {gl.pGlUniformMatrix3fv, 3, check};
  calls.pGlUniformMatrix4fv = {gl.pGlUniformMatrix4fv, 4, check};
  calls.pGlUniform1i = {gl.pGlUniform1i, check};
  calls.pGlUniform1f = {gl.pGlUniform1f, check};
  return static_cast<u32>(std::max(mShaderHandler.maxVertexAttribs, 0));
}

void CProgrammableGLDriver::restoreShadowState() {
  static const tbx::debugger::ProfilerCategory category("orvane/Driver", false);
  tbx::debugger::ProfilerScope scope("[Orvane] CProgrammableGLDriver : restoreShadowState", nullptr, category);
  applyShadowState();

  const CGLSLShaderHandler& gl = mShaderHandler;
  // OpenGL may hold other uniform values, attribute arrays and another
  // program now.
  ++mUniformGeneration;
  forgetAttributeRecords();
  if (mCurrentProgram && gl.pGlUseProgram) {
    // A program without an OpenGL name of its own leaves none bound.
    const auto* glsl = dynamic_cast<const CGLSLShader*>(mCurrentProgram.get());
    mBoundProgramName = glsl ? glsl->getProgram() : 0;
    gl.pGlUseProgram(mBoundProgramName);
    assertGLContext();
  } else {
    // Unknown: the next program made current is sent.
    mBoundProgramName = ~0u;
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
  // Held while current. OpenGL may still use the one before until the next
  // uniform or draw; it keeps a deleted program alive while it uses it.
  mCurrentProgram = const_cast<IShader*>(program);
  return true;
}

void CProgrammableGLDriver::bindCurrentProgram() {
  const auto* glsl = static_cast<const CGLSLShader*>(mCurrentProgram.get());
  const u32 name = glsl ? glsl->getProgram() : 0;
  if (name == mBoundProgramName || !mShaderHandler.pGlUseProgram) return;
  mShaderHandler.pGlUseProgram(name);
  assertGLContext();
  mBoundProgramName = name;
}

bool CProgrammableGLDriver::currentProgramRecordsPosition() const {
  const auto* glsl = dynamic_cast<const CGLSLShader*>(mCurrentProgram.get());
  return glsl && glsl->isLinked() && glsl->recordsPosition();
}

bool CProgrammableGLDriver::uniformChanges(GLint location, const void* bytes, u32 size, u32 count) {
  const auto* glsl = static_cast<const CGLSLShader*>(mCurrentProgram.get());
  if (glsl && !glsl->getUniformValues().change(location, bytes, size, count, mUniformGeneration)) return false;
  bindCurrentProgram();
  return true;
}

void CProgrammableGLDriver::onMaterialUnset() {
  // Programs are released only while no material is set: the driver lets
  // go of its program then, so that the release is not kept from it.
  useProgram(nullptr);
  mCurrentProgram = nullptr;
  // Nothing draws without a material: OpenGL lets go of the program now.
  bindCurrentProgram();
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
    mBoundProgramName = glsl ? glsl->getProgram() : 0;
    gl.pGlUseProgram(mBoundProgramName);
    assertGLContext();
  }
  return drawn;
}

}  // namespace orvane::video
