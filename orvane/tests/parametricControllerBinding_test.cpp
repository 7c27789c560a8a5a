// The parametric controller binding: the callbacks it installs on the outputs
// that target its node, the node transform targets that compose translations
// and rotations into the node, and the shared current-instance slot.
#include <cmath>

#include <gtest/gtest.h>

#include "orvane/collada/CParametricControllerBinding.h"
#include "orvane/scene/CEmptySceneNode.h"

namespace orvane::test {
namespace {

using collada::CParametricControllerBinding;
using collada::CParametricControllerBindingPtr;
using collada::CParametricControllerDescription;
using collada::CParametricControllerDescriptionPtr;

// Compares element by element within 1e-6, since the composed matrices carry rounding from the
// quaternion conversion.
void ExpectMatrixNear(const core::matrix4& actual, const core::matrix4& expected) {
  for (u32 i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "element " << i;
}

class ParametricBinding : public testing::Test {
 protected:
  // Outputs: 0 translation of the node, 1 rotation (kind 5), 2 rotation
  // (kind 9), 3 translation of another node, 4 kind 2 of the node.
  void SetUp() override {
    Description = new CParametricControllerDescription;
    // The order of these calls fixes the output numbers that the tests pass to setOutputValue.
    Description->addOutput(Node.get(), 1);
    Description->addOutput(Node.get(), 5);
    Description->addOutput(Node.get(), 9);
    Description->addOutput(Other.get(), 1);
    Description->addOutput(Node.get(), 2);
  }

  // Members are destroyed in reverse order, so the fixture lets go of the description before the
  // nodes whose raw pointers it was given.
  scene::ISceneNodePtr Node{new scene::CEmptySceneNode};
  scene::ISceneNodePtr Other{new scene::CEmptySceneNode};
  CParametricControllerDescriptionPtr Description;
};

TEST_F(ParametricBinding, TranslationsAddUpOnTheNode) {
  const CParametricControllerBindingPtr binding(new CParametricControllerBinding(Node.get(), Description, true));
  // Three outputs of the description move this node, yet they share a single target.
  ASSERT_EQ(binding->getTargets().size(), 1u);
  const f32 value[3] = {1, 2, 3};
  // The value goes from the controller through the output's callback to the binding's target,
  // which moves the node.
  binding->getController()->setOutputValue(0, value);
  EXPECT_EQ(Node->getPosition(), core::vector3df(1, 2, 3));
  // The same value again doubles the position, from (1, 2, 3) to (2, 4, 6): an output value is a
  // step, not a place.
  binding->getController()->setOutputValue(0, value);
  EXPECT_EQ(Node->getPosition(), core::vector3df(2, 4, 6)) << "composed onto what the node holds";
  EXPECT_EQ(Other->getPosition(), core::vector3df(0, 0, 0));
}

TEST_F(ParametricBinding, RotationsComposeWithTheValueOnTheLeft) {
  const CParametricControllerBindingPtr binding(new CParametricControllerBinding(Node.get(), Description, true));
  // The identity quaternion changes nothing, on either rotation kind.
  Node->setPosition(core::vector3df(4, 5, 6));
  // A turn of 45 degrees about z, so the node holds both a position and a rotation that a wrong
  // composition could disturb.
  Node->setRotation(core::quaternion(0.f, 0.f, 0.38268343f, 0.92387953f));
  const core::matrix4 before = Node->getRelativeTransformation();
  // Rotation values are in the order X, Y, Z, W, so the identity has its 1 at the end.
  const f32 identity[4] = {0, 0, 0, 1};
  binding->getController()->setOutputValue(1, identity);
  ExpectMatrixNear(Node->getRelativeTransformation(), before);
  binding->getController()->setOutputValue(2, identity);
  ExpectMatrixNear(Node->getRelativeTransformation(), before);

  // Turned by R, then moved by (1, 0, 0): the translation row becomes
  // (1, 0, 0, 1) x R, the first row of R.
  const scene::ISceneNodePtr turned(new scene::CEmptySceneNode);
  const CParametricControllerDescriptionPtr description(new CParametricControllerDescription);
  // A description of its own, in which output 0 is the translation and output 1 the rotation.
  description->addOutput(turned.get(), 1);
  description->addOutput(turned.get(), 9);
  const CParametricControllerBindingPtr second(new CParametricControllerBinding(turned.get(), description, true));
  // A quarter turn about z.
  const core::quaternion quarter(0.f, 0.f, 0.70710677f, 0.70710677f);
  const f32 rotation[4] = {quarter.X, quarter.Y, quarter.Z, quarter.W};
  second->getController()->setOutputValue(1, rotation);
  const core::matrix4 r = quarter.getMatrix();
  // The node started at the identity, so after one rotation its transformation is R alone.
  ExpectMatrixNear(turned->getRelativeTransformation(), r);
  ExpectMatrixNear(second->getTargets()[0]->getRotationMatrix(), r);
  const f32 step[3] = {1, 0, 0};
  second->getController()->setOutputValue(0, step);
  const core::vector3df moved = turned->getPosition();
  // The step along x comes out along y, because the node had already been turned. With the value
  // multiplied on the right, the node would have moved to (1, 0, 0) instead.
  EXPECT_NEAR(moved.X, r[0], 1e-6f);
  EXPECT_NEAR(moved.Y, r[1], 1e-6f);
  EXPECT_NEAR(moved.Z, r[2], 1e-6f);
  // The target keeps the step as it was given; only the node's transformation holds the composed
  // result.
  EXPECT_EQ(second->getTargets()[0]->getTranslationMatrix().getTranslation(), core::vector3df(1, 0, 0));
}

TEST_F(ParametricBinding, CallbacksCarryTheOptionsOnlyOnTheNodesTranslationAndRotationOutputs) {
  struct Case {
    const char* name;
    bool addTarget;
  };
  for (const Case c : {Case{"with a target", true}, Case{"without a target", false}}) {
    SCOPED_TRACE(c.name);
    // A fresh node for each case, since positions add up and would carry over from the first.
    const scene::ISceneNodePtr node(new scene::CEmptySceneNode);
    const CParametricControllerDescriptionPtr description(new CParametricControllerDescription);
    description->addOutput(node.get(), 1);
    description->addOutput(node.get(), 5);
    description->addOutput(node.get(), 9);
    description->addOutput(Other.get(), 1);
    description->addOutput(node.get(), 2);
    description->addOutput(Other.get(), 5);
    const CParametricControllerBindingPtr binding(new CParametricControllerBinding(node.get(), description, c.addTarget));
    // The binding's options are the byte expected below on the outputs it takes over.
    EXPECT_EQ(binding->getOutputOptions(), 0x55);
    EXPECT_EQ(binding->getTargets().size(), c.addTarget ? 1u : 0u);
    EXPECT_EQ(binding->getController()->getOwner(), binding.get());
    const auto& outputs = binding->getController()->getOutputs();
    ASSERT_EQ(outputs.size(), 6u);
    // Only outputs that both target the bound node and have kind 1, 5 or 9 are taken over. Output
    // 4 has the right node but kind 2, and outputs 3 and 5 have the right kinds but another node.
    const u8 expectedOptions[6] = {0x55, 0x55, 0x55, 0, 0, 0};
    const collada::ParametricOutputCallback expectedCallbacks[6] = {
        &CParametricControllerBinding::onTranslationOutput, &CParametricControllerBinding::onRotationOutput,
        &CParametricControllerBinding::onRotationOutput, nullptr, nullptr, nullptr};
    for (u32 i = 0; i < 6; ++i) {
      EXPECT_EQ(outputs[i].Options, expectedOptions[i]) << "output " << i;
      EXPECT_EQ(outputs[i].Callback, expectedCallbacks[i]) << "output " << i;
    }
    const f32 value[4] = {1, 2, 3, 0};
    // Each output gets four floats, enough for a rotation; a translation uses the first three. The
    // rotations that follow output 0 are multiplied on the left and leave the translation row
    // alone, so the position stays (1, 2, 3).
    for (u32 i = 0; i < 6; ++i) binding->getController()->setOutputValue(i, value);
    // Without a target the callbacks are still installed and called, but there is nothing for them
    // to move.
    const core::vector3df expected = c.addTarget ? core::vector3df(1, 2, 3) : core::vector3df(0, 0, 0);
    EXPECT_EQ(node->getPosition(), expected);
    EXPECT_EQ(Other->getPosition(), core::vector3df(0, 0, 0));
  }
}

TEST_F(ParametricBinding, DestroyingTheCurrentBindingEmptiesTheSharedSlot) {
  // The slot belongs to the description, so every binding made from that description shares it.
  collada::SCurrentParametricController& slot = Description->getCurrentSlot();
  CParametricControllerBindingPtr first(new CParametricControllerBinding(Node.get(), Description, true));
  // Constructing a binding makes its controller the current one and raises Changed.
  EXPECT_EQ(slot.Current, first->getController());
  EXPECT_TRUE(slot.Changed);
  const collada::CParametricControllerPtr firstController = first->getController();
  EXPECT_EQ(firstController->getReferenceCount(), 3) << "the binding's, the slot's and this one";

  // A second instance made current: destroying the first leaves the slot.
  CParametricControllerBindingPtr second(new CParametricControllerBinding(Node.get(), Description, true));
  EXPECT_EQ(slot.Current, second->getController());
  // The slot gave up its reference when the second controller took its place; the binding's and
  // the local one remain.
  EXPECT_EQ(firstController->getReferenceCount(), 2);
  // Lowered by hand, so that a write to the slot while the first binding is destroyed would show.
  slot.Changed = false;
  first = nullptr;
  EXPECT_EQ(slot.Current, second->getController());
  EXPECT_FALSE(slot.Changed);
  EXPECT_EQ(firstController->getReferenceCount(), 1) << "the binding released its instance";
  // The instance outlives its binding and no longer calls into it.
  EXPECT_EQ(firstController->getOwner(), nullptr);
  const f32 value[3] = {1, 2, 3};
  // With no owner the value has no effect: the node stays at the origin.
  firstController->setOutputValue(0, value);
  EXPECT_EQ(Node->getPosition(), core::vector3df(0, 0, 0));

  // Destroying the current one empties the slot and flags the change.
  second = nullptr;
  // This binding's controller was the current one, so the slot is emptied along with it; otherwise
  // the slot would keep the controller alive.
  EXPECT_FALSE(slot.Current);
  EXPECT_TRUE(slot.Changed);
}

}  // namespace
}  // namespace orvane::test
