// 2,000 mesh scene nodes over 50 meshes (needs an X display): registered by
// the scene-graph culler (frustum-box mode, all in view) and drawn by the
// scene manager on the OpenGL driver, against a bare GL loop drawing the same
// buffers with the same program and one matrix uniform per node. Each mesh is
// a box of 24 vertices and 36 indices with a material of its own over the
// engine's "Unlit Non Textured" program; 320 x 240, cleared once per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "glBenchWindow.h"
#include "glDrawSupport.h"
#include "sideBySide.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"
#include "orvane/scene/CSceneManager.h"
#include "video/CCommonGLBuffer.h"
#include "video/CGLSLShader.h"
#include "buildPaths.h"

namespace {

using namespace orvane::video;
using orvane::f32;
using orvane::u16;
using orvane::u8;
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

// The OpenGL buffer object the engine's buffer draws from now.
GLuint glNameOf(const IBufferPtr& buffer) {
  auto* gl = static_cast<CCommonGLDriver::CBuffer*>(buffer.get());
  return gl->getGLName(gl->getCurrentCopy());
}

// usage EBU_STATIC: the meshes in buffer objects; EBU_NONE: in client
// memory, drawn from client arrays, as the editor's collada factory makes
// them.
SMeshScene* makeMeshScene(COpenGLDriver& driver, u8 usage) {
  auto* made = new SMeshScene;
  made->Program = test::loadBuiltinProgram(driver, LANTHORN_SHADER_PAK, "Unlit Non Textured");
  if (!made->Program) return nullptr;
  made->Scene = new orvane::scene::CSceneManager(new orvane::scene::CSceneGraphTraversalBasedCuller<orvane::scene::SSceneGraphCullingTraversalTraits>(), &driver);
  const vector3df middle(COLUMNS * SPACING / 2, ROWS * SPACING / 2, 0.0f);
  made->Camera = new orvane::scene::CCameraSceneNode(-1, middle + vector3df(0.0f, 0.0f, 3000.0f), middle);
  made->Camera->setUpVector(vector3df(0.0f, 1.0f, 0.0f));
  made->Camera->setFarValue(6000.0f);
  made->Scene->getRootSceneNode()->addChild(made->Camera.get());
  made->Scene->setActiveCamera(made->Camera);
  const std::vector<u16> indices = boxIndices();
  made->Indices = test::makeDataBuffer(driver, EBK_INDEX_DATA, usage, indices);
  for (int m = 0; m < MESHES; ++m) {
    made->Vertices.push_back(test::makeDataBuffer(driver, EBK_VERTEX_DATA, usage, boxPositions(m)));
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
  return made->Program && made->Meshes.front()->getMaterial(0) ? made : nullptr;
}

SMeshScene* meshScene(COpenGLDriver& driver) {
  static SMeshScene* scene = makeMeshScene(driver, EBU_STATIC);
  return scene;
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

// The bare loop's data: per node its transform and its vertex buffer's name,
// the program, its matrix location and the index buffer's name.
struct SBareLoop {
  std::vector<orvane::core::matrix4> Transforms;
  std::vector<GLuint> VertexNames;
  GLuint IndexName = 0;
  GLint Position = -1;
  GLint Matrix = -1;
  const CGLSLShader* Program = nullptr;
};

// False when the meshes' buffers have no OpenGL names.
bool prepareBareLoop(COpenGLDriver& driver, SMeshScene& scene, SBareLoop& loop) {
  // The camera's view and projection as the scene draws them.
  scene.Scene->drawAll();
  const orvane::core::matrix4 viewProjection =
      scene.Camera->getViewFrustum().m_matrices[orvane::scene::SViewFrustum::ETS_VIEW_PROJECTION];
  for (const auto& node : scene.Nodes) loop.Transforms.push_back(viewProjection * node->getAbsoluteTransformation());
  // The same vertex and index buffers the meshes draw from.
  for (const IBufferPtr& buffer : scene.Vertices) loop.VertexNames.push_back(glNameOf(buffer));
  loop.IndexName = glNameOf(scene.Indices);
  loop.Program = static_cast<const CGLSLShader*>(scene.Program.get());
  loop.Matrix = driver.getShaderHandler().pGlGetUniformLocation(loop.Program->getProgram(), "WorldViewProjectionMatrix");
  for (orvane::u8 i = 0; i < loop.Program->getVertexAttributeCount(); ++i)
    if (loop.Program->getVertexAttribute(i).Type == EVA_POSITION)
      loop.Position = static_cast<GLint>(loop.Program->getVertexAttribute(i).Index);
  return loop.IndexName != 0 && loop.VertexNames.front() != 0;
}

// One frame of the bare loop: its state set once, then per node the vertex
// buffer, the position pointer, the matrix and the draw.
void drawBareFrame(COpenGLDriver& driver, const SBareLoop& loop) {
  const CGLSLShaderHandler& gl = driver.getShaderHandler();
  gl.pGlUseProgram(loop.Program->getProgram());
  for (orvane::u8 i = 0; i < loop.Program->getVertexAttributeCount(); ++i) {
    const SShaderVertexAttribute& attribute = loop.Program->getVertexAttribute(i);
    if (attribute.Type == EVA_POSITION) {
      gl.pGlEnableVertexAttribArray(attribute.Index);
    } else {
      gl.pGlDisableVertexAttribArray(attribute.Index);
      gl.pGlVertexAttrib4f(attribute.Index, 1, 1, 1, 1);
    }
  }
  driver.getFunctions().pGlBindBuffer(GL_ELEMENT_ARRAY_BUFFER, loop.IndexName);
  glViewport(0, 0, 320, 240);
  glEnable(GL_DEPTH_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (size_t n = 0; n < loop.Transforms.size(); ++n) {
    driver.getFunctions().pGlBindBuffer(GL_ARRAY_BUFFER, loop.VertexNames[n % MESHES]);
    gl.pGlVertexAttribPointer(static_cast<GLuint>(loop.Position), 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    gl.pGlUniformMatrix4fv(loop.Matrix, 1, GL_FALSE, loop.Transforms[n].pointer());
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
  }
  glFinish();
}

// The scene with the bare loop's data prepared; null (the run marked
// skipped) without them.
SMeshScene* bareLoopOrSkip(benchmark::State& state, SBareLoop& loop) {
  SMeshScene* scene = meshSceneOrSkip(state);
  if (!scene) return nullptr;
  if (prepareBareLoop(*test::benchWindow()->driver(), *scene, loop)) return scene;
  state.SkipWithError("the meshes' buffers have no OpenGL names");
  return nullptr;
}

void BM_BareGLMeshLoop(benchmark::State& state) {
  SBareLoop loop;
  if (!bareLoopOrSkip(state, loop)) return;
  COpenGLDriver* driver = test::benchWindow()->driver();
  for (auto _ : state) drawBareFrame(*driver, loop);
  state.SetItemsProcessed(state.iterations() * COLUMNS * ROWS);
  // OpenGL now holds something else than the driver's shadow.
  driver->restoreShadowState();
}
BENCHMARK(BM_BareGLMeshLoop)->Iterations(20)->Unit(benchmark::kMillisecond);

// Both frames alternately in one run: "ratio" is the scene manager's frame
// over the bare loop's (the aim is 2 or less).
void BM_MeshNodesAgainstBareLoopRatio(benchmark::State& state) {
  SBareLoop loop;
  SMeshScene* scene = bareLoopOrSkip(state, loop);
  if (!scene) return;
  COpenGLDriver* driver = test::benchWindow()->driver();
  driver->restoreShadowState();
  driver->setViewPort(orvane::core::rect<orvane::s32>(0, 0, 320, 240));
  orvane::bench::sideBySide(
      state, "scene",
      [&] {
        driver->clearBuffers(ECB_COLOR | ECB_DEPTH);
        scene->Scene->drawAll();
        glFinish();
      },
      "bare", [&] { drawBareFrame(*driver, loop); },
      // Each side finds OpenGL as the driver's shadow says.
      [&] { driver->restoreShadowState(); });
  state.SetItemsProcessed(state.iterations() * COLUMNS * ROWS);
}
BENCHMARK(BM_MeshNodesAgainstBareLoopRatio)->Iterations(40)->Unit(benchmark::kMillisecond);

// The same 2,000 nodes with their meshes in client memory (drawn from client
// arrays, as the editor's collada factory leaves level meshes) and in buffer
// objects, alternately in one run: "ratio" is the client arrays' frame over
// the buffers'.
void BM_MeshNodesClientArraysAgainstBuffersRatio(benchmark::State& state) {
  SMeshScene* buffers = meshSceneOrSkip(state);
  if (!buffers) return;
  COpenGLDriver* driver = test::benchWindow()->driver();
  static SMeshScene* client = makeMeshScene(*driver, EBU_NONE);
  if (!client) {
    state.SkipWithError("the client-memory scene could not be made");
    return;
  }
  driver->setViewPort(orvane::core::rect<orvane::s32>(0, 0, 320, 240));
  const auto frame = [&](SMeshScene& scene) {
    driver->clearBuffers(ECB_COLOR | ECB_DEPTH);
    scene.Scene->drawAll();
    glFinish();
  };
  orvane::bench::sideBySide(state, "client_arrays", [&] { frame(*client); }, "buffers", [&] { frame(*buffers); });
  state.SetItemsProcessed(state.iterations() * 2 * COLUMNS * ROWS);
}
BENCHMARK(BM_MeshNodesClientArraysAgainstBuffersRatio)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
