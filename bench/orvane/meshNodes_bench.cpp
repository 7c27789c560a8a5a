// 2,000 mesh scene nodes over 50 meshes (needs an X display): registered by
// the scene-graph culler (frustum-box mode, all in view) and drawn by the
// scene manager on the OpenGL driver, against a bare GL loop drawing the same
// buffers with the same program and one matrix uniform per node. Each mesh is
// a box of 24 vertices and 36 indices with a material of its own over the
// engine's "Unlit Non Textured" program; 320 x 240, cleared once per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "glBenchDraw.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"
#include "orvane/scene/CSceneManager.h"

namespace {

using namespace orvane::video;
using orvane::f32;
using orvane::u16;
using orvane::core::vector3df;

constexpr int MESHES = 50;
constexpr int COLUMNS = 50;
constexpr int ROWS = 40;
constexpr f32 SPACING = 60.0f;

struct SMeshScene {
  orvane::scene::CSceneManagerPtr Scene;
  orvane::scene::CCameraSceneNodePtr Camera;
  std::vector<orvane::scene::IMeshPtr> Meshes;
  std::vector<IBufferPtr> Vertices;
  IBufferPtr Indices;
  std::vector<boost::intrusive_ptr<orvane::scene::CMeshSceneNode>> Nodes;
  IShaderPtr Program;
};

// Box m's 24 positions: a cube whose edge grows with m.
std::vector<f32> boxPositions(int m) {
  const f32 h = 10.0f + static_cast<f32>(m) * 0.2f;
  static const int faces[6][4][3] = {
      {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
      {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
      {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},     {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}};
  std::vector<f32> out;
  for (const auto& face : faces)
    for (const auto& corner : face)
      for (int axis = 0; axis < 3; ++axis) out.push_back(h * static_cast<f32>(corner[axis]));
  return out;
}

std::vector<u16> boxIndices() {
  std::vector<u16> out;
  for (u16 face = 0; face < 6; ++face)
    for (u16 corner : {0, 1, 2, 0, 2, 3}) out.push_back(static_cast<u16>(face * 4 + corner));
  return out;
}

SMeshScene* meshScene(COpenGLDriver& driver) {
  static SMeshScene* scene = [&] {
    auto* made = new SMeshScene;
    made->Program = test::loadBuiltinProgram(driver, LANTHORN_SHADER_PAK, "Unlit Non Textured");
    if (!made->Program) return made;
    made->Scene = new orvane::scene::CSceneManager(new orvane::scene::CSceneGraphTraversalBasedCuller<orvane::scene::SSceneGraphCullingTraversalTraits>(), &driver);
    const vector3df middle(COLUMNS * SPACING / 2, ROWS * SPACING / 2, 0.0f);
    made->Camera = new orvane::scene::CCameraSceneNode(-1, middle + vector3df(0.0f, 0.0f, 3000.0f), middle);
    made->Camera->setUpVector(vector3df(0.0f, 1.0f, 0.0f));
    made->Camera->setFarValue(6000.0f);
    made->Scene->getRootSceneNode()->addChild(made->Camera.get());
    made->Scene->setActiveCamera(made->Camera);
    const std::vector<u16> indices = boxIndices();
    made->Indices = test::makeDataBuffer(driver, EBK_INDEX_DATA, EBU_STATIC, indices);
    for (int m = 0; m < MESHES; ++m) {
      made->Vertices.push_back(test::makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, boxPositions(m)));
      const CVertexStreamsPtr streams = test::makeStreams(24, test::describeStream(made->Vertices.back(), EVAVT_FLOAT, 3, 12));
      boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh);
      mesh->addMeshBuffer(
          new orvane::scene::CMeshBuffer(streams, CPrimitiveStream(made->Indices, 0, 36, 0, 24, EIT_16BIT, EPT_TRIANGLES)),
          test::makeProgramMaterial(driver, made->Program), nullptr);
      const f32 h = 10.0f + static_cast<f32>(m) * 0.2f;
      mesh->setBoundingBox(orvane::core::aabbox3df(-h, -h, -h, h, h, h));
      made->Meshes.push_back(mesh);
    }
    for (int row = 0; row < ROWS; ++row) {
      for (int column = 0; column < COLUMNS; ++column) {
        boost::intrusive_ptr<orvane::scene::CMeshSceneNode> node(new orvane::scene::CMeshSceneNode(
            made->Meshes[(row * COLUMNS + column) % MESHES], made->Scene->getRootSceneNode()));
        node->setPosition(vector3df(column * SPACING, row * SPACING, 0.0f));
        made->Nodes.push_back(node);
      }
    }
    made->Scene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
    return made;
  }();
  return scene->Program && scene->Meshes.front()->getMaterial(0) ? scene : nullptr;
}

SMeshScene* meshSceneOrSkip(benchmark::State& state) {
  test::CGLWindowWorld* world = test::benchWindow();
  SMeshScene* scene = world ? meshScene(*world->driver()) : nullptr;
  if (!scene) state.SkipWithError("needs an X display and the shader pak");
  return scene;
}

void BM_MeshNodesRegisteredAndDrawn(benchmark::State& state) {
  SMeshScene* scene = meshSceneOrSkip(state);
  if (!scene) return;
  COpenGLDriver* driver = test::benchWindow()->driver();
  driver->setViewPort(orvane::core::rect<orvane::s32>(0, 0, 320, 240));
  for (auto _ : state) {
    driver->clearBuffers(ECB_COLOR | ECB_DEPTH);
    scene->Scene->drawAll();
    glFinish();
  }
  const orvane::scene::ICuller& culler = *scene->Scene->getCullers()[0];
  state.counters["traversed"] = static_cast<double>(culler.getTraversedNodeCount());
  state.counters["culled"] = static_cast<double>(culler.getCulledNodeCount());
  // Left filed by the last frame: what it drew.
  scene->Scene->drawAll(nullptr, false, false);
  state.counters["solid"] = static_cast<double>(scene->Scene->getSolidList().size());
  state.SetItemsProcessed(state.iterations() * COLUMNS * ROWS);
}
BENCHMARK(BM_MeshNodesRegisteredAndDrawn)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_BareGLMeshLoop(benchmark::State& state) {
  SMeshScene* scene = meshSceneOrSkip(state);
  if (!scene) return;
  COpenGLDriver* driver = test::benchWindow()->driver();
  // The camera's view and projection as the scene draws them.
  scene->Scene->drawAll();
  const orvane::core::matrix4 viewProjection =
      scene->Camera->getViewFrustum().m_matrices[orvane::scene::SViewFrustum::ETS_VIEW_PROJECTION];
  std::vector<orvane::core::matrix4> transforms;
  for (const auto& node : scene->Nodes) transforms.push_back(viewProjection * node->getAbsoluteTransformation());

  const CGLSLShaderHandler& gl = driver->getShaderHandler();
  // The same vertex and index buffers the meshes draw from.
  std::vector<GLuint> vertexNames;
  for (const IBufferPtr& buffer : scene->Vertices) vertexNames.push_back(test::glNameOf(buffer));
  const GLuint indexName = test::glNameOf(scene->Indices);
  if (indexName == 0 || vertexNames.front() == 0) {
    state.SkipWithError("the meshes' buffers have no OpenGL names");
    return;
  }
  const GLint position = test::useProgramWithPositions(*driver, scene->Program);
  driver->getFunctions().pGlBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexName);
  const GLint matrix = test::matrixLocationOf(*driver, scene->Program);
  glViewport(0, 0, 320, 240);
  glEnable(GL_DEPTH_TEST);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (size_t n = 0; n < transforms.size(); ++n) {
      driver->getFunctions().pGlBindBuffer(GL_ARRAY_BUFFER, vertexNames[n % MESHES]);
      gl.pGlVertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, 12, nullptr);
      gl.pGlUniformMatrix4fv(matrix, 1, GL_FALSE, transforms[n].pointer());
      glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
    }
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * COLUMNS * ROWS);
  // OpenGL now holds something else than the driver's shadow.
  driver->restoreShadowState();
}
BENCHMARK(BM_BareGLMeshLoop)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
