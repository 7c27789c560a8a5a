// The particle record and the 500-record pool: adding, removing, the update
// step with its tracks and fields, and mesh particles' scene nodes.
#include "ParticlesSystem/CFpsParticleArray.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Orvane/CustomColladaFactory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "effectPartsSupport.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/core/CSharedStringHeap.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/core/thread.h"

namespace fps_particle_array_test {

using cindel::CFpsParticleArray;
using cindel::SParticle;
using effect_parts_test::CTestEmitterView;
using orvane::core::vector3df;
using orvane::scene::CEmptySceneNode;
using orvane::scene::CEmptySceneNodePtr;

bool IsChildOf(orvane::scene::ISceneNode& parent, orvane::scene::ISceneNode* child) {
  for (orvane::scene::ISceneNode& node : parent.getChildren()) {
    if (&node == child) return true;
  }
  return false;
}

TEST(SParticle, NewRecordIsABillboardWithoutNodeAndIdentityRotation) {
  SParticle particle;
  EXPECT_EQ(particle.getType(), 1);
  EXPECT_FALSE(particle.meshNode);
  EXPECT_TRUE(particle.spawnRotation.isIdentity());
  EXPECT_EQ(particle.color.color, 0u);
  EXPECT_EQ(particle.position, vector3df());
}

TEST(SParticle, InitHidesAHeldNodeAndCopiesShareIt) {
  CTestEmitterView emitter;
  CEmptySceneNodePtr node(new CEmptySceneNode());
  SParticle particle;
  particle.meshNode = node;
  particle.age = 3.0f;
  particle.localWeight = 0.5f;
  ASSERT_TRUE(node->isVisible());
  particle.init(&emitter);
  EXPECT_FALSE(node->isVisible());
  EXPECT_EQ(particle.meshNode.get(), node.get());
  EXPECT_TRUE(particle.alive);
  EXPECT_EQ(particle.age, 0.0f);
  EXPECT_EQ(particle.localWeight, 0.0f);
  EXPECT_EQ(particle.emitter, &emitter);

  const int32_t before = node->getReferenceCount();
  SParticle copy;
  copy = particle;
  EXPECT_EQ(copy.meshNode.get(), node.get());
  EXPECT_EQ(node->getReferenceCount(), before + 1);
}

TEST(CFpsParticleArray, NeverHoldsMoreThanFiveHundred) {
  CFpsParticleArray pool;
  EXPECT_EQ(pool.getFreeCount(), 500);
  for (int i = 0; i < 500; ++i) ASSERT_NE(pool.add(), nullptr);
  EXPECT_EQ(pool.getCount(), 500);
  EXPECT_EQ(pool.getFreeCount(), 0);
  EXPECT_EQ(pool.add(), nullptr);
  EXPECT_EQ(pool.getCount(), 500);
  pool.clear();
  EXPECT_EQ(pool.getCount(), 0);
}

TEST(CFpsParticleArray, RemoveMovesTheLastRecordIntoTheGap) {
  CFpsParticleArray pool;
  for (int i = 0; i < 3; ++i) pool.add()->lifeTime = static_cast<float>(i);
  pool.remove(2);
  EXPECT_EQ(pool.getCount(), 2);
  EXPECT_EQ(pool[1].lifeTime, 1.0f);
  pool.add()->lifeTime = 2.0f;
  pool.remove(0);
  EXPECT_EQ(pool.getCount(), 2);
  EXPECT_EQ(pool[0].lifeTime, 2.0f);
  EXPECT_EQ(pool[1].lifeTime, 1.0f);
  // Past the count or negative: nothing.
  pool.remove(2);
  pool.remove(-1);
  EXPECT_EQ(pool.getCount(), 2);
}

// A live particle of that emitter, one second of life.
SParticle& Living(CFpsParticleArray& pool, CTestEmitterView& emitter) {
  SParticle& particle = *pool.add();
  particle.init(&emitter);
  particle.lifeTime = 1.0f;
  return particle;
}

TEST(CFpsParticleArray, AgeEqualToLifeLivesThatStep) {
  CFpsParticleArray pool;
  CTestEmitterView emitter;
  SParticle& particle = Living(pool, emitter);
  particle.age = 0.5f;
  particle.velocity = vector3df(0.001f, 0, 0);
  particle.update(0.5f);
  EXPECT_TRUE(particle.alive);
  EXPECT_EQ(particle.age, 1.0f);
  EXPECT_FLOAT_EQ(particle.position.X, 0.5f);
  particle.update(0.1f);
  EXPECT_FALSE(particle.alive);
  EXPECT_FLOAT_EQ(particle.position.X, 0.5f);
}

TEST(CFpsParticleArray, BackwardTimeKillsBelowAgeZero) {
  CFpsParticleArray pool;
  CTestEmitterView emitter;
  SParticle& particle = Living(pool, emitter);
  particle.age = 0.2f;
  particle.update(-0.2f);
  EXPECT_TRUE(particle.alive);
  particle.update(-0.01f);
  EXPECT_FALSE(particle.alive);
}

TEST(CFpsParticleArray, MotionTakesTheParentsScaleAndGrowsTheBox) {
  CFpsParticleArray pool;
  CTestEmitterView emitter;
  emitter.parent->setScale(vector3df(2, 3, 1));
  SParticle& particle = Living(pool, emitter);
  particle.position = vector3df(1, 1, 1);
  particle.velocity = vector3df(0.001f, 0.001f, 0.001f);
  particle.update(0.5f);
  EXPECT_EQ(particle.lastPosition, vector3df(1, 1, 1));
  EXPECT_FLOAT_EQ(particle.position.X, 2.0f);
  EXPECT_FLOAT_EQ(particle.position.Y, 2.5f);
  EXPECT_FLOAT_EQ(particle.position.Z, 1.5f);
  EXPECT_EQ(emitter.box.MaxCorner, particle.position);

  // Without a parent, scale 1.
  emitter.parent->removeChild(emitter.node.get());
  particle.update(0.1f);
  EXPECT_FLOAT_EQ(particle.position.X, 2.1f);
}

TEST(CFpsParticleArray, ColourChannelsKeepTheirLowEightBits) {
  struct SCase {
    float value;
    unsigned byte;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const SCase& c : {SCase{256.0f, 0}, SCase{255.9f, 255}, SCase{300.7f, 44}, SCase{-1.5f, 255}, SCase{nan, 0},
                         SCase{inf, 0}, SCase{-inf, 0}, SCase{1e30f, 0}}) {
    EXPECT_EQ(cindel::ColorChannelByte(c.value), c.byte) << c.value;
  }
  CFpsParticleArray pool;
  CTestEmitterView emitter;
  emitter.color = std::make_unique<cindel::CPSAnim_Color>();
  emitter.color->setNumKeyFrames(3);
  emitter.color->setKeyFrame(1, 0.0f, 0, 0, 0, 0);
  emitter.color->setKeyFrame(2, 1.0f, 256, 128, 64, 255);
  SParticle& particle = Living(pool, emitter);
  particle.startColor = orvane::video::SColor(255, 0, 0, 0);
  particle.age = 0.9f;
  particle.update(0.1f);
  EXPECT_EQ(particle.color.getRed(), 0u);
  EXPECT_EQ(particle.color.getGreen(), 128u);
  EXPECT_EQ(particle.color.getBlue(), 64u);
  EXPECT_EQ(particle.color.getAlpha(), 255u);
}

TEST(CFpsParticleArray, UpdateEvaluatesTracksThenForceFields) {
  CFpsParticleArray pool;
  CTestEmitterView emitter;
  emitter.size = std::make_unique<cindel::CPSAnim_Size>();
  emitter.size->setNumKeyFrames(3);
  emitter.size->setKeyFrame(1, 0.0f, 0, 0);
  emitter.size->setKeyFrame(2, 1.0f, 4, 6);
  emitter.direction = std::make_unique<cindel::CPSAnim_Dir>();
  emitter.direction->setNumKeyFrames(1);
  emitter.influences = std::make_unique<cindel::CPSAnim_CSInfluences>();
  emitter.influences->setLocalWeight(cindel::CPSAnim_CSInfluences::CHANNEL_POSITION, 0, 0.75f);
  emitter.fields.push_back(new cindel::CFFGravity(vector3df(0, 0, -0.01f), 0, 1));
  SParticle& particle = Living(pool, emitter);
  particle.startWidth = 2;
  particle.startHeight = 2;
  particle.startVelocity = vector3df(0.001f, 0, 0);
  particle.velocity = vector3df(5, 5, 5);
  particle.update(0.5f);
  EXPECT_FLOAT_EQ(particle.width, 3.0f);
  EXPECT_FLOAT_EQ(particle.height, 4.0f);
  // The direction track's start velocity, then gravity x dt.
  EXPECT_EQ(particle.velocity, vector3df(0.001f, 0, -0.005f));
  EXPECT_EQ(particle.localWeight, 0.75f);
}

TEST(CFpsParticleArray, EachTrackGivesWhatItGivesOnItsOwnWhateverKeyTimesTheOthersHave) {
  // Key time sets; a track of "-" is absent.
  const std::vector<float> a = {0, 0, 0.25f, 0.5f, 1.0f};
  const std::vector<float> b = {0, 0, 0.4f, 0.6f, 0.9f};
  const std::vector<float> c = {0, 0, 0.3f};
  const std::vector<float> none;
  struct SCase {
    const char* name;
    const std::vector<float>* colours;
    const std::vector<float>* sizes;
    const std::vector<float>* directions;
  };
  const SCase cases[] = {
      {"all alike", &a, &a, &a},
      {"colours apart", &b, &a, &a},
      {"sizes apart", &a, &b, &a},
      {"directions apart", &a, &a, &b},
      {"no colours, alike", &none, &a, &a},
      {"no colours, apart", &none, &a, &b},
      {"no sizes", &a, &none, &a},
      {"fewer size keys", &a, &c, &a},
      {"only directions", &none, &none, &b},
  };
  for (const SCase& k : cases) {
    CTestEmitterView emitter;
    if (!k.colours->empty()) {
      emitter.color = std::make_unique<cindel::CPSAnim_Color>();
      emitter.color->setNumKeyFrames(static_cast<int32_t>(k.colours->size()));
      for (int key = 0; key < static_cast<int>(k.colours->size()); ++key) {
        const float f = static_cast<float>(key);
        emitter.color->setKeyFrame(key, (*k.colours)[key], 40 * f, 255 - 30 * f, 10 * f, 200);
      }
    }
    if (!k.sizes->empty()) {
      emitter.size = std::make_unique<cindel::CPSAnim_Size>();
      emitter.size->setNumKeyFrames(static_cast<int32_t>(k.sizes->size()));
      for (int key = 0; key < static_cast<int>(k.sizes->size()); ++key) {
        const float f = static_cast<float>(key);
        emitter.size->setKeyFrame(key, (*k.sizes)[key], 0.5f * f, 0.25f * f + 1);
      }
    }
    if (!k.directions->empty()) {
      emitter.direction = std::make_unique<cindel::CPSAnim_Dir>();
      emitter.direction->setNumKeyFrames(static_cast<int32_t>(k.directions->size()));
      for (int key = 0; key < static_cast<int>(k.directions->size()); ++key) {
        const float f = static_cast<float>(key);
        emitter.direction->setKeyFrame(key, (*k.directions)[key], 0.001f * f, -0.002f, 0.0005f * f);
      }
    }
    CFpsParticleArray pool;
    for (const float fraction : {0.1f, 0.3f, 0.45f, 0.55f, 0.7f, 0.95f}) {
      SParticle& particle = Living(pool, emitter);
      particle.startColor = orvane::video::SColor(40, 10, 20, 30);
      particle.startWidth = 2;
      particle.startHeight = 3;
      particle.startVelocity = vector3df(0.004f, 0.003f, 0.002f);
      particle.age = fraction - 0.01f;
      const float t = (particle.age + 0.01f) / particle.lifeTime;
      particle.update(0.01f);
      SCOPED_TRACE(testing::Message() << k.name << " at " << t);
      // Each track on its own at the particle's life fraction.
      if (emitter.color) {
        orvane::video::SColorf expected;
        emitter.color->evaluate(t, expected, orvane::video::SColorf(10, 20, 30, 40));
        EXPECT_EQ(particle.color.getRed(), cindel::ColorChannelByte(expected.r));
        EXPECT_EQ(particle.color.getGreen(), cindel::ColorChannelByte(expected.g));
        EXPECT_EQ(particle.color.getBlue(), cindel::ColorChannelByte(expected.b));
        EXPECT_EQ(particle.color.getAlpha(), cindel::ColorChannelByte(expected.a));
      }
      if (emitter.size) {
        orvane::core::vector2df expected;
        emitter.size->evaluate(t, expected, orvane::core::vector2df(2, 3));
        EXPECT_EQ(particle.width, expected.X);
        EXPECT_EQ(particle.height, expected.Y);
      }
      if (emitter.direction) {
        vector3df expected;
        emitter.direction->evaluate(t, expected, vector3df(0.004f, 0.003f, 0.002f));
        EXPECT_EQ(particle.velocity.X, expected.X);
        EXPECT_EQ(particle.velocity.Y, expected.Y);
        EXPECT_EQ(particle.velocity.Z, expected.Z);
      }
    }
  }
}

TEST(CFpsParticleArray, MeshParticleMovesItsNodeUntilItLeavesTheMeshType) {
  CFpsParticleArray pool;
  CTestEmitterView emitter;
  SParticle& particle = Living(pool, emitter);
  CEmptySceneNodePtr node(new CEmptySceneNode());
  emitter.node->addChild(node.get());
  particle.meshNode = node;
  particle.setType(cindel::EPT_MESH);
  particle.velocity = vector3df(0, 0.002f, 0);
  particle.update(0.5f);
  EXPECT_EQ(node->getPosition(), particle.position);
  EXPECT_FLOAT_EQ(node->getPosition().Y, 1.0f);
  ASSERT_TRUE(IsChildOf(*emitter.node, node.get()));
  particle.setType(cindel::EPT_QUAD_BILLBOARD);
  EXPECT_FALSE(IsChildOf(*emitter.node, node.get()));
  EXPECT_EQ(particle.getType(), 1);

  // Removing a mesh particle detaches its node as well.
  SParticle& other = Living(pool, emitter);
  CEmptySceneNodePtr second(new CEmptySceneNode());
  emitter.node->addChild(second.get());
  other.meshNode = second;
  other.type = cindel::EPT_MESH;
  pool.remove(1);
  EXPECT_FALSE(IsChildOf(*emitter.node, second.get()));
}

// The render device with a null driver and the editor's collada factory,
// so that mesh particles can load their mesh.
class CFpsParticleArrayMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sample meshes' names live in the engine's shared string heap.
    mOwnsStringHeap = orvane::core::CSharedStringHeap::create();
    mFileSystem = new orvane::io::CTbxFileSystem();
    mManager = new orvane::collada::CResFileManager(mFileSystem);
    mStreaming = new orvane::collada::CColladaAnimationStreamingManager;
    mDriver = new orvane::video::CNullDriver(nullptr);
    mDriver->getTextureManager()->setFileSystem(mFileSystem);
    mDevice.SetVideoDriver(mDriver);
    tbx::ThreadMgr::Get()->SetMainThread();
    mFactory = std::make_unique<CCustomColladaFactory>(mFileSystem.get());
  }
  void TearDown() override {
    mFactory.reset();
    mDevice.SetVideoDriver(nullptr);
    mDriver->getTextureManager()->removeAll();
    mDriver = nullptr;
    mManager = nullptr;
    mStreaming = nullptr;
    if (mOwnsStringHeap) orvane::core::CSharedStringHeap::destroy();
  }

  bool mOwnsStringHeap = false;
  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  CMainOrvaneDevice mDevice{1, mArgv};
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> mFileSystem;
  boost::intrusive_ptr<orvane::collada::CResFileManager> mManager;
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> mStreaming;
  orvane::video::CNullDriverPtr mDriver;
  std::unique_ptr<CCustomColladaFactory> mFactory;
};

TEST_F(CFpsParticleArrayMesh, SlotThatHeldAMeshParticleGetsANodeFromTheMeshFile) {
  // The sample content beside the project's cmake folder.
  const std::filesystem::path meshes =
      std::filesystem::path(LANTHORN_CMAKE_MODULES).parent_path() / "samples/content/common/meshes/crate.bdae";
  ASSERT_TRUE(std::filesystem::exists(meshes)) << meshes;
  CTestEmitterView emitter;
  emitter.meshFile = meshes.lexically_normal().string();
  CFpsParticleArray pool;
  // A slot used for the first time gets no node, even as a mesh particle.
  SParticle& first = Living(pool, emitter);
  EXPECT_FALSE(first.meshNode);
  first.type = cindel::EPT_MESH;
  pool.remove(0);

  SParticle& again = *pool.add();
  ASSERT_TRUE(again.meshNode);
  EXPECT_TRUE(IsChildOf(*emitter.node, again.meshNode.get()));
  pool.clear();
  EXPECT_FALSE(IsChildOf(*emitter.node, again.meshNode.get()));

  // Without a mesh file the slot gets nothing new.
  emitter.meshFile.clear();
  auto held = again.meshNode;
  EXPECT_EQ(pool.add()->meshNode, held);
}

}  // namespace fps_particle_array_test
