// Two editor nodes on the OpenGL driver (needs an X display):
// - 1,000 shown selection outlines animated for one frame (the pulse, the
//   target's world box, 36 vertices and 60 indices written through mappings
//   of their buffers) against a bare loop mapping the same buffers and
//   copying the same 36 vertices and 60 indices into them;
// - a sky of 50 mesh nodes drawn by the sky node in the scene's sky pass
//   against a bare GL loop drawing the same 50 buffers with one program.
// Both share one set-up in a window of their own (the window must live to
// the end of the process).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Orvane/SceneNodes/CustomSkyBoxSceneNode.h"
#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "Orvane/SceneNodes/SelectionSceneNode.h"
#include "glSceneSetUp.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "video/CGLSLShader.h"

namespace {

using namespace orvane::video;
using orvane::core::vector3df;

constexpr int kOutlines = 1000;
// The bare loop makes two GL buffers for each of these, 100 in all.
constexpr int kSkyNodes = 50;

// A target with a box of its own.
class CBoxedNode : public orvane::scene::ISceneNode {
 public:
  // The node itself is never moved, so its place in the scene comes from the box's own
  // coordinates.
  explicit CBoxedNode(const orvane::core::aabbox3df& box) : m_box(box) {}
  void render(void*) override {}
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_box; }
  orvane::scene::ISceneNodePtr clone() override { return nullptr; }

 private:
  orvane::core::aabbox3df m_box;
};

// The sky's test loader hands out the scene being built.
orvane::scene::ISceneNodePtr sSelectionSkyScene;
// Ignores the path and hands out the shared node itself, not a copy. The pointer is set only while
// SEditorNodesScene is being built and is null otherwise.
orvane::scene::ISceneNodePtr SelectionSkyLoader(const char*) { return sSelectionSkyScene; }

// Holds two scenes on one driver: the base's Scene with the targets and outlines, and SkyScene
// with only a camera and the sky, so that drawing the sky never draws the outlines.
struct SEditorNodesScene : lanthorn::bench::SGLSceneSetUp {
  SEditorNodesScene()
      : SGLSceneSetUp("Unlit Non Textured", vector3df(0.0f, -400.0f, 200.0f), vector3df(0.0f, 0.0f, 0.0f),
                      vector3df(0.0f, 0.0f, 1.0f), 5000.0f) {
    // Without a base scene everything below stays empty or null, which is what editorNodesOrSkip
    // tests for.
    if (!Scene) return;
    COpenGLDriver* driver = Window.driver();
    for (int i = 0; i < kOutlines; ++i) {
      // A grid of 40 columns and 25 rows, 30 units apart: i = 41 gives x = 30 and y = 30, so its
      // box runs from 30 to 50 in x and 30 to 40 in y. Boxes 20 by 10 never touch.
      const float x = static_cast<float>(i % 40) * 30.0f;
      const float y = static_cast<float>(i / 40) * 30.0f;
      orvane::scene::ISceneNodePtr target(new CBoxedNode(orvane::core::aabbox3df(x, y, 0.0f, x + 20, y + 10, 15)));
      Scene->getRootSceneNode()->addChild(target.get());
      CSelectionSceneNodePtr outline(new CSelectionSceneNode(-1));
      Scene->getRootSceneNode()->addChild(outline.get());
      outline->Init(target.get());
      Targets.push_back(target);
      Outlines.push_back(outline);
    }
    // The sky: 50 mesh nodes of a box of 24 vertices and 36 indices each.
    std::vector<SColoredVertex> vertices;
    // Four corners on each of six faces make the 24 vertices; the last one, face 5 and corner 3,
    // lies at (8, 6, 105).
    for (int face = 0; face < 6; ++face)
      for (int corner = 0; corner < 4; ++corner)
        vertices.push_back({vector3df(face * 1.0f + corner, corner * 2.0f, 100.0f + face),
                            SColor(255, 40 * face, 255 - 40 * face, 128)});
    std::vector<orvane::u16> indices;
    for (orvane::u16 face = 0; face < 6; ++face)
      for (const orvane::u16 k : {0, 1, 2, 2, 3, 0}) indices.push_back(static_cast<orvane::u16>(4 * face + k));
    // One instance serves all 50 buffers, which matches the single program of the bare loop.
    SkyMaterial = driver->getMaterialRendererManager()->createMaterialInstance(driver, EBMR_UNLIT_NON_TEXTURED, 0,
                                                                                "Unlit Non Textured");
    orvane::scene::ISceneNodePtr root(new orvane::scene::CEmptySceneNode());
    for (int i = 0; i < kSkyNodes; ++i) {
      boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh());
      orvane::scene::CMeshBufferPtr buffer = CreateColoredMeshBuffer(*driver, vertices.data(), 24, indices.data(), 36,
                                                                     EPT_TRIANGLES);
      mesh->addMeshBuffer(buffer, SkyMaterial, nullptr);
      // Kept so that BM_BareGLSkyLoop can copy the very same vertices and indices.
      SkyBuffers.push_back(buffer);
      // The pointer is not stored: the node is given root as its parent and is reached through it
      // from here on.
      new orvane::scene::CMeshSceneNode(mesh, root.get());
    }
    sSelectionSkyScene = root;
    // The loader and the scene it returns must be in place before the sky node is made, and are
    // taken away again once the node is in SkyScene.
    CCustomSkyBoxSceneNode::SetSceneLoader(SelectionSkyLoader);
    SkyScene = new CCustomSceneManager(driver, nullptr, new CEditorCuller());
    // The same eye, target and up vector as the base set-up is given.
    SkyCamera = new orvane::scene::CCameraSceneNode(-1, vector3df(0.0f, -400.0f, 200.0f), vector3df(0.0f, 0.0f, 0.0f));
    SkyCamera->setUpVector(vector3df(0.0f, 0.0f, 1.0f));
    SkyScene->getRootSceneNode()->addChild(SkyCamera.get());
    SkyScene->setActiveCamera(SkyCamera);
    Sky = new CCustomSkyBoxSceneNode("sky", 1);
    SkyScene->getRootSceneNode()->addChild(Sky.get());
    CCustomSkyBoxSceneNode::SetSceneLoader(nullptr);
    sSelectionSkyScene = nullptr;
    // Nothing moves later, so the transformations are brought up to date once. The sky's own root
    // gets a call of its own, since it is not added to either scene here.
    Scene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
    SkyScene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
    root->refreshAbsoluteTransformation(true, true);
  }
  // Left alone, the members would go in reverse order of declaration, the material first. Here the
  // sky node goes before its camera and scene, and the material after the buffers that use it. The
  // base part is destroyed after all of them.
  ~SEditorNodesScene() {
    Sky = nullptr;
    SkyCamera = nullptr;
    SkyScene = nullptr;
    SkyBuffers.clear();
    SkyMaterial = nullptr;
    Outlines.clear();
    Targets.clear();
  }

  std::vector<orvane::scene::ISceneNodePtr> Targets;
  std::vector<CSelectionSceneNodePtr> Outlines;
  CCustomSceneManagerPtr SkyScene;
  orvane::scene::CCameraSceneNodePtr SkyCamera;
  CCustomSkyBoxSceneNodePtr Sky;
  std::vector<orvane::scene::CMeshBufferPtr> SkyBuffers;
  CMaterialPtr SkyMaterial;
};

// The condition covers both halves of the set-up, so either kind of benchmark is skipped if the
// outlines or the sky's scene are absent. Callers return at once on null.
SEditorNodesScene* editorNodesOrSkip(benchmark::State& state) {
  return lanthorn::bench::GLSceneOrSkip<SEditorNodesScene>(
      state, [](SEditorNodesScene& scene) { return !scene.Outlines.empty() && scene.Sky && scene.Sky->GetSkyScene(); });
}

// Nothing is drawn and there is no glFinish, so this measures the processor's side of the update,
// as the bare loop does.
void BM_SelectionOutlinesAnimated(benchmark::State& state) {
  SEditorNodesScene* scene = editorNodesOrSkip(state);
  if (!scene) return;
  for (auto _ : state) {
    for (const CSelectionSceneNodePtr& outline : scene->Outlines) outline->onAnimate(16.0f);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kOutlines);
}
BENCHMARK(BM_SelectionOutlinesAnimated)->Unit(benchmark::kMicrosecond);

void BM_BareOutlineBufferWrites(benchmark::State& state) {
  SEditorNodesScene* scene = editorNodesOrSkip(state);
  if (!scene) return;
  // What the outlines wrote last, copied back in.
  for (const CSelectionSceneNodePtr& outline : scene->Outlines) outline->onAnimate(16.0f);
  SColoredVertex vertices[CSelectionSceneNode::VERTEX_COUNT];
  orvane::u16 indices[CSelectionSceneNode::INDEX_COUNT];
  {
    // The read mappings live only in this block: they must be closed before the timed loop maps
    // the same buffers for writing.
    SMappedConstBuffer v(scene->Outlines[0]->GetVertexBuffer(), 0, sizeof(vertices));
    SMappedConstBuffer i(scene->Outlines[0]->GetIndexBuffer(), 0, sizeof(indices));
    if (v.getData() == nullptr || i.getData() == nullptr) {
      state.SkipWithError("the outline's buffers cannot be read");
      return;
    }
    std::memcpy(vertices, v.getData(), sizeof(vertices));
    std::memcpy(indices, i.getData(), sizeof(indices));
  }
  for (auto _ : state) {
    for (const CSelectionSceneNodePtr& outline : scene->Outlines) {
      // Mapped and unmapped once per outline, so that cost is part of the yardstick. Every outline
      // receives the first one's geometry, as only the amount of data matters here.
      SMappedBuffer v(outline->GetVertexBuffer(), EBA_WRITE, 0, sizeof(vertices));
      SMappedBuffer i(outline->GetIndexBuffer(), EBA_WRITE, 0, sizeof(indices));
      std::memcpy(v.getData(), vertices, sizeof(vertices));
      std::memcpy(i.getData(), indices, sizeof(indices));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kOutlines);
}
BENCHMARK(BM_BareOutlineBufferWrites)->Unit(benchmark::kMicrosecond);

void BM_SkyOfFiftyMeshNodesDrawn(benchmark::State& state) {
  SEditorNodesScene* scene = editorNodesOrSkip(state);
  if (!scene) return;
  COpenGLDriver* driver = scene->Window.driver();
  // The same 320 by 240 area as in the bare loop, so both fill equally many pixels.
  driver->setViewPort(orvane::core::rect<orvane::s32>(0, 0, 320, 240));
  for (auto _ : state) {
    driver->clearBuffers(ECB_COLOR | ECB_DEPTH);
    scene->SkyScene->drawAll();
    // Waits until the GPU is done; without it an iteration would time little more than the queuing
    // of commands.
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kSkyNodes);
}
// A fixed count, the same for the bare loop, so both draw 200 frames of 50 nodes.
BENCHMARK(BM_SkyOfFiftyMeshNodesDrawn)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_BareGLSkyLoop(benchmark::State& state) {
  SEditorNodesScene* scene = editorNodesOrSkip(state);
  if (!scene) return;
  COpenGLDriver* driver = scene->Window.driver();
  // One ordinary draw first, so that the camera's frustum matrices are current when they are read
  // below, even if this benchmark runs alone.
  scene->SkyScene->drawAll();
  orvane::core::matrix4 world;
  // Centres the sky on the camera: with the eye at (0, -400, 200), a vertex at (0, 0, 100) lands
  // at (0, -400, 300).
  world.setTranslation(scene->SkyCamera->getAbsolutePosition());
  const orvane::core::matrix4 transform =
      scene->SkyCamera->getViewFrustum().m_matrices[orvane::scene::SViewFrustum::ETS_VIEW_PROJECTION] * world;

  const CGLSLShaderHandler& gl = driver->getShaderHandler();
  const auto* program = static_cast<const CGLSLShader*>(scene->Program.get());
  // Node n owns the pair 2n (vertices) and 2n + 1 (indices), so node 49 uses 98 and 99.
  std::vector<GLuint> buffers(2 * kSkyNodes, 0);
  driver->getFunctions().pGlGenBuffers(GLsizei(buffers.size()), buffers.data());
  for (int n = 0; n < kSkyNodes; ++n) {
    const CPrimitiveStream& primitives = scene->SkyBuffers[n]->getPrimitiveStream();
    // The counts 24 and 36 must stay equal to those the set-up gives CreateColoredMeshBuffer.
    SMappedConstBuffer v(scene->SkyBuffers[n]->getVertexStreams()->getStream(0).Buffer, 0, 24 * sizeof(SColoredVertex));
    SMappedConstBuffer i(primitives.getIndexBuffer(), 0, 36 * sizeof(orvane::u16));
    driver->getFunctions().pGlBindBuffer(GL_ARRAY_BUFFER, buffers[2 * n]);
    driver->getFunctions().pGlBufferData(GL_ARRAY_BUFFER, 24 * sizeof(SColoredVertex), v.getData(), GL_STATIC_DRAW);
    driver->getFunctions().pGlBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2 * n + 1]);
    driver->getFunctions().pGlBufferData(GL_ELEMENT_ARRAY_BUFFER, 36 * sizeof(orvane::u16), i.getData(), GL_STATIC_DRAW);
  }
  gl.pGlUseProgram(program->getProgram());
  const GLint matrix = gl.pGlGetUniformLocation(program->getProgram(), "WorldViewProjectionMatrix");
  glViewport(0, 0, 320, 240);
  glEnable(GL_DEPTH_TEST);
  // With both ends equal, every fragment gets the same depth, just short of the far value 1.
  glDepthRange(0.999999, 0.999999);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Once a frame is enough, since all the nodes share one transformation.
    gl.pGlUniformMatrix4fv(matrix, 1, GL_FALSE, transform.pointer());
    for (int n = 0; n < kSkyNodes; ++n) {
      driver->getFunctions().pGlBindBuffer(GL_ARRAY_BUFFER, buffers[2 * n]);
      driver->getFunctions().pGlBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2 * n + 1]);
      // Attribute pointers take the array buffer bound at the time of the call, so this has to
      // follow the bind and be repeated for each node.
      lanthorn::bench::BindColoredVertexAttributes(gl, *program);
      // With an index buffer bound, the null pointer means offset 0 in that buffer.
      glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
    }
    glFinish();
  }
  // Back to GL's default range, or later drawing would be squeezed onto the one depth.
  glDepthRange(0.0, 1.0);
  state.SetItemsProcessed(state.iterations() * kSkyNodes);
  driver->getFunctions().pGlDeleteBuffers(GLsizei(buffers.size()), buffers.data());
  // The loop changed program, bindings, viewport and depth test by direct GL calls. This comes
  // last because deleting a bound buffer changes the bindings once more.
  driver->restoreShadowState();
}
BENCHMARK(BM_BareGLSkyLoop)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
