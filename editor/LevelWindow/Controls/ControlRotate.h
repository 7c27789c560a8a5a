// The gizmo of the rotation tool: three rings of equal radius around the
// selection centre (red X, green Y, blue Z), each drawn as the half nearer
// the camera, and a grey outline ring facing the camera. Dragging a ring (or
// several, near a crossing) along it on screen turns the selection about
// those axes by 0.01 radian per pixel: about the gizmo centre in world
// space, each object about its own origin in local space. One drag is one
// undo step.
#pragma once

#include "LevelWindow/Controls/ControlTransformation.h"
#include "LevelWindow/Controls/GizmoParts.h"
#include "orvane/core/vector2d.h"

class CControlRotate final : public IControlTransformation {
 public:
  // Nominal lengths, multiplied by the screen-size scale.
  static constexpr float kRingRadius = 100.0f;
  static constexpr float kPickDistance = 10.0f;
  // Radians per pixel of motion along a ring.
  static constexpr float kRadiansPerPixel = 0.01f;
  // |view . normal| above this: the ring faces the camera.
  static constexpr float kFacingCosine = 0.98f;

  CControlRotate();
  ~CControlRotate();

  void Draw() override;
  // False while dragging; true on the release that ends a drag.
  bool OnMouse(const tbx::MouseEvent& event, const orvane::core::vector3df& cameraPosition) override;
  // The gizmo and its four rings move to the point, also while dragging.
  void SetPosition(const orvane::core::vector3df& position) override;
  void SetTransform(const orvane::core::matrix4& transform) override;
  void ClearTransform() override;
  void Reset() override;

  // The pick test at the pixel with the screen-size scale: every ring
  // within reach (and on its near half, unless it faces the camera).
  bool HitTest(int x, int y, float scale);
  // The screen direction in which dragging turns the ring positively, at
  // its picked point.
  void ComputeDragDirection(int ring, const orvane::core::vector3df& picked);
  // One drag step to the pixel.
  void Drag(int x, int y);

  bool IsRingPicked(int ring) const { return m_picked[ring]; }
  bool IsRingFacing(int ring) const { return m_facing[ring]; }
  bool IsDragging() const { return m_dragging; }
  const SRing& GetRing(int ring) const { return m_rings[ring]; }
  const SRing& GetOutlineRing() const { return m_outline; }
  const orvane::core::vector2df& GetDragDirection(int ring) const { return m_dragDirection[ring]; }

 private:
  void ClearPicked();

  SRing m_outline;
  SRing m_rings[3];
  bool m_picked[3] = {};
  bool m_facing[3] = {};
  bool m_dragging = false;
  int m_lastX = 0;
  int m_lastY = 0;
  orvane::core::vector2df m_dragDirection[3];
};
