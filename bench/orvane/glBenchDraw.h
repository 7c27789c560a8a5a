// The one-triangle scene the OpenGL draw benchmarks share: the engine's
// vertex-colour program, a material over it and a position stream; and the
// same triangle set up on bare OpenGL for the loops they are measured against.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "glBenchWindow.h"
#include "glDrawSupport.h"
#include "video/CGLSLShader.h"

namespace orvane::video::test {

struct SDrawScene {
  CMaterialPtr Material;
  CVertexStreamsPtr Streams;
  IBufferPtr Positions;
  IShaderPtr Program;
};

// Made once on the shared window; null without a display or the shader pak
// (the run marked skipped).
inline SDrawScene* drawSceneOrSkip(benchmark::State& state) {
  CGLWindowWorld* world = benchWindow();
  static SDrawScene* scene = [&]() -> SDrawScene* {
    if (!world) return nullptr;
    COpenGLDriver& driver = *world->driver();
    auto* made = new SDrawScene;
    made->Program = loadBuiltinProgram(driver, LANTHORN_SHADER_PAK, "Unlit Non Textured");
    made->Material = makeProgramMaterial(driver, made->Program);
    const std::vector<f32> positions = {-0.9f, -0.9f, 0, 0.9f, -0.9f, 0, 0, 0.9f, 0};
    made->Positions = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, positions);
    made->Streams = makeStreams(3, describeStream(made->Positions, EVAVT_FLOAT, 3, 12));
    return made;
  }();
  if (!scene || !scene->Material) {
    state.SkipWithError("needs an X display and the shader pak");
    return nullptr;
  }
  return scene;
}

// The program current with identity transforms, the triangle's positions in a
// new array buffer (returned; the caller deletes it) and white for every other
// attribute; the driver's shadow no longer matches OpenGL afterwards.
inline GLuint setUpBareTriangle(COpenGLDriver& driver, const SDrawScene& scene) {
  const CGLSLShaderHandler& gl = driver.getShaderHandler();
  const auto* program = static_cast<const CGLSLShader*>(scene.Program.get());
  gl.pGlUseProgram(program->getProgram());
  const f32 identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  gl.pGlUniformMatrix4fv(gl.pGlGetUniformLocation(program->getProgram(), "WorldViewProjectionMatrix"), 1, GL_FALSE,
                         identity);
  const std::vector<f32> positions = {-0.9f, -0.9f, 0, 0.9f, -0.9f, 0, 0, 0.9f, 0};
  GLuint buffer = 0;
  driver.getFunctions().pGlGenBuffers(1, &buffer);
  driver.getFunctions().pGlBindBuffer(GL_ARRAY_BUFFER, buffer);
  driver.getFunctions().pGlBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(f32)), positions.data(),
                                      GL_STATIC_DRAW);
  for (u8 i = 0; i < program->getVertexAttributeCount(); ++i) {
    const SShaderVertexAttribute& attribute = program->getVertexAttribute(i);
    if (attribute.Type == EVA_POSITION) {
      gl.pGlVertexAttribPointer(attribute.Index, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
      gl.pGlEnableVertexAttribArray(attribute.Index);
    } else {
      gl.pGlDisableVertexAttribArray(attribute.Index);
      gl.pGlVertexAttrib4f(attribute.Index, 1, 1, 1, 1);
    }
  }
  return buffer;
}

}  // namespace orvane::video::test
