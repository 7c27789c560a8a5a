// The emitter scene node: its settings, timers, texture-coordinate sets,
// sprite-sheet cells, sounds and tracks, and what it makes of bad values.
#include "ParticlesSystem/EmitterInstance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "effectPartsSupport.h"
#include "orvane/collada/CSceneNodeAnimatorBase.h"
#include "orvane/collada/CTimelineController.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "emitterTestSupport.h"

namespace emitter_instance_test {

using cindel::CEmitterInstance;
using cindel::CEmitterInstancePtr;
using orvane::core::vector3df;

// Fixes the state every other test here starts from when it uses MakeEditorEmitter. Both times
// read 4294967295, which is -1 seen as an unsigned 32-bit number, and an emitter with these values
// is endless.
TEST(EmitterInstance, NewEmitterIsEndlessVisibleUnfinishedAndEmpty) {
  const CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  EXPECT_EQ(emitter->getParticleCount(), 0);
  EXPECT_FALSE(emitter->isFinished());
  EXPECT_FALSE(emitter->isFinite());
  EXPECT_EQ(emitter->getSystemLifeTime(), 4294967295u);
  EXPECT_EQ(emitter->getRestartWait(), 4294967295u);
  EXPECT_EQ(emitter->getType(), 0x67656164u);
  EXPECT_EQ(emitter->getMaterialCount(), 1u);
  // An ASSERT, since the next line reads through the pointer and the shape can be null, as the
  // following test shows.
  ASSERT_NE(emitter->getShape(), nullptr);
  EXPECT_EQ(emitter->getShape()->getType(), cindel::EST_BOX);
  EXPECT_TRUE(emitter->getGlobalParticles());
  EXPECT_EQ(emitter->getTextureCoordinatesSets(), 1);
  EXPECT_EQ(emitter->ParticlesType, 1);
  // World-space particles: every channel's first key is weighted 0.
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_EQ(emitter->getCSInfluences()->getLocalWeight(channel, 0), 0.0f) << channel;
  }
  // Hidden, an emitter counts as finished.
  emitter->setVisible(false);
  EXPECT_TRUE(emitter->isFinished());
}

// With false as the first argument the constructor makes no shape and getShape answers null, so
// code that takes any emitter has to check for it. The id and the position are read back from the
// constructor's arguments.
TEST(EmitterInstance, NoDefaultShapeWhenNotAsked) {
  const CEmitterInstancePtr emitter(
      new CEmitterInstance(false, 7, vector3df(1, 2, 3), vector3df(0, 0, 0), vector3df(1, 1, 1)));
  EXPECT_EQ(emitter->getShape(), nullptr);
  EXPECT_EQ(emitter->getID(), 7);
  EXPECT_EQ(emitter->getPosition(), vector3df(1, 2, 3));
}

TEST(EmitterInstance, EqualSystemTimesWithoutRestartGiveThatLifetimeAndAFiniteSystem) {
  // Equal bounds leave nothing to chance, so the drawn lifetime can be compared exactly.
  const CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  emitter->setSysMinLifeTime(3000);
  emitter->setSysMaxLifeTime(3000);
  EXPECT_EQ(emitter->getSystemLifeTime(), 4294967295u);  // drawn at the next reset only
  emitter->resetTimers();
  EXPECT_EQ(emitter->getSystemLifeTime(), 3000u);
  EXPECT_TRUE(emitter->isFinite());
  // There is no resetTimers after these two calls, yet isFinite changes at once. It follows the
  // restart settings, whereas the drawn times change only at a reset. An emitter that starts again
  // after 500 has no end, even though each run lasts 3000.
  emitter->setRestartTimeMin(500);
  emitter->setRestartTimeMax(500);
  EXPECT_FALSE(emitter->isFinite());
}

// Setting and reading are not mirror images. The rectangle goes in with Y 0.5 and then 1.0 and
// comes back with 1.0 and then 0.5, while X keeps its order. Code that writes back what it has
// read would therefore turn the picture upside down.
TEST(EmitterInstance, UVRectReadsBackWithItsYValuesFromTheOtherCorners) {
  const CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  emitter->setUVRect(0, orvane::core::rectf(0.25f, 0.5f, 0.75f, 1.0f));
  const orvane::core::rectf rect = emitter->getUVRect(0);
  EXPECT_FLOAT_EQ(rect.UpperLeftCorner.X, 0.25f);
  EXPECT_FLOAT_EQ(rect.UpperLeftCorner.Y, 1.0f);
  EXPECT_FLOAT_EQ(rect.LowerRightCorner.X, 0.75f);
  EXPECT_FLOAT_EQ(rect.LowerRightCorner.Y, 0.5f);
  // A set is three corners stored as X, Y pairs. The rectangle fills the first two pairs as given,
  // so the stored order is 0.25, 0.5, 0.75, 1.0, and the exchange of the Y values happens on
  // reading with getUVRect.
  float set[6] = {};
  emitter->getUVSet(0, set);
  EXPECT_FLOAT_EQ(set[0], 0.25f);
  EXPECT_FLOAT_EQ(set[1], 0.5f);
  EXPECT_FLOAT_EQ(set[2], 0.75f);
  EXPECT_FLOAT_EQ(set[3], 1.0f);
  // The third corner keeps its default (1, 0).
  EXPECT_FLOAT_EQ(set[4], 1.0f);
  EXPECT_FLOAT_EQ(set[5], 0.0f);
  // A null target has to be accepted. There is nothing to compare, so the test passes by getting
  // through the call.
  emitter->getUVSet(0, nullptr);
}

TEST(EmitterInstance, UVIndicesOutsideTheSixteenSetsAreIgnored) {
  const CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  // 16 is the first index past the end and -1 the first before the start; the other two lie
  // further out.
  for (const int index : {16, 17, -1, 1000}) {
    emitter->setUVSet(index, 9, 9, 9, 9, 9, 9);
    emitter->setUVRect(index, orvane::core::rectf(9, 9, 9, 9));
    emitter->setAnimationRegion(index, orvane::core::rectf(9, 9, 9, 9));
    // Filled with a value that no set holds, so an unchanged first element shows that the getter
    // left the array alone.
    float out[6] = {-5, -5, -5, -5, -5, -5};
    emitter->getUVSet(index, out);
    EXPECT_EQ(out[0], -5.0f) << index;
  }
  // Set 15, the last, still answers its default; set 0 was not touched.
  for (const int index : {0, 15}) {
    float set[6] = {};
    emitter->getUVSet(index, set);
    EXPECT_EQ(set[0], 0.0f);
    EXPECT_EQ(set[1], 0.0f);
    EXPECT_EQ(set[2], 1.0f);
    EXPECT_EQ(set[3], 1.0f);
  }
}

TEST(EmitterInstance, TextureCoordinateSetCountIsHeldBetweenOneAndSixteen) {
  struct Case {
    int32_t given;
    int32_t held;
  };
  // Values below 1 become 1, values above 16 become 16, and 1, 7 and 16 stay as they are. The
  // upper limit equals the number of sets stored, so a loop up to the count stays within them.
  const Case cases[] = {{0, 1}, {-4, 1}, {17, 16}, {std::numeric_limits<int32_t>::max(), 16},
                        {1, 1},  {16, 16}, {7, 7}};
  const CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  for (const Case& c : cases) {
    emitter->setTextureCoordinatesSets(c.given);
    EXPECT_EQ(emitter->getTextureCoordinatesSets(), c.held) << c.given;
  }
}

TEST(EmitterInstance, SystemAndRestartRangesDrawBetweenTheirBoundsAndAMaximumBelowTheMinimumTakesTheMinimum) {
  struct Case {
    int32_t min;
    int32_t max;
    int64_t low;   // drawn values lie in low .. high-1 (or equal low when high == low)
    int64_t high;
  };
  // The upper bound itself is not drawn: 1000 to 1100 gives 1000 to 1099. From -2000000000 to
  // 2000000000 the width is 4000000000, more than a signed 32-bit number can hold, so the
  // difference must be worked out in a wider type. The last case has the bounds reversed at the
  // very ends of the type and must give the minimum.
  const Case cases[] = {
      {3000, 1000, 3000, 3000},  // maximum below minimum: the minimum
      {1000, 1000, 1000, 1000},
      {1000, 1100, 1000, 1100},
      {-2000000000, 2000000000, -2000000000, 2000000000},  // a range past 32 bits
      {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(),
       std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
  };
  const CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  for (const Case& c : cases) {
    emitter->setSysMinLifeTime(c.min);
    emitter->setSysMaxLifeTime(c.max);
    emitter->setRestartTimeMin(c.min);
    emitter->setRestartTimeMax(c.max);
    // The draw is random, so one value inside the range would say little; twenty resets make a
    // stray value more likely to show.
    for (int draw = 0; draw < 20; ++draw) {
      emitter->resetTimers();
      // The getters return unsigned numbers, so -2000000000 would read as 2294967296. The cast to
      // 32 bits brings the sign back before the value is widened for the comparison.
      const int64_t life = static_cast<int32_t>(emitter->getSystemLifeTime());
      const int64_t wait = static_cast<int32_t>(emitter->getRestartWait());
      // With equal bounds the half-open range would be empty and the checks below could not pass,
      // so the value is compared directly.
      if (c.low == c.high) {
        EXPECT_EQ(life, c.low) << c.min << " " << c.max;
        EXPECT_EQ(wait, c.low) << c.min << " " << c.max;
      } else {
        EXPECT_GE(life, c.low);
        EXPECT_LT(life, c.high);
        EXPECT_GE(wait, c.low);
        EXPECT_LT(wait, c.high);
      }
    }
  }
}

TEST(EmitterInstance, SoundIndicesOutsideTheListAreIgnored) {
  const CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  cindel::SEmitterSound first;
  first.name = "fire.wav";
  first.radius = 25;
  cindel::SEmitterSound second;
  second.name = "smoke.wav";
  second.loopable = true;
  emitter->addSound(first);
  emitter->addSound(second);

  // Both removals miss the list, so the count and the order of the two sounds must stay as they
  // were.
  emitter->removeSound(5);
  emitter->removeSound(-1);
  ASSERT_EQ(emitter->getSoundCount(), 2);
  EXPECT_EQ(emitter->getSoundName(0), "fire.wav");
  EXPECT_EQ(emitter->getSoundName(1), "smoke.wav");

  // Index 2 is the first past the two sounds. Each setter is tried before the getters, which must
  // answer with fallback values and not with the 99 just given. The fallback radius is 10, not 0.
  for (const int index : {2, 5, -1}) {
    emitter->setSoundRadius(index, 99);
    emitter->setSoundFadeIn(index, 99);
    emitter->setSoundFadeOut(index, 99);
    emitter->setSoundLoopable(index, true);
    EXPECT_EQ(emitter->getSoundName(index), "");
    EXPECT_EQ(emitter->getSoundRadius(index), 10);
    EXPECT_EQ(emitter->getSoundFadeIn(index), 0);
    EXPECT_FALSE(emitter->getSoundLoopable(index));
  }
  // The two real sounds keep their own values, so the ignored writes did not land on a neighbour.
  EXPECT_EQ(emitter->getSoundRadius(0), 25);
  EXPECT_FALSE(emitter->getSoundLoopable(0));
  EXPECT_TRUE(emitter->getSoundLoopable(1));

  // Removing a sound moves the later ones down: smoke.wav goes from index 1 to index 0. An index
  // kept from before a removal may then mean another sound or none.
  emitter->removeSound(0);
  ASSERT_EQ(emitter->getSoundCount(), 1);
  EXPECT_EQ(emitter->getSoundName(0), "smoke.wav");
}

TEST(EmitterInstance, CreatingATrackReplacesItWithAnEmptyOne) {
  const CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  EXPECT_EQ(emitter->getColorAnim(), nullptr);
  // Four key frames mark the first track, so that it can be told from the one made next.
  emitter->createColorAnim()->setNumKeyFrames(4);
  ASSERT_EQ(emitter->getColorAnim()->getNumKeyFrames(), 4);
  EXPECT_EQ(emitter->getColorAnimation(), emitter->getColorAnim());

  cindel::CPSAnim_Color* replaced = emitter->createColorAnim();
  EXPECT_EQ(emitter->getColorAnim(), replaced);
  // The key frame count is what proves the replacement, since a new track could be given the same
  // address as the old one. After this call, a pointer from the earlier one no longer stands for
  // the emitter's track.
  EXPECT_EQ(replaced->getNumKeyFrames(), 0);
}

TEST(EmitterInstance, ForceFieldsAreMadeUnlistedAndListedInOrder) {
  const CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  const cindel::IForceFieldPtr gravity = emitter->createGravity(vector3df(0, -1, 0), 0.0f, 1.0f);
  const cindel::IForceFieldPtr spin = emitter->createSpin(1, 2, 0.0f, 1.0f);
  const cindel::IForceFieldPtr rotation =
      emitter->createRotation(vector3df(1, 0, 0), vector3df(2, 0, 0), vector3df(0, 0, 0), 0.0f, 1.0f);
  // The create calls only hand back a field. Until the caller passes it to addForceField the
  // emitter does not list it.
  EXPECT_TRUE(emitter->getForceFields().empty());
  emitter->addForceField(gravity);
  emitter->addForceField(spin);
  // The same field may be listed twice. The list is now gravity, spin, gravity, rotation, and
  // removeForceField takes out only the first match, which leaves spin, gravity, rotation.
  emitter->addForceField(gravity);
  emitter->addForceField(rotation);
  emitter->removeForceField(gravity);
  ASSERT_EQ(emitter->getForceFields().size(), 3u);
  EXPECT_EQ(emitter->getForceFields()[0], spin);
  EXPECT_EQ(emitter->getForceFields()[1], gravity);
  EXPECT_EQ(emitter->getForceFields()[2]->getType(), cindel::EFF_ROTATION);
  emitter->clearForceFields();
  EXPECT_TRUE(emitter->getForceFields().empty());
}

// Each used set's first cell of a C x R sheet; the current data version
// derives it from the set's sprite-sheet region, older data from the
// sheet's corner. Tile counts below 1 act as 1.
TEST(EmitterInstance, SpriteSheetFirstCellFollowsTilesRegionAndVersion) {
  struct Case {
    int32_t version;
    uint8_t columns;
    uint8_t rows;
    float region[4];  // upper-left X, upper-left Y, lower-right X, lower-right Y
    float leftX, leftY, rightX, rightY;
  };
  // Third case: the region runs from X 0.5 to 1 and from Y 1 down to 0.5. Two columns make a cell
  // 0.5 / 2 = 0.25 wide and four rows make it 0.5 / 4 = 0.125 high, so it spans X 0.5 to 0.75 and
  // Y 0.625 to 0.5. The fourth case has a smaller region too, but its older version ignores it and
  // gives the cell of the whole sheet.
  const Case cases[] = {
      // The default region (0, 1)-(1, 0): the cell is 1/C wide and 1/R high.
      {0x00020015, 4, 2, {0, 1, 1, 0}, 0.0f, 0.5f, 0.25f, 0.0f},
      {0x00020015, 0, 0, {0, 1, 1, 0}, 0.0f, 1.0f, 1.0f, 0.0f},
      {0x00020015, 2, 4, {0.5f, 1.0f, 1.0f, 0.5f}, 0.5f, 0.625f, 0.75f, 0.5f},
      {0x00020014, 4, 2, {0.5f, 1.0f, 1.0f, 0.5f}, 0.0f, 0.5f, 0.25f, 0.0f},
      {0x00020014, 0, 0, {0, 1, 1, 0}, 0.0f, 1.0f, 1.0f, 0.0f},
  };
  effect_parts_test::CManagerScope manager;
  for (const Case& c : cases) {
    // Set before the emitter is made, so that everything done to the emitter happens under the
    // version being tested.
    manager->SetVersion(c.version);
    const CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
    emitter->setTextureCoordinatesSets(2);
    // Set 2 gets a region as well, although only two sets are in use. That way its unchanged
    // coordinates below are due to the count and not to a missing region.
    for (const int set : {0, 1, 2}) {
      emitter->setAnimationRegion(set, orvane::core::rectf(c.region[0], c.region[1], c.region[2], c.region[3]));
    }
    emitter->setTextureAnimationTiles(c.columns, c.rows);
    emitter->setHasTextureAnimation(true);
    // The getter returns the number as given, so it answers 0 in the cases where the cell is
    // worked out as if there were one column.
    EXPECT_EQ(emitter->getTextureAnimationHorizontalTiles(), c.columns);
    for (const int set : {0, 1}) {
      float uv[6] = {};
      emitter->getUVSet(set, uv);
      EXPECT_FLOAT_EQ(uv[0], c.leftX) << c.version << " " << int(c.columns) << " set " << set;
      EXPECT_FLOAT_EQ(uv[1], c.leftY) << c.version << " " << int(c.columns) << " set " << set;
      EXPECT_FLOAT_EQ(uv[2], c.rightX) << c.version << " " << int(c.columns) << " set " << set;
      EXPECT_FLOAT_EQ(uv[3], c.rightY) << c.version << " " << int(c.columns) << " set " << set;
    }
    // Set 2 is not in use and keeps its default.
    float unused[6] = {};
    emitter->getUVSet(2, unused);
    // Every case expects a left Y other than 0, so a first cell written to this set by mistake
    // would show in this element.
    EXPECT_EQ(unused[1], 0.0f);
    EXPECT_EQ(unused[2], 1.0f);
  }
}

TEST(EmitterInstance, MaterialTechniqueReadsItsLowByte) {
  const CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  emitter->setMaterialTechnique(3);
  EXPECT_EQ(emitter->getMaterialTechnique(), 3);
  // A new emitter counts one material, yet that slot is null. The technique can be set before
  // there is a material.
  EXPECT_EQ(emitter->getMaterial(0), nullptr);
  EXPECT_EQ(emitter->getCodedRTTParams(), 0);
}

}  // namespace emitter_instance_test

namespace emitter_instance_test {

// An animator of the attached scene that counts its steps, with a timeline.
class CCountingAnimator : public orvane::collada::CSceneNodeAnimatorBase {
 public:
  // Ignores the node and the time, since only the number of calls tells whether the scene's
  // animation is running.
  void animateNode(orvane::scene::ISceneNode* node, float time) override {
    (void)node;
    (void)time;
    ++steps;
  }
  int steps = 0;
};

TEST(EmitterInstance, AttachedSceneFollowsPauseRestartAndTheLastParticle) {
  orvane::scene::CEmptySceneNodePtr parent(new orvane::scene::CEmptySceneNode());
  const CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  parent->addChild(emitter.get());
  // With both rates at 0 no particle is born, so the step further down is sure to end with none
  // alive.
  emitter->setMinParticlesPerSecond(0);
  emitter->setMaxParticlesPerSecond(0);

  const orvane::scene::CEmptySceneNodePtr scene(new orvane::scene::CEmptySceneNode());
  const boost::intrusive_ptr<CCountingAnimator> animator(new CCountingAnimator());
  const orvane::collada::ITimelineControllerPtr timeline(new orvane::collada::CTimelineController());
  animator->setTimelineController(timeline);
  scene->addAnimator(animator);
  // The time is moved off 0 and the animator is switched off before attaching. Otherwise the
  // checks after setAttachedNode could pass without it having done anything.
  timeline->setTime(5.0f);
  animator->setEnabled(false);

  emitter->setAttachedNode(scene, "flame.bdae");
  EXPECT_EQ(scene->getParent(), emitter.get());
  EXPECT_EQ(emitter->getAttachedNodeName(), "flame.bdae");
  EXPECT_TRUE(scene->isVisible());
  EXPECT_TRUE(animator->isEnabled());
  EXPECT_EQ(timeline->getCurrentTime(), 0.0f);

  // The step is given to the attached scene directly and not to the emitter, so the emitter does
  // not yet get the chance to hide it for lack of particles.
  scene->onAnimate(10.0f);
  const int running = animator->steps;
  EXPECT_EQ(running, 1);
  emitter->setPaused(true);
  EXPECT_FALSE(animator->isEnabled());
  scene->onAnimate(10.0f);  // a disabled animator is passed over
  EXPECT_EQ(animator->steps, running);
  emitter->setPaused(false);
  EXPECT_TRUE(animator->isEnabled());

  // No particle alive after a step: the attached scene is hidden.
  emitter->onAnimate(16.0f);
  EXPECT_EQ(emitter->getParticleCount(), 0);
  EXPECT_FALSE(scene->isVisible());

  // Moved off 0 again, so that the rewind done by restart can be seen. The scene was hidden by the
  // step above, and restart has to show it again as well.
  timeline->setTime(7.0f);
  emitter->restart(false);
  EXPECT_TRUE(scene->isVisible());
  EXPECT_EQ(timeline->getCurrentTime(), 0.0f);

  // The test holds its own pointer to the scene, so the node is still there to be asked for its
  // parent after the emitter has let go of it.
  emitter->detachNode();
  EXPECT_EQ(scene->getParent(), nullptr);
  EXPECT_EQ(emitter->getAttachedNode(), nullptr);
  EXPECT_EQ(emitter->getAttachedNodeName(), "");
}

}  // namespace emitter_instance_test
