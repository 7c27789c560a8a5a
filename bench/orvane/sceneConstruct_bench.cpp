// constructScene of generated documents with 200 and 2,000 nodes, each node
// instancing one of 50 shared geometries (two triangle groups, two material
// bindings), on the null driver; against building the same tree with the node
// and mesh classes directly (plain collada nodes, collada meshes over the
// same geometries, mesh nodes, the same two materials), in the same run. The
// counters give the time per node and the buffers the driver created per
// construction (one vertex buffer per geometry, one index buffer per group).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bdaeWriter.h"
#include "benchInstances.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CColladaMesh.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CColladaSceneNode.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/core/CSharedStringHeap.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CNullDriver.h"
#include "tbx/io/fs.h"

namespace {

using namespace orvane;
namespace bdae = lanthorn::test::bdae;
namespace format = bdae::format;

// Times building a scene tree from a generated document in two ways: through
// CColladaDatabase::constructScene, and by creating the nodes and meshes by hand. Document writes
// the bytes, World saves them to a temporary folder and holds the driver and managers, and both
// benchmarks open the file before timing starts. They share one World, so its buffer counter keeps
// rising and each iteration takes the difference before and after.
constexpr uint32_t kGeometries = 50;

// Counts the buffers it creates.
class CCountingDriver : public video::CNullDriver {
 public:
  CCountingDriver() : CNullDriver(nullptr) {}
  // Counts the request before passing it on, so a failed creation would count as well.
  bool createBuffer(video::IBufferPtr& out, const video::SBufferDescription& description) override {
    ++Created;
    return CNullDriver::createBuffer(out, description);
  }
  long Created = 0;
};

// Writes one effect, two materials, 50 geometries and one visual scene. The mesh chunks come first
// because each geometry record needs the index of its chunk.
std::string Document(uint32_t nodes) {
  bdae::DocumentWriter doc;
  doc.effect(doc.library(format::kRootEffects, 1, format::kEffectSize), "effect");
  const bdae::Place materials = doc.library(format::kRootMaterials, 2, format::kMaterialSize);
  doc.material(materials, "stone", 0);
  doc.material(materials.at(format::kMaterialSize), "wood", 0);
  std::vector<int> meshes;
  for (uint32_t g = 0; g < kGeometries; ++g) {
    bdae::MeshDescription mesh;
    mesh.sources.push_back({});
    // Four corners of three floats, written anew for each geometry, so no two geometries share
    // vertex data. The index chunks below are separate for each group in the same way.
    mesh.vertexChunk = doc.rawChunk(bdae::Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}), false);
    for (int i = 0; i < 2; ++i) {
      bdae::MeshGroup group;
      // Inclusive: the vertices are 0 to 3, although the group's one triangle uses only the first
      // three.
      group.lastVertex = 3;
      group.indexCount = 3;
      group.indexChunk = doc.rawChunk(bdae::Indices16({0, 1, 2}), false);
      mesh.groups.push_back(group);
    }
    meshes.push_back(bdae::DescribedMeshChunk(doc, mesh, false));
  }
  const bdae::Place geometries = doc.library(format::kRootGeometries, kGeometries, format::kGeometrySize);
  for (uint32_t g = 0; g < kGeometries; ++g)
    doc.geometry(geometries.at(g * format::kGeometrySize), "geometry-" + std::to_string(g), "Geometry", meshes[g]);
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place first = doc.visualScene(scenes, "scene", nodes);
  for (uint32_t n = 0; n < nodes; ++n) {
    const bdae::Place node = first.at(n * format::kNodeSize);
    doc.node(node, "node-" + std::to_string(n), "Node");
    // One binding per triangle group, in group order; the direct build assigns its materials to
    // slots 0 and 1 in the same order.
    bdae::MaterialBinding stone, wood;
    wood.materialIndex = 1;
    // Nodes take the geometries in turn: node 0 and node 50 both use geometry-0. With 200 nodes
    // each geometry is used four times, with 2,000 forty times.
    doc.instance(doc.instances(node, 1), bdae::kGeometry,
                 bdae::GeometryInstance(doc, "#geometry-" + std::to_string(n % kGeometries), {stone, wood}));
  }
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

struct World {
  // Declared first, so it is constructed before the managers and destroyed after them.
  const orvane::bench::CBenchFs fs;
  std::string folder;
  boost::intrusive_ptr<collada::CResFileManager> manager;
  boost::intrusive_ptr<collada::CColladaAnimationStreamingManager> streaming;
  boost::intrusive_ptr<CCountingDriver> driver;

  World() {
    // Another benchmark in the same process may already have created the heap.
    if (!core::CSharedStringHeap::exists()) core::CSharedStringHeap::create();
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char pattern[] = "/tmp/lanthorn-scene-bench-XXXXXX";
    folder = mkdtemp(pattern);
    manager = new collada::CResFileManager(io::IFileSystemPtr(new io::CTbxFileSystem));
    streaming = orvane::bench::StreamingManager();
    driver = new CCountingDriver;
    video::test::addFallbackShader(driver.get());
  }
  // The name depends on the node count alone. Both benchmarks write the same file for a given
  // size, with the same content.
  std::string write(uint32_t nodes) {
    const std::string path = folder + "/scene-" + std::to_string(nodes) + ".bdae";
    bdae::WriteFile(path, Document(nodes));
    return path;
  }
};

// Buffers the driver created for the last tree, and the time per node.
void Report(benchmark::State& state, uint32_t nodes, long buffers) {
  state.counters["buffers"] = static_cast<double>(buffers);
  // The rate would be nodes times iterations per second; inverted, it is seconds per node. An
  // iteration of 1 ms with 200 nodes shows as 5 microseconds.
  state.counters["per_node"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// Created on first use and never deleted, so the driver and managers last until the process ends.
World& GetWorld() {
  static World* world = new World;
  return *world;
}

void BM_ConstructScene(benchmark::State& state) {
  World& world = GetWorld();
  const auto nodes = static_cast<uint32_t>(state.range(0));
  // Opened outside the loop, so reading the file is not part of the time.
  collada::CColladaDatabase db(world.write(nodes).c_str());
  long buffers = 0;
  for (auto _ : state) {
    const long before = world.driver->Created;
    collada::CRootSceneNodePtr root = db.constructScene(world.driver.get());
    // Overwritten on each pass, so the report shows the last construction. The tree is released at
    // the end of the pass, inside the timed part, here and in the direct build.
    buffers = world.driver->Created - before;
    benchmark::DoNotOptimize(root.get());
  }
  Report(state, nodes, buffers);
}
BENCHMARK(BM_ConstructScene)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same tree built with the classes directly.
void BM_BuildTreeDirectly(benchmark::State& state) {
  World& world = GetWorld();
  const auto nodes = static_cast<uint32_t>(state.range(0));
  collada::CColladaDatabase db(world.write(nodes).c_str());
  const res::view view = db.getView();
  // The node records of the first visual scene, looked up once; the loop below only steps through
  // them.
  const res::array records = view.arrayOf(db.getVisualScene(0) + collada::SVisualScene::kNodes, collada::SNode::kSize);
  long buffers = 0;
  for (auto _ : state) {
    const long before = world.driver->Created;
    collada::CRootSceneNodePtr root(new collada::CRootSceneNode(db));
    // Fetched once per tree and shared by all its nodes.
    const video::CMaterialPtr stone = root->getMaterial(db.getMaterial(0), world.driver.get());
    const video::CMaterialPtr wood = root->getMaterial(db.getMaterial(1), world.driver.get());
    for (uint32_t n = 0; n < nodes; ++n) {
      scene::ISceneNodePtr node(new collada::CColladaSceneNode(db, records.at(n, collada::SNode::kSize)));
      // Each node gets a mesh object of its own, even where the geometry repeats; the buffers
      // counter shows how far the buffers behind them are shared.
      const boost::intrusive_ptr<collada::CColladaMesh> mesh(new collada::CColladaMesh(
          db, world.driver.get(), db.getGeometry(static_cast<s32>(n % kGeometries)), {}, {}, true));
      mesh->setMaterial(0, stone, nullptr);
      mesh->setMaterial(1, wood, nullptr);
      node->addChild(new scene::CMeshSceneNode(mesh, nullptr, 0, scene::ESNT_COLLADA_MESH));
      root->addChild(node.get());
    }
    // Called once all nodes are attached, so that it sees the complete tree.
    root->finalizeConstruction();
    buffers = world.driver->Created - before;
    benchmark::DoNotOptimize(root.get());
  }
  Report(state, nodes, buffers);
}
BENCHMARK(BM_BuildTreeDirectly)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
