// The one-triangle scene the OpenGL draw benchmarks share: the engine's
// vertex-colour program, a material over it and a position stream; and the
// same triangle set up on bare OpenGL for the loops they are measured against.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "glBenchWindow.h"
#include "glDrawSupport.h"
#include "video/CCommonGLBuffer.h"
#include "video/CGLSLShader.h"
#include "buildPaths.h"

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

// The OpenGL buffer object an engine buffer draws from now.
inline GLuint glNameOf(const IBufferPtr& buffer) {
  auto* gl = static_cast<CCommonGLDriver::CBuffer*>(buffer.get());
  return gl->getGLName(gl->getCurrentCopy());
}

// For bare loops: the program current, its position attribute enabled and
// white for every other attribute; the position attribute's index (-1 when
// the program reads none). The driver's shadow no longer matches OpenGL.
inline GLint useProgramWithPositions(COpenGLDriver& driver, const IShaderPtr& shader) {
  const CGLSLShaderHandler& gl = driver.getShaderHandler();
  const auto* program = static_cast<const CGLSLShader*>(shader.get());
  gl.pGlUseProgram(program->getProgram());
  GLint position = -1;
  for (u8 i = 0; i < program->getVertexAttributeCount(); ++i) {
    const SShaderVertexAttribute& attribute = program->getVertexAttribute(i);
    if (attribute.Type == EVA_POSITION) {
      position = static_cast<GLint>(attribute.Index);
      gl.pGlEnableVertexAttribArray(attribute.Index);
    } else {
      gl.pGlDisableVertexAttribArray(attribute.Index);
      gl.pGlVertexAttrib4f(attribute.Index, 1, 1, 1, 1);
    }
  }
  return position;
}

// The location of the program's "WorldViewProjectionMatrix".
inline GLint matrixLocationOf(COpenGLDriver& driver, const IShaderPtr& shader) {
  return driver.getShaderHandler().pGlGetUniformLocation(
      static_cast<const CGLSLShader*>(shader.get())->getProgram(), "WorldViewProjectionMatrix");
}

// The program current with identity transforms, the triangle's positions in a
// new array buffer (returned; the caller deletes it) and white for every other
// attribute; the driver's shadow no longer matches OpenGL afterwards.
inline GLuint setUpBareTriangle(COpenGLDriver& driver, const SDrawScene& scene) {
  const CGLSLShaderHandler& gl = driver.getShaderHandler();
  const f32 identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::vector<f32> positions = {-0.9f, -0.9f, 0, 0.9f, -0.9f, 0, 0, 0.9f, 0};
  GLuint buffer = 0;
  driver.getFunctions().pGlGenBuffers(1, &buffer);
  driver.getFunctions().pGlBindBuffer(GL_ARRAY_BUFFER, buffer);
  driver.getFunctions().pGlBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(f32)), positions.data(),
                                      GL_STATIC_DRAW);
  const GLint position = useProgramWithPositions(driver, scene.Program);
  gl.pGlUniformMatrix4fv(matrixLocationOf(driver, scene.Program), 1, GL_FALSE, identity);
  if (position >= 0) gl.pGlVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, 12, nullptr);
  return buffer;
}

}  // namespace orvane::video::test
