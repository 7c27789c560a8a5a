// Node bindings: weighted anchors placing bound nodes, pending bindings
// resolved by ids, weights read and written per anchor, animation tracks
// waiting for the anchor they drive.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "../../tests/support/quietAsserts.h"
#include "colladaTestSupport.h"
#include "orvane/collada/CAnimationSet.h"
#include "orvane/collada/CAnimationTarget.h"
#include "orvane/core/quaternion.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CNodeBindingsManager.h"
#include "orvane/scene/CSceneManager.h"

namespace orvane::scene {
namespace {

using core::vector3df;
using Bindings = CNodeBindingsManager;

// An empty node that answers a UID.
class CIdentifiedNode : public CEmptySceneNode {
 public:
  // Bindings name their nodes by UID, so the tests need nodes that answer one. The parent given
  // here is what keeps the node alive.
  CIdentifiedNode(const char* uid, ISceneNode* parent, const vector3df& position) : CEmptySceneNode(0, parent), Uid(uid) {
    setPosition(position);
  }
  const char* getUID() const override { return Uid.c_str(); }
  std::string Uid;
};

// The bindings are static and outlast a test, so they are cleared on both sides of it. The
// clearing in the destructor runs before the scene member is destroyed, so the manager lets go of
// its nodes while the scene still exists.
struct NodeBindings : ::testing::Test {
  NodeBindings() : scene(new CSceneManager()) { Bindings::clearBindings(); }
  ~NodeBindings() override { Bindings::clearBindings(); }
  CIdentifiedNode* add(const char* uid, const vector3df& position) {
    auto* node = new CIdentifiedNode(uid, scene->getRootSceneNode(), position);
    // Brings the absolute transformation in line with the position at once, as no scene update
    // runs in these tests. The returned raw pointer stays valid while the scene root holds the
    // node.
    node->refreshAbsoluteTransformation();
    return node;
  }
  CSceneManagerPtr scene;
};

// The result is the weighted mean of the anchors, 0.5 x 0 + 0.5 x 10 = 5 in x, and the node's own
// (7, 7, 7) plays no part. The binding to "missing" has the largest weight but adds nothing while
// it waits.
TEST_F(NodeBindings, TwoHalfWeightAnchorsPutTheNodeHalfway) {
  CIdentifiedNode* node = add("node", vector3df(7, 7, 7));
  add("left", vector3df(0, 0, 0));
  add("right", vector3df(10, 0, 0));
  Bindings::addBinding("node", "left", 0.5f, true);
  Bindings::addBinding("node", "right", 0.5f, true);
  Bindings::addBinding("node", "missing", 1.0f, true);
  // Looks up the ids, turns the bindings that resolve into anchors and places the node.
  Bindings::update();
  EXPECT_EQ(2u, Bindings::getAnchorCount(node));
  ASSERT_EQ(1u, Bindings::getPendingBindings().size()) << "a binding whose anchor is not found waits";
  const vector3df place = node->getAbsoluteTransformation().getTranslation();
  EXPECT_NEAR(5.0f, place.X, 1e-5f);
  EXPECT_NEAR(0.0f, place.Y, 1e-5f);
  EXPECT_NEAR(0.0f, place.Z, 1e-5f);
}

TEST_F(NodeBindings, OnlyEnabledValidAnchorsContribute) {
  // Filled by hand and given straight to the computation, without the manager's lookup. The four
  // vectors run in parallel: entry i of each describes anchor i.
  Bindings::SNodeBinding binding;
  const vector3df places[] = {vector3df(100, 0, 0), vector3df(200, 0, 0), vector3df(4, 0, 0)};
  const bool enabled[] = {false, true, true};
  const bool valid[] = {true, false, true};
  for (int i = 0; i < 3; ++i) {
    // The anchors are passed as pointers, so it does no harm that they share one UID.
    binding.Anchors.push_back(add("anchor", places[i]));
    binding.Weights.push_back(1.0f);
    binding.EnabledBinds.push_back(enabled[i]);
    binding.ValidBinds.push_back(valid[i]);
  }
  // Only the third anchor is both enabled and valid. With all weights equal, a share of either of
  // the others would pull x far from 4.
  EXPECT_EQ(vector3df(4, 0, 0), Bindings::computeBoundTransform(binding).getTranslation());
}

TEST_F(NodeBindings, AnAnchorPlacedByItsBoxContributesTheBoxCentre) {
  CIdentifiedNode* anchor = add("anchor", vector3df(0, 0, 0));
  // The centre is ((10 + 12) / 2, (0 + 2) / 2, (0 + 2) / 2) = (11, 1, 1), well away from the
  // anchor's own position at the origin.
  anchor->setBoundingBox(core::aabbox3df(10, 0, 0, 12, 2, 2));
  anchor->setFlags(ESNF_POSITION_BY_BOX_CENTRE, true);
  Bindings::SNodeBinding binding{{anchor}, {1.0f}, {true}, {true}};
  EXPECT_EQ(vector3df(11, 1, 1), Bindings::computeBoundTransform(binding).getTranslation());
}

TEST_F(NodeBindings, OneAnchorTurnedSixtyDegreesTurnsTheNodeSixtyDegrees) {
  CIdentifiedNode* anchor = add("anchor", vector3df(0, 0, 0));
  // The quaternion takes radians, hence the factor of pi / 180, while the result below is read
  // back in degrees.
  anchor->setRotation(core::quaternion(0.0f, 0.0f, 60.0f * 0.017453292f));
  // The refresh in add ran before the rotation was set, so it has to be repeated for the absolute
  // transformation to include the turn.
  anchor->refreshAbsoluteTransformation();
  Bindings::SNodeBinding binding{{anchor}, {1.0f}, {true}, {true}};
  EXPECT_NEAR(60.0f, Bindings::computeBoundTransform(binding).getRotationDegrees().Z, 0.01f);
  // No rotation stays no rotation.
  CIdentifiedNode* straight = add("straight", vector3df(0, 0, 0));
  Bindings::SNodeBinding plain{{straight}, {1.0f}, {true}, {true}};
  const vector3df angles = Bindings::computeBoundTransform(plain).getRotationDegrees();
  EXPECT_NEAR(0.0f, angles.X, 1e-4f);
  EXPECT_NEAR(0.0f, angles.Y, 1e-4f);
  EXPECT_NEAR(0.0f, angles.Z, 1e-4f);
}

TEST_F(NodeBindings, WeightsOfAnchorsAndTheirErrors) {
  // The calls with bad indices and unbound nodes below raise assertions, which are silenced here;
  // only their results matter in this test.
  lanthorn::test::QuietAsserts quiet;
  CIdentifiedNode* node = add("node", vector3df(3, 3, 3));
  add("a", vector3df(0, 0, 0));
  add("b", vector3df(10, 0, 0));
  // Anchors are numbered in the order they were added: "a" is 0 and enabled, "b" is 1 and
  // disabled.
  Bindings::addBinding("node", "a", 0.0f, true);
  Bindings::addBinding("node", "b", 0.0f, false);
  Bindings::update();
  // All weights 0: the node stays where it is.
  EXPECT_EQ(vector3df(3, 3, 3), node->getAbsoluteTransformation().getTranslation());

  Bindings::setBindWeight(node, 0, 2.0f);
  EXPECT_EQ(2.0f, Bindings::getBindWeight(node, 0));
  // With two anchors, index 5 stores nothing and adds no anchor. Reading it back gives 0, not 9.
  Bindings::setBindWeight(node, 5, 9.0f);
  EXPECT_EQ(0.0f, Bindings::getBindWeight(node, 5));
  EXPECT_EQ(2u, Bindings::getAnchorCount(node));

  // Unlike setBindWeight, this call returns whether the value was stored, and a disabled anchor
  // counts as a failure.
  EXPECT_TRUE(Bindings::setAnchorValue(node, 0, 0.5f));
  EXPECT_EQ(0.5f, Bindings::getBindWeight(node, 0));
  EXPECT_FALSE(Bindings::setAnchorValue(node, 1, 0.7f)) << "a disabled anchor";
  EXPECT_EQ(0.0f, Bindings::getBindWeight(node, 1));

  CIdentifiedNode* unbound = add("unbound", vector3df(0, 0, 0));
  // A node without bindings has no anchor 0, so writing fails, and both the count and the weight
  // read as 0.
  EXPECT_FALSE(Bindings::setAnchorValue(unbound, 0, 1.0f));
  EXPECT_EQ(0u, Bindings::getAnchorCount(unbound));
  EXPECT_EQ(0.0f, Bindings::getBindWeight(unbound, 0));
}

TEST_F(NodeBindings, AnchorValuesThatCannotBeStoredAreReportedAndChangeNothing) {
  CIdentifiedNode* node = add("node", vector3df(0, 0, 0));
  add("on", vector3df(1, 0, 0));
  add("off", vector3df(2, 0, 0));
  // The two weights differ from each other and from the 9 written below, so a value stored in the
  // wrong place would show.
  Bindings::addBinding("node", "on", 0.25f, true);
  Bindings::addBinding("node", "off", 0.5f, false);
  Bindings::update();
  ASSERT_EQ(2u, Bindings::getAnchorCount(node));
  CIdentifiedNode* unbound = add("unbound", vector3df(0, 0, 0));
  // Taken before the failing calls, to show at the end that the manager took no reference on the
  // unbound node.
  const int unboundReferences = unbound->getReferenceCount();
  const struct {
    const char* what;
    ISceneNode* target;
    s32 index;
  } cases[] = {{"a disabled anchor", node, 1}, {"an index past the anchors", node, 2},
               {"a negative index", node, -1}, {"an unbound node", unbound, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new recorder for each case starts its count at zero, so the 1 below belongs to this call
    // alone.
    test::AssertRecorder asserts;
    EXPECT_FALSE(Bindings::setAnchorValue(c.target, c.index, 9.0f));
    // All four failures, the disabled anchor included, are reported under this one expression. The
    // test matches its text, so rewording the assertion breaks it.
    EXPECT_EQ(1, asserts.count("node && Bindings.find(node) != Bindings.end() && index < Bindings[node].Anchors.size()"));
  }
  EXPECT_EQ(0.25f, Bindings::getBindWeight(node, 0));
  EXPECT_EQ(0.5f, Bindings::getBindWeight(node, 1));
  // Asking about an unbound node never binds it: the manager holds no
  // reference on it.
  EXPECT_EQ(0u, Bindings::getAnchorCount(unbound));
  EXPECT_EQ(unboundReferences, unbound->getReferenceCount());
}

TEST_F(NodeBindings, ANodeThatLeavesTheSceneIsReleased) {
  CIdentifiedNode* node = add("node", vector3df(0, 0, 0));
  add("a", vector3df(1, 0, 0));
  Bindings::addBinding("node", "a", 1.0f, true);
  Bindings::update();
  ASSERT_EQ(1u, Bindings::getAnchorCount(node));
  // Keeps the node alive after the scene and the manager let go, so that it can still be asked
  // about below.
  const ISceneNodePtr kept(node);
  node->remove();
  // The node has left the scene, so this update drops its binding along with the manager's
  // reference.
  Bindings::update();
  EXPECT_EQ(0u, Bindings::getAnchorCount(node));
  EXPECT_EQ(1, kept->getReferenceCount()) << "only this test holds the node";
}

// An animation target of three tracks, none of them targeted.
collada::CAnimationTargetPtr threeTrackTarget() {
  // The set needs one value size for each track, so the length of ValueSizes has to agree with
  // TrackCount. All tracks start without a target, which the handover test relies on when it
  // expects null for the tracks it never bound.
  collada::CAnimationSetPtr set = new collada::CAnimationSet;
  set->TrackCount = 3;
  set->ValueSizes.assign(3, 4);
  return new collada::CAnimationTarget(set);
}

// The index names the anchor whose weight the track drives; the other fields keep their defaults.
collada::STrackTargetBinding anchorInfo(s32 anchor) {
  collada::STrackTargetBinding info;
  info.index = anchor;
  return info;
}

TEST_F(NodeBindings, AnimationBindingsMissingAnArgumentAreReportedAndNotStored) {
  CIdentifiedNode* node = add("node", vector3df(0, 0, 0));
  const int references = node->getReferenceCount();
  const collada::CAnimationTargetPtr owner = threeTrackTarget();
  const collada::STrackTargetBinding info = anchorInfo(0);
  // Each case leaves out or spoils exactly one argument, so each part of the check is tried by
  // itself.
  const struct {
    const char* what;
    collada::CAnimationTarget* target;
    ISceneNode* node;
    s32 track;
    const collada::STrackTargetBinding* info;
  } cases[] = {{"no owner", nullptr, node, 0, &info},
               {"no node", owner.get(), nullptr, 0, &info},
               {"a negative animation index", owner.get(), node, -1, &info},
               {"no information", owner.get(), node, 0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::AssertRecorder asserts;
    Bindings::addAnimationBinding(c.target, c.node, c.track, c.info);
    EXPECT_EQ(1, asserts.count("target && animIndex >= 0 && animInfo"));
    EXPECT_TRUE(Bindings::getAnimationBindings().empty());
    // A rejected request must not keep a reference, even in the cases where the node itself was
    // valid.
    EXPECT_EQ(references, node->getReferenceCount());
  }
}

TEST_F(NodeBindings, AnimationBindingsAreRecordedInRequestOrderHoldingTheirNode) {
  CIdentifiedNode* first = add("first", vector3df(0, 0, 0));
  CIdentifiedNode* second = add("second", vector3df(0, 0, 0));
  const int references = first->getReferenceCount();
  const collada::CAnimationTargetPtr owner = threeTrackTarget();
  const int ownerReferences = owner->getReferenceCount();
  // Neither node has any anchor here, which doesn't matter: a request is recorded as it is, and
  // anchors are looked at only in update.
  collada::STrackTargetBinding info = anchorInfo(4);
  Bindings::addAnimationBinding(owner.get(), first, 2, &info);
  info.index = 7;  // the request keeps its own copy
  Bindings::addAnimationBinding(owner.get(), second, 0, &info);
  // Returned by value, so each entry of this copy holds a reference on its node too.
  const auto waiting = Bindings::getAnimationBindings();
  ASSERT_EQ(2u, waiting.size());
  EXPECT_EQ(owner.get(), waiting[0].Owner);
  EXPECT_EQ(first, waiting[0].Target.get());
  EXPECT_EQ(2, waiting[0].Track);
  EXPECT_EQ(4, waiting[0].Info.index);
  EXPECT_EQ(second, waiting[1].Target.get());
  EXPECT_EQ(0, waiting[1].Track);
  EXPECT_EQ(7, waiting[1].Info.index);
  // One reference held by the manager, one by the copy the call returned.
  EXPECT_EQ(references + 2, first->getReferenceCount());
  // Because the owner isn't kept alive by its requests, it has to withdraw them when it is
  // destroyed.
  EXPECT_EQ(ownerReferences, owner->getReferenceCount()) << "the owner is not referenced";
}

TEST_F(NodeBindings, AnAnimationTrackGetsItsNodeOnceTheAnchorExists) {
  CIdentifiedNode* node = add("node", vector3df(0, 0, 0));
  add("a", vector3df(1, 0, 0));
  add("b", vector3df(2, 0, 0));
  const collada::CAnimationTargetPtr owner = threeTrackTarget();
  // Index 1 means the second anchor, which doesn't exist yet when the request is made.
  const collada::STrackTargetBinding info = anchorInfo(1);
  Bindings::addBinding("node", "a", 1.0f, true);
  Bindings::update();
  ASSERT_EQ(1u, Bindings::getAnchorCount(node));
  // Taken after the node is bound, so it already includes the reference of the live binding. The
  // request's extra one must be gone again at the end.
  const int references = node->getReferenceCount();

  Bindings::addAnimationBinding(owner.get(), node, 2, &info);
  // The node has only anchor 0, so the request stays in the list and is tried again at the next
  // update.
  Bindings::update();
  EXPECT_EQ(nullptr, owner->getTarget(2)) << "anchor 1 of a node with one anchor";
  ASSERT_EQ(1u, Bindings::getAnimationBindings().size());

  // The anchor arrives and the track is handed over in the same update.
  Bindings::addBinding("node", "b", 1.0f, true);
  Bindings::update();
  EXPECT_EQ(node, owner->getTarget(2));
  // The information travels with the node, so the track knows which of its anchors to drive.
  EXPECT_EQ(1, owner->getTargetParam(2).index);
  // Only the requested track 2 is set.
  EXPECT_EQ(nullptr, owner->getTarget(0));
  EXPECT_EQ(nullptr, owner->getTarget(1));
  EXPECT_TRUE(Bindings::getAnimationBindings().empty());
  EXPECT_EQ(references, node->getReferenceCount()) << "the handed-over binding releases its node";
}

TEST_F(NodeBindings, ADestroyedAnimationTargetTakesItsAnimationBindingsAlong) {
  CIdentifiedNode* node = add("node", vector3df(0, 0, 0));
  const int references = node->getReferenceCount();
  const collada::STrackTargetBinding info = anchorInfo(0);
  collada::CAnimationTargetPtr gone = threeTrackTarget();
  const collada::CAnimationTargetPtr kept = threeTrackTarget();
  // The requests of the target to be destroyed lie on both sides of the survivor's, so removing
  // them must neither skip one nor take the survivor along.
  Bindings::addAnimationBinding(gone.get(), node, 0, &info);
  Bindings::addAnimationBinding(kept.get(), node, 1, &info);
  Bindings::addAnimationBinding(gone.get(), node, 2, &info);
  // Drops the last reference, so the target is destroyed here and its two requests go with it.
  gone = nullptr;
  EXPECT_EQ(references + 1, node->getReferenceCount()) << "only the survivor's binding holds the node";
  {
    // The inner scope ends the life of this copy, whose reference on the node would otherwise
    // spoil the count at the end.
    const auto waiting = Bindings::getAnimationBindings();
    ASSERT_EQ(1u, waiting.size());
    EXPECT_EQ(kept.get(), waiting[0].Owner);
    EXPECT_EQ(1, waiting[0].Track);
  }

  // The survivor is still handed its node, and nothing reaches the one gone.
  add("a", vector3df(1, 0, 0));
  Bindings::addBinding("node", "a", 1.0f, true);
  Bindings::update();
  EXPECT_EQ(node, kept->getTarget(1));
  // Two changes cancel out: the handed-over request gives up its reference, and the new binding to
  // "a" takes one.
  EXPECT_EQ(references + 1, node->getReferenceCount()) << "now held by its live binding alone";
}

}  // namespace
}  // namespace orvane::scene
