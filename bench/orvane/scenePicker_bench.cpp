// The picker beside plain loops of the same geometric tests: picking among
// 10,000 boxed nodes against one pass of ray-box tests over the same boxes,
// and an ellipsoid move through 10,000 triangles against one pass of the
// triangle test over them.
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CScenePicker.h"
#include "orvane/scene/ITriangleProvider.h"
#include "sideBySide.h"

namespace {

using orvane::f32;
using orvane::core::aabbox3df;
using orvane::core::line3df;
using orvane::core::triangle3df;
using orvane::core::vector3df;

// Each benchmark builds its geometry untimed, then hands sideBySide two closures over it: one
// calls the scene's picker, the other loops over a plain vector. The closures capture locals by
// reference, so scene, boxes and triangles must live until sideBySide returns.
void BM_PickNodeFromRayBesideBoxTests(benchmark::State& state) {
  orvane::scene::CSceneManagerPtr scene(new orvane::scene::CSceneManager());
  orvane::scene::ISceneNode* root = scene->getRootSceneNode();
  std::vector<aabbox3df> boxes;
  for (int i = 0; i < 10000; ++i) {
    auto* node = new orvane::scene::CEmptySceneNode(0, root);
    node->setBoundingBox(aabbox3df(-1, -1, -1, 1, 1, 1));
    // A grid of 100 by 100 places, 3 apart, at z = 50: node 5050 sits at (150, 150, 50). Boxes are
    // 2 wide, which leaves gaps of 1 between neighbours.
    const vector3df place(static_cast<f32>(i % 100) * 3.0f, static_cast<f32>(i / 100) * 3.0f, 50.0f);
    node->setPosition(place);
    boxes.emplace_back(place - vector3df(1, 1, 1), place + vector3df(1, 1, 1));
  }
  root->refreshAbsoluteTransformation(true, true);
  // Runs through the centre of box 5050 and misses the others, whose nearest sides are at 148 and
  // 152.
  const line3df ray(150, 150, -100, 150, 150, 200);
  orvane::scene::CScenePicker& picker = *scene->getSceneCollisionManager();
  orvane::bench::sideBySide(
      state, "picker", [&] { benchmark::DoNotOptimize(picker.pickNodeFromRay(ray)); }, "plain",
      [&] {
        f32 best = 3.4e38f;
        const aabbox3df* result = nullptr;
        for (const aabbox3df& box : boxes) {
          if (!box.intersectsSegment(ray)) continue;
          vector3df corners[8];
          box.getCorners(corners);
          f32 farthest = 0;
          for (const vector3df& corner : corners) farthest = std::max(farthest, corner.getDistanceFromSQ(ray.start));
          // A box is ranked by its farthest corner from the ray's start, squared: box 5050 gives 1
          // + 1 + 151 * 151 = 22803. The strict comparison keeps the earlier box on a tie, and
          // result stays null if nothing is hit.
          if (best > farthest) {
            best = farthest;
            result = &box;
          }
        }
        benchmark::DoNotOptimize(result);
      });
}
BENCHMARK(BM_PickNodeFromRayBesideBoxTests)->Iterations(50);

void BM_CollideEllipsoidBesideTriangleTests(benchmark::State& state) {
  orvane::scene::CSceneManagerPtr scene(new orvane::scene::CSceneManager());
  std::vector<triangle3df> triangles;
  // A floor of 10,000 triangles under the ellipsoid's path.
  for (int i = 0; i < 10000; ++i) {
    const f32 x = static_cast<f32>(i % 100) * 0.1f - 5.0f;
    const f32 z = static_cast<f32>(i / 100) * 0.1f - 5.0f;
    // One triangle fills half of each 0.1 cell, and this vertex order makes (B - A) x (C - A)
    // point up, towards the ellipsoid.
    triangles.emplace_back(vector3df(x, 0, z), vector3df(x, 0, z + 0.1f), vector3df(x + 0.1f, 0, z));
  }
  orvane::scene::CArrayTriangleProvider provider(triangles);
  orvane::scene::CScenePicker& picker = *scene->getSceneCollisionManager();
  const line3df down(0.05f, 2, 0.05f, 0.05f, -2, 0.05f);
  orvane::bench::sideBySide(
      state, "collide",
      [&] {
        triangle3df hit;
        bool falling = false;
        // With its centre at 1.5 and radii of 1, the ellipsoid starts 0.5 above the floor; the
        // sideways move alone would not touch it, the downward vector of length 1 brings it there.
        benchmark::DoNotOptimize(picker.collideEllipsoid(&provider, vector3df(0, 1.5f, 0), vector3df(1, 1, 1),
                                                         vector3df(0.5f, 0, 0), hit, falling, 0.005f,
                                                         vector3df(0, -1, 0)));
      },
      "plain",
      [&] {
        vector3df point;
        int hits = 0;
        // There is no early exit, so every triangle is tested whatever is hit.
        for (const triangle3df& triangle : triangles) hits += triangle.getIntersectionWithLine(down.start, down.getVector(), point);
        benchmark::DoNotOptimize(hits);
      });
}
BENCHMARK(BM_CollideEllipsoidBesideTriangleTests)->Iterations(50);

}  // namespace
