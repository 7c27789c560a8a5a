// The collision export of a generated level: 2,000,000 triangles over 100
// areas, carried by 2,000 or 20,000 collidable objects, against the same
// Bullet triangle-mesh builds and serialisations run directly on the same
// soups of world-space triangles (the aim is a ratio of 1.25 or better). With
// the triangles fixed, the export's time should stay flat from 2,000 to
// 20,000 objects.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btMaterial.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexMaterialArray.h>
#include <LinearMath/btSerializer.h>
#include <benchmark/benchmark.h>

#include "Components/BaseProperty.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Solution/Solution.h"
#include "benchSetUp.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/SVertexStream.h"
#include "platform/files.h"
#include "sampleLevelSetUp.h"
#include "support/clientBuffer.h"
#include "tbx/io/paths.h"

namespace {

namespace fs = std::filesystem;
using orvane::core::vector3df;

// Divides evenly by both object counts used here: 2,000 objects carry patches of 1,000 triangles
// and 20,000 objects patches of 100, so the total stays fixed.
constexpr int kTriangles = 2000000;
constexpr int kAreaSide = 10;  // 10 x 10 areas around the origin
// Spacing of the areas along X and Y. It is far larger than what one area holds: with 200 objects
// the last patch of a row starts at 100 + 40 * 99 = 4060 and is 50 wide, so patches never reach
// into the next area.
constexpr float kArea = 20000.0f;

// A patch of quads triangles (an even count) in a strip along X.
orvane::scene::IMeshPtr PatchMesh(int triangles, std::vector<vector3df>& corners, std::vector<uint16_t>& indices) {
  using namespace orvane::video;
  // Two triangles per quad and two corners per quad edge: 1,000 triangles give 500 quads and 1,002
  // corners. The indices are 16-bit, so a patch can have at most 32,767 quads before the corner
  // numbers wrap.
  const int quads = triangles / 2;
  for (int q = 0; q <= quads; ++q) {
    const float x = static_cast<float>(q);
    // The differing periods of 7 and 5 ripple the lower and upper edges separately, so the strip
    // isn't one flat plane; Z stays within 0 to 0.6.
    corners.emplace_back(x, 0.0f, 0.1f * static_cast<float>(q % 7));
    corners.emplace_back(x, 1.0f, 0.1f * static_cast<float>(q % 5));
  }
  for (int q = 0; q < quads; ++q) {
    // Corners alternate lower and upper, so quad q starts at 2q and shares its far edge with quad
    // q + 1. Quad 0 becomes triangles 0, 2, 3 and 0, 3, 1, both wound the same way.
    const auto a = static_cast<uint16_t>(2 * q), b = static_cast<uint16_t>(2 * q + 1);
    const auto c = static_cast<uint16_t>(2 * q + 2), d = static_cast<uint16_t>(2 * q + 3);
    indices.insert(indices.end(), {a, c, d, a, d, b});
  }
  CVertexStreamsPtr streams = CVertexStreams::createFromMask(0);
  SVertexStream stream;
  stream.Buffer = orvane::test::ClientBuffer(EBK_VERTEX_DATA, corners.data(), corners.size() * sizeof(vector3df));
  stream.ValueType = EVAVT_FLOAT;
  stream.ArraySize = 3;
  stream.Stride = sizeof(vector3df);
  streams->setStream(0, stream);
  streams->setVertexCount(static_cast<orvane::u32>(corners.size()));
  const IBufferPtr indexBuffer = orvane::test::ClientBuffer(EBK_INDEX_DATA, indices.data(), indices.size() * 2);
  boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh());
  mesh->addMeshBuffer(orvane::scene::CMeshBufferPtr(new orvane::scene::CMeshBuffer(
      streams, CPrimitiveStream(indexBuffer, 0, static_cast<orvane::u32>(indices.size()), 0,
                                static_cast<orvane::u32>(corners.size()), EIT_16BIT, EPT_TRIANGLES))));
  // The box is stated by hand and must enclose the corners; a depth of 1 covers the ripple's 0.6.
  mesh->setBoundingBox(orvane::core::aabbox3df(vector3df(0, 0, 0), vector3df(static_cast<float>(quads), 1, 1)));
  return mesh;
}

// One area's soups, as the export hands them to Bullet.
struct SSoupPart {
  std::vector<float> vertices;
  std::vector<uint16_t> indices;
  btMaterial material{0.0f, 0.0f};
  // One material index per triangle, all 0 because each part has the single material above.
  std::vector<int32_t> triangleMaterials;
};

// Builds the level through the editor's managers and, beside it, the same triangles as plain
// soups, so that both benchmarks work on equal geometry. The object count must be a multiple of
// 100 that divides the triangle total; below 100 the objects per area would be zero and the
// division by it would fail.
struct SCollisionLevel : lanthorn::bench::SBenchSetUp {
  explicit SCollisionLevel(int objects) : count(objects), folder(fs::temp_directory_path() / "lanthorn-collision-bench") {
    log.EnableConsole(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 100000000;
    level.ClearLevel();  // the ids restart in the range set above
    // Clears whatever an earlier run left behind, so the solution starts from an empty folder.
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
    SLibraryFiles files;
    files.builtinFolder = wxString::FromUTF8(lanthorn::bench::FindSampleFolder().string());
    objectsManager.SetLibraryFiles(files);
    { std::FILE* file = std::fopen((folder / "game.lvs").c_str(), "w");
      std::fputs("<solution/>", file);
      std::fclose(file); }
    solution.Open(wxString::FromUTF8((folder / "game.lvs").string()));
    auto* collider = new CGameObjectTemplate("Collider", "");
    collider->AddProperty(CreateProperty("Collision", "string", "", "SYNC_COLLISION", "", "", ""));
    objectsManager.AddTemplate(collider);
    level.SetLevelPath(wxString::FromUTF8((folder / "bench.lv").string()));
    fs::current_path(folder);

    std::vector<vector3df> corners;
    std::vector<uint16_t> indices;
    // One mesh is shared by all the nodes; only their positions differ.
    const orvane::scene::IMeshPtr mesh = PatchMesh(kTriangles / objects, corners, indices);
    CLevelObject* root = level.CreateRoot();
    const int perArea = objects / (kAreaSide * kAreaSide);
    soups.resize(kAreaSide * kAreaSide);
    for (int i = 0; i < objects; ++i) {
      // Objects fill one area after another. With 2,000 objects there are 20 per area, so object
      // 45 is slot 5 of area 2.
      const int area = i / perArea, slot = i % perArea;
      // Slots run in rows of 100 along X, 40 apart, and the next row lies 40 higher in Y. Slot 105
      // of area 12 is at X 40000 + 100 + 200 and Y 20000 + 100 + 40.
      const vector3df position(kArea * static_cast<float>(area % kAreaSide) + 100.0f + 40.0f * static_cast<float>(slot % 100),
                               kArea * static_cast<float>(area / kAreaSide) + 100.0f + 40.0f * static_cast<float>(slot / 100),
                               0.0f);
      orvane::scene::ISceneNodePtr node(new orvane::scene::CMeshSceneNode(mesh));
      node->setName("collide_patch");
      nodes.push_back(node);
      // The object puts its node at its own place first.
      level.CreateObject(root, collider)->SetSceneNode(node.get());
      node->setPosition(position);
      // Brings the node's world transform up to date with the position just set, since no scene is
      // rendered here that would do it.
      node->refreshAbsoluteTransformation(true, true);

      SSoupPart& part = soups[static_cast<size_t>(area)].emplace_back();
      // The nodes are only translated, so adding the position gives world coordinates; Z is left
      // as it is because every position has Z 0.
      for (const vector3df& corner : corners)
        part.vertices.insert(part.vertices.end(), {corner.X + position.X, corner.Y + position.Y, corner.Z});
      part.indices = indices;
      part.triangleMaterials.assign(indices.size() / 3, 0);
    }
  }
  // The level is emptied while the nodes, the solution and the managers still exist, and the
  // solution is closed before its folder is removed. A failed removal is ignored.
  ~SCollisionLevel() {
    level.ClearLevel();
    solution.Close();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  int count;
  fs::path folder;
  // Members are destroyed in reverse order, so the level goes before the solution and the managers
  // declared above it.
  CLogManager log;
  CEditorProperties settings;
  CSelectionManager selection;
  CCollisionManager collisions;
  CGameObjectsManager objectsManager;
  CSolution solution;
  CLevelManager level;
  // Holds a reference to each node, as the objects are given plain pointers.
  std::vector<orvane::scene::ISceneNodePtr> nodes;
  std::vector<std::deque<SSoupPart>> soups;
};

// A type of its own for each object count, because the kept set-up is chosen by type.
struct SLevel2000 : SCollisionLevel {
  SLevel2000() : SCollisionLevel(2000) {}
};
struct SLevel20000 : SCollisionLevel {
  SLevel20000() : SCollisionLevel(20000) {}
};

// Any count other than 2000 gets the level of 20,000 objects.
SCollisionLevel& CollisionLevel(int objects) {
  if (objects == 2000) return lanthorn::bench::KeptSetUp<SLevel2000>();
  return lanthorn::bench::KeptSetUp<SLevel20000>();
}

void BM_ExportCollisions(benchmark::State& state) {
  // Fetched ahead of the loop, so building the level is not timed.
  SCollisionLevel& level = CollisionLevel(static_cast<int>(state.range(0)));
  for (auto _ : state)
    if (!level.level.ExportCollisions()) state.SkipWithError("the export failed");
  state.counters["triangles"] = kTriangles;
}
BENCHMARK(BM_ExportCollisions)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same shapes built and serialised straight from the soups; with a
// second argument of 1 each area's bytes are also written through the same
// file replacement the export uses, which shows what the disk adds.
void BM_DirectBulletBuilds(benchmark::State& state) {
  SCollisionLevel& level = CollisionLevel(static_cast<int>(state.range(0)));
  const bool written = state.range(1) != 0;
  int64_t bytes = 0;
  for (auto _ : state)
    for (std::deque<SSoupPart>& area : level.soups) {
      // Bullet keeps pointers to this array and to the soups' memory instead of copying them. The
      // array is declared before the shape so that it outlives it.
      btTriangleIndexVertexMaterialArray meshes;
      for (SSoupPart& part : area) {
        btIndexedMesh indexed;
        indexed.m_numTriangles = static_cast<int>(part.indices.size() / 3);
        indexed.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(part.indices.data());
        // Three 16-bit indices per triangle; this has to agree with PHY_SHORT below, as
        // addIndexedMesh otherwise assumes 32-bit indices.
        indexed.m_triangleIndexStride = 6;
        indexed.m_numVertices = static_cast<int>(part.vertices.size() / 3);
        indexed.m_vertexBase = reinterpret_cast<const unsigned char*>(part.vertices.data());
        // Three tightly packed floats per vertex.
        indexed.m_vertexStride = 12;
        indexed.m_vertexType = PHY_FLOAT;
        meshes.addIndexedMesh(indexed, PHY_SHORT);
        // Materials are looked up by part number, so each mesh needs its entry added in the same
        // order.
        btMaterialProperties properties;
        properties.m_numMaterials = 1;
        properties.m_materialBase = reinterpret_cast<const unsigned char*>(&part.material);
        properties.m_materialStride = sizeof(btMaterial);
        properties.m_materialType = PHY_FLOAT;
        properties.m_numTriangles = indexed.m_numTriangles;
        properties.m_triangleMaterialsBase = reinterpret_cast<const unsigned char*>(part.triangleMaterials.data());
        properties.m_triangleMaterialStride = 4;
        meshes.addMaterialProperties(properties, PHY_INTEGER);
      }
      // Quantised tree nodes are scaled to the given bounds, which must therefore contain every
      // triangle; the farthest patches end near X 181,400. The last argument builds the tree at
      // once, so its cost is part of the timing.
      btBvhTriangleMeshShape shape(&meshes, true, btVector3(-1000000, -1000000, -1000),
                                   btVector3(1000000, 1000000, 100000), true);
      btDefaultSerializer serializer;
      serializer.startSerialization();
      shape.serializeSingleShape(&serializer);
      // The chunks are joined into one buffer here, so its pointer and size are read only
      // afterwards. The serializer owns that buffer, which limits its use to this pass of the
      // loop.
      serializer.finishSerialization();
      bytes += serializer.getCurrentBufferSize();
      benchmark::DoNotOptimize(serializer.getBufferPointer());
      // Each area replaces the same file, so the cost of writing is measured without files piling
      // up.
      if (written && !platform::files::ReplaceFile((level.folder / "direct.bullet").string(),
                                                   serializer.getBufferPointer(),
                                                   static_cast<size_t>(serializer.getCurrentBufferSize())))
        state.SkipWithError("the bytes were not written");
    }
  // Bytes of one pass over all areas, averaged over the iterations.
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DirectBulletBuilds)
    ->Args({2000, 0})
    ->Args({20000, 0})
    ->Args({2000, 1})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
