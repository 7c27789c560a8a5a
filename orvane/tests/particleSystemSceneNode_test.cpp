// The particle system scene node: made by the collada factory from an
// emitter description, its parameter setters, its registration and its own
// bounding box.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animationPlaybackSupport.h"
#include "colladaTestSupport.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/particlesystem/CForceSceneNode.h"
#include "orvane/collada/particlesystem/CParticleSystemManager.h"
#include "orvane/collada/particlesystem/CParticleSystemSceneNode.h"
#include "orvane/io/CAttributes.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"
#include "orvane/scene/CSceneManager.h"
#include "particleSystemTestSupport.h"
#include "support/recordingDriver.h"
#include "tableRendererSupport.h"

namespace orvane::test::particleSystemSceneNodeTest {

using collada::ps::CParticleSystemSceneNode;
namespace format = bdae::format;

// Counts what the node registers.
class CCountingRegisterer : public scene::INodeRegisterer {
 public:
  // Notes the pass and drops the other arguments. Answering true tells the caller the node was
  // taken, so an empty list afterwards means the node never asked to be registered.
  bool registerNode(scene::ISceneNode*, void*, boost::intrusive_ptr<video::CMaterial>&, u32, u32 pass,
                    const core::vector3df*, s32) override {
    passes.push_back(pass);
    return true;
  }
  // One entry per call in call order, so comparing the whole vector checks both how often a node
  // registered and in which pass.
  std::vector<u32> passes;
};

// What varies between the documents WriteSmoke makes. Tests name just the field they change:
// {.seed = 0} leaves fixedBox false, and {} gives seed 5 without a fixed box.
struct SSmokeSettings {
  u32 seed = 5;
  bool fixedBox = false;
};

// Fixture for tests that need no driver: WriteSmoke puts a one-emitter document on disk, a
// database loads it, and MakeNode has the factory turn the emitter into a node.
class ParticleSystemSceneNode : public ColladaTest {
 protected:
  // Answers the path of the written file. The name is the same in each call, so a test that writes
  // twice replaces its earlier document.
  std::string WriteSmoke(const SSmokeSettings& smoke) {
    bdae::DocumentWriter doc;
    const bdae::Place entry = doc.library(format::kRootParticleSystems, 1, format::kParticleSystemSize);
    bdae::ImageWriter& image = doc.image();
    doc.idEntry(entry, "smoke");
    image.text(entry.at(8), "SmokeNode");
    image.put32(entry.at(60), smoke.seed);
    image.put32(entry.at(64), 3);  // a point
    image.put8(entry.at(424), smoke.fixedBox ? 1 : 0);
    // Three minima followed by three maxima, stored as floats at offsets 428, 432 and so on up to
    // 448. The extents 1, 2 and 3 differ per axis, so a mix-up of axes would show in the box
    // tests.
    const f32 box[6] = {-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f};
    for (u32 i = 0; i < 6; ++i) image.putF32(entry.at(428 + 4 * i), box[i]);
    return Write("smoke.bdae", doc.finish());
  }

  // Looks the emitter up by its id and builds the node without the optional arguments. The result
  // is null when the factory refuses or makes a node of another class, so callers assert on it
  // before use.
  boost::intrusive_ptr<CParticleSystemSceneNode> MakeNode(collada::CColladaDatabase& database) {
    const u8* entry = database.findParticleSystem("smoke");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns one.
    EXPECT_NE(entry, nullptr);
    collada::CColladaFactory factory;
    collada::ISceneNodeHandle node = factory.createParticleSystemSceneNode(database, entry, nullptr, nullptr, nullptr);
    // The returned pointer takes its own reference before the local handle lets go of its one, so
    // the node survives the return.
    return boost::intrusive_ptr<CParticleSystemSceneNode>(dynamic_cast<CParticleSystemSceneNode*>(node.get()));
  }
};

TEST_F(ParticleSystemSceneNode, FactoryBuildsASeededDaegNodeNamedAfterTheEmitter) {
  collada::CColladaDatabase database(WriteSmoke({}).c_str());
  const auto node = MakeNode(database);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(mLog.count("not available"), 0);
  // On a little-endian machine the bytes of 0x67656164 lie in memory as 64 61 65 67, which is the
  // text "daeg" that the lines below read back.
  EXPECT_EQ(node->getType(), 0x67656164u);
  u32 type = node->getType();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&type), 4), "daeg");
  EXPECT_STREQ(node->getName(), "smoke");
  EXPECT_EQ(node->getMaterialCount(), 1u);
  collada::ps::CColladaParticleSystem* system = node->getParticleSystem();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->shapeKind, 3);
  // Seed 5: the 48-bit state 0x5330E, whose first draw is bits 47 to 17 of
  // the next state of the drand48 recurrence. Restarting the system drew
  // from it already; a reseed starts the sequence again.
  EXPECT_EQ(system->random.getSeed(), 5u);
  system->random.reseed();
  // The start state is 5 << 16 | 0x330E = 0x5330E. A 35-bit times a 19-bit factor fits in 64 bits,
  // so the mask alone reduces the result to 48 bits, and the shift by 17 leaves the 31 bits that a
  // draw returns.
  const u64 next = (0x5DEECE66DULL * 0x5330EULL + 0xB) & ((1ULL << 48) - 1);
  EXPECT_EQ(system->random.next(), static_cast<u32>(next >> 17));
}

TEST_F(ParticleSystemSceneNode, ADescriptionOutsideTheArchiveBuildsNothing) {
  collada::CColladaDatabase database(WriteSmoke({}).c_str());
  // The array has the full size of a description, so its length is no reason to refuse it. What
  // the factory objects to is its address: it lies on the stack and not in the data the database
  // loaded.
  const u8 record[format::kParticleSystemSize] = {};
  collada::CColladaFactory factory;
  EXPECT_FALSE(factory.createParticleSystemSceneNode(database, record, nullptr, nullptr, nullptr));
  EXPECT_EQ(mLog.count("createParticleSystemSceneNode: the emitter description lies outside the archive"), 1);
}

// Zero is a seed like another here: it must come through from the description to the generator
// without being replaced by a non-zero default.
TEST_F(ParticleSystemSceneNode, SeedZeroIsStoredAsZero) {
  collada::CColladaDatabase database(WriteSmoke({.seed = 0}).c_str());
  const auto node = MakeNode(database);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getParticleSystem()->random.getSeed(), 0u);
}

// The indices run from 0 to 111, so -1 lies just before the block and 112 just past it. Inside the
// block a setter still answers false when the parameter is of a kind it does not write.
TEST_F(ParticleSystemSceneNode, SettersRefuseIndicesOutsideTheBlockAndParametersOfAnotherKind) {
  collada::CColladaDatabase database(WriteSmoke({}).c_str());
  const auto node = MakeNode(database);
  ASSERT_NE(node, nullptr);
  struct SCase {
    s32 index;
    bool string;
    bool binding;
  };
  // Index 39 takes a string and no track, 9 takes a track and no string, and 40 takes neither.
  // Both setters are tried on all six indices, so acceptance by one must not leak into the other.
  const SCase cases[] = {{-1, false, false}, {112, false, false}, {200, false, false},
                         {39, true, false},  {9, false, true},    {40, false, false}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(node->setParameterString(c.index, "sparks"), c.string);
    EXPECT_EQ(node->setParameterBinding(c.index, collada::ps::SParticleTrack()), c.binding);
  }
  // Index 39 was the one string write accepted above, and it is the system's name.
  EXPECT_EQ(node->getParticleSystem()->name, "sparks");
  // The pointer is null on purpose: index 91 still accepts it, so the answer depends on the index
  // and not on whether there is a material to store.
  const video::CMaterialPtr none;
  EXPECT_FALSE(node->setParameterReference(112, none));
  EXPECT_FALSE(node->setParameterReference(-3, none));
  EXPECT_TRUE(node->setParameterReference(91, none));
}

// Index 90 lies within the block but is not a texture, while 112 is past its end. Both are refused
// in the same way, by answering false, and a null texture is accepted at 91.
TEST_F(ParticleSystemSceneNode, OnlyTheTextureFieldTakesATexture) {
  collada::CColladaDatabase database(WriteSmoke({}).c_str());
  const auto node = MakeNode(database);
  ASSERT_NE(node, nullptr);
  const video::ITexturePtr none;
  EXPECT_TRUE(node->setTextureParameterById(91, none));
  EXPECT_FALSE(node->setTextureParameterById(90, none));
  EXPECT_FALSE(node->setTextureParameterById(112, none));
}

// An animation of tracks by name, each a float track.
class CNamedTracks {
 public:
  // Builds one image per name, so mNames[i] and mImages[i] belong together. Every image holds the
  // same keys, 1 at 0 ms and 2 at 1000 ms, because the tests using it look at which tracks bind
  // and not at their values.
  explicit CNamedTracks(std::vector<std::string> names) : mNames(std::move(names)) {
    for (size_t i = 0; i < mNames.size(); ++i)
      mImages.push_back(collada::ps::test::makeFloatTrack({0, 1000}, {1.0f, 2.0f}));
  }
  // Gives the node a lookup from track name to track. The callback captures this and binds
  // channels out of mImages, so it may run only while this object is alive.
  void attachTo(CParticleSystemSceneNode& node) {
    node.setAnimation(new collada::ps::test::CAnimationData,
                      [this](const char* name, collada::ps::SParticleTrack& track) {
                        // The name must match in full and with its case. The node therefore has to
                        // ask for exactly "smoke_rate_value", emitter name, underscore and suffix,
                        // to get that track.
                        for (size_t i = 0; i < mNames.size(); ++i)
                          if (mNames[i] == name)
                            return track.bind(mImages[i]->channel(), mImages[i]->keySources(), name);
                        // A name that is not in the list leaves the track as it was, and false
                        // reports that nothing was bound.
                        return false;
                      });
  }

 private:
  std::vector<std::string> mNames;
  // Held by pointer, so an image keeps its address when the vector grows.
  std::vector<std::unique_ptr<CChannelImage>> mImages;
};

TEST_F(ParticleSystemSceneNode, TracksNamedAfterTheEmitterBindTheirParameters) {
  collada::CColladaDatabase database(WriteSmoke({}).c_str());
  const auto node = MakeNode(database);
  ASSERT_NE(node, nullptr);
  // Another emitter's track and a name without the underscore bind nothing.
  CNamedTracks tracks({"smoke_rate_value", "fire_size_lod", "smokespin_scale"});
  tracks.attachTo(*node);
  node->bindAnimatedParameters(false, {});
  // Ids of parameters that are tracks. getParameter gives no type and the cast below is unchecked,
  // so an id of another kind must not be added to this list.
  const s32 trackParameters[] = {9, 22, 24, 26, 32, 55, 63, 82, 85, 88, 103, 104, 105};
  for (const s32 id : trackParameters) {
    SCOPED_TRACE(id);
    const auto* track = static_cast<const collada::ps::SParticleTrack*>(node->getParticleSystem()->getParameter(id));
    // Id 9 is the rate track, the one whose name is spelled in full in the list. The other twelve
    // must stay unbound, which also shows that the near misses did not land on a wrong parameter.
    EXPECT_EQ(track->isBound(), id == 9);
  }
  EXPECT_TRUE(node->getParticleSystem()->animationData);
}

// Both passes attach a level-of-detail track and ask for sharing, and differ just in the track's
// name. The outcome thus hinges on the update rate track and not on having a track at all.
TEST_F(ParticleSystemSceneNode, SharingTheProcessBufferGivesWayToAnUpdateRateLodTrack) {
  const std::string warning =
      "[smoke] shareProcessBuffer[true] is incompatible with update rate lod. Using shareProcessBuffer[false].";
  for (const bool updateRateLod : {false, true}) {
    SCOPED_TRACE(updateRateLod);
    // The warning is counted per pass, so lines from the previous pass must go first.
    mLog.clear();
    collada::CColladaDatabase database(WriteSmoke({}).c_str());
    const auto node = MakeNode(database);
    ASSERT_NE(node, nullptr);
    CNamedTracks tracks({updateRateLod ? "smoke_update_rate_lod" : "smoke_size_lod"});
    // The tracks are attached before sharing is requested, so that the request can be weighed
    // against them.
    tracks.attachTo(*node);
    node->setBufferParams({3, 4, true}, true);
    collada::ps::CColladaParticleSystem* system = node->getParticleSystem();
    // With the update rate track the request ends as 0 and one warning is logged; with the size
    // track it stays 1 and the log has none.
    EXPECT_EQ(system->shareProcessBuffer, updateRateLod ? 0 : 1);
    EXPECT_EQ(mLog.count(warning), updateRateLod ? 1 : 0);
    // The three options are stored whether or not sharing was turned down: {3, 4, true} reads back
    // as 3, 4 and 1 in both passes.
    EXPECT_EQ(system->dedicatedBufferOptions[0], 3);
    EXPECT_EQ(system->dedicatedBufferOptions[1], 4);
    EXPECT_EQ(system->dedicatedBufferOptions[2], 1);
  }
}

// A scene node with a UID of its own.
class CNamedNode : public scene::CEmptySceneNode {
 public:
  explicit CNamedNode(std::string uid) : mUid(std::move(uid)) {}
  // The pointer leads into mUid, so it is valid as long as the node is.
  const char* getUID() const override { return mUid.c_str(); }

 private:
  std::string mUid;
};

// A force node (or, with another type, a node that only looks like one)
// that counts the emitters it was linked with.
class CCountingForce : public scene::CEmptySceneNode, public collada::ps::IParticleForceNode {
 public:
  // The default type makes the node pass for a real force. Any other value gives a node that
  // implements the force interface but must be skipped because of its type.
  explicit CCountingForce(u32 type = CParticleSystemSceneNode::kForceType) : mType(type) {}
  u32 getType() const override { return mType; }
  // Counts the call and hands back no force, so the linking can be tested without anything acting
  // on particles.
  collada::ps::IParticleForce* attachToEmitter(collada::ps::IParticleEmitterNode*) override {
    ++attached;
    return nullptr;
  }
  // The links are kept outside the node and refer to it by its address. They are dropped here, or
  // an entry for a destroyed force would remain and could match a later object at the same
  // address.
  ~CCountingForce() override { collada::ps::CColladaParticleSystemForceLinksManager::removeForceLinks(this); }
  int attached = 0;

 private:
  u32 mType;
};

// A link names a node by UID, and the forces are looked for among that node's children. Here two
// real forces stand around one of a foreign type, so the test sees both which force a link keeps
// and which ones got attached.
TEST_F(ParticleSystemSceneNode, LinkForcesFindsTargetsIgnoringCaseAndKeepsTheLastForce) {
  collada::CColladaDatabase database(WriteSmoke({}).c_str());
  const auto node = MakeNode(database);
  ASSERT_NE(node, nullptr);
  const scene::CEmptySceneNodePtr root(new scene::CEmptySceneNode);
  const boost::intrusive_ptr<CNamedNode> wind(new CNamedNode("Wind01"));
  root->addChild(wind.get());
  // In child order: a real force, one with a foreign type, a real force. The third one is the last
  // real force and is what a link to the parent must end up with.
  const boost::intrusive_ptr<CCountingForce> first(new CCountingForce), impostor(new CCountingForce(0x12345678)),
      last(new CCountingForce);
  for (CCountingForce* child : {first.get(), impostor.get(), last.get()}) wind->addChild(child);
  root->addChild(node.get());

  // The first and third links name the same node "Wind01" in different case, and the second names
  // nothing. The results below are therefore last, null, last.
  node->setForceLinks({"#wind01", "#nowhere", "#WIND01"});
  node->linkForces(*root);
  // A link without a target keeps its slot as null, so force i still belongs to link i.
  ASSERT_EQ(node->getForceCount(), 3u);
  EXPECT_EQ(node->getForce(0), last.get());
  EXPECT_EQ(node->getForce(1), nullptr);
  EXPECT_EQ(node->getForce(2), last.get());
  // One link per force and emitter, however often it is named.
  EXPECT_EQ(first->attached, 1);
  EXPECT_EQ(last->attached, 1);
  EXPECT_EQ(impostor->attached, 0);
  EXPECT_TRUE(collada::ps::CColladaParticleSystemForceLinksManager::hasLink(first.get(), node.get()));
  node->remove();
  wind->removeAll();
}

// Three calls change one condition at a time: no particles, then a particle on a hidden node, then
// the same particle on a visible node. Just the last one may register.
TEST_F(ParticleSystemSceneNode, RegistersOnlyAVisibleNodeWithLiveParticles) {
  collada::CColladaDatabase database(WriteSmoke({}).c_str());
  const auto node = MakeNode(database);
  ASSERT_NE(node, nullptr);
  boost::intrusive_ptr<CSceneRecordingDriver> driver(new CSceneRecordingDriver);
  scene::CSceneManagerPtr manager(new scene::CSceneManager(nullptr, driver.get()));
  CCountingRegisterer registerer;
  manager->setNodeRegisterer(&registerer);
  manager->getRootSceneNode()->addChild(node.get());

  collada::ps::CColladaParticleSystem* system = node->getParticleSystem();
  // No particles yet.
  node->onRegisterSceneNode(nullptr);
  EXPECT_TRUE(registerer.passes.empty());

  // The state is set by hand instead of running the emitter, so the number of particles is known
  // and the two calls below differ in visibility alone.
  system->active = 1;
  system->batching = 0;
  // The record comes from the manager that hands out all particle records, not from new, so that
  // it can go back there.
  system->particles.push_back(collada::ps::CParticleSystemManager::getInstance().allocateParticle());
  node->setVisible(false);
  node->onRegisterSceneNode(nullptr);
  EXPECT_TRUE(registerer.passes.empty());

  node->setVisible(true);
  node->onRegisterSceneNode(nullptr);
  // Comparing with a one-element list checks that there was a single registration and that it was
  // for pass 9.
  EXPECT_EQ(registerer.passes, std::vector<u32>{9u});
  // The registerer is a local declared after the manager and is destroyed before it, so the
  // manager must let go of it first.
  manager->setNodeRegisterer(nullptr);
  node->remove();
}

// The node belongs to no scene, so there is no active camera to ask. The view must still be a
// valid matrix and not a null pointer.
TEST_F(ParticleSystemSceneNode, NoActiveCameraHandsTheIdentity) {
  collada::CColladaDatabase database(WriteSmoke({}).c_str());
  const auto node = MakeNode(database);
  ASSERT_NE(node, nullptr);
  node->onAnimate(16.0f);
  const f32* view = node->getParticleSystem()->cameraView;
  ASSERT_NE(view, nullptr);
  // In a flat 4 by 4 matrix the diagonal is at 0, 5, 10 and 15, the indices divisible by 5.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(view[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

// Two nodes come from one description and just the first is moved. A box shared between them would
// carry the shift over to the second.
TEST_F(ParticleSystemSceneNode, FixedBoxIsEachNodesOwnMovedByItsTranslation) {
  collada::CColladaDatabase database(WriteSmoke({.fixedBox = true}).c_str());
  const auto first = MakeNode(database);
  const auto second = MakeNode(database);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->setPosition(core::vector3df(10.0f, 0.0f, 0.0f));
  // The position is set before the animation step, and the transformed box is read after it.
  first->onAnimate(0.0f);
  second->onAnimate(0.0f);
  const core::aabbox3df& a = first->getTransformedBoundingBox();
  const core::aabbox3df& b = second->getTransformedBoundingBox();
  EXPECT_NE(&a, &b);
  // The described box runs from -1 to 1 along x; moved by 10 it runs from 9 to 11, while y and z
  // keep their values.
  EXPECT_EQ(a.MinCorner, core::vector3df(9.0f, -2.0f, -3.0f));
  EXPECT_EQ(a.MaxCorner, core::vector3df(11.0f, 2.0f, 3.0f));
  EXPECT_EQ(b.MinCorner, core::vector3df(-1.0f, -2.0f, -3.0f));
  // The plain bounding box stays as described, so the shift is applied to the transformed one
  // alone and cannot add up over repeated steps.
  EXPECT_EQ(first->getBoundingBox().MinCorner, core::vector3df(-1.0f, -2.0f, -3.0f));
  EXPECT_EQ(first->getBoundingBox().MaxCorner, core::vector3df(1.0f, 2.0f, 3.0f));
}

class ParticleSystemSceneNodeScene : public ColladaDriverTest {
 protected:
  // The null driver's renderer draws with the shader "NULL"; registered here
  // it reads what a billboard bakes (a placeholder would read positions
  // alone, and nothing would be baked).
  void SetUp() override {
    // Comes first because the lines below already work on mDriver, which the base fixture
    // provides.
    ColladaDriverTest::SetUp();
    video::ICodeShaderManager& shaders = *mDriver->getShaderManager();
    const video::IShaderPtr null = video::test::makeShader(mDriver.get(), shaders.getNextShaderId(), "NULL", {});
    std::vector<video::SShaderVertexAttribute> attributes(3);
    attributes[0].Type = video::EVA_POSITION;
    attributes[1].Type = video::EVA_TEXCOORD0;
    attributes[2].Type = video::EVA_COLOR0;
    // The attributes are in place before the shader is added to the manager, so nobody finds it
    // there without them.
    null->setVertexAttributes(std::move(attributes));
    shaders.addShader(null);
  }

  // An emitter "smoke" (node "SmokeNode") of up to 64 particles from a point,
  // 20 a second, living 10 s, leaving at 5 units a second along x.
  static void WriteSmokeAlongX(bdae::DocumentWriter& doc) {
    const bdae::Place entry = doc.library(format::kRootParticleSystems, 1, format::kParticleSystemSize);
    bdae::ImageWriter& image = doc.image();
    doc.idEntry(entry, "smoke");
    image.text(entry.at(8), "SmokeNode");
    // Room for 64 is more than the tests fill: a run of one second at 20 a second gives about 20
    // particles, and with a life of 10 s none of them dies during it.
    image.put32(entry.at(56), 64);
    image.put32(entry.at(64), 3);
    image.putF32(entry.at(72), 20.0f);
    image.putF32(entry.at(88), 10.0f);
    image.putF32(entry.at(160), 5.0f);
    image.putF32(entry.at(172), 1.0f);  // at full speed scale
    image.putF32(entry.at(180), 1.0f);
    for (u32 i = 0; i < 3; ++i) image.putF32(entry.at(108 + 4 * i), 1.0f);
  }

  // A scene manager (which outlives the scene it draws) and the document's
  // scene constructed on the driver.
  struct SBuiltScene {
    // Members are destroyed in reverse order: the root first, then the database it was built from,
    // and the manager last. Reordering them changes which one outlives which.
    scene::CSceneManagerPtr manager;
    std::unique_ptr<collada::CColladaDatabase> database;
    boost::intrusive_ptr<collada::CRootSceneNode> root;
  };
  // The root is answered without being added to the manager's scene; tests that draw do that
  // themselves. Construction can fail, so callers assert on the root first.
  SBuiltScene Construct(const std::string& path) {
    SBuiltScene built;
    built.manager = new scene::CSceneManager(
        new scene::CSceneGraphTraversalBasedCuller<scene::SSceneGraphCullingTraversalTraits>(), mDriver.get());
    built.database = std::make_unique<collada::CColladaDatabase>(path.c_str());
    built.root = built.database->constructScene(mDriver.get());
    return built;
  }

  // A float channel of the emitter "smoke", keyed 1 at 0 ms and 2 at 1 s.
  static SKeyedChannel SmokeChannel(const char* id) {
    SKeyedChannel channel = Keyed("smoke", 36, 1, {0, 1000}, {1.0f, 2.0f});
    // The channels made here share target and keys and differ in this id alone, which is what ties
    // a channel to an emitter's track.
    channel.channel.id = id;
    return channel;
  }
  // A document of one node holding the emitter "smoke", with the channels.
  static std::string AnimatedSmoke(const std::vector<SKeyedChannel>& channels) {
    SPlayedDocument d;
    d.nodes = {"emitter"};
    d.channels = channels;
    // Runs while the played document is being written. The emitter goes into its library and the
    // first node gets one instance of it, with no materials and no force links.
    d.more = [](bdae::DocumentWriter& doc, const bdae::Place& firstNode) {
      WriteSmokeAlongX(doc);
      doc.instance(doc.instances(firstNode, 1), bdae::kParticleSystem,
                   bdae::ParticleSystemInstance(doc, "#smoke", {}, {}));
    };
    return PlayedDocument(d);
  }
  static CParticleSystemSceneNode* SmokeOf(const SBuiltScene& built) {
    // The cast relies on the type searched for and is not checked. The raw pointer holds no
    // reference, so it is good only while the built scene keeps the node.
    return static_cast<CParticleSystemSceneNode*>(built.root->findNodeByType(CParticleSystemSceneNode::kType).get());
  }

  // Updates and draws the scene 60 times at 60 frames a second; answers the
  // primitives drawn.
  u32 AnimateAndDrawSixtyFrames(scene::CSceneManager& manager) {
    u32 drawn = 0;
    for (int frame = 0; frame < 60; ++frame) {
      manager.update(1000.0f / 60.0f);
      // Brings the absolute transformations up to date after the animation step and before the
      // nodes are drawn with them.
      manager.getRootSceneNode()->refreshAbsoluteTransformation(true, true);
      mDriver->beginScene(0);
      manager.drawAll();
      mDriver->endScene();
      drawn += mDriver->getPrimitiveCountDrawn();
    }
    return drawn;
  }
};

// Goes the whole way from a written document through construction to drawn frames. The emitter's
// instance names material 0, and the test follows that material to the node and on to the particle
// system.
TEST_F(ParticleSystemSceneNodeScene, AConstructedSceneAnimatesAndDrawsItsParticleSystem) {
  bdae::DocumentWriter doc;
  doc.effect(doc.library(format::kRootEffects, 1, format::kEffectSize), "effect");
  doc.material(doc.library(format::kRootMaterials, 1, format::kMaterialSize), "spark", 0);
  WriteSmokeAlongX(doc);
  // The libraries are filled before the scene that refers to them: the node's instance names the
  // emitter by "#smoke" and its material by index.
  const bdae::Place node = doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize),
                                           "scene", 1);
  doc.node(node, "emitter", "Emitter");
  doc.instance(doc.instances(node, 1), bdae::kParticleSystem, bdae::ParticleSystemInstance(doc, "#smoke", {0}, {}));
  bdae::SceneInstances(doc, {"#scene"});
  const std::string path = Write("smoke.bdae", doc.finish());

  const SBuiltScene built = Construct(path);
  const scene::CSceneManagerPtr& manager = built.manager;
  const boost::intrusive_ptr<collada::CRootSceneNode>& root = built.root;
  ASSERT_TRUE(root);
  EXPECT_EQ(mLog.count("not available"), 0);
  const scene::ISceneNodePtr found = root->findNodeByType(CParticleSystemSceneNode::kType);
  ASSERT_TRUE(found);
  auto* smoke = static_cast<CParticleSystemSceneNode*>(found.get());
  EXPECT_EQ(smoke->getMaterial(0), root->findMaterial("spark"));
  collada::ps::CColladaParticleSystem* system = smoke->getParticleSystem();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->material, root->findMaterial("spark"));

  manager->getRootSceneNode()->addChild(root.get());
  const scene::CCameraSceneNodePtr camera(new scene::CCameraSceneNode(-1, core::vector3df(0.0f, 0.0f, -50.0f)));
  manager->getRootSceneNode()->addChild(camera.get());
  manager->setActiveCamera(camera);
  EXPECT_GT(AnimateAndDrawSixtyFrames(*manager), 0u);
  ASSERT_FALSE(system->particles.empty());
  // Particles leave a single point along x and no force acts, so y and z stay exactly 0 while even
  // the youngest has already moved.
  for (const collada::ps::SParticle* particle : system->particles) {
    EXPECT_GT(particle->position.X, 0.0f);
    EXPECT_EQ(particle->position.Y, 0.0f);
    EXPECT_EQ(particle->position.Z, 0.0f);
  }
  // The active camera is released before its node is taken out, so the manager does not go on
  // using a camera that has left the scene.
  manager->setActiveCamera(nullptr);
  camera->remove();
  root->remove();
}

TEST_F(ParticleSystemSceneNodeScene, TheDocumentsChannelsNamedAfterTheEmitterBindItsTracks) {
  // The emitter's rate and another emitter's.
  std::vector<SKeyedChannel> channels;
  // Both channels target the emitter and differ in id. The second starts with another emitter's
  // name and must not bind, although a size track exists here too.
  for (const char* id : {"smoke_rate_value", "fire_size_lod"}) channels.push_back(SmokeChannel(id));
  const SBuiltScene built = Construct(Write("animated.bdae", AnimatedSmoke(channels)));
  ASSERT_TRUE(built.root);
  CParticleSystemSceneNode* smoke = SmokeOf(built);
  ASSERT_NE(smoke, nullptr);
  collada::ps::CColladaParticleSystem* system = smoke->getParticleSystem();
  ASSERT_NE(system, nullptr);
  EXPECT_TRUE(system->animationData);
  const s32 trackParameters[] = {9, 22, 24, 26, 32, 55, 63, 82, 85, 88, 103, 104, 105};
  for (const s32 id : trackParameters) {
    SCOPED_TRACE(id);
    EXPECT_EQ(static_cast<const collada::ps::SParticleTrack*>(system->getParameter(id))->isBound(), id == 9);
  }
  // Halfway between its keys the rate is halfway between their values.
  f32 rate = 0.0f;
  // With keys 1 at 0 ms and 2 at 1000 ms, the value at 500 ms is 1 + 0.5 * 1 = 1.5. The size
  // passed is that of the single float written.
  ASSERT_TRUE(collada::ps::evaluateTrack(system->rateTrack, 500.0f, &rate, sizeof rate, nullptr));
  EXPECT_FLOAT_EQ(rate, 1.5f);
}

// A material source handing out one material.
class CMaterialSourceOfSceneNodeTest : public collada::IMaterialSource {
 public:
  // The material may be null, which gives a source that exists but has nothing to offer, a case
  // the test below checks.
  explicit CMaterialSourceOfSceneNodeTest(video::CMaterialPtr material) : mMaterial(std::move(material)) {}
  video::CMaterialPtr getMaterial() const override { return mMaterial; }

 private:
  video::CMaterialPtr mMaterial;
};

TEST_F(ParticleSystemSceneNodeScene, TheMaterialSourcesShadersChooseTheAttributesTheSystemBakes) {
  using video::SShaderVertexAttribute;
  // The type is passed twice, as the attribute's type and as the last argument, so attributes with
  // different types also differ there.
  const auto attribute = [](const char* name, u8 type) {
    return SShaderVertexAttribute(name, type, video::EVCT_FLOAT, 3, type);
  };
  // The first technique's two passes read position and normal, then the
  // first texture coordinates; another technique's second colour is not
  // drawn by default.
  const video::IShaderPtr lit = video::test::makeTableShader(
      1, "lit", {}, {attribute("position", video::EVA_POSITION), attribute("normal", video::EVA_NORMAL)});
  const video::IShaderPtr textured =
      video::test::makeTableShader(2, "textured", {}, {attribute("uv", video::EVA_TEXCOORD0)});
  const video::IShaderPtr tinted = video::test::makeTableShader(3, "tinted", {}, {attribute("c", video::EVA_COLOR1)});
  const video::IShaderPtr bare = video::test::makeTableShader(4, "bare");
  const video::CMaterialPtr drawn = video::CMaterial::allocate(
      video::test::makeTableRenderer(mDriver.get(), "drawn", {{"a", {{lit}, {textured}}}, {"b", {{tinted}}}}), "drawn");
  const video::CMaterialPtr plain =
      video::CMaterial::allocate(video::test::makeTableRenderer(mDriver.get(), "plain", {{"a", {{bare}}}}), "plain");
  // One bit per attribute type. The second colour is absent, since it is read just by technique
  // "b".
  const u32 drawnAttributes =
      (1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL) | (1u << video::EVA_TEXCOORD0);
  const u32 defaults = CParticleSystemSceneNode::kDefaultFlags;
  const u32 batching = CParticleSystemSceneNode::kBatchingFlag;

  struct SCase {
    const char* name;
    video::CMaterialPtr material;
    // Says whether a source object exists at all, apart from whether its material is null. Both
    // ways of lacking a material must lead to the default flags.
    bool source;
    bool batched;
    u32 flags;
  };
  const SCase cases[] = {
      {"no source", nullptr, false, false, defaults},
      {"a source without a material", nullptr, true, false, defaults},
      {"shaders reading attributes", drawn, true, false, drawnAttributes},
      {"batched", drawn, true, true, drawnAttributes | batching},
      {"shaders reading nothing", plain, true, true, defaults | batching},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    bdae::DocumentWriter doc;
    WriteSmokeAlongX(doc);
    collada::CColladaDatabase database(Write("source.bdae", doc.finish()).c_str());
    const u8* description = database.findParticleSystem("smoke");
    ASSERT_NE(description, nullptr);
    // The description in the database is read-only, so a copy is made in which the batching byte
    // can be set per case.
    std::vector<u8> copy(description, description + format::kParticleSystemSize);
    copy[376] = c.batched ? 1 : 0;
    // The view covers the copy alone, from its first byte to one past its last, so the description
    // counts as lying inside the data. The copy, the spans and the view are declared before the
    // node and so outlive it.
    const std::vector<res::span> spans = {{copy.data(), copy.data() + copy.size()}};
    const res::view view(spans.data(), spans.size());
    const collada::IMaterialSourcePtr source = c.source ? new CMaterialSourceOfSceneNodeTest(c.material) : nullptr;
    const boost::intrusive_ptr<CParticleSystemSceneNode> node(new CParticleSystemSceneNode(view, copy.data()));
    // The node is set up directly and not by the factory, which lets the test choose the source,
    // the user value 7 and the flags it starts from.
    ASSERT_TRUE(node->setup(view, copy.data(), 7, defaults, source));
    EXPECT_EQ(node->getMaterialSource(), source);
    EXPECT_EQ(node->getUserValue(), 7u);
    EXPECT_EQ(node->getCreationFlags(), c.flags);
    // The batching flag is kept among the node's flags but is no vertex attribute, so it is masked
    // out before comparing with what the system bakes.
    EXPECT_EQ(node->getParticleSystem()->vertexAttributeMask, c.flags & ~batching);
  }
}

// The factory gets no material here, so the node starts from the defaults. Binding one later must
// work out the flags anew, and unbinding it must undo that.
TEST_F(ParticleSystemSceneNodeScene, TheBoundMaterialBecomesTheMaterialSource) {
  const video::IShaderPtr shader = video::test::makeTableShader(
      1, "normals", {}, {video::SShaderVertexAttribute("n", video::EVA_NORMAL, video::EVCT_FLOAT, 3, 0)});
  const video::CMaterialPtr material =
      video::CMaterial::allocate(video::test::makeTableRenderer(mDriver.get(), "r", {{"a", {{shader}}}}), "m");
  bdae::DocumentWriter doc;
  WriteSmokeAlongX(doc);
  collada::CColladaDatabase database(Write("bound.bdae", doc.finish()).c_str());
  collada::CColladaFactory factory;
  const collada::ISceneNodeHandle made =
      factory.createParticleSystemSceneNode(database, database.findParticleSystem("smoke"), nullptr, nullptr, nullptr);
  auto* node = dynamic_cast<CParticleSystemSceneNode*>(made.get());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getCreationFlags(), CParticleSystemSceneNode::kDefaultFlags);
  node->setMaterial(0, material);
  ASSERT_TRUE(node->getMaterialSource());
  EXPECT_EQ(node->getMaterialSource()->getMaterial(), material);
  // The shader reads just the normal, and that bit is the whole result: the flags replace the
  // defaults and are not added to them.
  EXPECT_EQ(node->getCreationFlags(), 1u << video::EVA_NORMAL);
  EXPECT_EQ(node->getParticleSystem()->vertexAttributeMask, 1u << video::EVA_NORMAL);
  // Unbound, the node goes back to the defaults.
  node->setMaterial(0, nullptr);
  EXPECT_FALSE(node->getMaterialSource());
  EXPECT_EQ(node->getParticleSystem()->vertexAttributeMask, CParticleSystemSceneNode::kDefaultFlags);
}

TEST_F(ParticleSystemSceneNodeScene, AChannelThatFailedItsLoadingChecksBindsNothing) {
  SKeyedChannel channel = SmokeChannel("smoke_rate_value");
  channel.channel.timeType = 9;  // no such key time encoding
  const SBuiltScene built = Construct(Write("refused.bdae", AnimatedSmoke({channel})));
  ASSERT_TRUE(built.root);
  CParticleSystemSceneNode* smoke = SmokeOf(built);
  ASSERT_NE(smoke, nullptr);
  EXPECT_FALSE(smoke->getParticleSystem()->rateTrack.isBound());
  // Refused at loading, it is never read as a track.
  int trackLines = 0;
  // The comparison is done before the addition and counts as 1 or 0, so this counts the log lines
  // that mention a particle track.
  for (const auto& line : mLog.lines()) trackLines += line.text.find("particle track") != std::string::npos;
  EXPECT_EQ(trackLines, 0);
}

// The instance kind of a force library entry in a node's instance list.
constexpr int32_t kForceInstanceOfSceneNodeTest = 12;

// Covers the force path from document to motion: the emitter's instance lists force links, a
// second node carries the wind, and the particles must drift along z as well as x.
TEST_F(ParticleSystemSceneNodeScene, AWindNamedByTheInstancesForceLinksBlowsTheParticlesAlongItsAxis) {
  bdae::DocumentWriter doc;
  doc.effect(doc.library(format::kRootEffects, 1, format::kEffectSize), "effect");
  doc.material(doc.library(format::kRootMaterials, 1, format::kMaterialSize), "spark", 0);
  WriteSmokeAlongX(doc);
  // A wind of strength 0.002 along its node's z axis, without turbulence.
  bdae::ForceDescription wind;
  wind.kind = 1;
  wind.id = "wind";
  wind.parameters = {0.002f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  bdae::Force(doc, doc.library(format::kRootForces, 1, format::kForceSize), wind);

  const bdae::Place nodes = doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize),
                                            "scene", 2);
  doc.node(nodes, "emitter", "Emitter");
  doc.instance(doc.instances(nodes, 1), bdae::kParticleSystem,
               bdae::ParticleSystemInstance(doc, "#smoke", {0}, {"#Gusts", "#nowhere"}));
  // Node records lie one after the other, so the second node begins one node size after the first.
  const bdae::Place gusts = nodes.at(format::kNodeSize);
  doc.node(gusts, "gusts", "Gusts");
  // The wind is a library entry placed on this node by an instance. The emitter's link "#Gusts"
  // names the node that carries the force, not the force's own id "wind".
  doc.instance(doc.instances(gusts, 1), kForceInstanceOfSceneNodeTest, doc.urlRecord(16, "#wind"));
  bdae::SceneInstances(doc, {"#scene"});
  const std::string path = Write("wind.bdae", doc.finish());

  const SBuiltScene built = Construct(path);
  const scene::CSceneManagerPtr& manager = built.manager;
  const boost::intrusive_ptr<collada::CRootSceneNode>& root = built.root;
  ASSERT_TRUE(root);
  EXPECT_EQ(mLog.count("not available"), 0);
  const scene::ISceneNodePtr force = root->findNodeByType(collada::ps::CForceSceneNode::kType);
  ASSERT_TRUE(force);
  EXPECT_STREQ(force->getUID(), "wind");
  auto* smoke = static_cast<CParticleSystemSceneNode*>(root->findNodeByType(CParticleSystemSceneNode::kType).get());
  ASSERT_NE(smoke, nullptr);
  // Linked at the end of construction: the first link finds the node
  // ignoring case, the second nothing.
  ASSERT_EQ(smoke->getForceCount(), 2u);
  EXPECT_EQ(smoke->getForce(0), force.get());
  EXPECT_EQ(smoke->getForce(1), nullptr);
  collada::ps::CColladaParticleSystem* system = smoke->getParticleSystem();
  ASSERT_NE(system, nullptr);
  // Two links but one force: the link that found nothing keeps a null slot in the node and adds
  // nothing to the system.
  EXPECT_EQ(system->forces.size(), 1u);
  // A document without channels gives the node no animation.
  EXPECT_FALSE(system->animationData);

  manager->getRootSceneNode()->addChild(root.get());
  const scene::CCameraSceneNodePtr camera(new scene::CCameraSceneNode(-1, core::vector3df(0.0f, 0.0f, -50.0f)));
  manager->getRootSceneNode()->addChild(camera.get());
  manager->setActiveCamera(camera);
  EXPECT_GT(AnimateAndDrawSixtyFrames(*manager), 0u);
  // The comparison of an older with a younger particle below needs at least two of them.
  ASSERT_GE(system->particles.size(), 2u);
  // Emitted along x, blown along z: the older a particle, the further.
  for (const collada::ps::SParticle* particle : system->particles) {
    EXPECT_GT(particle->position.X, 0.0f);
    EXPECT_EQ(particle->position.Y, 0.0f);
    EXPECT_GT(particle->position.Z, 0.0f);
  }
  const collada::ps::SParticle* oldest = system->particles.front();
  const collada::ps::SParticle* youngest = system->particles.front();
  // Speed along x is constant and the same for all, and the wind pushes along z alone, so a larger
  // x means an older particle.
  for (const collada::ps::SParticle* particle : system->particles) {
    if (particle->position.X > oldest->position.X) oldest = particle;
    if (particle->position.X < youngest->position.X) youngest = particle;
  }
  EXPECT_GT(oldest->position.Z, youngest->position.Z);
  manager->setActiveCamera(nullptr);
  camera->remove();
  root->remove();
}

class ForceSceneNodeTest : public ColladaTest {};

// The first entry of the document's force library.
const u8* ForceLibraryOfSceneNodeTest(const collada::CColladaDatabase& database) {
  // The root record refers to the force library at a fixed offset. The pointer answered leads to
  // its first entry, and further entries follow at steps of kForceSize.
  const auto* root = reinterpret_cast<const u8*>(database.getCollada());
  return database.getView().arrayOf(root + format::kRootForces, format::kForceSize).first;
}

TEST_F(ForceSceneNodeTest, EachKindTakesItsParameterRecordAndBadDescriptionsBuildNothing) {
  bdae::DocumentWriter doc;
  std::vector<bdae::ForceDescription> forces(6);
  for (s32 i = 0; i < 6; ++i) {
    forces[i].kind = i;
    forces[i].id = "force" + std::to_string(i);
    forces[i].absolute = i == 1;
    // The values differ for each kind and place: kind 1 gets 11, 12, 13 and so on. A parameter
    // read from the wrong entry or place would show as a wrong number.
    for (u32 k = 0; k < 12; ++k) forces[i].parameters.push_back(static_cast<f32>(10 * i + k + 1));
    forces[i].mode = 1;
  }
  const bdae::Place first = doc.library(format::kRootForces, 6, format::kForceSize);
  for (u32 i = 0; i < 6; ++i) bdae::Force(doc, first.at(i * format::kForceSize), forces[i]);
  collada::CColladaDatabase database(Write("forces.bdae", doc.finish()).c_str());
  const u8* entries = ForceLibraryOfSceneNodeTest(database);
  ASSERT_NE(entries, nullptr);
  collada::CColladaFactory factory;
  struct SCase {
    s32 kind;
    bool built;
  };
  // Kinds 0 to 3 are known and build a node. 4 and 5 are the first two past them and must give
  // null and a log line with the id and the kind.
  const SCase cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {5, false}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.kind);
    mLog.clear();
    const u8* entry = entries + c.kind * format::kForceSize;
    const collada::ISceneNodeHandle node = factory.createLibrary188NodeType0(database, entry);
    EXPECT_EQ(node != nullptr, c.built);
    const std::string unknown =
        "CForceSceneNode: [force" + std::to_string(c.kind) + "] has the unknown force kind " + std::to_string(c.kind);
    EXPECT_EQ(mLog.count(unknown), c.built ? 0 : 1);
    if (!node) continue;
    auto* force = static_cast<collada::ps::CForceSceneNode*>(node.get());
    // Little-endian bytes 64 61 65 66, the text "daef", against "daeg" for the emitter node.
    EXPECT_EQ(force->getType(), 0x66656164u);
    EXPECT_EQ(force->getKind(), c.kind);
    EXPECT_EQ(force->isAbsolute(), c.kind == 1);
    EXPECT_EQ(force->getUID(), "force" + std::to_string(c.kind));
    // Without a parent: the own relative transformation when absolute, else
    // the own absolute one.
    force->setPosition(core::vector3df(4.0f, 5.0f, 6.0f));
    // The flag keeps its value. The call makes the force settle which transformation it reads
    // under that flag before the check below.
    force->setAbsolute(force->isAbsolute());
    // The relative transformation holds the new position; the absolute one
    // waits for the next update.
    EXPECT_EQ(force->getForceTransform()[12], c.kind == 1 ? 4.0f : 0.0f);
  }
  // The wind's record: strength, fall-off, mode, turbulence amount and rate.
  const collada::ISceneNodeHandle windNode = factory.createLibrary188NodeType1(database, entries + format::kForceSize);
  const collada::ps::SWindForceParams* wind =
      static_cast<collada::ps::CForceSceneNode*>(windNode.get())->getWindParams();
  ASSERT_NE(wind, nullptr);
  // Kind 1 was given 11, 12, 13, 14, 15 and so on. The fields take 11, 12, 14 and 15, and in the
  // third place stands the mode, which was set to 1.
  EXPECT_EQ(wind->strength, 11.0f);
  EXPECT_EQ(wind->attenuation, 12.0f);
  EXPECT_EQ(wind->mode, 1);
  EXPECT_EQ(wind->turbulence, 14.0f);
  EXPECT_EQ(wind->turbulenceScale, 15.0f);

  // A description or parameter record outside the archive.
  const u8 outside[format::kForceSize] = {};
  mLog.clear();
  EXPECT_FALSE(factory.createLibrary188NodeType1(database, outside));
  EXPECT_EQ(mLog.count("CForceSceneNode: the force description lies outside the archive"), 1);
}

TEST_F(ForceSceneNodeTest, AParentedForceReadsItsParentsTransformationAndIsNeverDrawn) {
  bdae::DocumentWriter doc;
  bdae::ForceDescription wind;
  wind.id = "wind";
  wind.parameters = {1.0f, 0.0f, 0.0f};
  bdae::Force(doc, doc.library(format::kRootForces, 1, format::kForceSize), wind);
  collada::CColladaDatabase database(Write("force.bdae", doc.finish()).c_str());
  const u8* entry = ForceLibraryOfSceneNodeTest(database);
  const boost::intrusive_ptr<collada::ps::CForceSceneNode> force = collada::ps::CForceSceneNode::create(
      database.getView(), entry);
  ASSERT_TRUE(force);
  const scene::CEmptySceneNodePtr parent(new scene::CEmptySceneNode);
  parent->setPosition(core::vector3df(1.0f, 2.0f, 3.0f));
  parent->addChild(force.get());
  // The parent's absolute transformation waits for its update; its relative
  // one holds its position already.
  force->setAbsolute(false);
  EXPECT_EQ(force->getForceTransform()[12], 0.0f);
  force->setAbsolute(true);
  EXPECT_EQ(force->getForceTransform()[12], 1.0f);
  EXPECT_EQ(force->getForceTransform()[14], 3.0f);
  // After the parent goes, the force reads the node's own transformation.
  parent->removeAll();
  // The step makes the force notice that its parent is gone. Its own position was never set, so x
  // is 0 and no longer the parent's 1.
  force->onAnimate(0.0f);
  EXPECT_EQ(force->getForceTransform()[12], 0.0f);
  parent->addChild(force.get());

  boost::intrusive_ptr<CSceneRecordingDriver> driver(new CSceneRecordingDriver);
  scene::CSceneManagerPtr manager(new scene::CSceneManager(nullptr, driver.get()));
  CCountingRegisterer registerer;
  manager->setNodeRegisterer(&registerer);
  manager->getRootSceneNode()->addChild(parent.get());
  force->setVisible(true);
  // The node is visible and sits in a scene with a registerer, so nothing but its own refusal
  // keeps the list of passes empty.
  force->onRegisterSceneNode(nullptr);
  EXPECT_TRUE(registerer.passes.empty());
  manager->setNodeRegisterer(nullptr);
  parent->remove();
}

TEST_F(ForceSceneNodeTest, TheAbsoluteFlagTravelsThroughAttributes) {
  bdae::DocumentWriter doc;
  const bdae::Place first = doc.library(format::kRootForces, 2, format::kForceSize);
  for (u32 i = 0; i < 2; ++i) {
    bdae::ForceDescription force;
    force.id = "wind" + std::to_string(i);
    // The first force is absolute and the second is not, so reading the first one's attributes
    // into the second has to change its flag.
    force.absolute = i == 0;
    force.parameters = {1.0f, 0.0f, 0.0f};
    bdae::Force(doc, first.at(i * format::kForceSize), force);
  }
  collada::CColladaDatabase database(Write("forces.bdae", doc.finish()).c_str());
  const u8* entries = ForceLibraryOfSceneNodeTest(database);
  const auto absolute = collada::ps::CForceSceneNode::create(database.getView(), entries);
  const auto relative = collada::ps::CForceSceneNode::create(database.getView(), entries + format::kForceSize);
  ASSERT_TRUE(absolute && relative);
  io::CAttributes attributes;
  absolute->serializeAttributes(&attributes);
  EXPECT_TRUE(attributes.getAttributeAsBool("isAbsolute"));
  relative->deserializeAttributes(&attributes);
  EXPECT_TRUE(relative->isAbsolute());
  relative->setPosition(core::vector3df(7.0f, 0.0f, 0.0f));
  relative->setAbsolute(relative->isAbsolute());
  // The position is set without an update, so 7 can come just from the relative transformation.
  // Had the flag not reached the choice of transformation, this would read 0.
  EXPECT_EQ(relative->getForceTransform()[12], 7.0f);
}

}  // namespace orvane::test::particleSystemSceneNodeTest
