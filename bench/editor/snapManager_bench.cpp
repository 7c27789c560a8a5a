// A snap update over a level of 500 models of 400 triangles each (200,000
// triangles, 115,500 vertices), all in view from above, after the first
// update has cached the edges: the snap manager's Update with vertices,
// edges and faces against a plain loop that projects the same vertices
// through the same view-projection matrix to pixels. Aim: at most three
// times the plain loop, and under 16 ms.
#include <vector>

#include <benchmark/benchmark.h>

#include "LevelWindow/SnapManager.h"
#include "levelViewBench.h"
#include "orvane/core/vector4d.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "videoDriverTestSupport.h"

namespace {

using orvane::core::vector3df;

constexpr int kColumns = 25;
constexpr int kRows = 20;
constexpr float kSnapSpacing = 40.0f;
// Each model is a grid of 10 x 20 cells of 1.5 units, two triangles a cell.
constexpr int kCellsX = 10;
constexpr int kCellsY = 20;
constexpr float kCell = 1.5f;

// The root node of a loaded model.
class CModelRoot : public orvane::scene::CEmptySceneNode {
 public:
  explicit CModelRoot(orvane::scene::ISceneNode* parent) : CEmptySceneNode(-1, parent) {}
  orvane::u32 getType() const override { return orvane::scene::ESNT_COLLADA_ROOT; }
};

struct SSnapLevel : SLevelViewBench {
  SSnapLevel() : SLevelViewBench("lanthorn-snap-bench", kColumns * kRows) {
    auto* tmpl = new CGameObjectTemplate("Rock", "");
    objects.AddTemplate(tmpl);
    const vector3df middle(kColumns * kSnapSpacing / 2, kRows * kSnapSpacing / 2, 0.0f);
    Look(middle + vector3df(0.0f, 0.0f, 700.0f), middle, 5000.0f);

    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        std::vector<vector3df> local;
        for (int y = 0; y <= kCellsY; ++y)
          for (int x = 0; x <= kCellsX; ++x)
            // A gentle swell so the triangles are not all in one plane.
            local.emplace_back(x * kCell, y * kCell, static_cast<float>((x * 7 + y * 3) % 5) * 0.1f);
        std::vector<orvane::u16> indices;
        const auto at = [](int x, int y) { return static_cast<orvane::u16>(y * (kCellsX + 1) + x); };
        for (int y = 0; y < kCellsY; ++y) {
          for (int x = 0; x < kCellsX; ++x) {
            // Counter-clockwise seen from above: the faces look up at the camera.
            indices.insert(indices.end(), {at(x, y), at(x + 1, y), at(x + 1, y + 1)});
            indices.insert(indices.end(), {at(x, y), at(x + 1, y + 1), at(x, y + 1)});
          }
        }
        boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh(0));
        mesh->addMeshBuffer(orvane::video::test::makeTriangleListBuffer(driver.get(), local, indices));
        orvane::core::aabbox3df box(local.front());
        for (const vector3df& p : local) box.addInternalPoint(p);
        mesh->setBoundingBox(box);
        auto* modelRoot = new CModelRoot(scene->getRootSceneNode());
        new orvane::scene::CMeshSceneNode(mesh, modelRoot, -1, orvane::scene::ESNT_COLLADA_MESH);
        CLevelObject* object = level.CreateObject(root, tmpl);
        object->SetSceneNode(modelRoot);
        const vector3df position(column * kSnapSpacing, row * kSnapSpacing, 0.0f);
        object->SetPosition(position, true, false);
        modelRoot->refreshAbsoluteTransformation(true);
        for (const vector3df& p : local) worldVertices.push_back(p + position);
        triangles += indices.size() / 3;
      }
    }
    snap.SetEnabledKinds(ESK_VERTEX | ESK_EDGE | ESK_EDGE_ENDPOINT | ESK_FACE);
    // The first update gathers the edges.
    snap.Update(400, 300, true);
  }

  CSnapManager snap;
  std::vector<vector3df> worldVertices;
  size_t triangles = 0;
};

void BM_SnapUpdate(benchmark::State& state) {
  SSnapLevel level;
  for (auto _ : state) {
    level.snap.Update(400, 300, true);
    benchmark::DoNotOptimize(level.snap.GetSnapPoint());
  }
  state.counters["kind"] = level.snap.GetKind();
  state.counters["triangles"] = static_cast<double>(level.triangles);
}
BENCHMARK(BM_SnapUpdate)->Unit(benchmark::kMicrosecond);

void BM_PlainProjectionLoop(benchmark::State& state) {
  SSnapLevel level;
  const orvane::core::matrix4 viewProjection =
      level.camera->getProjectionMatrix() * level.camera->getViewMatrix();
  std::vector<vector3df> screen(level.worldVertices.size());
  for (auto _ : state) {
    for (size_t i = 0; i < level.worldVertices.size(); ++i) {
      float clip[4];
      viewProjection.transformVect(clip, level.worldVertices[i]);
      const float k = 1.0f / clip[3];
      screen[i].set(400.0f * clip[0] * k + 400.0f, 300.0f - 300.0f * clip[1] * k, 0.0f);
    }
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  state.counters["vertices"] = static_cast<double>(level.worldVertices.size());
}
BENCHMARK(BM_PlainProjectionLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
