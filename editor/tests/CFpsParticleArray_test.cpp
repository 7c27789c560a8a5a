// The particle record and the 500-record pool: adding, removing, the update
// step with its tracks and fields, and mesh particles' scene nodes.
#include "ParticlesSystem/CFpsParticleArray.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
#include "buildPaths.h"

namespace fps_particle_array_test {

using cindel::CFpsParticleArray;
using cindel::SParticle;
using effect_parts_test::CTestEmitterView;
using orvane::core::vector3df;
using orvane::scene::CEmptySceneNode;
using orvane::scene::CEmptySceneNodePtr;

// Compares addresses over the direct children only, so a grandchild counts as not attached, and a
// null child gives false because no listed node has a null address.
bool IsChildOf(orvane::scene::ISceneNode& parent, orvane::scene::ISceneNode* child) {
  for (orvane::scene::ISceneNode& node : parent.getChildren()) {
    if (&node == child) return true;
  }
  return false;
}

// Type 1 is the value a record also reports after setType(EPT_QUAD_BILLBOARD) in the mesh test
// further down.
TEST(SParticle, NewRecordIsABillboardWithoutNodeAndIdentityRotation) {
  SParticle particle;
  EXPECT_EQ(particle.getType(), 1);
  EXPECT_FALSE(particle.meshNode);
  EXPECT_TRUE(particle.spawnRotation.isIdentity());
  EXPECT_EQ(particle.color.color, 0u);
  EXPECT_EQ(particle.position, vector3df());
}

// init resets the age, the weight and the alive flag for a new life but keeps the node pointer. A
// node left from the slot's earlier use is therefore only hidden and can be used again.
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

  // The count is read just before the copy, so the check depends only on the one reference the
  // assignment adds, not on how many holders there were already.
  const int32_t before = node->getReferenceCount();
  SParticle copy;
  copy = particle;
  EXPECT_EQ(copy.meshNode.get(), node.get());
  EXPECT_EQ(node->getReferenceCount(), before + 1);
}

// A full pool refuses a new record by returning null and leaves its count alone, so callers of add
// have to check the pointer whenever the pool may be full.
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

// Removal does not keep the order. With life times as labels, 0 1 2 loses its last record and
// becomes 0 1. After 2 is added again, removing index 0 puts the last record there and gives 2 1.
// An index or reference held across a remove may therefore name another particle.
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
  // The count is 2 here, so index 2 is the first one past the end and -1 lies before the start.
  // Both calls must leave the pool as it is.
  pool.remove(-1);
  EXPECT_EQ(pool.getCount(), 2);
}

// A live particle of that emitter, one second of life.
SParticle& Living(CFpsParticleArray& pool, CTestEmitterView& emitter) {
  // add is dereferenced without a check, so the pool must have room. The result refers to the slot
  // inside the pool, not to a copy, and a later remove can put another record there.
  SParticle& particle = *pool.add();
  particle.init(&emitter);
  particle.lifeTime = 1.0f;
  return particle;
}

// The record dies only when its age goes above its life. The age goes from 0.5 to 1.0, equal to
// the life, and the particle still moves. At 1.1 it dies, and that step leaves the position alone.
TEST(CFpsParticleArray, AgeEqualToLifeLivesThatStep) {
  CFpsParticleArray pool;
  CTestEmitterView emitter;
  SParticle& particle = Living(pool, emitter);
  particle.age = 0.5f;
  particle.velocity = vector3df(0.001f, 0, 0);
  particle.update(0.5f);
  EXPECT_TRUE(particle.alive);
  EXPECT_EQ(particle.age, 1.0f);
  // Velocity is in units per millisecond while the step is in seconds: 0.001 x 0.5 x 1000 = 0.5.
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
  // 0.2 - 0.2 is exactly 0, and age 0 still counts as alive. The next step takes the age to -0.01,
  // and that kills the record.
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
  // The step covers 0.001 x 500 = 0.5 on each axis before scaling. The parent's scale of 2, 3 and
  // 1 makes that 1.0, 1.5 and 0.5, added to the start at 1. lastPosition keeps the place from
  // before the move, and the emitter's box takes in the new one.
  particle.update(0.5f);
  EXPECT_EQ(particle.lastPosition, vector3df(1, 1, 1));
  EXPECT_FLOAT_EQ(particle.position.X, 2.0f);
  EXPECT_FLOAT_EQ(particle.position.Y, 2.5f);
  EXPECT_FLOAT_EQ(particle.position.Z, 1.5f);
  EXPECT_EQ(emitter.box.MaxCorner, particle.position);

  // Without a parent, scale 1.
  emitter.parent->removeChild(emitter.node.get());
  particle.update(0.1f);
  // 0.001 x 100 adds 0.1 to 2.0. With the former parent's scale of 2 still applied it would be
  // 2.2.
  EXPECT_FLOAT_EQ(particle.position.X, 2.1f);
}

// Colour channel values and the bytes they show: truncated toward zero, the
// low eight bits kept, 0 for what is not finite.
struct SChannelCase {
  float value;
  unsigned byte;
};
// Worked values: 300.7 becomes 300, and 300 - 256 = 44. -1.5 becomes -1, whose low eight bits are
// all set, so 255. 65791 is 257 x 256 - 1, so 255 again. 2147483520 is 2^31 - 128, which leaves
// 128.
const std::vector<SChannelCase>& ChannelCases() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Static, so the reference handed out stays valid after the call and the list is built only
  // once.
  static const std::vector<SChannelCase> cases = {
      {0.0f, 0},
      {-0.0f, 0},
      {0.99f, 0},
      {255.9f, 255},
      {256.0f, 0},
      {300.7f, 44},
      {-1.5f, 255},
      {-256.0f, 0},
      {-257.0f, 255},
      {65791.0f, 255},
      {nan, 0},
      {inf, 0},
      {-inf, 0},
      {1e30f, 0},
      {-1e30f, 0},
      {2147483520.0f, 128},
      {-2147483520.0f, 128},
      {2147483648.0f, 0},
      {-2147483648.0f, 0},
      {3e9f, 0},
  };
  return cases;
}

TEST(CFpsParticleArray, ColourChannelsKeepTheirLowEightBits) {
  for (const SChannelCase& c : ChannelCases()) EXPECT_EQ(cindel::ColorChannelByte(c.value), c.byte) << c.value;
  CFpsParticleArray pool;
  CTestEmitterView emitter;
  emitter.color = std::make_unique<cindel::CPSAnim_Color>();
  emitter.color->setNumKeyFrames(3);
  emitter.color->setKeyFrame(1, 0.0f, 0, 0, 0, 0);
  // The step ends at life fraction 1, exactly on this key. Its red of 256 wraps to 0 and is not
  // held at 255, while the other three fit a byte and come through unchanged.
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

TEST(CFpsParticleArray, AStepCutsEveryColourChannelToItsLowEightBits) {
  // A track past its last key gives that key's values as they are.
  const std::vector<SChannelCase>& cases = ChannelCases();
  const size_t count = cases.size();
  // Each case in each channel, the others holding neighbouring cases.
  for (size_t first = 0; first < count; ++first) {
    // The remainder wraps the neighbours round the end of the list: with 20 cases, first = 19
    // takes cases 19, 0, 1 and 2. Every value thus passes through all four channels once.
    const SChannelCase& r = cases[first];
    const SChannelCase& g = cases[(first + 1) % count];
    const SChannelCase& b = cases[(first + 2) % count];
    const SChannelCase& a = cases[(first + 3) % count];
    CFpsParticleArray pool;
    CTestEmitterView emitter;
    emitter.color = std::make_unique<cindel::CPSAnim_Color>();
    emitter.color->setNumKeyFrames(3);
    // The particle ends near 0.7, past this last key at 0.5, so nothing is blended. Between keys,
    // values such as NaN or 1e30 would swamp the other end of the line and the table's bytes would
    // no longer apply.
    emitter.color->setKeyFrame(2, 0.5f, r.value, g.value, b.value, a.value);
    SParticle& particle = Living(pool, emitter);
    // These start bytes run from 1 to 4, and no case expects any of them, so a channel that
    // wrongly kept the start colour would show up.
    particle.startColor = orvane::video::SColor(1, 2, 3, 4);
    particle.age = 0.6f;
    particle.update(0.1f);
    SCOPED_TRACE(testing::Message() << r.value << ", " << g.value << ", " << b.value << ", " << a.value);
    EXPECT_EQ(particle.color.getRed(), r.byte);
    EXPECT_EQ(particle.color.getGreen(), g.byte);
    EXPECT_EQ(particle.color.getBlue(), b.byte);
    EXPECT_EQ(particle.color.getAlpha(), a.byte);
  }
}

TEST(CFpsParticleArray, AStepBlendsTheStartColourFromItsBytes) {
  // Keys 0 and 1 stand for the start colour; halfway to key 2 at 0.5.
  CFpsParticleArray pool;
  CTestEmitterView emitter;
  emitter.color = std::make_unique<cindel::CPSAnim_Color>();
  emitter.color->setNumKeyFrames(3);
  emitter.color->setKeyFrame(2, 0.5f, 100, 0, 255, 0);
  SParticle& particle = Living(pool, emitter);
  particle.startColor = orvane::video::SColor(200, 255, 128, 10);  // alpha, red, green, blue
  // 0.125 + 0.125 is exactly 0.25 in floating point, so the blend share is exactly one half and
  // the truncated bytes below do not hang on rounding.
  particle.age = 0.125f;
  particle.update(0.125f);
  EXPECT_EQ(particle.color.getRed(), 177u);    // 255 - 155 / 2, truncated
  EXPECT_EQ(particle.color.getGreen(), 64u);   // 128 / 2
  EXPECT_EQ(particle.color.getBlue(), 132u);   // 10 + 245 / 2, truncated
  EXPECT_EQ(particle.color.getAlpha(), 100u);  // 200 / 2
}

// The number of floats representable between a and b, for tolerances.
int64_t UlpsApart(float a, float b) {
  // The bits of floats with the same sign sort like integers. Negative ones are mirrored below
  // zero, so -0 and +0 both map to 0 and the count runs on through zero: the smallest positive and
  // the smallest negative float are 2 apart.
  const auto ordered = [](float f) {
    int32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits < 0 ? -static_cast<int64_t>(bits & 0x7FFFFFFF) : static_cast<int64_t>(bits);
  };
  // The 64-bit type matters here, because the distance between a large negative and a large
  // positive float does not fit in 32 bits.
  return std::llabs(ordered(a) - ordered(b));
}

// Works out the expected line independently in double precision and compares each stepped particle
// with it, for a short track with uneven keys and for a long one.
TEST(CFpsParticleArray, SizesAndDirectionsFollowTheLineBetweenTheirKeys) {
  // Key times; keys 0 and 1 are the start value. Twenty keys take more
  // segments than a frame keeps reciprocals for.
  const std::vector<float> many = [] {
    std::vector<float> times = {0.0f, 0.0f};
    for (int key = 2; key < 20; ++key) times.push_back(static_cast<float>(key) / 20.0f);
    return times;
  }();
  // Keys 2 and 3 share the time 0.3, so the track jumps there instead of sloping, and the gaps
  // between the other keys all differ.
  const std::vector<float> uneven = {0.0f, 0.05f, 0.3f, 0.3f, 0.7f, 0.95f};
  for (const std::vector<float>* times : {&uneven, &many}) {
    CTestEmitterView emitter;
    emitter.size = std::make_unique<cindel::CPSAnim_Size>();
    emitter.direction = std::make_unique<cindel::CPSAnim_Dir>();
    const int32_t count = static_cast<int32_t>(times->size());
    emitter.size->setNumKeyFrames(count);
    emitter.direction->setNumKeyFrames(count);
    const auto sizeOf = [](int key) {
      const float f = static_cast<float>(key);
      return orvane::core::vector2df(0.3f + 0.7f * f, 5.0f - 0.45f * f);
    };
    const auto directionOf = [](int key) {
      const float f = static_cast<float>(key);
      return vector3df(0.001f * f, -0.003f + 0.0007f * f, 0.0002f * f * f);
    };
    for (int key = 0; key < count; ++key) {
      // Keys 0 and 1 get values of their own here, yet the expected result below uses the
      // particle's start size and velocity for them. A step that read the stored values of those
      // two keys would fail.
      emitter.size->setKeyFrame(key, (*times)[key], sizeOf(key).X, sizeOf(key).Y);
      const vector3df d = directionOf(key);
      emitter.direction->setKeyFrame(key, (*times)[key], d.X, d.Y, d.Z);
    }
    const orvane::core::vector2df startSize(2.0f, 3.0f);
    const vector3df startVelocity(0.004f, 0.003f, 0.002f);
    CFpsParticleArray pool;
    for (int probe = 1; probe < 40; ++probe) {
      SParticle& particle = Living(pool, emitter);
      particle.startWidth = startSize.X;
      particle.startHeight = startSize.Y;
      particle.startVelocity = startVelocity;
      // The probes end at ages from 0.025 to 0.975, which reaches beyond the last key at 0.95 in
      // both tracks. Each probe takes a fresh slot, 39 for each track, well within the pool's 500.
      particle.age = static_cast<float>(probe) / 40.0f - 0.01f;
      particle.update(0.01f);
      // Read back after the step, so the expected line uses the age as the particle rounded it.
      // With a life of 1 the age is also the life fraction.
      const float t = particle.age;
      // The last key at or before t and the straight line to the next.
      int32_t c = count - 1;
      while (c >= 0 && !((*times)[c] <= t)) --c;
      // Searching from the end picks the later of two keys at the same time. In the uneven track
      // at t = 0.5 this gives key 3 at 0.3, with key 4 at 0.7 next and a share of one half.
      ASSERT_GE(c, 0);
      orvane::core::vector2df size = c < 2 ? startSize : sizeOf(c);
      vector3df direction = c < 2 ? startVelocity : directionOf(c);
      // On the last key there is no next one, so the expected value stays at that key's value for
      // the rest of the life.
      if (c + 1 < count) {
        const orvane::core::vector2df nextSize = c + 1 < 2 ? startSize : sizeOf(c + 1);
        const vector3df nextDirection = c + 1 < 2 ? startVelocity : directionOf(c + 1);
        const double span = static_cast<double>((*times)[c + 1]) - (*times)[c];
        const double share = span > 0.0 ? (static_cast<double>(t) - (*times)[c]) / span : 1.0;
        const auto along = [share](float from, float to) {
          // Computed in double and rounded to float once at the end, so the reference adds hardly
          // any error of its own.
          return static_cast<float>(from + (static_cast<double>(to) - from) * share);
        };
        size = orvane::core::vector2df(along(size.X, nextSize.X), along(size.Y, nextSize.Y));
        direction = vector3df(along(direction.X, nextDirection.X), along(direction.Y, nextDirection.Y),
                              along(direction.Z, nextDirection.Z));
      }
      SCOPED_TRACE(testing::Message() << count << " keys at " << t);
      // Float steps against the exact line: a few units in the last place,
      // or the rounding of the keys' difference where the line crosses 0.
      const auto near = [](float actual, float expected, float scale) {
        // Near zero neighbouring floats lie so close together that a tiny absolute error spans
        // many of them. The second test therefore allows an error in proportion to the size of the
        // key values.
        return UlpsApart(actual, expected) <= 4 || std::fabs(actual - expected) <= 4e-7f * scale;
      };
      // Each scale is a little above the largest key magnitude of its channel over twenty keys.
      // Width, for example, reaches 0.3 + 0.7 x 19 = 13.6, and the Z direction 0.0002 x 361 =
      // 0.0722.
      EXPECT_PRED3(near, particle.width, size.X, 14.0f);
      EXPECT_PRED3(near, particle.height, size.Y, 5.0f);
      EXPECT_PRED3(near, particle.velocity.X, direction.X, 0.02f);
      EXPECT_PRED3(near, particle.velocity.Y, direction.Y, 0.02f);
      EXPECT_PRED3(near, particle.velocity.Z, direction.Z, 0.08f);
    }
  }
}

// One pass over the pool must step the records, drop the dead ones and grow the box, with the same
// result as adding the survivors one at a time.
TEST(CFpsParticleArray, AFrameKeepsTheLivingAndBoundsThemAsTheBoxGrowsPointByPoint) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct SRecord {
    vector3df position;
    float age;  // of a life of 1 s; above it the record dies this frame
    bool mesh;
    bool ownEmitter;
  };
  const SRecord records[] = {
      {vector3df(1, 2, 3), 0.1f, false, true},        {vector3df(-4, 0.5f, 9), 0.2f, false, true},
      {vector3df(100, 100, 100), 2.0f, false, true},  {vector3df(nan, -7, 0), 0.3f, false, true},
      {vector3df(0, 0, 0), 0.4f, true, true},         {vector3df(-0.0f, 3, -12), 0.5f, false, false},
      {vector3df(-50, -50, -50), 5.0f, false, false}, {vector3df(2, nan, nan), 0.6f, false, true},
  };
  CTestEmitterView emitter;
  CTestEmitterView other;
  CEmptySceneNodePtr meshNode(new CEmptySceneNode());
  // The mesh record sits at the origin, but the box must take in its node's bounds. Their Y of -20
  // and X of 6 appear in the final corners.
  meshNode->setBoundingBox(orvane::core::aabbox3df(-1, -20, 4, 6, -19, 5));
  CFpsParticleArray pool;
  for (const SRecord& r : records) {
    SParticle& particle = Living(pool, r.ownEmitter ? emitter : other);
    particle.position = r.position;
    particle.age = r.age;
    if (r.mesh) {
      particle.meshNode = meshNode;
      particle.setType(cindel::EPT_MESH);
    }
  }
  // The box as it grows a point at a time from (0.5, 0.5, 0.5).
  orvane::core::aabbox3df expected(vector3df(0.5f, 0.5f, 0.5f));
  int living = 0;
  for (const SRecord& r : records) {
    // The same limit as in the particle's own step: only an age above the life is dead. The
    // records at 100 and -50 fall out here and would show in the corners if they were counted.
    if (r.age + 0.01f > 1.0f) continue;
    ++living;
    if (r.mesh) {
      expected.addInternalBox(meshNode->getBoundingBox());
    } else {
      expected.addInternalPoint(r.position);
    }
  }
  ASSERT_EQ(living, 6);
  orvane::core::aabbox3df box(vector3df(0.5f, 0.5f, 0.5f));
  // The sources come from one emitter, yet one living record belongs to the other. That record
  // must still be kept and bounded: its Z of -12 is the box's lowest.
  const cindel::SParticleStepSources sources = cindel::SParticleStepSources::Of(&emitter);
  cindel::StepParticles(pool, 0.01f, sources, &emitter, box);
  EXPECT_EQ(pool.getCount(), living);
  // Records are checked from the front up to the count, so a dead one left in a gap would be
  // found.
  for (int i = 0; i < pool.getCount(); ++i) EXPECT_TRUE(pool[i].alive) << i;
  EXPECT_EQ(box.MinCorner, expected.MinCorner);
  EXPECT_EQ(box.MaxCorner, expected.MaxCorner);
  // Literal corners guard the expected box itself. The minimum comes from the second record, the
  // mesh bounds and the other emitter's record in turn, and the NaN coordinates must not reach any
  // corner.
  EXPECT_EQ(expected.MinCorner, vector3df(-4, -20, -12));
  EXPECT_EQ(expected.MaxCorner, vector3df(6, 3, 9));
}

TEST(CFpsParticleArray, UpdateEvaluatesTracksThenForceFields) {
  CFpsParticleArray pool;
  CTestEmitterView emitter;
  emitter.size = std::make_unique<cindel::CPSAnim_Size>();
  emitter.size->setNumKeyFrames(3);
  emitter.size->setKeyFrame(1, 0.0f, 0, 0);
  emitter.size->setKeyFrame(2, 1.0f, 4, 6);
  emitter.direction = std::make_unique<cindel::CPSAnim_Dir>();
  // This single key has no value set. The track then yields the particle's start velocity, which
  // replaces the 5, 5, 5 set below.
  emitter.direction->setNumKeyFrames(1);
  emitter.influences = std::make_unique<cindel::CPSAnim_CSInfluences>();
  emitter.influences->setLocalWeight(cindel::CPSAnim_CSInfluences::CHANNEL_POSITION, 0, 0.75f);
  // The field acts after the direction track and adds -0.01 x 0.5 = -0.005 to Z. In the opposite
  // order the track would overwrite the velocity and Z would end at 0.
  emitter.fields.push_back(new cindel::CFFGravity(vector3df(0, 0, -0.01f), 0, 1));
  SParticle& particle = Living(pool, emitter);
  particle.startWidth = 2;
  particle.startHeight = 2;
  particle.startVelocity = vector3df(0.001f, 0, 0);
  particle.velocity = vector3df(5, 5, 5);
  // Copied before either step, so both forms of update start from the same state. The copy lives
  // outside the pool, which a step on a single record does not need.
  SParticle framed = particle;
  particle.update(0.5f);
  framed.update(0.5f, cindel::SParticleStepSources::Of(&emitter));
  // Halfway to the last key, width goes from 2 towards 4 and gives 3, and height from 2 towards 6
  // gives 4.
  for (const SParticle* stepped : {&particle, &framed}) {
    EXPECT_FLOAT_EQ(stepped->width, 3.0f);
    EXPECT_FLOAT_EQ(stepped->height, 4.0f);
    // The direction track's start velocity, then gravity x dt.
    EXPECT_EQ(stepped->velocity, vector3df(0.001f, 0, -0.005f));
    EXPECT_EQ(stepped->localWeight, 0.75f);
  }
}

TEST(CFpsParticleArray, DisabledGravitiesAndSpinsDoNothingInAFrameAsInALoneStep) {
  CTestEmitterView emitter;
  cindel::IForceFieldPtr offGravity(new cindel::CFFGravity(vector3df(0, 0, -1), 0, 1));
  offGravity->setEnabled(false);
  cindel::IForceFieldPtr offSpin(new cindel::CFFSpin(0, 360, 0, 1));
  offSpin->setEnabled(false);
  // The active gravity stands between the two disabled fields, so skipping one must not end the
  // walk over the list. It adds -0.02 x 0.5 = -0.01 to Y.
  emitter.fields = {offGravity, new cindel::CFFGravity(vector3df(0, -0.02f, 0), 0, 1), offSpin};
  CFpsParticleArray pool;
  SParticle& particle = Living(pool, emitter);
  particle.age = 0.25f;
  particle.velocity = vector3df(0.001f, 0, 0);
  particle.spinAngle = 0.5f;
  // A speed other than 0 with an unchanged angle shows that, with the spin field off, the speed
  // alone does not turn the particle.
  particle.spinSpeed = 2.0f;
  SParticle framed = particle;
  particle.update(0.5f);
  framed.update(0.5f, cindel::SParticleStepSources::Of(&emitter));
  for (const SParticle* stepped : {&particle, &framed}) {
    // Only the enabled gravity x dt; the spin angle as it was.
    EXPECT_EQ(stepped->velocity, vector3df(0.001f, -0.01f, 0));
    EXPECT_EQ(stepped->spinAngle, 0.5f);
  }
}

// Steps each record twice, once reading the emitter directly and once through gathered sources,
// and then evaluates each track alone. All three must agree exactly, whether the tracks share key
// times, differ or are absent.
TEST(CFpsParticleArray, EachTrackGivesWhatItGivesOnItsOwnWhateverKeyTimesTheOthersHave) {
  // Key time sets; a track of "-" is absent.
  const std::vector<float> a = {0, 0, 0.25f, 0.5f, 1.0f};
  const std::vector<float> b = {0, 0, 0.4f, 0.6f, 0.9f};
  const std::vector<float> c = {0, 0, 0.3f};
  // Keys 3 and 4 at one time: no slope between them.
  const std::vector<float> d = {0, 0, 0.5f, 0.7f, 0.7f, 1.0f};
  const std::vector<float> none;
  struct SCase {
    const char* name;
    const std::vector<float>* colours;
    const std::vector<float>* sizes;
    const std::vector<float>* directions;
  };
  const SCase cases[] = {
      {"all alike", &a, &a, &a},        {"colours apart", &b, &a, &a},        {"sizes apart", &a, &b, &a},
      {"directions apart", &a, &a, &b}, {"no colours, alike", &none, &a, &a}, {"no colours, apart", &none, &a, &b},
      {"no sizes", &a, &none, &a},      {"fewer size keys", &a, &c, &a},      {"only directions", &none, &none, &b},
      {"all alike, keys at one time", &d, &d, &d}, {"all alike, past the last key", &c, &c, &c},
      {"no colours, past the last key", &none, &c, &c},
  };
  for (const SCase& k : cases) {
    CTestEmitterView emitter;
    // An empty time list leaves the track pointer unset, which is how the emitter says it has no
    // such track.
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
      // Taken from the stored age before the step and not from fraction, because the checks below
      // are exact and subtracting and adding 0.01 can change the last bit.
      const float t = (particle.age + 0.01f) / particle.lifeTime;
      // The same record through the emitter's frame, which gathers what the
      // step reads once for all its particles.
      SParticle framed = particle;
      particle.update(0.01f);
      framed.update(0.01f, cindel::SParticleStepSources::Of(&emitter));
      SCOPED_TRACE(testing::Message() << k.name << " at " << t);
      EXPECT_EQ(framed.color.color, particle.color.color);
      EXPECT_EQ(framed.width, particle.width);
      EXPECT_EQ(framed.height, particle.height);
      EXPECT_EQ(framed.velocity, particle.velocity);
      EXPECT_EQ(framed.position, particle.position);
      // Each track on its own at the particle's life fraction.
      if (emitter.color) {
        orvane::video::SColorf expected;
        // The float colour lists red, green, blue, alpha, while SColor above takes alpha first, so
        // 40, 10, 20, 30 there is the same colour as 10, 20, 30, 40 here.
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

// The node follows the particle while the type is mesh: 0.002 x 500 ms moves both to Y = 1.
// Changing to another type takes the node out of the emitter's tree.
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
  // Written straight to the field, without setType, so the detaching checked below is the work of
  // remove alone. The first particle still holds slot 0, which makes this one index 1.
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
    // The factory receives a plain pointer to the file system, so it has to be gone before the
    // file system is.
    mFactory = std::make_unique<CCustomColladaFactory>(mFileSystem.get());
  }
  void TearDown() override {
    mFactory.reset();
    // The device lets go of the driver before the fixture drops its own reference. The factory,
    // driver and managers are released before the heap, where the mesh names live.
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
  // Members are initialised in the order they are declared, so the argument arrays must stay above
  // the device that receives them. The count of 1 leaves out the closing null.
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
  // Stops here if the sample is absent, so that a missing file is not mistaken for a slot that
  // failed to get its node.
  ASSERT_TRUE(std::filesystem::exists(meshes)) << meshes;
  CTestEmitterView emitter;
  emitter.meshFile = meshes.lexically_normal().string();
  CFpsParticleArray pool;
  // A slot used for the first time gets no node, even as a mesh particle.
  SParticle& first = Living(pool, emitter);
  EXPECT_FALSE(first.meshNode);
  // The slot keeps this type after it is removed. That leftover state is what makes the next add
  // on the slot give it a node.
  first.type = cindel::EPT_MESH;
  pool.remove(0);

  // add takes no emitter, yet the new node hangs under the emitter the slot last belonged to, so
  // the slot's earlier contents matter here.
  SParticle& again = *pool.add();
  ASSERT_TRUE(again.meshNode);
  EXPECT_TRUE(IsChildOf(*emitter.node, again.meshNode.get()));
  pool.clear();
  // After clear the reference still names the slot's storage, and the node pointer is still in it.
  // Only the link to the emitter's node has been cut.
  EXPECT_FALSE(IsChildOf(*emitter.node, again.meshNode.get()));

  // Without a mesh file the slot gets nothing new.
  emitter.meshFile.clear();
  // This second reference keeps the old node alive for the comparison. The pool is empty, so add
  // hands out slot 0 again, and with no mesh file the slot must keep the node it had.
  auto held = again.meshNode;
  EXPECT_EQ(pool.add()->meshNode, held);
}

}  // namespace fps_particle_array_test
