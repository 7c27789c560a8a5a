// The gizmo of the translation tool: three arrows along its axes (red X,
// green Y, blue Z) and three plane corners between them, drawn at the
// selection centre. Dragging an arrow moves the selection along that axis,
// dragging a corner within that plane, and with a snap current the selection
// can follow the snap point; each drag is one undo step.
#pragma once

#include "LevelWindow/Controls/ControlTransformation.h"
#include "LevelWindow/Controls/GizmoParts.h"
#include "orvane/core/plane3d.h"

class CSnapManager;

class CControlTranslation final : public IControlTransformation {
 public:
  // Nominal lengths, multiplied by the screen-size scale.
  static constexpr float kAxisLength = 100.0f;
  static constexpr float kPlaneSize = 40.0f;
  static constexpr float kPickRadius = 10.0f;

  // Highlight flags, in their order.
  enum EPart { kAxisX, kAxisY, kAxisZ, kPlaneXY, kPlaneYZ, kPlaneZX, kPartCount };

  // Loads the red, green and blue cones; the cone length comes from the
  // blue cone's mesh (0 without it: the tips then cannot be hovered).
  CControlTranslation();
  ~CControlTranslation();

  void Draw() override;
  // False while dragging and on the release that ends a drag.
  bool OnMouse(const tbx::MouseEvent& event, const orvane::core::vector3df& cameraPosition) override;
  // Ignored while dragging: the gizmo then moves itself.
  void SetPosition(const orvane::core::vector3df& position) override;
  void SetTransform(const orvane::core::matrix4& transform) override;
  void ClearTransform() override;
  bool GetReservedFlag() override { return false; }
  bool AllowsSnapAnchorUpdate() override { return !m_dragging; }
  void Reset() override;

  // The hover test at the pixel with the screen-size scale.
  bool HitTest(int x, int y, float scale);
  // One drag step to the pixel.
  void Drag(int x, int y);

  bool IsHighlighted() const;
  bool IsAxisPicked() const;
  bool IsPlanePicked() const;
  bool IsPartHighlighted(EPart part) const { return m_highlight[part]; }
  void ClearHighlight();
  bool IsDragging() const { return m_dragging; }
  float GetConeLength() const { return m_arrows.coneLength; }
  const orvane::core::vector3df& GetAxis(int axis) const { return m_arrows.axes[axis]; }

 private:
  // The main window's snap manager; null without a main window.
  static CSnapManager* SnapManager();
  bool HasSnap() const;
  bool IsGridSnapEnabled() const;

  SGizmoArrows m_arrows;
  orvane::core::vector3df m_startPosition;
  orvane::core::vector3df m_grabPoint;
  orvane::core::vector3df m_dragAxis;
  orvane::core::plane3df m_dragPlane;
  bool m_dragging = false;
  bool m_highlight[kPartCount] = {};
};
