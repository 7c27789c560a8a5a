// The controls interface: which gizmo is active for the transform tool,
// where and in which space it is placed for the selection, and how mouse
// events and drawing reach it.
#include <cmath>

#include <gtest/gtest.h>

#include "LevelWindow/Controls/ControlTranslation.h"
#include "gizmoFixture.h"

namespace {

using orvane::core::vector3df;

class ControlsInterfaceTest : public lanthorn::test::CGizmoFixture {
 protected:
  ControlsInterfaceTest() {
    WriteModels();
    mMain.CreateControls();
    mSettings.SetTransformMode(2);
    mCamera = Look(vector3df(60, -90, 600), vector3df(0, 0, 0));
  }
  CControlTranslation* Arrows() const { return mMain.GetTranslationControl(); }

  orvane::scene::CCameraSceneNodePtr mCamera;
};

TEST_F(ControlsInterfaceTest, OnlyTheTranslationToolHasAGizmoInThisBuild) {
  ASSERT_NE(Arrows(), nullptr);
  const struct {
    int mode;
    bool translation;
  } cases[] = {{1, false}, {2, true}, {3, false}, {4, false}, {5, false}, {6, false}, {0, false}, {7, false}};
  for (const auto& c : cases) {
    mSettings.SetTransformMode(c.mode);
    EXPECT_EQ(mMain.GetActiveControl(), c.translation ? Arrows() : nullptr) << c.mode;
  }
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

  mSelection.Select(b);
  mMain.UpdateActiveControl();
  EXPECT_TRUE(Arrows()->IsVisible());
  EXPECT_EQ(Arrows()->GetPosition(), mSelection.GetSelectionCentre());
}

TEST_F(ControlsInterfaceTest, SwitchingToAToolWithoutGizmoHidesItForGood) {
  mSelection.Select(AddBox(vector3df(0, 0, 0)));
  mMain.UpdateActiveControl();
  ASSERT_TRUE(Arrows()->IsVisible());
  mSettings.SetTransformMode(3);
  mMain.HideAllControls();
  EXPECT_TRUE(mMain.AreControlsHidden());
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
  objectX.normalize();
  ASSERT_NEAR(std::fabs(objectX.Z), 1.0f, 1e-5f);
  EXPECT_TRUE(Arrows()->HasTransform());
  EXPECT_TRUE(Arrows()->GetAxis(0).equals(objectX, 1e-5f));

  mSelection.Select(other);
  mMain.UpdateActiveControl();
  EXPECT_TRUE(Arrows()->HasTransform());
  EXPECT_EQ(Arrows()->GetAxis(0), vector3df(1, 0, 0));
  EXPECT_EQ(Arrows()->GetAxis(2), vector3df(0, 0, 1));

  mSettings.SetLocalCoordinates(false);
  mSelection.ClearSelection();
  mSelection.Select(turned);
  mMain.UpdateActiveControl();
  EXPECT_FALSE(Arrows()->HasTransform());
  EXPECT_EQ(Arrows()->GetAxis(0), vector3df(1, 0, 0));
}

TEST_F(ControlsInterfaceTest, WithTheSelectionToolMouseAndDrawingPassThrough) {
  mSelection.Select(AddBox(vector3df(0, 0, 0)));
  mMain.UpdateActiveControl();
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
  const float s = vector3df(60, -90, 600).getLength() * 0.002f;
  bool proceed = true;
  mMain.ProcessMouse(Move(Pixel(vector3df(60, 0, 0) * s)), proceed, mCamera.get());
  EXPECT_TRUE(proceed);
  ASSERT_TRUE(Arrows()->IsPartHighlighted(CControlTranslation::kAxisX));
  mMain.ProcessMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 0), proceed, mCamera.get());
  EXPECT_FALSE(proceed);
  mMain.DrawActiveControl();
  EXPECT_FALSE(mGizmoDriver->Draws.empty());
}

}  // namespace
