// Particle systems batched by the dynamic buffer pool on the OpenGL driver
// (Mesa's software renderer): 200 systems of one vertex format in two
// materials, drawn by the scene manager, take one draw per run of equal
// materials in the order the scene manager renders them, and show the same
// pixels as each system drawn with a draw of its own.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bdaeWriter.h"
#include "buildPaths.h"
#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/particlesystem/CParticleSystemManager.h"
#include "orvane/collada/particlesystem/CParticleSystemSceneNode.h"
#include "orvane/collada/particlesystem/SParticle.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"
#include "platform/gl.h"

namespace orvane::video::test {
namespace {

using collada::ps::CParticleSystemSceneNode;
using orvane::test::LogCapture;
namespace bdae = lanthorn::test::bdae;
namespace format = bdae::format;

constexpr s32 kBatchingWidth = 320, kBatchingHeight = 240;
constexpr u32 kBatchingSystems = 200, kBatchingEach = 3;

// A node that notes when the scene manager renders it.
class CNotedParticleNode : public CParticleSystemSceneNode {
 public:
  CNotedParticleNode(const res::view& view, const u8* description, std::vector<CNotedParticleNode*>& order)
      : CParticleSystemSceneNode(view, description), mOrder(order) {}
  void render(void* argument) override {
    mOrder.push_back(this);
    CParticleSystemSceneNode::render(argument);
  }

 private:
  std::vector<CNotedParticleNode*>& mOrder;
};

// A batched emitter description "spark" of up to 16 particles.
std::vector<u8> batchedSparkDescription() {
  bdae::DocumentWriter doc;
  const bdae::Place entry = doc.library(format::kRootParticleSystems, 1, format::kParticleSystemSize);
  doc.idEntry(entry, "spark");
  doc.image().text(entry.at(8), "SparkNode");
  doc.image().put32(entry.at(56), 16);
  doc.image().put8(entry.at(376), 1);
  EXPECT_TRUE(bdae::WriteFile("spark.bdae", doc.finish()));
  collada::CColladaDatabase database("spark.bdae");
  const u8* description = database.findParticleSystem("spark");
  EXPECT_NE(description, nullptr);
  if (!description) return {};
  return std::vector<u8>(description, description + format::kParticleSystemSize);
}

// System `s`'s particles: a small triangle of squares in cell (s % 20,
// s / 20) of a grid five units ahead of the camera, red in the first
// material's systems and green in the second's.
void placeBatchingParticles(collada::ps::CColladaParticleSystem& system, u32 s, bool second) {
  static const f32 identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  system.setCameraView(identity);
  system.reset();
  collada::ps::CParticleSystemManager::getInstance().reserveCapacity(&system, kBatchingEach);
  system.setParticleCount(kBatchingEach);
  const f32 x = -4.5f + 0.45f * static_cast<f32>(s % 20), y = -3.0f + 0.6f * static_cast<f32>(s / 20);
  for (u32 i = 0; i < kBatchingEach; ++i) {
    collada::ps::SParticle& p = *system.particles[i];
    p = collada::ps::SParticle();
    p.position.set(x + 0.15f * static_cast<f32>(i), y + (i == 1 ? 0.2f : 0.0f), -5.0f);
    p.size.set(0.1f, 0.1f, 1);
    const u8 colour[4] = {second ? u8(0) : u8(255), second ? u8(255) : u8(0), 0, 255};
    std::copy(colour, colour + 4, p.color);
  }
  // As an update that leaves particles alive does.
  collada::ps::CParticleSystemManager::getInstance().activate(&system);
}

std::vector<u8> readBatchingWindow() {
  std::vector<u8> pixels(static_cast<size_t>(kBatchingWidth) * kBatchingHeight * 4);
  glReadPixels(0, 0, kBatchingWidth, kBatchingHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

TEST(ParticleBatchingGui, TwoHundredSystemsDrawOncePerRunOfOneMaterialWithTheSamePixelsAsAlone) {
  runOnGLWindow([](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld&) {
    const IShaderPtr program = vertexColorProgram(driver);
    const CMaterialPtr first = makeProgramMaterial(driver, program);
    const CMaterialPtr second = makeProgramMaterial(driver, program);
    ASSERT_TRUE(first && second);
    // Two renderers: materials that never batch together.
    ASSERT_NE(first->getMaterialRenderer(), second->getMaterialRenderer());
    std::vector<u8> description = batchedSparkDescription();
    ASSERT_FALSE(description.empty());
    const std::vector<res::span> spans = {{description.data(), description.data() + description.size()}};
    const res::view view(spans.data(), spans.size());

    const scene::CSceneManagerPtr manager(new scene::CSceneManager(
        new scene::CSceneGraphTraversalBasedCuller<scene::SSceneGraphCullingTraversalTraits>(), &driver));
    const scene::CCameraSceneNodePtr camera(
        new scene::CCameraSceneNode(-1, core::vector3df(0, 0, 0), core::vector3df(0, 0, -1)));
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera);
    std::vector<CNotedParticleNode*> order;
    std::vector<boost::intrusive_ptr<CNotedParticleNode>> nodes;
    std::vector<bool> inSecond;
    for (u32 s = 0; s < kBatchingSystems; ++s) {
      const boost::intrusive_ptr<CNotedParticleNode> node(new CNotedParticleNode(view, description.data(), order));
      ASSERT_TRUE(node->setup(view, description.data(), s, CParticleSystemSceneNode::kDefaultFlags));
      // Runs of one to six systems of a material in the scene's list.
      inSecond.push_back((s * s / 7 + s / 5) % 2 == 1);
      node->setMaterial(0, inSecond.back() ? second : first);
      // The program reads no texture coordinates; the billboards bake them
      // all the same, as a textured material's would.
      node->getParticleSystem()->vertexAttributeMask = CParticleSystemSceneNode::kDefaultFlags;
      manager->getRootSceneNode()->addChild(node.get());
      nodes.push_back(node);
    }
    // A system set up before its material is bound says it has none.
    const size_t setUpLines = log.lines().size();
    const auto placeAll = [&] {
      for (u32 s = 0; s < kBatchingSystems; ++s) placeBatchingParticles(*nodes[s]->getParticleSystem(), s, inSecond[s]);
    };
    // One frame: answers the draws the driver counted and the pixels.
    const auto drawFrame = [&](const char* screenshot, u32& draws) {
      order.clear();
      placeAll();
      manager->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
      EXPECT_TRUE(drawClearedFrame(driver, [&] { manager->drawAll(); }, screenshot, kBatchingWidth, kBatchingHeight));
      std::vector<u8> pixels = readBatchingWindow();
      driver.endScene();
      draws = driver.getDrawCallCount(0xF);
      return pixels;
    };

    u32 batchedDraws = 0, aloneDraws = 0;
    collada::ps::CParticleSystemManager::getInstance().setSystemsFlag(true);
    const std::vector<u8> batched = drawFrame("ParticleBatchingGui.Batched.ppm", batchedDraws);
    ASSERT_EQ(order.size(), kBatchingSystems);
    const auto secondOf = [&](const CNotedParticleNode* node) {
      return inSecond[std::find_if(nodes.begin(), nodes.end(), [&](const auto& n) { return n.get() == node; }) -
                      nodes.begin()];
    };
    u32 runs = 1;
    for (size_t i = 1; i < order.size(); ++i) runs += secondOf(order[i]) != secondOf(order[i - 1]) ? 1 : 0;
    EXPECT_GT(runs, 2u);
    EXPECT_EQ(batchedDraws, runs);

    collada::ps::CParticleSystemManager::getInstance().setSystemsFlag(false);
    const std::vector<u8> alone = drawFrame("ParticleBatchingGui.Alone.ppm", aloneDraws);
    EXPECT_EQ(aloneDraws, kBatchingSystems);
    EXPECT_LT(batchedDraws, aloneDraws);

    // Something of both materials shows, and every pixel is the same.
    size_t red = 0, green = 0, differing = 0;
    for (size_t i = 0; i < batched.size(); i += 4) {
      red += batched[i] > 128 && batched[i + 1] < 128 ? 1 : 0;
      green += batched[i + 1] > 128 && batched[i] < 128 ? 1 : 0;
      differing += std::equal(&batched[i], &batched[i] + 3, &alone[i]) ? 0 : 1;
    }
    EXPECT_GT(red, kBatchingSystems);
    EXPECT_GT(green, kBatchingSystems);
    EXPECT_EQ(differing, 0u);
    collada::ps::CParticleSystemManager::getInstance().setSystemsFlag(true);
    for (size_t i = setUpLines; i < log.lines().size(); ++i)
      if (log.lines()[i].level >= ELL_ERROR) ADD_FAILURE() << "log: " << log.lines()[i].text;
  });
}

}  // namespace
}  // namespace orvane::video::test
