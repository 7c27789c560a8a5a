// The OpenGL driver with the programmable pipeline: its shading-language
// check, the program entry points and the restoring of program and
// vertex-attribute state with the rest of the shadow.
#pragma once

#include "CCommonGLDriver.h"
#include "CGLSLShaderHandler.h"

namespace orvane::video {

class CProgrammableGLDriver : public CCommonGLDriver {
 public:
  static constexpr u16 LIGHT_COUNT = 8;

  u32 getDriverType() const override { return 504; }
  // The whole shadow, then the current program and which vertex attributes
  // are enabled: OpenGL and the driver agree again afterwards.
  void restoreShadowState() override;

  const CGLSLShaderHandler& getShaderHandler() const { return mShaderHandler; }
  // Makes the GLSL program current (null: none) unless it is already;
  // false for a program that is not a linked GLSL program.
  bool useProgram(const IShader* program);
  // The fixed-function pixel drawing with no program bound; the current
  // program is bound again afterwards.
  bool drawPixels(const core::rect<s32>& area, u8 pixelFormat, s32 pitch, u32 flipMode,
                  const void* pixels) override;
  // Bit n set: vertex attribute n is enabled (the first 32).
  u32 getEnabledVertexAttributes() const { return mEnabledVertexAttributes; }

 protected:
  // The driver's shaders come from its GLSL shader manager.
  CProgrammableGLDriver(IDevice* device, IGLInfoSource* info);

  bool checkShadingLanguage() override { return mShaderHandler.queryGLSLVersion(getGLVersion(), getInfo()); }
  u32 loadProgramFunctions() override;
  u16 getLightCount() const override { return LIGHT_COUNT; }
  const IShader* getCurrentProgram() const override { return mCurrentProgram; }
  void setEnabledVertexAttributes(u32 mask) { mEnabledVertexAttributes = mask; }

 private:
  CGLSLShaderHandler mShaderHandler;
  // Programs are bound by the shader commit, which comes with GLSL programs;
  // until then none is current.
  const IShader* mCurrentProgram = nullptr;
  u32 mEnabledVertexAttributes = 0;
};

}  // namespace orvane::video
