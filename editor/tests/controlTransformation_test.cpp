// The base behaviour every gizmo starts from.
#include <gtest/gtest.h>

#include "LevelWindow/Controls/ControlTransformation.h"
#include "tbx/core/event.h"

namespace {

using orvane::core::matrix4;
using orvane::core::vector3df;

// Overrides nothing but Reset, so the other calls in these tests run the base's own code, and
// counts how often the base calls it.
class CCountingControl final : public IControlTransformation {
 public:
  void Reset() override { ++resets; }
  int resets = 0;
};

TEST(ControlTransformation, AFreshGizmoIsHiddenAtTheOriginInWorldSpace) {
  CCountingControl control;
  EXPECT_FALSE(control.IsVisible());
  EXPECT_FALSE(control.HasTransform());
  EXPECT_EQ(control.GetPosition(), vector3df(0, 0, 0));
  EXPECT_TRUE(control.GetTransform().isIdentity());
  // The base answers true to a mouse event; the rotate and scale gizmos answer false to moves
  // during a drag.
  EXPECT_TRUE(control.OnMouse(tbx::MouseEvent(tbx::IET_MOUSE_MOVED), vector3df()));
  EXPECT_TRUE(control.AllowsClickSelection());
  EXPECT_TRUE(control.AllowsCameraEvents());
  EXPECT_TRUE(control.AllowsSnapAnchorUpdate());
  EXPECT_FALSE(control.GetReservedFlag());
}

TEST(ControlTransformation, ShowingAndHidingBothReset) {
  CCountingControl control;
  control.SetVisible(true);
  EXPECT_TRUE(control.IsVisible());
  control.SetVisible(false);
  EXPECT_FALSE(control.IsVisible());
  // One Reset for each SetVisible call, 0 + 1 + 1.
  EXPECT_EQ(control.resets, 2);
}

TEST(ControlTransformation, ClearingTheTransformKeepsTheLastMatrix) {
  CCountingControl control;
  matrix4 turn;
  // A quarter turn differs from the identity a fresh gizmo holds, so a clear that put the identity
  // back would fail below.
  turn.setRotationDegrees(vector3df(0, 0, 90));
  control.SetTransform(turn);
  EXPECT_TRUE(control.HasTransform());
  control.ClearTransform();
  EXPECT_FALSE(control.HasTransform());
  // The matrix alone does not tell whether a transform is set; HasTransform does.
  EXPECT_EQ(control.GetTransform(), turn);
  matrix4 other;
  other.setRotationDegrees(vector3df(45, 0, 0));
  control.SetTransform(other);
  EXPECT_EQ(control.GetTransform(), other);
  control.SetPosition(vector3df(1, 2, 3));
  EXPECT_EQ(control.GetPosition(), vector3df(1, 2, 3));
}

}  // namespace
