// One engine frame of 1,000 LOD mesh nodes and of 1,000 LOD groups beside
// the bare level choice for the same boxes: the range selector's selectLod
// on each node's world box with the level it had. The nodes add the frame
// check, the cullers' notice (LOD mesh) or the box of what is shown (group),
// and, on a change, the boxes (LOD mesh) or the visibility of the tree
// (group). The camera walks away and back, so levels change every few
// frames. The ratio is the bare loop's median over the nodes' (above 1: the
// nodes are faster).
#include <benchmark/benchmark.h>

#include <vector>

#include "orvane/os.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLODGroupSceneNode.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CSimpleMesh.h"
#include "sideBySide.h"

namespace {

using orvane::f32;
using orvane::u32;
using orvane::core::aabbox3df;
using orvane::core::vector3df;
using namespace orvane::scene;

constexpr u32 kNodes = 1000;

struct SLodScene {
  CSceneManagerPtr Manager;
  CCameraSceneNodePtr Camera;
  ILodSelectorPtr Selector;
  std::vector<ISceneNodePtr> Nodes;
  std::vector<u32> Levels;
  u32 Frame = 0;

  SLodScene()
      : Manager(new CSceneManager(nullptr, nullptr)),
        Camera(new CCameraSceneNode(-1, vector3df(0.0f, 0.0f, 0.0f), vector3df(0.0f, 0.0f, 1.0f))),
        Selector(new CRangeLodSelector(std::vector<f32>{100.0f, 200.0f}, std::vector<f32>{5.0f, 10.0f})),
        Levels(kNodes, 0) {
    Manager->getRootSceneNode()->addChild(Camera.get());
    Manager->setActiveCamera(Camera);
  }
  ~SLodScene() { Manager->getRootSceneNode()->removeAll(); }

  // Node i stands on a 40 x 25 grid in front of the camera.
  static vector3df placeOf(u32 i) {
    return vector3df(static_cast<f32>(i % 40) * 12.0f - 240.0f, 0.0f, static_cast<f32>(i / 40) * 12.0f);
  }
  void add(const ISceneNodePtr& node) {
    Manager->getRootSceneNode()->addChild(node.get());
    Nodes.push_back(node);
  }
  // The next engine frame: the camera steps along z, 60 frames out and back.
  void nextFrame() {
    ++Frame;
    const f32 step = static_cast<f32>(Frame % 120 < 60 ? Frame % 60 : 60 - Frame % 60);
    Camera->setPosition(vector3df(0.0f, 0.0f, -step * 6.0f));
    Manager->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
    orvane::os::tick();
  }
  void bare() {
    for (u32 i = 0; i < Nodes.size(); ++i)
      Levels[i] = Selector->selectLod(Camera, Nodes[i]->getTransformedBoundingBox(), Levels[i], -1.0f);
    benchmark::DoNotOptimize(Levels.data());
  }
  void animate() {
    for (const ISceneNodePtr& node : Nodes) node->onAnimate(0.0f);
  }
};

void BM_LodMeshNodesFrameBesideBareSelection(benchmark::State& state) {
  SLodScene scene;
  std::vector<IMeshPtr> meshes;
  for (u32 level = 0; level < 3; ++level) {
    CSimpleMeshPtr mesh(new CSimpleMesh);
    const f32 half = 4.0f - static_cast<f32>(level);
    mesh->setBoundingBox(aabbox3df(-half, -half, -half, half, half, half));
    meshes.push_back(mesh);
  }
  for (u32 i = 0; i < kNodes; ++i) {
    boost::intrusive_ptr<CLodMeshSceneNode> node(new CLodMeshSceneNode(
        scene.Selector, nullptr, -1, SLodScene::placeOf(i), orvane::core::quaternion(), vector3df(1.0f, 1.0f, 1.0f)));
    for (u32 level = 0; level < 3; ++level) node->getLodMeshes(level).push_back(meshes[level]);
    scene.add(node);
  }
  // Each side starts on a new engine frame, made untimed.
  orvane::bench::sideBySide(
      state, "bare", [&] { scene.bare(); }, "nodes", [&] { scene.animate(); }, [&] { scene.nextFrame(); });
}
BENCHMARK(BM_LodMeshNodesFrameBesideBareSelection)->Iterations(240)->Unit(benchmark::kMillisecond);

void BM_LodGroupsFrameBesideBareSelection(benchmark::State& state) {
  SLodScene scene;
  // Each group: base B0, one level node and one child tree node with base
  // B1, empty nodes around the group's place.
  for (u32 i = 0; i < kNodes; ++i) {
    CLODGroupSceneNodePtr group(new CLODGroupSceneNode(scene.Selector));
    group->setPosition(SLodScene::placeOf(i));
    SLODTreeNode& tree = group->getTree();
    tree.baseNode = new CEmptySceneNode;
    tree.levelNodes.push_back(new CEmptySceneNode);
    tree.newChild()->baseNode = new CEmptySceneNode;
    scene.add(group);
    group->refreshAbsoluteTransformation(true, true);
    group->finishTree();
  }
  // Each side starts on a new engine frame, made untimed.
  orvane::bench::sideBySide(
      state, "bare", [&] { scene.bare(); }, "groups", [&] { scene.animate(); }, [&] { scene.nextFrame(); });
}
BENCHMARK(BM_LodGroupsFrameBesideBareSelection)->Iterations(240)->Unit(benchmark::kMillisecond);

}  // namespace
