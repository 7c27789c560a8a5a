// The camera of every 3D window of the editor: the engine camera with the
// editor's navigation (seven control schemes of mouse buttons and modifier
// keys, key flight with acceleration, the wheel), one perspective and six
// orthographic view modes, and a binding to a camera-settings record.
#pragma once

#include <memory>
#include <optional>

#include "orvane/scene/CCameraSceneNode.h"

class CCameraProperties;
class CEditorCameraViewer;

class CEditorCamera : public orvane::scene::CCameraSceneNode {
 public:
  // View modes.
  enum EMode { kPerspective = 0, kFront, kBack, kLeft, kRight, kTop, kBottom, kModeCount };
  // Framework key codes the camera reads.
  enum EKey {
    kKeyA = 10,
    kKeyD = 13,
    kKeyE = 14,
    kKeyQ = 26,
    kKeyS = 28,
    kKeyW = 32,
    kKeyZ = 35,
    kKeyForward = 36,
    kKeyRight = 37,
    kKeyBackward = 38,
    kKeyLeft = 39,
    kKeyCtrl = 93,
    kKeyCtrl2 = 94,
    kKeyAlt = 95,
    kKeyAlt2 = 96,
  };
  // Indices of the key-state bytes.
  enum EKeyState {
    kStateForward = 0,
    kStateBackward = 1,
    kStateLeft = 2,
    kStateRight = 3,
    kStateCtrl = 10,
    kStateAlt = 11,
    kStateDescend = 12,
    kStateAscend = 13,
    kStateLeftButton = 14,
    kStateMiddleButton = 15,
    kStateRightButton = 16,
    kKeyStateCount = 17,
  };
  // The navigation style every canvas uses: drags by control scheme.
  static constexpr int kSchemeNavigation = 5;
  static constexpr unsigned kNoScheme = ~0u;

  // At (0, 0, 0) looking at (0, 0, 100).
  CEditorCamera();
  // The viewer goes first, so the record no longer reaches this camera.
  ~CEditorCamera() override;

  // The label a level window shows for a view mode; "" outside 0 to 6.
  static const char* GetModeLabel(int mode);

  // Follows the record from now on; its current values apply at once. A
  // previous binding is dropped first; null only drops it.
  void BindProperties(CCameraProperties* record);

  // The mode takes effect at the next per-frame step; ApplyMode applies it
  // now, keeping the distance to the target; TakeRequestedMode applies it
  // now as that step would (a new viewport's camera starts in its mode).
  void SetMode(int mode) { m_requestedMode = mode; }
  void ApplyMode();
  void TakeRequestedMode();
  int GetMode() const { return m_requestedMode; }
  int GetCurrentMode() const { return m_currentMode; }
  void SetNavigationStyle(int style) { m_navigationStyle = style; }
  int GetNavigationStyle() const { return m_navigationStyle; }
  // 0 X, 1 Y, 2 Z; the up vector follows.
  void SetUpAxis(int axis);
  int GetUpAxis() const { return m_upAxis; }
  // 0 to 6 fill the button and modifier bindings; other values are stored
  // and leave the bindings as they were.
  void SetControlScheme(unsigned scheme);
  unsigned GetControlScheme() const { return m_controlScheme; }
  orvane::core::vector3df GetUpAxisVector() const;
  orvane::core::vector3df GetForwardAxisVector() const;
  orvane::core::vector3df GetSideAxisVector() const;

  // Sensitivities (the bound record sets them).
  void SetPanSensitivity(float value) { m_panSensitivity = value; }
  void SetZoomSensitivity(float value) { m_zoomSensitivity = value; }
  // Yaw and pitch alike.
  void SetRotateSensitivity(float value) { m_yawSensitivity = m_pitchSensitivity = value; }
  float GetPanSensitivity() const { return m_panSensitivity; }
  float GetZoomSensitivity() const { return m_zoomSensitivity; }
  float GetYawSensitivity() const { return m_yawSensitivity; }
  float GetPitchSensitivity() const { return m_pitchSensitivity; }
  void SetSpeedCurve(bool on) { m_speedCurve = on; }
  unsigned GetAcceleration() const { return m_acceleration; }

  // Mouse buttons, wheel and keys (framework input events); answers true.
  bool OnEvent(const tbx::CoreEvent& event) override;
  // One per-frame step: mode change, key flight, wheel, drag, animators.
  void onAnimate(orvane::f32 milliseconds) override;
  // The scene's second per-frame hook is one complete step as well.
  void advanceAnimators(orvane::f32 milliseconds) override;
  // The drag navigation of one frame.
  virtual void Update(int milliseconds);

  // 0 left, 1 middle, 2 right.
  bool IsMouseButtonDown(int button) const;
  bool IsKeyStateSet(int index) const;
  // The scheme's bindings: buttons 0 left, 1 middle, 2 right; modifiers are
  // key-state indices; -1 until a scheme is set.
  int GetFirstButton() const { return m_firstButton; }
  int GetSecondButton() const { return m_secondButton; }
  int GetThirdButton() const { return m_thirdButton; }
  int GetFirstModifier() const { return m_firstModifier; }
  int GetSecondModifier() const { return m_secondModifier; }
  void SetCursorPosition(int x, int y);
  void SetPreviousCursorPosition(int x, int y);

  // Navigation.
  void Pitch(float amount, bool aroundTarget);
  void Yaw(float amount, bool aroundTarget);
  void PanHorizontal(float direction, float amount);
  void PanVertical(float direction, float amount);
  void Dolly(float direction, float amount);
  void Zoom(float steps);
  // Aims at the origin, keeping the offset of the position from the target.
  void ResetTarget();
  float GetSpeedFactor(float delta) const;

  // What "aim at the selection" means for this kind of window.
  virtual void AimAtSelection();
  virtual bool HasFocusTarget() const;
  // Run when a drag starts or a modifier key changes: a camera that follows
  // a target of its own takes it here; this one keeps its target.
  virtual void SetTargetNode() {}
  // Whether holding the first modifier orbits in the scheme whose orbit
  // depends on a focus target, whatever HasFocusTarget answers.
  virtual bool OrbitsWithModifier() const { return false; }

  // The remembered camera; restoring sets only what was saved.
  void SavePosition(const orvane::core::vector3df& position) { m_savedPosition = position; }
  void SaveTarget(const orvane::core::vector3df& target) { m_savedTarget = target; }
  void SaveFovy(float fovy) { m_savedFovy = fovy; }
  void RestoreSaved();

  // Half the height of the orthographic view volume.
  float GetMagnification() const { return getOrthoHalfHeight(); }

  // A position or target that is not finite is reported and refused.
  void setPosition(const orvane::core::vector3df& position) override;
  void setTarget(const orvane::core::vector3df& target) override;
  // Only a positive finite magnification is taken.
  void setOrthoHalfHeight(orvane::f32 halfHeight) override;
  // Only a positive finite ratio is taken (a window of height 0 has none).
  void setAspectRatio(orvane::f32 aspect) override;
  // A clip plane that is not finite, or that would meet the other plane, is
  // reported and refused: the projection divides by their distance.
  void setNearValue(orvane::f32 value) override;
  void setFarValue(orvane::f32 value) override;

 protected:
  // The key-state byte at the index; false outside the bytes.
  bool KeyState(int index) const;

 private:
  // The button's byte; false for any index but 0, 1 and 2.
  bool MouseButton(int index) const;
  void ChangeMode(bool immediate);
  void PlaceForMode(bool immediate);
  void Orbit(int dx, int dy, bool aroundTarget);
  void PanDrag(int dx, int dy);
  // Places the turned view; a pitch axis also checks for a pass over the pole.
  void FinishTurn(const orvane::core::vector3df& axis, const orvane::core::vector3df& turned, bool aroundTarget);
  void Move(const orvane::core::vector3df& step);

  // No scheme and no bindings until a record or a caller sets them.
  unsigned m_controlScheme = kNoScheme;
  int m_firstButton = -1;
  int m_secondButton = -1;
  int m_thirdButton = -1;
  int m_firstModifier = -1;
  int m_secondModifier = -1;
  bool m_speedCurve = false;
  unsigned char m_keys[kKeyStateCount] = {};
  int m_cursorX = 0;
  int m_cursorY = 0;
  int m_previousCursorX = 0;
  int m_previousCursorY = 0;
  float m_wheelTotal = 0.0f;
  float m_previousWheelTotal = 0.0f;
  int m_requestedMode = kPerspective;
  int m_currentMode = kPerspective;
  int m_navigationStyle = 0;
  int m_upAxis = 1;
  float m_panSensitivity = 1.0f;
  float m_zoomSensitivity = 1.0f;
  float m_yawSensitivity = 1.0f;
  float m_pitchSensitivity = 1.0f;
  unsigned m_acceleration = 0;
  std::unique_ptr<CEditorCameraViewer> m_viewer;
  std::optional<orvane::core::vector3df> m_savedPosition;
  std::optional<orvane::core::vector3df> m_savedTarget;
  std::optional<float> m_savedFovy;
};

using CEditorCameraPtr = boost::intrusive_ptr<CEditorCamera>;
