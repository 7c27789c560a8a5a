// What the benchmarks of editor scene nodes on the OpenGL driver share: the
// engine tests' window (kept to the end of the process, so such benchmarks
// live in programs of their own), an editor scene manager on its driver, an
// active camera and a built-in program for the bare loops they are measured
// against; and the check that the set-up could be made.
#pragma once

#include <cstdlib>

#include <benchmark/benchmark.h>

#include "Orvane/CustomSceneManager.h"
#include "benchSetUp.h"
#include "video/CGLSLShader.h"
#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "buildPaths.h"

namespace lanthorn::bench {

struct SGLSceneSetUp : SBenchSetUp {
  // Nothing is made without a driver (no display).
  SGLSceneSetUp(const char* program, const orvane::core::vector3df& eye,
                const orvane::core::vector3df& target, const orvane::core::vector3df& up, float farValue) {
    orvane::video::COpenGLDriver* driver = Window.driver();
    if (driver == nullptr) return;
    Program = orvane::video::test::loadBuiltinProgram(*driver, LANTHORN_SHADER_PAK, program);
    Scene = new CCustomSceneManager(driver, nullptr, new CEditorCuller());
    Camera = new orvane::scene::CCameraSceneNode(-1, eye, target);
    Camera->setUpVector(up);
    Camera->setFarValue(farValue);
    Scene->getRootSceneNode()->addChild(Camera.get());
    Scene->setActiveCamera(Camera);
  }
  // The scene and its buffers go before the window's driver; a derived
  // set-up lets its nodes go first.
  ~SGLSceneSetUp() {
    Camera = nullptr;
    Scene = nullptr;
    Program = nullptr;
  }

  orvane::video::test::CGLWindowWorld Window;
  CCustomSceneManagerPtr Scene;
  orvane::scene::CCameraSceneNodePtr Camera;
  orvane::video::IShaderPtr Program;
};

// Points the program's position and colour attributes at the bound array
// buffer of 16-byte editor vertices (three floats, then four bytes); the
// program's other attributes are switched off.
inline void BindColoredVertexAttributes(const orvane::video::CGLSLShaderHandler& gl,
                                        const orvane::video::CGLSLShader& program) {
  for (orvane::u8 i = 0; i < program.getVertexAttributeCount(); ++i) {
    const orvane::video::SShaderVertexAttribute& attribute = program.getVertexAttribute(i);
    if (attribute.Type == orvane::video::EVA_POSITION) {
      gl.pGlVertexAttribPointer(attribute.Index, 3, GL_FLOAT, GL_FALSE, 16, nullptr);
      gl.pGlEnableVertexAttribArray(attribute.Index);
    } else if (attribute.Type == orvane::video::EVA_COLOR0) {
      gl.pGlVertexAttribPointer(attribute.Index, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16, reinterpret_cast<void*>(12));
      gl.pGlEnableVertexAttribArray(attribute.Index);
    } else {
      gl.pGlDisableVertexAttribArray(attribute.Index);
    }
  }
}

// The kept set-up of type T when there is a display and `ready` holds for
// it; otherwise null with the run marked skipped.
template <class T, class Ready>
T* GLSceneOrSkip(benchmark::State& state, Ready ready) {
  const char* display = std::getenv("DISPLAY");
  T* setUp = display != nullptr && display[0] != '\0' ? &KeptSetUp<T>() : nullptr;
  if (setUp != nullptr && (!setUp->Program || !ready(*setUp))) setUp = nullptr;
  if (!setUp) state.SkipWithError("needs an X display and the shader pak");
  return setUp;
}

}  // namespace lanthorn::bench
