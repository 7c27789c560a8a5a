// Plain mesh nodes on the OpenGL driver (needs an X display): 1,000 nodes
// over one cube mesh (positions only, the engine's "Unlit Non Textured"
// program), registered by the scene-graph culler and drawn by the scene
// manager, against a bare GL loop drawing the same buffers 1,000 times with
// the same program and matrices; one node drawing 1,000 instances against
// the same bare instanced draw; and building a 181 x 181 sphere against a
// memcpy of the bytes it writes. 320 x 240, cleared once per frame.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "glBenchDraw.h"
#include "orvane/scene/CPlainMeshSceneNode.h"
#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/primitiveMeshes.h"
#include "orvane/video/CNullDriver.h"
#include "buildPaths.h"

namespace {

using namespace orvane::video;
using orvane::f32;
using orvane::core::vector3df;
namespace scene = orvane::scene;

// Compares the scene manager's drawing with bare OpenGL calls on the same cube, and sphere
// building with a memcpy. The drawing benchmarks share one lazily built SPlainScene holding two
// scene managers: one with a grid of 1,000 nodes, one with a single instanced node. Each bare loop
// first lets the matching scene draw once, takes the camera's matrices from it, binds the cube's
// buffers itself, and at the end has the driver restore the state it believes is set. The sphere
// benchmarks use a null driver and need no window.
constexpr int COLUMNS = 40;
constexpr int ROWS = 25;
// Wider than the cube size of 20, so neighbouring cubes stay 10 units apart and do not overlap.
constexpr f32 SPACING = 30.0f;
constexpr orvane::u32 INSTANCES = 1000;

// A node drawing the given number of copies of its buffers.
class CInstancedNode : public scene::CPlainMeshSceneNode {
 public:
  // The draw count is set through the base class's member, so registration and drawing run the
  // same code as for a plain node.
  CInstancedNode(const scene::IMeshPtr& mesh, orvane::s32 count) : CPlainMeshSceneNode(mesh) {
    mDrawCount = count;
  }
};

// What the drawing benchmarks share. A null Program or Cube marks a set-up that failed early.
// Camera belongs to the grid scene; the instanced scene's camera is reached through its manager.
// Nodes lists the grid again so that the bare loop can read the transforms.
struct SPlainScene {
  scene::CSceneManagerPtr Scene;
  scene::CSceneManagerPtr InstancedScene;
  scene::CCameraSceneNodePtr Camera;
  scene::IMeshPtr Cube;
  std::vector<scene::CPlainMeshSceneNodePtr> Nodes;
  IShaderPtr Program;
};

// Builds an empty scene with its own culler and an active camera, which is also handed back
// through the reference parameter.
scene::CSceneManagerPtr makeScene(COpenGLDriver& driver, scene::CCameraSceneNodePtr& camera) {
  scene::CSceneManagerPtr made(new scene::CSceneManager(
      new scene::CSceneGraphTraversalBasedCuller<scene::SSceneGraphCullingTraversalTraits>(), &driver));
  // The middle of the grid: 40 * 30 / 2 = 600 across and 25 * 30 / 2 = 375 up. The camera stands
  // 1,500 units in front of it, half the far distance of 3,000, so the plane of the cubes lies
  // well inside the depth range.
  const vector3df middle(COLUMNS * SPACING / 2, ROWS * SPACING / 2, 0.0f);
  camera = new scene::CCameraSceneNode(-1, middle + vector3df(0.0f, 0.0f, 1500.0f), middle);
  camera->setUpVector(vector3df(0.0f, 1.0f, 0.0f));
  camera->setFarValue(3000.0f);
  made->getRootSceneNode()->addChild(camera.get());
  made->setActiveCamera(camera);
  return made;
}

// Builds both scenes on the first call and returns the same ones afterwards, so a driver passed
// later has no effect. The scene is never deleted. A failed set-up is remembered too: each later
// call then returns null without trying again.
SPlainScene* plainScene(COpenGLDriver& driver) {
  static SPlainScene* scene = [&] {
    auto* made = new SPlainScene;
    made->Program = test::loadBuiltinProgram(driver, LANTHORN_SHADER_PAK, "Unlit Non Textured");
    if (!made->Program) return made;
    scene::buildCubeMesh(made->Cube, 0x1, &driver, 20.0f, SColor(0xFFFFFFFF), EBU_STATIC);
    if (!made->Cube) return made;
    // Set on the mesh and not on the nodes, so all 1,000 nodes and the instanced one draw with the
    // same material.
    made->Cube->setMaterial(0, test::makeProgramMaterial(driver, made->Program), nullptr);
    made->Scene = makeScene(driver, made->Camera);
    for (int row = 0; row < ROWS; ++row) {
      for (int column = 0; column < COLUMNS; ++column) {
        scene::CPlainMeshSceneNodePtr node(
            new scene::CPlainMeshSceneNode(made->Cube, -1, vector3df(column * SPACING, row * SPACING, 0.0f)));
        made->Scene->getRootSceneNode()->addChild(node.get());
        made->Nodes.push_back(node);
      }
    }
    // Brings the absolute transforms up to date once; the bare loop reads them from the nodes.
    made->Scene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
    scene::CCameraSceneNodePtr camera;
    made->InstancedScene = makeScene(driver, camera);
    scene::CPlainMeshSceneNodePtr instanced(new CInstancedNode(made->Cube, INSTANCES));
    made->InstancedScene->getRootSceneNode()->addChild(instanced.get());
    made->InstancedScene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
    return made;
  }();
  // The one test for success: it fails when the program, the cube or the material could not be
  // made.
  return scene->Cube && scene->Cube->getMaterial(0) ? scene : nullptr;
}

// Callers must return at once on null; the skip is already recorded then.
SPlainScene* plainSceneOrSkip(benchmark::State& state) {
  test::CGLWindowWorld* world = test::benchWindow();
  SPlainScene* scene = world ? plainScene(*world->driver()) : nullptr;
  if (!scene) state.SkipWithError("needs an X display and the shader pak");
  return scene;
}

// The window must exist, which plainSceneOrSkip has made sure of by the time this is called.
void drawFrames(benchmark::State& state, scene::CSceneManager& manager) {
  COpenGLDriver* driver = test::benchWindow()->driver();
  driver->setViewPort(orvane::core::rect<orvane::s32>(0, 0, 320, 240));
  for (auto _ : state) {
    driver->clearBuffers(ECB_COLOR | ECB_DEPTH);
    manager.drawAll();
    // Waits until the GPU is done, so an iteration covers the drawing and not just the queueing of
    // commands. The bare loops do the same.
    glFinish();
  }
}

// The bare loops' set-up: the program current with the cube's buffers bound
// for its positions; the matrix location. -1 when the buffers have no names.
GLint bindBareCube(COpenGLDriver& driver, const SPlainScene& scene) {
  const scene::CMeshBuffer& buffer = *scene.Cube->getMeshBuffer(0);
  const GLuint vertices = test::glNameOf(buffer.getVertexStreams()->getPositionStream().Buffer);
  const GLuint indices = test::glNameOf(buffer.getPrimitiveStream().getIndexBuffer());
  if (vertices == 0 || indices == 0) return -1;
  // Makes the program current, which the matrix uploads in the callers depend on.
  const GLint position = test::useProgramWithPositions(driver, scene.Program);
  // The attribute pointer call below captures the buffer bound here, so the binding has to come
  // first. There the null pointer means offset 0, and 12 bytes is the stride of three packed
  // floats.
  driver.getFunctions().pGlBindBuffer(GL_ARRAY_BUFFER, vertices);
  driver.getFunctions().pGlBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
  driver.getShaderHandler().pGlVertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, 12,
                                                   nullptr);
  glViewport(0, 0, 320, 240);
  glEnable(GL_DEPTH_TEST);
  return test::matrixLocationOf(driver, scene.Program);
}

void BM_PlainMeshNodesRegisteredAndDrawn(benchmark::State& state) {
  SPlainScene* scene = plainSceneOrSkip(state);
  if (!scene) return;
  drawFrames(state, *scene->Scene);
  state.SetItemsProcessed(state.iterations() * COLUMNS * ROWS);
}
BENCHMARK(BM_PlainMeshNodesRegisteredAndDrawn)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_BareGLCubeLoop(benchmark::State& state) {
  SPlainScene* scene = plainSceneOrSkip(state);
  if (!scene) return;
  COpenGLDriver* driver = test::benchWindow()->driver();
  // The camera's view and projection as the scene draws them.
  scene->Scene->drawAll();
  // Read after the draw above, so the bare loop uses the matrices the scene really drew with.
  const orvane::core::matrix4 viewProjection =
      scene->Camera->getViewFrustum().m_matrices[scene::SViewFrustum::ETS_VIEW_PROJECTION];
  // Multiplied out before timing, so the loop pays only for the upload and the draw.
  std::vector<orvane::core::matrix4> transforms;
  for (const auto& node : scene->Nodes)
    transforms.push_back(viewProjection * node->getAbsoluteTransformation());
  // Has to follow the scene's own draw, which sets programs and buffers of its own.
  const GLint matrix = bindBareCube(*driver, *scene);
  if (matrix < 0) return state.SkipWithError("the cube's buffers have no OpenGL names");
  const CGLSLShaderHandler& gl = driver->getShaderHandler();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const orvane::core::matrix4& transform : transforms) {
      // One upload per cube, then 36 indices: six faces of two triangles each.
      gl.pGlUniformMatrix4fv(matrix, 1, GL_FALSE, transform.pointer());
      glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
    }
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * COLUMNS * ROWS);
  // The raw calls above went past the driver, so its record of the current state has to be brought
  // back in line before the next benchmark draws through it.
  driver->restoreShadowState();
}
BENCHMARK(BM_BareGLCubeLoop)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_PlainMeshNodeInstanced(benchmark::State& state) {
  SPlainScene* scene = plainSceneOrSkip(state);
  if (!scene) return;
  drawFrames(state, *scene->InstancedScene);
  state.SetItemsProcessed(state.iterations() * INSTANCES);
}
BENCHMARK(BM_PlainMeshNodeInstanced)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_BareGLCubeInstanced(benchmark::State& state) {
  SPlainScene* scene = plainSceneOrSkip(state);
  if (!scene) return;
  COpenGLDriver* driver = test::benchWindow()->driver();
  // Drawn once so that this scene's own camera has its matrices ready; it is not the camera kept
  // in SPlainScene.
  scene->InstancedScene->drawAll();
  const orvane::core::matrix4 viewProjection = scene->InstancedScene->getActiveCamera()
                                                   ->getViewFrustum()
                                                   .m_matrices[scene::SViewFrustum::ETS_VIEW_PROJECTION];
  const GLint matrix = bindBareCube(*driver, *scene);
  // The entry point is null where the context offers no instanced draws.
  if (matrix < 0 || !driver->getFunctions().pGlDrawElementsInstanced)
    return state.SkipWithError("no OpenGL names or no instanced draws");
  // A single upload before the loop serves all 1,000 copies, so each iteration is one clear and
  // one draw call.
  driver->getShaderHandler().pGlUniformMatrix4fv(matrix, 1, GL_FALSE, viewProjection.pointer());
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    driver->getFunctions().pGlDrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr, INSTANCES);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * INSTANCES);
  driver->restoreShadowState();
}
BENCHMARK(BM_BareGLCubeInstanced)->Iterations(30)->Unit(benchmark::kMillisecond);

// The sphere builder on a null driver (no display needed).
CNullDriverPtr& nullDriver() {
  static CNullDriverPtr driver(new CNullDriver(nullptr));
  return driver;
}

void BM_BuildSphere181(benchmark::State& state) {
  // The mesh is released at the end of each iteration, so the time covers building and freeing it.
  for (auto _ : state) {
    scene::IMeshPtr sphere;
    scene::buildSphereMesh(sphere, 0x18003, nullDriver().get(), 1.0f, 181, 181, EBU_STATIC, 0, 0, 0,
                           SColor(0xFFFFFFFF));
    benchmark::DoNotOptimize(sphere.get());
  }
}
BENCHMARK(BM_BuildSphere181)->Unit(benchmark::kMicrosecond);

// The sphere is built once with the same arguments as above, so the copy moves as many bytes as
// one build puts in its two buffers. That makes it a lower bound for the builder.
void BM_MemcpySphere181Bytes(benchmark::State& state) {
  scene::IMeshPtr sphere;
  scene::buildSphereMesh(sphere, 0x18003, nullDriver().get(), 1.0f, 181, 181, EBU_STATIC, 0, 0, 0,
                         SColor(0xFFFFFFFF));
  const scene::CMeshBuffer& buffer = *sphere->getMeshBuffer(0);
  const IBufferPtr& vertices = buffer.getVertexStreams()->getPositionStream().Buffer;
  const IBufferPtr& indices = buffer.getPrimitiveStream().getIndexBuffer();
  std::vector<orvane::u8> target(vertices->getSize() + indices->getSize());
  for (auto _ : state) {
    std::memcpy(target.data(), vertices->getData(), vertices->getSize());
    std::memcpy(target.data() + vertices->getSize(), indices->getData(), indices->getSize());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(target.size()));
}
BENCHMARK(BM_MemcpySphere181Bytes)->Unit(benchmark::kMicrosecond);

}  // namespace
