// A modular mesh of six skinned modules (2,000 vertices and 1,000 triangles
// each, 8 bones of 4 weights) on the null driver, merged into one palette
// group, side by side in one run with:
// - assembling it (rebuild with merge) against memcpy of the same vertex and
//   index bytes plus the loop that rebases the indices (aim: within 3x);
// - a second mesh of the same assembly served from the cache against the
//   merge of an assembly nobody shares (aim: the cache at least 20x faster).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bdaeWriter.h"
#include "benchInstances.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CModularMesh.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/core/CSharedStringHeap.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/video/CNullDriver.h"
#include "sideBySide.h"
#include "skinTestSupport.h"

namespace orvane::bench::modularMesh {
namespace {

namespace bdae = lanthorn::test::bdae;
namespace format = bdae::format;

// Writes two identical files of skinned modules, loads them on a null driver and times how their
// modular meshes are assembled. CharacterDocument() makes the bytes, SWorld stores them and holds
// the driver, managers and material, and SCharacters opens one file and prepares its modules for
// drawing. Both benchmarks fetch world() first, because the files must exist before a database
// opens them. They then hand two competing actions to sideBySide, and mark the run as skipped when
// the meshes are not in the state the comparison needs.
constexpr u32 kModules = 6;
// Six modules make 12,000 vertices, so the highest rebased index, 11,999, still fits in 16 bits.
constexpr u32 kVertices = 2000;
constexpr u32 kTriangles = 1000;
constexpr u32 kBones = 8;

// Builds one document in memory: a geometry and a controller per module, and a scene whose two
// nodes instance the same assembly. That repetition is what gives a single file two meshes with
// equal modules.
std::string CharacterDocument() {
  bdae::DocumentWriter doc;
  const bdae::Place geometries = doc.library(format::kRootGeometries, kModules, format::kGeometrySize);
  const bdae::Place controllers = doc.library(format::kRootControllers, kModules, format::kControllerSize);
  // Gathers one visible module per turn of the loop and is written only afterwards, once for each
  // node.
  bdae::ModularMesh record;
  for (u32 m = 0; m < kModules; ++m) {
    const std::string id = "part" + std::to_string(m);
    bdae::MeshDescription mesh;
    mesh.sources = {{12, 0, 6, 3}};
    std::vector<float> positions;
    // Vertices lie on a grid 50 wide, each module in its own plane: vertex 123 of module 2 is at
    // (23, 2, 2).
    for (u32 v = 0; v < kVertices; ++v)
      positions.insert(positions.end(), {float(v % 50), float(v / 50), float(m)});
    mesh.vertexChunk = doc.rawChunk(bdae::Floats(positions), false);
    std::vector<u16> indices;
    // Triangle t joins t, its right neighbour and the vertex one row up. The last one uses 999,
    // 1000 and 1049, so the modulo does not wrap with these sizes.
    for (u32 t = 0; t < kTriangles; ++t)
      indices.insert(indices.end(),
                     {u16(t % kVertices), u16((t + 1) % kVertices), u16((t + 50) % kVertices)});
    bdae::MeshGroup group;
    // The range is inclusive, hence 1999 for 2,000 vertices.
    group.lastVertex = kVertices - 1;
    group.indexCount = 3 * kTriangles;
    group.indexChunk = doc.rawChunk(bdae::Indices16(indices), false);
    mesh.groups = {group};
    doc.geometry(geometries.at(m * format::kGeometrySize), "shape-" + id, id,
                 bdae::DescribedMeshChunk(doc, mesh, false));
    bdae::DocumentWriter::SkinRecord skin;
    // Must repeat the name given to the geometry above, such as "shape-part0", behind the
    // reference mark.
    skin.source = "#shape-" + id;
    // Joint names carry the module's id, so no two modules share a joint and the assembly has 48
    // different ones.
    for (u32 j = 0; j < kBones; ++j) skin.joints.push_back(id + "-bone" + std::to_string(j));
    skin.maxInfluences = 4;
    // Each vertex follows four successive joints, wrapping at the end: vertex 7 uses joints 7, 0,
    // 1 and 2. The weights add up to 1.
    for (u32 v = 0; v < kVertices; ++v)
      skin.influences += bdae::DocumentWriter::Influence(
          {u8(v % kBones), u8((v + 1) % kBones), u8((v + 2) % kBones), u8((v + 3) % kBones)},
          {0.4f, 0.3f, 0.2f, 0.1f}, 4);
    doc.controller(controllers.at(m * format::kControllerSize), 0, id, id, doc.skinChunk(skin, false));
    record.visible.push_back({id, "#" + id, {{"#" + id}}});
  }
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scenes, "scene", 2);
  for (u32 n = 0; n < 2; ++n) {
    const bdae::Place node = top.at(n * format::kNodeSize);
    doc.node(node, "character-" + std::to_string(n), "character");
    doc.instance(doc.instances(node, 1), format::kModularMeshInstance,
                 bdae::ModularMeshInstance(doc, record));
  }
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

// Setup shared by both benchmarks, built once by world() and kept until the program exits.
struct SWorld {
  std::string folder;
  boost::intrusive_ptr<collada::CResFileManager> manager;
  boost::intrusive_ptr<collada::CColladaAnimationStreamingManager> streaming;
  video::CNullDriverPtr driver;
  video::CMaterialPtr material;

  SWorld() {
    if (!core::CSharedStringHeap::exists()) core::CSharedStringHeap::create();
    // A writable array, since mkdtemp fills in the X characters in place.
    char pattern[] = "/tmp/lanthorn-modular-bench-XXXXXX";
    folder = mkdtemp(pattern);
    manager = new collada::CResFileManager(io::IFileSystemPtr(new io::CTbxFileSystem));
    streaming = orvane::bench::StreamingManager();
    driver = new video::CNullDriver(nullptr);
    video::test::addFallbackShader(driver.get());
    material = test::skinning::AttributeMaterial(driver.get(), "bench-modular", 1900,
                                                 test::skinning::kSkinnedShaderInputs, 64);
    // The same bytes go under two paths, so that the second benchmark can load an equal assembly
    // from a different file.
    const std::string bytes = CharacterDocument();
    bdae::WriteFile(folder + "/first.bdae", bytes);
    bdae::WriteFile(folder + "/second.bdae", bytes);
  }
  ~SWorld() {
    std::remove((folder + "/first.bdae").c_str());
    std::remove((folder + "/second.bdae").c_str());
    // rmdir removes only an empty folder, so both files are deleted first.
    rmdir(folder.c_str());
  }
};

SWorld& world() {
  static SWorld instance;
  return instance;
}

// The modular meshes of a file's scene, dressed with the material.
struct SCharacters {
  // Declared ahead of root, so the scene reference is released before the database is destroyed.
  collada::CColladaDatabase database;
  collada::CRootSceneNodePtr root;
  // Plain pointers to meshes of nodes found under root; they own nothing and are used only while
  // this object lives.
  std::vector<collada::CModularMesh*> meshes;

  // If no scene can be constructed, meshes stays empty, and the callers notice that from the
  // count. Nodes carrying another type of mesh are passed over.
  explicit SCharacters(const std::string& path) : database(path.c_str()) {
    SWorld& w = world();
    root = database.constructScene(w.driver.get());
    std::vector<scene::ISceneNodePtr> nodes;
    if (root) root->collectNodesOfType(scene::ESNT_COLLADA_MESH_VARIANT, nodes);
    for (const scene::ISceneNodePtr& node : nodes)
      if (auto* mesh = dynamic_cast<collada::CModularMesh*>(scene::getNodeMesh(node.get())))
        meshes.push_back(mesh);
    for (collada::CModularMesh* mesh : meshes) {
      for (u32 s = 0; s < mesh->getSlotCount(); ++s) {
        collada::CSkinnedMesh* module = mesh->getModuleMesh(s);
        // A slot may have no module, and then there is nothing to dress or to give buffers.
        if (!module) continue;
        module->setMaterial(0, w.material, nullptr);
        module->initRenderBuffers(w.driver.get(), false, 4, 2);
      }
    }
  }
  // The full assembly step that both benchmarks measure: the module targets are refreshed first,
  // then rebuilt with merging switched on.
  static void rebuild(collada::CModularMesh& mesh) {
    mesh.refreshModuleTargets();
    mesh.rebuild(true);
  }
};

void BM_AssembleAgainstCopyingTheBytes(benchmark::State& state) {
  SWorld& w = world();
  SCharacters characters(w.folder + "/first.bdae");
  if (characters.meshes.size() != 2 || !w.material) {
    state.SkipWithError("no modular meshes");
    return;
  }
  collada::CModularMesh& mesh = *characters.meshes[0];
  // An untimed first assembly, needed because the group and its vertex buffer are inspected below
  // to size the copy.
  SCharacters::rebuild(mesh);
  // The copy stands for exactly one merged buffer, so several groups or a missing buffer would
  // make the ratio meaningless.
  if (mesh.getGroups().size() != 1 || !mesh.getGroups()[0].VertexBuffer) {
    state.SkipWithError("the modules did not merge into one group");
    return;
  }
  // The same bytes: the merged vertex buffer's size, the members' indices.
  const u32 vertexBytes = mesh.getGroups()[0].VertexBuffer->getSize();
  std::vector<u8> sourceVertices(vertexBytes, 1), targetVertices(vertexBytes);
  std::vector<u16> sourceIndices(3 * kTriangles * kModules), targetIndices(sourceIndices.size());
  // Values stay below 2,000, as in a module's own index list, before the copy loop adds the
  // module's base.
  for (size_t i = 0; i < sourceIndices.size(); ++i) sourceIndices[i] = static_cast<u16>(i % kVertices);
  sideBySide(
      state, "assemble",
      [&] {
        SCharacters::rebuild(mesh);
        benchmark::ClobberMemory();
      },
      "copy",
      [&] {
        std::memcpy(targetVertices.data(), sourceVertices.data(), vertexBytes);
        const u32 perModule = 3 * kTriangles;
        for (u32 m = 0; m < kModules; ++m) {
          // The first vertex of module m in the merged buffer: module 5 starts at 10,000.
          const u16 base = static_cast<u16>(m * kVertices);
          for (u32 i = 0; i < perModule; ++i)
            targetIndices[m * perModule + i] = static_cast<u16>(sourceIndices[m * perModule + i] + base);
        }
        // Nothing reads the copied arrays, so these calls keep the compiler from dropping the
        // writes.
        benchmark::DoNotOptimize(targetVertices.data());
        benchmark::DoNotOptimize(targetIndices.data());
        benchmark::ClobberMemory();
      });
  state.counters["vertex_bytes"] = vertexBytes;
}
BENCHMARK(BM_AssembleAgainstCopyingTheBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MergeAgainstTheCachedSecondMesh(benchmark::State& state) {
  SWorld& w = world();
  SCharacters shared(w.folder + "/first.bdae");
  SCharacters alone(w.folder + "/second.bdae");
  if (shared.meshes.size() != 2 || alone.meshes.empty()) {
    state.SkipWithError("no modular meshes");
    return;
  }
  // Both meshes are assembled before timing starts, so the first one already holds the shared
  // assembly when the cached side runs.
  SCharacters::rebuild(*shared.meshes[0]);
  SCharacters::rebuild(*shared.meshes[1]);
  // The second file's assembly has an entry of its own, used by one mesh only.
  collada::CModularMesh& merged = *alone.meshes[0];
  // Changes slot 0 of the file's other mesh, so that it no longer has the same assembly as the one
  // being merged.
  if (alone.meshes.size() > 1) alone.meshes[1]->setModule(0, -1, true);
  // Each side assembles 16 times a sample, so that a cached assembly of a
  // few microseconds is not lost in the clock's own cost.
  constexpr int kRounds = 16;
  // A single miss in any round turns this false for good. That side would then have timed a merge,
  // so the run is reported as an error at the end.
  bool allHits = true;
  sideBySide(
      state, "merge",
      [&] {
        for (int r = 0; r < kRounds; ++r) SCharacters::rebuild(merged);
        benchmark::ClobberMemory();
      },
      "cached",
      [&] {
        for (int r = 0; r < kRounds; ++r) {
          SCharacters::rebuild(*shared.meshes[1]);
          allHits = allHits && shared.meshes[1]->lastRebuildHitCache();
        }
        benchmark::ClobberMemory();
      });
  if (!allHits) state.SkipWithError("the second mesh missed the cache");
}
BENCHMARK(BM_MergeAgainstTheCachedSecondMesh)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvane::bench::modularMesh
