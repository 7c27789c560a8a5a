// The editor camera: view modes, key flight, the wheel, drags by control
// scheme, its binding to a camera-settings record and values it refuses.
// Frames are stepped by hand with a fixed frame time.
#include "Camera/EditorCamera.h"

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "LogManager/LogManager.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/EditorCameraViewer.h"
#include "tbx/core/event.h"

namespace {

using orvane::core::vector3df;

// Expected numbers depend on this step: key flight gains 160 of acceleration in one frame of 16
// ms, so another frame time changes the counts in the flight tests.
constexpr float kFrameMs = 16.0f;
constexpr float kPi = 3.1415927f;
// Framework mouse buttons.
constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kMiddle = 2;

// Compares each component separately, so a failure names the axis. A NaN component fails as well,
// because no difference with NaN is within the tolerance.
void ExpectVector(const vector3df& actual, const vector3df& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

bool IsFinite(const vector3df& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

// Takes copies, since normalize changes its operand. Rounding can push the dot product of two unit
// vectors slightly past 1, where acos gives NaN, hence the clamp. The result lies in 0 to pi and
// has no sign, so it tells how far a view turned but not which way.
float AngleBetween(vector3df a, vector3df b) {
  a.normalize();
  b.normalize();
  return std::acos(std::clamp(a.dotProduct(b), -1.0f, 1.0f));
}

// Each test gets a fresh camera and a fresh log. The setup must log nothing, because the refusal
// tests count entries from zero.
class EditorCamera : public ::testing::Test {
 protected:
  EditorCamera() {
    m_log.EnableConsole(false);
    m_camera = new CEditorCamera();
    // What every canvas sets up: Z up, scheme navigation.
    m_camera->setPosition(vector3df(0.0f, -100.0f, 0.0f));
    m_camera->setTarget(vector3df(0.0f, 0.0f, 0.0f));
    m_camera->SetUpAxis(2);
    m_camera->SetNavigationStyle(CEditorCamera::kSchemeNavigation);
    // The expected distances derive from these three values: pan 8 gives a sink of 4 per frame,
    // zoom 50 gives 25 units of flight per frame and 625 per wheel notch, rotate 10 gives 0.0314
    // radians for 10 pixels.
    m_camera->SetPanSensitivity(8.0f);
    m_camera->SetZoomSensitivity(50.0f);
    m_camera->SetRotateSensitivity(10.0f);
  }

  void Frame(float ms = kFrameMs) { m_camera->onAnimate(ms); }
  // One press is enough for a held key: the camera keeps flying on each later Frame until the
  // matching release is sent.
  void Key(int code, bool down) {
    tbx::KeyboardEvent event(down ? tbx::IET_KEY_PRESSED : tbx::IET_KEY_RELEASED);
    event.mKeyCode = code;
    EXPECT_TRUE(m_camera->OnEvent(event));
  }
  // Positions are absolute canvas pixels, not deltas. The camera works out a drag from successive
  // positions, so a press has to come before the move.
  void Mouse(tbx::CoreEventType type, int button, int x, int y) {
    tbx::MouseEvent event(static_cast<uint16_t>(type));
    event.mButton = button;
    event.mPosition = tbx::Point16(static_cast<int16_t>(x), static_cast<int16_t>(y));
    EXPECT_TRUE(m_camera->OnEvent(event));
  }
  // Positive notches are away from the user. Unlike Key and Mouse, this does not check whether the
  // camera took the event.
  void Wheel(float notches) {
    tbx::MouseEvent event(tbx::IET_MOUSE_WHEEL);
    event.mWheelDelta = notches;
    m_camera->OnEvent(event);
  }
  // Places the camera in a view mode through the per-frame step.
  void EnterMode(int mode) {
    // SetMode only records the request, and the frame carries it out. Entering an orthographic
    // mode also computes a magnification, so a test that wants its own value must set it after
    // this call.
    m_camera->SetMode(mode);
    Frame();
  }

  // Declared before the camera, so the log is there when the camera is created and is destroyed
  // after it.
  CLogManager m_log;
  CEditorCameraPtr m_camera;
};

// ---- view modes ----

struct SCameraModeCase {
  // GoogleTest builds the test's name from this, so it must be unique within its suite and hold
  // only letters, digits and underscores.
  const char* name;
  int mode;
  vector3df position;
  vector3df up;
  bool orthogonal;
};

class EditorCameraModes : public EditorCamera, public ::testing::WithParamInterface<SCameraModeCase> {};

// The target has three different coordinates, so swapped axes or a placement relative to the
// origin would show. The camera starts 100 units from it along -Y, at (3, -96, 5).
TEST_P(EditorCameraModes, TakeEffectAtTheNextFrameAndPlaceTheCamera) {
  const SCameraModeCase& c = GetParam();
  const vector3df target(3.0f, 4.0f, 5.0f);
  m_camera->setTarget(target);
  m_camera->setPosition(target - vector3df(0.0f, 100.0f, 0.0f));
  const float fovy = m_camera->getFOV();
  m_camera->SetMode(c.mode);
  // Still the old place and projection: the request waits for the frame.
  ExpectVector(m_camera->getPosition(), vector3df(3.0f, -96.0f, 5.0f));
  EXPECT_FALSE(m_camera->isOrthogonal());
  Frame();
  ExpectVector(m_camera->getPosition(), c.position);
  ExpectVector(m_camera->getUpVector(), c.up);
  ExpectVector(m_camera->getTarget(), target);
  EXPECT_EQ(m_camera->isOrthogonal(), c.orthogonal);
  EXPECT_EQ(m_camera->GetCurrentMode(), c.mode);
  // The orthographic view shows what the perspective one showed at the
  // target's distance.
  if (c.orthogonal) {
    // The half height is distance times fovy / 2, without a tangent. The distance is the 100 units
    // from before the switch, even for top and bottom, where the camera then goes to a height of
    // 2000.
    EXPECT_NEAR(m_camera->GetMagnification(), 100.0f * fovy / 2.0f, 1e-3f);
  }
}

const vector3df kZUp(0.0f, 0.0f, 1.0f);
// Up for the top and bottom views. They look along Z, so Z itself cannot serve as their up
// direction.
const vector3df kYUp(0.0f, 1.0f, 0.0f);

// Side views keep the distance of 100 on their own axis: back is at Y 4 + 100 = 104, left at X 3 +
// 100 = 103, right at X 3 - 100 = -97. Top and bottom use a fixed Z of plus or minus 2000, not an
// offset from the target's 5.
INSTANTIATE_TEST_SUITE_P(
    Placement, EditorCameraModes,
    ::testing::Values(SCameraModeCase{"PerspectiveAgainChangesNothing", 0, {3, -96, 5}, kZUp, false},
                      SCameraModeCase{"Front", 1, {3, -96, 5}, kZUp, true},
                      SCameraModeCase{"Back", 2, {3, 104, 5}, kZUp, true},
                      SCameraModeCase{"Left", 3, {103, 4, 5}, kZUp, true},
                      SCameraModeCase{"Right", 4, {-97, 4, 5}, kZUp, true},
                      SCameraModeCase{"TopAboveTheGround", 5, {3, 4, 2000}, kYUp, true},
                      SCameraModeCase{"BottomBelowTheGround", 6, {3, 4, -2000}, kYUp, true},
                      SCameraModeCase{"UnknownModeOnlySwitchesProjection", 9, {3, -96, 5}, kZUp, true}),
    [](const ::testing::TestParamInfo<SCameraModeCase>& info) { return std::string(info.param.name); });

struct SLeaveTopCase {
  const char* name;
  float fovy;
  vector3df position;
};

class EditorCameraLeavingTop : public EditorCamera, public ::testing::WithParamInterface<SLeaveTopCase> {};

// The reverse of entering an orthographic view: the distance is 2 x magnification / fovy, measured
// from the target along -Y although the camera was above it.
TEST_P(EditorCameraLeavingTop, BacksOffToShowTheOrthographicHeight) {
  const SLeaveTopCase& c = GetParam();
  const vector3df target(3.0f, 4.0f, 5.0f);
  m_camera->setTarget(target);
  EnterMode(CEditorCamera::kTop);
  // Set after entering top, which computes a half height of its own. The return to perspective
  // must work from these two values.
  m_camera->setOrthoHalfHeight(500.0f);
  m_camera->setFOV(c.fovy);
  EnterMode(CEditorCamera::kPerspective);
  ExpectVector(m_camera->getPosition(), c.position);
  ExpectVector(m_camera->getUpVector(), kZUp);
  EXPECT_FALSE(m_camera->isOrthogonal());
  // A position that is not finite would be refused with an error entry. The empty log shows that a
  // zero fovy is caught before the division and not merely refused afterwards.
  EXPECT_TRUE(m_log.GetEntries().empty());
}

// With fovy 0.5 the distance is 2 x 500 / 0.5 = 2000, so Y ends at 4 - 2000 = -1996. With fovy 0
// there is no distance to compute, and the camera stays at (3, 4, 2000), where top put it, with
// only up and projection changed.
INSTANTIATE_TEST_SUITE_P(
    Perspective, EditorCameraLeavingTop,
    ::testing::Values(SLeaveTopCase{"TwiceTheMagnificationOverFovy", 0.5f, {3, 4 - 2000, 5}},
                      SLeaveTopCase{"NoFieldOfViewKeepsThePosition", 0.0f, {3, 4, 2000}}),
    [](const ::testing::TestParamInfo<SLeaveTopCase>& info) { return std::string(info.param.name); });

// ApplyMode differs from the per-frame switch in more than timing. Top is placed at the current
// distance, Z 5 + 100 = 105 instead of 2000, and the way back uses that same distance instead of
// the magnification.
TEST_F(EditorCamera, ApplyModeActsAtOnceAndKeepsTheDistance) {
  const vector3df target(3.0f, 4.0f, 5.0f);
  m_camera->setTarget(target);
  m_camera->setPosition(target - vector3df(0.0f, 100.0f, 0.0f));
  m_camera->SetMode(CEditorCamera::kTop);
  m_camera->ApplyMode();
  ExpectVector(m_camera->getPosition(), vector3df(3.0f, 4.0f, 105.0f));
  ExpectVector(m_camera->getUpVector(), kYUp);
  m_camera->SetMode(CEditorCamera::kPerspective);
  m_camera->ApplyMode();
  ExpectVector(m_camera->getPosition(), vector3df(3.0f, -96.0f, 5.0f));
  ExpectVector(m_camera->getUpVector(), kZUp);
  EXPECT_FALSE(m_camera->isOrthogonal());
}

// ---- key flight and the wheel ----

TEST_F(EditorCamera, HeldWAcceleratesEveryFrameUpToFourTimes) {
  m_camera->SetControlScheme(4);
  Frame();  // idle: the flight starts from 1000
  EXPECT_EQ(m_camera->GetAcceleration(), 1000u);
  Key(CEditorCamera::kKeyW, true);
  Frame();
  // 25 units is half the zoom sensitivity 50 at acceleration 1000. The step uses the acceleration
  // from before this frame's growth; with 1160 it would be 29.
  ExpectVector(m_camera->getPosition(), vector3df(0.0f, -75.0f, 0.0f));
  EXPECT_EQ(m_camera->GetAcceleration(), 1160u);
  Frame();
  EXPECT_EQ(m_camera->GetAcceleration(), 1320u);
  // After 18 frames the value is 1000 + 18 x 160 = 3880. The 19th would make it 4040 and is held
  // at 4000.
  for (int frame = 3; frame <= 19; ++frame) Frame();
  EXPECT_EQ(m_camera->GetAcceleration(), 4000u);
  const float before = m_camera->getPosition().Y;
  Frame();
  // At 4000 a frame covers 4 x 25 = 100 units. The target moves along, so the distance to it stays
  // 100 and flying never reaches it.
  EXPECT_NEAR(m_camera->getPosition().Y - before, 100.0f, 1e-2f);
  EXPECT_NEAR(m_camera->getTarget().Y - m_camera->getPosition().Y, 100.0f, 1e-2f);
  Key(CEditorCamera::kKeyW, false);
  Frame();
  // One frame without a flight key drops the acceleration back to its start, so the next flight
  // begins slowly again.
  EXPECT_EQ(m_camera->GetAcceleration(), 1000u);
}

// E moves along the world's Z by 8 / 2 = 4 per frame, the same in the second frame as in the
// first. Position and target sink together, which keeps the view direction.
TEST_F(EditorCamera, HeldEAloneSinksByHalfThePanSensitivityWithoutAcceleration) {
  m_camera->SetControlScheme(4);
  Frame();
  Key(CEditorCamera::kKeyE, true);
  Frame();
  ExpectVector(m_camera->getPosition(), vector3df(0.0f, -100.0f, -4.0f));
  Frame();
  ExpectVector(m_camera->getPosition(), vector3df(0.0f, -100.0f, -8.0f));
  ExpectVector(m_camera->getTarget(), vector3df(0.0f, 0.0f, -8.0f));
  EXPECT_EQ(m_camera->GetAcceleration(), 1000u);
}

// The button, if any, is held for the whole test. The expected movement is along +Y, the view
// direction of the fixture's camera.
struct SFlightCase {
  const char* name;
  unsigned scheme;
  bool rightButton;
  float moved;
};

class EditorCameraFlight : public EditorCamera, public ::testing::WithParamInterface<SFlightCase> {};

// Scheme 6 shows why the button matters: the same key gives 25 units with the right button held
// and none without it.
TEST_P(EditorCameraFlight, LetterKeysFlyInTheirSchemesOnly) {
  const SFlightCase& c = GetParam();
  m_camera->SetControlScheme(c.scheme);
  if (c.rightButton) Mouse(tbx::IET_MOUSE_BTN_DOWN, kRight, 50, 50);
  // An idle frame before the key puts the acceleration at 1000, which makes the first step exactly
  // 25.
  Frame();
  Key(CEditorCamera::kKeyW, true);
  Frame();
  EXPECT_NEAR(m_camera->getPosition().Y + 100.0f, c.moved, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, EditorCameraFlight,
    ::testing::Values(SFlightCase{"WasdMouse", 4, false, 25}, SFlightCase{"Drubble", 5, false, 25},
                      SFlightCase{"QuorlWithoutRightButton", 6, false, 0},
                      SFlightCase{"QuorlWithRightButton", 6, true, 25}, SFlightCase{"Nyra", 0, false, 0},
                      SFlightCase{"Sevrin", 3, false, 0}),
    [](const ::testing::TestParamInfo<SFlightCase>& info) { return std::string(info.param.name); });

// Mode 0 cases use positionY and leave both magnifications at 0. The other cases do the opposite,
// with positionY unused.
struct SWheelCase {
  const char* name;
  int mode;
  float magnification;
  float notches;
  float positionY;      // perspective: where the camera ends
  float magnificationTo;  // orthographic: the magnification it ends with
  // Cases that leave this out get the fixture's 50, the value the numbers of most cases are worked
  // out for.
  float zoomSensitivity = 50.0f;
};

class EditorCameraWheel : public EditorCamera, public ::testing::WithParamInterface<SWheelCase> {};

// In perspective one notch forward ends at -100 + 625 = 525, past the origin where the target
// stood, so the dolly does not stop there. In an orthographic view the wheel must leave the
// position alone and change only the half height.
TEST_P(EditorCameraWheel, NotchesDollyOrChangeTheMagnification) {
  const SWheelCase& c = GetParam();
  m_camera->SetZoomSensitivity(c.zoomSensitivity);
  if (c.mode != 0) {
    EnterMode(c.mode);
    m_camera->setOrthoHalfHeight(c.magnification);
  }
  const vector3df position = m_camera->getPosition();
  Wheel(c.notches);
  Frame();
  if (c.mode == 0) {
    EXPECT_NEAR(m_camera->getPosition().Y, c.positionY, 1e-3f);
  } else {
    ExpectVector(m_camera->getPosition(), position);
    // The tolerance is relative because results run from 0.8 to 6250. Examples: 5000 / 1.25 =
    // 4000, 5000 x 1.25 = 6250, 1000 / 1.25³ = 512. Dividing, not subtracting, keeps the value
    // above zero for any number of notches.
    EXPECT_NEAR(m_camera->GetMagnification(), c.magnificationTo, c.magnificationTo * 1e-5f);
  }
  // A frame without wheel moves nothing more.
  const float magnification = m_camera->GetMagnification();
  const vector3df settled = m_camera->getPosition();
  // The first frame must use up the notches. If they stayed pending, each frame would go on
  // zooming.
  Frame();
  ExpectVector(m_camera->getPosition(), settled);
  EXPECT_FLOAT_EQ(m_camera->GetMagnification(), magnification);
}

// Zoom sensitivity 50: a notch dollies 12.5 x 50 = 625 units; in an
// orthographic view it scales the magnification by 1 + 50 / 200 = 1.25 per
// notch, so that any view, however wide or narrow, zooms by the same steps
// and notches in and out cancel.
INSTANTIATE_TEST_SUITE_P(
    Notches, EditorCameraWheel,
    ::testing::Values(SWheelCase{"AwayFromTheUserMovesForward", 0, 0, 1, -100 + 625, 0},
                      SWheelCase{"TowardTheUserMovesBack", 0, 0, -1, -100 - 625, 0},
                      SWheelCase{"OrthographicAwayNarrowsTheView", 1, 5000, 1, 0, 4000},
                      SWheelCase{"OrthographicTowardWidensTheView", 5, 5000, -1, 0, 6250},
                      SWheelCase{"OrthographicThreeNotchesAtOnce", 5, 1000, 3, 0, 512},
                      SWheelCase{"OrthographicNarrowViewStillNarrows", 1, 1, 1, 0, 0.8f},
                      SWheelCase{"OrthographicFullSensitivityHalfAgainPerNotch", 5, 1000, -1, 0, 1500, 100},
                      SWheelCase{"OrthographicNoSensitivityKeepsTheView", 5, 1000, 2, 0, 1000, 0}),
    [](const ::testing::TestParamInfo<SWheelCase>& info) { return std::string(info.param.name); });

// ---- turning ----

struct SPitchCase {
  // The cases stay below 180 degrees, since AngleBetween cannot tell a larger turn from its
  // complement.
  const char* name;
  float degrees;
  bool aroundTarget;
  vector3df up;
};

class EditorCameraPitch : public EditorCamera, public ::testing::WithParamInterface<SPitchCase> {};

// The start view is level along +Y. Past 90 degrees the view has gone over the pole, and an up
// vector left at +Z would turn the picture around, so it must become -Z.
TEST_P(EditorCameraPitch, OverThePoleTurnsTheUpVectorOver) {
  const SPitchCase& c = GetParam();
  // Pitch(x) turns by -(x * 0.01) * pi / 100 radians.
  const float amount = -(c.degrees * kPi / 180.0f) * 100.0f / kPi / 0.01f;
  // The amount solves the formula above for x. For 30 degrees, 0.5236 radians, it is -0.5236 x 100
  // / pi / 0.01 = -1666.7, and the minus sign cancels the one in the formula.
  const vector3df position = m_camera->getPosition(), target = m_camera->getTarget();
  m_camera->Pitch(amount, c.aroundTarget);
  ExpectVector(m_camera->getUpVector(), c.up);
  const vector3df view = m_camera->getTarget() - m_camera->getPosition();
  EXPECT_NEAR(view.getLength(), 100.0f, 1e-2f);
  EXPECT_NEAR(AngleBetween(view, target - position), c.degrees * kPi / 180.0f, 1e-3f);
  // The flag picks the fixed end: with it the camera circles the target, without it the camera
  // stays and the target swings. The distance of 100 holds either way.
  if (c.aroundTarget) {
    ExpectVector(m_camera->getTarget(), target);
  } else {
    ExpectVector(m_camera->getPosition(), position);
  }
}

INSTANTIATE_TEST_SUITE_P(Angles, EditorCameraPitch,
                         ::testing::Values(SPitchCase{"LookDownKeepsUp", 30, false, kZUp},
                                           SPitchCase{"LookOverThePoleNegatesUp", 120, false, -kZUp},
                                           SPitchCase{"OrbitOverThePoleNegatesUp", 120, true, -kZUp}),
                         [](const ::testing::TestParamInfo<SPitchCase>& info) { return std::string(info.param.name); });

// ---- drags by control scheme ----

enum EDragKind { kLook, kOrbit, kPan, kDolly };

// Each case moves 10 pixels on one axis only, which is what the fixed amounts in the test are
// computed from.
struct SDragCase {
  const char* name;
  unsigned scheme;
  int button;
  int modifierKey;  // 0 none
  int dx, dy;
  EDragKind kind;
};

class EditorCameraDrag : public EditorCamera, public ::testing::WithParamInterface<SDragCase> {};

TEST_P(EditorCameraDrag, EachPresetDoesWhatItsUsersExpect) {
  const SDragCase& c = GetParam();
  m_camera->SetControlScheme(c.scheme);
  const vector3df position = m_camera->getPosition(), target = m_camera->getTarget();
  // The modifier goes down before the button and stays down, so it is already held both at the
  // press and during the move.
  if (c.modifierKey != 0) Key(c.modifierKey, true);
  Mouse(tbx::IET_MOUSE_BTN_DOWN, c.button, 200, 200);
  // This frame also shows that the absolute press position, 200, is not taken for a movement.
  Frame();  // a press alone moves nothing
  ExpectVector(m_camera->getPosition(), position);
  ExpectVector(m_camera->getTarget(), target);
  Mouse(tbx::IET_MOUSE_MOVED, c.button, 200 + c.dx, 200 + c.dy);
  Frame();

  const vector3df newPosition = m_camera->getPosition(), newTarget = m_camera->getTarget();
  // A 10-pixel turn at rotate sensitivity 10: (10 x 10 x 0.01) x pi / 100.
  const float turn = 10.0f * 10.0f * 0.01f * kPi / 100.0f;
  // Each kind is told apart by what stays fixed: a look keeps the position, an orbit keeps the
  // target and the distance, and a pan or a dolly keeps the vector between the two. The turn is
  // 0.0314 radians, 1.8 degrees, and its direction is not checked.
  switch (c.kind) {
    case kLook:
      ExpectVector(newPosition, position);
      EXPECT_NEAR(AngleBetween(newTarget - newPosition, target - position), turn, 1e-4f);
      break;
    case kOrbit:
      ExpectVector(newTarget, target);
      EXPECT_NEAR((newTarget - newPosition).getLength(), 100.0f, 1e-2f);
      EXPECT_NEAR(AngleBetween(newTarget - newPosition, target - position), turn, 1e-4f);
      break;
    case kPan:
      // Half the pixels times the pan sensitivity 8, across the view.
      ExpectVector(newTarget - newPosition, target - position);
      // 0.5 x 10 x 8 = 40 units. Only length and perpendicularity are checked, so the sign of a
      // pan is left open.
      EXPECT_NEAR((newPosition - position).getLength(), 0.5f * 10.0f * 8.0f, 1e-3f);
      // The tolerance is wider here because the product scales with both lengths, 40 and 100.
      EXPECT_NEAR((newPosition - position).dotProduct(target - position), 0.0f, 1e-2f);
      break;
    case kDolly:
      // Half the pixels times the zoom sensitivity 50, along the view.
      ExpectVector(newTarget - newPosition, target - position);
      // 0.5 x 10 x 50 = 250 units forward for a drag down the screen, so this check does fix the
      // sign.
      ExpectVector(newPosition - position, vector3df(0.0f, 0.5f * 10.0f * 50.0f, 0.0f));
      break;
  }
  // Releasing the button leaves nothing pending.
  Mouse(tbx::IET_MOUSE_BTN_UP, c.button, 200 + c.dx, 200 + c.dy);
  // Frames after the release must not repeat the last movement or take the release position for a
  // new one.
  Frame();
  ExpectVector(m_camera->getPosition(), newPosition);
  ExpectVector(m_camera->getTarget(), newTarget);
}

INSTANTIATE_TEST_SUITE_P(
    Presets, EditorCameraDrag,
    ::testing::Values(SDragCase{"NyraLeftLooks", 0, kLeft, 0, 10, 0, kLook},
                      SDragCase{"Nyra2RightLooks", 1, kRight, 0, 10, 0, kLook},
                      SDragCase{"KovathMiddlePans", 2, kMiddle, 0, 10, 0, kPan},
                      SDragCase{"SevrinAltMiddleOrbits", 3, kMiddle, CEditorCamera::kKeyAlt, 10, 0, kOrbit},
                      SDragCase{"WasdMouseAltLeftOrbits", 4, kLeft, CEditorCamera::kKeyAlt, 10, 0, kOrbit},
                      SDragCase{"DrubbleLeftMovesAlongTheView", 5, kLeft, 0, 0, 10, kDolly},
                      SDragCase{"QuorlAltRightDollies", 6, kRight, CEditorCamera::kKeyAlt, 0, 10, kDolly}),
    [](const ::testing::TestParamInfo<SDragCase>& info) { return std::string(info.param.name); });

// The scheme is left as the fixture has it, since SetControlScheme is not called until the end.
// Neither a held W nor a left drag over 30 by 40 pixels may then move the camera.
TEST_F(EditorCamera, WithoutASchemeDragsAndLettersDoNothing) {
  const vector3df position = m_camera->getPosition();
  Frame();
  Key(CEditorCamera::kKeyW, true);
  Mouse(tbx::IET_MOUSE_BTN_DOWN, kLeft, 200, 200);
  Mouse(tbx::IET_MOUSE_MOVED, kLeft, 230, 240);
  Frame();
  ExpectVector(m_camera->getPosition(), position);
  // 7 is above the schemes 0 to 6 that the drag cases use. The number is stored as given, but no
  // button belongs to it, which reads as -1.
  m_camera->SetControlScheme(7);
  EXPECT_EQ(m_camera->GetControlScheme(), 7u);
  EXPECT_EQ(m_camera->GetFirstButton(), -1);
}

// ---- the settings record ----

TEST_F(EditorCamera, BindingAppliesTheRecordAtOnceAndFollowsIt) {
  // The record is changed before it is bound, so the checks below can pass only if binding reads
  // the current values and does not wait for the next change.
  CCameraProperties record("CameraLevel");
  record.SetScheme(2);
  record.GetFarClip().SetValue(5000.0f);
  record.GetPanSensitivity().SetValue(12.0f);
  m_camera->BindProperties(&record);
  EXPECT_EQ(m_camera->GetControlScheme(), 2u);
  EXPECT_EQ(m_camera->GetFirstButton(), 1);
  EXPECT_FLOAT_EQ(m_camera->getFarValue(), 5000.0f);
  EXPECT_FLOAT_EQ(m_camera->getNearValue(), 1.0f);
  EXPECT_FLOAT_EQ(m_camera->GetPanSensitivity(), 12.0f);
  EXPECT_FLOAT_EQ(m_camera->GetZoomSensitivity(), 50.0f);
  EXPECT_FLOAT_EQ(m_camera->GetYawSensitivity(), 10.0f);
  EXPECT_FLOAT_EQ(m_camera->GetPitchSensitivity(), 10.0f);

  // Two cameras on one record: each change must reach both. The single rotate setting feeds yaw as
  // well as pitch.
  CEditorCameraPtr second(new CEditorCamera());
  second->BindProperties(&record);
  record.GetRotateSensitivity().SetValue(42.0f);
  record.SetScheme(5);
  for (CEditorCamera* camera : {m_camera.get(), second.get()}) {
    EXPECT_FLOAT_EQ(camera->GetYawSensitivity(), 42.0f);
    EXPECT_FLOAT_EQ(camera->GetPitchSensitivity(), 42.0f);
    EXPECT_EQ(camera->GetControlScheme(), 5u);
  }

  // A camera that goes, or binds elsewhere, leaves the record.
  second = nullptr;
  CCameraProperties other("CameraGOL");
  m_camera->BindProperties(&other);
  EXPECT_TRUE(record.GetRotateSensitivity().GetViews().empty());
  EXPECT_TRUE(record.GetSchemeModel().GetViews().empty());
  EXPECT_EQ(other.GetFov().GetViews().size(), 1u);
  record.GetPanSensitivity().SetValue(99.0f);
  // 8 is the pan sensitivity of the untouched second record. It is neither the 12 taken from the
  // first one nor the 99 set just now, so the camera has switched over completely.
  EXPECT_FLOAT_EQ(m_camera->GetPanSensitivity(), 8.0f);
}

// The viewports share one record: a camera bound later takes the record's
// angle at its own shape, and the cameras bound before keep theirs, whatever
// shape their canvases have taken since.
TEST_F(EditorCamera, BindingAnotherCameraLeavesTheFirstCamerasAngle) {
  CCameraProperties record("CameraLevel");
  m_camera->setAspectRatio(4.0f / 3.0f);
  m_camera->BindProperties(&record);
  // At the default 90 degrees the half angle is atan(tan 45 / (4/3)) = atan(0.75), about 0.6435.
  const float bound = std::atan(0.75f);
  EXPECT_NEAR(m_camera->getFOV(), bound, 1e-6f);
  // A new shape alone does not recompute the angle. It stays at 0.6435 until the record's value
  // changes, and the second camera's binding below must not count as such a change.
  m_camera->setAspectRatio(2.0f);

  CEditorCameraPtr second(new CEditorCamera());
  second->setAspectRatio(1.0f);
  second->BindProperties(&record);
  EXPECT_NEAR(second->getFOV(), std::atan(1.0f), 1e-6f);
  EXPECT_NEAR(m_camera->getFOV(), bound, 1e-6f);

  // A change of the record reaches both, each at its shape of now.
  record.GetFov().SetValue(60.0f);
  // Aspect 2 gives atan(0.5774 / 2), about 0.281. At aspect 1 the division drops out and the half
  // of 60 degrees remains, pi / 6.
  EXPECT_NEAR(m_camera->getFOV(), std::atan(std::tan(kPi / 6.0f) / 2.0f), 1e-6f);
  EXPECT_NEAR(second->getFOV(), kPi / 6.0f, 1e-6f);
}

struct SFovCase {
  const char* name;
  float degrees;
  // False means the angle must stay as it was. The limits 30 and 150 themselves are still taken.
  bool taken;
};

class EditorCameraFov : public EditorCamera, public ::testing::WithParamInterface<SFovCase> {};

TEST_P(EditorCameraFov, HorizontalDegreesBecomeTheHalfAngleTheCameraTakes) {
  const SFovCase& c = GetParam();
  CCameraProperties record("CameraLevel");
  m_camera->setAspectRatio(2.0f);
  m_camera->BindProperties(&record);
  // The default 90 degrees: atan(tan 45 degrees / aspect).
  const float initial = std::atan(1.0f / 2.0f);
  EXPECT_NEAR(m_camera->getFOV(), initial, 1e-6f);
  record.GetFov().SetValue(c.degrees);
  // Degrees x pi / 360 is half the horizontal angle in radians, and dividing its tangent by the
  // aspect makes it vertical. For 60 degrees at aspect 2 that is atan(0.5774 / 2); for 20 it stays
  // at atan(0.5), about 0.4636.
  const float expected = c.taken ? std::atan(std::tan(c.degrees * kPi / 360.0f) / 2.0f) : initial;
  EXPECT_NEAR(m_camera->getFOV(), expected, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Degrees, EditorCameraFov,
                         ::testing::Values(SFovCase{"Sixty", 60, true}, SFovCase{"LowestTaken", 30, true},
                                           SFovCase{"HighestTaken", 150, true}, SFovCase{"TwentyIgnored", 20, false},
                                           SFovCase{"OneSixtyIgnored", 160, false}),
                         [](const ::testing::TestParamInfo<SFovCase>& info) { return std::string(info.param.name); });

// ---- values the camera refuses ----

struct SRefusedCase {
  const char* name;
  bool target;
  vector3df value;
};

class EditorCameraRefuses : public EditorCamera, public ::testing::WithParamInterface<SRefusedCase> {};

// A single bad component refuses the whole vector, and the other vector is not touched either. NaN
// let in here would spread into each later move, since moves are computed from position and
// target.
TEST_P(EditorCameraRefuses, APositionOrTargetThatIsNotFiniteAndReportsIt) {
  const SRefusedCase& c = GetParam();
  if (c.target) {
    m_camera->setTarget(c.value);
  } else {
    m_camera->setPosition(c.value);
  }
  ExpectVector(m_camera->getPosition(), vector3df(0.0f, -100.0f, 0.0f));
  ExpectVector(m_camera->getTarget(), vector3df(0.0f, 0.0f, 0.0f));
  // ASSERT stops the test here when the log is empty, because the next line reads entry 0. Exactly
  // one entry also means that a refusal is not reported twice.
  ASSERT_EQ(m_log.GetEntries().size(), 1u);
  EXPECT_EQ(m_log.GetEntries()[0]->m_kind, SLogEntry::KIND_ERROR);
}

INSTANTIATE_TEST_SUITE_P(
    Values, EditorCameraRefuses,
    ::testing::Values(SRefusedCase{"NaNPosition", false, {0, std::nanf(""), 0}},
                      SRefusedCase{"InfinitePosition", false, {INFINITY, 0, 0}},
                      SRefusedCase{"NaNTarget", true, {0, 0, std::nanf("")}},
                      SRefusedCase{"InfiniteTarget", true, {0, -INFINITY, 0}}),
    [](const ::testing::TestParamInfo<SRefusedCase>& info) { return std::string(info.param.name); });

TEST_F(EditorCamera, AWindowWithoutHeightKeepsTheAspect) {
  m_camera->setAspectRatio(800.0f / 600.0f);
  const float none = 0.0f;
  // In floating point 800 / 0 is infinity and 0 / 0 is NaN, which are the ratios a canvas of
  // height 0 produces. Both must leave 4 / 3 in place.
  m_camera->setAspectRatio(800.0f / none);
  m_camera->setAspectRatio(none / none);
  EXPECT_FLOAT_EQ(m_camera->getAspectRatio(), 800.0f / 600.0f);
  m_camera->setOrthoHalfHeight(-5.0f);
  m_camera->setOrthoHalfHeight(0.0f);
  // A half height of zero or less would collapse or mirror the orthographic view, so the starting
  // value of 1 stays.
  EXPECT_FLOAT_EQ(m_camera->GetMagnification(), 1.0f);
}

struct SClipCase {
  const char* name;
  bool farPlane;
  float value;
};

class EditorCameraRefusesClip : public EditorCamera, public ::testing::WithParamInterface<SClipCase> {};

// Equal planes are refused like values that are not finite, since a projection divides by the
// distance between them. The comparison is made against the other plane's current value, so 2 and
// 500 have to be set first.
TEST_P(EditorCameraRefusesClip, KeepsBothPlanesAndReports) {
  const SClipCase& c = GetParam();
  m_camera->setNearValue(2.0f);
  m_camera->setFarValue(500.0f);
  if (c.farPlane) {
    m_camera->setFarValue(c.value);
  } else {
    m_camera->setNearValue(c.value);
  }
  EXPECT_FLOAT_EQ(m_camera->getNearValue(), 2.0f);
  EXPECT_FLOAT_EQ(m_camera->getFarValue(), 500.0f);
  ASSERT_EQ(m_log.GetEntries().size(), 1u);
  EXPECT_EQ(m_log.GetEntries()[0]->m_kind, SLogEntry::KIND_ERROR);
}

INSTANTIATE_TEST_SUITE_P(
    Values, EditorCameraRefusesClip,
    ::testing::Values(SClipCase{"NaNNear", false, std::nanf("")}, SClipCase{"InfiniteFar", true, INFINITY},
                      SClipCase{"NearOnTheFarPlane", false, 500.0f}, SClipCase{"FarOnTheNearPlane", true, 2.0f}),
    [](const ::testing::TestParamInfo<SClipCase>& info) { return std::string(info.param.name); });

TEST_F(EditorCamera, RestoringSetsOnlyWhatWasSaved) {
  const float fovy = m_camera->getFOV();
  // With nothing saved this must change nothing. Restoring unset values would put arbitrary
  // numbers into the camera, which the projection check would also show.
  m_camera->RestoreSaved();
  ExpectVector(m_camera->getPosition(), vector3df(0.0f, -100.0f, 0.0f));
  ExpectVector(m_camera->getTarget(), vector3df(0.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(m_camera->getFOV(), fovy);
  const orvane::core::matrix4& projection = m_camera->getProjectionMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(projection[i])) << i;

  m_camera->SavePosition(vector3df(10.0f, 20.0f, 30.0f));
  m_camera->setPosition(vector3df(1.0f, 2.0f, 3.0f));
  // Position, target and angle are remembered separately. Only the position was saved, so it alone
  // returns, over the (1, 2, 3) set in between.
  m_camera->RestoreSaved();
  ExpectVector(m_camera->getPosition(), vector3df(10.0f, 20.0f, 30.0f));
  ExpectVector(m_camera->getTarget(), vector3df(0.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(m_camera->getFOV(), fovy);

  m_camera->SaveTarget(vector3df(5.0f, 5.0f, 5.0f));
  m_camera->SaveFovy(0.5f);
  m_camera->RestoreSaved();
  // The position was not saved again and still comes back: restoring does not use up what was
  // saved.
  ExpectVector(m_camera->getPosition(), vector3df(10.0f, 20.0f, 30.0f));
  ExpectVector(m_camera->getTarget(), vector3df(5.0f, 5.0f, 5.0f));
  EXPECT_FLOAT_EQ(m_camera->getFOV(), 0.5f);
}

class EditorCameraBadConfig : public EditorCamera, public ::testing::WithParamInterface<const char*> {};

// A smoke test with no exact positions: whatever the record holds, each way of moving the camera
// must leave finite numbers behind.
TEST_P(EditorCameraBadConfig, KeepsTheCameraFiniteThroughEveryKindOfMove) {
  TiXmlDocument document;
  document.Parse(GetParam());
  CCameraProperties record("CameraLevel");
  // Load reports the bad record, and it is bound all the same. The camera therefore meets whatever
  // values a failed load leaves.
  ASSERT_FALSE(record.Load(document.RootElement()));
  m_camera->BindProperties(&record);

  // Set explicitly, so that the letter keys are live whatever scheme the record ended up with.
  m_camera->SetControlScheme(4);
  Frame();
  Key(CEditorCamera::kKeyW, true);
  Key(CEditorCamera::kKeyE, true);
  Wheel(3.0f);
  // The acceleration reaches its cap at the 19th frame, so 30 frames include flight at full speed.
  for (int i = 0; i < 30; ++i) Frame();
  Key(CEditorCamera::kKeyW, false);
  Key(CEditorCamera::kKeyE, false);
  Mouse(tbx::IET_MOUSE_BTN_DOWN, kLeft, 10, 10);
  Mouse(tbx::IET_MOUSE_MOVED, kLeft, 300, 250);
  Frame();
  Mouse(tbx::IET_MOUSE_BTN_UP, kLeft, 300, 250);
  // The order matters: top enters an orthographic view, perspective leaves it through the division
  // by fovy, and front enters one again from the resulting distance.
  for (int mode : {CEditorCamera::kTop, CEditorCamera::kPerspective, CEditorCamera::kFront}) {
    EnterMode(mode);
    Wheel(-2.0f);
    Frame();
  }

  EXPECT_TRUE(IsFinite(m_camera->getPosition()));
  EXPECT_TRUE(IsFinite(m_camera->getTarget()));
  EXPECT_TRUE(IsFinite(m_camera->getUpVector()));
  for (float value : {m_camera->getFOV(), m_camera->getNearValue(), m_camera->getFarValue(),
                      m_camera->GetMagnification(), m_camera->getAspectRatio()})
    EXPECT_TRUE(std::isfinite(value));
  // Finite is not enough for these: a zero magnification or equal clip planes would make a
  // projection divide by zero.
  EXPECT_GT(m_camera->GetMagnification(), 0.0f);
  EXPECT_NE(m_camera->getNearValue(), m_camera->getFarValue());
  // The two projections are built from different values, so both matrices are checked whichever
  // mode the loop ended in.
  for (bool orthogonal : {true, false}) {
    m_camera->setOrthogonal(orthogonal);
    const orvane::core::matrix4& projection = m_camera->getProjectionMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(projection[i])) << i << (orthogonal ? " ortho" : "");
  }
}

// Matched to the records below by index. A new record needs a name at the same place here,
// otherwise the lookup reads past the end of the array.
const char* const kBadConfigNames[] = {"NotFiniteAndInverted", "HugeButFinite", "FarPlaneOnTheNearPlane"};

// 1e39 is beyond the range of a float, which ends near 3.4e38. 3e38 still fits, but doubling it
// overflows, so the second record tests the arithmetic and not the parsing. The third puts the far
// plane at 1, the near plane's value in an otherwise untouched record.
INSTANTIATE_TEST_SUITE_P(
    Records, EditorCameraBadConfig,
    ::testing::Values(
        "<CameraLevel scheme=\"4\"><FOV min=\"nan\" max=\"inf\" value=\"-inf\" />"
        "<FarClip min=\"1e39\" max=\"-5\" value=\"nan\" /><ZNear min=\"5\" max=\"-5\" value=\"inf\" />"
        "<PanSensitivity min=\"nan\" max=\"nan\" value=\"nan\" />"
        "<ZoomSensitivity min=\"100\" max=\"0\" value=\"1e38\" /><RotateSensitivity value=\"inf\" /></CameraLevel>",
        "<CameraLevel scheme=\"4\"><FOV min=\"150\" max=\"30\" value=\"0\" />"
        "<ZoomSensitivity min=\"0\" max=\"3e38\" value=\"3e38\" />"
        "<PanSensitivity min=\"-3e38\" max=\"3e38\" value=\"3e38\" />"
        "<RotateSensitivity min=\"0\" max=\"3e38\" value=\"3e38\" /></CameraLevel>",
        "<CameraLevel scheme=\"4\"><FarClip min=\"1\" max=\"1\" value=\"1\" /></CameraLevel>"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(kBadConfigNames[info.index]); });

}  // namespace
