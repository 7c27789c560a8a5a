// The rotation gizmo on the recording scene: which halves of its rings show
// and can be picked from above and at a slant, the grey outline, picks at a
// ring crossing, drags along and across a ring in world and local space,
// undo, and degenerate views and transforms.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "LevelWindow/Controls/ControlRotate.h"
#include "gizmoFixture.h"

namespace {

using orvane::core::position2di;
using orvane::core::quaternion;
using orvane::core::vector3df;
using orvane::core::vector4df;
using lanthorn::test::SGizmoDraw;

class ControlRotateTest : public lanthorn::test::CGizmoFixture {
 protected:
  static inline const vector4df kGrey{0.8f, 0.8f, 0.8f, 1.0f};

  // The gizmo shown at the selection centre and drawn once, seen from the
  // centre + offset with the up vector; the screen-size scale there.
  float Show(CControlRotate& gizmo, const vector3df& eyeOffset, const vector3df& up = vector3df(0, 0, 1)) {
    mSelection.UpdateSelectionCentre();
    mCentre = mSelection.GetSelectionCentre();
    mEye = mCentre + eyeOffset;
    orvane::scene::CCameraSceneNodePtr camera = Look(mEye, mCentre);
    camera->setUpVector(up);
    camera->updateViewAndFrustum();
    gizmo.SetPosition(mCentre);
    gizmo.SetVisible(true);
    mGizmoDriver->Draws.clear();
    gizmo.Draw();
    return eyeOffset.getLength() * 0.002f;
  }
  // Straight down the Z axis, screen X along world X and screen up along
  // world Y.
  float ShowFromAbove(CControlRotate& gizmo) { return Show(gizmo, vector3df(0, 0, 600), vector3df(0, 1, 0)); }
  bool Hover(CControlRotate& gizmo, const vector3df& point) { return gizmo.OnMouse(Move(Pixel(point)), mEye); }
  bool Press(CControlRotate& gizmo, position2di at) {
    return gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 0, at), mEye);
  }
  bool Release(CControlRotate& gizmo) { return gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_UP, 0), mEye); }
  std::vector<SGizmoDraw> LinesIn(const vector4df& colour) const {
    std::vector<SGizmoDraw> out;
    for (const SGizmoDraw& line : Lines())
      if (line.colour == colour) out.push_back(line);
    return out;
  }
  // The drag direction of a ring at the point with the tangent: the
  // tangent through the active camera's projection x view, without
  // perspective division, y growing downwards.
  orvane::core::vector2df ClipDirection(const vector3df& point, const vector3df& tangent) const {
    const orvane::scene::CCameraSceneNodePtr camera = m_scene->getActiveCamera();
    const orvane::core::matrix4 m = camera->getProjectionMatrix() * camera->getViewMatrix();
    vector3df a;
    vector3df b;
    m.transformVect(a, point);
    m.transformVect(b, point + tangent);
    orvane::core::vector2df d(b.X - a.X, a.Y - b.Y);
    return d.normalize();
  }
  // Straight down the Z axis with screen up along (1, 1, 0): at the Z
  // ring's point towards (1, 1, 0) the ring runs straight left on screen.
  float ShowFromAboveTurned(CControlRotate& gizmo) {
    return Show(gizmo, vector3df(0, 0, 600), vector3df(1, 1, 0).normalize());
  }
  std::vector<bool> Picked(const CControlRotate& gizmo) const {
    return {gizmo.IsRingPicked(0), gizmo.IsRingPicked(1), gizmo.IsRingPicked(2)};
  }

  vector3df mCentre;
  vector3df mEye;
};

TEST_F(ControlRotateTest, FromAboveTheBlueRingIsWholeAndTheOthersShowTheirNearHalves) {
  mSelection.Select(AddBox(vector3df(10, 20, 30)));
  CControlRotate gizmo;
  const float s = ShowFromAbove(gizmo);
  const float r = 100 * s;
  EXPECT_TRUE(gizmo.IsRingFacing(2));
  EXPECT_FALSE(gizmo.IsRingFacing(0));
  EXPECT_FALSE(gizmo.IsRingFacing(1));
  EXPECT_TRUE(LinesIn(kGrey).empty());
  for (const SGizmoDraw& line : Lines()) EXPECT_FALSE(line.depthTest);

  // The blue ring: a closed circle of radius 100 s in the XY plane, at most
  // 9 degrees a segment.
  const std::vector<SGizmoDraw> blue = LinesIn(kBlue);
  ASSERT_GE(blue.size(), 40u);
  float turned = 0;
  for (const SGizmoDraw& line : blue) {
    EXPECT_NEAR(line.from.getDistanceFrom(mCentre), r, 1e-3f * r);
    EXPECT_NEAR(line.from.Z, mCentre.Z, 1e-3f * r);
    turned += std::acos(std::min(1.0f, (line.from - mCentre).normalize().dotProduct((line.to - mCentre).normalize())));
  }
  EXPECT_NEAR(turned, 2 * orvane::core::PI, 1e-2f);
  // Red and green: half rings on the camera's side only.
  for (const vector4df& colour : {kRed, kGreen}) {
    const std::vector<SGizmoDraw> half = LinesIn(colour);
    ASSERT_GE(half.size(), 20u);
    float highest = -1e9f;
    for (const SGizmoDraw& line : half) {
      EXPECT_GE(line.from.Z - mCentre.Z, -1e-3f * r);
      EXPECT_GE(line.to.Z - mCentre.Z, -1e-3f * r);
      highest = std::max(highest, line.from.Z - mCentre.Z);
    }
    EXPECT_NEAR(highest, r, 0.02f * r);
  }

  // Anywhere on the blue circle (away from where the other rings show) the
  // blue ring alone is picked.
  for (int eighth : {1, 3, 5, 7}) {
    const float a = eighth * orvane::core::PI / 4;
    EXPECT_TRUE(Hover(gizmo, mCentre + vector3df(std::cos(a), std::sin(a), 0) * r));
    EXPECT_EQ(Picked(gizmo), (std::vector<bool>{false, false, true})) << eighth;
  }
}

TEST_F(ControlRotateTest, AtASlantOnlyTheNearHalfOfARingCanBePicked) {
  mSelection.Select(AddBox(vector3df(0, 0, 0)));
  CControlRotate gizmo;
  const float r = 100 * Show(gizmo, vector3df(0, -400, 400));
  Hover(gizmo, vector3df(0, -r, 0));
  EXPECT_TRUE(gizmo.IsRingPicked(2)) << "the near point of the Z ring";
  Hover(gizmo, vector3df(0, r, 0));
  EXPECT_FALSE(gizmo.IsRingPicked(2)) << "the far point of the Z ring";
  Hover(gizmo, vector3df(0, 3 * r, 0));
  EXPECT_EQ(Picked(gizmo), (std::vector<bool>{false, false, false}));
}

TEST_F(ControlRotateTest, TheGreyOutlineShowsUntilARingFacesTheCamera) {
  const struct {
    const char* view;
    vector3df offset;
    vector3df up;
    int facing;  // -1: none
  } cases[] = {
      {"slant", {300, -400, 500}, {0, 0, 1}, -1},
      {"along Z", {0, 0, 600}, {0, 1, 0}, 2},
      {"along X", {600, 0, 40}, {0, 0, 1}, 0},
      {"along Y", {20, -600, 30}, {0, 0, 1}, 1},
      {"just short of facing Z", {0, 150, 600}, {0, 1, 0}, -1},
  };
  mSelection.Select(AddBox(vector3df(5, 5, 5)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    CControlRotate gizmo;
    const float r = 100 * Show(gizmo, c.offset, c.up);
    for (int ring = 0; ring < 3; ++ring) EXPECT_EQ(gizmo.IsRingFacing(ring), ring == c.facing) << ring;
    const std::vector<SGizmoDraw> grey = LinesIn(kGrey);
    EXPECT_EQ(grey.empty(), c.facing >= 0);
    vector3df view = c.offset;
    view.normalize();
    for (const SGizmoDraw& line : grey) {
      EXPECT_NEAR(line.from.getDistanceFrom(mCentre), r, 1e-3f * r);
      EXPECT_NEAR((line.from - mCentre).dotProduct(view), 0.0f, 1e-3f * r);
    }
  }
}

TEST_F(ControlRotateTest, APressAtTheCrossingOfXAndYTurnsAboutBoth) {
  CLevelObject* box = AddBox(vector3df(0, 0, 0));
  mSelection.Select(box);
  mSettings.SetLocalCoordinates(false);
  CControlRotate gizmo;
  const float r = 100 * Show(gizmo, vector3df(300, -400, 500));
  // The X and Y rings cross at (0, 0, r); there the X ring runs along -Y
  // and the Y ring along +X (tangent = (centre - point) x normal).
  const vector3df crossing(0, 0, r);
  const position2di at = Pixel(crossing);
  EXPECT_TRUE(Hover(gizmo, crossing));
  EXPECT_EQ(Picked(gizmo), (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(Press(gizmo, at));
  ASSERT_TRUE(gizmo.IsDragging());

  const orvane::core::vector2df dirX = ClipDirection(crossing, vector3df(0, -r, 0));
  const orvane::core::vector2df dirY = ClipDirection(crossing, vector3df(r, 0, 0));
  const orvane::core::vector2df motion(12, -9);
  EXPECT_FALSE(gizmo.OnMouse(Move(position2di(at.X + 12, at.Y - 9)), mEye));
  const float angleX = dirX.dotProduct(motion) * 0.01f;
  const float angleY = dirY.dotProduct(motion) * 0.01f;
  ASSERT_GT(std::fabs(angleX), 0.03f);
  ASSERT_GT(std::fabs(angleY), 0.03f);
  const quaternion expected =
      quaternion().fromAngleAxis(angleX, vector3df(1, 0, 0)) * quaternion().fromAngleAxis(angleY, vector3df(0, 1, 0));
  const vector3df turnedX = box->GetRotation() * vector3df(1, 0, 0);
  const vector3df turnedZ = box->GetRotation() * vector3df(0, 0, 1);
  // The picked point lies within a pixel of the crossing.
  EXPECT_TRUE(turnedX.equals(expected * vector3df(1, 0, 0), 2e-3f)) << turnedX.X << " " << turnedX.Y << " " << turnedX.Z;
  EXPECT_TRUE(turnedZ.equals(expected * vector3df(0, 0, 1), 2e-3f)) << turnedZ.X << " " << turnedZ.Y << " " << turnedZ.Z;
}

TEST_F(ControlRotateTest, ADragAcrossARingTurnsNothingAndRecordsNothing) {
  CLevelObject* box = AddBox(vector3df(0, 0, 0));
  mSelection.Select(box);
  CControlRotate gizmo;
  const float r = 100 * ShowFromAboveTurned(gizmo);
  // The ring runs straight left on screen there: across it is up and down.
  const vector3df onRing = vector3df(1, 1, 0).normalize() * r;
  const position2di at = Pixel(onRing);
  Hover(gizmo, onRing);
  ASSERT_EQ(Picked(gizmo), (std::vector<bool>{false, false, true}));
  mUndo.EndGroup();
  const auto before = mUndo.GetWritePosition();
  Press(gizmo, at);
  gizmo.OnMouse(Move(position2di(at.X, at.Y - 30)), mEye);
  gizmo.OnMouse(Move(position2di(at.X, at.Y + 20)), mEye);
  EXPECT_EQ(box->GetRotation(), quaternion());
  EXPECT_EQ(mUndo.GetWritePosition(), before);
  EXPECT_TRUE(Release(gizmo));
}

struct SRotateSpaceCase {
  const char* space;
  bool local;
};

class ControlRotateSpaceTest : public ControlRotateTest, public testing::WithParamInterface<SRotateSpaceCase> {};

// 157 pixels along the Z ring turn two objects by 1.57 radians about Z:
// around the selection centre in world space, each about its own origin in
// local space. The release answers true, closes the drag as one undo step.
TEST_P(ControlRotateSpaceTest, SweepingTheZRingTurnsTwoObjectsAsOneUndoStep) {
  CLevelObject* a = AddBox(vector3df(-50, 0, 0));
  CLevelObject* b = AddBox(vector3df(50, 0, 0));
  mSelection.Select(a);
  mSelection.Select(b);
  CControlRotate gizmo;
  if (GetParam().local) gizmo.SetTransform(orvane::core::matrix4());
  const float r = 100 * ShowFromAboveTurned(gizmo);
  ASSERT_TRUE(mCentre.equals(vector3df(0, 0, 0), 1e-4f));
  mUndo.EndGroup();
  const vector3df onRing = vector3df(1, 1, 0).normalize() * r;
  const position2di at = Pixel(onRing);
  Hover(gizmo, onRing);
  Press(gizmo, at);
  ASSERT_TRUE(gizmo.IsDragging());
  // Straight left along the ring, in steps of 50, 50 and 57 pixels.
  for (const int x : {50, 100, 157}) EXPECT_FALSE(gizmo.OnMouse(Move(position2di(at.X - x, at.Y)), mEye));
  EXPECT_TRUE(Release(gizmo));
  EXPECT_FALSE(gizmo.IsDragging());
  EXPECT_EQ(Picked(gizmo), (std::vector<bool>{false, false, false}));

  const float angle = 1.57f;
  const vector3df turnedX(std::cos(angle), std::sin(angle), 0);
  for (CLevelObject* object : {a, b}) {
    EXPECT_TRUE((object->GetRotation() * vector3df(1, 0, 0)).equals(turnedX, 1e-4f));
    EXPECT_TRUE((object->GetRotation() * vector3df(0, 0, 1)).equals(vector3df(0, 0, 1), 1e-4f));
  }
  if (GetParam().local) {
    EXPECT_TRUE(a->GetPosition().equals(vector3df(-50, 0, 0), 1e-3f));
    EXPECT_TRUE(b->GetPosition().equals(vector3df(50, 0, 0), 1e-3f));
  } else {
    EXPECT_TRUE(a->GetPosition().equals(turnedX * -50.0f, 1e-2f));
    EXPECT_TRUE(b->GetPosition().equals(turnedX * 50.0f, 1e-2f));
  }

  ASSERT_TRUE(mUndo.Undo());
  EXPECT_TRUE(a->GetPosition().equals(vector3df(-50, 0, 0), 1e-3f));
  EXPECT_TRUE(b->GetPosition().equals(vector3df(50, 0, 0), 1e-3f));
  for (CLevelObject* object : {a, b})
    EXPECT_TRUE((object->GetRotation() * vector3df(1, 0, 0)).equals(vector3df(1, 0, 0), 1e-5f));
}

INSTANTIATE_TEST_SUITE_P(Spaces, ControlRotateSpaceTest,
                         testing::Values(SRotateSpaceCase{"World", false}, SRotateSpaceCase{"Local", true}),
                         [](const testing::TestParamInfo<SRotateSpaceCase>& info) { return info.param.space; });

bool ControlRotateFinite(const CLevelObject* object) {
  const vector3df p = object->GetPosition();
  const quaternion q = object->GetRotation();
  return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z) && std::isfinite(q.X) &&
         std::isfinite(q.Y) && std::isfinite(q.Z) && std::isfinite(q.W);
}

TEST_F(ControlRotateTest, DegenerateViewsAndTransformsWriteNothingNonFinite) {
  CLevelObject* box = AddBox(vector3df(0, 0, 0), 0.0f);
  mSelection.Select(box);
  const float nan = std::nanf("");
  const struct {
    const char* what;
    vector3df eye;
    bool nanTransform;
  } cases[] = {
      {"camera on the gizmo centre", {0, 0, 0}, false},
      {"NaN transform", {0, -400, 400}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CControlRotate gizmo;
    if (c.nanTransform) {
      orvane::core::matrix4 broken;
      for (int i = 0; i < 16; ++i) broken[i] = nan;
      gizmo.SetTransform(broken);
    }
    // Look() needs two distinct points: the camera on the centre is set by
    // hand.
    Show(gizmo, vector3df(0, -400, 400));
    if (c.eye == vector3df(0, 0, 0)) {
      orvane::scene::CCameraSceneNodePtr camera = Look(vector3df(0, 0, 0), vector3df(0, 1, 0));
      mEye = vector3df(0, 0, 0);
      gizmo.Draw();
    }
    for (const position2di at : {position2di(400, 300), position2di(420, 310), position2di(300, 200)}) {
      gizmo.OnMouse(Move(at), mEye);
      gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 0, at), mEye);
      gizmo.OnMouse(Move(position2di(at.X + 40, at.Y + 25)), mEye);
      gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_UP, 0, at), mEye);
    }
    EXPECT_TRUE(ControlRotateFinite(box));
  }
}

}  // namespace
