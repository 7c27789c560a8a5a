// The level bakes of the extension library against their bare work:
// - a sun-occlusion volume of 64 x 64 x 4 points simulated through the
//   manager's collision world (rays per second), against a plain loop of
//   btCollisionWorld::rayTest over the same world and the same rays;
// - the level-of-detail builder baking a mesh of 1,000,000 vertices
//   (positions and normals) into its model's space, against a plain loop that
//   copies the same positions and normals and transforms them.
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <benchmark/benchmark.h>

#include "commonExtend/LODMeshSceneNodeBuilder.h"
#include "commonExtend/SunOcclusionManager.h"
#include "meshNodeSupport.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLightSceneNode.h"

namespace {

using orvane::core::aabbox3df;
using orvane::core::vector3df;
using orvane::scene::ISceneNodePtr;

// A floor of 32 x 32 tiles of 100 units with a block of every third tile
// raised, one directional light from above and to the side.
class CBakeLevel : public comext::ISunOcclusionSource {
 public:
  CBakeLevel() : mRoot(new orvane::scene::CEmptySceneNode()) {
    std::vector<vector3df> positions;
    std::vector<uint16_t> indices;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const float z = (x + y) % 3 == 0 ? 150.0f : 0.0f;
        const auto base = static_cast<uint16_t>(positions.size());
        positions.insert(positions.end(), {vector3df(x * 100.0f, y * 100.0f, z), vector3df(x * 100.0f + 100, y * 100.0f, z),
                                           vector3df(x * 100.0f + 100, y * 100.0f + 100, z),
                                           vector3df(x * 100.0f, y * 100.0f + 100, z)});
        indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
                                       uint16_t(base + 3)});
      }
    mFloor = ext_test::MakeMeshNode(ext_test::MakeMesh(ext_test::MakeMeshBuffer(positions, indices)), "collide_floor",
                                    mRoot.get());
    orvane::video::SLightPtr light = orvane::video::SLight::create();
    light->Type = orvane::video::ELT_DIRECTIONAL;
    orvane::core::matrix4 transformation;
    transformation[8] = 0.3f;
    transformation[10] = 1.0f;
    light->Transformation.assign(transformation);
    new orvane::scene::CLightSceneNode(light, mRoot.get());
  }
  orvane::scene::ISceneNode* GetSceneRoot() override { return mRoot.get(); }
  orvane::video::IVideoDriver* GetVideoDriver() override { return nullptr; }
  void CollectCollidingObjects(std::vector<SObject>& out) override { out.push_back({1, mFloor.get()}); }

  // The manager's world over the level, its direction taken.
  void Prepare(comext::CSunOcclusionManager& manager) {
    manager.SetSource(this);
    std::vector<comext::SSunLight> lights;
    manager.CollectSunDirections(mRoot.get(), lights, true);
    aabbox3df box;
    manager.BuildWorld();
    std::vector<SObject> objects;
    CollectCollidingObjects(objects);
    manager.AddLevelObjects(objects, box);
    manager.GetWorld()->updateAabbs();
  }

 private:
  ISceneNodePtr mRoot;
  ISceneNodePtr mFloor;
};

// 64 x 64 x 4 points over the floor.
const aabbox3df kBakeBox(0, 0, 0, 3150, 3150, 150);
constexpr float kBakeH = 50;
constexpr float kBakeV = 50;

void BM_SunOcclusionSimulate(benchmark::State& state) {
  CBakeLevel level;
  comext::CSunOcclusionManager manager;
  level.Prepare(manager);
  comext::CSunOcclusionVolume* volume = manager.CreateVolume(0, kBakeBox, kBakeH, kBakeV);
  // Each run prints its progress lines, as the editor's rebuild does.
  for (auto _ : state) benchmark::DoNotOptimize(volume->Simulate(manager));
  state.SetItemsProcessed(state.iterations() * int64_t(volume->GetSampleCount()));
  manager.DestroyWorld();
}
BENCHMARK(BM_SunOcclusionSimulate)->Unit(benchmark::kMillisecond);

void BM_BareRayTestLoop(benchmark::State& state) {
  CBakeLevel level;
  comext::CSunOcclusionManager manager;
  level.Prepare(manager);
  comext::CSunOcclusionVolume grid(0, kBakeBox, kBakeH, kBakeV, 1);
  std::vector<btVector3> points;
  for (int z = 0; z < grid.GetCount(2); ++z)
    for (int y = 0; y < grid.GetCount(1); ++y)
      for (int x = 0; x < grid.GetCount(0); ++x) {
        const vector3df p = grid.SamplePosition(x, y, z);
        points.emplace_back(p.X, p.Y, p.Z);
      }
  const vector3df d = manager.GetDirection(0);
  const btVector3 far(d.X * 500000.0f, d.Y * 500000.0f, d.Z * 500000.0f);
  std::vector<float> values(points.size());
  btDiscreteDynamicsWorld* world = manager.GetWorld();
  for (auto _ : state) {
    for (size_t i = 0; i < points.size(); ++i) {
      btCollisionWorld::ClosestRayResultCallback callback(points[i] + far, points[i]);
      world->rayTest(points[i] + far, points[i], callback);
      values[i] = callback.hasHit() ? 0.0f : 1.0f;
    }
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
  manager.DestroyWorld();
}
BENCHMARK(BM_BareRayTestLoop)->Unit(benchmark::kMillisecond);

constexpr int kLodVertices = 1000000;

std::vector<vector3df> LodPositions() {
  std::vector<vector3df> positions(kLodVertices);
  for (int i = 0; i < kLodVertices; ++i) positions[i].set(float(i % 1000), float(i / 1000), float(i % 7));
  return positions;
}

// The transformation from the mesh node to the model: a level child moved
// and a mesh node turned and scaled.
void PlaceLodNodes(orvane::scene::ISceneNode& level, orvane::scene::ISceneNode& mesh) {
  level.setPosition(vector3df(10, 20, 30));
  mesh.setRotation(orvane::core::quaternion(0.3f, 0.2f, 0.1f));
  mesh.setScale(vector3df(2, 2, 2));
}

void BM_LodBake1MVertices(benchmark::State& state) {
  const std::vector<vector3df> positions = LodPositions();
  const std::vector<vector3df> normals(kLodVertices, vector3df(0, 0, 1));
  for (auto _ : state) {
    state.PauseTiming();
    ISceneNodePtr root(new orvane::scene::CEmptySceneNode());
    ISceneNodePtr model(new orvane::scene::CEmptySceneNode(-1, root.get()));
    model->setName("objlod_rock");
    ISceneNodePtr level(new orvane::scene::CEmptySceneNode(-1, model.get()));
    level->setName("lod_00");
    ISceneNodePtr mesh = ext_test::MakeMeshNode(
        ext_test::MakeMesh(ext_test::MakeMeshBuffer(positions, {0, 1, 2}, normals)), "rock", level.get());
    PlaceLodNodes(*level, *mesh);
    state.ResumeTiming();
    comext::BuildLODMeshSceneNode({model}, orvane::scene::CRangeLodSelector::TYPE, {}, {}, "lod_", 2);
    state.PauseTiming();
    root.reset();
    model.reset();
    level.reset();
    mesh.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLodVertices);
}
BENCHMARK(BM_LodBake1MVertices)->Unit(benchmark::kMillisecond);

void BM_PlainTransformLoop1MVertices(benchmark::State& state) {
  const std::vector<vector3df> positions = LodPositions();
  const std::vector<vector3df> normals(kLodVertices, vector3df(0, 0, 1));
  ISceneNodePtr level(new orvane::scene::CEmptySceneNode());
  ISceneNodePtr mesh(new orvane::scene::CEmptySceneNode(-1, level.get()));
  PlaceLodNodes(*level, *mesh);
  const orvane::core::matrix4 transform = level->getRelativeTransformation() * mesh->getRelativeTransformation();
  orvane::core::matrix4 inverse;
  transform.getInverse(inverse);
  const orvane::core::matrix4 normalMatrix = inverse.getTransposed();
  for (auto _ : state) {
    // Interleaved as the mesh holds them: a copy, transformed in place.
    std::vector<float> data(size_t(kLodVertices) * 6);
    for (int i = 0; i < kLodVertices; ++i) {
      vector3df p = positions[i];
      vector3df n = normals[i];
      transform.transformVect(p);
      normalMatrix.rotateVect(n);
      float* out = data.data() + size_t(i) * 6;
      out[0] = p.X, out[1] = p.Y, out[2] = p.Z, out[3] = n.X, out[4] = n.Y, out[5] = n.Z;
    }
    benchmark::DoNotOptimize(data.data());
  }
  state.SetItemsProcessed(state.iterations() * kLodVertices);
}
BENCHMARK(BM_PlainTransformLoop1MVertices)->Unit(benchmark::kMillisecond);

}  // namespace
