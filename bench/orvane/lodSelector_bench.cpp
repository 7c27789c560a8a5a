// Level choice over 100,000 boxes beside bare loops doing the geometric work
// alone: the range selector beside clamping the viewer into each box and
// taking the distance, the projected-area selector beside transforming all
// 8 corners of each box by the view and the projection. The ratio is the bare
// loop's median over the selector's (above 1: the selector is faster).
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/ILodSelector.h"
#include "sideBySide.h"

namespace {

using orvane::f32;
using orvane::u32;
using orvane::core::aabbox3df;
using orvane::core::vector3df;
using namespace orvane::scene;

// Both comparisons use the same seeded boxes and a camera that stays still, and hand sideBySide a
// bare loop and a call to selectAll. selectAll writes each level over the one it started from, so
// later passes begin with the levels the pass before chose. The bare loops choose no level; they
// add their results into a sum that keeps the work from being optimised away.
constexpr size_t kBoxes = 100000;

std::vector<aabbox3df> boxesAround() {
  std::mt19937 random(81);
  std::uniform_real_distribution<f32> place(-200.0f, 200.0f), size(0.5f, 8.0f);
  std::vector<aabbox3df> boxes;
  for (size_t i = 0; i < kBoxes; ++i) {
    // The shift puts low corners between -500 and -100 on Z, ahead of the camera, which stands at
    // Z = 10 and looks towards -300.
    const vector3df low(place(random), place(random), place(random) - 300.0f);
    // The sizes are positive, so the second corner is above the first on each axis, as the
    // clamping in the bare distance loop needs.
    boxes.emplace_back(low, low + vector3df(size(random), size(random), size(random)));
  }
  return boxes;
}

CCameraSceneNodePtr viewer() {
  CCameraSceneNodePtr camera(new CCameraSceneNode(-1, vector3df(3.0f, 5.0f, 10.0f), vector3df(0.0f, 0.0f, -300.0f)));
  // The view is built from the absolute transformation, so that is refreshed first. The camera
  // belongs to no scene manager here, so both calls are made by hand.
  camera->refreshAbsoluteTransformation();
  camera->updateViewAndFrustum();
  return camera;
}

// Each box's level, from the level it had.
void selectAll(const ILodSelector& selector, const ISceneNodePtr& viewer, const std::vector<aabbox3df>& boxes,
               std::vector<u32>& levels) {
  for (size_t i = 0; i < boxes.size(); ++i) levels[i] = selector.selectLod(viewer, boxes[i], levels[i], -1.0f);
  benchmark::DoNotOptimize(levels.data());
}

void BM_RangeSelectLodBesideBareDistance(benchmark::State& state) {
  const std::vector<aabbox3df> boxes = boxesAround();
  const CCameraSceneNodePtr camera = viewer();
  // selectAll takes an ISceneNodePtr, so the conversion is made here once and not inside the timed
  // call.
  const ISceneNodePtr node = camera;
  const CRangeLodSelector selector(std::vector<f32>{100.0f, 200.0f, 300.0f}, std::vector<f32>{5.0f, 10.0f, 15.0f});
  std::vector<u32> levels(kBoxes, 0);
  orvane::bench::sideBySide(
      state, "bare",
      [&] {
        const vector3df eye = camera->getAbsolutePosition();
        f32 sum = 0.0f;
        for (const aabbox3df& box : boxes) {
          // Clamps the eye into the box and keeps the offset: an eye at 3 and a box from 10 to 14
          // give 10 - 3 = 7. An eye within the box's range gives 0 on that axis.
          const f32 x = std::fmin(std::fmax(eye.X, box.MinCorner.X), box.MaxCorner.X) - eye.X;
          const f32 y = std::fmin(std::fmax(eye.Y, box.MinCorner.Y), box.MaxCorner.Y) - eye.Y;
          const f32 z = std::fmin(std::fmax(eye.Z, box.MinCorner.Z), box.MaxCorner.Z) - eye.Z;
          sum += std::sqrt(x * x + y * y + z * z);
        }
        benchmark::DoNotOptimize(sum);
      },
      "selectLod", [&] { selectAll(selector, node, boxes, levels); });
}
BENCHMARK(BM_RangeSelectLodBesideBareDistance)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_ProjectedAreaSelectLodBesideCornerTransform(benchmark::State& state) {
  const std::vector<aabbox3df> boxes = boxesAround();
  const CCameraSceneNodePtr camera = viewer();
  const ISceneNodePtr node = camera;
  const CProjectedAreaLodSelector selector(std::vector<f32>{0.1f, 0.01f, 0.001f},
                                           std::vector<f32>{0.01f, 0.001f, 0.0001f});
  std::vector<u32> levels(kBoxes, 0);
  orvane::bench::sideBySide(
      state, "bare",
      [&] {
        const f32* v = camera->getViewMatrix().pointer();
        const f32* p = camera->getProjectionMatrix().pointer();
        f32 sum = 0.0f;
        for (const aabbox3df& box : boxes) {
          for (u32 corner = 0; corner < 8; ++corner) {
            // The bits of corner choose minimum or maximum per axis: corner 5, binary 101, takes
            // the maximum X, minimum Y and maximum Z.
            const f32 cx = corner & 1 ? box.MaxCorner.X : box.MinCorner.X;
            const f32 cy = corner & 2 ? box.MaxCorner.Y : box.MinCorner.Y;
            const f32 cz = corner & 4 ? box.MaxCorner.Z : box.MinCorner.Z;
            // The matrix is stored with its translation in elements 12 to 14, and the corner
            // counts as a point with w = 1, so those are added unscaled.
            const f32 vx = v[0] * cx + v[4] * cy + v[8] * cz + v[12];
            const f32 vy = v[1] * cx + v[5] * cy + v[9] * cz + v[13];
            const f32 vz = v[2] * cx + v[6] * cy + v[10] * cz + v[14];
            const f32 vw = v[3] * cx + v[7] * cy + v[11] * cz + v[15];
            // The divisor for the perspective. The boxes lie more than 90 units ahead of the
            // camera, so it does not reach zero. Projected depth is left out, as an area on the
            // screen needs X and Y alone.
            const f32 w = p[3] * vx + p[7] * vy + p[11] * vz + p[15] * vw;
            sum += (p[0] * vx + p[4] * vy + p[8] * vz + p[12] * vw) / w +
                   (p[1] * vx + p[5] * vy + p[9] * vz + p[13] * vw) / w;
          }
        }
        benchmark::DoNotOptimize(sum);
      },
      "selectLod", [&] { selectAll(selector, node, boxes, levels); });
}
BENCHMARK(BM_ProjectedAreaSelectLodBesideCornerTransform)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
