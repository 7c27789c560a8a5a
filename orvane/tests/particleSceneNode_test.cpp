// The particle scene node over a small test program: the update's step
// limit, fixed-rate emission with its carried remainder, the particle cap,
// completing a partly filled group through a scratch group, killing and
// giving emptied blocks back, the process-wide report of the kill time, the
// quad mesh built at draw time, and what it does with a faulty program or a
// full pool.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "orvane/scene/CParticleSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "particleProgramSupport.h"
#include "primitiveSceneSupport.h"
#include "support/recordingRegisterer.h"
#include "tbx/debugger/profiler.h"

namespace orvane::scene::particle_node_test {
namespace {

using orvane::test::CTestParticleProgram;
constexpr u16 NONE = CFixedBlockPool::NONE;
// Blocks of 240 bytes hold two groups of the test program (112 bytes each)
// behind their 16-byte aligned header: 8 particles.
constexpr u32 kSmallBlock = 240;
// Blocks of 4096 bytes hold 36 groups: 144 particles.
constexpr u32 kLargeBlock = 4096;

class ParticleSceneNodeTest : public ::testing::Test {
 protected:
  ParticleSceneNodeTest()
      : driver(new orvane::test::CPrimitiveRecordingDriver), manager(new CSceneManager(nullptr, driver.get())) {
    driver->SceneManager = manager.get();
    material = orvane::test::makeTestMaterial(driver.get(), "particle node material");
    CParticleSceneNode::setUpdateCounter(0);
  }
  ~ParticleSceneNodeTest() override {
    nodes.clear();
    driver->SceneManager = nullptr;
  }

  CParticleSceneNode& addNode(CTestParticleProgram& program, const CFixedBlockPoolPtr& pool, u32 vertexBytes = 16,
                              u32 indexBytes = 12) {
    CParticleSceneNodePtr node(
        new CParticleSceneNode(&program, pool, orvane::test::makeParticleMesh(*driver, vertexBytes, indexBytes, material)));
    manager->getRootSceneNode()->addChild(node.get());
    nodes.push_back(node);
    return *node;
  }
  // The particle counts of the node's blocks, in list order.
  static std::vector<u32> blockCounts(const CParticleSceneNode& node) {
    std::vector<u32> counts;
    const CFixedBlockPool& pool = *node.getBlockPool();
    for (u16 at = pool.getClass(node.getBlockClass()).head; at != NONE; at = pool.getBlockHeader(at).Next)
      counts.push_back(pool.getBlockHeader(at).Live);
    return counts;
  }
  static CMeshBuffer& meshBuffer(CParticleSceneNode& node) { return *node.getMesh()->getMeshBuffer(0); }

  boost::intrusive_ptr<orvane::test::CPrimitiveRecordingDriver> driver;
  CSceneManagerPtr manager;
  video::CMaterialPtr material;
  std::vector<CParticleSceneNodePtr> nodes;
};

TEST_F(ParticleSceneNodeTest, AStepOfFiveSecondsIsTakenAsTwo) {
  CTestParticleProgram longStep, twoSeconds;
  CFixedBlockPoolPtr pool(new CFixedBlockPool(kLargeBlock, 8));
  CParticleSceneNode& a = addNode(longStep, pool);
  CParticleSceneNode& b = addNode(twoSeconds, pool);
  for (int i = 0; i < 2; ++i) {
    a.onAnimate(5.0f);
    b.onAnimate(2.0f);
  }
  EXPECT_EQ(a.getLiveCount(), 40u);
  EXPECT_EQ(b.getLiveCount(), 40u);
  EXPECT_EQ(a.getEmissionRemainder(), b.getEmissionRemainder());
  // The second update had particles to kill: "update.dt" went to the program.
  EXPECT_EQ(longStep.Dt, 2.0f);
  ASSERT_EQ(longStep.SetCalls.size(), 1u);
  EXPECT_EQ(longStep.SetCalls[0].Id, 0);
  EXPECT_EQ(longStep.SetCalls[0].Type, 49u);
}

TEST_F(ParticleSceneNodeTest, TenParticlesASecondWithTheRemainderCarried) {
  CTestParticleProgram program;
  CParticleSceneNode& node = addNode(program, new CFixedBlockPool(kLargeBlock, 8));
  const u32 expected[] = {0, 1, 1};
  for (u32 live : expected) {
    node.onAnimate(0.05f);
    EXPECT_EQ(node.getLiveCount(), live);
  }
  EXPECT_NEAR(node.getEmissionRemainder(), 0.5f, 1e-5f);
}

TEST_F(ParticleSceneNodeTest, TenThousandLiveParticlesStopTheEmissionUntilSomeDie) {
  CTestParticleProgram program;
  program.Recording = false;
  CFixedBlockPoolPtr pool(new CFixedBlockPool(kLargeBlock, 100));
  CParticleSceneNode& node = addNode(program, pool);
  for (int i = 0; i < 500; ++i) node.onAnimate(2.0f);
  EXPECT_EQ(node.getLiveCount(), 10000u);
  node.onAnimate(2.0f);
  EXPECT_EQ(node.getLiveCount(), 10000u);
  EXPECT_EQ(program.Emitted, 10000u);
  // 10,000 particles in blocks of 144: 69 full blocks and one of 64.
  const std::vector<u32> counts = blockCounts(node);
  ASSERT_EQ(counts.size(), 70u);
  EXPECT_EQ(counts.back(), 64u);
  // The oldest 20 (born in the first update, 1,002 s ago) die: 20 new ones.
  program.Lifetime = 1001.0f;
  node.onAnimate(2.0f);
  EXPECT_EQ(node.getLiveCount(), 10000u);
  EXPECT_EQ(program.Emitted, 10020u);
}

TEST_F(ParticleSceneNodeTest, APartlyFilledGroupIsCompletedThroughAScratchGroup) {
  CTestParticleProgram program;
  CParticleSceneNode& node = addNode(program, new CFixedBlockPool(kSmallBlock, 4));
  node.onAnimate(0.6f);
  ASSERT_EQ(blockCounts(node), (std::vector<u32>{6}));
  EXPECT_EQ(node.getBlockPool()->getBlockHeader(0).Capacity, 2) << "two groups of four";
  program.EmitCounts.clear();
  node.onAnimate(0.3f);
  // Two complete the second group, one goes into a new block.
  EXPECT_EQ(blockCounts(node), (std::vector<u32>{8, 1}));
  EXPECT_EQ(node.getLiveCount(), 9u);
  ASSERT_EQ(program.LaneWrites.size(), 1u);
  EXPECT_EQ(program.LaneWrites[0].DestinationLanes, 0b1100u) << "lanes 2 and 3";
  EXPECT_EQ(program.LaneWrites[0].SourceLanes, 0b0011u) << "lanes 0 and 1";
  EXPECT_EQ(program.EmitCounts, (std::vector<u32>{2, 1})) << "the scratch group, then the new block";
  // Particles 6 and 7 sit in lanes 2 and 3 of the first block's second group.
  const auto* groups = reinterpret_cast<const orvane::test::SParticleGroup*>(node.getBlockPool()->getBlockData(0, node.getBlockClass()));
  EXPECT_EQ(groups[1].X[2], 6.0f);
  EXPECT_EQ(groups[1].X[3], 7.0f);
  const auto* second =
      reinterpret_cast<const orvane::test::SParticleGroup*>(node.getBlockPool()->getBlockData(1, node.getBlockClass()));
  EXPECT_EQ(second[0].X[0], 8.0f);
}

TEST_F(ParticleSceneNodeTest, KilledParticlesLeaveTheirBlockAndAnEmptiedBlockGoesBackAtOnce) {
  CTestParticleProgram program;
  CFixedBlockPoolPtr pool(new CFixedBlockPool(kSmallBlock, 4));
  CParticleSceneNode& node = addNode(program, pool);
  node.onAnimate(0.8f);  // 8 particles, block 0 full
  node.onAnimate(0.4f);  // 4 more, in block 1
  ASSERT_EQ(blockCounts(node), (std::vector<u32>{8, 4}));
  // Ages are now 0.4 (block 0) and 0 (block 1); after the next step of 0.4
  // block 0's die and block 1's live on. Block 0 goes back before block 1 is
  // walked: its next was read first.
  program.Lifetime = 0.75f;
  program.KillCounts.clear();
  node.onAnimate(0.4f);
  EXPECT_EQ(program.KillCounts, (std::vector<u32>{8, 4}));
  EXPECT_FALSE(pool->isBlockUsed(0));
  EXPECT_EQ(pool->getClass(node.getBlockClass()).head, 1);
  // 4 new ones fill block 1.
  EXPECT_EQ(blockCounts(node), (std::vector<u32>{8}));
  EXPECT_EQ(node.getLiveCount(), 8u);
  // Half of them (now 0.7 s old) die next, 3 are born: counts in the block
  // and the node fall together.
  program.Lifetime = 0.6f;
  node.onAnimate(0.3f);
  EXPECT_EQ(blockCounts(node), (std::vector<u32>{7}));
  EXPECT_EQ(node.getLiveCount(), 7u);
}

TEST_F(ParticleSceneNodeTest, AProgramWithoutTheStepParameterIsNotGivenIt) {
  CTestParticleProgram program(false);
  CParticleSceneNode& node = addNode(program, new CFixedBlockPool(kSmallBlock, 4));
  for (int i = 0; i < 3; ++i) node.onAnimate(0.5f);
  EXPECT_EQ(node.getLiveCount(), 15u);
  EXPECT_TRUE(program.SetCalls.empty());
}

TEST_F(ParticleSceneNodeTest, TheUpdateCountedFiveThousandthOverAllNodesReportsTheKillTime) {
  CTestParticleProgram withParticles, empty;
  CFixedBlockPoolPtr pool(new CFixedBlockPool(kSmallBlock, 8));
  CParticleSceneNode& busy = addNode(withParticles, pool);
  CParticleSceneNode& idle = addNode(empty, pool);
  busy.onAnimate(0.5f);
  ASSERT_GT(busy.getLiveCount(), 0u);
  const auto reportLines = [](const std::string& out) {
    std::vector<std::string> lines;
    for (size_t at = out.find("Update time:"); at != std::string::npos; at = out.find("Update time:", at + 1))
      lines.push_back(out.substr(at, out.find('\n', at) - at));
    return lines;
  };
  const auto isReport = [](const std::string& line) {
    const std::string digits = line.substr(12);
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
  };

  CParticleSceneNode::setUpdateCounter(4998);
  testing::internal::CaptureStdout();
  busy.onAnimate(0.0f);
  std::vector<std::string> lines = reportLines(testing::internal::GetCapturedStdout());
  EXPECT_TRUE(lines.empty()) << "4,999 updates";
  EXPECT_EQ(CParticleSceneNode::getUpdateCounter(), 4999u);
  testing::internal::CaptureStdout();
  busy.onAnimate(0.0f);
  lines = reportLines(testing::internal::GetCapturedStdout());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(isReport(lines[0])) << lines[0];
  EXPECT_EQ(CParticleSceneNode::getUpdateCounter(), 0u);

  // The 5,000th update falls on a node without particles: the next one of a
  // node with particles reports.
  CParticleSceneNode::setUpdateCounter(4999);
  testing::internal::CaptureStdout();
  idle.onAnimate(0.0f);
  lines = reportLines(testing::internal::GetCapturedStdout());
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(CParticleSceneNode::getUpdateCounter(), 5000u);
  testing::internal::CaptureStdout();
  busy.onAnimate(0.0f);
  lines = reportLines(testing::internal::GetCapturedStdout());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(isReport(lines[0])) << lines[0];
  EXPECT_EQ(CParticleSceneNode::getUpdateCounter(), 0u);
}

// The labels of the profiler scopes open at each output call.
struct SScopeWatch {
  SScopeWatch() {
    tbx::debugger::Profiler::GetInstance().SetCallbacks(
        [](const tbx::debugger::ProfilerEvent& event, int, void* user) {
          static_cast<SScopeWatch*>(user)->Open.emplace_back(event.label);
        },
        [](int, void* user) { static_cast<SScopeWatch*>(user)->Open.pop_back(); }, this);
  }
  ~SScopeWatch() { tbx::debugger::Profiler::GetInstance().SetCallbacks(nullptr, nullptr, nullptr); }
  std::vector<std::string> Open;
  std::vector<std::vector<std::string>> AtOutput;
};

TEST_F(ParticleSceneNodeTest, DrawingBuildsFourVerticesAndSixIndicesAParticle) {
  CTestParticleProgram program;
  CFixedBlockPoolPtr pool(new CFixedBlockPool(kSmallBlock, 16));
  CParticleSceneNode& node = addNode(program, pool);
  for (int i = 0; i < 10; ++i) node.onAnimate(1.0f);
  ASSERT_EQ(node.getLiveCount(), 100u);
  ASSERT_EQ(blockCounts(node).size(), 13u) << "12 blocks of 8 and one of 4";

  const video::IBufferPtr vertices = meshBuffer(node).getVertexStreams()->getStream(0).Buffer;
  const video::IBufferPtr indices = meshBuffer(node).getPrimitiveStream().getIndexBuffer();
  ASSERT_FALSE(vertices->isBound());
  tbx::debugger::ProfilerCategory& category = tbx::debugger::DefaultCategory();
  const bool wasEnabled = category.IsEnabled();
  category.SetEnabled(true);
  SScopeWatch watch;
  program.OnOutput = [&] { watch.AtOutput.push_back(watch.Open); };
  node.render(renderArgumentToContext(1));
  category.SetEnabled(wasEnabled);

  // 100 x 4 x 16 bytes needed, grown to 1.5 times that and bound again.
  EXPECT_EQ(vertices->getSize(), 9600u);
  EXPECT_TRUE(vertices->isBound());
  EXPECT_EQ(indices->getSize(), 1800u);
  EXPECT_TRUE(indices->isBound());
  EXPECT_EQ(node.getIndexedCount(), 100u);
  {
    const auto* index = static_cast<const u16*>(indices->map(video::EBA_READ, 0, 1200));
    ASSERT_NE(index, nullptr);
    for (u32 k = 0; k < 100; ++k) {
      const u16 expected[] = {u16(4 * k), u16(4 * k + 1), u16(4 * k + 2), u16(4 * k + 2), u16(4 * k + 3), u16(4 * k)};
      for (u32 j = 0; j < 6; ++j) ASSERT_EQ(index[6 * k + j], expected[j]) << "particle " << k << " index " << j;
    }
    indices->unmap();
  }
  // Block by block at the running offset, each inside "Output vertex".
  ASSERT_EQ(program.Outputs.size(), 13u);
  for (u32 b = 0; b < 13; ++b) {
    EXPECT_EQ(program.Outputs[b].ByteOffset, b * 8 * 4 * 16) << "block " << b;
    EXPECT_EQ(program.Outputs[b].Count, b < 12 ? 8u : 4u) << "block " << b;
    EXPECT_EQ(watch.AtOutput[b], (std::vector<std::string>{"Output vertex"})) << "block " << b;
  }
  CMeshBuffer& buffer = meshBuffer(node);
  EXPECT_EQ(buffer.getPrimitiveStream().getIndexCount(), 600u);
  EXPECT_EQ(buffer.getVertexCount(), 400u);
  // Particle 57's square: its position is (57, 0, 0), half size 0.5.
  {
    const auto* vertex = static_cast<const orvane::test::SParticleVertex*>(vertices->map(video::EBA_READ, 0, 6400));
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex[4 * 57].X, 56.5f);
    EXPECT_EQ(vertex[4 * 57 + 2].X, 57.5f);
    EXPECT_EQ(vertex[4 * 57 + 2].Y, 0.5f);
    vertices->unmap();
  }
  // The plain mesh node registered buffer 0 as render data 1 in pass 3 and
  // drew it.
  const std::vector<CRecordingRegisterer::SEntry> registered = recordRegistrations(*manager, node);
  EXPECT_EQ(registered, (std::vector<CRecordingRegisterer::SEntry>{{material.get(), 1, 3}}));
  ASSERT_EQ(driver->PrimitiveDraws.size(), 1u);
  EXPECT_EQ(driver->PrimitiveDraws[0].Primitives.getIndexCount(), 600u);
  EXPECT_EQ(driver->PrimitiveDraws[0].Material, material);
}

TEST_F(ParticleSceneNodeTest, IndicesAreWrittenOnlyForANewHighestCount) {
  CTestParticleProgram program;
  CFixedBlockPoolPtr pool(new CFixedBlockPool(kSmallBlock, 16));
  CParticleSceneNode& node = addNode(program, pool, 16, 4000);
  for (int i = 0; i < 5; ++i) node.onAnimate(1.0f);
  node.render(renderArgumentToContext(1));
  ASSERT_EQ(node.getIndexedCount(), 50u);
  const video::IBufferPtr indices = meshBuffer(node).getPrimitiveStream().getIndexBuffer();
  EXPECT_EQ(indices->getSize(), 4000u) << "large enough: not reallocated";
  const auto mark = [&](u16 value) {
    auto* index = static_cast<u16*>(indices->map(video::EBA_WRITE, 0, 2));
    index[0] = value;
    indices->unmap();
  };
  const auto first = [&] {
    const u16 value = *static_cast<const u16*>(indices->map(video::EBA_READ, 0, 2));
    indices->unmap();
    return value;
  };
  mark(0xBEEF);
  // The oldest 30 die: 20 left, 10 new.
  program.Lifetime = 2.5f;
  node.onAnimate(1.0f);
  ASSERT_EQ(node.getLiveCount(), 30u);
  node.render(renderArgumentToContext(1));
  EXPECT_EQ(first(), 0xBEEF) << "fewer particles: indices kept";
  EXPECT_EQ(meshBuffer(node).getPrimitiveStream().getIndexCount(), 180u);
  EXPECT_EQ(meshBuffer(node).getVertexCount(), 120u);
  program.Lifetime = 1e9f;
  for (int i = 0; i < 3; ++i) node.onAnimate(1.0f);
  ASSERT_EQ(node.getLiveCount(), 60u);
  node.render(renderArgumentToContext(1));
  EXPECT_EQ(first(), 0u) << "a new highest count: written again";
  EXPECT_EQ(node.getIndexedCount(), 60u);
}

// A program that, once switched, claims more dead particles than a block
// holds.
class COverKillingProgram : public CTestParticleProgram {
 public:
  u32 kill(void* groupData, u32* deadMask, u32 count) override {
    const u32 dead = CTestParticleProgram::kill(groupData, deadMask, count);
    return OverKill ? count + 5 : dead;
  }
  bool OverKill = false;
};

TEST_F(ParticleSceneNodeTest, AProgramKillingMoreThanABlockHoldsIsCaught) {
  COverKillingProgram program;
  CFixedBlockPoolPtr pool(new CFixedBlockPool(kSmallBlock, 4));
  CParticleSceneNode& node = addNode(program, pool);
  node.onAnimate(1.0f);
  node.onAnimate(0.3f);
  ASSERT_EQ(blockCounts(node), (std::vector<u32>{8, 5}));
  program.OverKill = true;
  orvane::test::LogCapture log;
  node.onAnimate(0.0f);
  EXPECT_EQ(log.countContaining("the program killed 13 particles of a block holding 8; 8 are taken", ELL_ERROR), 1);
  EXPECT_EQ(log.countContaining("the program killed 10 particles of a block holding 5; 5 are taken", ELL_ERROR), 1);
  EXPECT_EQ(node.getLiveCount(), 0u);
  EXPECT_FALSE(pool->isBlockUsed(0));
  EXPECT_FALSE(pool->isBlockUsed(1));
}

TEST_F(ParticleSceneNodeTest, AProgramWritingTooFewVerticesIsDrawnOnlyAsFarAsItWrote) {
  CTestParticleProgram program;
  program.VertexLimit = 18;  // 4 whole quads and half a quad of a block of 8
  CFixedBlockPoolPtr pool(new CFixedBlockPool(kSmallBlock, 4));
  CParticleSceneNode& node = addNode(program, pool);
  node.onAnimate(1.2f);
  ASSERT_EQ(node.getLiveCount(), 12u);
  orvane::test::LogCapture log;
  node.render(renderArgumentToContext(1));
  EXPECT_EQ(log.countContaining("the program wrote 18 vertices for 8 particles; 16 vertices are drawn", ELL_ERROR), 1);
  EXPECT_EQ(program.Outputs.size(), 1u) << "nothing after the short block";
  EXPECT_EQ(meshBuffer(node).getVertexCount(), 16u);
  EXPECT_EQ(meshBuffer(node).getPrimitiveStream().getIndexCount(), 24u);
  ASSERT_EQ(driver->PrimitiveDraws.size(), 1u);
  EXPECT_EQ(driver->PrimitiveDraws[0].Primitives.getIndexCount(), 24u);
}

TEST_F(ParticleSceneNodeTest, AFullPoolEndsTheEmissionAndADestroyedNodeGivesItsBlocksBack) {
  CFixedBlockPoolPtr pool(new CFixedBlockPool(kSmallBlock, 2));
  CTestParticleProgram first, second;
  {
    CParticleSceneNode& node = addNode(first, pool);
    node.onAnimate(2.0f);
    // 20 asked for, 16 fit in the two blocks; the rest is not emitted.
    EXPECT_EQ(node.getLiveCount(), 16u);
    EXPECT_EQ(first.Emitted, 16u);
    node.onAnimate(2.0f);
    EXPECT_EQ(node.getLiveCount(), 16u);
    manager->getRootSceneNode()->removeChild(&node);
    nodes.clear();
  }
  EXPECT_FALSE(pool->isBlockUsed(0));
  EXPECT_FALSE(pool->isBlockUsed(1));
  CParticleSceneNode& next = addNode(second, pool);
  next.onAnimate(1.0f);
  EXPECT_EQ(next.getLiveCount(), 10u);
}

TEST_F(ParticleSceneNodeTest, AMeshWithoutABufferIsReportedAndDrawsNothing) {
  CTestParticleProgram program;
  orvane::test::LogCapture log;
  CParticleSceneNodePtr node(new CParticleSceneNode(&program, new CFixedBlockPool(kSmallBlock, 4), new CSimpleMesh));
  EXPECT_EQ(log.countContaining("the mesh has no buffer 0", ELL_ERROR), 1);
  node->onAnimate(1.0f);
  EXPECT_EQ(node->getLiveCount(), 10u);
  node->render(renderArgumentToContext(1));
  EXPECT_TRUE(program.Outputs.empty());
}

}  // namespace
}  // namespace orvane::scene::particle_node_test
