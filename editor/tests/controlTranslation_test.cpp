// The translation gizmo on the recording scene: its colours, what the hover
// test picks, and drags along an axis, in a plane and after a snap, with
// the undo records they leave.
#include <cmath>

#include <gtest/gtest.h>

#include "LevelWindow/Controls/ControlTranslation.h"
#include "gizmoFixture.h"

namespace {

using orvane::core::position2di;
using orvane::core::vector3df;
using orvane::core::vector4df;
using Part = CControlTranslation::EPart;

class ControlTranslationTest : public lanthorn::test::CGizmoFixture {
 protected:
  ControlTranslationTest() { WriteModels(); }

  // The gizmo shown at the selection centre, seen from the centre + offset;
  // the screen-size scale there.
  float Show(CControlTranslation& gizmo, const vector3df& eyeOffset = vector3df(60, -90, 600)) {
    mSelection.UpdateSelectionCentre();
    const vector3df centre = mSelection.GetSelectionCentre();
    mEye = centre + eyeOffset;
    Look(mEye, centre);
    gizmo.SetPosition(centre);
    gizmo.SetVisible(true);
    return eyeOffset.getLength() * 0.002f;
  }
  // Hovers the gizmo point and presses the left button there.
  void Grab(CControlTranslation& gizmo, const vector3df& point) {
    gizmo.OnMouse(Move(Pixel(point)), mEye);
    gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 0), mEye);
  }
  bool DragTo(CControlTranslation& gizmo, const vector3df& point) {
    return gizmo.OnMouse(Move(Pixel(point)), mEye);
  }
  bool Release(CControlTranslation& gizmo, int button = 0) {
    return gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_UP, button), mEye);
  }
  // A selected box at (10, 20, 30) whose XY corner is grabbed and dragged
  // by (50, 30, 0); the answer to the drag step.
  bool DragXYCorner(CControlTranslation& gizmo, CLevelObject*& box) {
    box = AddBox(vector3df(10, 20, 30));
    mSelection.Select(box);
    const float s = Show(gizmo);
    const vector3df grab = vector3df(10, 20, 30) + vector3df(20, 20, 0) * s;
    Grab(gizmo, grab);
    EXPECT_TRUE(gizmo.IsPartHighlighted(CControlTranslation::kPlaneXY));
    EXPECT_TRUE(gizmo.IsDragging());
    return DragTo(gizmo, grab + vector3df(50, 30, 0));
  }

  vector3df mEye;
};

TEST_F(ControlTranslationTest, DrawsArrowsAndPlaneCornersInTheirColours) {
  CControlTranslation gizmo;
  CLevelObject* box = AddBox(vector3df(10, 20, 30));
  mSelection.Select(box);
  const float s = Show(gizmo);
  gizmo.Draw();
  std::vector<vector4df> colours;
  for (const auto& line : Lines()) colours.push_back(line.colour);
  EXPECT_EQ(colours, (std::vector<vector4df>{kRed, kGreen, kBlue, kRed, kGreen, kGreen, kBlue, kRed, kBlue}));
  EXPECT_TRUE(Lines()[0].to.equals(vector3df(100 * s, 0, 0), 1e-3f));
  EXPECT_TRUE(Lines()[3].from.equals(vector3df(40 * s, 0, 0), 1e-3f));
  EXPECT_EQ(Meshes().size(), 3u);

  // Hovering the XY corner: both arrows and both XY corner lines turn yellow.
  gizmo.OnMouse(Move(Pixel(vector3df(10, 20, 30) + vector3df(20, 20, 0) * s)), mEye);
  ASSERT_TRUE(gizmo.IsPartHighlighted(CControlTranslation::kPlaneXY));
  mGizmoDriver->Draws.clear();
  gizmo.Draw();
  colours.clear();
  for (const auto& line : Lines()) colours.push_back(line.colour);
  EXPECT_EQ(colours, (std::vector<vector4df>{kYellow, kYellow, kBlue, kYellow, kYellow, kGreen, kBlue, kRed, kBlue}));
  for (const auto& draw : mGizmoDriver->Draws) EXPECT_FALSE(draw.depthTest);
}

TEST_F(ControlTranslationTest, PlanesAreTestedBeforeShaftsAndTips) {
  const struct {
    const char* where;
    vector3df at;  // from the centre, in units of the screen-size scale
    Part part;
  } cases[] = {
      {"XY corner beside the X shaft", {30, 3, 0}, CControlTranslation::kPlaneXY},
      {"X shaft past the corner", {70, 3, 0}, CControlTranslation::kAxisX},
      {"Y shaft past the corner", {3, 70, 0}, CControlTranslation::kAxisY},
      {"X cone tip", {120, 0, 0}, CControlTranslation::kAxisX},
  };
  CLevelObject* box = AddBox(vector3df(0, 0, 0));
  mSelection.Select(box);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    CControlTranslation gizmo;
    const float s = Show(gizmo);
    EXPECT_TRUE(gizmo.OnMouse(Move(Pixel(c.at * s)), mEye));
    for (int part = 0; part < CControlTranslation::kPartCount; ++part)
      EXPECT_EQ(gizmo.IsPartHighlighted(static_cast<Part>(part)), part == c.part) << part;
  }
}

TEST_F(ControlTranslationTest, AnXYDragMovesTheSelectionInItsPlaneOnly) {
  CControlTranslation gizmo;
  CLevelObject* box = nullptr;
  EXPECT_FALSE(DragXYCorner(gizmo, box));
  // Pixels are about 1.5 units here: X and Y land within two units.
  EXPECT_NEAR(box->GetPosition().X, 60, 2.0f);
  EXPECT_NEAR(box->GetPosition().Y, 50, 2.0f);
  EXPECT_NEAR(box->GetPosition().Z, 30, 1e-3f);
  EXPECT_TRUE(gizmo.GetPosition().equals(box->GetPosition(), 1e-3f));
  EXPECT_FALSE(Release(gizmo));
  EXPECT_FALSE(gizmo.IsDragging());
}

TEST_F(ControlTranslationTest, AStepThatMovesNothingAddsNoUndoRecord) {
  CControlTranslation gizmo;
  CLevelObject* box = AddBox(vector3df(0, 0, 0));
  mSelection.Select(box);
  const float s = Show(gizmo);
  mUndo.EndGroup();
  Grab(gizmo, vector3df(60, 0, 0) * s);
  ASSERT_TRUE(gizmo.IsPartHighlighted(CControlTranslation::kAxisX));
  const auto start = mUndo.GetWritePosition();
  DragTo(gizmo, vector3df(60 * s + 40, 0, 0));
  const vector3df moved = box->GetPosition();
  ASSERT_GT(moved.X, 30.0f);
  const auto afterFirst = mUndo.GetWritePosition();
  EXPECT_NE(afterFirst, start);

  DragTo(gizmo, vector3df(60 * s + 40, 0, 0));
  EXPECT_EQ(mUndo.GetWritePosition(), afterFirst);
  EXPECT_EQ(box->GetPosition(), moved);
}

TEST_F(ControlTranslationTest, OneDragIsOneUndoStepForEveryObject) {
  CControlTranslation gizmo;
  CLevelObject* a = AddBox(vector3df(0, 0, 0));
  CLevelObject* b = AddBox(vector3df(100, 0, 0));
  mSelection.Select(a);
  mSelection.Select(b);
  const float s = Show(gizmo);
  mUndo.EndGroup();
  const vector3df centre(50, 0, 0);
  Grab(gizmo, centre + vector3df(60, 0, 0) * s);
  for (float step : {20.0f, 40.0f, 60.0f}) DragTo(gizmo, centre + vector3df(60 * s + step, 0, 0));
  Release(gizmo);
  const vector3df endA = a->GetPosition();
  const vector3df endB = b->GetPosition();
  ASSERT_GT(endA.X, 40.0f);
  EXPECT_NEAR(endB.X - endA.X, 100.0f, 1e-3f);

  ASSERT_TRUE(mUndo.Undo());
  EXPECT_EQ(a->GetPosition(), vector3df(0, 0, 0));
  EXPECT_EQ(b->GetPosition(), vector3df(100, 0, 0));
  ASSERT_TRUE(mUndo.Redo());
  EXPECT_EQ(a->GetPosition(), endA);
  EXPECT_EQ(b->GetPosition(), endB);
}

TEST_F(ControlTranslationTest, ARayParallelToTheDragPlaneReturnsToTheStart) {
  CControlTranslation gizmo;
  CLevelObject* box = nullptr;
  DragXYCorner(gizmo, box);
  ASSERT_GT(box->GetPosition().X, 40.0f);

  // A level view 100 units above the plane: the ray through the middle of
  // the view runs parallel to it.
  Look(vector3df(10, -500, 130), vector3df(10, 20, 130));
  gizmo.OnMouse(Move(position2di(400, 300)), mEye);
  EXPECT_EQ(gizmo.GetPosition(), vector3df(10, 20, 30));
  EXPECT_TRUE(box->GetPosition().equals(vector3df(10, 20, 30), 1e-3f));
}

TEST_F(ControlTranslationTest, InLocalSpaceTheXArrowFollowsTheObjectsTurn) {
  CControlTranslation gizmo;
  CLevelObject* box = AddBox(vector3df(0, 0, 0));
  box->SetRotation(orvane::core::quaternion().fromAngleAxis(orvane::core::PI / 4, vector3df(0, 0, 1)), true, true);
  mSelection.Select(box);
  const float s = Show(gizmo);
  gizmo.SetTransform(box->GetRotation().getMatrix());
  // The object's own X axis, as its scene node places it.
  vector3df objectX(1, 0, 0);
  box->GetSceneNode()->getAbsoluteTransformation().rotateVect(objectX);
  objectX.normalize();
  ASSERT_NEAR(std::fabs(objectX.X), std::sqrt(0.5f), 1e-4f);
  EXPECT_TRUE(gizmo.GetAxis(0).equals(objectX, 1e-4f));

  Grab(gizmo, objectX * (60 * s));
  ASSERT_TRUE(gizmo.IsPartHighlighted(CControlTranslation::kAxisX));
  DragTo(gizmo, objectX * (60 * s + 50));
  const vector3df moved = box->GetPosition();
  EXPECT_GT(moved.getLength(), 30.0f);
  EXPECT_LT(moved.crossProduct(objectX).getLength(), 1e-2f * moved.getLength());
}

TEST_F(ControlTranslationTest, WithGridSnappingTheGizmoStaysOnTheGrid) {
  mSettings.SetSnapMovement(true);
  mSettings.SetGridCellSize(10);
  mSettings.SetGridUnits(5);
  mSettings.SetSystemUnits(5);
  mSettings.SetSystemUnitsScale(1.0f);
  mSettings.SetSnapMovementUnits(2);
  mSettings.SetGridGroupSize(1);
  CSnapManager* snap = mMain.GetSnapManager();
  snap->SetEnabledKinds(ESK_GRID_POINT);
  CControlTranslation gizmo;
  CLevelObject* box = AddBox(vector3df(3, 4, 5));
  mSelection.Select(box);
  const float s = Show(gizmo);
  snap->Update(400, 300, true);
  ASSERT_TRUE(snap->HasSnap());

  Grab(gizmo, vector3df(3, 4, 5) + vector3df(60, 0, 0) * s);
  ASSERT_TRUE(gizmo.IsPartHighlighted(CControlTranslation::kAxisX));
  DragTo(gizmo, vector3df(3, 4, 5) + vector3df(60 * s + 47, 0, 0));
  // Every coordinate rounds up to whole cells of 10.
  const vector3df at = gizmo.GetPosition();
  EXPECT_EQ(std::fmod(at.X, 10.0f), 0.0f);
  EXPECT_GT(at.X, 30.0f);
  EXPECT_EQ(at.Y, 10.0f);
  EXPECT_EQ(at.Z, 10.0f);
  // The selection moved by the change of the gizmo, which began on it.
  EXPECT_TRUE(box->GetPosition().equals(at, 1e-3f));
}

TEST_F(ControlTranslationTest, AVertexSnapDragKeepsTheGrabOffset) {
  mSettings.SetSnapMovement(true);
  CSnapManager* snap = mMain.GetSnapManager();
  snap->SetEnabledKinds(ESK_VERTEX);
  CControlTranslation gizmo;
  CLevelObject* moved = AddBox(vector3df(0, 0, 0));
  CLevelObject* target = AddBox(vector3df(150, 0, 0), 20.0f);
  mSelection.Select(moved);
  Show(gizmo);
  orvane::core::aabbox3df box;
  GetSceneNodeBox(target->GetSceneNode(), box);
  const vector3df first(box.MinCorner.X, box.MinCorner.Y, box.MaxCorner.Z);
  const vector3df second(box.MaxCorner.X, box.MinCorner.Y, box.MaxCorner.Z);

  // Away from the handles, over a vertex: the press starts a snap drag.
  snap->Update(Pixel(first).X, Pixel(first).Y, gizmo.AllowsSnapAnchorUpdate());
  ASSERT_EQ(snap->GetKind(), ESK_VERTEX);
  ASSERT_TRUE(snap->GetSnapPoint().equals(first));
  gizmo.OnMouse(Move(Pixel(first)), mEye);
  EXPECT_FALSE(gizmo.IsHighlighted());
  gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 0), mEye);
  ASSERT_TRUE(gizmo.IsDragging());
  EXPECT_FALSE(gizmo.AllowsSnapAnchorUpdate());

  snap->Update(Pixel(second).X, Pixel(second).Y, gizmo.AllowsSnapAnchorUpdate());
  ASSERT_TRUE(snap->GetSnapPoint().equals(second));
  DragTo(gizmo, second);
  // The object moves by the way from the first vertex to the second.
  EXPECT_TRUE(moved->GetPosition().equals(second - first, 1e-3f));
}

TEST_F(ControlTranslationTest, OnlyTheLeftReleaseEndsADrag) {
  CControlTranslation gizmo;
  CLevelObject* box = AddBox(vector3df(0, 0, 0));
  mSelection.Select(box);
  const float s = Show(gizmo);
  Grab(gizmo, vector3df(60, 0, 0) * s);
  ASSERT_TRUE(gizmo.IsDragging());

  EXPECT_FALSE(Release(gizmo, 1));
  EXPECT_TRUE(gizmo.IsDragging());
  // While dragging the gizmo places itself and keeps its pick.
  gizmo.SetPosition(vector3df(500, 0, 0));
  gizmo.Reset();
  EXPECT_EQ(gizmo.GetPosition(), vector3df(0, 0, 0));
  EXPECT_TRUE(gizmo.IsPartHighlighted(CControlTranslation::kAxisX));

  EXPECT_FALSE(Release(gizmo, 0));
  EXPECT_FALSE(gizmo.IsDragging());
  EXPECT_TRUE(Release(gizmo, 0));
}

}  // namespace
