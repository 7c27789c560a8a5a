// Copies of an emitter: clones with and without a link to their source,
// what a synced change carries into linked copies, and what stays bound to
// the copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "ParticlesSystem/EmitterInstance.h"
#include "emitterTestSupport.h"
#include "orvane/scene/CEmptySceneNode.h"

namespace emitter_links_test {

using cindel::CEmitterInstance;
using cindel::CEmitterInstancePtr;
using orvane::core::vector3df;

// Walks the direct children from begin to end. An attached scene counts too, because it hangs
// under the emitter as a child; grandchildren do not.
int ChildCount(const orvane::scene::ISceneNode& node) {
  int count = 0;
  for (auto it = node.getChildren().begin(); it != node.getChildren().end(); ++it) ++count;
  return count;
}

TEST(EmitterLinks, ASyncedChangeRecopiesIntoEveryLinkedCopyKeepingItsParticles) {
  orvane::scene::CEmptySceneNodePtr parent(new orvane::scene::CEmptySceneNode());
  const CEmitterInstancePtr source = emitter_test_support::MakeEditorEmitter();
  parent->addChild(source.get());
  source->setAttachedNode(orvane::scene::ISceneNodePtr(new orvane::scene::CEmptySceneNode()), "flame.bdae");
  // Minimum and maximum are equal, so a lifetime taken from this range can only be 4000, the exact
  // value the copies are checked for below.
  source->setSysMinLifeTime(4000);
  source->setSysMaxLifeTime(4000);
  source->resetTimers();

  // Both copies are linked before any edit, so one setter call on the source has two receivers.
  // The array's pointers keep the copies alive to the end of the test.
  CEmitterInstancePtr copies[2] = {source->clone(true), source->clone(true)};
  ASSERT_EQ(source->getLinkedCopies().size(), 2u);
  // Kept for comparing addresses only. These pointers are never followed, since the nodes behind
  // them are replaced by the synced change.
  orvane::scene::ISceneNode* firstAttached[2];
  for (CEmitterInstancePtr& copy : copies) {
    parent->addChild(copy.get());
    EXPECT_EQ(copy->getLinkSource(), source.get());
    EXPECT_EQ(copy->getSystemLifeTime(), 4000u);
    copy->onAnimate(100.0f);  // one particle, and the system ages
    // The temporary pointer ends with this statement, so the node lives on through the copy. It is
    // a second child beside the attached scene, which makes the later count of 1 proof that the
    // old children were dropped.
    copy->addChild(orvane::scene::ISceneNodePtr(new orvane::scene::CEmptySceneNode()).get());
  }
  // Starting state for the checks after the edit. Without a particle and an age above 0 here, "age
  // is 0" and "one particle kept" could hold without the sync having done anything.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(copies[i]->getParticleCount(), 1);
    ASSERT_GT(copies[i]->getSystemAge(), 0u);
    ASSERT_NE(copies[i]->getAttachedNode(), nullptr);
    ASSERT_NE(copies[i]->getAttachedNode(), source->getAttachedNode());
    firstAttached[i] = copies[i]->getAttachedNode();
  }

  // The edits touch the source alone; nothing is called on the copies. Two edits in a row also
  // show that repeated recopying does not pile up attached scenes, as each copy must still end
  // with one child.
  source->setMaxLifeTime(9000);
  source->setDirection(vector3df(1, 2, 3));

  for (int i = 0; i < 2; ++i) {
    const CEmitterInstancePtr& copy = copies[i];
    EXPECT_EQ(copy->getMaxLifeTime(), 9000u) << i;
    EXPECT_EQ(copy->getDirection(), vector3df(1, 2, 3)) << i;
    EXPECT_EQ(copy->getSystemAge(), 0u) << i;      // timers reset
    EXPECT_EQ(copy->getParticleCount(), 1) << i;   // particles kept
    // The extra child and the old attached scene are gone; a fresh clone of
    // the source's attached scene is the one child.
    EXPECT_EQ(ChildCount(*copy), 1) << i;
    EXPECT_NE(copy->getAttachedNode(), nullptr) << i;
    EXPECT_NE(copy->getAttachedNode(), firstAttached[i]) << i;
    EXPECT_NE(copy->getAttachedNode(), source->getAttachedNode()) << i;
    // The fresh scene must hang under this copy, not under the source or the other copy.
    EXPECT_EQ(copy->getAttachedNode()->getParent(), copy.get()) << i;
  }
}

TEST(EmitterLinks, OnlyALinkedCloneFollowsLaterEdits) {
  // The same steps run for both kinds of clone. Right after cloning they agree; they part only at
  // the edits that follow.
  for (const bool linked : {false, true}) {
    const CEmitterInstancePtr source = emitter_test_support::MakeEditorEmitter();
    source->setMinLifeTime(1234);
    source->setTextureCoordinatesSets(3);
    // Set 2 is the last of the three sets asked for on the line before, so the copy has to carry
    // the set count as well as the values of a set beyond the first.
    source->setUVSet(2, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f);
    const CEmitterInstancePtr copy = source->clone(linked);
    EXPECT_EQ(copy->getMinLifeTime(), 1234u) << linked;
    EXPECT_EQ(copy->getTextureCoordinatesSets(), 3) << linked;
    float uv[6] = {};
    copy->getUVSet(2, uv);
    // Element 4 is the fifth of the six values passed to setUVSet, 0.5.
    EXPECT_FLOAT_EQ(uv[4], 0.5f) << linked;

    source->setMinLifeTime(777);
    source->setMinParticlesPerSecond(3);
    EXPECT_EQ(copy->getMinLifeTime(), linked ? 777u : 1234u) << linked;
    // 10 is the rate the source had when it was cloned. The unlinked copy stays there while the
    // linked one moves to 3.
    EXPECT_EQ(copy->getMinParticlesPerSecond(), linked ? 3u : 10u) << linked;
    EXPECT_EQ(copy->getLinkSource(), linked ? source.get() : nullptr) << linked;
  }
}

// The source has the anchor flag on in both rounds, yet the copy has it only when a size animation
// was cloned too. The flag on a copy therefore depends on the animation and is not a plain copy of
// the source's value.
TEST(EmitterLinks, BottomAnchorIsClonedOnlyWithASizeAnimation) {
  for (const bool withSize : {false, true}) {
    const CEmitterInstancePtr source = emitter_test_support::MakeEditorEmitter();
    if (withSize) source->createSizeAnim()->setNumKeyFrames(3);
    source->setAnchorBottomMiddle(true);
    const CEmitterInstancePtr copy = source->clone(false);
    EXPECT_EQ(copy->getAnchorBottomMiddle(), withSize) << withSize;
    EXPECT_EQ(copy->getSizeAnim() != nullptr, withSize) << withSize;
    if (withSize) {
      EXPECT_EQ(copy->getSizeAnim()->getNumKeyFrames(), 3);
    }
  }
}

TEST(EmitterLinks, CopiesOutliveTheirSourceWithTheirSettingsAndFieldsBoundToThemselves) {
  CEmitterInstancePtr source = emitter_test_support::MakeEditorEmitter();
  source->setMinLifeTime(4321);
  source->addForceField(
      source->createRotation(vector3df(0, 0, 0), vector3df(0, 0, 0), vector3df(0, 0, 0), 0.0f, 1.0f));
  const CEmitterInstancePtr copy = source->clone(true);
  // The copy is linked at this point, so the dying source has to clear the copy's link; the next
  // check finds null rather than a dangling pointer.
  source = nullptr;  // the last reference: the source dies first

  EXPECT_EQ(copy->getLinkSource(), nullptr);
  EXPECT_EQ(copy->getMinLifeTime(), 4321u);
  copy->setMinLifeTime(5);  // must not reach the dead source
  ASSERT_EQ(copy->getForceFields().size(), 1u);

  // The copy's rotation field turns world-space particles about the copy's
  // own place: at (10, 0, 0), a quarter turn about z keeps a particle 1 away.
  copy->setPosition(vector3df(10, 0, 0));
  // The field works in world space, so the world transformation has to catch up with the new
  // position before the field is applied.
  copy->updateAbsoluteTransformation();
  cindel::SParticle particle;
  particle.position = vector3df(11, 0, 0);
  particle.rotationSpeed = vector3df(0, 0, 90000.0f);
  // The particle starts at offset (1, 0, 0) from the copy. A quarter turn leaves the offset on the
  // Y axis, so X becomes 10 and the distance stays 1. Turning about the origin instead would bring
  // X to 0, about 14.9 away from the copy, and both checks would fail.
  copy->getForceFields()[0]->apply(1.0f, 0.5f, particle);
  EXPECT_NEAR((particle.position - vector3df(10, 0, 0)).getLength(), 1.0f, 1e-4f);
  EXPECT_NEAR(particle.position.X, 10.0f, 1e-4f);
}

TEST(EmitterLinks, ACloneRebuildsShapeFieldsTracksSetsAndSounds) {
  const CEmitterInstancePtr source = emitter_test_support::MakeEditorEmitter();
  // The raw pointer is there to set the cylinder's own values first; from setShape on, the shape
  // belongs to the smart pointer made around it.
  auto* cylinder = new cindel::CEmitter_Cylinder(vector3df(1, 2, 3));
  cylinder->setRadiusInner(0.5f);
  cylinder->setRadiusOuter(2.0f);
  cylinder->setHeight(4.0f);
  source->setShape(cindel::IEmitterShapePtr(cylinder));
  source->addForceField(source->createGravity(vector3df(0, -9, 0), 0.25f, 0.75f));
  source->addForceField(source->createSpin(5, 10, 0.0f, 1.0f));
  source->createColorAnim()->setNumKeyFrames(4);
  source->getCSInfluences()->setLocalWeight(0, 0, 0.75f);
  source->setTextureCoordinatesSets(2);
  source->setAnimationRegion(1, orvane::core::rectf(0.5f, 1.0f, 1.0f, 0.5f));
  cindel::SEmitterSound sound;
  sound.name = "fire.wav";
  sound.fadeIn = 30;
  source->addSound(sound);

  const CEmitterInstancePtr copy = source->clone(false);
  ASSERT_NE(copy->getShape(), nullptr);
  ASSERT_NE(copy->getShape(), source->getShape());
  ASSERT_EQ(copy->getShape()->getType(), cindel::EST_CYLINDER);
  // The cast has no check of its own and relies on the type assertion just above, which stops the
  // test for any other shape.
  const auto* copied = static_cast<const cindel::CEmitter_Cylinder*>(copy->getShape());
  float inner = 0.0f;
  float outer = 0.0f;
  copied->getRadius(inner, outer);
  EXPECT_EQ(copied->getCenter(), vector3df(1, 2, 3));
  // Exact comparison works here because 0.5, like the other values, has an exact binary form and
  // is copied without arithmetic.
  EXPECT_EQ(inner, 0.5f);
  EXPECT_EQ(outer, 2.0f);
  EXPECT_EQ(copied->getHeight(), 4.0f);

  // The order of the fields is part of the copy: gravity was added first and spin second, and they
  // are looked up by those positions.
  ASSERT_EQ(copy->getForceFields().size(), 2u);
  EXPECT_NE(copy->getForceFields()[0], source->getForceFields()[0]);
  EXPECT_EQ(copy->getForceFields()[0]->getType(), cindel::EFF_GRAVITY);
  EXPECT_EQ(copy->getForceFields()[0]->getStartTime(), 0.25f);
  EXPECT_EQ(copy->getForceFields()[1]->getType(), cindel::EFF_SPIN);

  ASSERT_NE(copy->getColorAnim(), nullptr);
  EXPECT_EQ(copy->getColorAnim()->getNumKeyFrames(), 4);
  EXPECT_EQ(copy->getCSInfluences()->getLocalWeight(0, 0), 0.75f);
  // The sprite-sheet region equals the source's.
  float region[6] = {};
  copy->getAnimationRegion(1, region);
  EXPECT_EQ(region[0], 0.5f);
  EXPECT_EQ(region[1], 1.0f);
  EXPECT_EQ(region[2], 1.0f);
  EXPECT_EQ(region[3], 0.5f);
  ASSERT_EQ(copy->getSoundCount(), 1);
  EXPECT_EQ(copy->getSoundName(0), "fire.wav");
  EXPECT_EQ(copy->getSoundFadeIn(0), 30);
  EXPECT_EQ(copy->getParticleCount(), 0);
}

}  // namespace emitter_links_test
