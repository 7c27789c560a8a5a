// A framework application with an SDL window and its OpenGL context, an
// engine device started on it, and what the tests, the traced program and the
// benchmark do with that context: random render states, the plain sending
// of every render-state value, and screenshots.
#pragma once

#include <SDL/SDL.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "orvane/CTbxDevice.h"
#include "orvane/video/SRenderState.h"
#include "platform/files.h"
#include "tbx/app/app.h"
#include "tbx/app/globals.h"
#include "tbx/core/thread.h"
#include "testSupport.h"
#include "video/CGLSLShader.h"
#include "video/COpenGLDriver.h"
#include "buildPaths.h"

namespace orvane::video::test {

// Globals, an application with a 320 x 240 window of 8-bit channels, a
// depth and a stencil buffer, and a device on it, in a fresh working folder.
// extraContexts: shared contexts the framework makes for other threads.
class CGLWindowWorld {
 public:
  explicit CGLWindowWorld(s32 width = 320, s32 height = 240, s32 extraContexts = 0) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // The X server may refuse a connection made right after another one.
    for (int attempt = 0; attempt < 40; ++attempt) {
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) break;
      tbx::Sleep(25);
    }
    mGlobals = new tbx::Globals();
    tbx::SetGlobals(mGlobals);
    mApp = new tbx::App(0);
    tbx::CreationSettings settings;
    settings.createWindow = true;
    settings.width = width;
    settings.height = height;
    settings.colorBits = 32;
    settings.depthBits = 24;
    settings.stencil = true;
    settings.graphicsApi = 32;
    settings.enableDebugger = false;
    settings.extraContexts = extraContexts;
    mApp->SetCreationSettings(settings);
#ifdef LANTHORN_DEFAULT_EFFECTS
    // The built-in effects where the engine opens them, as beside the program.
    std::error_code error;
    std::filesystem::copy_file(LANTHORN_DEFAULT_EFFECTS, mFolder.path() / "DefaultEffects.bdae", error);
#endif
    if (mApp->Startup()) mDevice = createDevice(mApp);
  }
  ~CGLWindowWorld() {
    mDevice = nullptr;
    mApp->Destroy();
    delete mGlobals;
    tbx::SetGlobals(nullptr);
  }
  CGLWindowWorld(const CGLWindowWorld&) = delete;
  CGLWindowWorld& operator=(const CGLWindowWorld&) = delete;

  tbx::App* app() const { return mApp; }
  IDevice* device() const { return mDevice.get(); }
  COpenGLDriver* driver() const {
    return mDevice ? dynamic_cast<COpenGLDriver*>(mDevice->getVideoDriver()) : nullptr;
  }

 private:
  lanthorn::test::ScopedTempDir mFolder{"lanthorn-gl"};
  lanthorn::test::ScopedWorkingDirectory mWorkingDirectory{mFolder.path()};
  tbx::Globals* mGlobals = nullptr;
  tbx::App* mApp = nullptr;
  IDevicePtr mDevice;
};

// Runs body(driver, log, world) on a fresh window in a child process of its
// own (the framework application ends with its process's threads); the
// test fails when the body does or when there is no OpenGL driver.
template <typename Body>
void runOnGLWindow(Body body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        {
          orvane::test::LogCapture log;
          CGLWindowWorld world;
          COpenGLDriver* driver = world.driver();
          if (!driver) {
            ADD_FAILURE() << "no OpenGL driver on the window";
          } else {
            body(*driver, log, world);
          }
        }
        // Mesa's exit handlers are no business of the test.
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A stage code compiled from one text (stage 0 vertex, 1 fragment).
inline CGLSLShaderCodePtr makeGLSLCode(COpenGLDriver& driver, const char* name, u8 stage, const char* text) {
  const char* sources[] = {text, nullptr};
  return new CGLSLShaderCode(name, sources, stage, &driver, false, nullptr, nullptr, nullptr, true);
}

// A program linked from two texts; the codes are expected to compile.
inline boost::intrusive_ptr<CGLSLShader> makeGLSLProgram(COpenGLDriver& driver, const char* name, const char* vertex,
                                                         const char* fragment, u16 id = 1) {
  CGLSLShaderCodePtr v = makeGLSLCode(driver, "v", 0, vertex);
  CGLSLShaderCodePtr f = makeGLSLCode(driver, "f", 1, fragment);
  EXPECT_TRUE(v->isCompiled() && f->isCompiled()) << name;
  return new CGLSLShader(id, name, v, f, false, 7, &driver);
}

// A render state with every field drawn at random, floats in the ranges
// OpenGL keeps as they are.
inline SRenderState makeRandomRenderState(std::mt19937& random) {
  const auto pick = [&](u32 count) { return static_cast<u32>(random() % count); };
  const auto unit = [&] { return static_cast<f32>(pick(1001)) / 1000.0f; };
  SRenderState s;
  s.BlendEnable = pick(2);
  s.BlendFactorSrcRGB = pick(EBF_SEPARATE);
  s.BlendFactorDestRGB = pick(EBF_SEPARATE);
  s.BlendFactorSrcAlpha = pick(EBF_SEPARATE);
  s.BlendFactorDestAlpha = pick(EBF_SEPARATE);
  s.BlendEquationRGB = pick(EBE_SEPARATE);
  s.BlendEquationAlpha = pick(EBE_SEPARATE);
  s.BlendColor = SColor(static_cast<u32>(random()));
  s.CullFaceEnable = pick(2);
  s.CullFace = pick(3);
  s.FrontFace = pick(2);
  s.DepthTestEnable = pick(2);
  s.DepthFunc = pick(ECF_COUNT);
  s.DepthMask = pick(2);
  s.PolygonModeFront = pick(3);
  s.PolygonModeBack = pick(3);
  s.PolygonOffsetFillEnable = pick(2);
  s.PolygonOffsetLineEnable = pick(2);
  s.PolygonOffsetPointEnable = pick(2);
  s.PolygonOffsetFactor = static_cast<f32>(pick(9)) - 4.0f;
  s.PolygonOffsetUnits = static_cast<f32>(pick(9)) - 4.0f;
  s.SampleAlphaToCoverageEnable = pick(2);
  s.SampleCoverageEnable = pick(2);
  s.SampleCoverageInvert = pick(2);
  s.SampleCoverageValue = unit();
  s.StencilTestEnable = pick(2);
  s.StencilFunc = pick(ECF_COUNT);
  s.StencilFuncRef = pick(256);
  s.StencilFuncMask = pick(256);
  s.StencilOpFail = pick(ESO_SEPARATE);
  s.StencilOpZFail = pick(ESO_SEPARATE);
  s.StencilOpZPass = pick(ESO_SEPARATE);
  s.LineWidth = 1.0f + static_cast<f32>(pick(8));
  s.PointSize = 1.0f + static_cast<f32>(pick(16));
  return s;
}

// Sends all 35 values of a render state, comparing nothing: what a driver
// without a shadow copy would do for every pass.
inline void sendEveryRenderStateValue(const CCommonGLFunctionPointerSet& gl, const SRenderState& s) {
  static constexpr GLenum FACTORS[] = {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                       GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                                       GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_CONSTANT_COLOR,
                                       GL_ONE_MINUS_CONSTANT_COLOR, GL_CONSTANT_ALPHA,
                                       GL_ONE_MINUS_CONSTANT_ALPHA, GL_SRC_ALPHA_SATURATE};
  static constexpr GLenum EQUATIONS[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
  static constexpr GLenum FUNCS[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL,
                                     GL_ALWAYS};
  static constexpr GLenum OPS[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_INCR_WRAP, GL_DECR, GL_DECR_WRAP,
                                   GL_INVERT};
  static constexpr GLenum CULL[] = {GL_BACK, GL_FRONT, GL_FRONT_AND_BACK};
  static constexpr GLenum MODES[] = {GL_FILL, GL_LINE, GL_POINT};
  const auto set = [](GLenum capability, bool on) { on ? glEnable(capability) : glDisable(capability); };
  set(GL_BLEND, s.BlendEnable);
  gl.blendColor(s.BlendColor.getRed() / 255.0f, s.BlendColor.getGreen() / 255.0f, s.BlendColor.getBlue() / 255.0f,
                s.BlendColor.getAlpha() / 255.0f);
  gl.blendEquationSeparate(EQUATIONS[s.BlendEquationRGB], EQUATIONS[s.BlendEquationAlpha]);
  gl.blendFuncSeparate(FACTORS[s.BlendFactorSrcRGB], FACTORS[s.BlendFactorDestRGB], FACTORS[s.BlendFactorSrcAlpha],
                       FACTORS[s.BlendFactorDestAlpha]);
  gl.alphaFunc(GL_ALWAYS, s.AlphaRef);
  set(GL_CULL_FACE, s.CullFaceEnable);
  glCullFace(CULL[s.CullFace]);
  glFrontFace(s.FrontFace ? GL_CW : GL_CCW);
  set(GL_DEPTH_TEST, s.DepthTestEnable);
  glDepthFunc(FUNCS[s.DepthFunc]);
  glDepthMask(s.DepthMask ? GL_TRUE : GL_FALSE);
  glLineWidth(s.LineWidth);
  glPointSize(s.PointSize);
  glPolygonMode(GL_FRONT, MODES[s.PolygonModeFront]);
  glPolygonMode(GL_BACK, MODES[s.PolygonModeBack]);
  set(GL_POLYGON_OFFSET_FILL, s.PolygonOffsetFillEnable);
  set(GL_POLYGON_OFFSET_LINE, s.PolygonOffsetLineEnable);
  set(GL_POLYGON_OFFSET_POINT, s.PolygonOffsetPointEnable);
  glPolygonOffset(s.PolygonOffsetFactor, s.PolygonOffsetUnits);
  set(GL_SAMPLE_ALPHA_TO_COVERAGE, s.SampleAlphaToCoverageEnable);
  set(GL_SAMPLE_COVERAGE, s.SampleCoverageEnable);
  gl.sampleCoverage(s.SampleCoverageValue, s.SampleCoverageInvert ? GL_TRUE : GL_FALSE);
  set(GL_STENCIL_TEST, s.StencilTestEnable);
  glStencilFunc(FUNCS[s.StencilFunc], static_cast<GLint>(s.StencilFuncRef), s.StencilFuncMask);
  glStencilOp(OPS[s.StencilOpFail], OPS[s.StencilOpZFail], OPS[s.StencilOpZPass]);
}

// The window's pixels (bottom row first, as OpenGL reads them) as a binary
// PPM file in the screenshots folder beside the test program; the path.
inline std::filesystem::path saveScreenshot(const std::string& fileName, s32 width, s32 height) {
  std::vector<u8> pixels(static_cast<size_t>(width) * height * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  const std::filesystem::path folder = std::filesystem::path(platform::files::GetExecutableFolder()) / "screenshots";
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / fileName;
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    // PPM rows run top to bottom.
    for (s32 row = height - 1; row >= 0; --row)
      std::fwrite(pixels.data() + static_cast<size_t>(row) * width * 3, 1, static_cast<size_t>(width) * 3, file);
    std::fclose(file);
  }
  return path;
}

// One frame on window 0 cleared to opaque black: draw(), then the driver's
// flush and glFinish, and the screenshot (its path printed). Ending the scene
// is the caller's, after reading pixels back. False when no scene began.
template <typename Draw>
bool drawClearedFrame(IVideoDriver& driver, Draw draw, const std::string& screenshot, s32 width, s32 height) {
  if (!driver.beginScene(0)) return false;
  driver.setClearColor(SColor(255, 0, 0, 0));
  driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
  draw();
  driver.flush(1);
  glFinish();
  std::printf("screenshot: %s\n", saveScreenshot(screenshot, width, height).c_str());
  return true;
}

// One pixel of the window, red, green, blue and alpha; rows count from the
// bottom.
using WindowPixel = std::array<u8, 4>;

inline WindowPixel windowPixelAt(s32 x, s32 y) {
  WindowPixel pixel{};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  return pixel;
}

// Red, green and blue within two of the expected ones.
inline bool nearPixel(const WindowPixel& pixel, const WindowPixel& expected) {
  for (size_t c = 0; c < 3; ++c)
    if (std::abs(int(pixel[c]) - int(expected[c])) > 2) return false;
  return true;
}

inline std::string describePixelRgb(const WindowPixel& pixel) {
  return std::to_string(pixel[0]) + "," + std::to_string(pixel[1]) + "," + std::to_string(pixel[2]);
}

// A 4 x 4 texture of one colour.
inline ITexturePtr solidColourTexture(IVideoDriver& driver, const char* name, const WindowPixel& colour) {
  STextureDesc desc;
  desc.Type = ETT_2D;
  desc.PixelFormat = EPF_R8G8B8A8;
  desc.Width = desc.Height = 4;
  ITexturePtr texture = driver.createTexture(name, desc);
  if (!texture) return nullptr;
  u8* level = static_cast<u8*>(texture->lock(1, 0, 0));
  if (!level) return nullptr;
  for (u32 i = 0; i < 16; ++i) std::memcpy(level + 4 * i, colour.data(), 4);
  texture->unlock();
  return texture;
}

}  // namespace orvane::video::test
