// The screen-size rebuild of 20 screen-sized colour textures, each the colour
// attachment of an output, on the OpenGL driver (needs an X display), against
// bare glTexImage2D and glFramebufferTexture2D calls making new textures and
// frame buffers of the same sizes. Each round switches between two screen
// sizes and draws into every frame buffer once, so that work the driver puts
// off until first use is counted.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "commonExtend/CRTMgr.h"
#include "glBenchWindow.h"

namespace {

using namespace orvane;
using namespace orvane::video;

constexpr int TARGETS = 20;
const core::dimension2d<s32> SCREENS[2] = {{640, 480}, {800, 600}};

COpenGLDriver* resizeDriver(benchmark::State& state) {
  video::test::CGLWindowWorld* world = video::test::benchWindow();
  if (!world) state.SkipWithError("needs an X display");
  return world ? world->driver() : nullptr;
}

void BM_RenderTargetManagerScreenResize(benchmark::State& state) {
  COpenGLDriver* driver = resizeDriver(state);
  if (!driver) return;
  comext::CRTMgr manager(driver);
  manager.setScreenSize(SCREENS[0].Width, SCREENS[0].Height);
  std::vector<FixedString> outputs;
  for (int i = 0; i < TARGETS; ++i) {
    const FixedString name("resize" + std::to_string(i));
    manager.createScreenRTA(name, comext::EST_ScreenSize, EPF_R8G8B8A8, comext::ERTAT_TEXTURE, 2, 1, 1);
    manager.createRTO(name, name, FixedString(), FixedString(), FixedString());
    outputs.push_back(name);
  }
  int round = 0;
  for (auto _ : state) {
    const core::dimension2d<s32>& screen = SCREENS[++round & 1];
    manager.setScreenSize(screen.Width, screen.Height);
    manager.onScreenResize();
    for (const FixedString& name : outputs) {
      driver->pushRenderTarget(manager.getRTOFrameBuffer(name));
      driver->clearBuffers(ECB_COLOR);
      driver->applyRenderTarget();
      driver->popRenderTarget();
    }
    glFinish();
  }
  driver->removeUnused();
}
BENCHMARK(BM_RenderTargetManagerScreenResize)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_BareTexImageAndFramebufferTexture(benchmark::State& state) {
  COpenGLDriver* driver = resizeDriver(state);
  if (!driver) return;
  const auto& gl = driver->getFunctions();
  GLuint textures[TARGETS] = {}, frameBuffers[TARGETS] = {};
  int round = 0;
  for (auto _ : state) {
    const core::dimension2d<s32>& screen = SCREENS[++round & 1];
    GLuint newTextures[TARGETS], newFrameBuffers[TARGETS];
    glGenTextures(TARGETS, newTextures);
    gl.pGlGenFramebuffers(TARGETS, newFrameBuffers);
    for (int i = 0; i < TARGETS; ++i) {
      glBindTexture(GL_TEXTURE_2D, newTextures[i]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, screen.Width, screen.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
      gl.pGlBindFramebuffer(GL_FRAMEBUFFER, newFrameBuffers[i]);
      gl.pGlFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, newTextures[i], 0);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    gl.pGlBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteTextures(TARGETS, textures);
    gl.pGlDeleteFramebuffers(TARGETS, frameBuffers);
    for (int i = 0; i < TARGETS; ++i) {
      textures[i] = newTextures[i];
      frameBuffers[i] = newFrameBuffers[i];
    }
    glFinish();
  }
  glDeleteTextures(TARGETS, textures);
  gl.pGlDeleteFramebuffers(TARGETS, frameBuffers);
  driver->afterTextureReplacement();
}
BENCHMARK(BM_BareTexImageAndFramebufferTexture)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
