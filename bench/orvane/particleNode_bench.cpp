// The particle scene node over the tests' particle program, each beside a
// plain loop doing the program's work on the same records in one array:
// - one update of 10,000 particles in 2,500 groups (kill pass over all, one
//   death and one birth a step) against the program's kill over the same
//   groups, chunked as the node's blocks are, and one emit (aim: at most 1.5);
// - the quad mesh of 10,000 particles against the program writing the same
//   vertices from one array of groups into one buffer (aim: at most 1.3);
// - 1,000,000 block allocate/release pairs of the pool against malloc/free of
//   the block size (aim: the pool at least 2 times faster, ratio at most 0.5).
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/scene/CParticleSceneNode.h"
#include "orvane/scene/INodeRegisterer.h"
#include "orvane/video/CNullDriver.h"
#include "particleProgramSupport.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using orvane::test::CTestParticleProgram;
using orvane::test::SParticleGroup;

constexpr u32 kParticles = 10000;
// 4,096-byte blocks hold 36 groups (144 particles) behind their header.
constexpr u32 kBlockSize = 4096;
constexpr u32 kGroupsPerBlock = 36;
constexpr f32 kStep = 0.1f;

// A node holding 10,000 particles, born 10 a second over 1,000 seconds, that
// live 1,000 seconds: each step of 0.1 s one dies and one is born.
struct SFullNode {
  SFullNode() : driver(new video::CNullDriver(nullptr)) {
    program.Recording = false;
    program.Lifetime = 1000.05f;
    node = new scene::CParticleSceneNode(&program, new scene::CFixedBlockPool(kBlockSize, 100),
                                         orvane::test::makeParticleMesh(*driver, 16, 12));
    for (int i = 0; i < 500; ++i) node->onAnimate(2.0f);
  }
  boost::intrusive_ptr<video::CNullDriver> driver;
  CTestParticleProgram program;
  scene::CParticleSceneNodePtr node;
};

// The same 10,000 particles in one array of 2,500 groups.
std::vector<SParticleGroup> plainGroups(CTestParticleProgram& program) {
  std::vector<SParticleGroup> groups(kParticles / 4);
  program.emit(groups.data(), kParticles);
  return groups;
}

void BM_ParticleNodeUpdateBesidePlainLoop(benchmark::State& state) {
  SFullNode full;
  CTestParticleProgram plainProgram;
  plainProgram.Recording = false;
  plainProgram.Lifetime = full.program.Lifetime;
  plainProgram.Dt = kStep;
  std::vector<SParticleGroup> groups = plainGroups(plainProgram);
  u32 counts[kParticles / (kGroupsPerBlock * 4) + 1];
  u32 live = 0;
  for (u32& count : counts) {
    count = std::min(kGroupsPerBlock * 4, kParticles - live);
    live += count;
  }
  u32 mask[(kGroupsPerBlock * 4 + 31) / 32];
  orvane::bench::sideBySide(
      state, "node", [&] { full.node->onAnimate(kStep); }, "plainLoop",
      [&] {
        // The kill pass chunk by chunk, then one particle into the first
        // chunk with room.
        u32 dead = 0;
        for (u32 c = 0; c < std::size(counts); ++c) {
          std::memset(mask, 0, sizeof mask);
          const u32 died = plainProgram.kill(groups.data() + c * kGroupsPerBlock, mask, counts[c]);
          counts[c] -= died;
          dead += died;
        }
        for (u32 c = 0; c < std::size(counts) && dead > 0; ++c) {
          if (counts[c] == kGroupsPerBlock * 4) continue;
          plainProgram.emit(groups.data() + c * kGroupsPerBlock + counts[c] / 4, 1);
          ++counts[c];
          --dead;
        }
        benchmark::DoNotOptimize(groups.data());
      });
  state.counters["live"] = full.node->getLiveCount();
}
BENCHMARK(BM_ParticleNodeUpdateBesidePlainLoop)->Iterations(400)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ParticleNodeGeometryBesidePlainLoop(benchmark::State& state) {
  SFullNode full;
  CTestParticleProgram plainProgram;
  plainProgram.Recording = false;
  const std::vector<SParticleGroup> groups = plainGroups(plainProgram);
  const scene::IMeshPtr plainMesh = orvane::test::makeParticleMesh(*full.driver, kParticles * 4 * 16, 12);
  video::CVertexStreams& plainStreams = *plainMesh->getMeshBuffer(0)->getVertexStreams();
  // The first build grows the buffers and writes the indices; steady state
  // writes the vertices only.
  full.node->render(scene::renderArgumentToContext(1));
  orvane::bench::sideBySide(
      state, "node", [&] { full.node->render(scene::renderArgumentToContext(1)); }, "plainLoop",
      [&] { benchmark::DoNotOptimize(plainProgram.outputVertices(plainStreams, 0, groups.data(), kParticles)); });
  state.counters["vertices"] = full.node->getMesh()->getMeshBuffer(0)->getVertexCount();
}
BENCHMARK(BM_ParticleNodeGeometryBesidePlainLoop)->Iterations(400)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BlockPoolPairsBesideMalloc(benchmark::State& state) {
  constexpr int kPairs = 1000000;
  const scene::CFixedBlockPoolPtr pool(new scene::CFixedBlockPool(kBlockSize, 100));
  const u32 blockClass = pool->addClass(sizeof(SParticleGroup), 16);
  // A few blocks taken for good, as a node's are: the search starts past them.
  for (int i = 0; i < 40; ++i) pool->allocate(blockClass);
  orvane::bench::sideBySide(
      state, "pool",
      [&] {
        for (int i = 0; i < kPairs; ++i) {
          void* block = pool->allocate(blockClass);
          benchmark::DoNotOptimize(block);
          pool->release(block, blockClass);
        }
      },
      "malloc",
      [&] {
        for (int i = 0; i < kPairs; ++i) {
          void* block = std::malloc(kBlockSize);
          benchmark::DoNotOptimize(block);
          std::free(block);
        }
      });
}
BENCHMARK(BM_BlockPoolPairsBesideMalloc)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
