// Draws through the OpenGL driver (needs an X display): 10,000 draws of one
// triangle with one material through drawPrimitives, against a bare GL loop
// of the same program and buffer (10,000 glDrawArrays), both into a 64 x 64
// viewport of the shared window.
#include <benchmark/benchmark.h>

#include <vector>

#include "glBenchWindow.h"
#include "glDrawSupport.h"
#include "video/CGLSLShader.h"

namespace {

using namespace orvane::video;

constexpr int DRAWS = 10000;

struct SDrawScene {
  CMaterialPtr Material;
  CVertexStreamsPtr Streams;
  IBufferPtr Positions;
  IShaderPtr Program;
};

// The engine's vertex-colour program over one triangle, made once.
SDrawScene* drawScene(COpenGLDriver& driver) {
  static SDrawScene* scene = [&] {
    auto* made = new SDrawScene;
    made->Program = test::loadBuiltinProgram(driver, LANTHORN_SHADER_PAK, "Unlit Non Textured");
    made->Material = test::makeProgramMaterial(driver, made->Program);
    const std::vector<orvane::f32> positions = {-0.9f, -0.9f, 0, 0.9f, -0.9f, 0, 0, 0.9f, 0};
    made->Positions = test::makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, positions);
    made->Streams = test::makeStreams(3, test::describeStream(made->Positions, EVAVT_FLOAT, 3, 12));
    return made;
  }();
  return scene->Material ? scene : nullptr;
}

SDrawScene* drawSceneOrSkip(benchmark::State& state) {
  test::CGLWindowWorld* world = test::benchWindow();
  SDrawScene* scene = world ? drawScene(*world->driver()) : nullptr;
  if (!scene) state.SkipWithError("needs an X display and the shader pak");
  return scene;
}

void BM_DrawPrimitives(benchmark::State& state) {
  SDrawScene* scene = drawSceneOrSkip(state);
  if (!scene) return;
  COpenGLDriver* driver = test::benchWindow()->driver();
  driver->setViewPort(orvane::core::rect<orvane::s32>(0, 0, 64, 64));
  const orvane::core::matrix4 identity;
  for (orvane::u32 kind = 0; kind < ETS_COUNT; ++kind) driver->setTransform(kind, identity);
  driver->setMaterial(scene->Material);
  const CPrimitiveStream triangle(0, 3, EPT_TRIANGLES);
  for (auto _ : state) {
    for (int i = 0; i < DRAWS; ++i) driver->drawPrimitives(scene->Streams.get(), triangle);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * DRAWS);
}
BENCHMARK(BM_DrawPrimitives)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_BareGLDrawLoop(benchmark::State& state) {
  SDrawScene* scene = drawSceneOrSkip(state);
  if (!scene) return;
  COpenGLDriver* driver = test::benchWindow()->driver();
  const CGLSLShaderHandler& gl = driver->getShaderHandler();
  const auto* program = static_cast<const CGLSLShader*>(scene->Program.get());
  gl.pGlUseProgram(program->getProgram());
  glViewport(0, 0, 64, 64);
  const orvane::f32 identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  gl.pGlUniformMatrix4fv(gl.pGlGetUniformLocation(program->getProgram(), "WorldViewProjectionMatrix"), 1, GL_FALSE,
                         identity);
  const std::vector<orvane::f32> positions = {-0.9f, -0.9f, 0, 0.9f, -0.9f, 0, 0, 0.9f, 0};
  GLuint buffer = 0;
  driver->getFunctions().pGlGenBuffers(1, &buffer);
  driver->getFunctions().pGlBindBuffer(GL_ARRAY_BUFFER, buffer);
  driver->getFunctions().pGlBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(orvane::f32)),
                                       positions.data(), GL_STATIC_DRAW);
  for (orvane::u8 i = 0; i < program->getVertexAttributeCount(); ++i) {
    const SShaderVertexAttribute& attribute = program->getVertexAttribute(i);
    if (attribute.Type == EVA_POSITION) {
      gl.pGlVertexAttribPointer(attribute.Index, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
      gl.pGlEnableVertexAttribArray(attribute.Index);
    } else {
      gl.pGlDisableVertexAttribArray(attribute.Index);
      gl.pGlVertexAttrib4f(attribute.Index, 1, 1, 1, 1);
    }
  }
  for (auto _ : state) {
    for (int i = 0; i < DRAWS; ++i) glDrawArrays(GL_TRIANGLES, 0, 3);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * DRAWS);
  driver->getFunctions().pGlDeleteBuffers(1, &buffer);
  // OpenGL now holds something else than the driver's shadow.
  driver->restoreShadowState();
}
BENCHMARK(BM_BareGLDrawLoop)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
