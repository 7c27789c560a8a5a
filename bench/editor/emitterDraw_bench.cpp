// 20 emitters of 500 quads each (needs an X display) drawn by an editor
// scene manager on the OpenGL driver, each rewriting its vertices and
// drawing them with one call, against a bare GL loop drawing the same
// 20,000 triangles from one static buffer with the same built-in program in
// one call (aim: at most 2 times). Both sides alternate in one run, into a
// 160 x 120 viewport cleared once a frame, each frame ending with glFinish.
// A program of its own: the test window must live to the end of the process.
#include <vector>

#include <benchmark/benchmark.h>

#include "../orvane/sideBySide.h"
#include "emitterBenchSetUp.h"
#include "glSceneSetUp.h"
#include "video/CGLSLShader.h"

namespace {

using namespace orvane::video;
using orvane::core::vector3df;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// The emitters in front of a camera that sees all of them.
struct SEmitterScene : lanthorn::bench::SGLSceneSetUp {
  SEmitterScene()
      : SGLSceneSetUp("Unlit Textured Blend", vector3df(24.0f, -90.0f, 15.0f), vector3df(24.0f, 0.0f, 15.0f),
                      vector3df(0.0f, 0.0f, 1.0f), 500.0f) {
    if (!Scene) return;
    Emitters = emitter_bench::MakeFullEmitters(*Scene->getRootSceneNode());
    for (const cindel::CEmitterInstancePtr& emitter : Emitters) emitter->createRenderData();
    Scene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
  }
  ~SEmitterScene() { Emitters.clear(); }

  std::vector<cindel::CEmitterInstancePtr> Emitters;
};

SEmitterScene* EmitterSceneOrSkip(benchmark::State& state) {
  return lanthorn::bench::GLSceneOrSkip<SEmitterScene>(state, [](SEmitterScene& scene) {
    return !scene.Emitters.empty() && scene.Emitters.front()->getMaterial(0);
  });
}

// The program current with the particle vertex's three streams on the bound
// array buffer; every other attribute off.
void UseProgramOnParticleVertices(COpenGLDriver& driver, const IShaderPtr& shader) {
  const CGLSLShaderHandler& gl = driver.getShaderHandler();
  const auto* program = static_cast<const CGLSLShader*>(shader.get());
  gl.pGlUseProgram(program->getProgram());
  const GLsizei stride = sizeof(cindel::SParticleVertex);
  for (orvane::u8 i = 0; i < program->getVertexAttributeCount(); ++i) {
    const SShaderVertexAttribute& attribute = program->getVertexAttribute(i);
    if (attribute.Type == EVA_POSITION) {
      gl.pGlVertexAttribPointer(attribute.Index, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
      gl.pGlEnableVertexAttribArray(attribute.Index);
    } else if (attribute.Type == EVA_COLOR0) {
      gl.pGlVertexAttribPointer(attribute.Index, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                reinterpret_cast<void*>(12));
      gl.pGlEnableVertexAttribArray(attribute.Index);
    } else if (attribute.Type == EVA_TEXCOORD0) {
      gl.pGlVertexAttribPointer(attribute.Index, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
      gl.pGlEnableVertexAttribArray(attribute.Index);
    } else {
      gl.pGlDisableVertexAttribArray(attribute.Index);
    }
  }
}

void BM_EmitterQuadsBesideOneStaticBuffer(benchmark::State& state) {
  SEmitterScene* scene = EmitterSceneOrSkip(state);
  if (!scene) return;
  COpenGLDriver& driver = *scene->Window.driver();
  const orvane::core::rect<orvane::s32> viewport(0, 0, kWidth, kHeight);
  driver.setViewPort(viewport);
  // One counted frame leaves every emitter's vertices in its buffer: the
  // bare side draws copies of them.
  orvane::u32 drawCalls = 0;
  if (driver.beginScene(0)) {
    scene->Scene->drawAll();
    driver.endScene();
    drawCalls = driver.getDrawCallCount(0xF);
  }
  std::vector<cindel::SParticleVertex> vertices;
  for (const cindel::CEmitterInstancePtr& emitter : scene->Emitters) {
    const auto* written = static_cast<const cindel::SParticleVertex*>(emitter->getVertexBuffer()->getData());
    const int count = emitter->getParticleCount() * emitter->getBufferVerticesPerParticle();
    if (written == nullptr || emitter->getBufferVerticesPerParticle() != 4) {
      state.SkipWithError("an emitter wrote no quads");
      return;
    }
    vertices.insert(vertices.end(), written, written + count);
  }
  std::vector<orvane::u16> indices;
  for (orvane::u16 v = 0; v < vertices.size(); v = static_cast<orvane::u16>(v + 4)) {
    for (const orvane::u16 k : {0, 2, 1, 0, 3, 2}) indices.push_back(static_cast<orvane::u16>(v + k));
  }
  const orvane::core::matrix4 viewProjection =
      scene->Camera->getViewFrustum().m_matrices[orvane::scene::SViewFrustum::ETS_VIEW_PROJECTION];

  const auto& functions = driver.getFunctions();
  GLuint buffers[2] = {0, 0};
  orvane::bench::sideBySide(
      state, "emitters",
      [&] {
        driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
        scene->Scene->drawAll();
        glFinish();
      },
      "bare",
      [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
      },
      [&, bare = false]() mutable {
        // Before the bare side: the static buffers bound with the program and
        // the blending of "Unlit Textured Blend"; before the emitters' side
        // the driver's own state again.
        bare = !bare;
        if (bare) {
          if (buffers[0] == 0) {
            functions.pGlGenBuffers(2, buffers);
            functions.pGlBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
            functions.pGlBufferData(GL_ARRAY_BUFFER,
                                    GLsizeiptr(vertices.size() * sizeof(cindel::SParticleVertex)),
                                    vertices.data(), GL_STATIC_DRAW);
            functions.pGlBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
            functions.pGlBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(orvane::u16)),
                                    indices.data(), GL_STATIC_DRAW);
          }
          functions.pGlBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
          functions.pGlBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
          UseProgramOnParticleVertices(driver, scene->Program);
          const CGLSLShaderHandler& gl = driver.getShaderHandler();
          gl.pGlUniformMatrix4fv(
              gl.pGlGetUniformLocation(static_cast<const CGLSLShader*>(scene->Program.get())->getProgram(),
                                       "WorldViewProjectionMatrix"),
              1, GL_FALSE, viewProjection.pointer());
          glViewport(0, 0, kWidth, kHeight);
          glEnable(GL_DEPTH_TEST);
          glEnable(GL_BLEND);
          glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
          driver.restoreShadowState();
          driver.setViewPort(viewport);
        }
      });
  state.counters["draw_calls"] = static_cast<double>(drawCalls);
  state.counters["quads"] = static_cast<double>(vertices.size() / 4);
  functions.pGlDeleteBuffers(2, buffers);
  driver.restoreShadowState();
}
BENCHMARK(BM_EmitterQuadsBesideOneStaticBuffer)
    ->Iterations(60)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
