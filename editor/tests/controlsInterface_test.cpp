// The controls interface: which gizmo is active for the transform tool,
// where and in which space it is placed for the selection, and how mouse
// events and drawing reach it.
#include <cmath>

#include <gtest/gtest.h>

#include "LevelWindow/Controls/ControlAlign.h"
#include "LevelWindow/Controls/ControlRotate.h"
#include "LevelWindow/Controls/ControlScale.h"
#include "LevelWindow/Controls/ControlTranslation.h"
#include "gizmoFixture.h"

namespace {

using orvane::core::vector3df;

// Each test starts from a scene with the controls created, the move tool chosen and a camera that
// looks at the origin. A test changes the selection or the settings, calls UpdateActiveControl or
// HideAllControls so that the gizmo is placed anew, and then reads the gizmo's state. Both calls
// place the gizmo: HideAllControls hides all five and then brings back the active one if something
// is selected.
class ControlsInterfaceTest : public lanthorn::test::CGizmoFixture {
 protected:
  ControlsInterfaceTest() {
    WriteModels();
    mMain.CreateControls();
    // Mode 2 makes the arrows the active gizmo, so tests that set no mode work on Arrows().
    mSettings.SetTransformMode(2);
    mCamera = Look(vector3df(60, -90, 600), vector3df(0, 0, 0));
  }
  CControlTranslation* Arrows() const { return mMain.GetTranslationControl(); }

  orvane::scene::CCameraSceneNodePtr mCamera;
};

TEST_F(ControlsInterfaceTest, EachTransformToolHasItsOwnGizmo) {
  // These must stop the test on null: the IsUniform calls dereference two of the pointers, and in
  // the table below a missing gizmo would match a missing active control.
  ASSERT_NE(Arrows(), nullptr);
  ASSERT_NE(mMain.GetRotateControl(), nullptr);
  ASSERT_NE(mMain.GetUniformScaleControl(), nullptr);
  ASSERT_NE(mMain.GetNonUniformScaleControl(), nullptr);
  ASSERT_NE(mMain.GetAlignControl(), nullptr);
  EXPECT_TRUE(mMain.GetUniformScaleControl()->IsUniform());
  EXPECT_FALSE(mMain.GetNonUniformScaleControl()->IsUniform());
  // Mode 1 has no gizmo, and 0 and 7 lie just outside the range 1 to 6; all three must give null.
  const struct {
    int mode;
    IControlTransformation* gizmo;
  } cases[] = {{1, nullptr},
               {2, Arrows()},
               {3, mMain.GetRotateControl()},
               {4, mMain.GetUniformScaleControl()},
               {5, mMain.GetNonUniformScaleControl()},
               {6, mMain.GetAlignControl()},
               {0, nullptr},
               {7, nullptr}};
  for (const auto& c : cases) {
    mSettings.SetTransformMode(c.mode);
    EXPECT_EQ(mMain.GetActiveControl(), c.gizmo) << c.mode;
  }
}

TEST_F(ControlsInterfaceTest, ModesThreeToSixShowTheirGizmoAtTheSelectionCentreInTheirSpace) {
  CLevelObject* turned = AddBox(vector3df(0, 0, 0));
  turned->SetRotation(orvane::core::quaternion().fromAngleAxis(orvane::core::PI / 2, vector3df(0, 0, 1)), true,
                      true);
  CLevelObject* other = AddBox(vector3df(100, 20, 0));
  for (int mode = 3; mode <= 6; ++mode) {
    SCOPED_TRACE(mode);
    mSettings.SetTransformMode(mode);
    mSettings.SetLocalCoordinates(true);
    // The pass before ends with two objects selected and world space set, so each pass has to
    // restore both.
    mSelection.ClearSelection();
    mSelection.Select(turned);
    mMain.HideAllControls();
    IControlTransformation* gizmo = mMain.GetActiveControl();
    ASSERT_NE(gizmo, nullptr);
    EXPECT_TRUE(gizmo->IsVisible());
    EXPECT_FALSE(mMain.AreControlsHidden());
    EXPECT_EQ(gizmo->GetPosition(), mSelection.GetSelectionCentre());
    EXPECT_TRUE(gizmo->HasTransform());
    // The object's X turned a quarter about Z lies along Y.
    vector3df turnedX(1, 0, 0);
    gizmo->GetTransform().rotateVect(turnedX);
    EXPECT_TRUE(turnedX.equals(vector3df(0, 1, 0), 1e-5f));
    // The matrix alone does not show that the gizmo's own geometry follows it, so ring 0, and in
    // mode 5 axis 0, is checked as well.
    if (mode == 3) {
      EXPECT_TRUE(mMain.GetRotateControl()->GetRing(0).m_Normal.equals(vector3df(0, 1, 0), 1e-5f));
    }
    if (mode == 5) {
      EXPECT_TRUE(mMain.GetNonUniformScaleControl()->GetAxis(0).equals(vector3df(0, 1, 0), 1e-5f));
    }

    // Two objects: the world axes, still in local space.
    mSelection.Select(other);
    // Select adds to the selection, so turned and other are now both in it.
    mMain.UpdateActiveControl();
    EXPECT_TRUE(gizmo->HasTransform());
    // Local space with several objects still sets a transform, one that turns nothing; world
    // space, checked last, has none at all.
    EXPECT_EQ(gizmo->GetTransform(), orvane::core::matrix4());
    EXPECT_EQ(gizmo->GetPosition(), mSelection.GetSelectionCentre());
    if (mode == 3) {
      EXPECT_EQ(mMain.GetRotateControl()->GetRing(0).m_Normal, vector3df(1, 0, 0));
    }
    if (mode == 4) {
      EXPECT_EQ(mMain.GetUniformScaleControl()->GetAxis(0), vector3df(1, 0, 0));
    }

    // World space.
    mSettings.SetLocalCoordinates(false);
    mMain.HideAllControls();
    EXPECT_FALSE(gizmo->HasTransform());
  }
}

TEST_F(ControlsInterfaceTest, HideAllControlsHidesAllFiveAndOnlyTheActiveOneComesBack) {
  mSelection.Select(AddBox(vector3df(0, 0, 0)));
  IControlTransformation* const gizmos[] = {Arrows(), mMain.GetUniformScaleControl(),
                                            mMain.GetNonUniformScaleControl(), mMain.GetRotateControl(),
                                            mMain.GetAlignControl()};
  // All five are shown by hand, so that the hiding is tested on each and not just on the active
  // one.
  for (IControlTransformation* gizmo : gizmos) gizmo->SetVisible(true);
  EXPECT_FALSE(mMain.AreControlsHidden());
  mSettings.SetTransformMode(1);
  mMain.HideAllControls();
  for (IControlTransformation* gizmo : gizmos) EXPECT_FALSE(gizmo->IsVisible());
  EXPECT_TRUE(mMain.AreControlsHidden());

  // Any one gizmo shown is enough for the controls to count as shown.
  for (IControlTransformation* gizmo : gizmos) {
    gizmo->SetVisible(true);
    EXPECT_FALSE(mMain.AreControlsHidden());
    // Hidden again so that the next pass has a single gizmo shown.
    gizmo->SetVisible(false);
  }

  mSettings.SetTransformMode(4);
  mMain.HideAllControls();
  for (IControlTransformation* gizmo : gizmos)
    EXPECT_EQ(gizmo->IsVisible(), gizmo == mMain.GetUniformScaleControl());

  // With an empty selection all five stay hidden.
  mSelection.ClearSelection();
  // Mode 4 is still set, so only the empty selection can keep its gizmo away.
  mMain.HideAllControls();
  EXPECT_TRUE(mMain.AreControlsHidden());
}

TEST_F(ControlsInterfaceTest, TheGizmoFollowsTheSelection) {
  CLevelObject* a = AddBox(vector3df(0, 0, 0));
  CLevelObject* b = AddBox(vector3df(100, 20, 0));
  mMain.UpdateActiveControl();
  EXPECT_FALSE(Arrows()->IsVisible());

  mSelection.Select(a);
  mSelection.Select(b);
  mMain.UpdateActiveControl();
  EXPECT_TRUE(Arrows()->IsVisible());
  EXPECT_EQ(Arrows()->GetPosition(), mSelection.GetSelectionCentre());
  EXPECT_FALSE(mMain.AreControlsHidden());

  mSelection.ClearSelection();
  mMain.UpdateActiveControl();
  EXPECT_FALSE(Arrows()->IsVisible());

  // The gizmo last stood at the centre of both objects; with b alone it must move, so a position
  // left over from then would fail here.
  mSelection.Select(b);
  mMain.UpdateActiveControl();
  EXPECT_TRUE(Arrows()->IsVisible());
  EXPECT_EQ(Arrows()->GetPosition(), mSelection.GetSelectionCentre());
}

TEST_F(ControlsInterfaceTest, SwitchingToAToolWithoutGizmoHidesItForGood) {
  mSelection.Select(AddBox(vector3df(0, 0, 0)));
  mMain.UpdateActiveControl();
  // Without this the checks below would also pass for a gizmo that was never shown.
  ASSERT_TRUE(Arrows()->IsVisible());
  mSettings.SetTransformMode(1);
  mMain.HideAllControls();
  EXPECT_TRUE(mMain.AreControlsHidden());
  // The object is still selected, so a later update must leave the arrows hidden because of the
  // mode alone.
  mMain.UpdateActiveControl();
  EXPECT_TRUE(mMain.AreControlsHidden());
}

TEST_F(ControlsInterfaceTest, LocalSpaceTurnsTheAxesForOneObjectOnly) {
  mSettings.SetLocalCoordinates(true);
  CLevelObject* turned = AddBox(vector3df(0, 0, 0));
  turned->SetRotation(orvane::core::quaternion().fromAngleAxis(orvane::core::PI / 2, vector3df(0, 1, 0)), true,
                      true);
  CLevelObject* other = AddBox(vector3df(50, 0, 0));
  mSelection.Select(turned);
  mMain.UpdateActiveControl();
  // X turned a quarter about Y lies along Z, as the object's node has it.
  vector3df objectX(1, 0, 0);
  turned->GetSceneNode()->getAbsoluteTransformation().rotateVect(objectX);
  // Leaves only the direction, so a scale in the node's matrix cannot affect the comparison.
  objectX.normalize();
  ASSERT_NEAR(std::fabs(objectX.Z), 1.0f, 1e-5f);
  EXPECT_TRUE(Arrows()->HasTransform());
  EXPECT_TRUE(Arrows()->GetAxis(0).equals(objectX, 1e-5f));

  mSelection.Select(other);
  mMain.UpdateActiveControl();
  EXPECT_TRUE(Arrows()->HasTransform());
  EXPECT_EQ(Arrows()->GetAxis(0), vector3df(1, 0, 0));
  // A quarter turn about Y moves X and Z but not Y, so axes 0 and 2 are the ones that would show a
  // leftover turn.
  EXPECT_EQ(Arrows()->GetAxis(2), vector3df(0, 0, 1));

  mSettings.SetLocalCoordinates(false);
  // Two selected objects give the world axes even in local space; with the turned one alone, the
  // result depends on the setting.
  mSelection.ClearSelection();
  mSelection.Select(turned);
  mMain.UpdateActiveControl();
  EXPECT_FALSE(Arrows()->HasTransform());
  EXPECT_EQ(Arrows()->GetAxis(0), vector3df(1, 0, 0));
}

TEST_F(ControlsInterfaceTest, WithTheSelectionToolMouseAndDrawingPassThrough) {
  mSelection.Select(AddBox(vector3df(0, 0, 0)));
  mMain.UpdateActiveControl();
  // No control update follows the switch, so ProcessMouse and DrawActiveControl must themselves
  // respect the new mode.
  mSettings.SetTransformMode(1);
  bool proceed = true;
  mMain.ProcessMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 0), proceed, mCamera.get());
  EXPECT_TRUE(proceed);
  mMain.DrawActiveControl();
  EXPECT_TRUE(mGizmoDriver->Draws.empty());
}

TEST_F(ControlsInterfaceTest, TheShownGizmoGetsTheMouseWithTheCameraPosition) {
  mSelection.Select(AddBox(vector3df(0, 0, 0)));
  mMain.UpdateActiveControl();
  // The screen-size scale for a gizmo at the origin: the camera is about 609.7 away, so s is about
  // 1.22. The point hovered below, 60 * s, is about 73 along X: past the plane corner, which ends
  // at 40 * s and is tested first, and short of the arrow's end at 100 * s.
  const float s = vector3df(60, -90, 600).getLength() * 0.002f;
  bool proceed = true;
  mMain.ProcessMouse(Move(Pixel(vector3df(60, 0, 0) * s)), proceed, mCamera.get());
  // Hovering highlights the axis but leaves the event to others; only the press that starts a drag
  // clears proceed.
  EXPECT_TRUE(proceed);
  ASSERT_TRUE(Arrows()->IsPartHighlighted(CControlTranslation::kAxisX));
  // The press is given no point, so it acts on the part that the hover picked; the move has to
  // come first.
  mMain.ProcessMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 0), proceed, mCamera.get());
  EXPECT_FALSE(proceed);
  mMain.DrawActiveControl();
  EXPECT_FALSE(mGizmoDriver->Draws.empty());
}

}  // namespace
