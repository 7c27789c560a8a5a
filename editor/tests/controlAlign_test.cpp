// The align gizmo on the recording scene, over a stand-in align tool: where
// it stands on the target's plane, its rings straight down and at a slant,
// moves that change only the tool's distance unless "Apply continuously"
// is on, turns that wrap by whole turns, face picks, undo groups, the plane
// previews and the release that never selects.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "LevelWindow/Controls/ControlAlign.h"
#include "LevelManager/LevelObject.h"
#include "Orvane/SceneNodes/PlaneContainer.h"
#include "alignToolDouble.h"
#include "gizmoFixture.h"

namespace {

using orvane::core::position2di;
using orvane::core::quaternion;
using orvane::core::triangle3df;
using orvane::core::vector3df;
using orvane::core::vector4df;
using lanthorn::test::SGizmoDraw;
using lanthorn::test::CAlignToolDouble;

class ControlAlignTest : public lanthorn::test::CGizmoFixture {
 protected:
  static inline const vector4df kGrey{0.8f, 0.8f, 0.8f, 1.0f};

  ControlAlignTest() {
    WriteModels();
    mTarget = AddBox(vector3df(10, 20, 30));
    mTool.target = mTarget;
  }

  // The gizmo of the tool drawn once, seen from its place + offset; the
  // screen-size scale there.
  float Show(CControlAlign& gizmo, const vector3df& eyeOffset = vector3df(0, -400, 400),
             const vector3df& up = vector3df(0, 0, 1)) {
    gizmo.SetAlignTool(&mTool);
    gizmo.SetVisible(true);
    EXPECT_TRUE(gizmo.PlaceOnTarget());
    mCentre = gizmo.GetPosition();
    mEye = mCentre + eyeOffset;
    orvane::scene::CCameraSceneNodePtr camera = Look(mEye, mCentre);
    camera->setUpVector(up);
    camera->updateViewAndFrustum();
    mGizmoDriver->Draws.clear();
    gizmo.Draw();
    return eyeOffset.getLength() * 0.002f;
  }
  bool Hover(CControlAlign& gizmo, const vector3df& point) { return gizmo.OnMouse(Move(Pixel(point)), mEye); }
  position2di Press(CControlAlign& gizmo, const vector3df& point) {
    const position2di at = Pixel(point);
    gizmo.OnMouse(Move(at), mEye);
    gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 0, at), mEye);
    return at;
  }
  bool Release(CControlAlign& gizmo, position2di at = {0, 0}) {
    return gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_UP, 0, at), mEye);
  }
  std::vector<SGizmoDraw> LinesIn(const vector4df& colour) const {
    std::vector<SGizmoDraw> out;
    for (const SGizmoDraw& line : Lines())
      if (line.colour == colour) out.push_back(line);
    return out;
  }

  CAlignToolDouble mTool;
  CLevelObject* mTarget = nullptr;
  vector3df mCentre;
  vector3df mEye;
};

TEST_F(ControlAlignTest, StandsOnTheTargetsPlaneWithItsNormalRotationAndDistance) {
  const float half = std::sqrt(0.5f);
  const struct {
    const char* plane;
    vector3df normal;
    float rotation;
    float distance;
    quaternion targetTurn;
    vector3df position, axisX, axisY, axisZ;
  } cases[] = {
      {"up", {0, 0, 1}, 0, 5, quaternion(), {10, 20, 35}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"up turned 90 degrees", {0, 0, 1}, 90, 0, quaternion(), {10, 20, 30}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
      {"along X", {1, 0, 0}, 0, 2, quaternion(), {12, 20, 30}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
      {"up on a target turned 45 degrees about Z", {0, 0, 1}, 0, 1,
       quaternion().fromAngleAxis(orvane::core::PI / 4, vector3df(0, 0, 1)), {10, 20, 31}, {half, half, 0},
       {-half, half, 0}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plane);
    mTarget->SetRotation(c.targetTurn, true, true);
    mTool.targetNormal = c.normal;
    mTool.rotation = c.rotation;
    mTool.distance = c.distance;
    CControlAlign gizmo;
    gizmo.SetAlignTool(&mTool);
    ASSERT_TRUE(gizmo.PlaceOnTarget());
    EXPECT_TRUE(gizmo.GetPosition().equals(c.position, 1e-4f));
    EXPECT_TRUE(gizmo.GetAxis(0).equals(c.axisX, 1e-5f));
    EXPECT_TRUE(gizmo.GetAxis(1).equals(c.axisY, 1e-5f));
    EXPECT_TRUE(gizmo.GetAxis(2).equals(c.axisZ, 1e-5f));
  }

  // In face mode the plane stands on the face's first corner.
  mTarget->SetRotation(quaternion(), true, true);
  mTool.targetNormal = vector3df(0, 0, 1);
  mTool.distance = 3;
  mTool.targetMode = 2;
  mTool.SetFace(triangle3df(vector3df(1, 2, 3), vector3df(4, 2, 3), vector3df(1, 5, 3)));
  CControlAlign gizmo;
  gizmo.SetAlignTool(&mTool);
  ASSERT_TRUE(gizmo.PlaceOnTarget());
  EXPECT_TRUE(gizmo.GetPosition().equals(vector3df(1, 2, 6), 1e-5f));
}

TEST_F(ControlAlignTest, WithoutATargetNothingIsDrawnOrEdited) {
  CControlAlign gizmo;
  gizmo.OnMouse(Move(position2di(400, 300)), vector3df(0, 0, 100));
  gizmo.Draw();
  gizmo.SetAlignTool(&mTool);
  mTool.target = nullptr;
  EXPECT_FALSE(gizmo.PlaceOnTarget());
  gizmo.Draw();
  EXPECT_TRUE(mGizmoDriver->Draws.empty());
  EXPECT_TRUE(gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 0, position2di(400, 300)), vector3df(0, 0, 100)));
  EXPECT_TRUE(gizmo.OnMouse(Move(position2di(420, 300)), vector3df(0, 0, 100)));
  EXPECT_TRUE(gizmo.IsIdle());
  EXPECT_EQ(mTool.distance, 0.0f);
  EXPECT_EQ(mTool.rotation, 0.0f);
}

TEST_F(ControlAlignTest, StraightDownOneFullRingAtASlantAHalfRingAndAGreyCircle) {
  const struct {
    const char* view;
    vector3df offset;
    vector3df up;
    bool faceOn;
  } cases[] = {
      {"straight down Z", {0, 0, 600}, {0, 1, 0}, true},
      {"straight up Z", {0, 0, -600}, {0, 1, 0}, true},
      {"slant", {0, -400, 400}, {0, 0, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    CControlAlign gizmo;
    const float r = 100 * Show(gizmo, c.offset, c.up);
    EXPECT_EQ(gizmo.IsRingFaceOn(), c.faceOn);
    // The tripod's blue lines are the Z arrow and two square outlines.
    const size_t tripodBlue = 3;
    const std::vector<SGizmoDraw> blue = LinesIn(kBlue);
    const std::vector<SGizmoDraw> grey = LinesIn(kGrey);
    if (c.faceOn) {
      EXPECT_GE(blue.size(), tripodBlue + 40);
      EXPECT_TRUE(grey.empty());
    } else {
      EXPECT_GE(blue.size(), tripodBlue + 20);
      EXPECT_LT(blue.size(), tripodBlue + 40);
      EXPECT_GE(grey.size(), 40u);
      // The half ring lies on the camera's side.
      for (size_t i = tripodBlue; i < blue.size(); ++i) EXPECT_LE(blue[i].from.Y - mCentre.Y, 1e-3f * r);
    }
  }
}

TEST_F(ControlAlignTest, WrapsTurnsPastAFullCircleByWholeTurns) {
  const struct {
    float degrees, wrapped;
  } cases[] = {{-370, -10}, {370, 10}, {725, 5}, {359, 359}, {-359, -359}, {0, 0}, {-1090, -10}};
  const float toRadians = orvane::core::PI / 180;
  for (const auto& c : cases)
    EXPECT_NEAR(CControlAlign::WrapAngle(c.degrees * toRadians) / toRadians, c.wrapped, 1e-3f) << c.degrees;
}

TEST_F(ControlAlignTest, DraggingTheRingTurnsTheToolsRotationAsOneUndoGroup) {
  mTool.rotation = 350;
  mTool.continuously = true;
  CLevelObject* source = AddBox(vector3df(100, 0, 0));
  mTool.sources = {source};
  CControlAlign gizmo;
  const float r = 100 * Show(gizmo);
  // The ring's near point (towards -Y): its tangent there runs along -X,
  // to the left on screen.
  EXPECT_TRUE(Hover(gizmo, mCentre + vector3df(0, -r, 0)));
  ASSERT_TRUE(gizmo.IsRingHovered());
  mUndo.EndGroup();
  const position2di at = Press(gizmo, mCentre + vector3df(0, -r, 0));
  ASSERT_TRUE(gizmo.IsRotating());
  EXPECT_FALSE(gizmo.AllowsClickSelection());
  EXPECT_FALSE(gizmo.OnMouse(Move(position2di(at.X - 20, at.Y)), mEye));
  EXPECT_FALSE(gizmo.OnMouse(Move(position2di(at.X - 40, at.Y)), mEye));
  // 40 pixels x 0.01 radian: 22.92 degrees, past 360 back by one turn.
  EXPECT_NEAR(mTool.rotation, 350 + 40 * 0.01f * 180 / orvane::core::PI - 360, 0.05f);
  EXPECT_EQ(mTool.applies, 2);
  EXPECT_FALSE(Release(gizmo));
  EXPECT_TRUE(gizmo.IsIdle());
  ASSERT_TRUE(mUndo.Undo());
  EXPECT_EQ(source->GetPosition(), vector3df(100, 0, 0));
}

struct SAlignMoveCase {
  const char* name;
  bool continuously;
};

class ControlAlignMoveTest : public ControlAlignTest, public testing::WithParamInterface<SAlignMoveCase> {};

TEST_P(ControlAlignMoveTest, DraggingTheZArrowChangesTheDistanceAndAppliesOnlyContinuously) {
  mTool.continuously = GetParam().continuously;
  CLevelObject* source = AddBox(vector3df(100, 0, 0));
  mTool.sources = {source};
  CControlAlign gizmo;
  const float s = Show(gizmo, vector3df(300, -400, 100));
  Hover(gizmo, mCentre + vector3df(0, 0, 70 * s));
  ASSERT_TRUE(gizmo.IsPartHovered(CControlAlign::kAxisZ));
  mUndo.EndGroup();
  const position2di at = Press(gizmo, mCentre + vector3df(0, 0, 70 * s));
  ASSERT_TRUE(gizmo.IsGrabbed());
  for (int step = 1; step <= 3; ++step)
    EXPECT_FALSE(gizmo.OnMouse(Move(position2di(at.X, at.Y - 10 * step)), mEye));
  EXPECT_GT(mTool.distance, 5.0f);
  EXPECT_EQ(mTarget->GetPosition(), vector3df(10, 20, 30));
  if (GetParam().continuously) {
    EXPECT_EQ(mTool.applies, 3);
    EXPECT_NEAR(source->GetPosition().Z, 30 + mTool.distance, 1e-3f);
  } else {
    EXPECT_EQ(mTool.applies, 0);
    EXPECT_EQ(source->GetPosition(), vector3df(100, 0, 0));
  }
  // The release ends the drag without letting the canvas select.
  EXPECT_FALSE(Release(gizmo));
  EXPECT_TRUE(gizmo.IsIdle());
  if (GetParam().continuously) {
    ASSERT_TRUE(mUndo.Undo());
    EXPECT_EQ(source->GetPosition(), vector3df(100, 0, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Apply, ControlAlignMoveTest,
                         testing::Values(SAlignMoveCase{"OnRelease", false}, SAlignMoveCase{"Continuously", true}),
                         [](const testing::TestParamInfo<SAlignMoveCase>& info) { return info.param.name; });

TEST_F(ControlAlignTest, WithSelectFaceAPressNeverGrabsAndTheReleasePicksTheNearestFace) {
  // Two squares of the target's mesh, one above the other, under a camera
  // straight above.
  const std::vector<vector3df> corners = {{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0},
                                          {-20, -20, 8}, {20, -20, 8}, {20, 20, 8}, {-20, 20, 8}};
  CLevelObject* model = AddModel({MakeTriangleBuffer(corners, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7})},
                                 orvane::core::aabbox3df(-20, -20, 0, 20, 20, 8));
  mTool.target = model;
  mTool.targetMode = 2;
  CControlAlign gizmo;
  const float s = Show(gizmo, vector3df(0, -60, 600), vector3df(0, 1, 0));
  // Over the X arrow, which the hover still finds.
  Hover(gizmo, mCentre + vector3df(70 * s, 0, 0));
  ASSERT_TRUE(gizmo.IsPartHovered(CControlAlign::kAxisX));
  mTool.selectFace = true;
  gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 0, Pixel(mCentre + vector3df(70 * s, 0, 0))), mEye);
  EXPECT_FALSE(gizmo.IsGrabbed());
  EXPECT_TRUE(gizmo.IsFacePickPending());
  // A move with the pick pending does nothing.
  EXPECT_TRUE(gizmo.OnMouse(Move(Pixel(vector3df(5, 5, 8))), mEye));
  EXPECT_TRUE(gizmo.IsFacePickPending());
  EXPECT_TRUE(Release(gizmo, Pixel(vector3df(10, -10, 8))));
  EXPECT_FALSE(gizmo.IsFacePickPending());
  ASSERT_TRUE(mTool.HasFace());
  EXPECT_EQ(mTool.GetFace(), triangle3df(corners[4], corners[5], corners[6]));

  // Off the model no face is found, and the old one is cleared.
  gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 0, position2di(5, 5)), mEye);
  Release(gizmo, position2di(5, 5));
  EXPECT_FALSE(mTool.HasFace());
}

TEST_F(ControlAlignTest, ATargetWithoutMeshNodesGivesNoFace) {
  mTool.selectFace = true;
  CControlAlign gizmo;
  Show(gizmo, vector3df(0, -60, 600), vector3df(0, 1, 0));
  gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 0, Pixel(mCentre)), mEye);
  EXPECT_TRUE(Release(gizmo, Pixel(mCentre)));
  EXPECT_FALSE(mTool.HasFace());
}

TEST_F(ControlAlignTest, PlanePreviewsAreMadeOnFirstUseAndReused) {
  CLevelObject* a = AddBox(vector3df(100, 0, 0));
  CLevelObject* b = AddBox(vector3df(-100, 0, 0));
  mTool.sources = {a, mTarget, b};
  CControlAlign gizmo;
  Show(gizmo);
  // The target's preview, then one per source other than the target.
  const std::vector<CPlaneContainer*> first = gizmo.GetPlanePreviews();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0]->GetColor(), orvane::video::SColor(100, 50, 100, 50));
  EXPECT_EQ(first[0]->GetSize(), orvane::core::vector2d<float>(400, 400));
  EXPECT_EQ(first[1]->GetColor(), orvane::video::SColor(100, 100, 100, 50));
  gizmo.Draw();
  EXPECT_EQ(gizmo.GetPlanePreviews(), first);

  // Seen from below, the planes turn to the camera a little darker.
  Show(gizmo, vector3df(0, -400, -400));
  EXPECT_EQ(gizmo.GetPlanePreviews(), first);
  EXPECT_EQ(first[0]->GetColor(), orvane::video::SColor(100, 40, 80, 40));

  // With points as sources (source mode 0) a cross shows instead, and no
  // more previews are made.
  mTool.sourceMode = 0;
  Show(gizmo);
  EXPECT_EQ(gizmo.GetPlanePreviews().size(), 3u);
}

}  // namespace
