// The scale gizmo on the recording scene: arrows that turn to the camera's
// side, the uniform instance's whole-gizmo picks, edge drags of the
// non-uniform one, the step factors, scaling about the centre, the arrows
// stretching during a drag, the floor of a step's factor, undo, missing
// cone models and degenerate input.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "LevelWindow/Controls/ControlScale.h"
#include "gizmoFixture.h"

namespace {

using orvane::core::position2di;
using orvane::core::vector3df;
using orvane::core::vector4df;

class ControlScaleTest : public lanthorn::test::CGizmoFixture {
 protected:
  static inline const vector4df kGrey{0.8f, 0.8f, 0.8f, 1.0f};

  ControlScaleTest() { WriteModels(); }

  // The gizmo shown at the selection centre and drawn once, seen from the
  // centre + offset; the screen-size scale there.
  float Show(CControlScale& gizmo, const vector3df& eyeOffset = vector3df(300, 400, 500)) {
    mSelection.UpdateSelectionCentre();
    mCentre = mSelection.GetSelectionCentre();
    mEye = mCentre + eyeOffset;
    Look(mEye, mCentre);
    gizmo.SetPosition(mCentre);
    gizmo.SetVisible(true);
    Redraw(gizmo);
    return eyeOffset.getLength() * 0.002f;
  }
  void Redraw(CControlScale& gizmo) {
    mGizmoDriver->Draws.clear();
    gizmo.Draw();
  }
  bool Hover(CControlScale& gizmo, const vector3df& point) { return gizmo.OnMouse(Move(Pixel(point)), mEye); }
  // Hovers the point, presses there; the pixel.
  position2di Grab(CControlScale& gizmo, const vector3df& point) {
    const position2di at = Pixel(point);
    gizmo.OnMouse(Move(at), mEye);
    gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 0, at), mEye);
    return at;
  }
  // A new box alone selected, the gizmo in local space over it, grabbed on
  // its centre triangle, where all three axes are picked and moving up
  // enlarges; the pixel.
  position2di GrabCentreOfANewBox(CControlScale& gizmo, CLevelObject*& box) {
    mSelection.ClearSelection();
    box = AddBox(vector3df(0, 0, 0));
    mSelection.Select(box);
    gizmo.SetTransform(orvane::core::matrix4());
    const float s = Show(gizmo);
    return Grab(gizmo, vector3df(8, 8, 8) * s);
  }
  bool DragTo(CControlScale& gizmo, position2di at) { return gizmo.OnMouse(Move(at), mEye); }
  bool Release(CControlScale& gizmo) { return gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_UP, 0), mEye); }
  std::vector<bool> Picked(const CControlScale& gizmo) const {
    return {gizmo.IsPicked(0), gizmo.IsPicked(1), gizmo.IsPicked(2)};
  }
  std::vector<vector4df> LineColours() const {
    std::vector<vector4df> colours;
    for (const auto& line : Lines()) colours.push_back(line.colour);
    return colours;
  }

  vector3df mCentre;
  vector3df mEye;
};

TEST_F(ControlScaleTest, DrawsArrowsWithConesAndGreyEdges) {
  mSelection.Select(AddBox(vector3df(10, 20, 30)));
  CControlScale gizmo(false);
  const float s = Show(gizmo);
  EXPECT_EQ(LineColours(), (std::vector<vector4df>{kRed, kGreen, kBlue, kGrey, kGrey, kGrey}));
  EXPECT_EQ(Meshes().size(), 3u);
  EXPECT_TRUE(Lines()[0].to.equals(vector3df(100 * s, 0, 0), 1e-3f));
  EXPECT_TRUE(Lines()[3].from.equals(vector3df(40 * s, 0, 0), 1e-3f));
  EXPECT_TRUE(Lines()[3].to.equals(vector3df(0, 40 * s, 0), 1e-3f));
  for (const auto& draw : mGizmoDriver->Draws) EXPECT_FALSE(draw.depthTest);
}

TEST_F(ControlScaleTest, FromTheMinusXSideTheRedArrowPointsToMinusXAndStillEnlarges) {
  CLevelObject* box = AddBox(vector3df(0, 0, 0));
  mSelection.Select(box);
  CControlScale gizmo(false);
  const float s = Show(gizmo, vector3df(-500, -200, 300));
  EXPECT_EQ(gizmo.GetAxis(0), vector3df(-1, 0, 0));
  EXPECT_EQ(gizmo.GetAxis(1), vector3df(0, -1, 0));
  EXPECT_EQ(gizmo.GetAxis(2), vector3df(0, 0, 1));
  EXPECT_TRUE(Lines()[0].to.equals(vector3df(-100 * s, 0, 0), 1e-3f));

  // Dragging outwards along the drawn arrow, 40 pixels.
  const position2di at = Grab(gizmo, vector3df(-70 * s, 0, 0));
  ASSERT_EQ(Picked(gizmo), (std::vector<bool>{true, false, false}));
  const position2di tip = Pixel(vector3df(-100 * s, 0, 0));
  orvane::core::vector2df out(static_cast<float>(tip.X - at.X), static_cast<float>(tip.Y - at.Y));
  out.normalize();
  DragTo(gizmo, position2di(at.X + static_cast<int>(std::lround(40 * out.X)),
                            at.Y + static_cast<int>(std::lround(40 * out.Y))));
  EXPECT_NEAR(box->GetScale().X, 1.4f, 0.02f);
  EXPECT_EQ(box->GetScale().Y, 1.0f);
  EXPECT_EQ(box->GetScale().Z, 1.0f);

  // The camera back on the +X side: the arrow turns back.
  Release(gizmo);
  Show(gizmo, vector3df(500, -200, 300));
  EXPECT_EQ(gizmo.GetAxis(0), vector3df(1, 0, 0));
}

// Several views draw the same gizmo: the hover and the press turn the
// arrows to the view under the mouse, whichever view drew last.
TEST_F(ControlScaleTest, TheMouseTurnsTheArrowsToItsOwnView) {
  mSelection.Select(AddBox(vector3df(0, 0, 0)));
  CControlScale gizmo(false);
  const float s = Show(gizmo, vector3df(-500, 200, 300));
  ASSERT_EQ(gizmo.GetAxis(0), vector3df(-1, 0, 0));
  // Another view, on the +X side, that has not drawn.
  mEye = vector3df(500, 200, 300);
  Look(mEye, vector3df(0, 0, 0));
  EXPECT_TRUE(Hover(gizmo, vector3df(70, 0, 0) * s));
  EXPECT_EQ(gizmo.GetAxis(0), vector3df(1, 0, 0));
  EXPECT_EQ(Picked(gizmo), (std::vector<bool>{true, false, false}));
}

TEST_F(ControlScaleTest, TheUniformGizmoHighlightsWholeOnAnyPart) {
  mSelection.Select(AddBox(vector3df(0, 0, 0)));
  const struct {
    const char* part;
    vector3df at;  // in units of the screen-size scale
  } cases[] = {
      {"X shaft", {70, 0, 0}},
      {"Z cone", {0, 0, 105}},
      {"XY edge", {20, 20, 0}},
      {"centre triangle", {8, 8, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    CControlScale gizmo(true);
    const float s = Show(gizmo);
    EXPECT_TRUE(Hover(gizmo, c.at * s));
    EXPECT_EQ(Picked(gizmo), (std::vector<bool>{true, true, true}));
    Redraw(gizmo);
    EXPECT_EQ(LineColours(), (std::vector<vector4df>(6, kYellow)));
  }
}

TEST_F(ControlScaleTest, TheNonUniformGizmoPicksWhatIsUnderTheCursor) {
  mSelection.Select(AddBox(vector3df(0, 0, 0)));
  const struct {
    const char* part;
    vector3df at;
    std::vector<bool> picked;
    std::vector<vector4df> colours;
  } cases[] = {
      {"X shaft", {70, 0, 0}, {true, false, false}, {kYellow, kGreen, kBlue, kGrey, kGrey, kGrey}},
      {"XY edge", {20, 20, 0}, {true, true, false}, {kYellow, kYellow, kBlue, kYellow, kGrey, kGrey}},
      {"YZ edge", {0, 20, 20}, {false, true, true}, {kRed, kYellow, kYellow, kGrey, kYellow, kGrey}},
      {"centre triangle", {8, 8, 8}, {true, true, true}, std::vector<vector4df>(6, kYellow)},
      {"nothing", {150, 150, 0}, {false, false, false}, {kRed, kGreen, kBlue, kGrey, kGrey, kGrey}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    CControlScale gizmo(false);
    const float s = Show(gizmo);
    Hover(gizmo, c.at * s);
    EXPECT_EQ(Picked(gizmo), c.picked);
    Redraw(gizmo);
    EXPECT_EQ(LineColours(), c.colours);
  }
}

TEST_F(ControlScaleTest, AnXYEdgeDragScalesXAndYOnly) {
  CLevelObject* box = AddBox(vector3df(0, 0, 0));
  mSelection.Select(box);
  CControlScale gizmo(false);
  gizmo.SetTransform(orvane::core::matrix4());
  const float s = Show(gizmo);
  const position2di at = Grab(gizmo, vector3df(20, 20, 0) * s);
  ASSERT_TRUE(gizmo.IsDragging());
  ASSERT_EQ(Picked(gizmo), (std::vector<bool>{true, true, false}));
  for (int step = 1; step <= 3; ++step) {
    DragTo(gizmo, position2di(at.X + 10 * step, at.Y + 4 * step));
    EXPECT_EQ(box->GetScale().X, box->GetScale().Y) << step;
    EXPECT_EQ(box->GetScale().Z, 1.0f) << step;
  }
  EXPECT_NE(box->GetScale().X, 1.0f);
}

TEST_F(ControlScaleTest, StepsMultiplyByOnePlusAHundredthPerPixel) {
  const struct {
    const char* steps;
    std::vector<int> up;  // pixels up per step: the uniform drag direction
    float factor;
  } cases[] = {
      {"one step of 50", {50}, 1.5f},
      {"two steps of 25", {25, 25}, 1.5625f},
      {"50 up then 20 down", {50, -20}, 1.5f * 0.8f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    CLevelObject* box = nullptr;
    CControlScale gizmo(true);
    position2di at = GrabCentreOfANewBox(gizmo, box);
    ASSERT_TRUE(gizmo.IsDragging());
    EXPECT_EQ(gizmo.GetDragDirection(), orvane::core::vector2df(0, -1));
    for (int up : c.up) {
      at.Y -= up;
      EXPECT_FALSE(DragTo(gizmo, at));
    }
    for (float axis : {box->GetScale().X, box->GetScale().Y, box->GetScale().Z}) EXPECT_NEAR(axis, c.factor, 1e-5f);
    EXPECT_TRUE(Release(gizmo));
  }
}

TEST_F(ControlScaleTest, TwoObjectsScaledByTwoInWorldSpaceDoubleTheirDistancesFromTheCentre) {
  CLevelObject* a = AddBox(vector3df(-30, 10, 5));
  CLevelObject* b = AddBox(vector3df(50, -10, 25));
  mSelection.Select(a);
  mSelection.Select(b);
  CControlScale gizmo(true);
  const float s = Show(gizmo);
  const vector3df centre = mCentre;
  mUndo.EndGroup();
  position2di at = Grab(gizmo, centre + vector3df(8, 8, 8) * s);
  ASSERT_TRUE(gizmo.IsDragging());
  at.Y -= 100;
  DragTo(gizmo, at);
  EXPECT_TRUE(a->GetPosition().equals(centre + (vector3df(-30, 10, 5) - centre) * 2, 1e-3f));
  EXPECT_TRUE(b->GetPosition().equals(centre + (vector3df(50, -10, 25) - centre) * 2, 1e-3f));
  EXPECT_TRUE(a->GetScale().equals(vector3df(2, 2, 2), 1e-5f));

  // The release closes the drag: one undo puts both back.
  EXPECT_TRUE(Release(gizmo));
  ASSERT_TRUE(mUndo.Undo());
  EXPECT_TRUE(a->GetPosition().equals(vector3df(-30, 10, 5), 1e-4f));
  EXPECT_TRUE(b->GetPosition().equals(vector3df(50, -10, 25), 1e-4f));
  EXPECT_TRUE(a->GetScale().equals(vector3df(1, 1, 1), 1e-5f));
  EXPECT_TRUE(b->GetScale().equals(vector3df(1, 1, 1), 1e-5f));
}

TEST_F(ControlScaleTest, ArrowsStretchWithTheFactorDuringTheDragAndReturnAfter) {
  mSelection.Select(AddBox(vector3df(0, 0, 0)));
  CControlScale gizmo(false);
  gizmo.SetTransform(orvane::core::matrix4());
  const float s = Show(gizmo);
  const position2di at = Grab(gizmo, vector3df(0, 0, 70) * s);
  ASSERT_EQ(Picked(gizmo), (std::vector<bool>{false, false, true}));
  // Straight up the screen the Z arrow points up: 50 pixels along its
  // screen direction.
  const orvane::core::vector2df up = gizmo.GetDragDirection();
  DragTo(gizmo, position2di(at.X + static_cast<int>(std::lround(50 * up.X)),
                            at.Y + static_cast<int>(std::lround(50 * up.Y))));
  const float factor = gizmo.GetVisualFactor().Z;
  EXPECT_NEAR(factor, 1.5f, 0.01f);
  EXPECT_EQ(gizmo.GetVisualFactor().X, 1.0f);
  Redraw(gizmo);
  EXPECT_TRUE(Lines()[2].to.equals(vector3df(0, 0, 100 * s * factor), 1e-3f));
  EXPECT_TRUE(Lines()[0].to.equals(vector3df(100 * s, 0, 0), 1e-3f));
  // The tip is picked at the stretched arrow's end.
  EXPECT_TRUE(Lines()[4].to.equals(vector3df(0, 0, 40 * s * factor), 1e-3f));

  Release(gizmo);
  EXPECT_EQ(gizmo.GetVisualFactor(), vector3df(1, 1, 1));
  Redraw(gizmo);
  EXPECT_TRUE(Lines()[2].to.equals(vector3df(0, 0, 100 * s), 1e-3f));
}

// A step 100 pixels or more against the drag direction leaves the picked
// axes at a hundredth of their scale, never at 0, so that a later drag can
// bring them back and the objects' matrices stay invertible.
TEST_F(ControlScaleTest, AStepFarAgainstTheDirectionShrinksToAHundredthNotToZero) {
  const struct {
    int down;
  } cases[] = {{100}, {150}, {1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.down);
    CLevelObject* box = nullptr;
    CControlScale gizmo(true);
    position2di at = GrabCentreOfANewBox(gizmo, box);
    at.Y += c.down;
    DragTo(gizmo, at);
    EXPECT_NEAR(box->GetScale().X, 0.01f, 1e-6f);
    EXPECT_NEAR(box->GetScale().Z, 0.01f, 1e-6f);
    orvane::core::matrix4 inverse;
    EXPECT_TRUE(box->GetSceneNode()->getAbsoluteTransformation().getInverse(inverse));
    at.Y -= 100;
    DragTo(gizmo, at);
    EXPECT_NEAR(box->GetScale().X, 0.02f, 1e-6f);
    Release(gizmo);
  }
}

TEST_F(ControlScaleTest, AMissingConeIsLoggedAndItsArrowIsALine) {
  const struct {
    const char* file;
    int axis;
  } cases[] = {{"ConeRed.bdae", 0}, {"ConeGreen.bdae", 1}, {"ConeBleu.bdae", 2}};
  mSelection.Select(AddBox(vector3df(0, 0, 0)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::remove(c.file);
    m_files->unloadAll();
    CControlScale gizmo(false);
    EXPECT_TRUE(Logged(wxString::Format("Loading: Can not load file \"%s\" file", c.file)));
    EXPECT_EQ(gizmo.GetConeLength() == 0.0f, c.axis == 2);
    const float s = Show(gizmo);
    EXPECT_EQ(Meshes().size(), 2u);
    EXPECT_EQ(Lines().size(), 6u);
    // The shafts still pick.
    Hover(gizmo, SGizmoArrows::kWorldAxes[c.axis] * (70 * s));
    EXPECT_TRUE(gizmo.IsPicked(c.axis));
    WriteModels();
    m_files->unloadAll();
  }
}

TEST_F(ControlScaleTest, DegenerateViewsAndTransformsWriteNothingNonFinite) {
  CLevelObject* box = AddBox(vector3df(0, 0, 0), 0.0f);
  mSelection.Select(box);
  const float nan = std::nanf("");
  for (bool brokenTransform : {false, true}) {
    SCOPED_TRACE(brokenTransform);
    CControlScale gizmo(false);
    if (brokenTransform) {
      orvane::core::matrix4 broken;
      for (int i = 0; i < 16; ++i) broken[i] = nan;
      gizmo.SetTransform(broken);
      Show(gizmo);
    } else {
      Show(gizmo);
      // The camera on the gizmo centre.
      Look(vector3df(0, 0, 0), vector3df(0, 1, 0));
      mEye = vector3df(0, 0, 0);
      Redraw(gizmo);
    }
    for (const position2di at : {position2di(400, 300), position2di(420, 310), position2di(300, 200)}) {
      gizmo.OnMouse(Move(at), mEye);
      gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 0, at), mEye);
      gizmo.OnMouse(Move(position2di(at.X + 40, at.Y + 25)), mEye);
      gizmo.OnMouse(Mouse(tbx::IET_MOUSE_BTN_UP, 0, at), mEye);
    }
    const vector3df scale = box->GetScale();
    const vector3df position = box->GetPosition();
    EXPECT_TRUE(std::isfinite(scale.X) && std::isfinite(scale.Y) && std::isfinite(scale.Z));
    EXPECT_TRUE(std::isfinite(position.X) && std::isfinite(position.Y) && std::isfinite(position.Z));
  }
}

}  // namespace
