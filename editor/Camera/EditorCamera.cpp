// The editor camera: input state, the per-frame step, drag navigation by
// control scheme, the navigation operations and the view modes.
#include "Camera/EditorCamera.h"

#include <algorithm>
#include <cmath>

#include "EffectsWindow/PSPropertiesParticle.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorCameraViewer.h"
#include "Memory/Memory.h"
#include "Utils/Utils.h"
#include "tbx/core/event.h"

using orvane::f32;
using orvane::core::vector3df;

namespace {

// Pi as the 32-bit float the navigation angles are computed with.
constexpr float kPi = 3.1415927f;
// Placement of the top and bottom views above or below the ground.
constexpr float kTopViewHeight = 2000.0f;
// Key flight: the acceleration multiplier, in thousandths.
constexpr unsigned kIdleAcceleration = 1000;
// The multiplier grows by 10 per millisecond of flight, so it climbs from 1000 to this cap in 300
// ms, taking the flight step from one to four times its starting size.
constexpr unsigned kMaxAcceleration = 4000;
// Wheel notches dolly by this many times the zoom sensitivity.
constexpr float kWheelDollyFactor = 25.0f;
// In an orthographic view a notch scales the view's height by 1 + zoom
// sensitivity / this (1.25 at the default sensitivity of 50).
constexpr float kWheelScaleDivisor = 200.0f;

// One row of bindings, copied into the camera by SetControlScheme. Update gives the fields their
// meaning scheme by scheme: in row 0, {2, 0, 1, 10, 11}, the left button orbits, the right pans
// and the middle dollies. The row order matters, because Update and the key handling test scheme
// numbers directly.
struct SSchemeBindings {
  int firstButton, secondButton, thirdButton, firstModifier, secondModifier;
};

// Buttons: 0 left, 1 middle, 2 right. Modifiers index the key-state bytes
// (10 Ctrl, 11 Alt); scheme 5 reads its second modifier as a button.
constexpr SSchemeBindings kSchemes[] = {
    {2, 0, 1, 10, 11},  // "Nyra"
    {1, 2, 1, 10, 11},  // "Nyra 2"
    {1, 1, 1, 10, 11},  // "Kovath"
    {1, 1, 1, 11, 10},  // "Sevrin"
    {1, 0, 1, 11, 10},  // "WASD+Mouse"
    {0, 1, 1, 1, 2},    // "Drubble"
    {1, 2, 2, 11, 10},  // "Quorl"
};
constexpr unsigned kSchemeCount = sizeof(kSchemes) / sizeof(kSchemes[0]);

// The order must follow EMode. GetModeLabel checks the index against kModeCount and not against
// the length of this array, so a new mode needs its label here at the same position.
constexpr const char* kModeLabels[] = {"Perspective", "Front", "Back", "Left", "Right", "Top", "Bottom"};

bool IsFinite(const vector3df& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

// Takes the vector by value, so the in-place normalize() works on a copy and the caller's vector
// keeps its length.
vector3df Normalized(vector3df v) { return v.normalize(); }

// The vector turned by the angle about the unit axis, through the unit
// quaternion (axis sin(angle / 2), cos(angle / 2)).
vector3df Rotate(const vector3df& v, const vector3df& axis, float angle) {
  // The axis must have unit length; a zero axis makes q zero and returns v unchanged. Example: v
  // (1, 0, 0) about (0, 0, 1) by pi/2 gives q (0, 0, 0.707), w 0.707 and qv (0, 0.707, 0); the
  // terms (1, 0, 0) + (0, 1, 0) + (-1, 0, 0) add up to (0, 1, 0).
  const vector3df q = axis * std::sin(angle / 2.0f);
  const float w = std::cos(angle / 2.0f);
  const vector3df qv = q.crossProduct(v);
  return v + qv * (2.0f * w) + q.crossProduct(qv) * 2.0f;
}

// The framework's button numbers (0 left, 1 right, 2 middle) as key-state
// bytes.
int ButtonStateIndex(int button) {
  // Right and middle trade places between the two numberings: framework button 1 lands on byte 16
  // and button 2 on byte 15. Any other button gives -1, which OnEvent takes as a button to ignore.
  switch (button) {
    case 0:
      return CEditorCamera::kStateLeftButton;
    case 1:
      return CEditorCamera::kStateRightButton;
    case 2:
      return CEditorCamera::kStateMiddleButton;
    default:
      return -1;
  }
}

}  // namespace

CEditorCamera::CEditorCamera() : CCameraSceneNode(-1, vector3df(0.0f, 0.0f, 0.0f), vector3df(0.0f, 0.0f, 100.0f)) {
  setAnimatesEveryFrame();
}

// Resetting in the destructor body, before member destruction starts, drops the viewer while the
// other members and the base class are still whole.
CEditorCamera::~CEditorCamera() { m_viewer.reset(); }

const char* CEditorCamera::GetModeLabel(int mode) {
  return mode >= 0 && mode < kModeCount ? kModeLabels[mode] : "";
}

void CEditorCamera::BindProperties(CCameraProperties* record) {
  m_viewer.reset();
  if (record == nullptr) return;
  m_viewer.reset(EDITOR_NEW CEditorCameraViewer());
  m_viewer->Attach(record, this);
}

void CEditorCamera::SetUpAxis(int axis) {
  // Stored first because GetUpAxisVector reads it. Position and target stay as they are; the view
  // modes pick up the new axes the next time a mode is placed.
  m_upAxis = axis;
  setUpVector(GetUpAxisVector());
}

void CEditorCamera::SetControlScheme(unsigned scheme) {
  // Stored even when out of range. Such a value matches no case in Update and does not enable the
  // letter keys, so scheme drags do nothing while the arrow keys still fly.
  m_controlScheme = scheme;
  if (scheme >= kSchemeCount) return;
  const SSchemeBindings& b = kSchemes[scheme];
  m_firstButton = b.firstButton;
  m_secondButton = b.secondButton;
  m_thirdButton = b.thirdButton;
  m_firstModifier = b.firstModifier;
  m_secondModifier = b.secondModifier;
}

vector3df CEditorCamera::GetUpAxisVector() const {
  switch (m_upAxis) {
    case 0:
      return vector3df(1.0f, 0.0f, 0.0f);
    case 1:
      return vector3df(0.0f, 1.0f, 0.0f);
    case 2:
      return vector3df(0.0f, 0.0f, 1.0f);
    default:
      return vector3df();
  }
}

// Up, forward and side are perpendicular to one another for each valid up axis: X up pairs with
// forward Z and side Y, Y up with Z and X, Z up with Y and X. PlaceForMode relies on this to put
// the orthographic views at right angles.
vector3df CEditorCamera::GetForwardAxisVector() const {
  switch (m_upAxis) {
    case 0:
    case 1:
      return vector3df(0.0f, 0.0f, 1.0f);
    case 2:
      return vector3df(0.0f, 1.0f, 0.0f);
    default:
      return vector3df();
  }
}

vector3df CEditorCamera::GetSideAxisVector() const {
  switch (m_upAxis) {
    case 0:
      return vector3df(0.0f, 1.0f, 0.0f);
    case 1:
    case 2:
      return vector3df(1.0f, 0.0f, 0.0f);
    default:
      return vector3df();
  }
}

// The range check lets callers pass a binding that is still -1: an unset modifier simply reads as
// not held.
bool CEditorCamera::KeyState(int index) const { return index >= 0 && index < kKeyStateCount && m_keys[index] != 0; }

bool CEditorCamera::MouseButton(int index) const {
  // Relies on the three button bytes lying next to each other in the order left, middle, right, so
  // index 2 reads byte 16. Without the lower bound an unset binding of -1 would read byte 13, the
  // ascend key.
  return index >= 0 && index <= 2 && m_keys[kStateLeftButton + index] != 0;
}

bool CEditorCamera::IsMouseButtonDown(int button) const { return MouseButton(button); }

bool CEditorCamera::IsKeyStateSet(int index) const { return KeyState(index); }

void CEditorCamera::SetCursorPosition(int x, int y) {
  m_cursorX = x;
  m_cursorY = y;
}

void CEditorCamera::SetPreviousCursorPosition(int x, int y) {
  m_previousCursorX = x;
  m_previousCursorY = y;
}

// Buttons, keys, cursor and wheel are recorded here and turned into motion by the next onAnimate.
// ResetTarget and the target hooks act at once.
bool CEditorCamera::OnEvent(const tbx::CoreEvent& event) {
  // The node's animators see every event first; their answer does not count.
  CCameraSceneNode::OnEvent(event);
  // The letter keys fly only in schemes 4 to 6; the arrow keys write the same state bytes in any
  // scheme.
  const bool flightKeys = m_controlScheme >= 4 && m_controlScheme <= 6;
  switch (event.mType) {
    case tbx::IET_MOUSE_BTN_DOWN: {
      const auto& mouse = static_cast<const tbx::MouseEvent&>(event);
      const int index = ButtonStateIndex(mouse.mButton);
      if (index < 0) break;
      m_keys[index] = 1;
      // A press starts a drag with no delta.
      SetCursorPosition(mouse.mPosition.x, mouse.mPosition.y);
      SetPreviousCursorPosition(mouse.mPosition.x, mouse.mPosition.y);
      SetTargetNode();
      break;
    }
    case tbx::IET_MOUSE_BTN_UP: {
      const auto& mouse = static_cast<const tbx::MouseEvent&>(event);
      const int index = ButtonStateIndex(mouse.mButton);
      if (index < 0) break;
      m_keys[index] = 0;
      // Releasing the last button leaves no delta pending.
      if (!MouseButton(0) && !MouseButton(1) && !MouseButton(2)) SetCursorPosition(m_previousCursorX, m_previousCursorY);
      break;
    }
    case tbx::IET_MOUSE_MOVED: {
      // The cursor is not followed while no button is down. The next press sets both the current
      // and the previous position, so the gap does not turn into a jump.
      if (!MouseButton(0) && !MouseButton(1) && !MouseButton(2)) break;
      const auto& mouse = static_cast<const tbx::MouseEvent&>(event);
      SetCursorPosition(mouse.mPosition.x, mouse.mPosition.y);
      // Holds in schemes 0 and 4, whose second binding is the left button. AimAtSelection then
      // checks for itself that the first modifier is held.
      if (m_currentMode == kPerspective && m_secondButton == 0) AimAtSelection();
      break;
    }
    case tbx::IET_MOUSE_WHEEL:
      // Summed rather than applied, so several notches arriving between two frames are taken
      // together as one difference in onAnimate.
      m_wheelTotal += static_cast<const tbx::MouseEvent&>(event).mWheelDelta;
      break;
    case tbx::IET_KEY_PRESSED:
    case tbx::IET_KEY_RELEASED: {
      const unsigned char pressed = event.mType == tbx::IET_KEY_PRESSED ? 1 : 0;
      switch (static_cast<const tbx::KeyboardEvent&>(event).mKeyCode) {
        case kKeyA:
          if (flightKeys) m_keys[kStateLeft] = pressed;
          break;
        case kKeyD:
          if (flightKeys) m_keys[kStateRight] = pressed;
          break;
        case kKeyE:
          if (flightKeys) m_keys[kStateDescend] = pressed;
          break;
        case kKeyQ:
          if (flightKeys) m_keys[kStateAscend] = pressed;
          break;
        case kKeyS:
          if (flightKeys) m_keys[kStateBackward] = pressed;
          break;
        case kKeyW:
          if (flightKeys) {
            m_keys[kStateForward] = pressed;
            DebugOutput("KeysDonw[EK_UP] %d\n", pressed);
          }
          break;
        case kKeyZ:
          if (m_controlScheme == 4) ResetTarget();
          break;
        case kKeyForward:
          m_keys[kStateForward] = pressed;
          break;
        case kKeyRight:
          m_keys[kStateRight] = pressed;
          break;
        case kKeyBackward:
          m_keys[kStateBackward] = pressed;
          break;
        case kKeyLeft:
          m_keys[kStateLeft] = pressed;
          break;
        case kKeyCtrl:
        case kKeyCtrl2:
          // The byte is written before the hooks run because AimAtSelection reads the modifier
          // state: a press can aim at the selection, while releasing the first modifier makes it
          // return early.
          m_keys[kStateCtrl] = pressed;
          SetTargetNode();
          if (m_currentMode == kPerspective && MouseButton(m_secondButton)) AimAtSelection();
          break;
        case kKeyAlt:
        case kKeyAlt2:
          m_keys[kStateAlt] = pressed;
          SetTargetNode();
          if (m_currentMode == kPerspective && MouseButton(m_secondButton)) AimAtSelection();
          break;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
  return true;
}

// The order matters. The mode change comes first so that flight, wheel and drag see the right
// projection, and the previous cursor and wheel values are brought up to date only after they have
// been used.
void CEditorCamera::onAnimate(f32 milliseconds) {
  TakeRequestedMode();

  // Key flight; in "Quorl" only while the right button is held. A frame's
  // flight uses the acceleration reached before it.
  bool moved = false;
  if (m_controlScheme != 6 || KeyState(kStateRightButton)) {
    // At a zoom sensitivity of 50 and the idle multiplier 1000 this is 50, which Dolly halves to a
    // step of 25 units; at the cap of 4000 the step is 100 units.
    const float a = static_cast<float>(m_acceleration) * m_zoomSensitivity / 1000.0f;
    // Rising and sinking share the multiplier but do not set moved. Alone they stay at the idle
    // value; together with a flight key they use what that key has built up.
    const float b = static_cast<float>(m_acceleration) * m_panSensitivity / 1000.0f;
    if (KeyState(kStateForward)) {
      Dolly(-1.0f, a);
      moved = true;
    }
    if (KeyState(kStateBackward)) {
      Dolly(1.0f, a);
      moved = true;
    }
    if (KeyState(kStateRight)) {
      PanHorizontal(1.0f, a);
      moved = true;
    }
    if (KeyState(kStateLeft)) {
      PanHorizontal(-1.0f, a);
      moved = true;
    }
    // Rising and sinking do not speed up.
    if (KeyState(kStateDescend)) PanVertical(1.0f, b);
    if (KeyState(kStateAscend)) PanVertical(-1.0f, b);
  }
  if (moved) {
    // Worked out in float and limited before the cast, since converting an out-of-range float to
    // unsigned is undefined. From 1000, a 16 ms frame gives 1160. A negative or NaN result fails
    // both comparisons and becomes 0.
    const float grown = std::trunc(static_cast<float>(m_acceleration) + 10.0f * milliseconds);
    m_acceleration = grown >= static_cast<float>(kMaxAcceleration) ? kMaxAcceleration
                     : grown > 0.0f                                 ? static_cast<unsigned>(grown)
                                                                    : 0u;
  } else {
    m_acceleration = kIdleAcceleration;
  }

  if (m_wheelTotal != m_previousWheelTotal) {
    // A fixed step would be several times the height of a narrow view and a
    // speck of a wide one: an orthographic view zooms by a factor a notch,
    // so that notches in and out cancel at any height.
    if (isOrthogonal()) {
      // The floor of 0 on the sensitivity keeps the factor at 1 or more, so pow never gets a
      // negative base. At sensitivity 50, one notch forward takes a half height of 100 to 80, and
      // one notch back returns it to 100.
      const float notchFactor = 1.0f + std::max(m_zoomSensitivity, 0.0f) / kWheelScaleDivisor;
      setOrthoHalfHeight(GetMagnification() * std::pow(notchFactor, m_previousWheelTotal - m_wheelTotal));
    } else {
      // At sensitivity 50 one notch forward is direction -1 with amount 1250, a move of 625 units
      // along the view.
      Dolly(m_previousWheelTotal - m_wheelTotal, m_zoomSensitivity * kWheelDollyFactor);
    }
  }

  // Update takes whole milliseconds: a gap past the int range (the 64-bit
  // frame clock jumping ahead) counts as the longest it can take, NaN as none.
  const float whole = std::clamp(std::trunc(milliseconds), -2147483520.0f, 2147483520.0f);
  // NaN is the one value that differs from itself, and it passes through trunc and clamp
  // unchanged, so this comparison catches it before the cast to int.
  Update(whole == whole ? static_cast<int>(whole) : 0);

  // Must follow Update, which works from the difference of the two positions. Without this a held
  // button would keep moving the camera while the mouse stands still.
  m_previousCursorY = m_cursorY;
  m_previousCursorX = m_cursorX;
  m_previousWheelTotal = m_wheelTotal;

  CCameraSceneNode::onAnimate(milliseconds);
}

void CEditorCamera::advanceAnimators(f32 milliseconds) { onAnimate(milliseconds); }

void CEditorCamera::TakeRequestedMode() {
  if (m_requestedMode != m_currentMode) ChangeMode(false);
}

void CEditorCamera::ApplyMode() {
  if (m_requestedMode != m_currentMode) ChangeMode(true);
}

void CEditorCamera::ChangeMode(bool immediate) {
  // In the top and bottom views the up vector is the forward axis, so it is put back on leaving
  // them. The camera also has to leave its place above or below the target, or it would look
  // straight along the restored up vector.
  if (m_currentMode == kTop || m_currentMode == kBottom) {
    setUpVector(GetUpAxisVector());
    const vector3df target = getTarget();
    if (immediate) {
      if (m_requestedMode == kPerspective)
        setPosition(target - GetForwardAxisVector() * (target - getPosition()).getLength());
    } else {
      // The distance that shows the orthographic height at this field of
      // view; without a field of view there is none and the camera stays.
      const float distance = 2.0f * GetMagnification() / getFOV();
      if (getFOV() > 0.0f && std::isfinite(distance)) setPosition(target - GetForwardAxisVector() * distance);
    }
  }
  m_currentMode = m_requestedMode;
  if (m_currentMode != kPerspective) {
    setOrthogonal(true);
    // Taken before PlaceForMode, which may move the camera to a fixed height and so change the
    // distance. With the camera exactly on its target the result is 0, which the setter refuses,
    // keeping the former height.
    setOrthoHalfHeight((getTarget() - getPosition()).getLength() * getFOV() / 2.0f);
  } else {
    setOrthogonal(false);
    recalculateProjectionMatrix();
  }
  PlaceForMode(immediate);
}

void CEditorCamera::PlaceForMode(bool immediate) {
  const vector3df target = getTarget();
  // Measured before the camera is moved, so the side views keep the distance. With Y up, the
  // target at the origin and a distance of 100, the front view stands at (0, 0, -100).
  const float d = (target - getPosition()).getLength();
  switch (m_currentMode) {
    case kFront:
      setPosition(target - GetForwardAxisVector() * d);
      break;
    case kBack:
      setPosition(target + GetForwardAxisVector() * d);
      break;
    case kLeft:
      setPosition(target + GetSideAxisVector() * d);
      break;
    case kRight:
      setPosition(target - GetSideAxisVector() * d);
      break;
    case kTop:
    case kBottom: {
      const float sign = m_currentMode == kTop ? 1.0f : -1.0f;
      if (immediate) {
        setPosition(target + GetUpAxisVector() * (sign * d));
      } else {
        setPosition(vector3df(target.X, target.Y, 0.0f) + GetUpAxisVector() * (sign * kTopViewHeight));
      }
      // The view now runs along the up axis, so the up vector must be another one: the pan and
      // pitch directions come from up x view, which vanishes when the two are parallel.
      setUpVector(GetForwardAxisVector());
      break;
    }
    default:
      break;
  }
}

void CEditorCamera::Orbit(int dx, int dy, bool aroundTarget) {
  if (dy != 0) Pitch(static_cast<float>(dy) * m_pitchSensitivity, aroundTarget);
  if (dx != 0) Yaw(static_cast<float>(dx) * m_yawSensitivity, aroundTarget);
}

void CEditorCamera::PanDrag(int dx, int dy) {
  const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
  // The delta counts as direction and, with the speed curve on, as speed too. At sensitivity 1 a
  // delta of 4 pans 0.5 * 4 * 4 = 8 units with the curve and 2 without it.
  if (dx != 0) PanHorizontal(fx, std::trunc(GetSpeedFactor(fx)) * m_panSensitivity);
  if (dy != 0) PanVertical(fy, std::trunc(GetSpeedFactor(fy)) * m_panSensitivity);
}

void CEditorCamera::Update(int) {
  // Previous minus current: a cursor going from 100 to 110 gives -10, which PanHorizontal negates
  // into a move along up x view.
  const int dx = m_previousCursorX - m_cursorX;
  const int dy = m_previousCursorY - m_cursorY;
  const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
  auto speed = [this](float v) { return std::trunc(GetSpeedFactor(v)); };
  const bool ortho = isOrthogonal();
  // Styles 0 to 3 drag with the left button alone; scheme navigation tests its own buttons below.
  if (!MouseButton(0) && m_navigationStyle != kSchemeNavigation) return;

  switch (m_navigationStyle) {
    case 0:
      // A delta of 64 widens the field of view by 0.25, within the limits 0.05 and 3.
      if (dy != 0) setFOV(std::clamp(getFOV() + fy / 256.0f, 0.05f, 3.0f));
      return;
    case 1:
      if (dy != 0) Zoom(fy / 32.0f);
      return;
    case 2:
      if (dx != 0) PanHorizontal(fx, m_panSensitivity);
      if (dy != 0) PanVertical(fy, m_panSensitivity);
      return;
    case 3:
      if (!ortho) Orbit(dx, dy, KeyState(m_firstModifier));
      return;
    case kSchemeNavigation:
      break;
    default:
      return;
  }

  const bool k1 = KeyState(m_firstModifier);
  const bool k2 = KeyState(m_secondModifier);
  switch (m_controlScheme) {
    case 0:
    case 1:
      if (MouseButton(m_secondButton) && !ortho) {
        Orbit(dx, dy, k1);
      } else if (MouseButton(m_firstButton)) {
        if (dx != 0) PanHorizontal(fx, speed(fx) * m_panSensitivity);
        if (dy != 0) {
          if (k1) {
            Dolly(fy, speed(fy) * m_zoomSensitivity);
          } else {
            PanVertical(fy, speed(fy) * m_panSensitivity);
          }
        }
      } else if (MouseButton(m_thirdButton)) {
        if (dy != 0) Dolly(fy, speed(fy) * m_zoomSensitivity);
      }
      break;
    case 2: {
      if (!MouseButton(m_secondButton)) break;
      const bool focus = k1 && (OrbitsWithModifier() || HasFocusTarget());
      // Exactly one of the two orbits; both or neither pans. The first modifier counts only when a
      // derived camera reports a focus, since both hooks answer false in this class. The second
      // modifier alone turns the view about the camera itself.
      if (k2 != focus && !ortho) {
        Orbit(dx, dy, focus);
      } else {
        PanDrag(dx, dy);
      }
      break;
    }
    case 3:
      if (!MouseButton(m_secondButton)) break;
      if (k1 && !ortho) {
        Orbit(dx, dy, true);
      } else {
        PanDrag(dx, dy);
      }
      break;
    case 4:
      if (MouseButton(m_secondButton) && !ortho) Orbit(dx, dy, k1);
      break;
    case 5:
      // The second modifier names a mouse button here.
      if (MouseButton(m_secondModifier) && !ortho) {
        Orbit(dx, dy, k1);
      } else if (MouseButton(m_firstButton) && !ortho) {
        if (dy != 0) Dolly(fy, speed(fy) * m_zoomSensitivity);
        if (dx != 0) Yaw(fx * m_yawSensitivity, k1);
      }
      break;
    case 6:
      // This scheme tests fixed buttons instead of the bindings. Middle wins over the rest, and
      // Alt turns the right button from looking around into a dolly.
      if (MouseButton(1)) {
        PanDrag(dx, dy);
      } else if (KeyState(kStateAlt)) {
        if (MouseButton(2) && dy != 0) Dolly(fy, speed(fy) * m_zoomSensitivity);
        if (MouseButton(0) && !ortho) Orbit(dx, dy, true);
      } else if (MouseButton(2) && !ortho) {
        Orbit(dx, dy, false);
      }
      break;
    default:
      break;
  }
}

void CEditorCamera::FinishTurn(const vector3df& axis, const vector3df& turned, bool aroundTarget) {
  // A view carried over the pole flips the side axis; turning the up vector
  // over with it keeps the picture from rolling.
  if (axis.getLengthSQ() != 0.0f) {
    // The axis is the side direction before the turn. With up (0, 1, 0) and axis (1, 0, 0), a view
    // turned to (0, 0.99, -0.14) has up x view pointing to (-1, 0, 0); the negative dot product
    // shows that the pole was passed.
    const vector3df up = getUpVector();
    if (axis.dotProduct(Normalized(up.crossProduct(Normalized(turned)))) < 0.0f) setUpVector(-up);
  }
  if (aroundTarget) {
    setPosition(getTarget() - turned);
  } else {
    setTarget(getPosition() + turned);
  }
}

void CEditorCamera::Pitch(float amount, bool aroundTarget) {
  // An amount of 10000 is half a turn. Ten pixels at sensitivity 50 make 500, which is 0.157
  // radians or 9 degrees.
  const float angle = -(amount * 0.01f) * kPi / 100.0f;
  const vector3df view = getTarget() - getPosition();
  const vector3df axis = Normalized(getUpVector().crossProduct(Normalized(view)));
  FinishTurn(axis, Rotate(view, axis, angle), aroundTarget);
}

void CEditorCamera::Yaw(float amount, bool aroundTarget) {
  const float angle = (amount * 0.01f) * kPi / 100.0f;
  const vector3df view = getTarget() - getPosition();
  const vector3df turned = Rotate(view, Normalized(getUpVector()), angle);
  // The zero axis skips the pole check: turning about the up vector leaves the angle between view
  // and up unchanged.
  FinishTurn(vector3df(), turned, aroundTarget);
}

// Moving both points by the same step keeps view direction and distance. A step that is not finite
// is refused by both setters, so the two do not drift apart.
void CEditorCamera::Move(const vector3df& step) {
  setPosition(getPosition() + step);
  setTarget(getTarget() + step);
}

void CEditorCamera::PanHorizontal(float direction, float amount) {
  const vector3df view = getTarget() - getPosition();
  Move(Normalized(getUpVector().crossProduct(view)) * (0.5f * -(direction * amount)));
}

void CEditorCamera::PanVertical(float direction, float amount) {
  const vector3df view = getTarget() - getPosition();
  // This double cross product is the part of the up vector perpendicular to the view, so the pan
  // follows the picture's vertical even when the camera is tilted.
  Move(Normalized(view.crossProduct(getUpVector().crossProduct(view))) * (0.5f * -(direction * amount)));
}

void CEditorCamera::Dolly(float direction, float amount) {
  const float c = direction * amount;
  if (isOrthogonal()) {
    const float magnification = GetMagnification();
    // At a field of view of 1, a step of -50 takes a half height of 100 to 50; from 40 it would
    // reach -10, so the view is halved to 20.
    const float next = getFOV() * c + magnification;
    // A step that would reach or pass zero halves the view instead: the
    // view volume keeps a height and zooming in still gets closer.
    setOrthoHalfHeight(next > 0.0f ? next : magnification / 2.0f);
    return;
  }
  Move(Normalized(getTarget() - getPosition()) * (0.5f * -c));
}

void CEditorCamera::Zoom(float steps) {
  // Positive steps move away: one step takes a distance of 100 to 125, and -1 takes it to 80. The
  // far plane and the orthographic height scale by the same factor to match.
  const float k = std::pow(1.25f, steps);
  const vector3df target = getTarget();
  setPosition(target + (getPosition() - target) * k);
  setFarValue(getFarValue() * k);
  setOrthoHalfHeight(GetMagnification() * k);
}

void CEditorCamera::ResetTarget() {
  // Read before the target changes. Position (10, 0, 5) with target (10, 0, 105) gives (0, 0,
  // -100), which is the new position seen from the origin.
  const vector3df offset = getPosition() - getTarget();
  setTarget(vector3df(0.0f, 0.0f, 0.0f));
  setPosition(offset);
}

float CEditorCamera::GetSpeedFactor(float delta) const {
  if (!m_speedCurve) return 1.0f;
  // The lower bound of 1 keeps the truncation in the callers from turning a small delta into no
  // motion; a delta of -25 gives 10.
  return std::clamp(std::fabs(delta), 1.0f, 10.0f);
}

// The effects editor's camera: the particle page's emitter is its focus, a
// box shape at the middle of its box, any other shape at its centre.
void CEditorCamera::AimAtSelection() {
  if (!IsKeyStateSet(GetFirstModifier())) return;
  const PSPropertiesParticle* page = PSPropertiesParticle::GetSingleton();
  const cindel::CEmitterInstancePtr emitter =
      page != nullptr ? page->GetEmitter() : cindel::CEmitterInstancePtr();
  cindel::IEmitterShape* shape = emitter ? emitter->getShape() : nullptr;
  if (shape == nullptr) return;
  // The type check is what makes the downcast valid. A box from (0, 0, 0) to (10, 20, 30) gives
  // the target (5, 10, 15); the position stays, so the camera turns towards it.
  if (shape->getType() == cindel::EST_BOX) {
    const orvane::core::aabbox3df& box = static_cast<cindel::CEmitter_Box*>(shape)->getBox();
    setTarget((box.MinCorner + box.MaxCorner) / 2.0f);
  } else {
    setTarget(shape->getCenter());
  }
}

bool CEditorCamera::HasFocusTarget() const { return false; }

void CEditorCamera::RestoreSaved() {
  // The saved values are kept, so restoring can be repeated.
  if (m_savedPosition) setPosition(*m_savedPosition);
  if (m_savedTarget) setTarget(*m_savedTarget);
  if (m_savedFovy) setFOV(*m_savedFovy);
}

void CEditorCamera::setPosition(const vector3df& position) {
  // Navigation works out the new position from the current one, so a NaN let through would spread
  // into the steps that follow.
  if (!IsFinite(position)) {
    const vector3df& kept = getPosition();
    EditorLogError(wxString::Format("Camera position (%f, %f, %f) is not finite; the camera stays at (%f, %f, %f).",
                                    position.X, position.Y, position.Z, kept.X, kept.Y, kept.Z));
    return;
  }
  CCameraSceneNode::setPosition(position);
}

void CEditorCamera::setTarget(const vector3df& target) {
  if (!IsFinite(target)) {
    const vector3df& kept = getTarget();
    EditorLogError(wxString::Format("Camera target (%f, %f, %f) is not finite; the camera keeps (%f, %f, %f).",
                                    target.X, target.Y, target.Z, kept.X, kept.Y, kept.Z));
    return;
  }
  CCameraSceneNode::setTarget(target);
}

void CEditorCamera::setOrthoHalfHeight(f32 halfHeight) {
  // Written as a negated comparison so that NaN, for which any ordering test is false, is refused
  // along with zero and negative values.
  if (!(halfHeight > 0.0f) || !std::isfinite(halfHeight)) return;
  CCameraSceneNode::setOrthoHalfHeight(halfHeight);
}

void CEditorCamera::setAspectRatio(f32 aspect) {
  if (!(aspect > 0.0f) || !std::isfinite(aspect)) return;
  CCameraSceneNode::setAspectRatio(aspect);
}

void CEditorCamera::setNearValue(f32 value) {
  // Compared with the far plane as it is now, so the order counts when both planes change. From
  // near 1 and far 100, setting near to 100 first is refused; setting far to 1000 first lets both
  // through.
  if (!std::isfinite(value) || value == getFarValue()) {
    EditorLogError(wxString::Format("Camera near plane %f refused (far plane %f); the camera keeps %f.", value,
                                    getFarValue(), getNearValue()));
    return;
  }
  CCameraSceneNode::setNearValue(value);
}

void CEditorCamera::setFarValue(f32 value) {
  if (!std::isfinite(value) || value == getNearValue()) {
    EditorLogError(wxString::Format("Camera far plane %f refused (near plane %f); the camera keeps %f.", value,
                                    getNearValue(), getFarValue()));
    return;
  }
  CCameraSceneNode::setFarValue(value);
}
