// 2D drawing through the OpenGL driver (needs an X display), each against a
// bare OpenGL loop in the same run: 10,000 draw2DRectangle calls of 4 x 4
// quads through the 2D drawer and the driver's one 2D vertex buffer, the same
// quads drawn with a new vertex buffer a quad (as 2D draws once did), and a
// loop of glBufferSubData and glDrawArrays of the same quads with the same
// program; and the debug view's blend scope in mode 0 around the same
// rectangles against none.
#include <cstddef>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "buildPaths.h"
#include "glBenchDraw.h"
#include "orvane/debugger/viewOptions.h"
#include "orvane/video/C2DDrawer.h"
#include "sideBySide.h"
#include "testSupport.h"
#include "video/SDebugViewBlendScope.h"

namespace {

using namespace orvane;
using namespace orvane::video;

constexpr int RECTANGLES = 10000;
constexpr s32 SIDE = 4;

core::rect<s32> rectangleAt(int i) {
  const s32 x = (i * SIDE) % 64, y = ((i * SIDE) / 64 * SIDE) % 64;
  return core::rect<s32>(x, y, x + SIDE, y + SIDE);
}

// The driver on the shared window inside a scene, the 2D drawer's materials
// made; null (the run skipped) without a display or the shader pak.
COpenGLDriver* sceneOrSkip(benchmark::State& state) {
  if (!video::test::drawSceneOrSkip(state)) return nullptr;
  COpenGLDriver* driver = video::test::benchWindow()->driver();
  static const bool ready = [&] {
    // The drawer's built-in effects are read from the working folder: a
    // folder of the run's own with a copy of them, kept to the end.
    static auto* folder = new lanthorn::test::ScopedTempDir("lanthorn-draw2d-bench");
    std::filesystem::copy_file(LANTHORN_DEFAULT_EFFECTS, folder->path() / "DefaultEffects.bdae");
    static auto* inFolder = new lanthorn::test::ScopedWorkingDirectory(folder->path());
    (void)inFolder;
    driver->beginScene(0);
    driver->draw2DRectangle(core::rect<s32>(0, 0, 1, 1), core::rect<s32>(0, 0, 64, 64), SColor(0xFFFFFFFFu),
                            SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu));
    driver->endScene();
    return driver->get2DDrawer()->isReady();
  }();
  if (!ready) {
    state.SkipWithError("the 2D drawer has no materials");
    return nullptr;
  }
  return driver;
}

void driverRectangles(COpenGLDriver& driver) {
  const SColor red(255, 255, 0, 0);
  const core::rect<s32> all(0, 0, 64, 64);
  driver.beginScene(0);
  driver.begin2D();
  for (int i = 0; i < RECTANGLES; ++i) driver.draw2DRectangle(rectangleAt(i), all, red, red, red, red);
  driver.end2D();
  driver.flush(1);
  driver.endScene();
  glFinish();
}

// A quad's corners as the driver lays them out: position, texture
// coordinates, colour; left-bottom, right-bottom, left-top, right-top.
struct SCorner {
  f32 Position[3];
  f32 TexCoord[2];
  u32 Color;
};

void quadCorners(const core::rect<s32>& r, u32 color, SCorner (&out)[4]) {
  const f32 l = static_cast<f32>(r.UpperLeftCorner.X), t = static_cast<f32>(r.UpperLeftCorner.Y);
  const f32 rr = static_cast<f32>(r.LowerRightCorner.X), b = static_cast<f32>(r.LowerRightCorner.Y);
  out[0] = {{l, b, 0}, {0, 0}, color};
  out[1] = {{rr, b, 0}, {0, 0}, color};
  out[2] = {{l, t, 0}, {0, 0}, color};
  out[3] = {{rr, t, 0}, {0, 0}, color};
}

// A new buffer and stream set for every quad, drawn with the drawer's
// untextured material.
void perDrawBufferRectangles(COpenGLDriver& driver) {
  const u32 red = 0xFF0000FFu;
  driver.beginScene(0);
  driver.begin2D();
  driver.setMaterial(driver.get2DDrawer()->getUntexturedMaterial());
  for (int i = 0; i < RECTANGLES; ++i) {
    SBufferDescription description;
    description.Kind = EBK_VERTEX_DATA;
    description.Usage = EBU_NONE;
    description.Size = sizeof(SCorner) * 4;
    auto* corners = new SCorner[4];
    quadCorners(rectangleAt(i), red, *reinterpret_cast<SCorner(*)[4]>(corners));
    description.ClientData = corners;
    description.TakeOwnership = 1;
    IBufferPtr buffer;
    if (!driver.createBuffer(buffer, description)) {
      delete[] corners;
      break;
    }
    const CVertexStreamsPtr streams =
        CVertexStreams::createFromMask((1u << EVA_TEXCOORD0) | (1u << EVA_COLOR0));
    const auto stream = [&](u32 offset, u16 valueType, u8 components) {
      SVertexStream s;
      s.Buffer = buffer;
      s.Offset = offset;
      s.ValueType = valueType;
      s.ArraySize = components;
      s.Stride = sizeof(SCorner);
      return s;
    };
    streams->setStream(0, stream(offsetof(SCorner, Position), EVAVT_FLOAT, 3));
    streams->setStream(streams->getStreamIndex(EVA_TEXCOORD0),
                       stream(offsetof(SCorner, TexCoord), EVAVT_FLOAT, 2));
    streams->setStream(streams->getStreamIndex(EVA_COLOR0), stream(offsetof(SCorner, Color), EVAVT_UBYTE, 4));
    streams->setVertexCount(4);
    driver.drawPrimitives(streams.get(), CPrimitiveStream(0, 4, EPT_TRIANGLE_STRIP));
  }
  driver.end2D();
  driver.flush(1);
  driver.endScene();
  glFinish();
}

// The bare loop: the drawer's untextured program, its 2D projection, blending
// as the material blends, one array buffer refilled and drawn per quad.
struct SBareQuads {
  explicit SBareQuads(COpenGLDriver& driver) : Driver(driver) {
    const CMaterialPtr& material = driver.get2DDrawer()->getUntexturedMaterial();
    Program = material->getMaterialRenderer()->getPass(0, 0).Shader;
    const CCommonGLFunctionPointerSet& gl = driver.getFunctions();
    gl.pGlGenBuffers(1, &Buffer);
  }
  ~SBareQuads() { Driver.getFunctions().pGlDeleteBuffers(1, &Buffer); }

  void draw() {
    const CCommonGLFunctionPointerSet& gl = Driver.getFunctions();
    const CGLSLShaderHandler& shaders = Driver.getShaderHandler();
    const auto* program = static_cast<const CGLSLShader*>(Program.get());
    Driver.beginScene(0);
    glViewport(0, 0, 320, 240);
    shaders.pGlUseProgram(program->getProgram());
    gl.pGlBindBuffer(GL_ARRAY_BUFFER, Buffer);
    gl.pGlBufferData(GL_ARRAY_BUFFER, sizeof(SCorner) * 4, nullptr, GL_STREAM_DRAW);
    for (u8 i = 0; i < program->getVertexAttributeCount(); ++i) {
      const SShaderVertexAttribute& attribute = program->getVertexAttribute(i);
      if (attribute.Type == EVA_POSITION) {
        shaders.pGlEnableVertexAttribArray(attribute.Index);
        shaders.pGlVertexAttribPointer(attribute.Index, 3, GL_FLOAT, GL_FALSE, sizeof(SCorner),
                                       reinterpret_cast<const void*>(offsetof(SCorner, Position)));
      } else if (attribute.Type == EVA_COLOR0) {
        shaders.pGlEnableVertexAttribArray(attribute.Index);
        shaders.pGlVertexAttribPointer(attribute.Index, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SCorner),
                                       reinterpret_cast<const void*>(offsetof(SCorner, Color)));
      } else {
        shaders.pGlDisableVertexAttribArray(attribute.Index);
      }
    }
    // Pixels to clip space, y down, as 2D mode projects them.
    const f32 projection[16] = {2.0f / 320, 0, 0, 0, 0, -2.0f / 240, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    shaders.pGlUniformMatrix4fv(video::test::matrixLocationOf(Driver, Program), 1, GL_FALSE, projection);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    SCorner corners[4];
    for (int i = 0; i < RECTANGLES; ++i) {
      quadCorners(rectangleAt(i), 0xFF0000FFu, corners);
      gl.pGlBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(corners), corners);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glFinish();
    // OpenGL now holds something else than the driver's shadow.
    Driver.restoreShadowState();
    Driver.endScene();
  }

  COpenGLDriver& Driver;
  IShaderPtr Program;
  GLuint Buffer = 0;
};

void BM_Draw2DRectanglesAgainstBareGLRatio(benchmark::State& state) {
  COpenGLDriver* driver = sceneOrSkip(state);
  if (!driver) return;
  SBareQuads bare(*driver);
  orvane::bench::sideBySide(
      state, "driver", [&] { driverRectangles(*driver); }, "bare", [&] { bare.draw(); });
  state.SetItemsProcessed(state.iterations() * RECTANGLES);
}
BENCHMARK(BM_Draw2DRectanglesAgainstBareGLRatio)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_PerDrawBuffersAgainstBareGLRatio(benchmark::State& state) {
  COpenGLDriver* driver = sceneOrSkip(state);
  if (!driver) return;
  SBareQuads bare(*driver);
  orvane::bench::sideBySide(
      state, "perDrawBuffer", [&] { perDrawBufferRectangles(*driver); }, "bare", [&] { bare.draw(); });
  state.SetItemsProcessed(state.iterations() * RECTANGLES);
}
BENCHMARK(BM_PerDrawBuffersAgainstBareGLRatio)->Iterations(15)->Unit(benchmark::kMillisecond);

// The scope as the driver lays it around each draw, once more around each
// rectangle, against the rectangles alone.
void BM_DebugViewScopeAround2DDrawsRatio(benchmark::State& state) {
  COpenGLDriver* driver = sceneOrSkip(state);
  if (!driver) return;
  orvane::debugger::setDebugViewState({});
  const SColor red(255, 255, 0, 0);
  const core::rect<s32> all(0, 0, 64, 64);
  const auto rectangles = [&](bool scoped) {
    driver->beginScene(0);
    driver->begin2D();
    for (int i = 0; i < RECTANGLES; ++i) {
      if (scoped) {
        const SDebugViewBlendScope scope(*driver, driver->getRenderState().BlendColor, nullptr, 0);
        driver->draw2DRectangle(rectangleAt(i), all, red, red, red, red);
      } else {
        driver->draw2DRectangle(rectangleAt(i), all, red, red, red, red);
      }
    }
    driver->end2D();
    driver->flush(1);
    driver->endScene();
    glFinish();
  };
  orvane::bench::sideBySide(
      state, "scoped", [&] { rectangles(true); }, "bare", [&] { rectangles(false); });
  state.SetItemsProcessed(state.iterations() * RECTANGLES);
}
BENCHMARK(BM_DebugViewScopeAround2DDrawsRatio)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
