// 1,000 editor box nodes (needs an X display): culled by the editor culler
// (frustum-box mode, all in view) and drawn by an editor scene manager on the
// OpenGL driver, against a bare GL loop drawing the same 24 vertices and 36
// indices per box with the same built-in program and one uniform per box.
// Both into a 320 x 240 window, cleared once per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Orvane/CustomSceneManager.h"
#include "Orvane/SceneNodes/BoxSceneNode.h"
#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "glSceneSetUp.h"
#include "video/CGLSLShader.h"

namespace {

using namespace orvane::video;
using orvane::core::vector3df;

constexpr int COLUMNS = 40;
constexpr int ROWS = 25;
constexpr float SPACING = 60.0f;

// The boxes on a 40 x 25 lattice, the camera high above its middle, in a
// window of their own, made once for the benchmarks of this program (built
// apart from editor_bench: the engine device of the other set-ups is a second
// framework application, which may not live beside the window's, and the
// window may not be torn down before the process ends).
struct SBoxScene : lanthorn::bench::SGLSceneSetUp {
  SBoxScene()
      : SGLSceneSetUp("Unlit Non Textured", Middle() + vector3df(0.0f, 0.0f, 2500.0f), Middle(),
                      vector3df(0.0f, 1.0f, 0.0f), 5000.0f) {
    if (!Scene) return;
    for (int row = 0; row < ROWS; ++row) {
      for (int column = 0; column < COLUMNS; ++column) {
        CBoxSceneNodePtr box(new CBoxSceneNode(row * COLUMNS + column));
        Scene->getRootSceneNode()->addChild(box.get());
        box->Init();
        box->setAutomaticCulling(2);
        box->setPosition(vector3df(column * SPACING, row * SPACING, 0.0f));
        Boxes.push_back(box);
      }
    }
    Scene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
  }
  ~SBoxScene() { Boxes.clear(); }
  static vector3df Middle() { return vector3df(COLUMNS * SPACING / 2, ROWS * SPACING / 2, 0.0f); }

  std::vector<CBoxSceneNodePtr> Boxes;
};

SBoxScene* boxSceneOrSkip(benchmark::State& state) {
  return lanthorn::bench::GLSceneOrSkip<SBoxScene>(
      state, [](SBoxScene& scene) { return !scene.Boxes.empty() && scene.Boxes.front()->getMaterial(0); });
}

void BM_BoxNodesCulledAndDrawn(benchmark::State& state) {
  SBoxScene* scene = boxSceneOrSkip(state);
  if (!scene) return;
  COpenGLDriver* driver = scene->Window.driver();
  driver->setViewPort(orvane::core::rect<orvane::s32>(0, 0, 320, 240));
  for (auto _ : state) {
    driver->clearBuffers(ECB_COLOR | ECB_DEPTH);
    scene->Scene->drawAll();
    glFinish();
  }
  state.counters["tested"] = static_cast<double>(scene->Scene->getCullers()[0]->getCullingTestCount());
  state.SetItemsProcessed(state.iterations() * COLUMNS * ROWS);
}
BENCHMARK(BM_BoxNodesCulledAndDrawn)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_BareGLBoxLoop(benchmark::State& state) {
  SBoxScene* scene = boxSceneOrSkip(state);
  if (!scene) return;
  COpenGLDriver* driver = scene->Window.driver();
  // The frustum of the camera as the scene draws it.
  scene->Scene->drawAll();
  const orvane::core::matrix4 viewProjection =
      scene->Camera->getViewFrustum().m_matrices[orvane::scene::SViewFrustum::ETS_VIEW_PROJECTION];
  std::vector<orvane::core::matrix4> transforms;
  for (const CBoxSceneNodePtr& box : scene->Boxes) transforms.push_back(viewProjection * box->getAbsoluteTransformation());

  // The first box's own vertices and opaque indices.
  const CBoxSceneNodePtr& first = scene->Boxes.front();
  std::vector<SColoredVertex> vertices(24);
  {
    SMappedConstBuffer mapping(first->GetVertexStreams()->getStream(0).Buffer, 0, 24 * sizeof(SColoredVertex));
    if (mapping.getData() == nullptr) {
      state.SkipWithError("the box's vertices cannot be read");
      return;
    }
    std::memcpy(vertices.data(), mapping.getData(), 24 * sizeof(SColoredVertex));
  }
  const std::vector<orvane::u16> indices = first->GetIndices(CBoxSceneNode::LIST_OPAQUE);

  const CGLSLShaderHandler& gl = driver->getShaderHandler();
  const auto* program = static_cast<const CGLSLShader*>(scene->Program.get());
  GLuint buffers[2] = {0, 0};
  driver->getFunctions().pGlGenBuffers(2, buffers);
  driver->getFunctions().pGlBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  driver->getFunctions().pGlBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(SColoredVertex)),
                                       vertices.data(), GL_STATIC_DRAW);
  driver->getFunctions().pGlBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  driver->getFunctions().pGlBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(orvane::u16)),
                                       indices.data(), GL_STATIC_DRAW);
  gl.pGlUseProgram(program->getProgram());
  lanthorn::bench::BindColoredVertexAttributes(gl, *program);
  const GLint matrix = gl.pGlGetUniformLocation(program->getProgram(), "WorldViewProjectionMatrix");
  glViewport(0, 0, 320, 240);
  glEnable(GL_DEPTH_TEST);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const orvane::core::matrix4& transform : transforms) {
      gl.pGlUniformMatrix4fv(matrix, 1, GL_FALSE, transform.pointer());
      glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
    }
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * COLUMNS * ROWS);
  driver->getFunctions().pGlDeleteBuffers(2, buffers);
  // OpenGL now holds something else than the driver's shadow.
  driver->restoreShadowState();
}
BENCHMARK(BM_BareGLBoxLoop)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
