// The point tree and the global-illumination baker's lighting, each beside
// the work it stands for:
// - building a tree of 100,000 points against std::sort of the same ids by
//   x, by y and by z (aim: at most 3);
// - 8-nearest queries against a brute-force scan of the 100,000 points (aim:
//   the tree at least 100 times faster, ratio at most 0.01);
// - getLighting of 10,000 boxes against the tree queries alone (aim: at
//   most 2).
#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "buildPaths.h"
#include "builtinProgramSupport.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/core/CPointTree.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CGIBaker.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "sideBySide.h"
#include "support/giDataWriter.h"
#include "typedNullDriver.h"

namespace {

using namespace orvane;
using core::SIdentifiedPoint;
using core::vector3df;

constexpr u32 kPoints = 100000;

// Ids run from 1 to count, so a table indexed by id needs count + 1 entries. The fixed seed gives
// the same points on every run, and the braces make the three coordinates be drawn in the order x,
// y, z.
std::vector<SIdentifiedPoint> randomPoints(u32 count, u32 seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<f32> coordinate(-500.f, 500.f);
  std::vector<SIdentifiedPoint> points(count);
  for (u32 i = 0; i < count; ++i) points[i] = {i + 1, coordinate(random), coordinate(random), coordinate(random)};
  return points;
}

void BM_PointTreeBuildBesideThreeSorts(benchmark::State& state) {
  const std::vector<SIdentifiedPoint> points = randomPoints(kPoints, 1);
  core::CPointTree tree;
  // Indexed by point id, which starts at 1; entry 0 is not used.
  std::vector<vector3df> positions(kPoints + 1);
  for (const SIdentifiedPoint& p : points) positions[p.Id] = vector3df(p.X, p.Y, p.Z);
  std::vector<u32> ids[3];
  orvane::bench::sideBySide(
      state, "build", [&] { tree.build(points.data(), kPoints); }, "threeSorts",
      [&] {
        for (u32 axis = 0; axis < 3; ++axis) {
          ids[axis].resize(kPoints);
          // The ids are put back in ascending order before each sort. Otherwise every call after
          // the first would sort data already in order and make the three sorts look cheaper than
          // they are.
          for (u32 i = 0; i < kPoints; ++i) ids[axis][i] = i + 1;
          std::sort(ids[axis].begin(), ids[axis].end(), [&](u32 a, u32 b) {
            // The comparator looks the coordinate up through the id, so the sort moves only 4-byte
            // ids and leaves the positions in place.
            const f32 x = axis == 0 ? positions[a].X : axis == 1 ? positions[a].Y : positions[a].Z;
            const f32 y = axis == 0 ? positions[b].X : axis == 1 ? positions[b].Y : positions[b].Z;
            return x < y;
          });
        }
        benchmark::DoNotOptimize(ids[2].data());
      });
}
// Only the aggregates over the three repetitions are printed, each repetition being five
// iterations.
BENCHMARK(BM_PointTreeBuildBesideThreeSorts)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_PointTreeNearestEightBesideBruteForce(benchmark::State& state) {
  const std::vector<SIdentifiedPoint> points = randomPoints(kPoints, 2);
  core::CPointTree tree;
  tree.build(points.data(), kPoints);
  // A different seed from the points' keeps the queries from being the tree's own points, which
  // would each find themselves at distance zero.
  const std::vector<SIdentifiedPoint> queries = randomPoints(100, 3);
  u32 found[8];
  std::vector<f32> distances(kPoints);
  orvane::bench::sideBySide(
      state, "tree",
      [&] {
        // The last argument is close to the largest float, so it puts no practical limit on the
        // search: even the squared distance across the whole cube is only about 3,000,000.
        for (const SIdentifiedPoint& q : queries)
          benchmark::DoNotOptimize(tree.findNearest(found, 8, vector3df(q.X, q.Y, q.Z), 3.4e38f));
      },
      "bruteForce",
      [&] {
        for (const SIdentifiedPoint& q : queries) {
          const vector3df at(q.X, q.Y, q.Z);
          // All distances are computed anew for each query, because nth_element below leaves the
          // array reordered. Squared distances rank the points just as true ones do and save the
          // square root.
          for (u32 i = 0; i < kPoints; ++i)
            distances[i] = vector3df(points[i].X, points[i].Y, points[i].Z).getDistanceFromSQ(at);
          // Puts the eighth smallest distance at index 7 with none larger before it, so the eight
          // nearest are separated without a full sort. This side yields distances only, not the
          // ids.
          std::nth_element(distances.begin(), distances.begin() + 7, distances.end());
          benchmark::DoNotOptimize(distances[7]);
        }
      });
}
BENCHMARK(BM_PointTreeNearestEightBesideBruteForce)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// A baker over 10,000 probes on a 100 x 100 grid, set up on a null driver of
// the OpenGL family with this build's effects.
struct SBakerWorld {
  SBakerWorld() : files(new collada::CResFileManager(new io::CTbxFileSystem())), driver(new video::test::CTypedNullDriver(32)) {
    video::test::addFallbackShader(driver.get());
    video::test::registerBuiltinPrograms(driver.get());
    video::test::registerGIBlendProgram(driver.get());
    for (const char* name : {"LightmapGITex", "LightmapHotSpotColorTex", "LightSwitchColors"})
      driver->getGlobalMaterialParameterManager()->addParameter(name, video::ESPT_TEXTURE, video::ESPVT_SAMPLER_2D, 1);
    driver->getGlobalMaterialParameterManager()->addParameter("NormalizationCubeTex", video::ESPT_TEXTURE,
                                                              video::ESPVT_SAMPLER_CUBE, 1);
    std::vector<scene::SGIProbe> probes;
    // x runs fastest, so probe z * 100 + x lies at (4x, 0, 4z): index 205 is x = 5, z = 2, at (20,
    // 0, 8). The grid spans 0 to 396 both ways, the range the benchmark draws its boxes from.
    for (u32 z = 0; z < 100; ++z)
      for (u32 x = 0; x < 100; ++x) probes.push_back({{f32(x) * 4, 0, f32(z) * 4}, {0, 1, 0}, 0.5f});
    test::CGIChunkWriter db(sizeof(scene::SGIDatabaseHeader));
    // A database of nothing but its header. It has to be set up before data.read below, which is
    // given its address.
    databaseBytes = db.finish(scene::SGIDatabaseHeader{});
    database = scene::CGIDatabase(scene::SGIChunkView(databaseBytes.data(), databaseBytes.size()), scene::EDT_DATA);
    test::CGIChunkWriter writer(sizeof(scene::SGILightmapHeader));
    scene::SGILightmapHeader h{};
    // Each put returns the value that the header field keeps, so all of them must come before
    // finish(h) writes the header out.
    h.Probes = writer.put(probes);
    h.ProbeCount = s32(probes.size());
    // Twelve floats for four coefficients, three to each; the last three repeat the first.
    h.Basis = writer.put(std::vector<f32>{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0});
    h.CoefficientCount = 4;
    h.LowResWidth = h.LowResHeight = h.TileSize = 4;
    h.TileFlags = writer.put(std::vector<u8>{1});
    h.TileCount = 1;
    h.TexelEntriesPerTexel = 1;
    // One entry for each texel of the single 4 x 4 tile, hence 16.
    h.TexelEntries = writer.put(std::vector<u16>(16, 0x100));
    lightmapBytes = writer.finish(h);
    data.read(scene::SGIChunkView(lightmapBytes.data(), lightmapBytes.size()), &database);
    baker = new scene::CGIBaker(driver.get(), data, 2, LANTHORN_GI_BAKER_EFFECTS);
    ready = baker->initialize();
    for (u32 buffer = 1; buffer < 3; ++buffer)
      for (u32 i = 0; i < probes.size() * 16; ++i) baker->getProbeLighting(buffer)[i] = u8(i * 7);
    baker->setBlend(0.5f);
  }
  // The asset database opens the effects through it.
  boost::intrusive_ptr<collada::CResFileManager> files;
  boost::intrusive_ptr<video::test::CTypedNullDriver> driver;
  // Declared ahead of database and data, so the bytes their chunk views point into are destroyed
  // after them.
  std::vector<u8> databaseBytes, lightmapBytes;
  scene::CGIDatabase database;
  scene::SGILightmapData data;
  scene::CGIBakerPtr baker;
  // Keeps the result of initialize(), since a constructor returns nothing; the benchmark tests it
  // before measuring.
  bool ready = false;
};

void BM_GILightingBesideTreeQueries(benchmark::State& state) {
  SBakerWorld world;
  if (!world.ready) {
    state.SkipWithError("the baker did not set up");
    return;
  }
  std::mt19937 random(4);
  std::uniform_real_distribution<f32> coordinate(0.f, 396.f);
  std::vector<core::aabbox3df> boxes;
  for (u32 i = 0; i < 10000; ++i) {
    // The centres lie over the probe grid, at heights from 1 up to about 4.96. With half a unit
    // taken off each way, the lowest box still starts 0.5 above the probes' plane.
    const vector3df centre(coordinate(random), 1.f + coordinate(random) / 100.f, coordinate(random));
    boxes.emplace_back(centre - vector3df(0.5f), centre + vector3df(0.5f));
  }
  // The baker's own tree, not a copy built for the test, so both sides search the same probes in
  // the same structure.
  const core::CPointTree& tree = world.baker->getProbeTree();
  vector3df coefficients[4], further[2];
  u32 found[8];
  orvane::bench::sideBySide(
      state, "getLighting",
      [&] {
        for (const core::aabbox3df& box : boxes) world.baker->getLighting(coefficients, further, box);
        benchmark::DoNotOptimize(coefficients[0]);
      },
      "treeQueries",
      [&] {
        for (const core::aabbox3df& box : boxes)
          benchmark::DoNotOptimize(tree.findNearest(found, 8, box.getCenter(), 3.4e38f));
      });
}
BENCHMARK(BM_GILightingBesideTreeQueries)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace
